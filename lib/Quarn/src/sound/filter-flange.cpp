// The flanger: the input mixed with a copy of itself delayed by an amount that
// follows a raised-cosine sweep.  The sweep comes from a table with one entry
// per 256 samples, and the delay line is a power of two long.

#include <cmath>

#include <quarn/memory.h>

#include "sound/filter.h"

namespace {

// Applies a flanging effect in place to 16-bit mono or stereo blocks. Opening converts period and
// depth to samples, sizes the delay line and fills the table of delays; the filter function then
// runs over each block, and close releases the state. Sweep phase and delay line position carry
// over from one call to the next, so a handle serves one stream whose blocks arrive in order.
inline float round_half_away(float x)
{
    return std::round(x);
}

// The write position moves backwards through the ring, so the sample from d steps ago lies at
// bufpos + d, wrapped by the mask.
template <int Channels>
void flange(SoundFilterPrivate *f, int16_t *pcm, int pcm_len)
{
    const uint32_t mask = f->buflen - 1;
    uint32_t phase = f->phase;
    uint32_t bufpos = f->bufpos;
    int16_t *buffer = f->buffer;
    const uint32_t *lut = f->delay_lut;
    for (int n = 0; n < pcm_len; n++) {
        // The phase picks a table entry and a fraction towards the next: phase 300 gives entry 1
        // and 44/256 of the way to entry 2. The products are 64-bit because a 16.16 delay times
        // 256 can exceed 32 bits.
        const uint32_t k = phase >> 8, frac = phase & 255;
        const uint32_t delay = static_cast<uint32_t>(
            (static_cast<uint64_t>(lut[k]) * (256 - frac) + static_cast<uint64_t>(lut[k + 1]) * frac
             + 128) >> 8);
        // Upper bits are whole samples, lower 16 the fraction. A delay of 1.5 is 98304: it reads
        // one and two samples back, each at half weight.
        const uint32_t i0 = (bufpos + (delay >> 16)) & mask;
        const uint32_t i1 = (i0 + 1) & mask;
        const int64_t w = delay & 65535;
        int16_t *sample = pcm + n * Channels;
        // Input is stored before reading, so a delay of 0 finds the current sample. The dry input
        // is stored, not the result, so there is no feedback.
        for (int c = 0; c < Channels; c++) {
            buffer[bufpos * Channels + c] = sample[c];
        }
        for (int c = 0; c < Channels; c++) {
            const int64_t delayed =
                (buffer[i0 * Channels + c] * (65536 - w) + buffer[i1 * Channels + c] * w + 32768) >> 16;
            // Weights of 7/16 and 9/16 sum to one, so the result stays within 16 bits. Delayed
            // 1000 and input 2000 give 25008 >> 4 = 1563.
            sample[c] = static_cast<int16_t>((7 * delayed + 9 * sample[c] + 8) >> 4);
        }
        bufpos = (bufpos - 1) & mask;
        if (++phase == f->period) {
            phase = 0;
        }
    }
    f->phase = phase;
    f->bufpos = bufpos;
}

int filter_flange_filter(SoundFilterHandle *handle, int16_t *pcm_buffer, int pcm_len)
{
    auto *f = static_cast<SoundFilterPrivate *>(handle->private_);
    if (handle->stereo) {
        flange<2>(f, pcm_buffer, pcm_len);
    } else {
        flange<1>(f, pcm_buffer, pcm_len);
    }
    return 1;
}

void filter_flange_close(SoundFilterHandle *handle)
{
    auto *f = static_cast<SoundFilterPrivate *>(handle->private_);
    if (f) {
        mem_free(f->buffer);
        mem_free(f->delay_lut);
        mem_free(f);
        // The handle itself is left to sound_filter_close().
        handle->private_ = nullptr;
    }
}

}  // namespace

SoundFilterHandle *sound_filter_open_flange(int stereo, uint32_t freq, float period, float depth)
{
    // The negated comparisons also refuse NaN.
    if (freq == 0 || !(period > 0) || !(depth >= 0)) {
        return nullptr;
    }
    const float p = round_half_away(period * static_cast<float>(freq));
    const float d_exact = depth * static_cast<float>(freq);
    // Keeps the period within 32 bits and the depth within 16.16.
    if (!(p < 4294967296.0f) || !(round_half_away(d_exact) < 65536.0f)) {
        return nullptr;
    }
    const uint32_t period_samples = static_cast<uint32_t>(p);
    // A sweep shorter than one sample would never wrap its phase.
    if (period_samples == 0) {
        return nullptr;
    }

    auto *handle = static_cast<SoundFilterHandle *>(
        mem_alloc(sizeof(SoundFilterHandle), 0, MEM_ALLOC_CLEAR));
    auto *f = static_cast<SoundFilterPrivate *>(
        mem_alloc(sizeof(SoundFilterPrivate), 0, MEM_ALLOC_CLEAR));
    if (!handle || !f) {
        mem_free(handle);
        mem_free(f);
        return nullptr;
    }
    f->period = period_samples;
    f->depth = static_cast<uint32_t>(round_half_away(d_exact * 65536.0f));
    f->phase = 0;
    f->bufpos = 0;

    const uint32_t min_len = static_cast<uint32_t>(std::ceil(d_exact));
    uint32_t buflen = 2;
    // The ring must be longer than the largest delay: 220.5 samples round up to 221 and give 256,
    // while exactly 256 gives 512.
    while (buflen <= min_len) {
        buflen <<= 1;
    }
    f->buflen = buflen;
    const int channels = stereo ? 2 : 1;
    f->buffer = static_cast<int16_t *>(
        mem_alloc(int64_t{buflen} * channels * 2, 0, MEM_ALLOC_CLEAR));
    // One entry beyond the last step, since interpolation reads lut[k + 1]. A period of 1000 gives
    // 5 entries; its last phase, 999, uses entries 3 and 4.
    const uint32_t lut_len = static_cast<uint32_t>(((uint64_t{period_samples} + 255) >> 8) + 1);
    f->delay_lut = static_cast<uint32_t *>(mem_alloc(int64_t{lut_len} * 4, 0, 0));
    if (!f->buffer || !f->delay_lut) {
        mem_free(f->buffer);
        mem_free(f->delay_lut);
        mem_free(f);
        mem_free(handle);
        return nullptr;
    }
    const float two_pi = 6.2831853071795864769f;
    for (uint32_t i = 0; i < lut_len; i++) {
        // The last entry may lie past the end of the sweep, 1024 of 1000 here, and is computed
        // there so that the slope towards it fits.
        const float angle = two_pi * static_cast<float>(256 * static_cast<uint64_t>(i))
                            / static_cast<float>(period_samples);
        f->delay_lut[i] = static_cast<uint32_t>(
            round_half_away((1.0f - std::cos(angle)) * 0.5f * static_cast<float>(f->depth)));
    }

    handle->filter = filter_flange_filter;
    handle->close = filter_flange_close;
    handle->stereo = stereo != 0;
    handle->freq = freq;
    handle->private_ = f;
    return handle;
}
