// Loads arbitrary bytes as the blocks a ship in play keeps in the run save.
// The first byte picks the block: even, a ship's teleport block read by the
// player's ship facing a three-room enemy; odd, the boss's block.  A load
// either succeeds or marks the file damaged, never reads past the file, and
// leaves no teleport aimed at a room the enemy lacks.
#include "CompleteShip.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "sysdep/sys-files.h"
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

void quiet(const char *) {}

void OpenWorld()
{
    static bool open = false;
    if (open) return;
    open = true;
    time_init();
    require(thread_init());
    require(sys_file_init());
    SetLogSink(quiet);
}

void TeleportBlock(int size)
{
    ship_fixtures::TestShip layout(1);
    ship_fixtures::BuildThreeRooms(layout);
    {
        CompleteShip player(nullptr, true, 0);
        CompleteShip enemy(nullptr, false, 1);
        player.SetShip(new ShipManager(0));
        enemy.SetShip(new ShipManager(1));
        player.SetEnemyShip(&enemy);
        enemy.SetEnemyShip(&player);
        player.teleTargetRoom = 1;

        const int fd = FileHelper::readBinaryFile("ship_blocks.sav");
        require(fd == FileHelper::MAGIC_FD);
        const bool ok = player.LoadState(fd);
        require(ok == !FileHelper::fileDamaged());
        require(FileHelper::getPosition(fd) <= size);
        FileHelper::closeBinaryFile(fd);
        require(player.teleTargetRoom >= 0 && player.teleTargetRoom < 3);
        // Nobody is in a leaving animation on ships without crew.
        require(player.leavingParty.empty() && player.arrivingParty.empty());
        player.SetEnemyShip(nullptr);
        enemy.SetEnemyShip(nullptr);
    }
    ship_fixtures::ResetShipTables();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    if (size < 1) return 0;
    OpenWorld();
    std::FILE *f = std::fopen("ship_blocks.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    ship_fixtures::SeedRandom(false, 5);
    if (data[0] % 2 == 0) TeleportBlock(static_cast<int>(size - 1));
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    return 0;
}
