// labels: unit long
// Whole runs of the world over the built package, played by the test
// autopilot from a seed: a run ends in victory, defeat or at a frame cap and
// repeats frame for frame from the same seed; it never sits at one beacon
// for good.  A run saved in the middle of a sector (during a fight, during
// an event, after a crew change) continues, once loaded, through the same beacons, events, ship
// seeds and fleet as the run that was not saved, and two loads of one file
// play alike, in this process or in a second one.
//
// The whole rest of a sector after a load runs only with ZARVEL_LONG_SIMS=1
// (on the release build); the debug tests keep their runs short and follow a
// load for a few beacons.  Whole runs over many seeds: WorldRunSweep_test.

#include "CompleteShip.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/GameOver.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TextButton.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "autopilot.h"
#include "ship_fixtures.h"

extern char **environ;

namespace WorldRun_test {

namespace {

using autopilot::Autopilot;
using autopilot::Ending;
using autopilot::IndexOf;
using autopilot::Played;
using autopilot::PlayRun;
using autopilot::Session;

constexpr int MINUTE = 60 * 60;
// The debug runs: a minute of game time; the search for a moment to save.
constexpr int SHORT_CAP = MINUTE;
constexpr int SEARCH_CAP = 3 * MINUTE;
// Longer than any beacon needs: the slowest fight ends or the drive charges
// well within it.
constexpr int STALL_LIMIT = 6 * MINUTE;
// How long the repeated loads of a save play on.
constexpr int REPLAY_FRAMES = 600;
// A seed whose crew changes in the middle of a sector early on.
constexpr unsigned int CREW_SEED = 3;

bool LongSims()
{
    const char *flag = std::getenv("ZARVEL_LONG_SIMS");
    return flag && std::string(flag) == "1";
}

// What of a sector the save promises to bring back, as text so that a
// difference shows where it lies: the beacons with their events and the
// seeds of their ships, and the fleet.  The random source is not saved, so
// what is drawn after a load differs: who wins a fight (hostility and hulls
// stay out) and the ships of events made during the sector, the fleet's as it
// takes a beacon and a quest's as it is given, both made again on loading
// (only their names are kept).
std::string SectorSnapshot(const WorldManager &world)
{
    const StarMap &map = world.starMap;
    std::ostringstream out;
    out << "sector " << map.worldLevel << " at " << IndexOf(map.locations, map.currentLoc) << " fleet "
        << map.dangerZone.x << "," << map.dangerZone.y << " delay " << map.pursuitDelay << "\n";
    for (const Location *loc : map.locations) {
        const LocationEvent *event = loc->event;
        const int seed = !event ? -1 : loc->dangerZone || loc->questLoc ? 0 : event->ship.shipSeed;
        out << "  " << IndexOf(map.locations, loc) << " " << (event ? event->eventName : "-") << " seed " << seed
            << " fleet " << loc->dangerZone << " exit " << loc->beacon
            << " nebula " << loc->nebula << " quest " << loc->questLoc << " visited " << loc->visited << "\n";
    }
    return out.str();
}

// The lines of a trace written before frame `frames`.
std::string TraceBefore(const std::string &trace, int frames)
{
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (std::stoi(line) < frames) out += line + "\n";
    }
    return out;
}

TEST(WorldRun, ASeedPlaysToAnEndTheSameWayTwice)
{
    const Played first = PlayRun(3, SHORT_CAP);
    ASSERT_FALSE(testing::Test::HasFailure());
    // The autopilot has played: the start event answered, jumps made.
    EXPECT_GE(first.dialogs, 1) << first.trace;
    EXPECT_GE(first.arrivals, 2) << first.trace;
    const Played second = PlayRun(3, SHORT_CAP);
    EXPECT_EQ(second.ending, first.ending);
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.trace, first.trace);
}

// One seed gives one run in any process: played again after runs of other
// seeds, of other lengths so that what they leave behind lies elsewhere, it
// plays as it did first.  The run enters the fifth sector, whose first
// arrival unlocks a ship for the profile of a first start and says so: each
// run's program starts with that profile.
TEST(WorldRun, ASeedPlaysAlikeAfterOtherSeeds)
{
    // A seed that enters the fifth sector, at frame 26472.
    constexpr unsigned int SEED = 10;
    // Past the fifth sector's first dialog.
    constexpr int FRAMES = 27100;
    const Played first = PlayRun(SEED, FRAMES);
    ASSERT_FALSE(testing::Test::HasFailure());
    ASSERT_GE(first.sector, 4) << first.trace;
    const std::pair<unsigned int, int> between[] = {{SEED + 1, MINUTE / 4}, {SEED + 2, MINUTE}, {SEED, MINUTE / 2}};
    for (const auto &[seed, frames] : between) PlayRun(seed, frames);
    ASSERT_FALSE(testing::Test::HasFailure());
    const Played again = PlayRun(SEED, FRAMES);
    EXPECT_EQ(again.ending, first.ending);
    EXPECT_EQ(again.trace, first.trace);
}

// The run before, played on by another seed's autopilot until the ship is
// jumping: the run is left in the middle of things.
void LeaveJumping(WorldManager &world, unsigned int seed, int cap)
{
    Autopilot before(world, seed);
    while (before.frames < cap && !(before.Busy() && world.playerShip->shipManager->GetIsJumping()) &&
           before.Over() == Ending::None) {
        before.Frame();
    }
    ASSERT_TRUE(world.playerShip->shipManager->GetIsJumping()) << before.trace;
}

// The run before, played on until it is lost and left as a player leaves
// it: the game-over window's hangar button, then what the program does with
// that command before the hangar opens.  Its hull is worn down to a few
// points first, so that the next fight ends it however well the content
// lets a ship fare.
void LeaveLost(WorldManager &world, unsigned int seed, int cap)
{
    ShipManager &ship = *world.playerShip->shipManager;
    ship.DamageHull(ship.ship.hullIntegrity.first - 3, true);
    Autopilot before(world, seed);
    CommandGui &gui = *world.commandGui;
    while (before.frames < cap && !gui.gameOverScreen.bOpen) before.Frame();
    ASSERT_TRUE(gui.gameOverScreen.bOpen) << before.trace;
    ASSERT_FALSE(gui.gameOverScreen.bVictory) << before.trace;
    const GameOver &over = gui.gameOverScreen;
    const auto hangar = std::find(over.commands.begin(), over.commands.end(), HANGAR);
    ASSERT_NE(hangar, over.commands.end());
    const Globals::Rect box = over.buttons[size_t(hangar - over.commands.begin())]->GetHitBox();
    const Point at(box.x + box.w / 2, box.y + box.h / 2);
    MouseControl::Mouse.SetPosition(at.x, at.y);
    gui.MouseMove(at.x, at.y);
    gui.LButtonDown(at.x, at.y, false);
    gui.LButtonUp(at.x, at.y, false);
    ASSERT_EQ(gui.GetCommand(), HANGAR);
    world.bStartedGame = false;
    gui.OnCleanup();
}

// A run the program starts after another one, in the same world (as the
// hangar starts it), plays as the same seed's first run did, whatever the
// run before left: a jump under way, a stay in the hidden sector, the fleet
// held back, its crew's names in use, the backdrop and planet of the same
// seed's first beacon on screen, a lost run's dead crew and wreck.  The
// player's hand starts where it did: the pointer is put back, since a
// pointer resting on the first beacon chosen clicks it a frame sooner.
// What a run earns for the profile is meant to carry over: a ship unlocked
// once is not announced again, which changes that event's text, so the
// runs here stop short of any unlock.
TEST(WorldRun, ANewRunAfterAnotherPlaysAsTheFirst)
{
    constexpr unsigned int SEED = 3;
    constexpr int FRAMES = 40 * 60;
    struct Leftover {
        const char *name;
        std::function<void(WorldManager &)> leave;
    };
    const Leftover leftovers[] = {
        {"a jump under way", [](WorldManager &world) { LeaveJumping(world, SEED + 1, 3 * FRAMES); }},
        {"the hidden sector",
         [](WorldManager &world) {
             LeaveJumping(world, SEED + 1, 3 * FRAMES);
             world.starMap.bSecretSector = true;
         }},
        {"the fleet held back",
         [](WorldManager &world) {
             LeaveJumping(world, SEED + 1, 3 * FRAMES);
             world.starMap.ModifyPursuit(4);
         }},
        // Left at once: its start beacon's images are the ones the new run
        // draws first.
        {"the same seed's start", [](WorldManager &world) { ASSERT_TRUE(Session::NewRun(world, SEED)); }},
        {"a lost run", [](WorldManager &world) { LeaveLost(world, SEED + 1, 15 * MINUTE); }},
    };
    Session session;
    ASSERT_TRUE(session.Ok()) << session.Error();
    const Point pointer = MouseControl::Mouse.position;
    std::unique_ptr<WorldManager> world = session.NewWorld();
    ASSERT_TRUE(Session::NewRun(*world, SEED));
    Autopilot first(*world, SEED);
    first.Run(FRAMES);
    for (const Leftover &leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        ASSERT_NO_FATAL_FAILURE(leftover.leave(*world));
        MouseControl::Mouse.SetPosition(pointer.x, pointer.y);
        ASSERT_TRUE(Session::NewRun(*world, SEED));
        Autopilot again(*world, SEED);
        again.Run(FRAMES);
        EXPECT_EQ(again.trace, first.trace);
    }
    Session::EndWorld(world);
}

// A new run at its first beacon: the test starts fires and wears hands
// down, then Play gives the autopilot a second and a half of orders.
struct FireDrill {
    Session session;
    std::unique_ptr<WorldManager> world;
    std::unique_ptr<Autopilot> pilot;

    ShipManager &Ship() const { return *world->playerShip->shipManager; }
    std::vector<CrewMember *> Crew() const
    {
        std::vector<CrewMember *> crew;
        for (CrewMember *hand : Ship().vCrewList) {
            if (hand && !hand->intruder) crew.push_back(hand);
        }
        return crew;
    }
    bool Start()
    {
        if (!session.Ok()) return false;
        world = session.StartRun(1);
        if (!world) return false;
        pilot = std::make_unique<Autopilot>(*world, 1);
        return true;
    }
    void Burn(int room) { Ship().fireSpreader.StartInRoom(room, 2); }
    void Play()
    {
        for (int frame = 0; frame < 90; ++frame) pilot->Frame();
    }
    ~FireDrill() { Session::EndWorld(world); }
};

// A hand too hurt to put out the fire where it stands leaves: for the
// medical bay while that heals, else for a room that does not burn; a fit
// hand goes to the fire instead.
TEST(WorldRun, AHurtHandLeavesAFireToTheFit)
{
    for (const bool bayBroken : {false, true}) {
        SCOPED_TRACE(bayBroken ? "the medical bay broken" : "the medical bay working");
        FireDrill drill;
        ASSERT_TRUE(drill.Start()) << drill.session.Error();
        const int medbay = drill.Ship().GetSystemRoom(SYSTEM_MEDBAY);
        if (bayBroken) drill.Ship().GetSystem(SYSTEM_MEDBAY)->AddDamage(3);
        CrewMember *hurt = nullptr;
        for (CrewMember *hand : drill.Crew()) {
            if (!hurt && hand->GetCurrentRoomId() != medbay) hurt = hand;
        }
        ASSERT_NE(hurt, nullptr);
        const int room = hurt->GetCurrentRoomId();
        hurt->DirectModifyHealth(-0.8f * hurt->GetHealth().second);
        drill.Burn(room);
        drill.Play();
        EXPECT_FALSE(hurt->IsDead());
        const int to = hurt->GetCurrentSlot().roomId;
        if (!bayBroken) {
            EXPECT_EQ(to, medbay) << drill.pilot->trace;
        }
        EXPECT_NE(to, room) << drill.pilot->trace;
        EXPECT_EQ(drill.Ship().fireSpreader.roomCount[size_t(to)], 0) << drill.pilot->trace;
        int fit = 0;
        for (CrewMember *hand : drill.Crew()) fit += hand != hurt && hand->GetCurrentSlot().roomId == room;
        EXPECT_GE(fit, 1) << drill.pilot->trace;
    }
}

// A fire spreading out of a fight is starved of air, the crew shut in a
// room that does not burn: not the medical bay when the fire is there.
TEST(WorldRun, AVentedShipKeepsItsCrewOutOfTheFire)
{
    FireDrill drill;
    ASSERT_TRUE(drill.Start()) << drill.session.Error();
    const int medbay = drill.Ship().GetSystemRoom(SYSTEM_MEDBAY);
    std::vector<int> burning{medbay};
    for (CrewMember *hand : drill.Crew()) {
        if (burning.size() < 3 && std::find(burning.begin(), burning.end(), hand->GetCurrentRoomId()) == burning.end())
            burning.push_back(hand->GetCurrentRoomId());
    }
    for (int room : burning) drill.Burn(room);
    drill.Play();
    EXPECT_NE(drill.pilot->trace.find("vent the ship"), std::string::npos) << drill.pilot->trace;
    const std::vector<int> &fires = drill.Ship().fireSpreader.roomCount;
    for (CrewMember *hand : drill.Crew()) {
        const int to = hand->GetCurrentSlot().roomId;
        EXPECT_NE(to, medbay) << drill.pilot->trace;
        EXPECT_EQ(fires[size_t(to)], 0) << "room " << to << "\n" << drill.pilot->trace;
    }
}

// A run saved in the middle of a sector, and the same run loaded from it.
class WorldRunSave : public ::testing::Test {
protected:
    // Plays `seed` until `ready` holds with the ship at rest at a beacon,
    // saves into `copy`, and plays the rest of the sector; the sector's
    // snapshots at the save and at each later arrival in it.
    static std::vector<std::string> SaveAndPlayOn(unsigned int seed, const std::function<bool(WorldManager &)> &ready,
                                                  const std::string &copy, std::string *dialogAtSave)
    {
        std::vector<std::string> snapshots;
        Session session;
        if (!session.Ok()) {
            ADD_FAILURE() << session.Error();
            return snapshots;
        }
        std::unique_ptr<WorldManager> world = session.StartRun(seed);
        Autopilot pilot(*world, seed);
        bool found = false;
        while (pilot.frames < SEARCH_CAP && pilot.Over() == Ending::None) {
            pilot.Frame();
            if (!pilot.Busy() && !world->playerShip->shipManager->GetIsJumping() && ready(*world)) {
                found = true;
                break;
            }
        }
        if (!found) {
            ADD_FAILURE() << "seed " << seed << " never came to the moment to save\n" << pilot.trace;
            Session::EndWorld(world);
            return snapshots;
        }
        const ChoiceBox &shown = world->commandGui->choiceBox;
        *dialogAtSave = shown.bOpen ? shown.mainText : "";
        world->SaveGame();
        const std::string saved = FileHelper::getSaveFile();
        std::error_code error;
        std::filesystem::copy_file(saved, copy, std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << saved << ": " << error.message();
        snapshots = PlayOutSector(*world, pilot, 2 * STALL_LIMIT);
        Session::EndWorld(world);
        return snapshots;
    }

    // The snapshot now and at every arrival until the sector is left, the
    // run ends or `limit` more frames have run; the debug runs stop after
    // a few arrivals.
    static std::vector<std::string> PlayOutSector(WorldManager &world, Autopilot &pilot, int limit)
    {
        std::vector<std::string> snapshots{SectorSnapshot(world)};
        const int level = world.starMap.worldLevel;
        const size_t arrivals = LongSims() ? 1000 : 4;
        pilot.onArrival = [&] {
            if (world.starMap.worldLevel == level) snapshots.push_back(SectorSnapshot(world));
        };
        const int cap = pilot.frames + limit;
        while (pilot.frames < cap && pilot.Over() == Ending::None && world.starMap.worldLevel == level &&
               snapshots.size() < arrivals) {
            pilot.Frame();
        }
        pilot.onArrival = nullptr;
        return snapshots;
    }

    struct Loaded {
        std::vector<std::string> sector;
        std::string trace;
        std::string dialog;
    };

    // Loads a copy of `file` into a new world, from a fresh program state and
    // the random source seeded as at a start, and plays the rest of the
    // sector, or `limit` frames of it.
    static Loaded LoadAndPlay(const std::string &file, int limit)
    {
        Loaded loaded;
        Session session;
        if (!session.Ok()) {
            ADD_FAILURE() << session.Error();
            return loaded;
        }
        std::filesystem::copy_file(file, "loading.sav", std::filesystem::copy_options::overwrite_existing);
        ship_fixtures::SeedRandom(false, 77);
        std::unique_ptr<WorldManager> world = session.NewWorld();
        if (!world->LoadGame("loading.sav")) {
            ADD_FAILURE() << "the save did not load";
            Session::EndWorld(world);
            return loaded;
        }
        EXPECT_FALSE(std::filesystem::exists("loading.sav"));
        const ChoiceBox &shown = world->commandGui->choiceBox;
        loaded.dialog = shown.bOpen ? shown.mainText : "";
        Autopilot pilot(*world, 77);
        loaded.sector = PlayOutSector(*world, pilot, limit);
        loaded.trace = pilot.trace;
        Session::EndWorld(world);
        return loaded;
    }

    // The trace of a load of `file` in a second process, from its own start.
    static std::string LoadInAnotherProcess(const std::string &file)
    {
        const std::string traceFile = file + ".trace";
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=WorldRunSave.SecondProcessPlaysTheSaveGiven";
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("ZARVEL_RUN_SAVE=" + file);
        env.push_back("ZARVEL_RUN_TRACE=" + traceFile);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char *argv[] = {self.data(), filter.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << self;
            return "";
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::ifstream in(traceFile);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The trace a load of ZARVEL_RUN_SAVE plays, written to ZARVEL_RUN_TRACE:
// the second process of the saves below.  Its name keeps it out of the
// registered tests (cmake/ZarvelTesting.cmake): started alone it has no save.
TEST_F(WorldRunSave, SecondProcessPlaysTheSaveGiven)
{
    const char *file = std::getenv("ZARVEL_RUN_SAVE");
    const char *out = std::getenv("ZARVEL_RUN_TRACE");
    if (!file || !out) GTEST_SKIP() << "started by the saves in a fight and in an event";
    std::ofstream(out) << LoadAndPlay(file, REPLAY_FRAMES).trace;
}

// When to save: in a fight with no dialog open, at a dialog that follows a
// choice already taken, or at rest once the crew is no longer the one the
// sector began with (a hand hired or lost since).
struct Moment {
    const char *name;
    unsigned int seed;
    std::function<bool(WorldManager &, int &)> ready;
    bool crewChanged = false;
};

std::vector<std::string> CrewNames(const WorldManager &world)
{
    std::vector<std::string> names;
    for (CrewMember *crew : world.playerShip->shipManager->vCrewList) {
        if (crew && !crew->IsDead() && crew->iShipId == 0) names.push_back(crew->GetLongName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool DialogOpen(const WorldManager &world)
{
    return world.commandGui->choiceBox.bOpen;
}

const Moment kMoments[] = {
    {"fight", 5,
     [](WorldManager &world, int &frames) {
         bool enemy = false;
         bool halfHull = false;
         for (CompleteShip *ship : world.ships) {
             ShipManager *manager = ship ? ship->shipManager : nullptr;
             if (!manager || !manager->GetHostile() || manager->bDestroyed) continue;
             enemy = true;
             const std::pair<int, int> hull = manager->ship.hullIntegrity;
             halfHull = halfHull || 2 * hull.first <= hull.second;
         }
         frames = enemy && !DialogOpen(world) ? frames + 1 : 0;
         // Well into the fight: shots in flight, systems hit, the enemy
         // worn down so the rest of it is short.
         return frames >= 240 && halfHull;
     }},
    {"event", 4, [](WorldManager &world, int &) { return DialogOpen(world) && !world.choiceHistory.empty(); }},
    {"crew", CREW_SEED, [](WorldManager &, int &) { return true; }, true},
};

class WorldRunSaveAt : public WorldRunSave, public ::testing::WithParamInterface<int> {};

TEST_P(WorldRunSaveAt, LoadsContinueTheSectorAndPlayAlike)
{
    const Moment &moment = kMoments[GetParam()];
    const std::string file = std::string(moment.name) + ".sav";
    int counter = 0;
    std::string dialog;
    // The crew as the sector began, for the moment that waits for a change.
    int sector = -1;
    std::vector<std::string> crewAtStart;
    const std::vector<std::string> expected = SaveAndPlayOn(
        moment.seed,
        [&](WorldManager &world) {
            const std::vector<std::string> crew = CrewNames(world);
            if (world.starMap.worldLevel != sector) {
                sector = world.starMap.worldLevel;
                crewAtStart = crew;
            }
            return moment.ready(world, counter) && (!moment.crewChanged || crew != crewAtStart);
        },
        file, &dialog);
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(expected.size(), 2u) << "the sector ended at the save";

    const Loaded first = LoadAndPlay(file, 2 * STALL_LIMIT);
    ASSERT_FALSE(HasFailure());
    // The dialog open at the save is open again, and the rest of the sector
    // is the one the unsaved run met.
    EXPECT_EQ(first.dialog, dialog);
    ASSERT_EQ(first.sector.size(), expected.size()) << first.trace;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(first.sector[i], expected[i]) << "arrival " << i;

    // The later loads play the start of it again.
    const std::string start = TraceBefore(first.trace, REPLAY_FRAMES);
    EXPECT_EQ(LoadAndPlay(file, REPLAY_FRAMES).trace, start);
    EXPECT_EQ(LoadInAnotherProcess(file), start);
}

// What a stranded ship's wait left at its beacon, as the dialog and the
// map show it.
struct Stranded {
    bool distress = false;
    std::string dialog;
    std::string event;
    bool enemy = false;
};

Stranded StrandedState(const WorldManager &world)
{
    Stranded state;
    state.distress = world.starMap.distressButton.state;
    state.dialog = DialogOpen(world) ? world.commandGui->choiceBox.mainText : "";
    const Location *here = world.starMap.currentLoc;
    state.event = here && here->event ? here->event->eventName : "-";
    state.enemy = !world.ships.empty();
    return state;
}

// A ship stranded without fuel calls for help and waits: saved as the
// answer's dialog opens, the run loads with the signal on and the same
// answer, a ship of pirates included.
TEST_F(WorldRunSave, AStrandedShipsDistressCallComesBack)
{
    int answered = 0;
    for (const unsigned int seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string file = "stranded" + std::to_string(seed) + ".sav";
        Stranded saved;
        {
            Session session;
            ASSERT_TRUE(session.Ok()) << session.Error();
            std::unique_ptr<WorldManager> world = session.StartRun(seed);
            Autopilot pilot(*world, seed);
            // At rest with no enemy about, the dialog answered: the tanks run
            // dry (and stay dry until the wait, whatever a reward brings).
            while (pilot.frames < SEARCH_CAP &&
                   (pilot.Busy() || DialogOpen(*world) || !world->ships.empty() || pilot.frames < 60)) {
                pilot.Frame();
            }
            const int cap = pilot.frames + SEARCH_CAP;
            while (pilot.frames < cap && !(world->starMap.waitedLast && DialogOpen(*world))) {
                if (!world->starMap.waitedLast) world->playerShip->shipManager->fuel_count = 0;
                pilot.Frame();
            }
            ASSERT_TRUE(world->starMap.waitedLast && DialogOpen(*world)) << pilot.trace;
            saved = StrandedState(*world);
            ASSERT_TRUE(saved.distress) << pilot.trace;
            world->SaveGame();
            std::filesystem::copy_file(FileHelper::getSaveFile(), file,
                                       std::filesystem::copy_options::overwrite_existing);
            Session::EndWorld(world);
        }
        Session session;
        ASSERT_TRUE(session.Ok()) << session.Error();
        ship_fixtures::SeedRandom(false, 77);
        std::unique_ptr<WorldManager> world = session.NewWorld();
        ASSERT_TRUE(world->LoadGame(file));
        const Stranded loaded = StrandedState(*world);
        EXPECT_TRUE(loaded.distress);
        EXPECT_EQ(loaded.dialog, saved.dialog);
        EXPECT_EQ(loaded.event, saved.event);
        EXPECT_EQ(loaded.enemy, saved.enemy);
        answered += saved.event.find("NO_FUEL") == std::string::npos;
        Session::EndWorld(world);
    }
    // The seeds meet answers of the signal, not the plain wait's.
    EXPECT_GE(answered, 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, WorldRunSaveAt, ::testing::Range(0, int(std::size(kMoments))),
                         [](const ::testing::TestParamInfo<int> &info) { return kMoments[info.param].name; });

}  // namespace

}  // namespace WorldRun_test
