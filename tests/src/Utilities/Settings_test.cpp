// labels: unit
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <quarn/thread.h>
#include <quarn/userdata.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Settings_test {

namespace fs = std::filesystem;

namespace {

// Drives the settings loader and saver through real files: a case writes settings text, calls
// Settings::LoadSettings, then checks the values in memory, the file as rewritten and the lines
// added to the log. Settings::settings and SoundControl::Sounds are globals that outlive a case,
// so the fixture resets both before each one. LoadFrom is the usual path through write, load and
// read back, while head and the DEFAULT_ blocks build the exact bytes expected of a save. The run
// needs XDG_DATA_HOME set and a writable working directory, where settings.ini and Zarvel.log are
// looked up.
std::string read_file(const fs::path &path)
{
    // Binary mode keeps "\r\n" as two bytes, which the exact comparisons rely on. A file that
    // can't be opened gives an empty string, the same as an empty file, so a case that cares about
    // the difference asks fs::exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path &path, const std::string &text)
{
    // A bare name such as "settings.ini" has an empty parent path, which can't be created as a
    // directory; "." stands in for it and already exists.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so a load that
    // follows sees the whole text.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_log()
{
    // One log in the working directory serves every case, so this returns earlier cases' lines
    // too; Log() cuts them off.
    return read_file("Zarvel.log");
}

// The head of the file as the defaults write it, up to the key bindings.
std::string head(const std::string &values, const std::string &manual)
{
    // Both arguments must end in "\r\n" themselves, since nothing is put between them and the
    // fixed text. The result ends right where the first key binding starts, so a key block can be
    // appended directly.
    return values +
           "\r\n"
           "#Manual resolution choices - overrides anything in the options\r\n"
           "#Set manual to 1 and then change the resolution\r\n"
           "#Does not check if values are valid. Use with caution.\r\n"
           "#If you do not support GL_ARB_framebuffer_object, \"stretched\" will not function\r\n" +
           manual +
           "\r\n"
           "\r\n"
           "#Key bindings shoudn't be edited within this file. Please use the in-game options\r\n";
}

// The order counts as much as the values, because the saved file is compared byte for byte. There
// is no language line here: one is written only once a language has been set.
const char DEFAULT_VALUES[] =
    "fullscreen=0\r\nlast_fullscreen=0\r\nscreen_x=0\r\nscreen_y=0\r\nmusic=100\r\nsound=100\r\n"
    "altpause=1\r\ndialog_keys=1\r\nshowpaths=1\r\nlowend=0\r\nfbError=0\r\nlogging=1\r\nach_pop=1\r\n"
    "vsync=1\r\nframelimit=1\r\nswapTexture=0\r\ncolorblind=0\r\ndlcEnabled=0\r\ndifficulty=1\r\n"
    "showSyncAchievements=1\r\n";

// The screen size stands here as well as in the values block, so a changed resolution has to
// appear in both places of an expected file.
const char DEFAULT_MANUAL[] = "manual=0\r\nscreen_x=0\r\nscreen_y=0\r\nwindowed=0\r\nstretched=0\r\n";

// RewriteInTheProgramsOwnLayout searches this text for "jump=106" and swaps it, so a changed
// default for jump must be changed there too.
const char DEFAULT_KEYS[] =
    "crew1=282\r\ncrew2=283\r\ncrew3=284\r\ncrew4=285\r\ncrew5=286\r\ncrew6=287\r\ncrew7=288\r\n"
    "crew8=289\r\ncrew_all=113\r\nloadPositions=13\r\nsavePositions=47\r\nlockdown=112\r\npause=32\r\n"
    "jump=106\r\nship_info=117\r\nship_inv=105\r\nstore=0\r\nship_crew=0\r\noptions=111\r\n"
    "increase_font=45\r\ndecrease_font=61\r\n"
    "open=122\r\nclose=120\r\nactivate_cloak=99\r\nsend_tele=116\r\nret_tele=114\r\nstart_hacking=110\r\n"
    "mindControl=109\r\nactivate_battery=98\r\ndrone1=53\r\ndrone2=54\r\ndrone3=55\r\nweapon1=49\r\n"
    "weapon2=50\r\nweapon3=51\r\nweapon4=52\r\nautofire=118\r\nforce_autofire=306\r\n"
    "shields=97\r\nengines=115\r\noxygen=102\r\nmedbay=100\r\nteleporter=103\r\ncloaking=104\r\nmind=107\r\n"
    "hacking=108\r\nartillery=121\r\nweapons=119\r\ndrones=101\r\nun_shields=0\r\nun_engines=0\r\n"
    "un_oxygen=0\r\nun_medbay=0\r\nun_teleporter=0\r\nun_cloaking=0\r\nun_mind=0\r\nun_hacking=0\r\n"
    "un_artillery=0\r\nun_weapons=0\r\nun_drones=0\r\n"
    "power_1=0\r\npower_2=0\r\npower_3=0\r\npower_4=0\r\npower_5=0\r\npower_6=0\r\npower_7=0\r\n"
    "power_8=0\r\nun_power_1=0\r\nun_power_2=0\r\nun_power_3=0\r\nun_power_4=0\r\nun_power_5=0\r\n"
    "un_power_6=0\r\nun_power_7=0\r\nun_power_8=0\r\n";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the case's body, but TearDown still runs.
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(userdata_init(), 1);
        // The name becomes the folder below the data directory, so it must match the one in the
        // path built next; otherwise the cases would look where the loader doesn't write.
        userdata_set_program_name("Velorith");
        file = fs::path(std::getenv("XDG_DATA_HOME")) / "Velorith" / "settings.ini";
        // Each case starts with no settings file, whatever earlier cases wrote,
        // and reads only its own part of the log.
        fs::remove(file);
        // The loader falls back to this file when the user's is absent, and
        // WorkingDirectoryFallback leaves one behind. Without this removal a later missing-file
        // case would load it.
        fs::remove("settings.ini");
        logStart = read_log().size();
        Settings::settings = SettingValues();
        // SoundControl holds the volumes, so the fresh SettingValues above doesn't reset them. 1.0
        // corresponds to the 100 in the default file.
        SoundControl::Sounds.SetMusicVolume(1.0f);
        SoundControl::Sounds.SetSoundVolume(1.0f);
    }
    void TearDown() override
    {
        // Shuts down in the reverse order of SetUp.
        userdata_cleanup();
        thread_cleanup();
    }

    // Writes the user's file, loads it (which rewrites it) and answers the rewrite.
    std::string LoadFrom(const std::string &text)
    {
        // The settings aren't reset here: a second call in one case starts from what the first
        // left behind, unless the case assigns a new SettingValues in between.
        write_file(file, text);
        Settings::LoadSettings();
        return read_file(file);
    }

    // What this case has logged.
    std::string Log() const
    {
        const std::string log = read_log();
        // substr throws when its start lies past the end, so the start is capped. With a mark of
        // 500 and a log of only 200 bytes, the result is empty.
        return log.substr(std::min(logStart, log.size()));
    }

    fs::path file;
    // Size in bytes of the log when the case began.
    size_t logStart = 0;
};

TEST_F(SettingsTest, MissingFileKeepsDefaultsAndWritesNothing)
{
    // Spoils the bindings on purpose, so that finding 106 for jump below proves the load put the
    // defaults back even though it found no file.
    Settings::settings.hotkeys[0].clear();
    Settings::LoadSettings();
    EXPECT_EQ(Log(), "Failed to load settings file!\n");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Settings::GetHotkey("jump"), 106);  // the defaults were restored first

    Settings::SaveSettings();
    EXPECT_EQ(read_file(file), head(DEFAULT_VALUES, DEFAULT_MANUAL) + DEFAULT_KEYS);
}

TEST_F(SettingsTest, RewriteInTheProgramsOwnLayout)
{
    const std::string rewritten = LoadFrom(
        "# a comment\n"
        "unknown_key=5\n"
        "fullscreen=12\r\n"
        "last_fullscreen=2\r\n"
        "screen_x=1920\r\n"
        "screen_y=1080\r\n"
        "music=40\r\n"
        "sound=75\r\n"
        "vsync=2\r\n"
        "framelimit=1\r\n"
        "colorblind=1\r\n"
        "dlcEnabled=1\r\n"
        "difficulty=2\r\n"
        "manual=1\r\n"
        "windowed=1\r\n"
        "screen_y=1050\r\n"
        "language=de\r\n"
        "jump=112\r\n"
        "not_a_hotkey=3\r\n"
        "dialog_keys=2");  // a last line without a line end counts
    // From "12" only the 1 is taken.
    EXPECT_EQ(Settings::settings.fullscreen, 1);  // a single digit is read
    EXPECT_EQ(Settings::settings.currentFullscreen, 1);
    // Memory keeps the 2 that was read, yet the rewrite below has last_fullscreen=1, the same as
    // the fullscreen value.
    EXPECT_EQ(Settings::settings.lastFullscreen, 2);
    // screen_y is given as 1080 and later as 1050, and the second replaces the first. The rewrite
    // then carries 1050 in both of its blocks.
    EXPECT_EQ(Settings::GetResolution(), Point(1920, 1050));  // the later line wins
    EXPECT_EQ(Settings::GetLanguage(), "de");
    EXPECT_TRUE(Settings::IsLanguageSet());
    EXPECT_EQ(Settings::GetDialogKeys(), 2);
    EXPECT_TRUE(Settings::GetDlcEnabled());

    std::string keys = DEFAULT_KEYS;
    // 8 is the length of "jump=106". The other bindings keep their defaults, and not_a_hotkey
    // leaves no trace in the file.
    keys.replace(keys.find("jump=106"), 8, "jump=112");
    // The comment line and unknown_key are dropped, keys come back in the program's order whatever
    // order they were read in, and vsync=2 is saved as 0.
    EXPECT_EQ(rewritten,
              head("fullscreen=1\r\nlast_fullscreen=1\r\nscreen_x=1920\r\nscreen_y=1050\r\nmusic=40\r\nsound=75\r\n"
                   "altpause=1\r\ndialog_keys=2\r\nshowpaths=1\r\nlowend=0\r\nfbError=0\r\nlogging=1\r\nach_pop=1\r\n"
                   "vsync=0\r\nframelimit=1\r\nswapTexture=0\r\ncolorblind=1\r\ndlcEnabled=1\r\ndifficulty=2\r\n"
                   "showSyncAchievements=1\r\nlanguage=de\r\n",
                   "manual=1\r\nscreen_x=1920\r\nscreen_y=1050\r\nwindowed=1\r\nstretched=0\r\n") +
                  keys);

    // A file in the written order reads back unchanged.
    EXPECT_EQ(LoadFrom(rewritten), rewritten);
}

TEST_F(SettingsTest, ValueReading)
{
    // The lambdas capture nothing, which lets them convert to plain function pointers; they look
    // only at the global settings. Where a line holds two entries, the first sets up a value other
    // than the default, so that a bare "vsync" is shown to leave 0 as well as 1 alone.
    const struct {
        const char *line;
        bool (*check)();
    } cases[] = {
        {"vsync=2\r\n", [] { return !Settings::GetVSync(); }},
        {"vsync=1\r\n", [] { return Settings::GetVSync(); }},
        {"vsync=x1\r\n", [] { return !Settings::GetVSync(); }},
        {"vsync= +1\r\n", [] { return Settings::GetVSync(); }},
        // A bare key changes nothing, from either value.
        {"vsync", [] { return Settings::GetVSync(); }},
        {"vsync=0\r\nvsync", [] { return !Settings::GetVSync(); }},
        {"vsync=0\r\nvsync\r\n", [] { return !Settings::GetVSync(); }},
        {"altpause=0", [] { return !Settings::GetAltPause(); }},
        {"touchautopause=0\r\n", [] { return !Settings::GetTouchAutoPause(); }},
        {"fullscreen=x\r\n", [] { return Settings::GetFullScreen() == 0; }},
        {"fullscreen 3\r\n", [] { return Settings::GetFullScreen() == 3; }},  // the separator is not examined
        {"language=ja\r\n", [] { return Settings::GetLanguage() == "ja"; }},
        {"language=zh-Hans_2\r\n", [] { return Settings::GetLanguage() == "zh-Hans_2"; }},
        {"language=\r\n", [] { return Settings::GetLanguage().empty() && Settings::IsLanguageSet(); }},
        {"language=e n\r\n", [] { return Settings::GetLanguage().empty() && Settings::IsLanguageSet(); }},
        {"force_autofire=271\r\n", [] { return Settings::GetHotkey("force_autofire") == 13; }},
        {"jump=0\r\n", [] { return Settings::GetHotkey("jump") == 0; }},
        // The whole hotkey name must stand before its separator.
        {"mindControl=120\r\n",
         [] { return Settings::GetHotkey("mindControl") == 120 && Settings::GetHotkey("mind") == 107; }},
        {"mind_x=5\r\n", [] { return Settings::GetHotkey("mind") == 107; }},
        {"mind2=5\r\n", [] { return Settings::GetHotkey("mind") == 107; }},
        {"mind:5\r\n", [] { return Settings::GetHotkey("mind") == 5; }},
    };
    for (const auto &c : cases) {
        // Needed between lines: one that leaves vsync at 0 would otherwise decide the result of a
        // later one that expects the default.
        Settings::settings = SettingValues();
        LoadFrom(c.line);
        EXPECT_TRUE(c.check()) << c.line;
    }
    // Looks at the log of the whole table at once, so it shows that a language string was refused,
    // not which line caused it.
    EXPECT_NE(Log().find("Invalid language string in settings.ini, ignoring\n"), std::string::npos);
}

TEST_F(SettingsTest, LongLineDoesNotCutOffTheFile)
{
    // The wanted settings stand before, between and after two overlong lines, a comment of 301
    // characters and a language of 120. A reader that stopped at either, or took its tail for a
    // new line, would be likely to lose what follows.
    const std::string comment = "#" + std::string(300, 'x');
    LoadFrom("vsync=0\r\n" + comment + "\r\ncolorblind=1\r\nlanguage=" + std::string(120, 'a') +
             "\r\nweapon1=101\r\n");
    EXPECT_FALSE(Settings::GetVSync());
    EXPECT_TRUE(Settings::GetColorblind());
    // No language code is that long.
    EXPECT_EQ(Settings::GetLanguage(), "");
    EXPECT_EQ(Settings::GetHotkey("weapon1"), 101);
}

// A number the game never writes for its setting, or a language code longer
// than any, leaves the setting as it was (here the default), says so in the
// log, and is not written back; the ends of each range are taken.
TEST_F(SettingsTest, ValuesOutsideWhatTheGameWritesAreIgnored)
{
    // `refused` says whether the load must log a complaint. Pairs such as difficulty 2 and 3, or
    // music 101 against the full 100, sit on both sides of a limit.
    const struct {
        const char *line;
        bool (*check)();
        bool refused;
    } cases[] = {
        {"difficulty=99999999999999999999\r\n", [] { return Settings::GetDifficulty() == 1; }, true},
        {"difficulty=-1\r\n", [] { return Settings::GetDifficulty() == 1; }, true},
        {"difficulty=3\r\n", [] { return Settings::GetDifficulty() == 1; }, true},
        {"difficulty=2\r\n", [] { return Settings::GetDifficulty() == 2; }, false},
        {"difficulty=0\r\n", [] { return Settings::GetDifficulty() == 0; }, false},
        {"music=-5\r\n",
         [] { return Settings::GetMusic() == 100 && SoundControl::Sounds.GetMusicVolume() == 1.0f; }, true},
        {"music=101\r\n", [] { return Settings::GetMusic() == 100; }, true},
        {"sound=-2147483648\r\n",
         [] { return Settings::GetSound() == 100 && SoundControl::Sounds.GetSoundVolume() == 1.0f; }, true},
        {"sound=0\r\n", [] { return Settings::GetSound() == 0; }, false},
        {"screen_x=-2147483648\r\n", [] { return Settings::GetResolution().x == 0; }, true},
        {"screen_x=99999999999\r\n", [] { return Settings::GetResolution().x == 0; }, true},
        {"screen_y=-1\r\n", [] { return Settings::GetResolution().y == 0; }, true},
        {"screen_x=32767\r\nscreen_y=1080\r\n",
         [] { return Settings::GetResolution() == Point(32767, 1080); }, false},
        {"dialog_keys=3\r\n", [] { return Settings::settings.dialogKeys == 1; }, true},
        {"last_fullscreen=-7\r\n", [] { return Settings::GetLastFullScreen() == 0; }, true},
        {"last_fullscreen=3\r\n", [] { return Settings::GetLastFullScreen() == 3; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Settings::settings = SettingValues();
        // A volume line reaches SoundControl too, so sound=0 would carry over into the following
        // lines without this.
        SoundControl::Sounds.SetMusicVolume(1.0f);
        SoundControl::Sounds.SetSoundVolume(1.0f);
        // An offset into this case's log, taken before the load, so that a complaint about an
        // earlier line isn't counted for this one.
        const size_t before = Log().size();
        const std::string rewritten = LoadFrom(c.line);
        EXPECT_TRUE(c.check());
        // Compares in both directions: a refused line must be reported, and an accepted one must
        // not be.
        EXPECT_EQ(Log().find("settings.ini is outside", before) != std::string::npos, c.refused) << Log();
        if (c.refused) EXPECT_EQ(rewritten.find(c.line), std::string::npos);
    }

    // A language code of 100,000 characters, and one just past the longest
    // a code may be; the longest is taken.
    for (const size_t length : {size_t(100000), size_t(17), size_t(16)}) {
        // 17 characters are refused and 16 are taken. Even after a refusal the language counts as
        // set, though it is empty.
        SCOPED_TRACE(length);
        Settings::settings = SettingValues();
        LoadFrom("language=" + std::string(length, 'a') + "\r\n");
        EXPECT_EQ(Settings::GetLanguage(), length <= 16 ? std::string(length, 'a') : "");
        EXPECT_TRUE(Settings::IsLanguageSet());
    }
}

TEST_F(SettingsTest, VolumesSurviveSaveAndLoad)
{
    // SoundControl keeps volumes on scales of its own, with 7500 for full music and 9000 for full
    // sound, so 40 percent of music is 3000 there. Trying each percent catches a value that
    // rounding would shift by one on the way back.
    for (int percent = 0; percent <= 100; percent++) {
        const std::string p = std::to_string(percent);
        const std::string rewritten = LoadFrom("music=" + p + "\r\nsound=" + p + "\r\n");
        // The leading line end ties the match to the start of a line, and the joined text also
        // requires sound to follow music directly.
        EXPECT_NE(rewritten.find("\r\nmusic=" + p + "\r\nsound=" + p + "\r\n"), std::string::npos) << percent;
        EXPECT_EQ(Settings::GetMusic(), percent);
    }
}

TEST_F(SettingsTest, WorkingDirectoryFallback)
{
    // LoadFrom would create the user's file and so hide the fallback; the case therefore writes
    // the local file and calls the loader itself.
    write_file("settings.ini", "colorblind=1\r\n");
    Settings::LoadSettings();
    EXPECT_TRUE(Settings::GetColorblind());
    // The rewrite goes to the user-data folder; the working directory's file stays.
    EXPECT_EQ(read_file("settings.ini"), "colorblind=1\r\n");
    EXPECT_NE(read_file(file).find("\r\ncolorblind=1\r\n"), std::string::npos);
}

TEST_F(SettingsTest, Toggles)
{
    // The modes run 0, 1, 2, 3 and back to 0. A value outside them, here 7, also goes to 0.
    const struct {
        int from, to;
    } fullscreen[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 0}};
    for (const auto &c : fullscreen) {
        Settings::SetFullScreen(c.from);
        Settings::ToggleFullScreen();
        EXPECT_EQ(Settings::GetFullScreen(), c.to) << c.from;
    }
    // The field is set directly, and the cycle has three steps, 0 to 2.
    const struct {
        int from, to;
    } dialog[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto &c : dialog) {
        Settings::settings.dialogKeys = c.from;
        Settings::ToggleDialogKeys();
        EXPECT_EQ(Settings::GetDialogKeys(), c.to) << c.from;
    }
    // This one is no full cycle: 0 and 1 swap, and 2 drops to 1, so toggling from these values
    // doesn't lead back to 2.
    const struct {
        int from, to;
    } difficulty[] = {{1, 0}, {0, 1}, {2, 1}};
    for (const auto &c : difficulty) {
        Settings::SetDifficulty(c.from);
        Settings::ToggleDifficulty();
        EXPECT_EQ(Settings::GetDifficulty(), c.to) << c.from;
    }
    Settings::SetLanguage("fr");
    EXPECT_TRUE(Settings::IsLanguageSet());
    EXPECT_FALSE(Settings::GetDlcEnabled());
    Settings::SetDlcEnabled(true);
    EXPECT_TRUE(Settings::GetDlcEnabled());
}

}  // namespace

}  // namespace Settings_test
