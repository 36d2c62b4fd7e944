// labels: unit
// Whole runs over the package's sector data and events: from a seed, a new
// game, jumps along the route to each exit with one out-of-fuel wait per
// sector, the first neighbour at each sector choice, and the boss sector
// until the boss has sat at its base.  The same seed gives the same run;
// saving at any beacon and loading into a fresh map gives the same map.
#include "star_map_run.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace StarMapRun_test {

namespace {

using namespace star_map_run;

// With ZARVEL_WRITE_SEEDS set to a folder, the named blocks are also written
// there, after their version byte, as seeds of the star map block fuzz target.
void WriteSeed(const std::string &name, int version, const std::string &file)
{
    const char *dir = std::getenv("ZARVEL_WRITE_SEEDS");
    if (!dir) return;
    std::ifstream in(file, std::ios::binary);
    std::ofstream out(std::string(dir) + "/" + name + ".bin", std::ios::binary);
    out.put(char((version - 2) % 10));
    out << in.rdbuf();
}

TEST_F(StarMapRunTest, SameSeedSameRunThroughEightSectors)
{
    const std::string first = Run(11);
    EXPECT_EQ(map->worldLevel, 7);
    EXPECT_TRUE(map->bossLevel);
    EXPECT_EQ(map->arrivedAtBase, 4);
    // The player waits on the base, so the run goes on.
    EXPECT_FALSE(map->CheckGameOver());
    EXPECT_NE(first.find("wait:"), std::string::npos);
    map->DeleteMap();
    map = NewMap();
    ReloadTables();
    EXPECT_EQ(Run(11), first);
}

// The hands every beacon's events (and their follow-ups, a few choices deep)
// would let join, by event.
void DescribeCrew(const LocationEvent *event, int depth, std::ostringstream &out, std::vector<std::string> &names)
{
    if (!event || depth > 3) return;
    out << " " << event->eventName;
    if (event->stuff.crew > 0) {
        const std::string name = event->stuff.crewBlue.crewNameLong.GetText();
        out << " +" << event->stuff.crew << " " << name << " (" << event->stuff.crewBlue.crewName.GetText() << ")";
        names.push_back(name);
    }
    for (const LocationEvent::Choice &choice : event->choices) DescribeCrew(choice.event, depth + 1, out, names);
}

std::string SectorCrew(const StarMap &map, std::vector<std::string> &names)
{
    std::ostringstream out;
    for (const Location *l : map.locations) {
        out << IndexOf(map.locations, l) << ":";
        DescribeCrew(l->event, 0, out, names);
        out << "\n";
    }
    return out.str();
}

// A sector is drawn again from its seed when a run is loaded, by then with
// the crew aboard as saved: hands who joined since the sector began (or were
// lost, or renamed) must not change the names its events draw, nor, through
// the draws a taken name costs, anything else of it.
TEST_F(StarMapRunTest, TheCrewAboardDoesNotChangeASectorDrawnAgain)
{
    int checked = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Globals::RNG.SetSeed(seed);
        BlueprintManager::Blueprints.SetUsedCrewNames({"Alder", "Brisk"});
        map->NewGame(false);
        Sector *next = map->currentSector->neighbors.front();
        map->SelectNewSector(IndexOf(map->sectors, next));
        map->AdvanceWorldLevel();
        Jump(&map->dummyNewSector);
        map->GenerateMap(false, false);
        std::vector<std::string> names;
        const std::string drawn = SectorCrew(*map, names);
        const std::string beacons = Snapshot(*map);
        if (names.empty()) continue;
        ++checked;
        // Each hand the sector offers has joined, and one of the crew
        // there before is gone.
        names.push_back("Alder");
        BlueprintManager::Blueprints.SetUsedCrewNames(names);
        map->GenerateMap(false, true);
        std::vector<std::string> again;
        EXPECT_EQ(SectorCrew(*map, again), drawn) << "seed " << seed;
        EXPECT_EQ(Snapshot(*map), beacons) << "seed " << seed;
    }
    EXPECT_GT(checked, 0) << "no sector offered a hand";
}

// At every beacon: save, load into a fresh map, compare, and go on with the
// loaded map.  Right after a wait the loaded beacon holds the same events
// and no new wait is handed over.
TEST_F(StarMapRunTest, SavingAtEveryBeaconBringsTheSameMapBack)
{
    int saves = 0;
    Run(23, [&] {
        const std::string before = Snapshot(*map);
        const std::string events = CurrentEvents(*map);
        const bool waited = map->waitedLast;
        const int fd = FileHelper::createBinaryFile("map.sav");
        ASSERT_GE(fd, 0);
        map->SaveGame(fd);
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
        if (saves == 3 || (waited && map->worldLevel == 2) || map->arrivedAtBase == 2) {
            WriteSeed("run" + std::to_string(saves), 11, "map.sav");
        }

        map->DeleteMap();
        map = NewMap();
        const int in = FileHelper::readBinaryFile("map.sav");
        Location *current = map->LoadGame(in);
        EXPECT_FALSE(FileHelper::fileDamaged());
        EXPECT_EQ(FileHelper::getPosition(in), FileHelper::fileLength(in));
        FileHelper::closeBinaryFile(in);
        EXPECT_EQ(current, map->currentLoc);
        EXPECT_EQ(Snapshot(*map), before) << "save " << saves;
        if (waited) {
            EXPECT_EQ(CurrentEvents(*map), events);
            EXPECT_FALSE(map->readyToTravel);
            EXPECT_EQ(map->GetWaitLocation(), nullptr);
        }
        ++saves;
    });
    EXPECT_GT(saves, 30);
}

// A save block put together field by field.
struct Block {
    std::vector<char> bytes;
    Block &Int(int value)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(char((unsigned(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    Block &Str(const std::string &text)
    {
        Int(int(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A beacon record of an unvisited beacon, or of one visited once.
    Block &Beacon(int visited, bool known, int fleet = 0, bool store = false)
    {
        Int(visited);
        if (visited) Str("NONE").Str("NONE").Int(0).Int(0).Int(0);
        return Int(known).Int(0).Int(fleet).Int(0).Int(store);
    }
    // A store block of `kinds`, every offer slot empty, with stocks of fuel
    // 4, missiles 5 and drone parts 3; version 2 writes no section count.
    Block &EmptyStore(int version, const std::vector<int> &kinds)
    {
        if (version > 2) Int(int(kinds.size()));
        for (int kind : kinds) Int(kind).Int(-1).Int(-1).Int(-1);
        return Int(4).Int(5).Int(3);
    }
    void Write(const char *path) const
    {
        std::FILE *f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

class StarMapBlockTest : public StarMapRunTest {
protected:
    // The seeds of a new game's tree and first map, and its beacon count.
    void SetUp() override
    {
        StarMapRunTest::SetUp();
        Globals::RNG.SetSeed(5);
        map->NewGame(false);
        sectorSeed = map->sectorMapSeed;
        mapSeed = map->currentSectorSeed;
        sectorCount = int(map->sectors.size());
        beaconCount = int(map->locations.size());
        map->DeleteMap();
        map = NewMap();
    }

    // A block as versions 2 and 3 wrote it, with the fleet at `fleetX`.
    Block OlderBlock(int version, int fleetX) const;
    Location *Load(const Block &block, int version)
    {
        block.Write("block.sav");
        Settings::settings.loadingSaveVersion = version;
        const int fd = FileHelper::readBinaryFile("block.sav");
        Location *current = map->LoadGame(fd);
        damaged = FileHelper::fileDamaged();
        FileHelper::closeBinaryFile(fd);
        return current;
    }

    int sectorSeed = 0, mapSeed = 0, sectorCount = 0, beaconCount = 0;
    bool damaged = false;
};

// Version 3 has no boss-arrival field; version 2 neither the stranded-ship
// fields, nor the reversed flag, and keeps its current beacon at the end
// with the fleet 209 pixels further right.
Block StarMapBlockTest::OlderBlock(int version, int fleetX) const
{
    Block block;
    block.Int(sectorSeed).Int(mapSeed).Int(fleetX).Int(120).Int(2);
    if (version > 2) block.Int(2).Int(0).Int(-1).Str("");
    block.Int(0).Int(0).Int(0).Int(0);
    if (version > 2) block.Int(0);
    block.Int(sectorCount);
    for (int i = 0; i < sectorCount; ++i) block.Int(i == 0);
    block.Int(0).Int(0);
    block.Int(beaconCount);
    for (int i = 0; i < beaconCount; ++i) {
        block.Beacon(i == 2 ? 1 : 0, i < 4, 0, i == 3);
        if (i == 3) block.EmptyStore(version, {Store::STORE_WEAPONS, Store::STORE_AUGMENTS});
    }
    block.Int(2).Str("NEUTRAL").Int(1).Str("NEUTRAL").Int(beaconCount + 5);
    block.Int(1).Str("DELAYED_ONE");
    if (version == 2) block.Int(2);
    return block;
}

TEST_F(StarMapBlockTest, OlderVersionsAssembledByHand)
{
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        logged.clear();
        Location *current = Load(OlderBlock(version, -700), version);
        WriteSeed("version" + std::to_string(version), version, "block.sav");
        EXPECT_FALSE(damaged);
        ASSERT_EQ(int(map->locations.size()), beaconCount);
        EXPECT_EQ(current, map->locations[2]);
        EXPECT_EQ(map->dangerZone, Point(version == 2 ? -909 : -700, 120));
        EXPECT_EQ(map->pursuitDelay, 2);
        EXPECT_EQ(map->worldLevel, 0);
        EXPECT_EQ(map->fuelEventSeed, -1);
        EXPECT_FALSE(map->waitedLast);
        EXPECT_EQ(map->locations[2]->visited, 1);
        EXPECT_EQ(map->locations[0]->visited, 0);
        EXPECT_TRUE(map->locations[1]->known);
        EXPECT_FALSE(map->locations[5]->known);
        // The store is read whole and belongs to its beacon's event.
        ASSERT_EQ(map->storeTrash.size(), 1u);
        const Store &store = *map->storeTrash[0];
        EXPECT_EQ(map->locations[3]->event->pStore, &store);
        EXPECT_EQ(store.sectionCount, 2);
        EXPECT_EQ(store.types[1], Store::STORE_AUGMENTS);
        ASSERT_EQ(store.vStoreBoxes.size(), 11u);
        EXPECT_EQ(store.vStoreBoxes[6]->count, 4);
        EXPECT_EQ(store.vStoreBoxes[8]->count, 3);
        // The quest on beacon 1 is placed; the one beyond the map is skipped.
        EXPECT_TRUE(map->locations[1]->questLoc);
        EXPECT_EQ(map->locations[1]->event->eventName, "NEUTRAL");
        ASSERT_EQ(map->addedQuests.size(), 1u);
        EXPECT_EQ(map->addedQuests[0], std::make_pair(std::string("NEUTRAL"), 1));
        EXPECT_NE(std::find_if(logged.begin(), logged.end(),
                               [](const std::string &l) { return l.find("skipped") != std::string::npos; }),
                  logged.end());
        EXPECT_EQ(map->delayedQuests, std::vector<std::string>{"DELAYED_ONE"});
        map->DeleteMap();
        map = NewMap();
    }
}

// A version-2 file's fleet shifts left on loading; one already at the left
// end of the range stays there instead of wrapping to the right end.
TEST_F(StarMapBlockTest, AnOldFilesFleetAtTheEndOfTheRangeStaysThere)
{
    Load(OlderBlock(2, std::numeric_limits<int>::min()), 2);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(map->dangerZone, Point(std::numeric_limits<int>::min(), 120));
}

// A store block that no store writes (a section count outside 2 to 4, a
// section kind outside 0 to 4) fails the whole load as a damaged file; a
// sound block loads.
TEST_F(StarMapBlockTest, StoreBlockNoStoreWritesFailsTheLoad)
{
    struct Case {
        const char *name;
        std::vector<int> kinds;
        bool damaged;
    };
    const Case cases[] = {
        {"sound", {Store::STORE_CREW, Store::STORE_SYSTEMS, Store::STORE_DRONES}, false},
        {"five sections", {0, 1, 2, 3, 4}, true},
        {"one section", {0}, true},
        {"kind 9", {0, 9}, true},
        {"negative kind", {-1, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Block block;
        block.Int(sectorSeed).Int(mapSeed).Int(-700).Int(120).Int(2);
        block.Int(2).Int(0).Int(-1).Str("");
        block.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
        block.Int(sectorCount);
        for (int i = 0; i < sectorCount; ++i) block.Int(i == 0);
        block.Int(0).Int(0);
        block.Int(beaconCount);
        for (int i = 0; i < beaconCount; ++i) {
            block.Beacon(i == 2 ? 1 : 0, i < 4, 0, i == 3);
            if (i == 3) block.EmptyStore(11, c.kinds);
        }
        block.Int(0).Int(0);
        Location *current = Load(block, 11);
        EXPECT_EQ(damaged, c.damaged);
        if (!c.damaged) {
            EXPECT_EQ(current, map->locations[2]);
            ASSERT_EQ(map->storeTrash.size(), 1u);
            EXPECT_EQ(map->storeTrash[0]->sectionCount, 3);
        }
        map->DeleteMap();
        map = NewMap();
    }
}

// A boss index outside the path falls back to three beacons before its end.
TEST_F(StarMapBlockTest, BossIndexOutsideThePathIsClamped)
{
    for (int saved : {99, -4, 1}) {
        SCOPED_TRACE(saved);
        Block block;
        block.Int(sectorSeed).Int(mapSeed).Int(60).Int(200).Int(0);
        block.Int(0).Int(0).Int(-1).Str("");
        block.Int(0).Int(1).Int(saved).Int(0).Int(0).Int(1);
        block.Int(sectorCount);
        for (int i = 0; i < sectorCount; ++i) block.Int(i == 0 || i == sectorCount - 1);
        block.Int(7).Int(0);
        block.Int(0).Int(0).Int(0);
        Load(block, 11);
        if (saved == 99) WriteSeed("boss_index", 11, "block.sav");
        ASSERT_TRUE(map->bossLevel);
        const int n = int(map->boss_path.size());
        ASSERT_GE(n, 4);
        const int expected = saved == 1 ? 1 : n - 3;
        EXPECT_EQ(map->bossLoc, expected);
        EXPECT_EQ(map->arrivedAtBase, 1);
        for (int i = 0; i < n; ++i) EXPECT_EQ(map->boss_path[i]->boss, i == expected);
        EXPECT_EQ(map->bossPosition, map->boss_path[expected]->loc);
        map->DeleteMap();
        map = NewMap();
    }
}

// The flagship's place and jump are saved on every map.  After a map that
// held the flagship, a plain map (a new run, or a plain file loaded) saves
// what it would have saved in a process that never met the flagship.
TEST_F(StarMapBlockTest, AnEarlierFlagshipLeavesNothingInTheNextSave)
{
    const auto saved = [&] {
        const int fd = FileHelper::createBinaryFile("out.sav");
        map->SaveGame(fd);
        EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
        std::ifstream in("out.sav", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Globals::RNG.SetSeed(9);
    map->NewGame(false);
    const std::string plain = saved();

    for (const bool newRun : {true, false}) {
        SCOPED_TRACE(newRun ? "a new run" : "a plain file loaded");
        map->DeleteMap();
        map = NewMap();
        // The flagship two beacons along its path, jumping.
        Block flagship;
        flagship.Int(sectorSeed).Int(mapSeed).Int(60).Int(200).Int(0);
        flagship.Int(0).Int(0).Int(-1).Str("");
        flagship.Int(0).Int(1).Int(2).Int(1).Int(0).Int(0);
        flagship.Int(sectorCount);
        for (int i = 0; i < sectorCount; ++i) flagship.Int(i == 0 || i == sectorCount - 1);
        flagship.Int(7).Int(0);
        flagship.Int(0).Int(0).Int(0);
        Load(flagship, 11);
        ASSERT_TRUE(map->bossLevel);
        ASSERT_EQ(map->bossLoc, 2);
        ASSERT_TRUE(map->bossJumping);

        if (newRun) {
            Globals::RNG.SetSeed(9);
            map->NewGame(false);
        } else {
            Block file;
            file.bytes.assign(plain.begin(), plain.end());
            Load(file, 11);
            ASSERT_FALSE(damaged);
        }
        EXPECT_FALSE(map->bossLevel);
        EXPECT_EQ(saved(), plain);
    }
}

// The escape name of an earlier wait is saved after the ship has jumped on;
// loading keeps it although no wait is set up again.
TEST_F(StarMapBlockTest, EscapeNameOfAnEarlierWaitSurvivesTheLoad)
{
    Globals::RNG.SetSeed(9);
    map->NewGame(false);
    map->waitedLast = false;
    map->lastEscapeEvent = "FUEL_ESCAPE_STORM";
    const int fd = FileHelper::createBinaryFile("stale.sav");
    map->SaveGame(fd);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    map->DeleteMap();
    map = NewMap();
    Settings::settings.loadingSaveVersion = 11;
    const int in = FileHelper::readBinaryFile("stale.sav");
    map->LoadGame(in);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(in);
    EXPECT_FALSE(map->waitedLast);
    EXPECT_EQ(map->lastEscapeEvent, "FUEL_ESCAPE_STORM");
}

// A ship stranded at a hazard with its distress signal on: the escape's
// dialog reads the same either way, so the load takes the signal from the
// file, and the escape still leads to the signal's answer.  A signal off
// stays off in a map that had it on.
TEST_F(StarMapBlockTest, DistressSignalOfAWaitSurvivesTheLoad)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "signal on" : "signal off");
        Globals::RNG.SetSeed(9);
        map->NewGame(false);
        if (map->distressButton.state != on) map->distressButton.Toggle();
        map->SetupNoFuel(-1, "FUEL_ESCAPE_SUN");
        const std::string events = CurrentEvents(*map);
        ASSERT_NE(events.find("FUEL_ESCAPE_SUN"), std::string::npos) << events;
        const int fd = FileHelper::createBinaryFile("distress.sav");
        map->SaveGame(fd);
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
        map->DeleteMap();
        map = NewMap();
        if (!on) map->distressButton.Toggle();
        Settings::settings.loadingSaveVersion = 11;
        const int in = FileHelper::readBinaryFile("distress.sav");
        map->LoadGame(in);
        EXPECT_FALSE(FileHelper::fileDamaged());
        FileHelper::closeBinaryFile(in);
        EXPECT_TRUE(map->waitedLast);
        EXPECT_EQ(map->distressButton.state, on);
        EXPECT_EQ(map->distressAnim.Running(), on);
        EXPECT_EQ(CurrentEvents(*map), events);
    }
}

// The wait's flag reads as any reader of a flag reads it, whatever the
// signal: set exactly after a wait, with the seed of that wait beside it.
// Signal and wait both come back, from a file the earlier writer made as
// well (2: the signal without a wait, 3: with one).
TEST_F(StarMapBlockTest, DistressSignalLeavesTheWaitFlagReadingRight)
{
    const struct {
        bool waited, signal;
        int oldFlag;  // the earlier writer's flag, 0 for the file as written now
    } cases[] = {
        {false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 0}, {false, true, 2}, {true, true, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.waited ? "waited" : "no wait") + (c.signal ? ", signal on" : ", signal off") +
                     (c.oldFlag ? ", earlier writer" : ""));
        Globals::RNG.SetSeed(9);
        map->NewGame(false);
        if (map->distressButton.state != c.signal) map->distressButton.Toggle();
        if (c.waited) map->SetupNoFuel(-1, "");
        const int seed = map->fuelEventSeed;
        const std::string events = CurrentEvents(*map);
        int fd = FileHelper::createBinaryFile("distress.sav");
        map->SaveGame(fd);
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));

        std::fstream file("distress.sav", std::ios::in | std::ios::out | std::ios::binary);
        int32_t fields[8] = {};
        file.read(reinterpret_cast<char *>(fields), sizeof fields);
        EXPECT_EQ(fields[6] != 0, c.waited) << fields[6];
        if (c.waited) EXPECT_EQ(fields[7], seed);
        if (c.oldFlag != 0) {
            // As the earlier writer put it: the flag with the signal's bit
            // and the seed as it stood.
            fields[6] = c.oldFlag;
            fields[7] = seed;
            file.seekp(0);
            file.write(reinterpret_cast<const char *>(fields), sizeof fields);
        }
        file.close();

        map->DeleteMap();
        map = NewMap();
        if (!c.signal) map->distressButton.Toggle();
        Settings::settings.loadingSaveVersion = 11;
        fd = FileHelper::readBinaryFile("distress.sav");
        map->LoadGame(fd);
        EXPECT_FALSE(FileHelper::fileDamaged());
        FileHelper::closeBinaryFile(fd);
        EXPECT_EQ(map->waitedLast, c.waited);
        EXPECT_EQ(map->distressButton.state, c.signal);
        EXPECT_EQ(map->distressAnim.Running(), c.signal);
        if (c.waited) EXPECT_EQ(map->fuelEventSeed, seed);
        EXPECT_EQ(CurrentEvents(*map), events);
    }
}

// A distress call answered by a hostile ship that has since jumped away
// (or been beaten): the beacon's record holds no ship, and the stranded
// ship's event, which the load sets up again from the stored seed, keeps
// it gone rather than bringing it back ready to fight.
TEST_F(StarMapBlockTest, AShipGoneFromAStrandedBeaconStaysGone)
{
    int answered = 0;
    for (unsigned int seed = 1; seed < 200 && answered < 2; ++seed) {
        Globals::RNG.SetSeed(seed);
        map->NewGame(false);
        if (!map->distressButton.state) map->distressButton.Toggle();
        map->SetupNoFuel(-1, "NONE");
        LocationEvent *event = map->currentLoc->event;
        const bool hostile = event && event->ship.present && event->ship.hostile;
        if (hostile) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            ++answered;
            map->currentLoc->visited = 1;
            event->ship.present = false;
            event->ship.hostile = false;
            const int fd = FileHelper::createBinaryFile("gone.sav");
            map->SaveGame(fd);
            ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
        }
        map->DeleteMap();
        map = NewMap();
        if (!hostile) continue;
        Settings::settings.loadingSaveVersion = 11;
        const int in = FileHelper::readBinaryFile("gone.sav");
        map->LoadGame(in);
        EXPECT_FALSE(FileHelper::fileDamaged());
        FileHelper::closeBinaryFile(in);
        ASSERT_TRUE(map->waitedLast);
        ASSERT_NE(map->currentLoc->event, nullptr);
        EXPECT_FALSE(map->currentLoc->event->ship.present);
        EXPECT_FALSE(map->currentLoc->event->ship.hostile);
        map->DeleteMap();
        map = NewMap();
    }
    EXPECT_EQ(answered, 2);
}

// Every cut of a real block, and counts no file could hold, end the load
// without a crash; a cut block reports the damage.
TEST_F(StarMapBlockTest, DamagedBlocksEndCleanly)
{
    Globals::RNG.SetSeed(9);
    map->NewGame(false);
    map->AddQuest("NEUTRAL", true);
    map->locations[1]->visited = 1;
    map->locations[1]->spaceImage = "NONE";
    const std::string escape = "FUEL_ESCAPE_SUN";
    map->waitedLast = true;
    map->fuelEventSeed = 77;
    map->lastEscapeEvent = escape;
    const int sectors = int(map->sectors.size());
    const int fd = FileHelper::createBinaryFile("full.sav");
    map->SaveGame(fd);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    std::FILE *f = std::fopen("full.sav", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<char> full(4096);
    full.resize(std::fread(full.data(), 1, full.size(), f));
    std::fclose(f);
    ASSERT_GT(full.size(), 100u);

    int damagedCuts = 0;
    for (size_t cut = 0; cut < full.size(); cut += 3) {
        SCOPED_TRACE(cut);
        Block block;
        block.bytes.assign(full.begin(), full.begin() + std::ptrdiff_t(cut));
        Location *current = Load(block, 11);
        damagedCuts += damaged;
        if (current) EXPECT_NE(std::find(map->locations.begin(), map->locations.end(), current), map->locations.end());
        map->DeleteMap();
        map = NewMap();
    }
    // Counts bounded by the bytes left may end a cut block early but cleanly.
    EXPECT_GT(damagedCuts, int(full.size()) / 3 - 5);
    // The beacon count follows 18 ints, the escape name and the sector flags;
    // a count no file could hold reads no more than the bytes left.
    const size_t countAt = 4 * (18 + size_t(sectors)) + escape.size();
    for (int count : {0x7FFFFFFF, -5, 100000}) {
        SCOPED_TRACE(count);
        Block block;
        block.bytes = full;
        Block patch;
        patch.Int(count);
        std::copy(patch.bytes.begin(), patch.bytes.end(), block.bytes.begin() + std::ptrdiff_t(countAt));
        Location *current = Load(block, 11);
        EXPECT_NE(current, nullptr);
        EXPECT_LE(map->addedQuests.size(), 1u);
        map->DeleteMap();
        map = NewMap();
    }
}

}  // namespace

}  // namespace StarMapRun_test
