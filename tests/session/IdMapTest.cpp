// The id map's text form: insertion order both ways, and pieces that are not two
// decimal numbers skipped rather than trusted.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "session/IdMap.h"

namespace sf {
namespace {

TEST(IdMap, TextFormKeepsInsertionOrder) {
    IdMap map;
    EXPECT_EQ(map.ToText(), "");
    map.Set(1201, 1);
    map.Set(1101, 3);
    map.Set(2101, -4);
    map.Set(1201, 2);  // an update keeps its place
    EXPECT_EQ(map.ToText(), "1201:2,1101:3,2101:-4");
    map.Set(1401, 63900000000);  // free-trial times are 64-bit seconds
    EXPECT_EQ(IdMap::Parse(map.ToText()), map);
    EXPECT_TRUE(map.Remove(1101));
    EXPECT_FALSE(map.Remove(1101));
    EXPECT_EQ(map.ToText(), "1201:2,2101:-4,1401:63900000000");
}

TEST(IdMap, ParsesPairsInOrder) {
    const IdMap owned = IdMap::Parse("1101:1,1201:1");
    ASSERT_EQ(owned.Size(), 2u);
    EXPECT_EQ(owned.begin()->first, 1101);
    EXPECT_EQ(owned.Find(1101), 1);
    EXPECT_EQ(owned.Find(1201), 1);
    EXPECT_FALSE(owned.Find(1301));
    EXPECT_TRUE(IdMap::Parse("").IsEmpty());
    EXPECT_EQ(IdMap::Parse("101:0").ToText(), "101:0");
}

TEST(IdMap, MalformedPiecesAreSkippedWithAnError) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"1101:1,", "1101:1"},
        {",1101:1", "1101:1"},
        {"1101", ""},
        {"1101:", ""},
        {":5", ""},
        {"1101:1:2,1201:1", "1201:1"},
        {"abc:1,1201:x,1301:1", "1301:1"},
        {" 1101:1", ""},
        {"1101:1,1101:2", "1101:1"},
        {"99999999999:1", ""},
        {"1101:99999999999999999999", ""},
        {"1101;1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        EXPECT_EQ(IdMap::Parse(c.text).ToText(), c.kept);
        EXPECT_FALSE(log.Errors().empty());
    }
}

}  // namespace
}  // namespace sf
