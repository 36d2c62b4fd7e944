// Feeds arbitrary bytes to the space drones' record readers: the first byte
// picks the kind, the rest is that kind's record.  The record has one length
// per kind: shorter input marks the file damaged, and a drone that loads whole
// runs a frame and saves a record of that length again.
#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/DefenseDrone.h"
#include "Gameplay/HackingDrone.h"
#include "Gameplay/ShipRepairDrone.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SuperShieldDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMemberFactory.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// The kinds in the order the first byte counts them; -1 the hacking drone.
constexpr int KINDS[] = {DRONE_DEFENSE, DRONE_COMBAT, DRONE_BOARDER, DRONE_SHIP_REPAIR, DRONE_SHIELD, -1};
constexpr int KIND_COUNT = static_cast<int>(sizeof(KINDS) / sizeof(KINDS[0]));

std::unique_ptr<SpaceDrone> Make(int kind)
{
    static DroneBlueprint bp;
    bp.type = kind;
    bp.speed = 8;
    bp.cooldown = 2.0f;
    switch (kind) {
    case DRONE_DEFENSE:
        return std::make_unique<DefenseDrone>(0, 1, &bp);
    case DRONE_BOARDER:
        return std::make_unique<BoarderPodDrone>(0, 1, &bp);
    case DRONE_SHIELD:
        return std::make_unique<SuperShieldDrone>(0, 1, &bp);
    case DRONE_COMBAT:
        return std::make_unique<CombatDrone>(0, 1, &bp);
    case DRONE_SHIP_REPAIR:
        return std::make_unique<ShipRepairDrone>(0, 1, &bp);
    default:
        return std::make_unique<HackingDrone>(0, 1);
    }
}

long Saved(SpaceDrone &drone)
{
    const int fd = FileHelper::createBinaryFile("fuzz-out.sav");
    require(fd == FileHelper::MAGIC_FD);
    drone.SaveState(fd);
    FileHelper::closeBinaryFile(fd);
    std::FILE *f = std::fopen("fuzz-out.sav", "rb");
    require(f != nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const int kind = KINDS[data[0] % KIND_COUNT];

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    {
        const long length = Saved(*Make(kind));
        std::unique_ptr<SpaceDrone> drone = Make(kind);
        const int fd = FileHelper::readBinaryFile("fuzz.sav");
        require(fd == FileHelper::MAGIC_FD);
        drone->LoadState(fd);
        const bool damaged = FileHelper::fileDamaged();
        FileHelper::closeBinaryFile(fd);
        // A short record is always damage; a whole one is too when it holds a value
        // play never makes (a boarder's health beyond full), and the game loads no further.
        const bool shortRecord = static_cast<long>(size - 1) < length;
        require(!shortRecord || damaged);
        if (!damaged) {
            drone->OnLoop();
            require(Saved(*drone) == length);
        }
    }
    // A pod's boarder belongs to the crew registry.
    CrewMemberFactory::Factory.Restart();
    return 0;
}
