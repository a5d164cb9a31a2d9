// The index, data/Pictures/index.json:
//   { "format": 1, "files": ["hud.json", "maps.json", ...] }
// names the recipe files (plain file names in the same folder). Picture names are
// unique over all of them; a later duplicate is an error.
//
// Recipe files: JSON (comments allowed).
//   { "format": 1,
//     "pictures": { NAME: PICTURE, ... },
//     "families": [ { "name": "WeaponsHome/weapon_tps_{id}", "ids": ["1101", ...],
//                     "picture": PICTURE }, ... ] }
// A family is one picture per id: "{id}" is replaced by the id in the name and in
// every text of PICTURE (so "template": "Weapons/weapon_tps_{id}" follows along).
// NAME is a sprite name: segments of letters, digits, "_", "-", "." split by "/".
//
// PICTURE: "kind" (required) and "size": [width, height] in pixels (required, 1..2048), then by kind:
//   "vector": "shapes": [SHAPE, ...] (at least one), painted in order on a transparent canvas.
//   "minimap": "map": resource path ("Maps/Map_04"), "scale": picture pixels per world unit,
//     "center": [x, z], the world point at the picture's centre. The map is drawn from straight
//     above, orthographic, x to the right and z up, so pixel (column, row) (top row 0) shows
//       x = center x + (column + 0.5 - width / 2) / scale,  z = center z + (height / 2 - row - 0.5) / scale.
//     This is the minimap's arithmetic: the picture at its own pixel size, moved by
//     (center - player) * scale, puts the player's spot under the minimap's middle; so
//     "scale" and "center" are the map's MapScale and (MapCenterX, MapCenterY).
//   "view": "map", "camera": the name of a root object of the map whose pose the camera takes
//     ("sceneCameraStartPos"), "fieldOfView" degrees (60), "vignette" 0..1 (0.5).
//   "icon": "template": resource path of an object template, drawn on a transparent background,
//     framed to fit; "yaw" degrees around the vertical, seen from the front at 0 (-30),
//     "pitch" degrees above the horizon (15), "margin" share left empty at each side (0.06),
//     "part": [low, high], the band of the template's height as seen that is framed, 0 its
//     bottom and 1 its top ([0, 1]; [0.75, 1] frames a body's head and shoulders).
//     Icons are lit by a sun from above the camera's left shoulder.
// The kinds other than "vector" are drawn by the client's GPU renderer.
//
// SHAPE: "shape": "circle" ("center": [x, y], "radius") | "rect" ("min": [x, y], "max": [x, y],
//   "corner": radius of rounded corners) | "polygon" ("points": [[x, y], ...], at least 3, even-odd
//   fill) | "line" ("points", at least 2, needs "stroke"). Pixels, y down.
//   "stroke": width; an outline instead of a fill (0: filled). "color": COLOR ("#ffffff"), or
//   "gradient": {"type": "linear"|"radial", "from": [x, y], "to": [x, y], "colors": [COLOR, ...]}
//   (linear: from the first colour at "from" to the last at "to"; radial: centre "from", rim through "to").
//   "erase": true cuts the shape out of what was painted before (holes, notches).
// COLOR: "#rrggbb" or "#rrggbbaa".
//
// Unknown keys and values out of range are errors. A picture's key hashes its JSON (family ids
// filled in) and the renderer's version; the library adds the bytes of the content files it reads.
#include "platform/pictures/PictureRecipeReader.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/audio/RecipeFields.h"

namespace sf {
namespace {

using Json = nlohmann::json;
using Fields = RecipeFields;

constexpr int kFormat = 1;
// Raised whenever the painter's or the renderer's output for the same recipe changes.
constexpr std::uint64_t kPictureVersion = 1;
constexpr int kMaximumSide = 2048;
constexpr double kMaximumCoordinate = 100000;

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ull) {
    for (const char letter : text) {
        hash ^= static_cast<unsigned char>(letter);
        hash *= 1099511628211ull;
    }
    return hash;
}

int HexDigit(char letter) {
    if (letter >= '0' && letter <= '9') return letter - '0';
    if (letter >= 'a' && letter <= 'f') return letter - 'a' + 10;
    if (letter >= 'A' && letter <= 'F') return letter - 'A' + 10;
    return -1;
}

PictureColor ColorValue(const Json& value, const std::string& at) {
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        Fields::Fail(at, "must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = HexDigit(text[1 + i * 2]), low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) Fields::Fail(at, "must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Vector2 PointValue(const Json& value, const std::string& at) {
    if (!value.is_array() || value.size() != 2) Fields::Fail(at, "must be a point [x, y]");
    return {
        static_cast<float>(Fields::NumberValue(value[0], at + "/0", -kMaximumCoordinate, kMaximumCoordinate)),
        static_cast<float>(
            Fields::NumberValue(value[1], at + "/1", -kMaximumCoordinate, kMaximumCoordinate))};
}

Vector2 Point(Fields& fields, const std::string& key) {
    const Json* value = fields.Find(key);
    if (value == nullptr) Fields::Fail(fields.PathOf(key), "is required");
    return PointValue(*value, fields.PathOf(key));
}

std::vector<Vector2> Points(Fields& fields, std::size_t least) {
    const Json* value = fields.Find("points");
    const std::string at = fields.PathOf("points");
    if (value == nullptr || !value->is_array() || value->size() < least || value->size() > 4096)
        Fields::Fail(at, "must be a list of at least " + std::to_string(least) + " points");
    std::vector<Vector2> points;
    for (std::size_t i = 0; i < value->size(); ++i)
        points.push_back(PointValue((*value)[i], at + "/" + std::to_string(i)));
    return points;
}

PictureGradient GradientValue(const Json& value, const std::string& at) {
    Fields fields(value, at);
    PictureGradient gradient;
    gradient.isRadial = fields.Pick<bool>("type", false, {{"linear", false}, {"radial", true}});
    gradient.from = Point(fields, "from");
    gradient.to = Point(fields, "to");
    const Json* colors = fields.Find("colors");
    if (colors == nullptr || !colors->is_array() || colors->size() < 2 || colors->size() > 16)
        Fields::Fail(fields.PathOf("colors"), "must be a list of 2 to 16 colours");
    for (std::size_t i = 0; i < colors->size(); ++i)
        gradient.colors.push_back(
            ColorValue((*colors)[i], fields.PathOf("colors") + "/" + std::to_string(i)));
    fields.Finish();
    return gradient;
}

PictureShape ShapeValue(const Json& value, const std::string& at) {
    Fields fields(value, at);
    PictureShape shape;
    if (!value.contains("shape")) Fields::Fail(fields.PathOf("shape"), "is required");
    shape.form = fields.Pick<ShapeForm>("shape", ShapeForm::Rect,
                                        {{"circle", ShapeForm::Circle},
                                         {"rect", ShapeForm::Rect},
                                         {"polygon", ShapeForm::Polygon},
                                         {"line", ShapeForm::Line}});
    shape.stroke = static_cast<float>(fields.Number("stroke", 0, 0, 1000));
    switch (shape.form) {
        case ShapeForm::Circle:
            shape.center = Point(fields, "center");
            shape.radius = static_cast<float>(fields.Number("radius", -1, 0, kMaximumCoordinate));
            if (shape.radius < 0) Fields::Fail(fields.PathOf("radius"), "is required");
            break;
        case ShapeForm::Rect:
            shape.min = Point(fields, "min");
            shape.max = Point(fields, "max");
            if (shape.max.x < shape.min.x || shape.max.y < shape.min.y)
                Fields::Fail(fields.PathOf("max"), "must lie right of and below \"min\"");
            shape.corner = static_cast<float>(fields.Number("corner", 0, 0, kMaximumCoordinate));
            break;
        case ShapeForm::Polygon:
            shape.points = Points(fields, 3);
            break;
        case ShapeForm::Line:
            shape.points = Points(fields, 2);
            if (shape.stroke <= 0) Fields::Fail(fields.PathOf("stroke"), "a line needs a width above 0");
            break;
    }
    if (const Json* color = fields.Find("color")) shape.color = ColorValue(*color, fields.PathOf("color"));
    if (const Json* gradient = fields.Find("gradient")) {
        if (value.contains("color"))
            Fields::Fail(fields.PathOf("gradient"), "a shape has a colour or a gradient, not both");
        shape.hasGradient = true;
        shape.gradient = GradientValue(*gradient, fields.PathOf("gradient"));
    }
    shape.isErase = fields.Boolean("erase", false);
    fields.Finish();
    return shape;
}

std::string ResourcePath(Fields& fields, const std::string& key) {
    const std::string path = fields.Text(key, "");
    if (!IsPictureName(path))
        Fields::Fail(fields.PathOf(key), "must be a resource path like \"Maps/Map_04\"");
    return path;
}

PictureRecipe PictureValue(const std::string& name, const Json& value, const std::string& at) {
    Fields fields(value, at);
    PictureRecipe recipe;
    recipe.name = name;
    if (!value.contains("kind")) Fields::Fail(fields.PathOf("kind"), "is required");
    recipe.kind = fields.Pick<PictureKind>("kind", PictureKind::Vector,
                                           {{"vector", PictureKind::Vector},
                                            {"minimap", PictureKind::Minimap},
                                            {"view", PictureKind::View},
                                            {"icon", PictureKind::Icon}});
    const Json* size = fields.Find("size");
    const std::string sizeAt = fields.PathOf("size");
    if (size == nullptr || !size->is_array() || size->size() != 2)
        Fields::Fail(sizeAt, "must be [width, height] in pixels");
    for (int axis = 0; axis < 2; ++axis) {
        const Json& side = (*size)[axis];
        if (!side.is_number_integer() || side.get<std::int64_t>() < 1 ||
            side.get<std::int64_t>() > kMaximumSide)
            Fields::Fail(sizeAt + "/" + std::to_string(axis),
                         "must be a whole number from 1 to " + std::to_string(kMaximumSide));
        (axis == 0 ? recipe.width : recipe.height) = static_cast<int>(side.get<std::int64_t>());
    }
    switch (recipe.kind) {
        case PictureKind::Vector: {
            const Json* shapes = fields.Find("shapes");
            if (shapes == nullptr || !shapes->is_array() || shapes->empty() || shapes->size() > 4096)
                Fields::Fail(fields.PathOf("shapes"), "must be a list of at least one shape");
            for (std::size_t i = 0; i < shapes->size(); ++i)
                recipe.shapes.push_back(
                    ShapeValue((*shapes)[i], fields.PathOf("shapes") + "/" + std::to_string(i)));
            break;
        }
        case PictureKind::Minimap:
            recipe.scene = ResourcePath(fields, "map");
            recipe.scale = static_cast<float>(fields.Number("scale", 0, 0.01, 100));
            if (recipe.scale <= 0) Fields::Fail(fields.PathOf("scale"), "is required");
            recipe.center = Point(fields, "center");
            break;
        case PictureKind::View:
            recipe.scene = ResourcePath(fields, "map");
            recipe.cameraObject = fields.Text("camera", "");
            if (recipe.cameraObject.empty())
                Fields::Fail(fields.PathOf("camera"), "must name an object of the map");
            recipe.fieldOfView = static_cast<float>(fields.Number("fieldOfView", 60, 5, 150));
            recipe.vignette = static_cast<float>(fields.Number("vignette", 0.5, 0, 1));
            break;
        case PictureKind::Icon:
            recipe.scene = ResourcePath(fields, "template");
            recipe.yaw = static_cast<float>(fields.Number("yaw", -30, -360, 360));
            recipe.pitch = static_cast<float>(fields.Number("pitch", 15, -89, 89));
            recipe.margin = static_cast<float>(fields.Number("margin", 0.06, 0, 0.45));
            if (const Json* part = fields.Find("part")) {
                const Vector2 band = PointValue(*part, fields.PathOf("part"));
                if (band.x < 0 || band.y > 1 || band.y - band.x < 0.01f)
                    Fields::Fail(fields.PathOf("part"), "must be [low, high] with 0 <= low < high <= 1");
                recipe.partLow = band.x;
                recipe.partHigh = band.y;
            }
            break;
    }
    fields.Finish();
    recipe.key = Fnv1a(value.dump(), Fnv1a(std::to_string(kPictureVersion)));
    return recipe;
}

// Every text of the JSON with "{id}" replaced.
Json WithId(const Json& value, const std::string& id) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (std::size_t at = text.find("{id}"); at != std::string::npos;
             at = text.find("{id}", at + id.size()))
            text.replace(at, 4, id);
        return text;
    }
    Json copy = value;
    if (value.is_object() || value.is_array()) {
        for (auto& [key, child] : copy.items()) child = WithId(child, id);
    }
    return copy;
}

Json Parse(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false, true); }

}  // namespace

bool IsPictureName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    bool isSegmentStart = true;
    for (const char letter : name) {
        if (letter == '/') {
            if (isSegmentStart) return false;
            isSegmentStart = true;
            continue;
        }
        const bool isPlain = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                             (letter >= '0' && letter <= '9') || letter == '_' || letter == '-' ||
                             letter == '.';
        if (!isPlain || (isSegmentStart && letter == '.')) return false;
        isSegmentStart = false;
    }
    return !isSegmentStart;
}

PictureIndex ReadPictureIndex(std::string_view text, const std::string& file) {
    PictureIndex index;
    const Json root = Parse(text);
    if (root.is_discarded() || !root.is_object()) {
        index.errors.push_back(file + ": is not a JSON object");
        return index;
    }
    try {
        Fields fields(root, "");
        if (fields.Integer("format", 0, 0, 1000) != kFormat) Fields::Fail("/format", "must be 1");
        const Json* files = fields.Find("files");
        if (files == nullptr || !files->is_array()) Fields::Fail("/files", "must be a list of recipe files");
        for (std::size_t i = 0; i < files->size(); ++i) {
            const Json& entry = (*files)[i];
            const std::string name = entry.is_string() ? entry.get<std::string>() : "";
            if (!IsPictureName(name) || name.find('/') != std::string::npos) {
                index.errors.push_back(file + ": /files/" + std::to_string(i) +
                                       ": must be a file name in the same folder");
                continue;
            }
            index.files.push_back(name);
        }
        fields.Finish();
    } catch (const RecipeError& error) {
        index.errors.push_back(file + ": " + error.what());
    }
    return index;
}

PictureRecipeFile ReadPictureRecipes(std::string_view text, const std::string& file) {
    PictureRecipeFile result;
    const Json root = Parse(text);
    if (root.is_discarded() || !root.is_object()) {
        result.errors.push_back(file + ": is not a JSON object");
        return result;
    }
    result.isParsed = true;
    std::set<std::string> names;
    const auto add = [&](const std::string& name, const Json& value, const std::string& at) {
        try {
            if (!IsPictureName(name))
                Fields::Fail(
                    at, "a picture name is segments of letters, digits, \"_\", \"-\", \".\" split by \"/\"");
            if (!names.insert(name).second) Fields::Fail(at, "a second picture named " + Quote(name));
            PictureRecipe recipe = PictureValue(name, value, at);
            recipe.file = file;
            result.pictures.push_back(std::move(recipe));
        } catch (const RecipeError& error) {
            result.errors.push_back(file + ": " + error.what());
        }
    };
    for (const auto& [key, value] : root.items()) {
        if (key == "format") {
            if (!value.is_number_integer() || value.get<std::int64_t>() != kFormat)
                result.errors.push_back(file + ": /format: must be 1");
        } else if (key == "pictures") {
            if (!value.is_object()) {
                result.errors.push_back(file + ": /pictures: must be an object of pictures");
                continue;
            }
            for (const auto& [name, picture] : value.items()) add(name, picture, "/pictures/" + name);
        } else if (key == "families") {
            if (!value.is_array()) {
                result.errors.push_back(file + ": /families: must be a list of families");
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                const std::string at = "/families/" + std::to_string(i);
                try {
                    Fields family(value[i], at);
                    const std::string pattern = family.Text("name", "");
                    if (pattern.find("{id}") == std::string::npos)
                        Fields::Fail(family.PathOf("name"), "must hold \"{id}\"");
                    const Json* ids = family.Find("ids");
                    if (ids == nullptr || !ids->is_array() || ids->empty())
                        Fields::Fail(family.PathOf("ids"), "must be a list of ids");
                    const Json* picture = family.Find("picture");
                    if (picture == nullptr) Fields::Fail(family.PathOf("picture"), "is required");
                    family.Finish();
                    for (std::size_t row = 0; row < ids->size(); ++row) {
                        const Json& id = (*ids)[row];
                        if (!id.is_string() && !id.is_number_integer())
                            Fields::Fail(family.PathOf("ids") + "/" + std::to_string(row),
                                         "must be a text or a whole number");
                        const std::string idText =
                            id.is_string() ? id.get<std::string>() : std::to_string(id.get<std::int64_t>());
                        add(WithId(pattern, idText).get<std::string>(), WithId(*picture, idText),
                            at + "/picture");
                    }
                } catch (const RecipeError& error) {
                    result.errors.push_back(file + ": " + error.what());
                }
            }
        } else {
            result.errors.push_back(file + ": /" + key + ": unknown key");
        }
    }
    return result;
}

}  // namespace sf
