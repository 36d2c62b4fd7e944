#pragma once

// Sound objects (data that can be played any number of times) and numbered
// playback channels that mix into the audio output.
//
// Sound objects work without an audio device.  Every channel operation does
// nothing (or answers 0) until sound_open_device() has succeeded, for a
// channel number outside 1 ... num_channels, or for an idle channel.

#include <cstdint>

struct SysFile;
struct Sound;
struct SoundDecodeHandle;
struct SoundFilterHandle;

enum SoundFormat : int {
    SOUND_FORMAT_AUTODETECT = 0,
    SOUND_FORMAT_WAV = 1,
    SOUND_FORMAT_MP3 = 85,
    SOUND_FORMAT_OGG = 26447,  // "Og" read as a little-endian 16-bit number
};

/*--------------------------- Start and settings --------------------------*/

void sound_init(void);
// device_name null or "" picks the system's default device.
int sound_open_device(const char *device_name, int num_channels);
void sound_cleanup(void);

// Applies to decoders opened afterwards; opening the device switches it on.
void sound_set_interpolate(int enable);
// Seconds; 0 without a device.  A latency <= 0 only asks.
float sound_get_latency(void);
float sound_set_latency(float latency);
int sound_check_format(SoundFormat format);
// 0 ... 15; other values are ignored.
void sound_set_global_volume(float volume);

void sound_enable_headphone_disconnect_check(void);
int sound_check_headphone_disconnect(void);
void sound_acknowledge_headphone_disconnect(void);

// Resets channels whose sound has ended; call it regularly.
void sound_update(void);
void sound_pause_all(void);
void sound_resume_all(void);

/*------------------------------ Sound objects ----------------------------*/

// A sound on a buffer in memory.  With reuse nonzero the sound adopts the
// buffer (from mem_alloc) and frees it on failure too; otherwise it copies.
Sound *sound_create(void *data, int datalen, SoundFormat format, int reuse);

// A sound streamed from datalen bytes at dataofs of fh.  On success the sound
// owns fh; on failure fh stays the caller's.
Sound *sound_create_stream(SysFile *fh, int64_t dataofs, int datalen, SoundFormat format);

int sound_is_stereo(Sound *sound);
int sound_native_freq(Sound *sound);
// In samples; len 0 loops to the end.  Negative values are ignored.
void sound_set_loop(Sound *sound, int start, int len);
// A sound still playing is freed when its last channel stops.
void sound_destroy(Sound *sound);

/*-------------------------------- Channels -------------------------------*/

int sound_reserve_channel(void);
void sound_free_channel(int channel);

// channel 0 picks a free unreserved channel; otherwise it must be reserved.
// volume 1 is unity; pan runs from -1 (left) to 1 (right).  Answers the
// channel or 0.
int sound_play(Sound *sound, int channel, float volume, float pan, int loop);
// The channel takes the decoder on success; on failure the caller keeps it.
int sound_play_decoder(SoundDecodeHandle *decoder, int channel, float volume, float pan);

void sound_pause(int channel);
void sound_resume(int channel);
void sound_cut(int channel);
void sound_fade(int channel, float time);
void sound_adjust_volume(int channel, float new_volume, float time);
void sound_set_pan(int channel, float new_pan);
// 1 is the natural pitch, 2 an octave up.
void sound_set_playback_rate(int channel, float new_rate);
void sound_set_flange(int channel, int enable, float period, float depth);
// The channel takes ownership of filter (which may be null).
void sound_set_filter(int channel, SoundFilterHandle *filter);
void sound_enable_loop(int channel, int loop);
int sound_is_playing(int channel);
float sound_playback_pos(int channel);
