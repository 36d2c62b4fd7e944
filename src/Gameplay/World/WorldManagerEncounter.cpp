// One enemy ship's step of the frame: whether its encounter has reached an
// outcome (surrender, stalemate, escape, dead crew, destruction, a boss
// stage), the outcome event shown for it, the end of hostility and the
// achievements the fight earned.
#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"

namespace {

// A weapon blueprint's type for missile launchers.
constexpr int WEAPON_MISSILES = 1;
// A defence drone blueprint's target type for drones.
constexpr int TARGETS_DRONES = 3;

// The destruction achievements, from the weapons and drones of both sides
// as they stand at the moment the enemy is destroyed.
void DestructionAchievements(ShipManager *player, ShipManager *enemy)
{
    int totalShots = 0;
    bool oneVolley = true;
    bool notOnlyMissiles = false;
    for (ProjectileFactory *weapon : player->GetWeaponList()) {
        totalShots += weapon->shotsFiredAtTarget;
        if (weapon->shotsFiredAtTarget >= 2) oneVolley = false;
        if (weapon->shotsFiredAtTarget >= 1 && weapon->blueprint->type != WEAPON_MISSILES &&
            weapon->blueprint->name != "MISSILE_CHARGEGUN") {
            notOnlyMissiles = true;
        }
    }

    int artilleryShots = 0;
    for (ProjectileFactory *weapon : player->GetArtilleryWeapons()) {
        if (weapon != nullptr) artilleryShots += weapon->shotsFiredAtTarget;
    }
    bool artilleryOnly = artilleryShots > 0 && totalShots == 0;

    for (Drone *drone : player->GetDroneList()) {
        const std::string &kind = drone->blueprint->typeName;
        if (drone->poweredAtLocation && (kind == "COMBAT" || kind == "BOARDER")) {
            notOnlyMissiles = true;
            artilleryOnly = false;
        }
    }

    for (ProjectileFactory *weapon : enemy->GetWeaponList()) {
        if (weapon->shotsFiredAtTarget > 0) oneVolley = false;
    }

    bool missilesAgainstDefence = false;
    for (Drone *drone : enemy->GetDroneList()) {
        if (drone->blueprint->typeName == "DEFENSE" && drone->blueprint->targetType != TARGETS_DRONES) {
            missilesAgainstDefence = true;
        }
    }
    missilesAgainstDefence = missilesAgainstDefence && !notOnlyMissiles;

    AchievementTracker &tracker = AchievementTracker::Tracker;
    if (oneVolley && artilleryShots <= 1 && player->HasEquipment("WEAPON_PREIGNITE")) {
        tracker.SetAchievement("ACH_ONE_VOLLEY", false, true);
    }
    if (artilleryOnly) {
        tracker.SetAchievement("ACH_FED_PATIENCE", false, true);
    } else if (totalShots == 0 && artilleryShots == 0) {
        tracker.SetAchievement("ACH_ONLY_DRONES", false, true);
    }
    if (player->CheckCloakAchievement()) tracker.SetAchievement("ACH_STEALTH_DESTROY", false, true);
    if (player->GetShieldPower().super.first > 0) tracker.SetAchievement("ACH_ENERGY_SHIELDS", false, true);
    if (missilesAgainstDefence) tracker.SetAchievement("ACH_ROCK_MISSILES", false, true);

    const std::string &name = enemy->myBlueprint.blueprintName;
    if (name.find("ROCK_SCOUT") != std::string::npos || name.find("ROCK_ASSAULT") != std::string::npos ||
        name.find("ROCK_FIGHT") != std::string::npos) {
        tracker.SetFlag("destroyed_rock");
        if (tracker.GetFlagValue("destroyed_rock") > 9) tracker.SetAchievement("ACH_CRYSTAL_CLASH", false, true);
    }
}

// The outcome event of that name for the current encounter: its seed picks
// the same variant every time.
LocationEvent *OutcomeEvent(WorldManager &world, const std::string &name)
{
    return EventGenerator::Generator.GetBaseEvent(name, world.starMap.worldLevel, false,
                                                  world.currentShipEvent.shipSeed);
}

// Player crew left aboard a ship no longer fighting, with no crew at home
// and a wrecked teleporter, are brought home and told so.
void RescueStuckCrew(WorldManager &world, CompleteShip *enemy)
{
    ShipManager *player = world.playerShip->shipManager;
    ShipManager *ship = enemy->shipManager;
    // An absent teleporter reports -1: only a wrecked one strands the crew.
    if (player->CountCrew(false) != 0 || ship->CountCrew(true) == 0 ||
        player->GetSystemHealth(SYSTEM_TELEPORTER) != 0) {
        return;
    }
    const int pilotRoom = player->GetSystemRoom(SYSTEM_PILOT);
    for (CrewMember *crew : ship->GetCrewList()) {
        if (crew->IsDead() || crew->iShipId != 0 || crew->IsDrone()) continue;
        crew->EmptySlot();
        world.playerShip->AddCrewMember(crew, pilotRoom);
    }
    LocationEvent *stuck =
        EventGenerator::Generator.GetBaseEvent("CREW_STUCK", world.starMap.worldLevel, false, -1);
    // Data without the event: the crew are home, there is nothing to tell.
    if (stuck == nullptr) return;
    world.CreateChoiceBox(stuck);
    world.generatedEvent = "CREW_STUCK";
    world.lastSelectedCrewSeed = -1;
    world.choiceHistory.clear();
    world.lastLocationEvent = stuck;
}

}  // namespace

void WorldManager::ResolveEncounter(CompleteShip *enemy, EncounterFlags &flags)
{
    ShipManager *player = playerShip->shipManager;
    ShipManager *ship = enemy->shipManager;
    AchievementTracker &tracker = AchievementTracker::Tracker;

    // The player cannot jump away, and no boarder of the player's is
    // aboard to end the fight: the enemy's stalemate clock may run.
    const bool stuck = player->GetSystemPowerMax(SYSTEM_ENGINES) == 0 ||
                       player->GetSystemPowerMax(SYSTEM_PILOT) == 0 || player->fuel_count <= 0;
    enemy->shipAI.SetStalemate(stuck && ship->CountCrew(true) == 0);

    enemy->OnLoop();

    LocationEvent *event = nullptr;
    std::string name;

    if (!player->GetIsJumping()) {
        enemy->shipAI.SetEvacRequest(playerShip->shipAI.crewAI.ReadyForEvac(enemy->shipAI.RequiredEvac()));
        playerShip->shipAI.SetEvacRequest(enemy->shipAI.crewAI.ReadyForEvac(playerShip->shipAI.RequiredEvac()));

        if (enemy->IsBoss()) {
            if (ship->hostile || bossShip->currentStage == 3) {
                if (ship->hostile) event = bossShip->GetSubEvent();
                if (bossShip->currentStage == 3 && ship->GetIsDying() &&
                    (!ship->bDestroyed || !ship->ship.DestroyedDone())) {
                    commandGui->SetBossDead(true);
                }
                if (event != nullptr && !starMap.CheckGameOver()) {
                    if (!event->ship.present) {
                        commandGui->ClearLocation();
                        flags.nullified = true;
                        if (bossShip->Defeated()) {
                            starMap.ClearBoss();
                            commandGui->Victory();
                        } else {
                            starMap.ForceBossJump();
                        }
                    }
                } else {
                    event = nullptr;
                }
            }
        } else {
            ShipAI &ai = enemy->shipAI;
            // The AI answers a surrender or a stalemate only once: a jumping
            // ship is not asked, so its event comes when the jump is over.
            const bool jumping = ship->GetIsJumping();
            if (!jumping && ai.Surrender()) {
                event = OutcomeEvent(*this, currentShipEvent.surrender);
                name = currentShipEvent.surrender;
            } else if (!jumping && ai.GetStalemate()) {
                event = EventGenerator::Generator.GetBaseEvent("STALEMATE_SURRENDER", 0, false, -1);
                name = "STALEMATE_SURRENDER";
            } else if (ai.Escape()) {
                event = OutcomeEvent(*this, currentShipEvent.escape);
                name = currentShipEvent.escape;
                if (event == nullptr) {
                    ai.CancelEscape();
                    name.clear();
                }
            } else if (enemy->DeadCrew() && !ship->GetIsDying() && ship->hostile && !jumping) {
                event = OutcomeEvent(*this, currentShipEvent.deadCrew);
                name = currentShipEvent.deadCrew;
                if (player->CountCrew(false) == 0 && ship->CountCrew(true) == 1) {
                    tracker.SetAchievement("ACH_MANTIS_SURVIVOR", false, true);
                }
                ScoreKeeper::Keeper.AddDefeatedShips();
                tracker.SetFlag("dead_crew");
                if (tracker.GetFlagValue("dead_crew") > 19 && starMap.worldLevel <= 5) {
                    tracker.SetAchievement("ACH_MANTIS_CREW_DEAD", false, true);
                }
                flags.nullified = true;
            } else if (ai.Destroyed()) {
                if (ship->CountCrew(true) > 0) tracker.SetFlag("lost_crew");
                if (ai.Escaped()) {
                    event = OutcomeEvent(*this, currentShipEvent.gotaway);
                    ship->KillEveryone(true);
                    name = currentShipEvent.gotaway;
                    flags.escaped = true;
                } else {
                    ship->KillEveryone(false);
                    DestructionAchievements(player, ship);
                    event = OutcomeEvent(*this, currentShipEvent.destroyed);
                    name = currentShipEvent.destroyed;
                }
                commandGui->ClearLocation();
                ScoreKeeper::Keeper.AddDefeatedShips();
                flags.nullified = true;
            }
        }
    }

    // Without an outcome event the tutorial may hand one over.
    if (event == nullptr && TutorialManager::Tutorial.Running()) event = TutorialManager::Tutorial.GetEvent();

    bool peaceful = false;
    const bool eventSeen = event != nullptr;
    if (event != nullptr && ship->hostile) {
        if (!name.empty()) {
            generatedEvent = name;
            lastSelectedCrewSeed = -1;
            choiceHistory.clear();
        }
        UpdateLocation(event);
    }
    // An outcome is never shown for a ship no longer fighting: it is dropped,
    // and the ship counts as peaceful like any other that is not hostile.
    if (ship->hostile) {
        flags.hostileShip = true;
    } else {
        peaceful = !flags.hostileShip;
    }

    if (flags.nullified || peaceful) {
        if (!flags.escaped && flags.hostileShip && player->CountCrew(false) == 0) {
            tracker.SetAchievement("ACH_INVADE_SHIP", false, true);
        }
        player->SetTarget(nullptr);
        ship->hostile = false;
        if (baseLocationEvent != nullptr && baseLocationEvent->fleetPosition != FLEET_REBEL) {
            baseLocationEvent->ship.hostile = false;
            baseLocationEvent->ship.present = false;
        }
        if (!eventSeen) RescueStuckCrew(*this, enemy);
    }

    if (baseLocationEvent != nullptr && baseLocationEvent->fleetPosition != FLEET_REBEL) {
        baseLocationEvent->ship.hostile = ship->hostile;
    }
}
