/*
 * Opens the audio device, keeps clips converted to its format, and turns the plays of audio
 * sources into mixer voices. Update runs on the caller's thread and compares each source's play
 * counts with those it has already handled; the device's own thread pulls the mixed samples
 * through MixCallback. A third thread loads the clips ahead of time. The mixer is shared under its
 * own lock, while the clips and sources maps have none and belong to the thread that calls Update.
 */
#include "client/AudioPlayer.h"

#include <chrono>
#include <sstream>

#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

// A stereo frame of floats takes 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
void MixCallback(void* mixer, Uint8* stream, int bytes) {
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream),
                                         static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace

AudioPlayer::AudioPlayer(std::filesystem::path recipeFolderIn, std::filesystem::path cacheFolderIn)
    : recipeFolder(std::move(recipeFolderIn)), cacheFolder(std::move(cacheFolderIn)) {
    // Each early return leaves device at 0, which makes Update and the destructor do nothing.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(std::string("Audio: no audio device (") + SDL_GetError() + "); the game is silent");
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = MixCallback;
    wanted.userdata = &mixer;
    // Allowing no changes makes SDL convert for the hardware itself, so the callback gets stereo
    // floats as asked for, which MixCallback's cast relies on.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec, 0);
    if (device == 0) {
        LogWarning(std::string("Audio: the audio device does not open (") + SDL_GetError() +
                   "); the game is silent");
        // Undone here because the destructor returns early when there is no device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    library = std::make_unique<SoundLibrary>(recipeFolder, cacheFolder, spec.freq);
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    // Clips not yet cached render in the background, so the first shot or the music
    // of the first scene need not wait for the synthesiser on the frame thread.
    warmUp = std::jthread([this](std::stop_token stop) { PrepareClips(stop); });
}

// Runs on the warmUp thread and leaves the clips map alone, since Clip uses that without a lock.
// Both threads call Load on the library, so Load has to allow that.
void AudioPlayer::PrepareClips(const std::stop_token& stop) {
    const auto began = std::chrono::steady_clock::now();
    const std::vector<std::string> names = library->ClipNames();
    for (const std::string& name : names) {
        // The stop is looked for between clips, so closing the player waits for at most the clip
        // being loaded.
        if (stop.stop_requested()) return;
        library->Load(name);
    }
    std::ostringstream line;
    line.precision(2);
    line << std::fixed << "Audio: " << names.size() << " clips ready (" << library->renderedCount()
         << " rendered) in "
         << std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() << " s";
    Log(line.str());
}

// Closing the device ends the callbacks, which must happen before the mixer they read is
// destroyed. The members go after this body, starting with warmUp, whose thread is stopped and
// joined while the library still exists.
AudioPlayer::~AudioPlayer() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const ClipSamples> AudioPlayer::Clip(const std::string& name) {
    if (const auto found = clips.find(name); found != clips.end()) return found->second;
    // References into a std::map stay valid when other entries are added, so the slot can be
    // filled further down.
    std::shared_ptr<const ClipSamples>& slot = clips[name];  // a silent clip stays null: logged once
    const std::shared_ptr<const RenderedSound> sound = library->Load(name);
    if (!sound || sound->samples.empty()) return slot;
    // Converts the clip's channels and rate to stereo at the device's rate, because the mixer
    // reads every clip as such.
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(sound->channels),
                                                 sound->sampleRate, AUDIO_F32SYS, 2, spec.freq);
    auto samples = std::make_shared<ClipSamples>();
    // The flush pushes out the samples the converter still holds back; without it the end of the
    // clip could be missing.
    if (stream &&
        SDL_AudioStreamPut(stream, sound->samples.data(),
                           static_cast<int>(sound->samples.size() * sizeof(float))) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        samples->resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        const int got =
            SDL_AudioStreamGet(stream, samples->data(), static_cast<int>(samples->size() * sizeof(float)));
        // Cut to what was really delivered. A failed read leaves an empty clip, which the mixer
        // refuses to play.
        samples->resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
        slot = std::move(samples);
    } else {
        LogWarning("Audio: clip \"" + name + "\" cannot be converted to the device's format");
    }
    if (stream) SDL_FreeAudioStream(stream);
    return slot;
}

void AudioPlayer::Update(const Engine& engine) {
    if (device == 0) return;
    std::set<const void*> present;
    for (AudioSource* source : engine.FindObjectsOfType<AudioSource>()) {
        present.insert(source);
        // Keyed by address, and a first meeting creates an empty entry.
        SourceState& state = sources[source];
        // An address can be used again by a new source. If the stored reference does not lead to
        // this source, the entry starts over with no plays seen.
        if (state.source.Get() != source) state = {source->ref(), {}, 0};
        for (const PlayedSound& sound : source->PlayedSounds()) {
            int& seen = state.seenCounts[sound.clip];
            const int count = source->PlayCount(sound.clip);
            // Starts one voice for each play since the last call: with 2 seen and a count of 5,
            // three voices start.
            for (; seen < count; ++seen) {
                // Only the source's own clip loops; other sounds it plays run once even if the
                // source is set to loop.
                const bool isLoop = source->loop && sound.clip == source->clip.name;
                const int voice = mixer.Play(Clip(sound.clip), sound.volume, isLoop, sound.pitch);
                if (isLoop) {
                    // The new loop replaces the old one, so a source that is played again does not
                    // loop twice over itself. Stopping voice 0 does nothing.
                    mixer.Stop(state.loopVoice);
                    state.loopVoice = voice;
                }
            }
        }
        // One-shots are left to run out by themselves; only the loop has to be ended when the
        // source stops.
        if (state.loopVoice != 0 && !source->isPlaying()) {
            mixer.Stop(state.loopVoice);
            state.loopVoice = 0;
        }
    }
    // Sources that went away (or inactive) stop their loops.
    for (auto at = sources.begin(); at != sources.end();) {
        if (present.count(at->first)) {
            ++at;
            continue;
        }
        mixer.Stop(at->second.loopVoice);
        // Erasing returns the next entry, so the iterator stays usable.
        at = sources.erase(at);
    }
}

}  // namespace sf
