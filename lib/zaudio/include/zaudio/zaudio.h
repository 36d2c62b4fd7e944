#pragma once

// zaudio: the game's audio library.  Samples loaded from memory and played
// on channels of their own, decoding streams read from a stretch of a file,
// mixers that play streams in step, volume slides, and one-time
// notifications at the end of a stream or a slide.  Everything runs on the
// engine's decoders and sound output.
//
// Handles are 32-bit values, 0 meaning none; a handle whose object is gone
// fails with ZAUDIO_ERROR_HANDLE.  Every call sets zaudio_error_code() of
// the calling thread.  Notification procs never run on the audio thread:
// they are queued and run by zaudio_dispatch_syncs().

#include <cstdint>

enum {
    ZAUDIO_OK = 0,
    ZAUDIO_ERROR_MEMORY = 1,
    ZAUDIO_ERROR_FILEOPEN = 2,
    ZAUDIO_ERROR_DEVICE = 3,
    ZAUDIO_ERROR_HANDLE = 5,
    ZAUDIO_ERROR_FORMAT = 6,
    ZAUDIO_ERROR_INIT = 8,
    ZAUDIO_ERROR_ALREADY = 14,
    ZAUDIO_ERROR_ILLPARAM = 20,
    ZAUDIO_ERROR_NOPLAY = 24,
    ZAUDIO_ERROR_NOTAVAIL = 37,
    ZAUDIO_ERROR_DECODE = 38,
    ZAUDIO_ERROR_FILEFORM = 41,
};

// Sample flag: every playback of the sample repeats.
inline constexpr uint32_t ZAUDIO_LOOP = 4;

// Notification types; every registration fires at most once.
inline constexpr int ZAUDIO_SYNC_END = 2;    // an unlooped stream in a playing mixer ran out
inline constexpr int ZAUDIO_SYNC_SLIDE = 5;  // a volume slide completed (data 2)

// The channel states of zaudio_channel_is_active.
inline constexpr int ZAUDIO_STOPPED = 0;
inline constexpr int ZAUDIO_PLAYING = 1;
inline constexpr int ZAUDIO_PAUSED = 3;

struct ZaudioSampleInfo {
    uint32_t freq;    // native rate (read-only)
    float volume;     // default level of new channels, 1.0 = unity
    uint32_t flags;   // ZAUDIO_LOOP
    uint32_t length;  // frames (read-only)
    uint32_t max;     // playbacks at once (read-only)
    uint32_t chans;   // 1 or 2 (read-only)
};

typedef void ZaudioSyncProc(uint32_t sync, uint32_t channel, uint32_t data, void *user);

int zaudio_error_code(void);

// device -1 plays through the engine's output device; device 0 opens
// nothing, and only zaudio_render pulls the mix.  freq is the mixing rate.
int zaudio_init(int device, int freq);
int zaudio_free(void);

// Global levels, 10000 = unity: of everything mixers play, and of sample channels.
int zaudio_set_stream_volume(int volume);
int zaudio_set_sample_volume(int volume);

// Copies the bytes (WAV or Ogg Vorbis).
uint32_t zaudio_sample_load(const void *data, int len, int max_playbacks);
int zaudio_sample_get_info(uint32_t sample, ZaudioSampleInfo *info);
int zaudio_sample_set_info(uint32_t sample, const ZaudioSampleInfo *info);
// A new unstarted channel; with max_playbacks taken, the playback that has
// produced most frames (ties: the oldest) is taken over.
uint32_t zaudio_sample_get_channel(uint32_t sample);

// Channels: sample channels, streams and mixers.
int zaudio_channel_play(uint32_t handle);
int zaudio_channel_pause(uint32_t handle);
int zaudio_channel_stop(uint32_t handle);
int zaudio_channel_is_active(uint32_t handle);
int zaudio_channel_set_volume(uint32_t handle, float level);
// Target -1 ends at 0 and stops the channel.
int zaudio_channel_slide_volume(uint32_t handle, float target, uint32_t ms);
int zaudio_channel_rewind(uint32_t handle);
int zaudio_channel_set_loop(uint32_t handle, int loop);
uint32_t zaudio_channel_set_sync(uint32_t handle, int type, ZaudioSyncProc *proc, void *user);
int zaudio_channel_remove_sync(uint32_t handle, uint32_t sync);

// A decoding stream on length bytes at offset of a file; heard only through a mixer.
uint32_t zaudio_stream_create_file(const char *path, int64_t offset, int64_t length);

// A mixer stream (paused until played) at the mixing rate, stereo.
uint32_t zaudio_mixer_create(int freq, int chans);
int zaudio_mixer_add(uint32_t mixer, uint32_t stream);
int zaudio_mixer_remove(uint32_t stream);

// Runs the queued notification procs on the caller's thread.
void zaudio_dispatch_syncs(void);

// For tests and tools: mixes frames of interleaved stereo output (device 0),
// a channel's current level, and whether a mixer holds a stream.
int zaudio_render(int16_t *out, int frames);
float zaudio_channel_get_volume(uint32_t handle);
int zaudio_mixer_has(uint32_t mixer, uint32_t stream);
