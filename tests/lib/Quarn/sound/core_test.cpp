// labels: unit threads posix
// The sound front end: sound objects and format detection, and channels on
// an output device (SDL's dummy driver, which pulls the mixer in real time).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/memory.h>
#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "sound/decode.h"
#include "sound/filter.h"
#include "sound/mixer.h"
#include "sound/sound-internal.h"
#include "sound_testdata.h"
#include "sysdep/sys-files.h"

namespace core_test {

namespace {

using soundtest::Samples;

// Exercises the sound front end in three settings: sound objects alone, channel calls with no
// device open, and channels on an open device. Sounds are made from bytes in memory or from a
// range of a file and then played on numbered channels, where a result of 0 means that nothing was
// started. Each channel playing a sound counts as one use of it, and the device tests compare that
// counter with what the channel and the mixer report. The output advances in real time, so tests
// that need a sound to end poll the mixer before they call sound_update().
std::string bytes_of(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

// The name becomes the suffix of the generated test's name, so it has to be unique in the list and
// hold only letters, digits and underscores.
struct DetectCase {
    const char *name;
    std::string bytes;
    SoundFormat format;  // SOUND_FORMAT_AUTODETECT: not accepted
};

class DetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, CreateDetectsTheFormat)
{
    std::string bytes = GetParam().bytes;
    EXPECT_EQ(sound_detect_format(bytes.data(), static_cast<int>(bytes.size())), GetParam().format);
    Sound *sound = sound_create(bytes.data(), static_cast<int>(bytes.size()), SOUND_FORMAT_AUTODETECT, 0);
    // The same value that asks for detection also reports its failure, so a case expecting it must
    // get no object, and there is nothing to destroy.
    if (GetParam().format == SOUND_FORMAT_AUTODETECT) {
        EXPECT_EQ(sound, nullptr);
        return;
    }
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->format, GetParam().format);
    EXPECT_EQ(sound->datalen, static_cast<int>(bytes.size()));
    EXPECT_NE(sound->data, bytes.data());  // its own copy
    EXPECT_EQ(sound->usage_counter, 0);
    // A new sound carries -1 in both loop fields until sound_set_loop() stores values there, which
    // keeps "not set" apart from a valid start or length of 0.
    EXPECT_EQ(sound->loopstart, -1);
    EXPECT_EQ(sound->looplen, -1);
    EXPECT_FALSE(sound->is_file);
    sound_destroy(sound);
}

// The cases sit on both sides of each limit. The RIFF strings give their length explicitly because
// a plain literal would end at the first zero byte, after four characters. An MP3 sync needs
// eleven set bits: 0xFF 0xE0 just has them, while 0xDF lacks the bit 0x20. The text case is 12
// bytes long, so it fails on its content and not on its length.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, DetectTest,
    ::testing::Values(
        DetectCase{"Wav12", std::string("RIFF\0\0\0\0WAVE", 12), SOUND_FORMAT_WAV},
        DetectCase{"Wav11TooShort", std::string("RIFF\0\0\0\0WAV", 11), SOUND_FORMAT_AUTODETECT},
        DetectCase{"WaveNotAt8", std::string("RIFF\0\0\0\0AVI ", 12), SOUND_FORMAT_AUTODETECT},
        DetectCase{"Mp3Sync", bytes_of({0xFF, 0xFB}), SOUND_FORMAT_MP3},
        DetectCase{"Mp3SyncE0", bytes_of({0xFF, 0xE0, 0x00}), SOUND_FORMAT_MP3},
        DetectCase{"NotQuiteSync", bytes_of({0xFF, 0xDF}), SOUND_FORMAT_AUTODETECT},
        DetectCase{"OneByte", bytes_of({0xFF}), SOUND_FORMAT_AUTODETECT},
        DetectCase{"Ogg", std::string("OggS"), SOUND_FORMAT_OGG},
        DetectCase{"OggTooShort", std::string("Ogg"), SOUND_FORMAT_AUTODETECT},
        DetectCase{"Text", std::string("hello world!"), SOUND_FORMAT_AUTODETECT}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SoundObjectTest, CreateRefusalsAndAdoption)
{
    char one = 'x';
    EXPECT_EQ(sound_create(nullptr, 4, SOUND_FORMAT_WAV, 0), nullptr);
    EXPECT_EQ(sound_create(&one, 0, SOUND_FORMAT_WAV, 0), nullptr);
    // An adopted buffer is the sound's even when creation fails.
    void *junk = mem_alloc(16, 0, MEM_ALLOC_CLEAR);
    // Sixteen zero bytes match no format, so this creation fails with the last argument set to 1.
    // The test must not free junk afterwards, since the call has already taken it over.
    EXPECT_EQ(sound_create(junk, 16, SOUND_FORMAT_AUTODETECT, 1), nullptr);
    void *ogg = mem_alloc(8, 0, 0);
    std::memcpy(ogg, "OggSxxxx", 8);
    Sound *sound = sound_create(ogg, 8, SOUND_FORMAT_AUTODETECT, 1);
    ASSERT_NE(sound, nullptr);
    // The same pointer shows that the buffer was adopted and not copied, which is why it came from
    // mem_alloc() and why the test has no free call for it.
    EXPECT_EQ(sound->data, ogg);
    // An explicit format is taken as given.
    Sound *forced = sound_create(&one, 1, SOUND_FORMAT_OGG, 0);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->format, SOUND_FORMAT_OGG);
    sound_destroy(forced);
    sound_destroy(sound);
    sound_destroy(nullptr);
}

TEST(SoundObjectTest, AudioParametersAreReadOnceAndCached)
{
    soundtest::WavOptions o;
    o.channels = 2;
    o.rate = 32000;
    // Twenty samples in two channels make ten frames, which is enough here because only the header
    // fields are looked at.
    std::string wav = soundtest::wav(Samples(20, 1), o);
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_AUTODETECT, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound_is_stereo(sound));
    EXPECT_EQ(sound_native_freq(sound), 32000);
    EXPECT_TRUE(sound->have_audio_params);
    sound_destroy(sound);

    // No decoder for MP3: nothing is cached and the next call tries again.
    std::string mp3 = bytes_of({0xFF, 0xFB, 0x90, 0x00});
    // Creation succeeds because it goes by the sync bytes alone; that the data can't be decoded
    // shows up only when the parameters are asked for.
    Sound *undecodable = sound_create(mp3.data(), 4, SOUND_FORMAT_AUTODETECT, 0);
    ASSERT_NE(undecodable, nullptr);
    EXPECT_FALSE(sound_is_stereo(undecodable));
    EXPECT_EQ(sound_native_freq(undecodable), 0);
    EXPECT_FALSE(undecodable->have_audio_params);
    sound_destroy(undecodable);
}

// A call with either value negative is dropped as a whole. Had the later calls been applied in
// part, the length would have become 3 or the start 2; both stay at the 5 and 0 of the first call.
// A length of 0 is valid.
TEST(SoundObjectTest, LoopPointsIgnoreNegatives)
{
    std::string wav = soundtest::wav(Samples(20, 1));
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_WAV, 0);
    ASSERT_NE(sound, nullptr);
    sound_set_loop(sound, 5, 0);
    sound_set_loop(sound, -1, 3);
    sound_set_loop(sound, 2, -3);
    EXPECT_EQ(sound->loopstart, 5);
    EXPECT_EQ(sound->looplen, 0);
    sound_destroy(sound);
}

// Sets up threads before the file layer and takes them down in the reverse order. Streamed sounds
// need both, unlike the sounds made from memory above.
class StreamTest : public ::testing::Test {
protected:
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

TEST_F(StreamTest, DetectsFromTheFileRange)
{
    std::string ogg = soundtest::ogg(2000, {}, soundtest::sine_440);
    // The stream lies between filler bytes that match no format, so detection works only if it
    // reads at the given offset of 100 and not at the start of the file.
    ASSERT_TRUE(soundtest::write_bytes("pack.bin", std::string(100, 'z') + ogg + std::string(3000, 'z')));
    SysFile *fh = sys_file_open("pack.bin");
    ASSERT_NE(fh, nullptr);
    Sound *sound = sound_create_stream(fh, 100, static_cast<int>(ogg.size()), SOUND_FORMAT_AUTODETECT);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->format, SOUND_FORMAT_OGG);
    EXPECT_TRUE(sound->is_file);
    EXPECT_EQ(sound->fh, fh);
    EXPECT_EQ(sound->dataofs, 100);
    EXPECT_FALSE(sound_is_stereo(sound));
    EXPECT_EQ(sound_native_freq(sound), 44100);
    sound_destroy(sound);  // closes fh
}

// After each refusal the same handle is used again, which would fail if a refused call had closed
// it. Only the last call succeeds and hands the file to the sound.
TEST_F(StreamTest, RefusalsLeaveTheFileWithTheCaller)
{
    ASSERT_TRUE(soundtest::write_bytes("pack.bin", "xxOggSxxxxxx"));
    SysFile *fh = sys_file_open("pack.bin");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(sound_create_stream(nullptr, 0, 10, SOUND_FORMAT_AUTODETECT), nullptr);
    EXPECT_EQ(sound_create_stream(fh, 2, 0, SOUND_FORMAT_AUTODETECT), nullptr);
    // One byte, the "O", is too little to detect anything, and the range from 0 in the next call
    // starts with "xxOg", which is no known signature.
    EXPECT_EQ(sound_create_stream(fh, 2, 1, SOUND_FORMAT_AUTODETECT), nullptr);
    EXPECT_EQ(sound_create_stream(fh, 0, 12, SOUND_FORMAT_AUTODETECT), nullptr);
    // A range running past the end of the file is a short read.
    EXPECT_EQ(sound_create_stream(fh, 2, 100, SOUND_FORMAT_AUTODETECT), nullptr);
    // Four bytes are just the "OggS" signature. Creating a stream checks no more than that, so it
    // says nothing about whether the data can be decoded.
    Sound *sound = sound_create_stream(fh, 2, 4, SOUND_FORMAT_AUTODETECT);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->format, SOUND_FORMAT_OGG);
    sound_destroy(sound);
}

TEST(SoundNoDeviceTest, ChannelOperationsDoNothing)
{
    sound_init();
    std::string wav = soundtest::wav(Samples(20, 1));
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_WAV, 0);
    ASSERT_NE(sound, nullptr);
    sound_pause_all();
    sound_resume_all();
    sound_enable_headphone_disconnect_check();
    EXPECT_FALSE(sound_check_headphone_disconnect());
    sound_acknowledge_headphone_disconnect();
    EXPECT_EQ(sound_play(sound, 0, 1, 0, 0), 0);
    EXPECT_EQ(sound_reserve_channel(), 0);
    EXPECT_FALSE(sound_is_playing(1));
    EXPECT_EQ(sound_get_latency(), 0.0f);
    EXPECT_EQ(sound_set_latency(0.1f), 0.0f);
    EXPECT_FALSE(sound_check_format(SOUND_FORMAT_WAV));
    EXPECT_EQ(sound_playback_pos(1), 0.0f);
    // The filter's ownership passes to sound_set_filter() even when there is no channel to put it
    // on, so the test doesn't close it.
    SoundFilterHandle *filter = sound_filter_open_flange(0, 44100, 1, 0.001f);
    sound_set_filter(1, filter);  // closed at once
    // A device with zero channels is refused.
    EXPECT_FALSE(sound_open_device("", 0));
    sound_destroy(sound);
    sound_cleanup();
}

// Opens a device with four channels and prepares one sound that the tests play looped. It holds
// 4,000 frames at 22,050 Hz, about 0.18 seconds, so a test that needs a lasting sound must pass 1
// as the loop argument.
class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        time_init();
        sound_init();
        ASSERT_TRUE(sound_open_device("", 4));
        loop_wav = soundtest::wav(Samples(4000, 1000));
        looping = sound_create(loop_wav.data(), static_cast<int>(loop_wav.size()), SOUND_FORMAT_WAV, 0);
        ASSERT_NE(looping, nullptr);
    }
    void TearDown() override
    {
        // Tests may end with channels still playing this sound. Cleaning up first stops them;
        // destroying a sound in use would only mark it to be freed later.
        sound_cleanup();
        sound_destroy(looping);
        thread_cleanup();
    }

    // Waits (without a time limit that matters) for the output to stop a
    // channel's mixer channel.
    static bool wait_stopped(int channel)
    {
        // Thirty seconds is far longer than the sounds and fades used here, so reaching it means
        // that the output has stalled. The caller then gets false and the test fails instead of
        // hanging.
        const double end = time_now() + 30;
        while (sound_mixer_status(channel)) {
            if (time_now() > end) {
                return false;
            }
            time_delay(0.001);
        }
        return true;
    }

    std::string loop_wav;
    // Starts as null because TearDown() also runs when an assertion in SetUp() has failed before
    // the sound was made, and sound_destroy() is then called with null.
    Sound *looping = nullptr;
};

TEST_F(SoundDeviceTest, DeviceSettings)
{
    EXPECT_TRUE(sound_open_device("", 4));  // already open
    EXPECT_TRUE(sound_check_format(SOUND_FORMAT_WAV));
    EXPECT_TRUE(sound_check_format(SOUND_FORMAT_OGG));
    EXPECT_FALSE(sound_check_format(SOUND_FORMAT_MP3));
    EXPECT_GT(sound_get_latency(), 0.0f);
    EXPECT_EQ(sound_set_latency(0.5f), sound_get_latency());
    EXPECT_FALSE(sound_check_headphone_disconnect());
    sound_set_global_volume(20);  // ignored
    EXPECT_FLOAT_EQ(sound_mixer_get_base_volume(), 1.0f);
    sound_set_global_volume(2);
    EXPECT_FLOAT_EQ(sound_mixer_get_base_volume(), 2.0f);
}

TEST_F(SoundDeviceTest, PlayArgumentChecks)
{
    EXPECT_EQ(sound_play(nullptr, 0, 1, 0, 1), 0);
    // The device has channels 1 to 4, so 5 and -1 are out of range. The calls after these fail on
    // a negative volume and on a pan above 1.
    EXPECT_EQ(sound_play(looping, 5, 1, 0, 1), 0);
    EXPECT_EQ(sound_play(looping, -1, 1, 0, 1), 0);
    EXPECT_EQ(sound_play(looping, 0, -0.5f, 0, 1), 0);
    EXPECT_EQ(sound_play(looping, 0, 1, 1.5f, 1), 0);
    EXPECT_EQ(sound_play_decoder(nullptr, 0, 1, 0), 0);
    // A refused play must not count as a use, or the sound could not be freed when it is
    // destroyed.
    EXPECT_EQ(looping->usage_counter, 0);
}

// Walks through the four channels in order, so each step depends on the state left by the one
// before. Channels 1 and 2 are reserved, and automatic plays then get 3 and 4. A channel can be
// named in sound_play() only while it is reserved.
TEST_F(SoundDeviceTest, ReservedChannelsAreNamedOnlyExplicitly)
{
    EXPECT_EQ(sound_play(looping, 3, 1, 0, 1), 0);  // not reserved
    EXPECT_EQ(sound_reserve_channel(), 1);
    EXPECT_EQ(sound_reserve_channel(), 2);
    EXPECT_EQ(sound_play(looping, 0, 1, 0, 1), 3);
    EXPECT_EQ(sound_play(looping, 0, 1, 0, 1), 4);
    // Automatic choice skips the idle reserved channels.
    EXPECT_EQ(sound_play(looping, 0, 1, 0, 1), 0);
    // No channel is left to reserve: two are reserved already and the other two are playing.
    EXPECT_EQ(sound_reserve_channel(), 0);
    EXPECT_EQ(looping->usage_counter, 2);

    EXPECT_EQ(sound_play(looping, 2, 1, 0, 1), 2);
    EXPECT_EQ(looping->usage_counter, 3);
    // A second play on a reserved channel replaces the first.
    SoundDecodeHandle *first = sound_channel_decoder(2);
    EXPECT_EQ(sound_play(looping, 2, 0.5f, 0, 1), 2);
    EXPECT_NE(sound_channel_decoder(2), first);
    // The replaced play gives back its use as the new one takes its own, so the count stays at 3.
    EXPECT_EQ(looping->usage_counter, 3);

    // Freeing the reservation leaves the sound playing; resetting keeps it.
    sound_free_channel(2);
    EXPECT_TRUE(sound_is_playing(2));
    // Channel 2 is still busy but no longer reserved, so it can't be named any more.
    EXPECT_EQ(sound_play(looping, 2, 1, 0, 1), 0);
    sound_cut(2);
    EXPECT_FALSE(sound_is_playing(2));
    EXPECT_EQ(looping->usage_counter, 2);
    sound_cut(1);  // reserved but idle: nothing
    // Cutting channel 2 after its reservation was freed returns it to the automatic choice.
    // Channel 1 is idle too but still reserved, so the result is 2.
    EXPECT_EQ(sound_play(looping, 0, 1, 0, 1), 2);
}

// A channel's own pause and the global pause are kept apart. Resuming everything lifts only the
// global one, and a paused channel still counts as playing although its mixer channel is stopped.
TEST_F(SoundDeviceTest, ChannelPauseOutlastsGlobalResume)
{
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    sound_pause(ch);
    EXPECT_FALSE(sound_mixer_status(ch));
    EXPECT_TRUE(sound_is_playing(ch));
    sound_pause_all();
    sound_resume_all();
    EXPECT_FALSE(sound_mixer_status(ch));
    sound_resume(ch);
    EXPECT_TRUE(sound_mixer_status(ch));
}

TEST_F(SoundDeviceTest, GlobalPauseHoldsBackChannelResume)
{
    const int a = sound_play(looping, 0, 1, 0, 1);
    const int b = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(b, 0);
    sound_pause_all();
    EXPECT_FALSE(sound_mixer_status(a));
    EXPECT_FALSE(sound_mixer_status(b));
    // This clears only the channel's own pause. The mixer channel starts again when
    // sound_resume_all() lifts the global one.
    sound_resume(a);  // stays silent during the global pause
    EXPECT_FALSE(sound_mixer_status(a));
    sound_resume_all();
    EXPECT_TRUE(sound_mixer_status(a));
    EXPECT_TRUE(sound_mixer_status(b));
}

TEST(SoundPauseWithoutDeviceTest, LeavesNoGlobalPauseBehind)
{
    ASSERT_TRUE(thread_init());
    sound_init();
    sound_pause_all();  // no device: must not set the global pause
    ASSERT_TRUE(sound_open_device(nullptr, 2));
    std::string wav = soundtest::wav(Samples(4000, 1000));
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_WAV, 0);
    const int ch = sound_play(sound, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    sound_pause(ch);
    // If the earlier sound_pause_all() had been remembered, this resume would be held back and the
    // mixer channel would stay silent.
    sound_resume(ch);
    EXPECT_TRUE(sound_mixer_status(ch));
    sound_cleanup();
    sound_destroy(sound);
    thread_cleanup();
}

TEST_F(SoundDeviceTest, DestroyWhilePlayingWaitsForTheLastChannel)
{
    std::string wav = soundtest::wav(Samples(4000, 1000));
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_WAV, 0);
    const int a = sound_play(sound, 0, 1, 0, 1);
    const int b = sound_play(sound, 0, 1, 0, 1);
    ASSERT_NE(b, 0);
    EXPECT_EQ(sound->usage_counter, 2);
    // Two channels still use the sound, so this call only sets free_on_stop. The object stays
    // readable until the last use ends.
    sound_destroy(sound);
    EXPECT_TRUE(sound->free_on_stop);
    sound_cut(a);
    EXPECT_EQ(sound->usage_counter, 1);
    sound_cut(b);  // frees it (the sanitizers watch for a leak or a second free)
    // The pointer is invalid after the second cut, so the check asks the channel and no longer
    // reads the sound.
    EXPECT_FALSE(sound_is_playing(b));
}

// The rate is a factor on the sound's own 22,050 Hz, so 1.5 gives 33,075. A negative factor is
// ignored and leaves that value, 0 is accepted, and 1e9 would pass the 32-bit range and is held at
// INT32_MAX.
TEST_F(SoundDeviceTest, PlaybackRateScalesTheDecodeRate)
{
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    sound_set_playback_rate(ch, 1.5f);
    EXPECT_EQ(sound_channel_decoder(ch)->internal->decode_freq, 33075);
    sound_set_playback_rate(ch, -1);
    EXPECT_EQ(sound_channel_decoder(ch)->internal->decode_freq, 33075);
    sound_set_playback_rate(ch, 0);
    EXPECT_EQ(sound_channel_decoder(ch)->internal->decode_freq, 0);
    sound_set_playback_rate(ch, 1e9f);
    EXPECT_EQ(sound_channel_decoder(ch)->internal->decode_freq, INT32_MAX);
}

TEST_F(SoundDeviceTest, FadeAndVolume)
{
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    // A negative time is refused: the sound goes on and no fade is started.
    sound_fade(ch, -1);
    SoundMixerChannelState s{};
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    EXPECT_EQ(s.fade_rate, 0);
    EXPECT_TRUE(sound_is_playing(ch));
    sound_adjust_volume(ch, 0.5f, 0);
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    // Mixer volume is fixed-point with 1 << 24 as full volume, so a half is 1 << 23. The time of 0
    // applies it at once, with no fade.
    EXPECT_EQ(s.volume, 1 << 23);
    // Ten seconds is long enough for the fade to be still running when the state is read. Unlike
    // sound_fade(), it must not cut the channel at its end, hence the check of fade_cut.
    sound_adjust_volume(ch, 1, 10);
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    EXPECT_GT(s.fade_rate, 0);
    EXPECT_FALSE(s.fade_cut);
    sound_set_pan(ch, -1);
    ASSERT_TRUE(sound_mixer_get_state(ch, &s));
    // The mixer counts pan from 0 at the far left, so -1 becomes 0.
    EXPECT_EQ(s.pan, 0);
    // A fade over no time cuts the channel at once, without waiting for the output or for
    // sound_update().
    sound_fade(ch, 0);
    EXPECT_FALSE(sound_is_playing(ch));
}

TEST_F(SoundDeviceTest, UpdateResetsChannelsWhoseSoundEnded)
{
    // Fifty frames at 22,050 Hz last about 2.3 ms, so the unlooped sound soon runs out.
    std::string wav = soundtest::wav(Samples(50, 1000));
    Sound *sound = sound_create(wav.data(), static_cast<int>(wav.size()), SOUND_FORMAT_WAV, 0);
    const int ch = sound_play(sound, 0, 1, 0, 0);
    ASSERT_NE(ch, 0);
    // A looping sound on a second channel shows that sound_update() resets only channels that have
    // ended.
    const int still = sound_play(looping, 0, 1, 0, 1);
    ASSERT_TRUE(wait_stopped(ch));
    // An ended sound counts as playing until the channel is reset.
    EXPECT_TRUE(sound_is_playing(ch));
    sound_update();
    EXPECT_FALSE(sound_is_playing(ch));
    EXPECT_EQ(sound->usage_counter, 0);
    EXPECT_TRUE(sound_is_playing(still));
    sound_destroy(sound);
}

TEST_F(SoundDeviceTest, CuttingFadeEndsTheChannel)
{
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    // The sound loops and would not end by itself, so only the fade can stop the mixer channel.
    sound_fade(ch, 0.01f);
    ASSERT_TRUE(wait_stopped(ch));
    sound_update();
    EXPECT_FALSE(sound_is_playing(ch));
}

TEST_F(SoundDeviceTest, FiltersAreExchangedWhilePlaying)
{
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    // Swaps filters again and again while the output is mixing the channel. The short delay lets
    // some mixing fall between exchanges, so that a filter is likely to be in use when it is
    // replaced.
    for (int i = 0; i < 50; i++) {
        sound_set_flange(ch, 1, 0.5f, 0.002f);
        time_delay(0.0005);
        sound_set_filter(ch, sound_filter_open_flange(0, 48000, 1, 0.001f));
        sound_set_flange(ch, 0, 0, 0);
    }
    sound_set_flange(ch, 1, 0, 0.002f);  // refused: no period
    sound_set_filter(ch, sound_filter_open_flange(0, 48000, 1, 0.001f));
    sound_set_filter(3, sound_filter_open_flange(0, 48000, 1, 0.001f));  // idle: closed
    EXPECT_TRUE(sound_mixer_status(ch));
    // The channel still holds its last filter here, so the cut has to deal with a filter as well
    // as a decoder.
    sound_cut(ch);
}

TEST_F(SoundDeviceTest, PositionFollowsTheDecoder)
{
    EXPECT_EQ(sound_playback_pos(1), 0.0f);
    const int ch = sound_play(looping, 0, 1, 0, 1);
    ASSERT_NE(ch, 0);
    sound_enable_loop(ch, 0);
    EXPECT_FALSE(sound_channel_decoder(ch)->internal->loop);
    // No sound_update() may follow before the position is read: it would reset the ended channel,
    // and an idle channel reports 0.
    ASSERT_TRUE(wait_stopped(ch));
    // 4,000 frames at 22,050 Hz played once: the position ends at or just
    // before their end (the resampler keeps the last source step).
    const float pos = sound_playback_pos(ch);
    EXPECT_LE(pos, 4000.0f / 22050);
    EXPECT_GE(pos, 3998.0f / 22050);
}

}  // namespace

}  // namespace core_test
