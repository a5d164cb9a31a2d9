// One animation clip as data: its length, whether it loops, the rotation of each
// rig bone over time (Euler keys, eased linearly between keys) and the offset of
// those that move (a crouch lowers the hips), the velocity the
// clip gives its root (root motion, in the body's own axes) and the named events
// it raises at given times. Headless runs use only the length, the root motion
// and the events; whoever draws the rig samples the bone rotations.
#pragma once

#include <string>
#include <vector>

#include "base/Math.h"

namespace sf {

struct BoneKey {
    float time = 0;
    Vector3 eulerDegrees;
};

struct BoneTrack {
    std::string bone;
    std::vector<BoneKey> keys;  // sorted by time, at least one
};

struct PositionKey {
    float time = 0;
    Vector3 offset;
};

// Moves a bone from its rest position (a crouch lowers the hips).
struct PositionTrack {
    std::string bone;
    std::vector<PositionKey> keys;  // sorted by time, at least one
};

struct AnimationEvent {
    float time = 0;
    std::string name;
};

struct RootKey {
    float time = 0;
    Vector3 velocity;
};

struct AnimationClipData {
    std::string name;
    float length = 1;  // seconds at speed 1, above 0
    bool isLooping = false;
    std::vector<BoneTrack> tracks;
    std::vector<PositionTrack> positionTracks;
    std::vector<AnimationEvent> events;  // sorted by time, within [0, length]
    std::vector<RootKey> rootMotion;     // sorted by time; empty means no root motion

    // The clip time a playing time maps to: wrapped when looping, held at the end otherwise.
    float ClipTime(float playingTime) const;
    // A bone's rotation at clip time t (identity for a bone the clip does not move).
    Quaternion SampleBone(const BoneTrack& track, float clipTime) const;
    // A bone's offset from its rest position at clip time t.
    Vector3 SampleOffset(const PositionTrack& track, float clipTime) const;
    // The root velocity at clip time t, in the body's own axes.
    Vector3 RootVelocity(float clipTime) const;
    const BoneTrack* FindTrack(const std::string& bone) const;
    const PositionTrack* FindPositionTrack(const std::string& bone) const;
};

}  // namespace sf
