#include "profile_writes.h"

#include "Gameplay/ScoreKeeper.h"

#include <algorithm>
#include <string>

ProfileWrites::ProfileWrites() : saved_(FileHelper::closeRecorder) { FileHelper::closeRecorder = &recorder_; }

ProfileWrites::~ProfileWrites() { FileHelper::closeRecorder = saved_; }

int ProfileWrites::Count() const
{
    // A profile write puts the whole file at the temporary name, from where
    // it is renamed into place.
    const std::string written = "write " + FileHelper::getUserFolder() + ScoreKeeper::PROFILE_TEMP_FILE;
    return int(std::count(recorder_.calls.begin(), recorder_.calls.end(), written));
}

void ProfileWrites::Clear()
{
    recorder_.calls.clear();
    // The profile goes to the user folder, which the game makes at start-up.
    FileHelper::initFileHelper();
}

std::set<std::pair<int, int>> UnlockedLayouts()
{
    std::set<std::pair<int, int>> layouts;
    const auto &unlocked = ScoreKeeper::Keeper.unlocked;
    for (int ship = 0; ship < int(unlocked.size()); ship++)
        for (int layout = 0; layout < 3; layout++)
            if (unlocked[ship][layout]) layouts.insert({ship, layout});
    return layouts;
}

void LockAllLayouts()
{
    for (auto &ship : ScoreKeeper::Keeper.unlocked) ship.assign(3, false);
}
