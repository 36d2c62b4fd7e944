// labels: unit
#include "Gameplay/World/StarMap.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "sysdep/sys-files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pkgwriter.h"

namespace StarMap_test {

namespace {

// Receives whatever the log sink delivers during a test, and SetUp empties it so that messages do
// not carry over. Its address also serves several tests as a non-null Store pointer. No Store
// object lives there, so that pointer may be compared but not followed.
std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

// Making an event, even a plain one, rolls its goods (fuel, drones,
// missiles, scrap) and its boarders: five draws.
const std::vector<int> EVENT_DRAWS = {0, 0, 0, 0, 0};

// Appends to a local script only. Nothing reaches the generator until QueueAll, so a test can lay
// out its draws in the order the map code will ask for them and later compare the script's length
// with DrawCount.
void Queue(std::vector<int> &draws, std::initializer_list<int> values)
{
    draws.insert(draws.end(), values);
}

void QueueEvent(std::vector<int> &draws)
{
    draws.insert(draws.end(), EVENT_DRAWS.begin(), EVENT_DRAWS.end());
}

// Resets before queueing, so draws left over from building beacons or from an earlier script
// cannot be consumed first, and DrawCount starts from zero. Beacons made by hand draw too, so a
// test must build them before calling this. The values go in one at a time because QueueForTest
// takes a braced list, which a vector cannot be turned into.
void QueueAll(const std::vector<int> &draws)
{
    Globals::RNG.ResetForTest();
    for (int d : draws) Globals::RNG.QueueForTest({d});
}

// Holds the events that the tests expect to see placed. Generation asks for several of them by
// fixed names, such as NEUTRAL for leftover beacons or FINISH_BEACON for the exit, so renaming one
// here breaks tests that never spell out why they need it.
const char *const EVENTS = R"(<Zarvel>
  <event name="START_BEACON"><text>start</text></event>
  <event name="FINISH_BEACON"><text>exit</text></event>
  <event name="FINISH_BEACON_NEBULA"><text>exit in a cloud</text></event>
  <event name="NEUTRAL"><text>nothing</text></event>
  <event name="NEBULA"><text>cloud</text></event>
  <event name="NEBULA_X"><text>cloud x</text></event>
  <event name="EV_A"><text>a</text></event>
  <event name="EV_B"><text>b</text></event>
  <event name="QUEST_A"><text>quest</text></event>
  <event name="FEDERATION_BASE"><text>base</text></event>
  <event name="LAST_STAND_START"><text>last stand</text></event>
  <event name="FLEET_EASY"><text>fleet</text></event>
  <event name="TUTORIAL_START"><text>tutorial</text></event>
  <event name="TUTORIAL_ENEMY"><text>tutorial enemy</text></event>
  <event name="START_GAME"><text>Welcome</text></event>
  <textList name="TIPS_LIST_PC"><text>tip one</text></textList>
</Zarvel>)";

// Civilian descriptions only exist from level 2, so the level a column's
// descriptions are asked with shows in the tree.
const char *const SECTOR_DATA = R"(<Zarvel>
  <sectorDescription name="STANDARD_SPACE" minSector="0">
    <nameList><name id="std_name"/></nameList><event name="EV_A" min="1" max="1"/>
  </sectorDescription>
  <sectorDescription name="CIV_LATE" minSector="2">
    <nameList><name id="civ_late"/></nameList><event name="EV_A" min="1" max="1"/>
  </sectorDescription>
  <sectorDescription name="HOS" minSector="0">
    <nameList><name id="hos"/></nameList><event name="EV_B" min="1" max="1"/>
  </sectorDescription>
  <sectorDescription name="NEB" minSector="0">
    <nameList><name id="neb"/></nameList><event name="NEBULA_X" min="3" max="3"/>
  </sectorDescription>
  <sectorDescription name="FINAL" minSector="0" unique="true">
    <nameList><name id="final"/></nameList>
  </sectorDescription>
  <sectorDescription name="CRYSTAL_HOME" minSector="0" unique="true">
    <nameList><name id="crystal"/></nameList>
  </sectorDescription>
  <sectorType name="CIVILIAN"><sector>CIV_LATE</sector></sectorType>
  <sectorType name="HOSTILE"><sector>HOS</sector></sectorType>
  <sectorType name="NEBULA"><sector>NEB</sector></sectorType>
</Zarvel>)";

std::string EventName(const Location *l)
{
    return l->event ? l->event->eventName : "<none>";
}

// The cast truncates toward zero, so this agrees with PointToGrid only for coordinates that are
// not negative: x -0.5 gives column 0 here but -1 there. Generated beacons start at 10, which
// keeps the two in step, and CheckMap compares them.
Point Tile(const Location *l)
{
    return Point(static_cast<int>(l->loc.x) / 110, static_cast<int>(l->loc.y) / 110);
}

// Hops of the shortest route, counted in beacons; 0 when unreachable.
int RouteLength(const StarMap &map, Location *from, Location *to)
{
    // Breadth-first search, written apart from the map's own Dijkstra so that it can check it.
    // Counting begins at 1 for the start, so the result compares directly with the size of a route
    // vector: a to b to d gives 3, and from equal to to gives 1.
    std::map<Location *, int> seen{{from, 1}};
    std::deque<Location *> queue{from};
    while (!queue.empty()) {
        Location *at = queue.front();
        queue.pop_front();
        if (at == to) return seen[at];
        for (Location *n : at->connectedLocations) {
            // The emplace succeeds only for a beacon not seen before, so its first and therefore
            // shortest count stands and it enters the queue once. That is also what ends the loop
            // on maps with cycles.
            if (seen.emplace(n, seen[at] + 1).second) queue.push_back(n);
        }
    }
    return 0;
}

// Gives each test a fresh map on top of shared global state: the random source, settings, parser,
// event generator and achievement log. SetUp puts those into a known condition and TearDown
// restores them, so a test that changes another global must restore it itself. Tests either
// generate a map or assemble one with Beacon, Link and CurrentSector.
class StarMapTest : public ::testing::Test {
protected:
    // The source is seeded with 1 after the reset, so draws that a test does not queue are still
    // repeatable. Game flags are cleared because AdvanceWorldLevel reads them when it decides on
    // awards.
    void SetUp() override
    {
        logged.clear();
        SetLogSink(collect);
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(true);
        Globals::RNG.SetSeed(1);
        Settings::SetDifficulty(1);
        Settings::SetDlcEnabled(false);
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        std::string events = EVENTS;
        // AddEvents gets a writable copy, which leaves the shared literal untouched. The range
        // copy carries no terminator, so the zero is added by hand. The buffer ends with SetUp, so
        // nothing may keep pointers into it.
        std::vector<char> buffer(events.begin(), events.end());
        buffer.push_back('\0');
        EventsParser::Parser.AddEvents(EventGenerator::Generator, buffer.data(), "data/events_test.xml");
        map = new StarMap();
    }

    // The map goes first, because its beacons still point at events that came from the generator
    // cleaned up next. The log sink is removed last, so messages from the cleanup itself are still
    // collected.
    void TearDown() override
    {
        map->DeleteMap();
        delete map;
        EventGenerator::Generator.Cleanup();
        // A tree made from the package read its sector data: the cases without
        // any must not draw descriptions from it.
        EventGenerator::Generator.ClearSectorData();
        EventsParser::Parser.OnCleanup();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(false);
        Settings::SetDifficulty(1);
        SetLogSink(nullptr);
    }

    // A beacon made by hand (its flash draw comes from the seeded source).
    Location *Beacon(float x, float y, const char *event = nullptr)
    {
        // The beacon is entered both in the list and in its grid tile, since the map keeps the two
        // views side by side. The order of calls fixes its index in locations, which scripted
        // draws and quest results refer to.
        Location *l = new Location();
        l->loc = Pointf(x, y);
        if (event) l->event = EventGenerator::Generator.GetBaseEvent(event, 0, false, -1);
        map->locations.push_back(l);
        map->locations_grid[map->PointToGrid(x, y)].push_back(l);
        return l;
    }

    static void Link(Location *a, Location *b)
    {
        // Stores the link at both ends, because the map treats links as two-way. Duplicates are
        // not checked: linking the same pair twice would list each beacon twice in the other.
        a->connectedLocations.push_back(b);
        b->connectedLocations.push_back(a);
    }

    // A sector of the current column for generation, owned by the map.
    Sector *CurrentSector(int type, int level, const SectorDescription &description)
    {
        // Earlier sectors stay in the list and only currentSector moves to the new one, so a test
        // can call this again for another kind of sector. Deleting the result in a test would
        // leave the map with a dangling pointer.
        Sector *s = new Sector();
        s->type = type;
        s->level = level;
        s->description = description;
        map->sectors.push_back(s);
        map->currentSector = s;
        return s;
    }

    // Made in SetUp and freed in TearDown. It is raw, so tests may empty it with DeleteMap but
    // must not delete it.
    StarMap *map = nullptr;
};

// ------------------------------------------------------------------ Model

TEST_F(StarMapTest, GridTilesRoundTowardNegativeInfinity)
{
    // Values around zero tell rounding down from truncation: -0.5 / 110 must give -1, where a
    // plain cast gives 0. An exact edge belongs to the tile it opens, so 110 is column 1 and -110
    // is column -1, while -110.5 is already column -2.
    const struct {
        float x, y;
        Point tile;
    } cases[] = {
        {-0.5f, 10.0f, Point(-1, 0)}, {-110.0f, 0.0f, Point(-1, 0)}, {109.9f, 220.0f, Point(0, 2)},
        {110.0f, 109.99f, Point(1, 0)}, {-110.5f, -0.01f, Point(-2, -1)}, {659.0f, 439.0f, Point(5, 3)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(map->PointToGrid(c.x, c.y), c.tile) << c.x << ", " << c.y;
    }
}

TEST_F(StarMapTest, LocationMakesOneDrawForItsFlashPhase)
{
    // SetUp may already have caused draws, so the count is cleared to cover just the Location
    // built below.
    Globals::RNG.ResetForTest();
    // The draw is reduced modulo 2001 and read as thousandths of a second: 3501 mod 2001 = 1500,
    // giving a phase of 1.5 within the two-second flash loop. Queueing a value above 2001 shows
    // that the reduction takes place.
    Globals::RNG.QueueForTest({2001 + 1500});
    Location l;
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
    EXPECT_FLOAT_EQ(l.flashTracker.current_time, 1.5f);
    EXPECT_TRUE(l.flashTracker.loop);
    EXPECT_FLOAT_EQ(l.flashTracker.time, 2.0f);
    EXPECT_EQ(l.loc, Pointf(-500.0f, -500.0f));
    EXPECT_EQ(l.planetImage, "NONE");
    EXPECT_EQ(l.spaceImage, "NONE");
    EXPECT_TRUE(map->dummyNewSector.newSector);
}

TEST_F(StarMapTest, CanOverrideOnlyUntouchedPlainBeacons)
{
    Store *someStore = reinterpret_cast<Store *>(&logged);
    // Each case changes one property of a fresh Location, so a failure points at a single
    // condition. The setters are lambdas without captures, as they must convert to plain function
    // pointers, and that is why the store comes in as an argument.
    const struct {
        const char *what;
        void (*set)(Location &, Store *);
        bool expected;
    } cases[] = {
        {"no event, nothing else", [](Location &, Store *) {}, true},
        {"plain event", [](Location &l, Store *) { l.event = new LocationEvent(); }, true},
        {"visited", [](Location &l, Store *) { l.visited = 1; }, false},
        {"in a nebula", [](Location &l, Store *) { l.nebula = true; }, false},
        {"never visited exit", [](Location &l, Store *) { l.beacon = true; }, false},
        {"fleet", [](Location &l, Store *) { l.dangerZone = true; }, false},
        {"quest", [](Location &l, Store *) { l.questLoc = true; }, false},
        {"store",
         [](Location &l, Store *s) {
             l.event = new LocationEvent();
             l.event->pStore = s;
         },
         false},
        {"distress",
         [](Location &l, Store *) {
             l.event = new LocationEvent();
             l.event->distressBeacon = true;
         },
         false},
    };
    for (const auto &c : cases) {
        Location l;
        c.set(l, someStore);
        EXPECT_EQ(l.CanOverride(), c.expected) << c.what;
        EXPECT_EQ(l.GetEnvironment(), ENV_NONE) << c.what;
        // The case made the event with new and the Location is a local, so the loop frees it here.
        // Cases without an event pass null, for which delete does nothing.
        delete l.event;
    }
}

TEST_F(StarMapTest, StoreShipAndBossQueries)
{
    Store *someStore = reinterpret_cast<Store *>(&logged);
    Location *a = Beacon(50, 50, "EV_A");
    Location *b = Beacon(160, 50, "EV_B");
    Location *bare = Beacon(270, 50);
    a->event->pStore = someStore;
    a->event->ship.present = true;
    a->event->environment = ENV_PULSAR;
    // bossLoc is an index into boss_path, so 0 puts the boss at a. The queries below then change
    // only bossLevel, showing that path and index count for nothing outside a boss sector.
    map->boss_path = {a, b};
    map->bossLoc = 0;

    map->bossLevel = true;
    EXPECT_TRUE(map->LocationHasBoss(a));
    EXPECT_FALSE(map->LocationHasBoss(b));
    EXPECT_FALSE(map->LocationHasStore(a)) << "the boss's beacon offers no store";
    map->bossLevel = false;
    EXPECT_FALSE(map->LocationHasBoss(a));
    EXPECT_TRUE(map->LocationHasStore(a));
    EXPECT_FALSE(map->LocationHasStore(b));
    EXPECT_FALSE(map->LocationHasStore(bare));
    EXPECT_TRUE(map->LocationHasShip(a));
    EXPECT_FALSE(map->LocationHasShip(b));
    EXPECT_FALSE(map->LocationHasShip(bare));
    EXPECT_EQ(a->GetEnvironment(), ENV_PULSAR);
    EXPECT_EQ(bare->GetEnvironment(), ENV_NONE);

    Link(a, b);
    EXPECT_TRUE(map->LocationsConnected(a, b));
    EXPECT_TRUE(map->LocationsConnected(b, a));
    EXPECT_FALSE(map->LocationsConnected(a, bare));

    map->currentLoc = b;
    EXPECT_FALSE(map->AtBeacon());
    b->beacon = true;
    EXPECT_TRUE(map->AtBeacon());
    // TearDown will call DeleteMap again, so it has to work on a map that is already empty. The
    // checks after it show why currentLoc must be cleared: AtBeacon is still asked and must not
    // reach a deleted beacon.
    map->DeleteMap();
    EXPECT_EQ(map->currentLoc, nullptr);
    EXPECT_FALSE(map->AtBeacon()) << "no current beacon after the map is gone";
    EXPECT_TRUE(map->locations.empty());
    EXPECT_TRUE(map->locations_grid.empty());
}

TEST_F(StarMapTest, SectorKindsAndTheirKeys)
{
    // Besides the three ordinary kinds, both 3 and -1 read as HOSTILE and 4 reads as UNKNOWN. The
    // fallback is therefore not the same for every odd value, which matters when adding a kind.
    const struct {
        int type;
        const char *key;
    } keys[] = {{0, "CIVILIAN"}, {1, "HOSTILE"}, {2, "NEBULA"}, {3, "HOSTILE"}, {4, "UNKNOWN"}, {-1, "HOSTILE"}};
    for (const auto &k : keys) EXPECT_EQ(Sector::TypeToString(k.type), k.key) << k.type;

    // Indexed by the draw modulo 10: two chances for nebula, four for civilian and four for
    // hostile. Draw 13, for example, becomes 3 and gives civilian. Twenty draws go through the
    // table twice to show the wrap.
    const int kinds[] = {2, 2, 0, 0, 0, 0, 1, 1, 1, 1};
    for (int draw = 0; draw < 20; draw++) {
        Globals::RNG.QueueForTest({draw});
        EXPECT_EQ(map->GetRandomSectorChoice(), kinds[draw % 10]) << draw;
    }

    Sector s;
    EXPECT_FALSE(s.visited);
    EXPECT_FALSE(s.reachable);
    EXPECT_EQ(s.description.firstEvent, "START_BEACON");
    EXPECT_FALSE(s.description.unique);
}

TEST_F(StarMapTest, SectorPickingByDistanceAndNeighbourhood)
{
    // A current sector with one neighbour, and one sector two columns on.
    Sector *current = CurrentSector(Sector::SECTOR_CIVILIAN, 0, SectorDescription());
    current->location = Point(0, 75);
    current->visited = true;
    Sector *next = new Sector();
    next->location = Point(66, 75);
    next->type = Sector::SECTOR_NEBULA;
    Sector *far = new Sector();
    far->location = Point(132, 75);
    far->type = Sector::SECTOR_HOSTILE;
    map->sectors.push_back(next);
    map->sectors.push_back(far);
    current->neighbors = {next};
    // Sector locations are relative to this offset, while picking works in screen positions. The
    // three sectors thus appear at (400, 375), (466, 375) and (532, 375), which is where the
    // distances in the table below come from.
    map->sectorMapOffset = Point(400, 300);

    const struct {
        int x, y, maxDist, expected;
    } picks[] = {
        {400, 375, 10, 0},   // on the first sector
        {466, 384, 10, 1},   // 9 away
        {466, 385, 10, -1},  // exactly at the limit: none
        {433, 375, 40, 0},   // 33 from both: the first wins
        {0, 0, 10, -1},
    };
    // The limit is strict: y 384 is 9 from the second sector and hits, y 385 is 10 away and
    // misses. On a tie the earlier sector wins, as at x 433, which is 33 from both the first and
    // the second.
    for (const auto &p : picks) {
        EXPECT_EQ(map->GetSelectedSector(p.x, p.y, p.maxDist), p.expected) << p.x << ", " << p.y;
    }

    // Index 0 is the current sector itself, 2 exists but is not linked, and 3 and -1 lie outside
    // the list. All four must answer false, so callers can pass an unset choice without testing it
    // first.
    const struct {
        int index;
        bool neighbour;
    } neighbours[] = {{1, true}, {0, false}, {2, false}, {3, false}, {-1, false}};
    for (const auto &n : neighbours) EXPECT_EQ(map->NeighboringSector(n.index), n.neighbour) << n.index;
    current->neighbors.clear();
    EXPECT_FALSE(map->NeighboringSector(1));
    current->neighbors = {next};

    // A hint appears just for sector 2, which is neither visited nor a neighbour. Index 0 is
    // visited, 1 is the neighbour, and -1 and 7 are outside the list, so all of these give empty
    // text.
    const struct {
        int choice;
        const char *hint;
    } hints[] = {{-1, ""}, {1, ""}, {2, "sector_hostile"}, {0, ""}, {7, ""}};
    for (const auto &h : hints) {
        map->potentialSectorChoice = h.choice;
        EXPECT_EQ(map->GetPotentialSectorChoiceName().data, h.hint) << h.choice;
    }
    far->type = Sector::SECTOR_UNKNOWN;
    map->potentialSectorChoice = 2;
    EXPECT_EQ(map->GetPotentialSectorChoiceName().data, "sector_unknown");
    far->visited = true;
    EXPECT_EQ(map->GetPotentialSectorChoiceName().data, "");
}

TEST_F(StarMapTest, AdvancingTheWorldLevelGrantsSectorAchievements)
{
    // Awards that arriving at level 4 or later brings when no flag speaks against them. The lists
    // are compared as vectors, so the order here is the order in which the awards must be granted.
    const std::vector<std::string> everything = {"ACH_SECTOR_5",        "ACH_NO_REPAIR",   "ACH_NO_UPGRADES",
                                                 "ACH_PACIFIST",        "ACH_ENERGY_MANPOWER", "ACH_FED_UPGRADE"};
    const std::vector<std::string> sectorEight = {"ACH_SECTOR_8",  "ACH_LANIUS_OXYGEN", "ACH_NO_MISSILES",
                                                  "ACH_NO_DRONES", "ACH_NO_BUYING",     "ACH_NO_DEATH",
                                                  "ACH_STEALTH_TACTICAL"};
    // The flags record what happened during the run, and mostly they take awards away.
    // suffocated_crew works the other way: 10 earns its award, 9 does not. Levels count from 0, so
    // going from 3 to 4 means reaching the fifth sector.
    const struct {
        const char *what;
        int from;
        std::map<std::string, int> flags;
        std::vector<std::string> granted;
        bool sectorEight;
    } cases[] = {
        {"2 to 3", 2, {}, {}, false},
        {"3 to 4", 3, {}, everything, false},
        {"3 to 4, everything done",
         3,
         {{"suffocated_crew", 10},
          {"store_repair", 1},
          {"system_upgrade", 1},
          {"fired_shot", 1},
          {"reactor_upgrade", 1},
          {"weapon_upgrade", 1}},
         {"ACH_SECTOR_5", "ACH_LANIUS_SUFFOCATION"},
         false},
        {"9 suffocated is not enough, a teleport is not peaceful",
         4,
         {{"suffocated_crew", 9}, {"teleported", 1}},
         {"ACH_SECTOR_5", "ACH_NO_REPAIR", "ACH_NO_UPGRADES", "ACH_ENERGY_MANPOWER", "ACH_FED_UPGRADE"},
         false},
        {"drones are not peaceful either",
         5,
         {{"offensive_drone", 1}},
         {"ACH_SECTOR_5", "ACH_NO_REPAIR", "ACH_NO_UPGRADES", "ACH_ENERGY_MANPOWER", "ACH_FED_UPGRADE"},
         false},
        {"6 to 7", 6, {}, everything, true},
        {"7 to 8", 7, {}, everything, true},
    };
    for (const auto &c : cases) {
        // The award log grows with every grant, so without this reset each case would also see the
        // awards of the cases before it.
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags = c.flags;
        map->worldLevel = c.from;
        map->AdvanceWorldLevel();
        EXPECT_EQ(map->worldLevel, c.from + 1) << c.what;
        // From the eighth sector on, the sector-eight awards follow.
        std::vector<std::string> expected = c.granted;
        if (c.sectorEight) expected.insert(expected.end(), sectorEight.begin(), sectorEight.end());
        EXPECT_EQ(awardedAchievements, expected) << c.what;
    }
}

// ------------------------------------------------------------- Sector tree

// A column of n sectors at x 66 and level 1 as the map's newest column.
std::vector<Sector *> LastColumn(StarMap *map, int n)
{
    // The sectors go into map->sectors, which owns them, and the same pointers form lastSectors,
    // which is what AddSectorColumn extends. With x 66 and level 1 here, the added column must
    // come out at x 132 and level 2.
    std::vector<Sector *> column;
    for (int i = 0; i < n; i++) {
        Sector *s = new Sector();
        s->location = Point(66, 10 * i);
        s->level = 1;
        map->sectors.push_back(s);
        column.push_back(s);
    }
    map->lastSectors = column;
    return column;
}

TEST_F(StarMapTest, ColumnLinksForEveryPairOfCounts)
{
    // Without sector data a column asks no description draws.
    const struct {
        int n;
        // A draw of 0, 1 or 2 asks for 2, 3 or 4 sectors. A count equal to the old column's is
        // drawn again: from 3 sectors, draw 1 asks for 3 and is refused, then draw 0 gives 2. Such
        // a row therefore lists two draws.
        std::vector<int> countDraws;
        std::vector<std::vector<int>> links;  // per old sector, the new ones it leads to
        // Columns are centred on y 75 with 50 between sectors, so the top one sits at 75 - 25 *
        // (count - 1). Three sectors start at 25 and end at 125.
        std::vector<int> ys;
    } cases[] = {
        {1, {2}, {{0, 1}}, {50, 100}},  // a drawn 4 becomes 2
        {2, {1}, {{0, 1}, {1, 2}}, {25, 75, 125}},
        {2, {2}, {{0, 1}, {2, 3}}, {0, 50, 100, 150}},
        {3, {1, 0}, {{0}, {0, 1}, {1}}, {50, 100}},  // 3 again: drawn anew
        {3, {2}, {{0, 1}, {1, 2}, {2, 3}}, {0, 50, 100, 150}},
        {4, {0}, {{0}, {0}, {1}, {1}}, {50, 100}},
        {4, {2, 1}, {{0}, {0, 1}, {1, 2}, {2}}, {25, 75, 125}},
    };
    for (const auto &c : cases) {
        // The test empties the tree itself between cases. Until LastColumn replaces it,
        // lastSectors still holds the deleted pointers, so nothing may read it between these
        // lines.
        for (Sector *s : map->sectors) delete s;
        map->sectors.clear();
        std::vector<Sector *> old = LastColumn(map, c.n);
        Globals::RNG.ResetForTest();
        for (int d : c.countDraws) Globals::RNG.QueueForTest({d});
        const int count = static_cast<int>(c.ys.size());
        // Kinds: nebula, civilian, hostile, civilian.
        const int kindDraws[] = {0, 2, 6, 3};
        for (int i = 0; i < count; i++) Globals::RNG.QueueForTest({kindDraws[i]});
        map->AddSectorColumn();

        const std::string what = std::to_string(c.n) + " to " + std::to_string(count);
        // One draw per count attempt and one per sector for its kind. A larger total would mean
        // that descriptions were drawn as well, which must not happen without sector data.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.countDraws.size()) + count) << what;
        ASSERT_EQ(map->lastSectors.size(), static_cast<size_t>(count)) << what;
        ASSERT_EQ(map->sectors.size(), static_cast<size_t>(c.n + count)) << what;
        const int kinds[] = {2, 0, 1, 0};
        for (int i = 0; i < count; i++) {
            Sector *s = map->lastSectors[i];
            EXPECT_EQ(map->sectors[c.n + i], s) << what << ": listed top to bottom";
            EXPECT_EQ(s->location, Point(132, c.ys[i])) << what << " sector " << i;
            EXPECT_EQ(s->level, 2) << what;
            EXPECT_EQ(s->type, kinds[i]) << what;
            EXPECT_TRUE(s->neighbors.empty());
        }
        for (int i = 0; i < c.n; i++) {
            std::vector<int> got;
            // Turns neighbour pointers into positions within the new column, so they compare with
            // the table. A link to anything outside that column would come out as count, an index
            // that no row contains. Sorting makes the order of the links irrelevant here.
            for (Sector *n : old[i]->neighbors) {
                got.push_back(static_cast<int>(std::find(map->lastSectors.begin(), map->lastSectors.end(), n) -
                                               map->lastSectors.begin()));
            }
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.links[i]) << what << " from old sector " << i;
        }
    }
}

TEST_F(StarMapTest, ScriptedTreeDrawsTheOverwrittenKinds)
{
    // No package: no sector data, so descriptions take no draws.
    Globals::RNG.ResetForTest();
    // Each column first takes its count draw and then one kind draw per sector. The kinds of the
    // first and last sector are drawn although they are replaced. Leaving out the first of them
    // would shift every later draw by one and change the tree that a given seed produces.
    Globals::RNG.QueueForTest({
        9,           // first sector's kind (hostile), overwritten by civilian
        0, 4, 8,     // column 1: count (any: 2), civilian, hostile
        1, 0, 2, 6,  // column 2: 3 sectors: nebula, civilian, hostile
        0, 9, 9,     // column 3: 2
        2, 1, 1, 1, 1,  // column 4: 4, all nebula
        1, 5, 5, 5,  // column 5: 3, civilian
        0, 7, 7,     // column 6: 2, hostile
        0,           // last sector's kind (nebula), overwritten by hostile
    });
    map->GenerateSectorMap();
    EXPECT_EQ(Globals::RNG.DrawCount(), 24);

    // Listed column by column. The queued 9 and 0 at the two ends would mean hostile and nebula,
    // but the tree must show civilian (0) first and hostile (1) last.
    const std::vector<int> expectedKinds = {0, 0, 1, 2, 0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1};
    std::vector<int> kinds;
    for (Sector *s : map->sectors) kinds.push_back(s->type);
    EXPECT_EQ(kinds, expectedKinds);

    const int counts[] = {1, 2, 3, 2, 4, 3, 2, 1};
    // A running index is enough because sectors are stored column after column. The check after
    // the loops then proves that nothing follows the last column, since 1 + 2 + 3 + 2 + 4 + 3 + 2
    // + 1 accounts for all 18 sectors.
    size_t index = 0;
    for (int level = 0; level < 8; level++) {
        for (int i = 0; i < counts[level]; i++, index++) {
            ASSERT_LT(index, map->sectors.size());
            EXPECT_EQ(map->sectors[index]->level, level) << index;
            EXPECT_EQ(map->sectors[index]->location.x, 66 * level) << index;
        }
    }
    EXPECT_EQ(index, map->sectors.size());
    Sector *first = map->sectors.front();
    Sector *last = map->sectors.back();
    EXPECT_EQ(first->location, Point(0, 75));
    EXPECT_EQ(last->location, Point(462, 75));
    EXPECT_EQ(map->currentSector, first);
    EXPECT_TRUE(first->visited);
    EXPECT_EQ(first->description.type, "CIVILIAN_SECTOR");
    EXPECT_EQ(first->description.name.data, "sectorname_CIVILIAN_SECTOR");
    // The name is a key to be looked up in the text library and not text to show as it stands,
    // hence not literal.
    EXPECT_FALSE(first->description.name.IsLiteral());
    EXPECT_EQ(first->description.shortName.data, "sectorname_short_CIVILIAN_SECTOR");
    EXPECT_FALSE(first->description.shortName.IsLiteral());
    EXPECT_EQ(map->lastSectors, std::vector<Sector *>{last});
    // The two entries before the last sector are the whole of column 6, and each must lead to the
    // final sector and nowhere else.
    for (size_t i = map->sectors.size() - 3; i < map->sectors.size() - 1; i++) {
        EXPECT_EQ(map->sectors[i]->neighbors, std::vector<Sector *>{last});
    }
    ASSERT_NE(map->secretSector, nullptr);
    // The secret sector is held apart from the tree. Code that walks or frees map->sectors does
    // not meet it, so it needs its own handling.
    EXPECT_EQ(std::count(map->sectors.begin(), map->sectors.end(), map->secretSector), 0);
    EXPECT_EQ(map->secretSector->level, 0);
    EXPECT_EQ(map->secretSector->location, Point(0, 0));
    for (Sector *s : map->sectors) EXPECT_TRUE(s->reachable);
}

// Adds a real package with sector data, so that descriptions are looked up and take part in the
// draws. Use the base fixture when a test counts scripted draws without descriptions, and this one
// when it cares which description a sector receives.
class StarMapPackageTest : public StarMapTest {
protected:
    static void SetUpTestSuite() { time_init(); }

    // The order matters: threads and files come up before the resource system, the package is
    // written before it is opened, and the base SetUp runs last so that the map is created with
    // the package already loaded.
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ASSERT_TRUE(
            testpkg::write_file("pkg.dat", testpkg::build({testpkg::plain("data/sector_data.xml", SECTOR_DATA)})));
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        StarMapTest::SetUp();
    }

    // Undoes SetUp in reverse. The map and the generator's sector data go while the package is
    // still open, and thread support goes last because it came up first.
    void TearDown() override
    {
        StarMapTest::TearDown();
        rc.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
};

// Describes a tree by indices and values, with no pointers, so two trees generated one after the
// other can be compared even though their sectors live at different addresses. The defaulted
// comparison covers every field, including any added later.
struct TreeShape {
    std::vector<int> kinds, levels, xs, ys;
    std::vector<std::vector<int>> links;
    std::vector<std::string> descriptions;
    bool operator==(const TreeShape &) const = default;
};

TreeShape Shape(const StarMap &map)
{
    TreeShape shape;
    for (Sector *s : map.sectors) {
        shape.kinds.push_back(s->type);
        shape.levels.push_back(s->level);
        shape.xs.push_back(s->location.x);
        shape.ys.push_back(s->location.y);
        shape.descriptions.push_back(s->description.type);
        std::vector<int> links;
        // Links keep the order in which they are stored, so two trees that differ just in the
        // order of their neighbours count as different.
        for (Sector *n : s->neighbors) {
            links.push_back(static_cast<int>(std::find(map.sectors.begin(), map.sectors.end(), n) - map.sectors.begin()));
        }
        shape.links.push_back(links);
    }
    return shape;
}

TEST_F(StarMapPackageTest, TreesFromSeedsKeepTheirShape)
{
    bool lateCivilianSeen = false;
    for (unsigned seed = 1; seed <= 60; seed++) {
        Globals::RNG.SetSeed(seed);
        map->GenerateSectorMap();
        // Taken before the second generation, which replaces the tree. Pointers into the first one
        // would not survive that, but the shape holds copies.
        const TreeShape shape = Shape(*map);
        Globals::RNG.SetSeed(seed);
        map->GenerateSectorMap();
        ASSERT_EQ(Shape(*map), shape) << "seed " << seed;

        std::map<int, std::vector<Sector *>> columns;
        for (Sector *s : map->sectors) columns[s->level].push_back(s);
        // This has to be fatal and come first: looking up a missing level with [] would quietly
        // add an empty column, and the code below takes element 0 of columns 0 and 7.
        ASSERT_EQ(columns.size(), 8u) << seed;
        ASSERT_EQ(columns[0].size(), 1u);
        ASSERT_EQ(columns[7].size(), 1u);
        // After the single first sector the next column has two, at y 50 and 100, whatever the
        // seed. The secret sector test relies on this when it names a top and a bottom neighbour.
        ASSERT_EQ(columns[1].size(), 2u) << seed;
        EXPECT_EQ(columns[1][0]->location.y, 50);
        EXPECT_EQ(columns[1][1]->location.y, 100);
        EXPECT_EQ(columns[0][0]->neighbors, columns[1]);
        for (int level = 1; level < 7; level++) {
            const std::vector<Sector *> &col = columns[level];
            EXPECT_GE(col.size(), 2u);
            EXPECT_LE(col.size(), 4u);
            // Neighbouring columns never have the same size, because a count equal to the previous
            // one is drawn again.
            EXPECT_NE(col.size(), columns[level - 1].size()) << "seed " << seed << " level " << level;
            for (Sector *s : col) {
                EXPECT_FALSE(s->neighbors.empty()) << seed;
                for (Sector *n : s->neighbors) EXPECT_EQ(n->level, level + 1);
                // Counts the links arriving from the previous column. Together with the check that
                // each sector has neighbours, this shows that no sector is a dead end and none is
                // cut off from the start.
                int backLinks = 0;
                for (Sector *p : columns[level - 1]) backLinks += std::count(p->neighbors.begin(), p->neighbors.end(), s);
                EXPECT_GE(backLinks, 1) << seed;
                EXPECT_NE(s->type, Sector::SECTOR_UNKNOWN);
                // Descriptions are asked with the previous column's level.
                const std::string expected = s->type == Sector::SECTOR_HOSTILE ? "HOS"
                                             : s->type == Sector::SECTOR_NEBULA ? "NEB"
                                             : level - 1 >= 2                   ? "CIV_LATE"
                                                                                : "";
                // For a civilian sector at level 2 the lookup uses level 1, which is below
                // CIV_LATE's minimum of 2, so the description stays empty. At level 3 the lookup
                // uses 2 and finds it.
                EXPECT_EQ(s->description.type, expected) << "seed " << seed << " level " << level;
                lateCivilianSeen |= expected == "CIV_LATE";
            }
        }
        Sector *last = columns[7][0];
        for (Sector *s : columns[6]) EXPECT_EQ(s->neighbors, std::vector<Sector *>{last});
        EXPECT_EQ(last->description.type, "FINAL");
        EXPECT_EQ(last->type, Sector::SECTOR_HOSTILE);
        EXPECT_EQ(map->secretSector->description.type, "CRYSTAL_HOME");
        EXPECT_EQ(columns[0][0]->description.type, "CIVILIAN_SECTOR");
        EXPECT_EQ(columns[0][0]->description.eventCounts.size(), 1u) << "the standard description's events";
    }
    // Guards against a hollow pass: without one late civilian among the 60 trees, the level rule
    // above would never have been tried on a match.
    EXPECT_TRUE(lateCivilianSeen);
}

TEST_F(StarMapPackageTest, ReachabilitySectorChoiceAndTheSecretSector)
{
    Globals::RNG.SetSeed(5);
    map->GenerateSectorMap();
    Sector *first = map->sectors[0];
    Sector *top = first->neighbors[0];
    Sector *bottom = first->neighbors[1];

    // The first sector is index 0 and its column follows from top to bottom, so the upper
    // neighbour is always index 1.
    const int topIndex = 1;
    map->SelectNewSector(topIndex);
    EXPECT_EQ(map->currentSector, top);
    EXPECT_TRUE(top->visited);
    EXPECT_FALSE(bottom->reachable) << "the other sector of the current column";
    EXPECT_FALSE(first->reachable);
    EXPECT_TRUE(top->reachable);
    for (Sector *n : top->neighbors) EXPECT_TRUE(n->reachable);
    EXPECT_TRUE(map->sectors.back()->reachable);

    // Asks what could be reached from bottom without moving there. The current sector stays top,
    // as the next step shows, so the result is a preview until it is recomputed.
    map->UpdateSectorMap(bottom);
    EXPECT_TRUE(bottom->reachable);
    EXPECT_FALSE(top->reachable);

    // The size is the first index past the end, the nearest value that must be refused.
    map->SelectNewSector(static_cast<int>(map->sectors.size()));
    EXPECT_EQ(map->currentSector, top) << "an index past the tree changes nothing";
    EXPECT_TRUE(top->reachable) << "but reachability is recomputed from the current sector";

    map->StartSecretSector();
    EXPECT_EQ(map->currentSector, map->secretSector);
    EXPECT_TRUE(map->bSecretSector);
    EXPECT_EQ(awardedAchievements, std::vector<std::string>{"ACH_ROCK_CRYSTAL"});
}

TEST_F(StarMapPackageTest, EndlessTreeDropsOldColumnsAndAddsNewOnes)
{
    // Must be set before the tree is generated, since it decides how many columns are made and
    // whether a final sector closes the tree.
    map->bInfiniteMode = true;
    Globals::RNG.SetSeed(11);
    map->GenerateSectorMap();
    int maxLevel = 0;
    for (Sector *s : map->sectors) maxLevel = std::max(maxLevel, s->level);
    EXPECT_EQ(maxLevel, 10) << "ten columns and no last sector";
    EXPECT_NE(map->lastSectors.front()->description.type, "FINAL");

    // Walk to level 5 along first neighbours.
    for (int level = 1; level <= 5; level++) {
        Sector *next = map->currentSector->neighbors.front();
        // Remembered before the choice, because choosing a sector may scroll the tree. From level
        // 3 on, each choice moves the sectors one column width, 66, to the left and adds a column
        // at the far end.
        const int x = next->location.x;
        map->SelectNewSector(
            static_cast<int>(std::find(map->sectors.begin(), map->sectors.end(), next) - map->sectors.begin()));
        ASSERT_EQ(map->currentSector, next);
        if (level > 2) {
            EXPECT_EQ(next->location.x, x - 66) << "moved left with every other sector";
        }
    }
    int minLevel = 99;
    maxLevel = 0;
    for (Sector *s : map->sectors) {
        minLevel = std::min(minLevel, s->level);
        maxLevel = std::max(maxLevel, s->level);
    }
    EXPECT_EQ(minLevel, 1) << "sectors more than 4 below level 5 are gone";
    // The tree starts with levels up to 10, and the choices at levels 3, 4 and 5 add one column
    // each, giving 13.
    EXPECT_EQ(maxLevel, 13) << "one column per choice above level 2";
}

// ---------------------------------------------------------------- Routes

TEST_F(StarMapTest, ClosestBeaconTiesGoToTheLaterOne)
{
    Location *a = Beacon(0, 0);
    Location *b = Beacon(100, 0);
    Location *c = Beacon(200, 0);
    // A beacon absent from the distances counts as 0 and so beats any positive distance. Callers
    // must therefore enter INT_MAX for unreached beacons. Even when all are unreached one is still
    // taken out, so a loop that pops until the queue is empty comes to an end.
    const struct {
        const char *what;
        std::map<Location *, int> distances;
        Location *expected;
    } cases[] = {
        {"equal distances", {{a, 3}, {b, 3}, {c, 3}}, c},
        {"smallest first", {{a, 1}, {b, 3}, {c, 2}}, a},
        {"no distance counts 0", {{a, 1}, {c, 2}}, b},
        {"all unreached", {{a, INT_MAX}, {b, INT_MAX}, {c, INT_MAX}}, c},
    };
    for (const auto &k : cases) {
        std::vector<Location *> queue = {a, b, c};
        EXPECT_EQ(map->PopClosestLoc(queue, k.distances), k.expected) << k.what;
        EXPECT_EQ(queue.size(), 2u);
        EXPECT_EQ(std::count(queue.begin(), queue.end(), k.expected), 0);
    }
    std::vector<Location *> queue = {a, b, c};
    // The tie rule depends on queue order, so removal must close the gap without moving the
    // remaining beacons around.
    map->PopClosestLoc(queue, {{a, 5}, {b, 1}, {c, 5}});
    EXPECT_EQ(queue, (std::vector<Location *>{a, c})) << "the others keep their order";
    std::vector<Location *> empty;
    EXPECT_EQ(map->PopClosestLoc(empty, {}), nullptr);
}

TEST_F(StarMapTest, RoutesTakeTheLaterOfEqualBranches)
{
    // A diamond: both middle beacons lie on a shortest route; the later one
    // in the queue is taken first and so becomes the route.
    Location *a = Beacon(0, 100);
    Location *b = Beacon(100, 0);
    Location *c = Beacon(100, 200);
    Location *d = Beacon(200, 100);
    Location *lone = Beacon(400, 400);
    Link(a, b);
    Link(a, c);
    Link(b, d);
    Link(c, d);

    using Route = std::vector<Location *>;
    // Both ends belong to the route, so a start that is also the finish gives one beacon, while an
    // empty route means unreachable. The last argument is true to use every beacon and false to
    // keep to known ones.
    EXPECT_EQ(map->Dijkstra(a, d, true), (Route{a, c, d}));
    EXPECT_EQ(map->Dijkstra(d, a, true), (Route{d, c, a}));
    EXPECT_EQ(map->Dijkstra(a, a, true), (Route{a}));
    EXPECT_EQ(map->Dijkstra(a, lone, true), Route{}) << "unreachable";

    // Known beacons only: the window's route display.
    a->known = b->known = d->known = true;
    // c is still unknown, so the route must go through b although c won the tie above.
    EXPECT_EQ(map->Dijkstra(a, d, false), (Route{a, b, d}));
    EXPECT_EQ(map->Dijkstra(a, c, false), Route{}) << "an unknown finish";
    a->known = false;
    EXPECT_EQ(map->Dijkstra(a, d, false), Route{}) << "an unknown start reaches nothing";
}

// ------------------------------------------------------------- Generation

SectorDescription Description(std::vector<std::pair<std::string, RandomAmount>> counts)
{
    SectorDescription d;
    d.type = "TEST_SECTOR";
    d.eventCounts = std::move(counts);
    return d;
}

// Scripts every draw of one map, so the exact draw order is part of what is tested. If generation
// gains, loses or moves a draw, later values land in the wrong place and most checks below fail
// together.
TEST_F(StarMapTest, ScriptedMapPlacesLinksAndFillsAsReasoned)
{
    // These amounts are fixed at two EV_A and one EV_B and take no draws for their size, which is
    // why the script holds none for them.
    CurrentSector(Sector::SECTOR_CIVILIAN, 1,
                  Description({{"EV_A", RandomAmount(2, 0, -1.0f)}, {"EV_B", RandomAmount(1, 0, -1.0f)}}));
    map->worldLevel = 1;
    map->currentSectorSeed = 77;

    // Tile draw, flash, x offset, y offset for every tile, column by column.
    // Most beacons sit in the middle of their tile.
    std::vector<int> draws = {100};  // fleet y: 150
    // Columns on the outside and rows inside is the order in which tiles are processed. A beacon
    // lands at tile * 110 + 10 + offset, so offset 45 puts it at 55, the middle of its tile.
    for (int column = 0; column < 6; column++) {
        for (int row = 0; row < 4; row++) {
            if (column == 0 && row == 0) {
                draws.insert(draws.end(), {1, 0, 0, 0});  // (10, 10)
            } else if (column == 0 && row == 1) {
                draws.insert(draws.end(), {10, 0, 45, 45});  // a multiple of 5, but too early to stay empty
            } else if (column == 2 && row == 2) {
                // A tile left empty takes its single tile draw and no flash or offset draws, so
                // adding the usual four values here would push everything after it out of step.
                draws.insert(draws.end(), {5});  // 10 processed, 2 counted: 10 / 2 > 4, left empty
            } else if (column == 4 && row == 2) {
                draws.insert(draws.end(), {1, 0, 23, 56});  // (473, 286): exactly 165 from (605, 385)
            } else {
                draws.insert(draws.end(), {1, 0, 45, 45});
            }
        }
    }
    // Placement is finished at this point, and start and exit receive their events before the
    // sector's pool is used. The pool still contains both of them, and drawing one costs a draw
    // and places nothing, as the start shows below.
    Queue(draws, {2});  // start row 2
    QueueEvent(draws);  // START_BEACON
    Queue(draws, {1, 1});  // exit: row 1, column 5
    QueueEvent(draws);     // FINISH_BEACON
    Queue(draws, {0});     // EV_A: (0,0)
    QueueEvent(draws);
    Queue(draws, {1, 1});  // EV_A: the start (used up), then (0,3)
    QueueEvent(draws);
    // The pool had 23 beacons. (0,0), the start and (0,3) are gone, which leaves 20 in column
    // order: (0,1), (1,0), (1,1) and so on. Index 2 is therefore (1,1).
    Queue(draws, {22});  // EV_B: 22 mod 20 = 2: (1,1)
    QueueEvent(draws);
    for (int i = 0; i < 18; i++) QueueEvent(draws);  // NEUTRAL
    QueueAll(draws);

    // The first argument asks for a tutorial map. The second keeps currentSectorSeed, where false
    // would draw a new one.
    Location *start = map->GenerateMap(false, true);
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size()));
    // Checks the script itself: 1 fleet draw, 23 * 4 + 1 for the tiles, 3 for start and exit, and
    // 4 for the pool make 101, plus five for each of the 23 events.
    EXPECT_EQ(draws.size(), 101u + 23u * EVENT_DRAWS.size());

    EXPECT_EQ(map->dangerZone, Point(-959, 150));
    ASSERT_EQ(map->locations.size(), 23u);
    // Looks up without inserting, so the grid's size stays as generation left it. The second test
    // is needed because the empty tile has an entry too, with no beacon in it.
    auto at = [&](int column, int row) -> Location * {
        auto tile = map->locations_grid.find(Point(column, row));
        return tile == map->locations_grid.end() || tile->second.empty() ? nullptr : tile->second.front();
    };
    EXPECT_EQ(map->locations_grid.size(), 24u) << "every tile processed";
    EXPECT_EQ(at(2, 2), nullptr);
    EXPECT_EQ(at(0, 0)->loc, Pointf(10, 10));
    EXPECT_EQ(at(0, 1)->loc, Pointf(55, 165));
    EXPECT_EQ(at(4, 2)->loc, Pointf(473, 286));
    EXPECT_EQ(at(5, 3)->loc, Pointf(605, 385));
    // The counter stands at 2 although one tile was skipped, which fits the 2 used in the script's
    // 10 / 2 > 4. iPopulatedTiles counts every processed tile, so it reaches 24 while only 23
    // beacons exist.
    EXPECT_EQ(map->iEmptyTiles, 2);
    EXPECT_EQ(map->iPopulatedTiles, 24);
    EXPECT_EQ(map->iLocationCount, 23);

    // Links: every neighbouring tile pair (diagonals are 155.6 apart), except
    // (0,0)-(1,1) at 219 and (4,2)-(5,1) at 179; 165 exactly still links.
    for (int c1 = 0; c1 < 6; c1++) {
        for (int r1 = 0; r1 < 4; r1++) {
            for (int c2 = 0; c2 < 6; c2++) {
                for (int r2 = 0; r2 < 4; r2++) {
                    Location *p = at(c1, r1);
                    Location *q = at(c2, r2);
                    if (!p || !q) continue;
                    const bool near = std::abs(c1 - c2) <= 1 && std::abs(r1 - r2) <= 1 && p != q;
                    // Matches a pair in either order, since the loops visit each pair from both
                    // sides.
                    auto is = [&](int a, int b, int c, int d) {
                        return (c1 == a && r1 == b && c2 == c && r2 == d) || (c1 == c && r1 == d && c2 == a && r2 == b);
                    };
                    const bool expected = near && !is(0, 0, 1, 1) && !is(4, 2, 5, 1);
                    // Expecting a count of exactly 1 catches a doubled link as well as a missing
                    // one. The pair (4,2)-(5,3) is 132 by 99 apart, exactly 165, and has to be
                    // linked.
                    EXPECT_EQ(std::count(p->connectedLocations.begin(), p->connectedLocations.end(), q),
                              expected ? 1 : 0)
                        << c1 << "," << r1 << " - " << c2 << "," << r2;
                }
            }
        }
    }

    EXPECT_EQ(start, at(0, 2));
    EXPECT_EQ(map->currentLoc, start);
    EXPECT_EQ(start->visited, 1);
    EXPECT_TRUE(start->known);
    for (Location *n : start->connectedLocations) EXPECT_TRUE(n->known);
    EXPECT_FALSE(at(5, 0)->known);

    Location *exit = at(5, 1);
    EXPECT_TRUE(exit->beacon);
    EXPECT_EQ(std::count_if(map->locations.begin(), map->locations.end(), [](Location *l) { return l->beacon; }), 1);
    // In an ordinary sector boss_path holds the shortest route from start to exit. Going from
    // column 0 to column 5 takes at least six beacons.
    ASSERT_EQ(map->boss_path.size(), 6u);
    EXPECT_EQ(map->boss_path.front(), start);
    EXPECT_EQ(map->boss_path.back(), exit);

    EXPECT_EQ(EventName(start), "START_BEACON");
    EXPECT_EQ(EventName(exit), "FINISH_BEACON");
    EXPECT_TRUE(exit->event->beacon);
    EXPECT_EQ(EventName(at(0, 0)), "EV_A");
    EXPECT_EQ(EventName(at(0, 3)), "EV_A");
    EXPECT_EQ(EventName(at(1, 1)), "EV_B");
    int neutral = 0;
    for (Location *l : map->locations) neutral += EventName(l) == "NEUTRAL";
    EXPECT_EQ(neutral, 23 - 5);
    EXPECT_FALSE(map->bossLevel);
    EXPECT_TRUE(map->currentNebulas.empty());
}

TEST_F(StarMapTest, ADisconnectedLayoutStartsAgainOnTheSameStream)
{
    CurrentSector(Sector::SECTOR_CIVILIAN, 1, Description({}));
    map->currentSectorSeed = 5;
    std::vector<int> draws = {0};  // fleet y: 50
    // First layout: the corner beacon at (10, 10) with its neighbours at
    // (209, 10) and (10, 209), 199 away, and (165, 165), 219 away: cut off.
    for (int column = 0; column < 6; column++) {
        for (int row = 0; row < 4; row++) {
            // Offset 89 is the far end of a tile's range. It pushes the two neighbours to 110 + 10
            // + 89 = 209, so each is 199 from the corner and beyond the linking distance of 165.
            const bool corner = column == 0 && row == 0;
            const int xo = corner || (column == 0 && row == 1) ? 0 : column == 1 && row == 0 ? 89 : 45;
            const int yo = corner || (column == 1 && row == 0) ? 0 : column == 0 && row == 1 ? 89 : 45;
            Queue(draws, {1, 0, xo, yo});
        }
    }
    // Second layout: every beacon in the middle of its tile.
    for (int tile = 0; tile < 24; tile++) Queue(draws, {1, 0, 45, 45});
    Queue(draws, {0});  // start row 0
    QueueEvent(draws);
    Queue(draws, {3, 1});  // exit (5, 3), six beacons away
    QueueEvent(draws);
    for (int i = 0; i < 22; i++) QueueEvent(draws);  // NEUTRAL
    QueueAll(draws);

    Location *start = map->GenerateMap(false, true);
    // The script has one fleet draw but two full sets of tile draws. Matching the total shows that
    // a rejected layout repeats just the tiles and goes on with the next draws. Seeding again
    // would produce the same bad layout forever.
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size()));
    ASSERT_EQ(map->locations.size(), 24u);
    // Every link is counted from both of its ends, hence the factor 2: 20 across, 18 down and 30
    // diagonal links make 68, so the sum is 136.
    size_t links = 0;
    for (Location *l : map->locations) {
        const Point tile = Tile(l);
        EXPECT_EQ(l->loc, Pointf(static_cast<float>(tile.x * 110 + 55), static_cast<float>(tile.y * 110 + 55)));
        links += l->connectedLocations.size();
    }
    EXPECT_EQ(links, 2u * (5 * 4 + 6 * 3 + 2 * 5 * 3)) << "every row, column and diagonal neighbour";
    EXPECT_EQ(start->loc, Pointf(55, 55));
    EXPECT_EQ(map->boss_path.size(), 6u);
    EXPECT_EQ(map->boss_path.back()->loc, Pointf(605, 385));
    EXPECT_TRUE(map->boss_path.back()->beacon);
}

TEST_F(StarMapTest, NebulaCloudCoversStrictlyInsideItsShrunkRectangle)
{
    // The order of creation decides which beacon a candidate draw picks: a is index 0, and 5 mod 5
    // = 0 selects it.
    Location *a = Beacon(100, 100);
    Location *b = Beacon(130, 110);
    Location *far = Beacon(300, 300);
    Location *exit = Beacon(140, 95, "FINISH_BEACON");
    exit->beacon = true;
    Location *edge = Beacon(100, 128);
    // One name; five candidates are enough for it.
    std::vector<int> draws = {
        4,  // image 4 mod 4: the first small cloud, 119 x 63
        5,  // candidate 5 mod 5: a at (100, 100): cloud at (41, 69)
        3,  // the name for a: 3 mod 1
    };
    QueueEvent(draws);  // NEBULA_X for a
    QueueEvent(draws);  // NEBULA for b
    QueueEvent(draws);  // FINISH_BEACON_NEBULA
    Queue(draws, {0, 0, 0, 0});  // the next cloud's position is drawn before the loop ends
    QueueAll(draws);
    map->GenerateNebulas({"NEBULA_X"});
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size()));

    ASSERT_EQ(map->currentNebulas.size(), 1u);
    // The cloud is centred on the chosen beacon using whole halves: 100 - 119 / 2 = 41 and 100 -
    // 63 / 2 = 69. Taking 5 off each side leaves x between 46 and 155 and y between 74 and 127,
    // with both ends excluded.
    const StarMap::NebulaInfo &cloud = map->currentNebulas[0];
    EXPECT_EQ(cloud.x, 41);
    EXPECT_EQ(cloud.y, 69);
    EXPECT_EQ(cloud.w, 119);
    EXPECT_EQ(cloud.h, 63);

    const struct {
        Location *l;
        const char *what;
        bool nebula;
        const char *event;
    } cases[] = {
        {a, "centre", true, "NEBULA_X"},    {b, "inside, no names left", true, "NEBULA"},
        {exit, "exit", true, "FINISH_BEACON_NEBULA"}, {edge, "y 128 is not below 69 + 63 - 5", false, "<none>"},
        {far, "outside", false, "<none>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.l->nebula, c.nebula) << c.what;
        EXPECT_EQ(EventName(c.l), c.event) << c.what;
    }
    // The exit's event was there before the cloud and is replaced by the nebula version, which
    // also gets the nebula environment and one status effect. It must still be the exit
    // afterwards.
    EXPECT_EQ(exit->event->environment, ENV_NEBULA);
    EXPECT_EQ(exit->event->statusEffects.size(), 1u);
    EXPECT_EQ(a->event->environment, ENV_NONE) << "events placed by name keep their own hazard";
}

TEST_F(StarMapTest, EventsGoToNebulasFirstThenPoolDrawsThenNeutral)
{
    CurrentSector(Sector::SECTOR_HOSTILE, 2,
                  Description({{"EV_A", RandomAmount(1, 0, -1.0f)},
                               {"NEBULA_X", RandomAmount(1, 0, -1.0f)},
                               {"EV_B", RandomAmount(1, 0, -1.0f)}}));
    std::vector<Location *> b;
    // Two rows of three, 300 apart each way, so that the small cloud placed over one beacon
    // touches no other and the pool's indices stay easy to follow.
    for (int i = 0; i < 6; i++) b.push_back(Beacon(100.0f + 300.0f * static_cast<float>(i % 3), i < 3 ? 50.0f : 350.0f));
    std::vector<int> draws = {0, 2, 0};  // the cloud: image, candidate b[2], its name
    QueueEvent(draws);
    Queue(draws, {0, 0, 0, 0});  // next cloud position
    // NEBULA_X stands second in the description but is placed before EV_A, because clouds are
    // handled ahead of the pool. b[2] remains in the pool afterwards, so drawing it costs one draw
    // and places nothing.
    Queue(draws, {2, 0});        // EV_A: b[2] already has its nebula event, used up; b[0]
    QueueEvent(draws);
    Queue(draws, {5});  // EV_B: 5 mod 4 in [b1, b3, b4, b5]: b[3]
    QueueEvent(draws);
    for (int i = 0; i < 3; i++) QueueEvent(draws);  // NEUTRAL
    QueueAll(draws);
    map->GenerateEvents(false);
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size()));
    const std::vector<std::string> expected = {"EV_A", "NEUTRAL", "NEBULA_X", "EV_B", "NEUTRAL", "NEUTRAL"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(EventName(b[i]), expected[i]) << i;
    EXPECT_FALSE(map->bNebulaMap);
}

TEST_F(StarMapTest, EventsStopWhenTheBeaconsRunOut)
{
    CurrentSector(Sector::SECTOR_NEBULA, 1,
                  Description({{"EV_A", RandomAmount(2, 0, -1.0f)}, {"EV_B", RandomAmount(5, 0, -1.0f)}}));
    Location *started = Beacon(50, 50, "START_BEACON");
    Location *x = Beacon(250, 50);
    Location *y = Beacon(450, 50);
    // The request is for two EV_A and five EV_B with two free beacons. Running out must end the
    // placement without further draws, since a draw modulo an empty pool has no meaning.
    std::vector<int> draws = {0, 0};  // the start is used up, then x takes EV_A
    QueueEvent(draws);
    Queue(draws, {0});  // y takes EV_A; then EV_B finds no beacon and draws nothing
    QueueEvent(draws);
    QueueAll(draws);
    map->GenerateEvents(false);
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size()));
    EXPECT_EQ(EventName(started), "START_BEACON");
    EXPECT_EQ(EventName(x), "EV_A");
    EXPECT_EQ(EventName(y), "EV_A");
    EXPECT_TRUE(map->bNebulaMap);

    // Clears the beacons so that all three, the old start included, count as empty for the
    // tutorial pass, which fills them with one event and leaves the sector's description aside.
    for (Location *l : map->locations) l->event = nullptr;
    map->GenerateEvents(true);
    for (Location *l : map->locations) EXPECT_EQ(EventName(l), "TUTORIAL_ENEMY");
}

// Holds a map as values and indices, for the same reason as TreeShape: regenerating replaces the
// beacons, and only their order stays comparable. exit remains -1 if no beacon carries the flag.
struct MapShape {
    std::vector<Pointf> positions;
    std::vector<std::vector<int>> links;
    std::vector<std::string> events;
    std::vector<bool> nebula;
    int exit = -1;
    std::vector<int> route;
    Point fleet;
    bool operator==(const MapShape &) const = default;
};

MapShape MapOf(const StarMap &map)
{
    MapShape shape;
    auto index = [&](Location *l) {
        return static_cast<int>(std::find(map.locations.begin(), map.locations.end(), l) - map.locations.begin());
    };
    for (Location *l : map.locations) {
        shape.positions.push_back(l->loc);
        std::vector<int> links;
        for (Location *n : l->connectedLocations) links.push_back(index(n));
        shape.links.push_back(links);
        shape.events.push_back(EventName(l));
        shape.nebula.push_back(l->nebula);
        if (l->beacon) shape.exit = index(l);
    }
    for (Location *l : map.boss_path) shape.route.push_back(index(l));
    shape.fleet = map.dangerZone;
    return shape;
}

// Everything a generated map promises, whatever the seed.
void CheckMap(StarMap &map, Location *start, const std::string &what)
{
    // Adds the seed to each failure message from here on, without which a failure among thousands
    // of maps could not be repeated.
    SCOPED_TRACE(what);
    // A fatal check leaves only this function, so the caller must ask HasFatalFailure before it
    // goes on.
    ASSERT_TRUE(map.MapConnected());
    std::set<Point> tiles;
    for (Location *l : map.locations) {
        const Point tile = Tile(l);
        const int x = static_cast<int>(l->loc.x), y = static_cast<int>(l->loc.y);
        EXPECT_TRUE(tiles.insert(tile).second) << "one beacon per tile";
        EXPECT_EQ(map.PointToGrid(l->loc.x, l->loc.y), tile);
        // Offsets run from 0 to 89, which gives 10 to 99 within a tile. The bottom row would reach
        // 330 + 99 = 429 and is cut off at 415, and beacons in the top row right of column 3 stay
        // at y 30 or lower on the screen.
        EXPECT_GE(x, tile.x * 110 + 10);
        EXPECT_LE(x, tile.x * 110 + 99);
        EXPECT_GE(y, tile.y * 110 + 10);
        EXPECT_LE(y, std::min(tile.y * 110 + 99, 415));
        if (tile.x > 3 && tile.y == 0) {
            EXPECT_GE(y, 30);
        }
        EXPECT_NE(l->event, nullptr) << "every beacon has an event";
        std::set<Location *> unique(l->connectedLocations.begin(), l->connectedLocations.end());
        EXPECT_EQ(unique.size(), l->connectedLocations.size()) << "linked once";
        EXPECT_EQ(unique.count(l), 0u) << "never to itself";
        for (Location *n : l->connectedLocations) {
            EXPECT_TRUE(map.LocationsConnected(n, l)) << "links go both ways";
            EXPECT_LE(l->loc.Distance(n->loc), 165.0f);
        }
        // Checked in one direction: a beacon strictly inside a cloud must be marked, while a
        // marked beacon outside every cloud is not reported here.
        for (const StarMap::NebulaInfo &cloud : map.currentNebulas) {
            const bool inside = cloud.x + 5 < x && x < cloud.x + cloud.w - 5 && cloud.y + 5 < y && y < cloud.y + cloud.h - 5;
            if (inside) {
                EXPECT_TRUE(l->nebula) << "a cloud covers every beacon strictly inside it";
            }
        }
    }
    for (int row = 0; row < 4; row++) EXPECT_TRUE(tiles.count(Point(0, row))) << "the first five tiles are filled";
    EXPECT_TRUE(tiles.count(Point(1, 0)));
    EXPECT_EQ(map.currentLoc, start);
    EXPECT_EQ(Tile(start).x, 0);
    EXPECT_EQ(start->visited, 1);
    for (Location *n : start->connectedLocations) EXPECT_TRUE(n->known);
    int exits = 0;
    Location *exit = nullptr;
    for (Location *l : map.locations) {
        if (l->beacon) {
            exits++;
            exit = l;
        }
    }
    ASSERT_EQ(exits, 1);
    const std::vector<Location *> &path = map.boss_path;
    ASSERT_FALSE(path.empty());
    for (size_t i = 1; i < path.size(); i++) EXPECT_TRUE(map.LocationsConnected(path[i - 1], path[i]));

    // Measured with the test's own search, so that the map's route is compared with an independent
    // result.
    const int startToExit = RouteLength(map, start, exit);
    const bool hard = Settings::GetDifficulty() == 2;
    if (!map.bossLevel) {
        EXPECT_GE(Tile(exit).x, 4);
        // Counted in beacons, so at least four jumps lie between start and exit.
        EXPECT_GE(startToExit, 5);
        EXPECT_EQ(path.front(), start);
        EXPECT_EQ(path.back(), exit);
        EXPECT_EQ(static_cast<int>(path.size()), startToExit) << "the shortest route";
        EXPECT_EQ(map.dangerZone.x, -959);
        EXPECT_GE(map.dangerZone.y, 50);
        EXPECT_LE(map.dangerZone.y, 299);
        // rfind with position 0 matches only at the beginning, so this accepts both FINISH_BEACON
        // and the nebula version.
        EXPECT_EQ(EventName(exit).rfind("FINISH_BEACON", 0), 0u);
    } else {
        const int column = Tile(exit).x;
        // In the boss sector the flagged beacon is the base to defend, and it lies nearer the
        // middle. On hard it is one column further right and five or six beacons from the start,
        // where otherwise it is exactly four.
        EXPECT_TRUE(hard ? (column == 3 || column == 4) : (column == 2 || column == 3)) << column;
        if (hard) {
            EXPECT_TRUE(startToExit == 5 || startToExit == 6) << startToExit;
        } else {
            EXPECT_EQ(startToExit, 4);
        }
        EXPECT_GE(path.size(), 4u);
        EXPECT_LE(path.size(), 6u);
        // Here boss_path belongs to the boss and not to the player: it starts at the boss's beacon
        // in column 4 or 5 and must be a shortest route to the base.
        EXPECT_EQ(static_cast<int>(path.size()), RouteLength(map, path.front(), exit));
        EXPECT_GE(Tile(path.front()).x, 4);
        EXPECT_EQ(path.back(), exit);
        EXPECT_TRUE(path.front()->boss);
        EXPECT_TRUE(path.front()->dangerZone);
        EXPECT_EQ(EventName(path.front()), "FLEET_EASY") << "the boss starts in the fleet";
        EXPECT_EQ(map.bossLoc, 0);
        EXPECT_EQ(map.bossPosition, path.front()->loc);
        EXPECT_EQ(map.dangerZone, Point(60, 200));
        EXPECT_EQ(EventName(exit), "FEDERATION_BASE");
        EXPECT_EQ(EventName(start), "LAST_STAND_START");
    }
}

TEST_F(StarMapTest, MapsOverAThousandSeedsKeepEveryPromise)
{
    const struct {
        const char *what;
        int level;
        int difficulty;
        SectorDescription description;
    } kinds[] = {
        {"civilian", 3, 1,
         Description({{"EV_A", RandomAmount(1, 3, -1.0f)},
                      {"NEBULA_X", RandomAmount(0, 8, -1.0f)},
                      {"EV_B", RandomAmount(2, 4, 0.3f)}})},
        {"boss", 7, 1, Description({{"EV_A", RandomAmount(2, 3, -1.0f)}})},
        {"hard boss", 7, 2, Description({{"EV_A", RandomAmount(2, 3, -1.0f)}})},
    };
    bool sawLargeCloud = false;
    for (const auto &kind : kinds) {
        CurrentSector(Sector::SECTOR_CIVILIAN, kind.level, kind.description);
        Settings::SetDifficulty(kind.difficulty);
        const unsigned seeds = kind.level == 7 ? 500 : 1000;
        for (unsigned seed = 0; seed < seeds; seed++) {
            // Spreads the seeds apart while keeping them in range: the largest is 999 * 7919 =
            // 7911081, well within an int.
            map->currentSectorSeed = static_cast<int>(seed * 7919u);
            Location *start = map->GenerateMap(false, true);
            CheckMap(*map, start, std::string(kind.what) + " seed " + std::to_string(seed));
            // Stops at the first broken map. Later seeds would mostly repeat the failure, and the
            // checks below assume a sound map.
            if (HasFatalFailure()) return;
            EXPECT_EQ(map->bossLevel, kind.level == 7);
            for (const auto &cloud : map->currentNebulas) sawLargeCloud |= cloud.w == 250 || cloud.h == 250;
            // Regenerates one map in a hundred from its kept seed, which tests repeatability
            // without doubling the running time.
            if (seed % 100 == 0) {
                const MapShape shape = MapOf(*map);
                map->GenerateMap(false, true);
                EXPECT_EQ(MapOf(*map), shape) << kind.what << " seed " << seed << ": the same map again";
            }
        }
    }
    // Clouds with a side of 250 are not certain on a single map, so they are looked for across all
    // seeds. Without one, the cloud rule would have been tested on small clouds only.
    EXPECT_TRUE(sawLargeCloud);
}

TEST_F(StarMapTest, NewSeedsAreDrawnAndTheForcedSectorIsUsedOnce)
{
    CurrentSector(Sector::SECTOR_CIVILIAN, 2, Description({{"EV_A", RandomAmount(1, 0, -1.0f)}}));
    Globals::RNG.SetSeed(3);
    // With false the seed is drawn afresh and stored in currentSectorSeed, so the same map can be
    // made again later by passing true.
    map->GenerateMap(false, false);
    const int first = map->currentSectorSeed;
    map->GenerateMap(false, false);
    EXPECT_NE(map->currentSectorSeed, first);

    // The forced name is not in this generator's sector data: it falls back
    // to STANDARD_SPACE and is cleared after use; FINAL makes a boss sector.
    map->forceSectorChoice = "FINAL";
    map->GenerateMap(false, false);
    EXPECT_TRUE(map->bossLevel);
    EXPECT_EQ(map->forceSectorChoice, "");
    map->GenerateMap(false, false);
    EXPECT_FALSE(map->bossLevel) << "a level below 7 is no boss sector once the force is spent";
}

// -------------------------------------------------------------- Quests

TEST_F(StarMapTest, QuestsGoWhereThePlayerArrivesBeforeTheFleet)
{
    // A line of beacons moving away from the fleet at (0, 0); margin
    // F = trunc((distance - 767) / 64 - 1), route L counted in beacons.
    Location *current = Beacon(900, 0);
    Location *one = Beacon(1000, 0);    // F trunc(2.64) = 2, L 2
    Location *two = Beacon(1100, 0);    // F trunc(4.20) = 4, L 3
    Location *three = Beacon(1150, 0);  // F trunc(4.98) = 4, L 4
    Link(current, one);
    Link(one, two);
    Link(two, three);
    map->currentLoc = current;
    map->dangerZone = Point(0, 0);
    map->worldLevel = 3;

    // The player must arrive strictly before the fleet, so L has to be below F. Beacon two passes
    // with 3 < 4, one fails with 2 < 2 and three fails with 4 < 4. The only candidate is therefore
    // known without a script.
    EXPECT_TRUE(map->AddQuest("QUEST_A", false));
    EXPECT_TRUE(two->questLoc);
    EXPECT_EQ(EventName(two), "QUEST_A");
    EXPECT_EQ(map->addedQuests, (std::vector<std::pair<std::string, int>>{{"QUEST_A", 2}}));

    // Forced, any other reachable beacon will do: one (index 1) or three (3).
    std::vector<int> draws;
    // The event is made before the place is chosen, so its five draws come first. two already has
    // a quest, which leaves one and three as candidates, and draw 1 selects the second.
    QueueEvent(draws);
    Queue(draws, {1});
    QueueAll(draws);
    EXPECT_TRUE(map->AddQuest("QUEST_A", true));
    EXPECT_TRUE(three->questLoc);
    EXPECT_FALSE(one->questLoc);

    EXPECT_FALSE(map->AddQuest("NO_SUCH_QUEST", true));
    EXPECT_TRUE(map->delayedQuests.empty()) << "an unknown quest is not kept";
}

TEST_F(StarMapTest, QuestsSkipUnsuitableBeaconsAndWaitForTheNextMap)
{
    // Only its being non-null matters to the store case.
    Store *someStore = reinterpret_cast<Store *>(&logged);
    const struct {
        const char *what;
        void (*spoil)(Location &, Store *);
    } cases[] = {
        {"visited", [](Location &l, Store *) { l.visited = 1; }},
        {"nebula", [](Location &l, Store *) { l.nebula = true; }},
        {"exit", [](Location &l, Store *) { l.beacon = true; }},
        {"fleet", [](Location &l, Store *) { l.dangerZone = true; }},
        {"quest", [](Location &l, Store *) { l.questLoc = true; }},
        {"store", [](Location &l, Store *s) { l.event->pStore = s; }},
        {"distress", [](Location &l, Store *) { l.event->distressBeacon = true; }},
    };
    for (const auto &c : cases) {
        // A quest that finds no place is kept for a later map up to level 5 and dropped from level
        // 6 on, so both sides of the limit are tried with every obstacle.
        for (int level : {5, 6}) {
            // Each round needs untouched beacons, because the previous one spoiled its target.
            // delayedQuests is emptied separately so that the size checked below belongs to this
            // round alone.
            map->DeleteMap();
            map->delayedQuests.clear();
            Location *current = Beacon(900, 0, "NEUTRAL");
            Location *target = Beacon(1000, 0, "NEUTRAL");
            Link(current, target);
            map->currentLoc = current;
            map->dangerZone = Point(0, 0);
            map->worldLevel = level;
            c.spoil(*target, someStore);
            // Forcing lifts the arrival rule but not these obstacles, so even a forced quest finds
            // no place here.
            EXPECT_FALSE(map->AddQuest("QUEST_A", true)) << c.what;
            EXPECT_FALSE(current->questLoc) << "never the current beacon";
            EXPECT_EQ(map->delayedQuests.size(), level <= 5 ? 1u : 0u) << c.what << " at level " << level;
        }
    }
}

TEST_F(StarMapTest, DelayedQuestsArePlacedOnTheNextMap)
{
    CurrentSector(Sector::SECTOR_CIVILIAN, 1, Description({}));
    // Both entries must leave the queue: the known quest is placed on the new map, while the
    // unknown one is dropped and not tried again on every later map.
    map->delayedQuests = {"QUEST_A", "NO_SUCH_QUEST"};
    Globals::RNG.SetSeed(8);
    map->GenerateMap(false, false);
    EXPECT_TRUE(map->delayedQuests.empty());
    ASSERT_EQ(map->addedQuests.size(), 1u);
    // The second member of an added quest is an index into locations, so it is valid only for the
    // map on which the quest was placed.
    Location *quest = map->locations[map->addedQuests[0].second];
    EXPECT_TRUE(quest->questLoc);
    EXPECT_EQ(EventName(quest), "QUEST_A");
    EXPECT_NE(quest, map->currentLoc);
}

// --------------------------------------------------------------- New game

TEST_F(StarMapTest, NewGameStartsWithAWelcomeAndATip)
{
    // The text library is global, so it is emptied first and then holds just the one tip that the
    // expected welcome text needs.
    Globals::Library.Clear();
    Globals::Library.SetLanguage("");
    Globals::Library.LoadText("<Zarvel><text name=\"first_run_tip_pc\">First tip</text></Zarvel>", "data/text_test.xml");
    ScoreKeeper::Keeper.firstRun = true;
    // A static flag that outlives a single StarMap, so it has to be reset here for the run to
    // count as the first since launch.
    StarMap::runStartedSinceLaunch = false;

    Location *tutorialStart = map->NewGame(true);
    EXPECT_EQ(EventName(tutorialStart), "TUTORIAL_START");
    // The start has its own tutorial event and the exit keeps another one, so both are left out of
    // the check.
    for (Location *l : map->locations) {
        if (l != tutorialStart && !l->beacon) {
            EXPECT_EQ(EventName(l), "TUTORIAL_ENEMY");
        }
    }

    Location *first = map->NewGame(false);
    EXPECT_EQ(map->worldLevel, 0);
    EXPECT_EQ(map->currentSector, map->sectors.front());
    EXPECT_EQ(EventName(first), "START_BEACON") << "the sector's own first event";
    // The beacon keeps its name START_BEACON while its text is replaced by the START_GAME text, a
    // separator and the tip. The joined string is no library key, so it must be marked literal.
    // The tutorial run before it has not used up the first-run tip.
    EXPECT_EQ(first->event->text.data, "Welcome \n \nFirst tip");
    EXPECT_TRUE(first->event->text.IsLiteral());

    Location *second = map->NewGame(false);
    EXPECT_EQ(second->event->text.data, "Welcome \n \ntip one") << "the first-run tip is offered once";
    // The keeper is shared by all tests, so the flag is put back before leaving.
    ScoreKeeper::Keeper.firstRun = false;

    // The tree is made from the drawn seed, then the map's seed is the next draw.
    const int sectorSeed = map->sectorMapSeed;
    const int mapSeed = map->currentSectorSeed;
    // Created before the seed is set, so that any draws made while constructing it cannot shift
    // the sequence replayed below.
    StarMap other;
    Globals::RNG.SetSeed(static_cast<unsigned>(sectorSeed));
    other.GenerateSectorMap();
    // Replaying the tree must leave the source exactly where NewGame drew the map's seed. One
    // extra or missing draw in the tree would show here even if the tree itself looked the same.
    EXPECT_EQ(Globals::RNG.Get(), mapSeed);
    EXPECT_EQ(Shape(other), Shape(*map));
}

}  // namespace

}  // namespace StarMap_test
