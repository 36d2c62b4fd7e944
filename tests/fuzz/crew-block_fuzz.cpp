// Loads arbitrary bytes as a crew member's saved block, a crystal one's
// appended fields included, at file versions around the block's gates.
// Nothing may be read past the file, and a teleport is restored only as the
// down-facing teleport strip.
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

class Plain : public CrewMember {
public:
    explicit Plain(const CrewBlueprint &bp) : CrewMember(bp, 0, false, nullptr) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    // The first byte picks the version (3 to 10) and whether a crystal loads it.
    if (size < 1) return 0;
    Settings::settings.loadingSaveVersion = 3 + (data[0] & 7);
    const bool crystal = (data[0] & 8) != 0;

    std::FILE *f = std::fopen("crew.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    CrewBlueprint bp;
    bp.name = crystal ? "crystal" : "human";
    std::unique_ptr<CrewMember> member;
    if (crystal) {
        member = std::make_unique<CrystalAlien>(bp, 1, false);
    } else {
        member = std::make_unique<Plain>(bp);
    }
    delete member->crewAnim;
    auto anim = std::make_unique<CrewAnimation>(crystal ? 1 : 0, bp.name, Pointf(), crystal);
    member->crewAnim = anim.get();

    const int fd = FileHelper::readBinaryFile("crew.sav");
    require(fd == FileHelper::MAGIC_FD);
    member->LoadState(fd);
    require(FileHelper::getPosition(fd) <= static_cast<int>(size - 1) || FileHelper::fileDamaged());
    if (anim->Teleporting()) require(anim->direction == DIR_DOWN);
    anim->OnUpdate(Pointf(), false, false, false, false, false);
    FileHelper::closeBinaryFile(fd);
    member->crewAnim = nullptr;
    return 0;
}
