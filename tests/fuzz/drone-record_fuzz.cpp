// Loads arbitrary bytes as the plain drone's saved record (the space drones'
// records have their own target, drone_records).  A record too short for the
// file marks it damaged; a whole one gives the rebuild timer a thousandth of
// the int it holds.
#include "Gameplay/Drone.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

void LoadInto(Drone &drone, const uint8_t *data, size_t size)
{
    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);
    drone.LoadState(fd);
    require(FileHelper::fileDamaged() == (size < 4));
    if (size >= 4) {
        int32_t word = 0;
        std::memcpy(&word, data, 4);
        require(drone.destroyedTimer == static_cast<float>(word) / 1000.0f);
        require(drone.Rebuilding() == (word > 0));
    }
    FileHelper::closeBinaryFile(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Drone plain(0, 1, nullptr);
    LoadInto(plain, data, size);
    return 0;
}
