// labels: unit
#include <quarn/pixformat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace pixformat_test {

namespace {

// Widening of n-bit fields as the formats define it.
unsigned w5(unsigned x) { return (x << 3) | (x >> 2); }
// Copying the top two bits into the two freed low bits makes the range end exactly at 255: 63
// gives 252 | 3 = 255, where the shift alone would stop at 252.
unsigned w6(unsigned x) { return (x << 2) | (x >> 4); }
// x * 17 equals (x << 4) | x, so the nibble is repeated: 4 gives 0x44 and 15 gives 255.
unsigned w4(unsigned x) { return x * 17; }

// Nothing is masked here, so each argument must already be 0 to 255; a larger one would spill into
// the next channel.
uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Shifts bind tighter than |, so no brackets are needed. The operands are unsigned, which
    // keeps a << 24 well defined for alpha values of 128 and up.
    return r | g << 8 | b << 16 | a << 24;
}

// A converter with a model of its per-pixel result built from the field
// layouts: the input pixel in the low in_size bytes of a word, the output in
// the low out_size bytes (RGBA8888 as R | G << 8 | B << 16 | A << 24).
struct Converter {
    // Used only in failure messages, to tell which table entry failed.
    const char *name;
    // Called as (dest, src, len), with len counted in pixels, not bytes.
    PixelConvertFunc func;
    // Bytes per pixel. Where the two are equal the tests also run the converter with source and
    // destination in the same buffer.
    int in_size, out_size;
    // Expects no bits set above in_size * 8. The models take the top field with a bare shift such
    // as p >> 11, so stray high bits would end up in the expected value.
    uint32_t (*model)(uint32_t p);
};

// The table-driven tests loop over this array, so a new row is enough to have a converter covered
// by them. In the names of packed 16-bit formats the first letter is the lowest field: rgba5551
// has red in bits 0 to 4 and alpha in bit 15, while abgr1555 has alpha in bit 0. The lambdas
// capture nothing, which is what lets them convert to the plain model pointer.
const Converter CONVERTERS[] = {
    {"bgra8888_rgba8888", pixel_convert_bgra8888_rgba8888, 4, 4,
     [](uint32_t p) { return rgba((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24); }},
    {"rgb565_bgr565", pixel_convert_rgb565_bgr565, 2, 2,
     [](uint32_t p) { return (p >> 11) | ((p >> 5) & 63) << 5 | (p & 31) << 11; }},
    {"rgba5551_abgr1555", pixel_convert_rgba5551_abgr1555, 2, 2,
     [](uint32_t p) {
         const uint32_t r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31, a = p >> 15;
         // The field order is reversed and alpha moves from bit 15 to bit 0: 0x8001 (red 1, alpha
         // 1) becomes 1 | 1 << 11 = 0x0801.
         return a | b << 1 | g << 6 | r << 11;
     }},
    {"bgra5551_abgr1555", pixel_convert_bgra5551_abgr1555, 2, 2,
     [](uint32_t p) {
         // Same output packing as the entry above, but blue is now the low field: 0x8001 is blue
         // 1, alpha 1 and becomes 1 | 1 << 1 = 0x0003.
         const uint32_t b = p & 31, g = (p >> 5) & 31, r = (p >> 10) & 31, a = p >> 15;
         return a | b << 1 | g << 6 | r << 11;
     }},
    {"rgba5551_bgra5551", pixel_convert_rgba5551_bgra5551, 2, 2,
     [](uint32_t p) {
         const uint32_t r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31, a = p >> 15;
         // Only the outer colour fields trade places; green and alpha stay where they were. 0x001F
         // becomes 0x7C00.
         return b | g << 5 | r << 10 | a << 15;
     }},
    {"rgba4444_abgr4444", pixel_convert_rgba4444_abgr4444, 2, 2,
     [](uint32_t p) {
         const uint32_t r = p & 15, g = (p >> 4) & 15, b = (p >> 8) & 15, a = p >> 12;
         return a | b << 4 | g << 8 | r << 12;
     }},
    {"bgra4444_abgr4444", pixel_convert_bgra4444_abgr4444, 2, 2,
     [](uint32_t p) {
         const uint32_t b = p & 15, g = (p >> 4) & 15, r = (p >> 8) & 15, a = p >> 12;
         // With blue in the low nibble this is a rotation rather than a reversal: 0x1234 becomes
         // 0x2341.
         return a | b << 4 | g << 8 | r << 12;
     }},
    {"rgba4444_bgra4444", pixel_convert_rgba4444_bgra4444, 2, 2,
     [](uint32_t p) {
         const uint32_t r = p & 15, g = (p >> 4) & 15, b = (p >> 8) & 15, a = p >> 12;
         // Swaps nibbles 0 and 2 and leaves the others: 0x1234 becomes 0x1432.
         return b | g << 4 | r << 8 | a << 12;
     }},
    {"rgb565_rgba8888", pixel_convert_rgb565_rgba8888, 2, 4,
     [](uint32_t p) { return rgba(w5(p & 31), w6((p >> 5) & 63), w5(p >> 11), 255); }},
    {"bgr565_rgba8888", pixel_convert_bgr565_rgba8888, 2, 4,
     [](uint32_t p) { return rgba(w5(p >> 11), w6((p >> 5) & 63), w5(p & 31), 255); }},
    {"rgba5551_rgba8888", pixel_convert_rgba5551_rgba8888, 2, 4,
     [](uint32_t p) {
         // The single alpha bit has no value in between, so it maps to 0 or 255 directly.
         return rgba(w5(p & 31), w5((p >> 5) & 31), w5((p >> 10) & 31), (p >> 15) ? 255 : 0);
     }},
    {"bgra5551_rgba8888", pixel_convert_bgra5551_rgba8888, 2, 4,
     [](uint32_t p) {
         return rgba(w5((p >> 10) & 31), w5((p >> 5) & 31), w5(p & 31), (p >> 15) ? 255 : 0);
     }},
    {"rgba4444_rgba8888", pixel_convert_rgba4444_rgba8888, 2, 4,
     [](uint32_t p) { return rgba(w4(p & 15), w4((p >> 4) & 15), w4((p >> 8) & 15), w4(p >> 12)); }},
    {"bgra4444_rgba8888", pixel_convert_bgra4444_rgba8888, 2, 4,
     [](uint32_t p) { return rgba(w4((p >> 8) & 15), w4((p >> 4) & 15), w4(p & 15), w4(p >> 12)); }},
    {"l8_rgba8888", pixel_convert_l8_rgba8888, 1, 4, [](uint32_t p) { return rgba(p, p, p, 255); }},
    {"a8_rgba8888", pixel_convert_a8_rgba8888, 1, 4, [](uint32_t p) { return rgba(255, 255, 255, p); }},
};

// Copies bytes instead of reading through a wider pointer, so p needs no alignment. size must not
// exceed 4.
uint32_t get_pixel(const uint8_t *p, int size)
{
    // Only size bytes are overwritten below. The rest must be zero, or 1- and 2-byte pixels would
    // not compare equal to the model's word.
    uint32_t v = 0;
    std::memcpy(&v, p, size);  // the host is little-endian, as the formats are
    return v;
}

// Stores the low size bytes of v and drops the others, again relying on little-endian order.
void put_pixel(uint8_t *p, int size, uint32_t v)
{
    std::memcpy(p, &v, size);
}

// Every input value for 8- and 16-bit sources, random words for 32-bit ones.
std::vector<uint32_t> input_values(int in_size)
{
    std::vector<uint32_t> values;
    if (in_size == 4) {
        // The fixed seed gives the same words on each run, so a reported failure can be repeated.
        std::mt19937 rng(1234);
        for (int i = 0; i < 70000; i++) {
            values.push_back(rng());
        }
    } else {
        // Gives 256 values for one byte and 65536 for two. Four bytes must not get here: the shift
        // would be by 32, the full width of the type.
        for (uint32_t v = 0; v < (1u << (8 * in_size)); v++) {
            values.push_back(v);
        }
    }
    return values;
}

constexpr uint8_t GUARD = 0xA5;

// Converts values[0 .. len) placed `offset` bytes into fresh buffers and
// checks every output pixel against the model and the guard bytes around it.
void check_run(const Converter &c, const std::vector<uint32_t> &values, size_t len, size_t offset,
               bool in_place)
{
    const size_t guard = 32;
    // The source is filled with the guard byte too, because in an in-place run its tail serves as
    // the guard area after the output.
    std::vector<uint8_t> src(offset + len * c.in_size + guard, GUARD);
    // values must hold at least len entries.
    for (size_t i = 0; i < len; i++) {
        put_pixel(&src[offset + i * c.in_size], c.in_size, values[i]);
    }
    std::vector<uint8_t> dest_buf;
    uint8_t *dest;
    // In-place runs need equal pixel sizes, which the callers check: the buffer was sized from
    // in_size, and wider output would not fit.
    if (in_place) {
        dest = &src[offset];
    } else {
        dest_buf.assign(offset + len * c.out_size + guard, GUARD);
        dest = &dest_buf[offset];
    }
    c.func(dest, &src[offset], len);

    for (size_t i = 0; i < len; i++) {
        const uint32_t got = get_pixel(dest + i * c.out_size, c.out_size);
        // The expected value comes from values and not from src, which an in-place conversion has
        // already overwritten.
        const uint32_t expect = c.model(values[i]);
        if (got != expect) {
            ADD_FAILURE() << c.name << (in_place ? " in place" : "") << ": pixel " << i << " of " << len
                          << " input 0x" << std::hex << values[i] << " gave 0x" << got << ", expected 0x"
                          << expect;
            // One report per run is enough; a broken converter would otherwise print tens of
            // thousands of lines.
            return;
        }
    }
    const uint8_t *end = dest + len * c.out_size;
    for (size_t i = 0; i < guard; i++) {
        // ASSERT_EQ returns from check_run only, so the calling test carries on with its next run.
        ASSERT_EQ(end[i], GUARD) << c.name << ": wrote past pixel " << len;
    }
    // dest_buf is empty for in-place runs, so it may be indexed only here.
    if (!in_place) {
        for (size_t i = 0; i < offset; i++) {
            ASSERT_EQ(dest_buf[i], GUARD) << c.name << ": wrote before the first pixel";
        }
    }
}

TEST(PixelConvert, EveryInputMatchesTheFieldLayouts)
{
    for (const Converter &c : CONVERTERS) {
        const std::vector<uint32_t> values = input_values(c.in_size);
        check_run(c, values, values.size(), 0, false);
        if (c.in_size == c.out_size) {
            check_run(c, values, values.size(), 0, true);
        }
    }
}

TEST(PixelConvert, ShortRunsAndOddPlacementConvertExactlyLenPixels)
{
    std::mt19937 rng(99);
    std::vector<uint32_t> values(64);
    for (const Converter &c : CONVERTERS) {
        for (uint32_t &v : values) {
            // Cuts the word down to the input size, as the models require. For 4-byte input the
            // shift by 32 is not evaluated.
            v = rng() & (c.in_size == 4 ? 0xFFFFFFFFu : (1u << (8 * c.in_size)) - 1);
        }
        // Going through every length up to 40 exercises the leftover pixels of a converter that
        // works in batches, should it do so, and includes the empty run.
        for (size_t len = 0; len <= 40; len++) {
            // Multiples of 4 keep each pixel aligned to its own size relative to the buffer start,
            // while 4 and 12 move the run off 8-byte steps.
            for (size_t offset : {size_t(0), size_t(4), size_t(12)}) {
                check_run(c, values, len, offset, false);
                if (c.in_size == c.out_size) {
                    check_run(c, values, len, offset, true);
                }
            }
        }
    }
}

TEST(PixelConvert, LengthZeroWritesNothing)
{
    for (const Converter &c : CONVERTERS) {
        const uint8_t src[4] = {1, 2, 3, 4};
        uint8_t dest[8];
        std::memset(dest, GUARD, sizeof(dest));
        c.func(dest, src, 0);
        for (uint8_t b : dest) {
            EXPECT_EQ(b, GUARD) << c.name;
        }
    }
}

// Converters write straight into this struct, so the member order must match the output bytes: red
// first, alpha last. Four uint8_t members leave no padding.
struct Widened {
    uint8_t r, g, b, a;
    bool operator==(const Widened &) const = default;
};

// Only for converters from 2-byte to 4-byte pixels; any other size would read or write past p or
// out.
Widened widen(PixelConvertFunc f, uint16_t p)
{
    Widened out;
    f(&out, &p, 1);
    return out;
}

// Has to live in the same namespace as Widened, or googletest would not find it by
// argument-dependent lookup and would print raw bytes.
std::ostream &operator<<(std::ostream &os, const Widened &w)
{
    // uint8_t streams as a character, hence the int conversions.
    return os << "(" << int(w.r) << ", " << int(w.g) << ", " << int(w.b) << ", " << int(w.a) << ")";
}

TEST(PixelConvert, HandWorkedValues)
{
    EXPECT_EQ(widen(pixel_convert_rgb565_rgba8888, 0xF800), (Widened{0, 0, 255, 255}));
    EXPECT_EQ(widen(pixel_convert_rgb565_rgba8888, 0x001F), (Widened{255, 0, 0, 255}));
    EXPECT_EQ(widen(pixel_convert_bgr565_rgba8888, 0x001F), (Widened{0, 0, 255, 255}));
    // Green 32 of 63: 0b100000 widens to 0b10000010.
    EXPECT_EQ(widen(pixel_convert_rgb565_rgba8888, 0x0400), (Widened{0, 130, 0, 255}));
    EXPECT_EQ(widen(pixel_convert_rgba5551_rgba8888, 0x8000), (Widened{0, 0, 0, 255}));
    EXPECT_EQ(widen(pixel_convert_rgba5551_rgba8888, 0x7FFF), (Widened{255, 255, 255, 0}));
    // Red 16 of 31: 0b10000 widens to 0b10000100.
    EXPECT_EQ(widen(pixel_convert_bgra5551_rgba8888, 0x4000), (Widened{132, 0, 0, 0}));
    // The low nibble 4 is red and widens to 0x44; the top nibble 1 is alpha and widens to 0x11.
    EXPECT_EQ(widen(pixel_convert_rgba4444_rgba8888, 0x1234), (Widened{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(widen(pixel_convert_bgra4444_rgba8888, 0x1234), (Widened{0x22, 0x33, 0x44, 0x11}));

    uint16_t p = 0x8001;
    pixel_convert_rgba5551_abgr1555(&p, &p, 1);
    EXPECT_EQ(p, 0x0801);
    p = 0x1234;
    pixel_convert_rgb565_bgr565(&p, &p, 1);
    // 0x1234 splits into 2, 17 and 20 from the top down; with the outer two swapped it is 2 | 17
    // << 5 | 20 << 11 = 0xA222.
    EXPECT_EQ(p, 0xA222);
    p = 0x1234;
    pixel_convert_rgba4444_abgr4444(&p, &p, 1);
    EXPECT_EQ(p, 0x4321);
    p = 0x1234;
    pixel_convert_rgba4444_bgra4444(&p, &p, 1);
    EXPECT_EQ(p, 0x1432);

    const uint8_t l[2] = {0, 200};
    uint8_t out[8];
    pixel_convert_l8_rgba8888(out, l, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));
    pixel_convert_a8_rgba8888(out, l, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 200}));
}

TEST(PixelConvert, SwappingRedAndBlueInPlace)
{
    uint8_t pixels[5 * 4];
    for (int i = 0; i < 5; i++) {
        // Each channel has its own range of tens and each pixel its own last digit, so a swapped
        // channel and a shifted pixel both show up.
        pixels[i * 4 + 0] = uint8_t(10 + i);  // blue
        pixels[i * 4 + 1] = uint8_t(20 + i);
        pixels[i * 4 + 2] = uint8_t(30 + i);  // red
        pixels[i * 4 + 3] = uint8_t(40 + i);
    }
    pixel_convert_bgra8888_rgba8888(pixels, pixels, 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(pixels[i * 4 + 0], 30 + i);
        EXPECT_EQ(pixels[i * 4 + 1], 20 + i);
        EXPECT_EQ(pixels[i * 4 + 2], 10 + i);
        EXPECT_EQ(pixels[i * 4 + 3], 40 + i);
    }
}

}  // namespace

}  // namespace pixformat_test
