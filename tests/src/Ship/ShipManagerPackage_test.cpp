// labels: unit
// Every player ship of the game's own package set up as the player's ship
// and run for 600 frames: its blueprint's systems, weapons and crew are in
// place, its weapons start unpowered until the player powers them, and
// nothing is logged on the way.  Every enemy ship, set up at each ship level
// or generated for each sector, reads back from its ship block as it was.

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Log.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace ShipManagerPackage_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message) { logged.push_back(message); }

class ShipManagerPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings.difficulty = 1;
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        // What the game loads at start-up besides the blueprints: the texts
        // and the animations the systems and weapons use.
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        real_package::close();
    }

    ship_fixtures::RecordedGraphics graphics;
};

// The crew a blueprint starts with: its own crew records, else its names.
size_t StartingCrew(const ShipBlueprint &bp)
{
    return bp.customCrew.empty() ? bp.defaultCrew.size() : bp.customCrew.size();
}

TEST_F(ShipManagerPackage, EveryPlayerShipSetsUpAndRuns)
{
    const auto blueprints = BlueprintManager::Blueprints.GetShipBlueprints();
    int checked = 0;
    for (const auto &[name, bp] : blueprints) {
        if (name.rfind("PLAYER_SHIP_", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++checked;
        logged.clear();
        {
            auto ship = std::make_unique<ShipManager>(0);
            ASSERT_TRUE(ship->OnInit(bp, 0));

            int artillery = 0;
            for (int id : bp->systems) {
                EXPECT_TRUE(ship->HasSystem(id)) << "system " << id;
                if (id == SYSTEM_ARTILLERY) ++artillery;
            }
            EXPECT_EQ(static_cast<int>(ship->artillerySystems.size()), artillery);
            EXPECT_EQ(ship->vSystemList.size(), bp->systems.size());

            std::vector<std::string> expected(bp->weapons.begin(),
                                              bp->weapons.begin() + std::min<size_t>(bp->weaponCount,
                                                                                     bp->weapons.size()));
            if (!ship->HasSystem(SYSTEM_WEAPONS)) expected.clear();
            std::vector<std::string> weapons;
            for (ProjectileFactory *weapon : ship->GetWeaponList()) weapons.push_back(weapon->blueprint->name);
            EXPECT_EQ(weapons, expected);
            EXPECT_EQ(ship->GetMissileCount(), bp->missiles);

            // Weapons wait for the player: set-up powers none of them. Only a
            // weapon that needs no reactor bar is powered, by the weapon
            // system itself.
            for (ProjectileFactory *weapon : ship->GetWeaponList()) {
                EXPECT_EQ(weapon->powered, weapon->requiredPower - weapon->iBonusPower <= 0)
                    << weapon->blueprint->name << " needing " << weapon->requiredPower;
            }

            EXPECT_EQ(ship->vCrewList.size(), StartingCrew(*bp));
            EXPECT_EQ(ship->bAutomated, StartingCrew(*bp) == 0);

            for (int frame = 0; frame < 600; ++frame) ship->OnLoop();
            EXPECT_FALSE(ship->bDestroyed);
            EXPECT_EQ(ship->vSystemList.size(), bp->systems.size());
            EXPECT_EQ(ship->vCrewList.size(), StartingCrew(*bp));
            for (CrewMember *crew : ship->vCrewList) EXPECT_FALSE(crew->IsDead());
        }
        for (const std::string &line : logged) ADD_FAILURE() << "logged: " << line;
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }
    EXPECT_GE(checked, 2);
}

// A shot meets the shields only on its way into their ellipse, so every room
// it can be aimed at must lie inside: the player's ships as the player's, the
// others as the enemy (whose ellipse the layout places relative to a centre
// 110 pixels lower).
TEST_F(ShipManagerPackage, EveryShipsShieldsCoverItsRooms)
{
    const auto blueprints = BlueprintManager::Blueprints.GetShipBlueprints();
    int checked = 0;
    for (const auto &[name, bp] : blueprints) {
        if (std::find(bp->systems.begin(), bp->systems.end(), SYSTEM_SHIELDS) == bp->systems.end()) continue;
        SCOPED_TRACE(name);
        const int shipId = name.rfind("PLAYER_SHIP_", 0) == 0 ? 0 : 1;
        {
            auto ship = std::make_unique<ShipManager>(shipId);
            ASSERT_TRUE(ship->OnInit(bp, 0));
            ASSERT_NE(ship->shieldSystem, nullptr);
            ++checked;
            for (int room = 0; room < static_cast<int>(ship->ship.vRoomList.size()); ++room) {
                const Pointf c = ship->GetRoomCenter(room);
                EXPECT_TRUE(ship->shieldSystem->SingleCollisionCheck(c.x, c.y))
                    << "room " << room << " at " << c.x << ", " << c.y;
            }
        }
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }
    EXPECT_GE(checked, 10);
}

// What a ship block must bring back of a ship, as text so that a difference
// shows where it lies: the hull, the reactor, and every system's level and
// power.
std::string BlockState(ShipManager &ship)
{
    std::ostringstream out;
    out << "hull " << ship.ship.hullIntegrity.first << " reactor "
        << PowerManager::GetPowerManager(ship.iShipId)->currentPower.second << "\n";
    for (ShipSystem *system : ship.vSystemList) {
        out << "  system " << system->iSystemType << " level " << system->powerState.second << " power "
            << system->powerState.first << "\n";
    }
    return out.str();
}

// The ship block written, every ship forgotten, and the block read into a
// new ship of the same id; the state before and after.
std::pair<std::string, std::string> RoundTrip(std::unique_ptr<ShipManager> ship)
{
    const std::string before = BlockState(*ship);
    const int out = FileHelper::createBinaryFile("enemy.sav");
    ship->ExportShip(out);
    EXPECT_TRUE(FileHelper::closeBinaryFile(out));
    const int shipId = ship->iShipId;
    ship.reset();
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();

    auto loaded = std::make_unique<ShipManager>(shipId);
    const int in = FileHelper::readBinaryFile("enemy.sav");
    EXPECT_TRUE(loaded->ImportShip(in));
    FileHelper::closeBinaryFile(in);
    const std::string after = BlockState(*loaded);
    loaded.reset();
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    return {before, after};
}

// An enemy's block gives back its hull and systems whatever made it: set up
// from its blueprint at a ship level (systems start above the template's
// top level once the level is high), or generated for a sector (the hull
// raised by the sector).
TEST_F(ShipManagerPackage, EveryEnemyShipBlockReadsBackAsItWas)
{
    Settings::settings.loadingSaveVersion = 11;
    const auto blueprints = BlueprintManager::Blueprints.GetShipBlueprints();
    int checked = 0;
    for (const auto &[name, bp] : blueprints) {
        if (name.rfind("PLAYER_SHIP_", 0) == 0 || bp->systems.empty()) continue;
        for (int level = 0; level <= 8; level += 2) {
            SCOPED_TRACE(name + " at level " + std::to_string(level));
            ++checked;
            auto built = std::make_unique<ShipManager>(1);
            ASSERT_TRUE(built->OnInit(bp, level));
            const auto [set, read] = RoundTrip(std::move(built));
            EXPECT_EQ(read, set);
        }
    }
    EXPECT_GE(checked, 50);

    for (const int difficulty : {0, 2}) {
        Settings::settings.difficulty = difficulty;
        for (const char *list : {"SHIPS_REBEL", "SHIPS_PIRATE", "SHIPS_AUTO"}) {
            for (int sector = 0; sector <= 8; ++sector) {
                SCOPED_TRACE(std::string(list) + " in sector " + std::to_string(sector) + " on difficulty " +
                             std::to_string(difficulty));
                ShipEvent event;
                event.shipSeed = 100 + sector;
                std::unique_ptr<ShipManager> generated(ShipGenerator::CreateShip(list, sector, event));
                ASSERT_NE(generated, nullptr);
                // Its first frame, as in play before any save.
                generated->OnLoop();
                const int health = BlueprintManager::Blueprints.GetShipBlueprint(
                                                           generated->myBlueprint.blueprintName, -1)->health;
                EXPECT_EQ(generated->ship.hullIntegrity.second, ShipGenerator::GeneratedHull(health, sector));
                const auto [made, read] = RoundTrip(std::move(generated));
                EXPECT_EQ(read, made);
            }
        }
    }
}

}  // namespace

}  // namespace ShipManagerPackage_test
