// The picture library over a fixture recipe folder and resource root: a picture
// is made once and then served from the cache, made again when its recipe, the
// map file it reads or a template that map instances changes, or when the cache
// file is damaged; bad recipes are refused with their file and JSON path.
#include <gtest/gtest.h>

#include <fstream>

#include "TemporaryFolder.h"
#include "platform/pictures/PictureCacheFile.h"
#include "platform/pictures/PictureLibrary.h"
#include "platform/pictures/PictureRecipeReader.h"

namespace sf::test {
namespace {

// Tests the picture library on real files in a temporary folder, then its recipe reader and its
// cache file on their own. The fixture writes an index, two recipe files, a map and a template.
// Each library made from it uses the same cache folder and the same counting renderer, so whatever
// a new library knows of earlier pictures comes from disk, and the renderer's count tells whether
// a picture was drawn again. The reader tests work on JSON text alone.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Draws a flat picture and counts its calls, in place of the GPU.
class CountingRenderer : public PictureRenderer {
public:
    // The error parameter has no name because this renderer never fails.
    std::optional<Picture> Render(const PictureRecipe& recipe, std::string*) override {
        ++calls;
        Picture picture{recipe.width, recipe.height, {}};
        // Four bytes per pixel, so a 16 x 16 picture has 1024. The cast comes first so that the
        // product is worked out in std::size_t, not int.
        picture.pixels.assign(static_cast<std::size_t>(recipe.width) * recipe.height * 4, 200);
        return picture;
    }
    // Belongs to the fixture's renderer, so it adds up over all libraries of a test.
    int calls = 0;
};

class PictureLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write(root / "Pictures/index.json", R"({"format": 1, "files": ["maps.json", "hud.json"]})");
        Write(root / "Pictures/maps.json", MapsRecipe(2));
        Write(root / "Pictures/hud.json", R"({"format": 1, "pictures": {"HUD/dot": {"kind": "vector",
            "size": [8, 8], "shapes": [{"shape": "circle", "center": [4, 4], "radius": 3}]}}})");
        // The map names the template Props/box, which the recipe itself never mentions. A change
        // there has to be noticed through the map.
        Write(root / "Maps/Test.json",
              R"({"format": 1, "objects": [{"name": "Box", "template": "Props/box"}]})");
        Write(root / "Props/box.json", R"({"format": 1, "objects": [{"name": "Box"}]})");
    }
    // Only the scale varies, so two results differ in nothing else. std::to_string writes 2 as
    // 2.000000, which is still a valid JSON number.
    static std::string MapsRecipe(float scale) {
        return R"({"format": 1, "pictures": {"MiniMaps/Mini_Test": {"kind": "minimap", "size": [16, 16],
            "map": "Maps/Test", "scale": )" +
               std::to_string(scale) + R"(, "center": [0, 0]}}})";
    }
    PictureLibrary Library() {
        PictureLibrary library(root / "Pictures", root, root / "cache");
        // The library gets a pointer to the fixture's renderer, which outlives the libraries since
        // they are locals of the test body.
        library.SetRenderer(&renderer);
        return library;
    }

    // Must stay above root: members are initialised in the order they are declared, and root is
    // read from this one.
    TemporaryFolder folder{"squadfall-pictures"};
    std::filesystem::path root = folder.Path();
    CountingRenderer renderer;
};

TEST_F(PictureLibraryTest, MadeOnceThenServedFromTheCache) {
    {
        // The block ends this library before the next one opens, so the second cannot be served
        // from the first one's memory.
        PictureLibrary library = Library();
        EXPECT_TRUE(library.Errors().empty());
        ASSERT_NE(library.Load("MiniMaps/Mini_Test"), nullptr);
        ASSERT_NE(library.Load("HUD/dot"), nullptr);
        EXPECT_EQ(library.madeCount(), 2);
    }
    PictureLibrary again = Library();
    const auto picture = again.Load("MiniMaps/Mini_Test");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 16);
    ASSERT_NE(again.Load("HUD/dot"), nullptr);
    EXPECT_EQ(again.cachedCount(), 2);
    EXPECT_EQ(again.madeCount(), 0);
    // Two pictures were made but the renderer was called once: the library draws the vector
    // picture without it.
    EXPECT_EQ(renderer.calls, 1);
}

TEST_F(PictureLibraryTest, MadeAgainWhenWhatItReadsChanges) {
    // Returns how many renders a change causes. The first load brings the cache up to date with
    // the files as they are, so a render counted afterwards is due to the change alone, and the
    // cases can follow each other without a reset.
    const auto madeAfter = [&](const std::function<void()>& change) {
        Library().Load("MiniMaps/Mini_Test");
        const int before = renderer.calls;
        change();
        PictureLibrary library = Library();
        EXPECT_NE(library.Load("MiniMaps/Mini_Test"), nullptr);
        return renderer.calls - before;
    };
    // The control case: with nothing changed the count must stay 0, or the ones below would mean
    // nothing.
    EXPECT_EQ(madeAfter([] {}), 0);
    EXPECT_EQ(madeAfter([&] { Write(root / "Pictures/maps.json", MapsRecipe(3)); }), 1) << "recipe";
    EXPECT_EQ(madeAfter([&] {
                  Write(root / "Maps/Test.json",
                        R"({"format": 1, "objects": [{"name": "Box2", "template": "Props/box"}]})");
              }),
              1)
        << "map file";
    EXPECT_EQ(
        madeAfter([&] { Write(root / "Props/box.json", R"({"format": 1, "objects": [{"name": "B"}]})"); }), 1)
        << "template the map instances";
    const std::filesystem::path cacheFile = Library().CachePathOf("MiniMaps/Mini_Test");
    EXPECT_EQ(madeAfter([&] {
                  // Opening for both reading and writing keeps the existing content, so a single
                  // byte is replaced in place. The stream closes when the lambda returns, before
                  // the next library reads the file.
                  std::fstream file(cacheFile, std::ios::in | std::ios::out | std::ios::binary);
                  file.seekp(40);
                  file.put('\x7f');
              }),
              1)
        << "damaged cache file";
    // The case before has left a whole, freshly made cache file, so only the cut can cause this
    // render.
    EXPECT_EQ(madeAfter([&] { std::filesystem::resize_file(cacheFile, 30); }), 1) << "cut cache file";
}

TEST_F(PictureLibraryTest, WithoutARendererOnlyVectorPicturesAreMade) {
    // Built directly instead of through Library(), which would set the renderer.
    PictureLibrary library(root / "Pictures", root, root / "cache");
    EXPECT_NE(library.Load("HUD/dot"), nullptr);
    // A picture that cannot be made gives a null pointer, as does a name that no recipe has.
    EXPECT_EQ(library.Load("MiniMaps/Mini_Test"), nullptr);
    EXPECT_EQ(library.Load("NoSuch/picture"), nullptr);
}

TEST(PictureRecipeReader, BadRecipesAreRefusedWithFileAndPath) {
    // Each row holds one faulty picture and the start of the message expected for it.
    const struct {
        const char* picture;
        const char* error;
    } cases[] = {
        {R"({"kind": "vector", "size": [8, 8], "shapes": [{"shape": "circle", "center": [4, 4]}]})",
         "hud.json: /pictures/P/shapes/0/radius: is required"},
        {R"({"kind": "vector", "size": [8, 0], "shapes": []})",
         "hud.json: /pictures/P/size/1: must be a whole number"},
        {R"({"kind": "vector", "size": [8, 8], "shapes": [{"shape": "rect", "min": [0, 0], "max": [4, 4], "colour": "#fff"}]})",
         "hud.json: /pictures/P/shapes/0/colour: unknown key"},
        {R"({"kind": "vector", "size": [8, 8], "shapes": [{"shape": "rect", "min": [0, 0], "max": [4, 4], "color": "red"}]})",
         "hud.json: /pictures/P/shapes/0/color: must be a colour"},
        {R"({"kind": "vector", "size": [8, 8], "shapes": [{"shape": "line", "points": [[0, 0], [4, 4]]}]})",
         "hud.json: /pictures/P/shapes/0/stroke: a line needs a width"},
        {R"({"kind": "minimap", "size": [8, 8], "map": "../etc/passwd", "scale": 2, "center": [0, 0]})",
         "hud.json: /pictures/P/map: must be a resource path"},
        {R"({"kind": "sketch", "size": [8, 8]})", "hud.json: /pictures/P/kind: must be one of"},
        {R"({"kind": "icon", "size": [8, 8], "template": "Props/barrel", "pitch": 95})",
         "hud.json: /pictures/P/pitch: must be from -89 to 89"},
        {R"({"kind": "icon", "size": [8, 8], "template": "Props/barrel", "part": [0.9, 0.5]})",
         "hud.json: /pictures/P/part: must be [low, high]"},
    };
    for (const auto& row : cases) {
        // The faulty picture is put in as "P" next to a sound one, which explains the /pictures/P/
        // in the expected paths and shows that one fault does not cost the whole file.
        const std::string text =
            std::string(R"({"format": 1, "pictures": {"Good": {"kind": "vector", "size": [2, 2],
            "shapes": [{"shape": "rect", "min": [0, 0], "max": [2, 2]}]}, "P": )") +
            row.picture + "}}";
        const PictureRecipeFile file = ReadPictureRecipes(text, "hud.json");
        ASSERT_EQ(file.errors.size(), 1u) << row.picture;
        // rfind from position 0 finds the text only at the very start, so this is a prefix test
        // and the message may go on after it.
        EXPECT_EQ(file.errors[0].rfind(row.error, 0), 0u) << file.errors[0];
        ASSERT_EQ(file.pictures.size(), 1u) << "the good picture beside it is kept";
        EXPECT_EQ(file.pictures[0].name, "Good");
    }
    // Text that is not JSON at all is reported by a flag of its own, apart from the errors of
    // single pictures.
    EXPECT_FALSE(ReadPictureRecipes("{not json", "hud.json").isParsed);
}

TEST(PictureRecipeReader, AFamilyIsOnePicturePerId) {
    // One id is a string and the other a number, and both must work. The {id} is filled in twice,
    // in the name and in the template path.
    const PictureRecipeFile file =
        ReadPictureRecipes(R"({"format": 1, "families": [{"name": "DetailWeapon/weapon_tps_{id}",
        "ids": ["1101", 1201], "picture": {"kind": "icon", "size": [64, 32], "template": "Weapons/weapon_tps_{id}"}}]})",
                           "icons.json");
    // The message after << is evaluated only when the check fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(file.errors.empty()) << file.errors[0];
    ASSERT_EQ(file.pictures.size(), 2u);
    EXPECT_EQ(file.pictures[1].name, "DetailWeapon/weapon_tps_1201");
    EXPECT_EQ(file.pictures[1].scene, "Weapons/weapon_tps_1201");
    // Pictures of one family must not share a key, or one could be taken for the other.
    EXPECT_NE(file.pictures[0].key, file.pictures[1].key);
}

TEST(PictureCacheFile, ReadsWhatItWroteUnderItsKeyOnly) {
    TemporaryFolder folder{"squadfall-pictures"};
    // The test does not create the folder "a", so the writer has to.
    const std::filesystem::path path = folder.Path() / "a/b.picture";
    // 3 x 2 pixels of four bytes make the 24 bytes.
    Picture picture{3, 2, std::vector<std::uint8_t>(24, 7)};
    // One odd byte makes the comparison notice pixels that are shifted or simply filled with one
    // value.
    picture.pixels[5] = 99;
    ASSERT_TRUE(WritePictureCacheFile(path, picture, 42));
    PictureFileState state = PictureFileState::Missing;
    const std::optional<Picture> read = ReadPictureCacheFile(path, 42, &state);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels, picture.pixels);
    // The file is intact and only the key differs, so it must be refused as stale, which is kept
    // apart from a file that does not exist.
    EXPECT_FALSE(ReadPictureCacheFile(path, 43, &state));
    EXPECT_EQ(state, PictureFileState::Stale);
    EXPECT_FALSE(ReadPictureCacheFile(folder.Path() / "none", 42, &state));
    EXPECT_EQ(state, PictureFileState::Missing);
}

}  // namespace
}  // namespace sf::test
