/*
 * Turns JSON text into clip sets and animator controllers, checking values before they reach the
 * animation data. Both readers parse the text, check the format number and the main container,
 * then walk down through helpers that return nothing for an entry that cannot be used, so the
 * caller skips it and goes on. A controller is built in a fixed order, clip sets, then parameters,
 * then layers, because states look up clips and conditions look up parameters by name. States
 * share their clips with the clip sets through shared pointers, so no clip is copied.
 */
#include "platform/animation/AnimationFiles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "base/Log.h"

namespace sf {
namespace {

using Json = nlohmann::json;

// Errors of one file: each names the file and the JSON path of the bad entry.
class FileErrors {
public:
    explicit FileErrors(const std::string& file) : file(file) {}
    void Report(const std::string& path, const std::string& what) const { LogError(file + ": " + path + ": " + what); }

private:
    // Held by reference, so the string passed in must outlive this object; both readers build it
    // on the stack from their own parameter.
    const std::string& file;
};

// Turns nlohmann's exceptions into a logged error and an empty result, so callers test an optional
// instead of catching.
std::optional<Json> ParseJson(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // Line and column of the byte the parser stopped at.
        const std::size_t at = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        LogError(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON, refused");
        return std::nullopt;
    } catch (const Json::exception& error) {
        // A number past a double's range ("1e3000") is refused here, not as a parse error.
        LogError(file + ": not valid JSON (" + error.what() + "), refused");
        return std::nullopt;
    }
}

// A format field of any other type is another format, not a throw.
bool IsFormatOne(const Json& object) {
    // nlohmann compares numbers across integer and float, so 1.0 passes as well as 1, while the
    // string "1" does not.
    const auto format = object.find("format");
    return format != object.end() && *format == 1;
}

// Object fields of one type: the field's value when it holds that type; the fallback
// when it is absent, and also, with an error naming its path, when it holds another.
std::string TextField(const Json& object, const char* key, std::string fallback, const std::string& at,
                      const FileErrors& errors) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (found->is_string()) return found->get<std::string>();
    errors.Report(at + "/" + key, "must be a string");
    return fallback;
}

bool FlagField(const Json& object, const char* key, bool fallback, const std::string& at, const FileErrors& errors) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (found->is_boolean()) return found->get<bool>();
    errors.Report(at + "/" + key, "must be true or false");
    return fallback;
}

// Times, angles and offsets are floats eased between keys: a value past this bound
// (or past a float's range, read as infinity) would sample as infinity or NaN.
constexpr double kLargestNumber = 1e6;

// The type test must come first, since get<double>() throws on text or an object. The bound itself
// is allowed: 1e6 and -1e6 pass, 1000001 does not.
bool IsFiniteNumber(const Json& value) {
    return value.is_number() && std::abs(value.get<double>()) <= kLargestNumber;
}

// [time, x, y, z] with every part a finite number.
std::optional<std::pair<float, Vector3>> ReadTimedVector(const Json& key) {
    // The size is settled before the parts are indexed, so key[3] below exists. One bad part
    // refuses the whole key rather than filling in a zero.
    if (!key.is_array() || key.size() != 4) return std::nullopt;
    for (const Json& part : key) {
        if (!IsFiniteNumber(part)) return std::nullopt;
    }
    return std::pair{key[0].get<float>(), Vector3{key[1].get<float>(), key[2].get<float>(), key[3].get<float>()}};
}

template <class Key>
bool IsSortedByTime(const std::vector<Key>& keys) {
    return std::is_sorted(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Walks the clip's keys in the order nlohmann stores them, which is by name and not as written in
// the file. A rule that ties two keys together, such as events lying within the length, therefore
// has to wait until the loop is done. A bad length refuses the whole clip; other bad entries are
// reported and the rest of the clip is kept. An empty `bones` set turns the bone name check off.
std::optional<AnimationClipData> ReadClip(const std::string& name, const Json& json, const std::string& at,
                                          const std::set<std::string, std::less<>>& bones, const FileErrors& errors) {
    if (!json.is_object()) {
        errors.Report(at, "a clip must be an object");
        return std::nullopt;
    }
    AnimationClipData clip;
    clip.name = name;
    for (const auto& [key, value] : json.items()) {
        const std::string path = at + "/" + key;
        if (key == "length") {
            // The test against 0 is made after the conversion to float, so a tiny positive number
            // such as 1e-60, which rounds to 0, is refused too. A clip without this key keeps the
            // default length of 1.
            if (!IsFiniteNumber(value) || value.get<float>() <= 0) {
                errors.Report(path, "length must be a number above 0");
                return std::nullopt;
            }
            clip.length = value.get<float>();
        } else if (key == "loop") {
            if (!value.is_boolean()) errors.Report(path, "loop must be true or false");
            else clip.isLooping = value.get<bool>();
        } else if (key == "root") {
            // Three plain numbers are a constant velocity, stored as a single key at time 0: [0,
            // 0, 1.4] becomes one key with velocity (0, 0, 1.4). A list of three timed keys also
            // has size 3, but its parts are arrays, so it fails the number test and is read as a
            // list below.
            if (value.is_array() && value.size() == 3 && std::all_of(value.begin(), value.end(), IsFiniteNumber)) {
                clip.rootMotion.push_back({0, {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()}});
                continue;
            }
            if (!value.is_array()) {
                errors.Report(path, "root must be [x, y, z] or a list of [time, x, y, z]");
                continue;
            }
            // An empty list adds no keys and raises no error, which leaves the clip without root
            // motion.
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (const auto timed = ReadTimedVector(value[i])) {
                    clip.rootMotion.push_back({timed->first, timed->second});
                } else {
                    errors.Report(path + "/" + std::to_string(i), "a root key must be [time, x, y, z]");
                }
            }
        } else if (key == "bones" || key == "positions") {
            if (!value.is_object()) {
                errors.Report(path, key + " must map bone names to key lists");
                continue;
            }
            for (const auto& [bone, keys] : value.items()) {
                const std::string bonePath = path + "/" + bone;
                // With no bone list in the file the set is empty and any name is accepted; testing
                // contains() alone would then refuse each track.
                if (!bones.empty() && !bones.contains(bone)) {
                    errors.Report(bonePath, "not a bone of this rig");
                    continue;
                }
                // Rotation and position tracks share one key format, so both are read into plain
                // pairs first and sorted into the right kind of track afterwards.
                std::vector<std::pair<float, Vector3>> read;
                if (keys.is_array()) {
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        if (const auto timed = ReadTimedVector(keys[i])) {
                            read.push_back(*timed);
                        } else {
                            errors.Report(bonePath + "/" + std::to_string(i), "a bone key must be [time, x, y, z]");
                        }
                    }
                }
                // Catches three cases at once: a value that is not a list, an empty list, and a
                // list whose keys were all refused. Without it a track could break the rule that
                // it holds at least one key.
                if (read.empty()) {
                    errors.Report(bonePath, "a bone track needs at least one key");
                } else if (key == "bones") {
                    // The reference stays good because the vector does not grow again until the
                    // next bone, after its last use here.
                    BoneTrack& track = clip.tracks.emplace_back(BoneTrack{bone, {}});
                    for (const auto& [time, euler] : read) track.keys.push_back({time, euler});
                } else {
                    PositionTrack& track = clip.positionTracks.emplace_back(PositionTrack{bone, {}});
                    for (const auto& [time, offset] : read) track.keys.push_back({time, offset});
                }
            }
        } else if (key == "events") {
            if (!value.is_array()) {
                errors.Report(path, "events must be a list of [time, name]");
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                const Json& event = value[i];
                // The order of the tests matters: type and size come before indexing, and
                // is_string() before get<std::string>(), which would throw on another type.
                if (event.is_array() && event.size() == 2 && IsFiniteNumber(event[0]) && event[1].is_string() &&
                    !event[1].get<std::string>().empty()) {
                    clip.events.push_back({event[0].get<float>(), event[1].get<std::string>()});
                } else {
                    errors.Report(path + "/" + std::to_string(i), "an event must be [time, name]");
                }
            }
        } else {
            errors.Report(path, "unknown key of a clip");
        }
    }
    // One generic comparison serves bone keys, position keys, root keys and events, since they all
    // have a `time`. The sorts are stable, so entries with equal times keep the order of the file:
    // two events at 0.35 remain in the order they were written.
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    for (BoneTrack& track : clip.tracks) std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
    for (PositionTrack& track : clip.positionTracks) std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
    std::stable_sort(clip.rootMotion.begin(), clip.rootMotion.end(), byTime);
    std::stable_sort(clip.events.begin(), clip.events.end(), byTime);
    // Runs after the loop because "events" comes before "length" by name, so the clip's own length
    // was not yet known when the events were read. Both ends count as inside: with length 1,
    // events at 0 and 1 stay and one at 1.2 goes. The error gives the event's name and no index,
    // as sorting may have moved it.
    std::erase_if(clip.events, [&](const AnimationEvent& event) {
        if (event.time >= 0 && event.time <= clip.length) return false;
        errors.Report(at + "/events", "event \"" + event.name + "\" lies outside the clip's length, left out");
        return true;
    });
    return clip;
}

// Reads [type] or [type, default]. Without a default the value ParameterDefault starts with is
// kept. A default that does not fit drops the whole parameter, so conditions that name it are then
// refused as well.
std::optional<ParameterDefault> ReadParameter(const Json& json, const std::string& at, const FileErrors& errors) {
    if (!json.is_array() || json.empty() || json.size() > 2 || !json[0].is_string()) {
        errors.Report(at, "a parameter must be [type] or [type, default]");
        return std::nullopt;
    }
    const std::string type = json[0].get<std::string>();
    ParameterDefault parameter;
    if (type == "bool") parameter.type = ParameterType::Bool;
    else if (type == "float") parameter.type = ParameterType::Float;
    else if (type == "int") parameter.type = ParameterType::Int;
    else if (type == "trigger") parameter.type = ParameterType::Trigger;
    else {
        errors.Report(at, "unknown parameter type \"" + type + "\" (bool, float, int, trigger)");
        return std::nullopt;
    }
    if (json.size() == 2) {
        const Json& value = json[1];
        // Defaults of each type are stored as one float, with true as 1 and false as 0. An int
        // needs a JSON integer, so 1.0 is refused for it while a float takes both 1 and 1.0. A
        // trigger has no branch here, so giving it a default is an error.
        if (parameter.type == ParameterType::Bool && value.is_boolean()) parameter.value = value.get<bool>() ? 1.0f : 0.0f;
        else if (parameter.type == ParameterType::Int && value.is_number_integer()) parameter.value = value.get<float>();
        else if (parameter.type == ParameterType::Float && IsFiniteNumber(value)) parameter.value = value.get<float>();
        else {
            errors.Report(at + "/1", "default does not fit the type " + type);
            return std::nullopt;
        }
    }
    return parameter;
}

// Needs the controller's parameters to be filled in already, because the parameter's type decides
// which forms are allowed. An empty result makes the caller leave out the whole transition and not
// just this condition.
std::optional<TransitionCondition> ReadCondition(const Json& json, const std::string& at,
                                                 const AnimatorControllerData& controller, const FileErrors& errors) {
    if (!json.is_array() || json.empty() || !json[0].is_string()) {
        errors.Report(at, "a condition must be [parameter, op, value] or [trigger]");
        return std::nullopt;
    }
    TransitionCondition condition;
    condition.parameter = json[0].get<std::string>();
    const auto parameter = controller.parameters.find(condition.parameter);
    if (parameter == controller.parameters.end()) {
        errors.Report(at, "unknown parameter \"" + condition.parameter + "\"");
        return std::nullopt;
    }
    // The short form, as in ["IsFire"], means the trigger is set. Another type needs an operator
    // and a value to compare with.
    if (json.size() == 1) {
        if (parameter->second.type != ParameterType::Trigger) {
            errors.Report(at, "only a trigger stands alone in a condition");
            return std::nullopt;
        }
        condition.op = TransitionCondition::Op::TriggerSet;
        return condition;
    }
    // A trigger is refused here too: it has no value to compare, so ["IsFire", "==", 1] is an
    // error.
    if (json.size() != 3 || !json[1].is_string() || parameter->second.type == ParameterType::Trigger) {
        errors.Report(at, "a condition must be [parameter, op, value] or [trigger]");
        return std::nullopt;
    }
    // Built once, on the first condition that gets this far, and shared by later calls.
    static const std::map<std::string, TransitionCondition::Op, std::less<>> ops{
        {"==", TransitionCondition::Op::Equal},          {"!=", TransitionCondition::Op::NotEqual},
        {">", TransitionCondition::Op::Greater},         {"<", TransitionCondition::Op::Less},
        {">=", TransitionCondition::Op::GreaterOrEqual}, {"<=", TransitionCondition::Op::LessOrEqual}};
    const auto op = ops.find(json[1].get<std::string>());
    if (op == ops.end()) {
        errors.Report(at + "/1", "unknown operator (== != > < >= <=)");
        return std::nullopt;
    }
    condition.op = op->second;
    const Json& value = json[2];
    // Bools compare as 1 and 0, the same coding ReadParameter uses for defaults; the two must stay
    // in step. A bool parameter takes true or false and not a number. Int and float parameters
    // both take any number within the bound, so an int may be compared with 0.5.
    if (value.is_boolean() && parameter->second.type == ParameterType::Bool) {
        condition.value = value.get<bool>() ? 1.0f : 0.0f;
    } else if (IsFiniteNumber(value) && parameter->second.type != ParameterType::Bool) {
        condition.value = value.get<float>();
    } else {
        errors.Report(at + "/2", "value does not fit the parameter's type");
        return std::nullopt;
    }
    return condition;
}

// States are read first, because the entry and both ends of each transition are checked against
// their names. The layer is refused when it has no states object or no valid entry; a bad state or
// transition is left out by itself.
std::optional<AnimatorLayerData> ReadLayer(const Json& json, const std::string& at, const AnimatorControllerData& controller,
                                           const ClipSetLookup& clipSets, const std::vector<std::string>& setPaths,
                                           const FileErrors& errors) {
    if (!json.is_object()) {
        errors.Report(at, "a layer must be an object");
        return std::nullopt;
    }
    AnimatorLayerData layer;
    layer.name = TextField(json, "name", "Layer", at, errors);
    // A number outside the range is clamped without an error, so 1.5 becomes 1. A value that is
    // not a number, or lies past kLargestNumber, is reported and leaves the default weight.
    if (const auto weight = json.find("weight"); weight != json.end()) {
        if (IsFiniteNumber(*weight)) layer.weight = std::clamp(weight->get<float>(), 0.0f, 1.0f);
        else errors.Report(at + "/weight", "weight must be a number from 0 to 1");
    }
    // Searches the sets in the order the controller lists them and takes the first match, so an
    // earlier set hides a clip of the same name in a later one.
    const auto findClip = [&](std::string_view name) -> std::shared_ptr<const AnimationClipData> {
        for (const std::string& setPath : setPaths) {
            if (const ClipSet* set = clipSets(setPath)) {
                if (const auto found = set->find(name); found != set->end()) return found->second;
            }
        }
        return nullptr;
    };
    if (const auto states = json.find("states"); states != json.end() && states->is_object()) {
        for (const auto& [name, body] : states->items()) {
            const std::string path = at + "/states/" + name;
            if (!body.is_object()) {
                errors.Report(path, "a state must be an object");
                continue;
            }
            AnimatorState state;
            state.name = name;
            // A state without a "clip" field plays the clip that bears its own name.
            const std::string clipName = TextField(body, "clip", name, path, errors);
            state.clip = findClip(clipName);
            // The state stays in the layer with a null clip, so an entry or transition naming it
            // still resolves. Whoever uses the state has to expect the null.
            if (!state.clip) errors.Report(path + "/clip", "no clip \"" + clipName + "\" in the controller's clip sets");
            if (const auto speed = body.find("speed"); speed != body.end()) {
                if (IsFiniteNumber(*speed) && speed->get<float>() >= 0) state.speed = speed->get<float>();
                else errors.Report(path + "/speed", "speed must be a number of at least 0");
            }
            if (const auto parameter = body.find("speedParameter"); parameter != body.end()) {
                // The type is tested before get<std::string>(), which would throw on a number. A
                // value that is not text ends up as end() and gives the same error as an unknown
                // name.
                const auto found = parameter->is_string() ? controller.parameters.find(parameter->get<std::string>())
                                                          : controller.parameters.end();
                if (found != controller.parameters.end() && found->second.type == ParameterType::Float) {
                    state.speedParameter = found->first;
                } else {
                    errors.Report(path + "/speedParameter", "must name a float parameter");
                }
            }
            state.isFinal = FlagField(body, "final", false, path, errors);
            layer.states.emplace(name, std::move(state));
        }
    } else {
        errors.Report(at + "/states", "a layer needs its states");
        return std::nullopt;
    }
    layer.entry = TextField(json, "entry", "", at, errors);
    // This also refuses a layer whose states object is empty or whose states were all left out, as
    // there is nothing to start in.
    if (!layer.states.contains(layer.entry)) {
        errors.Report(at + "/entry", "the entry must be one of the layer's states");
        return std::nullopt;
    }
    if (const auto transitions = json.find("transitions"); transitions != json.end()) {
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            const Json& body = (*transitions)[i];
            const std::string path = at + "/transitions/" + std::to_string(i);
            // The contains() tests must come before the indexing: on a const object, nlohmann's
            // operator[] with a missing key is undefined behaviour, not a null.
            if (!body.is_object() || !body.contains("from") || !body.contains("to") || !body["to"].is_string() ||
                !(body["from"].is_string() || body["from"].is_array())) {
                errors.Report(path, "a transition needs \"from\" (a state, a list of states or \"*\") and \"to\"");
                continue;
            }
            StateTransition transition;
            // A single name becomes a list of one, so the checks below handle both forms alike.
            if (body["from"].is_string()) transition.from.push_back(body["from"].get<std::string>());
            else
                for (const Json& from : body["from"]) transition.from.push_back(from.is_string() ? from.get<std::string>() : "");
            transition.to = body["to"].get<std::string>();
            // "*" is a wildcard when it stands alone. In a longer list such as ["Rifle_Idle", "*"]
            // it is looked up like an ordinary state name. It is stored as written, not expanded
            // into the layer's states.
            const auto unknown = std::find_if(transition.from.begin(), transition.from.end(), [&](const std::string& from) {
                return !(from == "*" && transition.from.size() == 1) && !layer.states.contains(from);
            });
            // An empty list has no unknown name to find, so it needs its own test, and the message
            // checks for end() before reading the name.
            if (transition.from.empty() || unknown != transition.from.end()) {
                errors.Report(path + "/from", "unknown state \"" + (unknown != transition.from.end() ? *unknown : "") + "\"");
                continue;
            }
            if (!layer.states.contains(transition.to)) {
                errors.Report(path + "/to", "unknown state \"" + transition.to + "\"");
                continue;
            }
            // Remembers a broken part without leaving the loop, so one load reports the faults of
            // all the conditions.
            bool isSound = true;
            if (const auto when = body.find("when"); when != body.end()) {
                for (std::size_t c = 0; c < when->size(); ++c) {
                    const auto condition = ReadCondition((*when)[c], path + "/when/" + std::to_string(c), controller, errors);
                    if (!condition) isSound = false;
                    else transition.conditions.push_back(*condition);
                }
            }
            if (const auto exit = body.find("exitTime"); exit != body.end()) {
                // Below 0 stands for "no exit time" in the test further down, so a negative number
                // from the file must not get through.
                if (IsFiniteNumber(*exit) && exit->get<float>() >= 0) transition.exitTime = exit->get<float>();
                else isSound = false, errors.Report(path + "/exitTime", "exitTime must be a number of at least 0");
            }
            if (const auto fade = body.find("fade"); fade != body.end()) {
                // A bad fade costs only the blend time: the default is kept and the transition
                // still counts, unlike with a bad exitTime.
                if (IsFiniteNumber(*fade) && fade->get<float>() >= 0) transition.fade = fade->get<float>();
                else errors.Report(path + "/fade", "fade must be a number of at least 0");
            }
            // With neither, nothing would hold the transition back. One whose only condition was
            // refused also lands here, and so logs a second error.
            if (transition.conditions.empty() && transition.exitTime < 0) {
                errors.Report(path, "a transition needs a condition or an exit time");
                continue;
            }
            // A transition with a broken condition would fire too eagerly: leave it out.
            if (isSound) layer.transitions.push_back(std::move(transition));
        }
    }
    return layer;
}

}  // namespace

// Returns nothing when the text as a whole is not a clip set. Bad clips are left out one by one,
// so the result can be an empty set, which is not the same as a refusal.
std::optional<ClipSet> ReadClipSet(std::string_view text, const std::string& file) {
    const auto json = ParseJson(text, file);
    if (!json) return std::nullopt;
    const FileErrors errors(file);
    if (!json->is_object() || !IsFormatOne(*json) || !json->contains("clips") || !(*json)["clips"].is_object()) {
        errors.Report("", "a clip set needs \"format\": 1 and a \"clips\" object, refused");
        return std::nullopt;
    }
    // Gathered before the clips, whose tracks are checked against it. Entries that are not text
    // are skipped without an error.
    std::set<std::string, std::less<>> bones;
    if (const auto list = json->find("bones"); list != json->end()) {
        for (const Json& bone : *list) {
            if (bone.is_string()) bones.insert(bone.get<std::string>());
        }
    }
    ClipSet clips;
    for (const auto& [name, body] : (*json)["clips"].items()) {
        if (auto clip = ReadClip(name, body, "/clips/" + name, bones, errors)) {
            // Shared and const, so a controller's states can point at the clip and keep it alive
            // after this set is gone.
            clips.emplace(name, std::make_shared<const AnimationClipData>(std::move(*clip)));
        }
    }
    return clips;
}

// Refused when the text is not a controller or no layer survives. A missing clip set or a bad
// parameter is reported and reading goes on, which may cause further errors in the states and
// conditions that relied on it.
std::optional<AnimatorControllerData> ReadAnimatorController(std::string_view text, const std::string& file,
                                                             const ClipSetLookup& clipSets) {
    const auto json = ParseJson(text, file);
    if (!json) return std::nullopt;
    const FileErrors errors(file);
    if (!json->is_object() || !IsFormatOne(*json) || !json->contains("layers") || !(*json)["layers"].is_array()) {
        errors.Report("", "a controller needs \"format\": 1 and a \"layers\" list, refused");
        return std::nullopt;
    }
    AnimatorControllerData controller;
    controller.path = file;
    std::vector<std::string> setPaths;
    if (const auto sets = json->find("clips"); sets != json->end() && sets->is_array()) {
        for (std::size_t i = 0; i < sets->size(); ++i) {
            const Json& set = (*sets)[i];
            // The lookup is called here to see whether the set exists; the path alone is kept, and
            // ReadLayer asks for the set again when it searches for clips.
            if (set.is_string() && clipSets(set.get<std::string>())) setPaths.push_back(set.get<std::string>());
            else errors.Report("/clips/" + std::to_string(i), "no such clip set");
        }
    }
    if (const auto parameters = json->find("parameters"); parameters != json->end() && parameters->is_object()) {
        for (const auto& [name, body] : parameters->items()) {
            if (auto parameter = ReadParameter(body, "/parameters/" + name, errors)) {
                controller.parameters.emplace(name, *parameter);
            }
        }
    }
    const Json& layers = (*json)["layers"];
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // A refused layer leaves no gap: if the second of three is dropped, the third moves to
        // index 1, though errors still give its place in the file.
        if (auto layer = ReadLayer(layers[i], "/layers/" + std::to_string(i), controller, clipSets, setPaths, errors)) {
            controller.layers.push_back(std::move(*layer));
        }
    }
    if (controller.layers.empty()) {
        errors.Report("/layers", "no usable layer, refused");
        return std::nullopt;
    }
    return controller;
}

}  // namespace sf
