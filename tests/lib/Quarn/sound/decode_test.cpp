// labels: unit threads
// Decoder handles: data access, the resampler, and file sources read in the
// background by the read queue.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/memory.h>
#include <quarn/thread.h>

#include "sound/decode.h"
#include "sound_testdata.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"

namespace decode_test {

namespace {

using soundtest::Samples;

// A custom source that plays a fixed list of samples once.
struct ListSource {
    Samples samples;
    int stereo = 0;
    int freq = 22050;
    // Counts single 16-bit values, not frames, so a stereo frame moves it by two. Nothing sets it
    // back, which is why each test makes a fresh source.
    size_t pos = 0;
};

// Copies what is left, up to pcm_len frames, and returns the number of frames copied, which is 0
// once the list is used up. The rest of pcm is not touched on a short read, so the zeros that the
// tests expect after the end have to come from the decoder.
int list_get_pcm(SoundDecodeHandle *handle, int16_t *pcm, int pcm_len, int *loop_offset_ret)
{
    auto *src = static_cast<ListSource *>(handle->custom_data);
    *loop_offset_ret = 0;
    const size_t words = src->stereo ? 2 : 1;
    // Whole frames only: four values left in a stereo list are two frames, and an odd value at the
    // end would never be played.
    const size_t left = (src->samples.size() - src->pos) / words;
    const size_t n = std::min<size_t>(left, static_cast<size_t>(pcm_len));
    // The 2 is the size of an int16_t in bytes.
    std::memcpy(pcm, src->samples.data() + src->pos, n * words * 2);
    src->pos += n * words;
    return static_cast<int>(n);
}

// There is nothing to free, because the ListSource is a local variable of the test. That variable
// has to outlive the handle.
void list_close(SoundDecodeHandle *)
{
}

// The open callback finds its ListSource in custom_data, which must therefore be set before the
// callback runs. It fills in the two function pointers and the format, and returns nonzero for
// success.
int list_open(SoundDecodeHandle *handle)
{
    auto *src = static_cast<ListSource *>(handle->custom_data);
    handle->get_pcm = list_get_pcm;
    handle->close = list_close;
    handle->stereo = src->stereo;
    handle->native_freq = src->freq;
    return 1;
}

// The frame count is multiplied by two for a stereo handle, so the result holds left and right
// values in turn. Pass ok_ret to see whether the decoder still had something to deliver.
Samples read_samples(SoundDecodeHandle *h, int frames, bool *ok_ret = nullptr)
{
    // Prefilled with 12345, so a value that the decoder fails to write shows up in the comparison
    // instead of passing for silence.
    Samples out(static_cast<size_t>(frames) * (h->stereo ? 2 : 1), 12345);
    const int ok = sound_decode_get_pcm(h, out.data(), frames);
    if (ok_ret) {
        *ok_ret = ok != 0;
    }
    return out;
}

class DecodeTest : public ::testing::Test {
protected:
    // Threads come up before the file layer and go down after it. The file tests below need both
    // for their background reads.
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
    }
    void TearDown() override
    {
        sys_file_cleanup();
        thread_cleanup();
    }
};

/*------------------------------- Resampler -------------------------------*/

struct ResampleCase {
    const char *name;
    bool interpolate;
    Samples expect;  // 8 output samples
};

class ResampleTest : public DecodeTest, public ::testing::WithParamInterface<ResampleCase> {};

// Three samples at 22,050 Hz fill six outputs at 44,100 Hz, so a request for eight runs past the
// end. That first read still answers true, because part of it was real data.
TEST_P(ResampleTest, DoublesA22kMonoSource)
{
    ListSource src{{0, 100, 200}};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, GetParam().interpolate);
    ASSERT_NE(h, nullptr);
    sound_decode_set_output_freq(h, 44100);
    bool ok;
    EXPECT_EQ(read_samples(h, 8, &ok), GetParam().expect);
    EXPECT_TRUE(ok);
    // Past the end a resampling handle answers false for ever.
    read_samples(h, 8, &ok);
    EXPECT_FALSE(ok);
    read_samples(h, 8, &ok);
    EXPECT_FALSE(ok);
    sound_decode_close(h);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ResampleTest,
    ::testing::Values(
        // Midpoints truncate; after the last sample the output slides to 0.
        ResampleCase{"Interpolated", true, {0, 50, 100, 150, 200, 100, 0, 0}},
        ResampleCase{"Held", false, {0, 0, 100, 100, 200, 200, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DecodeTest, InterpolatesEachChannelOfStereo)
{
    // Two stereo frames at 11,025 Hz, a quarter of the output rate. On the right the step is -2001
    // / 4 = -500.25, which gives -1500.25, -2000.5 and -2500.75. Rounding down would make these
    // -1501, -2001 and -2501, so the odd value -3001 tells truncation from flooring.
    ListSource src{{1000, -1000, 3000, -3001}, 1, 11025};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, 1);
    ASSERT_NE(h, nullptr);
    sound_decode_set_output_freq(h, 44100);
    // Quarter steps, truncated toward zero on both sides.
    EXPECT_EQ(read_samples(h, 4), (Samples{1000, -1000, 1500, -1500, 2000, -2000, 2500, -2500}));
    sound_decode_close(h);
}

TEST_F(DecodeTest, HalfRateSkipsEverySecondSample)
{
    ListSource src{{10, 20, 30, 40, 50, 60}, 0, 44100};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, 0);
    ASSERT_NE(h, nullptr);
    // Twice the native 44,100 Hz, so each output sample moves two source samples on: 10, 30, 50.
    // The six values are then used up and the fourth output is zero.
    sound_decode_set_decode_freq(h, 88200);
    EXPECT_EQ(read_samples(h, 4), (Samples{10, 30, 50, 0}));
    sound_decode_close(h);
}

TEST_F(DecodeTest, SameOutputRateLeavesResamplerOffButDecodeRateAlwaysStartsIt)
{
    ListSource a{{1, 2, 3}};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &a, 1);
    ASSERT_NE(h, nullptr);
    sound_decode_set_output_freq(h, 22050);
    EXPECT_EQ(read_samples(h, 4), (Samples{1, 2, 3, 0}));
    EXPECT_FALSE(h->internal->resample_active);
    // The position counts the three samples that the source delivered, not the zero added after
    // them.
    EXPECT_FLOAT_EQ(sound_decode_get_position(h), 3.0f / 22050);
    sound_decode_close(h);

    ListSource b{{1, 2, 3}};
    h = sound_decode_open_custom(list_open, &b, 1);
    ASSERT_NE(h, nullptr);
    sound_decode_set_decode_freq(h, 22050);
    EXPECT_EQ(read_samples(h, 4), (Samples{1, 2, 3, 0}));
    // The samples are the same as in the first half, so this flag is the only visible sign that
    // setting a decode rate takes the resampling path even at a ratio of one.
    EXPECT_TRUE(h->internal->resample_active);
    sound_decode_close(h);
}

TEST_F(DecodeTest, ZeroDecodeRateHoldsTheSample)
{
    ListSource src{{7, 8, 9}, 0, 22050};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, 0);
    ASSERT_NE(h, nullptr);
    // With a rate of zero the step through the source is zero too, so the output stays on the
    // first sample and the source never runs out.
    sound_decode_set_decode_freq(h, 0);
    EXPECT_EQ(read_samples(h, 3), (Samples{7, 7, 7}));
    sound_decode_close(h);
}

TEST_F(DecodeTest, WithoutResamplingFillsZerosAfterTheEnd)
{
    ListSource src{{5, 6}};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, 1);
    ASSERT_NE(h, nullptr);
    bool ok;
    // A read that gets some real samples is a success and is padded with zeros. Only the next one,
    // which finds nothing left, answers false.
    EXPECT_EQ(read_samples(h, 4, &ok), (Samples{5, 6, 0, 0}));
    EXPECT_TRUE(ok);
    read_samples(h, 4, &ok);
    EXPECT_FALSE(ok);
    sound_decode_close(h);
}

/*------------------------------ Opening -------------------------------*/

int open_without_freq(SoundDecodeHandle *handle)
{
    // Reports success without setting native_freq. A refusal after this callback therefore comes
    // from the caller's own check of the rate, not from the callback.
    handle->get_pcm = list_get_pcm;
    handle->close = list_close;
    return 1;
}

TEST_F(DecodeTest, OpenRefusals)
{
    const std::string wav = soundtest::wav({1, 2, 3, 4});
    // These calls break one condition at a time: no data, no length, no handler for the format, no
    // open callback, no file handle.
    EXPECT_EQ(sound_decode_open(SOUND_FORMAT_WAV, nullptr, 10, 0, 1), nullptr);
    EXPECT_EQ(sound_decode_open(SOUND_FORMAT_WAV, wav.data(), 0, 0, 1), nullptr);
    // The bytes are a good WAV, so the refusal comes from the format passed in, which has no
    // handler yet.
    EXPECT_EQ(sound_decode_open(SOUND_FORMAT_MP3, wav.data(), static_cast<int>(wav.size()), 0, 1),
              nullptr);
    EXPECT_EQ(sound_decode_open_custom(nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(sound_decode_open_from_file(SOUND_FORMAT_WAV, nullptr, 0, 10, 0, 1), nullptr);

    EXPECT_TRUE(sound_decode_has_handler(SOUND_FORMAT_WAV));
    EXPECT_TRUE(sound_decode_has_handler(SOUND_FORMAT_OGG));
    EXPECT_FALSE(sound_decode_has_handler(SOUND_FORMAT_MP3));
    EXPECT_FALSE(sound_decode_has_handler(SOUND_FORMAT_AUTODETECT));

    // A format decoder must give a rate; a custom one is taken as it is.
    sound_decode_set_handler(SOUND_FORMAT_MP3, open_without_freq);
    EXPECT_TRUE(sound_decode_has_handler(SOUND_FORMAT_MP3));
    EXPECT_EQ(sound_decode_open(SOUND_FORMAT_MP3, wav.data(), static_cast<int>(wav.size()), 0, 1),
              nullptr);
    // Handlers are registered per format and not per handle, so this one would stay in place for
    // later tests. A null pointer removes it again.
    sound_decode_set_handler(SOUND_FORMAT_MP3, nullptr);
    EXPECT_FALSE(sound_decode_has_handler(SOUND_FORMAT_MP3));
    ListSource src{{1}};
    SoundDecodeHandle *h = sound_decode_open_custom(open_without_freq, &src, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sound_decode_native_freq(h), 0);
    sound_decode_close(h);
}

TEST_F(DecodeTest, LoopPointSetters)
{
    ListSource src{{1}};
    SoundDecodeHandle *h = sound_decode_open_custom(list_open, &src, 1);
    ASSERT_NE(h, nullptr);
    sound_decode_set_loop_points(h, 10, 20);
    // A negative start or length makes the whole call void. Neither the valid 5 here nor the one
    // in the next call is stored, and 10 and 20 remain.
    sound_decode_set_loop_points(h, -1, 5);
    sound_decode_set_loop_points(h, 5, -1);
    EXPECT_EQ(h->loop_start, 10);
    EXPECT_EQ(h->loop_length, 20);
    // Any nonzero value would do to turn looping on; the stored flag is normalised to 1.
    sound_decode_enable_loop(h, 7);
    EXPECT_EQ(h->internal->loop, 1);
    sound_decode_close(h);
}

/*---------------------------- Data access -----------------------------*/

TEST_F(DecodeTest, BufferDataIsCutAtTheEnd)
{
    const std::string wav = soundtest::wav({1, 2, 3, 4});
    const int len = static_cast<int>(wav.size());
    SoundDecodeHandle *h = sound_decode_open(SOUND_FORMAT_WAV, wav.data(), len, 0, 1);
    ASSERT_NE(h, nullptr);
    // Starts as a non-null dummy, so the check two lines down proves that a failed call really
    // clears the pointer.
    const uint8_t *ptr = reinterpret_cast<const uint8_t *>(1);
    EXPECT_EQ(decode_get_data(h, len, 4, &ptr), 0);
    EXPECT_EQ(ptr, nullptr);
    // Only three bytes are left at this offset, so a request for ten is shortened rather than
    // refused. At offset len, above, the answer is zero bytes.
    EXPECT_EQ(decode_get_data(h, len - 3, 10, &ptr), 3);
    // The pointer leads into the caller's own buffer and not to a copy, so wav has to stay alive
    // as long as the handle.
    EXPECT_EQ(ptr, reinterpret_cast<const uint8_t *>(wav.data()) + len - 3);
    EXPECT_EQ(decode_get_data(nullptr, 0, 4, &ptr), 0);
    EXPECT_EQ(decode_get_data(h, 0, 4, nullptr), 0);
    sound_decode_close(h);
}

// A WAV of `frames` mono frames whose sample i is i & 0x7FFF, placed after
// `lead` bytes of padding in a file.
struct RampFile {
    std::string path = "ramp.bin";
    // Keeps the WAV away from the start of the file. A reader that forgot the data offset would
    // meet padding instead of a header.
    int lead = 1000;
    int frames;
    int datalen;
    explicit RampFile(int frames_) : frames(frames_)
    {
        Samples s(static_cast<size_t>(frames));
        for (int i = 0; i < frames; i++) {
            // The mask keeps the ramp within 0 ... 32767. Frame 32,768 starts again at 0, and
            // frame 99,999 has the value 1695.
            s[static_cast<size_t>(i)] = static_cast<int16_t>(i & 0x7FFF);
        }
        const std::string wav = soundtest::wav(s);
        datalen = static_cast<int>(wav.size());
        // The extra bytes before and after are not counted in datalen, so reading beyond the sound
        // would bring in foreign data. A fatal ASSERT cannot be used in a constructor, so a failed
        // write is only recorded here.
        EXPECT_TRUE(soundtest::write_bytes(path, std::string(static_cast<size_t>(lead), 'x') + wav + "tail"));
    }
};

void expect_ramp(SoundDecodeHandle *h, int frames)
{
    Samples got(static_cast<size_t>(frames));
    int done = 0;
    while (done < frames) {
        // An uneven chunk size makes the reads start at odd places in the data. For 2,000 frames
        // the chunks are 777, 777 and 446.
        const int n = std::min(777, frames - done);
        ASSERT_TRUE(sound_decode_get_pcm(h, got.data() + done, n));
        done += n;
    }
    for (int i = 0; i < frames; i++) {
        ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<int16_t>(i & 0x7FFF)) << "frame " << i;
    }
}

TEST_F(DecodeTest, FileSourceReadsAheadInTheBackground)
{
    RampFile file(100000);
    SysFile *fh = sys_file_open(file.path.c_str());
    ASSERT_NE(fh, nullptr);
    // An unusual position, set before the decoder opens, so that the check at the end can tell
    // whether the decoder moved the caller's handle.
    ASSERT_TRUE(sys_file_seek(fh, 17, FILE_SEEK_SET));
    SoundDecodeHandle *h = sound_decode_open_from_file(SOUND_FORMAT_WAV, fh, file.lead, file.datalen, 0, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->native_freq, 22050);
    expect_ramp(h, file.frames);
    bool ok;
    read_samples(h, 10, &ok);
    EXPECT_FALSE(ok);
    sound_decode_close(h);
    // The caller's handle and position are untouched.
    EXPECT_EQ(sys_file_tell(fh), 17);
    sys_file_close(fh);
}

TEST_F(DecodeTest, FileSourceSurvivesAFullReadQueue)
{
    RampFile file(30000);
    SysFile *fh = sys_file_open(file.path.c_str());
    ASSERT_NE(fh, nullptr);
    std::vector<int> held;
    std::vector<char> scratch(16 * 128);
    for (;;) {
        // Requests are queued until one is refused. The scratch slots are reused after 128
        // requests, which does no harm because their contents are never looked at.
        const int req = sys_file_read_async(fh, scratch.data() + (held.size() % 128) * 16, 16, 0, -1);
        if (!req) {
            break;
        }
        held.push_back(req);
        // Stops the loop with a failure if the queue never reports that it is full.
        ASSERT_LT(held.size(), 1000u);
    }
    ASSERT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_FULL);

    SoundDecodeHandle *h = sound_decode_open_from_file(SOUND_FORMAT_WAV, fh, file.lead, file.datalen, 0, 1);
    ASSERT_NE(h, nullptr);
    // No background request could be queued, yet opening succeeded. The ramp below must therefore
    // come through without read-ahead.
    EXPECT_EQ(h->internal->read_async_req, 0);
    expect_ramp(h, 2000);
    // These requests write into scratch, so they have to finish before the vector goes away. With
    // them done, the decoder carries on from frame 2,000 to the end.
    for (int req : held) {
        sys_file_wait_async(req);
    }
    {
        Samples rest(static_cast<size_t>(file.frames - 2000));
        ASSERT_TRUE(sound_decode_get_pcm(h, rest.data(), file.frames - 2000));
        for (int i = 2000; i < file.frames; i++) {
            ASSERT_EQ(rest[static_cast<size_t>(i - 2000)], static_cast<int16_t>(i & 0x7FFF));
        }
    }
    sound_decode_close(h);
    sys_file_close(fh);
}

TEST_F(DecodeTest, FileSourceJumpsBackWhenLooping)
{
    RampFile file(20000);
    SysFile *fh = sys_file_open(file.path.c_str());
    ASSERT_NE(fh, nullptr);
    SoundDecodeHandle *h = sound_decode_open_from_file(SOUND_FORMAT_WAV, fh, file.lead, file.datalen, 1, 1);
    ASSERT_NE(h, nullptr);
    // A loop length of 0 means up to the end of the data. Playback goes back to frame 100 after
    // frame 19,999.
    sound_decode_set_loop_points(h, 100, 0);
    Samples got(25000);
    ASSERT_TRUE(sound_decode_get_pcm(h, got.data(), 25000));
    // With 20,000 frames the ramp never wraps, so a value is also its frame number. Output 20,000
    // is frame 100, and output 24,999 is frame 100 + 4,999 = 5,099.
    EXPECT_EQ(got[19999], 19999);
    EXPECT_EQ(got[20000], 100);
    EXPECT_EQ(got[24999], 5099);
    // 25,000 samples played, 19,900 of them undone by the loop.
    EXPECT_FLOAT_EQ(sound_decode_get_position(h), 5100.0f / 22050);
    sound_decode_close(h);
    sys_file_close(fh);
}

}  // namespace

}  // namespace decode_test
