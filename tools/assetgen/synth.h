#pragma once
// Sounds and music as small PCM WAV files (22050 Hz, mono, 16-bit): a soft
// tone, blip or chord for each sound name and a short looping melody for each
// music name, all derived from the name, so the same manifest always gives the
// same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

constexpr int kSampleRate = 22050;
// Peak level of every clip, as a fraction of full scale: quiet on purpose.
constexpr double kPeak = 0.35;

// The samples of a sound or music asset.
std::vector<int16_t> Synthesize(const Asset& asset);
// A RIFF WAVE file of the samples (PCM, mono, 16-bit, kSampleRate).
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples);

// The tone a sound or music asset plays: the manifest's, or one from its name.
std::string ToneOf(const Asset& asset);

}  // namespace assetgen
