// labels: unit
// A ship's equipment through the ship: stores with and without their
// systems, items, the order in which shots leave, a new ship armed from its
// blueprint with the random extras of its level, and a ship written back
// into a blueprint and armed again from it.

#include "Gameplay/Missile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipSystems/WeaponSystem.h"

#include "ship_manager_fixture.h"

#include <memory>

namespace ShipEquipment_test {

namespace {

using ship_manager_fixture::logged;

// Builds ships from small blueprints and checks what they carry through ShipManager's own calls:
// stores, weapons, augments and shots. A test registers the weapons it needs with Laser, turns a
// blueprint from Armed or Blueprint into a ship with Make, then acts on the ship and compares
// counts or the order given by Names. The weapon blueprints sit in the global BlueprintManager
// table, so a weapon has to be registered before the ship that lists it is made.
class ShipEquipment : public ship_manager_fixture::ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        ship_manager_fixture::AddTestGun();
    }
    void TearDown() override
    {
        ship_manager_fixture::RemoveTestGun();
        ShipManagerTest::TearDown();
    }

    // A one-bar laser charging in 1 s; rarity 0 keeps it out of random picks.
    static WeaponBlueprint &Laser(const std::string &name, int rarity = 0, int cost = 10)
    {
        WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints[name];
        bp.name = name;
        bp.type = ProjectileFactory::FACTORY_LASER_BLAST;
        bp.shots = 1;
        bp.cooldown = 1.0f;
        bp.power = 1;
        bp.damage.iDamage = 1;
        bp.weaponArt = "test_gun";
        bp.desc.cost = cost;
        bp.desc.rarity = rarity;
        return bp;
    }

    // A ship with weapons in room 4 (level 4) and the listed weapons.
    static ShipBlueprint Armed(std::vector<std::string> weapons, bool withWeapons = true)
    {
        ShipBlueprint bp = Blueprint();
        Add(bp, SYSTEM_WEAPONS, 4, 4, withWeapons);
        // The size is read before the next line moves the list away; the other way round the count
        // would come from an emptied vector.
        bp.weaponCount = static_cast<int>(weapons.size());
        bp.weapons = std::move(weapons);
        return bp;
    }

    static std::vector<std::string> Names(ShipManager &ship)
    {
        std::vector<std::string> names;
        for (ProjectileFactory *weapon : ship.GetWeaponList()) names.push_back(weapon->blueprint->name);
        return names;
    }
};

TEST_F(ShipEquipment, StoresWithoutAndWithTheirSystems)
{
    ShipBlueprint bp = Blueprint();
    bp.missiles = 3;
    bp.drone_count = 2;
    // The blueprint knows the weapon system but the ship starts without it, so its missiles sit in
    // the temporary count until the system is added.
    Add(bp, SYSTEM_WEAPONS, 4, 2, false);
    ShipManager &ship = Make(0, bp);
    EXPECT_EQ(ship.tempMissileCount, 3);
    EXPECT_EQ(ship.tempDroneCount, 2);

    struct Case {
        int type;
        int count;
    };
    // Type 0 is missiles, 1 fuel and 2 drones; other numbers answer -1, which can't be mistaken
    // for an empty store.
    for (const Case &c : {Case{0, 3}, Case{1, 16}, Case{2, 2}, Case{3, -1}, Case{-1, -1}}) {
        EXPECT_EQ(ship.GetItemCount(c.type), c.count) << c.type;
    }
    // Counts stop at zero instead of going negative: 3 - 5 gives 0 missiles, and for the drones 1
    // - 4 gives 0.
    ship.ModifyMissileCount(-5);
    EXPECT_EQ(ship.GetMissileCount(), 0);
    EXPECT_EQ(ship.ModifyDroneCount(-1), 1);
    EXPECT_EQ(ship.ModifyDroneCount(-4), 0);

    // One of each kind; an unknown kind changes nothing.
    ItemBlueprint item;
    for (int type : {0, 1, 2, 5}) {
        item.type = type;
        ship.AddItem(&item);
    }
    EXPECT_EQ(ship.GetMissileCount(), 1);
    EXPECT_EQ(ship.fuel_count, 17);
    EXPECT_EQ(ship.GetDroneCount(), 1);

    // A weapon system bought later takes the store over.
    ship.ModifyMissileCount(4);
    // The store held 1 missile from the item plus 4, so 5 move into the new system. From here the
    // same ship calls work on the system's count, 5 - 2 = 3.
    ship.AddSystem(SYSTEM_WEAPONS);
    ASSERT_NE(ship.weaponSystem, nullptr);
    EXPECT_EQ(ship.weaponSystem->missile_count, 5);
    EXPECT_EQ(ship.tempMissileCount, 0);
    ship.ModifyMissileCount(-2);
    EXPECT_EQ(ship.GetMissileCount(), 3);
    EXPECT_EQ(ship.GetItemCount(0), 3);
}

TEST_F(ShipEquipment, PoweringWithoutASystemIsLoggedAndAllowed)
{
    ShipManager &ship = Make(0, Blueprint());
    logged.clear();
    EXPECT_TRUE(ship.PowerWeapon(nullptr, true, false));
    EXPECT_TRUE(ship.DePowerWeapon(nullptr, true));
    EXPECT_TRUE(ship.PowerDrone(nullptr, 0, true, false));
    EXPECT_TRUE(ship.DePowerDrone(nullptr, true));
    const std::vector<std::string> expected = {
        "Shouldn't be powering weapons, no weapon system\n", "Shouldn't be powering weapons, no weapon system\n",
        "Shouldn't be powering drones, no drone system\n", "Shouldn't be powering drones, no drone system\n"};
    EXPECT_EQ(logged, expected);
    // The remaining calls must also cope with the missing systems, answering 0, nullptr or an
    // empty list.
    EXPECT_EQ(ship.AddWeapon(&Laser("L"), -1), 0);
    EXPECT_EQ(ship.RemoveWeapon(0), 0);
    EXPECT_EQ(ship.AddDrone(nullptr, -1), nullptr);
    EXPECT_EQ(ship.RemoveDrone(0), 0);
    EXPECT_TRUE(ship.GetWeaponList().empty());
    EXPECT_TRUE(ship.GetDroneList().empty());
    EXPECT_EQ(ship.GetWeaponTotal(), 0);
    EXPECT_EQ(ship.GetDroneTotal(), 0);
    EXPECT_EQ(ship.GetWeaponValue(0), 0);
    EXPECT_EQ(ship.GetDroneValue(0), 0);
    EXPECT_EQ(ship.GetNextShot(), nullptr);
    EXPECT_EQ(ship.GetNewDroneArrivals(), nullptr);
}

TEST_F(ShipEquipment, ShotsLeaveBarrageFirstLastInFirstOut)
{
    Laser("GUN");
    ShipManager &ship = Make(1, Armed({"GUN"}));
    ASSERT_EQ(ship.GetWeaponTotal(), 1);
    ProjectileFactory *gun = ship.GetWeaponList()[0];
    ASSERT_TRUE(ship.PowerWeapon(gun, false, false));
    // The weapon system's loop drives the gun, so it gets frames before Fire and more until a shot
    // is queued. The assertion after them keeps the order check from running without a shot.
    for (int f = 0; f < 16; ++f) ship.weaponSystem->OnLoop();
    gun->Fire({Pointf(100.0f, 100.0f)}, 0);
    for (int f = 0; f < 8 && !gun->QueuedShots(); ++f) ship.weaponSystem->OnLoop();
    ASSERT_TRUE(gun->QueuedShots());

    // Every frame two barrage shots wait; they leave before the gun's shot
    // even in the frame that shot is ready, the later one first.
    std::unique_ptr<Projectile> gunShot;
    for (int f = 0; f < 40 && !gunShot; ++f) {
        ship.weaponSystem->OnLoop();
        auto *first = new Missile(Pointf(1.0f, 1.0f), 1, 0, Pointf(5.0f, 5.0f), 0.0f);
        auto *second = new Missile(Pointf(2.0f, 2.0f), 1, 0, Pointf(5.0f, 5.0f), 0.0f);
        // GetNextShot takes from the back of the barrage, so second leaves before first. The
        // missiles are made with plain new and the caller owns what comes out, hence the
        // unique_ptr around each result.
        ship.superBarrage = {first, second};
        std::unique_ptr<Projectile> a(ship.GetNextShot());
        std::unique_ptr<Projectile> b(ship.GetNextShot());
        EXPECT_EQ(a.get(), second);
        EXPECT_EQ(b.get(), first);
        // With the barrage used up, the third call reaches the gun. It gives nullptr until the
        // queued shot is ready, which ends the loop.
        gunShot.reset(ship.GetNextShot());
    }
    ASSERT_NE(gunShot, nullptr);
    EXPECT_EQ(ship.GetNextShot(), nullptr);
    EXPECT_TRUE(ship.superBarrage.empty());
}

TEST_F(ShipEquipment, ArmouryFromTheBlueprintWithRandomExtras)
{
    Laser("LISTED");
    // A rarity of 1 lets these four into the random draw, while LISTED at rarity 0 comes only from
    // the blueprint.
    Laser("RANDOM_A", 1);
    Laser("RANDOM_B", 1);
    Laser("RANDOM_C", 1);
    Laser("RANDOM_D", 1);
    struct Case {
        int shipId;
        int level;
        int weapons;  // listed one plus the extras, never above 4
    };
    // The expected count is 1 + level, held at 4: level 1 gives 2, level 3 gives 4, and level 5
    // stays at 4 instead of 6.
    const Case cases[] = {{1, 0, 1}, {1, 1, 2}, {1, 3, 4}, {1, 5, 4}, {0, 2, 3}};
    for (const Case &c : cases) {
        ShipBlueprint bp = Armed({"LISTED", "UNUSED"});
        bp.weaponCount = 1;
        // Room for more than four: the limit is the armoury's own.
        bp.weaponSlots = 6;
        bp.missiles = 6;
        bp.augments = {"SCRAP_COLLECTOR"};
        ShipManager &ship = Make(c.shipId, bp, c.level);
        const std::vector<std::string> names = Names(ship);
        ASSERT_EQ(static_cast<int>(names.size()), c.weapons) << "level " << c.level;
        EXPECT_EQ(names[0], "LISTED");
        for (size_t i = 1; i < names.size(); ++i) EXPECT_EQ(names[i].rfind("RANDOM_", 0), 0u) << names[i];
        EXPECT_EQ(ship.GetMissileCount(), 6);
        EXPECT_EQ(ship.HasAugmentation("SCRAP_COLLECTOR"), 1);
        // The ship has to go before the tables are reset and the next case makes its own. The
        // reference named ship dangles from here on.
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipEquipment, ListedWeaponsStopAtTheCountAndTheSlots)
{
    for (const char *name : {"A", "B", "C", "D", "E"}) Laser(name);
    ShipBlueprint bp = Armed({"A", "B", "C", "D", "E"});
    bp.weaponSlots = 3;
    ShipManager &ship = Make(0, bp);
    EXPECT_EQ(Names(ship), (std::vector<std::string>{"A", "B", "C"}));

    // A count beyond the list loads the list.
    ShipBlueprint shortList = Armed({"D"});
    shortList.weaponCount = 3;
    ShipManager &enemy = Make(1, shortList);
    EXPECT_EQ(Names(enemy), (std::vector<std::string>{"D"}));
}

TEST_F(ShipEquipment, RemoveItemTakesTheAugmentBeforeAWeapon)
{
    Laser("TWIN", 0, 40);
    Laser("OTHER");
    ShipManager &ship = Make(0, Armed({"OTHER", "TWIN"}));
    // The same name now stands for an augment and for the weapon in slot 1. Each RemoveItem takes
    // one thing, so two calls are needed to lose both.
    ship.AddAugmentation("TWIN");
    ship.RemoveItem("TWIN");
    EXPECT_EQ(ship.HasAugmentation("TWIN"), 0);
    EXPECT_EQ(Names(ship), (std::vector<std::string>{"OTHER", "TWIN"}));
    ship.RemoveItem("TWIN");
    EXPECT_EQ(Names(ship), (std::vector<std::string>{"OTHER"}));
    ship.RemoveItem("NOTHING");
    EXPECT_EQ(Names(ship), (std::vector<std::string>{"OTHER"}));
    // Removing a slot answers the weapon's cost.
    EXPECT_EQ(ship.AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["TWIN"], -1), 0);
    EXPECT_EQ(ship.RemoveWeapon(1), 40);
    EXPECT_EQ(ship.RemoveWeapon(5), 0);
}

TEST_F(ShipEquipment, EquipmentListAndAddingByName)
{
    Laser("GUN");
    BlueprintManager::Blueprints.augmentBlueprints["SCRAP_COLLECTOR"].name = "SCRAP_COLLECTOR";
    ShipManager &ship = Make(0, Armed({}));
    // A name is placed by the blueprint table that knows it; UNKNOWN is in neither and is dropped.
    ship.AddEquipmentFromList({"GUN", "SCRAP_COLLECTOR", "UNKNOWN"});
    EXPECT_EQ(Names(ship), (std::vector<std::string>{"GUN"}));
    EXPECT_EQ(ship.GetEquipmentList(), (std::vector<std::string>{"GUN", "SCRAP_COLLECTOR"}));
}

TEST_F(ShipEquipment, SavedBlueprintArmsTheSameShip)
{
    Laser("ONE");
    Laser("TWO");
    // The one weapon here with a rarity above 0, so the single extra drawn at level 1 has to be
    // this one.
    Laser("EXTRA", 1);
    ShipBlueprint bp = Armed({"ONE"});
    Add(bp, SYSTEM_SHIELDS, 0, 2);
    Add(bp, SYSTEM_ENGINES, 1, 1);
    bp.missiles = 8;
    bp.bp_count = 3;
    bp.augments = {"SCRAP_COLLECTOR"};
    ShipManager &ship = Make(1, bp, 1);
    ship.AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["TWO"], -1);
    ship.ModifyMissileCount(-2);
    ship.UpgradeSystem(SYSTEM_ENGINES, 2);
    ship.ship.hullIntegrity.first = 21;
    const std::vector<std::string> before = Names(ship);
    ASSERT_EQ(before, (std::vector<std::string>{"ONE", "EXTRA", "TWO"}));

    // With false the ship's state is only returned and myBlueprint keeps the list it was built
    // from; the call with true at the end replaces it.
    const ShipBlueprint saved = ship.SaveToBlueprint(false);
    EXPECT_EQ(ship.myBlueprint.weapons, bp.weapons);
    EXPECT_EQ(saved.weapons, before);
    EXPECT_EQ(saved.weaponCount, 3);
    EXPECT_EQ(saved.missiles, 6);
    EXPECT_EQ(saved.health, 21);
    EXPECT_EQ(saved.bp_count, 3);
    EXPECT_EQ(saved.maxPower, 3 + 8);
    EXPECT_EQ(saved.augments, (std::vector<std::string>{"SCRAP_COLLECTOR"}));
    EXPECT_EQ(saved.systems, (std::vector<int>{SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_WEAPONS}));
    // Engines start at level 1 and gain 2, weapons start at 4; the saved figures are one higher, 1
    // + 2 + 1 = 4 and 4 + 1 = 5.
    EXPECT_EQ(saved.systemInfo.at(SYSTEM_ENGINES).powerLevel, 4);
    EXPECT_EQ(saved.systemInfo.at(SYSTEM_WEAPONS).powerLevel, 5);
    EXPECT_EQ(saved.layoutFile, "fixture");
    EXPECT_EQ(saved.blueprintName, "FIXTURE");

    // The saved blueprint is held by value, so it outlives its ship. The old ship goes first
    // because the rebuilt one takes the same id.
    ships.clear();
    ship_fixtures::ResetShipTables();
    // Rebuilt at level 0: no extras are drawn, the saved list is the armoury.
    ShipManager &rebuilt = Make(1, saved, 0);
    EXPECT_EQ(Names(rebuilt), before);
    EXPECT_EQ(rebuilt.GetMissileCount(), 6);
    EXPECT_EQ(rebuilt.HasAugmentation("SCRAP_COLLECTOR"), 1);

    rebuilt.SaveToBlueprint(true);
    EXPECT_EQ(rebuilt.myBlueprint.weapons, before);
}

}  // namespace

}  // namespace ShipEquipment_test
