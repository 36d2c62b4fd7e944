// labels: unit threads posix
// The audio library on a real output device: SDL's dummy driver (the mix is
// pulled by SDL's audio thread) and its disk driver (the output lands in a
// file), and the game's audio manager when no device opens.

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include <zaudio/zaudio.h>

#include "Utilities/SoundControl.h"
#include "scoped_env.h"
#include "sound_testdata.h"
#include "sysdep/sys-files.h"

namespace output_test {

namespace {

constexpr int RATE = 44100;

std::string constant_wav(int frames, int value)
{
    soundtest::WavOptions opt;
    opt.rate = RATE;
    return soundtest::wav(soundtest::Samples(static_cast<size_t>(frames), static_cast<int16_t>(value)), opt);
}

std::string read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Brings up threads, time and files before each test and takes them down in the opposite order.
// The audio library itself is started and freed by the test bodies, because the SDL driver has to
// be chosen first.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        time_init();
        ASSERT_TRUE(sys_file_init());
    }
    void TearDown() override
    {
        sound_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // Waits for the audio thread; a fault shows as the test's time-out.
    template <typename F>
    static void wait_until(F done)
    {
        while (!done()) {
            thread_yield();
        }
    }
};

// Atomic because note_call reads it on whichever thread runs the callback, and that thread is what
// the test wants to find out.
std::atomic<bool> dispatching;
std::vector<std::pair<std::thread::id, bool>> calls;  // caller, inside dispatch

// Records the calling thread and the flag instead of asserting here, so the test can compare both
// with its own thread once dispatch has returned.
void note_call(uint32_t, uint32_t, uint32_t, void *)
{
    calls.push_back({std::this_thread::get_id(), dispatching.load()});
}

TEST_F(OutputTest, NotificationsRunOnlyInsideDispatch)
{
    // SDL picks its driver from the environment when audio starts, so this has to stand before
    // zaudio_init.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(zaudio_init(-1, RATE)) << zaudio_error_code();
    EXPECT_FALSE(zaudio_render(nullptr, 0));  // the device pulls the mix, nobody else
    EXPECT_EQ(zaudio_error_code(), ZAUDIO_ERROR_NOTAVAIL);

    const std::string bytes = constant_wav(441, 100);
    ASSERT_TRUE(soundtest::write_bytes("music.dat", bytes));
    const uint32_t stream = zaudio_stream_create_file("music.dat", 0, static_cast<int64_t>(bytes.size()));
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    ASSERT_TRUE(zaudio_mixer_add(mixer, stream));
    ASSERT_NE(zaudio_channel_set_sync(stream, ZAUDIO_SYNC_END, note_call, nullptr), 0u);
    const uint32_t sample = zaudio_sample_load(bytes.data(), static_cast<int>(bytes.size()), 12);
    const uint32_t ch = zaudio_sample_get_channel(sample);
    // The sample lasts 441 frames, as long as the 10 ms slide below. Looping keeps the channel
    // alive, so that its level can still be read when the slide is over.
    ASSERT_TRUE(zaudio_channel_set_loop(ch, 1));
    ASSERT_TRUE(zaudio_channel_play(ch));
    ASSERT_TRUE(zaudio_channel_slide_volume(ch, 0.5f, 10));
    ASSERT_NE(zaudio_channel_set_sync(ch, ZAUDIO_SYNC_SLIDE, note_call, nullptr), 0u);
    // The stream moves only while its mixer plays. Starting the mixer last means the end
    // notification is registered before the stream can run out.
    ASSERT_TRUE(zaudio_channel_play(mixer));

    wait_until([&] {
        return zaudio_channel_is_active(stream) == ZAUDIO_STOPPED && zaudio_channel_get_volume(ch) == 0.5f;
    });
    // By now the stream has ended and the slide has reached 0.5, so both notifications are due. An
    // entry here would mean that the audio thread ran a callback itself.
    EXPECT_TRUE(calls.empty());
    dispatching = true;
    zaudio_dispatch_syncs();
    dispatching = false;
    ASSERT_EQ(calls.size(), 2u);
    for (const auto &[thread, inside] : calls) {
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_TRUE(inside);
    }
    ASSERT_TRUE(zaudio_free());
}

TEST_F(OutputTest, ConstantSampleReachesTheDiskAtItsLevel)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", "out.raw");
    ASSERT_TRUE(zaudio_init(-1, RATE)) << zaudio_error_code();
    const std::string bytes = constant_wav(RATE * 4, 10000);
    const uint32_t sample = zaudio_sample_load(bytes.data(), static_cast<int>(bytes.size()), 12);
    ASSERT_TRUE(zaudio_set_sample_volume(10000));
    ASSERT_TRUE(zaudio_channel_play(zaudio_sample_get_channel(sample)));
    // The device writes silence until the sample starts, and a loaded machine
    // may write a lot of it: wait for the sample itself, not for a file size.
    const auto at_level = [] {
        // Reads the whole file again on each poll. Halving the byte count drops an odd last byte,
        // which a read in the middle of a write can leave.
        const std::string raw = read_file("out.raw");
        const auto *pcm = reinterpret_cast<const int16_t *>(raw.data());
        size_t n = 0;
        for (size_t i = 0; i < raw.size() / 2; i++) {
            n += pcm[i] >= 9999;
        }
        return n;
    };
    // 9600 samples make 4800 frames of two channels, a small part of the four seconds loaded, so
    // the wait is over long before the sample ends.
    wait_until([&] { return at_level() >= 2 * 4800u; });
    ASSERT_TRUE(zaudio_free());
    sound_cleanup();

    const std::string raw = read_file("out.raw");
    const auto *pcm = reinterpret_cast<const int16_t *>(raw.data());
    // Silence and the constant 10000 are both in range, with one step allowed for rounding. A
    // negative or louder value means that something else got into the output.
    for (size_t i = 0; i < raw.size() / 2; i++) {
        ASSERT_GE(pcm[i], 0) << i;
        ASSERT_LE(pcm[i], 10001) << i;
    }
}

TEST_F(OutputTest, SoundControlStaysSilentWithoutADevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundControl &sc = SoundControl::Sounds;
    // Sounds is a shared static object, so it is reset here to keep what earlier code left in it
    // out of the checks.
    sc = SoundControl{};
    EXPECT_FALSE(sc.OnInit());
    EXPECT_FALSE(sc.library_initialized);
    const std::string log = read_file("Zarvel.log");
    EXPECT_NE(log.find("BASS_Init: Failed to init BASS Library!\nBAS_INIT: 3\n"), std::string::npos) << log;

    // From here on the manager is used as if init had worked: each call has to return quietly and
    // leave its list empty.
    const std::string bytes = constant_wav(100, 1);
    sc.AddSoundFile("audio/waves/a.wav", bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(sc.soundFileList.empty());
    std::string doc = "<Zarvel><a loop=\"\" volume=\"10\">a.wav</a></Zarvel>";
    sc.ParseSoundFile(doc.data(), "data/sounds.xml");
    EXPECT_TRUE(sc.soundLoops.empty());
    EXPECT_EQ(sc.PlaySoundMix("a", 1.0f, false), 0u);
    sc.UpdateSoundLoop("a", 1.0f);
    sc.StartPlaylist({"title"});
    EXPECT_TRUE(sc.playlist.empty());
    sc.OnLoop(false);
    // The volumes are still kept.
    sc.SetMusicVolume(0.5f);
    // 0.5 is kept as 3750, which fits a full scale of 7500, and has to read back as exactly 0.5
    // although no device is open.
    EXPECT_EQ(sc.musicVolume, 3750);
    EXPECT_EQ(sc.GetMusicVolume(), 0.5f);
    sc.OnCleanup();
}

}  // namespace

}  // namespace output_test
