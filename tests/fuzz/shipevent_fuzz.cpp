// Loads an encounter's save block from arbitrary bytes: the reads stay inside
// the file, and a block that loads cleanly saves back to the same bytes.
#include "Gameplay/World/ShipEvent.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

std::vector<uint8_t> ReadAll(const char *path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE *f = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen("fuzz_ship.sav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ShipEvent ship;
    int fd = FileHelper::readBinaryFile("fuzz_ship.sav");
    ship.Load(fd);
    const bool damaged = FileHelper::fileDamaged();
    const int used = FileHelper::getPosition(fd);
    FileHelper::closeBinaryFile(fd);
    require(used >= 0 && static_cast<size_t>(used) <= size);
    if (damaged) return 0;

    fd = FileHelper::createBinaryFile("fuzz_ship_out.sav");
    ship.Save(fd);
    require(FileHelper::closeBinaryFile(fd));
    const std::vector<uint8_t> saved = ReadAll("fuzz_ship_out.sav");
    // Only the flag may come back different: any non-zero value reads as 1.
    require(saved.size() == static_cast<size_t>(used));
    require(std::memcmp(saved.data() + 4, data + 4, saved.size() - 4) == 0);
    return 0;
}
