#pragma once

// The ship-layout cards waiting in the achievement tracker's pop-up queue,
// told apart from achievement cards by finding them among the ships' cards.
#include <utility>
#include <vector>

namespace layout_cards {

// The queued layout cards, oldest first, as (ship id, layout).
std::vector<std::pair<int, int>> Queued();
// Empties the pop-up queue and stops its timer.
void ClearQueue();

}  // namespace layout_cards
