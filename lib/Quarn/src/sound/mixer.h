#pragma once

// The software mixer: a fixed number of channels summed into interleaved
// 16-bit stereo.  Channels are numbered 1 ... num_channels; each pulls its
// samples from a source function, on the thread that calls
// sound_mixer_get_pcm() and with the mixer's lock held.

#include <cstdint>

// Must fill exactly pcm_len samples (stereo or mono as declared) and answer 0
// only when it produced nothing.  It must not call mixer operations.
typedef int SoundDecodeCallback(void *handle, int16_t *pcm_buffer, int pcm_len);

inline constexpr int SOUND_MIXER_BLOCK = 1024;  // samples mixed per pass

int sound_mixer_init(int num_channels, int mix_rate);
// 0 ... 15; larger values are cut to 15, anything not above 0 stores 0.
void sound_mixer_set_base_volume(float volume);
void sound_mixer_get_pcm(int16_t *buffer, int samples);
void sound_mixer_cleanup(void);

int sound_mixer_setdata(int channel, SoundDecodeCallback *decode_func, void *handle,
                        int is_stereo);
void sound_mixer_setvol(int channel, float volume);
void sound_mixer_setpan(int channel, float pan);
void sound_mixer_setfade(int channel, float target, float length, int cut);
void sound_mixer_start(int channel);
void sound_mixer_stop(int channel);
// Removes the source; once this returns no decode pass uses it any more.
void sound_mixer_reset(int channel);
int sound_mixer_status(int channel);

// For tests: a channel's live settings.
struct SoundMixerChannelState {
    int has_source;
    int playing;
    int fade_cut;
    int32_t volume;  // 2^24 = 1.0
    int32_t fade_rate;
    int32_t fade_target;
    int32_t pan;     // 0 ... 256
    int16_t stereo_pan_l, stereo_pan_r;
};
int sound_mixer_get_state(int channel, SoundMixerChannelState *state_ret);
float sound_mixer_get_base_volume(void);
