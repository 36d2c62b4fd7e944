// labels: unit threads
// Sounds made by the resource manager: streams on package entries and
// sounds loaded into memory.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/resource.h>

#include "../resource/resource_test_util.h"
#include "sound/decode.h"
#include "sound/sound-internal.h"
#include "sound_testdata.h"

namespace resource_test {

namespace {

using soundtest::Samples;
using testpkg::deflated;
using testpkg::plain;

class SoundResourceTest : public restest::ResourceEnv {
protected:
    // The base class has to be set up first, since the package is added through it, and the
    // manager is created once the package is in place.
    void SetUp() override
    {
        restest::ResourceEnv::SetUp();
        soundtest::OggOptions stereo;
        // Stereo at 32,000 Hz, unlike the mono WAV at 22,050 Hz, so the format checks cannot pass
        // by mixing up the two.
        stereo.channels = 2;
        stereo.rate = 32000;
        ogg_ = soundtest::ogg(6000, stereo, soundtest::sine_440);
        wav_ = soundtest::wav(Samples(300, 42));
        // The 777 bytes of padding are an entry of their own and also serve as one that holds no
        // sound. The same WAV is stored plain and deflated, so both ways of loading can be
        // compared with wav_.
        ASSERT_NE(add_package("game.dat", {plain("pad", std::string(777, 'p')),
                                           plain("audio/music/theme.ogg", ogg_),
                                           plain("audio/sfx/beep.wav", wav_),
                                           deflated("audio/sfx/packed.wav", wav_),
                                           plain("audio/sfx/text.wav", "not a sound at all")}),
                  nullptr);
        mgr_ = resource_create(0);
        ASSERT_NE(mgr_, nullptr);
    }
    void TearDown() override
    {
        // The manager goes first, while the environment that its sounds were loaded from still
        // exists.
        resource_destroy(mgr_);
        restest::ResourceEnv::TearDown();
    }

    std::string ogg_, wav_;
    ResourceManager *mgr_ = nullptr;
};

TEST_F(SoundResourceTest, StreamedMusicDecodesFromThePackage)
{
    // A stream can be fetched right after opening, with no wait as for loaded sounds.
    const int id = resource_open_sound(mgr_, "audio/music/theme.ogg");
    ASSERT_NE(id, 0);
    Sound *sound = resource_get_sound(mgr_, id);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->format, SOUND_FORMAT_OGG);
    EXPECT_TRUE(sound->is_file);
    EXPECT_EQ(sound->datalen, static_cast<int>(ogg_.size()));
    EXPECT_TRUE(sound_is_stereo(sound));
    EXPECT_EQ(sound_native_freq(sound), 32000);

    // The whole stream reads back through the package file.
    SoundDecodeHandle *h = sound_decode_open_from_file(sound->format, sound->fh, sound->dataofs,
                                                       sound->datalen, 0, 1);
    ASSERT_NE(h, nullptr);
    // Room for 7,000 stereo frames, 1,000 more than the stream has. The read still succeeds, and
    // the position below counts just the 6,000 real ones.
    Samples buf(2 * 7000);
    ASSERT_TRUE(sound_decode_get_pcm(h, buf.data(), 7000));
    EXPECT_FLOAT_EQ(sound_decode_get_position(h), 6000.0f / 32000);
    // Closed before the resource is freed, because the decoder was opened on the file handle that
    // belongs to the sound.
    sound_decode_close(h);
    resource_free(mgr_, id);
}

TEST_F(SoundResourceTest, StreamOfSomethingElseIsRefused)
{
    // The content decides and not the .wav name. Opening a stream fails at once with 0, whereas
    // loading the same entry gives a valid id.
    EXPECT_EQ(resource_open_sound(mgr_, "audio/sfx/text.wav"), 0);
    EXPECT_EQ(resource_open_sound(mgr_, "pad"), 0);
}

TEST_F(SoundResourceTest, LoadedSoundsLiveInMemory)
{
    const int plain_id = resource_load_sound(mgr_, "audio/sfx/beep.wav", 0);
    const int packed_id = resource_load_sound(mgr_, "audio/sfx/packed.wav", 0);
    // Loading hands out an id before the bytes are known to be a sound, so this succeeds. The
    // failure shows only later, as a null object.
    const int text_id = resource_load_sound(mgr_, "audio/sfx/text.wav", 0);
    ASSERT_NE(plain_id, 0);
    ASSERT_NE(packed_id, 0);
    ASSERT_NE(text_id, 0);
    // The mark is taken after the three loads, so waiting for it covers all of them. The sounds
    // may be fetched only after this.
    resource_wait(mgr_, resource_mark(mgr_));
    for (int id : {plain_id, packed_id}) {
        Sound *sound = resource_get_sound(mgr_, id);
        ASSERT_NE(sound, nullptr) << id;
        EXPECT_EQ(sound->format, SOUND_FORMAT_WAV);
        EXPECT_FALSE(sound->is_file);
        ASSERT_EQ(sound->datalen, static_cast<int>(wav_.size()));
        // The deflated entry must give the same bytes as the plain one, and datalen is the
        // unpacked size.
        EXPECT_EQ(std::string(static_cast<const char *>(sound->data), wav_.size()), wav_);
        EXPECT_FALSE(sound_is_stereo(sound));
        EXPECT_EQ(sound_native_freq(sound), 22050);
    }
    // Bytes that are no sound leave an entry without an object.
    EXPECT_EQ(resource_get_sound(mgr_, text_id), nullptr);
}

}  // namespace

}  // namespace resource_test
