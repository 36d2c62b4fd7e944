#pragma once

// Watches the profile file while alive: how many times ScoreKeeper::Save put
// a profile on the disk, and whether the last one recorded a finished run.
#include "Utilities/FileHelper.h"

class ProfileWrites {
public:
    ProfileWrites();
    ~ProfileWrites();
    ProfileWrites(const ProfileWrites &) = delete;
    ProfileWrites &operator=(const ProfileWrites &) = delete;

    // Profile files written completely since the watch began (or the last
    // Clear).
    int Count() const;
    // Forgets the writes so far and makes the user folder, as the game's
    // start-up does.
    void Clear();

private:
    FileHelper::CloseRecorder recorder_;
    FileHelper::CloseRecorder *saved_;
};

#include <set>
#include <utility>

// Every (ship id, layout) the score keeper holds unlocked, and a way to lock
// them all, ship 0's first layout included.
std::set<std::pair<int, int>> UnlockedLayouts();
void LockAllLayouts();
