// No platform movie support: the files handed over are closed and refused.

#include "sysdep/misc/movie-none.h"

#include "sysdep/sys-files.h"

// The range and chroma arguments go unread, because no attempt is made to look inside the file.
SysMovieHandle *sys_movie_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma)
{
    // The caller has given up fh whatever the outcome, so without this close a refused movie would
    // leave its file open.
    sys_file_close(fh);
    return nullptr;
}

void sys_movie_close(SysMovieHandle *movie)
{
}

int sys_movie_width(SysMovieHandle *movie)
{
    return 0;
}

int sys_movie_height(SysMovieHandle *movie)
{
    return 0;
}

double sys_movie_framerate(SysMovieHandle *movie)
{
    return 0.0;
}

void sys_movie_set_volume(SysMovieHandle *movie, float volume)
{
}

int sys_movie_play(SysMovieHandle *movie)
{
    return 0;
}

void sys_movie_stop(SysMovieHandle *movie)
{
}

// The four coordinates are left unwritten, so they mean nothing after the 0.
int sys_movie_get_texture(SysMovieHandle *movie, float *left_ret, float *right_ret,
                          float *top_ret, float *bottom_ret)
{
    return 0;
}

int sys_movie_draw_frame(SysMovieHandle *movie)
{
    return 0;
}
