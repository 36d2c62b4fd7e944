#pragma once

#include "Gameplay/WeaponAnimation.h"
#include "Gameplay/WeaponMount.h"
#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/Point.h"

#include <string>
#include <utility>
#include <vector>

class CloakingSystem;
class Projectile;
class Targetable;
class WeaponBlueprint;

// One weapon mounted on a ship: its charge (cooldown and charge levels),
// power, hack and boost state, the points it is aimed at and the shots it
// made and has not released yet.  The system holding it drives it once a
// frame; a volley spends one aim point per frame, each making the shots of
// the weapon's type into the queue, from which the space takes them as the
// sprite flags its fire frames (newest first).
//
// The weapon owns its sprite and its queued shots; never the blueprint, the
// target ship or the cloaking system.
class ProjectileFactory : public ShipObject {
public:
    static constexpr int FACTORY_LASER_BLAST = 0;
    static constexpr int FACTORY_MISSILES = 1;
    static constexpr int FACTORY_BEAMS = 2;
    static constexpr int FACTORY_BOMBS = 3;
    static constexpr int FACTORY_BURST = 4;
    static constexpr int FACTORY_TOTAL = 5;

    ProjectileFactory(const WeaponBlueprint *bp, int ownerId);
    ~ProjectileFactory() override;
    ProjectileFactory(const ProjectileFactory &) = delete;
    ProjectileFactory &operator=(const ProjectileFactory &) = delete;

    void Update();
    // A fire order; dropped while a volley is under way.
    void Fire(std::vector<Pointf> points, int target);
    int NumTargetsRequired() const;
    void ClearAiming();
    void SetAutoFire(bool on);
    void SetPowered(bool on) { powered = on; }
    void SetHacked(int level);
    void SetCurrentShip(Targetable *target);
    // Keeps the charged fraction while the goal changes.
    void SetCooldownModifier(float m);
    void ForceCoolup();
    bool ReadyToFire() const;
    bool FireNextShot() const;
    bool QueuedShots() const { return !queuedProjectiles.empty(); }
    void ClearProjectiles();
    int GetBoostLevel() const;
    void SelectChargeGoal();
    bool IsChargedGoal() const;
    void Restart();
    void SetMount(WeaponMount m);
    void OnRender(float alpha, bool forceVisual);
    void RenderChargeBar(float alpha);
    void SetInvisibleMode() {}

    // The next queued shot when the sprite's timing allows, handed to the
    // caller; null otherwise.
    Projectile *GetProjectile();
    // Missiles owed for the volley just finished (0 afterwards).
    int SpendMissiles();
    // "LASER" 0, "MISSILES" 1, "BEAM" 2, "BOMB" 3, "BURST" 4; any other word -1.
    static int StringToWeapon(const std::string &type);
    // Gives a loaded beam its weapon's sprite back.
    void ReconnectProjectile(Projectile *shot);

    void SaveState(int fd) const;
    // False when the record is damaged (a count the file cannot hold, or a
    // shot of no known kind): the file is then marked damaged as well.
    bool LoadState(int fd);
    // The shot's kind, then its own record.
    static void SaveProjectile(Projectile *shot, int fd);
    // A new shot, or null for kind 0 (written without a record) and for an
    // unknown kind, which also marks the file damaged.
    static Projectile *LoadProjectile(int fd);

    // The charge shown: cooldown.first / cooldown.second, or 1 for a goal of
    // 0 or less.
    float ChargedFraction() const;
    bool IsChargeWeapon() const;

    std::pair<float, float> cooldown;
    std::pair<float, float> subCooldown{0.0f, 0.0f};
    float baseCooldown;
    const WeaponBlueprint *blueprint;
    Point localPosition;
    Animation flight_animation;
    bool autoFiring = false;
    bool fireWhenReady = false;
    bool powered = false;
    int requiredPower;
    // Next point last.
    std::vector<Pointf> targets;
    std::vector<Pointf> lastTargets;
    int targetId = -1;
    int iAmmo = 0;
    std::string name;
    int numShots;
    float currentFiringAngle = 0.0f;
    float currentEntryAngle = 0.0f;
    Targetable *currentShipTarget = nullptr;
    CloakingSystem *cloakingSystem = nullptr;
    WeaponAnimation weaponVisual;
    WeaponMount mount;
    // Oldest first.
    std::vector<Projectile *> queuedProjectiles;
    int iBonusPower = 0;
    bool bFiredOnce = false;
    int iSpendMissile = 0;
    float cooldownModifier = 1.0f;
    int shotsFiredAtTarget = 0;
    int radius;
    int boostLevel = 0;
    int lastProjectileId = -1;
    int chargeLevel = 0;
    int iHackLevel = 0;
    int goalChargeLevel = 1;
    bool isArtillery = false;

private:
    int Type() const;
    // Levels of the blueprint, at least 1.
    int ChargeLevels() const;
    std::vector<Pointf> BurstPoints(Pointf centre);
    void MakeShots(const std::vector<Pointf> &points, Pointf second);
    // The shot of a kind read from a file, filled from its record; null for
    // kind 0 and for an unknown kind (which also marks the file damaged).
    static Projectile *LoadShotOfKind(int kind, int fd);
};
