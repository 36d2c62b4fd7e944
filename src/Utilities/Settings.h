/*
 * Gives the program one static record of preferences and run-time flags, with static accessors
 * around it. The inline accessors touch memory alone: a change reaches settings.ini when
 * SaveSettings is called, and LoadSettings overwrites the fields that the file mentions.
 * ToggleVSync goes further and also changes the display. Some fields, such as loadingSaveVersion
 * and holdingModifier, are neither read from the file nor written to it. The record has no lock of
 * its own.
 */
#pragma once

#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"

#include <string>
#include <vector>

// Lies outside the 0 to 2 that settings.ini may hold, so loading never produces it.
inline constexpr int DIFFICULTY_NONE = -1;
inline constexpr int DIFFICULTY_EASY = 0;
inline constexpr int DIFFICULTY_NORMAL = 1;
inline constexpr int DIFFICULTY_HARD = 2;

// One key binding: an action name and its key (SDLK_UNKNOWN when unbound).
struct HotkeyDesc {
    // Doubles as the key of the line in settings.ini, where it must match whole. After a rename, a
    // binding saved under the old name is no longer found.
    std::string name;
    // Saved as its plain number, so stored bindings depend on the SDLKey values staying the same.
    SDLKey key;
};

using HotkeyPages = std::vector<HotkeyDesc>[4];

// Every user preference, plus a few run-time values shared through it.
struct SettingValues {
    SettingValues();

    // ToggleFullScreen cycles this through 0 to 3. Loading copies the same digit into
    // currentFullscreen.
    int fullscreen;
    // Saved twice over in effect: not under its own name, but as last_fullscreen for the next run.
    int currentFullscreen;
    // Filled from last_fullscreen on loading; SettingsText doesn't write this field.
    int lastFullscreen;
    // Like music, a percentage from 0 to 100 as loaded. SoundControl starts from it in OnInit and
    // then keeps the live level, which is what gets saved, so changing this field alone doesn't
    // reach the file.
    int sound;
    int music;
    int difficulty;
    // Not kept in settings.ini, so it is off at the start of a run.
    bool commandConsole;
    bool altPause;
    bool touchAutoPause;
    bool lowend;
    bool fbError;
    // Loading admits at most 16 letters, digits, "_" and "-"; SetLanguage applies no such check.
    std::string language;
    // Tells a language that was never chosen from one that is set but empty.
    bool languageSet;
    // Stays (0, 0) until the file or SetResolution gives a size. Loading accepts 0 to 32767 for
    // each side.
    Point screenResolution;
    int dialogKeys;
    bool logging;
    bool bShowChangelog;
    bool bShowSyncAchievements;
    int loadingSaveVersion;
    bool achPopups;
    bool vsync;
    bool frameLimit;
    // Comes from "manual=1" in settings.ini; the class has a method to clear it but none to turn
    // it on.
    bool manualResolution;
    bool manualWindowed;
    bool manualStretched;
    bool showPaths;
    bool swapTextureType;
    bool colorblind;
    // GetHotkeys hands out a reference to these four pages, so callers can change bindings in
    // place.
    HotkeyPages hotkeys;
    bool holdingModifier;
    bool bDlcEnabled;
    int openedList;
    bool beamTutorial;
    // The web page the title screen's banner opens; empty opens nothing.
    // Not kept in settings.ini.
    std::string bannerAddress;
};

// The settings record and its file "settings.ini" in the user-data folder.
class Settings {
public:
    static SettingValues settings;

    static void LoadSettings();
    static void SaveSettings();
    // The lines of a settings file applied to the record, and the file's
    // text as the record would be written.
    static void ApplySettingsText(const std::string &text);
    static std::string SettingsText();

    static bool GetDlcEnabled();
    static bool _GetTutorialRunning();
    static bool GetCommandConsole() { return settings.commandConsole; }
    static void SetCommandConsole(bool on) { settings.commandConsole = on; }
    static void ToggleVSync();
    // Switches between easy and normal: 1 becomes 0, and any other value, hard included, becomes
    // 1.
    static void ToggleDifficulty() { settings.difficulty = settings.difficulty == 1 ? 0 : 1; }
    static void ToggleFullScreen()
    {
        // Runs 0, 1, 2, 3 and back to 0. Just the requested mode changes; currentFullscreen stays
        // as it is.
        settings.fullscreen = settings.fullscreen + 1 > 3 ? 0 : settings.fullscreen + 1;
    }

    static int GetFullScreen() { return settings.fullscreen; }
    static void SetFullScreen(int mode) { settings.fullscreen = mode; }
    static int GetCurrentFullScreen() { return settings.currentFullscreen; }
    static void SetCurrentFullScreen(int mode) { settings.currentFullscreen = mode; }
    static int GetLastFullScreen() { return settings.lastFullscreen; }
    static void SetLastFullScreen(int mode) { settings.lastFullscreen = mode; }
    static int GetSound() { return settings.sound; }
    static int GetMusic() { return settings.music; }
    static int GetDifficulty() { return settings.difficulty; }
    static void SetDifficulty(int difficulty) { settings.difficulty = difficulty; }
    static bool GetAltPause() { return settings.altPause; }
    static void ToggleAltPause() { settings.altPause = !settings.altPause; }
    static bool GetTouchAutoPause() { return settings.touchAutoPause; }
    static void ToggleTouchAutoPause() { settings.touchAutoPause = !settings.touchAutoPause; }
    static bool GetLowGraphics() { return settings.lowend; }
    static void ToggleLowGraphics() { settings.lowend = !settings.lowend; }
    static bool GetFBError() { return settings.fbError; }
    static void SetFBError(bool error) { settings.fbError = error; }
    static std::string GetLanguage() { return settings.language; }
    static void SetLanguage(const std::string &language)
    {
        settings.language = language;
        // Without this flag SettingsText would leave the language out of the file.
        settings.languageSet = true;
    }
    static bool IsLanguageSet() { return settings.languageSet; }
    static Point GetResolution() { return settings.screenResolution; }
    static void SetResolution(Point resolution) { settings.screenResolution = resolution; }
    static int GetDialogKeys() { return settings.dialogKeys; }
    // Runs 0, 1, 2 and back to 0, the same range that loading accepts.
    static void ToggleDialogKeys() { settings.dialogKeys = settings.dialogKeys >= 2 ? 0 : settings.dialogKeys + 1; }
    static bool GetLogging() { return settings.logging; }
    static bool GetShowChangelog() { return settings.bShowChangelog; }
    static void SetShowChangelog(bool show) { settings.bShowChangelog = show; }
    static bool GetShowSyncAchievements() { return settings.bShowSyncAchievements; }
    static void SetShowSyncAchievements(bool show) { settings.bShowSyncAchievements = show; }
    static int GetLoadingSaveVersion() { return settings.loadingSaveVersion; }
    static void SetLoadingSaveVersion(int version) { settings.loadingSaveVersion = version; }
    static bool GetAchPopups() { return settings.achPopups; }
    static void SetAchPopups(bool show) { settings.achPopups = show; }
    static void TogglePopups() { settings.achPopups = !settings.achPopups; }
    static bool GetVSync() { return settings.vsync; }
    static bool GetFrameLimit() { return settings.frameLimit; }
    static void ToggleFrameLimit() { settings.frameLimit = !settings.frameLimit; }
    static bool GetManualResolution() { return settings.manualResolution; }
    static void UnsetManualResolution() { settings.manualResolution = false; }
    static bool GetManualWindowed() { return settings.manualWindowed; }
    static bool GetManualStretched() { return settings.manualStretched; }
    static bool GetShowPaths() { return settings.showPaths; }
    static void ToggleShowPaths() { settings.showPaths = !settings.showPaths; }
    static bool GetSwapTextureType() { return settings.swapTextureType; }
    static bool GetColorblind() { return settings.colorblind; }
    static void ToggleColorblind() { settings.colorblind = !settings.colorblind; }
    static bool GetModifier() { return settings.holdingModifier; }
    static void SetModifier(bool held) { settings.holdingModifier = held; }
    // GetDlcEnabled still returns false after this for as long as the tutorial runs.
    static void SetDlcEnabled(bool on) { settings.bDlcEnabled = on; }
    static int GetOpenedList() { return settings.openedList; }
    static void SetOpenedList(int list) { settings.openedList = list; }
    static bool GetBeamTutorial() { return settings.beamTutorial; }
    static void SetBeamTutorial(bool seen) { settings.beamTutorial = seen; }

    // Key bindings.
    static HotkeyPages &GetHotkeys() { return settings.hotkeys; }
    static void ResetHotkeys();
    static int GetHotkey(std::string name);
    static void SetHotkey(const std::string &name, int key);
    static std::string GetBinding(int key);
    // The displayable caption of the action's key, in the current language.
    static std::string GetHotkeyName(const std::string &name);
};
