#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

#include <string>

class ProjectileFactory;
class Projectile;
class Targetable;
class WeaponBlueprint;

// A large weapon built into a room: it charges while the system has power
// and fires at the enemy ship by itself as soon as it is ready, choosing
// its own aim points.
class ArtillerySystem : public ShipSystem {
public:
    ArtillerySystem(const WeaponBlueprint *bp, int roomId, int shipId, int startingPower);
    ~ArtillerySystem() override;

    void SetEnemy(Targetable *enemy);
    void SetCloaked(bool cloaked) { bCloaked = cloaked; }
    ProjectileFactory *GetWeapon() { return projectileFactory; }
    // The next shot ready to launch, handed to the caller; null when none.
    Projectile *GetPreparedProjectile();

    WeaponBlueprint *GetWeaponInfo() override;
    std::string GetOverrideTooltip() override;
    // The weapon starts empty at every beacon.
    void Jump() override;
    void OnLoop() override;

    ProjectileFactory *projectileFactory;
    Targetable *target = nullptr;
    bool bCloaked = false;
};
