/*
 * Fills and transposes buffers of 32-bit words. The fill writes groups of four words where
 * alignment and length allow, and single words for the rest. The transpose goes through the source
 * in square tiles, which keeps the rows read and the columns written close together in the cache.
 * Neither function keeps any state between calls.
 */
#include <quarn/memory.h>

#include <cstring>

// Words are moved with memcpy throughout: callers may pass buffers of any
// type and alignment, and the compiler turns these into plain loads and stores.

void mem_fill32(void *ptr, uint32_t val, size_t size)
{
    // size is in bytes, and a remainder below 4 is left unwritten: 10 bytes fill two words and
    // leave the last two bytes alone.
    if (!ptr || size < 4) {
        return;
    }
    unsigned char *out = static_cast<unsigned char *>(ptr);
    size_t words = size / 4;

    if ((reinterpret_cast<uintptr_t>(out) & 15) == 0 && words >= 16) {
        unsigned char group[16];
        for (int i = 0; i < 16; i += 4) {
            std::memcpy(group + i, &val, 4);
        }
        // For an aligned buffer of 72 bytes, 18 words, this writes four groups and leaves two
        // words to the loop below. Unaligned or shorter buffers are filled by that loop alone.
        for (; words >= 4; words -= 4, out += 16) {
            std::memcpy(out, group, 16);
        }
    }
    for (; words > 0; words--, out += 4) {
        std::memcpy(out, &val, 4);
    }
}

namespace {

constexpr unsigned TILE = 16;

// Strides count words, not bytes. The source word at y * src_stride + x goes to x * dest_stride +
// y: with strides 8 and 4, x 2 and y 1 move word 10 to word 9. Source and destination must not
// overlap, as words are written while others are still to be read.
void transpose_tile(unsigned char *dest, const unsigned char *src, unsigned x0, unsigned y0,
                    unsigned width, unsigned height, ptrdiff_t src_stride,
                    ptrdiff_t dest_stride)
{
    for (unsigned y = y0; y < y0 + height; y++) {
        const unsigned char *row = src + (ptrdiff_t(y) * src_stride + x0) * 4;
        for (unsigned x = x0; x < x0 + width; x++, row += 4) {
            std::memcpy(dest + (ptrdiff_t(x) * dest_stride + y) * 4, row, 4);
        }
    }
}

}  // namespace

void mem_transpose32(void *dest, const void *src, unsigned src_width,
                     unsigned src_height, int src_stride, int dest_stride)
{
    if (!dest || !src) {
        return;
    }
    unsigned char *out = static_cast<unsigned char *>(dest);
    const unsigned char *in = static_cast<const unsigned char *>(src);
    const unsigned full_w = src_width - src_width % TILE;
    const unsigned full_h = src_height - src_height % TILE;

    // Full tiles first, then the partial right column and bottom row.
    for (unsigned y = 0; y < full_h; y += TILE) {
        for (unsigned x = 0; x < full_w; x += TILE) {
            transpose_tile(out, in, x, y, TILE, TILE, src_stride, dest_stride);
        }
    }
    // Covers only the rows of full tiles. The bottom-right corner belongs to the pass below, so no
    // word is copied twice.
    if (full_w < src_width) {
        for (unsigned y = 0; y < full_h; y += TILE) {
            transpose_tile(out, in, full_w, y, src_width - full_w, TILE, src_stride,
                           dest_stride);
        }
    }
    if (full_h < src_height) {
        for (unsigned x = 0; x < src_width; x += TILE) {
            // The bottom pass spans the whole width, so its last tile may be narrower: a width of
            // 40 gives tiles of 16, 16 and 8.
            const unsigned w = src_width - x < TILE ? src_width - x : TILE;
            transpose_tile(out, in, x, full_h, w, src_height - full_h, src_stride,
                           dest_stride);
        }
    }
}
