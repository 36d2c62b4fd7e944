#pragma once

// Filters that a channel applies in place to its decoded samples.

#include <cstdint>

#include <quarn/sound.h>

typedef int SoundFilterFunc(SoundFilterHandle *handle, int16_t *pcm_buffer, int pcm_len);
typedef void SoundFilterCloseFunc(SoundFilterHandle *handle);

struct SoundFilterHandle {
    SoundFilterFunc *filter;
    SoundFilterCloseFunc *close;  // releases private_
    int stereo;
    uint32_t freq;
    void *private_;
};

int sound_filter_filter(SoundFilterHandle *filter, int16_t *pcm_buffer, int pcm_len);
void sound_filter_close(SoundFilterHandle *filter);

// A flanger: a delay that sweeps from 0 to depth and back over period
// (both in seconds).  Null for bad arguments or no memory.
SoundFilterHandle *sound_filter_open_flange(int stereo, uint32_t freq, float period, float depth);

// The flanger's own state.
struct SoundFilterPrivate {
    uint32_t period;  // samples per sweep
    uint32_t depth;   // largest delay, 16.16 samples
    uint32_t phase;
    int16_t *buffer;
    uint32_t buflen;  // a power of two
    uint32_t bufpos;
    uint32_t *delay_lut;  // ((period + 255) >> 8) + 1 entries
};
