// No WebM decoder: every movie is refused here.

#include "movie/webm.h"

// Refuses each open with null without touching fh, so the caller still owns the file and has to
// close it. The other functions complete the interface: they ignore their arguments, answer zero
// and write nothing to the buffers.
MovieWebmHandle *movie_webm_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma)
{
    return nullptr;
}

void movie_webm_close(MovieWebmHandle *handle)
{
}

double movie_webm_framerate(MovieWebmHandle *handle)
{
    return 0.0;
}

int movie_webm_width(MovieWebmHandle *handle)
{
    return 0;
}

int movie_webm_height(MovieWebmHandle *handle)
{
    return 0;
}

int movie_webm_audio_channels(MovieWebmHandle *handle)
{
    return 0;
}

int movie_webm_audio_rate(MovieWebmHandle *handle)
{
    return 0;
}

int movie_webm_get_video(MovieWebmHandle *handle, void *buffer)
{
    return 0;
}

int movie_webm_get_audio(MovieWebmHandle *handle, int16_t *buffer, int num_samples)
{
    return 0;
}
