#pragma once

// Movies played against the clock into a texture, named by positive
// identifiers (0 = none or failure).  Every operation on an identifier that
// names no open movie does nothing or answers 0.

struct SysMovieHandle;

// Opens a movie through the resource system; with add_extension nonzero
// ".webm" is appended to path.  smooth_chroma chooses the smoother chroma
// upsampling where the decoder offers one.
int movie_open(const char *path, int add_extension, int smooth_chroma);
// Wraps a platform movie that is already open.
int movie_import(SysMovieHandle *sysmovie);
void movie_close(int movie_id);

// Frames per second; 0 when the movie does not say (one frame per update).
double movie_framerate(int movie_id);
void movie_set_volume(int movie_id, float volume);

// Playing resumes from the current frame.
int movie_play(int movie_id);
void movie_stop(int movie_id);
int movie_is_playing(int movie_id);

// The texture holding the picture, and the part of it that the picture
// fills; 0 (and nothing stored) when any pointer is null.
int movie_get_texture(int movie_id, float *left_ret, float *right_ret, float *top_ret,
                      float *bottom_ret);

// Shows the next frame; false when not playing or at the end (which stops
// the movie).
int movie_next_frame(int movie_id);
// Shows every frame due by now; false when not playing or at the end.
int movie_update(int movie_id);
// Draws the picture as an opaque quad from (0, 0) to (width, height) under
// the caller's view and projection; leaves the render state it sets.
void movie_draw(int movie_id);
