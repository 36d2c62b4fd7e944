// labels: unit threads
// Ogg Vorbis decoding through libvorbisfile: stream parameters, loop comments
// and the loop behaviour of the read function.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/thread.h>

#include "sound/decode.h"
#include "sound_testdata.h"
#include "sysdep/sys-files.h"

namespace decode_ogg_test {

namespace {

using soundtest::OggOptions;
using soundtest::Samples;

// A slow sweep: every frame differs from frames far away.
float sweep(long frame, int channel)
{
    // The phase grows with the square of the time, so the pitch starts at 200 Hz and rises by 600
    // Hz a second, reaching 800 Hz at frame 44,100. A jump to a wrong frame therefore shows up as
    // a difference. Adding the channel number shifts the phase, which keeps left and right apart.
    const double t = static_cast<double>(frame) / 44100.0;
    return static_cast<float>(0.4 * std::sin(2 * 3.14159265358979 * (200 + 300 * t) * t + channel));
}

// Builds an Ogg stream of the sweep in memory. The comments are pairs of name and value, and their
// order matters to the tests where a name comes twice.
std::string make_ogg(long frames, std::vector<std::pair<std::string, std::string>> comments = {},
                     int channels = 1, int rate = 44100)
{
    OggOptions o;
    o.channels = channels;
    o.rate = rate;
    o.comments = std::move(comments);
    return soundtest::ogg(frames, o, sweep);
}

// Keeps the encoded bytes next to the decoder that was opened on them, and closes the decoder
// before the bytes go away. The handle is null when the open was refused, so tests check it before
// they read.
struct Opened {
    std::string bytes;
    SoundDecodeHandle *h = nullptr;
    explicit Opened(std::string b, int loop = 0) : bytes(std::move(b))
    {
        h = sound_decode_open(SOUND_FORMAT_OGG, bytes.data(), static_cast<int>(bytes.size()), loop, 1);
    }
    ~Opened() { sound_decode_close(h); }

    // Reads until the decoder stops or `limit` frames came, in calls of
    // `chunk` frames; records each call's loop offset with the frame count
    // written before it.
    Samples read_all(long limit, int chunk, std::vector<std::pair<long, int>> *jumps = nullptr)
    {
        const int words = h->stereo ? 2 : 1;
        Samples out;
        Samples buf(static_cast<size_t>(chunk) * words);
        // The limit is checked only between calls and each call asks for a full chunk, so the
        // result can be longer than the limit by up to a chunk less one frame.
        while (static_cast<long>(out.size()) / words < limit) {
            int off = 0;
            const int got = h->get_pcm(h, buf.data(), chunk, &off);
            // The offset is recorded before the test for an empty read, so a jump is kept even if
            // its call wrote nothing. The recorded count is where the call began; the jump itself
            // may lie up to a chunk later.
            if (off && jumps) {
                jumps->emplace_back(static_cast<long>(out.size()) / words, off);
            }
            if (got == 0) {
                break;
            }
            out.insert(out.end(), buf.begin(), buf.begin() + got * words);
        }
        return out;
    }
};

// Largest difference between out[from...] and ref[ref_from...] over n frames.
int max_diff(const Samples &out, long from, const Samples &ref, long ref_from, long n)
{
    // Counts in samples, not frames, so callers with stereo data double their positions and
    // lengths. A result of 0 means that the ranges are equal.
    int worst = 0;
    for (long i = 0; i < n; i++) {
        worst = std::max(worst, std::abs(out[static_cast<size_t>(from + i)] - ref[static_cast<size_t>(ref_from + i)]));
    }
    return worst;
}

class OggDecodeTest : public ::testing::Test {};

TEST_F(OggDecodeTest, OpensMonoAndStereo)
{
    Opened mono(make_ogg(5000));
    ASSERT_NE(mono.h, nullptr);
    EXPECT_FALSE(mono.h->stereo);
    EXPECT_EQ(mono.h->native_freq, 44100);
    // This is the rate of the decoded 16-bit samples, 705,600 bits a second for mono, and not that
    // of the compressed stream.
    EXPECT_EQ(mono.h->bitrate, 44100 * 16);
    EXPECT_EQ(mono.h->loop_start, 0);
    EXPECT_EQ(mono.h->loop_length, 0);
    // Sample for sample what libvorbisfile itself gives.
    const Samples mono_ref = soundtest::ogg_pcm(mono.bytes);
    ASSERT_EQ(mono_ref.size(), 5000u);
    // The limit of 1,048,576 frames is far above the 5,000 in the stream, so reading ends at the
    // first empty call and the comparison also checks the length.
    EXPECT_EQ(mono.read_all(1 << 20, 4096), mono_ref);

    Opened stereo(make_ogg(3000, {}, 2, 48000));
    ASSERT_NE(stereo.h, nullptr);
    EXPECT_TRUE(stereo.h->stereo);
    EXPECT_EQ(stereo.h->native_freq, 48000);
    EXPECT_EQ(stereo.h->bitrate, 2 * 48000 * 16);
    const Samples stereo_ref = soundtest::ogg_pcm(stereo.bytes);
    ASSERT_EQ(stereo_ref.size(), 6000u);
    EXPECT_EQ(stereo.read_all(1 << 20, 1000), stereo_ref);
}

TEST_F(OggDecodeTest, RefusesDamagedStreams)
{
    std::string bytes = make_ogg(2000);
    // The first page, with the identification header, takes 58 bytes. The cut leaves only two
    // bytes of what follows, so the other headers are missing.
    Opened cut(bytes.substr(0, 60));
    EXPECT_EQ(cut.h, nullptr);
    std::string bad = bytes;
    // The first page header has 28 bytes, which makes index 30 the "o" of "vorbis". The change
    // also breaks the page's checksum.
    bad[30] = 'X';  // inside the identification packet
    Opened damaged(bad);
    EXPECT_EQ(damaged.h, nullptr);
}

// Expected values of 0 and 0 mean that the comments gave no usable loop.
struct CommentCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> comments;
    int start, length;
};

class OggCommentTest : public ::testing::TestWithParam<CommentCase> {};

TEST_P(OggCommentTest, LoopPoints)
{
    Opened o(make_ogg(1000, GetParam().comments));
    ASSERT_NE(o.h, nullptr);
    EXPECT_EQ(o.h->loop_start, GetParam().start);
    EXPECT_EQ(o.h->loop_length, GetParam().length);
}

// A loop needs both comments with valid numbers; one missing or malformed value drops the pair. An
// empty value is passed over, and of two valid ones the later wins. The points are not checked
// against the stream: the first case keeps 44100 and 88200 although only 1,000 frames exist.
INSTANTIATE_TEST_SUITE_P(
    Comments, OggCommentTest,
    ::testing::Values(
        CommentCase{"Both", {{"TITLE", "x"}, {"LOOPSTART", "44100"}, {"LOOPLENGTH", "88200"}}, 44100, 88200},
        CommentCase{"LaterWins", {{"LOOPSTART", "5"}, {"LOOPLENGTH", "6"}, {"LOOPSTART", "7"}}, 7, 6},
        CommentCase{"OnlyStart", {{"LOOPSTART", "5"}}, 0, 0},
        CommentCase{"TrailingLetter", {{"LOOPSTART", "12a"}, {"LOOPLENGTH", "100"}}, 0, 0},
        CommentCase{"EmptyValueSkipped", {{"LOOPSTART", ""}, {"LOOPSTART", "3"}, {"LOOPLENGTH", "4"}}, 3, 4},
        CommentCase{"Negative", {{"LOOPSTART", "-3"}, {"LOOPLENGTH", "4"}}, 0, 0},
        CommentCase{"LowerCaseIgnored", {{"loopstart", "3"}, {"looplength", "4"}}, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OggDecodeTest, LoopsBetweenCommentPoints)
{
    const std::string bytes = make_ogg(200000, {{"LOOPSTART", "44100"}, {"LOOPLENGTH", "88200"}});
    const Samples ref = soundtest::ogg_pcm(bytes);
    ASSERT_EQ(ref.size(), 200000u);

    Opened o(bytes, 1);
    ASSERT_NE(o.h, nullptr);
    std::vector<std::pair<long, int>> jumps;
    // Covers the part up to the loop end at 132,300, one whole repeat of 88,200 and 5,000 frames
    // of the next, so that two jumps are seen.
    const Samples out = o.read_all(132300 + 88200 + 5000, 4096, &jumps);
    // Frames 44,100 ... 132,299 repeat: jumps after 132,300 and 220,500 frames.
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[0].second, 88200);
    EXPECT_EQ(jumps[1].second, 88200);
    // A jump is recorded with the start of its call, so the loop end must lie within the 4,096
    // frames from there.
    EXPECT_LE(jumps[0].first, 132300);
    EXPECT_GT(jumps[0].first + 4096, 132300);
    EXPECT_LE(max_diff(out, 0, ref, 0, 132300), 0);
    // The first pass must match exactly, but after a jump back a difference of up to 2 sample
    // steps is allowed.
    EXPECT_LE(max_diff(out, 132300, ref, 44100, 88200), 2);
    EXPECT_LE(max_diff(out, 220500, ref, 44100, 5000), 2);
}

// The comments put the loop end at frame 1,001,000, but the stream has only 20,000. The decoder
// jumps at the real end and reports the distance really covered, 20,000 - 1,000 = 19,000. Twenty
// calls of 1,000 end just there, so the jump falls in the call that starts at 20,000.
TEST_F(OggDecodeTest, StreamEndingBeforeLoopEndJumpsBackAtItsEnd)
{
    Opened o(make_ogg(20000, {{"LOOPSTART", "1000"}, {"LOOPLENGTH", "1000000"}}), 1);
    ASSERT_NE(o.h, nullptr);
    std::vector<std::pair<long, int>> jumps;
    const Samples out = o.read_all(30000, 1000, &jumps);
    ASSERT_FALSE(jumps.empty());
    EXPECT_EQ(jumps[0].first, 20000);
    EXPECT_EQ(jumps[0].second, 19000);
    EXPECT_EQ(out.size(), 30000u);
}

// The loop ends at frame 3,000, and 5,000 frames are read before looping is switched on. From
// there the decoder plays the other 15,000 frames and stops without a jump.
TEST_F(OggDecodeTest, LoopSwitchedOnPastTheLoopEndStopsAtTheEnd)
{
    Opened o(make_ogg(20000, {{"LOOPSTART", "1000"}, {"LOOPLENGTH", "2000"}}), 0);
    ASSERT_NE(o.h, nullptr);
    std::vector<std::pair<long, int>> jumps;
    Samples first = o.read_all(5000, 1000, &jumps);
    EXPECT_EQ(first.size(), 5000u);
    sound_decode_enable_loop(o.h, 1);
    Samples rest = o.read_all(1 << 20, 1000, &jumps);
    EXPECT_EQ(rest.size(), 15000u);
    EXPECT_TRUE(jumps.empty());
}

TEST_F(OggDecodeTest, WithoutCommentsJumpsToZeroOncePerCall)
{
    Opened o(make_ogg(1000), 1);
    ASSERT_NE(o.h, nullptr);
    Samples buf(2500);
    int off = 0;
    // The call reads 1,000 frames, jumps to 0 and reads 1,000 more. A second jump would be needed
    // for the last 500, so it returns 2,000 of the 2,500.
    EXPECT_EQ(o.h->get_pcm(o.h, buf.data(), 2500, &off), 2000);
    EXPECT_EQ(off, 1000);
    // The next call finds the stream at its end: it jumps at once, and its
    // one jump is then used up.
    EXPECT_EQ(o.h->get_pcm(o.h, buf.data(), 2500, &off), 1000);
    EXPECT_EQ(off, 1000);
}

TEST_F(OggDecodeTest, ReadsFromAFileRange)
{
    ASSERT_TRUE(thread_init());
    ASSERT_TRUE(sys_file_init());
    const std::string bytes = make_ogg(30000, {}, 2);
    ASSERT_TRUE(soundtest::write_bytes("music.bin", "header--" + bytes + "trailing bytes"));
    SysFile *fh = sys_file_open("music.bin");
    ASSERT_NE(fh, nullptr);
    // The offset of 8 is the length of "header--". The range ends before the trailing bytes, which
    // must not be taken for part of the stream.
    SoundDecodeHandle *h = sound_decode_open_from_file(SOUND_FORMAT_OGG, fh, 8,
                                                       static_cast<int>(bytes.size()), 1, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->stereo);
    Samples buf(2 * 40000);
    // Forty thousand frames from a stream of 30,000 take one jump to the start, so the position
    // afterwards is frame 10,000 and not 40,000.
    ASSERT_TRUE(sound_decode_get_pcm(h, buf.data(), 40000));
    EXPECT_FLOAT_EQ(sound_decode_get_position(h), 10000.0f / 44100);

    const Samples ref = soundtest::ogg_pcm(bytes);
    EXPECT_LE(max_diff(buf, 0, ref, 0, 2 * 30000), 0);
    EXPECT_LE(max_diff(buf, 2 * 30000, ref, 0, 2 * 10000), 2);
    sound_decode_close(h);
    // Closing the decoder leaves the file open, so the test closes it, and does so only after the
    // decoder that reads from it.
    sys_file_close(fh);
    sys_file_cleanup();
    thread_cleanup();
}

}  // namespace

}  // namespace decode_ogg_test
