// Mesh renderers drawn for real: shapes and colours, culling, fog, sky and
// emissive materials, in the offscreen GL context of the display tests (run
// under xvfb-run by Display.OffscreenDrawingUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "OffscreenContext.h"
#include "ScenePicture.h"
#include "client/OffscreenTarget.h"
#include "client/SceneRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"

namespace sf::test {
namespace {

// The size of the offscreen target, also used to turn clip positions into pixels below, so both
// uses must keep sharing these constants.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A small world with one tagged camera. Tests fill it through Add and Environment, change the
// returned components if they need to, then call Draw; probing the picture with view makes sense
// only after that, since Draw is what fills view.
class MeshScene {
public:
    explicit MeshScene(Vector3 eyeAt = {0, 3, -12}, Vector3 lookAt = {0, 1, 0}) {
        GameObject& eye = engine.CreateGameObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition(eyeAt);
        // The viewing direction is the difference of the two points: the defaults give (0, -2,
        // 12), a slight look downward along +z. The two points must differ, or there is no
        // direction to look along.
        eye.transform().SetRotation(Quaternion::LookRotation(lookAt - eyeAt));
        eye.AddComponent<Camera>();
    }

    // The size goes into the mesh component and leaves the transform's scale alone, so a test can
    // still set the scale by itself, as the mirrored box does. The returned reference lets a test
    // change the material or switch the renderer off before drawing.
    MeshRenderer& Add(const char* name, const char* tag, PrimitiveKind kind, Vector3 size, Vector3 at,
                      Color color) {
        GameObject& object = engine.CreateGameObject(name);
        object.SetTag(tag);
        object.transform().SetPosition(at);
        MeshRenderer& mesh = *object.AddComponent<MeshRenderer>();
        mesh.mesh = kind;
        mesh.size = size;
        mesh.material.color = color;
        return mesh;
    }

    SceneEnvironment& Environment() {
        // Created on the first call only, so later calls return the same component, and a test
        // that never calls this draws a scene to which no SceneEnvironment was added.
        if (!environment)
            environment = engine.CreateGameObject("Environment").AddComponent<SceneEnvironment>();
        return *environment;
    }

    // Draws a frame; the view it was drawn through is left in view.
    ScenePicture Draw(SceneRenderer& renderer, const ShadowQuality& shadows = {}) {
        // Stepping comes before Collect, so the frame is drawn from a world that has run with
        // everything the test added or changed.
        engine.StepFrame(0.02f);
        OffscreenTarget target(kWidth, kHeight);
        EXPECT_TRUE(target.isComplete());
        target.Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.Collect(engine);
        // Kept from the same collection that is drawn next, so projecting a world point through
        // view finds the pixel where this picture shows it. The cast keeps the aspect at 4:3;
        // integer division would make it 1.
        view = renderer.ViewOf(engine, static_cast<float>(kWidth) / kHeight);
        renderer.Draw(view, shadows);
        // The pixels must be read while the target is still bound and alive; it is gone when this
        // method returns, and the picture is what remains.
        ScenePicture picture(target.Read());
        OffscreenTarget::Unbind();
        return picture;
    }

    Engine engine;
    SceneView view;
    SceneEnvironment* environment = nullptr;
};

// One row of the yard's table. The position in the table serves as the solid's identity:
// NearestHue returns it and the votes are counted by it.
struct Solid {
    const char* name;
    const char* tag;
    PrimitiveKind kind;
    Vector3 size;
    // The centre, not the base: the crate is 1.5 high and sits at y 0.75 to stand on the ground,
    // whose top is at -0.1 + 0.1 = 0. Its near face is then at z 0 - 0.75, which is where its
    // probe lies.
    Vector3 at;
    Color color;
    Vector3 probe;  // a point on a face the camera sees
};

// A yard: ground, a brick wall, a crate, a container, a ramp and a barrel, each its own colour.
const Solid kYard[] = {
    {"Ground",
     "Ground",
     PrimitiveKind::Box,
     {80, 0.2f, 80},
     {0, -0.1f, 0},
     {0.36f, 0.5f, 0.3f, 1},
     {-3, 0, -6}},
    {"Wall",
     "Brick",
     PrimitiveKind::Box,
     {6, 3, 0.4f},
     {-4, 1.5f, 4},
     {0.7f, 0.28f, 0.22f, 1},
     {-5, 2, 3.8f}},
    {"Crate",
     "Wood",
     PrimitiveKind::Box,
     {1.5f, 1.5f, 1.5f},
     {0.5f, 0.75f, 0},
     {0.62f, 0.45f, 0.25f, 1},
     {0.5f, 0.75f, -0.75f}},
    {"Container",
     "Metal",
     PrimitiveKind::Box,
     {2.5f, 2.5f, 5},
     {4.5f, 1.25f, 3},
     {0.25f, 0.42f, 0.72f, 1},
     {4.5f, 1.25f, 0.5f}},
    {"Ramp",
     "Untagged",
     PrimitiveKind::Wedge,
     {3, 1, 3},
     {-2.5f, 0.5f, -3},
     {0.85f, 0.75f, 0.2f, 1},
     {-2.5f, 0.5f, -3}},
    {"Barrel",
     "Metal",
     PrimitiveKind::Cylinder,
     {1, 1.4f, 1},
     {2.4f, 0.7f, -2},
     {0.2f, 0.65f, 0.55f, 1},
     {2.4f, 0.7f, -2.5f}},
};

// The colour of the table whose hue is nearest: light and shadow scale a colour, they do not turn it.
std::size_t NearestHue(Pixel pixel) {
    // Dividing by the sum removes brightness and also the difference between 0-255 pixels and 0-1
    // colours. The wall's (0.7, 0.28, 0.22) becomes about (0.58, 0.23, 0.18), and so does a
    // half-lit pixel of (89, 36, 28). The lower bound on the sum keeps a black pixel from dividing
    // by zero.
    const auto chroma = [](float r, float g, float b) {
        const float sum = std::max(r + g + b, 1e-3f);
        return Vector3{r / sum, g / sum, b / sum};
    };
    const Vector3 seen =
        chroma(static_cast<float>(pixel.r), static_cast<float>(pixel.g), static_cast<float>(pixel.b));
    std::size_t nearest = 0;
    float best = 1e9f;
    for (std::size_t i = 0; i < std::size(kYard); ++i) {
        const Color& c = kYard[i].color;
        const float distance = Distance(seen, chroma(c.r, c.g, c.b));
        // Some row is always chosen, however poor the match, and the earlier row wins a tie. Two
        // solids of the same hue in the table could therefore not be told apart.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

TEST_F(Offscreen, EverySolidOfTheYardShowsInItsOwnColourUnderShadows) {
    MeshScene scene;
    for (const Solid& solid : kYard)
        scene.Add(solid.name, solid.tag, solid.kind, solid.size, solid.at, solid.color);
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer, {true, 2048, 1, 50});
    // Makes sure the colours below are judged in a frame that really had shadows, not in one that
    // fell back to drawing without them.
    EXPECT_TRUE(renderer->isLastDrawShadowed());
    EXPECT_EQ(renderer->lastStats().drawn, static_cast<int>(std::size(kYard)));
    // Boxes share one draw, so do the wedge and the cylinder: three shapes, three draws (and three casting).
    EXPECT_EQ(renderer->lastStats().drawCalls, 6);
    for (std::size_t i = 0; i < std::size(kYard); ++i) {
        // The hue most pixels around the probe have: pattern lines (mortar, seams) are allowed their own.
        std::vector<int> votes(std::size(kYard));
        const Vector3 clip = (scene.view.projection * scene.view.view).TransformPoint(kYard[i].probe);
        // Clip x and y run from -1 to 1, and y is turned over because pixel row 0 is the top. The
        // clip point (0.5, 0.5) lands on pixel (240, 60).
        const int x = static_cast<int>((clip.x * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - clip.y * 0.5f) * kHeight);
        // The margin of 3 keeps the whole 7 by 7 square of votes inside the picture.
        ASSERT_TRUE(x >= 3 && x < kWidth - 3 && y >= 3 && y < kHeight - 3)
            << kYard[i].name << " is out of view";
        for (int dy = -3; dy <= 3; ++dy) {
            // Each of the 49 pixels votes for one solid. The winner needs the most votes, not a
            // majority, so a few pixels of mortar or of a neighbouring solid do not decide it.
            for (int dx = -3; dx <= 3; ++dx) ++votes[NearestHue(picture.AtPixel(x + dx, y + dy))];
        }
        const auto winner =
            static_cast<std::size_t>(std::max_element(votes.begin(), votes.end()) - votes.begin());
        const Pixel seen = picture.AtPixel(x, y);
        EXPECT_EQ(winner, i) << kYard[i].name << " looks like " << kYard[winner].name << " (" << seen.r
                             << ", " << seen.g << ", " << seen.b << " in its middle)";
    }
}

TEST_F(Offscreen, OnlyWhatLiesInViewIsDrawn) {
    MeshScene scene;
    for (const Solid& solid : kYard)
        scene.Add(solid.name, solid.tag, solid.kind, solid.size, solid.at, solid.color);
    scene.Add("Behind the eye", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {0, 3, -20}, {1, 0, 0, 1});
    // Ahead of the eye by only 12 but 60 to the side, nearly 79 degrees off the viewing direction,
    // so it is left out by the side of the view and not by being behind.
    scene.Add("Far to the left", "Untagged", PrimitiveKind::Sphere, {2, 2, 2}, {-60, 1, 0}, {1, 0, 0, 1});
    // This one stands in the middle of the view, so only its switched-off state can keep it out of
    // the count.
    MeshRenderer& hidden =
        scene.Add("Switched off", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {0, 1, 0}, {1, 0, 0, 1});
    hidden.SetEnabled(false);
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    scene.Draw(*renderer);
    // The two boxes out of view are collected and dropped later, giving 8 collected and 6 drawn;
    // the disabled one is not even collected.
    EXPECT_EQ(renderer->lastStats().collected, static_cast<int>(std::size(kYard)) + 2);
    EXPECT_EQ(renderer->lastStats().drawn, static_cast<int>(std::size(kYard)));
}

TEST_F(Offscreen, BackFacesAreLeftOutButAMirroredBoxStillShowsItsFront) {
    MeshScene scene({0, 1.5f, 0}, {0, 1.5f, 10});
    const Color red{0.9f, 0.2f, 0.2f, 1}, blue{0.2f, 0.3f, 0.9f, 1};
    scene.Add("Plain", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {-1.5f, 1.5f, 8}, red);
    scene.Add("Mirrored", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {1.5f, 1.5f, 8}, blue);
    // A negative scale on one axis reverses the winding of the triangles, so culling by winding
    // alone would drop the very face turned to the camera. The box is centred on its own origin,
    // so it stays in the same place.
    scene.engine.Find("Mirrored")->transform().SetLocalScale({-1, 1, 1});
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer);
    const Pixel plain = picture.At(scene.view, {-1.5f, 1.5f, 7}, 1);
    const Pixel mirrored = picture.At(scene.view, {1.5f, 1.5f, 7}, 1);
    EXPECT_GT(plain.r, plain.b + 60);
    EXPECT_GT(mirrored.b, mirrored.r + 60);
}

TEST_F(Offscreen, FogHidesTheFarBoxMoreThanTheNearOneButNotAnEmissiveOne) {
    MeshScene scene({0, 1.5f, 0}, {0, 1.5f, 10});
    SceneEnvironment& environment = scene.Environment();
    environment.fogColor = {0.85f, 0.55f, 0.7f, 1};
    environment.fogStart = 5;
    environment.fogEnd = 80;
    const Color blue{0.2f, 0.3f, 0.8f, 1};
    const Color glow{0.2f, 0.9f, 0.3f, 1};
    // The near face of the first box is at z 9, that of the others at z 56: 4 and 51 units into a
    // fog range 75 deep. The distant boxes are larger so that they still cover enough of the frame
    // to be probed.
    for (MeshRenderer* box :
         {&scene.Add("Near", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {-2, 1.5f, 10}, blue),
          &scene.Add("Far", "Untagged", PrimitiveKind::Box, {8, 8, 8}, {12, 1.5f, 60}, blue),
          &scene.Add("Lamp", "Untagged", PrimitiveKind::Box, {8, 8, 8}, {-30, 1.5f, 60}, glow)}) {
        // With the Plain pattern a probe measures fog and light, not a pattern line it happens to
        // hit.
        box->material.pattern = SurfacePattern::Plain;
    }
    scene.engine.Find("Lamp")->GetComponent<MeshRenderer>()->material.isEmissive = true;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer);
    const Pixel fog = PixelOf(environment.fogColor);
    const Pixel near = picture.At(scene.view, {-2, 1.5f, 9}, 2);
    const Pixel far = picture.At(scene.view, {12, 1.5f, 56}, 2);
    const Pixel lamp = picture.At(scene.view, {-30, 1.5f, 56}, 2);
    std::cout << "  from the fog colour: near box " << ColorDistance(near, fog) << ", far box "
              << ColorDistance(far, fog) << ", emissive far box " << ColorDistance(lamp, PixelOf(glow))
              << " from its own colour\n";
    // The far box must be less than half as far from the fog colour as the near one, which leaves
    // room for the shading both receive.
    EXPECT_LT(ColorDistance(far, fog) * 2, ColorDistance(near, fog));
    EXPECT_LT(ColorDistance(lamp, PixelOf(glow)), 4.0f) << "emissive is drawn in its own colour, unfogged";
}

TEST_F(Offscreen, AnEmissiveBoxKeepsItsColourWhereALitOneIsInShade) {
    // The sun shines toward the camera: the faces it sees are in their own shade.
    MeshScene scene({0, 1.5f, 0}, {0, 1.5f, 10});
    scene.Environment().sunDirection = {0, -0.3f, -1};
    const Color orange{0.9f, 0.5f, 0.1f, 1};
    // Both boxes have the same colour, size and distance and stand mirrored about the view's
    // centre; isEmissive is the difference under test.
    MeshRenderer& lit = scene.Add("Lit", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {-1.5f, 1.5f, 8}, orange);
    MeshRenderer& lamp =
        scene.Add("Lamp", "Untagged", PrimitiveKind::Box, {2, 2, 2}, {1.5f, 1.5f, 8}, orange);
    lit.material.pattern = lamp.material.pattern = SurfacePattern::Plain;
    lamp.material.isEmissive = true;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer, {true, 1024, 0, 30});
    const Pixel shaded = picture.At(scene.view, {-1.5f, 1.5f, 7}, 2);
    const Pixel glowing = picture.At(scene.view, {1.5f, 1.5f, 7}, 2);
    EXPECT_LT(ColorDistance(glowing, PixelOf(orange)), 4.0f);
    // Multiplying before dividing keeps the integer limit exact. Full orange sums to about 1.5 *
    // 255 = 382, so the shaded face must stay below about 254.
    EXPECT_LT(shaded.Sum(), glowing.Sum() * 2 / 3);
}

TEST_F(Offscreen, WithoutMeshesTheSkyFillsTheFrameFromTheFogBelowToTheTopAbove) {
    MeshScene scene({0, 1.5f, 0}, {0, 1.5f, 10});
    SceneEnvironment& environment = scene.Environment();
    environment.skyTop = {0.1f, 0.2f, 0.8f, 1};
    environment.skyHorizon = {0.6f, 0.75f, 0.9f, 1};
    environment.fogColor = {0.7f, 0.7f, 0.7f, 1};
    environment.sunDirection = {0, -0.5f, 1};  // the sun is behind the eye
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer);
    EXPECT_EQ(renderer->lastStats().drawn, 0);
    const Pixel top = PixelOf(environment.skyTop), horizon = PixelOf(environment.skyHorizon),
                fog = PixelOf(environment.fogColor);
    for (int x = 0; x < picture.width(); x += 16) {
        // Only compared, not matched: the top row looks upward at a limited angle, so it need not
        // have reached the pure skyTop colour. The bottom row must be the fog colour almost
        // exactly.
        EXPECT_LT(ColorDistance(picture.AtPixel(x, 0), top), ColorDistance(picture.AtPixel(x, 0), horizon));
        EXPECT_LT(ColorDistance(picture.AtPixel(x, picture.height() - 1), fog), 3.0f);
    }
    // No pixel is left uncovered (the target was cleared to black).
    for (int y = 0; y < picture.height(); y += 4) {
        // The darkest colour set here, skyTop, sums to about 280 and the cleared black to 0, so
        // 100 separates sky from gaps.
        for (int x = 0; x < picture.width(); x += 4)
            ASSERT_GT(picture.AtPixel(x, y).Sum(), 100) << x << ", " << y;
    }
}

TEST_F(Offscreen, AutoPatternsFollowTheTagAndPlainOnesStayFlat) {
    MeshScene scene({0, 1.5f, -6}, {0, 1.5f, 0});
    const Color brick{0.7f, 0.28f, 0.22f, 1};
    scene.Add("Bricks", "Brick", PrimitiveKind::Box, {3, 3, 0.4f}, {-1.6f, 1.5f, 0}, brick);
    // Both walls carry the Brick tag; overriding the pattern on this one shows that an explicit
    // choice beats the tag.
    scene.Add("Plain", "Brick", PrimitiveKind::Box, {3, 3, 0.4f}, {1.6f, 1.5f, 0}, brick).material.pattern =
        SurfacePattern::Plain;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const ScenePicture picture = scene.Draw(*renderer);
    // How much the brightness varies across a patch of the wall's face.
    const auto spread = [&](float x) {
        // Starting from the highest possible sum (3 * 255) and the lowest makes the first sample
        // set both ends.
        int low = 765, high = 0;
        for (float y = 0.4f; y <= 2.6f; y += 0.1f) {
            for (float dx = -1.0f; dx <= 1.0f; dx += 0.1f) {
                // The samples stay on the front face, at z -0.2, and inside the wall's edges: 1 of
                // its 1.5 half width and y 0.4 to 2.6 of 3. An edge would let the background into
                // the spread.
                const int sum = picture.At(scene.view, {x + dx, y, -0.2f}).Sum();
                low = std::min(low, sum);
                high = std::max(high, sum);
            }
        }
        return high - low;
    };
    const int bricks = spread(-1.6f), plain = spread(1.6f);
    std::cout << "  brightness spread: bricks " << bricks << ", plain " << plain << "\n";
    EXPECT_GT(bricks, 40);
    // A small spread is allowed because light may still vary slightly across a flat face.
    EXPECT_LT(plain, 6);
}

}  // namespace
}  // namespace sf::test
