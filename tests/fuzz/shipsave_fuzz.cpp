// Loads arbitrary bytes as a ship block followed by its battle state, as the
// run save reads them.  The first byte picks the file version (0 to 11) and
// the ship id (player or enemy, the player's ship standing by as its
// target).  A load either succeeds or
// marks the file damaged; it never reads past the file, and the ship it
// leaves behind runs a few frames, takes a hit in every room and runs on
// for three seconds.
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../src/Ship/ship_manager_fixture.h"
#include "../src/Ship/ship_save_fixture.h"
#include "pkgwriter.h"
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

// The engine layers, the fixture layout's package and the blueprints, once.
void OpenWorld()
{
    static bool open = false;
    if (open) return;
    open = true;
    time_init();
    require(thread_init());
    require(sys_file_init());
    resource_init();
    using ship_manager_fixture::LAYOUT_TXT;
    using ship_manager_fixture::LAYOUT_XML;
    require(testpkg::write_file("shipsave.dat", testpkg::build({testpkg::plain("data/fixture.txt", LAYOUT_TXT),
                                                                testpkg::plain("data/fixture.xml", LAYOUT_XML)})));
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = "host:shipsave.dat";
    rc.OnInit(ResourceControl::SWAP_NONE);
    require(rc.package != nullptr);
    ship_manager_fixture::AddTestGun();
    ship_save_fixture::AddBlueprints();
    SetLogSink(quiet);
}

}  // namespace

extern "C" const char *ZarvelFuzzOutcome(void) { return outcome.c_str(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    outcome = "empty";
    if (size < 1) return 0;
    OpenWorld();
    Settings::settings.loadingSaveVersion = (data[0] & 0x0F) % 12;
    const int shipId = (data[0] >> 4) & 1;

    std::FILE *f = std::fopen("shipsave.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 3);
    Settings::settings.difficulty = 1;
    {
        // The player's ship is set up first, as when a game is loaded.
        auto player = std::make_unique<ShipManager>(0);
        std::unique_ptr<ShipManager> enemy;
        ShipManager *ship = player.get();
        if (shipId == 1) {
            require(player->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("SAVE_ALL"), 0));
            enemy = std::make_unique<ShipManager>(1);
            ship = enemy.get();
        }
        const int fd = FileHelper::readBinaryFile("shipsave.sav");
        require(fd == FileHelper::MAGIC_FD);
        bool ok = ship->ImportShip(fd);
        if (shipId == 1) ship->SetTarget(player.get());
        if (ok) ok = ship->ImportBattleState(fd);
        require(ok == !FileHelper::fileDamaged());
        require(FileHelper::getPosition(fd) <= static_cast<int>(size - 1));
        FileHelper::closeBinaryFile(fd);
        if (ok) {
            for (int frame = 0; frame < 5; ++frame) ship->OnLoop();
            // A hit in every room, then three seconds for what the hits and the
            // loaded numbers start (fires, breaches, deaths, clones) to play out.
            Damage hit;
            hit.iDamage = 2;
            hit.iPersDamage = 4;
            hit.fireChance = 5;
            hit.breachChance = 5;
            const ShipGraph *graph = ShipGraph::GetShipInfo(ship->iShipId);
            for (int room = 0; room < graph->RoomCount(); ++room) ship->DamageArea(graph->GetRoomCenter(room), hit, true);
            for (int frame = 0; frame < 48; ++frame) ship->OnLoop();
            // What the frames left, as the run save would keep it.
            const int out = FileHelper::createBinaryFile("shipsave-out.sav");
            require(out == FileHelper::MAGIC_FD);
            ship->ExportShip(out);
            ship->ExportBattleState(out);
            require(FileHelper::closeBinaryFile(out));
            outcome = fuzz_outcome::OfFile("shipsave-out.sav");
        } else {
            outcome = "damaged";
        }
        if (enemy) enemy->SetTarget(nullptr);
    }
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    // The recorder's log is not looked at; kept, it grew by every call of
    // every input.
    graphics_recorder::clear();
    return 0;
}
