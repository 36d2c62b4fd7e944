// The movie player front end over a stand-in platform back end that yields
// a given number of frames.  The stand-in replaces the engine's empty
// platform back end at link time; the empty WebM back end refuses every file
// first, as it does in the engine.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/movie.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "movie/movie-internal.h"
#include "sound_testdata.h"
#include "sysdep/misc/movie-none.h"
#include "sysdep/sys-files.h"
#include "time-internal.h"

// The stand-in platform movie: its file holds "FRAMES FPS WIDTH HEIGHT".
struct SysMovieHandle {
    int frames = 0;
    double framerate = 0;
    int width = 0, height = 0;
    int shown = 0;  // frames drawn so far
    int plays = 0, stops = 0;
    bool play_ok = true;
    float volume = -1;
};

namespace {

int closes = 0;
int stops_total = 0;
SysMovieHandle *last_opened = nullptr;

}  // namespace

SysMovieHandle *sys_movie_open(SysFile *fh, int64_t offset, int64_t length, int smooth_chroma)
{
    char text[64] = {};
    const int got = sys_file_read_at(fh, text, static_cast<int>(std::min<int64_t>(length, 63)), offset);
    sys_file_close(fh);
    auto *movie = new SysMovieHandle;
    if (got <= 0 || std::sscanf(text, "%d %lf %d %d", &movie->frames, &movie->framerate,
                                &movie->width, &movie->height) != 4) {
        delete movie;
        return nullptr;
    }
    last_opened = movie;
    return movie;
}

void sys_movie_close(SysMovieHandle *movie)
{
    closes++;
    delete movie;
}

int sys_movie_width(SysMovieHandle *movie)
{
    return movie->width;
}

int sys_movie_height(SysMovieHandle *movie)
{
    return movie->height;
}

double sys_movie_framerate(SysMovieHandle *movie)
{
    return movie->framerate;
}

void sys_movie_set_volume(SysMovieHandle *movie, float volume)
{
    movie->volume = volume;
}

int sys_movie_play(SysMovieHandle *movie)
{
    movie->plays++;
    return movie->play_ok;
}

void sys_movie_stop(SysMovieHandle *movie)
{
    movie->stops++;
    stops_total++;
}

// The texture changes with every frame (a new picture each time), and only
// the right edge of it holds the picture.
int sys_movie_get_texture(SysMovieHandle *movie, float *left_ret, float *right_ret,
                          float *top_ret, float *bottom_ret)
{
    *left_ret = 0;
    *right_ret = 0.75f;
    *top_ret = 0;
    *bottom_ret = 1;
    return 100 + movie->shown;
}

int sys_movie_draw_frame(SysMovieHandle *movie)
{
    if (movie->shown >= movie->frames) {
        return 0;
    }
    movie->shown++;
    return 1;
}

namespace {

double fake_now;

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        time_init();
        // The movies run on a clock that moves only when told.
        fake_now = 1000;
        time_set_clock_hook([] { return fake_now; });
        resource_init();
        closes = 0;
        stops_total = 0;
        last_opened = nullptr;
        ASSERT_TRUE(soundtest::write_bytes("clip.webm", "20 30 320 240"));
    }
    void TearDown() override
    {
        time_set_clock_hook(nullptr);
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    static int open_clip()
    {
        return movie_open("host:clip", 1, 0);
    }
};

TEST_F(MovieTest, OpensThroughTheResourceSystem)
{
    const int id = open_clip();
    ASSERT_NE(id, 0);
    ASSERT_NE(last_opened, nullptr);
    EXPECT_EQ(last_opened->frames, 20);
    EXPECT_DOUBLE_EQ(movie_framerate(id), 30.0);
    const MovieHandle *m = movie_get_handle(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width, 320);
    EXPECT_EQ(m->height, 240);
    EXPECT_EQ(m->current_frame, -1);
    EXPECT_EQ(m->webm_handle, nullptr);
    EXPECT_FALSE(movie_is_playing(id));
    float l, r, t, b;
    EXPECT_EQ(movie_get_texture(id, &l, &r, &t, &b), 100);
    EXPECT_EQ(r, 0.75f);
    movie_close(id);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(movie_get_handle(id), nullptr);
}

TEST_F(MovieTest, OpenFailuresReleaseTheirIdentifier)
{
    ASSERT_TRUE(soundtest::write_bytes("junk.webm", "not a movie"));
    EXPECT_EQ(movie_open(nullptr, 1, 0), 0);
    EXPECT_EQ(movie_open("host:clip.webm", 1, 0), 0);  // clip.webm.webm
    EXPECT_EQ(movie_open("host:missing", 1, 0), 0);
    EXPECT_EQ(movie_open("host:junk", 1, 0), 0);       // the platform refuses it
    const int id = movie_open("host:clip.webm", 0, 1);
    EXPECT_EQ(id, 1);
    movie_close(id);
}

TEST_F(MovieTest, ImportWrapsAPlatformMovie)
{
    EXPECT_EQ(movie_import(nullptr), 0);
    auto *sys = new SysMovieHandle{3, 0, 64, 32, 0, 0, 0, true, -1};
    const int id = movie_import(sys);
    ASSERT_NE(id, 0);
    EXPECT_EQ(movie_get_handle(id)->width, 64);
    EXPECT_EQ(movie_get_handle(id)->current_frame, -1);
    EXPECT_FALSE(movie_is_playing(id));
    movie_close(id);
    EXPECT_EQ(closes, 1);
}

TEST_F(MovieTest, FramesStepUntilTheEndStopsTheMovie)
{
    auto *sys = new SysMovieHandle{3, 0, 8, 8, 0, 0, 0, true, -1};
    const int id = movie_import(sys);
    EXPECT_FALSE(movie_next_frame(id));  // not playing
    EXPECT_FALSE(movie_update(id));
    ASSERT_TRUE(movie_play(id));
    EXPECT_TRUE(movie_play(id));  // already playing
    EXPECT_EQ(sys->plays, 1);
    // No frame rate: every update is one frame.
    EXPECT_TRUE(movie_update(id));
    EXPECT_TRUE(movie_next_frame(id));
    EXPECT_TRUE(movie_update(id));
    EXPECT_EQ(movie_get_handle(id)->current_frame, 2);
    float l, r, t, b;
    EXPECT_EQ(movie_get_texture(id, &l, &r, &t, &b), 103);
    EXPECT_FALSE(movie_update(id));
    EXPECT_FALSE(movie_is_playing(id));
    EXPECT_EQ(sys->stops, 1);
    EXPECT_EQ(movie_get_handle(id)->current_frame, 2);
    movie_close(id);
    EXPECT_EQ(stops_total, 1);  // closing a stopped movie does not stop it again
    EXPECT_EQ(closes, 1);
}

TEST_F(MovieTest, UpdateCatchesUpWithTheClock)
{
    const int id = open_clip();
    ASSERT_NE(id, 0);
    MovieHandle *m = movie_get_handle(id);
    ASSERT_TRUE(movie_play(id));
    // Fresh movie, no display (frame period 0): frame 0 is due at once.
    EXPECT_DOUBLE_EQ(m->start_time, 1000);

    // 0.5 s and half a 1/60 s display period after the start: frame 15 is
    // due (15.25 frames), frame 16 not yet.
    fake_now = m->start_time + 0.5 + 0.5 / 60;
    EXPECT_TRUE(movie_update(id));
    EXPECT_EQ(m->current_frame, 15);
    EXPECT_EQ(last_opened->shown, 16);  // every frame decoded in turn
    EXPECT_EQ(movie_get_handle(id)->texture, 116);
    movie_close(id);
}

TEST_F(MovieTest, StopAndPlayResumeWithoutSkipping)
{
    const int id = open_clip();
    MovieHandle *m = movie_get_handle(id);
    ASSERT_TRUE(movie_play(id));
    fake_now = m->start_time + 5.5 / 30;
    ASSERT_TRUE(movie_update(id));
    EXPECT_EQ(m->current_frame, 5);
    movie_stop(id);
    EXPECT_FALSE(movie_is_playing(id));
    EXPECT_EQ(last_opened->stops, 1);
    EXPECT_FALSE(movie_update(id));
    // However long it was stopped, play continues with frame 6 due at once.
    fake_now += 100;
    ASSERT_TRUE(movie_play(id));
    EXPECT_DOUBLE_EQ(m->start_time, fake_now - 6.0 / 30);
    ASSERT_TRUE(movie_update(id));
    EXPECT_EQ(m->current_frame, 6);
    EXPECT_EQ(last_opened->shown, 7);
    movie_close(id);
}

TEST_F(MovieTest, RunsOutAtTheEndWhileCatchingUp)
{
    const int id = open_clip();
    MovieHandle *m = movie_get_handle(id);
    ASSERT_TRUE(movie_play(id));
    fake_now += 100;
    EXPECT_FALSE(movie_update(id));
    EXPECT_EQ(m->current_frame, 19);
    EXPECT_FALSE(movie_is_playing(id));
    movie_close(id);
}

TEST_F(MovieTest, RefusedPlayStaysStopped)
{
    auto *sys = new SysMovieHandle{3, 30, 8, 8, 0, 0, 0, true, -1};
    sys->play_ok = false;
    const int id = movie_import(sys);
    EXPECT_FALSE(movie_play(id));
    EXPECT_FALSE(movie_is_playing(id));
    movie_close(id);
}

TEST_F(MovieTest, SettersAndQueries)
{
    const int id = open_clip();
    movie_set_volume(id, 0.25f);
    EXPECT_EQ(last_opened->volume, 0.25f);
    movie_set_volume(id, -1);
    EXPECT_EQ(last_opened->volume, 0.25f);
    // The frame rate is asked for again each time.
    last_opened->framerate = 25;
    EXPECT_DOUBLE_EQ(movie_framerate(id), 25.0);

    float l = 9, r = 9, t = 9, b = 9;
    EXPECT_EQ(movie_get_texture(id, nullptr, &r, &t, &b), 0);
    EXPECT_EQ(movie_get_texture(id, &l, &r, &t, nullptr), 0);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(r, 9);
    movie_close(id);

    // Identifiers that name nothing.
    for (int bad : {0, -1, id, 99}) {
        EXPECT_EQ(movie_framerate(bad), 0.0);
        EXPECT_FALSE(movie_play(bad));
        EXPECT_FALSE(movie_is_playing(bad));
        EXPECT_FALSE(movie_next_frame(bad));
        EXPECT_FALSE(movie_update(bad));
        EXPECT_EQ(movie_get_texture(bad, &l, &r, &t, &b), 0);
        movie_set_volume(bad, 1);
        movie_stop(bad);
        movie_draw(bad);
        movie_close(bad);
    }
}

TEST_F(MovieTest, ClosingAPlayingMovieStopsItFirst)
{
    const int id = open_clip();
    ASSERT_TRUE(movie_play(id));
    movie_close(id);
    EXPECT_EQ(stops_total, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(movie_is_playing(id));
}

}  // namespace
