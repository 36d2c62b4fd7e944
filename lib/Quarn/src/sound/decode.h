#pragma once

// The decoder framework's internals: the handle's private record, data
// access for format decoders, and the format decoders themselves.

#include <atomic>
#include <cstdint>

#include <quarn/sound-decode.h>
#include <quarn/sound.h>

enum SoundDecodeDataType : uint8_t {
    SOUND_DECODE_BUFFER = 0,
    SOUND_DECODE_FILE = 1,
    SOUND_DECODE_CUSTOM = 2,
};

inline constexpr int SOUND_DECODE_READ_BUFFER_SIZE = 16384;
inline constexpr int SOUND_DECODE_RESAMPLE_BUFFER_LEN = 1024;

struct SoundDecodeInternal {
    int64_t dataofs;
    int datalen;
    uint8_t loop;
    SoundDecodeDataType data_type;
    const uint8_t *data;
    SysFile *fh;
    uint8_t *read_buffer;
    int64_t read_buffer_pos;
    int read_buffer_len;
    int read_async_req;
    int read_async_ofs;
    int samples_gotten;
    int decode_freq;
    int output_freq;
    uint8_t need_resample;
    uint8_t resample_active;
    uint8_t do_interpolate;
    uint8_t resample_eof;
    int resample_len;
    int resample_pos;
    int64_t pos_frac;  // wide, so that any decode rate can be added
    int resample_loopofs;
    int16_t *resample_buf;
    int16_t last_l, last_r;
};

// For format decoders: up to len bytes at pos of the sound data.  *ptr_ret
// points at them (valid until the next call); answers the count, 0 at the end.
int decode_get_data(SoundDecodeHandle *handle, int pos, int len, const uint8_t **ptr_ret);

// Whether looping is on; enable_loop may switch it while another thread reads.
inline bool decode_loop_enabled(const SoundDecodeHandle *handle)
{
    return std::atomic_ref<uint8_t>(handle->internal->loop).load(std::memory_order_relaxed) != 0;
}

// The format decoders.
int decode_wav_open(SoundDecodeHandle *handle);
int decode_ogg_open(SoundDecodeHandle *handle);
