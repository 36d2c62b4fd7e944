#pragma once

// The WebM movie decoder.  None is built into this engine: every open fails.

#include <cstdint>

struct SysFile;
struct MovieWebmHandle;

// On success the decoder owns fh and closes it with the handle; on failure fh
// stays the caller's.
MovieWebmHandle *movie_webm_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma);
void movie_webm_close(MovieWebmHandle *handle);
double movie_webm_framerate(MovieWebmHandle *handle);
int movie_webm_width(MovieWebmHandle *handle);
int movie_webm_height(MovieWebmHandle *handle);
int movie_webm_audio_channels(MovieWebmHandle *handle);
int movie_webm_audio_rate(MovieWebmHandle *handle);
// Decodes the next picture into RGBA pixels of the movie's size.
int movie_webm_get_video(MovieWebmHandle *handle, void *buffer);
// Interleaved 16-bit samples; answers the count written.
int movie_webm_get_audio(MovieWebmHandle *handle, int16_t *buffer, int num_samples);
