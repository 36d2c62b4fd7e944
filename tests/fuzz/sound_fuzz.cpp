// Feeds arbitrary bytes to the sound decoders (WAV and Ogg Vorbis, as found in
// the game's package): a sound either fails to open or decodes, across loops
// and through the resampler, without reading outside its buffer or leaking.
#include <quarn/memory.h>
#include <quarn/sound.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/decode.h"
#include "sound/sound-internal.h"

namespace {

// Package entries are small; larger inputs only slow the search down.
constexpr size_t MAX_INPUT_BYTES = 65536;
// Frames pulled per open: one second at the output rate, but never more than
// this many source frames, since a file may claim any rate up to 2^31 - 1 and
// the resampler then steps through that many per second.
constexpr int OUTPUT_FREQ = 48000;
constexpr int MAX_FRAMES = OUTPUT_FREQ;
constexpr int64_t MAX_SOURCE_FRAMES = 4 * OUTPUT_FREQ;
// An odd block beside the mixer's usual power of two, so that block ends fall
// at varying places relative to the decoders' own buffers and loop points.
constexpr int BLOCKS[] = {1024, 333};

void decode_some(SoundDecodeHandle *h, int output_freq, int block)
{
    if (h->native_freq <= 0 || (h->stereo != 0 && h->stereo != 1)) {
        std::abort();
    }
    const int max_frames = static_cast<int>(std::clamp<int64_t>(
        MAX_SOURCE_FRAMES * output_freq / h->native_freq, 1, MAX_FRAMES));
    block = std::min(block, max_frames);
    const int words = h->stereo ? 2 : 1;
    // Guard words after the block catch writes past pcm_len.
    std::vector<int16_t> buf(static_cast<size_t>(block + 8) * words, 0x5A5A);
    for (int done = 0; done < max_frames; done += block) {
        if (!sound_decode_get_pcm(h, buf.data(), block)) {
            break;
        }
        for (size_t i = static_cast<size_t>(block) * words; i < buf.size(); i++) {
            if (buf[i] != 0x5A5A) {
                std::abort();
            }
        }
    }
    volatile float pos = sound_decode_get_position(h);
    (void)pos;
}

// Opens the sound the way the channel code does and plays it for a while.
void play(Sound *sound, int loop, int output_freq, int block)
{
    SoundDecodeHandle *h =
        sound_decode_open(sound->format, sound->data, sound->datalen, loop, 1);
    if (!h) {
        return;
    }
    if (sound->looplen >= 0) {
        sound_decode_set_loop_points(h, sound->loopstart, sound->looplen);
    }
    if (output_freq > 0) {
        sound_decode_set_output_freq(h, output_freq);
    } else {
        output_freq = h->native_freq;
    }
    decode_some(h, output_freq, block);
    sound_decode_close(h);
}

void try_format(const uint8_t *data, size_t size, SoundFormat format, uint8_t variant)
{
    void *copy = mem_alloc(static_cast<int64_t>(size), 0, 0);
    if (!copy) {
        return;
    }
    std::memcpy(copy, data, size);
    // The sound adopts the exact-size buffer, so an overread leaves the allocation.
    Sound *sound = sound_create(copy, static_cast<int>(size), format, 1);
    if (!sound) {
        return;
    }
    const int block = BLOCKS[variant & 1];
    // The file's own loop points (if any), resampled to the output rate.
    play(sound, 1, OUTPUT_FREQ, block);
    // Once through at the native rate, with no loop.
    play(sound, 0, 0, block);
    // A loop the game might set, placed from the input so it lands anywhere.
    // Short WAV loops are cheap and fit inside tiny inputs; Ogg loops stay
    // long because every pass seeks.
    if (sound->format == SOUND_FORMAT_WAV) {
        sound_set_loop(sound, variant >> 3, 16 + (variant & 0x3F));
    } else {
        sound_set_loop(sound, (variant >> 1) * 16, 1000 + (variant & 0x0F) * 100);
    }
    play(sound, 1, OUTPUT_FREQ, block);
    sound_destroy(sound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > MAX_INPUT_BYTES) {
        return 0;
    }
    const uint8_t variant = data[size - 1];
    try_format(data, size, SOUND_FORMAT_AUTODETECT, variant);
    try_format(data, size, SOUND_FORMAT_WAV, variant);
    try_format(data, size, SOUND_FORMAT_OGG, variant);
    return 0;
}
