// labels: unit
// The audio library without an output device: the mix is pulled by
// zaudio_render, so every level, slide and notification lands on a known frame.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/sound-decode.h>
#include <quarn/thread.h>
#include <zaudio/zaudio.h>

#include "sound_testdata.h"
#include "sysdep/sys-files.h"

namespace zaudio_test {

namespace {

using soundtest::Samples;

constexpr int RATE = 44100;

// The rate is a parameter so that tests can build files the library has to resample or refuse.
std::string constant_wav(int frames, int value, int rate = RATE)
{
    soundtest::WavOptions opt;
    opt.rate = rate;
    return soundtest::wav(Samples(static_cast<size_t>(frames), static_cast<int16_t>(value)), opt);
}

// Pulls the given number of frames as interleaved stereo: index 0 is the left sample of the first
// frame, index 1 the right one. Each call also moves slides and playing channels forward, so tests
// call it just to let time pass and drop the result.
std::vector<int16_t> render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(zaudio_render(out.data(), frames));
    return out;
}

struct Fired {
    uint32_t sync, channel, data;
};
// Filled by record while zaudio_dispatch_syncs runs. It outlives a single test, which is why SetUp
// clears it.
std::vector<Fired> fired;

void record(uint32_t sync, uint32_t channel, uint32_t data, void *)
{
    fired.push_back({sync, channel, data});
}

class ZaudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        // Device 0 opens no output, unlike the -1 used for a real one, and leaves zaudio_render to
        // the test.
        ASSERT_TRUE(zaudio_init(0, RATE));
        fired.clear();
    }
    void TearDown() override
    {
        zaudio_free();
        sys_file_cleanup();
        thread_cleanup();
    }

    uint32_t load(const std::string &bytes, int max = 12)
    {
        const uint32_t h = zaudio_sample_load(bytes.data(), static_cast<int>(bytes.size()), max);
        EXPECT_NE(h, 0u) << zaudio_error_code();
        return h;
    }

    // Takes a new channel on each call. Once the sample's maximum is reached, that frees an older
    // channel, whose handle is then dead.
    uint32_t playing(uint32_t sample)
    {
        const uint32_t ch = zaudio_sample_get_channel(sample);
        EXPECT_TRUE(zaudio_channel_play(ch));
        return ch;
    }

    // Streams on stretches of one file, like music inside the package.
    std::vector<uint32_t> streams(const std::vector<std::string> &files)
    {
        std::string all;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (const std::string &f : files) {
            // The offset is taken before the file is appended. Two files of n bytes start at 0 and
            // n + 3, and the padding puts foreign bytes behind each range, which a stream must not
            // read.
            ranges.push_back({static_cast<int64_t>(all.size()), static_cast<int64_t>(f.size())});
            all += f;
            all += "pad";
        }
        EXPECT_TRUE(soundtest::write_bytes("music.dat", all));
        std::vector<uint32_t> out;
        for (auto [ofs, len] : ranges) {
            out.push_back(zaudio_stream_create_file("music.dat", ofs, len));
            EXPECT_NE(out.back(), 0u) << zaudio_error_code();
        }
        return out;
    }
};

TEST_F(ZaudioTest, ChannelLevelTimesSampleVolume)
{
    const uint32_t sample = load(constant_wav(4096, 10000));
    ASSERT_TRUE(zaudio_set_sample_volume(9000));
    const uint32_t ch = playing(sample);
    ASSERT_TRUE(zaudio_channel_set_volume(ch, 0.5f));
    for (int16_t v : render(1000)) {
        // 10000 * 0.5 for the channel * 0.9 for the global sample volume gives 4500.
        ASSERT_NEAR(v, 4500, 1);
    }
}

TEST_F(ZaudioTest, SampleInfoAndNewChannels)
{
    soundtest::WavOptions stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    const uint32_t sample = load(soundtest::wav(Samples(2 * 300, 1000), stereo), 5);
    ZaudioSampleInfo info{};
    ASSERT_TRUE(zaudio_sample_get_info(sample, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 2u);
    // The length counts frames: the 600 samples loaded are 300 stereo frames.
    EXPECT_EQ(info.length, 300u);
    EXPECT_EQ(info.max, 5u);
    EXPECT_EQ(info.volume, 1.0f);
    EXPECT_EQ(info.flags, 0u);

    ZaudioSampleInfo change = info;
    change.volume = 0.25f;
    change.flags = ZAUDIO_LOOP;
    change.freq = 8000;  // read-only
    change.length = 1;
    // Volume and flags are taken over, while the changed rate and length are ignored without
    // failing the call.
    ASSERT_TRUE(zaudio_sample_set_info(sample, &change));
    ASSERT_TRUE(zaudio_sample_get_info(sample, &info));
    EXPECT_EQ(info.volume, 0.25f);
    EXPECT_EQ(info.flags, ZAUDIO_LOOP);
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.length, 300u);

    // New channels start with the sample's level and loop for ever.
    const uint32_t ch = zaudio_sample_get_channel(sample);
    // A channel that was fetched but not started reports stopped, yet its handle is valid and can
    // be played, unlike that of an ended one.
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_STOPPED);
    EXPECT_EQ(zaudio_channel_get_volume(ch), 0.25f);
    ASSERT_TRUE(zaudio_channel_play(ch));
    const std::vector<int16_t> out = render(RATE);
    // 300 frames at 22050 Hz fill 600 output frames, so the last of 44100 is heard only if the
    // sample went round more than 70 times. Its level is 1000 * 0.25.
    EXPECT_NEAR(out.back(), 250, 1);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_PLAYING);
    ASSERT_TRUE(zaudio_channel_set_loop(ch, 0));
    render(RATE);  // what the decoder already read ahead still plays
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_STOPPED);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_HANDLE);  // an ended playback is freed
}

TEST_F(ZaudioTest, LoadRefusals)
{
    struct Case {
        const char *name;
        std::string bytes;
        int max;
        int error;
    };
    soundtest::WavOptions eight_bit;
    eight_bit.bits = 8;
    // The two rates lie one step outside the accepted range of 8000 to 192000. Such files parse
    // well and fail with FORMAT, while bytes that cannot be read as a supported sound fail with
    // FILEFORM.
    const Case cases[] = {
        {"not audio", "hello, this is not a sound file", 12, ZAUDIO_ERROR_FILEFORM},
        {"broken wav", constant_wav(100, 1).substr(0, 30), 12, ZAUDIO_ERROR_FILEFORM},
        {"8-bit", soundtest::wav(Samples(100, 1), eight_bit), 12, ZAUDIO_ERROR_FILEFORM},
        {"rate below 8000", constant_wav(100, 1, 7999), 12, ZAUDIO_ERROR_FORMAT},
        {"rate above 192000", constant_wav(100, 1, 192001), 12, ZAUDIO_ERROR_FORMAT},
        {"no data", constant_wav(0, 1), 12, ZAUDIO_ERROR_FILEFORM},
        {"no playbacks", constant_wav(100, 1), 0, ZAUDIO_ERROR_ILLPARAM},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zaudio_sample_load(c.bytes.data(), static_cast<int>(c.bytes.size()), c.max), 0u) << c.name;
        EXPECT_EQ(zaudio_error_code(), c.error) << c.name;
    }
    EXPECT_EQ(zaudio_sample_load(nullptr, 10, 12), 0u);
    EXPECT_EQ(zaudio_stream_create_file("no-such-file", 0, 10), 0u);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_FILEOPEN);
    const std::string slow = constant_wav(100, 1, 7999);
    // Ten foreign bytes come before the WAV. The calls below read just those bytes, then a range
    // past the end of the file, then the exact WAV, and each has to fail for its own reason.
    ASSERT_TRUE(soundtest::write_bytes("bad.dat", "0123456789" + slow));
    EXPECT_EQ(zaudio_stream_create_file("bad.dat", 0, 10), 0u);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_FILEFORM);
    EXPECT_EQ(zaudio_stream_create_file("bad.dat", 10, 1000), 0u);  // beyond the file
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_ILLPARAM);
    // With the right range the WAV is found, and its rate of 7999 is what gets refused. This also
    // shows that the offset is honoured.
    EXPECT_EQ(zaudio_stream_create_file("bad.dat", 10, static_cast<int64_t>(slow.size())), 0u);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_FORMAT);
    // A mixer has to have the library's own rate and two channels.
    EXPECT_EQ(zaudio_mixer_create(48000, 2), 0u);
    EXPECT_EQ(zaudio_mixer_create(RATE, 1), 0u);
}

TEST_F(ZaudioTest, ThirteenthChannelTakesOverTheLongestPlaying)
{
    const uint32_t sample = load(constant_wav(RATE, 100));
    std::vector<uint32_t> chans;
    // Each channel is started one block before the next: the first has played most.
    for (int i = 0; i < 12; i++) {
        chans.push_back(playing(sample));
        render(64);
    }
    // The first channel has played 12 * 64 = 768 frames by now and the twelfth only 64, so the
    // first has to give way.
    const uint32_t thirteenth = playing(sample);
    EXPECT_EQ(zaudio_channel_is_active(chans[0]), ZAUDIO_STOPPED);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_HANDLE);
    for (int i = 1; i < 12; i++) {
        EXPECT_EQ(zaudio_channel_is_active(chans[i]), ZAUDIO_PLAYING) << i;
    }
    EXPECT_EQ(zaudio_channel_is_active(thirteenth), ZAUDIO_PLAYING);
    // Twelve channels at 100 add up to 1200. A displaced channel that was still mixed would make
    // it 1300.
    EXPECT_NEAR(render(1).front(), 1200, 1);

    // Unstarted channels count too; with no frames played the oldest goes.
    const uint32_t other = load(constant_wav(100, 1), 2);
    const uint32_t a = zaudio_sample_get_channel(other);
    const uint32_t b = zaudio_sample_get_channel(other);
    // The maximum is 2, so this third request pushes out a. The level of a dead handle reads as
    // -1, which tells it from a silent channel.
    zaudio_sample_get_channel(other);
    EXPECT_EQ(zaudio_channel_get_volume(a), -1.0f);
    EXPECT_EQ(zaudio_channel_get_volume(b), 1.0f);
}

TEST_F(ZaudioTest, StaleHandlesFailInEveryCall)
{
    const uint32_t sample = load(constant_wav(100, 1));
    const uint32_t ch = playing(sample);
    ASSERT_TRUE(zaudio_channel_stop(ch));
    // The new channel takes the slot of the stopped one. A lookup that ignored the generation
    // would let the calls below act on this channel through the old handle.
    const uint32_t reused = zaudio_sample_get_channel(sample);  // same slot, new generation
    ASSERT_NE(reused, ch);
    ZaudioSampleInfo info{};
    // Each entry turns its result into a bool that is true on success, whatever the call returns
    // itself, so that one loop can check them all.
    const std::vector<std::pair<const char *, std::function<bool()>>> calls = {
        {"play", [&] { return zaudio_channel_play(ch); }},
        {"pause", [&] { return zaudio_channel_pause(ch); }},
        {"stop", [&] { return zaudio_channel_stop(ch); }},
        {"is_active", [&] { return zaudio_channel_is_active(ch) != 0; }},
        {"set_volume", [&] { return zaudio_channel_set_volume(ch, 1.0f); }},
        {"slide", [&] { return zaudio_channel_slide_volume(ch, 1.0f, 10); }},
        {"rewind", [&] { return zaudio_channel_rewind(ch); }},
        {"set_loop", [&] { return zaudio_channel_set_loop(ch, 1); }},
        {"set_sync", [&] { return zaudio_channel_set_sync(ch, ZAUDIO_SYNC_SLIDE, record, nullptr) != 0; }},
        {"remove_sync", [&] { return zaudio_channel_remove_sync(ch, 1); }},
        {"get_volume", [&] { return zaudio_channel_get_volume(ch) >= 0; }},
        {"mixer_add", [&] { return zaudio_mixer_add(zaudio_mixer_create(RATE, 2), ch); }},
        {"mixer_remove", [&] { return zaudio_mixer_remove(ch); }},
        {"sample as channel", [&] { return zaudio_channel_play(sample); }},
        {"channel as sample", [&] { return zaudio_sample_get_info(reused, &info); }},
        {"get_channel", [&] { return zaudio_sample_get_channel(reused) != 0; }},
        {"zero", [&] { return zaudio_channel_set_volume(0, 1.0f); }},
    };
    for (const auto &[name, call] : calls) {
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_HANDLE) << name;
    }
    // The new channel still plays after all the refused calls on the old handle, the stop among
    // them.
    EXPECT_TRUE(zaudio_channel_play(reused));
}

TEST_F(ZaudioTest, SlideLevelsOnOutputTime)
{
    const uint32_t ch = playing(load(constant_wav(RATE * 2, 1000)));
    ASSERT_TRUE(zaudio_channel_set_volume(ch, 0.2f));
    ASSERT_TRUE(zaudio_channel_slide_volume(ch, 1.0f, 1000));  // 44100 frames
    ASSERT_NE(zaudio_channel_set_sync(ch, ZAUDIO_SYNC_SLIDE, record, nullptr), 0u);
    EXPECT_FLOAT_EQ(zaudio_channel_get_volume(ch), 0.2f);
    render(22050);
    // Halfway through, 22050 of 44100 frames, the level is 0.2 + 0.8 / 2 = 0.6.
    EXPECT_FLOAT_EQ(zaudio_channel_get_volume(ch), 0.6f);
    // The slide goes on while the channel is paused.
    ASSERT_TRUE(zaudio_channel_pause(ch));
    // 22050 + 22049 = 44099 frames, one short of the end. The single frame rendered next has to
    // finish the slide, which pins its length exactly.
    render(22049);
    zaudio_dispatch_syncs();
    EXPECT_TRUE(fired.empty());
    render(1);
    EXPECT_FLOAT_EQ(zaudio_channel_get_volume(ch), 1.0f);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_PAUSED);
    EXPECT_TRUE(fired.empty());  // queued, not run
    zaudio_dispatch_syncs();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].channel, ch);
    EXPECT_EQ(fired[0].data, 2u);
}

TEST_F(ZaudioTest, FadeToMinusOneFreesOrSilences)
{
    const uint32_t ch = playing(load(constant_wav(RATE, 1000)));
    ASSERT_TRUE(zaudio_channel_slide_volume(ch, -1.0f, 10));  // 441 frames
    // 10 ms are 441 frames. The channel has to live through frame 440 and be freed with the next
    // one.
    render(440);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_PLAYING);
    render(1);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_STOPPED);
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_HANDLE);

    // A stream stays in its mixer, silent until rewound.
    const uint32_t s = streams({constant_wav(RATE, 1000)})[0];
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    ASSERT_TRUE(zaudio_mixer_add(mixer, s));
    ASSERT_TRUE(zaudio_channel_play(mixer));
    EXPECT_EQ(render(1)[0], 1000);
    ASSERT_TRUE(zaudio_channel_slide_volume(s, -1.0f, 10));
    render(441);
    // Unlike the sample channel above, the stream is stopped but its handle stays valid, so it can
    // be rewound and used again.
    EXPECT_EQ(zaudio_channel_is_active(s), ZAUDIO_STOPPED);
    EXPECT_TRUE(zaudio_mixer_has(mixer, s));
    EXPECT_EQ(render(64)[0], 0);
    ASSERT_TRUE(zaudio_channel_rewind(s));
    ASSERT_TRUE(zaudio_channel_set_volume(s, 1.0f));
    // No play call is needed: the mixer is still running, so the rewind alone makes the stream
    // active again.
    EXPECT_EQ(zaudio_channel_is_active(s), ZAUDIO_PLAYING);
    EXPECT_EQ(render(1)[0], 1000);
}

TEST_F(ZaudioTest, CancelRuleDropsSlideNotifications)
{
    const uint32_t sample = load(constant_wav(RATE, 1000));
    const std::vector<std::pair<const char *, std::function<void(uint32_t)>>> cancels = {
        {"set_volume", [](uint32_t h) { zaudio_channel_set_volume(h, 0.5f); }},
        {"slide", [](uint32_t h) { zaudio_channel_slide_volume(h, 0.5f, 1000); }},
        {"rewind", [](uint32_t h) { zaudio_channel_rewind(h); }},
        {"stop", [](uint32_t h) { zaudio_channel_stop(h); }},
    };
    for (const auto &[name, cancel] : cancels) {
        // The slide lasts 441 frames. After 100 the cancelling call meets it under way; after 441
        // it is over and its notification waits in the queue, from which it has to be withdrawn.
        for (bool completed : {false, true}) {
            fired.clear();
            const uint32_t ch = playing(sample);
            zaudio_channel_slide_volume(ch, 0.0f, 10);
            zaudio_channel_set_sync(ch, ZAUDIO_SYNC_SLIDE, record, nullptr);
            render(completed ? 441 : 100);  // completed: the notification waits in the queue
            cancel(ch);
            // Long enough for the old slide to finish if it were still running, but far short of
            // the 44100 frames of the new slide that one of the cancelling calls starts, so no
            // other notification can be due.
            render(1000);
            zaudio_dispatch_syncs();
            EXPECT_TRUE(fired.empty()) << name << (completed ? " after completion" : " during the slide");
            // A cancelled slide must not have gone on to 0. After a completed one the level may
            // rightly be 0, so that case is left out, as are channels that no longer exist.
            if (zaudio_channel_is_active(ch) != ZAUDIO_STOPPED && !completed) {
                EXPECT_NE(zaudio_channel_get_volume(ch), 0.0f) << name;
            }
            // The result is ignored because the handle is already dead where the cancelling call
            // was the stop.
            zaudio_channel_stop(ch);
        }
    }
}

TEST_F(ZaudioTest, EndFiresOnceAndNeverWhenLooping)
{
    const std::vector<uint32_t> s = streams({constant_wav(500, 7), constant_wav(500, 9), constant_wav(500, 11)});
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    for (uint32_t h : s) {
        ASSERT_TRUE(zaudio_mixer_add(mixer, h));
        ASSERT_NE(zaudio_channel_set_sync(h, ZAUDIO_SYNC_END, record, nullptr), 0u);
    }
    // This is the second registration on the same stream. Removing it must leave the first in
    // place, so s[2] still reports its end exactly once.
    const uint32_t removed = zaudio_channel_set_sync(s[2], ZAUDIO_SYNC_END, record, nullptr);
    ASSERT_TRUE(zaudio_channel_remove_sync(s[2], removed));
    ASSERT_TRUE(zaudio_channel_set_loop(s[1], 1));
    EXPECT_FALSE(zaudio_mixer_add(mixer, s[0]));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_ALREADY);

    // Nothing ends while the mixer is paused.
    render(2000);
    zaudio_dispatch_syncs();
    EXPECT_TRUE(fired.empty());
    ASSERT_TRUE(zaudio_channel_play(mixer));
    render(2000);
    zaudio_dispatch_syncs();
    // Two notifications, one each from the streams that end. The looping one passes its end
    // several times in 2000 frames and reports nothing.
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].channel, s[0]);
    EXPECT_EQ(fired[1].channel, s[2]);
    EXPECT_EQ(zaudio_channel_is_active(s[1]), ZAUDIO_PLAYING);
    // Only the looping stream is left. If the other two still sounded, the sum would be 7 + 9 + 11
    // = 27.
    EXPECT_EQ(render(1)[0], 9);

    // One-time: a rewound stream that ends again says nothing, and the
    // fired registration cannot be removed any more.
    ASSERT_TRUE(zaudio_channel_rewind(s[0]));
    render(2000);
    zaudio_dispatch_syncs();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(zaudio_channel_remove_sync(s[0], fired[0].sync));

    // A notification removed before its proc ran is withdrawn.
    const uint32_t late = zaudio_channel_set_sync(s[0], ZAUDIO_SYNC_END, record, nullptr);
    ASSERT_TRUE(zaudio_channel_rewind(s[0]));
    // The stream ends in this render, so the notification is already queued when its registration
    // is removed. The removal has to reach into the queue as well.
    render(2000);
    ASSERT_TRUE(zaudio_channel_remove_sync(s[0], late));
    zaudio_dispatch_syncs();
    EXPECT_EQ(fired.size(), 2u);
    ASSERT_TRUE(zaudio_mixer_remove(s[0]));
    EXPECT_FALSE(zaudio_mixer_remove(s[0]));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_NOTAVAIL);
}

TEST_F(ZaudioTest, StreamsInOneMixerStaySampleLocked)
{
    // A signal at another rate (so the resampler runs) and its exact negation.
    Samples signal(30000), negated(30000);
    for (size_t i = 0; i < signal.size(); i++) {
        // Spreads the values irregularly over -10000 to 10000, for example -2081 at i = 1. The
        // negation therefore fits in 16 bits, and neighbouring frames differ, so a shift by a
        // single frame would not cancel out.
        signal[i] = static_cast<int16_t>(((i * 7919) % 20001) - 10000);
        negated[i] = static_cast<int16_t>(-signal[i]);
    }
    soundtest::WavOptions opt;
    opt.rate = 32000;
    const std::vector<uint32_t> s = streams({soundtest::wav(signal, opt), soundtest::wav(negated, opt)});
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    // A signal and its negation add up to zero only while both streams stand on the same frame, so
    // silence is the proof that they are locked.
    auto all_silent = [](const std::vector<int16_t> &out) {
        for (int16_t v : out) {
            if (v != 0) return false;
        }
        return true;
    };
    ASSERT_TRUE(zaudio_mixer_add(mixer, s[0]));
    // Had the first stream moved during these 500 frames, it would be ahead of the one added next
    // and the mix would not be silent.
    render(500);  // a paused mixer holds its sources where they are
    ASSERT_TRUE(zaudio_mixer_add(mixer, s[1]));
    ASSERT_TRUE(zaudio_channel_play(mixer));
    EXPECT_TRUE(all_silent(render(3000)));
    ASSERT_TRUE(zaudio_channel_pause(mixer));
    EXPECT_EQ(zaudio_channel_is_active(s[0]), ZAUDIO_PAUSED);
    // The two rewinds are 700 frames apart, yet both streams have to start from the beginning
    // together, since the paused mixer moves neither.
    ASSERT_TRUE(zaudio_channel_rewind(s[1]));
    render(700);
    ASSERT_TRUE(zaudio_channel_rewind(s[0]));
    ASSERT_TRUE(zaudio_channel_play(mixer));
    EXPECT_TRUE(all_silent(render(5000)));
    ASSERT_TRUE(zaudio_channel_set_volume(mixer, 0.5f));
    EXPECT_TRUE(all_silent(render(1000)));
    ASSERT_TRUE(zaudio_mixer_remove(s[1]));
    EXPECT_FALSE(all_silent(render(1000)));  // the signal itself is not silence
}

// The float mix goes to 16 bits rounded to the nearest, ties to even, and
// clamped to the 16-bit range.
TEST_F(ZaudioTest, MixRoundsTiesToEvenAndClamps)
{
    // 3 * 0.5 = 1.5 and 5 * 0.5 = 2.5 both go to 2, where rounding halves up would give 3 for the
    // second. Two copies of 30000 add up to 60000 and are clamped to 32767, which shows that the
    // limit applies to the sum.
    struct Case {
        int value;
        float level;
        int copies;
        int expected;
    };
    const Case cases[] = {
        {3, 0.5f, 1, 2},        {5, 0.5f, 1, 2},       {-3, 0.5f, 1, -2},     {-5, 0.5f, 1, -2},
        {7, 0.25f, 1, 2},       {-7, 0.25f, 1, -2},    {1, 0.4f, 1, 0},       {30000, 1.0f, 2, 32767},
        {-30000, 1.0f, 2, -32768}, {32767, 1.0f, 1, 32767}, {-32768, 1.0f, 1, -32768},
    };
    for (const Case &c : cases) {
        const uint32_t sample = load(constant_wav(100, c.value, RATE));
        std::vector<uint32_t> chans;
        for (int k = 0; k < c.copies; k++) {
            chans.push_back(playing(sample));
            ASSERT_TRUE(zaudio_channel_set_volume(chans.back(), c.level));
        }
        const std::vector<int16_t> out = render(1);
        EXPECT_EQ(out[0], c.expected) << c.value << " x " << c.level << " x " << c.copies;
        EXPECT_EQ(out[1], c.expected) << c.value << " x " << c.level << " x " << c.copies;
        // Channels left playing would be added to the mix of the next case.
        for (uint32_t ch : chans) {
            zaudio_channel_stop(ch);
        }
    }
}

// A channel at level 1 gives the frames that the engine's decoder, set to
// the mixing rate, gives when asked for them block by block: 64-frame
// blocks from the start of each render, the channel gone after the first
// block it has nothing for.  Irregular render lengths and loop switches
// between renders show any reading ahead or conversion that parts from it.
TEST_F(ZaudioTest, ChannelsGiveTheEngineDecodersFramesBlockByBlock)
{
    struct Case {
        const char *name;
        bool ogg;
        int rate, channels, frames;
        bool loop;
        // Has to be one of the running totals of the lengths below (1000, 1037, 3085, 3086, 3150
        // and so on). The flag flips between two renders, and a value in between would not match,
        // so the case would pass without testing the switch.
        int switch_at;  // frames rendered before the loop flag flips; -1 never
    };
    const Case cases[] = {
        {"usual rate, ends inside a block", false, RATE, 1, 3000, false, -1},
        {"usual rate stereo, ends on a block edge", false, RATE, 2, 2048, false, -1},
        {"usual rate, looping", false, RATE, 1, 700, true, -1},
        {"usual rate, loop set after its end was read", false, RATE, 1, 1000, false, 1000},
        {"usual rate, loop set just before its end", false, RATE, 1, 1010, false, 1000},
        {"ogg, usual rate, loop shorter than a render", true, RATE, 1, 300, true, -1},
        {"usual rate, one frame", false, RATE, 1, 1, false, -1},
        {"half the usual rate, looping", false, 22050, 1, 1500, true, -1},
        {"half the usual rate stereo, loop cleared", false, 22050, 2, 1200, true, 3085},
        {"raised rate, ends", false, 32000, 2, 2500, false, -1},
        {"raised rate, one frame", false, 8000, 1, 1, false, -1},
        {"lowered rate", false, 48000, 1, 2000, false, -1},
        {"lowered by more than two", false, 96000, 2, 3000, true, 3150},
        {"ogg, usual rate", true, RATE, 2, 5000, false, -1},
        {"ogg, half the usual rate, looping", true, 22050, 1, 3000, true, -1},
    };
    const int lengths[] = {1000, 37, 2048, 1, 64, 700, 1500, 129, 3000};
    // The usual mixing rate and another one, which is not a constant to divide by.
    for (const int mix : {RATE, 48000}) {
        // The fixture has already started the library, and a second init is refused while it runs,
        // so it is freed before the rate is changed.
        ASSERT_TRUE(zaudio_free());
        ASSERT_TRUE(zaudio_init(0, mix));
        for (const Case &c : cases) {
            std::string bytes;
            // Gives -32767 to 32767, with different values for the two channels: frame 0 is -32767
            // on the left and 6427 on the right. Swapped or merged channels therefore show up.
            auto value = [](long i, int ch) { return static_cast<int>(((i * 7919 + ch * 104729) % 65535) - 32767); };
            if (c.ogg) {
                soundtest::OggOptions opt;
                opt.rate = c.rate;
                opt.channels = c.channels;
                bytes = soundtest::ogg(c.frames, opt, [&](long i, int ch) { return 0.9f * static_cast<float>(value(i, ch)) / 32768.0f; });
            } else {
                Samples pcm(static_cast<size_t>(c.frames * c.channels));
                for (int i = 0; i < c.frames; i++) {
                    for (int ch = 0; ch < c.channels; ch++) {
                        pcm[static_cast<size_t>(i * c.channels + ch)] = static_cast<int16_t>(value(i, ch));
                    }
                }
                soundtest::WavOptions opt;
                opt.rate = c.rate;
                opt.channels = c.channels;
                bytes = soundtest::wav(pcm, opt);
            }
            const uint32_t ch = playing(load(bytes));
            ASSERT_TRUE(zaudio_channel_set_loop(ch, c.loop)) << c.name;
            SoundDecodeHandle *ref = sound_decode_open(sound_detect_format(bytes.data(), static_cast<int>(bytes.size())),
                                                       bytes.data(), static_cast<int>(bytes.size()), c.loop, 1);
            ASSERT_NE(ref, nullptr) << c.name;
            // The reference converts to the mixing rate itself, so its output can be compared with
            // the render sample by sample.
            sound_decode_set_output_freq(ref, mix);
            bool ref_playing = true;
            int rendered = 0;
            for (int len : lengths) {
                // Both sides change their loop flag at the same frame. What the library has read
                // ahead by then must not make it differ from the reference.
                if (rendered == c.switch_at) {
                    ASSERT_TRUE(zaudio_channel_set_loop(ch, !c.loop)) << c.name;
                    sound_decode_enable_loop(ref, !c.loop);
                }
                // Starts as silence, which is what has to be rendered once the reference has run
                // out.
                std::vector<int16_t> expected(static_cast<size_t>(len) * 2, 0);
                // Blocks are counted from the start of each render: 1000 frames are 15 blocks of
                // 64 and one of 40, and the next render begins a new block.
                for (int start = 0; start < len && ref_playing; start += 64) {
                    const int n = std::min(64, len - start);
                    // Room for 64 stereo frames, the largest block asked for.
                    int16_t pcm[128];
                    // Zero means the sound has ended. That block is left silent, and the reference
                    // is not asked again in this or later renders.
                    ref_playing = sound_decode_get_pcm(ref, pcm, n) != 0;
                    for (int i = 0; i < n && ref_playing; i++) {
                        const int k = 2 * (start + i);
                        // A stereo reference gives two samples per frame. A mono one gives a
                        // single sample, which belongs on both sides.
                        expected[static_cast<size_t>(k)] = pcm[c.channels == 2 ? 2 * i : i];
                        expected[static_cast<size_t>(k + 1)] = pcm[c.channels == 2 ? 2 * i + 1 : i];
                    }
                }
                ASSERT_EQ(render(len), expected) << c.name << " at " << mix << ", after " << rendered << " frames";
                rendered += len;
            }
            sound_decode_close(ref);
            // The channel must still exist exactly when the reference still had data for its last
            // block.
            EXPECT_EQ(zaudio_channel_is_active(ch) != ZAUDIO_STOPPED, ref_playing) << c.name;
            zaudio_channel_stop(ch);
        }
    }
}

TEST_F(ZaudioTest, GlobalVolumesAndLifecycle)
{
    const std::vector<uint32_t> s = streams({constant_wav(RATE, 10000)});
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    ASSERT_TRUE(zaudio_mixer_add(mixer, s[0]));
    ASSERT_TRUE(zaudio_channel_play(mixer));
    ASSERT_TRUE(zaudio_set_stream_volume(7500));
    const uint32_t ch = playing(load(constant_wav(RATE, 1000)));
    ASSERT_TRUE(zaudio_set_sample_volume(5000));
    // The stream gives 10000 * 0.75 = 7500 and the sample 1000 * 0.5 = 500. Each global volume
    // must act on its own kind alone.
    EXPECT_NEAR(render(1)[0], 7500 + 500, 1);
    // One above the full scale of 10000.
    EXPECT_FALSE(zaudio_set_stream_volume(10001));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_ILLPARAM);
    EXPECT_FALSE(zaudio_channel_play(s[0]));  // a decoding stream plays only through a mixer
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_DECODE);
    EXPECT_FALSE(zaudio_init(0, RATE));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_ALREADY);

    // After a restart every old handle is gone.
    ASSERT_TRUE(zaudio_free());
    EXPECT_FALSE(zaudio_channel_play(ch));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_INIT);
    ASSERT_TRUE(zaudio_init(0, RATE));
    // The same handle now fails as unknown, where it failed for want of a running library before.
    // A restart must not hand its slot to a new channel that the old handle would match.
    EXPECT_FALSE(zaudio_channel_play(ch));
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_HANDLE);
    EXPECT_EQ(render(10)[0], 0);
}

}  // namespace

}  // namespace zaudio_test
