/*
 * Turns the widget trees of the engine's canvases into coloured, textured triangles and draws them
 * with one OpenGL shader. Begin sets the target size and resets the frame's state, then the
 * drawing calls append vertices, already turned on the CPU, to one batch. A batch draws from a
 * single source, the glyph atlas or one picture, so Flush sends it when that source changes, when
 * the clip changes and before a sprite's texture is uploaded. Depth testing is off, so the order
 * of calls is the order on screen. DrawCanvases ends with a Flush; a caller that draws shapes
 * directly has to flush them itself.
 */
#include "client/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "client/Matrix4.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace sf {
namespace {

// Positions arrive in target pixels and the projection maps them to clip space. The three
// locations must match the attribute pointers set in the constructor and the field order of
// Vertex.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
layout(location = 2) in vec4 color;
uniform mat4 projection;
out vec2 atlasTexel;
out vec4 tint;
void main() {
    atlasTexel = texel;
    tint = color;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The blend in Flush multiplies colour by alpha, so a premultiplied picture texel is divided by
// its alpha first: a stored (0.5, 0, 0, 0.5) becomes (1, 0, 0) at alpha 0.5. Without this,
// half-transparent edges would be darkened twice. In the atlas path the red channel is coverage,
// and dividing by the texture's size here lets vertices carry plain texel positions.
const char* kFragmentShader = R"(#version 330 core
in vec2 atlasTexel;
in vec4 tint;
uniform sampler2D atlas;
uniform sampler2D picture;
uniform bool isPicture;  // texels are the picture's 0..1 coordinates, else the atlas's texels
out vec4 fragment;
void main() {
    if (isPicture) {
        // Pictures are stored premultiplied, so filtering never darkens their edges.
        vec4 texel = texture(picture, atlasTexel);
        vec3 straight = texel.a > 0.0 ? texel.rgb / texel.a : vec3(0.0);
        fragment = tint * vec4(straight, texel.a);
        return;
    }
    float coverage = texture(atlas, atlasTexel / vec2(textureSize(atlas, 0))).r;
    fragment = vec4(tint.rgb, tint.a * coverage);
}
)";

constexpr std::size_t kShapedCacheLimit = 2048;

// Also marks a toggle that is on and the filled part of an interactable slider.
constexpr Color kButtonColor{0.16f, 0.42f, 0.86f, 1};
constexpr Color kDisabledColor{0.34f, 0.35f, 0.38f, 1};
constexpr Color kFieldColor{0.08f, 0.09f, 0.11f, 0.9f};
constexpr Color kTrackColor{1, 1, 1, 0.18f};

Color Faded(Color color, float alpha) { return {color.r, color.g, color.b, color.a * alpha}; }

UiRect Scaled(const UiRect& rect, float scale) { return {rect.min * scale, rect.max * scale}; }

// Rectangles that don't overlap give an empty one, never a negative size, which glScissor would
// reject. Spans 0 to 10 and 20 to 30 give min 20 and max 20.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const Vector2 min{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    const Vector2 max{std::max(min.x, std::min(a.max.x, b.max.x)),
                      std::max(min.y, std::min(a.max.y, b.max.y))};
    return {min, max};
}

// Both corners are the same point, so a whole quad samples one spot of the atlas. Flat shapes can
// then share a batch with text instead of needing a shader or texture of their own.
constexpr UiRect kSolidTexels{{GlyphAtlas::kSolidTexel, GlyphAtlas::kSolidTexel},
                              {GlyphAtlas::kSolidTexel, GlyphAtlas::kSolidTexel}};

// What a toggle without a label of its own shows: its name without the
// prefix, words split at capitals ("ToggleGenderMale" shows "Gender Male").
std::string ToggleCaption(const GameObject& object) {
    std::string name = object.name();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; 6
    // is the prefix's length. A name that is nothing but the prefix leaves an empty caption, which
    // DrawText skips.
    if (name.rfind("Toggle", 0) == 0) name = name.substr(6);
    std::string caption;
    for (const char letter : name) {
        // Each capital after the first letter starts a word, so a run of capitals is spread out:
        // "ToggleShowFPS" gives "Show F P S". A space already in the name is not doubled.
        if (letter >= 'A' && letter <= 'Z' && !caption.empty() && caption.back() != ' ') caption += ' ';
        caption += letter;
    }
    return caption;
}

}  // namespace

// The shader and the fonts are both attempted before either is checked, so a run where both fail
// gets to try both. The constructor is private, which is why make_unique is not used.
std::unique_ptr<UiRenderer> UiRenderer::Create() {
    auto program = GlProgram::Build("ui", kVertexShader, kFragmentShader);
    auto fonts = FontLibrary::Load();
    if (!program || !fonts) return nullptr;
    return std::unique_ptr<UiRenderer>(new UiRenderer(std::move(program), std::move(fonts)));
}

// The shaper and the atlas are built from the font library that the fonts member holds, so fonts
// must stay declared before them in the class: members are initialised in declaration order and
// destroyed in reverse.
UiRenderer::UiRenderer(std::unique_ptr<GlProgram> programIn, std::unique_ptr<FontLibrary> fontsIn)
    : program(std::move(programIn)), fonts(std::move(fontsIn)), textShaper(*fonts), glyphAtlas(*fonts) {
    projectionLocation = program->Uniform("projection");
    atlasLocation = program->Uniform("atlas");
    pictureLocation = program->Uniform("picture");
    isPictureLocation = program->Uniform("isPicture");
    glBindVertexArray(batch.vertexArray);
    // glVertexAttribPointer records whichever array buffer is bound at the time of the call, so
    // the buffer is bound before the layout is described. The vertex array keeps the layout, and
    // Flush only has to bind it again. A vertex is eight floats: position at byte 0, texel at 8
    // and colour at 16, with a stride of 32.
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

// The textures belong to this object, so the OpenGL context they were made in must still be
// current here.
UiRenderer::~UiRenderer() {
    for (const auto& [name, texture] : textures) {
        if (texture != 0) glDeleteTextures(1, &texture);
    }
}

// The library is borrowed and must stay alive while it is in use. Cached textures are dropped
// because the same sprite name may stand for a different picture in the new library. Passing null
// makes the next uncached sprite fall back to the default library.
void UiRenderer::SetPictures(PictureLibrary* library) {
    pictures = library;
    for (const auto& [name, texture] : textures) {
        if (texture != 0) glDeleteTextures(1, &texture);
    }
    textures.clear();
}

// Looks the sprite up in the cache first, and only a miss reaches the library and uploads a
// texture. The result may be 0, which callers take as having no picture.
GLuint UiRenderer::TextureOf(const std::string& sprite) {
    if (const auto found = textures.find(sprite); found != textures.end()) return found->second;
    if (!pictures) {
        // The game's own pictures, made on first use with this context's renderer.
        ownPictures = std::make_unique<PictureLibrary>(PictureLibrary::DefaultRecipeFolder(),
                                                       PictureLibrary::DefaultResourceRoot(),
                                                       PictureLibrary::DefaultCacheFolder());
        pictureRenderer = std::make_unique<ScenePictureRenderer>(PictureLibrary::DefaultResourceRoot());
        ownPictures->SetRenderer(pictureRenderer.get());
        pictures = ownPictures.get();
    }
    GLuint texture = 0;
    // The library logs a sprite it cannot make once; the widget then shows its flat colour.
    if (const std::shared_ptr<const Picture> picture = pictures->Load(sprite)) {
        Flush();
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> premultiplied = picture->pixels;
        // Colour channels are multiplied by alpha in place, while alpha itself stays unchanged for
        // all three. Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 /
        // 255, stored as 100. The loop condition leaves out an incomplete pixel at the end.
        for (std::size_t i = 0; i + 3 < premultiplied.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c)
                premultiplied[i + c] =
                    static_cast<std::uint8_t>((premultiplied[i + c] * premultiplied[i + 3] + 127) / 255);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, premultiplied.data());
        // The minifying filter reads mipmaps, and a texture that lacks them would be incomplete
        // and not sample its picture.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps filtering at one edge from mixing in texels of the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    // A failed sprite is stored too, as 0, so it isn't loaded again on each frame. Only
    // SetPictures makes it eligible for another try.
    textures.emplace(sprite, texture);
    return texture;
}

// Must run before vertices of a new source are appended. The flush comes before the assignment
// because Flush reads batchPicture to choose what the waiting vertices draw from.
void UiRenderer::UseBatch(GLuint picture) {
    if (picture == batchPicture) return;
    Flush();
    batchPicture = picture;
}

// Cuts the rectangle and its texture coordinates by the same share, so a partly filled picture is
// cropped and not squeezed. A fill outside 0 to 1 is clamped.
void UiRenderer::DrawPicture(const std::string& sprite, const UiRect& area, float fill, FillMethod method,
                             Color color) {
    const GLuint texture = TextureOf(sprite);
    if (texture == 0 || color.a <= 0) return;
    fill = std::clamp(fill, 0.0f, 1.0f);
    // A full radial picture skips the pie and is drawn as a whole rectangle, since the pie follows
    // an ellipse and would cut off the picture's corners.
    if (method == FillMethod::Radial360 && fill < 1) {
        DrawPie(area, fill, color, texture);
        return;
    }
    UiRect filled = area;
    UiRect texels{{0, 0}, {1, 1}};
    if (method == FillMethod::Vertical) {
        // With a fill of 0.25 on an area 100 pixels high, the quad covers the bottom 25 pixels and
        // samples v from 0.75 to 1, the bottom quarter of the picture.
        filled.max.y = area.min.y + area.size().y * fill;
        texels.min.y = 1 - fill;  // the picture's rows run top first
    } else {
        filled.max.x = area.min.x + area.size().x * fill;
        texels.max.x = fill;
    }
    if (filled.size().x <= 0 || filled.size().y <= 0) return;
    AddQuad(filled, texels, color, color, texture);
}

// Vertices not flushed before this call are discarded, not drawn. Clips and turns start empty, and
// the scissor test is turned off to match the empty clip stack. The target's existing contents are
// left alone.
void UiRenderer::Begin(Vector2 targetPixels) {
    target = targetPixels;
    vertices.clear();
    clips.clear();
    turns.clear();
    glDisable(GL_SCISSOR_TEST);
}

// Draws the waiting vertices and empties the list, and does nothing when there are none. It sets
// the program, blending, textures and buffers it needs on each call, so other drawing may change
// them between flushes. The current source is kept, so later vertices from the same picture
// continue without a switch.
void UiRenderer::Flush() {
    if (vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Colour uses ordinary blending with straight alpha. Alpha has its own factors, so the
    // target's alpha builds up as coverage: 0.5 drawn over 0.5 gives 0.75, where the colour
    // factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->Use();
    const Matrix4 projection = Matrix4::PixelOrthographic(target.x, target.y);
    glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection.values.data());
    glActiveTexture(GL_TEXTURE0);
    glyphAtlas.Bind();
    glUniform1i(atlasLocation, 0);
    glUniform1i(pictureLocation, 1);
    glUniform1i(isPictureLocation, batchPicture != 0);
    if (batchPicture != 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batchPicture);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(batch.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    vertices.clear();
}

// Pixel y runs upward while texture rows run from the top, so the lower corners take texels.max.y.
// The quad becomes two triangles sharing the diagonal from a to c, and differing top and bottom
// colours are interpolated into a gradient.
void UiRenderer::AddQuad(const UiRect& pixels, const UiRect& texels, Color top, Color bottom,
                         GLuint picture) {
    UseBatch(picture);
    const Vertex a{pixels.min.x, pixels.min.y, texels.min.x, texels.max.y,
                   bottom.r,     bottom.g,     bottom.b,     bottom.a};
    const Vertex b{pixels.max.x, pixels.min.y, texels.max.x, texels.max.y,
                   bottom.r,     bottom.g,     bottom.b,     bottom.a};
    const Vertex c{pixels.max.x, pixels.max.y, texels.max.x, texels.min.y, top.r, top.g, top.b, top.a};
    const Vertex d{pixels.min.x, pixels.max.y, texels.min.x, texels.min.y, top.r, top.g, top.b, top.a};
    vertices.insert(vertices.end(), {Turned(a), Turned(b), Turned(c), Turned(a), Turned(c), Turned(d)});
}

// Each turn rotates the point about its centre, anticlockwise for a positive angle since y points
// up. A quarter turn about (10, 10) takes (15, 10) to (10, 15). Centres are stored as they lie
// before any turn, so the inner turns have to be applied before the outer ones move the result.
UiRenderer::Vertex UiRenderer::Turned(Vertex vertex) const {
    // Innermost turn first, then each enclosing one.
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
        const float x = vertex.x - turn->centre.x;
        const float y = vertex.y - turn->centre.y;
        vertex.x = turn->centre.x + x * turn->cosine - y * turn->sine;
        vertex.y = turn->centre.y + x * turn->sine + y * turn->cosine;
    }
    return vertex;
}

void UiRenderer::DrawSolid(const UiRect& area, Color color) {
    if (area.size().x <= 0 || area.size().y <= 0 || color.a <= 0) return;
    AddQuad(area, kSolidTexels, color, color);
}

// Appends its triangles directly and not through AddQuad, so it has to select the batch source
// itself.
void UiRenderer::DrawPie(const UiRect& area, float fill, Color color, GLuint picture) {
    UseBatch(picture);
    // Clockwise from the top, as radial timers run; one triangle per step of the circle.
    constexpr int kSteps = 64;
    // The step count is rounded up and the last slice is shortened to end exactly at the fill. For
    // 0.3, 64 × 0.3 = 19.2 gives 20 slices, the last running from 19/64 to 0.3 instead of 20/64. A
    // fill of 0 gives no triangles.
    const int steps = static_cast<int>(std::ceil(kSteps * std::clamp(fill, 0.0f, 1.0f)));
    const Vector2 centre = area.center();
    const Vector2 radius = area.size() * 0.5f;
    const auto pointAt = [&](float turn) {
        // Sine drives x and cosine drives y, which puts turn 0 at the top and a quarter turn at
        // the right. The two radii differ for an area that isn't square.
        const float angle = turn * 2 * 3.14159265f;
        return Vector2{centre.x + std::sin(angle) * radius.x, centre.y + std::cos(angle) * radius.y};
    };
    const float texel = GlyphAtlas::kSolidTexel;
    for (int step = 0; step < steps; ++step) {
        const Vector2 from = pointAt(static_cast<float>(step) / kSteps);
        const Vector2 to = pointAt(std::min(static_cast<float>(step + 1) / kSteps, fill));
        for (const Vector2 corner : {centre, from, to}) {
            // A picture is cut by the pie: each corner samples where it lies in the picture.
            const float u = picture ? (corner.x - area.min.x) / std::max(area.size().x, 1e-6f) : texel;
            const float v = picture ? 1 - (corner.y - area.min.y) / std::max(area.size().y, 1e-6f) : texel;
            vertices.push_back(Turned({corner.x, corner.y, u, v, color.r, color.g, color.b, color.a}));
        }
    }
}

void UiRenderer::DrawBackdrop(Color top, Color bottom) {
    AddQuad({{0, 0}, target}, kSolidTexels, top, bottom);
}

// Shaping is reused between frames by text, size and width. The width is cut to whole pixels in
// the key, so 200.2 and 200.9 share the entry shaped first. The returned reference lasts until the
// cache is next cleared, so don't hold it across another call.
const ShapedText& UiRenderer::ShapeCached(std::string_view text, int pixelSize, float maxWidth) {
    auto key = std::make_pair(std::string(text), std::make_pair(pixelSize, static_cast<int>(maxWidth)));
    if (const auto found = shapedCache.find(key); found != shapedCache.end()) return found->second;
    // The whole cache is dropped at the limit instead of tracking which entries are old; texts
    // still on screen are shaped again when next drawn.
    if (shapedCache.size() >= kShapedCacheLimit) shapedCache.clear();
    return shapedCache.emplace(std::move(key), textShaper.Shape(text, pixelSize, maxWidth)).first->second;
}

void UiRenderer::DrawText(std::string_view text, float pixelSize, const UiRect& area, TextAlignment alignment,
                          Color color) {
    // The negated comparison also turns away a size that is not a number, which a plain less-than
    // test would let through.
    if (text.empty() || color.a <= 0 || !(pixelSize >= 1)) return;
    const int size = static_cast<int>(std::lround(std::min(pixelSize, 512.0f)));
    const ShapedText& shaped = ShapeCached(text, size, area.size().x);
    // Places the first baseline so that the block of lines is centred. With the centre at 100, a
    // height of 40 and an ascent of 15, it lies at 105, and each further line moves down by
    // lineHeight.
    float baseline = area.center().y + shaped.height() * 0.5f - shaped.ascent;
    for (const ShapedLine& line : shaped.lines) {
        const float start = alignment == TextAlignment::Left    ? area.min.x
                            : alignment == TextAlignment::Right ? area.max.x - line.width
                                                                : area.center().x - line.width * 0.5f;
        for (const ShapedGlyph& glyph : line.glyphs) {
            const AtlasGlyph* found = glyphAtlas.Find(glyph.face, glyph.glyph, size);
            // A glyph with no width has nothing to draw, though its advance already counts in the
            // positions of the glyphs after it.
            if (!found || found->width == 0) continue;
            const AtlasGlyph placed = *found;
            // Rounding to whole pixels, with quads the size of their atlas cells, maps one texel
            // to one pixel and keeps unturned text sharp.
            const float x = std::round(start + glyph.x + placed.left);
            const float y = std::round(baseline + glyph.y + placed.top);
            const UiRect pixels{{x, y - placed.height}, {x + placed.width, y}};
            const UiRect texels{
                {static_cast<float>(placed.x), static_cast<float>(placed.y)},
                {static_cast<float>(placed.x + placed.width), static_cast<float>(placed.y + placed.height)}};
            AddQuad(pixels, texels, color, color);
        }
        baseline -= shaped.lineHeight;
    }
}

// A rectangle pushes a clip and null pops the latest one, so calls must come in pairs. The flush
// comes first because the scissor acts at draw time: waiting vertices would otherwise be cut by
// the new clip.
void UiRenderer::SetClip(const UiRect* pixels) {
    Flush();
    if (pixels) {
        // A nested clip is narrowed by the one around it, so an inner list cannot show items
        // outside its outer viewport. The top of the stack alone is therefore enough for the
        // scissor.
        clips.push_back(clips.empty() ? *pixels : Intersect(clips.back(), *pixels));
    } else if (!clips.empty()) {
        clips.pop_back();
    }
    if (clips.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const UiRect& clip = clips.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(clip.min.x)), static_cast<GLint>(std::floor(clip.min.y)),
              static_cast<GLsizei>(std::ceil(clip.size().x)), static_cast<GLsizei>(std::ceil(clip.size().y)));
}

// Draws one object's own components from back to front, without its children. The image comes
// first, the controls go over it, and the label comes last. Toggles and text inputs return early
// because they place the label's text themselves, and falling through would draw it twice.
void UiRenderer::DrawWidgets(const GameObject& object, const UiRect& pixels, float scale) {
    const Image* image = object.GetComponent<Image>();
    if (image && image->enabled() && !image->sprite.empty() && TextureOf(image->sprite) != 0) {
        DrawPicture(image->sprite, pixels, image->fillAmount(), image->fillMethod, image->color);
    } else if (image && image->enabled()) {
        const float fill = image->fillAmount();
        // The unfilled part of a flat bar stays visible as a faint backing over the full
        // rectangle.
        if (fill < 1) DrawSolid(pixels, Faded(image->color, 0.25f));
        if (image->fillMethod == FillMethod::Radial360) {
            DrawPie(pixels, fill, image->color);
        } else {
            UiRect filled = pixels;
            if (image->fillMethod == FillMethod::Vertical) {
                filled.max.y = pixels.min.y + pixels.size().y * fill;
            } else {
                filled.max.x = pixels.min.x + pixels.size().x * fill;
            }
            DrawSolid(filled, image->color);
        }
    }
    const Label* label = object.GetComponent<Label>();
    const bool hasLabel = label && label->enabled();
    Color textColor = hasLabel ? label->color : Color::White();
    if (const Button* button = object.GetComponent<Button>(); button && button->enabled()) {
        // An Image component suppresses the button's flat face even when that image is disabled.
        if (!image) DrawSolid(pixels, button->IsInteractable() ? kButtonColor : kDisabledColor);
        if (!button->IsInteractable()) textColor = Faded(textColor, 0.6f);
    }
    if (const Toggle* toggle = object.GetComponent<Toggle>(); toggle && toggle->enabled()) {
        // The box is 28 canvas units, or the row's height if that is smaller. At scale 2, a row 80
        // pixels high gets a box of 56.
        const float side = std::min(pixels.size().y, 28 * scale);
        const UiRect box{{pixels.min.x, pixels.center().y - side * 0.5f},
                         {pixels.min.x + side, pixels.center().y + side * 0.5f}};
        DrawSolid(box, kFieldColor);
        if (toggle->isOn()) {
            const float inset = side * 0.22f;
            DrawSolid({box.min + Vector2{inset, inset}, box.max - Vector2{inset, inset}}, kButtonColor);
        }
        const UiRect caption{{box.max.x + 12 * scale, pixels.min.y}, pixels.max};
        if (hasLabel) {
            DrawText(label->text(), label->fontSize * scale, caption, TextAlignment::Left, textColor);
        } else {
            DrawText(ToggleCaption(object), 24 * scale, caption, TextAlignment::Left, textColor);
        }
        return;
    }
    if (const Slider* slider = object.GetComponent<Slider>(); slider && slider->enabled()) {
        const float normalized = slider->normalizedValue();
        const bool isVertical = slider->direction == SliderDirection::BottomToTop;
        // The track is at most 10 canvas units thick and runs along the middle of the widget. Its
        // filled part grows from the left or the bottom: a track from 100 to 300 at 0.25 fills to
        // 150, where the knob is centred.
        const float thickness = std::min(isVertical ? pixels.size().x : pixels.size().y, 10 * scale);
        const UiRect track = isVertical ? UiRect{{pixels.center().x - thickness / 2, pixels.min.y},
                                                 {pixels.center().x + thickness / 2, pixels.max.y}}
                                        : UiRect{{pixels.min.x, pixels.center().y - thickness / 2},
                                                 {pixels.max.x, pixels.center().y + thickness / 2}};
        DrawSolid(track, kTrackColor);
        UiRect filled = track;
        Vector2 handle = pixels.center();
        if (isVertical) {
            filled.max.y = track.min.y + track.size().y * normalized;
            handle.y = filled.max.y;
        } else {
            filled.max.x = track.min.x + track.size().x * normalized;
            handle.x = filled.max.x;
        }
        DrawSolid(filled, slider->IsInteractable() ? kButtonColor : kDisabledColor);
        // This is half the knob's side, so a track 10 pixels thick gets a knob 28 pixels wide,
        // reaching 14 past the track at either extreme.
        const float knob = thickness * 1.4f;
        DrawSolid({handle - Vector2{knob, knob}, handle + Vector2{knob, knob}}, Color::White());
    }
    if (const TextInput* field = object.GetComponent<TextInput>(); field && field->enabled()) {
        DrawSolid(pixels, kFieldColor);
        const float fontPixels = (hasLabel ? label->fontSize : 24) * scale;
        const UiRect inner{pixels.min + Vector2{10 * scale, 0}, pixels.max - Vector2{10 * scale, 0}};
        DrawText(field->text(), fontPixels, inner, TextAlignment::Left, textColor);
        if (field->isFocused()) {
            const ShapedText& shaped =
                ShapeCached(field->text(), static_cast<int>(std::lround(fontPixels)), inner.size().x);
            const float end = shaped.lines.empty() ? 0 : shaped.lines.back().width;
            const float x = inner.min.x + end + 2 * scale;
            DrawSolid({{x, pixels.center().y - fontPixels * 0.6f},
                       {x + 2 * scale, pixels.center().y + fontPixels * 0.6f}},
                      textColor);
        }
        return;  // the field's label is its text style, not a caption
    }
    // A joystick with its own picture draws its knob as a child widget.
    if (const Joystick* stick = object.GetComponent<Joystick>(); stick && stick->enabled() && !image) {
        DrawSolid(pixels, Faded(Color::White(), 0.15f));
        // A deflection of 1 puts the knob's centre on the pad's edge, 100 pixels from the middle
        // of a pad 200 wide. Half the knob then extends outside.
        const Vector2 knobAt{pixels.center().x + stick->deflection().x * pixels.size().x * 0.5f,
                             pixels.center().y + stick->deflection().y * pixels.size().y * 0.5f};
        const Vector2 half = pixels.size() * 0.2f;
        DrawSolid({knobAt - half, knobAt + half}, Faded(Color::White(), stick->isHeld() ? 0.7f : 0.4f));
    }
    if (hasLabel) DrawText(label->text(), label->fontSize * scale, pixels, label->alignment, textColor);
}

// Draws an object and then its children, so children lie over their parent and later siblings over
// earlier ones. Skipping an inactive or destroyed object skips its whole subtree. An object
// without a RectTransform draws nothing itself, but its children are still visited.
void UiRenderer::DrawObject(const GameObject& object, float scale) {
    if (!object.activeInHierarchy() || object.isDestroyed()) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    UiRect pixels{};
    bool isTurned = false;
    if (rect) {
        pixels = Scaled(rect->rect(), scale);
        // Only the turn about z shows on a flat screen.
        const Quaternion rotation = object.transform().localRotation();
        // Takes the part of the rotation about z from the quaternion: z and w both 0.7071 give 2 ×
        // 45 = 90 degrees.
        const float angle = 2 * std::atan2(rotation.z, rotation.w);
        // Near-zero sine alone doesn't mean unturned, since a half turn has it too; the cosine
        // test keeps that case. Angles that aren't finite are ignored, and so is a canvas's own
        // rotation.
        if (std::isfinite(angle) && (std::fabs(std::sin(angle)) > 1e-4f || std::cos(angle) < 0) && !object.GetComponent<Canvas>()) {
            const Vector2 pivot{pixels.min.x + pixels.size().x * rect->pivot().x,
                                pixels.min.y + pixels.size().y * rect->pivot().y};
            // Pushed before the widgets are drawn, so the object turns along with its children,
            // and popped at the end so its siblings do not.
            turns.push_back({pivot, std::cos(angle), std::sin(angle)});
            isTurned = true;
        }
        if (!object.GetComponent<Canvas>()) DrawWidgets(object, pixels, scale);
    }
    const ScrollList* list = object.GetComponent<ScrollList>();
    const RectMask* mask = object.GetComponent<RectMask>();
    const bool clips =
        rect && ((list && list->isActiveAndEnabled()) || (mask && mask->isActiveAndEnabled()));
    // Set after the object's own widgets, so a mask or list cuts its children but not its own
    // background.
    if (clips) SetClip(&pixels);
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i)
        DrawObject(transform.GetChild(i)->gameObject(), scale);
    if (clips) SetClip(nullptr);
    // No flush is needed here, since turns are applied to vertices as they are appended.
    if (isTurned) turns.pop_back();
}

// Begin must have run first, because the target size it stores is handed to each root canvas.
void UiRenderer::DrawCanvases(const Engine& engine) {
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        // A canvas inside another one is drawn with its parent's tree.
        bool isNested = false;
        for (const Transform* at = canvas->transform().parent(); at && !isNested; at = at->parent())
            isNested = at->gameObject().GetComponent<Canvas>() != nullptr;
        if (isNested || !canvas->enabled()) continue;
        // The screen size is set before the scale factor and the rectangles are read, so the tree
        // is drawn for the current target.
        canvas->SetScreenSize(target);
        DrawObject(canvas->gameObject(), canvas->scaleFactor());
    }
    Flush();
}

}  // namespace sf
