#pragma once

// Sound files for tests: RIFF WAVE files laid out field by field, and Ogg
// Vorbis files encoded with libvorbisenc.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace soundtest {

// Interleaved 16-bit samples.
using Samples = std::vector<int16_t>;

struct WavOptions {
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    int format_tag = 1;
    uint32_t data_size_field = 0xFFFFFFFF;  // written as the real size unless set
    bool data_before_fmt = false;
    bool smpl = false;                      // add a "smpl" chunk with one loop
    uint32_t smpl_start = 0, smpl_end = 0;  // end inclusive
    std::string extra_chunk;                // a whole chunk placed before "fmt "
};

// A WAV file holding samples (bytes of other widths are written as given,
// two per sample, which is all a decoder that refuses them needs).
std::string wav(const Samples &samples, const WavOptions &opt = {});

// A chunk: id, little-endian size and body, padded to an even length.
std::string chunk(const char *id, const std::string &body);

struct OggOptions {
    int channels = 1;
    int rate = 44100;
    float quality = 0.4f;
    std::vector<std::pair<std::string, std::string>> comments;  // tag, value
};

// An Ogg Vorbis stream of `frames` frames; gen(frame, channel) gives each
// sample in -1 ... 1.
std::string ogg(long frames, const OggOptions &opt, const std::function<float(long frame, int channel)> &gen);

// Common signals.
float sine_440(long frame, int channel);

// Frames of a stream that libvorbisfile reports, or -1.
long ogg_frames(const std::string &bytes);

// The whole stream as libvorbisfile decodes it, interleaved; empty when it
// cannot be opened.
Samples ogg_pcm(const std::string &bytes);

// Writes bytes to a file; false on failure.
bool write_bytes(const std::string &path, const std::string &bytes);

}  // namespace soundtest
