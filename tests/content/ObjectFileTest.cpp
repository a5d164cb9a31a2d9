// Object files that cannot be read are refused with file, line and column, and
// the engine goes on: the refusals of the parser and of the top level.
#include <gtest/gtest.h>

#include "ContentRig.h"
#include "TemporaryFolder.h"
#include "platform/content/ObjectFile.h"

namespace sf::test {
namespace {

// Checks how the loader reports object files it cannot use, and that the engine keeps running
// afterwards. Most tests write a faulty file under a temporary data folder, load it by resource
// path through the rig, and look for the message in the rig's log. Faults in the text are located
// by line and column, faults in the top-level structure by a JSON path. Some structural faults are
// logged while the objects still load, so the log and the returned roots are checked separately.
TEST(ObjectFileTest, PositionsCountLinesAndCharacters) {
    const std::string text = "{\n  \"n\u00e4me\": x\n}";
    EXPECT_EQ(PositionOf(text, 0).line, 1u);
    EXPECT_EQ(PositionOf(text, 0).column, 1u);
    // The 'x' after a two-byte character sits in column 11 of line 2.
    const TextPosition x = PositionOf(text, text.find('x'));
    EXPECT_EQ(x.line, 2u);
    EXPECT_EQ(x.column, 11u);
    // An offset past the end is accepted and gives the last line: two line breaks make three
    // lines.
    EXPECT_EQ(PositionOf(text, 1000).line, 3u);
}

// One unreadable file and the log entry it must cause. The pointers refer to string literals,
// which live as long as the program.
struct RefusedCase {
    const char* text;
    const char* where;    // "line:column" expected after the file name
    const char* message;  // a fragment of the reason
};

class RefusedFileTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, IsLoggedWithLineAndColumnAndLoadsNothing) {
    const TemporaryFolder folder("content-test");
    WriteFile(folder.Path() / "data" / "Maps" / "Bad.json", GetParam().text);
    ContentRig rig(folder.Path() / "data");
    // An object made before the load, to show that a refused file neither removes what is there
    // nor adds to it.
    rig.engine.CreateGameObject("Survivor");

    EXPECT_TRUE(rig.loader.LoadIntoScene("Maps/Bad").empty());
    // Builds, for example, "data/Maps/Bad.json:1:27: ". The closing colon keeps a longer column
    // such as 1:270 from matching.
    EXPECT_TRUE(rig.log.Contains(std::string("data/Maps/Bad.json:") + GetParam().where + ": "))
        << testing::PrintToString(rig.log.Errors());
    EXPECT_TRUE(rig.log.Contains(GetParam().message)) << testing::PrintToString(rig.log.Errors());
    rig.Run(0.1f);
    EXPECT_NE(rig.engine.Find("Survivor"), nullptr);
    // A count of one is the survivor itself, so the objects read before the fault left nothing
    // behind.
    EXPECT_EQ(rig.engine.objectCount(), 1u);
}

// Columns count from 1. In the first case the opening bracket is character 26 and the stray brace
// 27. Input that ends after a line break is reported at the start of the next line, hence 4:1. The
// byte 0xff cannot occur in UTF-8. For 1e999, too large for a double, the position is the number's
// last character: it fills columns 38 to 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    testing::Values(
        RefusedCase{"{\"format\": 1, \"objects\": [}", "1:27", "syntax error"},
        RefusedCase{"{\n  \"format\": 1,\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "4:18",
                    "syntax error"},
        RefusedCase{"{\n  \"format\": 1,\n  \"objects\": [\n", "4:1", "unexpected end of input"},
        RefusedCase{"{\"format\": 1, \"objects\": [{\"name\": \"\xff\"}]}", "1:37", "ill-formed UTF-8"},
        RefusedCase{"{\"format\": 1,\n \"objects\": [{\"name\": \"A\", \"scale\": [1e999, 1, 1]}]}", "2:42",
                    "number overflow parsing '1e999'"},
        RefusedCase{"", "1:1", "unexpected end of input"}));

// A file that parses as JSON but has a wrong top level. The flag separates faults that reject the
// file from those that are logged while its objects still load.
struct TopLevelCase {
    const char* text;
    const char* error;  // the whole expected log fragment
    bool isRefused;
};

class TopLevelTest : public testing::TestWithParam<TopLevelCase> {};

TEST_P(TopLevelTest, IsCheckedBeforeAnyObject) {
    const TemporaryFolder folder("content-test");
    WriteFile(folder.Path() / "data" / "Maps" / "Top.json", GetParam().text);
    ContentRig rig(folder.Path() / "data");

    const std::vector<GameObject*> roots = rig.loader.LoadIntoScene("Maps/Top");
    EXPECT_TRUE(rig.log.Contains(GetParam().error)) << testing::PrintToString(rig.log.Errors());
    // Works in both directions: a refused file must return no roots, and a tolerated fault must
    // still return some.
    EXPECT_EQ(roots.empty(), GetParam().isRefused);
    rig.Run(0.1f);
}

// A top level that is not an object, an unsupported format number and an "objects" value that is
// not an array are refused. An unknown key and a missing format are logged, and object A is still
// built.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopLevelTest,
    testing::Values(TopLevelCase{"[1, 2]", "data/Maps/Top.json: /: an object file is a JSON object", true},
                    TopLevelCase{"{\"format\": 2, \"objects\": [{\"name\": \"A\"}]}",
                                 "data/Maps/Top.json: /format: format 2 is not read by this build", true},
                    TopLevelCase{"{\"format\": 1, \"objects\": [{\"name\": \"A\"}], \"extra\": 3}",
                                 "data/Maps/Top.json: /extra: unknown key", false},
                    TopLevelCase{"{\"objects\": [{\"name\": \"A\"}]}",
                                 "data/Maps/Top.json: /: missing \"format\": 1", false},
                    TopLevelCase{"{\"format\": 1, \"objects\": {\"name\": \"A\"}}",
                                 "data/Maps/Top.json: /objects: expected an array of objects", true}));

TEST(ObjectFileTest, DeepNestingIsRefusedBeforeParsing) {
    const TemporaryFolder folder("content-test");
    // The text before the run is 26 characters long and already opens two levels. The bracket at
    // column 26 + n is therefore level 2 + n, and level 129, the first above the limit, is at
    // column 26 + 127 = 153. The run is also left unclosed, yet the nesting is what gets reported.
    const std::string deep = "{\"format\": 1, \"objects\": [" + std::string(200000, '[') + "]}";
    WriteFile(folder.Path() / "data" / "Maps" / "Deep.json", deep);
    ContentRig rig(folder.Path() / "data");

    EXPECT_TRUE(rig.loader.LoadIntoScene("Maps/Deep").empty());
    EXPECT_TRUE(rig.log.Contains("data/Maps/Deep.json:1:153: nested deeper than 128 levels"))
        << testing::PrintToString(rig.log.Errors());
}

TEST(ObjectFileTest, AMissingFileIsALoggedErrorAndNoObjects) {
    ContentRig rig;
    EXPECT_TRUE(rig.loader.LoadIntoScene("Maps/Nowhere").empty());
    EXPECT_TRUE(rig.log.Contains("Maps/Nowhere: not loaded: no file data/Maps/Nowhere.json"));
    // A path that climbs out of the data folder is rejected for its form, with a different message
    // from that of a missing file.
    EXPECT_TRUE(rig.loader.LoadIntoScene("../outside").empty());
    EXPECT_TRUE(rig.log.Contains("\"../outside\" is not a resource path"));
}

TEST(ObjectFileTest, AFileIsParsedAgainOnlyWhenItChanges) {
    const TemporaryFolder folder("content-test");
    const auto file = folder.Path() / "data" / "Maps" / "Twice.json";
    WriteFile(file, "{\"format\": 1, \"objects\": [{\"name\": \"A\"}, ]}");
    ContentRig rig(folder.Path() / "data");

    EXPECT_TRUE(rig.loader.LoadIntoScene("Maps/Twice").empty());
    EXPECT_TRUE(rig.loader.LoadIntoScene("Maps/Twice").empty());
    // Parsing the file again on the second load would log the syntax error twice and give four
    // entries.
    EXPECT_EQ(rig.log.Errors().size(), 3u);  // one parse error, two refusals
    EXPECT_TRUE(rig.log.Contains("was refused (see the error logged when it was read)"));

    WriteFile(file, "{\"format\": 1, \"objects\": [{\"name\": \"A\"}, {\"name\": \"B\"}]}");
    // Moves the write time on by two seconds, so that the change shows even if both writes fall
    // within one tick of the file system's clock.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_EQ(rig.loader.LoadIntoScene("Maps/Twice").size(), 2u);
}

}  // namespace
}  // namespace sf::test
