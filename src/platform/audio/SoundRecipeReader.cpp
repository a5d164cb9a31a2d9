// Recipe files: JSON (comments allowed), one file per family of sounds.
//
//   { "format": 1,
//     "presets": { NAME: LAYER, ... },        // optional: shared layer settings
//     "clips":   { CLIP_NAME: CLIP, ... } }
//
// CLIP: "seconds" (required, 0.01..120: the clip's length; sound past it is cut, or
//   wrapped to the start when "loop" is true, so a loop's tail rings into its start),
//   "channels" 1|2 (1), "seed" integer (1: every random choice comes from it, so a
//   render is the same every time), "gain" (1), "peak" (0..1: scale the mix so its
//   loudest sample is this; 0 = no scaling), "loop" (false), "layers" [LAYER, ...]
//   (required, at least one), "effects" [EFFECT, ...] over the whole mix.
//
// LAYER: everything optional except "wave".
//   "use": a preset name; the layer's own keys are merged over the preset's.
//   "wave": "sine" | "square" | "saw" | "triangle" | "noise" | "voice".
//   "noise": "white" | "pink" | "brown" (noise only, "white").
//   "start" seconds (0), "length": seconds held before the release (to the clip's end).
//   "frequency" Hz (440), "sweep": {"to": Hz, "time": s, "curve": "exp"|"linear"}.
//   "vibrato": {"rate": Hz, "depth": semitones}; "duty" 0.01..0.99 (square, 0.5).
//   "fm": {"ratio": r, "index": i, "indexTo": i, "time": s} phase modulation by a sine
//     at r times the frequency, its index moving from "index" to "indexTo" over "time".
//   "unison": {"voices": 1..8, "detune": cents} several detuned copies.
//   "envelope": {"attack", "hold", "decay", "release": seconds, "sustain": 0..1,
//     "curve": "exp"|"linear"}; exponential decays and releases fall 60 dB over their time.
//   "gain" (1), "pan" -1..1 (0; stereo clips only).
//   "voice" (wave "voice"): {"vowels": "a" or [["a", s], ["o", s], ...] (vowel, time
//     it is reached), "formantShift" (1), "breath" 0..1, "jitter" 0..0.5, "rasp" 0..1}.
//     Vowels: a e i o u ae uh er oo ih (see VoiceSource.h).
//   "repeat": {"count" 1..256, "interval" s, "jitter" s, "gainStep", "gainJitter" 0..1,
//     "pitchJitter" semitones}: the event again and again, each drawn afresh.
//   "notes": {"bpm", "step" (beats a token lasts, 0.25), "gate" (share of its steps a note
//     is held, 0.9), "times" (pattern repeats, 1), "transpose" semitones, "pattern": text}.
//     Pattern tokens, space separated: a note ("C4", "F#3", "Bb2"), a chord ("C4+E4+G4"),
//     "x" a hit at the layer's frequency, "o" a soft hit, "." a rest, "-" holds the last
//     note one step longer, "|" a bar line (ignored). Notes replace start/length/repeat:
//     each note starts at "start" plus its steps; a sweep keeps its ratio to the note.
//   "effects" [EFFECT, ...] over each event (note, hit or repeat) alone.
//
// EFFECT: {"type": ...} with
//   "lowpass" | "highpass" | "bandpass": "cutoff" Hz, "q" (0.707), "sweep" {"to", "time", "curve"};
//   "distortion": "drive" 1..100, "mix"; "crush": "bits" 1..16, "rate" Hz (0 = render rate);
//   "echo": "delay" s, "feedback" 0..0.95, "damp" 0..0.95 (darkens each repeat, 0.3), "mix"; "reverb": "room"
//   0..1, "damp" 0..1, "mix".
//
// Unknown keys and values out of range are errors: the clip is refused, the rest of the
// file is read. The recipe key hashes the clip's JSON with its presets resolved, so a
// changed recipe (and only that) renders its clip again.
#include "platform/audio/SoundRecipeReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/audio/RecipeFields.h"
#include "platform/audio/VoiceSource.h"
#include "base/Log.h"

namespace sf {
namespace {

using Json = nlohmann::json;
using Fields = RecipeFields;

constexpr int kFormat = 1;
// Raised whenever the synthesiser's output for the same recipe changes, so old caches go.
constexpr std::uint64_t kSynthVersion = 1;

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ull) {
    for (const char letter : text) {
        hash ^= static_cast<unsigned char>(letter);
        hash *= 1099511628211ull;
    }
    return hash;
}

SoundCurve ReadCurve(Fields& fields) {
    return fields.Pick("curve", SoundCurve::Exponential,
                       {{"exp", SoundCurve::Exponential}, {"linear", SoundCurve::Linear}});
}

SoundSweep ReadSweep(const Json* value, const std::string& at) {
    SoundSweep sweep;
    if (value == nullptr) return sweep;
    Fields fields(*value, at);
    sweep.isSet = true;
    const Json* to = fields.Find("to");
    if (to == nullptr) Fields::Fail(at, "needs \"to\"");
    sweep.to = Fields::NumberValue(*to, fields.PathOf("to"), 1, 24000);
    sweep.time = fields.Number("time", 0.1, 0, 120);
    sweep.curve = ReadCurve(fields);
    fields.Finish();
    return sweep;
}

SoundEnvelope ReadEnvelope(const Json* value, const std::string& at) {
    SoundEnvelope envelope;
    if (value == nullptr) return envelope;
    Fields fields(*value, at);
    envelope.attack = fields.Number("attack", envelope.attack, 0, 60);
    envelope.hold = fields.Number("hold", envelope.hold, 0, 60);
    envelope.decay = fields.Number("decay", envelope.decay, 0, 60);
    envelope.sustain = fields.Number("sustain", envelope.sustain, 0, 1);
    envelope.release = fields.Number("release", envelope.release, 0, 60);
    envelope.curve = ReadCurve(fields);
    fields.Finish();
    return envelope;
}

SoundEffect ReadEffect(const Json& value, const std::string& at) {
    Fields fields(value, at);
    SoundEffect effect;
    effect.type = fields.Pick("type", SoundEffectType::LowPass,
                              {{"lowpass", SoundEffectType::LowPass},
                               {"highpass", SoundEffectType::HighPass},
                               {"bandpass", SoundEffectType::BandPass},
                               {"distortion", SoundEffectType::Distortion},
                               {"crush", SoundEffectType::Crush},
                               {"echo", SoundEffectType::Echo},
                               {"reverb", SoundEffectType::Reverb}});
    if (!value.contains("type")) Fields::Fail(at, "needs \"type\"");
    switch (effect.type) {
        case SoundEffectType::LowPass:
        case SoundEffectType::HighPass:
        case SoundEffectType::BandPass:
            effect.cutoff = fields.Number("cutoff", effect.cutoff, 10, 24000);
            effect.q = fields.Number("q", effect.q, 0.1, 40);
            effect.sweep = ReadSweep(fields.Find("sweep"), fields.PathOf("sweep"));
            break;
        case SoundEffectType::Distortion:
            effect.drive = fields.Number("drive", effect.drive, 1, 100);
            effect.mix = fields.Number("mix", effect.mix, 0, 1);
            break;
        case SoundEffectType::Crush:
            effect.bits = fields.Integer("bits", effect.bits, 1, 16);
            effect.rate = fields.Number("rate", effect.rate, 0, 48000);
            if (effect.rate > 0 && effect.rate < 100)
                Fields::Fail(fields.PathOf("rate"), "must be 0 or at least 100");
            break;
        case SoundEffectType::Echo:
            effect.delay = fields.Number("delay", effect.delay, 0.001, 4);
            effect.feedback = fields.Number("feedback", effect.feedback, 0, 0.95);
            effect.damp = fields.Number("damp", 0.3, 0, 0.95);
            effect.mix = fields.Number("mix", 0.3, 0, 1);
            break;
        case SoundEffectType::Reverb:
            effect.room = fields.Number("room", effect.room, 0, 1);
            effect.damp = fields.Number("damp", effect.damp, 0, 1);
            effect.mix = fields.Number("mix", 0.25, 0, 1);
            break;
    }
    fields.Finish();
    return effect;
}

std::vector<SoundEffect> ReadEffects(const Json* value, const std::string& at) {
    std::vector<SoundEffect> effects;
    if (value == nullptr) return effects;
    if (!value->is_array()) Fields::Fail(at, "must be a list of effects");
    if (value->size() > 16) Fields::Fail(at, "holds more than 16 effects");
    for (std::size_t i = 0; i < value->size(); ++i) {
        effects.push_back(ReadEffect((*value)[i], at + "/" + std::to_string(i)));
    }
    return effects;
}

SoundVoice ReadVoice(const Json* value, const std::string& at) {
    SoundVoice voice;
    if (value == nullptr) Fields::Fail(at, "a \"voice\" layer needs \"voice\" with its vowels");
    Fields fields(*value, at);
    const Json* vowels = fields.Find("vowels");
    const std::string vowelsAt = fields.PathOf("vowels");
    const auto addVowel = [&](const Json& name, double time, const std::string& where) {
        if (!name.is_string() || !IsKnownVowel(name.get<std::string>())) {
            Fields::Fail(where, "must name a vowel (a e i o u ae uh er oo ih)");
        }
        if (!voice.vowels.empty() && time < voice.vowels.back().time) {
            Fields::Fail(where, "times must not go back");
        }
        voice.vowels.push_back({name.get<std::string>(), time});
    };
    if (vowels == nullptr) Fields::Fail(at, "needs \"vowels\"");
    if (vowels->is_string()) {
        addVowel(*vowels, 0, vowelsAt);
    } else if (vowels->is_array() && !vowels->empty() && vowels->size() <= 64) {
        for (std::size_t i = 0; i < vowels->size(); ++i) {
            const std::string where = vowelsAt + "/" + std::to_string(i);
            const Json& point = (*vowels)[i];
            if (!point.is_array() || point.size() != 2) Fields::Fail(where, "must be [vowel, seconds]");
            addVowel(point[0], Fields::NumberValue(point[1], where + "/1", 0, 120), where + "/0");
        }
    } else {
        Fields::Fail(vowelsAt, "must be a vowel or a list of 1 to 64 [vowel, seconds]");
    }
    voice.formantShift = fields.Number("formantShift", voice.formantShift, 0.5, 2);
    voice.breath = fields.Number("breath", voice.breath, 0, 1);
    voice.jitter = fields.Number("jitter", voice.jitter, 0, 0.5);
    voice.rasp = fields.Number("rasp", voice.rasp, 0, 1);
    fields.Finish();
    return voice;
}

SoundRepeat ReadRepeat(const Json* value, const std::string& at) {
    SoundRepeat repeat;
    if (value == nullptr) return repeat;
    Fields fields(*value, at);
    repeat.count = fields.Integer("count", repeat.count, 1, 256);
    repeat.interval = fields.Number("interval", repeat.interval, 0, 60);
    repeat.jitter = fields.Number("jitter", repeat.jitter, 0, 10);
    repeat.gainStep = fields.Number("gainStep", repeat.gainStep, 0, 2);
    repeat.gainJitter = fields.Number("gainJitter", repeat.gainJitter, 0, 1);
    repeat.pitchJitter = fields.Number("pitchJitter", repeat.pitchJitter, 0, 24);
    fields.Finish();
    return repeat;
}

std::vector<std::string> SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream stream(text);
    for (std::string token; stream >> token;) tokens.push_back(token);
    return tokens;
}

std::vector<SoundNote> ReadNotes(const Json& value, const std::string& at, double layerStart) {
    Fields fields(value, at);
    const double bpm = fields.Number("bpm", 120, 20, 400);
    const double step = fields.Number("step", 0.25, 1.0 / 64, 16);
    const double gate = fields.Number("gate", 0.9, 0.01, 1);
    const int times = fields.Integer("times", 1, 1, 256);
    const double transpose = fields.Number("transpose", 0, -48, 48);
    const Json* pattern = fields.Find("pattern");
    if (pattern == nullptr || !pattern->is_string()) Fields::Fail(at, "needs a \"pattern\" text");
    fields.Finish();

    const double stepSeconds = 60.0 / bpm * step;
    const double ratio = std::pow(2.0, transpose / 12);
    const std::vector<std::string> tokens = SplitTokens(pattern->get<std::string>());
    std::vector<SoundNote> notes;
    std::vector<double> steps;  // each note's held steps
    double position = 0;
    for (int round = 0; round < times; ++round) {
        bool canTie = false;
        for (const std::string& token : tokens) {
            if (token == "|") continue;
            if (token == "-") {
                if (!canTie) Fields::Fail(at + "/pattern", "\"-\" holds nothing (no note before it)");
                ++steps.back();
            } else if (token == ".") {
                canTie = false;
            } else {
                SoundNote note;
                note.start = layerStart + position * stepSeconds;
                if (token == "x" || token == "o") {
                    note.gain = token == "x" ? 1 : 0.5;
                } else {
                    std::istringstream chord(token);
                    for (std::string name; std::getline(chord, name, '+');) {
                        const double frequency = NoteFrequency(name);
                        if (frequency <= 0)
                            Fields::Fail(at + "/pattern",
                                         "\"" + token + "\" is not a note, chord, x, o, ., - or |");
                        note.frequencies.push_back(frequency * ratio);
                    }
                    if (note.frequencies.empty())
                        Fields::Fail(at + "/pattern", "\"" + token + "\" is not a note");
                }
                notes.push_back(std::move(note));
                steps.push_back(1);
                canTie = true;
            }
            ++position;
            if (notes.size() > 4096) Fields::Fail(at + "/pattern", "makes more than 4096 notes");
        }
    }
    for (std::size_t i = 0; i < notes.size(); ++i) notes[i].length = steps[i] * stepSeconds * gate;
    return notes;
}

SoundLayer ReadLayer(const Json& value, const std::string& at) {
    Fields fields(value, at);
    SoundLayer layer;
    fields.Find("use");  // resolved before
    if (!value.contains("wave")) Fields::Fail(at, "needs \"wave\"");
    layer.wave = fields.Pick("wave", SoundWave::Sine,
                             {{"sine", SoundWave::Sine},
                              {"square", SoundWave::Square},
                              {"saw", SoundWave::Saw},
                              {"triangle", SoundWave::Triangle},
                              {"noise", SoundWave::Noise},
                              {"voice", SoundWave::Voice}});
    layer.noise = fields.Pick(
        "noise", NoiseColour::White,
        {{"white", NoiseColour::White}, {"pink", NoiseColour::Pink}, {"brown", NoiseColour::Brown}});
    layer.start = fields.Number("start", 0, 0, 120);
    layer.length = fields.Number("length", -1, 0, 120);
    layer.frequency = fields.Number("frequency", layer.frequency, 1, 24000);
    layer.sweep = ReadSweep(fields.Find("sweep"), fields.PathOf("sweep"));
    if (const Json* vibrato = fields.Find("vibrato")) {
        Fields inner(*vibrato, fields.PathOf("vibrato"));
        layer.vibratoRate = inner.Number("rate", 5, 0, 100);
        layer.vibratoDepth = inner.Number("depth", 0.2, 0, 12);
        inner.Finish();
    }
    layer.duty = fields.Number("duty", layer.duty, 0.01, 0.99);
    if (const Json* fm = fields.Find("fm")) {
        Fields inner(*fm, fields.PathOf("fm"));
        layer.fmRatio = inner.Number("ratio", 1, 0.01, 32);
        layer.fmIndex = inner.Number("index", 1, 0, 50);
        layer.fmIndexTo = inner.Number("indexTo", -1, 0, 50);
        layer.fmTime = inner.Number("time", 0.1, 0, 120);
        inner.Finish();
    }
    if (const Json* unison = fields.Find("unison")) {
        Fields inner(*unison, fields.PathOf("unison"));
        layer.unisonVoices = inner.Integer("voices", 2, 1, 8);
        layer.unisonDetune = inner.Number("detune", 10, 0, 1200);
        inner.Finish();
    }
    layer.envelope = ReadEnvelope(fields.Find("envelope"), fields.PathOf("envelope"));
    layer.gain = fields.Number("gain", 1, 0, 16);
    layer.pan = fields.Number("pan", 0, -1, 1);
    if (layer.wave == SoundWave::Voice) {
        layer.voice = ReadVoice(fields.Find("voice"), fields.PathOf("voice"));
    } else if (fields.Find("voice") != nullptr) {
        Fields::Fail(fields.PathOf("voice"), "only a \"voice\" layer has a voice");
    }
    layer.repeat = ReadRepeat(fields.Find("repeat"), fields.PathOf("repeat"));
    if (const Json* notes = fields.Find("notes")) {
        layer.hasNotes = true;
        layer.notes = ReadNotes(*notes, fields.PathOf("notes"), layer.start);
    }
    layer.effects = ReadEffects(fields.Find("effects"), fields.PathOf("effects"));
    fields.Finish();
    return layer;
}

// The clip's JSON with each layer's preset merged under it: what is hashed and read.
Json ResolvePresets(const Json& clip, const Json& presets, const std::string& at) {
    Json resolved = clip;
    if (!clip.is_object()) return resolved;
    const auto layers = resolved.find("layers");
    if (layers == resolved.end() || !layers->is_array()) return resolved;
    for (std::size_t i = 0; i < layers->size(); ++i) {
        Json& layer = (*layers)[i];
        if (!layer.is_object() || !layer.contains("use")) continue;
        const std::string where = at + "/layers/" + std::to_string(i) + "/use";
        if (!layer["use"].is_string()) Fields::Fail(where, "must name a preset");
        const std::string name = layer["use"].get<std::string>();
        const auto preset = presets.find(name);
        if (preset == presets.end()) Fields::Fail(where, "no preset " + Quote(name) + " in \"presets\"");
        if (!preset->is_object()) Fields::Fail("/presets/" + name, "must be an object");
        if (preset->contains("use")) Fields::Fail("/presets/" + name + "/use", "a preset cannot use another");
        Json merged = *preset;
        Json own = layer;
        own.erase("use");
        merged.merge_patch(own);
        layer = std::move(merged);
    }
    return resolved;
}

SoundRecipe ReadClip(const std::string& name, const Json& value, const Json& presets) {
    const std::string at = "/clips/" + name;
    const Json resolved = ResolvePresets(value, presets, at);
    Fields fields(resolved, at);
    SoundRecipe recipe;
    recipe.name = name;
    const Json* seconds = fields.Find("seconds");
    if (seconds == nullptr) Fields::Fail(at, "needs \"seconds\"");
    recipe.seconds = Fields::NumberValue(*seconds, fields.PathOf("seconds"), 0.01, 120);
    recipe.channels = fields.Integer("channels", 1, 1, 2);
    const Json* seed = fields.Find("seed");
    if (seed != nullptr) {
        if (!seed->is_number_integer()) Fields::Fail(fields.PathOf("seed"), "must be a whole number");
        recipe.seed = static_cast<std::uint64_t>(seed->get<std::int64_t>());
    }
    recipe.gain = fields.Number("gain", 1, 0, 16);
    recipe.peak = fields.Number("peak", 0, 0, 1);
    recipe.loop = fields.Boolean("loop", false);
    const Json* layers = fields.Find("layers");
    const std::string layersAt = fields.PathOf("layers");
    if (layers == nullptr || !layers->is_array() || layers->empty() || layers->size() > 64) {
        Fields::Fail(layersAt, "must be a list of 1 to 64 layers");
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        recipe.layers.push_back(ReadLayer((*layers)[i], layersAt + "/" + std::to_string(i)));
    }
    recipe.effects = ReadEffects(fields.Find("effects"), fields.PathOf("effects"));
    fields.Finish();
    recipe.key = Fnv1a(resolved.dump(-1, ' ', false, Json::error_handler_t::replace),
                       Fnv1a(std::to_string(kSynthVersion) + name));
    return recipe;
}

std::string LineAndColumn(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // The parser counts the byte it stopped at; the column is that byte, 1-based.
    const std::size_t column = byte > lineStart ? byte - lineStart : 1;
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace

double NoteFrequency(std::string_view name) {
    static const std::map<char, int> kSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.size() < 2 || name.size() > 4) return 0;
    const auto step = kSteps.find(name[0]);
    if (step == kSteps.end()) return 0;
    int semitone = step->second;
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    const std::string_view octaveText = name.substr(at);
    if (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '8') return 0;
    const int midi = (octaveText[0] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SoundRecipeFile ReadSoundRecipes(std::string_view text, std::string_view origin) {
    SoundRecipeFile file;
    const std::string from(origin);
    const auto refuse = [&](const std::string& message) {
        file.errors.push_back(message);
        LogError("Sound recipe " + message);
    };
    Json root;
    try {
        root = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& error) {
        std::string reason = error.what();
        // Keep the parser's reason, not its own position prefix.
        if (const auto colon = reason.find(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        refuse(from + ":" + LineAndColumn(text, error.byte) + ": not valid JSON (" + reason + ")");
        return file;
    } catch (const Json::exception& error) {
        // Numbers too large for any type land here, without a position.
        refuse(from + ": not valid JSON (" + error.what() + ")");
        return file;
    }
    try {
        if (!root.is_object()) Fields::Fail("/", "the file must be one JSON object");
        for (const auto& [key, value] : root.items()) {
            if (key != "format" && key != "presets" && key != "clips") Fields::Fail("/" + key, "unknown key");
        }
        if (!root.contains("format") || root["format"] != kFormat) Fields::Fail("/format", "must be 1");
        if (root.contains("presets") && !root["presets"].is_object())
            Fields::Fail("/presets", "must be an object");
        if (!root.contains("clips") || !root["clips"].is_object())
            Fields::Fail("/clips", "must be an object of clips");
    } catch (const RecipeError& error) {
        refuse(from + ": " + error.what());
        return file;
    }
    file.isParsed = true;
    const Json presets = root.value("presets", Json::object());
    for (const auto& [name, clip] : root["clips"].items()) {
        try {
            if (name.empty() || name.size() > 128)
                Fields::Fail("/clips/" + name, "a clip name has 1 to 128 characters");
            file.clips.push_back(ReadClip(name, clip, presets));
        } catch (const RecipeError& error) {
            refuse(from + ": " + error.what() + " (clip " + Quote(name) + " refused)");
        } catch (const Json::exception& error) {
            refuse(from + ": /clips/" + name + ": " + error.what() + " (clip " + Quote(name) + " refused)");
        }
    }
    return file;
}

}  // namespace sf
