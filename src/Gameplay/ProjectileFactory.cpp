/*
 * Runs a weapon's cycle of aiming, charging and firing. Fire stores the aim points reversed, and
 * Update takes them from the back through MakeShots before it moves the charge, so a level gained
 * in one frame can fire in the next at the earliest. The charge has two parts: cooldown fills
 * towards its goal, and chargeLevel counts the fills, which is what ReadyToFire looks at. Update
 * ends by copying the result into weaponVisual, so the sprite shows the state after firing and
 * charging.
 */
#include "Gameplay/ProjectileFactory.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/Targetable.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"

#include <algorithm>

// The blueprint is read at once and its pointer kept, so it must be non-null and outlive the
// weapon. Type() works in the body because blueprint is already set by then.
ProjectileFactory::ProjectileFactory(const WeaponBlueprint *bp, int ownerId)
    : ShipObject(ownerId), cooldown(0.0f, bp->cooldown), baseCooldown(bp->cooldown), blueprint(bp),
      flight_animation(AnimationControl::Animations.GetAnimation(bp->effects.image)), requiredPower(bp->power),
      name(bp->desc.title.GetText()), numShots(bp->shots),
      weaponVisual(AnimationControl::Animations.GetWeapon(bp->weaponArt)), radius(bp->radius)
{
    switch (Type()) {
    case FACTORY_LASER_BLAST:
        flight_animation.Start(true);
        flight_animation.SetLoop(true, 0.0f);
        weaponVisual.SetFireTime(0.25f);
        break;
    case FACTORY_MISSILES:
        weaponVisual.SetFireTime(0.25f);
        break;
    case FACTORY_BEAMS:
        flight_animation.Start(true);
        break;
    case FACTORY_BOMBS:
        flight_animation.Start(true);
        weaponVisual.SetFireTime(1.0f);
        break;
    case FACTORY_BURST:
        flight_animation.Start(true);
        weaponVisual.SetFireTime(0.25f);
        break;
    default:
        break;
    }
    // Must follow the switch, because it replaces the fire time chosen there; beams keep theirs
    // even with several levels.
    if (IsChargeWeapon() && Type() != FACTORY_BEAMS) {
        weaponVisual.iChargeLevels = bp->chargeLevels;
        weaponVisual.SetFireTime(1.0f);
    }
    weaponVisual.OnInit();
    weaponVisual.playerShip = ownerId == 0;
    SelectChargeGoal();
}

ProjectileFactory::~ProjectileFactory()
{
    ClearProjectiles();
}

int ProjectileFactory::Type() const
{
    return blueprint->type;
}

bool ProjectileFactory::IsChargeWeapon() const
{
    return blueprint->chargeLevels > 1;
}

int ProjectileFactory::ChargeLevels() const
{
    // Data with fewer than one level still charges one: it must never be a
    // divisor of 0 or less.
    return std::max(blueprint->chargeLevels, 1);
}

float ProjectileFactory::ChargedFraction() const
{
    // A goal of nothing (an unknown blueprint, or boosted away) is charged,
    // rather than 0 / 0.
    if (!(cooldown.second > 0.0f)) return 1.0f;
    return cooldown.first / cooldown.second;
}

void ProjectileFactory::Update()
{
    const float t = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    const WeaponBlueprint::BoostPower &boost = blueprint->boostPower;

    if (FireNextShot()) {
        // One point left means this is the volley's last step, so missiles are owed once per
        // volley, not once per shot.
        if (blueprint->missiles > 0 && targets.size() == 1) iSpendMissile = blueprint->missiles;
        const int required = IsChargeWeapon() ? chargeLevel : numShots;
        // A full list marks the first step of a volley, so a three-shot weapon climbs one boost
        // level, not three.
        if (static_cast<int>(targets.size()) == required) {
            shotsFiredAtTarget += 1;
            if (boost.amount > 0.0f) {
                // Damage boost gets one extra level because MakeShots multiplies by boostLevel -
                // 1: with a count of 3 the level runs to 4, and the bonus from 0 to 3 times the
                // amount.
                const int cap = boost.count + (boost.type == BOOST_DAMAGE ? 1 : 0);
                boostLevel = std::min(boostLevel + 1, cap);
            }
        }
        const Pointf p = targets.back();
        targets.pop_back();
        std::vector<Pointf> points;
        Pointf second;
        if (Type() == FACTORY_BEAMS) {
            if (!targets.empty()) {
                second = targets.back();
                targets.pop_back();
            }
            // A beam uses up its charge at once, even if points remain; those wait for the next
            // full charge.
            cooldown.first = 0.0f;
            chargeLevel = 0;
            points.push_back(p);
        } else if (Type() == FACTORY_BURST) {
            points = BurstPoints(p);
        } else {
            points.push_back(p);
        }
        // Tested after BurstPoints, which may itself take points from targets. Until the list is
        // empty the charge stays, so ReadyToFire keeps the volley going.
        if (targets.empty()) {
            fireWhenReady = false;
            cooldown.first = 0.0f;
            chargeLevel = 0;
            if (iShipId == 0) EventSystem::EventManager.AddEvent(9);
        }
        MakeShots(points, second);
        if (autoFiring && targets.empty()) {
            targets = lastTargets;
            // A charge weapon's level decides its next volley: it keeps the
            // point chosen last.
            if (IsChargeWeapon() && targets.size() > 1) targets.resize(1);
        }
    }

    baseCooldown = blueprint->cooldown;
    // With a cooldown of 12, an amount of 2 and level 3 the base becomes 6. The running goal,
    // cooldown.second, follows when SetCooldownModifier is called.
    if (boost.type == BOOST_COOLDOWN && boostLevel > 0) {
        baseCooldown = blueprint->cooldown - static_cast<float>(boostLevel) * boost.amount;
    }

    if (powered) {
        if (iHackLevel >= 2) {
            if (cooldown.first >= cooldown.second && chargeLevel > 0) chargeLevel -= 1;
            cooldown.first = std::max(0.0f, cooldown.first - t);
        } else if (currentShipTarget && currentShipTarget->IsCloaked()) {
            // An unseen target holds the charge where it is.
        } else {
            const bool wasFull = cooldown.first >= cooldown.second;
            const float boostRate = GetAugmentationValue("AUTO_COOLDOWN");
            cooldown.first = std::min(cooldown.first + (1.0f + boostRate) * t, cooldown.second);
            // A level is gained only on the step that reaches the goal; without wasFull a full
            // weapon would gain one every frame. With three levels, the first two restart the bar
            // at 0 and the third leaves it full.
            if (cooldown.first >= cooldown.second && !wasFull) {
                chargeLevel += 1;
                if (chargeLevel < blueprint->chargeLevels) cooldown.first = 0.0f;
            }
        }
    } else {
        if (cooldown.first <= 0.0f) {
            chargeLevel = 0;
            cooldown.first = 0.0f;
            // Boost outlasts a power cut until the charge has drained to 0, so a short cut need
            // not lose it.
            boostLevel = 0;
        } else {
            if (cooldown.first >= cooldown.second && chargeLevel > 0) chargeLevel -= 1;
            cooldown.first = std::max(0.0f, cooldown.first - 6.0f * t);
        }
        fireWhenReady = false;
        targets.clear();
        lastTargets.clear();
        ClearProjectiles();
    }

    weaponVisual.SetChargedLevel(ChargedFraction());
    weaponVisual.Update();
    weaponVisual.SetPowered(powered);
    if (!queuedProjectiles.empty()) weaponVisual.StartFire();
    if (IsChargeWeapon()) {
        weaponVisual.SetBoostLevel(chargeLevel - 1);
    } else if (boost.count > 0) {
        weaponVisual.SetBoostLevel(boostLevel - 1);
    }
}

void ProjectileFactory::Fire(std::vector<Pointf> points, int target)
{
    // A partly spent list is a volley under way: with two of three points left the new order is
    // ignored, while an untouched list of three is replaced.
    if (!targets.empty() && static_cast<int>(targets.size()) < NumTargetsRequired()) return;
    fireWhenReady = true;
    // Update pops from the back, so reversing makes the first point given the first one fired.
    std::reverse(points.begin(), points.end());
    targets = points;
    lastTargets = points;
    targetId = target;
    currentFiringAngle = iShipId != 0 ? 270.0f : 0.0f;
    currentEntryAngle = static_cast<float>(Globals::RNG.Get() % 360);
}

int ProjectileFactory::NumTargetsRequired() const
{
    if (IsChargeWeapon()) return std::max(chargeLevel, 1);
    return numShots;
}

void ProjectileFactory::ClearAiming()
{
    if (!targets.empty() && static_cast<int>(targets.size()) < NumTargetsRequired()) return;
    targets.clear();
    lastTargets.clear();
    fireWhenReady = false;
}

void ProjectileFactory::SetAutoFire(bool on)
{
    // Points already aimed still get their volley after auto-fire goes off; without this flag
    // FireNextShot would hold them back.
    if (!on && autoFiring && !targets.empty()) fireWhenReady = true;
    autoFiring = on;
}

void ProjectileFactory::SetHacked(int level)
{
    iHackLevel = level;
    weaponVisual.SetHacked(level);
}

void ProjectileFactory::SetCurrentShip(Targetable *target)
{
    if (target && target != currentShipTarget) {
        shotsFiredAtTarget = 0;
        boostLevel = 0;
    } else if (!target) {
        boostLevel = 0;
    }
    currentShipTarget = target;
}

void ProjectileFactory::SetCooldownModifier(float m)
{
    // The fraction must be taken before the goal changes: 5 of 10 with a new goal of 6 becomes 3
    // of 6.
    const float f = ChargedFraction();
    cooldownModifier = m;
    cooldown.second = baseCooldown * m;
    cooldown.first = cooldown.second * f;
}

void ProjectileFactory::ForceCoolup()
{
    if (!powered) return;
    cooldown.first = cooldown.second;
    // Set by hand because Update grants a level only when the bar crosses its goal, and here the
    // bar is already full.
    chargeLevel = 1;
    if (IsChargeWeapon()) {
        // One level held; the next one starts charging.
        weaponVisual.SetBoostLevel(0);
        cooldown.first = 0.0f;
    }
    // The sprite shows the charge at once: a jump or an event charges the
    // weapons while the game stands, before the weapon's next frame.
    weaponVisual.SetChargedLevel(ChargedFraction());
}

bool ProjectileFactory::ReadyToFire() const
{
    return chargeLevel > 0 && powered && iAmmo >= blueprint->missiles;
}

bool ProjectileFactory::FireNextShot() const
{
    return ReadyToFire() && (fireWhenReady || autoFiring) && !targets.empty();
}

void ProjectileFactory::ClearProjectiles()
{
    for (Projectile *shot : queuedProjectiles) delete shot;
    queuedProjectiles.clear();
}

int ProjectileFactory::GetBoostLevel() const
{
    // Hides the extra damage level: with a count of 3, internal levels 1 to 4 are reported as 1,
    // 2, 3, 3.
    const WeaponBlueprint::BoostPower &boost = blueprint->boostPower;
    if (boost.type == BOOST_DAMAGE) return std::min(boostLevel, boost.count);
    return boostLevel;
}

void ProjectileFactory::SelectChargeGoal()
{
    // Gives 1 to ChargeLevels() inclusive. It takes a draw from the shared generator even for a
    // single-level weapon.
    goalChargeLevel = Globals::RNG.Get() % ChargeLevels() + 1;
}

bool ProjectileFactory::IsChargedGoal() const
{
    if (blueprint->chargeLevels <= 0) return true;
    return chargeLevel >= goalChargeLevel;
}

// Aim points and queued shots are left alone here; an Update with the power still off drops them.
void ProjectileFactory::Restart()
{
    cooldown.first = 0.0f;
    subCooldown.first = 0.0f;
    chargeLevel = 0;
    fireWhenReady = false;
    autoFiring = false;
    powered = false;
}

void ProjectileFactory::SetMount(WeaponMount m)
{
    mount = m;
    weaponVisual.SetMount(m);
}

void ProjectileFactory::OnRender(float alpha, bool forceVisual)
{
    // Only the sprite is changed, not the weapon's own charge or power, and the next Update writes
    // the real values back.
    if (forceVisual) {
        weaponVisual.SetChargedLevel(1.0f);
        weaponVisual.SetPowered(true);
    }
    weaponVisual.OnRender(alpha);
}

void ProjectileFactory::RenderChargeBar(float alpha)
{
    weaponVisual.RenderChargeBar(alpha);
}
