// The software mixer.  Sources are called and fades stepped once per block
// under the mixer's lock; the block is then summed from a snapshot of the
// channel settings outside it.

#include "sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/thread.h>

namespace {

// Mixes numbered channels into interleaved 16-bit stereo. Control functions change a channel's
// record under the mutex, while sound_mixer_get_pcm() cuts a request into blocks, pulls each
// playing source, adds the scaled samples into a wide accumulator and clips the sum.
// Initialisation comes first; a channel then needs a source before it can start, and a reset
// before it takes another. Accumulator and snapshot are shared globals, so one thread at a time
// may mix.
constexpr int32_t VOLUME_ONE = 1 << 24;
// Volumes have 24 fractional bits, and 127 is the largest whole volume whose value, 2130706432,
// fits the signed 32-bit field.
constexpr int32_t VOLUME_MAX = 127 * VOLUME_ONE;

struct MixerChannelInfo {
    SoundDecodeCallback *decode_func;
    void *decode_handle;
    uint8_t stereo;
    uint8_t playing;  // also read without the lock by sound_mixer_status()
    uint8_t fade_cut;
    int32_t volume;
    // Change per output sample in volume units, signed; 0 means no fade is running.
    int32_t fade_rate;
    int32_t fade_target;
    // Used for mono sources: 0 is left, 128 centre, 256 right.
    int32_t pan;
    // Used for stereo sources: the level of each side, 256 being unchanged.
    int16_t stereo_pan_l, stereo_pan_r;
    // A fixed slice of channel_buffers that stays with the channel when it is reset.
    int16_t *pcm_buffer;
};

MixerChannelInfo *mixer_channels;
// The mixing thread's snapshot. Its pcm_buffer pointers lead to the same sample memory as the
// originals.
MixerChannelInfo *copy_channels;
int16_t *channel_buffers;
int mixer_mutex;
std::atomic<float> base_volume{0.0f};  // set on the main thread, read while mixing
int mix_rate;
int num_channels;
std::atomic<int> mixer_initted{0};
// Summed in 64 bits so that any number of loud channels clips instead of
// wrapping round.
int64_t accum_buffer[SOUND_MIXER_BLOCK * 2];

inline void set_playing(MixerChannelInfo *ch, uint8_t value)
{
    std::atomic_ref<uint8_t>(ch->playing).store(value, std::memory_order_relaxed);
}

// Channels count from 1, so channel 1 is element 0. The acquire load pairs with the release in
// sound_mixer_init(), so whoever sees the flag also sees the arrays.
MixerChannelInfo *get_channel(int channel)
{
    if (!mixer_initted.load(std::memory_order_acquire) || channel < 1 || channel > num_channels) {
        return nullptr;
    }
    return &mixer_channels[channel - 1];
}

// Leaves fade_target and pcm_buffer alone, which is why sound_mixer_init() sets them. A null
// decode_func marks the channel as free.
void reset_channel(MixerChannelInfo *ch)
{
    ch->decode_func = nullptr;
    ch->decode_handle = nullptr;
    ch->stereo = 0;
    set_playing(ch, 0);
    ch->fade_cut = 0;
    ch->volume = VOLUME_ONE;
    ch->fade_rate = 0;
    ch->pan = 128;
    ch->stereo_pan_l = 256;
    ch->stereo_pan_r = 256;
}

// Under the default rounding mode ties go to the even number. Callers keep x within the 32-bit
// range.
inline int32_t round_to_int(double x)
{
    return static_cast<int32_t>(std::nearbyint(x));
}

// Steps fades and pulls one block from every playing source; then takes the
// snapshot that the summing works from.
void decode_block(int block)
{
    mutex_lock(mixer_mutex);
    for (int i = 0; i < num_channels; i++) {
        MixerChannelInfo *ch = &mixer_channels[i];
        if (!ch->playing) {
            continue;
        }
        if (ch->fade_rate != 0) {
            // Whole samples left until the target. If the block reaches that far the volume lands
            // exactly on the target, which absorbs the rounding of the rate. The volume changes
            // once per block, not per sample.
            const int64_t n = (int64_t{ch->fade_target} - ch->volume) / ch->fade_rate;
            if (block < n) {
                ch->volume = static_cast<int32_t>(ch->volume + int64_t{block} * ch->fade_rate);
            } else {
                ch->volume = ch->fade_target;
                ch->fade_rate = 0;
            }
        }
        // A finished cutting fade stops the channel without pulling its source again. Without the
        // cut flag a silent channel goes on playing and its source keeps advancing.
        if (ch->volume == 0 && ch->fade_cut) {
            set_playing(ch, 0);
        } else if (!ch->decode_func(ch->decode_handle, ch->pcm_buffer, block)) {
            set_playing(ch, 0);
        }
    }
    for (int i = 0; i < num_channels; i++) {
        if (mixer_channels[i].playing) {
            copy_channels[i] = mixer_channels[i];
        } else {
            // Clearing the flag is enough, as the summing looks at nothing else in a stopped
            // channel.
            copy_channels[i].playing = 0;
        }
    }
    mutex_unlock(mixer_mutex);
}

// The gain has 24 fractional bits and the side level 8, hence the shift by 32 with half a unit
// added for rounding. Sample 1000 at volume 1 and level 256 stays 1000.
void mix_stereo(const MixerChannelInfo *ch, int64_t gain, int block)
{
    const int64_t gl = gain * ch->stereo_pan_l;
    const int64_t gr = gain * ch->stereo_pan_r;
    const int16_t *src = ch->pcm_buffer;
    for (int i = 0; i < block; i++) {
        accum_buffer[2 * i] += (src[2 * i] * gl + (int64_t{1} << 31)) >> 32;
        accum_buffer[2 * i + 1] += (src[2 * i + 1] * gr + (int64_t{1} << 31)) >> 32;
    }
}

// The shift is one less than for stereo, so a centred pan of 128 gives each side full level.
// Sample 1000 gives 1000 and 1000 at the centre, and 0 and 2000 at far right.
void mix_mono(const MixerChannelInfo *ch, int64_t gain, int block)
{
    const int64_t gl = gain * (256 - ch->pan);
    const int64_t gr = gain * ch->pan;
    const int16_t *src = ch->pcm_buffer;
    for (int i = 0; i < block; i++) {
        accum_buffer[2 * i] += (src[i] * gl + (int64_t{1} << 30)) >> 31;
        accum_buffer[2 * i + 1] += (src[i] * gr + (int64_t{1} << 30)) >> 31;
    }
}

void mix_block(int16_t *out, int block)
{
    decode_block(block);
    std::memset(accum_buffer, 0, sizeof(accum_buffer[0]) * 2 * block);
    // Read once, so the whole block is mixed with one base volume.
    const double base = base_volume.load(std::memory_order_relaxed);
    for (int i = 0; i < num_channels; i++) {
        const MixerChannelInfo *ch = &copy_channels[i];
        // A silent channel adds nothing, but its source has already been pulled for this block.
        if (!ch->playing || ch->volume == 0) {
            continue;
        }
        // The gain saturates: 127 × 15 would not fit the 32-bit gain.
        const double g = std::nearbyint(ch->volume * base);
        const int64_t gain = g >= INT32_MAX ? INT32_MAX : std::max<int64_t>(0, static_cast<int64_t>(g));
        if (ch->stereo) {
            mix_stereo(ch, gain, block);
        } else {
            mix_mono(ch, gain, block);
        }
    }
    for (int i = 0; i < 2 * block; i++) {
        // Clipping waits until the channels are summed, so opposite peaks can still cancel.
        out[i] = static_cast<int16_t>(std::clamp<int64_t>(accum_buffer[i], -32768, 32767));
    }
}

}  // namespace

int sound_mixer_init(int num_channels_, int mix_rate_)
{
    if (num_channels_ <= 0 || mix_rate_ <= 0 || mixer_initted.load()) {
        return 0;
    }
    // Everything is allocated into locals first, so a failure leaves the globals as they were.
    auto *channels = static_cast<MixerChannelInfo *>(
        mem_alloc(int64_t{num_channels_} * sizeof(MixerChannelInfo), 0, MEM_ALLOC_CLEAR));
    auto *copies = static_cast<MixerChannelInfo *>(
        mem_alloc(int64_t{num_channels_} * sizeof(MixerChannelInfo), 0, MEM_ALLOC_CLEAR));
    auto *buffers = static_cast<int16_t *>(
        mem_alloc(int64_t{num_channels_} * SOUND_MIXER_BLOCK * 4, 64, MEM_ALLOC_CLEAR));
    const int mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    if (!channels || !copies || !buffers || !mutex) {
        mem_free(channels);
        mem_free(copies);
        mem_free(buffers);
        if (mutex) {
            mutex_destroy(mutex);
        }
        return 0;
    }
    for (int i = 0; i < num_channels_; i++) {
        reset_channel(&channels[i]);
        channels[i].fade_target = 0;
        channels[i].pcm_buffer = buffers + i * SOUND_MIXER_BLOCK * 2;
    }
    mixer_channels = channels;
    copy_channels = copies;
    channel_buffers = buffers;
    mixer_mutex = mutex;
    num_channels = num_channels_;
    mix_rate = mix_rate_;
    base_volume.store(1.0f);
    // Set last: the release makes the arrays and counts visible to a thread that finds the flag
    // set.
    mixer_initted.store(1, std::memory_order_release);
    return 1;
}

void sound_mixer_set_base_volume(float volume)
{
    // NaN and negative values fail the comparison and become 0.
    base_volume.store(volume > 0 ? std::min(volume, 15.0f) : 0.0f);
}

float sound_mixer_get_base_volume(void)
{
    return base_volume.load();
}

void sound_mixer_get_pcm(int16_t *buffer, int samples)
{
    if (!buffer || samples < 0) {
        return;
    }
    if (!mixer_initted.load(std::memory_order_acquire)) {
        // Before initialisation the output is silence, at 4 bytes per stereo sample.
        std::memset(buffer, 0, static_cast<size_t>(samples) * 4);
        return;
    }
    while (samples > 0) {
        // The accumulator and the channel buffers hold one block. Changes to a channel take effect
        // at the next block.
        const int block = std::min(samples, SOUND_MIXER_BLOCK);
        mix_block(buffer, block);
        buffer += 2 * block;
        samples -= block;
    }
}

void sound_mixer_cleanup(void)
{
    if (!mixer_initted.load()) {
        return;
    }
    // Channels are reset while the flag is still set, since get_channel() finds nothing
    // afterwards.
    for (int i = 1; i <= num_channels; i++) {
        sound_mixer_reset(i);
    }
    mixer_initted.store(0, std::memory_order_release);
    mutex_destroy(mixer_mutex);
    mixer_mutex = 0;
    // No thread may still be in sound_mixer_get_pcm() by now, because the summing reads these
    // arrays outside the lock.
    mem_free(channel_buffers);
    mem_free(copy_channels);
    mem_free(mixer_channels);
    channel_buffers = nullptr;
    copy_channels = nullptr;
    mixer_channels = nullptr;
    num_channels = 0;
}

// Needs no lock: an empty channel is not playing, so the mixing thread does not look at its source
// until sound_mixer_start() sets the flag under the lock. An occupied channel is refused.
int sound_mixer_setdata(int channel, SoundDecodeCallback *decode_func, void *handle,
                        int is_stereo)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch || !decode_func || ch->decode_func) {
        return 0;
    }
    ch->decode_func = decode_func;
    ch->decode_handle = handle;
    ch->stereo = is_stereo != 0;
    return 1;
}

void sound_mixer_setvol(int channel, float volume)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch) {
        return;
    }
    mutex_lock(mixer_mutex);
    // NaN is treated as silence. A volume of 0.5 is stored as 8388608.
    if (!(volume >= 0)) {
        ch->volume = 0;
    } else if (volume >= 127) {
        ch->volume = VOLUME_MAX;
    } else {
        ch->volume = round_to_int(double{volume} * VOLUME_ONE);
    }
    // An explicit volume ends a running fade and its cut.
    ch->fade_rate = 0;
    ch->fade_cut = 0;
    mutex_unlock(mixer_mutex);
}

void sound_mixer_setpan(int channel, float pan)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch) {
        return;
    }
    mutex_lock(mixer_mutex);
    // NaN ends up at far left too.
    if (!(pan >= -1)) {
        ch->pan = 0;
        ch->stereo_pan_l = 256;
        ch->stereo_pan_r = 0;
    } else if (pan > 1) {
        ch->pan = 256;
        ch->stereo_pan_l = 0;
        ch->stereo_pan_r = 256;
    } else {
        ch->pan = round_to_int(0.5f * (pan + 1) * 256);
        // The side panned towards stays at 256 and the other is reduced by the ratio. Pan 0.5
        // stores 192 for mono, with right 256 and left 0.5 / 1.5 × 256 = 85 for stereo. Choosing
        // the branch by the larger side keeps the divisor at 1 or more.
        if (pan + 1 > 1 - pan) {
            ch->stereo_pan_r = 256;
            ch->stereo_pan_l = static_cast<int16_t>(round_to_int((1 - pan) / (1 + pan) * 256));
        } else {
            ch->stereo_pan_l = 256;
            ch->stereo_pan_r = static_cast<int16_t>(round_to_int((1 + pan) / (1 - pan) * 256));
        }
    }
    mutex_unlock(mixer_mutex);
}

void sound_mixer_setfade(int channel, float target, float length, int cut)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch || !ch->decode_func || !(length >= 0)) {
        return;
    }
    mutex_lock(mixer_mutex);
    // Length 0 cancels the fade and keeps the volume reached so far; the target is not applied.
    if (length == 0) {
        ch->fade_rate = 0;
        ch->fade_cut = 0;
    } else {
        target = target > 0 ? std::min(target, 127.0f) : 0.0f;
        const float n = std::round(static_cast<float>(mix_rate) * length);
        float change = target - static_cast<float>(ch->volume) / VOLUME_ONE;
        // A fade of one sample or less takes the whole change as its step, which also avoids
        // dividing by 0. From 1 to 0 in half a second at 48000, n is 24000 and the rate -699.
        if (n > 1) {
            change /= n;
        }
        ch->fade_rate = round_to_int(double{change} * VOLUME_ONE);
        ch->fade_target = round_to_int(double{target} * VOLUME_ONE);
        ch->fade_cut = cut != 0;
    }
    mutex_unlock(mixer_mutex);
}

void sound_mixer_start(int channel)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch) {
        return;
    }
    mutex_lock(mixer_mutex);
    // Without a source the call does nothing, so a playing channel has a function to call.
    if (ch->decode_func) {
        set_playing(ch, 1);
    }
    mutex_unlock(mixer_mutex);
}

void sound_mixer_stop(int channel)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch) {
        return;
    }
    mutex_lock(mixer_mutex);
    // The source stays attached, so a later start goes on from where it stopped.
    set_playing(ch, 0);
    mutex_unlock(mixer_mutex);
}

void sound_mixer_reset(int channel)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch || !ch->decode_func) {
        return;
    }
    // Sources are called under this lock, so once the reset returns the old one is no longer in
    // use and its handle may be closed.
    mutex_lock(mixer_mutex);
    reset_channel(ch);
    mutex_unlock(mixer_mutex);
}

int sound_mixer_status(int channel)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch) {
        return 0;
    }
    // Read without the lock, so polling does not wait while sources are decoding.
    return std::atomic_ref<uint8_t>(ch->playing).load(std::memory_order_relaxed);
}

int sound_mixer_get_state(int channel, SoundMixerChannelState *state_ret)
{
    MixerChannelInfo *ch = get_channel(channel);
    if (!ch || !state_ret) {
        return 0;
    }
    // One lock around the copies makes them belong to the same moment. Volumes and rates are given
    // in the internal fixed-point units, and fade_target keeps its old value after a fade or
    // reset.
    mutex_lock(mixer_mutex);
    state_ret->has_source = ch->decode_func != nullptr;
    state_ret->playing = ch->playing;
    state_ret->fade_cut = ch->fade_cut;
    state_ret->volume = ch->volume;
    state_ret->fade_rate = ch->fade_rate;
    state_ret->fade_target = ch->fade_target;
    state_ret->pan = ch->pan;
    state_ret->stereo_pan_l = ch->stereo_pan_l;
    state_ret->stereo_pan_r = ch->stereo_pan_r;
    mutex_unlock(mixer_mutex);
    return 1;
}
