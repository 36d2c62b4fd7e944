// Sound synthesis for the package: parameter files, rendering and the WAV and
// Ogg writers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "encode.h"
#include "sfxfile.h"
#include "synth.h"

namespace sfxgen_test {

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, so the
// size assertions in the tests below must come before any indexing.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Needs four bytes from `at` on. The top byte is cast to unsigned before its shift, because 0x80
// or more shifted by 24 does not fit a signed int. The bytes 22 56 00 00 give 0x5622 = 22050.
uint32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(SfxFile, ParsesSoundsLayersAndMusic)
{
    // The text mixes in a comment, a blank line and one CRLF ending. The \r follows the loop
    // length directly, so it must not end up in the number 2.5.
    const std::string text =
        "# a comment\n"
        "sound waves/a.wav\n"
        "layer wave=square freq=300:150 len=0.5 start=0.1 vol=0.4 repeat=3:0.2 vib=5:0.01\n"
        "\n"
        "sound waves/b.wav loop 2.5\r\n"
        "layer wave=noise len=3 lowpass=800\n"
        "music music/m.ogg tempo=120 bars=4 root=50 scale=major chords=0,3,4 parts=pad,drums seed=9\n";
    sfxgen::SoundFile file;
    std::string error;
    ASSERT_TRUE(sfxgen::parse_sound_file(text, "x.sfx", &file, &error)) << error;
    ASSERT_EQ(file.effects.size(), 2u);
    const sfxgen::Layer &l = file.effects[0].layers.at(0);
    EXPECT_EQ(l.wave, sfxgen::Wave::Square);
    EXPECT_DOUBLE_EQ(l.freq_start, 300);
    EXPECT_DOUBLE_EQ(l.freq_end, 150);
    EXPECT_DOUBLE_EQ(l.start, 0.1);
    EXPECT_EQ(l.repeat, 3);
    EXPECT_DOUBLE_EQ(l.gap, 0.2);
    EXPECT_DOUBLE_EQ(l.vibrato_depth, 0.01);
    EXPECT_TRUE(file.effects[1].loop);
    EXPECT_DOUBLE_EQ(file.effects[1].loop_length, 2.5);
    ASSERT_EQ(file.music.size(), 1u);
    EXPECT_FALSE(file.music[0].minor);
    EXPECT_EQ(file.music[0].chords, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(file.music[0].parts, (std::vector<std::string>{"pad", "drums"}));
}

TEST(SfxFile, ErrorsNameTheFileAndLine)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"layer len=1\n", "x.sfx:1: layer outside a sound"},
        {"sound a.wav\nlayer wave=organ\n", "x.sfx:2: bad layer setting 'wave=organ'"},
        {"sound a.wav\nlayer len=0\n", "x.sfx:2: a layer needs len > 0"},
        {"sound a.wav\nlayer freq=-5\n", "x.sfx:2: bad layer setting 'freq=-5'"},
        {"sound a.wav loop\n", "x.sfx:1: unknown sound option"},
        {"\n\nmusic m.ogg scale=lydian\n", "x.sfx:3: bad music setting 'scale=lydian'"},
        {"beep\n", "x.sfx:1: unknown keyword 'beep'"},
        {"sound a.wav\n", "x.sfx: sound a.wav has no layer"},
    };
    for (const auto &c : cases) {
        sfxgen::SoundFile file;
        std::string error;
        EXPECT_FALSE(sfxgen::parse_sound_file(c.text, "x.sfx", &file, &error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the message may go on after the expected text.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(Synth, EffectLastsUntilItsLastVoiceAndIsNormalised)
{
    sfxgen::Effect e;
    e.name = "t";
    e.rate = 8000;
    sfxgen::Layer a;
    a.length = 0.25;
    sfxgen::Layer b;
    b.start = 0.5;
    b.length = 0.25;
    b.repeat = 2;
    b.gap = 0.25;  // the second copy ends at 0.5 + 0.25 + 0.25 = 1.0 s
    e.layers = {a, b};
    const std::vector<float> s = sfxgen::render_effect(e);
    // 1.0 s at 8000 frames per second is 8000 frames; one more is accepted for rounding up.
    EXPECT_GE(s.size(), 8000u);
    EXPECT_LE(s.size(), 8001u);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.9f, 1e-5);
    // Between the first voice (ends 0.25 s) and the second (starts 0.5 s) there is silence.
    EXPECT_EQ(s[3000], 0.0f);
}

TEST(Synth, LoopsHaveTheirLengthAndJoinWithoutAStep)
{
    sfxgen::Effect e;
    e.name = "loop";
    e.rate = 8000;
    e.loop = true;
    e.loop_length = 1.0;
    sfxgen::Layer tone;
    tone.freq_start = tone.freq_end = 97.3;  // 97.3 cycles: without the fold the join would jump
    // The tone runs 0.2 s, or 1600 frames, past the loop, yet the result must still hold exactly
    // 8000 frames.
    tone.length = 1.2;
    // Without attack and release the tone does not fade at its ends, so a smooth join cannot come
    // from silence on both sides.
    tone.attack = tone.release = 0.0;
    e.layers = {tone};
    const std::vector<float> s = sfxgen::render_effect(e);
    ASSERT_EQ(s.size(), 8000u);
    // The largest step between neighbouring samples of a 97 Hz sine at 0.9 is about
    // 0.9 * 2 * pi * 97.3 / 8000 = 0.069; the join from the end back to the start
    // must be no bigger than a step inside the loop.
    float largest = 0;
    for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.05f);
}

// Rendering the same effect twice must give equal floats, so no random state may survive a call.
// Changing nothing but the name must change the noise.
TEST(Synth, RenderingIsDeterministicAndSeededByName)
{
    sfxgen::Effect e;
    e.name = "hiss";
    sfxgen::Layer noise;
    noise.wave = sfxgen::Wave::Noise;
    noise.length = 0.1;
    e.layers = {noise};
    const std::vector<float> first = sfxgen::render_effect(e);
    EXPECT_EQ(first, sfxgen::render_effect(e));
    e.name = "other";
    EXPECT_NE(first, sfxgen::render_effect(e));
}

TEST(Synth, MusicLastsWholeBarsAtItsTempo)
{
    sfxgen::Music m;
    m.name = "m";
    m.rate = 1000;
    m.tempo = 120;  // 2 bars of 4 beats at half a second each: 4 s
    m.bars = 2;
    m.parts = {"pad", "bass", "arp", "lead", "drums"};
    EXPECT_EQ(sfxgen::music_frames(m), 4000u);
    const std::vector<float> lr = sfxgen::render_music(m);
    // music_frames counts frames while render_music returns two floats for each frame, so 4000
    // frames make 8000 values.
    ASSERT_EQ(lr.size(), 8000u);
    float peak = 0;
    for (float v : lr) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.85f, 1e-5);
}

TEST(Encode, WavHeaderAndSamples)
{
    const std::vector<float> samples{0.0f, 1.0f, -1.0f, 2.0f, 0.5f};
    std::string error;
    ASSERT_TRUE(sfxgen::write_wav("t.wav", samples, 22050, &error)) << error;
    const std::vector<uint8_t> b = read_file("t.wav");
    // A 44-byte header is followed by five samples of two bytes each.
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(le32(b, 4), 36u + 10u);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(b[20] | (b[21] << 8), 1);   // PCM
    EXPECT_EQ(b[22] | (b[23] << 8), 1);   // mono
    EXPECT_EQ(le32(b, 24), 22050u);
    EXPECT_EQ(b[34] | (b[35] << 8), 16);  // bits
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(b, 40), 10u);
    // The cast to a signed 16-bit value brings the sign back: the bytes 01 80 are 0x8001, which is
    // -32767.
    auto sample = [&](int i) { return static_cast<int16_t>(b[44 + 2 * i] | (b[45 + 2 * i] << 8)); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 32767);
    // Both signs are scaled by 32767, so -1.0 does not reach -32768.
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 32767);  // clamped
    EXPECT_EQ(sample(4), 16384);  // 0.5 * 32767 rounded
}

TEST(Encode, OggIsVorbisAndReproducible)
{
    sfxgen::Music m;
    m.name = "m";
    m.rate = 22050;
    m.bars = 1;
    const std::vector<float> lr = sfxgen::render_music(m);
    std::string error;
    // The same samples go to two files. An encoder that put a random stream serial or a time into
    // its pages would make the comparison at the end fail.
    ASSERT_TRUE(sfxgen::write_ogg("a.ogg", lr, m.rate, &error)) << error;
    ASSERT_TRUE(sfxgen::write_ogg("b.ogg", lr, m.rate, &error)) << error;
    const std::vector<uint8_t> a = read_file("a.ogg");
    // Must hold before the comparisons below, which read up to byte 34.
    ASSERT_GT(a.size(), 64u);
    EXPECT_EQ(std::memcmp(a.data(), "OggS", 4), 0);
    // The first Ogg page header takes 27 bytes plus one segment length, so the first packet starts
    // at byte 28 with Vorbis packet type 1.
    EXPECT_EQ(std::memcmp(a.data() + 28, "\x01vorbis", 7), 0);
    EXPECT_EQ(a, read_file("b.ogg"));
}

}  // namespace

}  // namespace sfxgen_test
