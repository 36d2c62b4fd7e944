/*
 * Puts the game's global singletons into a known state for each progress test. Reset opens the
 * package on its first call only, swaps the store functions for recorders and ends with Clean,
 * which renews the score keeper, empties the user folder and routes the log into a list shared by
 * Log and Logged. Close undoes this, after which Reset opens the package again. The rest reads,
 * writes and builds file bytes.
 */
#include "progress_world.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "layout_cards.h"
#include "Gameplay/TutorialManager.h"
#include "real_package.h"

#include <StoreWrapper.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace progress_world {

namespace {

std::vector<std::string> lines;

void Collect(const char *line) { lines.emplace_back(line); }

// Whether Reset has opened the package and loaded its tables (until Close).
bool opened = false;

}  // namespace

bool Reset(std::string *error)
{
    if (!opened) {
        std::string openError;
#ifdef ZARVEL_DAT_PATH
        // The final 0 keeps a ZARVEL_DAT that is already set; this must precede the open, which
        // reads the variable.
        setenv("ZARVEL_DAT", ZARVEL_DAT_PATH, 0);
#endif
        if (!real_package::open(&openError)) {
            *error = openError;
            // opened stays false here, so the next Reset tries again and Close does nothing.
            return false;
        }
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        opened = true;
    }
    Settings::settings = SettingValues();
    Settings::settings.difficulty = 1;
    TutorialManager::Tutorial.bRunning = false;
    layout_cards::ClearQueue();
    AchievementTracker::Tracker.LoadAchievementDescriptions();
    AchievementTracker::Tracker.gameFlags.clear();
    // The store calls are recorded, never sent.
    awardedAchievements.clear();
    clearedAchievements.clear();
    AchievementTracker::storeSetAchievement = [](const char *id) {
        awardedAchievements.emplace_back(id);
        return false;
    };
    AchievementTracker::storeClearAchievement = [](const char *id) {
        clearedAchievements.emplace_back(id);
        return false;
    };
    Clean();
    return true;
}

void Close()
{
    if (!opened) return;
    // Comes before the lines below because it installs the log collector again, and while the
    // recorders still stand in for the store.
    Clean();
    SetLogSink(nullptr);
    AchievementTracker::storeSetAchievement = StoreWrapper_SetAchievement;
    AchievementTracker::storeClearAchievement = StoreWrapper_ClearAchievement;
    ScoreKeeper::Keeper = ScoreKeeper();
    Settings::settings = SettingValues();
    real_package::forget_game_tables();
    real_package::close();
    opened = false;
}

void Clean()
{
    AchievementTracker::Tracker.WipeProfile();
    ScoreKeeper::Keeper = ScoreKeeper();
    FileHelper::initFileHelper();
    std::error_code ec;
    // With the error code, a folder that cannot be listed gives an empty loop instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator(FileHelper::getUserFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    // Cleared after the steps above, so that nothing they logged shows up in the next case.
    lines.clear();
    SetLogSink(Collect);
}

// The reference is to the live list, which the next Reset, Clean or Close empties.
const std::vector<std::string> &Log() { return lines; }

bool Logged(const std::string &line)
{
    // Matches any part of an entry, so a fragment of the expected line is enough.
    for (const std::string &entry : lines)
        if (entry.find(line) != std::string::npos) return true;
    return false;
}

std::string UserFile(const std::string &name) { return FileHelper::getUserFolder() + name; }

std::vector<uint8_t> ReadFile(const std::string &path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes &Bytes::Int(int32_t value)
{
    const uint32_t v = uint32_t(value);
    // Lowest byte first: 258 is stored as 02 01 00 00, and -1 as four FF bytes.
    for (int i = 0; i < 4; i++) data.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

Bytes &Bytes::Str(const std::string &text)
{
    // The length counts bytes and no terminator follows: "abc" becomes 03 00 00 00 61 62 63.
    Int(int32_t(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    return *this;
}

Bytes &Bytes::Add(const Bytes &more)
{
    data.insert(data.end(), more.data.begin(), more.data.end());
    return *this;
}

}  // namespace progress_world
