// Feeds arbitrary bytes to the DDS header reader: what it accepts is what the
// header says (size, an accepted format, at most 15 extra levels), and its
// levels lie one after the other from byte 128, each of the size the texture
// layer will give it, all inside the input. The texture layer lays the levels
// out again with those sizes, so a level the reader sizes otherwise (or a
// size that wraps) would send it past the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <quarn/texture.h>

#include "graphics/graphics-internal.h"
#include "utility/dds.h"

namespace {

int32_t le32(const uint8_t *p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool accepted_format(int format)
{
    switch (format) {
    case TEX_FORMAT_RGBA8888:
    case TEX_FORMAT_BGRA8888:
    case TEX_FORMAT_RGB565:
    case TEX_FORMAT_RGBA5551:
    case TEX_FORMAT_RGBA4444:
    case TEX_FORMAT_BGR565:
    case TEX_FORMAT_BGRA5551:
    case TEX_FORMAT_BGRA4444:
    case TEX_FORMAT_A8:
    case TEX_FORMAT_S3TC_DXT1:
    case TEX_FORMAT_S3TC_DXT3:
    case TEX_FORMAT_S3TC_DXT5:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    DDSInfo info;
    if (!dds_get_info(copy.data(), uint32_t(copy.size()), &info)) {
        return 0;
    }
    const uint8_t *p = copy.data();
    if (info.width <= 0 || info.height <= 0 || info.stride < 0 || info.mipmaps > 15
        || info.width != le32(p + 16) || info.height != le32(p + 12)
        || !accepted_format(info.format)) {
        std::abort();
    }
    // The pitch is the stride only when the header says it is given.
    if (!(le32(p + 8) & 0x8) && info.stride != info.width) {
        std::abort();
    }
    const int64_t end = int64_t(copy.size());
    int64_t offset = 128;
    for (int i = 0; i <= info.mipmaps; i++) {
        const int64_t level = texture_level_size(TextureFormat(info.format), info.stride, info.height, i);
        if (info.data[i] != p + offset || level <= 0 || level > end - offset) {
            std::abort();
        }
        offset += level;
    }
    for (int i = info.mipmaps + 1; i < 16; i++) {
        if (info.data[i]) {
            std::abort();
        }
    }
    return 0;
}
