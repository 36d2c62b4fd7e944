// Shot making, release, missile spending and the weapon's saved record.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/BeamWeapon.h"
#include "Gameplay/BombProjectile.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

void PlayLaunchSound(const WeaponBlueprint *bp)
{
    SoundControl::Sounds.PlaySoundMix(EffectsBlueprint::RandomSoundChoice(bp->effects.launchSounds), -1.0f,
                                      false);
}

// Whole points of a list that the rest of the file can still hold (two ints
// each, or one int per shot kind).
bool CountFits(int fd, int count, int bytesEach)
{
    // Dividing the bytes left, rather than multiplying count, keeps a huge count from overflowing.
    // With 20 bytes left and 8 per point, 2 is accepted and 3 is refused.
    const int left = FileHelper::fileLength(fd) - FileHelper::getPosition(fd);
    return count >= 0 && count <= left / bytesEach;
}

// Fractions are cut towards zero, so 200.7 is saved as 200. The order is kept, with the next point
// to fire last.
void SavePoints(int fd, const std::vector<Pointf> &points)
{
    FileHelper::writeInt(fd, static_cast<int>(points.size()));
    for (const Pointf &p : points) {
        FileHelper::writeInt(fd, static_cast<int>(p.x));
        FileHelper::writeInt(fd, static_cast<int>(p.y));
    }
}

bool LoadPoints(int fd, std::vector<Pointf> &points)
{
    const int count = FileHelper::readInteger(fd);
    // Checked before the old list is cleared, so a refused count leaves points as it was and the
    // loop never runs on it.
    if (!CountFits(fd, count, 8)) {
        FileHelper::noteDamage("Damaged file: weapon holds " + std::to_string(count) + " aim points\n");
        return false;
    }
    points.clear();
    for (int i = 0; i < count; ++i) {
        // Read into locals because the evaluation order of function arguments is unspecified, and
        // x and y could otherwise swap.
        const int x = FileHelper::readInteger(fd);
        const int y = FileHelper::readInteger(fd);
        points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return true;
}

}  // namespace

int ProjectileFactory::StringToWeapon(const std::string &type)
{
    // The position in this list is the returned FACTORY_* value, so the order must match those
    // constants and the length must be FACTORY_TOTAL. The comparison is exact, including case.
    static const char *const names[] = {"LASER", "MISSILES", "BEAM", "BOMB", "BURST"};
    for (int i = 0; i < FACTORY_TOTAL; ++i) {
        if (type == names[i]) return i;
    }
    return -1;
}

// Returns exactly one point per mini projectile, which MakeShots relies on when it uses the same
// index for both lists.
std::vector<Pointf> ProjectileFactory::BurstPoints(Pointf centre)
{
    std::vector<Pointf> points;
    // Turns a draw into a fraction, so it has to follow whichever generator is in use.
    const double scale = Globals::RNG.GetUseSysRand() ? 32767.0 : 2147483648.0;
    for (size_t i = 0; i < blueprint->miniProjectiles.size(); ++i) {
        const double angle = static_cast<double>(Globals::RNG.Get() % 360) * kPi / 180.0;
        const double u = static_cast<double>(Globals::RNG.Get()) / scale;
        // The square root spreads points evenly over the disc's area. A fraction of 0.25 gives
        // half the radius, and that inner circle is a quarter of the area; without the root, shots
        // would crowd the centre.
        const double r = std::sqrt(u) * static_cast<double>(blueprint->radius);
        points.emplace_back(centre.x + static_cast<float>(std::cos(angle) * r),
                            centre.y + static_cast<float>(std::sin(angle) * r));
        // Artillery spreads its burst over every point it was given.
        if (isArtillery && !targets.empty()) {
            // The new centre serves the next shot. With five shots and three further points, the
            // first goes to the original centre, the next three to one point each, and the fifth
            // stays on the last. Points taken here are gone from the volley, so Update fires no
            // separate step for them.
            centre = targets.back();
            targets.pop_back();
        }
    }
    return points;
}

// Builds one shot per point and appends it to the queue. Update has already removed the current
// points from targets, so its size here is what remains of the volley.
void ProjectileFactory::MakeShots(const std::vector<Pointf> &points, Pointf second)
{
    const Point fire = weaponVisual.GetFireLocation();
    Pointf start(fire);
    if (Type() == FACTORY_MISSILES) {
        // Missiles leave ahead of the launcher.
        if (currentFiringAngle == 0.0f) {
            start.x += 16.0f;
        } else if (currentFiringAngle == 270.0f) {
            start.y -= 16.0f;
        }
    }
    start += Pointf(localPosition);

    const WeaponBlueprint::BoostPower &boost = blueprint->boostPower;
    for (size_t i = 0; i < points.size(); ++i) {
        if (IsChargeWeapon()) {
            // Each remaining level fires from further along the barrel.
            const float d = static_cast<float>(targets.size()) * static_cast<float>(weaponVisual.iChargeOffset);
            const float step = weaponVisual.bMirrored ? d : -d;
            if (weaponVisual.bRotation) {
                start.y += step;
            } else {
                start.x += step;
            }
        }

        Projectile *shot = nullptr;
        switch (Type()) {
        case FACTORY_LASER_BLAST:
        case FACTORY_BURST: {
            LaserBlast *laser = new LaserBlast(start, iShipId, targetId, points[i]);
            // The heading has to be in place before OnInit, which takes -1 as a request for a
            // random one.
            laser->heading = currentFiringAngle;
            laser->OnInit();
            shot = laser;
            break;
        }
        case FACTORY_MISSILES:
            shot = new Missile(start, iShipId, targetId, points[i], currentFiringAngle);
            break;
        case FACTORY_BOMBS: {
            BombProjectile *bomb = new BombProjectile(start, iShipId, targetId, points[i]);
            bomb->superShieldBypass = HasEquipment("ZOLTAN_BYPASS") != 0;
            shot = bomb;
            break;
        }
        case FACTORY_BEAMS: {
            // A beam is built around its target ship, so with none set no shot is queued.
            if (!currentShipTarget) continue;
            BeamWeapon *beam = new BeamWeapon(start, iShipId, targetId, points[i], second, blueprint->length,
                                              currentShipTarget, currentFiringAngle);
            beam->SetWeaponAnimation(&weaponVisual);
            // The id is saved with the weapon, so that ReconnectProjectile can recognise this beam
            // after a load.
            lastProjectileId = beam->GetSelfId();
            shot = beam;
            break;
        }
        default:
            zarvel_log("Invalid factory type\n");
            continue;
        }

        shot->entryAngle = currentEntryAngle;
        // Fills the shot from the blueprint, so the changes to damage and look below must come
        // after it.
        shot->Initialize(blueprint);

        if (boost.type == BOOST_DAMAGE && boostLevel > 0) {
            // Level 1 adds nothing, and fractions are dropped: level 4 with an amount of 0.5 gives
            // 1.5, hence 1.
            const int bonus = static_cast<int>(static_cast<float>(boostLevel - 1) * boost.amount);
            Damage &d = shot->damage;
            // Only the first kind of damage above 0 gets the bonus, in this order, so a shot with
            // hull and ion damage gains hull damage alone.
            for (int *amount : {&d.iDamage, &d.iIonDamage, &d.iPersDamage, &d.iSystemDamage}) {
                if (*amount > 0) {
                    *amount += bonus;
                    break;
                }
            }
        }

        if (Type() == FACTORY_BURST) {
            const WeaponBlueprint::MiniProjectile &mini = blueprint->miniProjectiles[i];
            Animation look = AnimationControl::Animations.GetAnimation(mini.image);
            // An image without frames keeps frame 0: there is nothing to draw from.
            if (look.info.numFrames > 0) look.SetCurrentFrame(Globals::RNG.Get() % look.info.numFrames);
            look.tracker.Stop(true);
            shot->flight_animation = look;
            if (mini.fake) {
                // A decoy: it carries nothing.
                shot->SetDamage(Damage());
                shot->death_animation.SetScale(0.25f);
            } else {
                shot->bBroadcastTarget = iShipId == 0;
            }
        } else {
            shot->flight_animation = flight_animation;
        }

        // Bombs sound when they are made; the other types sound in GetProjectile, when they are
        // released.
        if (Type() == FACTORY_BOMBS) PlayLaunchSound(blueprint);
        queuedProjectiles.push_back(shot);
    }
}

Projectile *ProjectileFactory::GetProjectile()
{
    // Asked before the queue is checked, so the sprite is polled on every call, even with nothing
    // to release.
    const bool fireFrame = weaponVisual.FireShot();
    if (queuedProjectiles.empty()) return nullptr;
    const int n = static_cast<int>(queuedProjectiles.size());
    // The rest of a burst leaves together, silently.
    const bool burstTail =
        Type() == FACTORY_BURST && n < static_cast<int>(blueprint->miniProjectiles.size());
    if (fireFrame) {
        if (Type() != FACTORY_BOMBS && !burstTail) PlayLaunchSound(blueprint);
    } else if (!burstTail) {
        return nullptr;
    }
    // With three shots required and all three queued, the cloak is told at the first release and
    // not again at 2 or 1.
    if (n == NumTargetsRequired() && cloakingSystem) cloakingSystem->FiredWeapon();
    Projectile *shot = queuedProjectiles.back();
    // Removed without deleting, since the caller now owns the shot and ClearProjectiles must not
    // reach it.
    queuedProjectiles.pop_back();
    bFiredOnce = true;
    if (iShipId == 0) AchievementTracker::Tracker.SetFlag("fired_shot");
    return shot;
}

int ProjectileFactory::SpendMissiles()
{
    int spent = iSpendMissile;
    // The generator is drawn from only when missiles are owed and the equipment is present; an
    // even draw makes the volley free.
    if (iSpendMissile > 0 && HasEquipment("EXPLOSIVE_REPLICATOR") != 0) {
        if (Globals::RNG.Get() % 2 == 0) {
            EventSystem::EventManager.AddEvent(12);
            spent = 0;
        }
    }
    // Cleared even when the cost was waived, so a second call cannot charge for the same volley.
    iSpendMissile = 0;
    return spent;
}

void ProjectileFactory::ReconnectProjectile(Projectile *shot)
{
    if (shot->GetSelfId() == lastProjectileId) shot->SetWeaponAnimation(&weaponVisual);
}

// The order of the writes is the file format, and LoadState must read in the same order. Power,
// hack level and missiles owed are not in the record.
void ProjectileFactory::SaveState(int fd) const
{
    FileHelper::writeFloat(fd, cooldown.first);
    FileHelper::writeFloat(fd, cooldown.second);
    FileHelper::writeFloat(fd, subCooldown.first);
    FileHelper::writeFloat(fd, subCooldown.second);
    FileHelper::writeInt(fd, boostLevel);
    FileHelper::writeInt(fd, chargeLevel);
    SavePoints(fd, targets);
    SavePoints(fd, lastTargets);
    FileHelper::writeInt(fd, autoFiring ? 1 : 0);
    FileHelper::writeInt(fd, fireWhenReady ? 1 : 0);
    FileHelper::writeInt(fd, targetId);
    weaponVisual.SaveState(fd);
    FileHelper::writeInt(fd, lastProjectileId);
    FileHelper::writeInt(fd, static_cast<int>(queuedProjectiles.size()));
    for (Projectile *shot : queuedProjectiles) SaveProjectile(shot, fd);
}

// Fields are overwritten as they are read, so after false the weapon may be half loaded.
bool ProjectileFactory::LoadState(int fd)
{
    cooldown.first = FileHelper::readFloat(fd);
    cooldown.second = FileHelper::readFloat(fd);
    subCooldown.first = FileHelper::readFloat(fd);
    subCooldown.second = FileHelper::readFloat(fd);
    boostLevel = FileHelper::readInteger(fd);
    chargeLevel = FileHelper::readInteger(fd);
    // Play climbs the boost one shot at a time to its cap, and the charge
    // one level at a time to the weapon's levels (one for a weapon without).
    const WeaponBlueprint::BoostPower &boost = blueprint->boostPower;
    const int boostCap = std::max(0, boost.count + (boost.type == BOOST_DAMAGE ? 1 : 0));
    const int chargeCap = std::max(blueprint->chargeLevels, 1);
    // On a file already marked damaged these values mean nothing, so no second complaint is added;
    // the final return still reports failure.
    if (!FileHelper::fileDamaged() &&
        (boostLevel < 0 || boostLevel > boostCap || chargeLevel < 0 || chargeLevel > chargeCap)) {
        FileHelper::noteDamage("Damaged file: weapon " + blueprint->name + " at boost " + std::to_string(boostLevel) +
                               " and charge " + std::to_string(chargeLevel) + "\n");
        return false;
    }
    if (!LoadPoints(fd, targets) || !LoadPoints(fd, lastTargets)) return false;
    autoFiring = FileHelper::readInteger(fd) != 0;
    fireWhenReady = FileHelper::readInteger(fd) != 0;
    targetId = FileHelper::readInteger(fd);
    weaponVisual.LoadState(fd);
    // Play sets the sprite's boost to the weapon's charge or boost less one.
    const int spriteCap = std::max(chargeCap, boostCap) - 1;
    if (!FileHelper::fileDamaged() && (weaponVisual.boostLevel < -1 || weaponVisual.boostLevel > spriteCap)) {
        FileHelper::noteDamage("Damaged file: weapon " + blueprint->name + " sprite at boost " +
                               std::to_string(weaponVisual.boostLevel) + "\n");
        return false;
    }
    lastProjectileId = FileHelper::readInteger(fd);
    const int count = FileHelper::readInteger(fd);
    // Each shot takes at least the four bytes of its kind, which bounds the count before the old
    // queue is deleted.
    if (!CountFits(fd, count, 4)) {
        FileHelper::noteDamage("Damaged file: weapon holds " + std::to_string(count) + " queued shots\n");
        return false;
    }
    ClearProjectiles();
    for (int i = 0; i < count; ++i) {
        // The kind is read here rather than through LoadProjectile, whose null would not tell an
        // empty entry from an unknown kind.
        const int kind = FileHelper::readInteger(fd);
        if (kind == Projectile::KIND_PROJECTILE) continue;
        Projectile *shot = LoadShotOfKind(kind, fd);
        if (!shot) return false;
        shot->SetWeaponAnimation(&weaponVisual);
        if (currentShipTarget) shot->SetMovingTarget(currentShipTarget);
        // Queued before the damage check, so that a shot from a broken record is still owned and
        // later deleted.
        queuedProjectiles.push_back(shot);
        if (FileHelper::fileDamaged()) return false;
    }
    return !FileHelper::fileDamaged();
}

void ProjectileFactory::SaveProjectile(Projectile *shot, int fd)
{
    const int kind = shot->GetType();
    FileHelper::writeInt(fd, kind);
    // Kind 0 is written as a bare number, and both loaders likewise read no record for it.
    if (kind != Projectile::KIND_PROJECTILE) shot->SaveProjectile(fd);
}

Projectile *ProjectileFactory::LoadProjectile(int fd)
{
    return LoadShotOfKind(FileHelper::readInteger(fd), fd);
}

Projectile *ProjectileFactory::LoadShotOfKind(int kind, int fd)
{
    Projectile *shot = nullptr;
    switch (kind) {
    case Projectile::KIND_LASER: {
        LaserBlast *laser = new LaserBlast(Pointf(Point()), 0, 1, Pointf());
        laser->heading = -1.0f;
        laser->OnInit();
        shot = laser;
        break;
    }
    case Projectile::KIND_ASTEROID:
        shot = new Asteroid(Pointf(), 1);
        break;
    case Projectile::KIND_MISSILE:
        shot = new Missile(Pointf(), 0, 1, Pointf(), 0.0f);
        break;
    case Projectile::KIND_BOMB:
        shot = new BombProjectile(Pointf(), 0, 1, Pointf());
        break;
    case Projectile::KIND_BEAM:
        // Built without a target ship; LoadState supplies one afterwards through SetMovingTarget
        // if the weapon has it.
        shot = new BeamWeapon(Pointf(), 0, 1, Pointf(), Pointf(), 10, nullptr, 0.0f);
        break;
    case Projectile::KIND_PDS:
        shot = new PDSFire(Point(), 0, Projectile::RandomSidePoint(0));
        break;
    case Projectile::KIND_PROJECTILE:
        return nullptr;
    default:
        // Reading on would take the following bytes for this shot's record.
        FileHelper::noteDamage("Damaged file: shot of kind " + std::to_string(kind) + "\n");
        return nullptr;
    }
    // This is the shot's own virtual method, not the factory's static one of the same name, so
    // each kind reads its own record.
    shot->LoadProjectile(fd);
    return shot;
}
