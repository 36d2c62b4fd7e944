// RIFF WAVE decoding: header checks, data sizes, and loops.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/decode.h"
#include "sound_testdata.h"

namespace decode_wav_test {

namespace {

using soundtest::Samples;
using soundtest::WavOptions;

// Opens WAVE images built in memory and checks which headers are refused, how much data is read
// and where loops jump. Sample values count up from 1, so an expected list shows which frame each
// sample came from. Reads go straight to the format decoder's get_pcm, except in the position
// test, which needs the common sound_decode_get_pcm(). The loop offset a read reports is the
// number of frames it jumped back in total.
Samples ramp(int n, int16_t start = 1)
{
    Samples s(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        s[static_cast<size_t>(i)] = static_cast<int16_t>(start + i);
    }
    return s;
}

// Holds the file image together with its decoder, which is closed before the bytes are released.
// The handle is null after a refused open, so get() may be called only once the handle has been
// checked.
struct Opened {
    std::string bytes;
    SoundDecodeHandle *h = nullptr;
    Opened(std::string b, int loop = 0) : bytes(std::move(b))
    {
        h = sound_decode_open(SOUND_FORMAT_WAV, bytes.data(), static_cast<int>(bytes.size()), loop, 1);
    }
    ~Opened() { sound_decode_close(h); }
    // Raw reads through the format decoder.
    int get(Samples &out, int frames, int *loop_offset)
    {
        // Clearing the buffer first makes the frames that a short read didn't write show up as
        // zeros, a value the ramps used here don't contain.
        out.assign(static_cast<size_t>(frames) * (h->stereo ? 2 : 1), 0);
        return h->get_pcm(h, out.data(), frames, loop_offset);
    }
};

struct RejectCase {
    const char *name;
    WavOptions opt;
};

class WavRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(WavRejectTest, DoesNotOpen)
{
    Opened w(soundtest::wav(ramp(64), GetParam().opt));
    EXPECT_EQ(w.h, nullptr);
}

// Changes one thing in the default options, so a refusal can be put down to that change. It takes
// a plain function pointer, so the lambdas passed in can't capture anything.
WavOptions with(void (*f)(WavOptions &))
{
    WavOptions o;
    f(o);
    return o;
}

// The last case declares a chunk size of 0x80000000, stored low byte first, which is negative when
// read as a signed 32-bit number. Its explicit length of 8 keeps the zero bytes in the string.
INSTANTIATE_TEST_SUITE_P(
    Headers, WavRejectTest,
    ::testing::Values(
        RejectCase{"Bits8", with([](WavOptions &o) { o.bits = 8; })},
        RejectCase{"Bits24", with([](WavOptions &o) { o.bits = 24; })},
        RejectCase{"ThreeChannels", with([](WavOptions &o) { o.channels = 3; })},
        RejectCase{"FloatTag", with([](WavOptions &o) { o.format_tag = 3; })},
        RejectCase{"DataBeforeFmt", with([](WavOptions &o) { o.data_before_fmt = true; })},
        RejectCase{"RateTopBit", with([](WavOptions &o) { o.rate = static_cast<int>(0x80000000u | 22050); })},
        RejectCase{"HugeChunkSize",
                   with([](WavOptions &o) { o.extra_chunk = std::string("JUNK\0\0\0\x80", 8); })}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WavDecodeTest, RejectsShortOrForeignHeaders)
{
    const std::string good = soundtest::wav(ramp(4));
    for (const std::string &bad : {good.substr(0, 12), std::string("RIFX") + good.substr(4),
                                   good.substr(0, 8) + "WAVf" + good.substr(12)}) {
        Opened w(bad);
        EXPECT_EQ(w.h, nullptr);
    }
    // No fmt chunk at all.
    std::string no_fmt = "RIFF\0\0\0\0WAVE" + soundtest::chunk("data", "abcd");
    Opened w(no_fmt);
    EXPECT_EQ(w.h, nullptr);
}

TEST(WavDecodeTest, ReadsMonoAndStereoFields)
{
    WavOptions stereo;
    stereo.channels = 2;
    stereo.rate = 32000;
    Opened s(soundtest::wav(ramp(10), stereo));
    ASSERT_NE(s.h, nullptr);
    EXPECT_TRUE(s.h->stereo);
    EXPECT_EQ(s.h->native_freq, 32000);
    // Four bytes a frame at 32,000 frames a second make 1,024,000 bits a second.
    EXPECT_EQ(s.h->bitrate, 32000 * 4 * 8);
    Samples out;
    int off;
    // Ten samples in two channels are five frames. The count returned is in frames, while the
    // buffer for eight frames has 16 samples, of which the last six stay 0.
    EXPECT_EQ(s.get(out, 8, &off), 5);
    EXPECT_EQ(out, (Samples{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));

    Opened m(soundtest::wav(ramp(3)));
    ASSERT_NE(m.h, nullptr);
    EXPECT_FALSE(m.h->stereo);
    EXPECT_EQ(m.h->native_freq, 22050);
    EXPECT_EQ(m.get(out, 8, &off), 3);
    EXPECT_EQ(m.get(out, 8, &off), 0);
}

TEST(WavDecodeTest, DataSizeFieldZeroOrTooLargeMeansToTheEnd)
{
    // The data really holds 12 bytes, so a field of 0 or of 100,000 can't be used as it stands,
    // and all six frames are read in both cases.
    for (uint32_t size_field : {0u, 100000u}) {
        WavOptions o;
        o.data_size_field = size_field;
        Opened w(soundtest::wav(ramp(6), o));
        ASSERT_NE(w.h, nullptr);
        Samples out;
        int off;
        EXPECT_EQ(w.get(out, 100, &off), 6) << size_field;
    }
    // A shorter size field is honoured, and an odd trailing byte is no frame.
    WavOptions o;
    o.data_size_field = 7;
    Opened w(soundtest::wav(ramp(6), o));
    ASSERT_NE(w.h, nullptr);
    Samples out;
    int off;
    // Seven bytes hold three whole 16-bit frames, and the seventh byte is dropped.
    EXPECT_EQ(w.get(out, 100, &off), 3);
}

TEST(WavDecodeTest, SkipsUnknownChunksWithOddSizes)
{
    WavOptions o;
    // RIFF pads a chunk of odd size to an even length, so the decoder must step over four bytes
    // for this body of three. Otherwise it would look for the next chunk one byte too early.
    o.extra_chunk = soundtest::chunk("LIST", "abc");
    Opened w(soundtest::wav(ramp(4), o));
    ASSERT_NE(w.h, nullptr);
    Samples out;
    int off;
    EXPECT_EQ(w.get(out, 4, &off), 4);
    EXPECT_EQ(out, ramp(4));
}

struct SmplCase {
    uint32_t start, end;
    int expect_start, expect_length;
};

class WavSmplTest : public ::testing::TestWithParam<SmplCase> {};

TEST_P(WavSmplTest, LoopPoints)
{
    WavOptions o;
    o.smpl = true;
    o.smpl_start = GetParam().start;
    o.smpl_end = GetParam().end;
    Opened w(soundtest::wav(ramp(3000), o));
    ASSERT_NE(w.h, nullptr);
    EXPECT_EQ(w.h->loop_start, GetParam().expect_start);
    EXPECT_EQ(w.h->loop_length, GetParam().expect_length);
}

// The end frame in the file is inclusive, so 1000 to 1999 is a length of 1,000. With 3,000 frames,
// 2999 is the last valid end. An end before the start gives no loop.
INSTANTIATE_TEST_SUITE_P(Smpl, WavSmplTest,
                         ::testing::Values(SmplCase{1000, 1999, 1000, 1000},
                                           SmplCase{500, 400, 0, 0},
                                           SmplCase{0, 2999, 0, 3000},
                                           // Ends beyond the data are dropped.
                                           SmplCase{2000, 3000, 0, 0}));

TEST(WavDecodeTest, LoopingWithoutLoopPointsRestartsAtZero)
{
    Opened w(soundtest::wav(ramp(5)), 1);
    ASSERT_NE(w.h, nullptr);
    Samples out;
    int off;
    EXPECT_EQ(w.get(out, 12, &off), 12);
    EXPECT_EQ(out, (Samples{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    // The offsets of all jumps in a call add up: two returns from frame 5 to 0 make 10.
    EXPECT_EQ(off, 10);
}

TEST(WavDecodeTest, LoopsInsideSmplPointsAndStopsWhenSwitchedOffPast)
{
    WavOptions o;
    o.smpl = true;
    // Frames 2 to 4 inclusive are the values 3, 4 and 5, a loop of three frames. Two jumps in the
    // first read therefore report 6.
    o.smpl_start = 2;
    o.smpl_end = 4;
    Opened w(soundtest::wav(ramp(8), o), 1);
    ASSERT_NE(w.h, nullptr);
    Samples out;
    int off;
    EXPECT_EQ(w.get(out, 9, &off), 9);
    EXPECT_EQ(out, (Samples{1, 2, 3, 4, 5, 3, 4, 5, 3}));
    EXPECT_EQ(off, 6);
    // Looping off: the rest of the data plays out to the end.
    sound_decode_enable_loop(w.h, 0);
    // The first read stopped after the value 3, so with looping off the remaining values 4 to 8
    // follow without a jump.
    EXPECT_EQ(w.get(out, 9, &off), 5);
    EXPECT_EQ(out, (Samples{4, 5, 6, 7, 8, 0, 0, 0, 0}));
    EXPECT_EQ(off, 0);
    // Switched on again past the loop end, it stops at the end.
    sound_decode_enable_loop(w.h, 1);
    EXPECT_EQ(w.get(out, 4, &off), 0);
}

TEST(WavDecodeTest, EmptyLoopDoesNotSpin)
{
    Opened w(soundtest::wav(ramp(4)), 1);
    ASSERT_NE(w.h, nullptr);
    // The loop starts at frame 4, the end of the data, and a length of 0 adds no end of its own.
    // Jumping there would give no frames, so the read must stop after four instead of repeating
    // the jump for ever.
    sound_decode_set_loop_points(w.h, 4, 0);
    Samples out;
    int off;
    EXPECT_EQ(w.get(out, 10, &off), 4);
    EXPECT_EQ(off, 0);
}

TEST(WavDecodeTest, PositionCountsLoops)
{
    Opened w(soundtest::wav(ramp(1000)), 1);
    ASSERT_NE(w.h, nullptr);
    Samples out(2500);
    ASSERT_TRUE(sound_decode_get_pcm(w.h, out.data(), 2500));
    // Two jumps of 1,000 frames are taken off the 2,500 delivered, so the position is frame 500
    // within the data.
    EXPECT_FLOAT_EQ(sound_decode_get_position(w.h), 500.0f / 22050);
}

}  // namespace

}  // namespace decode_wav_test
