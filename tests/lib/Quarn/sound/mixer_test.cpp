// The software mixer: volume and pan arithmetic, clipping, fades, and the
// flange filter.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/thread.h>

#include "sound/filter.h"
#include "sound/mixer.h"

namespace mixer_test {

namespace {

using Samples = std::vector<int16_t>;

// A source that repeats one value (or one stereo pair) and counts its calls.
struct Constant {
    int16_t left = 0, right = 0;
    int stereo = 0;
    // Counts only the calls that delivered samples; a refused call leaves it as it is. The tests
    // use it to see how often the mixer read the source.
    int calls = 0;
    int fail_after = -1;  // answer false from this call on
};

int constant_source(void *handle, int16_t *pcm, int pcm_len)
{
    auto *c = static_cast<Constant *>(handle);
    // With fail_after = 2 the first two calls succeed and the third answers false. The default of
    // -1 switches this off.
    if (c->fail_after >= 0 && c->calls >= c->fail_after) {
        return 0;
    }
    c->calls++;
    // pcm_len counts frames, so a stereo source writes twice as many values.
    for (int i = 0; i < pcm_len; i++) {
        if (c->stereo) {
            pcm[2 * i] = c->left;
            pcm[2 * i + 1] = c->right;
        } else {
            pcm[i] = c->left;
        }
    }
    return 1;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sound_mixer_init(4, 44100));
    }
    void TearDown() override
    {
        sound_mixer_cleanup();
        thread_cleanup();
    }

    // Starting comes last, since a channel without a source cannot be started. The mixer works
    // with the Constant through its pointer, so the object must live as long as the channel may
    // read it, and changes to it are heard in the next block.
    void play(int channel, Constant *c, float volume = 1, float pan = 0)
    {
        ASSERT_TRUE(sound_mixer_setdata(channel, constant_source, c, c->stereo));
        sound_mixer_setvol(channel, volume);
        sound_mixer_setpan(channel, pan);
        sound_mixer_start(channel);
    }

    // The first left/right pair of a mixed block.
    std::pair<int, int> mix_one(int samples = 16)
    {
        // Filled with 777 so that silence has to be written by the mixer. The whole block is mixed
        // even though only its first pair is returned, so sources and fades move on.
        Samples out(static_cast<size_t>(samples) * 2, 777);
        sound_mixer_get_pcm(out.data(), samples);
        return {out[0], out[1]};
    }

    SoundMixerChannelState state(int channel)
    {
        SoundMixerChannelState s{};
        EXPECT_TRUE(sound_mixer_get_state(channel, &s));
        return s;
    }
};

TEST_F(MixerTest, InitRulesAndDefaults)
{
    // A second init while the mixer runs is refused and must leave the four channels usable, as
    // the end of this test shows.
    EXPECT_FALSE(sound_mixer_init(4, 44100));
    EXPECT_FALSE(sound_mixer_init(0, 44100));
    const SoundMixerChannelState s = state(1);
    EXPECT_FALSE(s.has_source);
    EXPECT_FALSE(s.playing);
    // Volumes are fixed point with 24 fraction bits, so 1 << 24 is full level. The mono pan runs
    // from 0 to 256 with 128 in the middle, and the two stereo factors are in 256ths.
    EXPECT_EQ(s.volume, 1 << 24);
    EXPECT_EQ(s.pan, 128);
    EXPECT_EQ(s.stereo_pan_l, 256);
    EXPECT_EQ(s.stereo_pan_r, 256);
    EXPECT_FLOAT_EQ(sound_mixer_get_base_volume(), 1.0f);
    // Channel numbers outside 1 ... 4 are ignored.
    Constant c;
    EXPECT_FALSE(sound_mixer_setdata(0, constant_source, &c, 0));
    EXPECT_FALSE(sound_mixer_setdata(5, constant_source, &c, 0));
    EXPECT_FALSE(sound_mixer_status(5));
    EXPECT_FALSE(sound_mixer_setdata(1, nullptr, &c, 0));
    // The running mixer survived the refused second init.
    play(1, &c);
    EXPECT_TRUE(sound_mixer_status(1));
    // Channel 1 is in use by now, so its source cannot be replaced.
    EXPECT_FALSE(sound_mixer_setdata(1, constant_source, &c, 0));
}

TEST(MixerUninitialisedTest, FillsSilence)
{
    // Four frames are eight values. They start as 5, so the zeros must have been written although
    // no mixer exists.
    Samples out(8, 5);
    sound_mixer_get_pcm(out.data(), 4);
    EXPECT_EQ(out, Samples(8, 0));
    EXPECT_FALSE(sound_mixer_init(1, 0));
}

struct PanCase {
    const char *name;
    int stereo;
    float pan;
    int left, right;  // output for a source of 1000 (mono) or 1000 / -2000
};

class MixerPanTest : public MixerTest, public ::testing::WithParamInterface<PanCase> {};

// A mono source has full level on both sides at the centre, and panning moves level from one side
// to the other, up to double: 0.5 and 1.5 times 1000 at pan 0.5. A stereo source only has its far
// side lowered and is never raised: 1000 × 85 / 256 = 332.03, which comes out as 332.
TEST_P(MixerPanTest, Levels)
{
    Constant c{1000, -2000, GetParam().stereo};
    play(1, &c, 1, GetParam().pan);
    EXPECT_EQ(mix_one(), std::make_pair(GetParam().left, GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(
    Pans, MixerPanTest,
    ::testing::Values(
        PanCase{"MonoCentre", 0, 0, 1000, 1000},
        PanCase{"MonoLeft", 0, -1, 2000, 0},
        PanCase{"MonoRight", 0, 1, 0, 2000},
        PanCase{"MonoBeyondLeft", 0, -5, 2000, 0},
        // pan 0.5: 192 of 256 to the right.
        PanCase{"MonoHalfRight", 0, 0.5f, 500, 1500},
        PanCase{"StereoCentre", 1, 0, 1000, -2000},
        PanCase{"StereoLeft", 1, -1, 1000, 0},
        PanCase{"StereoRight", 1, 1, 0, -2000},
        // pan 0.5: the left side is attenuated to 0.5 / 1.5 (85 / 256).
        PanCase{"StereoHalfRight", 1, 0.5f, 332, -2000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MixerTest, PanFactors)
{
    Constant c;
    // The pan becomes 128 - 0.5 × 128 = 64. The right stereo factor is 0.5 / 1.5 × 256 = 85.3,
    // stored as 85, while 153.6 below becomes 154, so the factors are rounded to the nearest
    // number.
    play(1, &c, 1, -0.5f);
    SoundMixerChannelState s = state(1);
    EXPECT_EQ(s.pan, 64);
    EXPECT_EQ(s.stereo_pan_l, 256);
    EXPECT_EQ(s.stereo_pan_r, 85);
    sound_mixer_setpan(1, 0.25f);
    s = state(1);
    EXPECT_EQ(s.pan, 160);
    EXPECT_EQ(s.stereo_pan_l, 154);  // 0.75 / 1.25 × 256 = 153.6
    EXPECT_EQ(s.stereo_pan_r, 256);
}

TEST_F(MixerTest, VolumeScalesAndClips)
{
    Constant a{20000}, b{20000};
    play(1, &a);
    play(2, &b);
    // The sum is 40,000, so it is held at the largest 16-bit value instead of wrapping to a
    // negative one.
    EXPECT_EQ(mix_one(), std::make_pair(32767, 32767));
    Constant neg{-30000};
    play(3, &neg);
    // Channels 1 and 2 are silenced but still play, so that channel 3 alone sets the result:
    // -30000 × 2 = -60000 clips, and a quarter gives -7500.
    sound_mixer_setvol(1, 0);
    sound_mixer_setvol(2, 0);
    sound_mixer_setvol(3, 2);
    EXPECT_EQ(mix_one(), std::make_pair(-32768, -32768));
    sound_mixer_setvol(3, 0.25f);
    EXPECT_EQ(mix_one(), std::make_pair(-7500, -7500));
}

TEST_F(MixerTest, VolumeLimits)
{
    Constant c;
    play(1, &c);
    sound_mixer_setvol(1, -3);
    EXPECT_EQ(state(1).volume, 0);
    sound_mixer_setvol(1, 500);
    // 127 is the largest whole volume that fits a signed 32-bit number with 24 fraction bits; 128
    // << 24 would be 2^31.
    EXPECT_EQ(state(1).volume, 127 << 24);
    sound_mixer_setvol(1, 0.5f);
    EXPECT_EQ(state(1).volume, 1 << 23);
}

TEST_F(MixerTest, BaseVolumeLimitsAndScales)
{
    // The base volume is held within 0 ... 15 and multiplies every channel on top of its own
    // volume.
    sound_mixer_set_base_volume(20);
    EXPECT_FLOAT_EQ(sound_mixer_get_base_volume(), 15.0f);
    sound_mixer_set_base_volume(-1);
    EXPECT_FLOAT_EQ(sound_mixer_get_base_volume(), 0.0f);
    Constant c{1000};
    play(1, &c);
    EXPECT_EQ(mix_one(), std::make_pair(0, 0));
    sound_mixer_set_base_volume(3);
    EXPECT_EQ(mix_one(), std::make_pair(3000, 3000));
}

TEST_F(MixerTest, LoudestGainSaturatesInsteadOfWrapping)
{
    // 127 × 15 is far beyond the 32-bit gain: it is held just below 128, so
    // a sample of 100 comes out as 12,800 with its own sign on each side.
    sound_mixer_set_base_volume(15);
    Constant mono{100};
    play(1, &mono, 127);
    EXPECT_EQ(mix_one(), std::make_pair(12800, 12800));
    // Silences the mono channel, which goes on playing, so the next result comes from the stereo
    // source alone.
    sound_mixer_setvol(1, 0);
    Constant stereo{-100, 100, 1};
    play(2, &stereo, 127);
    EXPECT_EQ(mix_one(), std::make_pair(-12800, 12800));
    // Louder samples clip at full scale.
    stereo.left = 1000;
    // The source is changed while it plays. At a gain of nearly 128 a value of 1000 would reach
    // about 128,000, so both sides clip, each at its own end.
    stereo.right = -1000;
    EXPECT_EQ(mix_one(), std::make_pair(32767, -32768));
    // Below the limit nothing is held: 127 × 200.
    sound_mixer_setvol(2, 0);
    sound_mixer_set_base_volume(1);
    Constant small{200};
    play(3, &small, 127);
    EXPECT_EQ(mix_one(), std::make_pair(25400, 25400));
}

TEST(MixerManyChannelsTest, SumOfManyLoudChannelsClips)
{
    ASSERT_TRUE(thread_init());
    // Needs far more channels than the fixture sets up, so this test starts and cleans up the
    // mixer itself. Without limits each channel would add 32767 × 127 × 15 × 2, about 125 million,
    // and 300 of them would go far beyond 32 bits.
    ASSERT_TRUE(sound_mixer_init(300, 48000));
    sound_mixer_set_base_volume(15);
    Constant c{32767};
    for (int i = 1; i <= 300; i++) {
        ASSERT_TRUE(sound_mixer_setdata(i, constant_source, &c, 0));
        sound_mixer_setvol(i, 127);
        // Panned fully left, so the right side must stay exactly zero while the left one clips.
        sound_mixer_setpan(i, -1);
        sound_mixer_start(i);
    }
    Samples out(8);
    sound_mixer_get_pcm(out.data(), 4);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 0);
    sound_mixer_cleanup();
    thread_cleanup();
}

TEST_F(MixerTest, FadeWithCutStopsAfterAbout44Blocks)
{
    Constant c{1000};
    play(1, &c);
    // The exact step is 16,777,216 / 44,100 = 380.4, cut to 380. A block of 1,024 samples moves
    // the volume by 389,120, and this happens before the block is mixed.
    sound_mixer_setfade(1, 0, 1.0f, 1);
    // -1/44,100 per sample: -380 in 8.24.
    EXPECT_EQ(state(1).fade_rate, -380);
    EXPECT_EQ(state(1).fade_target, 0);
    Samples out(2048);
    int blocks = 0;
    // The limit of 100 blocks keeps a fade that never ends from hanging the test.
    while (sound_mixer_status(1) && blocks < 100) {
        sound_mixer_get_pcm(out.data(), 1024);
        blocks++;
    }
    // 43 blocks bring the volume to 45,056; the 44th ends the fade and stops
    // the channel without reading it.
    EXPECT_EQ(blocks, 44);
    EXPECT_EQ(c.calls, 43);
    EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, FadeWithoutCutKeepsReading)
{
    Constant c{1000};
    play(1, &c);
    // 0.1 s is 4,410 samples, so the fade is over in the fifth block. Without the cut flag the
    // channel goes on playing at volume 0, and its source is read in all ten blocks.
    sound_mixer_setfade(1, 0, 0.1f, 0);
    Samples out(2048);
    for (int i = 0; i < 10; i++) {
        sound_mixer_get_pcm(out.data(), 1024);
    }
    EXPECT_TRUE(sound_mixer_status(1));
    EXPECT_EQ(c.calls, 10);
    EXPECT_EQ(state(1).volume, 0);
    EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, FadeUpMovesOncePerBlock)
{
    Constant c{1000};
    play(1, &c, 0);
    // From 0 to 1 over 2,048 samples: 8,192 per sample.
    sound_mixer_setfade(1, 1, 2048.0f / 44100, 0);
    EXPECT_EQ(state(1).fade_rate, 8192);
    // The first block is already at half volume: the step of 1,024 × 8,192 = 2^23 comes before
    // mixing, and its first sample already has the new level. The second block reaches the target,
    // which clears the rate.
    EXPECT_EQ(mix_one(1024), std::make_pair(500, 500));
    EXPECT_EQ(mix_one(1024), std::make_pair(1000, 1000));
    EXPECT_EQ(state(1).fade_rate, 0);
}

TEST_F(MixerTest, SetvolAndZeroLengthCancelAFade)
{
    Constant c{1000};
    play(1, &c);
    sound_mixer_setfade(1, 0, 1.0f, 1);
    // Setting a volume by hand ends a running fade and also drops its cut flag, so the channel
    // will not be stopped later.
    sound_mixer_setvol(1, 0.5f);
    EXPECT_EQ(state(1).fade_rate, 0);
    EXPECT_EQ(state(1).fade_cut, 0);
    sound_mixer_setfade(1, 0, 1.0f, 1);
    // A negative length changes nothing at all. The earlier fade keeps its cut flag, although this
    // call passed 0 for it.
    sound_mixer_setfade(1, 0, -1.0f, 0);  // refused
    EXPECT_EQ(state(1).fade_cut, 1);
    // A length of zero cancels the fade and does not jump to the target: the volume stays at 0.5.
    sound_mixer_setfade(1, 0, 0, 0);
    EXPECT_EQ(state(1).fade_rate, 0);
    EXPECT_EQ(state(1).fade_cut, 0);
    EXPECT_EQ(state(1).volume, 1 << 23);
    // A very short fade jumps in one block.
    sound_mixer_setfade(1, 2, 0.00001f, 0);
    // The length is less than half a sample, so the whole distance from 0.5 to 2 becomes the step
    // per sample: 1.5 in 8.24 is 3 << 23.
    EXPECT_EQ(state(1).fade_rate, 3 << 23);
}

TEST_F(MixerTest, SourceEndStopsOnlyItsChannel)
{
    Constant a{100}, b{10};
    // The third read of this source fails. The mixer then stops channel 1 within that block and
    // still mixes channel 2, so the sum falls from 110 to 10.
    a.fail_after = 2;
    play(1, &a);
    play(2, &b);
    EXPECT_EQ(mix_one(), std::make_pair(110, 110));
    EXPECT_EQ(mix_one(), std::make_pair(110, 110));
    EXPECT_EQ(mix_one(), std::make_pair(10, 10));
    EXPECT_FALSE(sound_mixer_status(1));
    EXPECT_TRUE(sound_mixer_status(2));
}

TEST_F(MixerTest, StopStartAndReset)
{
    Constant c{100};
    play(1, &c);
    // Stopping keeps the source, so a plain start is enough to go on. A reset below removes it as
    // well.
    sound_mixer_stop(1);
    EXPECT_EQ(mix_one(), std::make_pair(0, 0));
    sound_mixer_start(1);
    EXPECT_EQ(mix_one(), std::make_pair(100, 100));
    sound_mixer_setfade(1, 0.5f, 1, 1);
    sound_mixer_reset(1);
    const SoundMixerChannelState s = state(1);
    EXPECT_FALSE(s.has_source);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.volume, 1 << 24);
    EXPECT_EQ(s.fade_rate, 0);
    EXPECT_EQ(s.fade_cut, 0);
    EXPECT_EQ(s.fade_target, 1 << 23);  // left as it was
    // A channel without a source cannot be started.
    sound_mixer_start(1);
    EXPECT_FALSE(sound_mixer_status(1));
    EXPECT_EQ(mix_one(), std::make_pair(0, 0));
}

TEST_F(MixerTest, MixesLongRequestsInBlocks)
{
    Constant c{100};
    play(1, &c);
    Samples out(2 * 2500);
    sound_mixer_get_pcm(out.data(), 2500);
    // 2,500 samples are mixed as 1,024 + 1,024 + 452, with one read of the source for each block.
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(out[2 * 2499 + 1], 100);
}

/*------------------------------- Flanger --------------------------------*/

TEST(FlangeTest, OpenComputesItsTables)
{
    // The last two arguments are the sweep period and the largest delay, both in seconds. 1 s is
    // 44,100 steps, and 0.002 s is 88.2 samples, kept with 16 fraction bits; the buffer length of
    // 128 is the next power of two above that.
    SoundFilterHandle *f = sound_filter_open_flange(1, 44100, 1.0f, 0.002f);
    ASSERT_NE(f, nullptr);
    auto *p = static_cast<SoundFilterPrivate *>(f->private_);
    EXPECT_EQ(p->period, 44100u);
    EXPECT_EQ(p->depth, 5780276u);
    EXPECT_EQ(p->buflen, 128u);
    // Table entries lie 256 steps apart, and the sweep starts without delay.
    EXPECT_EQ(p->delay_lut[0], 0u);
    // Half-way through the sweep (entry 86 is step 22,016 of 44,100) the
    // delay is close to the full depth.
    EXPECT_NEAR(static_cast<double>(p->delay_lut[86]), 5780276.0, 5780276.0 * 1e-4);
    // Entry 172 (step 44,032) is 68 steps before the sweep's end, entry 173
    // lies 188 steps past it: depth × sin²(π × steps / 44,100).
    EXPECT_NEAR(static_cast<double>(p->delay_lut[172]), 136.0, 2.0);
    EXPECT_NEAR(static_cast<double>(p->delay_lut[173]), 1037.0, 2.0);
    EXPECT_EQ(f->freq, 44100u);
    sound_filter_close(f);
}

TEST(FlangeTest, OpenRefusals)
{
    // A zero rate, a zero period and a negative delay are refused. A delay of zero is valid, as
    // the next test shows.
    EXPECT_EQ(sound_filter_open_flange(0, 0, 1, 0.001f), nullptr);
    EXPECT_EQ(sound_filter_open_flange(0, 44100, 0, 0.001f), nullptr);
    EXPECT_EQ(sound_filter_open_flange(0, 44100, 1, -0.001f), nullptr);
    // A delay of 65,536 samples or more does not fit.
    EXPECT_EQ(sound_filter_open_flange(0, 44100, 1, 1.5f), nullptr);
    // A period of a million seconds would be 4.41 × 10^10 steps, more than a 32-bit phase can
    // count.
    EXPECT_EQ(sound_filter_open_flange(0, 44100, 1e6f, 0.001f), nullptr);
    // A sweep shorter than one sample.
    EXPECT_EQ(sound_filter_open_flange(0, 44100, 1e-6f, 0.0f), nullptr);
    // A null filter is an ordinary failure here, and closing one does nothing.
    EXPECT_FALSE(sound_filter_filter(nullptr, nullptr, 0));
    sound_filter_close(nullptr);
}

TEST(FlangeTest, ZeroDepthPassesTheInputThrough)
{
    SoundFilterHandle *f = sound_filter_open_flange(1, 8000, 0.5f, 0);
    ASSERT_NE(f, nullptr);
    // Holds both 16-bit extremes. With no delay the dry and the delayed part are the same sample,
    // and 9/16 + 7/16 is one, so even these must come back unchanged.
    Samples pcm{100, -100, 32767, -32768, 5, 0, 9, 0};
    const Samples in = pcm;
    EXPECT_TRUE(sound_filter_filter(f, pcm.data(), 4));
    EXPECT_EQ(pcm, in);
    sound_filter_close(f);
}

TEST(FlangeTest, ImpulseComesBackAfterTheDelay)
{
    // 51,200 Hz and a 1 s sweep: step 25,600 is table entry 100, where the
    // delay is the full depth of 3 samples.
    SoundFilterHandle *f = sound_filter_open_flange(0, 51200, 1.0f, 3.0f / 51200);
    ASSERT_NE(f, nullptr);
    auto *p = static_cast<SoundFilterPrivate *>(f->private_);
    EXPECT_NEAR(static_cast<double>(p->depth), 3 * 65536.0, 1.0);
    // Moves the sweep to its middle by hand, where the delay is longest and hardly changes over
    // the next eight samples.
    p->phase = 25600;
    Samples pcm(8, 0);
    pcm[0] = 16000;
    EXPECT_TRUE(sound_filter_filter(f, pcm.data(), 8));
    EXPECT_EQ(pcm[0], 9000);  // 9/16 of the dry sample
    EXPECT_EQ(pcm[1], 0);
    EXPECT_EQ(pcm[2], 0);
    // The delay is a fraction and only very nearly 3 samples, so a trace of the impulse may fall
    // on a neighbour. Hence the tolerance of 1.
    EXPECT_NEAR(pcm[3], 7000, 1);  // 7/16 of it, three samples later
    EXPECT_NEAR(pcm[4], 0, 1);
    EXPECT_EQ(p->phase, 25608u);
    sound_filter_close(f);
}

TEST(FlangeTest, StereoChannelsStayApartAndPhaseWraps)
{
    // At 1,000 Hz the period of 0.004 s is only four steps, so five frames pass the end of the
    // sweep and leave the phase at 1. The longest delay is one sample.
    SoundFilterHandle *f = sound_filter_open_flange(1, 1000, 0.004f, 0.001f);
    ASSERT_NE(f, nullptr);
    auto *p = static_cast<SoundFilterPrivate *>(f->private_);
    EXPECT_EQ(p->period, 4u);
    Samples pcm{1600, -1600, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(sound_filter_filter(f, pcm.data(), 5));
    // Mirror-image inputs give mirror-image outputs.
    for (int i = 0; i < 5; i++) {
        // If one channel leaked into the other, the two sides would no longer be opposites. The
        // tolerance allows for rounding that differs by sign.
        EXPECT_NEAR(pcm[2 * i], -pcm[2 * i + 1], 1) << i;
    }
    EXPECT_EQ(p->phase, 1u);
    sound_filter_close(f);
}

}  // namespace

}  // namespace mixer_test
