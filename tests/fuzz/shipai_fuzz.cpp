// Loads arbitrary bytes as the ship AI's saved block.  Nothing is read past
// the file; a block that loads holds no negative count and its flags and
// counts read back the same when written again (reals near the integer
// limits do not survive thousandths); one that fails leaves the AI as it was.
#include "Gameplay/AI/ShipAI.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

bool SameCounts(const ShipAI &a, const ShipAI &b)
{
    return a.surrendered == b.surrendered && a.escaping == b.escaping && a.destroyed == b.destroyed &&
           a.surrenderThreshold == b.surrenderThreshold && a.escapeThreshold == b.escapeThreshold &&
           a.bStalemateTrigger == b.bStalemateTrigger && a.iTimesTeleported == b.iTimesTeleported &&
           a.iCrewNeeded == b.iCrewNeeded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen("shipai.sav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ShipAI ai(false);
    const ShipAI before = ai;
    int fd = FileHelper::readBinaryFile("shipai.sav");
    if (fd < 0) return 0;
    const bool loaded = ai.Load(fd);
    require(FileHelper::getPosition(fd) <= static_cast<int>(size));
    require(loaded != FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(fd);
    if (!loaded) {
        require(SameCounts(ai, before) && ai.escapeTimer == before.escapeTimer &&
                ai.fStalemateTimer == before.fStalemateTimer);
        return 0;
    }
    require(ai.iTimesTeleported >= 0 && ai.iCrewNeeded >= 0);

    fd = FileHelper::createBinaryFile("shipai-out.sav");
    ai.Save(fd);
    require(FileHelper::closeBinaryFile(fd));
    ShipAI again(false);
    fd = FileHelper::readBinaryFile("shipai-out.sav");
    require(again.Load(fd));
    FileHelper::closeBinaryFile(fd);
    require(SameCounts(ai, again));
    return 0;
}
