/*
 * Samples keyframed clips. ClipTime turns a running time into a time within the clip, and the
 * samplers find the keys around it with Bracket and blend between them. Before the first key and
 * after the last the end key holds, and an empty track gives no rotation, offset or velocity. Keys
 * must be sorted by time.
 */
#include "platform/animation/AnimationClipData.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// The two keys around t and how far t lies between them (keys sorted by time).
template <class Key>
std::pair<const Key*, float> Bracket(const std::vector<Key>& keys, float t) {
    // Written so a NaN time takes the first key rather than reading before it.
    if (!(t > keys.front().time)) return {&keys.front(), 0};
    if (t >= keys.back().time) return {&keys.back(), 0};
    // Finds the first key later than t. The two tests above ensure that it exists and is not the
    // first, so the key before it is valid too. With keys at 0, 1 and 3 and t at 1.5, the pair is
    // 1 and 3 and the fraction 0.25.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float value, const Key& key) { return value < key.time; });
    const Key* next = &*after;
    const Key* prev = next - 1;
    const float span = next->time - prev->time;
    return {prev, span > 0 ? (t - prev->time) / span : 0};
}

}  // namespace

float AnimationClipData::ClipTime(float playingTime) const {
    if (length <= 0 || !std::isfinite(playingTime)) return 0;
    if (!isLooping) return std::clamp(playingTime, 0.0f, length);
    const float wrapped = std::fmod(playingTime, length);
    // fmod keeps the sign of the time, so negative times are moved up by one length: with a length
    // of 2, -0.5 becomes 1.5.
    return wrapped < 0 ? wrapped + length : wrapped;
}

Quaternion AnimationClipData::SampleBone(const BoneTrack& track, float clipTime) const {
    if (track.keys.empty()) return Quaternion::Identity();
    const auto [key, fraction] = Bracket(track.keys, clipTime);
    // A fraction above zero means that a next key exists, as Bracket returns zero at the last key.
    // That makes key + 1 below valid, here and in the other samplers.
    if (fraction <= 0) return Quaternion::Euler(key->eulerDegrees);
    // Angles are blended as plain numbers before the quaternion is built, so keys at 350 and 10
    // degrees meet at 180 halfway.
    return Quaternion::Euler(Lerp(key->eulerDegrees, (key + 1)->eulerDegrees, fraction));
}

Vector3 AnimationClipData::SampleOffset(const PositionTrack& track, float clipTime) const {
    if (track.keys.empty()) return {};
    const auto [key, fraction] = Bracket(track.keys, clipTime);
    if (fraction <= 0) return key->offset;
    return Lerp(key->offset, (key + 1)->offset, fraction);
}

Vector3 AnimationClipData::RootVelocity(float clipTime) const {
    if (rootMotion.empty()) return {};
    const auto [key, fraction] = Bracket(rootMotion, clipTime);
    if (fraction <= 0) return key->velocity;
    return Lerp(key->velocity, (key + 1)->velocity, fraction);
}

// If several tracks name the bone, the first one wins. The pointer leads into this clip's own
// list.
const BoneTrack* AnimationClipData::FindTrack(const std::string& bone) const {
    for (const BoneTrack& track : tracks) {
        if (track.bone == bone) return &track;
    }
    return nullptr;
}

const PositionTrack* AnimationClipData::FindPositionTrack(const std::string& bone) const {
    for (const PositionTrack& track : positionTracks) {
        if (track.bone == bone) return &track;
    }
    return nullptr;
}

}  // namespace sf
