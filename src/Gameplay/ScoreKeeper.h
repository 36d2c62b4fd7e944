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

    // No run has been played on this profile yet.
    bool firstRun = false;
};
