// Loads arbitrary bytes as a weapon's saved record, queued shots of every
// kind included.  The load may fail, but then it says so and marks the file
// damaged; it never holds more points or shots than the file could.  A
// weapon loaded whole is then used as a ship uses it: powered, aimed at as
// many points as it asks for and fired, its charge, boost and sprite run on
// for a few seconds and every shot it gives flown a frame.
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics_recorder.h"
#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// Four weapons whose records read alike but which charge, boost and fire
// differently: a laser boosting its cooldown, a charge gun boosting its
// damage, a beam and a flak burst.
std::vector<WeaponBlueprint> Blueprints()
{
    AnimationDescriptor d{};
    d.numFrames = 12;
    d.frameWidth = 24;
    d.frameHeight = 48;
    AnimationControl::Animations.weapAnimations.insert_or_assign(
        "fuzz_gun", WeaponAnimation(nullptr, d, 5, 7, Point(12, 2), Point(12, 44)));
    std::vector<WeaponBlueprint> out(4);
    const int types[] = {ProjectileFactory::FACTORY_LASER_BLAST, ProjectileFactory::FACTORY_LASER_BLAST,
                         ProjectileFactory::FACTORY_BEAMS, ProjectileFactory::FACTORY_BURST};
    for (size_t i = 0; i < out.size(); ++i) {
        WeaponBlueprint &bp = out[i];
        bp.name = "FUZZ";
        bp.type = types[i];
        bp.shots = 3;
        bp.cooldown = 10.0f;
        bp.power = 1;
        bp.damage.iDamage = 1;
        bp.weaponArt = "fuzz_gun";
    }
    out[0].boostPower = {BOOST_COOLDOWN, 1.0f, 3};
    out[1].shots = 1;
    out[1].chargeLevels = 3;
    out[1].boostPower = {BOOST_DAMAGE, 1.0f, 2};
    out[2].shots = 1;
    out[2].length = 40;
    out[3].shots = 1;
    out[3].miniCount = 3;
    out[3].radius = 30;
    out[3].miniProjectiles = {{"shot", false}, {"shot", false}, {"shot", true}};
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    static const std::vector<WeaponBlueprint> blueprints = Blueprints();
    // The first byte picks a save version around the sprite record's gate,
    // and the weapon.
    if (size < 1) return 0;
    Settings::settings.loadingSaveVersion = 8 + (data[0] & 1);
    const WeaponBlueprint &blueprint = blueprints[(data[0] >> 1) & 3];
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 9);

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);
    {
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

        if (ok) {
            weapon.SetPowered(true);
            for (int frame = 0; frame < 160; ++frame) {
                // Aimed anew whenever it is not holding a volley of points.
                if (weapon.targets.empty()) {
                    std::vector<Pointf> points;
                    for (int i = 0; i < weapon.NumTargetsRequired(); ++i) points.emplace_back(300.0f + 20 * i, 200.0f);
                    weapon.Fire(points, 1);
                }
                weapon.Update();
                while (Projectile *released = weapon.GetProjectile()) {
                    std::unique_ptr<Projectile> shot(released);
                    shot->OnUpdate();
                }
                require(weapon.GetBoostLevel() >= 0);
            }
        }
    }
    graphics_recorder::clear();
    return 0;
}
