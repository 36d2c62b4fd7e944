/*
 * Counts a run's events, turns them into a score, and keeps lifetime statistics, crew records,
 * score lists and ship unlocks in a versioned binary profile. During play the counters fill stats
 * and currentScore; Save computes the score, files the run through AddTopScore and writes the
 * profile by way of a temporary file. LoadProfile starts from defaults, picks a reader by version
 * number and saves the result in the current form. Readers share FileHelper's damage state, so
 * they read a group of values and then ask Damaged() before using them. SaveGame and LoadGame must
 * agree field by field, as must Save and LoadVersionFour.
 */
#include "Gameplay/ScoreKeeper.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/GccStringWarning.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

ScoreKeeper ScoreKeeper::Keeper;

namespace {

// The ten player ships' layout-A blueprint names, by ship id.
const char *const SHIP_BLUEPRINTS[10] = {"PLAYER_SHIP_HARD",   "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS",
                                         "PLAYER_SHIP_CIRCLE", "PLAYER_SHIP_FED",     "PLAYER_SHIP_JELLY",
                                         "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY",  "PLAYER_SHIP_CRYSTAL",
                                         "PLAYER_SHIP_ANAEROBIC"};

// Two more slots than there are ships. The profile readers take this many unlock entries, so
// another number here would shift everything read after them.
constexpr int SHIP_SLOTS = 12;
constexpr int TOP_SCORE_ENTRIES = 5;
constexpr int SHIP_SCORE_ENTRIES = 4;

bool Tutorial() { return TutorialManager::Tutorial.Running(); }

// Layout suffix of a ship blueprint name: "" for A, "_2" for B, "_3" for C.
GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
std::string LayoutName(int shipId, int layout)
{
    // The result is the full blueprint name, not just the suffix: ship 2 with layout 1 gives
    // "PLAYER_SHIP_MANTIS_2". The id must be 0 to 9, as nothing here checks it.
    std::string name = SHIP_BLUEPRINTS[shipId];
    if (layout > 0) name += "_" + std::to_string(layout + 1);
    return name;
}
GCC_STRING_RESTRICT_FALSE_POSITIVE_END

// The smallest size of one stored score record: two empty strings and the
// ints of the version's form.
int ScoreRecordBytes(int version)
{
    // The counts mirror ReadScore: two string lengths, score, sector and victory make five ints;
    // the difficulty adds a sixth after version 1, and the content flag a seventh from version 7.
    // A field added to the record must be added here too.
    if (version == 1) return 5 * 4;
    if (version < 7) return 6 * 4;
    return 7 * 4;
}

bool Damaged() { return FileHelper::fileDamaged(); }

// Marks the profile damaged with a line saying what was found.
bool ProfileDamage(const std::string &what)
{
    // The false answer lets a reader mark the damage and fail in one return statement, as
    // ReadScore does.
    FileHelper::noteDamage("Damaged profile: " + what + "\n");
    return false;
}

// The profile's flags are written as 0 or 1, its difficulties as 0 to 2;
// anything else is read through bytes out of place.
bool IsFlag(int value) { return value == 0 || value == 1; }
bool IsDifficulty(int value) { return value >= 0 && value <= 2; }
// Far beyond any sector a run reaches, endless map included.
constexpr int SECTOR_LIMIT = 1000;

// Whether a run's counters are ones play can reach: none below 0, and the
// score made of them, at the hardest difficulty's factor, within an int.
bool ScoreFits(int defeated, int explored, int scrap)
{
    if (defeated < 0 || explored < 0 || scrap < 0) return false;
    // Computed in double so that huge counters from a damaged save cannot overflow while they are
    // being tested. The margin of 128 is the spacing of floats just below 2^31, so the float in
    // CalculateScore cannot round up past the int range.
    const double base = double(defeated) * 20.0 + double(explored) * 10.0 + double(scrap);
    return base * 1.5 <= double(INT_MAX) - 128.0;
}

// The bytes a reader may still take from the file.
int BytesLeft(int fd) { return std::max(0, FileHelper::fileLength(fd) - FileHelper::getPosition(fd)); }

}  // namespace

// The outer sizes are fixed here and never change, so a ship slot of 0 to 11 and a layout of 0 to
// 2 can be used as indexes straight away. Only the innermost score lists grow and shrink.
ScoreKeeper::ScoreKeeper()
    : unlocked(SHIP_SLOTS, std::vector<bool>(3, false)),
      shipScores(SHIP_SLOTS, std::vector<std::vector<TopScore>>(3))
{
    // The first ship's layout A is open from the start; WipeProfile restores the same state.
    unlocked[0][0] = true;
}

/*------------------------------ Run counters ------------------------------*/

std::pair<int, int> ScoreKeeper::GetShipId(const std::string &blueprintName)
{
    for (int ship = 0; ship < 10; ship++) {
        for (int layout = 0; layout < 3; layout++) {
            // The whole name must match: "PLAYER_SHIP_FED_3" gives (4, 2), while a name outside
            // the thirty built here falls through to (-1, -1).
            if (blueprintName == LayoutName(ship, layout)) return {ship, layout};
        }
    }
    return {-1, -1};
}

// The id indexes the table unchecked, so callers must pass 0 to 9; the -1 that GetShipId can
// return must be filtered out first.
std::string ScoreKeeper::GetShipBlueprint(int id) { return SHIP_BLUEPRINTS[id]; }

void ScoreKeeper::SetShipName(const std::string &name) { currentScore.name = name; }

void ScoreKeeper::SetShipBlueprint(const std::string &blueprint) { currentScore.blueprint = blueprint; }

void ScoreKeeper::SetSector(int sector) { currentScore.sector = sector; }

void ScoreKeeper::SetVictory(bool victory)
{
    currentScore.victory = victory;
    // Each call with true adds another lifetime win, and a later call with false takes none back.
    if (victory) victories++;
}

bool ScoreKeeper::GetVictory() { return currentScore.victory; }

void ScoreKeeper::AddDefeatedShips()
{
    StatTracker &stat = stats[STAT_DEFEATED];
    if (!Tutorial()) {
        stat.current++;
        stat.total++;
    }
    // Tested on the lifetime total, so the award comes with the thousandth ship over many runs,
    // not within one.
    if (stat.total >= 1000) AchievementTracker::Tracker.SetAchievement("ACH_SHIPS", false, true);
}

void ScoreKeeper::AddExploredLocations()
{
    if (Tutorial()) return;
    stats[STAT_EXPLORED].current++;
    stats[STAT_EXPLORED].total++;
}

void ScoreKeeper::AddScrapCollected(int amount)
{
    StatTracker &stat = stats[STAT_SCRAP];
    if (!Tutorial()) {
        stat.current += amount;
        stat.total += amount;
    }
    if (stat.total > 9999) AchievementTracker::Tracker.SetAchievement("ACH_SCRAP", false, true);
}

void ScoreKeeper::AddCrew()
{
    if (Tutorial()) return;
    stats[STAT_CREW].current++;
    stats[STAT_CREW].total++;
}

void ScoreKeeper::UpdateCrewStat(const SCrewStats &crewmember)
{
    for (int i = 0; i < CREW_STAT_TOTAL; i++) {
        CrewStatTracker &record = crewStats[i];
        // A tie leaves the earlier holder in place, and since records start at 0, a crew member
        // with a 0 never takes one.
        if (crewmember.stat[i] <= record.max) continue;
        record.max = crewmember.stat[i];
        record.newStat = true;
        record.name = crewmember.name;
        record.species = crewmember.species;
        record.male = crewmember.male;
    }
}

void ScoreKeeper::Reset()
{
    // Only the run's share is cleared; the best and lifetime values carry on into the next run.
    for (StatTracker &stat : stats) stat.current = 0;
    for (CrewStatTracker &record : crewStats) record.newStat = false;
    if (!Tutorial()) gamesPlayed++;
    // Lets the next Save(true) record a run again. Without it, runs after the first recorded one
    // would never reach the score lists.
    bSavedScore = false;
}

int ScoreKeeper::CalculateScore()
{
    // Summed wide and held to an int, whatever the counters hold.
    const double base = double(stats[STAT_DEFEATED].current) * 20.0 + double(stats[STAT_EXPLORED].current) * 10.0 +
                        double(stats[STAT_SCRAP].current);
    // For example, 10 ships, 50 locations and 300 scrap make 200 + 500 + 300 = 1000, which becomes
    // 1250 at difficulty 1 and 1500 at difficulty 2. Any other difficulty leaves the sum as it is.
    float score = float(base);
    const int difficulty = Settings::settings.difficulty;
    if (difficulty == 1) score *= 1.25f;
    else if (difficulty == 2) score *= 1.5f;
    // The clamp runs in double, which holds both int limits exactly; converting a float beyond
    // them to int would be undefined. A fraction is cut off, not rounded.
    return int(std::clamp(double(score), double(INT_MIN), double(INT_MAX)));
}

/*------------------------------ Score lists -------------------------------*/

int ScoreKeeper::AddTopScore(const TopScore &score, std::vector<TopScore> &topScoreList)
{
    // Finds the first entry strictly below the new score, which keeps the list in descending order
    // and puts a tie behind the older entry. With 900, 700, 500 stored, a new 700 goes in at place
    // 2.
    auto lower = std::find_if(topScoreList.begin(), topScoreList.end(),
                              [&score](const TopScore &entry) { return entry.score < score.score; });
    // Worked out before the insert, which invalidates the iterator.
    const int place = int(lower - topScoreList.begin());
    topScoreList.insert(lower, score);
    if (int(topScoreList.size()) > TOP_SCORE_ENTRIES) {
        topScoreList.resize(TOP_SCORE_ENTRIES);
        // The list was full and the new score came last, at place 5, so the resize has just
        // removed it again.
        if (place >= TOP_SCORE_ENTRIES) return -1;
    }
    return place;
}

void ScoreKeeper::AddTopScore(TopScore score, int type)
{
    // A score of 0 is no entry. The loaders send their records through here as well, so stored
    // zero scores drop out at this point.
    if (score.score == 0) return;
    const ShipBlueprint *blueprint = BlueprintManager::Blueprints.GetShipBlueprint(score.blueprint, -1);
    // The id comes from the name of the blueprint that was found, not from the name in the score.
    // A blueprint outside the ten player ships ends the recording here, before the ship index is
    // used.
    const auto [ship, layout] = GetShipId(blueprint->blueprintName);
    if (ship == -1) return;

    AchievementTracker &tracker = AchievementTracker::Tracker;
    // The profile loaders reach this too, so victories read from a stored list feed the tracker
    // just as a fresh win does.
    if (score.victory) {
        tracker.SetAchievement("ACH_WIN_EASY", false, true);
        if (score.difficulty > 0) tracker.SetAchievement("ACH_WIN_NORMAL", false, true);
        const std::string base = SHIP_BLUEPRINTS[ship];
        tracker.ForceUnlock(base + "_VICTORY", score.difficulty,
                            AchievementTracker::GetShipMarker(base, LayoutName(ship, layout)));
    }
    // The sector awards count for the difficulty the run was played on.
    const int setting = Settings::settings.difficulty;
    // The setting is swapped only around the two sector awards and put back straight after. An
    // early return added between here and the restore would leave the player's own difficulty
    // changed.
    Settings::settings.difficulty = score.difficulty;
    if (score.sector > 4) tracker.SetAchievement("ACH_SECTOR_5", false, true);
    if (score.sector > 7) tracker.SetAchievement("ACH_SECTOR_8", false, true);
    Settings::settings.difficulty = setting;

    // The image is a pointer and is not part of the stored record, so it is looked up anew each
    // time a score enters a list.
    score.image = ResourceControl::GlobalResources.GetImageId("customizeUI/miniship_" + blueprint->imgFile + ".png");
    // The profile stores the top list and the ship lists separately, so its loader uses types 1
    // and 2 to refill each without entering a run twice. A finished run uses type 0 and goes into
    // both.
    if (type != 2) newestHighScore = AddTopScore(score, topScores);
    if (type == 1) return;

    std::vector<TopScore> &list = shipScores[ship][layout];
    // The shared insert allows five entries while a ship list keeps four. A score landing behind
    // four others gets place 4 here, counts as not listed, and is cut off by the resize at the
    // end.
    const int place = AddTopScore(score, list);
    // A place past the ship list's four entries is trimmed below: not listed.
    newestShipBest = place >= SHIP_SCORE_ENTRIES ? -1 : place;
    if (newestShipBest != -1) {
        newestShipType = ship;
        newestShipLayout = layout;
    }
    if (int(list.size()) > SHIP_SCORE_ENTRIES) list.resize(SHIP_SCORE_ENTRIES);
}

/*------------------------------ Run save block ----------------------------*/

void ScoreKeeper::SaveGame(int fd)
{
    // LoadGame reads these fields in this same order, with the tracker's part last. The score
    // itself is not stored, since Save computes it again from the counters.
    FileHelper::writeInt(fd, Settings::settings.difficulty);
    for (const StatTracker &stat : stats) FileHelper::writeInt(fd, stat.current);
    FileHelper::writeString(fd, currentScore.name);
    FileHelper::writeString(fd, currentScore.blueprint);
    FileHelper::writeInt(fd, currentScore.sector);
    FileHelper::writeInt(fd, currentScore.victory ? 1 : 0);
    AchievementTracker::Tracker.SaveGame(fd);
}

bool ScoreKeeper::LoadGame(int fd)
{
    // The version must be in the settings before this call; it decides how the difficulty is read
    // and whether the tracker has a part to load.
    const int version = Settings::settings.loadingSaveVersion;
    int difficulty = FileHelper::readInteger(fd);
    // The oldest saves stored the difficulty the other way round.
    if (version <= 2) difficulty = difficulty == 0 ? 1 : 0;
    int current[STAT_TOTAL];
    for (int &value : current) value = FileHelper::readInteger(fd);
    // Works on a copy, so a block that turns out to be damaged leaves the run in memory untouched.
    TopScore score = currentScore;
    score.name = FileHelper::readString(fd);
    score.blueprint = FileHelper::readString(fd);
    score.sector = FileHelper::readInteger(fd);
    if (FileHelper::readInteger(fd) != 0) score.victory = true;
    if (Damaged()) return false;
    // A run's counters grow from 0, and the score made of them stays an int.
    if (!ScoreFits(current[STAT_DEFEATED], current[STAT_EXPLORED], current[STAT_SCRAP]) || current[STAT_CREW] < 0) {
        FileHelper::noteDamage("Damaged run save: run counters " + std::to_string(current[STAT_DEFEATED]) + ", " +
                               std::to_string(current[STAT_EXPLORED]) + ", " + std::to_string(current[STAT_SCRAP]) +
                               ", " + std::to_string(current[STAT_CREW]) + "\n");
        return false;
    }

    // Taken only once the whole block has been read.
    Settings::settings.difficulty = difficulty;
    // Only the run's counters are replaced; best and lifetime values belong to the profile.
    for (int i = 0; i < STAT_TOTAL; i++) stats[i].current = current[i];
    currentScore = score;

    AchievementTracker &tracker = AchievementTracker::Tracker;
    if (version != 0) {
        tracker.LoadGame(fd);
    } else {
        // Saves of version 0 kept no flags: the run counts as having done
        // everything a flag records, and nothing of the run played before.
        tracker.ResetFlags();
        static const char *const everyFlag[] = {"store_repair",   "system_upgrade", "teleported",     "offensive_drone",
                                                "fired_shot",     "reactor_upgrade", "used_missile",  "used_drone",
                                                "store_purchase", "lost_crew",      "env_danger",     "weapon_upgrade"};
        for (const char *flag : everyFlag) tracker.SetFlag(flag);
    }
    // Asked again because the tracker's part is read after the first check. By then the counters
    // and currentScore have already been replaced.
    return !Damaged();
}

/*------------------------------ Ship unlocks ------------------------------*/

bool ScoreKeeper::GetShipUnlocked(int shipId, int layout)
{
    if (layout < 0 || layout > 2 || shipId < 0 || shipId > 9) return false;
    const ShipBlueprint *blueprint = BlueprintManager::Blueprints.GetShipBlueprint(LayoutName(shipId, layout), -1);
    // Tested before forceUnlockAll, so forcing everything open still does not offer a ship whose
    // lookup comes back as "DEFAULT".
    if (blueprint->blueprintName == "DEFAULT") return false;
    if (forceUnlockAll) return true;
    return unlocked[shipId][layout];
}

void ScoreKeeper::UnlockShip(int shipId, int layout, bool save, bool hidePopup)
{
    if (shipId == -1 || layout == -1) return;
    // Slots 10 and 11 are accepted although no ship has those ids, because the profile readers
    // pass on each stored slot.
    if (shipId < 0 || shipId >= SHIP_SLOTS || layout < 0 || layout > 2) return;
    if (layout == 2 && (shipId == 8 || shipId == 9)) return;
    // A repeated unlock ends here, with no second pop-up or save. This also stops the nested call
    // below when ship 9 is already open.
    if (unlocked[shipId][layout]) return;
    unlocked[shipId][layout] = true;

    int count = 0;
    // Only layout A of the ten ships counts towards the two rewards below.
    for (int ship = 0; ship < 10; ship++) count += unlocked[ship][0] ? 1 : 0;
    if (count == 10) AchievementTracker::Tracker.SetAchievement("ACH_UNLOCK_ALL", false, true);
    // With ships 0 to 3 open, unlocking ship 4 makes five and brings ship 9 along. The nested call
    // then counts six, so it does not repeat itself, and it skips saving because the outer call
    // saves afterwards if asked.
    if (count == 5 && shipId != 9) UnlockShip(9, 0, false, hidePopup ? !GetShipUnlocked(9, 0) : false);

    if (save) Save(false);
    if (!hidePopup) AchievementTracker::Tracker.UnlockShip(shipId, layout);
}

void ScoreKeeper::CheckCrystalUnlock()
{
    if (AchievementTracker::Tracker.CheckCrystalUnlock() && !unlocked[8][0]) UnlockShip(8, 0, true, false);
}

/*------------------------------ Profile file ------------------------------*/

void ScoreKeeper::Save(bool newHighScore)
{
    if (Tutorial()) return;

    // These three fields are refreshed on each save, also when the run is not being recorded.
    currentScore.difficulty = Settings::settings.difficulty;
    currentScore.score = CalculateScore();
    currentScore.advancedContent = Settings::GetDlcEnabled();
    // Both conditions are needed: a second Save(true) in the same run still writes the profile but
    // must not enter the run in the lists twice. Reset clears the mark.
    if (newHighScore && !bSavedScore) {
        for (StatTracker &stat : stats) stat.max = std::max(stat.max, stat.current);
        AddTopScore(currentScore, 0);
        bSavedScore = true;
    }

    // The start-up logged why; the run is still recorded above for this
    // session's screens.
    if (!unreadProfile.empty()) return;

    const std::string folder = FileHelper::getUserFolder();
    const std::string temp = folder + PROFILE_TEMP_FILE;
    const std::string path = folder + PROFILE_FILE;
    const int fd = FileHelper::createBinaryFile(temp);
    if (fd == -1) {
        zarvel_log("Couldn't save data.\n");
        return;
    }

    bool ok = true;
    // The write stands before "&& ok" so that it still happens after an earlier failure, while one
    // failure keeps ok false to the end.
    auto put = [&ok, fd](int value) { ok = FileHelper::writeInt(fd, value) && ok; };
    auto putText = [&ok, fd](const std::string &text) { ok = FileHelper::writeString(fd, text) && ok; };
    put(PROFILE_VERSION);
    put(Settings::settings.openedList);
    AchievementTracker::Tracker.SaveProfile(fd);
    // Two ints for each of the twelve slots, layout A and then layout C. Layout B has no place in
    // this block.
    for (const std::vector<bool> &ship : unlocked) {
        put(ship[0] ? 1 : 0);
        put(ship[2] ? 1 : 0);
    }
    put(int(topScores.size()));
    for (const TopScore &score : topScores) WriteScore(fd, score);
    // The reader needs the number of records before the first one, so the lists are summed ahead.
    // They are stored flat, without ship or layout, because AddTopScore finds both again from each
    // record's blueprint name.
    int shipBests = 0;
    for (const auto &ship : shipScores)
        for (const auto &list : ship) shipBests += int(list.size());
    put(shipBests);
    for (const auto &ship : shipScores)
        for (const auto &list : ship)
            for (const TopScore &score : list) WriteScore(fd, score);
    // The run's current value is left out; it belongs to the run save.
    for (const StatTracker &stat : stats) {
        put(stat.max);
        put(stat.total);
    }
    put(gamesPlayed);
    put(victories);
    for (const CrewStatTracker &record : crewStats) {
        put(record.max);
        putText(record.name);
        putText(record.species);
        put(record.male ? 1 : 0);
    }

    // Has to be asked while the file is still open. A length of 0 keeps an empty file from
    // replacing the profile.
    const int length = FileHelper::fileLength(fd);
    // The close answers whether every byte reached the disk; a write that
    // failed earlier fails it too.
    ok = FileHelper::closeBinaryFile(fd) && ok;
    // The new file replaces the profile in one step, so a crash leaves one
    // whole profile or the other.
    if (!ok || length == 0 || !FileHelper::fileExists(temp) || !FileHelper::renameFile(temp, path))
        zarvel_log("Something went wrong in saving the profile!\n");
}

// Seven fields in the order ReadScore expects from version 7 on. A change here needs a new profile
// version and matching changes in ReadScore and ScoreRecordBytes.
void ScoreKeeper::WriteScore(int fd, const TopScore &score)
{
    FileHelper::writeString(fd, score.name);
    FileHelper::writeString(fd, score.blueprint);
    FileHelper::writeInt(fd, score.score);
    FileHelper::writeInt(fd, score.sector);
    FileHelper::writeInt(fd, score.victory ? 1 : 0);
    FileHelper::writeInt(fd, score.difficulty);
    FileHelper::writeInt(fd, score.advancedContent ? 1 : 0);
}

void ScoreKeeper::WipeProfile(bool permanent)
{
    AchievementTracker::Tracker.WipeProfile();
    for (int ship = 0; ship < 10; ship++) {
        for (int layout = 0; layout < 3; layout++) {
            unlocked[ship][layout] = false;
            shipScores[ship][layout].clear();
        }
    }
    unlocked[0][0] = true;
    victories = 0;
    gamesPlayed = 0;
    // The current values stay, so a wipe does not disturb the counters of a run in progress.
    for (StatTracker &stat : stats) {
        stat.max = 0;
        stat.total = 0;
    }
    newestHighScore = -1;
    newestShipBest = -1;
    newestShipType = -1;
    newestShipLayout = -1;
    for (CrewStatTracker &record : crewStats) {
        record.max = 0;
        record.name.clear();
        record.species.clear();
        record.male = true;
    }
    topScores.clear();
    // LoadProfile passes false because it wipes memory before reading; saving then would replace
    // the stored progress with an empty profile.
    if (permanent) Save(false);
}

bool ScoreKeeper::KeepDamagedProfile(const std::string &path, const std::string &why)
{
    // Earlier copies stay: each new one takes the next free number.
    const std::string folder = FileHelper::getUserFolder();
    const std::string base = PROFILE_BAD_FILE;
    // Splitting at the last dot puts the number before the extension: the first copy is
    // "vx_prof.bad.sav", the second "vx_prof.bad.2.sav".
    const std::string stem = base.substr(0, base.rfind('.'));
    const std::string extension = base.substr(base.rfind('.'));
    std::error_code ec;
    for (int number = 1; number <= 999; number++) {
        const std::string bad = folder + (number == 1 ? base : stem + "." + std::to_string(number) + extension);
        ec.clear();
        // Without overwriting: a name taken is passed by.
        if (std::filesystem::copy_file(path, bad, std::filesystem::copy_options::none, ec)) {
            zarvel_log("Profile %s %s; a copy is kept as %s\n", path.c_str(), why.c_str(), bad.c_str());
            return true;
        }
        if (ec == std::errc::file_exists) continue;
        // A copy cut short is no copy.
        std::error_code ignored;
        // Uses its own error code so that the removal does not overwrite the copy's error, which
        // the log line below reports.
        std::filesystem::remove(bad, ignored);
        break;
    }
    zarvel_log("Profile %s %s; it could not be kept (%s), so it is left as it is\n", path.c_str(), why.c_str(),
               ec ? ec.message().c_str() : "every set-aside name is taken");
    return false;
}

void ScoreKeeper::OnInit()
{
    BuildScreen();
    LoadProfile();
}

void ScoreKeeper::LoadProfile()
{
    // Readers fill in only what they manage to read, so whatever a damaged file does not supply
    // keeps these defaults.
    WipeProfile(false);
    unreadProfile.clear();

    const std::string folder = FileHelper::getUserFolder();
    std::string path;
    // The order is the preference: the temporary file counts only when the profile proper is
    // absent, and the old name only when both are.
    for (const char *name : {PROFILE_FILE, PROFILE_TEMP_FILE, PROFILE_OLD_FILE}) {
        if (FileHelper::fileExists(folder + name)) {
            path = folder + name;
            break;
        }
    }
    firstRun = path.empty();
    if (firstRun) {
        Settings::settings.bShowChangelog = true;
        // Leaves without saving, so a first start creates no profile file here.
        return;
    }

    const int fd = FileHelper::readBinaryFile(path);
    if (fd == -1) {
        // Whatever keeps it from being read (its permissions, another
        // program's lock), it still holds the player's progress.
        zarvel_log("No profile data!\n");
        // A non-empty path makes Save return before it opens any file, which protects this profile
        // for the rest of the session.
        unreadProfile = path;
        return;
    }
    const int version = FileHelper::readInteger(fd);
    const bool known = version >= 1 && version <= PROFILE_VERSION;
    if (!Damaged()) {
        if (version == 1) {
            LoadVersionTwo(fd);
        } else if (version == 2 || version == 3) {
            LoadVersionThree(fd);
        } else {
            // Versions outside the known ones are read as the newest
            // reader reads them; only a failed read sets them aside.
            if (version == 4 && !Settings::settings.showPaths) Settings::settings.showPaths = true;
            LoadVersionFour(fd, version);
        }
    }
    // Kept in a variable because the decisions below come after the file has been closed.
    const bool damaged = Damaged();
    FileHelper::closeBinaryFile(fd);
    // Keep the original before the rewrite below replaces it; when no copy
    // can be made, the original stays and nothing writes over it.
    if (damaged) {
        const std::string why = known ? "is damaged" : "has unknown version " + std::to_string(version) + " and is damaged";
        if (!KeepDamagedProfile(path, why)) unreadProfile = path;
        // What a file of no known version gave before it failed is not
        // trusted.
        if (!known) WipeProfile(false);
    }

    // Rewrites an older profile in the current version. If unreadProfile was set above, this call
    // leaves the disk alone.
    Save(false);
    // The readers set the totals directly, without the Add methods that normally test these
    // limits, so the limits are tested here. Above 9999 and above 999 match the conditions used
    // there.
    if (stats[STAT_SCRAP].total > 9999) AchievementTracker::Tracker.SetAchievement("ACH_SCRAP", false, true);
    if (stats[STAT_DEFEATED].total > 999) AchievementTracker::Tracker.SetAchievement("ACH_SHIPS", false, true);
    // Loading ran the stored records through AddTopScore, which marked them as newest. Without
    // this reset an old entry would show up as a new high score.
    newestHighScore = -1;
    newestShipBest = -1;
    for (CrewStatTracker &record : crewStats) record.newStat = false;
}

bool ScoreKeeper::ReadScore(int fd, int version, TopScore &score)
{
    score = TopScore();
    score.name = FileHelper::readString(fd);
    score.blueprint = FileHelper::readString(fd);
    score.score = FileHelper::readInteger(fd);
    score.sector = FileHelper::readInteger(fd);
    const int victory = FileHelper::readInteger(fd);
    // Version 1 records carry no difficulty and count as 1. Reading one anyway would take an int
    // from the next record.
    const int difficulty = version == 1 ? 1 : FileHelper::readInteger(fd);
    const int advanced = version > 6 ? FileHelper::readInteger(fd) : 0;
    // Checked before the ranges, since values from a failed read say nothing about the record.
    if (Damaged()) return false;
    if (score.score < 0 || score.sector < 0 || score.sector > SECTOR_LIMIT || !IsFlag(victory) ||
        !IsDifficulty(difficulty) || !IsFlag(advanced)) {
        return ProfileDamage("score record of " + std::to_string(score.score) + " in sector " +
                             std::to_string(score.sector) + " (victory " + std::to_string(victory) + ", difficulty " +
                             std::to_string(difficulty) + ", content " + std::to_string(advanced) + ")");
    }
    // The image is still null at this point; AddTopScore fills it in when the record is listed.
    score.victory = victory != 0;
    // Version 4 stored the difficulty the other way round.
    score.difficulty = version == 4 ? (difficulty == 0 ? 1 : 0) : difficulty;
    score.advancedContent = advanced != 0;
    return true;
}

void ScoreKeeper::ReadTail(int fd, bool crewRecords, bool knownVersion)
{
    // Free numbers and names: a read through bytes out of place cannot be
    // told from a good one, so nothing is kept before the whole tail has
    // read and the file's end met it.
    StatTracker readStats[STAT_TOTAL];
    for (StatTracker &stat : readStats) {
        stat.max = FileHelper::readInteger(fd);
        stat.total = FileHelper::readInteger(fd);
    }
    const int games = FileHelper::readInteger(fd);
    const int wins = FileHelper::readInteger(fd);
    CrewStatTracker readCrew[CREW_STAT_TOTAL];
    int male[CREW_STAT_TOTAL] = {};
    if (crewRecords) {
        // Stops at the first failed read instead of going on through the remaining names and
        // numbers.
        for (int i = 0; i < CREW_STAT_TOTAL && !Damaged(); i++) {
            readCrew[i].max = FileHelper::readInteger(fd);
            readCrew[i].name = FileHelper::readString(fd);
            readCrew[i].species = FileHelper::readString(fd);
            male[i] = FileHelper::readInteger(fd);
        }
    }
    // The values are still local here, so returning leaves the keeper's statistics as they were.
    if (Damaged()) return;
    // A best run never beats the lifetime sum it is part of, nor are there
    // more victories than games.
    for (const StatTracker &stat : readStats) {
        if (stat.max < 0 || stat.total < stat.max) {
            ProfileDamage("statistic of best " + std::to_string(stat.max) + " and total " + std::to_string(stat.total));
            return;
        }
    }
    if (wins < 0 || games < wins) {
        ProfileDamage(std::to_string(wins) + " victories in " + std::to_string(games) + " games");
        return;
    }
    for (int i = 0; crewRecords && i < CREW_STAT_TOTAL; i++) {
        if (readCrew[i].max < 0 || !IsFlag(male[i])) {
            ProfileDamage("crew record of " + std::to_string(readCrew[i].max) + " (sex " + std::to_string(male[i]) + ")");
            return;
        }
    }
    // Only a known version has a known end. A file of an unknown version may carry more after
    // these records, so leftover bytes prove nothing there.
    if (knownVersion && BytesLeft(fd) != 0) {
        ProfileDamage(std::to_string(BytesLeft(fd)) + " bytes after its last record");
        return;
    }
    for (int i = 0; i < STAT_TOTAL; i++) {
        stats[i].max = readStats[i].max;
        stats[i].total = readStats[i].total;
    }
    gamesPlayed = games;
    victories = wins;
    // Without crew records in the file, the records keep the defaults set by the wipe.
    for (int i = 0; crewRecords && i < CREW_STAT_TOTAL; i++) {
        crewStats[i].max = readCrew[i].max;
        crewStats[i].name = readCrew[i].name;
        crewStats[i].species = readCrew[i].species;
        crewStats[i].male = male[i] != 0;
    }
}

void ScoreKeeper::LoadVersionTwo(int fd)
{
    for (int ship = 0; ship < SHIP_SLOTS; ship++) {
        const int value = FileHelper::readInteger(fd);
        if (Damaged()) return;
        if (!IsFlag(value)) {
            ProfileDamage("unlock flag " + std::to_string(value));
            return;
        }
        // Sets the flag directly, so this reader does not trigger the rewards that UnlockShip
        // gives for five or ten ships.
        unlocked[ship][0] = value != 0;
    }
    // This form has no record count: five records follow each other, and those with a score of 0
    // are dropped by AddTopScore.
    for (int i = 0; i < 5; i++) {
        TopScore score;
        if (!ReadScore(fd, 1, score)) return;
        AddTopScore(score, 0);
    }
    ReadTail(fd, false, true);
}

void ScoreKeeper::LoadVersionThree(int fd)
{
    for (int ship = 0; ship < SHIP_SLOTS; ship++) {
        const int value = FileHelper::readInteger(fd);
        if (Damaged()) return;
        if (!IsFlag(value)) {
            ProfileDamage("unlock flag " + std::to_string(value));
            return;
        }
        // Goes through UnlockShip, so the fifth ship can open ship 9 as in play. It must not save:
        // the profile is half loaded, and a save now would replace the full file with it.
        if (value != 0) UnlockShip(ship, 0, false, true);
    }
    for (int i = 0; i < 5; i++) {
        TopScore score;
        if (!ReadScore(fd, 3, score)) return;
        AddTopScore(score, 0);
    }
    ReadTail(fd, false, true);
}

void ScoreKeeper::LoadVersionFour(int fd, int version)
{
    AchievementTracker &tracker = AchievementTracker::Tracker;
    if (version > 8) {
        const int list = FileHelper::readInteger(fd);
        if (Damaged()) return;
        Settings::settings.openedList = list;
    } else {
        Settings::settings.openedList = 1;
    }
    tracker.LoadProfile(fd, version);
    if (Damaged()) return;

    for (int ship = 0; ship < SHIP_SLOTS; ship++) {
        const int layoutA = FileHelper::readInteger(fd);
        // Layout C flags exist from version 7 on. Reading them from an older file would take the
        // next ship's flag instead.
        const int layoutC = version > 6 ? FileHelper::readInteger(fd) : 0;
        if (Damaged()) return;
        if (!IsFlag(layoutA) || !IsFlag(layoutC)) {
            ProfileDamage("unlock flags " + std::to_string(layoutA) + ", " + std::to_string(layoutC));
            return;
        }
        if (layoutA != 0) {
            UnlockShip(ship, 0, false, true);
            // The limit of 9 keeps slots 10 and 11 from indexing past the ten blueprint names.
            if (version == 4 && ship != 4 && ship <= 9) tracker.ForceUnlock(std::string(SHIP_BLUEPRINTS[ship]) + "_QUEST", 1, 0);
        }
        if (layoutC != 0 && ship != 8 && ship != 9) UnlockShip(ship, 2, false, true);
    }
    // The loop above unlocked silently, so the tracker has not yet been told of ship 9; files
    // before version 6 get that call here.
    if (version < 6 && unlocked[9][0]) tracker.UnlockShip(9, 0);

    // The loop number doubles as AddTopScore's type: the first block is the top list, the second
    // the ship lists.
    for (int type = 1; type <= 2; type++) {
        const int stored = FileHelper::readInteger(fd);
        if (Damaged()) return;
        if (stored < 0) {
            ProfileDamage(std::to_string(stored) + " score records");
            return;
        }
        // The count is held to what the rest of the file can hold, so a
        // damaged one costs no more than the records present.
        const int fits = BytesLeft(fd) / ScoreRecordBytes(version);
        // In version 9 a record takes at least 28 bytes, so with 280 bytes left a stored count of
        // 1000 leads to at most 10 reads.
        for (int i = 0; i < std::min(stored, fits); i++) {
            TopScore score;
            if (!ReadScore(fd, version, score)) return;
            AddTopScore(score, type);
        }
        // Reported after the loop so that the records which could be read are kept.
        if (stored > fits) {
            FileHelper::noteDamage("Damaged profile: " + std::to_string(stored) + " score records stored, room for " +
                                   std::to_string(fits) + "\n");
            return;
        }
    }

    ReadTail(fd, true, version >= 4 && version <= PROFILE_VERSION);
    if (Damaged()) return;
    // Has to follow ReadTail, which sets the victories. The unlock is not saved here because
    // LoadProfile saves once the reader returns.
    if (version < 6 && victories > 0) UnlockShip(4, 0, false, false);
    if (tracker.CheckCrystalUnlock() && !unlocked[8][0]) UnlockShip(8, 0, false, false);
}
