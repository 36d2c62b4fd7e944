/*
 * Surrounds one ProjectileFactory, which does the charging, with power, hacking and aiming. Each
 * OnLoop passes the room's state to the factory and updates it; once it is ready and the target is
 * not cloaked, aim points are picked to suit the blueprint's type and handed to Fire. Nothing is
 * fired until SetEnemy has supplied a target, and finished shots are collected through
 * GetPreparedProjectile. The system creates and deletes the factory, so a pointer from GetWeapon
 * lasts no longer than the system.
 */
#include "Ship/ShipSystems/ArtillerySystem.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/Targetable.h"
#include "Gameplay/World/Blueprint.h"

#include <algorithm>
#include <vector>

namespace {

// Distinct aim points, as many as the weapon needs.  A target with fewer
// distinct points than that gets repeats once each of them is chosen.
std::vector<Pointf> DistinctPoints(Targetable &target, int required)
{
    std::vector<Pointf> all = target.GetAllTargettingPoints();
    std::vector<Pointf> distinct;
    for (const Pointf &p : all) {
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
    }
    std::vector<Pointf> chosen;
    while (static_cast<int>(chosen.size()) < required) {
        const Pointf p = target.GetRandomTargettingPoint(false);
        const bool repeat = std::find(chosen.begin(), chosen.end(), p) != chosen.end();
        // A repeat is drawn again while fewer points are chosen than exist. With 2 distinct points
        // and 3 required, the first two picks differ and the third may match either. This relies
        // on the random picks being able to reach every listed point.
        if (repeat && chosen.size() < distinct.size()) continue;
        chosen.push_back(p);
    }
    return chosen;
}

}  // namespace

ArtillerySystem::ArtillerySystem(const WeaponBlueprint *bp, int roomId, int shipId, int startingPower)
    : ShipSystem(SYSTEM_ARTILLERY, roomId, shipId, startingPower), projectileFactory(new ProjectileFactory(bp, shipId))
{
}

ArtillerySystem::~ArtillerySystem()
{
    delete projectileFactory;
}

void ArtillerySystem::SetEnemy(Targetable *enemy)
{
    target = enemy;
    projectileFactory->SetCurrentShip(enemy);
}

Projectile *ArtillerySystem::GetPreparedProjectile()
{
    return projectileFactory->GetProjectile();
}

WeaponBlueprint *ArtillerySystem::GetWeaponInfo()
{
    // Blueprints are never const objects: the weapon only promises not to
    // change its own.
    return const_cast<WeaponBlueprint *>(projectileFactory->blueprint);
}

std::string ArtillerySystem::GetOverrideTooltip()
{
    return projectileFactory->blueprint->desc.tooltip.GetText();
}

void ArtillerySystem::Jump()
{
    ShipSystem::Jump();
    projectileFactory->cooldown.first = 0.0f;
    projectileFactory->chargeLevel = 0;
}

void ArtillerySystem::OnLoop()
{
    ShipSystem::OnLoop();
    ProjectileFactory &weapon = *projectileFactory;
    const int power = GetEffectivePower();
    weapon.SetPowered(power > 0);
    // Each bar takes a quarter off the multiplier: 1.25 at power 1, 1.0 at 2, 0.5 at 4.
    weapon.SetCooldownModifier(1.5f - 0.25f * static_cast<float>(power));
    weapon.Update();
    weapon.SetCurrentShip(target);
    weapon.SetHacked(bUnderAttack ? iHackEffect : 0);
    weapon.isArtillery = true;

    if (!target || !weapon.ReadyToFire() || target->IsCloaked()) return;
    std::vector<Pointf> points;
    switch (weapon.blueprint->type) {
    case ProjectileFactory::FACTORY_BEAMS: {
        const Pointf start = target->GetRandomTargettingPoint(false);
        points.push_back(start);
        // Below any distance, so the first listed point is accepted even at distance 0. With an
        // empty list the beam ends where it starts.
        float best = -1.0f;
        Pointf farthest = start;
        for (const Pointf &p : target->GetAllTargettingPoints()) {
            const float d = start.RelativeDistance(p);
            if (d > best) {
                best = d;
                farthest = p;
            }
        }
        points.push_back(farthest);
        break;
    }
    case ProjectileFactory::FACTORY_BURST:
        // One point per mini projectile, each drawn on its own, so repeats are allowed here.
        for (size_t i = 0; i < weapon.blueprint->miniProjectiles.size(); ++i) {
            points.push_back(target->GetRandomTargettingPoint(false));
        }
        break;
    default: points = DistinctPoints(*target, weapon.NumTargetsRequired()); break;
    }
    weapon.Fire(points, target->GetSpaceId());
}
