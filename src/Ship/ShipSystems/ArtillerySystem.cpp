#include "Ship/ShipSystems/ArtillerySystem.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"

ArtillerySystem::ArtillerySystem(const WeaponBlueprint *bp, int roomId, int shipId, int startingPower)
    : ShipSystem(SYSTEM_ARTILLERY, roomId, shipId, startingPower), projectileFactory(new ProjectileFactory(bp, shipId))
{
}

ArtillerySystem::~ArtillerySystem() { delete projectileFactory; }

void ArtillerySystem::SetEnemy(Targetable *enemy)
{
    target = enemy;
    projectileFactory->SetCurrentShip(enemy);
}

Projectile *ArtillerySystem::GetPreparedProjectile() { return nullptr; }
WeaponBlueprint *ArtillerySystem::GetWeaponInfo() { return nullptr; }
std::string ArtillerySystem::GetOverrideTooltip() { return std::string(); }
void ArtillerySystem::Jump() { ShipSystem::Jump(); }
void ArtillerySystem::OnLoop() { ShipSystem::OnLoop(); }
