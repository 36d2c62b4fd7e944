/*
 * Keeps the player's preferences in one shared record and reads and writes them as "key=value"
 * text. LoadSettings fetches the file, ApplySettingsText hands each line to a settings reader and
 * a hotkey reader, and SaveSettings writes the record back through SettingsText. Music and sound
 * volume pass through SoundControl both ways: a line read sets the live level there, and the text
 * written takes the level from there, not from the record. The hotkey reader changes existing
 * entries and adds none, so the table has to be filled before lines are applied.
 */
#include "Utilities/Settings.h"

#include "Gameplay/TutorialManager.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/userdata.h>

#include <cmath>
#include <cstdint>
#include <sstream>

SettingValues Settings::settings;

// These values stand for keys that settings.ini lacks. The language, the hotkey pages and the
// banner address start empty. While languageSet is false, SettingsText leaves the language line
// out.
SettingValues::SettingValues()
    : fullscreen(0), currentFullscreen(0), lastFullscreen(0), sound(100), music(100),
      difficulty(DIFFICULTY_NORMAL), commandConsole(false), altPause(true), touchAutoPause(true),
      lowend(false), fbError(false), languageSet(false), screenResolution(0, 0), dialogKeys(1),
      logging(true), bShowChangelog(false), bShowSyncAchievements(true), loadingSaveVersion(0),
      achPopups(true), vsync(true), frameLimit(true), manualResolution(false), manualWindowed(false),
      manualStretched(false), showPaths(true), swapTextureType(false), colorblind(false),
      holdingModifier(false), bDlcEnabled(false), openedList(0), beamTutorial(false)
{
}

namespace {

const char *const SETTINGS_FILE = "settings.ini";

// Decimal with optional leading blanks and sign; no digits reads as 0.
int read_int(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps long input from overflowing the 64-bit value, yet leaves
        // room for the lowest int. "99999999999" ends as 2147483647 and "-99999999999" as
        // -2147483648.
        if (value > INT64_C(2147483648)) value = INT64_C(2147483648);
    }
    if (negative) value = -value;
    if (value > 2147483647) value = 2147483647;
    return static_cast<int>(value);
}

// A number read for a setting is taken only within what the game itself
// writes there; anything else leaves the setting as it was.
bool read_bounded(const std::string &key, const std::string &text, int low, int high, int &target)
{
    // Text without digits reads as 0 and is accepted where low is 0: "music=abc" gives 0, while
    // "music=250" is logged and changes nothing.
    const int value = read_int(text);
    if (value < low || value > high) {
        zarvel_log("Setting %s of %d in settings.ini is outside %d to %d, ignoring\n", key.c_str(), value, low, high);
        return false;
    }
    target = value;
    return true;
}

// The game's language codes are a few characters ("zh-Hans" the longest).
constexpr size_t LANGUAGE_CODE_LIMIT = 16;
// No display is wider or taller than a window's 16-bit size allows.
constexpr int SCREEN_SIZE_LIMIT = 32767;

// The number 1 alone counts as true; "2", "true" and an empty value are false.
bool read_bool(const std::string &text)
{
    return read_int(text) == 1;
}

// The text after the key and its separator when the line starts with the key.
bool key_value(const std::string &line, const char *key, std::string &value)
{
    const size_t len = std::char_traits<char>::length(key);
    // At least one character must follow the key, and it is skipped without being checked:
    // "sound=75" with the key "sound" gives "75". A longer word that starts with the key matches
    // too, so a new key that begins with an existing one has to be tested before it.
    if (line.size() <= len || line.compare(0, len, key) != 0) return false;
    value = line.substr(len + 1);
    return true;
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty string passes, and the length is left to the caller to check.
bool valid_language(const std::string &language)
{
    for (char c : language) {
        if (!is_name_char(c) && c != '-') return false;
    }
    return true;
}

int volume_percent(float volume)
{
    // Rounded, so that a percentage read back and stored again stays the same.
    const float percent = volume * 100.0f;
    // The negated test also catches NaN, so the cast below never gets a value that an int can't
    // hold.
    if (!(percent > -1.0e9f && percent < 1.0e9f)) return 0;
    // SoundControl truncates its level to a whole step, so 29 percent may be held as 2174 of 7500,
    // about 28.99 percent. Adding 0.5 and flooring brings back 29.
    return static_cast<int>(std::floor(percent + 0.5f));
}

// A line sets at most one key here; blank lines, # comments and unknown keys fall through without
// effect. Lines are applied in file order, so a number given twice ends with its last accepted
// value.
void read_setting_line(const std::string &line)
{
    SettingValues &s = Settings::settings;
    std::string v;
    if (key_value(line, "fullscreen", v)) {
        // Takes the first character alone: "12" gives 1, and an empty value or a non-digit gives
        // 0.
        const int mode = !v.empty() && v[0] >= '0' && v[0] <= '9' ? v[0] - '0' : 0;
        s.fullscreen = mode;
        // SettingsText writes currentFullscreen under the key last_fullscreen, so the next run
        // finds this run's mode in lastFullscreen.
        s.currentFullscreen = mode;
    } else if (key_value(line, "last_fullscreen", v)) {
        read_bounded("last_fullscreen", v, 0, 3, s.lastFullscreen);
    } else if (key_value(line, "music", v)) {
        if (read_bounded("music", v, 0, 100, s.music)) {
            // SettingsText asks SoundControl for the volume, so without this call the save at the
            // end of LoadSettings would not write the percentage just read.
            SoundControl::Sounds.SetMusicVolume(static_cast<float>(s.music) / 100.0f);
        }
    } else if (key_value(line, "sound", v)) {
        if (read_bounded("sound", v, 0, 100, s.sound)) {
            SoundControl::Sounds.SetSoundVolume(static_cast<float>(s.sound) / 100.0f);
        }
    } else if (key_value(line, "dialog_keys", v)) {
        read_bounded("dialog_keys", v, 0, 2, s.dialogKeys);
    } else if (key_value(line, "lowend", v)) {
        s.lowend = read_bool(v);
    } else if (key_value(line, "fbError", v)) {
        s.fbError = read_bool(v);
    } else if (key_value(line, "screen_x", v)) {
        read_bounded("screen_x", v, 0, SCREEN_SIZE_LIMIT, s.screenResolution.x);
    } else if (key_value(line, "screen_y", v)) {
        read_bounded("screen_y", v, 0, SCREEN_SIZE_LIMIT, s.screenResolution.y);
    } else if (key_value(line, "altpause", v)) {
        s.altPause = read_bool(v);
    } else if (key_value(line, "touchautopause", v)) {
        s.touchAutoPause = read_bool(v);
    } else if (key_value(line, "logging", v)) {
        s.logging = read_bool(v);
    } else if (key_value(line, "ach_pop", v)) {
        s.achPopups = read_bool(v);
    } else if (key_value(line, "vsync", v)) {
        s.vsync = read_bool(v);
    } else if (key_value(line, "framelimit", v)) {
        s.frameLimit = read_bool(v);
    } else if (key_value(line, "manual", v)) {
        s.manualResolution = read_bool(v);
    } else if (key_value(line, "windowed", v)) {
        s.manualWindowed = read_bool(v);
    } else if (key_value(line, "stretched", v)) {
        s.manualStretched = read_bool(v);
    } else if (key_value(line, "showpaths", v)) {
        s.showPaths = read_bool(v);
    } else if (key_value(line, "swapTexture", v)) {
        s.swapTextureType = read_bool(v);
    } else if (key_value(line, "colorblind", v)) {
        s.colorblind = read_bool(v);
    } else if (key_value(line, "dlcEnabled", v)) {
        s.bDlcEnabled = read_bool(v);
    } else if (key_value(line, "difficulty", v)) {
        // DIFFICULTY_NONE is -1 and lies below this range, so it can't come from the file.
        read_bounded("difficulty", v, DIFFICULTY_EASY, DIFFICULTY_HARD, s.difficulty);
    } else if (key_value(line, "showSyncAchievements", v)) {
        s.bShowSyncAchievements = read_bool(v);
    } else if (key_value(line, "language", v)) {
        // Lines end in \r\n and std::getline removes just the \n, so the \r is cut here; read_int
        // stops at it by itself. Without a \r, find returns npos and the whole value is kept.
        s.language = v.substr(0, v.find('\r'));
        // Set before the check, so a rejected code leaves an empty language that still counts as
        // set, and the next save writes "language=" with nothing after it.
        s.languageSet = true;
        if (!valid_language(s.language) || s.language.size() > LANGUAGE_CODE_LIMIT) {
            zarvel_log("Invalid language string in settings.ini, ignoring\n");
            s.language.clear();
        }
    }
}

// Walks the four pages without stopping at the first match, so an action listed on two pages gets
// the key on both. A name that is not in the table has no effect.
void read_hotkey_line(const std::string &line)
{
    for (auto &page : Settings::settings.hotkeys) {
        for (HotkeyDesc &entry : page) {
            const std::string &name = entry.name;
            // The name must stand whole: "mindControl" is not a line of "mind".
            if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0) continue;
            if (is_name_char(line[name.size()])) continue;
            int key = read_int(line.substr(name.size() + 1));
            // A binding to the keypad's Enter turns into one to Return, and the next save writes
            // it that way.
            if (key == SDLK_KP_ENTER) key = SDLK_RETURN;
            entry.key = static_cast<SDLKey>(key);
        }
    }
}

// Starts the read and blocks until it has finished. An id of 0 means there is no request to wait
// for. After success the caller owns the buffer and releases it with mem_free.
bool load_settings_file(void **data, uint32_t *size)
{
    const int id = userdata_load_data(SETTINGS_FILE, data, size);
    if (!id) return false;
    userdata_wait(id);
    return userdata_get_result(id) != 0;
}

}  // namespace

void Settings::LoadSettings()
{
    // Has to come before the file is applied, because read_hotkey_line matches lines against the
    // names already in the table.
    ResetHotkeys();

    void *data = nullptr;
    uint32_t size = 0;
    bool loaded = load_settings_file(&data, &size);
    if (!loaded) {
        // A settings.ini beside the program is the fallback.
        userdata_override_file_path(SETTINGS_FILE);
        loaded = load_settings_file(&data, &size);
    }
    if (!loaded) {
        zarvel_log("Failed to load settings file!\n");
        return;
    }
    // Built with the explicit size, so the buffer needs no terminating zero and can be freed at
    // once.
    const std::string text(static_cast<const char *>(data), size);
    mem_free(data);
    ApplySettingsText(text);
    // Writing back puts the file in step with the record: rejected numbers give way to the values
    // kept, and unknown lines disappear. If neither read succeeded, the function has already
    // returned and no file is written.
    SaveSettings();
}

void Settings::ApplySettingsText(const std::string &text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        read_setting_line(line);
        read_hotkey_line(line);
    }
}

void Settings::SaveSettings()
{
    const std::string out = SettingsText();
    const int id = userdata_save_data(SETTINGS_FILE, out.data(), static_cast<uint32_t>(out.size()));
    bool saved = false;
    if (id) {
        // Waiting here also keeps the string alive while the write may still need its bytes.
        userdata_wait(id);
        saved = userdata_get_result(id) != 0;
    }
    if (!saved) zarvel_log("Failed to save settings file!\n");
}

std::string Settings::SettingsText()
{
    const SettingValues &s = settings;
    std::string out;
    auto line = [&out](const std::string &text) { out += text + "\r\n"; };
    // Booleans convert to int on the way in, so they appear as 0 or 1.
    auto value = [&line](const char *key, int v) { line(std::string(key) + "=" + std::to_string(v)); };

    value("fullscreen", s.fullscreen);
    value("last_fullscreen", s.currentFullscreen);
    value("screen_x", s.screenResolution.x);
    value("screen_y", s.screenResolution.y);
    value("music", volume_percent(SoundControl::Sounds.GetMusicVolume()));
    value("sound", volume_percent(SoundControl::Sounds.GetSoundVolume()));
    value("altpause", s.altPause);
    value("dialog_keys", s.dialogKeys);
    value("showpaths", s.showPaths);
    value("lowend", s.lowend);
    value("fbError", s.fbError);
    value("logging", s.logging);
    value("ach_pop", s.achPopups);
    value("vsync", s.vsync);
    value("framelimit", s.frameLimit);
    value("swapTexture", s.swapTextureType);
    value("colorblind", s.colorblind);
    value("dlcEnabled", s.bDlcEnabled);
    value("difficulty", s.difficulty);
    value("showSyncAchievements", s.bShowSyncAchievements);
    if (s.languageSet) line("language=" + s.language);
    line("");
    line("#Manual resolution choices - overrides anything in the options");
    line("#Set manual to 1 and then change the resolution");
    line("#Does not check if values are valid. Use with caution.");
    line("#If you do not support GL_ARB_framebuffer_object, \"stretched\" will not function");
    value("manual", s.manualResolution);
    // The resolution is written a second time so that it can be edited next to "manual". On
    // reading, this later pair wins, so a change made to the upper pair alone is lost.
    value("screen_x", s.screenResolution.x);
    value("screen_y", s.screenResolution.y);
    value("windowed", s.manualWindowed);
    value("stretched", s.manualStretched);
    line("");
    line("");
    line("#Key bindings shoudn't be edited within this file. Please use the in-game options");
    for (const auto &page : s.hotkeys) {
        for (const HotkeyDesc &entry : page) value(entry.name.c_str(), entry.key);
    }
    return out;
}

// A running tutorial masks the flag without changing it, and SettingsText writes the stored flag,
// so a save during the tutorial keeps the player's choice.
bool Settings::GetDlcEnabled()
{
    return settings.bDlcEnabled && !TutorialManager::Tutorial.Running();
}

bool Settings::_GetTutorialRunning()
{
    return TutorialManager::Tutorial.Running();
}

// The display follows at once, but the file changes only at the next SaveSettings.
void Settings::ToggleVSync()
{
    settings.vsync = !settings.vsync;
    graphics_set_display_attr("vsync", settings.vsync ? 1 : 0);
}
