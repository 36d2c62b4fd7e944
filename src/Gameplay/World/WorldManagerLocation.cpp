// A beacon's scene: built from its event on arrival (images, fleet backdrop,
// enemy ship, store, hazard, power effects, damage and boarders, quest and
// unlock texts) and taken down on leaving, where the enemy ship's fate
// decides whether the beacon keeps its encounter.
#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Debug/DebugHelper.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Store.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <iterator>

namespace {

// Serves as a selector and as a bound: ids 0 to 15 name single systems, so the loops and range
// tests here stop below 16, and 16 itself asks for all of those.
constexpr int SYSTEM_ALL = 16;
constexpr int SYSTEM_RANDOM = 18;
constexpr int ROOM_RANDOM = 19;

// A new paragraph at the end of an event's text.
void AppendLiteral(TextString &text, const std::string &paragraph) { text += " \n\n" + paragraph; }

// The paragraph goes into the event's own text. CreateChoiceBox copies that text into the dialog,
// so whatever is appended after that call does not show there.
void AppendText(TextString &text, const std::string &id) { AppendLiteral(text, Globals::Library.GetText(id)); }

// Unlocks layout 0 of a player ship unless it already is; true when it was new.
bool UnlockFirstLayout(int shipId)
{
    // The return value lets callers announce an unlock once: a layout already in the profile gives
    // false, and no paragraph is added.
    if (ScoreKeeper::Keeper.GetShipUnlocked(shipId, 0)) return false;
    ScoreKeeper::Keeper.UnlockShip(shipId, 0, true, false);
    return true;
}

}  // namespace

// Sets the scene in a fixed order: the enemy ship has to exist before status effects are dealt
// out, and every added paragraph has to be in the event's text before the dialog opens. While a
// game loads, steps with a lasting cost or gain are skipped, since the save already contains their
// result.
void WorldManager::CreateLocation(Location *loc)
{
    ShipManager *player = playerShip->shipManager;
    vAutoSaved = false;
    // Crew count, hull and kill flag are noted before ApplyEventEffects can change them, so they
    // describe the ship as it arrived.
    playerCrewCount = CrewMemberFactory::Factory.GetPlayerCrewCount();
    playerHull = player->ship.hullIntegrity.first;
    killedCrew = AchievementTracker::Tracker.GetFlagValue("killed_crew");

    // At the boss's beacon the boss supplies the event, and the beacon's own one is not used.
    LocationEvent *event = loc->boss ? bossShip->GetEvent() : loc->event;
    baseLocationEvent = event;
    lastLocationEvent = event;
    if (event == nullptr) {
        // Nothing to set up: the player ship alone in empty space.
        zarvel_log("beacon without an event\n");
        playerShip->SetEnemyShip(nullptr);
        space.AddShip(player);
        return;
    }

    if (event->fleetPosition != FLEET_REBEL && !bLoadingGame) ScoreKeeper::Keeper.AddExploredLocations();

    // Images drawn on a first visit are stored in the location, so a return shows the same sky and
    // planet instead of drawing new ones.
    if (loc->space.tex != nullptr || loc->planet.tex != nullptr) {
        space.SwitchImages(loc->planet, loc->space, loc->beaconImage);
    } else {
        loc->space = space.SwitchBackground(event->spaceImage);
        loc->planet = space.SwitchPlanet(event->planetImage);
        loc->planetImage = event->planetImage;
        loc->spaceImage = event->spaceImage;
    }

    space.SetDangerZone(event->fleetPosition);

    // A load makes no enemy ship here, even if the event has one.
    if (bLoadingGame || (!event->ship.present && !loc->boss)) {
        playerShip->SetEnemyShip(nullptr);
    } else {
        CreateShip(event->ship, loc->boss);
    }

    space.AddShip(player);

    if (!bLoadingGame) {
        // Running this again on a load would damage the hull and move the pursuit a second time;
        // only the map reveal is repeated.
        ApplyEventEffects(event);
    } else if (event->reveal_map) {
        starMap.bMapRevealed = true;
    }
    AddEventQuest(event);
    // Arrival's unlocks save the profile: a loaded beacon had them when it was
    // saved, with the profile, and the run save is still open for reading.
    if (!bLoadingGame) {
        UnlockEventShip(event);
        // The unlock is tested here as well as in UnlockFirstLayout so that the text is added only
        // when the ship is new. The blueprint name is searched for a part, so longer names
        // containing it also count.
        if (starMap.worldLevel == 4 && !ScoreKeeper::Keeper.GetShipUnlocked(3, 0) &&
            AchievementTracker::Tracker.currentShip.find("PLAYER_SHIP_HARD") != std::string::npos) {
            UnlockFirstLayout(3);
            AppendText(event->text, "circle_ship");
        }
    }

    DebugHelper::GetDebugHelper()->SetLastEvent(event->text.GetText());

    CreateStore(event);
    ModifyEnvironment(event->environment, event->environmentTarget);
    CheckStatusEffects(event->statusEffects);

    if (!bLoadingGame) SendEventBoarders(event);

    commandGui->SetSecretSector(event->secretSector);

    if (bLoadingGame) return;

    // The choice state of the last beacon must go before CreateChoiceBox runs. That call may draw
    // a new crew seed, which it does only at -1, and may record a substitute event in the history;
    // clearing afterwards would lose both.
    generatedEvent.clear();
    lastSelectedCrewSeed = -1;
    choiceHistory.clear();
    CreateChoiceBox(event);
}

// Works on the event itself: each asked amount is replaced by what the hull really took, and
// CreateChoiceBox later adds these up for the summary. If 5 is asked and the ship records 3, the
// player reads 3. A second call on the same event would deal the damage again.
void WorldManager::ApplyEventEffects(LocationEvent *event)
{
    int total = 0;
    for (EventDamage &damage : event->damage) {
        damage.amount = PossibleDamage(damage);
        total += damage.amount;
    }
    // Repairs are negative amounts, so damage of 3 with a repair of 5 totals -2 and stays silent.
    if (total > 0) SoundControl::Sounds.PlaySoundMix("eventDamage", -1.0f, false);
    if (event->reveal_map) starMap.bMapRevealed = true;
    starMap.ModifyPursuit(event->modifyPursuit);
}

void WorldManager::SendEventBoarders(LocationEvent *event)
{
    // AddBoarders must stay on the left: it is the call that sends the party, and the shield test
    // only decides about the extra text.
    if (AddBoarders(event->boarders) && playerShip->shipManager->GetShieldPower().super.first > 0) {
        AppendText(event->text, "intruder_energy");
    }
}

void WorldManager::AddEventQuest(LocationEvent *event)
{
    if (event->quest.empty()) return;
    // A refused quest gets one of two texts: beyond world level 5 there is no time left for it,
    // otherwise it is told as belonging to another sector.
    const char *id = starMap.AddQuest(event->quest, false) ? "added_quest"
                     : starMap.worldLevel > 5              ? "no_time"
                                                           : "added_quest_sector";
    AppendText(event->text, id);
}

void WorldManager::UnlockEventShip(LocationEvent *event)
{
    // -1 means the event unlocks nothing. Other ids outside the blueprint table are stopped below,
    // because the id indexes that table.
    if (event->unlockShip == -1) return;
    if (event->unlockShip < 0 || event->unlockShip >= static_cast<int>(std::size(SHIP_BLUEPRINTS))) {
        // Only the player ships can be unlocked; the profile has no others.
        zarvel_log("event unlocks unknown ship %d\n", event->unlockShip);
        return;
    }
    // Only a new unlock adds the text, but the achievement is set either way.
    if (UnlockFirstLayout(event->unlockShip)) AppendLiteral(event->text, event->unlockShipText.GetText());
    AchievementTracker::Tracker.SetAchievement(std::string(SHIP_BLUEPRINTS[event->unlockShip]) + "_QUEST", false,
                                               true);
}

void WorldManager::ClearLocation()
{
    space.Clear();
    if (!bStartedGame) {
        ships.clear();
        CrewMemberFactory::Factory.RemoveExcessCrew();
        return;
    }

    // A run's clean-up may already have deleted the player's ship.
    ShipManager *player = playerShip == nullptr ? nullptr : playerShip->shipManager;
    currentEffects.clear();
    commandGui->ClearLocation();
    if (player != nullptr) {
        player->ClearStatus();
        DebugHelper::GetDebugHelper()->SetPlayerBlueprint(player->SaveToBlueprint(false).Print());
    }

    // The enemy's fate and blueprint must be read before the loop further down deletes the ship.
    CompleteShip *enemy = ships.empty() ? nullptr : ships.front();
    if (baseLocationEvent != nullptr) {
        LocationEvent *event = baseLocationEvent;
        // Taken before ClearEvent and put back after it, so the beacon keeps its store and
        // CreateStore finds it on the next visit.
        Store *store = event->pStore;
        if (enemy != nullptr) {
            const ShipAI &ai = enemy->shipAI;
            const bool over = ai.escaping || ai.surrendered || ai.destroyed || enemy->shipManager == nullptr ||
                              !enemy->shipManager->hostile || enemy->IsBoss();
            if (over) {
                // A beacon held by the rebel fleet keeps its ship marked present, so coming back
                // meets one again even after this one was beaten.
                if (event->fleetPosition != FLEET_REBEL) event->ship.present = false;
            } else {
                // The ship waits here as it was left for a later visit.
                event->ship = currentShipEvent;
                // The copied event may describe a ship that arrived peaceful and was turned
                // hostile by a later choice. Only a hostile ship gets to this branch, so it has to
                // wait as one.
                event->ship.hostile = true;
                // A named blueprint here takes precedence in CreateShip, which then rebuilds this
                // very ship instead of choosing another.
                event->ship.actualBlueprint = enemy->shipManager->SaveToBlueprint(true);
            }
        }
        event->ClearEvent(false);
        if (store != nullptr) event->pStore = store;
    }

    for (CompleteShip *ship : ships) {
        if (ship->shipManager != nullptr) {
            // The count has to come before KillEveryone, which would leave nobody to count.
            if (ship->shipManager->CountCrew(true) > 0) AchievementTracker::Tracker.SetFlag("lost_crew");
            ship->shipManager->KillEveryone(true);
            ship->shipManager->SetDestroyed();
        }
        // The boss is one object used again at each of its stages, so it is only reset; other
        // ships belong to this list and are deleted.
        if (ship == bossShip) {
            bossShip->ClearLocation();
        } else {
            delete ship;
        }
    }
    if (playerShip != nullptr) {
        playerShip->SetEnemyShip(nullptr);
        // The enemy's ship manager is gone: nothing may aim at it any more.
        if (!ships.empty() && player != nullptr) player->SetTarget(nullptr);
        playerShip->Jump();
    }
    // Must follow the copy into the base event above, or the waiting ship would be stored as
    // absent.
    currentShipEvent.present = false;
    DebugHelper::GetDebugHelper()->SetEnemyBlueprint("");

    // Until here the list may hold pointers to deleted ships; in between it is only asked whether
    // it is empty.
    ships.clear();
    CrewMemberFactory::Factory.RemoveExcessCrew();
}

// The ship comes from the first source that is filled: a saved blueprint, a named one, or a list
// to generate from. The event is taken by value, and the copy kept in currentShipEvent is what
// ClearLocation stores for a ship left behind.
CompleteShip *WorldManager::CreateShip(ShipEvent ship, bool boss)
{
    CompleteShip *newShip = nullptr;
    const int level = starMap.worldLevel;
    if (boss) {
        newShip = bossShip;
        bossShip->StartStage();
    } else {
        newShip = new CompleteShip(&space, false, 1);
        if (!ship.actualBlueprint.blueprintName.empty()) {
            newShip->OnInit(&ship.actualBlueprint, 0);
        } else if (!ship.blueprint.empty()) {
            std::string name = ship.blueprint;
            const int listSize = static_cast<int>(ship.blueprintList.size());
            // The list gives one name per world level, and beyond its end the plain name is used
            // with the surplus as second argument. With three entries, level 1 takes entry 1 and
            // passes 0, while level 5 takes the plain name and passes 2.
            if (listSize > level) name = ship.blueprintList[level];
            newShip->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(name, -1), std::max(level - listSize, 0));
        } else {
            const std::string list = ship.auto_blueprint.empty() ? "SHIPS_REBEL" : ship.auto_blueprint;
            newShip->SetShip(ShipGenerator::CreateShip(list, level, ship));
        }

        // Whole-number division: levels 0 and 1 add nothing to the threshold, levels 2 and 3 add
        // 1.
        newShip->shipAI.SetEscapeThreshold(ship.escapeThreshold.SelectAmount() + level / 2);
        newShip->shipAI.SetEscapeTimer(static_cast<float>(ship.escapeTimer));
        newShip->shipAI.SetSurrenderThreshold(ship.surrenderThreshold.SelectAmount() + level / 2);
        newShip->shipManager->hostile = ship.hostile;
        currentShipEvent = ship;
    }
    AddShip(newShip);
    return newShip;
}

// Links both ships to each other and registers the newcomer with space, interface and list.
// Elsewhere the front of the list is taken as the enemy.
void WorldManager::AddShip(CompleteShip *ship)
{
    ship->SetEnemyShip(playerShip);
    space.AddShip(ship->shipManager);
    commandGui->AddEnemyShip(ship);
    playerShip->SetEnemyShip(ship);
    ships.push_back(ship);
    DebugHelper::GetDebugHelper()->SetEnemyBlueprint(ship->shipManager->SaveToBlueprint(true).Print());
}

void WorldManager::CreateStore(LocationEvent *event)
{
    if (event->pStore != nullptr) {
        commandGui->SetStore(event->pStore, !bLoadingGame);
        event->pStore->SetWorldLevel(starMap.worldLevel);
    } else if (event->store) {
        // The new store is hung on the beacon's base event even when a choice's event opened it,
        // because ClearLocation carries over the store of the base event only.
        baseLocationEvent->pStore = commandGui->CreateNewStore(starMap.worldLevel);
    }
}

// Flags only switch hazards on. A follow-up event without one leaves the present hazard running,
// and the target matters to planetary defense alone.
void WorldManager::ModifyEnvironment(int envFlag, int envTarget)
{
    switch (envFlag) {
    case ENV_ASTEROIDS:
        space.StartAsteroids(playerShip->shipManager->GetSystemPowerMax(SYSTEM_SHIELDS), false);
        break;
    case ENV_SUN:
        space.SetFireLevel(true);
        break;
    case ENV_NEBULA:
        space.SetNebula(true);
        break;
    case ENV_STORM:
        space.SetStorm(true);
        break;
    case ENV_PULSAR:
        space.SetPulsarLevel(true);
        break;
    case ENV_PDS:
        space.SetPlanetaryDefense(true, envTarget);
        break;
    default:
        break;
    }
}

void WorldManager::CheckStatusEffects(std::vector<StatusEffect> effects)
{
    for (const StatusEffect &effect : effects) {
        ModifyStatusEffect(effect, playerShip->shipManager, StatusEffect::TARGET_PLAYER);
        for (CompleteShip *ship : ships) ModifyStatusEffect(effect, ship->shipManager, StatusEffect::TARGET_ENEMY);
        // Remembered for ships that arrive later: UpdateLocation gives a new ship the remembered
        // effects first and calls this method for the new event's effects afterwards, so the ship
        // gets each effect once.
        currentEffects.push_back(effect);
    }
    for (CompleteShip *ship : ships) ship->shipManager->OnLoop();
    playerShip->shipManager->OnLoop();
}

void WorldManager::ModifyStatusEffect(StatusEffect effect, ShipManager *target, int targetType)
{
    if (effect.target != targetType && effect.target != StatusEffect::TARGET_ALL) return;
    // Spreads the effect over ids 0 to 15 by calling itself with a copy for each. Those ids are
    // below SYSTEM_ALL, so the recursion ends after one step; the reactor, 17, is not among them.
    if (effect.system == SYSTEM_ALL) {
        for (int system = 0; system < SYSTEM_ALL; ++system) {
            StatusEffect one = effect;
            one.system = system;
            ModifyStatusEffect(one, target, targetType);
        }
        return;
    }
    switch (effect.type) {
    case StatusEffect::TYPE_LOSS:
        target->SetSystemPowerLoss(effect.system, effect.amount);
        break;
    case StatusEffect::TYPE_LIMIT:
        target->SetSystemPowerLimit(effect.system, effect.amount);
        break;
    case StatusEffect::TYPE_DIVIDE:
        target->SetSystemDividePower(effect.system, effect.amount);
        break;
    case StatusEffect::TYPE_CLEAR:
        target->ClearStatus(effect.system);
        break;
    default:
        break;
    }
}

void WorldManager::ModifyAllStatusEffects(ShipManager *target, int targetType)
{
    for (const StatusEffect &effect : currentEffects) ModifyStatusEffect(effect, target, targetType);
}

// Hits the hull first, then a room if the entry names or draws one, and returns only the hull's
// part. Fire and breaches need that room: an entry without one has no such effect, whatever its
// type says.
int WorldManager::PossibleDamage(EventDamage damage)
{
    ShipManager *player = playerShip->shipManager;
    player->DamageHull(damage.amount, true);
    // The ship's record of the last change is what was actually applied.
    const int applied = player->iLastDamage;

    int room = -1;
    if (damage.system >= 0 && damage.system < SYSTEM_ALL) {
        room = player->GetSystemRoom(damage.system);
    } else if (damage.system == SYSTEM_RANDOM) {
        const std::vector<ShipSystem *> systems = player->GetSystemList();
        // A ship without systems has nothing to hit: the hull alone takes it.
        if (!systems.empty()) room = systems[Globals::RNG.Get() % static_cast<int>(systems.size())]->GetRoomId();
    } else if (damage.system == ROOM_RANDOM) {
        const ShipGraph *graph = ShipGraph::GetShipInfo(player->iShipId);
        const int rooms = graph == nullptr ? 0 : graph->RoomCount();
        if (rooms > 0) room = Globals::RNG.Get() % rooms;
    }
    // -1 (none), the reactor (17) and unknown ids hit no room.
    if (room == -1) return applied;

    Damage hit;
    // The system takes the full asked amount, not the part the hull recorded.
    hit.iSystemDamage = damage.amount;
    hit.ownerId = -1;
    hit.selfId = -1;
    hit.bFriendlyFire = true;
    player->DamageSystem(room, hit);

    switch (damage.effect) {
    case EventDamage::TYPE_FIRE:
        player->StartFire(room);
        break;
    case EventDamage::TYPE_BREACH:
        player->ship.BreachRandomHull(room);
        break;
    case EventDamage::TYPE_BOTH:
        player->StartFire(room);
        player->ship.BreachRandomHull(room);
        break;
    case EventDamage::TYPE_RANDOM:
        if (Globals::RNG.Get() % 2 == 1) {
            player->StartFire(room);
        } else {
            player->ship.BreachRandomHull(room);
        }
        break;
    default:
        break;
    }
    return applied;
}

bool WorldManager::AddBoarders(BoardingEvent boarders)
{
    // The limit looks at intruders already aboard, not at the size of the party: with 14 aboard a
    // party of 4 still comes in whole, with 15 none does.
    if (playerShip->shipManager->iIntruderCount > 14 || boarders.amount <= 0) return false;
    playerShip->AddBoarders(boarders.amount, boarders.type, boarders.breach);
    return true;
}

void WorldManager::PrepareNextLocation(LocationEvent *, bool) {}

// Collects names depth first, an event's own ship before those of its choices, and keeps
// duplicates. For the boss the stage name alone is returned and the event is not looked at.
std::vector<std::string> WorldManager::RetrieveShipList(LocationEvent *event, bool boss)
{
    std::vector<std::string> names;
    if (boss) {
        names.push_back("boss" + std::to_string(bossShip->nextStage));
        return names;
    }
    if (event == nullptr) return names;
    if (event->ship.present) {
        if (!event->ship.actualBlueprint.blueprintName.empty()) {
            names.push_back(event->ship.actualBlueprint.blueprintName);
        } else {
            // A seed of 0 means none was set. Otherwise the shared generator is reseeded and stays
            // so, which also fixes the draws that come after this call.
            if (event->ship.shipSeed != 0) Globals::RNG.SetSeed(static_cast<unsigned int>(event->ship.shipSeed));
            const ShipBlueprint *bp =
                BlueprintManager::Blueprints.GetShipBlueprint(event->ship.auto_blueprint, starMap.worldLevel);
            if (bp != nullptr) names.push_back(bp->imgFile);
        }
    }
    for (const LocationEvent::Choice &choice : event->choices) {
        std::vector<std::string> more = RetrieveShipList(choice.event, false);
        names.insert(names.end(), more.begin(), more.end());
    }
    return names;
}
