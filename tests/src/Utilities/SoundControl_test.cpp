// labels: unit
// The game's audio manager on the real audio library without an output
// device: the test pulls the mix, so levels are read from the output.
// Music values are multiples of 4 so that the music volume 7500 (0.75)
// turns them into whole numbers.

#include "Utilities/CFPS.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <quarn/thread.h>
#include <zaudio/zaudio.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound_testdata.h"
#include "sysdep/sys-files.h"

namespace SoundControl_test {

namespace {

constexpr int RATE = 44100;

// The log is the program's, one file for every case: a case reads only what
// was written after its start.
std::string::size_type log_start = 0;

std::string whole_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_log()
{
    const std::string log = whole_log();
    return log.size() > log_start ? log.substr(log_start) : std::string();
}

// Mono WAV: `frames` frames of `value`, then `frames2` frames of `value2`.
std::string wav(int frames, int value, int frames2 = 0, int value2 = 0)
{
    soundtest::Samples s(static_cast<size_t>(frames), static_cast<int16_t>(value));
    s.insert(s.end(), static_cast<size_t>(frames2), static_cast<int16_t>(value2));
    soundtest::WavOptions opt;
    opt.rate = RATE;
    return soundtest::wav(s, opt);
}

std::string package_path()
{
    return "package.dat";
}

class SoundControlTest : public ::testing::Test {
protected:
    SoundControl &sc = SoundControl::Sounds;

    void SetUp() override
    {
        log_start = whole_log().size();
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        sc = SoundControl{};
        SoundControl::audioDevice = 0;
        SoundControl::SetPackagePathSource(package_path);
        Settings::settings.music = 100;
        Settings::settings.sound = 100;
        CFPS::FPSControl.SpeedFactor = 1.0f;
        ASSERT_TRUE(sc.OnInit());
    }

    void TearDown() override
    {
        sc.OnCleanup();
        sc = SoundControl{};
        SoundControl::audioDevice = -1;
        SoundControl::SetPackagePathSource(nullptr);
        sys_file_cleanup();
        thread_cleanup();
    }

    // Music files packed into one file, opened the way the preload opens them.
    void music(const std::vector<std::pair<std::string, std::string>> &files)
    {
        std::string all = "head";
        std::vector<std::pair<int, int>> at;
        for (const auto &[name, bytes] : files) {
            at.push_back({static_cast<int>(all.size()), static_cast<int>(bytes.size())});
            all += bytes;
        }
        ASSERT_TRUE(soundtest::write_bytes("package.dat", all));
        for (size_t i = 0; i < files.size(); i++) {
            sc.AddMusicStream("audio/music/" + files[i].first, at[i].first, at[i].second);
        }
    }

    void effect(const std::string &file, const std::string &bytes)
    {
        sc.AddSoundFile("audio/waves/" + file, bytes.data(), static_cast<int>(bytes.size()));
    }

    void parse(std::string text, const std::string &name = "data/sounds.xml")
    {
        text.push_back('\0');
        sc.ParseSoundFile(text.data(), name);
    }

    // The left output sample after mixing `frames` frames.
    int out(int frames = 1)
    {
        std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(zaudio_render(pcm.data(), frames));
        return pcm[pcm.size() - 2];
    }

    // Tracks A (explore 400 for 1000 frames then 800, combat 1200), B
    // (explore 1600, no combat) and C (explore 2000), each a second long.
    void three_tracks()
    {
        music({{"a.wav", wav(1000, 400, RATE - 1000, 800)},
               {"a_combat.wav", wav(RATE, 1200)},
               {"b.wav", wav(RATE, 1600)},
               {"c.wav", wav(RATE, 2000)}});
        sc.AddMusicTrack("A", "a.wav", "a_combat.wav");
        sc.AddMusicTrack("B", "b.wav", "");
        sc.AddMusicTrack("C", "c.wav", "");
    }

    uint32_t explore(const char *track) { return sc.musicStreams.at(track).first; }
};

TEST_F(SoundControlTest, Volumes)
{
    struct Case {
        float volume;
        int music, sound;
    };
    for (const Case &c : {Case{1.0f, 7500, 9000}, Case{0.5f, 3750, 4500}, Case{0.0f, 0, 0}}) {
        sc.SetMusicVolume(c.volume);
        sc.SetSoundVolume(c.volume);
        EXPECT_EQ(sc.musicVolume, c.music);
        EXPECT_EQ(sc.soundVolume, c.sound);
        EXPECT_EQ(sc.GetMusicVolume(), c.volume);
        EXPECT_EQ(sc.GetSoundVolume(), c.volume);
    }

    // Before the start the values are only kept; the start applies the settings.
    sc.OnCleanup();
    sc = SoundControl{};
    sc.SetMusicVolume(0.2f);
    EXPECT_EQ(sc.musicVolume, 1500);
    Settings::settings.music = 40;
    Settings::settings.sound = 50;
    ASSERT_TRUE(sc.OnInit());
    EXPECT_EQ(sc.musicVolume, 3000);
    EXPECT_EQ(sc.soundVolume, 4500);
    music({{"a.wav", wav(RATE, 4000)}});
    sc.AddMusicTrack("A", "a.wav", "");
    effect("e.wav", wav(RATE, 2000));
    parse("<Zarvel><e>e.wav</e></Zarvel>");  // no "title": the playlist waits
    sc.StopPlaylist(0);
    sc.StartPlaylist({"A"});
    ASSERT_NE(sc.PlaySoundMix("e", 0.0f, false), 0u);
    EXPECT_EQ(out(), 4000 * 3000 / 10000 + 2000 * 4500 / 10000);
}

TEST_F(SoundControlTest, PlaylistRowsInOrder)
{
    three_tracks();
    // Row 2: from an empty playlist the first track starts at once.
    sc.StartPlaylist({"A"});
    EXPECT_EQ(sc.currentMusic, 0);
    EXPECT_EQ(out(1500), 600);  // explore at 1.0, combat silent, past the step
    // Row 1: the same list changes nothing, not even the position.
    sc.StartPlaylist({"A"});
    EXPECT_EQ(out(), 600);
    // Row 4: a list starting with the playing track keeps it, still looping
    // (it started in a one-name list): it never ends the list.
    sc.StartPlaylist({"A", "B"});
    EXPECT_EQ(sc.currentMusic, 0);
    EXPECT_EQ(sc.last_sync, 0u);
    out(RATE * 2);
    sc.OnLoop(false);
    EXPECT_EQ(sc.currentMusic, 0);
    EXPECT_EQ(out(), 600);
    // Row 5: another list fades the track out and starts 2 s later.
    sc.StartPlaylist({"C"});
    EXPECT_EQ(sc.currentMusic, -1);
    EXPECT_EQ(sc.musicDelay, 2.0f);
    EXPECT_EQ(sc.playlist, std::vector<std::string>{"C"});
    // Row 3: a list is set but nothing plays: the same delayed start.
    sc.StartPlaylist({"B"});
    EXPECT_EQ(sc.musicDelay, 2.0f);
    EXPECT_EQ(sc.playlist, std::vector<std::string>{"B"});
    EXPECT_EQ(read_log().find("Bad track"), std::string::npos);
}

TEST_F(SoundControlTest, BadTrackNameLeavesTheMixerPaused)
{
    three_tracks();
    sc.StartPlaylist({"nothing"});
    EXPECT_NE(read_log().find("Bad track name: nothing\n"), std::string::npos);
    EXPECT_EQ(sc.currentMusic, -1);
    EXPECT_EQ(zaudio_channel_is_active(sc.musicMixer), ZAUDIO_PAUSED);
    EXPECT_EQ(out(), 0);
    // The countdown's switch goes to the new list's first track.
    sc.StartPlaylist({"B"});
    for (int i = 0; i < 32; i++) sc.OnLoop(false);
    EXPECT_EQ(sc.currentMusic, 0);
    EXPECT_EQ(out(), 1200);
}

TEST_F(SoundControlTest, ListsWrapAndEndSwitchesOnTheMainThread)
{
    music({{"a.wav", wav(441, 400)}, {"b.wav", wav(441, 800)}, {"c.wav", wav(441, 1200)}});
    sc.AddMusicTrack("A", "a.wav", "");
    sc.AddMusicTrack("B", "b.wav", "");
    sc.AddMusicTrack("C", "c.wav", "");
    sc.StartPlaylist({"A", "B", "C"});
    const int expected[] = {300, 600, 900, 300, 600};
    for (int value : expected) {
        EXPECT_EQ(out(), value);
        out(1000);  // the track ends; its successor waits for the frame
        EXPECT_EQ(out(), 0);
        sc.OnLoop(false);
    }
    EXPECT_EQ(sc.currentMusic, 2);
}

TEST_F(SoundControlTest, FadeOutUnplugsAfterDispatch)
{
    three_tracks();
    sc.StartPlaylist({"A"});
    out(1500);
    sc.StopPlaylist(750);
    EXPECT_TRUE(sc.playlist.empty());
    out(RATE * 3 / 4);
    EXPECT_EQ(out(), 0);
    EXPECT_TRUE(zaudio_mixer_has(sc.musicMixer, explore("A")));
    sc.OnLoop(false);
    EXPECT_FALSE(zaudio_mixer_has(sc.musicMixer, explore("A")));
    EXPECT_FALSE(zaudio_mixer_has(sc.musicMixer, sc.musicStreams.at("A").second));
}

TEST_F(SoundControlTest, TrackRestartedDuringItsFadeOutStaysPlugged)
{
    three_tracks();
    sc.StartPlaylist({"A"});
    sc.StartPlaylist({"B"});  // A fades over 750 ms
    out(RATE / 4);
    sc.StartPlaylist({"A"});
    for (int i = 0; i < 32; i++) sc.OnLoop(false);
    ASSERT_EQ(sc.currentMusic, 0);
    out(RATE);
    sc.OnLoop(false);
    EXPECT_TRUE(zaudio_mixer_has(sc.musicMixer, explore("A")));
    EXPECT_EQ(out(), 300);  // from the start again, at full level
}

TEST_F(SoundControlTest, CountdownOnTheFrameClock)
{
    three_tracks();
    sc.StartPlaylist({"A"});
    struct Case {
        float factor;
        int frames;
    };
    for (const Case &c : {Case{1.0f, 32}, Case{0.5f, 64}, Case{2.0f, 16}}) {
        sc.StartPlaylist({c.factor == 1.0f ? "B" : c.factor == 0.5f ? "C" : "B"});
        CFPS::FPSControl.SpeedFactor = c.factor;
        for (int i = 1; i < c.frames; i++) sc.OnLoop(i % 2 == 0);  // paused or not, it counts
        EXPECT_EQ(sc.currentMusic, -1) << c.factor;
        sc.OnLoop(true);
        EXPECT_EQ(sc.currentMusic, 0) << c.factor;
        EXPECT_EQ(sc.musicDelay, -1.0f);
    }
}

TEST_F(SoundControlTest, CombatCrossFades)
{
    three_tracks();
    sc.StartPlaylist({"A"});
    out(1500);
    sc.StartCombat();
    out(RATE);
    sc.StartCombat();  // already fighting: no new fade
    out(RATE);
    EXPECT_FLOAT_EQ(zaudio_channel_get_volume(sc.musicStreams.at("A").second), 1.0f);
    EXPECT_EQ(zaudio_channel_get_volume(explore("A")), 0.0f);
    out(RATE);  // B fades out
    EXPECT_EQ(out(), 900);
    sc.StopCombat();
    out(RATE * 2);
    EXPECT_FLOAT_EQ(zaudio_channel_get_volume(explore("A")), 0.8f);
    EXPECT_EQ(out(), 480);
    EXPECT_TRUE(sc.DynamicTrack("A"));
    EXPECT_FALSE(sc.DynamicTrack("B"));

    // A track without a combat version plays on at 1.0 during a fight; a
    // track started during one starts on its combat version.
    sc.StartPlaylist({"B"});
    for (int i = 0; i < 32; i++) sc.OnLoop(false);
    sc.StartCombat();
    out(RATE * 2);
    EXPECT_EQ(out(), 1200);
    sc.StartPlaylist({"A"});
    for (int i = 0; i < 32; i++) sc.OnLoop(false);
    EXPECT_EQ(zaudio_channel_get_volume(explore("A")), 0.0f);
    out(RATE);  // B fades out
    EXPECT_EQ(out(), 900);
    sc.StopCombat();
    sc.StopPlaylist(0);
    sc.StartPlaylist({"A"});
    EXPECT_EQ(zaudio_channel_get_volume(explore("A")), 1.0f);
}

class SoundLoopTest : public SoundControlTest {
protected:
    void SetUp() override
    {
        SoundControlTest::SetUp();
        effect("fire.wav", wav(RATE, 1000));
        effect("siren.wav", wav(RATE, 100));
        parse("<Zarvel><fire loop=\"\" count=\"2\" volume=\"10\">fire.wav</fire>"
              "<distress loop=\"\" volume=\"10\">siren.wav</distress></Zarvel>");
        ASSERT_EQ(sc.soundLoops.at("fire").maxCount, 2.0f);
    }
    uint32_t channel(const char *loop) { return sc.soundLoops.at(loop).currentChannels.at(0); }
};

TEST_F(SoundLoopTest, LevelsFollowTheCount)
{
    sc.UpdateSoundLoop("fire", 3.0f);
    EXPECT_EQ(zaudio_channel_get_volume(channel("fire")), 1.0f);
    EXPECT_EQ(out(), 900);
    sc.UpdateSoundLoop("fire", 1.0f);
    EXPECT_EQ(sc.soundLoops.at("fire").currentChannels.size(), 1u);
    EXPECT_EQ(out(), 450);
    const uint32_t ch = channel("fire");
    sc.UpdateSoundLoop("fire", 0.0f);
    EXPECT_TRUE(sc.soundLoops.at("fire").currentChannels.empty());
    out(RATE / 2 - 1);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_PLAYING);
    out(1);
    EXPECT_EQ(zaudio_channel_is_active(ch), ZAUDIO_STOPPED);
    // Undefined loops never sound.
    sc.UpdateSoundLoop("smoke", 5.0f);
    EXPECT_EQ(sc.soundLoops.count("smoke"), 0u);
    EXPECT_EQ(out(), 0);
}

TEST_F(SoundLoopTest, IgnoreSoundsAndPause)
{
    sc.UpdateSoundLoop("fire", 2.0f);
    sc.UpdateSoundLoop("distress", 1.0f);
    sc.ignoreSounds = true;
    EXPECT_EQ(sc.PlaySoundMix("fire", 0.0f, false), 0u);
    sc.UpdateSoundLoop("fire", 1.0f);  // a sounding loop still follows its count
    EXPECT_EQ(zaudio_channel_get_volume(channel("fire")), 0.5f);
    sc.UpdateSoundLoop("fire", 0.0f);
    sc.UpdateSoundLoop("fire", 2.0f);  // a silent one does not start
    EXPECT_TRUE(sc.soundLoops.at("fire").currentChannels.empty());
    sc.ignoreSounds = false;
    sc.UpdateSoundLoop("fire", 2.0f);

    sc.OnLoop(true);
    EXPECT_EQ(zaudio_channel_is_active(channel("fire")), ZAUDIO_PAUSED);
    EXPECT_EQ(zaudio_channel_is_active(channel("distress")), ZAUDIO_PLAYING);
    const uint32_t effect_channel = sc.PlaySoundMix("distress", 0.5f, false);  // effects play in a pause
    EXPECT_EQ(zaudio_channel_is_active(effect_channel), ZAUDIO_PLAYING);
    sc.OnLoop(false);
    EXPECT_EQ(zaudio_channel_is_active(channel("fire")), ZAUDIO_PLAYING);

    sc.Restart();
    EXPECT_TRUE(sc.soundLoops.at("fire").currentChannels.empty());
    EXPECT_TRUE(sc.soundLoops.at("distress").currentChannels.empty());
    out(RATE / 2);
    EXPECT_EQ(out(), 45);  // only the effect is left
}

TEST_F(SoundLoopTest, LoopTakenOverByATwelfthEffectRestarts)
{
    sc.UpdateSoundLoop("fire", 2.0f);
    const uint32_t first = channel("fire");
    out(64);
    for (int i = 0; i < 12; i++) ASSERT_NE(sc.PlaySoundMix("fire", 0.0f, false), 0u);
    EXPECT_EQ(zaudio_channel_is_active(first), ZAUDIO_STOPPED);
    sc.UpdateSoundLoop("fire", 2.0f);
    ASSERT_EQ(sc.soundLoops.at("fire").currentChannels.size(), 1u);
    EXPECT_NE(channel("fire"), first);
    EXPECT_EQ(zaudio_channel_is_active(channel("fire")), ZAUDIO_PLAYING);
}

TEST_F(SoundControlTest, EffectsAndTheirDefinitions)
{
    effect("a.wav", wav(RATE, 1000));
    effect("b.wav", wav(RATE, 2000));
    effect("broken.wav", "RIFF....");
    EXPECT_EQ(sc.soundFileList.count("broken.wav"), 0u);
    EXPECT_NE(read_log().find("Bass Error While Loading: 41\ncouldn't load sound name = audio/waves/broken.wav\n"),
              std::string::npos);
    music({{"t.wav", wav(RATE, 400)}});
    parse("<Zarvel>"
          "<plain loop=\"false\">a.wav</plain>"
          "<counted count=\"3\" volume=\"5\">b.wav</counted>"
          "<mute volume=\"loud\">b.wav</mute>"
          "<spaced> a.wav </spaced>"
          "<music><track><name>title</name><explore>t.wav</explore><combat></combat></track>"
          "<track><name>gone</name><explore>missing.wav</explore></track>"
          "<track><explore>t.wav</explore></track></music>"
          "</Zarvel>");
    const std::string log = read_log();
    EXPECT_NE(log.find("bad sound file in sounds.xml:  a.wav \n"), std::string::npos);
    EXPECT_NE(log.find("Couldn't find the track audio/music/missing.wav\n"), std::string::npos);
    EXPECT_NE(log.find("Track without name or explore in data/sounds.xml\n"), std::string::npos);

    // "loop" makes a loop whatever its value; "count" alone does not.
    EXPECT_EQ(sc.soundLoops.at("plain").maxCount, 1.0f);
    EXPECT_EQ(sc.soundLoops.count("counted"), 0u);
    EXPECT_EQ(sc.soundEffectList.at("counted").volume, 0.5f);
    EXPECT_EQ(sc.soundEffectList.at("plain").volume, 0.0f);
    // Two names on one file share the file's record: the last volume wins.
    ZaudioSampleInfo info{};
    ASSERT_TRUE(zaudio_sample_get_info(sc.soundFileList.at("b.wav"), &info));
    EXPECT_EQ(info.volume, 0.0f);
    // The title music plays throughout: 400 x 0.75.
    EXPECT_NE(sc.PlaySoundMix("counted", 0.0f, false), 0u);
    EXPECT_EQ(out(), 300);
    EXPECT_NE(sc.PlaySoundMix("counted", 0.5f, false), 0u);
    EXPECT_EQ(out(), 300 + 900);  // 2000 x 0.5 x 0.9
    EXPECT_EQ(sc.PlaySoundMix("nothing", 0.0f, false), 0u);
    EXPECT_NE(read_log().find("Sound name not found: nothing\n"), std::string::npos);

    // The title track started at once; it has no combat version.
    EXPECT_FALSE(sc.DynamicTrack("title"));
    EXPECT_EQ(sc.playlist, std::vector<std::string>{"title"});
    EXPECT_EQ(sc.musicStreams.count("gone"), 0u);
    EXPECT_FALSE(sc.soundLoops.at("distress").muteDuringPause);
    EXPECT_TRUE(sc.soundLoops.at("plain").muteDuringPause);
}

TEST_F(SoundControlTest, SecondDocumentReplacesAndOddDocuments)
{
    effect("a.wav", wav(RATE, 1000));
    effect("b.wav", wav(RATE, 2000));
    parse("<Zarvel><x volume=\"3\">a.wav</x></Zarvel>");
    EXPECT_NE(read_log().find("Bad track name: title\n"), std::string::npos);
    parse("<x loop=\"\" volume=\"7\">b.wav</x>", "data/dlcSounds.xml");
    EXPECT_NE(read_log().find("Warning: <Zarvel> not found in data/dlcSounds.xml, adding wrapper tag\n"),
              std::string::npos);
    EXPECT_EQ(sc.soundEffectList.at("x").sample, sc.soundFileList.at("b.wav"));
    EXPECT_EQ(sc.soundEffectList.at("x").volume, 0.7f);
    EXPECT_EQ(sc.soundLoops.count("x"), 1u);

    // A foreign root leaves every table alone and starts no music.
    sc.playlist.clear();
    parse("<Other/><Zarvel><y>a.wav</y></Zarvel>", "data/other.xml");
    EXPECT_NE(read_log().find("Error: Root node of data/other.xml is not <Zarvel>\n"), std::string::npos);
    EXPECT_EQ(sc.soundEffectList.count("y"), 0u);
    EXPECT_TRUE(sc.playlist.empty());
    sc.ParseSoundFile(nullptr, "data/dlcSounds.xml");
    EXPECT_NE(read_log().find("Sound definitions data/dlcSounds.xml not found\n"), std::string::npos);
    EXPECT_TRUE(sc.playlist.empty());
}

TEST_F(SoundControlTest, MusicFilesAndTracks)
{
    music({{"a.wav", wav(RATE, 400)}});
    sc.AddMusicStream("audio/music/outside.wav", 1 << 30, 100);
    EXPECT_EQ(sc.musicSampleList.at("audio/music/outside.wav"), 0u);
    EXPECT_NE(read_log().find("Bass Error While Loading: 20\ncouldn't load music track = audio/music/outside.wav\n"),
              std::string::npos);
    sc.AddMusicTrack("T", "a.wav", "nope.wav");
    EXPECT_EQ(sc.musicStreams.count("T"), 0u);
    EXPECT_NE(read_log().find("Couldn't find the track audio/music/nope.wav\n"), std::string::npos);
    sc.AddMusicTrack("T", "a.wav", "");
    EXPECT_EQ(sc.musicStreams.at("T"), std::make_pair(sc.musicSampleList.at("audio/music/a.wav"), 0u));
}

}  // namespace

}  // namespace SoundControl_test
