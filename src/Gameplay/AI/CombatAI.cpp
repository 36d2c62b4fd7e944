/*
 * Runs a ship's offensive side: it fires charged weapons at rooms of the target, raises the cloak,
 * hacks enemy systems and turns crew by mind control. LinkShip comes first, since SetTarget and
 * the steps below read the own ship. A volley goes from FireWeapons through ChooseTarget to
 * PrioritizeSystem, which names a system or leaves the room to chance, with the difficulty setting
 * shifting the odds. Chance comes from one shared random sequence, so adding, dropping or
 * reordering a draw changes what later draws give.
 */
#include "Gameplay/AI/CombatAI.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <algorithm>

namespace {

// Callers take the remainder as an index or a percentage, so they rely on the generator giving
// non-negative numbers.
int Draw() { return Globals::RNG.Get(); }

// System ids run from 0 to 15 here; the scans and the draw in Hack both depend on this bound.
constexpr int SYSTEM_COUNT = 16;
// Share of shots aimed at a preferred system, in percent, on easy and on
// any other difficulty short of hard.
constexpr int EASY_SYSTEM_ODDS = 20;
// Compared with a roll of 0 to 99 by "less than", so rolls 0 to 32 pass, exactly 33 in 100.
constexpr int NORMAL_SYSTEM_ODDS = 33;
// On hard: a system that matters now up to this roll, any system below the
// random-room mark.
constexpr int HARD_CANDIDATE_ROLL = 24;
// Rolls 0 to 24 take a candidate, 25 to 49 any installed system, 50 to 99 a random room. Without
// candidates the first band joins the second.
constexpr int HARD_RANDOM_ROOM_ROLL = 50;
// A dodge chance worth taking out, an oxygen level worth cutting, and the
// artillery charge still worth stopping.
constexpr int HARD_DODGE = 25;
constexpr int HARD_OXYGEN = 50;
constexpr float HARD_ARTILLERY_CHARGE = 4.0f;
constexpr float SECOND_TARGET_DISTANCE = 100.0f;
constexpr int SIDE_PLAYER = 0;
constexpr int SIDE_ENEMY = 1;

}  // namespace

CombatAI::CombatAI()
{
    Draw();
}

// Null unlinks the ship and empties the weapon list; the target stays as it was.
void CombatAI::LinkShip(ShipManager *ship)
{
    self = ship;
    weapons = ship ? ship->GetWeaponList() : std::vector<ProjectileFactory *>{};
}

// The player check needs the own ship linked. Before that the target is stored here without being
// passed on to a ship.
void CombatAI::SetTarget(ShipManager *ship)
{
    if (self && self->iShipId == 0) return;
    target = ship;
    if (self) self->SetTarget(ship);
}

// The weapons step comes before the cloak step, so a cloak raised now first affects the next call,
// with the stance drawn here. Hacking goes on under the cloak too.
void CombatAI::OnLoop()
{
    if (!self) return;
    if (bFiringWhileCloaked || !self->ship.bCloaked) FireWeapons();
    if (self->CanCloak()) {
        self->SetCloaked(true);
        bFiringWhileCloaked = Draw() % 2 == 0;
    }
    Hack();
}

void CombatAI::UpdateWeapons()
{
    if (!self) return;
    if (!bFiringWhileCloaked && self->ship.bCloaked) return;
    FireWeapons();
}

// Answers 0 when there is no target or no graph for it, which ChooseTarget takes as nothing to aim
// at.
int CombatAI::RoomCount() const
{
    if (!target) return 0;
    const ShipGraph *graph = ShipGraph::GetShipInfo(target->iShipId);
    return graph ? graph->RoomCount() : 0;
}

// Needs the own ship set; both callers check it.
void CombatAI::FireWeapons()
{
    weapons = self->GetWeaponList();
    for (ProjectileFactory *weapon : weapons) {
        if (!weapon || !weapon->blueprint) continue;
        // A missing or cloaked target holds fire, and the weapon keeps its charge for a later
        // call.
        if (!weapon->ReadyToFire() || !weapon->IsChargedGoal() || !target || target->IsCloaked()) continue;

        // A weapon short of full charge fires early only by chance: one
        // level short half the time, two levels short a third.
        const int levels = weapon->blueprint->chargeLevels;
        const int charge = weapon->chargeLevel;
        // With 3 levels and a charge of 1 the draw is taken modulo 3, so one result in three
        // fires. A fully charged weapon draws nothing here, and a weapon that loses the draw tries
        // again at the next call.
        if (levels > 1 && charge < levels && Draw() % (levels - charge + 1) != 0) continue;

        // Distinct points, as long as the target has rooms left to give:
        // a weapon needing more points than the target has rooms would
        // otherwise draw for ever, so once every room is used it repeats.
        const int needed = weapon->NumTargetsRequired();
        const int rooms = RoomCount();
        std::vector<Pointf> points;
        // A repeated point is removed and put back at the end, so the list doesn't grow and the
        // loop draws again. With 3 points needed and 2 rooms, the first two differ and the third
        // may repeat either.
        while (static_cast<int>(points.size()) < needed) {
            const Pointf point = ChooseTarget(weapon->blueprint->type);
            if (static_cast<int>(points.size()) < rooms) {
                points.erase(std::remove(points.begin(), points.end(), point), points.end());
            }
            points.push_back(point);
        }
        weapon->Fire(points, target->GetSpaceId());
        weapon->SelectChargeGoal();
    }
}

// A hack already in place gets a pulse; otherwise a new one is started, which needs a drone in
// stock.
void CombatAI::Hack()
{
    HackingSystem *hacking = self->HasSystem(SYSTEM_HACKING) ? self->hackingSystem : nullptr;
    if (!hacking || !target) return;
    if (self->GetIsJumping() || target->GetIsJumping() || target->GetIsDying()) return;
    if (hacking->GetHacking()) {
        hacking->InitiatePulse();
        return;
    }
    if (self->GetDroneCount() <= 0) return;
    // Drawing for a system the target lacks would never end.
    bool any = false;
    for (int id = 0; id < SYSTEM_COUNT && !any; ++id) any = target->HasSystem(id);
    if (!any) return;
    int id;
    do {
        // Drawing again until the target has the system keeps the chance equal among the systems
        // it has.
        id = Draw() % SYSTEM_COUNT;
    } while (!target->HasSystem(id));
    hacking->StartHacking(target->GetSystem(id));
}

// The target must be set, as PrioritizeSystem makes sure before calling.
std::vector<int> CombatAI::HardCandidates()
{
    std::vector<int> found;
    for (int id = 0; id < SYSTEM_COUNT; ++id) {
        if (!target->HasSystem(id)) continue;
        ShipSystem *system = target->GetSystem(id);
        bool wanted = false;
        switch (id) {
        case SYSTEM_SHIELDS:
        case SYSTEM_DRONES: wanted = system->Functioning(); break;
        case SYSTEM_ENGINES:
        // Engines and pilot share the dodge test, so both become candidates at 26 and neither at
        // 25.
        case SYSTEM_PILOT: wanted = target->GetDodgeFactor() > HARD_DODGE; break;
        case SYSTEM_OXYGEN: wanted = target->GetOxygenPercentage() < HARD_OXYGEN; break;
        case SYSTEM_WEAPONS: wanted = system->Powered(); break;
        case SYSTEM_DOORS: wanted = target->iIntruderCount != 0 || target->GetFireCount() > 0; break;
        case SYSTEM_TELEPORTER: wanted = self && self->iIntruderCount != 0; break;
        case SYSTEM_CLOAKING: wanted = !system->GetLocked(); break;
        case SYSTEM_ARTILLERY:
            // The first artillery piece stands for them all; the empty check must come before the
            // index.
            wanted = !target->artillerySystems.empty() && target->artillerySystems[0]->projectileFactory &&
                     target->artillerySystems[0]->projectileFactory->cooldown.first < HARD_ARTILLERY_CHARGE;
            break;
        case SYSTEM_BATTERY: wanted = target->batterySystem && target->batterySystem->bTurnedOn; break;
        case SYSTEM_CLONEBAY: wanted = target->cloneSystem && target->cloneSystem->GetTimeToClone() > 0.0f; break;
        case SYSTEM_MIND: wanted = target->mindSystem && target->mindSystem->InUse(); break;
        case SYSTEM_HACKING: wanted = target->hackingSystem && target->hackingSystem->GetHacking(); break;
        default: break;  // medical bay and sensors never matter more
        }
        if (wanted) found.push_back(id);
    }
    return found;
}

// On hard, the roll decides between candidates, any system and a random room. Otherwise a small
// share of shots goes to the preferred list.
int CombatAI::PrioritizeSystem(int)
{
    const int difficulty = Settings::settings.difficulty;
    if (difficulty == DIFFICULTY_HARD && target) {
        const std::vector<int> candidates = HardCandidates();
        const int roll = Draw() % 100;
        if (!candidates.empty() && roll <= HARD_CANDIDATE_ROLL) {
            return candidates[Draw() % static_cast<int>(candidates.size())];
        }
        if (roll >= HARD_RANDOM_ROOM_ROLL) return RANDOM;
        // Drawn before the list is checked, so the sequence advances equally whether or not the
        // target has systems.
        const int i = Draw();
        const std::vector<ShipSystem *> systems = target->GetSystemList();
        if (systems.empty()) return RANDOM;
        return systems[i % static_cast<int>(systems.size())]->GetId();
    }

    const int roll = Draw() % 100;
    const int odds = difficulty == DIFFICULTY_EASY ? EASY_SYSTEM_ODDS : NORMAL_SYSTEM_ODDS;
    // A call on hard without a target also ends up here and leaves with RANDOM after one draw.
    if (roll >= odds || !target) return RANDOM;
    const int system = system_targets[Draw() % static_cast<int>(system_targets.size())];
    // A preferred system the target lacks becomes a random room. If one of the five is missing on
    // normal, the share falls from 33 to about 26 percent.
    return target->HasSystem(system) ? system : RANDOM;
}

Pointf CombatAI::ChooseTarget(int weaponType)
{
    if (!target) return Pointf(0.0f, 0.0f);
    const int system = PrioritizeSystem(weaponType);
    // Drawn even when a system was chosen, so both branches use up the same number of draws.
    const int r = Draw();
    int room;
    if (system == RANDOM) {
        const int rooms = RoomCount();
        // A ship without rooms offers nothing to aim at.
        if (rooms <= 0) return Pointf(0.0f, 0.0f);
        // For example, a draw of 17 with 5 rooms gives room 2.
        room = r % rooms;
    } else {
        room = target->SystemRoom(system);
    }
    return target->GetRoomCenter(room);
}

Pointf CombatAI::ChooseSecondTarget(Pointf point)
{
    return Globals::GetNextPoint(point, SECOND_TARGET_DISTANCE, static_cast<float>(Draw() % 360));
}

void CombatAI::UpdateMindControl(bool use)
{
    MindSystem *mind = self && self->HasSystem(SYSTEM_MIND) ? self->mindSystem : nullptr;
    if (!mind) return;
    const bool hacked = mind->iHackEffect > 1 && mind->bUnderAttack;
    const bool player = mind->GetShipId() == 0;
    // Unless it is hacked, the player's system is left entirely to the player.
    if (player && !hacked) return;
    if (!use) {
        if (mind->InUse()) mind->ReleaseCrew();
        return;
    }
    // A hack overrides the lock, but not CanUse or a control already running.
    if (!mind->CanUse() || mind->InUse() || (mind->GetLocked() && !hacked)) return;

    // A hacked enemy system turns on its own crew; the player's, once
    // hacked, on the player's.
    const int side = !player && hacked ? SIDE_ENEMY : SIDE_PLAYER;
    std::vector<CrewMember *> candidates;
    CrewMemberFactory::Factory.GetCrewList(candidates, side, false);
    if (candidates.empty()) return;
    // The pick settles the room; those queued are then gathered from the crew of the ship the pick
    // stands on.
    const CrewMember *picked = candidates[Draw() % static_cast<int>(candidates.size())];
    const int room = picked->iRoomId;

    std::vector<CrewMember *> source;
    if (picked->currentShipId == mind->GetShipId()) {
        source = self->GetCrewList();
    } else {
        source = target ? target->GetCrewList() : candidates;
    }
    std::vector<CrewMember *> crew;
    for (CrewMember *member : source) {
        // Telepathic crew are left out. If nobody else is in the room, nothing is queued and a
        // later call may pick another room.
        if (member->iRoomId == room && !member->IsTelepathic()) crew.push_back(member);
    }
    if (!crew.empty()) mind->QueueMindControl(crew, -1, -1);
}

void CombatAI::DeactiveWeapons()
{
    if (!self) return;
    // Power drops step by step until the ship answers that it can't go lower; that answer ends the
    // loop.
    while (self->ForceDecreaseSystemPower(SYSTEM_DRONES)) {
    }
    while (self->ForceDecreaseSystemPower(SYSTEM_WEAPONS)) {
    }
    for (ArtillerySystem *artillery : self->artillerySystems) {
        while (artillery->ForceDecreasePower(1)) {
        }
    }
}
