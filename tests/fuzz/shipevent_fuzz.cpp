// Loads an encounter's save block from arbitrary bytes: the reads stay inside
// the file, and a block that loads cleanly saves a block that loads back to
// the same encounter (compared by what it saves).  The first save need not
// match the input: a string ends at its first zero byte and a flag reads any
// non-zero value as 1.
#include "Gameplay/World/ShipEvent.h"
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    require(saved.size() <= static_cast<size_t>(used));

    // The saved block reads whole and saves again byte for byte.
    ShipEvent again;
    fd = FileHelper::readBinaryFile("fuzz_ship_out.sav");
    again.Load(fd);
    require(!FileHelper::fileDamaged());
    require(FileHelper::getPosition(fd) == static_cast<int>(saved.size()));
    FileHelper::closeBinaryFile(fd);
    fd = FileHelper::createBinaryFile("fuzz_ship_out2.sav");
    again.Save(fd);
    require(FileHelper::closeBinaryFile(fd));
    require(ReadAll("fuzz_ship_out2.sav") == saved);
    return 0;
}
