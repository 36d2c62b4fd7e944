// labels: unit threads posix
// The SDL audio output, run on SDL's disk driver, which writes every buffer
// it is given to a file.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "sound/mixer.h"
#include "sound_testdata.h"
#include "sysdep/sys-sound.h"

namespace sound_test {

namespace {

using soundtest::Samples;

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        time_init();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        sound_init();
    }
    void TearDown() override
    {
        sound_cleanup();
        thread_cleanup();
    }

    static std::vector<int16_t> read_raw(const char *path)
    {
        std::ifstream f(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    static bool wait_for(bool (*cond)(void), double limit = 30)
    {
        const double end = time_now() + limit;
        while (!cond()) {
            if (time_now() > end) {
                return false;
            }
            time_delay(0.002);
        }
        return true;
    }
};

TEST_F(SdlSoundTest, MixedSamplesReachTheDevice)
{
    setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
    ASSERT_TRUE(sound_open_device("", 2));
    ASSERT_EQ(sys_sound_playback_rate(), 48000);
    // One 1,024-sample buffer at 48 kHz.
    EXPECT_FLOAT_EQ(sound_get_latency(), 1024.0f / 48000);

    // A stereo ramp at the output rate, so it plays through unchanged.
    const int frames = 4800;
    Samples ramp(2 * frames);
    for (int i = 0; i < frames; i++) {
        ramp[2 * i] = static_cast<int16_t>(i + 1);
        ramp[2 * i + 1] = static_cast<int16_t>(-(i + 1));
    }
    soundtest::WavOptions o;
    o.channels = 2;
    o.rate = 48000;
    const std::string wav = soundtest::wav(ramp, o);
    Sound *sound = sound_create(const_cast<char *>(wav.data()), static_cast<int>(wav.size()),
                                SOUND_FORMAT_AUTODETECT, 0);
    ASSERT_NE(sound, nullptr);
    const int ch = sound_play(sound, 0, 1, 0, 0);
    ASSERT_EQ(ch, 1);
    ASSERT_TRUE(wait_for([] { return !sound_mixer_status(1); }));
    // Let a few more buffers of silence reach the file.
    static uintmax_t size_at_end;
    size_at_end = std::filesystem::file_size("out.raw");
    ASSERT_TRUE(wait_for([] { return std::filesystem::file_size("out.raw") >= size_at_end + 3 * 4096; }));
    sound_cleanup();
    sound_destroy(sound);

    const std::vector<int16_t> out = read_raw("out.raw");
    size_t start = 0;
    while (start < out.size() && out[start] == 0) {
        start++;
    }
    ASSERT_LT(start, out.size());
    ASSERT_EQ(start % 2, 0u);
    // The sound starts on a mixing block boundary.
    EXPECT_EQ((start / 2) % 1024, 0u);
    ASSERT_GE(out.size(), start + ramp.size() + 2048);
    for (size_t i = 0; i < ramp.size(); i++) {
        ASSERT_EQ(out[start + i], ramp[i]) << "sample " << i;
    }
    for (size_t i = start + ramp.size(); i < out.size(); i++) {
        ASSERT_EQ(out[i], 0) << "sample " << i;
    }
}

TEST_F(SdlSoundTest, DeviceThatCannotOpenLeavesSoundSilent)
{
    setenv("SDL_DISKAUDIOFILE", "no-such-folder/out.raw", 1);
    EXPECT_FALSE(sound_open_device("", 4));
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));

    // Everything answers as without a device.
    const std::string wav = soundtest::wav(Samples(100, 5));
    Sound *sound = sound_create(const_cast<char *>(wav.data()), static_cast<int>(wav.size()),
                                SOUND_FORMAT_WAV, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound_play(sound, 0, 1, 0, 0), 0);
    EXPECT_EQ(sound_reserve_channel(), 0);
    sound_pause_all();
    sound_resume_all();
    EXPECT_FALSE(sound_check_headphone_disconnect());
    EXPECT_EQ(sound_get_latency(), 0.0f);
    // Sound objects still work.
    EXPECT_EQ(sound_native_freq(sound), 22050);

    // The failure left nothing open: a later attempt can succeed.
    setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
    ASSERT_TRUE(sound_open_device("", 4));
    EXPECT_NE(sound_play(sound, 0, 1, 0, 0), 0);
    sound_cleanup();
    sound_destroy(sound);
}

TEST_F(SdlSoundTest, OutputRefusalsAndUnknownDeviceName)
{
    setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
    EXPECT_FALSE(sys_sound_init(nullptr));
    // A name that matches no device opens the default one.
    ASSERT_TRUE(sys_sound_init("no such device"));
    EXPECT_FALSE(sys_sound_init(""));
    EXPECT_FALSE(sys_sound_check_headphone_disconnect());
    sys_sound_cleanup();
    sys_sound_cleanup();
}

}  // namespace

}  // namespace sound_test
