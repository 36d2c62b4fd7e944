// labels: unit
// Enemy ships generated from small blueprints written here: the order of the
// random draws pinned with scripted values, the maxima, upgrades, weapon and
// drone picks, drone parts, crew and scrap by sector and difficulty, and the
// same seed giving the same ship.

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"

#include "../../Ship/ship_manager_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace ShipGenerator_test {

namespace {

using ship_manager_fixture::logged;
using Names = std::vector<std::string>;

// Builds ships from blueprints that the tests write into the global blueprint table, then reads
// back what the generator decided. Weapon, Drone, List, Enemy and System fill the table, Generate
// makes the ship, and the static readers turn it into names and levels that can be compared. Every
// test starts with the same small set of guns, drones and crew kinds from SetUp.
class ShipGeneratorTest : public ship_manager_fixture::ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        ship_manager_fixture::AddTestGun();
        CrewBlueprint &human = BlueprintManager::Blueprints.crewBlueprints["human"];
        human.name = "human";
        CrewBlueprint &rock = BlueprintManager::Blueprints.crewBlueprints["rock"];
        rock.name = "rock";
        // This rarity lets the rock be drawn when a crew kind is picked at random. The human gets
        // none and is reached only by name or through a list.
        rock.desc.rarity = 1;
        // The number in a name is the gun's power in bars. ION_2 does no hull damage, so it counts
        // against shields only, while BEAM_2 counts against the hull only; the filter cases below
        // depend on that difference.
        Weapon("LASER_2", ProjectileFactory::FACTORY_LASER_BLAST, 2, 1);
        Weapon("ION_2", ProjectileFactory::FACTORY_LASER_BLAST, 2, 0);
        Weapon("BEAM_2", ProjectileFactory::FACTORY_BEAMS, 2, 1);
        Weapon("LASER_1", ProjectileFactory::FACTORY_LASER_BLAST, 1, 1);
        Weapon("LASER_3", ProjectileFactory::FACTORY_LASER_BLAST, 3, 1);
        Weapon("MISSILE_1", ProjectileFactory::FACTORY_MISSILES, 1, 3);
        Weapon("ARTILLERY", ProjectileFactory::FACTORY_BEAMS, 1, 4);
        Drone("COMBAT_2", DRONE_COMBAT, 2);
        Drone("DEFENSE_2", DRONE_DEFENSE, 2);
        Drone("DEFENSE_1", DRONE_DEFENSE, 1);
    }

    void TearDown() override
    {
        // The ships go first, so that none outlives the table entries it was built from. The base
        // fixture is torn down last, in the reverse of SetUp.
        generated.clear();
        BlueprintManager &bm = BlueprintManager::Blueprints;
        bm.shipBlueprints.clear();
        bm.blueprintLists.clear();
        bm.crewBlueprints.clear();
        bm.nameList.clear();
        bm.currentNames.clear();
        ship_manager_fixture::RemoveTestGun();
        ShipManagerTest::TearDown();
    }

    // Creates the entry or changes the one already stored under that name. Fields not written here
    // keep their earlier values, so calling it twice for one name edits the stored gun and does
    // not start a new one.
    static WeaponBlueprint &Weapon(const std::string &name, int type, int power, int damage, int piercing = 0)
    {
        WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints[name];
        bp.name = name;
        bp.type = type;
        bp.power = power;
        bp.damage.iDamage = damage;
        bp.damage.iShieldPiercing = piercing;
        bp.shots = 1;
        bp.cooldown = 10.0f;
        bp.length = 60;
        bp.weaponArt = "test_gun";
        return bp;
    }

    static DroneBlueprint &Drone(const std::string &name, int type, int power)
    {
        DroneBlueprint &bp = BlueprintManager::Blueprints.droneBlueprints[name];
        bp.name = name;
        bp.type = type;
        bp.power = power;
        bp.cooldown = 10.0f;
        return bp;
    }

    // Replaces any list of the same name, which lets a loop reuse one list name for each case. The
    // members are not checked, so a list may hold duplicates or names that no blueprint has.
    static void List(const std::string &name, Names members)
    {
        BlueprintManager::Blueprints.blueprintLists[name] = std::move(members);
    }

    // An uncrewed enemy over the fixture layout, stored under its name.
    static ShipBlueprint &Enemy(const std::string &name)
    {
        ShipBlueprint &bp = BlueprintManager::Blueprints.shipBlueprints[name];
        // Starting again from the fixture's blueprint means that a loop calling this with one name
        // carries no system, gun or crew over from the case before.
        bp = Blueprint();
        bp.blueprintName = name;
        bp.health = 10;
        // The reactor figures expected of generated ships count up from these 8 bars, and the crew
        // cases grow towards the 8 places of maxCrew. With no original crew and no override, the
        // ship comes out automated.
        bp.maxPower = 8;
        bp.originalCrewCount = 0;
        bp.maxCrew = 8;
        return bp;
    }

    // The power given is the level the system starts at, and max is the highest level the
    // generator may raise it to at random. With install false the blueprint only offers the
    // system, and it is up to the generator to add it. The template is returned so that a caller
    // can set more on it, as the artillery test does.
    static ShipBlueprint::SystemTemplate &System(ShipBlueprint &bp, int id, int room, int power, int max,
                                                 bool install = true)
    {
        ShipBlueprint::SystemTemplate &t = Add(bp, id, room, power, install);
        t.maxPower = max;
        return t;
    }

    // Replaces the ship generated before: both would be ship id 1.
    ShipManager &Generate(const std::string &name, int sector, const ShipEvent &event = ShipEvent())
    {
        generated.clear();
        CrewMemberFactory::Factory.Restart();
        // The vector takes ownership of the new ship. The reference returned is good until the
        // next call or TearDown, so a test must finish with one ship before it generates another.
        generated.emplace_back(ShipGenerator::CreateShip(name, sector, event));
        return *generated.back();
    }

    static int Level(ShipManager &ship, int id) { return ship.GetSystemPowerMax(id); }
    // The second number of the pair is the size of the whole reactor, not what is still free: a
    // ship with a maxPower of 5 gives 5 even with its systems installed.
    static int Reactor(ShipManager &ship) { return ship.GetAvailablePower().second; }

    // Names come in the order the guns are mounted, so a comparison also checks the order in which
    // they were picked.
    static Names WeaponNames(ShipManager &ship)
    {
        Names names;
        for (ProjectileFactory *weapon : ship.GetWeaponList()) names.push_back(weapon->blueprint->name);
        return names;
    }

    static Names DroneNames(ShipManager &ship)
    {
        Names names;
        // Inside the fixture, Drone is the helper function above, so the class has to be named
        // through the global scope.
        for (::Drone *drone : ship.GetDroneList()) names.push_back(drone->blueprint->name);
        return names;
    }

    static Names CrewSpecies(ShipManager &ship)
    {
        Names names;
        for (CrewMember *crew : ship.GetCrewList()) names.push_back(crew->GetSpecies());
        return names;
    }

    static Names BlueprintNames(const std::vector<const WeaponBlueprint *> &list)
    {
        Names names;
        for (const WeaponBlueprint *bp : list) names.push_back(bp->name);
        return names;
    }

    static Names BlueprintNames(const std::vector<const DroneBlueprint *> &list)
    {
        Names names;
        for (const DroneBlueprint *bp : list) names.push_back(bp->name);
        return names;
    }

    // Everything generation decides, on one line.
    static std::string Dump(ShipManager &ship)
    {
        std::ostringstream out;
        out << ship.myBlueprint.blueprintName << " hull " << ship.ship.hullIntegrity.second << " scrap "
            << ship.currentScrap << " parts " << ship.GetDroneCount() << " reactor " << Reactor(ship)
            << " automated " << ship.bAutomated << " systems";
        // Systems are written as id:level in the order they were installed. Engines added by the
        // generator therefore come after the blueprint's own systems, as in "0:2 3:3 6:1 1:2".
        for (ShipSystem *system : ship.vSystemList) out << ' ' << system->GetId() << ':' << system->powerState.second;
        for (const std::string &name : WeaponNames(ship)) out << " w:" << name;
        for (const std::string &name : DroneNames(ship)) out << " d:" << name;
        for (const std::string &name : CrewSpecies(ship)) out << " c:" << name;
        return out.str();
    }

    std::vector<std::unique_ptr<ShipManager>> generated;
};

TEST_F(ShipGeneratorTest, WeaponAndDroneFlags)
{
    struct Case {
        int type;
        int damage;
        int piercing;
        unsigned int flags;
    };
    // The table fixes where each flag stops. A blast without damage still counts against shields,
    // missiles lose the shield flag once their piercing goes from 3 to 4, and beams, bombs and
    // bursts do not get it at all.
    const unsigned int hull = ShipGenerator::DAMAGE_HULL;
    const unsigned int shield = ShipGenerator::DAMAGE_SHIELD;
    const Case cases[] = {
        {ProjectileFactory::FACTORY_LASER_BLAST, 2, 0, hull | shield},
        {ProjectileFactory::FACTORY_LASER_BLAST, 0, 0, shield},
        {ProjectileFactory::FACTORY_MISSILES, 3, 3, hull | shield},
        {ProjectileFactory::FACTORY_MISSILES, 3, 4, hull},
        {ProjectileFactory::FACTORY_MISSILES, 0, 5, 0},
        {ProjectileFactory::FACTORY_BEAMS, 1, 0, hull},
        {ProjectileFactory::FACTORY_BEAMS, 0, 0, 0},
        {ProjectileFactory::FACTORY_BOMBS, 2, 0, hull},
        {ProjectileFactory::FACTORY_BOMBS, 0, 0, 0},
        {ProjectileFactory::FACTORY_BURST, 1, 0, hull},
    };
    for (const Case &c : cases) {
        WeaponBlueprint bp;
        bp.type = c.type;
        bp.damage.iDamage = c.damage;
        bp.damage.iShieldPiercing = c.piercing;
        EXPECT_EQ(ShipGenerator::GetWeaponFlags(&bp), c.flags)
            << "type " << c.type << " damage " << c.damage << " piercing " << c.piercing;
    }
    // Going up to DRONE_TOTAL covers every drone type, so a type added later must also have no
    // flags unless this expectation is changed with it.
    for (int type = 0; type < DRONE_TOTAL; ++type) {
        DroneBlueprint bp;
        bp.type = type;
        EXPECT_EQ(ShipGenerator::GetDroneFlags(&bp), type == DRONE_COMBAT ? 3u : 0u) << "drone type " << type;
    }
}

TEST_F(ShipGeneratorTest, SystemMaximaGrowWithSectorAndDifficulty)
{
    // start 2, max 8: the line reaches (8 - 2) * sector / 8 above the start.
    struct Case {
        int difficulty;
        int sector;
        int draw;
        int expected;
    };
    // Only the bonus depends on difficulty here, not the line: at sector 4 both easy and hard
    // start from 2 + 3 = 5. The cap comes last, so hard at sector 7 makes 7 + 2 = 9 and is cut to
    // 8.
    const Case cases[] = {
        {DIFFICULTY_EASY, -1, 5, 2},     // below the start is raised to it; no bonus (draw % 1)
        {DIFFICULTY_EASY, 0, 1, 3},      // draw % 2
        {DIFFICULTY_EASY, 4, 2, 5},      // easy bonus stays at % 2: 2 + 3 + 0
        {DIFFICULTY_NORMAL, 1, 1, 3},    // 2 + 0.75 -> 2, + 1
        {DIFFICULTY_NORMAL, 2, 2, 5},    // 2 + 1.5 -> 3, + 2 % 3
        {DIFFICULTY_HARD, 4, 5, 7},      // 2 + 3, + 5 % 3
        {DIFFICULTY_HARD, 7, 2, 8},      // 2 + 5.25 -> 7, + 2, capped at 8
        {DIFFICULTY_NORMAL, 30, 0, 8},   // the line passes the maximum
    };
    ShipBlueprint bp = Blueprint();
    System(bp, SYSTEM_WEAPONS, 2, 2, 8);
    for (const Case &c : cases) {
        Settings::settings.difficulty = c.difficulty;
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({c.draw});
        const std::vector<int> maxes = ShipGenerator::GenerateSystemMaxes(bp, c.sector);
        // The result has one entry for each system id. ASSERT guards the indexing below, which
        // would read past the end of a shorter vector.
        ASSERT_EQ(maxes.size(), 16u);
        EXPECT_EQ(maxes[SYSTEM_WEAPONS], c.expected) << "difficulty " << c.difficulty << " sector " << c.sector;
        // A draw is made only for a system the blueprint has. One draw here shows that the other
        // 15 ids take nothing from the random sequence, which the scripted tests rely on.
        EXPECT_EQ(Globals::RNG.DrawCount(), 1);
        for (int id = 0; id < 16; ++id) {
            if (id != SYSTEM_WEAPONS) {
                EXPECT_EQ(maxes[id], 0) << id;
            }
        }
    }
}

TEST_F(ShipGeneratorTest, UpgradeSystemGrowsTheReactorWithThePowerNeeded)
{
    ShipBlueprint bp = Blueprint();
    bp.maxPower = 5;
    System(bp, SYSTEM_SHIELDS, 0, 2, 8);
    System(bp, SYSTEM_PILOT, 1, 1, 3);
    System(bp, SYSTEM_ENGINES, 2, 2, 8, false);
    System(bp, SYSTEM_DOORS, 3, 1, 3, false);
    ShipManager &ship = Make(1, bp);
    // A maximum of 8 everywhere keeps the limits out of the way, so each call below shows only
    // what an upgrade costs.
    std::vector<int> maxes(16, 8);
    ASSERT_EQ(Reactor(ship), 5);

    // Raising a powered system takes one bar more; a subsystem takes none.
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_SHIELDS));
    EXPECT_EQ(Level(ship, SYSTEM_SHIELDS), 3);
    EXPECT_EQ(Reactor(ship), 6);
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_PILOT));
    EXPECT_EQ(Level(ship, SYSTEM_PILOT), 2);
    EXPECT_EQ(Reactor(ship), 6);
    // A new powered system brings its whole level.
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_ENGINES));
    EXPECT_EQ(Level(ship, SYSTEM_ENGINES), 2);
    EXPECT_EQ(Reactor(ship), 8);
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_DOORS));
    EXPECT_TRUE(ship.HasSystem(SYSTEM_DOORS));
    EXPECT_EQ(Reactor(ship), 8);
}

TEST_F(ShipGeneratorTest, ArtilleryIsAddedFirstThenARandomOneRaised)
{
    ShipBlueprint bp = Blueprint();
    ShipBlueprint::SystemTemplate &t = System(bp, SYSTEM_ARTILLERY, 3, 1, 4, false);
    // Two locations and two weapons make room for two artillery systems, the second of which is
    // added by hand further down.
    t.location = {3, 6};
    t.weapon = {"ARTILLERY", "ARTILLERY"};
    ShipManager &ship = Make(1, bp);
    std::vector<int> maxes(16, 0);
    maxes[SYSTEM_ARTILLERY] = 2;
    const int reactor = Reactor(ship);

    // One call does both steps. It installs the system at its starting level of 1 and then raises
    // one to 2, so the reactor grows by 1 + 1 bars.
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_ARTILLERY));
    ASSERT_EQ(ship.artillerySystems.size(), 1u);
    EXPECT_EQ(ship.artillerySystems[0]->powerState.second, 2);
    EXPECT_EQ(Reactor(ship), reactor + 2);

    // At its maximum nothing is raised and nothing drawn.
    const long long draws = Globals::RNG.DrawCount();
    // The call returns true even though no level changed, so the result alone does not tell a
    // caller that something was raised.
    EXPECT_TRUE(ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_ARTILLERY));
    EXPECT_EQ(ship.artillerySystems[0]->powerState.second, 2);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_TRUE(ShipGenerator::GetPossibleSystemUpgrades(&ship, maxes, 0, ShipGenerator::UPGRADE_OFFENSIVE).empty());

    // Each artillery system below the maximum is listed once.
    ship.AddSystem(SYSTEM_ARTILLERY);
    ASSERT_EQ(ship.artillerySystems.size(), 2u);
    // The first system stands at 2 and the new one at 1, so both are below 3. The id appears once
    // for each of them, which gives artillery two chances when an upgrade is picked from the list.
    maxes[SYSTEM_ARTILLERY] = 3;
    EXPECT_EQ(ShipGenerator::GetPossibleSystemUpgrades(&ship, maxes, 0, ShipGenerator::UPGRADE_OFFENSIVE),
              (std::vector<int>{SYSTEM_ARTILLERY, SYSTEM_ARTILLERY}));
    // Draw 1 picks the second of the two systems. It goes from 1 to 2 while the first keeps its 2,
    // so the equal levels below come from different steps.
    Globals::RNG.QueueForTest({1});
    ShipGenerator::UpgradeSystem(&ship, maxes, SYSTEM_ARTILLERY);
    EXPECT_EQ(ship.artillerySystems[0]->powerState.second, 2);
    EXPECT_EQ(ship.artillerySystems[1]->powerState.second, 2);
}

TEST_F(ShipGeneratorTest, PossibleSystemUpgradesByType)
{
    ShipBlueprint bp = Blueprint();
    System(bp, SYSTEM_SHIELDS, 0, 2, 8);
    System(bp, SYSTEM_ENGINES, 1, 2, 8);
    System(bp, SYSTEM_WEAPONS, 2, 2, 8);
    System(bp, SYSTEM_DRONES, 3, 2, 8);
    System(bp, SYSTEM_PILOT, 4, 1, 3);
    System(bp, SYSTEM_CLOAKING, 5, 1, 3, false);
    ShipManager &ship = Make(1, bp);
    // Engines and drones already stand at their maximum of 2, and cloaking is not installed. All
    // three are therefore absent from every list, even though cloaking has a maximum of 3.
    std::vector<int> maxes(16, 3);
    maxes[SYSTEM_ENGINES] = 2;
    maxes[SYSTEM_DRONES] = 2;

    struct Case {
        int type;
        std::vector<int> ids;
    };
    // A type the generator does not know, such as 7, filters nothing and gives the same list as
    // UPGRADE_NONE. Piloting appears only in those unfiltered lists, so it is neither offensive
    // nor defensive.
    const Case cases[] = {
        {ShipGenerator::UPGRADE_OFFENSIVE, {SYSTEM_WEAPONS}},
        {ShipGenerator::UPGRADE_DEFENSIVE, {SYSTEM_SHIELDS}},
        {ShipGenerator::UPGRADE_NONE, {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_PILOT}},
        {7, {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_PILOT}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShipGenerator::GetPossibleSystemUpgrades(&ship, maxes, 0, c.type), c.ids) << "type " << c.type;
    }
}

TEST_F(ShipGeneratorTest, PossibleWeapons)
{
    // LASER_2 stands in the list twice and is returned twice, which doubles its chance in a pick.
    // The name without a blueprint is passed over.
    List("GUNS", {"LASER_1", "LASER_2", "ION_2", "BEAM_2", "LASER_3", "MISSILE_1", "LASER_2", "NO_SUCH_GUN"});
    const unsigned int any = ShipGenerator::DAMAGE_HULL | ShipGenerator::DAMAGE_SHIELD;
    struct Case {
        const char *what;
        int level;
        Names mounted;
        unsigned int filter;
        Names expected;
    };
    // A gun must fit the bars still free, and the limits on small guns and on filling the whole
    // capacity hold only for the first one. With 4 bars and ION_2 mounted, 2 are left, so LASER_3
    // is out. With four LASER_1 on 8 bars, 4 bars are free, and it is the slots that refuse a
    // fifth. A filter of 0 accepts any gun.
    const Case cases[] = {
        {"three bars and no gun yet: no 1-bar gun, none of the whole capacity", 3, {}, any,
         {"LASER_2", "ION_2", "BEAM_2", "LASER_2"}},
        {"one bar: the whole capacity is allowed", 1, {}, any, {"LASER_1", "MISSILE_1"}},
        {"two bars: above a quarter, not the capacity", 2, {}, any, {"LASER_1", "MISSILE_1"}},
        {"a gun mounted: 1-bar guns may follow", 3, {"LASER_2"}, 0, {"LASER_1", "MISSILE_1"}},
        {"eight bars: only guns above 2", 8, {}, any, {"LASER_3"}},
        {"after an ion gun only hull damage counts", 4, {"ION_2"}, ShipGenerator::DAMAGE_HULL,
         {"LASER_1", "LASER_2", "BEAM_2", "MISSILE_1", "LASER_2"}},
        {"shield damage only", 4, {}, ShipGenerator::DAMAGE_SHIELD, {"LASER_2", "ION_2", "LASER_3", "LASER_2"}},
        {"full power", 2, {"LASER_2"}, 0, {}},
        {"full slots", 8, {"LASER_1", "LASER_1", "LASER_1", "LASER_1"}, 0, {}},
    };
    for (const Case &c : cases) {
        ShipBlueprint bp = Blueprint();
        System(bp, SYSTEM_WEAPONS, 2, c.level, 8);
        // The number of guns to mount is stored apart from their names, so the two have to be set
        // together.
        bp.weaponCount = static_cast<int>(c.mounted.size());
        bp.weapons = c.mounted;
        ShipManager &ship = Make(1, bp);
        EXPECT_EQ(BlueprintNames(ShipGenerator::GetPossibleWeaponList(&ship, "GUNS", 0, c.filter)), c.expected)
            << c.what;
    }
    // A ship without a weapon system gives an empty list, so callers need not check for the system
    // first.
    ShipManager &unarmed = Make(1, Blueprint());
    EXPECT_TRUE(ShipGenerator::GetPossibleWeaponList(&unarmed, "GUNS", 0, 0).empty());
}

TEST_F(ShipGeneratorTest, PossibleDrones)
{
    Drone("BROKEN", DRONE_DEFENSE, 0);
    Drone("BIG_4", DRONE_DEFENSE, 4);
    List("DRONES", {"DEFENSE_1", "COMBAT_2", "BROKEN", "DEFENSE_2", "BIG_4"});
    struct Case {
        const char *what;
        int level;
        Names carried;
        unsigned int filter;
        bool desperate;
        Names expected;
    };
    // Desperate drops the filter and the rule against carrying a drone twice, but not the limit on
    // power: at 2 bars with COMBAT_2 aboard even a desperate pick finds nothing. BIG_4 shows the
    // limit on capacity, refused at 4 bars but allowed at 5 with 4 still free.
    const Case cases[] = {
        {"no filter; not the whole capacity above three bars", 4, {}, 0, false, {"DEFENSE_1", "COMBAT_2", "DEFENSE_2"}},
        {"a filter takes combat drones only", 4, {}, 3, false, {"COMBAT_2"}},
        {"carried drones are left out", 4, {"COMBAT_2"}, 0, false, {"DEFENSE_1", "DEFENSE_2"}},
        {"desperate takes carried and any kind", 4, {"COMBAT_2"}, 3, true, {"DEFENSE_1", "COMBAT_2", "DEFENSE_2"}},
        {"the whole capacity up to three bars", 2, {}, 0, false, {"DEFENSE_1", "COMBAT_2", "DEFENSE_2"}},
        {"below the capacity above three", 5, {"DEFENSE_1"}, 0, false, {"COMBAT_2", "DEFENSE_2", "BIG_4"}},
        {"full power", 2, {"COMBAT_2"}, 0, true, {}},
    };
    for (const Case &c : cases) {
        ShipBlueprint bp = Blueprint();
        System(bp, SYSTEM_DRONES, 2, c.level, 8);
        bp.droneCount = static_cast<int>(c.carried.size());
        bp.drones = c.carried;
        ShipManager &ship = Make(1, bp);
        // Cleared after the ship is made, so that only messages from the list itself are compared.
        logged.clear();
        EXPECT_EQ(BlueprintNames(ShipGenerator::GetPossibleDroneList(&ship, "DRONES", 0, c.filter, c.desperate)),
                  c.expected)
            << c.what;
        // A drone without power is reported once per call and skipped. The case at full power
        // expects no drones, and its log is not checked.
        if (!c.expected.empty()) {
            EXPECT_EQ(logged, Names{"Bad Drone Blueprint in List: BROKEN\n"}) << c.what;
        }
    }
    ShipManager &none = Make(1, Blueprint());
    EXPECT_TRUE(ShipGenerator::GetPossibleDroneList(&none, "DRONES", 0, 0, true).empty());
}

TEST_F(ShipGeneratorTest, PossibleCrew)
{
    List("STONES", {"rock", "human", "rock"});
    BlueprintManager::Blueprints.nameList = {{"Ash", true}, {"Bryn", false}};
    ShipManager &ship = Make(1, Blueprint());
    // An automated ship is offered no crew at all, as the last check here shows, so the flag has
    // to be off before any kind can be listed.
    ship.bAutomated = false;
    // The one name argument takes three forms: a blueprint list, a single crew kind, or "random".
    // A list keeps its order and its duplicates.
    auto species = [&ship](const std::string &type) {
        Names names;
        for (const CrewBlueprint &crew : ShipGenerator::GetPossibleCrewList(&ship, type, 0)) {
            names.push_back(crew.name);
        }
        return names;
    };
    EXPECT_EQ(species("STONES"), (Names{"rock", "human", "rock"}));
    EXPECT_EQ(species("human"), Names{"human"});
    // Only the rock has a rarity to be drawn at random.
    EXPECT_EQ(species("random"), Names{"rock"});
    ship.bAutomated = true;
    EXPECT_TRUE(species("human").empty());
}

// The fixture of the draw-order table: a list of two ships with the same
// layout and systems (engines not installed); "SMALL_B" alone has a crew of
// two rock men.
class DrawOrder : public ShipGeneratorTest {
protected:
    // Draws other parts make while a ship is generated, each stood for by a
    // marker in the script: setting the ship up, choosing the station of a
    // new engine system, making a gun, placing a crew member.
    static constexpr int SET_UP = -1;
    static constexpr int STATION = -2;
    static constexpr int GUN = -3;
    static constexpr int CREW = -4;

    void SetUp() override
    {
        ShipGeneratorTest::SetUp();
        for (const char *name : {"SMALL_A", "SMALL_B"}) {
            ShipBlueprint &bp = Enemy(name);
            System(bp, SYSTEM_SHIELDS, 0, 1, 4);
            // Offered but not installed, so the generator has to roll for the engines. That gives
            // the script a draw which can accept or refuse a system.
            System(bp, SYSTEM_ENGINES, 1, 1, 3, false);
            System(bp, SYSTEM_WEAPONS, 2, 2, 4);
            System(bp, SYSTEM_PILOT, 3, 1, 3);
            bp.loadWeapons = "SMALL_GUNS";
        }
        ShipBlueprint &b = BlueprintManager::Blueprints.shipBlueprints["SMALL_B"];
        b.originalCrewCount = 2;
        b.defaultCrew = {"rock", "rock"};
        List("SMALL", {"SMALL_A", "SMALL_B"});
        List("SMALL_GUNS", {"LASER_1", "LASER_2", "ION_2", "BEAM_2", "LASER_3"});
    }

    // How many draws `work` makes when every draw answers 0.
    static long long DrawsOf(const std::function<void()> &work)
    {
        Globals::RNG.ResetForTest();
        // The queue holds zeros because Expand also writes zeros for these draws. What a step
        // draws may depend on the values it gets, so it is measured with the same ones it will
        // meet in the real run.
        for (int i = 0; i < 1000; ++i) Globals::RNG.QueueForTest({0});
        work();
        const long long draws = Globals::RNG.DrawCount();
        // Drops the zeros that were not used; otherwise they would answer the draws of whatever
        // runs next.
        Globals::RNG.ResetForTest();
        return draws;
    }

    // The script with each marker replaced by as many zeros as those draws.
    std::vector<int> Expand(const std::vector<int> &script)
    {
        // This is a copy, so clearing its crew leaves the stored SMALL_A as it was. Without a
        // crew, the set-up count holds no crew draws, and those have a marker of their own.
        ShipBlueprint bp = BlueprintManager::Blueprints.shipBlueprints["SMALL_A"];
        bp.defaultCrew.clear();
        std::map<int, long long> foreign;
        foreign[SET_UP] = DrawsOf([&] { ShipManager(1).OnInit(&bp, 0); });
        ShipManager probe(1);
        // This set-up is not measured. Its draws are forgotten by the reset at the start of the
        // next DrawsOf, so each count below covers one step only.
        probe.OnInit(&bp, 0);
        probe.bAutomated = false;
        foreign[STATION] = DrawsOf([&] { probe.AddSystem(SYSTEM_ENGINES); });
        foreign[GUN] = DrawsOf([&] { probe.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_1"), -1); });
        foreign[CREW] = DrawsOf([&] { probe.AddInitialCrew({BlueprintManager::Blueprints.crewBlueprints["rock"]}); });
        CrewMemberFactory::Factory.Restart();
        std::vector<int> expanded;
        for (int value : script) {
            if (value >= 0) {
                expanded.push_back(value);
            } else {
                // A marker may stand for several draws or for none. A marker missing from the map
                // would be created with a count of 0 and vanish from the script, so every new
                // marker needs a measurement above.
                expanded.insert(expanded.end(), static_cast<size_t>(foreign[value]), 0);
            }
        }
        return expanded;
    }
};

TEST_F(DrawOrder, ScriptedDrawsPickEachStep)
{
    struct Case {
        const char *what;
        int difficulty;
        int sector;
        ShipEvent event;
        std::vector<int> script;
        std::string dump;
    };
    ShipEvent forced;
    // A seed on the event must not push aside the queued draws or take one itself: the script for
    // this case has no entry for it, and the draw count has to match.
    forced.shipSeed = 5;
    forced.weaponOverride = {"LASER_3", "BEAM_2"};
    // Only one of the two named guns is taken. The forced draw of 0 picks LASER_3, whose 3 bars
    // lift the weapons from 2 to 3 and the reactor from 8 to 9, although the weapons' maximum was
    // 2.
    forced.weaponOverCount = 1;
    forced.crewOverride = {CrewDesc{"random", 0.0f, 2}};
    // Draws, in order: the list pick; the maxima of shields, engines,
    // weapons and piloting; the engines' chance (% 10 below the odds); the
    // offensive, defensive and remaining upgrade picks; forced weapon picks;
    // weapon picks; crew picks ("random" draws its kind first: r).
    const int r = 3;
    // The reactor figure checks the upgrades. In the first case 8 bars grow by 1 for shields, 2
    // for the new engines and 1 for weapons, making 12. In the hard case 2 + 2 + 2 make 14, and
    // piloting's two levels cost nothing.
    const Case cases[] = {
        {"A; every maximum +1 but piloting's; engines added, costing 2 bonus upgrades; LASER_2 clears the flags",
         DIFFICULTY_NORMAL, 0, ShipEvent(),
         {0, SET_UP, /*maxima*/ 1, 1, 1, 0, /*engines*/ 1, STATION, /*offensive*/ 0, /*defensive*/ 0, 0,
          /*guns*/ 0, GUN, 0, GUN},
         "SMALL_A hull 10 scrap 175 parts 0 reactor 12 automated 1 systems 0:2 3:3 6:1 1:2 w:LASER_2 w:LASER_1"},
        {"B; no bonus, engines refused: nothing to upgrade; two bars take two 1-bar guns; two rock men",
         DIFFICULTY_NORMAL, 0, ShipEvent(),
         {1, SET_UP, /*maxima*/ 0, 0, 0, 0, /*engines*/ 2, /*guns*/ 1, GUN, 0, GUN, /*crew*/ 0, 0, CREW, CREW},
         "SMALL_B hull 10 scrap 175 parts 0 reactor 8 automated 0 systems 0:1 3:2 6:1 w:LASER_1 w:LASER_1 "
         "c:rock c:rock"},
        {"hard sector 2: engines cost 1 bonus upgrade; the rest goes to piloting; hull only after the ion gun",
         DIFFICULTY_HARD, 2, ShipEvent(),
         {0, SET_UP, /*maxima*/ 2, 1, 2, 2, /*engines*/ 4, STATION, /*offensive*/ 0, 0, /*defensive*/ 1, 0, 0,
          /*remaining*/ 0, 0, /*guns*/ 1, GUN, 2, GUN},
         "SMALL_A hull 12 scrap 330 parts 0 reactor 14 automated 1 systems 0:3 3:4 6:3 1:2 w:ION_2 w:BEAM_2"},
        {"a forced 3-bar gun raises the weapons; the crew override replaces the blueprint's crew",
         DIFFICULTY_NORMAL, 0, forced,
         {1, SET_UP, /*maxima*/ 0, 0, 0, 0, /*engines*/ 9, /*forced*/ 0, GUN, /*crew*/ r, 0, r, 0, r, CREW, CREW},
         "SMALL_B hull 10 scrap 175 parts 0 reactor 9 automated 0 systems 0:1 3:3 6:1 w:LASER_3 c:rock c:rock"},
    };
    for (const Case &c : cases) {
        Settings::settings.difficulty = c.difficulty;
        // Expand makes draws of its own and resets the source, so it has to run before the real
        // script is queued. The difficulty is set first, so the measuring runs under the same
        // setting.
        const std::vector<int> script = Expand(c.script);
        Globals::RNG.ResetForTest();
        for (int value : script) Globals::RNG.QueueForTest({value});
        ShipManager &ship = Generate("SMALL", c.sector, c.event);
        EXPECT_EQ(Dump(ship), c.dump) << c.what;
        // Equal counts show that no queued value was left over and no draw was made beyond the
        // script. Without this check a step could move by one draw and still give the same ship by
        // luck.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(script.size())) << c.what;
    }
}

TEST_F(ShipGeneratorTest, HullAugmentsAndScrapBySectorAndDifficulty)
{
    ShipBlueprint &bp = Enemy("PLAIN");
    bp.health = 18;
    // The shield is listed twice because easy in sector 0 takes away one copy and leaves the
    // other. SCRAP_SAVER is there to show that other augments are not touched.
    bp.augments = {"ENERGY_SHIELD", "SCRAP_SAVER", "ENERGY_SHIELD"};
    struct Case {
        int difficulty;
        int sector;
        int hull;
        int energyShields;
        int scrap;
    };
    // scrap = trunc((sector + 1)^1.8 * 25 + 150), easy counting one sector lower.
    const Case cases[] = {
        {DIFFICULTY_EASY, 0, 17, 1, 175},    {DIFFICULTY_EASY, 1, 18, 2, 175},  {DIFFICULTY_NORMAL, 0, 18, 2, 175},
        {DIFFICULTY_NORMAL, 1, 19, 2, 237},  {DIFFICULTY_NORMAL, 2, 20, 2, 330}, {DIFFICULTY_HARD, 3, 20, 2, 453},
        {DIFFICULTY_NORMAL, 4, 20, 2, 602},  {DIFFICULTY_NORMAL, 5, 20, 2, 778}, {DIFFICULTY_HARD, 6, 20, 2, 980},
        {DIFFICULTY_NORMAL, 7, 20, 2, 1205}, {DIFFICULTY_EASY, 8, 20, 2, 1205}, {DIFFICULTY_NORMAL, 8, 20, 2, 1454},
    };
    // Easy in sector 0 treats the two values differently. The hull follows the lowered sector down
    // to 18 - 1 = 17, while the scrap does not go below sector 0 and stays at 25 + 150 = 175.
    // Upwards, the hull gains one a sector and stops at 20 in this table.
    for (const Case &c : cases) {
        Settings::settings.difficulty = c.difficulty;
        ShipManager &ship = Generate("PLAIN", c.sector);
        const std::string where = "difficulty " + std::to_string(c.difficulty) + " sector " + std::to_string(c.sector);
        EXPECT_EQ(ship.ship.hullIntegrity.second, c.hull) << where;
        EXPECT_EQ(ship.HasAugmentation("ENERGY_SHIELD"), c.energyShields) << where;
        EXPECT_EQ(ship.HasAugmentation("SCRAP_SAVER"), 1) << where;
        EXPECT_EQ(ship.currentScrap, c.scrap) << where;
    }
}

TEST_F(ShipGeneratorTest, EasyFirstSectorKeepsEverySystemAtItsStart)
{
    ShipBlueprint &bp = Enemy("STARTER");
    System(bp, SYSTEM_SHIELDS, 0, 2, 8);
    System(bp, SYSTEM_ENGINES, 1, 1, 8);
    System(bp, SYSTEM_WEAPONS, 2, 2, 8);
    // Counting one sector lower makes this sector -1, the case in the maxima test where the line
    // is lifted to the start and the bonus is a draw modulo 1, which is 0. With no room above the
    // start, no seed can raise anything.
    Settings::settings.difficulty = DIFFICULTY_EASY;
    // Seeds begin at 1 because a ship seed of 0 leaves the random source as it is and would not
    // choose a sequence.
    for (unsigned int seed = 1; seed <= 5; ++seed) {
        ShipEvent event;
        event.shipSeed = static_cast<int>(seed);
        ShipManager &ship = Generate("STARTER", 0, event);
        EXPECT_EQ(Level(ship, SYSTEM_SHIELDS), 2) << seed;
        EXPECT_EQ(Level(ship, SYSTEM_ENGINES), 1) << seed;
        EXPECT_EQ(Level(ship, SYSTEM_WEAPONS), 2) << seed;
        EXPECT_EQ(Reactor(ship), 8) << seed;
    }
}

TEST_F(ShipGeneratorTest, DronesAndDroneParts)
{
    struct Case {
        const char *what;
        Names loadDrones;
        int parts;
        bool hacking;
        Names drones;
        int partsAfter;
    };
    // Parts are raised to two for each drone carried, or to 5 when drone control or hacking is
    // there without a drone. In the second case 4 bars take COMBAT_2, then DEFENSE_1, then
    // DEFENSE_1 again because nothing new fits: three drones, so 6 parts. A larger stock, such as
    // 9, is left alone.
    const Case cases[] = {
        {"a combat drone, then the same again when nothing else fits", {"COMBAT_2"}, 0, false,
         {"COMBAT_2", "COMBAT_2"}, 4},
        {"the combat drone clears the flags for a defence drone", {"COMBAT_2", "DEFENSE_1"}, 1, false,
         {"COMBAT_2", "DEFENSE_1", "DEFENSE_1"}, 6},
        {"parts above twice the drones are kept", {"COMBAT_2", "DEFENSE_1"}, 9, false,
         {"COMBAT_2", "DEFENSE_1", "DEFENSE_1"}, 9},
        {"no combat drone while the flags stand: none, and 5 parts", {"DEFENSE_2"}, 0, false, {}, 5},
        {"hacking without drone control gets 5 parts", {}, 0, true, {}, 5},
        {"a kind no ship can build ends the picks", {"COMBAT_2", "TEST_KIND"}, 0, false, {"COMBAT_2"}, 2},
        {"neither system: no parts", {}, 0, false, {}, 0},
    };
    // One bar is enough to make this drone a candidate, so the refusal comes from its type. The
    // picks then end with 2 bars still free, instead of going back to another COMBAT_2.
    Drone("TEST_KIND", DRONE_FIGHTER_TEST, 1);
    for (const Case &c : cases) {
        ShipBlueprint &bp = Enemy("DRONER");
        // An empty list stands for a ship without drone control, which is how the last cases are
        // kept apart from a ship that has the system but finds nothing to carry.
        if (!c.loadDrones.empty()) System(bp, SYSTEM_DRONES, 1, 4, 4);
        if (c.hacking) System(bp, SYSTEM_HACKING, 2, 1, 1);
        bp.drone_count = c.parts;
        bp.loadDrones = "DRONER_DRONES";
        List("DRONER_DRONES", c.loadDrones);
        ShipManager &ship = Generate("DRONER", 0);
        EXPECT_EQ(DroneNames(ship), c.drones) << c.what;
        EXPECT_EQ(ship.GetDroneCount(), c.partsAfter) << c.what;
    }
    // The log may hold other messages from the cases above, so the line is searched for and not
    // compared with the whole log.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Drone TEST_KIND could not be added to DRONER\n"), logged.end());
}

TEST_F(ShipGeneratorTest, ForcedEquipmentRaisesItsSystemPastTheMaximum)
{
    struct Case {
        const char *what;
        Names weapons;
        int weaponCount;
        Names drones;
        int droneCount;
        Names mounted;
        Names carried;
        int weaponLevel;
        int droneLevel;
        int reactorGrowth;
    };
    // A system is raised to the power its forced equipment needs, and the reactor grows by the
    // same amount. COMBAT_2 and DEFENSE_2 need 2 + 2 = 4 bars, so drone control goes from 2 to 4
    // and the reactor from 8 to 10. Equipment that already fits changes neither.
    const Case cases[] = {
        {"two drones of 2 bars raise drone control from 2 to 4", {}, 0, {"COMBAT_2", "DEFENSE_2"}, 2, {},
         {"COMBAT_2", "DEFENSE_2"}, 2, 4, 2},
        {"a count above the names takes each name once", {"LASER_3"}, 5, {}, 0, {"LASER_3"}, {}, 3, 2, 1},
        {"guns within the weapons' power raise nothing", {"LASER_1"}, 1, {"DEFENSE_1"}, 1, {"LASER_1"},
         {"DEFENSE_1"}, 2, 2, 0},
        {"a count of 0 takes nothing", {"LASER_3"}, 0, {"COMBAT_2"}, 0, {}, {}, 2, 2, 0},
    };
    for (const Case &c : cases) {
        // Every maximum at the start: nothing is raised at random.
        ShipBlueprint &bp = Enemy("FORCED");
        System(bp, SYSTEM_WEAPONS, 1, 2, 2);
        System(bp, SYSTEM_DRONES, 2, 2, 2);
        ShipEvent event;
        event.weaponOverride = c.weapons;
        event.weaponOverCount = c.weaponCount;
        event.droneOverride = c.drones;
        event.droneOverCount = c.droneCount;
        ShipManager &ship = Generate("FORCED", 0, event);
        Names drones = DroneNames(ship);
        // Forced names are picked by draws, so their order is not fixed. Sorting makes the
        // comparison one of contents only, and the expected names have to be written in sorted
        // order.
        std::sort(drones.begin(), drones.end());
        EXPECT_EQ(WeaponNames(ship), c.mounted) << c.what;
        EXPECT_EQ(drones, c.carried) << c.what;
        EXPECT_EQ(Level(ship, SYSTEM_WEAPONS), c.weaponLevel) << c.what;
        EXPECT_EQ(Level(ship, SYSTEM_DRONES), c.droneLevel) << c.what;
        EXPECT_EQ(Reactor(ship), 8 + c.reactorGrowth) << c.what;
    }
}

TEST_F(ShipGeneratorTest, CrewByProportionAmountAndSector)
{
    struct Case {
        const char *what;
        int difficulty;
        int sector;
        int crew;
        std::vector<CrewDesc> entries;
        Names species;
        bool automated;
    };
    // Growth goes from the blueprint's crew towards the 8 places: 3 + (8 - 3) × 4 / 8 = 5.5, cut
    // to 5. Easy gets the same five in sector 5, since it counts as 4. A proportion, in contrast,
    // turns 0.5 × 1 into one person and not none.
    const Case cases[] = {
        {"half of one is one", DIFFICULTY_NORMAL, 0, 1, {{"human", 0.5f, 0}}, {"human"}, false},
        {"proportion 0 takes the amount", DIFFICULTY_NORMAL, 0, 1, {{"human", 0.0f, 3}}, {"human", "human", "human"},
         false},
        {"one and a half of two is three", DIFFICULTY_NORMAL, 0, 2, {{"human", 1.5f, 0}},
         {"human", "human", "human"}, false},
        {"the blueprint's own kind, grown an eighth of the way per sector", DIFFICULTY_NORMAL, 4, 3, {},
         {"rock", "rock", "rock", "rock", "rock"}, false},
        {"easy grows a sector less", DIFFICULTY_EASY, 5, 3, {}, {"rock", "rock", "rock", "rock", "rock"}, false},
        {"from sector 8 on the crew is full", DIFFICULTY_HARD, 8, 3, {},
         {"rock", "rock", "rock", "rock", "rock", "rock", "rock", "rock"}, false},
        {"no crew and no override: automated", DIFFICULTY_NORMAL, 3, 0, {}, {}, true},
        {"an override crews a crewless ship", DIFFICULTY_NORMAL, 0, 0, {{"human", 0.5f, 0}}, {"human"}, false},
        {"an entry adding nobody leaves the ship crewed", DIFFICULTY_NORMAL, 0, 2,
         {{"rock", 0.0f, 2}, {"human", 0.0f, 0}}, {"rock", "rock"}, false},
    };
    for (const Case &c : cases) {
        Settings::settings.difficulty = c.difficulty;
        ShipBlueprint &bp = Enemy("CREWED");
        System(bp, SYSTEM_PILOT, 0, 1, 1);
        bp.originalCrewCount = c.crew;
        // Names are given only for the original crew, so a crew that has grown from 3 to 5 or 8
        // must find kinds for its extra members from the same three.
        bp.defaultCrew = Names(static_cast<size_t>(c.crew), "rock");
        ShipEvent event;
        event.crewOverride = c.entries;
        ShipManager &ship = Generate("CREWED", c.sector, event);
        EXPECT_EQ(CrewSpecies(ship), c.species) << c.what;
        // Automated needs both no original crew and no override. An entry that adds nobody does
        // not make a crewed ship automated.
        EXPECT_EQ(ship.bAutomated, c.automated) << c.what;
    }
}

// Ships drawing from every step: a list of two, systems to add and raise,
// gun and drone lists, random crew.
class SameSeed : public ShipGeneratorTest {
protected:
    void SetUp() override
    {
        ShipGeneratorTest::SetUp();
        BlueprintManager::Blueprints.nameList = {{"Ash", true}, {"Bryn", false}, {"Cade", true}};
        for (const char *name : {"RICH_A", "RICH_B"}) {
            ShipBlueprint &bp = Enemy(name);
            System(bp, SYSTEM_SHIELDS, 0, 1, 6);
            System(bp, SYSTEM_ENGINES, 1, 1, 6);
            System(bp, SYSTEM_WEAPONS, 2, 2, 6);
            // The conversion to std::string makes this a comparison of text; two plain character
            // pointers would be compared by address. Only RICH_A starts with drone control, so
            // RICH_B has to roll for it and some ships can come out without drones.
            System(bp, SYSTEM_DRONES, 3, 2, 6, name == std::string("RICH_A"));
            System(bp, SYSTEM_OXYGEN, 4, 1, 3, false);
            System(bp, SYSTEM_HACKING, 6, 1, 3, false);
            System(bp, SYSTEM_PILOT, 5, 1, 3);
            bp.loadWeapons = "SMALL_GUNS";
            bp.loadDrones = "SOME_DRONES";
            bp.originalCrewCount = 2;
            bp.defaultCrew = {"human", "human"};
        }
        List("RICH", {"RICH_A", "RICH_B"});
        List("SMALL_GUNS", {"LASER_1", "LASER_2", "ION_2", "BEAM_2", "LASER_3", "MISSILE_1"});
        List("SOME_DRONES", {"COMBAT_2", "DEFENSE_1", "DEFENSE_2"});
    }

    std::string Build(int sector, int shipSeed)
    {
        // Names taken by the build before must not influence this one, since the same seed is
        // built several times and has to meet the same state.
        BlueprintManager::Blueprints.currentNames.clear();
        ShipEvent event;
        event.shipSeed = shipSeed;
        // One entry works by amount and the other by proportion, so both ways of counting crew
        // take part in the comparison.
        event.crewOverride = {CrewDesc{"random", 0.0f, 2}, CrewDesc{"human", 1.0f, 0}};
        return Dump(Generate("RICH", sector, event));
    }
};

TEST_F(SameSeed, TheSameSeedGivesTheSameShip)
{
    std::set<std::string> ships;
    // The 18 runs cover two random sources, three difficulties and three seeds. Run 9, for
    // example, is odd and so uses the system source, 9 / 2 % 3 gives difficulty 1, and it falls in
    // the middle six with seed 1234.
    for (int run = 0; run < 18; ++run) {
        const bool sysRand = run % 2 == 1;
        const int difficulty = run / 2 % 3;
        const int seed = run < 6 ? 77 : run < 12 ? 1234 : 40000;
        Settings::settings.difficulty = difficulty;
        const std::string where = std::string(sysRand ? "crt " : "engine ") + std::to_string(difficulty) + " seed " +
                                  std::to_string(seed);
        ship_fixtures::SeedRandom(sysRand, 1);
        const std::string first = Build(4, seed);
        ships.insert(first);
        // The next value drawn after a build shows where the sequence stands. Comparing it later
        // catches a build that gives the same ship but takes a different number of draws.
        const int after = Globals::RNG.Get();
        // Another state before the build changes nothing, and the seed is not
        // put back afterwards.
        ship_fixtures::SeedRandom(sysRand, 999);
        // One more draw moves the source away even from a fresh seed, so the second build starts
        // from a state the first did not have.
        Globals::RNG.Get();
        EXPECT_EQ(Build(4, seed), first) << where;
        EXPECT_EQ(Globals::RNG.Get(), after) << where;
        // Seed 0 keeps the source as it is: seeding it by hand gives the same
        // ship again.
        ship_fixtures::SeedRandom(sysRand, static_cast<unsigned int>(seed));
        EXPECT_EQ(Build(4, 0), first) << where;
    }
    // The seeds do make different ships, with and without drones.
    EXPECT_GT(ships.size(), 9u);
    auto some = [&ships](const std::string &part) {
        return std::any_of(ships.begin(), ships.end(), [&part](const std::string &s) { return s.find(part) != s.npos; });
    };
    // The space before the letter ties the match to a drone entry of the dump, and not to some
    // other text that contains "d:".
    EXPECT_TRUE(some(" d:"));
    EXPECT_TRUE(some("RICH_B"));
}

}  // namespace

}  // namespace ShipGenerator_test
