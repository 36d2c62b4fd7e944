// The movie player front end: movies from the resource system, stepped
// against the clock into a texture, their sound on a reserved channel.

#include <cmath>
#include <cstring>

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/movie.h>
#include <quarn/sound.h>
#include <quarn/strformat.h>
#include <quarn/texture.h>
#include <quarn/time.h>

#include "movie/movie-internal.h"
#include "movie/webm.h"
#include "resource/resource-internal.h"
#include "sound/decode.h"
#include "sysdep/misc/movie-none.h"
#include "utility/id-array.h"

namespace {

// Maps the IDs handed to callers to their MovieHandle; ID 0 is kept to mean failure.
IDArray movies = ID_ARRAY_INITIALIZER(10, 0);

// Frees only the ID and the handle's own memory. The decoder, channel and texture must be given up
// by the caller first, since their handles are lost here.
void release_movie(int movie_id, MovieHandle *movie)
{
    id_array_release(&movies, movie_id);
    mem_free(movie);
}

// Decodes one frame into the movie's texture. False covers both a decoder with no frame to give
// and a texture that could not be locked; movie_next_frame stops the movie in either case.
bool show_next_frame(MovieHandle *movie)
{
    if (movie->webm_handle) {
        void *pixels = texture_lock_writeonly(movie->texture);
        if (!pixels) {
            return false;
        }
        // The result is held back so that the texture is unlocked on failure too.
        const bool ok = movie_webm_get_video(movie->webm_handle, pixels) != 0;
        texture_unlock(movie->texture);
        return ok;
    }
    if (!sys_movie_draw_frame(movie->sys_handle)) {
        return false;
    }
    // The system player may answer with another texture or other coordinates after a frame, so all
    // five values are fetched again.
    movie->texture = sys_movie_get_texture(movie->sys_handle, &movie->tex_left, &movie->tex_right,
                                           &movie->tex_top, &movie->tex_bottom);
    return true;
}

}  // namespace

MovieHandle *movie_get_handle(int movie_id)
{
    return static_cast<MovieHandle *>(id_array_get(&movies, movie_id));
}

int movie_open(const char *path, int add_extension, int smooth_chroma)
{
    if (!path) {
        return 0;
    }
    char *fullpath = nullptr;
    if (add_extension) {
        // Six more bytes: five for ".webm" and one for the terminator, so "intro" needs 11.
        const int size = static_cast<int>(std::strlen(path)) + 6;
        fullpath = static_cast<char *>(mem_alloc(size, 0, MEM_ALLOC_TEMP));
        if (!fullpath) {
            return 0;
        }
        strformat(fullpath, size, "%s%s", path, ".webm");
    }
    const char *name = fullpath ? fullpath : path;

    int movie_id = 0;
    // Clearing matters: exactly one of webm_handle and sys_handle gets set later, and the other
    // functions pick the player by testing webm_handle for null.
    auto *movie = static_cast<MovieHandle *>(mem_alloc(sizeof(MovieHandle), 0, MEM_ALLOC_CLEAR));
    if (movie) {
        // The ID is taken before the file is opened, so a full table is noticed while there is
        // only memory to give back.
        movie_id = id_array_register(&movies, movie);
        if (!movie_id) {
            mem_free(movie);
        }
    }
    if (!movie_id) {
        mem_free(fullpath);
        return 0;
    }

    int64_t offset = 0, length = 0;
    SysFile *fh = resource_internal_open_file(name, &offset, &length);
    mem_free(fullpath);
    if (!fh) {
        release_movie(movie_id, movie);
        return 0;
    }

    // WebM is tried first; the system player gets its turn only when this answers null.
    if (MovieWebmHandle *webm = movie_webm_open(fh, offset, length, smooth_chroma)) {
        movie->webm_handle = webm;
        movie->framerate = movie_webm_framerate(webm);
        movie->width = movie_webm_width(webm);
        movie->height = movie_webm_height(webm);
        movie->channels = movie_webm_audio_channels(webm);
        movie->audio_rate = movie_webm_audio_rate(webm);
        movie->volume = 1.0f;
        movie->sound_channel = sound_reserve_channel();
        // No texture is made without a channel. A failure below therefore never leaves a texture
        // to destroy, only perhaps a channel.
        movie->texture = movie->sound_channel ? texture_create(movie->width, movie->height, 1, 0) : 0;
        movie->tex_left = 0;
        movie->tex_right = 1;
        movie->tex_top = 0;
        movie->tex_bottom = 1;
        if (!movie->sound_channel || !movie->texture) {
            if (movie->sound_channel) {
                sound_free_channel(movie->sound_channel);
            }
            movie_webm_close(webm);
            release_movie(movie_id, movie);
            return 0;
        }
    } else {
        SysMovieHandle *sys = sys_movie_open(fh, offset, length, smooth_chroma);
        if (!sys) {
            release_movie(movie_id, movie);
            return 0;
        }
        movie->sys_handle = sys;
        movie->framerate = sys_movie_framerate(sys);
        movie->width = sys_movie_width(sys);
        movie->height = sys_movie_height(sys);
        movie->texture = sys_movie_get_texture(sys, &movie->tex_left, &movie->tex_right,
                                               &movie->tex_top, &movie->tex_bottom);
    }
    movie->playing = 0;
    // No frame has been shown yet; the first movie_next_frame raises this to 0.
    movie->current_frame = -1;
    return movie_id;
}

// Wraps a system movie that is already open. On success movie_close will close it as well; on
// failure 0 is returned and sysmovie is left open for the caller.
int movie_import(SysMovieHandle *sysmovie)
{
    if (!sysmovie) {
        return 0;
    }
    auto *movie = static_cast<MovieHandle *>(mem_alloc(sizeof(MovieHandle), 0, MEM_ALLOC_CLEAR));
    if (!movie) {
        return 0;
    }
    const int movie_id = id_array_register(&movies, movie);
    if (!movie_id) {
        mem_free(movie);
        return 0;
    }
    movie->sys_handle = sysmovie;
    movie->framerate = sys_movie_framerate(sysmovie);
    movie->width = sys_movie_width(sysmovie);
    movie->height = sys_movie_height(sysmovie);
    movie->texture = sys_movie_get_texture(sysmovie, &movie->tex_left, &movie->tex_right,
                                           &movie->tex_top, &movie->tex_bottom);
    movie->playing = 0;
    movie->current_frame = -1;
    return movie_id;
}

// Playback stops first because the sound decoder reads from webm_handle, which must outlive it.
// The texture is destroyed only for WebM, where movie_open created it; a system movie's texture
// comes from its player.
void movie_close(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie) {
        return;
    }
    movie_stop(movie_id);
    if (movie->webm_handle) {
        texture_destroy(movie->texture);
        sound_free_channel(movie->sound_channel);
        movie_webm_close(movie->webm_handle);
    } else {
        sys_movie_close(movie->sys_handle);
    }
    release_movie(movie_id, movie);
}

double movie_framerate(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie) {
        return 0.0;
    }
    return movie->webm_handle ? movie_webm_framerate(movie->webm_handle)
                              : sys_movie_framerate(movie->sys_handle);
}

// Negative volumes are ignored. For WebM the value is also stored, because movie_play hands it to
// the channel at each start, so a volume set while stopped still counts.
void movie_set_volume(int movie_id, float volume)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie || volume < 0) {
        return;
    }
    if (movie->webm_handle) {
        movie->volume = volume;
        sound_adjust_volume(movie->sound_channel, volume, 0);
    } else {
        sys_movie_set_volume(movie->sys_handle, volume);
    }
}

// Starts or resumes from the frame after current_frame. A movie already playing answers 1 and
// keeps its clock.
int movie_play(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie) {
        return 0;
    }
    if (movie->playing) {
        return 1;
    }
    if (movie->webm_handle) {
        // The sound side pulls audio through the movie_sound functions below, with the movie as
        // custom data. The decoder is closed here only when playback could not begin.
        SoundDecodeHandle *decoder = sound_decode_open_custom(movie_sound_open, movie, 1);
        if (!decoder || !sound_play_decoder(decoder, movie->sound_channel, movie->volume, 0)) {
            sound_decode_close(decoder);
            return 0;
        }
    } else if (!sys_movie_play(movie->sys_handle)) {
        return 0;
    }
    // With 30 frames a second and a frame period of 1/60 s, resuming at current_frame = 44 puts
    // start_time 1.5 s plus 1/120 s in the past. movie_update then computes floor(45.25) = 45 and
    // steps once.
    if (movie->framerate != 0) {
        // The next frame is due at once, and frames change half a display
        // refresh early so that each one lands on the refresh it belongs to.
        movie->start_time = time_now() - (movie->current_frame + 1) / movie->framerate
                            - 0.5 * graphics_frame_period();
    }
    movie->playing = 1;
    return 1;
}

// Leaves current_frame alone, which is what lets movie_play carry on from the same place.
void movie_stop(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie || !movie->playing) {
        return;
    }
    if (movie->webm_handle) {
        sound_cut(movie->sound_channel);
    } else {
        sys_movie_stop(movie->sys_handle);
    }
    movie->playing = 0;
}

int movie_is_playing(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    return movie && movie->playing;
}

// On failure the four outputs are left unwritten. Ask again after each step, as a system movie's
// texture and coordinates can change with the frame.
int movie_get_texture(int movie_id, float *left_ret, float *right_ret, float *top_ret,
                      float *bottom_ret)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie || !left_ret || !right_ret || !top_ret || !bottom_ret) {
        return 0;
    }
    *left_ret = movie->tex_left;
    *right_ret = movie->tex_right;
    *top_ret = movie->tex_top;
    *bottom_ret = movie->tex_bottom;
    return movie->texture;
}

// Steps exactly one frame without looking at the clock. A failed step stops the movie and does not
// count in current_frame.
int movie_next_frame(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie || !movie->playing) {
        return 0;
    }
    if (!show_next_frame(movie)) {
        movie_stop(movie_id);
        return 0;
    }
    movie->current_frame++;
    return 1;
}

int movie_update(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie || !movie->playing) {
        return 0;
    }
    // Without a frame rate there is nothing to time against, and movie_play has set no start_time,
    // so each call steps one frame.
    if (movie->framerate == 0) {
        return movie_next_frame(movie_id);
    }
    // Half a second after start_time at 30 frames a second, frame 15 is due. If current_frame is
    // 12, the loop steps through 13, 14 and 15, decoding each one, and the last stays in the
    // texture. If the frame due is already shown, nothing is decoded and the answer is still 1.
    const double due = std::floor((time_now() - movie->start_time) * movie->framerate);
    while (movie->current_frame < due) {
        if (!movie_next_frame(movie_id)) {
            return 0;
        }
    }
    return 1;
}

// Draws at the movie's pixel size from the origin, so position and scale come from the caller's
// transformation. The render states set here are not restored, apart from unbinding the texture.
void movie_draw(int movie_id)
{
    MovieHandle *movie = movie_get_handle(movie_id);
    if (!movie) {
        return;
    }
    graphics_enable_alpha_test(0);
    // Source times one plus destination times zero: the movie replaces what lies beneath it.
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO);
    graphics_enable_depth_test(0);
    graphics_enable_depth_write(0);
    graphics_set_face_cull(GRAPHICS_FACE_CULL_NONE);
    const Vector4f white = {1, 1, 1, 1};
    graphics_set_fixed_color(&white);
    graphics_enable_fog(0);
    texture_set_repeat(movie->texture, 0, 0);
    texture_apply(0, movie->texture);

    const float w = static_cast<float>(movie->width), h = static_cast<float>(movie->height);
    const Vector3f corners[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
    const Vector2f texcoords[4] = {{movie->tex_left, movie->tex_top},
                                   {movie->tex_right, movie->tex_top},
                                   {movie->tex_right, movie->tex_bottom},
                                   {movie->tex_left, movie->tex_bottom}};
    graphics_begin_primitive(GRAPHICS_PRIMITIVE_QUADS);
    for (int i = 0; i < 4; i++) {
        graphics_add_vertex(&corners[i], &texcoords[i], nullptr);
    }
    graphics_end_and_draw_primitive();
    texture_apply(0, 0);
}

// Fills in the decoder's callbacks and format from what movie_open stored. Only a count of exactly
// two channels is marked stereo.
int movie_sound_open(SoundDecodeHandle *handle)
{
    auto *movie = static_cast<MovieHandle *>(handle->custom_data);
    if (!movie) {
        return 0;
    }
    handle->get_pcm = movie_sound_get_pcm;
    handle->close = movie_sound_close;
    handle->native_freq = movie->audio_rate;
    handle->stereo = movie->channels == 2;
    return 1;
}

int movie_sound_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len,
                        int *loop_offset_ret)
{
    // Audio comes from the same WebM handle that show_next_frame takes pictures from, so it must
    // stay open while the channel plays.
    auto *movie = static_cast<MovieHandle *>(handle->custom_data);
    *loop_offset_ret = 0;
    return movie_webm_get_audio(movie->webm_handle, pcm_buffer, pcm_len);
}

// Nothing to free: the WebM handle belongs to the movie, which can be stopped and played again,
// and movie_close closes it.
void movie_sound_close(SoundDecodeHandle *handle)
{
}
