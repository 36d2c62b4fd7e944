/*
 * Keeps the bar counts of one ship system in step with what limits them. Reactor bars and level
 * sit in powerState, healthy bars and their maximum in healthState, and a temporary cap or loss
 * cuts into both. When a limit changes, the bonus is trimmed first, then CheckMaxPower sheds bars
 * above the new maximum, then CheckForRepower climbs back towards lastUserPower, the total last
 * chosen. OnLoop runs once a frame to count down locks, drop stale damage and repair progress and
 * apply limits that were set without that sequence. Reactor power goes in and out through
 * PowerManager, which can refuse.
 */
#include "Ship/ShipSystems/ShipSystem.h"

#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace {

// The position in this table is the system id, so the order must match the SYSTEM_ constants; a
// new name goes at its id, not at the end by habit.
const char *const system_names[] = {"shields",    "engines",  "oxygen",    "weapons", "drones", "medbay",   "pilot",
                                    "sensors",    "doors",    "teleporter", "cloaking", "artillery", "battery",
                                    "clonebay",   "mind",     "hacking",   "all",     "reactor", "random", "room"};
constexpr int name_count = sizeof(system_names) / sizeof(system_names[0]);

// Indexed by level - 1, so its eight entries and the range test in GetEngineDodgeFactor must
// change together.
constexpr int engine_dodge[8] = {5, 10, 15, 20, 25, 28, 31, 35};

// Scales the progress added per call, so damage and repair over time follow the game's speed
// factor and not the bare number of frames.
float FrameStep()
{
    return CFPS::FPSControl.GetSpeedFactor();
}

}  // namespace

int ShipSystem::NameToSystemId(const std::string &name)
{
    for (int id = 0; id < name_count; ++id) {
        if (name == system_names[id]) return id;
    }
    return -1;
}

std::string ShipSystem::SystemIdToName(int systemId)
{
    // "all", "random" and "room" are words of the data, not systems.
    if ((systemId >= 0 && systemId <= 15) || systemId == 17) return system_names[systemId];
    return "invalid system id";
}

// The constructor clears bNeedsPower for the same four systems; the two lists have to agree.
bool ShipSystem::IsSubsystem(int systemId)
{
    return systemId == SYSTEM_PILOT || systemId == SYSTEM_SENSORS || systemId == SYSTEM_DOORS ||
           systemId == SYSTEM_BATTERY;
}

int ShipSystem::GetEngineDodgeFactor(int level)
{
    // The test also guards the table index. Level 3 reads entry 2 and gives 15.
    if (level < 1 || level > 8) return 0;
    return engine_dodge[level - 1];
}

// The order of the body matters: roomShape comes before the hurt animations and the location, name
// and location before MakeIcons, and both bar pairs before StartingPowerUp.
ShipSystem::ShipSystem(int systemId, int roomId, int shipId, int startingPower)
    : Repairable(150.0f, roomId, shipId), iSystemType(systemId), originalPower(startingPower),
      lockTimer(5000, 5000), flashTracker(0.75f, true)
{
    // UpdateLock takes one count per finished period and does not restart the timer, so a lock of
    // several counts relies on the loop.
    lockTimer.SetLoop(true);
    if (!sharedPrimitivesMade) MakeSharedPrimitives();

    roomShape = ShipGraph::GetShipInfo(shipId)->GetRoomShape(roomId);
    if (systemId == SYSTEM_MEDBAY) MakeHurtAnimations();

    name = SystemIdToName(systemId);
    iRequiredPower = 1;
    bNeedsManned = false;
    flashTracker.SetLoop(true, 0.0f);
    flashTracker.Start(0.0f);

    switch (systemId) {
    case SYSTEM_SHIELDS: iRequiredPower = 2; break;
    case SYSTEM_ENGINES: break;
    case SYSTEM_WEAPONS: iRequiredPower = 0; break;
    case SYSTEM_DRONES:
        iRequiredPower = 0;
        bBoostable = false;
        break;
    case SYSTEM_OXYGEN:
    case SYSTEM_MEDBAY:
    case SYSTEM_TELEPORTER:
    case SYSTEM_CLOAKING:
    case SYSTEM_CLONEBAY:
    case SYSTEM_MIND:
    case SYSTEM_HACKING: bBoostable = false; break;
    // Piloting draws no reactor power but is useless without crew, which Functioning tests through
    // bManned.
    case SYSTEM_PILOT:
        bNeedsPower = false;
        bNeedsManned = true;
        bManned = true;
        break;
    // Crew here add a whole level through GetLevelBoost instead of a skill bonus.
    case SYSTEM_SENSORS:
    case SYSTEM_DOORS:
        bNeedsPower = false;
        bBoostable = true;
        bLevelBoostable = true;
        break;
    case SYSTEM_ARTILLERY: bBoostable = shipId != 0; break;
    case SYSTEM_BATTERY:
        bNeedsPower = false;
        bBoostable = false;
        break;
    default: zarvel_log("Shit, didn't properly setup the new system.\n"); break;
    }

    powerState = {0, startingPower};
    healthState = {startingPower, startingPower};
    // Integer halves: a room at x 70 that is 35 wide has its centre at 87.
    location = Pointf(static_cast<float>(roomShape.x + roomShape.w / 2),
                      static_cast<float>(roomShape.y + roomShape.h / 2));

    MakeIcons();
    // Reaches the virtual ForceIncreasePower, which during this constructor runs ShipSystem's
    // version even for a derived system.
    StartingPowerUp();
    // The bars really obtained become the goal, so CheckForRepower does not chase power the
    // reactor refused at the start.
    lastUserPower = powerState.first;

    ClearFloorPrimitives();
    if (name != "clonebay") SetFloorImage("room_" + name);
}

/*------------------------------ Working state ------------------------------*/

bool ShipSystem::Functioning()
{
    // A pilot at the controls is enough even when the system is damaged; the general rule on the
    // next line also wants full health and an active crew level.
    if (iSystemType == SYSTEM_PILOT) return bManned && Powered();
    if (bNeedsManned && !(iActiveManned > 0 && bBoostable && healthState.first == healthState.second)) return false;
    return Powered();
}

bool ShipSystem::NeedsRepairing()
{
    return healthState.first < healthState.second && !bOnFire && !bBreached;
}

int ShipSystem::GetPowerCap()
{
    // A cap above 7 means no cap. The result is not cut to the level: cap 3 on level 2 gives 3,
    // and GetMaxPower takes the smaller value.
    if (iTempPowerCap <= 7) return std::max(iTempPowerCap, 0);
    return std::max(powerState.second, 0);
}

// Works from the number of damaged bars, so it still holds when DowngradeSystem lowers the level
// alone. Level 4 with health 3 of 4 and a loss of 1 leaves 4 + 3 - 4 - 1 = 2.
int ShipSystem::UsableBars()
{
    return powerState.second + healthState.first - healthState.second - iTempPowerLoss;
}

int ShipSystem::GetMaxPower()
{
    return std::min(GetPowerCap(), UsableBars());
}

int ShipSystem::GetLevelBoost()
{
    return bLevelBoostable && iActiveManned > 0 && bBoostable && healthState.first == healthState.second ? 1 : 0;
}

int ShipSystem::GetEffectivePower()
{
    return powerState.first + iBonusPower + iBatteryPower + GetLevelBoost();
}

int ShipSystem::IsMannedBoost()
{
    if (iActiveManned > 0 && bBoostable && healthState.first == healthState.second) return iActiveManned;
    return 0;
}

bool ShipSystem::GetLocked() const
{
    return iLockCount > 0 || iLockCount == -1 || iHackEffect > 1;
}

bool ShipSystem::GetExploded()
{
    const bool exploded = bExploded;
    bExploded = false;
    return exploded;
}

bool ShipSystem::GetIonPulse()
{
    const bool pulse = bTriggerIon;
    bTriggerIon = false;
    return pulse;
}

// True when at least num usable bars stand unpowered, or when none is powered. With 4 usable and 1
// powered, num 3 passes and num 4 fails; with 0 powered, 4 or more also pass.
bool ShipSystem::Ioned(int num)
{
    if (!GetLocked()) return false;
    const int unpowered = GetMaxPower() - powerState.first;
    return unpowered >= num || unpowered >= GetMaxPower();
}

/*---------------------------------- Power ----------------------------------*/

bool ShipSystem::PowerManagerIncrease(int amount)
{
    // Bonus and battery bars take up room too. With a maximum of 4, 2 reactor bars and 1 bonus
    // bar, one more fits and two are refused before the reactor is asked.
    if (GetMaxPower() < amount + powerState.first + iBonusPower + iBatteryPower) return false;
    return PowerManager::GetPowerManager(iShipId)->IncreasePower(powerState, iBatteryPower, amount);
}

bool ShipSystem::PowerManagerDecrease()
{
    return PowerManager::GetPowerManager(iShipId)->DecreasePower(powerState, iBatteryPower, iRequiredPower);
}

bool ShipSystem::ForceIncreasePower(int power)
{
    return PowerManagerIncrease(power);
}

// Not virtual, unlike ForceIncreasePower, so a derived system that overrides that one can still
// reach the shared capacity test from here.
bool ShipSystem::RawIncreasePower(int amount)
{
    return PowerManagerIncrease(amount);
}

bool ShipSystem::RawDecreasePower()
{
    return PowerManagerDecrease();
}

bool ShipSystem::ForceDecreasePower(int powerLoss)
{
    if (bNeedsPower) {
        // A refusal part way returns false but does not give back what earlier steps removed.
        for (int i = 0; i < powerLoss; ++i) {
            if (!PowerManagerDecrease()) return false;
        }
        return true;
    }
    const bool had = powerState.first > 0;
    powerState.first = std::max(powerState.first - powerLoss, 0);
    return had;
}

bool ShipSystem::IncreasePower(int amount, bool userDriven)
{
    if (GetLocked() || !bNeedsPower) return false;
    if (!ForceIncreasePower(amount)) return false;
    // The same sum that CheckForRepower compares with its goal; the crew's level boost is left out
    // of both.
    if (userDriven) lastUserPower = iBonusPower + powerState.first + iBatteryPower;
    return true;
}

bool ShipSystem::DecreasePower(bool userDriven)
{
    if (GetLocked() || !bNeedsPower) return false;
    if (!ForceDecreasePower(1)) return false;
    if (userDriven) lastUserPower = iBonusPower + powerState.first + iBatteryPower;
    return true;
}

void ShipSystem::RemoveBatteryPower()
{
    // The lost battery bar may be replaced at once from the reactor, up to lastUserPower.
    ForceDecreasePower(1);
    CheckForRepower();
}

void ShipSystem::CheckMaxPower()
{
    if (!bNeedsPower) {
        const int target = std::min(GetPowerCap(), UsableBars());
        // Systems without reactor power simply follow their usable bars. While locked they may
        // fall but not rise, so a repair does not undo an ion hit.
        if (!GetLocked()) {
            powerState.first = target;
        } else if (powerState.first > target) {
            powerState.first = target;
        }
        return;
    }
    while (GetEffectivePower() > GetMaxPower()) {
        // Bonus bars count in the effective power but cannot be handed back, so the loop must stop
        // once reactor and battery bars are gone.
        if (iBatteryPower <= 0 && powerState.first <= 0) break;
        if (!PowerManagerDecrease()) break;
    }
}

void ShipSystem::CheckForRepower()
{
    // Weapons and drones re-power one part at a time on their own.
    if (iSystemType == SYSTEM_WEAPONS || iSystemType == SYSTEM_DRONES) return;
    for (;;) {
        const int total = powerState.first + iBonusPower + iBatteryPower;
        if (total >= lastUserPower || GetLocked() || powerState.first >= GetMaxPower()) return;
        if (iSystemType == SYSTEM_SHIELDS) {
            // A shield layer takes two bars: one free bar cannot complete it.
            const int t = total + GetLevelBoost();
            // At 2 bars with a maximum of 3 the step is 2 and only 1 is free, so it stops; at 3
            // bars with a maximum of 4 the step is 1 and the layer is completed.
            const int step = t % 2 != 0 ? 1 : 2;
            if (GetMaxPower() - t < step) return;
        }
        if (!bNeedsPower) {
            lastUserPower = powerState.first;
            return;
        }
        // On refusal the goal drops to the bars now held, so later calls do not keep asking the
        // reactor.
        if (!ForceIncreasePower(1)) {
            lastUserPower = powerState.first;
            return;
        }
    }
}

void ShipSystem::StartingPowerUp()
{
    powerState.first = 0;
    if (!bNeedsPower) {
        powerState.first = healthState.first;
        return;
    }
    int target = iRequiredPower;
    // Ships other than 0 try to fill the whole level. A requirement of 0, as for weapons and
    // drones, stays 0, because those power their parts themselves.
    if (iShipId != 0 && target != 0) {
        target = powerState.second;
        iRequiredPower = target;
    }
    while (powerState.first < target) {
        if (GetLocked() || !bNeedsPower) break;
        if (!ForceIncreasePower(1)) break;
    }
}

void ShipSystem::SetPowerCap(int cap)
{
    iTempPowerCap = cap;
    // Damage of 0 hurts nothing but trims the bonus to the new cap, which has to happen before
    // CheckMaxPower counts the bars.
    AddDamage(0);
    CheckMaxPower();
    CheckForRepower();
}

void ShipSystem::SetPowerLoss(int loss)
{
    iTempPowerLoss = loss;
    AddDamage(0);
    CheckMaxPower();
    CheckForRepower();
}

void ShipSystem::SetDividePower(int divide)
{
    iTempDividePower = divide;
    // The value is a switch, not a divisor: 2 and 3 both halve the level, so level 5 gets a cap of
    // 2. OnLoop renews the cap as the level changes.
    if (divide != 1) iTempPowerCap = powerState.second / 2;
    AddDamage(0);
    CheckMaxPower();
    CheckForRepower();
}

void ShipSystem::ClearStatus()
{
    if (iTempPowerCap > 7 && iTempPowerLoss <= 0 && iTempDividePower <= 1) return;
    iTempPowerCap = 1000;
    iTempPowerLoss = 0;
    iTempDividePower = 1;
    CheckForRepower();
}

void ShipSystem::SetBonusPower(int amount, int permanentBonus)
{
    if (!bNeedsPower) return;
    iBonusPower = std::min({amount, UsableBars(), GetPowerCap()});
    // The part of the bonus above permanentBonus must not raise the goal by itself. With bonus 3,
    // permanent 1 and 2 reactor bars, total - extra is 3, so a goal of 3 or more stays.
    const int extra = std::max(iBonusPower - permanentBonus, 0);
    const int total = iBonusPower + powerState.first + iBatteryPower;
    if (bManned && bBoostable && healthState.first == healthState.second && bLevelBoostable) {
        if (lastUserPower < total + 1 - extra) lastUserPower = total + 1;
    } else if (total - extra > lastUserPower) {
        lastUserPower = total;
    }
    // The bonus may push the total over the maximum, in which case reactor or battery power is
    // given back.
    CheckMaxPower();
}

/*---------------------------- Damage and repair ----------------------------*/

void ShipSystem::AddDamage(int amount)
{
    // A negative amount heals. The inner max keeps the upper bound from falling below 0, which
    // std::clamp requires.
    healthState.first = std::clamp(healthState.first - amount, 0, std::max(healthState.second, 0));
    iBonusPower = std::min({iBonusPower, UsableBars(), GetPowerCap()});
}

bool ShipSystem::DamageOverTime(float amount)
{
    damagedLastFrame = true;
    fDamageOverTime += amount * FrameStep();
    if (fDamageOverTime < 100.0f) return false;
    // Progress past 100 is dropped, not carried over: at 8 a call, the 13th call reaches 104,
    // costs one bar and starts again from 0.
    fDamageOverTime = 0.0f;
    const bool wasDestroyed = CompletelyDestroyed();
    AddDamage(1);
    // Set only by the hit that takes the last bar, so damage to a system already destroyed does
    // not explode it again.
    bExploded = !wasDestroyed && CompletelyDestroyed();
    return true;
}

bool ShipSystem::PartialRepair(float speed, bool autoRepair)
{
    if (healthState.first >= healthState.second) return false;
    repairedLastFrame = true;
    float step = speed * 0.5f * FrameStep();
    // The reductions multiply: speed 12 at a frame step of 1 gives 6, automatic repair 2, and
    // automatic repair under attack 1.
    if (autoRepair) step /= 3.0f;
    if (bUnderAttack) step /= 2.0f;
    fRepairOverTime += step;
    if (fRepairOverTime < 100.0f) return false;
    fRepairOverTime = 0.0f;
    healthState.first = std::min(healthState.first + 1, healthState.second);
    CheckForRepower();
    return true;
}

void ShipSystem::SetDamageOverTime(float value)
{
    fDamageOverTime = value;
    // Without this mark the next OnLoop would reset the value when nobody occupies the room.
    damagedLastFrame = true;
}

void ShipSystem::SetRepairOverTime(float value)
{
    fRepairOverTime = value;
    repairedLastFrame = true;
}

/*---------------------------------- Locks ----------------------------------*/

void ShipSystem::LockSystem(int lock)
{
    if (lock != 0) {
        iLockCount = lock;
        if (lock > 0) lockTimer.Start(-1);
        return;
    }
    if (iLockCount != 0) {
        iLockCount = 0;
        CheckForRepower();
    }
}

void ShipSystem::AddLock(int lock)
{
    // A count of 4 with 3 more added stops at 5. During a hacking pulse the new lock replaces the
    // old one instead.
    if (iLockCount > 0 && iHackEffect <= 1) {
        // The running period goes on; only the count grows.
        iLockCount = std::min(iLockCount + lock, 5);
        return;
    }
    if (iLockCount == 0 || lock != 0) {
        iLockCount = lock;
        if (lock >= 1) lockTimer.Start(-1);
    } else {
        iLockCount = 0;
        CheckForRepower();
    }
}

void ShipSystem::IonDamage(int amount)
{
    if (amount <= 0) return;
    AddLock(amount);
    // The forced form ignores the lock just set; DecreasePower would refuse here.
    ForceDecreasePower(amount);
}

void ShipSystem::UpdateLock()
{
    if (iLockCount <= 0) return;
    lockTimer.Update();
    if (!lockTimer.Done()) return;
    iLockCount--;
    if (iLockCount == 0) CheckForRepower();
}

/*---------------------------- Hacking and crew -----------------------------*/

void ShipSystem::StopHacking()
{
    bUnderAttack = false;
    SetHackingLevel(0);
}

bool ShipSystem::BlockedBoosted(bool countLimit)
{
    // Only a temporary cap counts here (above 7 is none): the cap value
    // without one is the level itself, which a level-boostable system's
    // level + 1 would always exceed.
    const int needed = powerState.second + (bBoostable && bLevelBoostable ? 1 : 0);
    // At level 2 with a cap of 2, sensors need 3 and are blocked, while a system without the level
    // boost needs 2 and is not.
    if (countLimit && iTempPowerCap <= 7 && std::max(iTempPowerCap, 0) < needed) return true;
    return bOccupied || bOnFire || GetLocked() || healthState.first != healthState.second || !Powered() ||
           (iHackEffect > 0 && bUnderAttack) || iTempPowerLoss > 0 || iTempDividePower > 1;
}

/*---------------------------------- Levels ---------------------------------*/

void ShipSystem::UpgradeSystem(int amount)
{
    const bool destroyed = CompletelyDestroyed();
    powerState.second += amount;
    healthState.second += amount;
    // A destroyed system stays at 0, so its new bars arrive broken; otherwise they come healthy,
    // and 1 of 2 becomes 2 of 3.
    if (!destroyed) healthState.first += amount;
}

void ShipSystem::DowngradeSystem()
{
    powerState.second--;
    AddDamage(0);
}

void ShipSystem::CheckDlcEnabled()
{
    if (iSystemType == SYSTEM_SENSORS || iSystemType == SYSTEM_DOORS) {
        bBoostable = true;
        bLevelBoostable = true;
    }
}

void ShipSystem::Restart()
{
    // Limits, level and health are reset before StartingPowerUp, whose capacity test reads them.
    iTempPowerCap = 1000;
    iTempPowerLoss = 0;
    iTempDividePower = 1;
    powerState.second = originalPower;
    healthState = {originalPower, originalPower};
    StartingPowerUp();
    fDamageOverTime = 0.0f;
    fRepairOverTime = 0.0f;
    bOnFire = false;
    bBreached = false;
}

/*--------------------------------- Per frame -------------------------------*/

void ShipSystem::OnLoop()
{
    UpdateLock();
    for (Animation &effect : damagingEffects) effect.Update();
    if (iTempDividePower != 1) iTempPowerCap = powerState.second / 2;
    // Unfinished damage is forgotten after a frame without any, unless intruders are still in the
    // room; repair works likewise with bFriendlies.
    if (!damagedLastFrame && !bOccupied) fDamageOverTime = 0.0f;
    if (!repairedLastFrame && !bFriendlies) fRepairOverTime = 0.0f;
    damagedLastFrame = false;
    repairedLastFrame = false;
    CheckMaxPower();
    // A shrinking bonus leaves a gap below the goal, which the reactor may now fill.
    if (iBonusPower < iLastBonusPower) CheckForRepower();
    iLastBonusPower = iBonusPower;
    healthState.first = std::clamp(healthState.first, 0, std::max(healthState.second, 0));
}

/*---------------------------------- Record ---------------------------------*/

void ShipSystem::SaveState(int file)
{
    // LoadState must read these three values in the same order.
    FileHelper::writeInt(file, iTempPowerCap);
    FileHelper::writeInt(file, iTempPowerLoss);
    FileHelper::writeInt(file, iTempDividePower);
}

void ShipSystem::LoadState(int file)
{
    // Just stores the limits; the next CheckMaxPower brings the bars down to them.
    iTempPowerCap = FileHelper::readInteger(file);
    iTempPowerLoss = FileHelper::readInteger(file);
    iTempDividePower = FileHelper::readInteger(file);
}
