#pragma once

// The profile: scores, statistics and unlocks.
class ScoreKeeper {
public:
    static ScoreKeeper Keeper;

    // Builds the statistics screen and loads the profile.
    void OnInit();
    // Writes the profile; with the flag the finished run is recorded first.
    void Save(bool newHighScore);
};
