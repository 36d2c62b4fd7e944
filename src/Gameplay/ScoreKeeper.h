#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "UserInterface/Button.h"
#include "UserInterface/ShipSelect.h"
#include "UserInterface/TextButton.h"
#include "Utilities/Point.h"

class CAchievement;
class GenericButton;
struct GL_Texture;

// A part of the statistics screen inside the keeper.  The keeper is copied
// to start over with a fresh profile; the built screen stays as it is (and a
// copy starts unbuilt), since widgets own drawing resources and the screen
// points into itself.
template <typename T>
struct KeptWidget : T {
    KeptWidget() = default;
    KeptWidget(const KeptWidget &) : T() {}
    KeptWidget &operator=(const KeptWidget &) { return *this; }
};

// One crew member's record counters (repairs, kills, evasions, jumps,
// masteries) with the name, species and sex the profile keeps with a record.
struct SCrewStats {
    int stat[5] = {0, 0, 0, 0, 0};
    std::string species;
    std::string name;
    bool male = true;
};

// One entry of a score list, and the run in progress.
struct TopScore {
    std::string name;       // the ship's name as the player named it
    std::string blueprint;  // ship blueprint, layout suffix included
    GL_Texture *image = nullptr;  // the ship's miniature, not owned
    int sector = 0;
    int score = 0;
    bool victory = false;
    int difficulty = 0;
    bool advancedContent = false;
};

// One statistic: best single run, lifetime sum, the run in progress.
struct StatTracker {
    int max = 0;
    int total = 0;
    int current = 0;
    std::string desc_id;
};

// One crew record and who holds it.
struct CrewStatTracker {
    int max = 0;
    std::string name;
    std::string species;
    bool male = true;
    std::string title_id;
    bool newStat = false;  // beaten during the run in progress
};

enum { STAT_DEFEATED = 0, STAT_EXPLORED, STAT_SCRAP, STAT_CREW, STAT_TOTAL };
enum { CREW_STAT_REPAIRS = 0, CREW_STAT_KILLS, CREW_STAT_DODGES, CREW_STAT_JUMPS, CREW_STAT_MASTERIES, CREW_STAT_TOTAL };

// Everything remembered about the player's runs: the run's counters, the
// lifetime statistics and crew records, the score lists, the ship unlocks,
// and the profile file that keeps them.
class ScoreKeeper {
public:
    static ScoreKeeper Keeper;

    // The profile file's names in the user folder and its current version.
    static constexpr const char *PROFILE_FILE = "vx_prof.sav";
    static constexpr const char *PROFILE_TEMP_FILE = "vx_prof.new.sav";
    static constexpr const char *PROFILE_OLD_FILE = "prof.sav";
    static constexpr const char *PROFILE_BAD_FILE = "vx_prof.bad.sav";
    static constexpr int PROFILE_VERSION = 9;

    ScoreKeeper();

    // Builds the statistics screen, then loads the profile (once, at
    // start-up) and rewrites it in the current version.
    void OnInit();
    // The profile's part of OnInit: the file read (or set aside) and written
    // back, without building the statistics screen.
    void LoadProfile();
    // Records the finished run when asked (once per run), then writes the
    // profile.  Nothing happens while the tutorial runs.
    void Save(bool newHighScore);
    // Resets the profile to a fresh one; saves it when permanent.
    void WipeProfile(bool permanent);
    // Readers of the profile: version 1, versions 2 and 3, version 4 on.
    void LoadVersionTwo(int fd);
    void LoadVersionThree(int fd);
    void LoadVersionFour(int fd, int version);

    // (ship id, layout) of a player ship blueprint name; (-1, -1) for others.
    std::pair<int, int> GetShipId(const std::string &blueprintName);
    std::string GetShipBlueprint(int id);

    void SetShipName(const std::string &name);
    void SetShipBlueprint(const std::string &blueprint);
    // The sector number (1 for the first) the run's score is kept for.
    void SetSector(int sector);
    // Marks the run won (or not); a victory counts in the lifetime wins.
    void SetVictory(bool victory);
    bool GetVictory();
    // The run's counters (frozen while the tutorial runs).
    void AddDefeatedShips();
    void AddExploredLocations();
    void AddScrapCollected(int amount);
    void AddCrew();
    // Takes over the name, species and sex for every crew record it beats.
    void UpdateCrewStat(const SCrewStats &crewmember);
    // Starts a new run's counting.
    void Reset();
    int CalculateScore();
    // Records a run: type 0 in both lists, 1 in the top list, 2 in its
    // ship's list.
    void AddTopScore(TopScore score, int type);
    // Inserts into one list of at most five; the place, or -1 when dropped.
    int AddTopScore(const TopScore &score, std::vector<TopScore> &topScoreList);
    bool NewHighScore() const { return newestHighScore != -1; }

    // The score block of the run save; the load answers false when the
    // block is damaged.
    void SaveGame(int fd);
    bool LoadGame(int fd);

    // Ship ids 0 to 9, layouts 0 to 2.
    bool GetShipUnlocked(int shipId, int layout);
    void UnlockShip(int shipId, int layout, bool save, bool hidePopup);
    // Unlocks the crystal ship when every other ship has earned it.
    void CheckCrystalUnlock();
    void SetForceUnlockAll(bool force) { forceUnlockAll = force; }

    StatTracker stats[STAT_TOTAL];
    CrewStatTracker crewStats[CREW_STAT_TOTAL];
    int gamesPlayed = 0;
    int victories = 0;
    TopScore currentScore;
    std::vector<std::vector<bool>> unlocked;
    std::vector<TopScore> topScores;
    std::vector<std::vector<std::vector<TopScore>>> shipScores;
    bool bSavedScore = false;
    int newestHighScore = -1;
    int newestShipBest = -1;
    int newestShipType = -1;
    int newestShipLayout = -1;
    bool forceUnlockAll = false;

    // No profile was found at start-up: no run has been played yet.
    bool firstRun = false;
    // A profile found at start-up that could not be read, or not be kept
    // aside before its rewrite: no save writes over it while the game runs.
    std::string unreadProfile;

    /*--------------------------- Statistics screen ---------------------------*/

    // Prepares the screen each time it is shown; the flag changes nothing.
    void Open(bool fromGameOver);
    // From the game over window (lastPlaythrough) the statistics page shows
    // the run just ended, else lifetime totals.
    void OnRender(bool lastPlaythrough);
    void MouseMove(int mX, int mY);
    void MouseClick(int mX, int mY);
    // Whether the key was used.
    bool KeyDown(int sym);
    // The ship best page for the selected ship's achievements and `layout`.
    void SetupTopShip(int layout);
    // The layout buttons' states and places for the selected ship and layout.
    void CheckTypes();
    // Draws one score list from `position`, marking entry `highscore`.
    void RenderTopScores(const std::vector<TopScore> &topScoreList, Point position, int highscore);
    // The previous (-1) or next (+1) ship having the selected layout, tried
    // at most once round all ten; the selection stays when none has it.
    void CycleShip(int step);

    // Placed achievement icons, not owned.
    std::vector<std::pair<CAchievement *, Point>> achievements;
    std::vector<std::pair<CAchievement *, Point>> shipAchievements;
    // Panels: right 0 statistics, 1 achievements; left 0 top scores, 1 ship best.
    KeptWidget<std::array<GL_Texture *, 2>> rightBox{};
    KeptWidget<std::array<GL_Texture *, 2>> leftBox{};
    // The tab shown on each page, switching to the other page.
    KeptWidget<Button> rightButtons[2];
    KeptWidget<Button> leftButtons[2];
    bool activatedRight = false;
    bool activatedLeft = false;
    KeptWidget<TextButton> closeButton;
    KeptWidget<TextButton> typeA;
    KeptWidget<TextButton> typeB;
    KeptWidget<TextButton> typeC;
    KeptWidget<Button> leftButton;
    KeptWidget<Button> rightButton;
    KeptWidget<TextButton> listButton;
    // The six ship best controls, arrows and list first; not owned.
    KeptWidget<std::vector<GenericButton *>> buttons;
    int selectedShip = 0;
    int selectedLayout = 0;
    int selectedAch = -1;
    int selectedShipAch = -1;
    KeptWidget<ShipSelect> shipSelect;
    // Set by the close button; the owner polls it and closes the screen.
    bool gotCloseEvent = false;
    Point shipListCenter{141, 157};
    Point typeALoc{250, 155};
    Point typeBLoc{295, 155};
    Point typeCLoc{340, 155};

private:
    void BuildScreen();
    // Reads one score record of the given version's form; false, with the
    // file marked damaged, when it is cut or holds what no run records.
    bool ReadScore(int fd, int version, TopScore &score);
    void WriteScore(int fd, const TopScore &score);
    // The statistics, games played and victories, and with `crewRecords`
    // the crew records after them: kept only when read whole and, for a
    // version this game writes, ending where the file ends.
    void ReadTail(int fd, bool crewRecords, bool knownVersion);
    // Keeps a copy of a profile that could not be read whole, under the
    // first set-aside name not yet taken; false when no copy was made.
    bool KeepDamagedProfile(const std::string &path, const std::string &why);
};
