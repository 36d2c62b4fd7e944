// One simulation step of one ship: reactor and battery upkeep, every
// system's frame, the hull and rooms, fire and oxygen, the jump drive, the
// crew pass, vision, and the achievements decided inside a ship.  Also the
// small operations other parts call on a ship between frames.

#include "Ship/ShipManager.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Ship/CrewMember.h"
#include "Ship/Fire.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "Utilities/ParticleEmitter.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>

namespace {

void Achieve(const char *name)
{
    AchievementTracker::Tracker.SetAchievement(name, false, true);
}

void Sound(const char *name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

// Row 0 counts friendly crew and row 1 the others, as the system pass reads them. A row or room
// outside the table counts as 0, so the table may be empty or shorter than the room list.
int CrewCountIn(const ShipManager &self, int row, int room)
{
    const auto &crewCounts = self.crewCounts;
    if (row < 0 || row >= static_cast<int>(crewCounts.size())) return 0;
    const std::vector<int> &counts = crewCounts[row];
    if (room < 0 || room >= static_cast<int>(counts.size())) return 0;
    return counts[room];
}

// An exploding system costs one hull point, shown over its room.
void ExplodeSystem(ShipManager &self, ShipSystem *sys)
{
    self.DamageHull(1, false);
    const Pointf centre = self.ship.GetRoomCenter(sys->GetRoomId());
    self.damMessages.push_back(new DamageMessage(1.0f, 1, centre, false));
    self.explosions.push_back(AnimationControl::Animations.GetAnimation("explosion1"));
    Animation &blast = self.explosions.back();
    blast.Start(true);
    // The position lies 16 left of and above the centre: a centre of (100, 80) gives (84, 64).
    blast.SetPosition(Point(static_cast<int>(centre.x - 16.0f), static_cast<int>(centre.y - 16.0f)));
    Sound("sysExplosion");
}

// The hull reached 0 this frame: the systems stop and the ship explodes
// (or, invincible, jumps away).
void DestroyShip(ShipManager &self)
{
    // From the next frame on this flag sends OnLoop down its short path; the rest of the current
    // frame still runs.
    self.bDestroyed = true;
    for (ShipSystem *sys : self.vSystemList) sys->ShipDestroyed();
    self.ship.SetDestroyed(true, self.bInvincible);
    if (self.weaponSystem != nullptr) {
        std::vector<WeaponAnimation *> animations;
        for (ProjectileFactory *weapon : self.weaponSystem->weapons) {
            weapon->weaponVisual.SetHacked(false);
            animations.push_back(&weapon->weaponVisual);
        }
        self.ship.SetWeaponAnimations(animations);
    }
    for (SpaceDrone *drone : self.superDrones) drone->SetPowered(false);
}

}  // namespace

/*------------------------------ The full step -----------------------------*/

void ShipManager::OnLoop()
{
    // A destroyed ship runs only its hull object's frame, with no oxygen levels; systems, crew,
    // fire and the jump drive stop here.
    if (bDestroyed) {
        ship.OnLoop(std::vector<float>());
        return;
    }
    PowerManager *reactor = PowerManager::GetPowerManager(iShipId);
    const int roomCount = static_cast<int>(ship.vRoomList.size());

    // The usable reactor bars are kept as the equipment "reactor".
    if (HasEquipment("reactor") != reactor->GetMaxPower()) {
        SetEquipmentLevel("reactor", reactor->GetMaxPower());
    }

    // Extinguishers put out a share of every burning cell each frame.
    if (HasEquipment("FIRE_EXTINGUISHERS") > 0 && !fireExtinguishers.empty()) {
        const float value = GetAugmentationValue("FIRE_EXTINGUISHERS");
        for (int room = 0; room < roomCount && room < static_cast<int>(fireExtinguishers.size()); ++room) {
            // Rooms without fire are skipped, so their extinguisher is not updated either. A null
            // extinguisher skips only its own update; the cells are still repaired.
            if (fireSpreader.CountInRoom(room) <= 0) continue;
            if (fireExtinguishers[room] != nullptr) fireExtinguishers[room]->OnUpdate();
            for (Repairable *cell : fireSpreader.GetSquares(room)) cell->PartialRepair(value, false);
        }
    }

    // A hack ends with its target; a spent hacking drone leaves the stock.
    if (hackingSystem != nullptr) {
        ShipManager *hacked = current_target;
        if (hacked != nullptr && (hacked->GetIsDying() || hacked->GetIsJumping() || !hacked->GetHostile())) {
            hackingSystem->ShipDestroyed();
        }
        if (hackingSystem->GetSpendDrone() != 0) ModifyDroneCount(-1);
    }

    // Lowest hull seen since JumpArrive reset it. The achievement needs exactly 1: falling to 1
    // and being repaired to full earns it, while a minimum of 2 does not.
    minBeaconHealth = std::min(minBeaconHealth, ship.hullIntegrity.first);
    if (iShipId == 0 && minBeaconHealth == 1 && ship.hullIntegrity.first >= ship.hullIntegrity.second) {
        Achieve("ACH_TOUGH_SHIP");
    }

    // Every room of the enemy cut by beams within five seconds.
    if (iShipId != 0) {
        const float now = CFPS::FPSControl.GetUnpausedTime();
        int sliced = 0;
        for (float hit : hitByBeam) {
            // Negative times are skipped. With now at 17, a hit at 12.5 counts, but one at 12 does
            // not, because the difference must stay under 5.
            if (hit >= 0.0f && now - hit < 5.0f) ++sliced;
        }
        if (sliced == roomCount) Achieve("ACH_SLICE_DICE");
    }

    // Whether the target was hurt while this ship was visible.
    if (current_target != nullptr) {
        const std::pair<int, int> hull = current_target->ship.hullIntegrity;
        // The flag latches: once set it survives later cloaking and is cleared here only when the
        // target's hull is full again.
        if (hull.first >= hull.second) {
            enemyDamagedUncloaked = false;
        } else if (!IsCloaked()) {
            enemyDamagedUncloaked = true;
        }
        if (!IsCloaked()) {
            // Zeroed on every uncloaked frame with a target, so the total of 9 or more has to
            // build up within one cloaking.
            damageCloaked = 0;
        } else if (damageCloaked > 8 && iShipId == 0) {
            Achieve("ACH_STEALTH_AVOID");
        }
    }

    if (iShipId == 0) {
        if (hackingSystem != nullptr && batterySystem != nullptr && mindSystem != nullptr &&
            hackingSystem->PulseActive() && batterySystem->bTurnedOn && mindSystem->InUse()) {
            Achieve("ACH_LANIUS_ADVANCED");
        }
        if (currentScrap > 599) Achieve("ACH_LANIUS_SCRAP");
    }

    if (weaponSystem != nullptr) weaponSystem->SetCloakingSystem(cloakSystem);

    // The target's super shields block teleporting, mind control and
    // hacking into it.
    const bool superShields = current_target != nullptr && current_target->GetShieldPower().super.first > 0;
    if (teleportSystem != nullptr) teleportSystem->bSuperShields = superShields;
    if (mindSystem != nullptr) {
        mindSystem->SetSuperShields(superShields);
        // An intruder aboard, or one of ship 0's crew here under mind control, keeps the system
        // usable despite the target's super shields, since neither lies behind them.
        bool ownControlled = false;
        for (CrewMember *crew : vCrewList) {
            if (crew->iShipId == 0 && crew->currentShipId == iShipId && crew->IsMindControlled()) {
                ownControlled = true;
            }
        }
        mindSystem->SetBlocked(superShields && iIntruderCount <= 0 && !ownControlled);
    }
    bool hackSound = false;
    if (hackingSystem != nullptr) {
        hackSound = hackingSystem->SoundLoop();
        hackingSystem->bBlocked = superShields || (iShipId != 0 && bJumping);
    }

    ship.SetCloaked(cloakSystem != nullptr && cloakSystem->bTurnedOn);

    UpdateReactor();

    ShipSystem *doors = GetSystem(SYSTEM_DOORS);
    if (doors == nullptr) {
        ship.SetBlastDoors(0);
    } else {
        ship.SetBlastDoors(doors->GetEffectivePower());
        ship.SetIonedDoors(doors->GetLocked());
    }

    if (iShipId == 0 && vSystemList.size() >= 11) Achieve("ACH_FULL_ARSENAL");

    // Crew that power the system of their room, at their post or not.
    for (ShipSystem *sys : vSystemList) {
        int present = 0;
        int atPost = 0;
        for (CrewMember *crew : vCrewList) {
            if (!crew->ProvidesPower()) continue;
            // Allegiance is compared as ship 0 against all others, so crew with id 1 would match a
            // ship with id 2 but never ship 0.
            if ((crew->iShipId == 0) != (iShipId == 0)) continue;
            if (crew->iRoomId != sys->GetRoomId()) continue;
            ++present;
            // Crew still walking to their post count as present but not as at post: three in the
            // room with one moving gives 3 and 2.
            if (crew->AtFinalGoal()) ++atPost;
        }
        sys->SetBonusPower(present, atPost);
    }

    // Uninstalled shields still keep their own timers going.
    if (!HasSystem(SYSTEM_SHIELDS) && shieldSystem != nullptr) shieldSystem->OnLoop();

    for (int room = 0; room < roomCount; ++room) ship.SetHackLevel(room, 0);

    // The system pass: hacking shown on rooms, each system's own frame,
    // explosions and the equipment levels.
    int reactorDraw = 0;
    int locked = 0;
    if (iCustomizeMode == 0) {
        for (ShipSystem *sys : vSystemList) {
            const int room = sys->GetRoomId();
            const int effect = sys->iHackEffect;
            if (!hackSound) hackSound = effect > 1 && sys->bUnderAttack;
            sys->bOccupied = CrewCountIn(*this, 1, room) > 0;
            sys->bFriendlies = CrewCountIn(*this, 0, room) > 0;
            if (effect > 0 && sys->bUnderAttack) {
                if (sys->GetId() == SYSTEM_DOORS && effect > 1) ship.SetHackLevel(-1, effect);
                ship.SetHackLevel(room, effect);
            }
            if (current_target != nullptr && effect > 1 && sys->bUnderAttack &&
                current_target->HasEquipment("HACKING_STUN") > 0) {
                for (CrewMember *crew : vCrewList) {
                    // Renewed each frame while the hack lasts; max keeps a longer stun already
                    // running from being cut to 0.2.
                    if (crew->iRoomId == room) crew->fStunTime = std::max(crew->fStunTime, 0.2f);
                }
            }
            // Systems stand still during a jump, but the repairs, counts and explosions below are
            // still handled.
            if (!bJumping) sys->OnLoop();
            if (sys->NeedsRepairing() && bAutomated) sys->PartialRepair(1.0f, true);
            if (sys->GetNeedsPower()) reactorDraw += sys->GetEffectivePower();
            if (sys->GetLocked()) ++locked;
            // The hull point is taken before the hull check further down, so an explosion that
            // brings the hull to 0 destroys the ship in this same frame.
            if (sys->GetExploded()) ExplodeSystem(*this, sys);
            SetEquipmentLevel(ShipSystem::SystemIdToName(sys->GetId()), sys->powerState.second);
            if (sys->bUnderAttack && effect > 0) {
                // Marks an enemy room for CheckVision, which lights it at the end of this frame
                // and then clears the mark.
                if (iShipId != 0 && room >= 0 && room < static_cast<int>(tempVision.size())) tempVision[room] = true;
                ship.RoomHacked(room, effect == 1 ? 0.0f : 1000.0f);
            } else {
                ship.RoomHacked(room, 0.0f);
            }
        }
    }
    SoundControl::Sounds.UpdateSoundLoop("hackLoop", hackSound ? 1.0f : 0.0f);
    if (iShipId != 0 && locked > 3) Achieve("ACH_IONED");
    if (iShipId == 0 && reactorDraw >= 29) Achieve("ACH_ENERGY_POWER");

    // A pilot's bonus needs working engines.
    if (engineSystem != nullptr) {
        if (ShipSystem *piloting = GetSystem(SYSTEM_PILOT)) piloting->bBoostable = engineSystem->Functioning();
    }

    const bool canDodge = GetDodgeFactor() > 0;
    // Sounds only on the frame where dodging is lost, not on each frame without it, because the
    // last state is stored afterwards.
    if (lastEngineStatus != canDodge && iShipId == 0 && !canDodge) Sound("enginesOff");
    lastEngineStatus = canDodge;

    if (ship.hullIntegrity.first < 1) DestroyShip(*this);

    for (auto it = damMessages.begin(); it != damMessages.end();) {
        (*it)->OnLoop();
        if (!(*it)->tracker.Running()) {
            delete *it;
            it = damMessages.erase(it);
        } else {
            ++it;
        }
    }

    for (auto it = explosions.begin(); it != explosions.end();) {
        it->Update();
        it = it->Done() ? explosions.erase(it) : it + 1;
    }

    // Warnings come back only from fires and breaches, light only from
    // crew, sensors and temporary vision later in the frame.
    bool dark = iShipId != 0;
    if (iShipId == 0) {
        ShipSystem *sensors = GetSystem(SYSTEM_SENSORS);
        dark = sensors == nullptr || IsSystemHacked(SYSTEM_SENSORS) >= 2 || sensors->GetEffectivePower() < 1;
    }
    for (int room = 0; room < roomCount; ++room) {
        // UpdateEnvironment and CheckVision must run after this reset, because they only switch
        // warnings on and darkness off.
        ship.SetRoomWarning(room, false);
        ship.SetRoomBlackout(room, dark);
    }

    ship.OnLoop(oxygenSystem != nullptr ? oxygenSystem->oxygenLevels : std::vector<float>());

    UpdateEnvironment();

    // The jump drive charges while the ship can fly; without fuel there
    // is nothing to wait for.
    if (iShipId == 0 && engineSystem != nullptr && iCustomizeMode == 0 && jump_timer.first < jump_timer.second) {
        if (ShipFlying()) {
            // The charge stops at full: with 84 of 85 and a speed of 3 the timer ends at 85, not
            // 87. A ship that cannot fly keeps the charge it has.
            jump_timer.first = std::min(jump_timer.second, jump_timer.first + engineSystem->GetEngineSpeed());
        }
        if (fuel_count == 0) jump_timer.first = jump_timer.second;
    }

    UpdateCrewmembers();

    CheckSpreadDamage();

    const bool jumpReady = jump_timer.first >= jump_timer.second;
    if (!lastJumpReady && jumpReady) Sound("jumpReady");
    lastJumpReady = jumpReady;

    for (ArtillerySystem *artillery : artillerySystems) artillery->SetCloaked(IsCloaked());

    // Mind control needs someone to control.
    if (mindSystem != nullptr) {
        const bool targetCrew = current_target != nullptr && current_target->GetHostile() &&
                                current_target->CountCrew(false) > 0;
        mindSystem->SetCanUse(CountCrew(true) > 0 || targetCrew);
    }

    if (hackingSystem != nullptr) hackingSystem->bCanHack = current_target != nullptr && current_target->GetHostile();

    CheckBatteryPower();
    CheckVision();
}

void ShipManager::PauseLoop()
{
    ship.PauseLoop();
}

/*----------------------------- Frame helpers -------------------------------*/

void ShipManager::UpdateReactor()
{
    PowerManager *reactor = PowerManager::GetPowerManager(iShipId);
    reactor->OnLoop();
    // Ends once nothing holds a reactor bar any more, as after a cap below
    // 0 no draw could ever bring the bars in use within it.
    while (reactor->currentPower.first > std::max(0, reactor->GetMaxPower())) {
        // Asks whether any system still holds a bar, which also proves that the list is not empty
        // before its size is used as a divisor.
        bool holding = false;
        for (ShipSystem *sys : vSystemList) {
            if (sys->GetNeedsPower() && sys->powerState.first > 0) holding = true;
        }
        if (!holding) break;
        // Each turn forces a bar off a system drawn at random, so no system is favoured. A draw
        // may hit one that holds nothing, and the loop then tries again.
        const int pick = Globals::RNG.Get() % static_cast<int>(vSystemList.size());
        vSystemList[pick]->ForceDecreasePower(1);
    }
}

void ShipManager::UpdateEnvironment()
{
    fireSpreader.UpdateSpread();
    const float speed = CFPS::FPSControl.GetSpeedFactor();
    const int roomCount = static_cast<int>(ship.vRoomList.size());
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    bool allBurning = true;
    for (int room = 0; room < roomCount; ++room) {
        const int fires = fireSpreader.CounterRoom(room);
        const Globals::Rect shape = graph->GetRoomShape(room);
        // Each cell is 35 by 35, so a room of 70 by 105 has 2 x 3 = 6 cells, and fewer than 6
        // fires there rules out the all-burning achievement.
        if (fires != (shape.w / 35) * (shape.h / 35)) allBurning = false;
        const std::pair<int, int> holes = ship.ContainsHullBreach(room);
        const int airlocks = holes.first;
        const int breaches = holes.second;
        std::vector<Spreadable *> cells = fireSpreader.GetSpreadables(room);
        if (oxygenSystem == nullptr) {
            for (Spreadable *cell : cells) static_cast<Fire *>(cell)->SetOxygenLevel(0.0f);
        } else {
            if (fires > 0) {
                // The loss grows with the number of fires and the frame's speed factor: 3 fires at
                // a factor of 1 take 0.18 from the room.
                oxygenSystem->ModifyRoomOxygen(room, -static_cast<float>(fires) * speed * 0.06f);
                ship.SetRoomWarning(room, true);
            }
            // Fires see the level cut to a whole number, so 9.8 reaches them as 9. It is read
            // after this frame's fires have drawn on it.
            const float level = static_cast<float>(static_cast<int>(oxygenSystem->GetOxygenLevel(room)));
            for (Spreadable *cell : cells) static_cast<Fire *>(cell)->SetOxygenLevel(level);
            oxygenSystem->UpdateAirlock(room, airlocks);
            // Crew that breathe no air drain it like breaches.
            int anaerobic = 0;
            for (CrewMember *crew : vCrewList) {
                if (crew->iRoomId == room && crew->IsAnaerobic()) ++anaerobic;
            }
            // The last argument is true when the hull itself is whole: 2 anaerobic crew alone pass
            // 2 and true, and with 1 breach added 3 and false.
            oxygenSystem->UpdateBreach(room, breaches + anaerobic, breaches == 0);
            if (breaches > 0) ship.SetRoomWarning(room, true);
        }
        if (ShipSystem *sys = GetSystemInRoom(room)) sys->bBreached = breaches > 0;
    }
    if (iShipId != 0) {
        if (oxygenSystem != nullptr && !bAutomated && GetHostile() &&
            std::lround(100.0f * oxygenSystem->fTotalOxygen) <= 4) {
            Achieve("ACH_SUFFOCATE");
        }
        if (allBurning) Achieve("ACH_BURNING");
    }
}

void ShipManager::CheckSpreadDamage()
{
    for (ShipSystem *sys : vSystemList) {
        // Reset before the cells are gone through, so the flag drops once the last fire in the
        // room is out.
        sys->bOnFire = false;
        for (Repairable *cell : fireSpreader.GetSquares(sys->GetRoomId())) {
            (void)cell;
            // Every burning cell deals its own share: 4 cells in the room make four calls of 0.5
            // in one frame.
            sys->DamageOverTime(0.5f);
            sys->bOnFire = true;
        }
    }
}

// Bars past what the battery offers go, chosen uniformly by selection
// sampling over every battery bar in list order.
void ShipManager::CheckBatteryPower()
{
    int used = 0;
    for (ShipSystem *sys : vSystemList) used += sys->iBatteryPower;
    int excess = used - PowerManager::GetPowerManager(iShipId)->batteryPower.second;
    if (excess <= 0) return;
    int left = used;
    for (ShipSystem *sys : vSystemList) {
        int bars = sys->iBatteryPower;
        while (bars > 0 && left > 0) {
            // The chance to lose a bar is the excess over the bars not yet looked at. With 6 in
            // use and 4 offered, a draw of 0 or 1 out of 6 removes the first bar. The pool shrinks
            // either way, so once it equals the excess every remaining bar goes.
            const int r = Globals::RNG.Get() % left;
            if (r < excess) {
                // Shields hold their battery bars in pairs.
                const int taken = sys->GetId() == SYSTEM_SHIELDS && sys->iBatteryPower >= 2 ? 2 : 1;
                // The number taken is worked out before this call, as it depends on the count held
                // beforehand. A shield pair removed for an excess of 1 leaves -1, and as no draw
                // is below that, removal ends.
                sys->RemoveBatteryPower();
                excess -= taken;
                left -= taken;
                bars -= taken;
            } else {
                left -= 1;
                bars -= 1;
            }
        }
        if (left <= 0) break;
    }
}

// Lights rooms that sensors or tempVision reveal; it never darkens one, so OnLoop must set the
// blackouts first and call this later.
void ShipManager::CheckVision()
{
    ShipSystem *sensors = GetSystem(SYSTEM_SENSORS);
    bool seen = sensors != nullptr && IsSystemHacked(SYSTEM_SENSORS) < 2 && sensors->GetEffectivePower() > 0;
    bool hidden = !seen;
    if (iShipId != 0 && current_target != nullptr) {
        // The player's sensors show the enemy's interior from level 2.
        ShipSystem *theirs = current_target->GetSystem(SYSTEM_SENSORS);
        const bool strong = theirs != nullptr && theirs->GetEffectivePower() > 1;
        // The two flags are not opposites: at power 2 under a level 2 hack, seen is false and
        // hidden is false too, so the sensors light nothing but the achievement below stays
        // closed.
        seen = theirs != nullptr && current_target->IsSystemHacked(SYSTEM_SENSORS) <= 1 && strong;
        hidden = !strong;
    }
    for (int room = 0; room < static_cast<int>(ship.vRoomList.size()); ++room) {
        const bool glimpsed = room < static_cast<int>(tempVision.size()) && tempVision[room];
        if (glimpsed || seen) ship.SetRoomBlackout(room, false);
    }
    // Temporary sight lasts one frame, so whatever grants it has to set it again each time.
    std::fill(tempVision.begin(), tempVision.end(), false);
    if (hidden && iShipId != 0) {
        const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
        bool anyDark = false;
        // Reached only when the sensors are too weak to reveal the enemy, so a ship with no dark
        // room was lit by other means, such as tempVision.
        for (int room = 0; room < graph->RoomCount(); ++room) {
            if (graph->GetRoomBlackedOut(room)) anyDark = true;
        }
        if (!anyDark) Achieve("ACH_SLUG_VISION");
    }
}

/*------------------------ Operations between frames -----------------------*/

bool ShipManager::CanCloak()
{
    return cloakSystem != nullptr && cloakSystem->Ready();
}

void ShipManager::SetCloaked(bool on)
{
    if (cloakSystem != nullptr) cloakSystem->SetTurnedOn(on);
}

void ShipManager::HackingStunPulse(int room, float length)
{
    if (length <= 0.0f) return;
    for (CrewMember *crew : vCrewList) {
        if (crew->iRoomId == room) crew->fStunTime = std::max(crew->fStunTime, length);
    }
}

void ShipManager::PowerSuperShields()
{
    if (shieldSystem != nullptr) shieldSystem->PowerSuperShields();
}

void ShipManager::DrainSuperShields()
{
    if (shieldSystem != nullptr) shieldSystem->DrainSuperShield();
}

void ShipManager::InstantPowerShields()
{
    // shieldSystem can exist without being installed, as OnLoop allows for, so both tests are
    // needed.
    if (!HasSystem(SYSTEM_SHIELDS) || shieldSystem == nullptr) return;
    // Adds bars until one is refused; the charge comes afterwards so that it works on the final
    // power.
    while (shieldSystem->ForceIncreasePower(1)) {
    }
    shieldSystem->InstantCharge();
}

void ShipManager::ChargeAllWeapons()
{
    if (weaponSystem != nullptr) weaponSystem->ChargeAll();
}

void ShipManager::SetBoostZarvel(bool on)
{
    if (engineSystem != nullptr) engineSystem->bBoostZarvel = on;
}

// Stops the systems at once, without the weapon animations and drone shutdown of DestroyShip;
// OnLoop runs its short path from then on.
void ShipManager::SetDestroyed()
{
    bDestroyed = true;
    for (ShipSystem *sys : vSystemList) sys->ShipDestroyed();
    ship.SetDestroyed(false, false);
}

void ShipManager::Blowup()
{
    // Only the hull is hit here; once it is below 1, OnLoop goes through DestroyShip. A ship in a
    // jump is left alone.
    if (!bJumping) iLastDamage = ship.DamageHull(10000);
}

// Unlike DestroyShip, this does not tell the systems or the drones and leaves hacked weapon
// visuals as they are. With bDestroyed already set, later calls of OnLoop never get to the hull
// check.
void ShipManager::StartSubExplosion()
{
    bDestroyed = true;
    ship.SetDestroyed(true, true);
    if (weaponSystem != nullptr) {
        std::vector<WeaponAnimation *> animations;
        for (ProjectileFactory *weapon : weaponSystem->weapons) animations.push_back(&weapon->weaponVisual);
        ship.SetWeaponAnimations(animations);
    }
}
