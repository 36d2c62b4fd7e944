// labels: render threads
// The movie player's WebM path over a stand-in decoder (it replaces the
// engine's empty WebM back end at link time): the reserved sound channel,
// the texture the pictures are decoded into, and drawing.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/graphics.h>
#include <quarn/movie.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/texture.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "movie/movie-internal.h"
#include "movie/webm.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "gl_test_env.h"
#include "portable.h"
#include "sound_testdata.h"
#include "sysdep/sys-files.h"

// The stand-in decoder: its file holds "WEBM FRAMES FPS WIDTH HEIGHT
// CHANNELS RATE".  Frame n is red in its first row and (0, 0, 8 n) below.
struct MovieWebmHandle {
    SysFile *fh;
    int frames = 0;
    double framerate = 0;
    int width = 0, height = 0, channels = 0, rate = 0;
    int shown = 0;
};

// Mesa's software rasteriser keeps blocks from its first draw until it is
// unloaded, when they show as leaks of an unknown module.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:opengl_sys_graphics_draw_primitive\n";
}

namespace {

int webm_closes = 0;
std::atomic<int> audio_calls{0};

}  // namespace

MovieWebmHandle *movie_webm_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma)
{
    char text[80] = {};
    sys_file_read_at(fh, text, static_cast<int>(std::min<int64_t>(length, 79)), offset);
    auto *movie = new MovieWebmHandle{fh};
    if (std::sscanf(text, "WEBM %d %lf %d %d %d %d", &movie->frames, &movie->framerate,
                    &movie->width, &movie->height, &movie->channels, &movie->rate) != 6) {
        delete movie;
        return nullptr;
    }
    return movie;
}

void movie_webm_close(MovieWebmHandle *handle)
{
    webm_closes++;
    sys_file_close(handle->fh);
    delete handle;
}

double movie_webm_framerate(MovieWebmHandle *handle)
{
    return handle->framerate;
}

int movie_webm_width(MovieWebmHandle *handle)
{
    return handle->width;
}

int movie_webm_height(MovieWebmHandle *handle)
{
    return handle->height;
}

int movie_webm_audio_channels(MovieWebmHandle *handle)
{
    return handle->channels;
}

int movie_webm_audio_rate(MovieWebmHandle *handle)
{
    return handle->rate;
}

int movie_webm_get_video(MovieWebmHandle *handle, void *buffer)
{
    if (handle->shown >= handle->frames) {
        return 0;
    }
    auto *px = static_cast<uint8_t *>(buffer);
    for (int y = 0; y < handle->height; y++) {
        for (int x = 0; x < handle->width; x++) {
            uint8_t *p = px + 4 * (y * handle->width + x);
            p[0] = y == 0 ? 255 : 0;
            p[1] = 0;
            p[2] = y == 0 ? 0 : static_cast<uint8_t>(8 * handle->shown);
            p[3] = 255;
        }
    }
    handle->shown++;
    return 1;
}

int movie_webm_get_audio(MovieWebmHandle *handle, int16_t *buffer, int num_samples)
{
    audio_calls++;
    std::memset(buffer, 0, static_cast<size_t>(num_samples) * handle->channels * 2);
    return num_samples;
}

namespace {

class MovieWebmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        time_init();
        resource_init();
        // Mesa's interpreter: llvmpipe's JIT deadlocks the sanitizers' slow
        // unwinder when it registers its code.
        portable::set_env("GALLIUM_DRIVER", "softpipe");
#ifdef _WIN32
        // What the process entry prepares before a window exists; on Linux
        // the helper would bring a second set of this program's leak
        // suppressions.
        gl_test_prepare();
#endif
        ASSERT_EQ(graphics_init(), 1);
        GraphicsError error;
        ASSERT_TRUE(graphics_set_display_mode(64, 64, &error)) << int(error);
        sound_init();
        ASSERT_TRUE(sound_open_device("", 2));
        webm_closes = 0;
        audio_calls = 0;
        ASSERT_TRUE(soundtest::write_bytes("film.webm", "WEBM 3 30 16 8 2 22050"));
    }
    void TearDown() override
    {
        sound_cleanup();
        graphics_cleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    static bool wait_for_audio()
    {
        const double end = time_now() + 30;
        while (audio_calls.load() == 0) {
            if (time_now() > end) {
                return false;
            }
            time_delay(0.002);
        }
        return true;
    }

    // RGBA of the display pixel (x, y), origin lower left.
    static std::vector<uint8_t> pixel(int x, int y)
    {
        std::vector<uint8_t> px(4);
        EXPECT_TRUE(graphics_read_pixels(x, y, 1, 1, px.data()));
        return px;
    }
};

TEST_F(MovieWebmTest, OpenTakesAChannelAndATexture)
{
    const int id = movie_open("host:film", 1, 0);
    ASSERT_NE(id, 0);
    const MovieHandle *m = movie_get_handle(id);
    EXPECT_NE(m->webm_handle, nullptr);
    EXPECT_EQ(m->sound_channel, 1);
    EXPECT_EQ(m->channels, 2);
    EXPECT_EQ(m->audio_rate, 22050);
    EXPECT_EQ(m->volume, 1.0f);
    EXPECT_EQ(texture_width(m->texture), 16);
    EXPECT_EQ(texture_height(m->texture), 8);
    float l, r, t, b;
    EXPECT_EQ(movie_get_texture(id, &l, &r, &t, &b), m->texture);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(b, 1.0f);
    // The reserved channel is the movie's until it closes.
    EXPECT_EQ(sound_reserve_channel(), 2);
    sound_free_channel(2);
    movie_close(id);
    EXPECT_EQ(webm_closes, 1);
    EXPECT_EQ(sound_reserve_channel(), 1);
}

TEST_F(MovieWebmTest, NoFreeChannelMeansNoMovie)
{
    ASSERT_EQ(sound_reserve_channel(), 1);
    ASSERT_EQ(sound_reserve_channel(), 2);
    EXPECT_EQ(movie_open("host:film", 1, 0), 0);
    EXPECT_EQ(webm_closes, 1);
    sound_free_channel(2);
    // The identifier was given back.
    const int id = movie_open("host:film", 1, 0);
    EXPECT_EQ(id, 1);
    movie_close(id);
}

TEST_F(MovieWebmTest, SoundTrackPlaysOnTheReservedChannel)
{
    const int id = movie_open("host:film", 1, 0);
    ASSERT_NE(id, 0);
    const int ch = movie_get_handle(id)->sound_channel;
    movie_set_volume(id, 0.5f);
    ASSERT_TRUE(movie_play(id));
    EXPECT_TRUE(sound_is_playing(ch));
    SoundMixerChannelState s{};
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    EXPECT_EQ(s.volume, 1 << 23);
    movie_set_volume(id, 0.25f);
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    EXPECT_EQ(s.volume, 1 << 22);
    EXPECT_TRUE(wait_for_audio());
    movie_stop(id);
    EXPECT_FALSE(sound_is_playing(ch));
    // Playing again starts a new sound track decoder.
    ASSERT_TRUE(movie_play(id));
    EXPECT_TRUE(sound_is_playing(ch));
    movie_close(id);
    EXPECT_FALSE(sound_is_playing(ch));
}

TEST_F(MovieWebmTest, FramesAreDecodedIntoTheTextureAndDrawn)
{
    const int id = movie_open("host:film", 1, 0);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(movie_play(id));
    ASSERT_TRUE(movie_next_frame(id));
    ASSERT_TRUE(movie_next_frame(id));

    graphics_start_frame();
    graphics_set_viewport(0, 0, 64, 64);
    graphics_set_parallel_projection(0, 64, 0, 64, -1, 1);
    graphics_clear(0, 1, 0, 1, 1, 0);
    movie_draw(id);
    // Texture row 0 (red) lands at the bottom; frame 1 is (0, 0, 8) above it.
    EXPECT_EQ(pixel(3, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(15, 7), (std::vector<uint8_t>{0, 0, 8, 255}));
    EXPECT_EQ(pixel(16, 3), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(3, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    graphics_finish_frame();

    // The third frame is the last; the fourth stops the movie and its sound.
    EXPECT_TRUE(movie_next_frame(id));
    EXPECT_FALSE(movie_next_frame(id));
    EXPECT_FALSE(movie_is_playing(id));
    EXPECT_FALSE(sound_is_playing(movie_get_handle(id)->sound_channel));
    movie_close(id);
}

TEST_F(MovieWebmTest, WithoutDeviceOrMovieTheSoundTrackCannotOpen)
{
    EXPECT_EQ(sound_decode_open_custom(movie_sound_open, nullptr, 1), nullptr);
    MovieHandle movie{};
    movie.channels = 1;
    movie.audio_rate = 11025;
    SoundDecodeHandle *h = sound_decode_open_custom(movie_sound_open, &movie, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(sound_decode_is_stereo(h));
    EXPECT_EQ(sound_decode_native_freq(h), 11025);
    sound_decode_close(h);

    // With no sound device there is no channel to reserve.
    sound_cleanup();
    EXPECT_EQ(movie_open("host:film", 1, 0), 0);
    EXPECT_EQ(webm_closes, 1);
}

}  // namespace
