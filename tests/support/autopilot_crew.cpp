// The crew over the ship's berths: the game opens the crew window by itself
// and keeps it locked until hands are dismissed, so the autopilot dismisses
// the hand worth least through the window, as a player would.

#include "autopilot.h"

#include "CompleteShip.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/CrewManifest.h"
#include "UserInterface/EquipmentBox.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace autopilot {

namespace {

// Skill levels a hand has earned, all skills counted.
constexpr int SKILLS = 6;

int SkillLevels(const CrewMember &crew)
{
    int levels = 0;
    for (int skill = 0; skill < SKILLS; ++skill) levels += crew.GetSkillLevel(skill);
    return levels;
}

}  // namespace

bool Autopilot::CrewWindowLocked() const
{
    CommandGui &gui = *world.commandGui;
    CrewManifest &window = gui.crewScreen;
    return gui.shipScreens.bOpen && window.bOpen && window.LockWindow();
}

// The hand at the helm flies the ship and one alone of its kind brings
// what the others cannot; of the rest the one with fewest skill levels
// goes, the most hurt among equals.  Should every hand be such, the kind
// no longer counts, then the helm neither.
int Autopilot::HandToDismiss() const
{
    ShipManager &ship = *world.playerShip->shipManager;
    const CrewManifest &window = world.commandGui->crewScreen;
    const int helm = ship.GetSystemRoom(SYSTEM_PILOT);
    std::map<std::string, int> ofKind;
    for (const CrewEquipBox *slot : window.crewBoxes) {
        if (slot->item.pCrew) ++ofKind[slot->item.pCrew->GetSpecies()];
    }
    for (int rule = 0; rule < 3; ++rule) {
        int pick = -1;
        for (size_t i = 0; i < window.crewBoxes.size(); ++i) {
            CrewMember *crew = window.crewBoxes[i]->item.pCrew;
            if (!crew || crew->IsDead()) continue;
            if (rule < 2 && crew->GetCurrentRoomId() == helm) continue;
            if (rule < 1 && ofKind[crew->GetSpecies()] < 2) continue;
            if (pick >= 0) {
                const CrewMember &best = *window.crewBoxes[size_t(pick)]->item.pCrew;
                const int levels = SkillLevels(*crew);
                const int bestLevels = SkillLevels(best);
                if (levels > bestLevels) continue;
                if (levels == bestLevels && crew->GetHealth().first >= best.GetHealth().first) continue;
            }
            pick = int(i);
        }
        if (pick >= 0) return pick;
    }
    return -1;
}

// One step a frame: the pointer goes to the chosen hand's dismiss button,
// clicks it once it shows hovered; the window asks, and the pointer goes to
// the dialog's yes button and clicks it.  The window draws the dialog
// only when it is drawn itself, which Frame does while the window is open.
void Autopilot::MakeRoom()
{
    CommandGui &gui = *world.commandGui;
    CrewManifest &window = gui.crewScreen;

    // A window over it (the map the next jump was being chosen on, the
    // store) takes the input: it is closed first, and the jump is chosen
    // again once the crew fits.
    if (gui.FocusedWindow() != &gui.shipScreens) {
        Line("close the window over the crew window");
        if (move == Move::Choosing && world.starMap.bOpen) {
            move = Move::None;
            target = nullptr;
            waitChosen = false;
        }
        gui.KeyDown(KEY_ESCAPE, false);
        return;
    }
    if (window.confirmingDelete >= 0) {
        // The hand is asked about: once dismissed it is gone for good.
        dismissing = nullptr;
        if (window.deleteDialog.bOpen) {
            const TextButton &yes = window.deleteDialog.yesButton;
            PointAndClick(InShipWindow(yes), yes.Hovering());
        }
        return;
    }
    // The hand chosen stays chosen until it is gone: the pointer does not
    // wander from slot to slot while it moves.
    int slot = -1;
    for (size_t i = 0; i < window.crewBoxes.size(); ++i) {
        if (dismissing && window.crewBoxes[i]->item.pCrew == dismissing) slot = int(i);
    }
    if (slot < 0) {
        slot = HandToDismiss();
        if (slot < 0) return;
        dismissing = window.crewBoxes[size_t(slot)]->item.pCrew;
        std::ostringstream line;
        line << "dismiss " << dismissing->GetName() << " (" << dismissing->GetSpecies() << ", skill levels "
             << SkillLevels(*dismissing) << ", health " << int(dismissing->GetHealth().first) << "): "
             << CrewMemberFactory::Factory.GetCrewCount(false) << " hands for " << ShipManager::PLAYER_CREW_LIMIT << " berths";
        Line(line.str());
    }
    // While the window is locked for the crew, its ninth slot is filled and
    // no row is drawn shifted.
    const TextButton &dismiss = window.crewBoxes[size_t(slot)]->deleteButton;
    PointAndClick(InShipWindow(dismiss), dismiss.Hovering());
}

}  // namespace autopilot
