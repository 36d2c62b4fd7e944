// DDS header reading: a fixed set of uncompressed layouts and the three S3TC
// block formats.

#include "utility/dds.h"

#include <quarn/texture.h>

#include <cstring>

namespace {

// Building the value byte by byte makes the result independent of the host's byte order and of the
// alignment of p: 78 56 34 12 gives 0x12345678. Each byte is widened to uint32_t before the shift,
// since a byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Layout {
    uint32_t bits, red, green, blue, alpha;
    TextureFormat format;
};

// A header must equal one row in all five numbers. A 32-bit file with an alpha mask of 0 therefore
// matches nothing and is refused. Masks apply to the pixel read as a little-endian number, so red
// 0x000000FF means that red is the first byte in memory.
const Layout uncompressed_layouts[] = {
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, TEX_FORMAT_RGBA8888},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, TEX_FORMAT_BGRA8888},
    {16, 0x001F, 0x07E0, 0xF800, 0, TEX_FORMAT_RGB565},
    {16, 0x001F, 0x03E0, 0x7C00, 0x8000, TEX_FORMAT_RGBA5551},
    {16, 0x000F, 0x00F0, 0x0F00, 0xF000, TEX_FORMAT_RGBA4444},
    {16, 0xF800, 0x07E0, 0x001F, 0, TEX_FORMAT_BGR565},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, TEX_FORMAT_BGRA5551},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, TEX_FORMAT_BGRA4444},
    {8, 0, 0, 0, 0xFF, TEX_FORMAT_A8},
};

}  // namespace

int dds_get_info(const void *data, uint32_t size, DDSInfo *dds_ret)
{
    // 128 bytes are the 4-byte signature plus the 124-byte header. Checking this once covers the
    // fixed offsets read below, the furthest being the four bytes at 104.
    if (size < 128 || !data || !dds_ret) {
        return 0;
    }
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (std::memcmp(p, "DDS ", 4) != 0 || le32(p + 4) != 124) {
        return 0;
    }
    const uint32_t flags = le32(p + 8);
    const int height = int32_t(le32(p + 12));
    const int width = int32_t(le32(p + 16));
    // A stored value of 2^31 or more turns negative in the cast, so this test refuses oversized
    // dimensions as well as zero.
    if (width <= 0 || height <= 0) {
        return 0;
    }
    int stride = width;
    if (flags & 0x8) {
        stride = int32_t(le32(p + 20));
        if (stride < 0) {
            return 0;
        }
    }
    int mipmaps = 0;
    if (flags & 0x20000) {
        // The stored count includes the full-size level, but mipmaps does not: 5 gives 4, while 0
        // and 1 both give 0. Counts above 16 are cut to 15, so that the levels fit the 16 entries
        // of data.
        const uint32_t count = le32(p + 28);
        mipmaps = count == 0 ? 0 : count > 16 ? 15 : int(count) - 1;
    }

    const uint32_t pf_flags = le32(p + 80);
    const uint32_t bits = le32(p + 88);
    TextureFormat format;
    int min_edge;
    if (pf_flags & 0x4) {
        const uint8_t *fourcc = p + 84;
        if (std::memcmp(fourcc, "DXT1", 4) == 0 && bits == 4) {
            format = TEX_FORMAT_S3TC_DXT1;
        } else if (std::memcmp(fourcc, "DXT3", 4) == 0 && bits == 8) {
            format = TEX_FORMAT_S3TC_DXT3;
        } else if (std::memcmp(fourcc, "DXT5", 4) == 0 && bits == 8) {
            format = TEX_FORMAT_S3TC_DXT5;
        } else {
            return 0;
        }
        // Block formats are accepted only without an explicit stride, so for them the stride is
        // the width.
        if (flags & 0x8) {
            return 0;
        }
        // A compressed block covers 4x4 pixels, so a smaller level still occupies a whole block.
        min_edge = 4;
    } else {
        const uint32_t red = le32(p + 92), green = le32(p + 96);
        const uint32_t blue = le32(p + 100), alpha = le32(p + 104);
        const Layout *match = nullptr;
        for (const Layout &l : uncompressed_layouts) {
            if (l.bits == bits && l.red == red && l.green == green && l.blue == blue
                && l.alpha == alpha) {
                match = &l;
                break;
            }
        }
        if (!match) {
            return 0;
        }
        format = match->format;
        min_edge = 1;
    }

    // Filled locally because the level loop can still fail halfway, after some entries are set.
    DDSInfo info;
    info.width = width;
    info.height = height;
    info.stride = stride;
    info.format = format;
    info.mipmaps = uint8_t(mipmaps);
    uint64_t offset = 128;
    for (int level = 0; level < 16; level++) {
        if (level > mipmaps) {
            info.data[level] = nullptr;
            continue;
        }
        // Shifting can bring an edge down to 0, so each is raised to min_edge. An 8x8 DXT1 file
        // has levels of 8x8, 4x4 and 2x2, and the last is counted as 4x4: 32, 8 and 8 bytes.
        uint64_t w = uint64_t(stride >> level), h = uint64_t(height >> level);
        if (w < uint64_t(min_edge)) {
            w = min_edge;
        }
        if (h < uint64_t(min_edge)) {
            h = min_edge;
        }
        // w * h is below 2^62, but times the bit count it could wrap: compare
        // the pixels with the most that the bytes left can hold instead.
        if (w * h > ((size - offset) * 8 + 7) / bits) {
            return 0;
        }
        // The test above guarantees that level_size is at most size - offset, so offset never
        // passes size and the next subtraction cannot wrap. With 32 bytes left and 4 bits a pixel
        // the limit is 263 / 4 = 65, which admits the 64 pixels of an 8x8 level. The division is
        // sound because the accepted formats all have a non-zero bit count.
        const uint64_t level_size = w * h * bits / 8;
        // The entry points into the caller's buffer, so the result is usable only as long as that
        // buffer lives.
        info.data[level] = p + offset;
        offset += level_size;
    }
    *dds_ret = info;
    return 1;
}
