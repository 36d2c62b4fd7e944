// labels: unit
// A whole ship set up from fixture blueprints: the reactor and the starting
// levels, the medical and clone bays taking each other's place, manning
// stations, scrap, the room limits, upgrades, the sensors' capabilities and
// the neutral answers for systems a ship lacks.

#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/Shields.h"

#include "ship_manager_fixture.h"

#include <algorithm>
#include <utility>

namespace ShipManager_test {

namespace {

using ship_manager_fixture::logged;
using ship_manager_fixture::ShipManagerTest;

using ShipSetUp = ShipManagerTest;

// The starting level is the template level, with 0 counted as 1, plus the ship level, capped by
// the system blueprint. AddSystem answers that level minus the raw template level, which is why a
// template of 0 reports 3 for a level of 3, and a maximum of 0 gives 0 - 5 = -5.
TEST_F(ShipSetUp, ReactorAndStartLevels)
{
    struct Case {
        int shipLevel;
        int templateLevel;
        int blueprintMax;
        int level;   // the system's starting level
        int answer;  // what AddSystem answers
    };
    const Case cases[] = {
        {2, 1, 8, 3, 2},  // template level + ship level
        {2, 0, 8, 3, 3},  // a template level of 0 counts as 1
        {0, 2, 8, 2, 0},
        {3, 2, 4, 4, 2},  // capped by the system blueprint
        {1, 5, 0, 0, -5},  // no system blueprint: a maximum of 0
    };
    for (const Case &c : cases) {
        // The blueprint table is shared by all ships, so the maximum is written on each pass
        // before the ship is made; otherwise the cap of the previous case would carry over.
        BlueprintManager::Blueprints.systemBlueprints["engines"].maxPower = c.blueprintMax;
        ShipBlueprint bp = Blueprint();
        // The final false adds a template without listing the system as installed. This leaves the
        // installation to the explicit AddSystem call below, whose answer is under test.
        Add(bp, SYSTEM_ENGINES, 1, c.templateLevel, false);
        ShipManager &ship = Make(1, bp, c.shipLevel);
        // The reactor starts from the fixture blueprint's 8 bars and gains 3 for each ship level:
        // level 2 gives 14, level 3 gives 17.
        EXPECT_EQ(PowerManager::GetPowerManager(1)->currentPower.second, 3 * c.shipLevel + 8);
        EXPECT_EQ(ship.AddSystem(SYSTEM_ENGINES), c.answer) << c.templateLevel << " at " << c.shipLevel;
        EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_ENGINES), c.level) << c.templateLevel << " at " << c.shipLevel;
        // One engine entry is expected on each pass, although the passes share side 1's registry
        // and only the ships are cleared between them. Entries of an earlier ship must not add up.
        EXPECT_EQ(ship.HasEquipment("engines"), 1);
        ships.clear();
    }
}

TEST_F(ShipSetUp, SystemsInstalledFromTheBlueprint)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 2);
    Add(bp, SYSTEM_ENGINES, 1, 2);
    Add(bp, SYSTEM_MEDBAY, 2, 1);
    Add(bp, SYSTEM_PILOT, 3, 1);
    Add(bp, SYSTEM_OXYGEN, 7, 1);
    // Add returns the template by reference, so its fields can still be changed before the ship is
    // made. This maximum of 3 later wins over the one in the system blueprint.
    Add(bp, SYSTEM_SENSORS, 5, 1).maxPower = 3;
    // A template for the doors that is not installed.
    Add(bp, SYSTEM_DOORS, 6, 1, false);
    bp.systemInfo[SYSTEM_SHIELDS].bp = 7;
    ShipManager &ship = Make(0, bp);

    ASSERT_EQ(ship.vSystemList.size(), 6u);
    // systemKey maps a system id to its index in vSystemList, and the indices follow the order of
    // bp.systems. Shields, listed first, get 0 and sensors, listed last, get 5.
    for (size_t i = 0; i < bp.systems.size(); ++i) {
        EXPECT_EQ(ship.systemKey[bp.systems[i]], static_cast<int>(i));
        EXPECT_EQ(ship.GetSystem(bp.systems[i]), ship.vSystemList[i]);
    }
    // A template alone does not make a system present: the key stays at -1 until the system is
    // really installed.
    EXPECT_EQ(ship.systemKey[SYSTEM_DOORS], -1);
    EXPECT_NE(ship.shieldSystem, nullptr);
    // The ship reaches its shields both through a typed pointer and through the general list. Both
    // must lead to one object, or changes made through one would be missed by the other.
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS), static_cast<ShipSystem *>(ship.shieldSystem));
    EXPECT_NE(ship.engineSystem, nullptr);
    EXPECT_NE(ship.medbaySystem, nullptr);
    EXPECT_NE(ship.oxygenSystem, nullptr);
    // The two counts are kept apart because each kind has its own limit. Here 4 + 2 covers the six
    // entries of vSystemList.
    EXPECT_EQ(ship.GetSystemCount(), 4);     // shields, engines, medical bay, oxygen
    EXPECT_EQ(ship.GetSubSystemCount(), 2);  // piloting, sensors
    EXPECT_EQ(ship.GetSystemRoom(SYSTEM_MEDBAY), 2);
    EXPECT_EQ(ship.GetSystemInRoom(7), ship.GetSystem(SYSTEM_OXYGEN));
    EXPECT_EQ(ship.GetSystemInRoom(4), nullptr);
    EXPECT_EQ(ship.vSystemList[0]->bpCost, 7);
    // The template's maximum, else the system blueprint's.
    EXPECT_EQ(ship.GetSystem(SYSTEM_SENSORS)->maxLevel, 3);
    EXPECT_EQ(ship.GetSystem(SYSTEM_ENGINES)->maxLevel, 8);
    EXPECT_EQ(ship.GetMaxSystemLevel(SYSTEM_SENSORS), 3);
    EXPECT_EQ(ship.GetMaxSystemLevel(SYSTEM_ENGINES), 8);
    // Cloaking has neither a template nor an installed system in this ship, so its maximum is 0.
    EXPECT_EQ(ship.GetMaxSystemLevel(SYSTEM_CLOAKING), 0);
    // The per-room tables take their size from the layout, which has eight rooms here. They must
    // be sized before anything indexes them by room id, 0 to 7.
    EXPECT_EQ(ship.hitByBeam, std::vector<float>(8, -10000.0f));
    EXPECT_EQ(ship.fireExtinguishers.size(), 8u);
    EXPECT_EQ(ship.crewCounts, std::vector<std::vector<int>>(2, std::vector<int>(8, 0)));
    EXPECT_EQ(ship.tempVision.size(), 8u);

    // A later purchase adds the doors; an id without a template adds nothing.
    ship.addedSystem = false;
    // An answer of 0 is no sign of failure: the doors start at level 1, equal to their template,
    // so the difference is 0. The teleporter without a template answers 0 too, so only the key and
    // the list size tell the two apart.
    EXPECT_EQ(ship.AddSystem(SYSTEM_DOORS), 0);
    EXPECT_TRUE(ship.addedSystem);
    // The purchase is appended behind the six existing systems, so it takes index 6 and the
    // earlier keys stay valid.
    EXPECT_EQ(ship.systemKey[SYSTEM_DOORS], 6);
    EXPECT_EQ(ship.AddSystem(SYSTEM_TELEPORTER), 0);
    EXPECT_EQ(ship.vSystemList.size(), 7u);
}

// OnInit may run twice on one manager. The second run has to replace the systems and whatever
// points into them; if it only appended, the list would hold four systems instead of two.
TEST_F(ShipSetUp, SettingUpAgainKeepsOneSetOfSystems)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 2);
    Add(bp, SYSTEM_HACKING, 5, 1);
    ShipManager &ship = Make(1, bp);
    // The hacking system registers its own drone with the ship. This first count proves there is
    // an entry that the second set-up has to replace.
    ASSERT_EQ(ship.spaceDrones.size(), 1u);
    ASSERT_TRUE(ship.OnInit(&bp, 0));
    EXPECT_EQ(ship.vSystemList.size(), 2u);
    // Only the new hacking system's drone flies for the ship.
    ASSERT_EQ(ship.spaceDrones.size(), 1u);
    // The drone is a member of the hacking system, so its address belongs to that one object. An
    // entry left from the first set-up would point into a system that has been replaced.
    EXPECT_EQ(ship.spaceDrones[0], static_cast<SpaceDrone *>(&ship.hackingSystem->drone));
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS), static_cast<ShipSystem *>(ship.shieldSystem));
}

// A layout that cannot be read leaves the side without rooms: nothing may
// still reach the rooms an earlier ship of the side freed, and the set-up
// answers false.
TEST_F(ShipSetUp, MissingLayoutLeavesNoFreedRoomsBehind)
{
    struct Case {
        const char *before;
        bool sameManager;  // set up again over the ship that was built first
    };
    const Case cases[] = {
        {"an earlier ship of the side was freed", false},
        {"the ship itself is set up again", true},
    };
    // Both cases start from a fully working ship with systems, crew and a fire, so there is plenty
    // that refers to rooms when the second set-up fails to provide them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        ShipBlueprint good = Blueprint();
        Add(good, SYSTEM_SHIELDS, 0, 2);
        Add(good, SYSTEM_ENGINES, 1, 1);
        Add(good, SYSTEM_OXYGEN, 7, 1);
        Add(good, SYSTEM_MEDBAY, 2, 1);
        CrewBlueprint crew;
        crew.name = "human";
        crew.crewNameLong = TextString("Ivo", true);
        good.customCrew = {crew, crew};
        ShipManager &first = Make(1, good);
        first.StartFire(1);
        // The room graph belongs to the side, not to the manager. Seeing eight rooms first makes
        // the later count of 0 proof that the failed set-up emptied it.
        ASSERT_EQ(ShipGraph::GetShipInfo(1)->RoomCount(), 8);

        // The copy keeps the systems and the crew and changes only the layout name. The set-up
        // thus meets systems whose rooms 0, 1, 2 and 7 do not exist.
        ShipBlueprint missing = good;
        missing.layoutFile = "no_such_layout";
        ShipManager *ship = &first;
        if (!c.sameManager) {
            // Clearing the list destroys the first ship, so the reference first dangles from here
            // on. The pointer is moved to the new manager before anything else uses it.
            ships.clear();
            ships.push_back(std::make_unique<ShipManager>(1));
            ship = ships.back().get();
        }
        // Messages from building the good ship are dropped, so the search below can only find one
        // written by this failing set-up.
        logged.clear();
        EXPECT_FALSE(ship->OnInit(&missing, 0));
        EXPECT_NE(std::find(logged.begin(), logged.end(), "AH! Ship import failed!\n"), logged.end());
        EXPECT_EQ(ShipGraph::GetShipInfo(1)->RoomCount(), 0);
        EXPECT_TRUE(ship->ship.vRoomList.empty());
        EXPECT_TRUE(ship->hitByBeam.empty());
        // The fire lit in room 1 must be gone as well. The question is asked for a room that no
        // longer exists, and the answer has to be 0 rather than a read beyond the grid.
        EXPECT_EQ(ship->fireSpreader.CountInRoom(1), 0);
        // The roomless ship still runs its frames.
        ship_fixtures::RunFrames(5, 1.0f, [&] { ship->OnLoop(); });
        ships.clear();
    }
}

// A template for shields is enough to create the Shields object. Code may therefore find
// shieldSystem set on a ship without installed shields and must ask HasSystem to know whether they
// are present.
TEST_F(ShipSetUp, ShieldsObjectExistsBeforeItIsInstalled)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 2, false);
    ShipManager &ship = Make(0, bp);
    ASSERT_NE(ship.shieldSystem, nullptr);
    EXPECT_FALSE(ship.HasSystem(SYSTEM_SHIELDS));
    EXPECT_TRUE(ship.vSystemList.empty());

    Shields *before = ship.shieldSystem;
    ship.AddSystem(SYSTEM_SHIELDS);
    // AddSystem takes over the existing object instead of making a second one, so pointers fetched
    // before the purchase remain valid.
    EXPECT_EQ(ship.shieldSystem, before);
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS), static_cast<ShipSystem *>(before));
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_SHIELDS), 2);

    // Without even a template there is nothing to create, so the pointer is null and callers have
    // to check it.
    ShipBlueprint none = Blueprint();
    EXPECT_EQ(Make(1, none).shieldSystem, nullptr);
}

// The bays sit in room 2 (2 x 2); the other six systems fill the count of
// eight powered systems.
ShipBlueprint BayShip(int installedBay, int installedLevel)
{
    ShipBlueprint bp = ShipManagerTest::Blueprint();
    ShipManagerTest::Add(bp, SYSTEM_SHIELDS, 0, 1);
    ShipManagerTest::Add(bp, SYSTEM_ENGINES, 1, 1);
    ShipManagerTest::Add(bp, installedBay, 2, installedLevel);
    ShipManagerTest::Add(bp, SYSTEM_OXYGEN, 7, 1);
    ShipManagerTest::Add(bp, SYSTEM_TELEPORTER, 4, 1);
    ShipManagerTest::Add(bp, SYSTEM_CLOAKING, 5, 1);
    ShipManagerTest::Add(bp, SYSTEM_MIND, 6, 1);
    ShipManagerTest::Add(bp, SYSTEM_WEAPONS, 3, 1);
    // The bay that is not installed still gets a template for the same room, at level 1. AddSystem
    // adds nothing for an id without one, so the exchange could not take place.
    const int other = installedBay == SYSTEM_MEDBAY ? SYSTEM_CLONEBAY : SYSTEM_MEDBAY;
    ShipManagerTest::Add(bp, other, 2, 1, false);
    return bp;
}

TEST_F(ShipSetUp, MedicalAndCloneBaysReplaceEachOther)
{
    struct Case {
        int installed;
        int added;
        const char *removedName;
        const char *addedName;
    };
    const Case cases[] = {
        {SYSTEM_CLONEBAY, SYSTEM_MEDBAY, "clonebay", "medbay"},
        {SYSTEM_MEDBAY, SYSTEM_CLONEBAY, "medbay", "clonebay"},
    };
    for (const Case &c : cases) {
        ShipManager &ship = Make(0, BayShip(c.installed, 3));
        ASSERT_EQ(ship.GetSystemCount(), 8);
        // With eight powered systems the ship is full for a newcomer such as drones. The other bay
        // still fits, because it takes the place of the installed one and the count stays at
        // eight.
        EXPECT_FALSE(ship.CanFitSystem(SYSTEM_DRONES));
        EXPECT_TRUE(ship.CanFitSystem(c.added));
        // The index is read before the exchange because the new bay must take over exactly this
        // place. The keys of the systems behind it then need no change.
        const int index = ship.systemKey[c.installed];
        // The old bay is asked to take another bar, and the free and used bars are then noted. The
        // reactor check after the exchange works from these two numbers.
        ship.IncreaseSystemPower(c.installed);
        const int freeBefore = ship.GetAvailablePower().first;
        const int powerBefore = ship.GetSystemPower(c.installed);

        // The count is compared as a difference, not with a fixed number, so the check does not
        // depend on how many entries of that name the set-up made.
        const int removedBefore = ship.HasEquipment(c.removedName);
        ship.addedSystem = false;
        ship.AddSystem(c.added);
        EXPECT_TRUE(ship.addedSystem);
        EXPECT_EQ(ship.GetSystemCount(), 8) << c.addedName;
        EXPECT_EQ(ship.vSystemList.size(), 8u);
        EXPECT_EQ(ship.systemKey[c.added], index);
        EXPECT_EQ(ship.systemKey[c.installed], -1);
        EXPECT_FALSE(ship.HasSystem(c.installed));
        EXPECT_EQ(ship.vSystemList[index]->GetId(), c.added);
        // At least the old bay's level, though the template says 1.
        EXPECT_EQ(ship.GetSystemPowerMax(c.added), 3);
        // The old bay's bars went back to the reactor; the new one powers up
        // by itself.
        EXPECT_EQ(ship.GetAvailablePower().first, freeBefore + powerBefore - ship.GetSystemPower(c.added));
        // One of the old bay's name leaves the equipment; the new one's
        // joins it.
        EXPECT_EQ(ship.HasEquipment(c.removedName), removedBefore - 1);
        EXPECT_GE(ship.HasEquipment(c.addedName), 1);
        // Each bay has its own typed pointer, and exactly one of them may be set. The pointer to
        // the replaced bay must become null, since code that tests it would otherwise take that
        // bay as present.
        EXPECT_EQ(c.added == SYSTEM_MEDBAY, ship.medbaySystem != nullptr);
        EXPECT_EQ(c.added == SYSTEM_CLONEBAY, ship.cloneSystem != nullptr);
        ships.clear();
        // The registry of a side is static and outlives its ships, so destroying the ship is not
        // enough to give the next case a fresh start.
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipSetUp, BaySlotOnThePlayersShip)
{
    struct Case {
        int shipId;
        int room;
        int templateSlot;
        int blocked;      // the slot filled for crew and intruders, -1 none
        int cloneSlot;    // what the clone bay records
        bool logged;
    };
    const Case cases[] = {
        {0, 2, -1, 1, 1, false},   // slot 1 by default
        {0, 2, 3, 3, 3, false},
        {0, 2, -2, -1, -2, false},  // -2 blocks nothing
        {0, 6, -1, -1, -2, true},  // a 1 x 1 room has no slot 1
        {1, 2, -1, -1, -1, false},  // the enemy blocks nothing
    };
    // On the player's ship a template slot of -1 means the default slot 1, and -2 means none. Room
    // 6 has only slot 0, so the default fails there, is logged and is recorded as -2. The enemy's
    // bay keeps the -1 from its template.
    for (const Case &c : cases) {
        ShipBlueprint bp = Blueprint();
        ShipBlueprint::SystemTemplate &t = Add(bp, SYSTEM_CLONEBAY, c.room, 1);
        t.slot = c.templateSlot;
        logged.clear();
        ShipManager &ship = Make(c.shipId, bp);
        ASSERT_NE(ship.cloneSystem, nullptr);
        EXPECT_EQ(ship.cloneSystem->slot, c.cloneSlot) << c.templateSlot;
        const Room &room = *ship.ship.vRoomList[c.room];
        // Each slot of the room is asked, so the test also catches a wrong slot being blocked.
        // With blocked at -1 no slot matches, and all of them must be open for crew and intruders
        // alike.
        for (int slot = 0; slot < room.GetNumSlots(); ++slot) {
            EXPECT_EQ(ship.ship.IsSlotFilled(slot, c.room, false), slot == c.blocked) << c.templateSlot << " " << slot;
            EXPECT_EQ(ship.ship.IsSlotFilled(slot, c.room, true), slot == c.blocked) << c.templateSlot << " " << slot;
        }
        bool told = false;
        // Other messages may be logged during the set-up, so the whole log is searched for the
        // phrase instead of comparing a single line.
        for (const std::string &line : logged) told = told || line.find("no slot") != std::string::npos;
        EXPECT_EQ(told, c.logged) << c.templateSlot;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

// Installing a bay during play blocks a slot where someone may already stand. The set-up has to
// move that crew member, or two things would claim the slot.
TEST_F(ShipSetUp, CrewStepOffTheBedOfANewBay)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_PILOT, 3, 1);
    Add(bp, SYSTEM_MEDBAY, 2, 1, false);
    ShipManager &ship = Make(0, bp);
    std::vector<CrewMember *> inBay;
    for (const char *name : {"Ann", "Bo"}) {
        CrewMember *crew = ship.AddCrewMember(name, "human", false, 2, true, true);
        ASSERT_NE(crew, nullptr);
        inBay.push_back(crew);
    }
    // This makes sure the case is real: the second crew member stands on slot 1, the one the bay
    // will block by default.
    ASSERT_EQ(inBay[1]->GetCurrentSlot().slotId, 1);

    ship.AddSystem(SYSTEM_MEDBAY);
    EXPECT_TRUE(ship.ship.IsSlotFilled(1, 2, false));
    EXPECT_TRUE(ship.ship.IsSlotFilled(1, 2, true));
    // Room 2 has four slots, so three remain for two people. Both must stay in the room, off slot
    // 1, and not end up sharing a slot.
    for (CrewMember *crew : inBay) {
        EXPECT_EQ(crew->GetCurrentSlot().roomId, 2);
        EXPECT_NE(crew->GetCurrentSlot().slotId, 1);
    }
    EXPECT_NE(inBay[0]->GetCurrentSlot().slotId, inBay[1]->GetCurrentSlot().slotId);
}

// A template slot and direction of -1 select the built-in station of that system; other values
// replace it on either side. The default for piloting depends on the side: it faces direction 1 on
// ship 0 and 2 on ship 1.
TEST_F(ShipSetUp, ManningStations)
{
    struct Case {
        int shipId;
        int system;
        int room;
        int templateSlot;
        int templateDirection;
        int slot;
        int direction;
    };
    const Case cases[] = {
        {0, SYSTEM_SHIELDS, 0, -1, -1, 0, 3}, {0, SYSTEM_ENGINES, 1, -1, -1, 2, 0},
        {0, SYSTEM_WEAPONS, 4, -1, -1, 1, 2}, {0, SYSTEM_PILOT, 3, -1, -1, 0, 1},
        {0, SYSTEM_SENSORS, 5, -1, -1, 0, 2}, {0, SYSTEM_DOORS, 6, -1, -1, 0, 2},
        {0, SYSTEM_ENGINES, 1, 3, 1, 3, 1},   // the template's own station
        {1, SYSTEM_PILOT, 3, -1, -1, 0, 2},   {1, SYSTEM_SHIELDS, 0, 2, 3, 2, 3},
    };
    for (const Case &c : cases) {
        ShipBlueprint bp = Blueprint();
        ShipBlueprint::SystemTemplate &t = Add(bp, c.system, c.room, 1);
        // The station is written into the template before the ship is made, because the set-up is
        // what passes it on to the room.
        t.slot = c.templateSlot;
        t.direction = c.templateDirection;
        ShipManager &ship = Make(c.shipId, bp);
        EXPECT_EQ(ship.ship.GetPrimarySlot(c.room), c.slot) << c.shipId << " system " << c.system;
        EXPECT_EQ(ship.ship.GetPrimaryDirection(c.room), c.direction) << c.shipId << " system " << c.system;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipSetUp, SystemsWithoutAStationLeaveTheRoomUnmanned)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_OXYGEN, 7, 1);
    Add(bp, SYSTEM_MEDBAY, 2, 1);
    ShipManager &ship = Make(0, bp);
    // A ship without systems shows what the rooms answer when nothing has set a station. Making it
    // does not disturb the first reference, as the list owns each ship through its own pointer.
    ShipManager &plain = Make(1, Blueprint());
    EXPECT_EQ(ship.ship.GetPrimarySlot(7), plain.ship.GetPrimarySlot(7));
    // On the player's ship the medical bay blocks slot 1 of this room, yet that must not change
    // the primary slot.
    EXPECT_EQ(ship.ship.GetPrimarySlot(2), plain.ship.GetPrimarySlot(2));
}

TEST_F(ShipSetUp, EnemyArtilleryStations)
{
    ShipBlueprint bp = Blueprint();
    ShipBlueprint::SystemTemplate &t = Add(bp, SYSTEM_ARTILLERY, 0, 1);
    // One template describes all the artillery: the k-th installed copy takes the k-th room and
    // the k-th weapon. Both lists therefore need an entry for each copy.
    t.location = {0, 1, 4};
    t.weapon = {"ART_A", "ART_B", "ART_C"};
    // Add listed the system once. The list is replaced so that the id occurs three times, which
    // makes the set-up build three separate systems.
    bp.systems = {SYSTEM_ARTILLERY, SYSTEM_ARTILLERY, SYSTEM_ARTILLERY};
    ShipManager &ship = Make(1, bp);
    ASSERT_EQ(ship.artillerySystems.size(), 3u);
    const int rooms[] = {0, 1, 4};
    const int slots[] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ship.artillerySystems[k]->GetRoomId(), rooms[k]);
        EXPECT_EQ(ship.ship.GetPrimarySlot(rooms[k]), slots[k]) << k;
        EXPECT_EQ(ship.ship.GetPrimaryDirection(rooms[k]), 2) << k;
    }
    // The key names the latest.
    EXPECT_EQ(ship.systemKey[SYSTEM_ARTILLERY], 2);
    EXPECT_EQ(ship.HasEquipment("ART_B"), 1);
}

TEST_F(ShipSetUp, ScrapByDifficultyAndIncome)
{
    const std::pair<int, int> start[] = {{0, 30}, {1, 10}, {2, 0}};
    for (const auto &[difficulty, scrap] : start) {
        // The difficulty must be set before the ship is made, since the starting scrap is chosen
        // during the set-up.
        Settings::settings.difficulty = difficulty;
        ShipManager &ship = Make(0, Blueprint());
        EXPECT_EQ(ship.currentScrap, scrap) << difficulty;
        // A value that matches none of the three starting amounts is put in, so the reset has to
        // do real work to pass.
        ship.currentScrap = 5;
        ship.ResetScrapLevel();
        EXPECT_EQ(ship.currentScrap, scrap) << difficulty;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }

    // The difficulty no longer matters from here on: each case below overwrites the starting scrap
    // before it changes it.
    Settings::settings.difficulty = 1;
    BlueprintManager::Blueprints.augmentBlueprints["SCRAP_COLLECTOR"].value = 0.1f;
    struct Case {
        int amount;
        bool income;
        bool collector;
        int start;
        int result;
    };
    const Case cases[] = {
        {10, true, true, 0, 11},   // 10 x 1.1
        {10, false, true, 0, 10},  // not income: not scaled
        {-4, true, true, 10, 6},   // losses are never scaled
        {-20, true, false, 10, 0}, // never below 0
        {15, true, false, 1, 16},
    };
    // Only a gain marked as income is scaled: 10 becomes 11 with the collector. A loss of 4 takes
    // exactly 4, not 4.4, and 10 - 20 stops at 0 instead of going to -10.
    for (const Case &c : cases) {
        ShipManager &ship = Make(0, Blueprint());
        if (c.collector) ship.AddAugmentation("SCRAP_COLLECTOR");
        ship.currentScrap = c.start;
        ship.ModifyScrapCount(c.amount, c.income);
        EXPECT_EQ(ship.currentScrap, c.result) << c.amount;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipSetUp, ScrapIncomeMendsTheHullWithTheWelder)
{
    BlueprintManager::Blueprints.augmentBlueprints["SCRAP_COLLECTOR"].value = 0.1f;
    BlueprintManager::Blueprints.augmentBlueprints["REPAIR_ARM"].value = 0.15f;
    struct Case {
        bool collector;
        int hull;    // of 30
        int amount;
        int scrap;   // gained
        int mended;  // hull afterwards
    };
    const Case cases[] = {
        {false, 30, 20, 20, 30},  // a whole hull: nothing taken
        {false, 25, 20, 17, 27},  // 20 x 0.85
        {true, 25, 20, 19, 27},   // 20 x (1 + 0.1 - 0.15)
        {true, 29, -5, -5, 29},   // losses neither scaled nor mending
    };
    // The welder takes its share only while the hull is damaged. At 25 of 30 an income of 20
    // yields 17 scrap and 2 hull points. With the collector the rates are added, not multiplied:
    // 20 x 0.95 = 19, and the hull still gains 2.
    for (const Case &c : cases) {
        ShipManager &ship = Make(0, Blueprint());
        ship.AddAugmentation("REPAIR_ARM");
        if (c.collector) ship.AddAugmentation("SCRAP_COLLECTOR");
        // The damage is set after the ship is made, because the set-up fills in the hull itself.
        ship.ship.hullIntegrity.first = c.hull;
        ship.currentScrap = 10;
        ship.ModifyScrapCount(c.amount, true);
        EXPECT_EQ(ship.currentScrap, 10 + c.scrap) << c.hull << " " << c.amount;
        EXPECT_EQ(ship.ship.hullIntegrity.first, c.mended) << c.hull << " " << c.amount;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipSetUp, BuildPointsNeverDropBelowZero)
{
    ShipBlueprint bp = Blueprint();
    bp.bp_count = 4;
    ShipManager &ship = Make(0, bp);
    EXPECT_EQ(ship.GetBP(), 4);
    // 4 - 6 would be -2 but is held at 0, and nothing is remembered of the shortfall: the next 3
    // points give 3, not 1.
    EXPECT_EQ(ship.ModifyBP(-6), 0);
    EXPECT_EQ(ship.ModifyBP(3), 3);
    EXPECT_EQ(ship.GetLastDamage(), 0);
    ship.iLastDamage = 5;
    // Reading the last damage also clears it, so a caller gets each value once and has to keep it
    // if it is needed again.
    EXPECT_EQ(ship.GetLastDamage(), 5);
    EXPECT_EQ(ship.GetLastDamage(), 0);
}

TEST_F(ShipSetUp, RoomForSystemsAndUpgrades)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 2);
    Add(bp, SYSTEM_ENGINES, 1, 2).maxPower = 4;
    Add(bp, SYSTEM_PILOT, 3, 1);
    Add(bp, SYSTEM_SENSORS, 5, 1);
    Add(bp, SYSTEM_DOORS, 6, 1);
    Add(bp, SYSTEM_BATTERY, 7, 1, false);
    ShipManager &ship = Make(0, bp);
    EXPECT_TRUE(ship.CanFitSystem(SYSTEM_OXYGEN));
    // Piloting, sensors and doors make three subsystems, so one more fits. The battery is the
    // fourth and closes the limit, regardless of how many powered systems there are.
    EXPECT_TRUE(ship.CanFitSubsystem());
    ship.AddSystem(SYSTEM_BATTERY);
    EXPECT_EQ(ship.GetSubSystemCount(), 4);
    EXPECT_FALSE(ship.CanFitSubsystem());

    // The reactor is placed two bars below its limit of 25, so that a request for 5 has to be cut
    // down to 2.
    PowerManager::GetPowerManager(0)->currentPower.second = 23;
    struct Case {
        int id;
        int amount;
        int answer;
    };
    const Case cases[] = {
        {17, 5, 2},            // the reactor stops at 25
        {17, 1, 1},
        {SYSTEM_ENGINES, 5, 2},  // level 2 of 4
        {SYSTEM_ENGINES, 1, 1},
        {SYSTEM_OXYGEN, 3, 0},   // absent
        {-1, 3, 0},
    };
    // CanUpgrade answers how many of the wanted levels are possible, not a plain yes or no. It
    // changes nothing, which is why both requests for one id start from the same level.
    for (const Case &c : cases) EXPECT_EQ(ship.CanUpgrade(c.id, c.amount), c.answer) << c.id << " by " << c.amount;

    ship.UpgradeSystem(17, 5);
    EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.second, 25);
    // UpgradeSystem applies the same limits by itself: a request for 5 takes the engines from 2 to
    // 4. One more at the maximum is ignored without harm.
    ship.UpgradeSystem(SYSTEM_ENGINES, 5);
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_ENGINES), 4);
    ship.UpgradeSystem(SYSTEM_ENGINES, 1);
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_ENGINES), 4);

    // UpgradeAll lifts these systems straight to their maximum. Their templates set none, so the 8
    // comes from the system blueprints.
    ship.UpgradeAll();
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_SHIELDS), 8);
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_PILOT), 8);
}

TEST_F(ShipSetUp, SensorsCapabilities)
{
    // Capability k needs this much sensors power.
    const int needed[5] = {0, 1, 2, 4, 3};
    for (int level = 1; level <= 4; ++level) {
        ShipBlueprint bp = Blueprint();
        Add(bp, SYSTEM_SENSORS, 5, level);
        ShipManager &ship = Make(0, bp);
        // Unmanned: the crewless ship's frame counts its systems as manned.
        ship.GetSystem(SYSTEM_SENSORS)->SetActiveManned(0);
        ASSERT_EQ(ship.GetSystemPower(SYSTEM_SENSORS), level);
        // The loop goes one past both ends on purpose: 0 and 5 are no capabilities and must be
        // answered with false at any power.
        for (int k = 0; k <= 5; ++k) {
            const bool expected = k >= 1 && k <= 4 && level >= needed[k];
            EXPECT_EQ(ship.DoSensorsProvide(k), expected) << "power " << level << " capability " << k;
        }
        // A hacked sensors system with a strong effect provides nothing.
        ShipSystem *sensors = ship.GetSystem(SYSTEM_SENSORS);
        // Two fields work together here. bUnderAttack decides whether the system counts as hacked
        // at all, and iHackEffect gives the strength. Strength 1 is reported but leaves the
        // capability working; 2 takes it away.
        sensors->bUnderAttack = true;
        sensors->iHackEffect = 1;
        EXPECT_TRUE(ship.DoSensorsProvide(1));
        EXPECT_EQ(ship.IsSystemHacked(SYSTEM_SENSORS), 1);
        sensors->iHackEffect = 2;
        EXPECT_FALSE(ship.DoSensorsProvide(1));
        // The effect is left at 2 deliberately. Once the flag is down, the strength must be
        // ignored and the answer must be 0.
        sensors->bUnderAttack = false;
        EXPECT_EQ(ship.IsSystemHacked(SYSTEM_SENSORS), 0);
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipSetUp, NeutralAnswersForAbsentSystems)
{
    ShipManager &ship = Make(0, Blueprint());
    // The ids mix systems this ship does not have with numbers that must not be used as an index,
    // such as -1 and 40. Each query has to check the range before it looks up the key.
    for (int id : {-1, SYSTEM_SHIELDS, SYSTEM_OXYGEN, SYSTEM_HACKING, 16, 18, 19, 40}) {
        EXPECT_EQ(ship.GetSystem(id), nullptr) << id;
        EXPECT_FALSE(ship.HasSystem(id)) << id;
        EXPECT_EQ(ship.GetSystemRoom(id), -1) << id;
        EXPECT_EQ(ship.SystemRoom(id), -1) << id;
        EXPECT_FALSE(ship.SystemFunctions(id)) << id;
        EXPECT_FALSE(ship.SystemLocked(id)) << id;
        EXPECT_EQ(ship.IsSystemHacked(id), 0) << id;
        // Callers must know which neutral value to expect: power, health, damage and room answer
        // -1, while the maximum and the hack state answer 0.
        EXPECT_EQ(ship.GetSystemPower(id), -1) << id;
        EXPECT_EQ(ship.GetSystemPowerLevel(id), std::make_pair(0, 0)) << id;
        EXPECT_EQ(ship.GetSystemPowerMax(id), 0) << id;
        EXPECT_EQ(ship.GetSystemAvailablePower(id), -1) << id;
        EXPECT_EQ(ship.GetSystemHealth(id), -1) << id;
        EXPECT_EQ(ship.GetSystemDamage(id), -1) << id;
        EXPECT_FALSE(ship.IncreaseSystemPower(id)) << id;
        // These calls have no result to compare. The requirement is that they return quietly for
        // an absent system instead of following a null pointer.
        ship.ForceIncreaseSystemPower(id);
        ship.ForceDecreaseSystemPower(id);
        ship.SetSystemPowerLimit(id, 1);
        ship.SetSystemPowerLoss(id, 1);
        ship.SetSystemDividePower(id, 2);
        ship.ClearStatus(id);
        EXPECT_EQ(ship.CanUpgrade(id, 2), 0) << id;
    }
    // Id 17 is the reactor.
    EXPECT_TRUE(ship.HasSystem(17));
    EXPECT_EQ(ship.GetSystem(17), nullptr);
    // For the reactor the limit goes to the side's power manager: 8 bars are held to 3, and
    // ClearStatus brings back the full 8.
    ship.SetSystemPowerLimit(17, 3);
    EXPECT_EQ(PowerManager::GetPowerManager(0)->GetMaxPower(), 3);
    ship.ClearStatus(17);
    EXPECT_EQ(PowerManager::GetPowerManager(0)->GetMaxPower(), 8);

    EXPECT_FALSE(ship.DoorsFunction());
    EXPECT_FALSE(ship.DoSensorsProvide(1));
    EXPECT_EQ(ship.GetOxygenPercentage(), 0);
    EXPECT_EQ(ship.GetOxygenLevel(0), 0.0f);
    EXPECT_TRUE(ship.GetOxygenLevels().empty());
    EXPECT_EQ(ship.GetAvailableFuel(), std::make_pair(100.0f, 100));
    EXPECT_EQ(ship.GetSystemCount(), 0);
    EXPECT_TRUE(ship.CanFitSystem(SYSTEM_MEDBAY));
}

TEST_F(ShipSetUp, DoorsObeyOnlyAWorkingDoorSystem)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_DOORS, 6, 2);
    ShipManager &ship = Make(0, bp);
    ShipManager &bare = Make(1, Blueprint());
    ASSERT_TRUE(ship.DoorsFunction());
    // Both ships get the same order, but only the one with a door system may obey it. The bare
    // ship's doors stay closed.
    ship.ManipulateAllDoors(true);
    bare.ManipulateAllDoors(true);
    for (Door *door : ship.ship.vDoorList) EXPECT_TRUE(door->bOpen);
    for (Door *door : bare.ship.vDoorList) EXPECT_FALSE(door->bOpen);

    // The doors are closed while the system still works. The failed opening below could not be
    // seen if they were already open.
    ship.ManipulateAllDoors(false);
    ship.GetSystem(SYSTEM_DOORS)->LockSystem(-1);
    EXPECT_FALSE(ship.DoorsFunction());
    ship.ManipulateDoors(2, true);
    // Only some doors were asked for, but all are checked: a locked system must leave each of them
    // closed.
    for (Door *door : ship.ship.vDoorList) EXPECT_FALSE(door->bOpen);
}

TEST_F(ShipSetUp, RestartRebuildsFromTheBlueprint)
{
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 2);
    Add(bp, SYSTEM_ENGINES, 1, 1);
    Add(bp, SYSTEM_OXYGEN, 7, 1, false);
    bp.missiles = 4;
    // Ship level 2 matters for the end of the test: it gives the reactor 8 + 6 = 14 bars and
    // starts the engines at 1 + 2 = 3.
    ShipManager &ship = Make(0, bp, 2);
    EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.second, 14);
    // Everything a run can change is now moved away from its starting value, so that each check
    // after the restart would fail if that part were left alone.
    ship.AddSystem(SYSTEM_OXYGEN);
    ship.UpgradeSystem(SYSTEM_ENGINES, 2);
    ship.currentScrap = 99;
    ship.fuel_count = 3;
    ship.jump_timer.first = 40.0f;
    ship.bDestroyed = true;
    ship.ModifyMissileCount(-4);
    ship.AddAugmentation("SCRAP_COLLECTOR");

    ship.Restart();
    EXPECT_FALSE(ship.bDestroyed);
    EXPECT_EQ(ship.currentScrap, 10);
    EXPECT_EQ(ship.fuel_count, 16);
    EXPECT_EQ(ship.jump_timer.first, 0.0f);
    EXPECT_EQ(ship.GetMissileCount(), 4);
    EXPECT_EQ(ship.HasAugmentation("SCRAP_COLLECTOR"), 0);
    // The blueprint's reactor, without the level's bonus; the levels still
    // carry it.
    EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.second, 8);
    ASSERT_EQ(ship.vSystemList.size(), 2u);
    EXPECT_FALSE(ship.HasSystem(SYSTEM_OXYGEN));
    // The purchased system is destroyed by the restart, so its typed pointer has to be cleared
    // too; the null test is what code relies on to see that it is absent.
    EXPECT_EQ(ship.oxygenSystem, nullptr);
    // The upgrade had raised the engines from 3 to 5. The restart brings back 3, the template's
    // level plus the ship level, not the bare template level of 1.
    EXPECT_EQ(ship.GetSystemPowerMax(SYSTEM_ENGINES), 3);
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS), static_cast<ShipSystem *>(ship.shieldSystem));
    EXPECT_EQ(ship.minBeaconHealth, ship.ship.hullIntegrity.first);
}

TEST_F(ShipSetUp, TeleportReception)
{
    struct Case {
        int shipId;
        bool hostile;
        bool playerCrew;
        bool answer;
    };
    const Case cases[] = {
        {1, true, false, true}, {0, false, false, true}, {1, false, false, false}, {1, false, true, true},
    };
    // A ship can be boarded if it is the player's, if it is hostile, or if player crew are already
    // aboard. The single refusal is the other ship with neither, so crew on a ship that is no
    // longer hostile can still be fetched.
    for (const Case &c : cases) {
        ShipManager &ship = Make(c.shipId, Blueprint());
        ship.hostile = c.hostile;
        ship.bContainsPlayerCrew = c.playerCrew;
        EXPECT_EQ(ship.CanReceiveTeleport(), c.answer) << c.shipId << c.hostile << c.playerCrew;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

}  // namespace

}  // namespace ShipManager_test
