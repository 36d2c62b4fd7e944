#pragma once

// The platform's own movie support.  This platform has none: every open
// fails.

#include <cstdint>

struct SysFile;
struct SysMovieHandle;

// Takes fh: on failure it has been closed.
SysMovieHandle *sys_movie_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma);
void sys_movie_close(SysMovieHandle *movie);
int sys_movie_width(SysMovieHandle *movie);
int sys_movie_height(SysMovieHandle *movie);
double sys_movie_framerate(SysMovieHandle *movie);
void sys_movie_set_volume(SysMovieHandle *movie, float volume);
int sys_movie_play(SysMovieHandle *movie);
void sys_movie_stop(SysMovieHandle *movie);
int sys_movie_get_texture(SysMovieHandle *movie, float *left_ret, float *right_ret,
                          float *top_ret, float *bottom_ret);
int sys_movie_draw_frame(SysMovieHandle *movie);
