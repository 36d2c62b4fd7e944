// Feeds arbitrary bytes to the shot record readers: the first byte picks the
// kind (and, for bombs, whether the save predates the materialised flag), the
// rest is the record.  A loaded shot must survive a frame and save again.
#include "Gameplay/BeamWeapon.h"
#include "Gameplay/BombProjectile.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// The placeholders the load dispatch makes for each kind.
std::unique_ptr<Projectile> Placeholder(int kind)
{
    switch (kind) {
    case Projectile::KIND_LASER: {
        auto laser = std::make_unique<LaserBlast>(Pointf(Point()), 0, 1, Pointf());
        laser->heading = -1.0f;
        laser->OnInit();
        return laser;
    }
    case Projectile::KIND_ASTEROID:
        return std::make_unique<Asteroid>(Pointf(), 1);
    case Projectile::KIND_MISSILE:
        return std::make_unique<Missile>(Pointf(), 0, 1, Pointf(), 0.0f);
    case Projectile::KIND_BOMB:
        return std::make_unique<BombProjectile>(Pointf(), 0, 1, Pointf());
    case Projectile::KIND_BEAM:
        return std::make_unique<BeamWeapon>(Pointf(), 0, 1, Pointf(), Pointf(), 10, nullptr, 0.0f);
    default:
        return std::make_unique<PDSFire>(Point(), 0, Projectile::RandomSidePoint(Projectile::DIR_LEFT));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const int kind = 1 + data[0] % 6;
    Settings::SetLoadingSaveVersion(data[0] & 0x80 ? 4 : 9);

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    std::unique_ptr<Projectile> shot = Placeholder(kind);
    const int in = FileHelper::readBinaryFile("fuzz.sav");
    require(in == FileHelper::MAGIC_FD);
    shot->LoadProjectile(in);
    require(FileHelper::getPosition(in) <= FileHelper::fileLength(in));
    FileHelper::closeBinaryFile(in);
    require(shot->GetType() == kind);

    shot->OnUpdate();
    shot->Dead();
    const int out = FileHelper::createBinaryFile("fuzz-out.sav");
    require(out == FileHelper::MAGIC_FD);
    shot->SaveProjectile(out);
    require(FileHelper::closeBinaryFile(out));
    return 0;
}
