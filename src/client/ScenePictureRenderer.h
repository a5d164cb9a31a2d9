// Draws the scene kinds of picture recipes with the client's 3D renderer into
// an offscreen target: a map from straight above at its minimap scale (transparent
// beyond the map's edge), a map
// through one of its objects' poses with a vignette (loading pictures), and an
// object template framed on a transparent background (icons). Each picture
// loads its file into an engine of its own, so the running scene is untouched;
// the caller's framebuffer and viewport are restored. Needs a current GL context.
#pragma once

#include <filesystem>
#include <memory>

#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "platform/pictures/PictureLibrary.h"

namespace sf {

class ScenePictureRenderer : public PictureRenderer {
public:
    explicit ScenePictureRenderer(std::filesystem::path resourceRoot);
    ~ScenePictureRenderer() override;

    std::optional<Picture> Render(const PictureRecipe& recipe, std::string* why) override;

    // The view a minimap picture is drawn through: orthographic, from above the
    // highest point of the map's meshes, down past the lowest.
    static SceneView MinimapView(const PictureRecipe& recipe, float low, float high);

private:
    std::filesystem::path resourceRoot;
    std::unique_ptr<SceneRenderer> renderer;
};

Picture PictureOf(const RgbaImage& image);
RgbaImage RgbaImageOf(const Picture& picture);

}  // namespace sf
