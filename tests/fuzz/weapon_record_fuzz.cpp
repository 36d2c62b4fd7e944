// Loads arbitrary bytes as a weapon's saved record, queued shots of every
// kind included.  The load may fail, but then it says so and marks the file
// damaged; it never holds more points or shots than the file could.
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const WeaponBlueprint blueprint = [] {
        WeaponBlueprint bp;
        bp.type = ProjectileFactory::FACTORY_LASER_BLAST;
        bp.shots = 3;
        bp.cooldown = 10.0f;
        bp.weaponArt = "fuzz_gun";
        AnimationDescriptor d{};
        d.numFrames = 12;
        d.frameWidth = 24;
        d.frameHeight = 48;
        AnimationControl::Animations.weapAnimations.insert_or_assign(
            "fuzz_gun", WeaponAnimation(nullptr, d, 5, 7, Point(12, 2), Point(12, 44)));
        return bp;
    }();
    // The first byte picks a save version around the sprite record's gate.
    if (size < 1) return 0;
    Settings::settings.loadingSaveVersion = 8 + (data[0] & 1);

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);
    ProjectileFactory weapon(&blueprint, 0);
    const bool ok = weapon.LoadState(fd);
    require(ok == !FileHelper::fileDamaged());
    require(weapon.targets.size() <= (size - 1) / 8);
    require(weapon.lastTargets.size() <= (size - 1) / 8);
    require(weapon.queuedProjectiles.size() <= (size - 1) / 4);
    for (Projectile *shot : weapon.queuedProjectiles) {
        require(shot->GetType() >= Projectile::KIND_LASER && shot->GetType() <= Projectile::KIND_PDS);
    }
    FileHelper::closeBinaryFile(fd);
    return 0;
}
