// Loads arbitrary bytes as the space's block of a run save, with the
// package's player ship and an enemy listed as the world lists them before
// reading it.  The load may stop early, but it never crashes, never keeps
// more shots than the bytes could hold, leaves the defence aimed at a ship or
// both and the asteroid field at a listed ship, and the space then runs a few
// frames over what it read.
//
// The ships are built for each input: the space's frames change them
// (shots, hazards, and the aim of weapons and drones even when nothing
// reaches them), and a ship has no reset short of being built again.  The
// package and its tables are read once.
#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SpaceIds.h"

#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_outcome.h"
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

// ZARVEL_DAT, or the package built next to this program.
std::string PackagePath()
{
    if (const char *path = std::getenv("ZARVEL_DAT")) return path;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "zarvel.dat").string();
}

bool LoadTables()
{
    time_init();
    if (!thread_init() || !sys_file_init()) return false;
    resource_init();
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = "host:" + PackagePath();
    rc.OnInit(ResourceControl::SWAP_NONE);
    if (!rc.package) return false;
    rc.LoadText();
    for (const char *name : BLUEPRINT_DOCUMENTS) BlueprintManager::Blueprints.LoadBlueprints(name);
    AnimationControl::Animations.ImportAnimations("data/animations.xml");
    AnimationControl::Animations.ImportAnimations("data/dlcAnimations.xml");
    SetLogSink(quiet);
    return true;
}

}  // namespace

extern "C" const char *ZarvelFuzzOutcome(void) { return outcome.c_str(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    static const bool ready = LoadTables();
    require(ready);
    outcome = "none";

    std::FILE *f = std::fopen("space.sav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    // Ships, shots and drones are numbered as in a world of its own.
    Globals::ResetSpaceIds();
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 11);
    {
        auto player = std::make_unique<ShipManager>(0);
        require(player->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ANAEROBIC", -1), 1));
        auto enemy = std::make_unique<ShipManager>(1);
        require(enemy->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ROCK", -1), 1));
        player->SetTarget(enemy.get());
        enemy->SetTarget(player.get());

        SpaceManager space;
        space.AddShip(player.get());
        space.AddShip(enemy.get());
        // The game places the player's ship before any frame (CommandGui::ClearLocation):
        // the defence aims from it.
        space.shipPosition = Point(350 + player->ship.horizontal_shift, 170 + player->ship.vertical_shift);
        const int fd = FileHelper::readBinaryFile("space.sav");
        require(fd == FileHelper::MAGIC_FD);
        space.LoadSpace(fd);
        require(FileHelper::getPosition(fd) <= static_cast<int>(size));
        FileHelper::closeBinaryFile(fd);

        // Every shot record starts with its kind.
        require(space.projectiles.size() <= size / 4);
        require(space.envTarget >= 0 && space.envTarget <= 2);
        if (space.asteroidGenerator.bRunning) {
            require(space.asteroidGenerator.currentSpace >= 0 && space.asteroidGenerator.currentSpace < 2);
        }
        for (int frame = 0; frame < 3; ++frame) space.OnLoop();
        // What the frames left of the space and both ships, as a run save keeps them.
        const int out = FileHelper::createBinaryFile("space-out.sav");
        require(out == FileHelper::MAGIC_FD);
        space.SaveSpace(out);
        for (ShipManager *ship : {player.get(), enemy.get()}) {
            ship->ExportShip(out);
            ship->ExportBattleState(out);
        }
        require(FileHelper::closeBinaryFile(out));
        outcome = fuzz_outcome::OfFile("space-out.sav");
        space.Clear();
        player->SetTarget(nullptr);
        enemy->SetTarget(nullptr);
    }
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    // The recorder's log is not looked at; kept, it grew by every call of
    // every input.
    graphics_recorder::clear();
    return 0;
}
