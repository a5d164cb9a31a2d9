// AudioSource as object files set it.
#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

void RegisterAudioComponentTypes(ComponentRegistry& registry) {
    // Volume and pitch go through the setters, so values from files get the same treatment as
    // values set in code; loop and mute are written straight to their fields. A clip is given by
    // name alone, with 0 beside it.
    registry.Register<AudioSource>("AudioSource")
        .String("clip",
                [](AudioSource& source, const std::string& clip) {
                    source.clip = AudioClip{clip, 0};
                })
        .Float("volume", [](AudioSource& source, float volume) { source.SetVolume(volume); })
        .Float("pitch", [](AudioSource& source, float pitch) { source.SetPitch(pitch); })
        .Bool("loop", &AudioSource::loop)
        .Bool("mute", &AudioSource::mute);
}

}  // namespace sf
