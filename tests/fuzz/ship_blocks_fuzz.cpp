// Loads arbitrary bytes as the blocks a ship in play keeps in the run save.
// The first byte picks the block: even, a ship's teleport block read by the
// player's ship facing a three-room enemy; odd, the boss's block, read as
// from the save version in the byte's upper bits (0 to 11).  A load either
// succeeds or marks the file damaged and never reads past the file.  A
// teleport is never left aimed at a room the enemy lacks; a boss that loads
// stands in a stage of the fight with at most 20 counts, none negative, and
// writes a block that reads back the same.
#include "BossShip.h"
#include "CompleteShip.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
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

bool SameBoss(const BossShip &a, const BossShip &b)
{
    return a.currentStage == b.currentStage && a.nextStage == b.nextStage && a.crewCounts == b.crewCounts &&
           a.bDeathBegan == b.bDeathBegan;
}

void BossBlock(int size, int version)
{
    Settings::settings.loadingSaveVersion = version;
    {
        BossShip boss(nullptr);
        boss.SetShip(new ShipManager(1));
        const int fd = FileHelper::readBinaryFile("ship_blocks.sav");
        require(fd == FileHelper::MAGIC_FD);
        const bool ok = boss.LoadBoss(fd);
        require(ok == !FileHelper::fileDamaged());
        require(FileHelper::getPosition(fd) <= size);
        FileHelper::closeBinaryFile(fd);
        if (ok) {
            require(boss.currentStage >= 0 && boss.currentStage <= 3);
            require(boss.nextStage >= 1 && boss.nextStage <= 3);
            require(boss.crewCounts.size() <= 20);
            for (int count : boss.crewCounts) require(count >= 0);
            require(boss.shipManager->bInvincible == (boss.currentStage != 3));
            require(!boss.shipManager->bAutomated);

            const int out = FileHelper::createBinaryFile("ship_blocks-out.sav");
            boss.SaveBoss(out);
            require(FileHelper::closeBinaryFile(out));
            Settings::settings.loadingSaveVersion = 11;
            BossShip again(nullptr);
            const int in = FileHelper::readBinaryFile("ship_blocks-out.sav");
            require(again.LoadBoss(in));
            FileHelper::closeBinaryFile(in);
            require(SameBoss(boss, again));
        }
        boss.ClearLocation();
    }
    Settings::settings.loadingSaveVersion = 11;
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
    if (data[0] % 2 == 0) {
        TeleportBlock(static_cast<int>(size - 1));
    } else {
        BossBlock(static_cast<int>(size - 1), (data[0] >> 1) % 12);
    }
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    return 0;
}
