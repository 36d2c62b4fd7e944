/*
 * Turns the state of one ship into its decisions for the frame: surrender, flight, boarding,
 * recall and the sharing of reactor power. OnInit splits the crew into those who stay and those
 * who may board; OnLoop then runs the crew and, for an enemy with a target, the stalemate clock,
 * boarding request, power plan, combat and escape countdown, in that order. The verdict methods
 * read the hull, thresholds and flags this leaves behind. iTeleportRequest links the steps: OnLoop
 * or SetEvacRequest writes it and GetTeleportCommand uses it up, so a recall must be collected
 * before the next OnLoop of a fighting enemy overwrites it.
 */
#include "Gameplay/AI/ShipAI.h"

#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <algorithm>
#include <string>

namespace {

// A stalemate makes any hull flee, with at least this much jump charge to
// gather; hull damage keeps the stalemate clock at most at the hold mark, and
// a boss leaves on its own at the boss mark.
constexpr int STALEMATE_ESCAPE_THRESHOLD = 300;
constexpr float STALEMATE_ESCAPE_TIME = 90.0f;
constexpr float STALEMATE_HOLD = 60.0f;
constexpr float STALEMATE_LIMIT = 120.0f;
// In half-crew boarding the boarders come home once the escape is this close.
constexpr float EVAC_ESCAPE_TIME = 15.0f;
constexpr int MAX_BOARDING_PARTIES = 2;
constexpr float JAMMED_ESCAPE_RATE = 0.5f;

// The speed factor counts sixteenths of a second: a factor of 1.6 gives a step of 0.1 seconds.
float FrameSeconds() { return CFPS::FPSControl.GetSpeedFactor() * 0.0625f; }

// Null for a missing ship as well as a missing system, so callers need to test only the result.
TeleportSystem *Teleporter(ShipManager *ship)
{
    return ship && ship->HasSystem(SYSTEM_TELEPORTER) ? ship->teleportSystem : nullptr;
}

int SuperShield(ShipManager *ship) { return ship ? ship->GetShieldPower().super.first : 0; }

}  // namespace

ShipAI::ShipAI(bool player) : playerShip(player)
{
    crewAI.SetAI(!player);
    surrenderThreshold = Globals::RNG.Get() % 5 + 1;
    const int r = Globals::RNG.Get();
    // The roll is kept so that a tie can fall back to one less. A roll of 7 gives 3, or 2 on a
    // tie; a roll of 5 gives 1, or 0 on a tie, and at 0 Escape never fires because it ignores a
    // hull of zero.
    escapeThreshold = r % 5 + 1;
    // Equal thresholds would make the ship surrender at the very hull where
    // it should already be fleeing.
    if (escapeThreshold == surrenderThreshold) escapeThreshold = r % 5;
}

void ShipAI::OnInit(ShipManager *newShip, int boardingAI)
{
    boardingAi = boardingAI;
    ship = newShip;
    crewAI.OnInit(newShip, boardingAI);
    combatAI.LinkShip(newShip);
    // Read only after crewAI.OnInit, which is given the ship whose crew this counts.
    const int crew = crewAI.startingCrewCount;
    if (boardingAI == 2) {
        // Integer division rounds the boarding party down: of 5 crew, 15 / 4 sends 3 and keeps 2.
        // The half-crew case below sends 2 and keeps 3.
        iTeleportRequest = crew * 3 / 4;
        iCrewNeeded = crew - iTeleportRequest;
    } else if (boardingAI == 1) {
        iTeleportRequest = crew / 2;
        iCrewNeeded = crew - iTeleportRequest;
    } else {
        // Needing the whole starting crew leaves OnLoop no surplus to send.
        iCrewNeeded = crew;
    }
    // Starts from the real hull, so the first frame of a stalemate does not mistake the difference
    // from the default for damage.
    lastHealth = Hull();
}

void ShipAI::SetEnemyShip(ShipManager *enemy)
{
    target = enemy;
    combatAI.SetTarget(enemy);
}

void ShipAI::SetSurrenderThreshold(int value)
{
    surrenderThreshold = value;
    // Keeps the two thresholds apart, as the constructor does: setting surrender to 3 while escape
    // is 3 moves escape to 2.
    if (value == escapeThreshold) --escapeThreshold;
}

void ShipAI::SetEscapeThreshold(int value)
{
    escapeThreshold = value == surrenderThreshold ? value - 1 : value;
}

void ShipAI::SetEscapeTimer(float time) { escapeTimer = time > 0.0f ? time : DEFAULT_ESCAPE_TIME; }

void ShipAI::CancelEscape()
{
    escaping = false;
    // Below the hull of any living ship, so Escape cannot fire again. A declared stalemate still
    // overrides this, since OnLoop sets both the threshold and the flag itself.
    escapeThreshold = -100;
}

int ShipAI::Hull() const { return ship ? ship->ship.hullIntegrity.first : 0; }

bool ShipAI::Surrender()
{
    const int hull = Hull();
    // A hull of zero is a dead ship, not a surrendering one. A ship already fleeing may still
    // surrender, but Escape refuses one that has surrendered.
    if (surrendered || hull <= 0 || hull > surrenderThreshold) return false;
    surrendered = true;
    return true;
}

bool ShipAI::Escape()
{
    const int hull = Hull();
    if (escaping || surrendered || hull <= 0 || hull > escapeThreshold) return false;
    escaping = true;
    return true;
}

bool ShipAI::Escaped() { return escaping && ship && ship->GetIsJumping() && ship->jumpAnimation.Done(); }

bool ShipAI::Destroyed()
{
    // Waits for the destruction to finish playing, not just for the ship to be marked destroyed.
    // The flag set below also makes SetEvacRequest refuse further recalls.
    if (destroyed || !ship || !ship->bDestroyed || !ship->ship.DestroyedDone()) return false;
    destroyed = true;
    return true;
}

void ShipAI::SetStalemate(bool on)
{
    // Declaring a stalemate again while one is on keeps the clock running; switching it on or off
    // restarts it from zero.
    if (!(bStalemateTrigger && on)) fStalemateTimer = 0.0f;
    bStalemateTrigger = on;
}

bool ShipAI::GetStalemate()
{
    // A boss is left out because OnLoop makes it jump away at the same limit.
    if (fStalemateTimer <= STALEMATE_LIMIT || !bStalemateTrigger || bBoss) return false;
    fStalemateTimer = 0.0f;
    return true;
}

void ShipAI::RestartStalemate()
{
    bStalemateTrigger = false;
    fStalemateTimer = 0.0f;
    escaping = false;
    // With nothing left on the timer, OnLoop's larger-of-the-two rule starts the next stalemate
    // escape at 90 seconds.
    escapeTimer = 0.0f;
}

bool ShipAI::TeleporterHacked() const
{
    const TeleportSystem *teleporter = Teleporter(ship);
    return teleporter && teleporter->iHackEffect >= 2 && teleporter->bUnderAttack;
}

bool ShipAI::RequiredEvac()
{
    if (!playerShip && ship && !ship->GetIsDying() && !destroyed) {
        // Only half-crew boarding is called back for a near escape or for three or more broken
        // systems. That count dates from the last CheckPowerLevels.
        if (boardingAi == 1 && ((escaping && escapeTimer < EVAC_ESCAPE_TIME) || brokenSystems > 2)) return true;
        if (surrendered) return true;
    }
    // Applies to the player's ship too, which skips the block above.
    return TeleporterHacked();
}

void ShipAI::SetEvacRequest(int room)
{
    // A super shield keeps teleports out both ways.
    if (SuperShield(target) > 0) return;
    // Room -1 means no intruder is ready to go, and a negative timer means the jump is already
    // due.
    if (room == -1 || destroyed || escapeTimer < 0.0f) return;
    iTeleportTarget = room;
    iTeleportRequest = -1;
}

std::pair<int, int> ShipAI::GetTeleportCommand()
{
    TeleportSystem *teleporter = Teleporter(ship);
    // A cloaked target blocks sending and recall alike; the request itself is kept.
    if (!target || !teleporter || target->IsCloaked()) return {TELE_NONE, -1};
    if (playerShip && !TeleporterHacked()) return {TELE_NONE, -1};

    if (iTeleportRequest > 0 && crewAI.ReadyForTeleport() && teleporter->CanSend()) {
        // A party may leave in several groups: with 3 requested and 2 prepared, 1 remains and the
        // party is not yet counted. A second group of 2 would leave -1, which means a recall,
        // hence the reset to zero below.
        iTeleportRequest -= teleporter->iPreparedCrew;
        if (iTeleportRequest <= 0) {
            iTeleportRequest = 0;
            ++iTimesTeleported;
        }
        return {TELE_LEAVE, -1};
    }
    if (!ship->GetIsDying() && iTeleportRequest < 0 &&
        (teleporter->CanReceive(true) || (!playerShip && !lastHostile))) {
        // Cleared before answering, so one recall yields one command.
        iTeleportRequest = 0;
        return {TELE_ARRIVE, iTeleportTarget};
    }
    return {TELE_NONE, -1};
}

void ShipAI::PowerNextWeapon()
{
    if (!ship->HasSystem(SYSTEM_WEAPONS) || !ship->weaponSystem) return;
    ProjectileFactory *choice = nullptr;
    // Below zero, so that a weapon with no charge at all can still be chosen.
    int best = -1;
    for (ProjectileFactory *weapon : ship->weaponSystem->weapons) {
        if (!weapon || weapon->powered) continue;
        // A weapon caught mid-volley goes first so its shots are not lost.
        if (weapon->weaponVisual.bFiring) {
            choice = weapon;
            break;
        }
        if (weapon->cooldown.first > static_cast<float>(best)) {
            best = static_cast<int>(weapon->cooldown.first);
            choice = weapon;
        }
    }
    if (choice) ship->weaponSystem->PowerWeapon(choice, false, false);
}

void ShipAI::CheckPowerLevels(bool hostile)
{
    if (!ship) return;
    // The plan is rebuilt from nothing, so the order of the calls below is the order of priority
    // when power is short.
    ship->ShutdownAllPower();
    ship->IncreaseSystemPower(SYSTEM_OXYGEN);
    ship->IncreaseSystemPower(SYSTEM_TELEPORTER);
    ship->IncreaseSystemPower(SYSTEM_CLONEBAY);
    if (crewAI.bHurtCrew) ship->IncreaseSystemPower(SYSTEM_MEDBAY);

    // Short power is shared out a step at a time, so that weapons and
    // defences each get some instead of the first in line taking it all.
    // Only a defence step keeps the passes going: weapons fill up below.
    for (;;) {
        // A fleeing ship skips weapons and drones here, leaving shields, cloak and engines first
        // claim on the power.
        if (hostile && !escaping) {
            PowerNextWeapon();
            if (ship->IncreaseSystemPower(SYSTEM_DRONES)) {
                ship->IncreaseSystemPower(SYSTEM_SHIELDS);
                ship->IncreaseSystemPower(SYSTEM_CLOAKING);
                ship->IncreaseSystemPower(SYSTEM_ENGINES);
                continue;
            }
        }
        if (ship->IncreaseSystemPower(SYSTEM_SHIELDS)) {
            ship->IncreaseSystemPower(SYSTEM_CLOAKING);
            ship->IncreaseSystemPower(SYSTEM_ENGINES);
            continue;
        }
        if (ship->IncreaseSystemPower(SYSTEM_CLOAKING)) {
            ship->IncreaseSystemPower(SYSTEM_ENGINES);
            continue;
        }
        // The loop ends on the first pass in which no defence step succeeds; every earlier pass
        // used up some power, so it cannot run on once the reactor is spent.
        if (!ship->IncreaseSystemPower(SYSTEM_ENGINES)) break;
    }

    brokenSystems = 0;
    for (ShipSystem *system : ship->vSystemList) {
        if (system->CompletelyDestroyed()) ++brokenSystems;
    }
    for (ShipSystem *system : ship->vSystemList) {
        // Hands whatever is left to any system that still takes it, in list order, including those
        // passed over above.
        while (system->IncreasePower(1, false)) {
        }
    }
}

void ShipAI::OnLoop(bool hostile)
{
    if (!ship) return;
    // Stored before the early return, because GetTeleportCommand needs to know that the fight is
    // over.
    lastHostile = hostile;
    if (!hostile || Hull() <= 0) {
        if (TeleportSystem *teleporter = Teleporter(ship)) teleporter->ForceReady();
        if (!playerShip) combatAI.DeactiveWeapons();
        if (ship->HasSystem(SYSTEM_HACKING) && ship->hackingSystem) ship->hackingSystem->StopHacking();
        ship->DrainSuperShields();
        combatAI.UpdateMindControl(hostile);
        // Both copies of the request are cleared, or the crew would go on gathering for a party
        // that is no longer wanted.
        iTeleportRequest = 0;
        crewAI.SetTeleportRequest(0);
        return;
    }

    crewAI.OnLoop();

    if (!playerShip && target) {
        const float step = FrameSeconds();
        const int hull = Hull();
        if (bStalemateTrigger) {
            escapeThreshold = STALEMATE_ESCAPE_THRESHOLD;
            // The clock advances only in hostile frames. A hull change at 100 seconds sets it back
            // to 60, so the limit is then another minute away.
            fStalemateTimer += step;
            if (!escaping) {
                escaping = true;
                escapeTimer = std::max(STALEMATE_ESCAPE_TIME, escapeTimer);
            }
            // Still trading blows: the stalemate is not over yet.
            if (hull != lastHealth) fStalemateTimer = std::min(fStalemateTimer, STALEMATE_HOLD);
            if (bBoss && !ship->GetIsJumping() && fStalemateTimer >= STALEMATE_LIMIT) ship->JumpLeave();
        }

        if (ship->HasSystem(SYSTEM_BATTERY) && ship->batterySystem) ship->batterySystem->SetTurnedOn(true, false);

        // Recomputed from the crew count each frame: with 4 needed and 6 counted, 2 are to go.
        // After two parties it stays at zero.
        iTeleportRequest =
            iTimesTeleported < MAX_BOARDING_PARTIES ? std::max(0, ship->CountCrew(false) - iCrewNeeded) : 0;
        if (SuperShield(target) <= 0) crewAI.SetTeleportRequest(iTeleportRequest);

        // Must come before combatAI.OnLoop, which then works with the weapons and drones powered
        // this frame.
        CheckPowerLevels(true);
        combatAI.OnLoop();

        // The jump out has played: the ship is gone.
        if (ship->GetIsJumping() && ship->jumpAnimation.Done()) ship->SetDestroyed();

        if (escaping && ship->JumpCharging()) {
            const float rate = target->HasAugmentation(JAMMER_AUGMENT) > 0 ? JAMMED_ESCAPE_RATE : 1.0f;
            // Counts down only while the jump drive charges. Against a jammer 15 seconds of charge
            // take 30.
            escapeTimer -= step * rate;
            if (escapeTimer < 0.0f && !ship->GetIsJumping()) ship->JumpLeave();
        }
    }

    // Updated after the stalemate check, which compares the hull with that of the previous frame.
    lastHealth = Hull();
    combatAI.UpdateMindControl(true);
}

void ShipAI::Save(int file)
{
    // Load reads these fields in exactly this order and with these types, so a change here needs
    // the same change there.
    FileHelper::writeInt(file, surrendered ? 1 : 0);
    FileHelper::writeInt(file, escaping ? 1 : 0);
    FileHelper::writeInt(file, destroyed ? 1 : 0);
    FileHelper::writeInt(file, surrenderThreshold);
    FileHelper::writeInt(file, escapeThreshold);
    FileHelper::writeFloat(file, escapeTimer);
    FileHelper::writeInt(file, bStalemateTrigger ? 1 : 0);
    FileHelper::writeFloat(file, fStalemateTimer);
    FileHelper::writeInt(file, iTimesTeleported);
    FileHelper::writeInt(file, iCrewNeeded);
}

bool ShipAI::Load(int file)
{
    // Everything is read into locals first, so a block that fails a check below leaves no field
    // half loaded.
    const bool newSurrendered = FileHelper::readInteger(file) != 0;
    const bool newEscaping = FileHelper::readInteger(file) != 0;
    const bool newDestroyed = FileHelper::readInteger(file) != 0;
    const int newSurrenderThreshold = FileHelper::readInteger(file);
    const int newEscapeThreshold = FileHelper::readInteger(file);
    const float newEscapeTimer = FileHelper::readFloat(file);
    const bool newStalemate = FileHelper::readInteger(file) != 0;
    const float newStalemateTimer = FileHelper::readFloat(file);
    const int newTimesTeleported = FileHelper::readInteger(file);
    const int newCrewNeeded = FileHelper::readInteger(file);
    if (FileHelper::fileDamaged()) {
        FileHelper::noteDamage("Damaged file: the ship AI block ends early\n");
        return false;
    }
    // Neither is ever negative in a game.
    if (newTimesTeleported < 0 || newCrewNeeded < 0) {
        FileHelper::noteDamage("Damaged file: ship AI with " + std::to_string(newTimesTeleported) +
                               " boarding parties sent and " + std::to_string(newCrewNeeded) + " crew needed\n");
        return false;
    }
    surrendered = newSurrendered;
    escaping = newEscaping;
    destroyed = newDestroyed;
    surrenderThreshold = newSurrenderThreshold;
    escapeThreshold = newEscapeThreshold;
    escapeTimer = newEscapeTimer;
    bStalemateTrigger = newStalemate;
    fStalemateTimer = newStalemateTimer;
    iTimesTeleported = newTimesTeleported;
    iCrewNeeded = newCrewNeeded;
    return true;
}
