// Showing an event's choices and applying what a picked choice gives: which
// choices are offered, enabled or highlighted and what their summaries and
// warnings say; the goods, items, upgrades, systems and crew an event hands
// over or takes; and the follow-up event of a choice at the present beacon.
#include "Gameplay/World/WorldManager.h"

#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int SYSTEM_REACTOR = 17;
// Powered systems a ship can hold; the slot warnings count down to it.
constexpr int SYSTEM_SLOTS = 7;
// Equipment window kinds.
constexpr int KIND_WEAPON = 0;
constexpr int KIND_DRONE = 1;
constexpr int KIND_AUGMENT = 3;

const char *const PARAGRAPH = " \n\n";

std::string LibraryText(const char *id) { return Globals::Library.GetText(id); }

bool UpgradeIdKnown(int id) { return (id >= 0 && id < 16) || id == SYSTEM_REACTOR; }

// The event that stands in for an item that cannot be kept, with its code
// in the history so that loading makes it again.  Without a usable event the
// player sees no substitute: the dialog that follows needs a choice.
LocationEvent *MakeSubstitute(const char *name, int code, std::vector<int> &history)
{
    LocationEvent *event = EventGenerator::Generator.GetBaseEvent(name, 0, false, -1);
    if (event == nullptr || event->choices.empty()) {
        zarvel_log("substitute event %s is missing or has no choice\n", name);
        return nullptr;
    }
    if (code != WorldManager::EVENT_CLONED) event->stuff.scrap = 25;
    history.push_back(code);
    return event;
}

// The warning under an offer of a system, and whether it blocks the choice.
std::string SystemWarning(ShipManager *ship, int systemId, bool &blocked)
{
    if (ship->HasSystem(systemId)) {
        blocked = true;
        return LibraryText("new_system_owned");
    }
    if (ShipSystem::IsSubsystem(systemId)) return {};
    // A medical bay and a clone bay replace each other.
    if (systemId == SYSTEM_MEDBAY && ship->HasSystem(SYSTEM_CLONEBAY)) return LibraryText("new_system_medbay");
    if (systemId == SYSTEM_CLONEBAY && ship->HasSystem(SYSTEM_MEDBAY)) return LibraryText("new_system_clonebay");
    if (!ship->CanFitSystem(systemId)) {
        blocked = true;
        return LibraryText("new_system_full");
    }
    const int count = ship->GetSystemCount();
    if (count == SYSTEM_SLOTS) return LibraryText("new_system_last");
    if (count == SYSTEM_SLOTS - 1) return LibraryText("new_system_penultimate");
    return Globals::Library.FormatText("new_system_update", SYSTEM_SLOTS - count);
}

// A sector names its events' crew without looking at the ship (a load draws
// the sector again with the crew as saved): a name someone aboard holds by
// the time the hand is shown or joins is replaced by one nobody holds.
void RenameIfHeld(const ShipManager &ship, CrewBlueprint &crew)
{
    const std::string name = crew.crewNameLong.GetText();
    std::vector<std::string> held;
    for (CrewMember *member : ship.vCrewList) {
        if (member && !member->IsDead() && member->iShipId == ship.iShipId) held.push_back(member->GetLongName());
    }
    if (std::find(held.begin(), held.end(), name) == held.end()) return;
    BlueprintManager::Blueprints.SetUsedCrewNames(held);
    bool male = crew.male;
    const std::string fresh = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
    crew.male = male;
    crew.crewNameLong = TextString(fresh, true);
    crew.crewName = TextString(CrewBlueprint::ShortenName(fresh), true);
}

}  // namespace

bool WorldManager::CheckRequirements(LocationEvent *event, bool hidden)
{
    if (event == nullptr) return true;
    const ResourceEvent &stuff = event->stuff;
    if (stuff.steal) return true;

    ShipManager *ship = playerShip->shipManager;
    if (ship->fuel_count + stuff.fuel < 0) return false;
    if (ship->GetMissileCount() + stuff.missiles < 0) return false;
    if (ship->GetDroneCount() + stuff.drones < 0) return false;
    if (ship->currentScrap + stuff.scrap < 0) return false;

    if (event->eventName.rfind("REPAIR_STATION", 0) != 0) return true;
    // A full repair is offered only to a badly damaged ship, and an undamaged
    // ship only choices that repair nothing.
    const int damage = ship->ship.hullIntegrity.second - ship->ship.hullIntegrity.first;
    int heal = 0;
    for (const EventDamage &entry : event->damage) heal += std::abs(entry.amount);
    if (damage > 10) return true;
    if (damage >= 6 && heal < 20) return true;
    return heal == 0 || (damage > 0 && heal < 10);
}

void WorldManager::CreateChoiceBox(LocationEvent *event)
{
    if (playerShip->shipManager->GetIsDying()) return;
    if (event == nullptr) {
        zarvel_log("event was NULL\n");
        return;
    }
    ShipManager *ship = playerShip->shipManager;

    lastMainText = event->text;
    // An event without text has no dialog of its own: it applies at once,
    // and only a substitute it makes is shown.
    if (lastMainText.GetText().empty() && !bLoadingGame) {
        if (LocationEvent *substitute = ModifyResources(event)) {
            event = substitute;
            lastLocationEvent = substitute;
            lastMainText = substitute->text;
        }
    }

    blueRaceChoices.clear();
    originalChoiceList = event->choices;

    // Unmet requirements hide a choice; of a group only the met choice with
    // the highest minimum stays, after the ungrouped ones.
    std::vector<LocationEvent::Choice> shown;
    std::map<int, LocationEvent::Choice> winners;
    for (const LocationEvent::Choice &choice : event->choices) {
        const ChoiceReq &req = choice.requirement;
        if (req.object.empty()) {
            shown.push_back(choice);
            continue;
        }
        const int count = ship->HasEquipment(req.object);
        if (!testingBlueprints && (count < req.min_level || count > req.max_level)) continue;
        if (req.max_group == -1) {
            shown.push_back(choice);
            continue;
        }
        auto winner = winners.find(req.max_group);
        if (winner == winners.end()) {
            winners.emplace(req.max_group, choice);
        } else if (req.min_level > winner->second.requirement.min_level) {
            winner->second = choice;
        }
    }
    for (auto &[group, choice] : winners) shown.push_back(choice);
    event->choices = shown;

    std::vector<ChoiceText> texts;
    std::string warnings;
    for (size_t i = 0; i < event->choices.size(); ++i) {
        const LocationEvent::Choice &choice = event->choices[i];
        ChoiceText line;
        if (!choice.requirement.object.empty()) {
            line.type = choice.requirement.blue ? ChoiceText::CHOICE_SPECIAL : ChoiceText::CHOICE_NORMAL;
            if (CrewMemberFactory::IsRace(choice.requirement.object)) blueRaceChoices.push_back(static_cast<int>(i));
        }
        if (!CheckRequirements(choice.event, choice.hiddenReward)) line.type = ChoiceText::CHOICE_INVALID;

        std::string crewWarning;
        if (choice.event != nullptr) {
            const ResourceEvent &stuff = choice.event->stuff;
            if (stuff.systemId != -1) {
                bool blocked = false;
                const std::string warning = SystemWarning(ship, stuff.systemId, blocked);
                if (blocked) line.type = ChoiceText::CHOICE_INVALID;
                if (!warning.empty()) {
                    if (!warnings.empty()) warnings += PARAGRAPH;
                    warnings += warning;
                }
            }
            if (stuff.crew > 0 && !choice.hiddenReward && (ship->IsCrewFull() || testingBlueprints)) {
                crewWarning = LibraryText("event_crew_full");
            }
            if (stuff.crew > 0) RenameIfHeld(*ship, choice.event->stuff.crewBlue);
            if (!choice.hiddenReward) line.rewards = stuff;
        }
        line.text = choice.text.GetText() + crewWarning;
        texts.push_back(line);
    }
    // The dialog can always be left.
    if (!texts.empty() && std::all_of(texts.begin(), texts.end(), [](const ChoiceText &t) {
            return t.type == ChoiceText::CHOICE_INVALID;
        })) {
        texts.front().type = ChoiceText::CHOICE_NORMAL;
    }

    ResourceEvent &stuff = event->stuff;
    if (stuff.crew < 0) {
        // The seed is saved with the run, so a load picks the same member.
        if (lastSelectedCrewSeed == -1) lastSelectedCrewSeed = Globals::RNG.Get();
        stuff.crewBlue = ship->SelectRandomCrew(lastSelectedCrewSeed, stuff.crewType);
    }

    if (!warnings.empty()) {
        // The text a run save holds is the one shown, its warnings in it: a
        // load gives them once.
        const std::string tail = std::string(PARAGRAPH) + warnings;
        const std::string text = lastMainText.GetText();
        const bool held = bLoadingGame && text.size() >= tail.size() &&
                          text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        if (!held) {
            lastMainText += PARAGRAPH;
            lastMainText += warnings;
        }
    }

    // The summary shows what arrival already did and what an upgrade can do.
    if (event->boarders.amount > 0) stuff.intruders = true;
    stuff.fleetDelay = event->modifyPursuit;
    for (const EventDamage &entry : event->damage) stuff.hullDamage += entry.amount;
    if (stuff.upgradeAmount > 0) {
        if (UpgradeIdKnown(stuff.upgradeId) && ship->HasSystem(stuff.upgradeId)) {
            const int possible = ship->CanUpgrade(stuff.upgradeId, stuff.upgradeAmount);
            if (possible > 0) {
                stuff.upgradeSuccessFlag = UPGRADE_SUCCESS;
                stuff.upgradeAmount = possible;
            } else {
                stuff.upgradeSuccessFlag = UPGRADE_MAX;
            }
        } else {
            stuff.upgradeSuccessFlag = UPGRADE_MISSING;
        }
    }

    commandGui->NewLocation(lastMainText.GetText(), texts, stuff, testingBlueprints);
}

LocationEvent *WorldManager::ModifyResources(LocationEvent *event)
{
    if (event == nullptr) return nullptr;
    const ResourceEvent stuff = event->stuff;
    ShipManager *ship = playerShip->shipManager;
    LocationEvent *substitute = nullptr;
    auto replace = [&](const char *name, int code) {
        LocationEvent *made = MakeSubstitute(name, code, choiceHistory);
        if (made != nullptr) substitute = made;
        return made;
    };

    ship->fuel_count = std::max(0, ship->fuel_count + stuff.fuel);
    ship->ModifyMissileCount(stuff.missiles);
    ship->ModifyDroneCount(stuff.drones);
    ship->ModifyScrapCount(stuff.scrap, true);
    if (stuff.scrap > 0) ScoreKeeper::Keeper.AddScrapCollected(stuff.scrap);

    Equipment &equipment = commandGui->equipScreen;
    if (stuff.weapon != nullptr && stuff.weapon->type != -1) {
        if (equipment.IsCompletelyFull(KIND_WEAPON)) {
            replace("EQUIP_FULL", EVENT_EQUIP_FULL);
        } else {
            commandGui->AddWeapon(stuff.weapon, true);
        }
    }

    if (stuff.augment != nullptr && !stuff.augment->name.empty()) {
        if (ship->HasAugmentation(stuff.augment->name) > 0 && !stuff.augment->stacking) {
            replace("AUGMENT_FULL", EVENT_AUGMENT_FULL);
        } else if (equipment.IsCompletelyFull(KIND_AUGMENT)) {
            replace("EQUIP_FULL", EVENT_EQUIP_FULL);
        } else {
            commandGui->AddAugment(stuff.augment, true);
        }
    }

    if (!stuff.removeItem.empty()) ship->RemoveItem(stuff.removeItem);
    if (stuff.upgradeAmount > 0 && UpgradeIdKnown(stuff.upgradeId)) {
        ship->UpgradeSystem(stuff.upgradeId, stuff.upgradeAmount);
    }
    if (stuff.systemId != -1) ship->AddSystem(stuff.systemId);

    for (int i = 0; i < stuff.crew; ++i) {
        ScoreKeeper::Keeper.AddCrew();
        CrewBlueprint joining = stuff.crewBlue;
        RenameIfHeld(*ship, joining);
        if (CrewMember *crew = playerShip->AddCrewMember(joining, false)) crew->InitializeSkills();
    }

    for (int i = 0; i < -stuff.crew; ++i) {
        CrewBlueprint &chosen = event->stuff.crewBlue;
        // The member chosen once is the one every repetition takes.
        if (chosen.crewNameLong.GetText().empty()) {
            if (lastSelectedCrewSeed == -1) lastSelectedCrewSeed = Globals::RNG.Get();
            chosen = ship->SelectRandomCrew(lastSelectedCrewSeed, stuff.crewType);
        }
        if (ship->HasEquipment("clonebay") > 0) {
            if (!stuff.cloneText.GetText().empty()) {
                if (LocationEvent *cloned = replace("DUMMY", EVENT_CLONED)) cloned->text = stuff.cloneText;
            }
            if (stuff.cloneable) {
                if (CrewMember *crew = ship->FindCrew(chosen)) {
                    crew->Clone();
                    const int room = ship->GetSystemRoom(SYSTEM_CLONEBAY);
                    if (crew->ship != nullptr) {
                        crew->SetRoom(room);
                    } else {
                        playerShip->AddCrewMember(crew, room);
                    }
                }
                break;
            }
        }
        ship->KillCrew(chosen);
        AchievementTracker::Tracker.SetFlag("lost_crew");
        if (stuff.traitor) playerShip->AddCrewMember(chosen, true);
    }

    if (stuff.drone != nullptr && stuff.drone->type != -1) {
        if (equipment.IsCompletelyFull(KIND_DRONE)) {
            replace("EQUIP_FULL", EVENT_EQUIP_FULL);
        } else {
            commandGui->AddDrone(stuff.drone, true);
        }
    }
    return substitute;
}

void WorldManager::UpdateLocation(LocationEvent *event)
{
    if (playerShip->shipManager->GetIsDying() || event == nullptr) return;
    ShipManager *player = playerShip->shipManager;

    if (event->ship.present) {
        if (ships.empty()) {
            CompleteShip *arrived = CreateShip(event->ship, false);
            ModifyAllStatusEffects(arrived->shipManager, StatusEffect::TARGET_ENEMY);
            if (baseLocationEvent != nullptr) baseLocationEvent->ship.present = true;
        } else {
            ShipManager *enemy = ships.front()->shipManager;
            // Taken over by a boarding party alone.
            if (enemy->hostile && !event->ship.hostile && player->CountCrew(false) <= 0) {
                AchievementTracker::Tracker.SetAchievement("ACH_INVADE_SHIP", false, true);
            }
            enemy->hostile = event->ship.hostile;
        }
    }

    CheckStatusEffects(event->statusEffects);
    CreateStore(event);

    ApplyEventEffects(event);
    lastLocationEvent = event;
    ModifyEnvironment(event->environment, event->environmentTarget);
    SendEventBoarders(event);
    AddEventQuest(event);
    UnlockEventShip(event);

    commandGui->SetSecretSector(event->secretSector);
    CreateChoiceBox(event);
}
