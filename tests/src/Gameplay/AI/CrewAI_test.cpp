// labels: unit
// The crew AI on whole ships of the ten-room layout: which problems become
// tasks, which crew member each situation sends where, the weak-fighter
// retry, healing, venting burning rooms, and intruders choosing a room.

#include "../../Ship/ship_manager_world.h"

#include "Gameplay/AI/CrewAI.h"
#include "Ship/Door.h"
#include "Ship/LockdownShard.h"
#include "Ship/Repairable.h"

#include <functional>
#include <sstream>

namespace CrewAI_test {

namespace {

using ship_world::Crew;
using ship_world::ShipWorld;
using ship_world::SystemAt;

std::string Show(const CrewTask &t)
{
    static const char *const kinds[] = {"manning", "repairing", "fire",     "breach",      "nothing", "dead",
                                        "heal",    "boarders",  "teleport", "killing",     "sabotage"};
    std::ostringstream out;
    out << (t.taskId >= 0 && t.taskId <= 10 ? kinds[t.taskId] : "?") << ' ' << t.room << ' ' << t.system;
    return out.str();
}

std::string Show(const std::vector<CrewTask> &tasks)
{
    std::string out;
    for (const CrewTask &t : tasks) out += (out.empty() ? "" : ", ") + Show(t);
    return out;
}

// Rooms 0-4 on the top row, 5-9 below; each room joins its row neighbours
// and the room under or over it.
class CrewAITest : public ShipWorld {
protected:
    ShipManager &MakeShip(int shipId, const std::vector<SystemAt> &systems)
    {
        ShipManager &s = Make(shipId, systems);
        if (s.oxygenSystem) {
            for (int room = 0; room < 10; ++room) s.oxygenSystem->SetRoomOxygen(room, 100.0f);
        }
        return s;
    }

    static CrewMember *Add(ShipManager &s, const std::string &species, int room, bool intruder = false)
    {
        static int n = 0;
        return s.AddCrewMember(Crew(species, species + std::to_string(++n)), -1, false, room, intruder);
    }

    // What the ship's crew pass counts per room: own crew, then intruders.
    static void Count(ShipManager &s)
    {
        s.crewCounts.assign(2, std::vector<int>(s.ship.vRoomList.size(), 0));
        for (CrewMember *crew : s.vCrewList) ++s.crewCounts[crew->GetIntruder() ? 1 : 0][crew->iRoomId];
    }

    static void Burn(ShipManager &s, int room, int cells)
    {
        std::vector<Spreadable *> squares = s.fireSpreader.GetSpreadables(room);
        for (int i = 0; i < cells; ++i) squares[i]->Spread();
    }

    static void Airlock(ShipManager &s, int room)
    {
        s.ship.vOuterAirlocks.push_back(new Door(room, -1, 0, 0, false, -1, s.iShipId));
    }
};

/*------------------------------ Problems found -----------------------------*/

TEST_F(CrewAITest, BoardersAndFiresAskForTheCrewStillMissing)
{
    struct Case {
        const char *name;
        int boarders;
        int fires;
        float oxygen;
        int doing;  // crew already on the room's task
        std::string desired;
        std::string bonus;
    };
    // Room 3 holds the problem; the one system, oxygen in room 9, is manned.
    const Case cases[] = {
        {"three boarders, nobody fighting", 3, 0, 100.0f, 0, "boarders 3 -1, boarders 3 -1, boarders 3 -1", ""},
        {"three boarders, one fighting", 3, 0, 100.0f, 1, "boarders 3 -1, boarders 3 -1", ""},
        {"three boarders, three fighting", 3, 0, 100.0f, 3, "", "boarders 3 -1"},
        {"one boarder, two fighting", 1, 0, 100.0f, 2, "", ""},
        {"fire, nobody on it", 0, 2, 100.0f, 0, "fire 3 -1, fire 3 -1", ""},
        {"fire, one on it", 0, 2, 100.0f, 1, "fire 3 -1", ""},
        {"fire, two on it", 0, 2, 100.0f, 2, "", "fire 3 -1"},
        {"fire, three on it", 0, 2, 100.0f, 3, "", "fire 3 -1"},
        {"fire where the air is at 10", 0, 1, 10.0f, 0, "fire 3 -1, fire 3 -1", ""},
        {"fire where the air is below 10", 0, 1, 9.5f, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_OXYGEN, 9, 1}});
        for (int room = 0; room < 10; ++room) s.oxygenSystem->SetRoomOxygen(room, room == 3 ? c.oxygen : 100.0f);
        // The oxygen room needs no manning for this table.
        s.oxygenSystem->bManned = true;
        for (int i = 0; i < c.boarders; ++i) Add(s, "human", 3, true);
        Burn(s, 3, c.fires);
        for (int i = 0; i < c.doing; ++i) {
            Add(s, "human", 8)->SetTask({c.boarders > 0 ? TASK_BOARDERS : TASK_FIRE, 3, -1});
        }
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.CheckForProblems();
        EXPECT_EQ(Show(ai.desiredTaskList), c.desired);
        EXPECT_EQ(Show(ai.bonusTaskList), c.bonus);
        EXPECT_EQ(ai.bCalmShip, c.boarders == 0 && c.fires == 0);
    }
}

TEST_F(CrewAITest, DangerousRoomsForOneCrewMember)
{
    struct Case {
        const char *name;
        std::string species;
        float health;
        std::function<void(ShipManager &, CrewAI &)> setup;
        int rating;  // of room 3
    };
    const Case cases[] = {
        {"a quiet room", "human", 100.0f, [](ShipManager &, CrewAI &) {}, 1},
        {"an open airlock", "human", 100.0f,
         [](ShipManager &s, CrewAI &) { s.ship.vOuterAirlocks[0]->bOpen = true; }, 0},
        {"an airlock held open", "human", 100.0f,
         [](ShipManager &s, CrewAI &) { s.ship.vOuterAirlocks[0]->forcedOpen.Start(0.0f); }, 0},
        {"thin air, badly hurt", "human", 20.0f,
         [](ShipManager &s, CrewAI &) { s.oxygenSystem->SetRoomOxygen(3, 5.0f); }, 0},
        {"thin air, a quarter of health", "human", 25.0f,
         [](ShipManager &s, CrewAI &) { s.oxygenSystem->SetRoomOxygen(3, 5.0f); }, 1},
        {"thin air, badly hurt, breathes none", "anaerobic", 20.0f,
         [](ShipManager &s, CrewAI &) { s.oxygenSystem->SetRoomOxygen(3, 5.0f); }, 1},
        {"one fire, badly hurt", "human", 15.0f, [](ShipManager &s, CrewAI &) { Burn(s, 3, 1); }, 0},
        {"three fires, healthy", "human", 100.0f, [](ShipManager &s, CrewAI &) { Burn(s, 3, 3); }, 1},
        {"four fires, healthy", "human", 100.0f, [](ShipManager &s, CrewAI &) { Burn(s, 3, 4); }, 0},
        {"four fires, cannot burn", "rock", 100.0f, [](ShipManager &s, CrewAI &) { Burn(s, 3, 4); }, 1},
        {"breached and every square burning, cannot burn", "rock", 100.0f,
         [](ShipManager &s, CrewAI &ai) {
             Burn(s, 3, 4);
             ai.breachedRooms[3] = true;
         },
         0},
        {"breached, three squares burning", "rock", 100.0f,
         [](ShipManager &s, CrewAI &ai) {
             Burn(s, 3, 3);
             ai.breachedRooms[3] = true;
         },
         1},
        {"the medical bay hacked at level 2", "human", 100.0f,
         [](ShipManager &s, CrewAI &) {
             s.medbaySystem->iHackEffect = 2;
             s.medbaySystem->bUnderAttack = true;
         },
         0},
        {"the medical bay hacked at level 1", "human", 100.0f,
         [](ShipManager &s, CrewAI &) {
             s.medbaySystem->iHackEffect = 1;
             s.medbaySystem->bUnderAttack = true;
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_MEDBAY, 3, 1}});
        Airlock(s, 3);
        Add(s, c.species, 5)->health.first = c.health;
        CrewAI ai;
        ai.OnInit(&s, 0);
        c.setup(s, ai);
        EXPECT_EQ(ai.DangerRating(3, 0), c.rating);
    }
}

/*---------------------------- Who goes where -------------------------------*/

struct Expect {
    int crew;  // index in the ship's crew list
    CrewTask task;
};

struct Scenario {
    const char *name;
    int difficulty;
    std::vector<SystemAt> systems;
    std::function<void(ShipManager &)> setup;
    std::vector<Expect> expect;
};

TEST_F(CrewAITest, EachSituationSendsTheCrewMemberTheTablesChoose)
{
    const std::vector<SystemAt> shieldsAndEngines = {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 2}};
    const std::vector<SystemAt> oxygenAndShields = {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_SHIELDS, 0, 2}};
    const std::vector<SystemAt> medbay = {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_MEDBAY, 5, 1}};
    const Scenario scenarios[] = {
        // Manning the oxygen (68) is all that is left to do.
        {"a fire below 10 % oxygen is left to die out",
         1,
         {{SYSTEM_OXYGEN, 2, 1}},
         [](ShipManager &s) {
             Add(s, "human", 5);
             Burn(s, 3, 1);
             s.oxygenSystem->SetRoomOxygen(3, 5.0f);
         },
         {{0, {TASK_MANNING, 2, SYSTEM_OXYGEN}}}},
        // A fire (24) beats manning the oxygen (68).
        {"a fire with air draws the idle crew member",
         1,
         {{SYSTEM_OXYGEN, 2, 1}},
         [](ShipManager &s) {
             Add(s, "human", 5);
             Burn(s, 3, 1);
             s.oxygenSystem->SetRoomOxygen(3, 50.0f);
         },
         {{0, {TASK_FIRE, 3, -1}}}},
        {"two crew on a fire keep the third at its work",
         1,
         {{SYSTEM_OXYGEN, 2, 1}},
         [](ShipManager &s) {
             Add(s, "human", 3)->SetTask({TASK_FIRE, 3, -1});
             Add(s, "human", 3)->SetTask({TASK_FIRE, 3, -1});
             Add(s, "human", 5);
             Burn(s, 3, 2);
         },
         {{0, {TASK_FIRE, 3, -1}}, {1, {TASK_FIRE, 3, -1}}, {2, {TASK_MANNING, 2, SYSTEM_OXYGEN}}}},
        {"one crew member on a fire calls a second",
         1,
         {{SYSTEM_OXYGEN, 2, 1}},
         [](ShipManager &s) {
             Add(s, "human", 3)->SetTask({TASK_FIRE, 3, -1});
             Add(s, "human", 5);
             Burn(s, 3, 2);
         },
         {{0, {TASK_FIRE, 3, -1}}, {1, {TASK_FIRE, 3, -1}}}},
        // Shields 65 before engines 67.
        {"two crew at one station: the first stands down",
         1,
         {{SYSTEM_SHIELDS, 0, 2}},
         [](ShipManager &s) {
             Add(s, "human", 0)->SetTask({TASK_MANNING, 0, SYSTEM_SHIELDS});
             Add(s, "human", 0)->SetTask({TASK_MANNING, 0, SYSTEM_SHIELDS});
         },
         {{0, {TASK_NOTHING, 0, -1}}, {1, {TASK_MANNING, 0, SYSTEM_SHIELDS}}}},
        {"normal difficulty mans the shields first", 1, shieldsAndEngines,
         [](ShipManager &s) { Add(s, "human", 5); }, {{0, {TASK_MANNING, 0, SYSTEM_SHIELDS}}}},
        // Engines 65 before shields 67: the shields task comes first in the
        // list, the engines task then takes the member over.
        {"hard difficulty mans the engines first", 2, shieldsAndEngines,
         [](ShipManager &s) { Add(s, "human", 5); }, {{0, {TASK_MANNING, 1, SYSTEM_ENGINES}}}},
        // The fire (24) is handed out first; repairing the shields (1) wins.
        {"the shields are repaired before a fire",
         1,
         oxygenAndShields,
         [](ShipManager &s) {
             Add(s, "human", 5);
             Burn(s, 3, 1);
             s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
         },
         {{0, {TASK_REPAIRING, 0, SYSTEM_SHIELDS}}}},
        {"oxygen repair wins over the shields at 24 % oxygen",
         1,
         oxygenAndShields,
         [](ShipManager &s) {
             Add(s, "human", 5);
             s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
             s.GetSystem(SYSTEM_OXYGEN)->AddDamage(1);
             s.oxygenSystem->fTotalOxygen = 0.24f;
         },
         {{0, {TASK_REPAIRING, 2, SYSTEM_OXYGEN}}}},
        {"oxygen repair waits at 25 % oxygen",
         1,
         oxygenAndShields,
         [](ShipManager &s) {
             Add(s, "human", 5);
             s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
             s.GetSystem(SYSTEM_OXYGEN)->AddDamage(1);
             s.oxygenSystem->fTotalOxygen = 0.25f;
         },
         {{0, {TASK_REPAIRING, 0, SYSTEM_SHIELDS}}}},
        // The human leaves the shields (65) for the boarders (24); the engi
        // would rate them 100, above its engines (67).
        {"the human fights the boarders while the engi stays",
         1,
         shieldsAndEngines,
         [](ShipManager &s) {
             Add(s, "engi", 1)->SetTask({TASK_MANNING, 1, SYSTEM_ENGINES});
             Add(s, "human", 0)->SetTask({TASK_MANNING, 0, SYSTEM_SHIELDS});
             Add(s, "human", 3, true);
         },
         {{0, {TASK_MANNING, 1, SYSTEM_ENGINES}}, {1, {TASK_BOARDERS, 3, -1}}}},
        // The human's shield repair (1) matters more: the retry sends the engi.
        {"only the engi can go, so the retry sends it",
         1,
         shieldsAndEngines,
         [](ShipManager &s) {
             Add(s, "engi", 1)->SetTask({TASK_MANNING, 1, SYSTEM_ENGINES});
             Add(s, "human", 0)->SetTask({TASK_REPAIRING, 0, SYSTEM_SHIELDS});
             s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
             Add(s, "human", 3, true);
         },
         {{0, {TASK_BOARDERS, 3, -1}}, {1, {TASK_REPAIRING, 0, SYSTEM_SHIELDS}}}},
        {"crew below a quarter of health goes to the medical bay in a fight",
         1,
         medbay,
         [](ShipManager &s) {
             Add(s, "human", 0)->health.first = 22.0f;
             Burn(s, 3, 1);
         },
         {{0, {TASK_HEAL, 5, -1}}}},
        {"crew at half health keeps fighting fires",
         1,
         medbay,
         [](ShipManager &s) {
             Add(s, "human", 0)->health.first = 50.0f;
             Burn(s, 3, 1);
         },
         {{0, {TASK_FIRE, 3, -1}}}},
        {"crew at half health heals on a calm ship", 1, medbay,
         [](ShipManager &s) { Add(s, "human", 0)->health.first = 50.0f; }, {{0, {TASK_HEAL, 5, -1}}}},
        // 99.5 % is not hurt: manning the oxygen (68) beats the bay (72).
        {"crew at 99.5 % health is not hurt", 1, medbay,
         [](ShipManager &s) { Add(s, "human", 0)->health.first = 99.5f; },
         {{0, {TASK_MANNING, 2, SYSTEM_OXYGEN}}}},
    };
    for (const Scenario &c : scenarios) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        Settings::settings.difficulty = c.difficulty;
        ShipManager &s = MakeShip(1, c.systems);
        c.setup(s);
        Count(s);
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.SetAI(true);
        ai.OnLoop();
        for (const Expect &e : c.expect) {
            ASSERT_LT(e.crew, static_cast<int>(s.vCrewList.size()));
            EXPECT_EQ(Show(s.vCrewList[e.crew]->GetTask()), Show(e.task)) << "crew " << e.crew;
        }
    }
}

TEST_F(CrewAITest, AirlocksAndHealingWaitForTheFullAI)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "AI on" : "AI off");
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_MEDBAY, 5, 1}, {SYSTEM_DOORS, 8, 2}});
        Airlock(s, 4);
        s.ship.vOuterAirlocks[0]->bOpen = true;
        CrewMember *hurt = Add(s, "human", 0);
        hurt->health.first = 20.0f;
        Count(s);
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.SetAI(full);
        ai.OnLoop();
        EXPECT_EQ(s.ship.vOuterAirlocks[0]->bOpen, !full);
        EXPECT_EQ(ai.GetHurtCrew(), full);
        // Without the healing pass it mans the oxygen (68), not the bay (72).
        EXPECT_EQ(Show(hurt->GetTask()), full ? "heal 5 -1" : "manning 2 2");
    }
}

TEST_F(CrewAITest, BreachedRoomsAreSealedOnlyByTheFullAI)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "AI on" : "AI off");
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_DOORS, 8, 2}});
        Add(s, "human", 8);
        // Every hull square of the room: a sound square after a breached one
        // would clear the room's mark again.
        for (Repairable *hull : s.ship.GetHullBreaches(false)) {
            if (hull->GetRoomId() == 3) hull->SetDamage(100.0f);
        }
        const std::vector<Door *> doors = ShipGraph::GetShipInfo(1)->GetDoors(3);
        ASSERT_FALSE(doors.empty());
        for (Door *door : doors) door->Open();
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.SetAI(full);
        ai.OnLoop();
        EXPECT_TRUE(ai.breachedRooms[3]);
        EXPECT_FALSE(ai.bCalmShip);
        EXPECT_EQ(Show(ai.desiredTaskList.front()), "breach 3 -1");
        for (Door *door : doors) EXPECT_EQ(door->bOpen, !full);
    }
}

TEST_F(CrewAITest, ThePlayersCrewOnlyGetTheLabelOfWhatTheyAreDoing)
{
    ShipManager &s = MakeShip(0, {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_WEAPONS, 3, 2}, {SYSTEM_OXYGEN, 9, 1}});
    s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
    Burn(s, 3, 1);
    const struct {
        int room;
        std::string label;
    } crew[] = {
        {1, "boarders 1 -1"}, {3, "fire 3 3"}, {0, "repairing 0 0"}, {6, "manning 6 -1"}, {8, "nothing 8 -1"},
    };
    for (const auto &c : crew) Add(s, "human", c.room);
    s.vCrewList[3]->bActiveManning = true;
    Add(s, "human", 1, true);
    Count(s);
    CrewAI ai;
    ai.OnInit(&s, 0);
    ai.OnLoop();
    for (size_t i = 0; i < std::size(crew); ++i) {
        SCOPED_TRACE(crew[i].label);
        EXPECT_EQ(Show(s.vCrewList[i]->GetTask()), crew[i].label);
    }
}

/*--------------------------- Assignment answers ----------------------------*/

TEST_F(CrewAITest, TheWeakFighterRetryAnswersFalseAndDropsThePreference)
{
    ShipManager &s = MakeShip(1, {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 2}});
    CrewMember *engi = Add(s, "engi", 1);
    engi->SetTask({TASK_MANNING, 1, SYSTEM_ENGINES});
    Add(s, "human", 0)->SetTask({TASK_REPAIRING, 0, SYSTEM_SHIELDS});
    Add(s, "human", 3, true);
    CrewAI ai;
    ai.OnInit(&s, 0);
    ai.crewList = s.GetCrewList();
    ai.bMultiracialCrew = true;

    const CrewTask boarders{TASK_BOARDERS, 3, -1};
    // The engi's own view of the fight while the preference holds.
    EXPECT_EQ(ai.PrioritizeTask(boarders, 0), 100);
    EXPECT_FALSE(ai.AttemptToAssign(boarders));
    EXPECT_EQ(Show(engi->GetTask()), Show(boarders));
    EXPECT_TRUE(ai.bOverrideRace);
    EXPECT_FALSE(ai.bMultiracialCrew);

    // The mixed crew no longer counts as mixed for the rest of the fight.
    ai.OnLoop();
    EXPECT_FALSE(ai.bMultiracialCrew);
}

TEST_F(CrewAITest, SameRoomWorkerTakesTheTaskAndAnswersTrueEvenWhenItCannotMove)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "room locked down" : "room open");
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_WEAPONS, 3, 2}});
        // First in the list and idle: the candidate, were it not for the
        // worker already in the room.
        CrewMember *idle = Add(s, "human", 5);
        idle->SetTask({TASK_NOTHING, 5, -1});
        CrewMember *worker = Add(s, "human", 3);
        worker->SetTask({TASK_REPAIRING, 3, SYSTEM_WEAPONS});
        if (locked) s.ship.lockdowns.emplace_back(3, Pointf(0.0f, 0.0f), Point(0, 0), false);
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.crewList = s.GetCrewList();
        // Repairing the weapons (49) matters less than a fire there (17).
        const CrewTask fire{TASK_FIRE, 3, SYSTEM_WEAPONS};
        EXPECT_TRUE(ai.AttemptToAssign(fire));
        EXPECT_EQ(Show(worker->GetTask()), locked ? "repairing 3 3" : "fire 3 3");
        EXPECT_EQ(Show(idle->GetTask()), "nothing 5 -1");
    }
}

/*-------------------------------- Venting ----------------------------------*/

TEST_F(CrewAITest, BurningEnemyRoomsWithoutOwnCrewAreVented)
{
    struct Case {
        const char *name;
        int shipId;
        int crewRoom;
        bool walkingIn;  // on its way to the fire in room 3
        float oxygen;
        bool vented;
        std::string task;  // of the crew member
    };
    // Fire in room 3, which has an airlock; oxygen in room 2, doors in 8.
    const Case cases[] = {
        // Vented instead of staffed: the crew member mans the oxygen (68).
        {"enemy room without crew", 1, 5, false, 100.0f, true, "manning 2 2"},
        {"enemy room with its crew inside", 1, 3, false, 100.0f, false, "fire 3 -1"},
        {"enemy room with its crew on the way", 1, 5, true, 100.0f, false, "fire 3 -1"},
        // No fire task at all below 10, so nothing to vent.
        {"enemy room already short of air", 1, 5, false, 5.0f, false, "manning 2 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(c.shipId, {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_DOORS, 8, 2}});
        Airlock(s, 3);
        CrewMember *crew = Add(s, "human", c.crewRoom);
        if (c.walkingIn) {
            ASSERT_TRUE(crew->MoveToRoom(3, -1, false));
            crew->SetTask({TASK_FIRE, 3, -1});
        }
        Burn(s, 3, 1);
        s.oxygenSystem->SetRoomOxygen(3, c.oxygen);
        Count(s);
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.SetAI(true);
        ai.OnLoop();
        EXPECT_EQ(s.ship.vOuterAirlocks[0]->bOpen, c.vented);
        EXPECT_EQ(Show(crew->GetTask()), c.task);
    }

    // The player's ship never vents.
    ResetWorld(false, 7);
    ShipManager &player = MakeShip(0, {{SYSTEM_OXYGEN, 2, 1}, {SYSTEM_DOORS, 8, 2}});
    Airlock(player, 3);
    Burn(player, 3, 1);
    CrewAI ai;
    ai.OnInit(&player, 0);
    EXPECT_FALSE(ai.SafeBlowoutOxygen(3));
    EXPECT_FALSE(player.ship.vOuterAirlocks[0]->bOpen);
}

/*--------------------------------- Drones ----------------------------------*/

// A crew drone as the crew AI sees one; the crew registry owns it.
class TestDrone : public CrewMember {
public:
    TestDrone(int shipId, bool fights) : CrewMember(Crew("drone", "Drone"), shipId, false, nullptr), fights(fights)
    {
    }
    bool IsDrone() override { return true; }
    bool CanFight() override { return fights; }
    bool fights;
};

TEST_F(CrewAITest, CrewDronesFightTheNearestBoardersRepairOrGoHome)
{
    struct Case {
        const char *name;
        bool fights;
        int droneRoom;
        std::function<void(ShipManager &)> setup;
        std::string task;
        int room;  // of its slot
    };
    const Case cases[] = {
        // From the drone's square in room 4, room 8's centre lies 52 px
        // across and 88 down, room 2's 122 across and 18 down: the nearer
        // boarders, listed second, win.
        {"a fighting drone takes the nearest boarders", true, 4,
         [](ShipManager &s) {
             Add(s, "human", 2, true);
             Add(s, "human", 8, true);
         },
         "boarders 8 -1", 8},
        // The fire (24) first, then the shield repair (1) that beats it.
        {"a repair drone ends on the most urgent repair", false, 6,
         [](ShipManager &s) {
             Burn(s, 3, 1);
             s.GetSystem(SYSTEM_SHIELDS)->AddDamage(1);
         },
         "repairing 0 0", 0},
        {"an idle drone goes home to the drone system", false, 6, [](ShipManager &) {}, "nothing 4 -1", 4},
        {"a fighting drone with no boarders goes home", true, 6, [](ShipManager &) {}, "nothing 4 -1", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(1, {{SYSTEM_OXYGEN, 9, 1}, {SYSTEM_SHIELDS, 0, 2}, {SYSTEM_DRONES, 4, 2}});
        auto *drone = new TestDrone(1, c.fights);
        CrewMemberFactory::Factory.crewMembers.push_back(drone);
        s.AddCrewMember(drone, c.droneRoom);
        c.setup(s);
        Count(s);
        CrewAI ai;
        ai.OnInit(&s, 0);
        ai.SetAI(true);
        ai.OnLoop();
        EXPECT_EQ(Show(drone->GetTask()), c.task);
        EXPECT_EQ(drone->currentSlot.roomId, c.room);
    }
}

/*----------------------------- Evacuation, teleport ------------------------*/

TEST_F(CrewAITest, EvacuationAsksForTheFirstIntruderAtItsHealthLimit)
{
    struct Case {
        const char *name;
        int boardingAI;
        float health;
        bool force;
        int room;
    };
    // Type 1 retreats at a quarter of its health, type 2 never.
    const Case cases[] = {
        {"type 1 at 25 %", 1, 25.0f, false, 7},
        {"type 1 at 26 %", 1, 26.0f, false, -1},
        {"type 1 at 26 %, forced", 1, 26.0f, true, 7},
        {"type 2 at 1 %", 2, 1.0f, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(0, {});
        Add(s, "human", 2);
        Add(s, "human", 7, true)->health.first = c.health;
        CrewAI ai;
        ai.OnInit(&s, c.boardingAI);
        EXPECT_EQ(ai.ReadyForEvac(c.force), c.room);
    }
}

TEST_F(CrewAITest, TeleportRequestIsCappedByTheTeleporterSlots)
{
    ShipManager &bare = MakeShip(1, {});
    CrewAI none;
    none.OnInit(&bare, 0);
    none.SetTeleportRequest(2);
    EXPECT_EQ(none.iTeleportRequest, 0);
    EXPECT_TRUE(none.ReadyForTeleport());

    ResetWorld(false, 7);
    ShipManager &s = MakeShip(1, {{SYSTEM_TELEPORTER, 9, 1}});
    s.teleportSystem->iNumSlots = 4;
    CrewAI ai;
    ai.OnInit(&s, 0);
    ai.SetTeleportRequest(6);
    EXPECT_EQ(ai.iTeleportRequest, 4);
    s.teleportSystem->iPreparedCrew = 3;
    EXPECT_FALSE(ai.ReadyForTeleport());
    s.teleportSystem->iPreparedCrew = 4;
    EXPECT_TRUE(ai.ReadyForTeleport());
}

/*------------------------------- Intruders ---------------------------------*/

TEST_F(CrewAITest, IntrudersStayToFightOrDrawAmongTheBestRooms)
{
    struct Case {
        const char *name;
        bool doorsPowered;
        int intruderRoom;
        int draw;
        int room;  // where the intruder is sent
        long long draws;
    };
    // One of the player's crew stands in room 1; doors in room 0 and oxygen
    // in room 2 flank it.  From room 1 with unpowered doors, rooms 0 and 2
    // rate 5 (a system, slots unlike the intruders), room 1 rates 25.  From
    // room 6, below room 1, rooms 0 and 2 rate 15 (not joined to room 6)
    // and room 1 rates 25: its crew only holds an intruder already inside.
    const Case cases[] = {
        {"powered doors: stays and fights", true, 1, 0, 1, 0},
        {"unpowered doors: draw 0 picks room 0", false, 1, 0, 0, 1},
        {"unpowered doors: draw 3 picks room 2", false, 1, 3, 2, 1},
        {"powered doors, crew next door: draw 1 picks room 2", true, 6, 1, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = MakeShip(0, {{SYSTEM_DOORS, 0, 2}, {SYSTEM_OXYGEN, 2, 1}});
        ShipSystem *doors = s.GetSystem(SYSTEM_DOORS);
        if (!c.doorsPowered) {
            for (int i = 0; i < 10 && doors->GetEffectivePower() > 0; ++i) s.ForceDecreaseSystemPower(SYSTEM_DOORS);
        }
        EXPECT_EQ(s.GetSystemPower(SYSTEM_DOORS) != 0, c.doorsPowered);
        Add(s, "human", 1);
        CrewMember *intruder = Add(s, "human", c.intruderRoom, true);
        Count(s);
        CrewAI ai;
        ai.OnInit(&s, 0);
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({c.draw});
        ai.OnLoop();
        ASSERT_EQ(ai.intruderList.size(), 1u);
        EXPECT_EQ(intruder->GetTask().room, c.room);
        EXPECT_EQ(intruder->currentSlot.roomId, c.room);
        EXPECT_EQ(Globals::RNG.DrawCount(), c.draws);
    }
}

TEST_F(CrewAITest, AFailedOrderHandsTheLeadToTheIntruderThatFailed)
{
    // Doors (powered) in room 0, oxygen in room 2, the player's crew in 7.
    ShipManager &s = MakeShip(0, {{SYSTEM_DOORS, 0, 2}, {SYSTEM_OXYGEN, 2, 1}});
    Add(s, "human", 7);
    CrewMember *first = Add(s, "human", 1, true);
    // Stunned where it stands: it cannot be ordered anywhere.
    CrewMember *stunned = Add(s, "human", 7, true);
    stunned->Stun(5.0f);
    CrewMember *last = Add(s, "human", 5, true);
    Count(s);
    CrewAI ai;
    ai.OnInit(&s, 0);
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({0});
    ai.OnLoop();
    ASSERT_EQ(ai.intruderList.size(), 3u);
    // The first leader draws between rooms 0 and 2 (both 5); the stunned
    // one fails to follow and leads the rest to its own room, where it
    // fights the crew (-10).
    EXPECT_EQ(first->currentSlot.roomId, 0);
    EXPECT_EQ(Show(first->GetTask()), "nothing 0 -1");
    EXPECT_EQ(Show(stunned->GetTask()), "nothing 7 -1");
    EXPECT_EQ(last->currentSlot.roomId, 7);
    EXPECT_EQ(Show(last->GetTask()), "nothing 7 -1");
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
}

}  // namespace

}  // namespace CrewAI_test
