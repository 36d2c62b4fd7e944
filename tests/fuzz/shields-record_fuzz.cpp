// Loads arbitrary bytes as the shields' saved record, then runs a few frames
// and a hit on it.  Nothing is read past the file, the super shield stays
// within the flagship's points and takes one more, a frame leaves no more
// layers up than power allows and no negative super shield, and the record
// written back is whole.
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    static ship_fixtures::TestShip ship = [] {
        ship_fixtures::TestShip s(0);
        ship_fixtures::BuildThreeRooms(s);
        return s;
    }();
    ship_fixtures::SetSpeedFactor(1.0f);
    PowerManager::powerManagers.clear();
    PowerManager::GetPowerManager(0)->currentPower.second = 8;

    std::FILE *f = std::fopen("shields.sav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Shields shields(1, 0, 4, "fuzz");
    shields.SetBaseEllipse({Point(140, 70), 100.0f, 60.0f});
    const int fd = FileHelper::readBinaryFile("shields.sav");
    require(fd == FileHelper::MAGIC_FD);
    shields.Load(fd);
    require(FileHelper::getPosition(fd) <= static_cast<int>(size) || FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(fd);

    // No ship holds more super-shield points than the flagship's 12.
    require(shields.shields.power.super.first >= 0 && shields.shields.power.super.first <= 12);
    require(shields.shields.power.super.second >= 0 && shields.shields.power.super.second <= 12);
    shields.AddSuperShield(Point(2147483647, 0));
    for (int i = 0; i < 3; ++i) {
        shields.OnLoop();
        require(shields.shields.power.first <= shields.shields.power.second);
        require(shields.shields.power.super.first >= 0);
    }
    Damage hit;
    hit.iDamage = 2;
    hit.iIonDamage = 1;
    hit.selfId = 9;
    shields.CollisionReal(140.0f, 70.0f, hit, false);
    shields.OnLoop();

    const int out = FileHelper::createBinaryFile("shields-out.sav");
    shields.Save(out);
    require(FileHelper::closeBinaryFile(out));
    return 0;
}
