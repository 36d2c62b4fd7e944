/*
 * Reads and empties the achievement tracker's pop-up queue, turning entries into (ship, layout)
 * pairs by searching the unlock lists of ships 0 to 9.
 */
#include "layout_cards.h"

#include "Gameplay/AchievementTracker.h"

namespace layout_cards {

std::vector<std::pair<int, int>> Queued()
{
    const AchievementTracker &tracker = AchievementTracker::Tracker;
    std::vector<std::pair<int, int>> cards;
    for (const CAchievement *entry : tracker.recentlyUnlocked) {
        for (int ship = 0; ship < 10; ++ship) {
            const std::vector<CAchievement *> &own = tracker.shipUnlocks[ship];
            for (size_t layout = 0; layout < own.size(); ++layout) {
                // Matched by address, so an entry in no ship's list adds nothing.
                if (own[layout] == entry) cards.emplace_back(ship, int(layout));
            }
        }
    }
    return cards;
}

void ClearQueue()
{
    AchievementTracker::Tracker.recentlyUnlocked.clear();
    AchievementTracker::Tracker.achievementPopup.Stop(false);
}

}  // namespace layout_cards
