// Draws every widget tree on top of the scene, canvas by canvas, in hierarchy
// order (later siblings over earlier ones): images with their tint and fill
// amount (bars, or pies clockwise from the top for radial timers), their sprite
// as a texture when the picture library can make it (else the flat tint), buttons,
// toggles, sliders, text inputs with a caret while focused, the joystick, and
// labels shaped and rasterised through the glyph atlas, wrapped to their
// rectangle. Scroll lists clip their items to their viewport. Canvas units
// become pixels by each canvas's scale factor for the window.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/FontLibrary.h"
#include "client/GlProgram.h"
#include "client/GlyphAtlas.h"
#include "client/ScenePictureRenderer.h"
#include "client/TextShaper.h"
#include "platform/pictures/PictureLibrary.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf {

class Canvas;
class Engine;
class GameObject;

class UiRenderer {
public:
    // Null (after a logged reason) when the shader or the fonts cannot be loaded.
    static std::unique_ptr<UiRenderer> Create();
    ~UiRenderer();

    // Starts a frame of drawing into a target of this many pixels.
    void Begin(Vector2 targetPixels);
    // A top-to-bottom gradient over the whole target (the menus' backdrop).
    void DrawBackdrop(Color top, Color bottom);
    void DrawCanvases(const Engine& engine);
    // Text in a pixel rectangle (y up), vertically centred, wrapped to its width.
    void DrawText(std::string_view text, float pixelSize, const UiRect& area, TextAlignment alignment,
                  Color color);
    void DrawSolid(const UiRect& area, Color color);
    // The share `fill` of the ellipse in `area`, clockwise from the top.
    void DrawPie(const UiRect& area, float fill, Color color, GLuint picture = 0);
    // The sprite's picture in `area`, tinted, the share `fill` of it shown as the method cuts it;
    // nothing when the sprite has no picture.
    void DrawPicture(const std::string& sprite, const UiRect& area, float fill, FillMethod method,
                     Color color);
    // Where sprites come from; without one the game's own library (data/Pictures) is made on first use.
    void SetPictures(PictureLibrary* library);
    // Sends what is batched to the GPU.
    void Flush();

    TextShaper& shaper() { return textShaper; }
    GlyphAtlas& atlas() { return glyphAtlas; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    // A widget turned about the screen's z axis turns its children with it: each
    // turned widget on the way down adds its turn about its pivot.
    struct Turn {
        Vector2 centre;
        float cosine = 1, sine = 0;
    };
    Vertex Turned(Vertex vertex) const;
    UiRenderer(std::unique_ptr<GlProgram> program, std::unique_ptr<FontLibrary> fonts);

    void AddQuad(const UiRect& pixels, const UiRect& texels, Color top, Color bottom, GLuint picture = 0);
    // The sprite's texture, uploaded on first use; 0 when it has no picture.
    GLuint TextureOf(const std::string& sprite);
    // Flushes when the next vertices draw from another picture (0: the atlas).
    void UseBatch(GLuint picture);
    void DrawObject(const GameObject& object, float scale);
    void DrawWidgets(const GameObject& object, const UiRect& pixels, float scale);
    const ShapedText& ShapeCached(std::string_view text, int pixelSize, float maxWidth);
    void SetClip(const UiRect* pixels);

    std::unique_ptr<GlProgram> program;
    GLint projectionLocation = -1, atlasLocation = -1, pictureLocation = -1, isPictureLocation = -1;
    std::unique_ptr<FontLibrary> fonts;
    TextShaper textShaper;
    GlyphAtlas glyphAtlas;
    GlMesh batch;
    std::vector<Vertex> vertices;
    Vector2 target;
    std::vector<UiRect> clips;
    std::vector<Turn> turns;
    std::map<std::pair<std::string, std::pair<int, int>>, ShapedText> shapedCache;
    PictureLibrary* pictures = nullptr;
    std::unique_ptr<PictureLibrary> ownPictures;
    std::unique_ptr<ScenePictureRenderer> pictureRenderer;
    std::map<std::string, GLuint> textures;  // by sprite name; 0 for a sprite without a picture
    GLuint batchPicture = 0;                 // what the batched vertices draw from
};

}  // namespace sf
