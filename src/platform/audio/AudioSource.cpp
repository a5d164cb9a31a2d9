/*
 * Keeps the state of a sound source without producing sound. Play and PlayOneShot both log through
 * Record, but only Play starts the clock that Update advances, wraps or stops.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {

void AudioSource::SetVolume(float value) {
    if (std::isnan(value)) {
        LogError("AudioSource::SetVolume: volume is NaN");
        return;
    }
    volumeValue = std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float value) {
    if (!std::isfinite(value)) {
        LogError("AudioSource::SetPitch: pitch must be finite");
        return;
    }
    pitchValue = std::clamp(value, -3.0f, 3.0f);
}

void AudioSource::Record(const AudioClip& sound, float volumeScale) {
    // Fixed when the sound starts: volume 0.5 at scale 0.5 under a listener at 1 records 0.25, and
    // later changes do not touch it.
    const float heard =
        mute ? 0.0f : volumeValue * std::clamp(volumeScale, 0.0f, 1.0f) * AudioListener::volume();
    if (played.size() == kHistoryLength) played.erase(played.begin());
    played.push_back({sound.name, heard, pitchValue});
    ++playCounts[sound.name];
}

void AudioSource::Play() {
    if (clip.IsEmpty()) return;
    isPlayingValue = true;
    playingTimeValue = 0;
    Record(clip, 1);
}

void AudioSource::Stop() {
    isPlayingValue = false;
    playingTimeValue = 0;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (oneShot.IsEmpty()) return;
    if (std::isnan(volumeScale)) volumeScale = 1;
    Record(oneShot, volumeScale);
}

int AudioSource::PlayCount(const std::string& clipName) const {
    const auto found = playCounts.find(clipName);
    return found == playCounts.end() ? 0 : found->second;
}

void AudioSource::Update() {
    if (!isPlayingValue || clip.length <= 0) return;
    // Only the size of the pitch counts: at -2 a 3 second clip ends after 1.5 seconds.
    playingTimeValue += engine().time().deltaTime * std::fabs(pitchValue);
    if (playingTimeValue < clip.length) return;
    if (loop) {
        // Keeps the overshoot, so 2.3 in a 2 second clip goes on at 0.3; a new pass is not
        // recorded as another play.
        playingTimeValue = std::fmod(playingTimeValue, clip.length);
    } else {
        Stop();
    }
}

}  // namespace sf
