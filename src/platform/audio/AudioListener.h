// The ears of the scene: one master volume for every audio source, set from the
// player's sound setting. A process-wide value, as there is one listener.
#pragma once

namespace sf {

class AudioListener {
public:
    static float volume() { return Volume(); }
    // Clamped to 0..1; NaN is ignored.
    static void SetVolume(float value);

private:
    static float& Volume();
};

}  // namespace sf
