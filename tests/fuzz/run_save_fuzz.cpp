// Loads arbitrary bytes as continue.sav into a world over the game's own
// package, loaded once.  A load either rebuilds a run, which then plays a
// few frames and deletes the file, or refuses the file, keeping it and
// leaving no run behind.
//
// The world is built once, as the game builds it once: each run is left to
// the title screen, and the next input continues from there, so nothing a
// run leaves may steer the next one (the seed replay checks it).
#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMemberFactory.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include <quarn/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_outcome.h"
#include "real_package.h"
#include "graphics_recorder.h"
#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

void quiet(const char *) {}

// The input's outcome for the seed replay (fuzz_outcome.h).
std::string outcome;

double clockMs = 1000.0;
double FuzzClock() { return clockMs; }

// The frame clock one frame at 60 a second on.
void Frame()
{
    clockMs += 1000.0 / 60.0;
    CFPS::FPSControl.OnLoop();
}

// The package, its blueprints, texts, animations and events, once.
void OpenPackage()
{
    static bool open = false;
    if (open) return;
    open = true;
#ifdef ZARVEL_DAT_PATH
    setenv("ZARVEL_DAT", ZARVEL_DAT_PATH, 0);
#endif
    time_init();
    FileHelper::initFileHelper();
    std::string error;
    require(real_package::open(&error));
    real_package::load_blueprints();
    ResourceControl::GlobalResources.LoadText();
    real_package::load_animations();
    EventsParser::Parser.AddAllEvents();
    std::atexit([] {
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
    });
    CFPS::SetClockSource(FuzzClock);
    CFPS::FPSControl.LastTime = clockMs;
    SetLogSink(quiet);
}

// The one world, cleaned up at the end of the process while the recording
// renderer its drawings were made with is still there.
WorldManager &OpenWorld()
{
    static WorldManager *world = new WorldManager;
    world->OnInit();
    std::atexit([] {
        world->OnCleanup();
        delete world;
        CrewMemberFactory::Factory.Restart();
    });
    return *world;
}

// What the game does when the player leaves a run for the title screen
// (CApp's main-menu command) when the run has been saved.
void LeaveToTitle(WorldManager &world)
{
    world.bStartedGame = false;
    world.commandGui->OnCleanup();
}

}  // namespace

extern "C" const char *ZarvelFuzzOutcome(void) { return outcome.c_str(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    OpenPackage();
    outcome = "none";
    ship_fixtures::SeedRandom(false, 1);

    const std::string path = FileHelper::getSaveFile();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    static WorldManager &world = OpenWorld();
    // A run save's score block only ever sets the victory flag: a flag read
    // from an earlier input made every later run a finished one (it cannot be
    // saved).  The process starts without one.
    ScoreKeeper::Keeper.SetVictory(false);
    // A frame of the title screen before the load: the load runs the ships one
    // frame at the speed of the frame before, which is then the same for every
    // input (the first included).
    Frame();
    if (world.LoadGame(path)) {
        require(!std::filesystem::exists(path));
        require(world.bStartedGame && world.playerShip != nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            Frame();
            CFPS::FPSControl.OnLoopUnpaused();
            world.OnLoop();
        }
        // What the frames left, as the game would save it on leaving.
        world.SaveGame();
        outcome = fuzz_outcome::OfFile(path);
        LeaveToTitle(world);
    } else {
        require(std::filesystem::exists(path));
        require(!world.bStartedGame && world.playerShip == nullptr && world.ships.empty());
        outcome = "refused";
    }
    std::remove(path.c_str());
    // The recorder's log is not looked at; kept, it grew by every call of
    // every input.
    graphics_recorder::clear();
    return 0;
}
