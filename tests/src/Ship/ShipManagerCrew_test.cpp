// labels: unit
// Crew aboard a whole ship: adding and replacing by player-crew position, the
// initial crew's stations, reproducible random picks, the teleport limit,
// removal, and the crew pass with its suffocation, healing and fights.

#include "ship_manager_world.h"

#include "Ship/CrewAnimation.h"

#include <algorithm>
#include <map>
#include <set>

namespace ShipManagerCrew_test {

namespace {

using ship_world::Crew;
using ship_world::ShipWorld;
using ship_world::SystemAt;

// Builds small ships from lists of system, room and level, puts crew aboard and checks where they
// stand, whom they fight and how they leave. Much of the crew's state is only worked out by
// UpdateCrewmembers, so tests set up rooms, slots and systems first, run that pass once and then
// read the fields. Tests that go through a table of cases call ResetWorld before each one. Names,
// texts and blueprints live in global tables, so tests that alter them put them back themselves.
class ShipCrew : public ShipWorld {};

// Keeps the order of vCrewList, which is the order of joining, so the result can be compared with
// an expected sequence of stations.
std::vector<int> Rooms(ShipManager &s)
{
    std::vector<int> rooms;
    for (CrewMember *crew : s.vCrewList) rooms.push_back(crew->iRoomId);
    return rooms;
}

/*---------------------------------- Adding --------------------------------*/

TEST_F(ShipCrew, AddingAtAPositionAppendsOrReplacesThatPlayerCrewMember)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    // An intruder does not count among the positions.
    s.AddCrewMember(Crew("human", "Intruder"), -1, false, 3, true);
    s.AddCrewMember(Crew("human", "Ana"), -1, false, -1, false);
    s.AddCrewMember(Crew("human", "Bo"), -1, false, -1, false);
    EXPECT_EQ(s.iIntruderCount, 1);
    // Nobody unplaced goes anywhere but the piloting room.
    EXPECT_EQ(s.vCrewList[1]->iRoomId, 6);

    // Positions count player crew from 0. Ana is 0 and Bo is 1, so 2 is one past the end and Cai
    // is appended. The intruder holds list index 0, which puts Cai at index 3.
    CrewMember *third = s.AddCrewMember(Crew("human", "Cai"), 2, false, 0, false);
    ASSERT_EQ(s.vCrewList.size(), 4u);
    EXPECT_EQ(s.vCrewList[3], third);

    // Position 2 is now taken, so the same argument replaces instead of appending: the list stays
    // at four and the newcomer gets the old list index.
    CrewMember *newcomer = s.AddCrewMember(Crew("engi", "Dee"), 2, false, 0, false);
    ASSERT_EQ(s.vCrewList.size(), 4u);
    EXPECT_EQ(s.vCrewList[3], newcomer);
    // The newcomer takes the old one's name; the old one leaves the game.
    EXPECT_EQ(newcomer->GetLongName(), "Cai");
    // The replaced member has left the list, but the object still exists and can be read through
    // the old pointer.
    EXPECT_TRUE(third->OutOfGame());
    EXPECT_EQ(third->GetCurrentShip(), -1);
}

TEST_F(ShipCrew, TheNamedVeteranSetsItsFlag)
{
    Globals::Library.LoadText("<Zarvel><text name=\"name_Osrik\">Osrik</text></Zarvel>", "test");
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    // A longer name that begins with the veteran's. The flag stays unset, so the whole name has to
    // match.
    s.AddCrewMember(Crew("human", "Osrika"), -1, false, -1, false);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("osrik"), 0u);
    s.AddCrewMember(Crew("human", "Osrik"), -1, false, -1, false);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("osrik"), 1u);
    // The text library is global; without this the loaded name would still be there for later
    // tests.
    Globals::Library.Clear();
}

TEST_F(ShipCrew, EmptyNameIsReplacedByAnUnusedOne)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    blueprints.nameList["Zed Quill"] = true;
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    CrewMember *crew = s.AddCrewMember(Crew("human", ""), -1, false, -1, false);
    // Cleaned up before the checks, because a failing ASSERT returns at once and would leave the
    // extra name in the global list.
    blueprints.nameList.erase("Zed Quill");
    blueprints.SetUsedCrewNames({});
    ASSERT_NE(crew, nullptr);
    EXPECT_EQ(crew->GetLongName(), "Zed Quill");
}

// Names are drawn when crew are offered, before they join: a store's hand
// and the tutorial's named recruit can both be "Tomas".  The second to join
// draws a name nobody aboard holds; an intruder keeps its own.
TEST_F(ShipCrew, ANewcomerNeverTakesTheNameOfSomeoneAboard)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    const std::vector<std::string> list{"Tomas", "Vesna", "Orla"};
    // Full copies, taken before the tables are changed, so that both can be restored exactly.
    const std::map<std::string, bool> kept = blueprints.nameList;
    const std::map<std::string, CrewBlueprint> species = blueprints.crewBlueprints;
    blueprints.crewBlueprints["human"] = Crew("human", "");
    blueprints.nameList.clear();
    // Three names for three player crew. Tomas is taken by the first, which leaves exactly Vesna
    // and Orla for the two who must draw.
    for (const std::string &name : list) blueprints.nameList[name] = true;
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    CrewMember *first = s.AddCrewMember(Crew("human", "Tomas"), -1, false, -1, false);
    CrewMember *bought = s.AddCrewMember(Crew("human", "Tomas"), -1, false, -1, false);
    // Joins through the overload that takes a name and species as strings, so the rule is checked
    // on that path too.
    CrewMember *recruit = s.AddCrewMember("Tomas", "human", false, -1, false, true);
    CrewMember *boarder = s.AddCrewMember(Crew("human", "Tomas"), -1, false, 3, true);
    // The globals are restored before any check can end the test early.
    blueprints.nameList = kept;
    blueprints.crewBlueprints = species;
    blueprints.SetUsedCrewNames({});
    ASSERT_TRUE(first && bought && recruit && boarder);
    // A set, since which of the two draws Vesna and which Orla is random. Three different entries
    // also prove that no name is held twice.
    const std::set<std::string> names{first->GetLongName(), bought->GetLongName(), recruit->GetLongName()};
    EXPECT_EQ(names, (std::set<std::string>{"Tomas", "Vesna", "Orla"}));
    EXPECT_EQ(first->GetLongName(), "Tomas");
    EXPECT_EQ(boarder->GetLongName(), "Tomas");
}

TEST_F(ShipCrew, AnaerobicCrewAtTheStartEmptiesItsRoom)
{
    ShipManager &s = Make(0, {{SYSTEM_OXYGEN, 2, 1}});
    for (int room : {2, 3}) s.oxygenSystem->SetRoomOxygen(room, 100.0f);
    // The third argument marks crew present from the start. It is true here and false for the next
    // member, and only the first one's room loses its air: room 2 falls from 100 to 0 while room 3
    // stays at 100.
    s.AddCrewMember(Crew("anaerobic", "Vent"), -1, true, 2, false);
    s.AddCrewMember(Crew("anaerobic", "Later"), -1, false, 3, false);
    EXPECT_EQ(s.GetOxygenLevel(2), 0.0f);
    EXPECT_EQ(s.GetOxygenLevel(3), 100.0f);
}

TEST_F(ShipCrew, InitialCrewTakeTheirStationsInOrder)
{
    struct Case {
        const char *name;
        int shipId;
        int difficulty;
        // Both the expected rooms in joining order and, by its length, the number of crew to add.
        std::vector<int> rooms;
    };
    // Piloting 6, artillery 3 and 4, engines 1, weapons 2, shields 0,
    // oxygen 5; the eighth crew member goes to the first artillery room
    // once both are manned.
    const Case cases[] = {
        {"enemy on hard", 1, 2, {6, 3, 4, 1, 2, 0, 5, 3}},
        {"enemy on normal", 1, 1, {6, 3, 4, 0, 2, 1, 5, 3}},
        {"player", 0, 2, {6, 1, 2, 0, 5, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        // Set after ResetWorld and before the crew are added, since the order of stations depends
        // on it.
        Settings::settings.difficulty = c.difficulty;
        ShipManager &s = Make(c.shipId, {{SYSTEM_PILOT, 6, 2},
                                         {SYSTEM_ENGINES, 1, 1},
                                         {SYSTEM_WEAPONS, 2, 1},
                                         {SYSTEM_SHIELDS, 0, 2},
                                         {SYSTEM_OXYGEN, 5, 1}});
        // Artillery goes in twice, one system per room, after the ship is built. The keys are
        // remapped once both are in place and before the crew look for stations.
        for (int room : {3, 4}) Install(s, {SYSTEM_ARTILLERY, room, 1});
        s.RemapSystemKeys();
        s.AddInitialCrew(Humans(static_cast<int>(c.rooms.size())));
        EXPECT_EQ(Rooms(s), c.rooms);
        EXPECT_FALSE(s.bAutomated);
    }
}

TEST_F(ShipCrew, ShipWithoutCrewIsAutomated)
{
    ShipManager &s = Make(1, {{SYSTEM_PILOT, 6, 2}});
    s.AddInitialCrew({});
    EXPECT_TRUE(s.bAutomated);
    EXPECT_TRUE(s.vCrewList.empty());
    // An automated ship counts as full although its list is empty, and an empty list does not make
    // it a ship whose crew has died.
    EXPECT_TRUE(s.IsCrewFull());
    EXPECT_FALSE(s.DeadCrew());
}

TEST_F(ShipCrew, InitialCrewBeyondTheOrderOnAShipWithoutRoomsIsNotPlaced)
{
    // Built directly and not through Make, so the ship has no rooms at all. The vector owns it
    // like the others.
    ships.push_back(std::make_unique<ShipManager>(0));
    ShipManager &s = *ships.back();
    // Compared again at the end: with no room to choose from, placing the crew must not use up a
    // random number, which would shift later results.
    const long long draws = Globals::RNG.DrawCount();
    s.AddInitialCrew(Humans(2));
    EXPECT_TRUE(s.vCrewList.empty());
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
}

/*---------------------------- Picks and lookups ---------------------------*/

TEST_F(ShipCrew, RandomPickFollowsItsSeedAndFallsBackToEveryone)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    std::vector<CrewBlueprint> crew = Humans(4);
    crew.push_back(Crew("engi", "Gear"));
    s.AddInitialCrew(crew);

    std::vector<std::string> picks;
    for (int seed : {11, 12, 13, 14, 15, 16}) picks.push_back(s.SelectRandomCrew(seed, "").crewNameLong.GetText());
    // Asks again with the same seeds after the other picks. Equal answers mean a pick depends on
    // its seed and not on how many picks came before.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.SelectRandomCrew(11 + i, "").crewNameLong.GetText(), picks[i]);
    // Not always the same member.
    EXPECT_NE(std::count(picks.begin(), picks.end(), picks[0]), 6);

    // Only one engi is aboard, so the filter leaves a single candidate whatever the seed.
    EXPECT_EQ(s.SelectRandomCrew(11, "engi").crewNameLong.GetText(), "Gear");
    // No slug is aboard. The filter is then dropped, and the pick equals the one made from
    // everyone with the same seed.
    for (int seed : {11, 12, 13}) {
        EXPECT_EQ(s.SelectRandomCrew(seed, "slug").crewNameLong.GetText(),
                  s.SelectRandomCrew(seed, "").crewNameLong.GetText());
    }

    const CrewBlueprint picked = s.SelectRandomCrew(12, "");
    CrewMember *found = s.FindCrew(picked);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetLongName(), picked.crewNameLong.GetText());
    // FindCrew compares more than the name: one extra colour choice is enough for no match. A
    // picked blueprint must be passed back unchanged to find its owner.
    CrewBlueprint recoloured = picked;
    recoloured.colorChoices.push_back(3);
    EXPECT_EQ(s.FindCrew(recoloured), nullptr);
}

TEST_F(ShipCrew, NoPlayerCrewGivesAnEmptyPickThatFindsNoOne)
{
    ShipManager &s = Make(1, {{SYSTEM_PILOT, 6, 2}});
    // These two belong to an enemy ship, so they are not candidates although they are aboard.
    s.AddInitialCrew(Humans(2));
    const CrewBlueprint none = s.SelectRandomCrew(5, "");
    EXPECT_TRUE(none.crewNameLong.GetText().empty());
    EXPECT_EQ(s.FindCrew(none), nullptr);
}

TEST_F(ShipCrew, TeleportSendsAtMostFourFromTheRoom)
{
    ShipManager &s = Make(0, {{SYSTEM_TELEPORTER, 9, 2}});
    std::vector<CrewMember *> crew;
    for (int i = 0; i < 6; ++i) {
        crew.push_back(s.AddCrewMember(Crew("human", "T" + std::to_string(i)), -1, false, 9, false));
    }
    // Six stand in the pad room (it has four slots).
    for (CrewMember *c : crew) c->iRoomId = 9;
    // Also in the pad room, but TeleportCrew is called for the ship's own side, so the boarder is
    // neither sent nor counted towards the four.
    s.AddCrewMember(Crew("human", "Boarder"), -1, false, 9, true)->iRoomId = 9;
    const std::vector<CrewMember *> sent = s.TeleportCrew(9, false);
    ASSERT_EQ(sent.size(), 4u);
    // The four are the first in list order, not a random choice; the fifth and sixth stay behind.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sent[i], crew[i]);
    EXPECT_EQ(s.GetLeavingCrew(false).size(), 4u);
    EXPECT_TRUE(s.GetLeavingCrew(true).empty());
}

/*--------------------------------- Removal --------------------------------*/

TEST_F(ShipCrew, RemovedCrewLeaveTheListNowOrAtTheNextPass)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    s.AddInitialCrew(Humans(3));
    // Pointers are taken before anything is removed, because removal shifts the indices: once
    // index 1 is gone, the third member sits there.
    CrewMember *first = s.vCrewList[0];
    CrewMember *second = s.vCrewList[1];
    CrewMember *third = s.vCrewList[2];

    // By index the member leaves the list at once; by pointer it is only killed. Callers that walk
    // the list must know which of the two they use.
    s.RemoveCrewmember(1);
    EXPECT_EQ(s.vCrewList, (std::vector<CrewMember *>{first, third}));
    EXPECT_TRUE(second->OutOfGame());

    // Killed, it stays until the crew pass takes the dead away.
    s.RemoveCrewmember(third);
    EXPECT_TRUE(third->IsDead());
    EXPECT_EQ(s.vCrewList.size(), 2u);
    s.UpdateCrewmembers();
    EXPECT_EQ(s.vCrewList, std::vector<CrewMember *>{first});
    EXPECT_TRUE(third->OutOfGame());
    EXPECT_EQ(s.CountCrew(false), 1);
}

TEST_F(ShipCrew, KillingANameNobodyHasKillsSomeoneAtRandom)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    s.AddInitialCrew(Humans(3));
    // Names from Humans count from 0, so "Crew 1" is at index 1.
    s.KillSpecificCrew("Crew 1");
    EXPECT_TRUE(s.vCrewList[1]->IsDead());
    s.KillSpecificCrew("Nobody");
    int dead = 0;
    for (CrewMember *crew : s.vCrewList) dead += crew->IsDead() ? 1 : 0;
    // One by name and one at random. A total of 2 also shows that the random choice passes over
    // someone already dead, who is still listed because no crew pass has run.
    EXPECT_EQ(dead, 2);
}

/*------------------------------ The crew pass -----------------------------*/

// A crew member that drains air like the anaerobic species but, unlike
// it, can suffocate.
class Breather : public CrewMember {
public:
    // Made as a crew member of ship 0 and not an intruder, which is why the cases that use it
    // build ship 0.
    Breather(bool anaerobic) : CrewMember(Crew("human", "Breather"), 0, false, nullptr), anaerobic(anaerobic) {}
    bool IsAnaerobic() override { return anaerobic; }
    bool anaerobic;
};

TEST_F(ShipCrew, SuffocationByOxygenAndBreathing)
{
    // For a breather the limit lies between 5, which suffocates, and 6, which does not. For the
    // anaerobic it is turned round: 80 suffocates and 3 does not. A ship without an oxygen system
    // behaves as one without air, which harms the breather and suits the other.
    struct Case {
        const char *name;
        const char *species;
        bool oxygenSystem;
        float oxygen;
        bool suffocating;
    };
    const Case cases[] = {
        {"at 5 %", "breathing", true, 5.0f, true},
        {"at 6 %", "breathing", true, 6.0f, false},
        {"without an oxygen system", "breathing", false, 0.0f, true},
        {"anaerobic at 80 %", "anaerobic", true, 80.0f, true},
        {"anaerobic at 3 %", "anaerobic", true, 3.0f, false},
        {"anaerobic without an oxygen system", "anaerobic", false, 0.0f, false},
        // The anaerobic species itself cannot suffocate.
        {"anaerobic species at 80 %", "species", true, 80.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        std::vector<SystemAt> systems = {{SYSTEM_PILOT, 6, 2}};
        if (c.oxygenSystem) systems.push_back({SYSTEM_OXYGEN, 5, 1});
        ShipManager &s = Make(0, systems);
        CrewMember *crew = nullptr;
        // Wrapped in a string so that the text is compared and not the addresses of two literals.
        if (std::string(c.species) == "species") {
            crew = s.AddCrewMember(Crew("anaerobic", "Vent"), -1, false, 3, false);
        } else {
            crew = new Breather(std::string(c.species) == "anaerobic");
            // Created with new and not by the factory, so it is entered in the factory's crew list
            // by hand before it joins the ship.
            CrewMemberFactory::Factory.crewMembers.push_back(crew);
            s.AddCrewMember(crew, 3);
        }
        // Skipped without an oxygen system, as there is then no object to set the level on.
        if (c.oxygenSystem) s.oxygenSystem->SetRoomOxygen(3, c.oxygen);
        s.UpdateCrewmembers();
        EXPECT_EQ(crew->bSuffocating, c.suffocating);
    }
}

TEST_F(ShipCrew, MedicalBayHealsOwnCrewAndHurtsWhenHacked)
{
    struct Case {
        const char *name;
        int hackEffect;
        int room;
        // The expected direction of fMedbay only, so the test does not depend on the healing rate.
        int sign;
    };
    const Case cases[] = {
        {"in the bay", 0, 5, 1},
        {"elsewhere", 0, 3, 0},
        {"hacked bay", 2, 5, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}, {SYSTEM_MEDBAY, 5, 2}});
        CrewMember *crew = s.AddCrewMember(Crew("human", "Patient"), -1, false, c.room, false);
        crew->health.first = 50.0f;
        // The effect level and the attack flag are set as a pair, as the bay is to count as hacked
        // during the pass.
        if (c.hackEffect > 0) {
            s.medbaySystem->iHackEffect = c.hackEffect;
            s.medbaySystem->bUnderAttack = true;
        }
        s.UpdateCrewmembers();
        // Gives the sign: 1 - 0 = 1 when healing, 0 - 1 = -1 when harmed, and 0 - 0 = 0 outside
        // the bay.
        EXPECT_EQ((crew->fMedbay > 0.0f) - (crew->fMedbay < 0.0f), c.sign);
    }
}

// Every system a crew member can man, manned through the crew pass: the
// manning level is set, sensors and doors gain their extra level, and the
// system does not count as blocked (so its manning bar is not the blocked
// one and an unmanned hint can show). An automated ship mans all of them.
TEST_F(ShipCrew, TheCrewPassMansEveryStationItCan)
{
    struct Case {
        const char *name;
        int shipId;
        int system;
    };
    const Case cases[] = {
        {"shields", 0, SYSTEM_SHIELDS}, {"engines", 0, SYSTEM_ENGINES},     {"weapons", 0, SYSTEM_WEAPONS},
        {"piloting", 0, SYSTEM_PILOT},  {"sensors", 0, SYSTEM_SENSORS},     {"doors", 0, SYSTEM_DOORS},
        {"enemy sensors", 1, SYSTEM_SENSORS}, {"enemy doors", 1, SYSTEM_DOORS}, {"enemy artillery", 1, SYSTEM_ARTILLERY},
    };
    constexpr int LEVEL = 2;
    constexpr int ROOM = 3;
    for (bool automated : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (automated ? ", automated ship" : ", crewed ship"));
            ResetWorld(false, 7);
            std::vector<SystemAt> systems = {{c.system, ROOM, LEVEL}};
            // Piloting is added in its own room unless it is the station under test, which would
            // put the same system in twice.
            if (c.system != SYSTEM_PILOT) systems.push_back({SYSTEM_PILOT, 6, 2});
            ShipManager &s = Make(c.shipId, systems);
            ShipSystem *sys = nullptr;
            // Found by room, which identifies the station in each case whatever its system is.
            for (ShipSystem *candidate : s.vSystemList) {
                if (candidate->GetRoomId() == ROOM) sys = candidate;
            }
            ASSERT_NE(sys, nullptr);
            // Powered, as a station is manned only while it works.
            if (sys->GetNeedsPower() && sys->powerState.first == 0) sys->powerState.first = 1;
            // Read after powering and before the pass, so any difference later comes from manning
            // alone.
            const int bars = sys->GetEffectivePower();
            if (automated) {
                // No crew are added in this branch; the flag alone has to man the station.
                s.bAutomated = true;
            } else {
                // Makes slot 0 the manning position before anyone enters. The check on slotId
                // below makes sure the crew member really took it, as standing elsewhere in the
                // room would not test manning.
                s.ship.SetPrimarySlot(0, ROOM);
                CrewMember *crew = s.AddCrewMember(Crew("human", "Hand"), -1, false, ROOM, false);
                ASSERT_EQ(crew->GetCurrentSlot().slotId, 0);
            }
            s.UpdateCrewmembers();
            EXPECT_FALSE(sys->BlockedBoosted(true));
            EXPECT_TRUE(sys->bManned);
            EXPECT_GE(sys->IsMannedBoost(), 1);
            const bool levelBoost = c.system == SYSTEM_SENSORS || c.system == SYSTEM_DOORS;
            // Sensors and doors work one level higher when manned, so bars + 1. The other systems
            // keep the same effective power.
            EXPECT_EQ(sys->GetEffectivePower(), bars + (levelBoost ? 1 : 0));
        }
    }
}

TEST_F(ShipCrew, FightersTakeTheOpponentSharingTheirSlotElseOneAtRandom)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    CrewMember *own = s.AddCrewMember(Crew("human", "Guard"), -1, false, 3, false);
    std::vector<CrewMember *> boarders;
    for (int i = 0; i < 3; ++i) {
        boarders.push_back(s.AddCrewMember(Crew("human", "B" + std::to_string(i)), -1, false, 3, true));
    }
    // The guard must have finished walking, so that its current slot is where it stands and
    // fights.
    ASSERT_TRUE(own->AtFinalGoal());
    const int slot = own->GetCurrentSlot().slotId;
    // Another slot of a four-slot room, wrapping round: slot 3 gives 0. It can never equal slot.
    const int elsewhere = (slot + 1) % 4;
    // The first boarder stands elsewhere; the later two are put on the
    // guard's slot, the last in the list wins.
    boarders[0]->currentSlot.slotId = elsewhere;
    for (int i = 1; i < 3; ++i) boarders[i]->currentSlot.slotId = slot;
    s.UpdateCrewmembers();
    // Boarders 1 and 2 both share the guard's slot. A later match overwrites an earlier one, so
    // the last in the list is the target.
    EXPECT_EQ(own->crewTarget, boarders[2]);
    EXPECT_TRUE(own->bSharedSpot);

    // Nobody on its slot: a random one of the three.
    for (CrewMember *boarder : boarders) boarder->currentSlot.slotId = elsewhere;
    // Cleared so that the target found next must have been chosen by this second pass and not kept
    // from the first.
    own->crewTarget = nullptr;
    s.UpdateCrewmembers();
    EXPECT_FALSE(own->bSharedSpot);
    // The choice is random, so only membership among the three is checked.
    EXPECT_NE(std::find(boarders.begin(), boarders.end(), own->crewTarget), boarders.end());
}

TEST_F(ShipCrew, OnAPeacefulShipNobodyFights)
{
    ShipManager &s = Make(0, {{SYSTEM_PILOT, 6, 2}});
    CrewMember *own = s.AddCrewMember(Crew("human", "Guard"), -1, false, 3, false);
    CrewMember *boarder = s.AddCrewMember(Crew("human", "Guest"), -1, false, 3, true);
    // Set before the pass, which then gives neither side a target although both stand in the same
    // room.
    s.SetHostile(false);
    s.UpdateCrewmembers();
    EXPECT_EQ(own->crewTarget, nullptr);
    EXPECT_EQ(boarder->crewTarget, nullptr);
    // The counts do not depend on hostility. The first index is 0 for own crew and 1 for
    // intruders, the second is the room.
    EXPECT_EQ(s.crewCounts[0][3], 1);
    EXPECT_EQ(s.crewCounts[1][3], 1);
    EXPECT_EQ(s.iIntruderCount, 1);
}

}  // namespace

}  // namespace ShipManagerCrew_test
