#pragma once

#include <string>

// One crew member's record counters (repairs, kills, evasions, jumps,
// masteries) with the name, species and sex the profile keeps with a record.
struct SCrewStats {
    int stat[5] = {0, 0, 0, 0, 0};
    std::string species;
    std::string name;
    bool male = true;
};

// The profile: scores, statistics and unlocks.
class ScoreKeeper {
public:
    static ScoreKeeper Keeper;

    // Builds the statistics screen and loads the profile.
    void OnInit();
    // Writes the profile; with the flag the finished run is recorded first.
    void Save(bool newHighScore);
    // Takes over the name, species and sex for every crew record it beats.
    void UpdateCrewStat(const SCrewStats &stats);
    // The sector number (1 for the first) the run's score is kept for.
    void SetSector(int sector);
    // Marks the run won (or not) for its score.
    void SetVictory(bool victory);
    // Unlocks the crystal ship when the run has earned it.
    void CheckCrystalUnlock();

    // The run's score: cleared for a new run, then its ship and counters.
    void Reset();
    void SetShipName(const std::string &name);
    void SetShipBlueprint(const std::string &blueprint);
    // Count one crew member hired, one beacon explored, one enemy ship
    // beaten (nothing while the tutorial runs) and scrap collected.
    void AddCrew();
    void AddExploredLocations();
    void AddDefeatedShips();
    void AddScrapCollected(int amount);
    // Ship ids 0 to 9, layouts 0 to 2.
    bool GetShipUnlocked(int shipId, int layout);
    void UnlockShip(int shipId, int layout, bool save, bool hidePopup);
    int GetShipId(const std::string &blueprintName);
    // The score block of the run save; the load answers false when the
    // block is damaged.
    void SaveGame(int fd);
    bool LoadGame(int fd);

    struct Score {
        bool victory = false;
    };
    Score currentScore;
    bool forceUnlockAll = false;

    // No run has been played on this profile yet.
    bool firstRun = false;
};
