// Reads the animation files under data/Animation. Two kinds, both JSON:
//
// A clip set, "Animation/Humanoid" = data/Animation/Humanoid.clips.json:
//   { "format": 1,
//     "bones": ["Hips", "Spine", ...],             // optional: the only bones its tracks may name
//     "clips": { "Rifle_Walk": {
//         "length": 1.0, "loop": true,             // seconds; loop defaults to false
//         "root": [0, 0, 1.4],                     // constant root velocity, body axes, units/s; or keys
//                                                  //   [[time, x, y, z], ...]
//         "bones": { "UpperLeg.L": [[0, 25, 0, 0], [0.5, -25, 0, 0], [1, 25, 0, 0]] },
//                                                  // keys [time, x, y, z]: Euler degrees from the rest pose
//         "positions": { "Hips": [[0, 0, -0.4, 0]] },  // keys [time, x, y, z]: offset from the rest position
//         "events": [[0.35, "OnAttack"]] } } }     // [time, name], raised as the time is passed
//
// A controller, "Animation/RemoteBody" = data/Animation/RemoteBody.controller.json:
//   { "format": 1,
//     "clips": ["Animation/Humanoid"],             // clip sets its states draw from, in order
//     "parameters": { "Speed": ["float", 0], "MoveState": ["int", 1], "isJumpUp": ["bool", false],
//                     "IsFire": ["trigger"] },
//     "layers": [ { "name": "Base", "entry": "Rifle_Idle",   // upper layers may give "weight": 0-1
//         "states": { "Rifle_Idle": { "clip": "Rifle_Idle", "speed": 1, "speedParameter": "...",
//                                     "final": false } },    // clip defaults to the state's name
//         "transitions": [ { "from": "Rifle_Idle", "to": "Rifle_Walk",   // or a list of states; "*" is
//                                                                        //   any state but the target
//                            "when": [["Speed", ">", 0.1], ["IsFire"]],  // ops == != > < >= <=; a
//                                                                        // trigger alone is "is set"
//                            "exitTime": 0.9, "fade": 0.15 } ] } ] }
//
// A file that does not parse is refused (file, line and column); a bad entry is a
// logged error naming the file and its JSON path, and is left out.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/animation/AnimationClipData.h"
#include "platform/animation/AnimatorControllerData.h"

namespace sf {

using ClipSet = std::map<std::string, std::shared_ptr<const AnimationClipData>, std::less<>>;

// `file` names the source in errors. Nothing when the text is not a clip set at all.
std::optional<ClipSet> ReadClipSet(std::string_view text, const std::string& file);

// Finds a clip set by resource path (for the controller's "clips" list).
using ClipSetLookup = std::function<const ClipSet*(std::string_view resourcePath)>;

std::optional<AnimatorControllerData> ReadAnimatorController(std::string_view text, const std::string& file,
                                                             const ClipSetLookup& clipSets);

}  // namespace sf
