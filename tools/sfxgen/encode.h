#pragma once

// Writers for the formats the game's audio layer reads.

#include <string>
#include <vector>

namespace sfxgen {

// 16-bit PCM WAV of mono samples in [-1, 1].
bool write_wav(const std::string &path, const std::vector<float> &samples, int rate, std::string *error);

// Ogg Vorbis of interleaved stereo samples in [-1, 1].  The stream serial
// number is fixed so that the same samples always give the same file.
bool write_ogg(const std::string &path, const std::vector<float> &stereo, int rate, std::string *error);

}  // namespace sfxgen
