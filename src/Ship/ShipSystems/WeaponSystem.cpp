/*
 * Keeps the ship's weapons in slot order and switches each on or off whole, paying with bonus,
 * battery and reactor bars. TakePowerFor followed by SetPowered(true) pays for a weapon, and
 * UnpowerWeapon gives its bars back. Once a frame OnLoop deals out the bonus bars, updates each
 * weapon, settles missiles and sheds weapons the system cannot hold. A weapon's iBonusPower
 * decides how many bars it owes, so it must change in step with the bars held.
 */
#include "Ship/ShipSystems/WeaponSystem.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"

#include <algorithm>
#include <utility>

namespace {

// Bars still owed after the bonus share: required 3 with 1 bonus bar gives 2. At 0 a weapon
// switches on and off without moving a bar.
int NeedOf(const ProjectileFactory *weapon)
{
    return weapon->requiredPower - weapon->iBonusPower;
}

bool SpendsMissiles(const ProjectileFactory *weapon)
{
    return weapon->blueprint && weapon->blueprint->missiles != 0;
}

}  // namespace

// A negative slotCount would become a huge vector size, so the lists clamp it to 0; slot_count
// keeps it raw, and every append is then refused.
WeaponSystem::WeaponSystem(int roomId, int shipId, int startingPower, int slotCount)
    : ShipSystem(SYSTEM_WEAPONS, roomId, shipId, startingPower), userPowered(std::max(slotCount, 0), false),
      slot_count(slotCount), repowerList(std::max(slotCount, 0), false)
{
}

WeaponSystem::~WeaponSystem()
{
    // Weapons built from a blueprint stay on this list even when replaced or removed, so whoever
    // receives one must not delete it.
    for (ProjectileFactory *weapon : weaponsTrashList) delete weapon;
}

/*--------------------------------- Slots ---------------------------------*/

int WeaponSystem::SlotOf(const ProjectileFactory *weapon) const
{
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (weapons[i] == weapon) return static_cast<int>(i);
    }
    return -1;
}

// An occupied slot is replaced and any other number appends. Null means either appended or
// refused, and only `refused` tells them apart.
ProjectileFactory *WeaponSystem::PlaceWeapon(ProjectileFactory *weapon, int slot, bool &refused)
{
    refused = false;
    if (slot >= 0 && slot < static_cast<int>(weapons.size())) {
        ProjectileFactory *old = weapons[slot];
        if (old->powered) UnpowerWeapon(old);
        RemoveEquipment(old->blueprint->name, false);
        weapons[slot] = weapon;
        return old;
    }
    if (static_cast<int>(weapons.size()) >= slot_count) {
        refused = true;
        return nullptr;
    }
    weapons.push_back(weapon);
    return nullptr;
}

int WeaponSystem::AddWeapon(const WeaponBlueprint *bp, int slot)
{
    if (!bp) return 0;
    const bool replacing = slot >= 0 && slot < static_cast<int>(weapons.size());
    // A full system refuses before anything is built or counted.
    if (!replacing && static_cast<int>(weapons.size()) >= slot_count) return 0;
    auto *weapon = new ProjectileFactory(bp, iShipId);
    weaponsTrashList.push_back(weapon);
    bool refused = false;
    ProjectileFactory *old = PlaceWeapon(weapon, slot, refused);
    AddEquipment(bp->name);
    return old ? old->blueprint->desc.cost : 0;
}

ProjectileFactory *WeaponSystem::AddWeapon(ProjectileFactory *weapon, int slot)
{
    if (!weapon) return nullptr;
    bool refused = false;
    ProjectileFactory *old = PlaceWeapon(weapon, slot, refused);
    if (refused) return weapon;
    // Counted only once it is really held: events read the count.
    AddEquipment(weapon->blueprint->name);
    return old;
}

ProjectileFactory *WeaponSystem::RemoveWeapon(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(weapons.size())) return nullptr;
    ProjectileFactory *weapon = weapons[slot];
    if (weapon->powered) UnpowerWeapon(weapon);
    RemoveEquipment(weapon->blueprint->name, false);
    // Later weapons move up: erasing slot 1 of 4 turns slots 2 and 3 into 1 and 2.
    weapons.erase(weapons.begin() + slot);
    return weapon;
}

ProjectileFactory *WeaponSystem::GetWeapon(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[slot];
}

int WeaponSystem::GetWeaponValue(int slot)
{
    ProjectileFactory *weapon = GetWeapon(slot);
    return weapon ? weapon->blueprint->desc.cost : 0;
}

void WeaponSystem::SwapWeapons(int a, int b)
{
    if (!GetWeapon(a) || !GetWeapon(b)) return;
    std::swap(weapons[a], weapons[b]);
}

/*--------------------------------- Power ---------------------------------*/

bool WeaponSystem::UnpowerWeapon(ProjectileFactory *weapon)
{
    // iBonusPower must still match the bars held here, or the wrong number is removed. On failure
    // part way, bars already removed stay removed.
    const int need = NeedOf(weapon);
    for (int i = 0; i < need; ++i) {
        if (!RawDecreasePower()) return false;
    }
    weapon->SetPowered(false);
    return true;
}

// Missile store and capacity are checked before anything is spent, and battery bars go before
// reactor bars. With need 3 and 2 battery bars free, the battery drops to 0 and 1 bar is asked of
// the reactor; if that fails, the 2 are put back.
bool WeaponSystem::TakePowerFor(ProjectileFactory *weapon)
{
    if (SpendsMissiles(weapon) && missile_count < 1 && !weapon->QueuedShots()) return false;
    const int need = NeedOf(weapon);
    if (GetMaxPower() - powerState.first < need) return false;
    if (iStartingBatteryPower >= need) {
        iStartingBatteryPower -= need;
        return true;
    }
    const int battery = iStartingBatteryPower;
    iStartingBatteryPower = 0;
    if (!RawIncreasePower(need - battery)) {
        // The battery bars stay unassigned for the next weapon.
        iStartingBatteryPower = battery;
        return false;
    }
    return true;
}

// `force` overrides only the lock; missiles and bars are still checked.
bool WeaponSystem::PowerWeapon(ProjectileFactory *weapon, bool userDriven, bool force)
{
    if (!weapon) return false;
    if (GetLocked() && !force) return false;
    // Must come before TakePowerFor, which would charge the bars twice.
    if (weapon->powered) return true;
    if (!TakePowerFor(weapon)) return false;
    weapon->SetPowered(true);
    const int slot = SlotOf(weapon);
    if (userDriven && slot >= 0 && slot < static_cast<int>(userPowered.size())) userPowered[slot] = true;
    return true;
}

bool WeaponSystem::DePowerWeapon(ProjectileFactory *weapon, bool userDriven)
{
    if (!weapon || !weapon->powered) return false;
    const int slot = SlotOf(weapon);
    if (userDriven && slot >= 0 && slot < static_cast<int>(userPowered.size())) userPowered[slot] = false;
    return UnpowerWeapon(weapon);
}

// The amount is ignored: each call powers at most one weapon, the first in slot order that can be
// paid for, passing over those that cannot.
bool WeaponSystem::ForceIncreasePower(int)
{
    if (GetLocked()) return false;
    for (ProjectileFactory *weapon : weapons) {
        if (weapon->powered) continue;
        if (!TakePowerFor(weapon)) continue;
        weapon->SetPowered(true);
        return true;
    }
    return false;
}

// Whole weapons go, so more may be lost than asked: a loss of 1 against a last weapon needing 3
// leaves powerLoss at -2. False means the weapons ran out first, though some may be off by then.
bool WeaponSystem::ForceDecreasePower(int powerLoss)
{
    for (int i = static_cast<int>(weapons.size()) - 1; i >= 0; --i) {
        ProjectileFactory *weapon = weapons[i];
        if (!weapon->powered) continue;
        const int held = powerState.first + iBatteryPower;
        // Only a weapon switched off or a bar given back counts: a weapon
        // left powered with no bar under it has nothing to give, and
        // counting it would have a caller shutting the system down ask
        // forever.
        if (!UnpowerWeapon(weapon) && powerState.first + iBatteryPower == held) continue;
        powerLoss -= NeedOf(weapon);
        if (powerLoss <= 0) return true;
    }
    return false;
}

void WeaponSystem::FitPower(bool countBattery)
{
    for (int i = static_cast<int>(weapons.size()) - 1; i >= 0; --i) {
        // Recounted at every step, since each weapon switched off lowers it.
        const int held = iBonusPower + powerState.first + (countBattery ? iBatteryPower : 0);
        if (GetMaxPower() >= held) return;
        if (weapons[i]->powered) UnpowerWeapon(weapons[i]);
    }
}

void WeaponSystem::AddDamage(int amount)
{
    healthState.first = std::max(healthState.first - amount, 0);
    // Trimmed first because FitPower counts the bonus as held: left above the maximum, it would
    // switch every weapon off.
    iBonusPower = std::min(iBonusPower, GetMaxPower());
    FitPower(true);
}

void WeaponSystem::CheckMaxPower()
{
    iBonusPower = std::min(iBonusPower, GetMaxPower());
    FitPower(true);
    ShipSystem::CheckMaxPower();
}

// iBatteryPower is the total counted as held, iStartingBatteryPower the part not yet drawn by a
// weapon, so a new grant sets both.
void WeaponSystem::ForceBatteryPower(int power)
{
    iStartingBatteryPower = power;
    iBatteryPower = power;
}

void WeaponSystem::RemoveBatteryPower()
{
    std::vector<bool> wasPowered;
    for (ProjectileFactory *weapon : weapons) wasPowered.push_back(weapon->powered);
    int freed = 0;
    // A weapon run wholly on bonus bars frees 0, so the search goes on until at least one bar is
    // freed.
    for (int i = static_cast<int>(weapons.size()) - 1; i >= 0 && freed < 1; --i) {
        if (!weapons[i]->powered) continue;
        freed += NeedOf(weapons[i]);
        UnpowerWeapon(weapons[i]);
    }
    // What reactor power is left goes back to the rear weapons first.
    for (int i = static_cast<int>(weapons.size()) - 1; i >= 0; --i) {
        if (wasPowered[i] && !weapons[i]->powered) PowerWeapon(weapons[i], false, false);
    }
}

void WeaponSystem::SetBonusPower(int amount, int)
{
    iBonusPower = std::min(amount, GetMaxPower());
    UpdateBonusPower();
}

void WeaponSystem::UpdateBonusPower()
{
    // With 3 bonus bars and weapons requiring 2 and 3, the first gets 2 and the second 1, which
    // leaves the second 2 bars to pay.
    int bonus = iBonusPower;
    for (size_t i = 0; i < weapons.size(); ++i) {
        ProjectileFactory *weapon = weapons[i];
        const int p = std::min(weapon->requiredPower, bonus);
        bonus -= p;
        if (weapon->powered) {
            if (p > weapon->iBonusPower) {
                // Bonus bars take the place of reactor bars.
                const int extra = p - weapon->iBonusPower;
                weapon->iBonusPower = p;
                for (int k = 0; k < extra; ++k) RawDecreasePower();
            } else if (p < weapon->iBonusPower) {
                // Unpowered while the old, larger share still stands, so that the right number of
                // bars is removed; OnLoop then tries to power it at its higher need.
                UnpowerWeapon(weapon);
                weapon->iBonusPower = p;
                if (i < repowerList.size()) repowerList[i] = true;
            }
            continue;
        }
        FitPower(false);
        weapon->iBonusPower = p;
        // A fully covered weapon costs no bars, so it may start even while the system is locked.
        if (p == weapon->requiredPower) PowerWeapon(weapon, false, true);
    }
}

/*-------------------------------- Weapons --------------------------------*/

void WeaponSystem::ModifyMissileCount(int change)
{
    missile_count = std::max(missile_count + change, 0);
}

float WeaponSystem::GetCooldownModifier()
{
    return getSkillBonus(SKILL_WEAPONS, IsMannedBoost());
}

float WeaponSystem::GetMaxCooldown()
{
    float longest = -100.0f;
    for (ProjectileFactory *weapon : weapons) longest = std::max(longest, weapon->cooldown.second);
    return longest;
}

void WeaponSystem::ChargeAll()
{
    for (ProjectileFactory *weapon : weapons) weapon->ForceCoolup();
}

Projectile *WeaponSystem::GetPreparedProjectile()
{
    if (!Functioning()) return nullptr;
    for (ProjectileFactory *weapon : weapons) {
        if (Projectile *shot = weapon->GetProjectile()) return shot;
    }
    return nullptr;
}

/*------------------------------- Lifecycle -------------------------------*/

void WeaponSystem::Jump()
{
    const bool preignite = HasAugmentation("WEAPON_PREIGNITE") != 0;
    for (ProjectileFactory *weapon : weapons) {
        if (preignite) {
            weapon->ForceCoolup();
        } else {
            weapon->cooldown.first = 0.0f;
            weapon->chargeLevel = 0;
        }
        weapon->shotsFiredAtTarget = 0;
        weapon->ClearAiming();
        weapon->ClearProjectiles();
    }
}

void WeaponSystem::Restart()
{
    ShipSystem::Restart();
    // Weapons built here stay on weaponsTrashList until the destructor.
    weapons.clear();
}

void WeaponSystem::ShipDestroyed()
{
    // UnpowerWeapon is bypassed, so no bars are given back.
    for (ProjectileFactory *weapon : weapons) weapon->SetPowered(false);
}

void WeaponSystem::OnLoop()
{
    ShipSystem::OnLoop();
    for (ProjectileFactory *weapon : weapons) weapon->cloakingSystem = cloakingSystem;
    missile_count = std::max(missile_count, 0);
    UpdateBonusPower();

    for (size_t i = 0; i < weapons.size(); ++i) {
        ProjectileFactory *weapon = weapons[i];
        weapon->SetHacked(bUnderAttack ? iHackEffect : 0);
        // Set inside the loop, so a later weapon sees the store after earlier ones have spent from
        // it.
        weapon->iAmmo = missile_count;
        if (i < repowerList.size()) {
            if (repowerList[i] && !weapon->powered && !GetLocked()) PowerWeapon(weapon, false, false);
            // Cleared even if powering failed: a mark is good for one try.
            repowerList[i] = false;
        }
        weapon->SetCooldownModifier(getSkillBonus(SKILL_WEAPONS, IsMannedBoost()));
        weapon->Update();
        if (weapon->powered && SpendsMissiles(weapon) && missile_count == 0 && !weapon->QueuedShots()) {
            UnpowerWeapon(weapon);
        }
        const int spent = weapon->SpendMissiles();
        if (spent > 0 && iShipId == 0) AchievementTracker::Tracker.SetFlag("used_missile");
        missile_count -= spent;
    }

    FitPower(false);
}
