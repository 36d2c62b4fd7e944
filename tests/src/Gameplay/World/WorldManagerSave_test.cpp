// labels: unit
// The run save over the game's own package: a run written to continue.sav
// and rebuilt from it, block by block; the file deleted by a good load and
// kept by a damaged one; a save that cannot reach the disk, or is killed on
// the way, leaving the previous save whole; the event chain rebuilt from the
// choice history; older files without the fields they lacked.
// Frames run on a clock of the test's own at 1/60 s with the shared random
// source seeded.
#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ExplosionAnimation.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/WarningMessage.h"
#include "profile_writes.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "resource_limit.h"
#include "save_anywhere.h"
#include "unreadable_file.h"
#include "ship_fixtures.h"

namespace WorldManagerSave_test {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double FRAME_MS = 1000.0 / 60.0;
double clockMs = 0.0;
double TestClock() { return clockMs; }

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

bool Logged(const std::string &part)
{
    for (const std::string &line : logged) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int IntAt(const Bytes &bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes.at(at + i);
    return static_cast<int>(v);
}

void PutInt(Bytes &bytes, size_t at, int value)
{
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

Bytes Erase(Bytes bytes, size_t at, size_t count)
{
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    return bytes;
}

// What an owner's writer puts in a file, through a scratch file.
Bytes Written(const std::function<void(int)> &write)
{
    const int fd = FileHelper::createBinaryFile("scratch.sav");
    write(fd);
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    Bytes bytes = ReadFile("scratch.sav");
    std::remove("scratch.sav");
    return bytes;
}

// Walks a record written in the newest layout and keeps the fields an older
// version has, in their order.
struct OldLayout {
    const Bytes &from;
    Bytes out{};
    size_t at = 0;

    int Peek(size_t ahead = 0) const { return IntAt(from, at + ahead); }
    void Keep(size_t n)
    {
        out.insert(out.end(), from.begin() + std::ptrdiff_t(at), from.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    void KeepIf(bool keep, size_t n) { keep ? Keep(n) : void(at += n); }
    size_t StringSize() const { return 4 + size_t(Peek()); }
    void KeepString() { Keep(StringSize()); }
    int KeepCount()
    {
        const int n = Peek();
        Keep(4);
        return n;
    }
    void Add(int value)
    {
        out.resize(out.size() + 4);
        PutInt(out, out.size() - 4, value);
    }
};

// The ship block as version `v` wrote it; weapons of the oldest files carry
// `charge`.  The offsets of the crew and weapon counts are noted.
struct OldShip {
    Bytes bytes;
    size_t crewCount = 0;
    size_t weaponCount = 0;
};

OldShip OldShipBlock(ShipManager &s, int v, int charge)
{
    const Bytes now = Written([&s](int fd) { s.ExportShip(fd); });
    OldLayout d{now};
    OldShip old;
    for (int i = 0; i < 3; ++i) d.KeepString();  // blueprint, name, hull image
    for (int n = d.KeepCount(); n > 0; --n) {
        d.KeepString();
        d.KeepString();
    }
    d.KeepIf(v > 2, 8);  // hostile, jump charge
    d.KeepIf(v > 4, 8);  // jumping, jump animation time
    d.Keep(20);          // hull, fuel, drone parts, missiles, scrap

    old.crewCount = d.out.size();
    for (int n = d.KeepCount(); n > 0; --n) {
        d.KeepString();
        const std::string species(now.begin() + std::ptrdiff_t(d.at + 4), now.begin() + std::ptrdiff_t(d.at + d.StringSize()));
        EXPECT_NE(species, "crystal") << "its own state is longer";
        d.KeepString();
        d.Keep(28);  // drone flag, health, position, room, slot, side
        // Clone readiness, death number, colours, mind control, saved slot.
        d.KeepIf(v > 2, 8 + 4 + 4 * size_t(d.Peek(8)) + 12);
        d.Keep(48);  // skills, sex and stats
        // Its state: the base fields, the skills earned, the animation.
        d.KeepIf(v > 2, 24);
        d.KeepIf(v > 7, 48);
        d.KeepIf(v > 4, 36);
    }

    d.Keep(4);  // reactor
    for (int id = 0; id < 16; ++id) {
        const bool read = v > 2 || id <= SYSTEM_ARTILLERY;
        const size_t records = id == SYSTEM_ARTILLERY ? std::max<size_t>(1, s.artillerySystems.size()) : 1;
        for (size_t r = 0; r < records; ++r) {
            if (d.Peek() == 0) {
                d.KeepIf(read, 4);
                continue;
            }
            d.KeepIf(read, 28);           // capacity, power, damage, lock, lock time, repair, damage progress
            d.KeepIf(read && v > 2, 12);  // battery, hack level, hacked
            d.KeepIf(read && v > 5, 12);  // power cap, loss and division
        }
    }
    size_t particular = 0;
    if (s.cloneSystem) particular += Written([&s](int fd) { s.cloneSystem->Save(fd); }).size();
    if (s.batterySystem) particular += 12;
    if (s.shieldSystem && s.HasSystem(SYSTEM_SHIELDS)) {
        particular += Written([&s](int fd) { s.shieldSystem->Save(fd); }).size();
    }
    if (s.cloakSystem) particular += Written([&s](int fd) { s.cloakSystem->Save(fd); }).size();
    d.KeepIf(v > 2, particular);

    for (int room = 0; room < int(s.ship.vRoomList.size()); ++room) {
        d.Keep(4 + 12 * s.fireSpreader.GetSpreadables(room).size());  // oxygen, fire cells
        d.KeepIf(v > 2, 8);                                          // manning slot and direction
    }
    d.Keep(4 + 12 * size_t(d.Peek()));  // breaches
    for (size_t k = 0; k < s.ship.vDoorList.size() + s.ship.vOuterAirlocks.size(); ++k) {
        // The oldest doors hold only their open and fake-open flags.
        d.KeepIf(v > 2, 12);
        d.Keep(8);
        d.KeepIf(v > 4, 8);  // blast, hacked
    }
    d.KeepIf(v > 4, 4);                           // cloak fade
    d.KeepIf(v > 7, 4 + 48 * size_t(d.Peek()));  // lockdown shards

    old.weaponCount = d.out.size();
    for (int n = d.KeepCount(); n > 0; --n) {
        d.KeepString();
        d.Keep(4);
        if (v <= 2) d.Add(charge);
    }
    for (int n = d.KeepCount(); n > 0; --n) {
        d.KeepString();
        d.Keep(28);
    }
    for (int n = d.KeepCount(); n > 0; --n) d.KeepString();
    EXPECT_EQ(d.at, now.size());
    old.bytes = std::move(d.out);
    return old;
}

// A battle state whose weapons lack the boost state their animations gained
// with version 9.
Bytes OldBattleState(ShipManager &s)
{
    Bytes state = Written([&s](int fd) { s.ExportBattleState(fd); });
    std::vector<ProjectileFactory *> weapons;
    if (s.weaponSystem) weapons = s.weaponSystem->weapons;
    for (ArtillerySystem *artillery : s.artillerySystems) weapons.push_back(artillery->GetWeapon());
    size_t from = 0;
    for (ProjectileFactory *weapon : weapons) {
        const Bytes now = Written([weapon](int fd) { weapon->SaveState(fd); });
        const auto found = std::search(state.begin() + std::ptrdiff_t(from), state.end(), now.begin(), now.end());
        EXPECT_NE(found, state.end());
        if (found == state.end()) break;
        // Cooldowns, boost and charge levels, two lists of points, three
        // flags; then the animation, its slide, firing and shot flags.
        size_t boost = 24;
        for (int list = 0; list < 2; ++list) boost += 4 + 8 * size_t(IntAt(now, boost));
        boost += 12 + 40;
        const size_t at = size_t(found - state.begin());
        state = Erase(state, at + boost, 32);
        from = at + now.size() - 32;
    }
    return state;
}

// The oldest maps kept the fleet's edge this much further right, and the
// current beacon at the end.
constexpr int OLD_FLEET_SHIFT = 209;

Bytes OldStarMap(StarMap &map, int v)
{
    const Bytes now = Written([&map](int fd) { map.SaveGame(fd); });
    OldLayout d{now};
    d.Keep(8);  // seeds
    if (v > 2) {
        d.Keep(4);
    } else {
        d.Add(d.Peek() + OLD_FLEET_SHIFT);
        d.at += 4;
    }
    d.Keep(8);  // fleet height, pursuit delay
    const int current = d.Peek();
    d.KeepIf(v > 2, 12);              // current beacon, waited, fuel event seed
    d.KeepIf(v > 2, d.StringSize());  // escape event
    d.Keep(16);                       // revealed, boss level, boss beacon, boss jumping
    d.KeepIf(v > 2, 4);               // reversed path
    d.KeepIf(v > 3, 4);               // arrived at base
    d.Keep(now.size() - d.at);
    if (v <= 2) d.Add(current);
    return d.out;
}

// A chain of events of the test's own for the choice history to walk: three
// choices at the start, the third leading on to an event of two.  And a
// dialog whose system choices add their warnings to its text.  And pirate
// ships with a clone bay and without one.
char CHAIN_EVENTS[] = R"(<Zarvel>
  <ship name="SAVE_TEST_CLONING_PIRATES" blueprint="ZV_PIRATE_FREIGHTER"/>
  <ship name="SAVE_TEST_PIRATES" blueprint="ZV_PIRATE_CORSAIR"/>
  <event name="SAVE_TEST_CHAIN">
    <text>Chain start</text>
    <choice><text>First</text><event><text>After first</text></event></choice>
    <choice><text>Second</text><event><text>After second</text></event></choice>
    <choice><text>Third</text>
      <event><text>After third</text>
        <choice><text>Onward</text><event><text>The end</text></event></choice>
        <choice><text>Back</text><event/></choice>
      </event>
    </choice>
  </event>
  <event name="SAVE_TEST_SYSTEMS">
    <text>Systems for sale</text>
    <choice><text>Shields</text><event><text>Fitted</text><system name="shields"/></event></choice>
    <choice><text>Sensors</text><event><text>Fitted</text><system name="sensors"/></event></choice>
  </event>
</Zarvel>)";

class RunSaveTest : public ::testing::Test {
public:
    ProfileWrites profileWrites;

public:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        FileHelper::initFileHelper();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        std::vector<char> chain(std::begin(CHAIN_EVENTS), std::end(CHAIN_EVENTS));
        EventsParser::Parser.AddEvents(EventGenerator::Generator, chain.data(), "save_test.xml");
        clockMs = 1000.0;
        CFPS::SetClockSource(TestClock);
        CFPS::FPSControl.LastTime = clockMs;
        AchievementTracker::Tracker.gameFlags.clear();
        ScoreKeeper::Keeper = ScoreKeeper();
        profileWrites.Clear();
        logged.clear();
        SetLogSink(Collect);

        world = std::make_unique<WorldManager>();
        world->OnInit();
        gui = world->CreateCommandGui();
        path = FileHelper::getSaveFile();
    }

    // A save of the run now holds what `first` held, field for field.
    void ExpectSavedAsBefore(const std::vector<save_anywhere::Block> &first)
    {
        const save_anywhere::Comparison comparison = save_anywhere::Compare(first, save_anywhere::SaveBlocks(*world));
        for (const std::string &line : comparison.unexplained) ADD_FAILURE() << line;
    }

    // A new world for the next row of a table.
    void RestartWorld()
    {
        world->OnCleanup();
        world = std::make_unique<WorldManager>();
        world->OnInit();
        gui = world->CreateCommandGui();
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        // A set-up stopped by a failed assertion (no package) made no world.
        if (world) world->OnCleanup();
        world.reset();
        CrewMemberFactory::Factory.Restart();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        real_package::forget_game_tables();
        CFPS::SetClockSource(nullptr);
        Settings::SetDlcEnabled(false);
        real_package::close();
    }

    void StartRun(const char *blueprint = "PLAYER_SHIP_HARD")
    {
        auto *ship = new ShipManager(0);
        ASSERT_TRUE(ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(blueprint), 0));
        world->StartGame(ship);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clockMs += FRAME_MS;
            CFPS::FPSControl.OnLoop();
            if (gui->IsPaused()) {
                world->PauseLoop();
            } else {
                CFPS::FPSControl.OnLoopUnpaused();
                world->OnLoop();
            }
            gui->OnLoop();
        }
    }

    // A hostile raider at the current beacon, fighting for `frames`.
    CompleteShip *Fight(int frames)
    {
        ShipEvent raider = EventGenerator::Generator.GetShipEvent("ZV_RAIDER_SHIP");
        raider.present = true;
        raider.hostile = true;
        raider.shipSeed = 77;
        CompleteShip *enemy = world->CreateShip(raider, false);
        Frames(frames);
        return enemy;
    }

    // The event dialog open on the test's chain, with the third choice taken.
    void MidEvent()
    {
        LocationEvent *event = EventGenerator::Generator.GetBaseEvent("SAVE_TEST_CHAIN", 0, false, 3);
        ASSERT_NE(event, nullptr);
        world->UpdateLocation(event);
        // As an outcome event starts a chain of its own.
        world->lastLocationEvent = event;
        world->generatedEvent = "SAVE_TEST_CHAIN";
        gui->choiceBox.selectedChoice = 2;
        gui->SetPaused(true, false);
        Frames(1);
        ASSERT_EQ(world->choiceHistory, std::vector<int>{2});
    }

    Bytes Save()
    {
        world->SaveGame();
        return ReadFile(path);
    }

    // Loads `bytes` as the save; a refused load keeps the file unchanged
    // and starts no run.
    bool Load(const Bytes &bytes)
    {
        WriteFile(path, bytes);
        const bool loaded = world->LoadGame(path);
        if (loaded) {
            EXPECT_FALSE(fs::exists(path));
            EXPECT_TRUE(world->bStartedGame);
        } else {
            EXPECT_EQ(ReadFile(path), bytes);
            EXPECT_FALSE(world->bStartedGame);
            EXPECT_EQ(world->playerShip, nullptr);
            EXPECT_TRUE(world->ships.empty());
        }
        EXPECT_FALSE(SoundControl::Sounds.ignoreSounds);
        return loaded;
    }

    // Where each block of the file starts, found by writing the blocks one
    // by one through their own writers, and the file they make together.
    struct Layout {
        std::vector<size_t> starts;  // blocks 1 to 17, then the end
        Bytes bytes;
    };
    Layout BlockLayout()
    {
        Layout layout;
        const int fd = FileHelper::createBinaryFile("blocks.sav");
        auto mark = [&layout, fd] { layout.starts.push_back(size_t(FileHelper::fileLength(fd))); };
        CompleteShip *player = world->playerShip;
        CompleteShip *enemy = world->ships.empty() ? nullptr : world->ships.front();
        mark();
        FileHelper::writeInt(fd, 11);
        mark();
        FileHelper::writeInt(fd, Globals::RNG.GetUseSysRand());
        mark();
        FileHelper::writeInt(fd, Settings::GetDlcEnabled());
        mark();
        ScoreKeeper::Keeper.SaveGame(fd);
        mark();
        player->shipManager->ExportShip(fd);
        mark();
        gui->ExportData(fd);
        mark();
        world->starMap.SaveGame(fd);
        mark();
        world->currentShipEvent.Save(fd);
        mark();
        FileHelper::writeString(fd, world->generatedEvent);
        mark();
        FileHelper::writeInt(fd, world->lastMainText.IsLiteral());
        mark();
        FileHelper::writeString(fd, world->lastMainText.GetData());
        mark();
        FileHelper::writeInt(fd, world->lastSelectedCrewSeed);
        mark();
        FileHelper::writeInt(fd, int(world->choiceHistory.size()));
        for (int entry : world->choiceHistory) FileHelper::writeInt(fd, entry);
        mark();
        FileHelper::writeInt(fd, enemy ? 1 : 0);
        mark();
        if (enemy) {
            FileHelper::writeInt(fd, enemy->IsBoss());
            enemy->shipManager->ExportShip(fd);
            enemy->shipAI.Save(fd);
        }
        world->space.SaveSpace(fd);
        player->shipManager->ExportBattleState(fd);
        if (enemy) enemy->shipManager->ExportBattleState(fd);
        player->SaveState(fd);
        if (enemy) enemy->SaveState(fd);
        mark();
        gui->combatControl.SaveState(fd);
        mark();
        world->bossShip->SaveBoss(fd);
        mark();
        EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
        layout.bytes = ReadFile("blocks.sav");
        return layout;
    }

    // The run as a file of an older version: its blocks through their
    // owners' writers, with what the version lacked taken out; extra content
    // on.
    struct OldFile {
        Bytes bytes;
        std::vector<size_t> starts;  // each block present, then the end
        size_t crewCount = 0;        // of the player ship
        size_t weaponCount = 0;
    };
    OldFile AssembleOld(int v, int charge)
    {
        OldFile f;
        Bytes &b = f.bytes;
        auto mark = [&f] { f.starts.push_back(f.bytes.size()); };
        auto put = [&b](const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); };
        auto putInt = [&put](int value) { put(Written([value](int fd) { FileHelper::writeInt(fd, value); })); };
        CompleteShip *player = world->playerShip;
        CompleteShip *enemy = world->ships.empty() ? nullptr : world->ships.front();

        mark();
        putInt(v);
        if (v > 2) {
            mark();
            putInt(1);
        }
        mark();
        put(Written([](int fd) { ScoreKeeper::Keeper.SaveGame(fd); }));
        mark();
        const OldShip ship = OldShipBlock(*player->shipManager, v, charge);
        f.crewCount = b.size() + ship.crewCount;
        f.weaponCount = b.size() + ship.weaponCount;
        put(ship.bytes);
        mark();
        put(Written([this](int fd) { gui->ExportData(fd); }));
        mark();
        put(OldStarMap(world->starMap, v));
        if (v > 2) {
            mark();
            put(Written([this](int fd) { world->currentShipEvent.Save(fd); }));
            mark();
            put(Written([this](int fd) { FileHelper::writeString(fd, world->generatedEvent); }));
            // The main text's literal flag came later.
            mark();
            put(Written([this](int fd) { FileHelper::writeString(fd, world->lastMainText.GetData()); }));
            mark();
            putInt(world->lastSelectedCrewSeed);
            mark();
            putInt(int(world->choiceHistory.size()));
            for (int entry : world->choiceHistory) putInt(entry);
        }
        mark();
        putInt(enemy ? 1 : 0);
        mark();
        if (enemy && v <= 2) put(OldShipBlock(*enemy->shipManager, v, charge).bytes);
        if (v > 2) {
            if (enemy) {
                putInt(enemy->IsBoss());
                put(OldShipBlock(*enemy->shipManager, v, charge).bytes);
                put(Written([enemy](int fd) { enemy->shipAI.Save(fd); }));
            }
            put(Written([this](int fd) { world->space.SaveSpace(fd); }));
            put(OldBattleState(*player->shipManager));
            if (enemy) put(OldBattleState(*enemy->shipManager));
            if (v > 4) {
                put(Written([player](int fd) { player->SaveState(fd); }));
                if (enemy) put(Written([enemy](int fd) { enemy->SaveState(fd); }));
            }
        }
        if (v > 6) {
            mark();
            put(Written([this](int fd) { gui->combatControl.SaveState(fd); }));
        }
        mark();
        const Bytes boss = Written([this](int fd) { world->bossShip->SaveBoss(fd); });
        // The oldest files lack the next stage and the power timer.
        put(v > 2 ? boss : Erase(boss, 4, 12));
        mark();
        return f;
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<WorldManager> world;
    CommandGui *gui = nullptr;
    std::string path;
};

// Where `bytes` first differs from the layout's file: the block and the
// offset, or empty when they are equal.
std::string FirstDifference(const RunSaveTest::Layout &layout, const Bytes &bytes)
{
    const size_t n = std::min(layout.bytes.size(), bytes.size());
    size_t at = 0;
    while (at < n && layout.bytes[at] == bytes[at]) ++at;
    if (at == n && layout.bytes.size() == bytes.size()) return "";
    size_t block = 0;
    while (block + 1 < layout.starts.size() && layout.starts[block + 1] <= at) ++block;
    return "block " + std::to_string(block + 1) + " at byte " + std::to_string(at - layout.starts[block]);
}

/*------------------------------ Round trips --------------------------------*/

TEST_F(RunSaveTest, LoadRebuildsTheRunAndDeletesTheFile)
{
    StartRun();
    ShipManager *ship = world->playerShip->shipManager;
    ship->ModifyScrapCount(37, false);
    ship->DamageHull(4, true);
    const int scrap = ship->currentScrap;
    const int hull = ship->ship.hullIntegrity.first;
    const int beacon = int(std::find(world->starMap.locations.begin(), world->starMap.locations.end(),
                                     world->starMap.currentLoc) -
                           world->starMap.locations.begin());
    const size_t crew = ship->vCrewList.size();
    const int profileSaves = profileWrites.Count();

    const Bytes saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(IntAt(saved, 0), 11);
    EXPECT_EQ(profileWrites.Count(), profileSaves + 1);
    EXPECT_FALSE(ScoreKeeper::Keeper.bSavedScore);
    EXPECT_FALSE(gui->writeErrorDialog.bOpen);

    ASSERT_TRUE(world->LoadGame(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_FALSE(world->bLoadingGame);
    EXPECT_FALSE(SoundControl::Sounds.ignoreSounds);
    ship = world->playerShip->shipManager;
    EXPECT_NE(ship, nullptr);
    EXPECT_EQ(ship->currentScrap, scrap);
    EXPECT_EQ(ship->ship.hullIntegrity.first, hull);
    EXPECT_EQ(ship->vCrewList.size(), crew);
    EXPECT_EQ(world->starMap.shipManager, ship);
    EXPECT_EQ(gui->shipComplete, world->playerShip);
    ASSERT_NE(world->starMap.currentLoc, nullptr);
    EXPECT_EQ(world->starMap.currentLoc, world->starMap.locations.at(beacon));
    EXPECT_EQ(AchievementTracker::Tracker.currentShip, "PLAYER_SHIP_HARD");

    // A run continues once from each save.
    EXPECT_FALSE(world->LoadGame(path));
}

// Continuing a run in a fresh program (the status display's last hull still
// its start value) with the hull between 50 % and 75 % announces no fall;
// the run is paused exactly as it was saved (here by the opening event's
// dialog, shown again).
TEST_F(RunSaveTest, AContinuedRunReplaysNoHullCallout)
{
    StartRun();
    ShipManager *ship = world->playerShip->shipManager;
    ASSERT_EQ(ship->ship.hullIntegrity.second, 30);
    ship->DamageHull(10, true);
    Frames(1);
    const bool paused = gui->IsPaused();
    Save();
    gui->shipStatus.lastHull = 100;
    ASSERT_TRUE(world->LoadGame(path));
    const WarningWithLines *callout = gui->shipStatus.hullMessage;
    ASSERT_NE(callout, nullptr);
    EXPECT_FALSE(callout->tracker.Running() && !callout->tracker.Done()) << callout->bottomText.data;
    EXPECT_EQ(gui->IsPaused(), paused);
}

// Loading and at once saving again, with the clock standing, writes the
// file that was loaded.
TEST_F(RunSaveTest, ReloadedRunSavesTheSameBytes)
{
    const struct {
        const char *what;
        std::function<void(RunSaveTest &)> setUp;
    } cases[] = {
        {"at the first beacon", [](RunSaveTest &) {}},
        {"in a fight", [](RunSaveTest &t) { t.Fight(240); }},
        {"in an event chain", [](RunSaveTest &t) { t.MidEvent(); }},
        {"in an event chain during a fight",
         [](RunSaveTest &t) {
             t.Fight(120);
             t.MidEvent();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartRun();
        c.setUp(*this);
        // The clock stands: the frame the load runs moves nothing on.
        ship_fixtures::SetSpeedFactor(0.0f);
        const Layout layout = BlockLayout();
        const Bytes first = Save();
        ASSERT_EQ(first, layout.bytes);
        ASSERT_TRUE(Load(first));
        if (!world->choiceHistory.empty()) {
            ASSERT_NE(world->lastLocationEvent, nullptr);
            EXPECT_EQ(world->lastLocationEvent->text.GetText(), "After third");
        }
        const Bytes second = Save();
        EXPECT_EQ(first.size(), second.size());
        EXPECT_EQ(FirstDifference(layout, second), "");
        RestartWorld();
    }
}

// A saved fight continues the same in any program, whatever the program did
// before the load: here once straight after the save, and once more after
// another run whose fight fired shots of its own.  Each time the enemy's
// next shot is fired after the load and is in flight when the run is saved
// again, so the shot's record (its id included) is in both files.
TEST_F(RunSaveTest, ALoadContinuesAlikeWhateverTheProgramDidBefore)
{
    // The opening dialog answered, so the fight runs.
    auto fight = [this](int frames) {
        StartRun();
        gui->choiceBox.selectedChoice = 0;
        Frames(1);
        ASSERT_FALSE(gui->IsPaused());
        Fight(frames);
    };
    fight(240);
    ASSERT_FALSE(HasFatalFailure());
    const Bytes saved = Save();
    const size_t inFlight = world->space.projectiles.size();

    auto continueSaved = [&](Bytes &out) {
        ASSERT_TRUE(Load(saved));
        int frames = 0;
        while (world->space.projectiles.size() <= inFlight && frames < 1200) {
            Frames(1);
            ++frames;
        }
        ASSERT_GT(world->space.projectiles.size(), inFlight) << "no shot fired in " << frames << " frames";
        out = Save();
    };
    Bytes first;
    continueSaved(first);
    ASSERT_FALSE(HasFatalFailure());

    RestartWorld();
    fight(600);
    ASSERT_FALSE(HasFatalFailure());
    Bytes second;
    continueSaved(second);
    ASSERT_FALSE(HasFatalFailure());
    // The second file's blocks, to name where the first differs.
    const Layout layout = BlockLayout();
    ASSERT_EQ(layout.bytes, second);
    EXPECT_EQ(FirstDifference(layout, first), "");
}

// The file is exactly its blocks in order, each written by its owner.
TEST_F(RunSaveTest, FileIsTheBlocksInOrder)
{
    StartRun();
    Fight(60);
    MidEvent();
    const Layout layout = BlockLayout();
    EXPECT_EQ(Save(), layout.bytes);
}

/*------------------------------ The enemy ----------------------------------*/

TEST_F(RunSaveTest, EnemyBreakingUpIsSavedUntilItsBreakUpEnds)
{
    StartRun();
    CompleteShip *enemy = Fight(10);
    Ship &hull = enemy->shipManager->ship;
    enemy->shipManager->bDestroyed = true;
    hull.SetDestroyed(true, false);
    Layout layout = BlockLayout();
    EXPECT_EQ(IntAt(layout.bytes, layout.starts[13]), 1);
    EXPECT_EQ(IntAt(Save(), layout.starts[13]), 1);

    // Run the break-up to its end.
    ship_fixtures::RunFrames(int(ExplosionAnimation::LONG_LENGTH * 60) + 2, 1.0f, [&hull] { hull.explosion.Update(); });
    ASSERT_TRUE(hull.DestroyedDone());
    const Bytes saved = Save();
    EXPECT_EQ(IntAt(saved, layout.starts[13]), 0);
    ASSERT_TRUE(Load(saved));
    EXPECT_TRUE(world->ships.empty());
}

// A ship destroyed switches its weapons off but leaves their bars with the
// weapon system: a save of its wreck keeps them, and the save of its load
// holds them again.
TEST_F(RunSaveTest, ADestroyedEnemyKeepsItsWeaponBarsOverALoad)
{
    StartRun();
    CompleteShip *enemy = Fight(60);
    ShipManager *ship = enemy->shipManager;
    ASSERT_NE(ship->weaponSystem, nullptr);
    ASSERT_FALSE(ship->weaponSystem->weapons.empty());
    ship->weaponSystem->PowerWeapon(ship->weaponSystem->weapons.front(), false, true);
    const int bars = ship->weaponSystem->powerState.first;
    ASSERT_GT(bars, 0);
    // The ship's own frame, where its hull at 0 destroys it.
    ship->DamageHull(ship->ship.hullIntegrity.first, true);
    ship->OnLoop();
    ASSERT_TRUE(ship->bDestroyed);
    ASSERT_FALSE(ship->ship.DestroyedDone());
    for (ProjectileFactory *weapon : ship->weaponSystem->weapons) EXPECT_FALSE(weapon->powered);
    ASSERT_EQ(ship->weaponSystem->powerState.first, bars);
    ship_fixtures::SetSpeedFactor(0.0f);

    const std::vector<save_anywhere::Block> first = save_anywhere::SaveBlocks(*world);
    ASSERT_TRUE(Load(ReadFile(path)));
    ASSERT_EQ(world->ships.size(), 1u);
    EXPECT_EQ(world->ships.front()->shipManager->weaponSystem->powerState.first, bars);
    ExpectSavedAsBefore(first);
}

// Weapons charged at once (a jump with pre-ignition, or an event) while the
// game stands show their charge at once: a save there holds the sprite the
// load's frame draws.
TEST_F(RunSaveTest, WeaponsChargedAtOnceAreSavedAsTheirSpritesShowThem)
{
    StartRun();
    WeaponSystem *weapons = world->playerShip->shipManager->weaponSystem;
    ASSERT_NE(weapons, nullptr);
    int powered = 0;
    for (ProjectileFactory *weapon : weapons->weapons) {
        weapons->PowerWeapon(weapon, false, true);
        if (weapon->powered) ++powered;
    }
    ASSERT_GT(powered, 0);
    gui->SetPaused(true, false);
    Frames(1);
    world->playerShip->shipManager->ChargeAllWeapons();
    for (ProjectileFactory *weapon : weapons->weapons) {
        if (!weapon->powered) continue;
        EXPECT_EQ(weapon->weaponVisual.anim.currentFrame, weapon->weaponVisual.iChargedFrame)
            << weapon->blueprint->name;
    }
    ship_fixtures::SetSpeedFactor(0.0f);

    const std::vector<save_anywhere::Block> first = save_anywhere::SaveBlocks(*world);
    ASSERT_TRUE(Load(ReadFile(path)));
    ExpectSavedAsBefore(first);
}

// A system keeps its repair progress through a frame when it was repaired in
// the frame before or its crew stand in its room: progress repaired before a
// jump (the systems of a jumping ship stand still) and left as the hand
// walked out is kept in the frame after the arrival.  A save holds the
// progress, and its load keeps it through the game's next frame, which the
// load's own update is: the ship's frames the load runs before it (the
// beacon's status effects run one) do not drop it.
TEST_F(RunSaveTest, RepairProgressComesBackThroughTheNextFrame)
{
    const struct {
        const char *what;
        bool handInTheRoom;
        bool repairedLastFrame;
    } cases[] = {
        {"left behind", false, false},
        {"repaired in the last frame, the hand gone", false, true},
        {"a hand in the room", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartRun();
        ShipManager *ship = world->playerShip->shipManager;
        ShipSystem *shields = ship->GetSystem(SYSTEM_SHIELDS);
        ASSERT_NE(shields, nullptr);
        const int room = shields->GetRoomId();
        shields->AddDamage(1);
        shields->SetRepairOverTime(7.5f);
        if (c.handInTheRoom) {
            CrewMember *hand = ship->vCrewList.front();
            hand->SetPosition(ShipGraph::GetShipInfo(0)->GetSlotWorldPosition(0, room));
            ASSERT_TRUE(hand->MoveToRoom(room, 0, true));
        }
        // A frame of the ship: the progress of the last frame's repair is
        // kept, and the crew are counted where they stand.
        ship->OnLoop();
        ASSERT_EQ(ship->crewCounts[0][size_t(room)] > 0, c.handInTheRoom);
        if (c.repairedLastFrame) shields->SetRepairOverTime(shields->GetRepairOverTime());
        const int progress = int(shields->GetRepairOverTime());
        ASSERT_GE(progress, 7);
        ship_fixtures::SetSpeedFactor(0.0f);

        const std::vector<save_anywhere::Block> first = save_anywhere::SaveBlocks(*world);
        ASSERT_TRUE(Load(ReadFile(path)));
        EXPECT_EQ(int(world->playerShip->shipManager->GetSystem(SYSTEM_SHIELDS)->GetRepairOverTime()), progress);
        ExpectSavedAsBefore(first);

        RestartWorld();
    }
}

TEST_F(RunSaveTest, SavingDuringAJumpSavesTheDestination)
{
    StartRun();
    Location *here = world->starMap.currentLoc;
    ASSERT_NE(here, nullptr);
    ASSERT_FALSE(here->connectedLocations.empty());
    Location *next = here->connectedLocations.front();
    // The interface starts the jump: the map moves, the world is handed the
    // beacon and takes it when the jump completes.
    world->starMap.TravelToLocation(next);
    gui->newLocation = next;
    // Saving commits the upgrades bought in an open upgrade window.
    gui->upgradeScreen.Open();
    ASSERT_FALSE(gui->upgradeScreen.vUpgradeBoxes.empty());
    UpgradeBox *column = gui->upgradeScreen.vUpgradeBoxes.front();
    ASSERT_NE(column->system, nullptr);
    const int systemId = column->GetSystemId();
    const int level = column->system->powerState.second;
    column->tempUpgrade = 1;
    const Bytes saved = Save();
    EXPECT_EQ(world->baseLocationEvent, next->event);
    EXPECT_EQ(column->tempUpgrade, 0);
    const int index = int(std::find(world->starMap.locations.begin(), world->starMap.locations.end(), next) -
                          world->starMap.locations.begin());
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(world->starMap.currentLoc, world->starMap.locations.at(index));
    EXPECT_EQ(world->newLocation, nullptr);
    EXPECT_EQ(world->playerShip->shipManager->GetSystem(systemId)->powerState.second, level + 1);
}

// Boarders sent by the event of the beacon a jump reaches are clone-ready
// from the moment they board exactly when their ship has a clone bay: a save
// at the arrival (the event's dialog holds the game still) keeps what the
// game holds, and its load, with the clock standing, saves the same again.
TEST_F(RunSaveTest, BoardersOfAnArrivalAreSavedCloneReadyAsTheirShipIs)
{
    const struct {
        const char *ship;
        bool cloneBay;
    } cases[] = {
        {"SAVE_TEST_CLONING_PIRATES", true},
        {"SAVE_TEST_PIRATES", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ship);
        StartRun();
        Location *here = world->starMap.currentLoc;
        ASSERT_NE(here, nullptr);
        ASSERT_FALSE(here->connectedLocations.empty());
        Location *next = here->connectedLocations.front();
        // The beacon keeps its own event (the map rebuilds it on a load),
        // with pirates sent to it who board at once.
        LocationEvent *event = next->event;
        ASSERT_NE(event, nullptr);
        event->ship = EventGenerator::Generator.GetShipEvent(c.ship);
        event->ship.present = true;
        event->ship.hostile = true;
        event->ship.shipSeed = 77;
        event->boarders.amount = 2;
        event->boarders.type = "human";
        world->starMap.TravelToLocation(next);
        gui->newLocation = next;
        for (int frame = 0; frame < 60 * 60 && world->ships.empty(); ++frame) Frames(1);
        ship_fixtures::SetSpeedFactor(0.0f);

        const std::vector<save_anywhere::Block> first = save_anywhere::SaveBlocks(*world);
        ASSERT_EQ(world->ships.size(), 1u);
        ASSERT_EQ(world->ships.front()->shipManager->HasSystem(SYSTEM_CLONEBAY), c.cloneBay);
        int boarders = 0;
        for (CrewMember *crew : world->playerShip->shipManager->vCrewList) {
            if (crew->iShipId == 0) continue;
            ++boarders;
            EXPECT_EQ(crew->GetCloneReady(), c.cloneBay) << crew->GetLongName();
        }
        EXPECT_EQ(boarders, 2);

        ASSERT_TRUE(Load(ReadFile(path)));
        ExpectSavedAsBefore(first);

        RestartWorld();
    }
}

/*------------------------------ The event chain ----------------------------*/

// The history walks the chain from its start; substitute codes put a fresh
// stand-in event in front of where the chain had got to.
TEST_F(RunSaveTest, ChoiceHistoryRebuildsTheChain)
{
    const struct {
        const char *what;
        std::vector<int> history;
        const char *text;  // of the event shown after loading; null: a stand-in's own
        int scrap;         // of that event's reward
        const char *next;  // the text its first choice leads to; null: not looked at
    } cases[] = {
        {"nothing taken", {}, "Chain start", 0, "After first"},
        {"the third choice", {2}, "After third", 0, "The end"},
        {"a choice past the list stays", {2, 5}, "After third", 0, "The end"},
        {"a code above the substitutes stays", {2, 104}, "After third", 0, "The end"},
        {"equipment full", {2, 103}, nullptr, 25, "After third"},
        {"equipment full, then on", {2, 103, 0}, "After third", 0, "The end"},
        {"augment full", {2, 101}, nullptr, 25, "After third"},
        {"cloned", {2, 102}, nullptr, 0, "After third"},
        {"a choice without a text", {2, 1}, "", 0, nullptr},
        {"a substitute at the end of the chain", {2, 0, 103}, nullptr, 25, "The end"},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        world->generatedEvent = "SAVE_TEST_CHAIN";
        world->choiceHistory = c.history;
        world->lastMainText = TextString();
        const Bytes saved = Save();
        ASSERT_TRUE(Load(saved));
        EXPECT_EQ(world->choiceHistory, c.history);
        LocationEvent *event = world->lastLocationEvent;
        ASSERT_NE(event, nullptr);
        if (c.text) EXPECT_EQ(event->text.GetText(), c.text);
        EXPECT_EQ(event->stuff.scrap, c.scrap);
        if (!c.next) continue;
        ASSERT_FALSE(event->choices.empty());
        ASSERT_NE(event->choices[0].event, nullptr);
        EXPECT_EQ(event->choices[0].event->text.GetText(), c.next);
    }
}

// The dialog shows the text it showed, looked up again when it was an id.
TEST_F(RunSaveTest, MainTextComesBackLiteralOrById)
{
    StartRun();
    const std::string resolved = Globals::Library.GetText("event_neutral");
    ASSERT_FALSE(resolved.empty());
    for (bool literal : {true, false}) {
        SCOPED_TRACE(literal);
        world->generatedEvent = "SAVE_TEST_CHAIN";
        world->choiceHistory = {2};
        world->lastMainText = TextString("event_neutral", literal);
        ASSERT_TRUE(Load(Save()));
        EXPECT_EQ(world->lastMainText.IsLiteral(), literal);
        ASSERT_NE(world->lastLocationEvent, nullptr);
        EXPECT_EQ(world->lastLocationEvent->text.GetText(), literal ? "event_neutral" : resolved);
    }
    // An empty text leaves the event's own.
    world->generatedEvent = "SAVE_TEST_CHAIN";
    world->choiceHistory = {2};
    world->lastMainText = TextString("", true);
    ASSERT_TRUE(Load(Save()));
    ASSERT_NE(world->lastLocationEvent, nullptr);
    EXPECT_EQ(world->lastLocationEvent->text.GetText(), "After third");
}

// The encounter block holds the enemy's seed and outcomes; which ship it was
// comes back from the beacon's event that brought it, so that leaving the
// ship behind after a load puts its names on the map as play does.
TEST_F(RunSaveTest, LoadedEncounterKnowsItsShipAndLeavesItOnTheMap)
{
    StartRun();
    LocationEvent *here = world->starMap.currentLoc->event;
    ASSERT_NE(here, nullptr);
    here->ship = EventGenerator::Generator.GetShipEvent("ZV_RAIDER_SHIP");
    here->ship.present = true;
    here->ship.hostile = true;
    here->ship.shipSeed = 77;
    world->CreateShip(here->ship, false);
    Frames(60);
    const ShipEvent before = world->currentShipEvent;
    ASSERT_FALSE(before.name.empty());
    // Continued in a program started afresh.
    const Bytes saved = Save();
    RestartWorld();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(world->currentShipEvent.name, before.name);
    EXPECT_EQ(world->currentShipEvent.auto_blueprint, before.auto_blueprint);
    EXPECT_EQ(world->currentShipEvent.shipSeed, before.shipSeed);
    EXPECT_EQ(world->currentShipEvent.escape, before.escape);

    // Left with the enemy alive, the beacon keeps the ship by its names.
    world->ClearLocation();
    Location *left = world->starMap.currentLoc;
    ASSERT_NE(left->event, nullptr);
    EXPECT_EQ(left->event->ship.name, before.name);
    EXPECT_EQ(left->event->ship.auto_blueprint, before.auto_blueprint);
}

// A dialog's text as shown holds the warnings of its system choices; the
// saved text is that text, and the load shows it with them once.
TEST_F(RunSaveTest, DialogWarningsComeBackOnce)
{
    StartRun();
    LocationEvent *event = EventGenerator::Generator.GetBaseEvent("SAVE_TEST_SYSTEMS", 0, false, 3);
    ASSERT_NE(event, nullptr);
    world->UpdateLocation(event);
    world->lastLocationEvent = event;
    world->generatedEvent = "SAVE_TEST_SYSTEMS";
    const std::string shown = gui->choiceBox.mainText;
    ASSERT_NE(shown.find(Globals::Library.GetText("new_system_owned")), std::string::npos) << shown;
    ASSERT_TRUE(Load(Save()));
    EXPECT_EQ(gui->choiceBox.mainText, shown);
    // What the next save holds.
    EXPECT_EQ(world->lastMainText.GetText(), shown);
}

// Arriving in the fifth sector in the hard ship unlocks ship 3 and saves the
// profile; a save made there holds the beacon as it was after arrival, so a
// load plays neither again (nor tries a profile write while the save is open
// for reading), whichever ship the run before it flew.
TEST_F(RunSaveTest, ALoadPlaysNoArrivalUnlock)
{
    StartRun();
    world->starMap.worldLevel = 4;
    const Bytes saved = Save();
    // As on a profile set aside since, or after a hard ship's run: the load
    // must not depend on either.
    ScoreKeeper::Keeper.unlocked[3][0] = false;
    AchievementTracker::Tracker.currentShip = "PLAYER_SHIP_HARD";
    logged.clear();
    profileWrites.Clear();
    ASSERT_TRUE(Load(saved));
    EXPECT_FALSE(ScoreKeeper::Keeper.GetShipUnlocked(3, 0));
    for (const std::string &line : logged) EXPECT_EQ(line.find("already open"), std::string::npos) << line;
}

/*------------------------------ Older files --------------------------------*/

// Versions 9 and 10 differ from the newest only in the blocks they lack:
// the random source (9: the runtime's) and the literal flag (10 and 9: the
// text is taken as literal).
TEST_F(RunSaveTest, NewerVersionsWithoutTheirFields)
{
    StartRun();
    Fight(60);
    MidEvent();
    world->lastMainText = TextString("event_neutral", false);
    Globals::RNG.SetUseSysRand(false);
    const Layout layout = BlockLayout();
    for (int version : {10, 9}) {
        SCOPED_TRACE(version);
        Bytes old = Erase(layout.bytes, layout.starts[9], 4);
        if (version == 9) old = Erase(old, layout.starts[1], 4);
        PutInt(old, 0, version);
        ASSERT_TRUE(Load(old));
        EXPECT_EQ(Settings::GetLoadingSaveVersion(), version);
        EXPECT_TRUE(world->lastMainText.IsLiteral());
        ASSERT_NE(world->lastLocationEvent, nullptr);
        EXPECT_EQ(world->lastLocationEvent->text.GetText(), "event_neutral");
        EXPECT_EQ(Globals::RNG.GetUseSysRand(), version == 9);
        EXPECT_EQ(world->ships.size(), 1u);
        Globals::RNG.SetUseSysRand(false);
        world->lastMainText = TextString("event_neutral", false);
        // Saving writes the newest version again.
        EXPECT_EQ(IntAt(Save(), 0), 11);
        ASSERT_TRUE(Load(ReadFile(path)));
    }
}

// Files of versions 2 to 7, assembled here, load with what each lacked at
// its default and the rest as saved; cuts and counts no file could hold in
// their layouts are refused.
TEST_F(RunSaveTest, OlderVersionsWithoutTheirFields)
{
    StartRun();
    ShipManager *ship = world->playerShip->shipManager;
    ship->ModifyScrapCount(23, false);
    ship->vCrewList.at(0)->skillsEarned[0].first = true;
    ship->ship.vDoorList.at(0)->Open();
    world->starMap.lastEscapeEvent = "ZV_OLD_ESCAPE";
    world->starMap.fuelEventSeed = 41;
    CompleteShip *enemy = Fight(10);
    // No shot in flight: a bomb's record changed with version 5.
    ASSERT_TRUE(world->space.projectiles.empty());
    enemy->shipAI.escapeThreshold = 9;
    MidEvent();
    world->lastMainText = TextString("event_neutral", false);
    const int scrap = ship->currentScrap;
    ASSERT_FALSE(ship->GetWeaponList().empty());
    const float weaponCharge = ship->GetWeaponList()[0]->cooldown.first;
    const Point fleet = world->starMap.dangerZone;
    const size_t crew = ship->vCrewList.size();
    const int enemyHull = enemy->shipManager->ship.hullIntegrity.first;
    constexpr int CHARGE = 3;

    const int versions[] = {7, 5, 3, 2};
    std::vector<OldFile> files;
    for (int v : versions) files.push_back(AssembleOld(v, CHARGE));
    for (size_t i = 0; i < files.size(); ++i) {
        const int v = versions[i];
        SCOPED_TRACE(v);
        ASSERT_TRUE(Load(files[i].bytes));
        EXPECT_EQ(Settings::GetLoadingSaveVersion(), v);
        EXPECT_TRUE(Globals::RNG.GetUseSysRand());
        EXPECT_EQ(Settings::GetDlcEnabled(), v > 2);

        ship = world->playerShip->shipManager;
        EXPECT_EQ(ship->currentScrap, scrap);
        ASSERT_EQ(ship->vCrewList.size(), crew);
        // Skills earned came with version 8.
        EXPECT_FALSE(ship->vCrewList[0]->skillsEarned[0].first);
        EXPECT_TRUE(ship->ship.vDoorList.at(0)->bOpen);
        // The oldest files keep a weapon's charge with the weapon, the later
        // ones in the battle state (barely begun here); the frames of the
        // load drain an unpowered weapon a little.
        ASSERT_FALSE(ship->GetWeaponList().empty());
        EXPECT_NEAR(ship->GetWeaponList()[0]->cooldown.first, v > 2 ? weaponCharge : float(CHARGE), 0.5f);
        EXPECT_EQ(world->starMap.lastEscapeEvent, v > 2 ? "ZV_OLD_ESCAPE" : "");
        EXPECT_EQ(world->starMap.fuelEventSeed, v > 2 ? 41 : -1);
        EXPECT_EQ(world->starMap.dangerZone.x, fleet.x);

        ASSERT_EQ(world->ships.size(), 1u);
        EXPECT_EQ(world->ships[0]->shipManager->ship.hullIntegrity.first, enemyHull);
        // The oldest enemy is a plain ship: no AI block.
        EXPECT_EQ(world->ships[0]->shipAI.escapeThreshold == 9, v > 2);
        if (v > 2) {
            EXPECT_EQ(world->choiceHistory, std::vector<int>{2});
            ASSERT_NE(world->lastLocationEvent, nullptr);
            EXPECT_EQ(world->lastLocationEvent->text.GetText(), "event_neutral");
        } else {
            EXPECT_TRUE(world->choiceHistory.empty());
        }
    }

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(versions[i]);
        const OldFile &f = files[i];
        for (size_t k = 0; k + 1 < f.starts.size(); ++k) {
            for (size_t cut : {f.starts[k], (f.starts[k] + f.starts[k + 1]) / 2}) {
                SCOPED_TRACE(cut);
                if (cut >= f.bytes.size()) continue;
                EXPECT_FALSE(Load(Bytes(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(cut))));
            }
        }
    }
    const OldFile &oldest = files.back();
    const struct {
        const char *what;
        size_t at;
        int value;
    } counts[] = {
        {"a huge crew count", oldest.crewCount, 0x7FFFFFFF},
        {"a negative crew count", oldest.crewCount, -1},
        {"a huge weapon count", oldest.weaponCount, 0x7FFFFFFF},
    };
    for (const auto &c : counts) {
        SCOPED_TRACE(c.what);
        Bytes bad = oldest.bytes;
        PutInt(bad, c.at, c.value);
        EXPECT_FALSE(Load(bad));
    }
}

/*------------------------------ Damaged files ------------------------------*/

// Every cut of the file, at a block's start or inside it, is refused with
// the file kept, and so are counts no file could hold.
TEST_F(RunSaveTest, DamagedFilesAreRefusedAndKept)
{
    StartRun();
    Fight(60);
    MidEvent();
    const Layout layout = BlockLayout();
    const Bytes whole = layout.bytes;
    std::vector<size_t> cuts;
    for (size_t i = 0; i + 1 < layout.starts.size(); ++i) {
        const size_t start = layout.starts[i], end = layout.starts[i + 1];
        cuts.push_back(start);
        if (end > start + 1) cuts.push_back(start + 1);
        if (end > start + 8) cuts.push_back((start + end) / 2);
    }
    cuts.push_back(whole.size() - 1);
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        logged.clear();
        EXPECT_FALSE(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))));
        EXPECT_TRUE(Logged("Loading the run failed")) << cut;
    }

    const struct {
        const char *what;
        size_t at;
        int value;
    } counts[] = {
        {"version 0", 0, 0},
        {"version 12", 0, 12},
        {"a huge cargo count", layout.starts[5], 0x7FFFFFFF},
        {"a huge choice count", layout.starts[12], 0x7FFFFFFF},
        {"a negative choice count", layout.starts[12], -1},
        {"a huge main text", layout.starts[10], 0x7FFFFFF0},
    };
    for (const auto &c : counts) {
        SCOPED_TRACE(c.what);
        Bytes bad = whole;
        PutInt(bad, c.at, c.value);
        EXPECT_FALSE(Load(bad));
    }

    // No run is left to save, and the next run starts clean; a good file
    // still loads.
    const Bytes kept = ReadFile(path);
    world->SaveGame();
    EXPECT_EQ(ReadFile(path), kept);
    StartRun();
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_TRUE(Load(whole));
}

// A file refused at any block leaves the header's switches,
// the score keeper and the run's flags as they were: the profile a quit
// then writes, recording the run as finished, is the one it would have
// written without the load.
TEST_F(RunSaveTest, RefusedFileChangesNothingAProfileSaveWouldKeep)
{
    Settings::SetDlcEnabled(true);
    Settings::settings.difficulty = 2;
    StartRun();
    Fight(60);
    MidEvent();
    ScoreKeeper &keeper = ScoreKeeper::Keeper;
    keeper.stats[STAT_DEFEATED].current = 40;
    keeper.stats[STAT_SCRAP].current = 900;
    keeper.currentScore.victory = true;
    const Layout layout = BlockLayout();

    // The state at the title of a program that has played no run yet.
    RestartWorld();
    ScoreKeeper::Keeper = ScoreKeeper();
    AchievementTracker::Tracker.gameFlags = {{"before_the_load", 1}};
    Settings::SetDlcEnabled(false);
    Settings::settings.difficulty = 0;
    ship_fixtures::SeedRandom(false, 5);
    auto profile = [] {
        ScoreKeeper::Keeper.Save(true);
        ScoreKeeper::Keeper.bSavedScore = false;
        return ReadFile(FileHelper::getUserFolder() + ScoreKeeper::PROFILE_FILE);
    };
    const ScoreKeeper fresh = ScoreKeeper::Keeper;
    const Bytes untouched = profile();
    ScoreKeeper::Keeper = fresh;

    for (size_t block = 0; block + 1 < layout.starts.size(); ++block) {
        for (size_t cut : {layout.starts[block], layout.starts[block + 1] - 1}) {
            SCOPED_TRACE(cut);
            ASSERT_FALSE(Load(Bytes(layout.bytes.begin(), layout.bytes.begin() + std::ptrdiff_t(cut))));
            EXPECT_FALSE(Settings::GetDlcEnabled());
            EXPECT_EQ(Settings::settings.difficulty, 0);
            EXPECT_FALSE(Globals::RNG.GetUseSysRand());
            EXPECT_EQ(AchievementTracker::Tracker.gameFlags, (std::map<std::string, int32_t>{{"before_the_load", 1}}));
            EXPECT_EQ(ScoreKeeper::Keeper.currentScore.blueprint, "");
            EXPECT_FALSE(ScoreKeeper::Keeper.currentScore.victory);
            EXPECT_EQ(profile(), untouched);
            ScoreKeeper::Keeper = fresh;
        }
    }
}

// Counters of a run whose score no int can hold are damage: the score block
// refuses them.
TEST_F(RunSaveTest, RunCountersBeyondAnyScoreAreRefused)
{
    StartRun();
    const Layout layout = BlockLayout();
    const size_t counters = layout.starts[3] + 4;
    const struct {
        int slot;
        int value;
        bool loads;
    } cases[] = {
        {STAT_DEFEATED, 5000, true},       {STAT_SCRAP, 1000000, true},        {STAT_DEFEATED, -1, false},
        {STAT_EXPLORED, -5, false},        {STAT_SCRAP, 0x7FFFFFFF, false},    {STAT_DEFEATED, 100000000, false},
        {STAT_CREW, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " = " + std::to_string(c.value));
        Bytes bytes = layout.bytes;
        PutInt(bytes, counters + 4 * size_t(c.slot), c.value);
        EXPECT_EQ(Load(bytes), c.loads);
        if (c.loads) {
            EXPECT_EQ(ScoreKeeper::Keeper.stats[c.slot].current, c.value);
            EXPECT_GT(ScoreKeeper::Keeper.CalculateScore(), 0);
        }
    }
}

TEST_F(RunSaveTest, MissingFileChangesNothingButTheDialog)
{
    StartRun();
    CompleteShip *player = world->playerShip;
    world->choiceHistory = {1};
    gui->choiceBox.mainText = "shown";
    EXPECT_FALSE(world->LoadGame("no-such.sav"));
    EXPECT_TRUE(world->choiceHistory.empty());
    EXPECT_EQ(gui->choiceBox.mainText, "");
    EXPECT_EQ(world->playerShip, player);
    EXPECT_TRUE(world->bStartedGame);
}

/*------------------------------ Failed writes ------------------------------*/

TEST_F(RunSaveTest, FailedWriteShowsTheErrorAndKeepsTheOldSave)
{
    StartRun();
    const Bytes old = Save();
    ASSERT_GT(old.size(), 256u);
    world->playerShip->shipManager->ModifyScrapCount(50, false);

    std::signal(SIGXFSZ, SIG_IGN);
    {
        ResourceLimit small(RLIMIT_FSIZE, old.size() / 2);
        world->SaveGame();
    }
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(gui->writeErrorDialog.bOpen);
    gui->writeErrorDialog.Close();
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_FALSE(fs::exists(path + "~"));

    // A file that cannot be created at all: nothing written, no profile.
    const int profileSaves = profileWrites.Count();
    gui->ClearWriteError();
    {
        // The new contents go to a file beside the save, which cannot be
        // opened.
        WriteFile(path + "~", {});
        UnreadableFile blocked(path + "~");
        world->SaveGame();
    }
    fs::remove(path + "~");
    EXPECT_TRUE(gui->writeErrorDialog.bOpen);
    EXPECT_EQ(profileWrites.Count(), profileSaves);
    EXPECT_EQ(ReadFile(path), old);

    // The next save that reaches the disk replaces it.
    const int scrap = world->playerShip->shipManager->currentScrap;
    EXPECT_NE(Save(), old);
    ASSERT_TRUE(Load(ReadFile(path)));
    EXPECT_EQ(world->playerShip->shipManager->currentScrap, scrap);
}

// A save process ended by the kernel part-way through its file leaves the
// previous save loadable and unchanged; its leftover temporary file harms
// no later save or load.
TEST_F(RunSaveTest, SaveKilledMidWriteLeavesThePreviousSave)
{
    StartRun();
    const Bytes old = Save();
    const int oldScrap = world->playerShip->shipManager->currentScrap;
    world->playerShip->shipManager->ModifyScrapCount(50, false);

    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{old.size() / 2, old.size() / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        world->SaveGame();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(fs::exists(path + "~"));

    ASSERT_TRUE(Load(old));
    EXPECT_EQ(world->playerShip->shipManager->currentScrap, oldScrap);

    // With the leftover still there, a save and its load go through.
    WriteFile(path + "~", Bytes(old.size() * 2, 0xAB));
    world->playerShip->shipManager->ModifyScrapCount(9, false);
    const Bytes next = Save();
    EXPECT_FALSE(fs::exists(path + "~"));
    ASSERT_TRUE(Load(next));
    EXPECT_EQ(world->playerShip->shipManager->currentScrap, oldScrap + 9);
}

/*------------------------------ Fuzz seeds --------------------------------*/

// Writes the seed corpus of the `run_save` fuzz target into the folder named
// by ZARVEL_RUN_SAVE_SEEDS (skipped without it): saves of a run at peace, in
// a fight, in an event chain, an older version and a cut file.
TEST_F(RunSaveTest, WritesFuzzSeeds)
{
    const char *folder = std::getenv("ZARVEL_RUN_SAVE_SEEDS");
    if (!folder) GTEST_SKIP() << "ZARVEL_RUN_SAVE_SEEDS names no folder";
    auto seed = [folder](const std::string &name, const Bytes &bytes) {
        WriteFile(std::string(folder) + "/" + name, bytes);
    };
    StartRun();
    seed("peace", Save());
    Fight(120);
    seed("fight", Save());
    MidEvent();
    const Layout layout = BlockLayout();
    seed("fight-event", layout.bytes);
    Bytes v10 = Erase(layout.bytes, layout.starts[9], 4);
    PutInt(v10, 0, 10);
    seed("fight-event-v10", v10);
    seed("cut-in-space", Bytes(layout.bytes.begin(), layout.bytes.begin() + std::ptrdiff_t(layout.starts[13] + 40)));
}

}  // namespace

}  // namespace WorldManagerSave_test
