// Generated clips on disk: 16-bit PCM WAV files that carry, after their sample
// data, a "sfck" chunk with the key of the recipe they were rendered from and a
// hash of their sample bytes, so a stale or damaged file is known and rendered
// again. Other WAV readers skip the chunk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/audio/SoundSynthesizer.h"

namespace sf {

// Written to a temporary file and renamed, so a killed process or a second writer leaves no half file.
bool WriteWaveFile(const std::filesystem::path& path, const RenderedSound& sound, std::uint64_t recipeKey);

enum class WaveFileState { Fresh, Missing, Stale, Damaged };

// The file's samples when it is a whole WAV file of ours for `recipeKey` at `sampleRate`;
// `state` says why not otherwise (Stale: another recipe or rate; Damaged: not whole).
std::optional<RenderedSound> ReadWaveFile(const std::filesystem::path& path, std::uint64_t recipeKey,
                                          int sampleRate, WaveFileState* state = nullptr);

}  // namespace sf
