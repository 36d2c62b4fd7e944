// Reads a file of arbitrary bytes through FileHelper's read primitives, in an
// order taken from the input's first bytes: no read may run past the file or
// allocate more than the file holds.
#include "Utilities/FileHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const size_t ops = data[0] % 32;
    if (size < 1 + ops) return 0;
    const uint8_t *order = data + 1;
    const uint8_t *contents = data + 1 + ops;
    const size_t length = size - 1 - ops;

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(contents, 1, length, f);
    std::fclose(f);

    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);
    require(FileHelper::fileLength(fd) == static_cast<int>(length));
    for (size_t i = 0; i < ops; i++) {
        const int before = FileHelper::getPosition(fd);
        const int left = static_cast<int>(length) - before;
        switch (order[i] % 7) {
        case 0:
            FileHelper::readInteger(fd);
            break;
        case 1:
            FileHelper::readFloat(fd);
            break;
        case 2: {
            const std::string s = FileHelper::readString(fd);
            require(static_cast<int>(s.size()) <= left);
            break;
        }
        case 3: {
            unsigned char buf[64];
            FileHelper::readData(fd, buf, order[i] % 64);
            break;
        }
        case 4: {
            // A length taken from the file itself, as the loaders do.
            const int count = FileHelper::readInteger(fd);
            const bool terminate = order[i] & 0x80;
            char *buffer = FileHelper::readBuffer(fd, count, terminate);
            if (buffer) {
                require(count >= 0 && count <= left);
                if (terminate) require(buffer[count] == 0);
            }
            delete[] buffer;
            break;
        }
        case 5:
            FileHelper::seekPosition(fd, order[i] % (static_cast<int>(length) + 1));
            break;
        default:
            require(FileHelper::getPosition(fd) <= static_cast<int>(length));
            break;
        }
    }
    FileHelper::closeBinaryFile(fd);
    return 0;
}
