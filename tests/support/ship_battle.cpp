/*
 * Pits two ships against each other without a world around them. The constructor clears the shared
 * tables, builds both ships and makes each the other's target; each Frame then runs the ships,
 * aims idle weapons and passes new shots to the driver, which flies them. The ships are owned here
 * and the driver only borrows them, so teardown has to drop the shots and the links first.
 */
#include "ship_battle.h"

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "ship_fixtures.h"

#include <algorithm>
#include <vector>

namespace ship_battle {

void RestartFightCounters()
{
    BlueprintManager::Blueprints.SetUsedCrewNames({});
    BeamWeapon::sideCounter = 0;
    CrewMember::iDeathCount = 0;
}

void RestartPlayState()
{
    ship_fixtures::ResetShipTables();
    PowerManager::powerManagers.clear();
    CrewMemberFactory::Factory.Restart();
    RestartFightCounters();
}

Battle::Battle(const ShipBlueprint &player, const ShipBlueprint &enemy, int level)
{
    RestartPlayState();
    // The player's ship first: its set-up restarts the crew registry.
    ships[0] = std::make_unique<ShipManager>(0);
    ships[0]->OnInit(&player, level);
    ships[1] = std::make_unique<ShipManager>(1);
    ships[1]->OnInit(&enemy, level);
    // Targets are linked only after both ships are set up, as each needs a pointer to the other.
    ships[0]->SetTarget(ships[1].get());
    ships[1]->SetTarget(ships[0].get());
    driver.ships = {ships[0].get(), ships[1].get()};
}

Battle::~Battle()
{
    // Shots go first while the ships they may hit still exist. Both target links are cut before
    // either ship is freed, so neither is left pointing at a destroyed one.
    driver.shots.clear();
    ships[0]->SetTarget(nullptr);
    ships[1]->SetTarget(nullptr);
    ships[1].reset();
    ships[0].reset();
    CrewMemberFactory::Factory.Restart();
    RestartFightCounters();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
}

void Battle::Aim(ShipManager &ship, ShipManager &target)
{
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (!weapon) continue;
        // Powering can fail, for instance for lack of power. The weapon is then skipped and tried
        // again on the next frame.
        if (!weapon->powered) ship.PowerWeapon(weapon, true, false);
        if (!weapon->powered || weapon->autoFiring) continue;
        // A beam sweeps from its first point to its second.
        const bool beam = weapon->blueprint && weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS;
        // At least one point, and two for a beam: a beam asking for 1 gets 2, a weapon asking for
        // 0 gets 1, and one asking for 3 keeps 3.
        const int points = std::max(weapon->NumTargetsRequired(), beam ? 2 : 1);
        std::vector<Pointf> at;
        for (int i = 0; i < points; ++i) at.push_back(target.GetRandomTargettingPoint(true));
        weapon->SetCurrentShip(&target);
        // Once set, this makes later calls skip the weapon, so its aim points are drawn from the
        // random source once and not every frame.
        weapon->SetAutoFire(true);
        weapon->Fire(at, target.iShipId);
    }
}

void Battle::Frame()
{
    // Both ships finish their frame before either is aimed or emptied of shots, so neither side
    // acts on a half-updated opponent. The index 1 - i picks the other ship.
    for (int i = 0; i < 2; ++i) ships[i]->OnLoop();
    for (int i = 0; i < 2; ++i) {
        Aim(*ships[i], *ships[1 - i]);
        while (Projectile *shot = ships[i]->GetNextShot()) {
            driver.Add(shot);
            ++launched;
        }
    }
    driver.Frame();
}

bool Battle::Over() const
{
    return Hull(0) <= 0 || Hull(1) <= 0;
}

}  // namespace ship_battle
