#pragma once

// The movie player's record and its custom sound decoder, shared with the
// engine's own tests.

#include <cstdint>

struct MovieWebmHandle;
struct SoundDecodeHandle;
struct SysMovieHandle;

struct MovieHandle {
    MovieWebmHandle *webm_handle;  // exactly one of the two is set
    SysMovieHandle *sys_handle;
    uint8_t playing;
    int current_frame;  // the last frame shown, -1 before the first
    double start_time;  // when frame 0 is due, on the engine clock
    double framerate;   // 0: one frame per update
    int texture;
    float tex_left, tex_right, tex_top, tex_bottom;
    int width, height;
    int channels, audio_rate;  // the sound track (WebM only)
    float volume;
    int sound_channel;  // reserved for the sound track (WebM only)
};

// The record of an open movie, or null.
MovieHandle *movie_get_handle(int movie_id);

// The sound track's decoder; custom_data is the MovieHandle.
int movie_sound_open(SoundDecodeHandle *handle);
int movie_sound_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len,
                        int *loop_offset_ret);
void movie_sound_close(SoundDecodeHandle *handle);
