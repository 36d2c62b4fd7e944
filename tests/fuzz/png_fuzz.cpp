// Feeds arbitrary bytes to the PNG decoder: it answers null or pixels of the
// size it reports, within its limits, and reads nothing outside its input.
//
// libpng refuses a chunk whose checksum does not match, so nearly every
// mutation would end at the first chunk it touched and the decoder behind it
// would never be reached: each chunk's CRC is made right before decoding.
#include <quarn/memory.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "utility/png.h"

namespace {

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Chunks follow the 8-byte signature: length, type, data, CRC of type and data.
void fix_crcs(std::vector<uint8_t> &file)
{
    size_t pos = 8;
    while (file.size() >= 12 && pos <= file.size() - 12) {
        const uint32_t length = be32(&file[pos]);
        if (length > file.size() - 12 - pos) {
            break;
        }
        const uint32_t crc = uint32_t(crc32(0, &file[pos + 4], uInt(length + 4)));
        uint8_t *out = &file[pos + 8 + length];
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        pos += 12 + size_t(length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly `size` bytes, so that any overread is caught.
    std::vector<uint8_t> copy(data, data + size);
    fix_crcs(copy);
    int width = -1, height = -1;
    uint8_t *pixels = png_parse(copy.data(), uint32_t(copy.size()), 0, &width, &height);
    if (pixels) {
        if (width <= 0 || height <= 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE
            || int64_t(width) * height > PNG_MAX_PIXELS) {
            std::abort();
        }
        // Touch every byte the decoder claims to have written.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size_t(width) * height * 4; i++) {
            sum = uint8_t(sum + pixels[i]);
        }
        mem_free(pixels);
    }
    return 0;
}
