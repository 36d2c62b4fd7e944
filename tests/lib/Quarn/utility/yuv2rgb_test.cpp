// labels: unit
#include <quarn/yuv2rgb.h>

#include "utility/yuv2rgb-internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace yuv2rgb_test {

namespace {

// Channels are int so that they print as numbers rather than characters and can be subtracted
// without wrapping.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba &) const = default;
};

// GoogleTest finds this operator through argument-dependent lookup and uses it to print the
// channels when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

int clamp255(int x)
{
    return x < 0 ? 0 : x > 255 ? 255 : x;
}

// BT.601 in 13-bit fixed point, rounded, as the plain converters compute it.
Rgba plain_pixel(int y, int u, int v)
{
    // The coefficients are scaled by 8192, so 9539 stands for about 1.164. Adding 4096, half of
    // that scale, before the shift by 13 rounds to nearest. For y = 126 with neutral chroma, 110 *
    // 9539 + 4096 = 1053386, and the shift gives 128.
    const int l = (y - 16) * 9539, d = u - 128, e = v - 128;
    return {clamp255((l + 13075 * e + 4096) >> 13), clamp255((l - 3209 * d - 6660 * e + 4096) >> 13),
            clamp255((l + 16525 * d + 4096) >> 13), 255};
}

// High half of a signed 16 x 16-bit product.
int mulhi(int a, int b)
{
    // The shift rounds towards minus infinity, also for negative products. Dropping the low half
    // of each product separately is why the SIMD formula can differ slightly from the plain one.
    return (a * b) >> 16;
}

// The 16-bit form of the SIMD converters, from chroma already given as
// (U - 128) << 7 and (V - 128) << 7.
Rgba simd_pixel(int y, int du, int dv)
{
    // Seven bits of scaling up, 13 in the coefficient and 16 dropped leave four fractional bits,
    // so 8 is one half and the final shift is 4. For y = 126, mulhi(14080, 9539) is 2049, plus 8
    // is 2057, and 2057 >> 4 is 128.
    const int c = mulhi((y - 16) << 7, 9539) + 8;
    return {clamp255((c + mulhi(dv, 13075)) >> 4),
            clamp255((c + mulhi(du, -3209) + mulhi(dv, -6660)) >> 4),
            clamp255((c + mulhi(du, 16525)) >> 4), 255};
}

// Expected rows.  `smooth` selects the interpolating forms with u2/v2 as the
// neighbouring chroma row.
std::vector<Rgba> plain_row(const uint8_t *y, const uint8_t *u, const uint8_t *v, const uint8_t *u2,
                            const uint8_t *v2, int width, bool smooth)
{
    std::vector<Rgba> out;
    // Works in pairs of pixels that share one chroma sample, so an odd last column gets no entry:
    // width 7 gives six pixels and width 1 gives none.
    const int pairs = width / 2;
    for (int p = 0; p < pairs; p++) {
        // The last pair has no right-hand neighbour and uses its own sample instead.
        const int n = p + 1 < pairs ? p + 1 : p;
        int u0 = u[p], v0 = v[p], u1 = u[p], v1 = v[p];
        // u2 and v2 are read only in this branch, so callers may pass null for them when smooth is
        // false.
        if (smooth) {
            // The left pixel weighs its own chroma row 3 to 1 against the neighbouring row,
            // rounded to nearest: 100 and 104 give (300 + 104 + 2) >> 2 = 101.
            u0 = (3 * u[p] + u2[p] + 2) >> 2;
            v0 = (3 * v[p] + v2[p] + 2) >> 2;
            // The right pixel lies between two chroma columns, so it averages the vertical blends
            // of both. The weights add up to 8. With 100 and 120 in both rows the result is (660 +
            // 220 + 4) >> 3 = 110.
            u1 = (3 * (u[p] + u[n]) + u2[p] + u2[n] + 4) >> 3;
            v1 = (3 * (v[p] + v[n]) + v2[p] + v2[n] + 4) >> 3;
        }
        out.push_back(plain_pixel(y[2 * p], u0, v0));
        out.push_back(plain_pixel(y[2 * p + 1], u1, v1));
    }
    return out;
}

std::vector<Rgba> simd_row(const uint8_t *y, const uint8_t *u, const uint8_t *v, const uint8_t *u2,
                           const uint8_t *v2, int width, bool smooth)
{
    std::vector<Rgba> out;
    const int pairs = width / 2;
    for (int p = 0; p < pairs; p++) {
        const int n = p + 1 < pairs ? p + 1 : p;
        int du0 = (u[p] - 128) << 7, dv0 = (v[p] - 128) << 7, du1 = du0, dv1 = dv0;
        if (smooth) {
            // The weights add up to 4, so 512 removes the bias of 128 and the shift by 5 completes
            // the scale of 128. The quarter steps survive: 100 and 101 give (401 - 512) << 5 =
            // -3552, which is -27.75 * 128, where the plain form rounds to -28.
            du0 = (3 * u[p] + u2[p] - 512) << 5;
            dv0 = (3 * v[p] + v2[p] - 512) << 5;
            // Here the weights add up to 8, hence a bias of 1024 and a shift of only 4 to reach
            // the same scale.
            du1 = (3 * (u[p] + u[n]) + u2[p] + u2[n] - 1024) << 4;
            dv1 = (3 * (v[p] + v[n]) + v2[p] + v2[n] - 1024) << 4;
        }
        out.push_back(simd_pixel(y[2 * p], du0, dv0));
        out.push_back(simd_pixel(y[2 * p + 1], du1, dv1));
    }
    return out;
}

// A byte buffer whose data starts `misalign` bytes after a 16-byte boundary.
class Buffer {
public:
    // The 16 spare bytes leave room to move the start up to a boundary, which takes at most 15,
    // and misalign bytes more are reserved for the deliberate offset.
    explicit Buffer(size_t size, size_t misalign = 0, uint8_t fill = 0)
        : storage_(size + 16 + misalign, fill)
    {
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
        // The outer % 16 turns a distance of 16 into 0 when the storage is already aligned. A base
        // 4 bytes past a boundary moves forward by 12, then by misalign.
        data_ = storage_.data() + ((16 - base % 16) % 16) + misalign;
    }
    uint8_t *data() { return data_; }
    uint8_t &operator[](size_t i) { return data_[i]; }

private:
    std::vector<uint8_t> storage_;
    // Points into storage_, which is sized once in the constructor and not resized afterwards, as
    // that could move the bytes.
    uint8_t *data_;
};

Rgba read_pixel(const uint8_t *p)
{
    return {p[0], p[1], p[2], p[3]};
}

// Keeps the low byte of each draw. The tests seed the generator with fixed numbers, so a failure
// can be reproduced.
void fill_random(uint8_t *p, size_t n, std::mt19937 &rng)
{
    for (size_t i = 0; i < n; i++) {
        p[i] = static_cast<uint8_t>(rng());
    }
}

// A YUV 4:2:0 picture with its planes in separate buffers.
struct Picture {
    int width, height;
    int strides[3];
    Buffer planes[3];
    // Must stay declared after planes: members are initialised in declaration order, and this one
    // reads the planes' data pointers.
    const uint8_t *ptrs[3];

    // Chroma has (h + 1) / 2 rows, so a height of 5 needs 3. The chroma planes start 3 and 5 bytes
    // past a 16-byte boundary in every picture, including those for which the SIMD result is
    // expected; only luma alignment can be chosen.
    Picture(int w, int h, int y_stride, int c_stride, size_t y_misalign = 0)
        : width(w), height(h), strides{y_stride, c_stride, c_stride},
          planes{Buffer(size_t(y_stride) * h, y_misalign), Buffer(size_t(c_stride) * ((h + 1) / 2), 3),
                 Buffer(size_t(c_stride) * ((h + 1) / 2), 5)},
          ptrs{planes[0].data(), planes[1].data(), planes[2].data()}
    {
    }

    // Covers the whole stride, so the padding right of the picture holds random bytes too.
    void randomise(std::mt19937 &rng)
    {
        fill_random(planes[0].data(), size_t(strides[0]) * height, rng);
        fill_random(planes[1].data(), size_t(strides[1]) * ((height + 1) / 2), rng);
        fill_random(planes[2].data(), size_t(strides[2]) * ((height + 1) / 2), rng);
    }

    void fill(uint8_t y, uint8_t u, uint8_t v)
    {
        std::memset(planes[0].data(), y, size_t(strides[0]) * height);
        std::memset(planes[1].data(), u, size_t(strides[1]) * ((height + 1) / 2));
        std::memset(planes[2].data(), v, size_t(strides[2]) * ((height + 1) / 2));
    }

    // Widens the row number before multiplying, so the offset is computed in ptrdiff_t.
    const uint8_t *row(int plane, int r) { return ptrs[plane] + ptrdiff_t(r) * strides[plane]; }
};

struct KnownColour {
    int y, u, v;
    Rgba expect;
};

// These colours must come out the same from both formulas. For red in 81/90/240 the plain one
// gives (620035 + 1464400 + 4096) >> 13 = 254, and the SIMD one (1219 + 2860) >> 4 = 254.
const KnownColour KNOWN[] = {
    {16, 128, 128, {0, 0, 0, 255}},
    {126, 128, 128, {128, 128, 128, 255}},
    {235, 128, 128, {255, 255, 255, 255}},  // 255.51 rounds down
    {81, 90, 240, {254, 0, 0, 255}},        // green and blue clamped from below
    {0, 128, 128, {0, 0, 0, 255}},
    {255, 128, 128, {255, 255, 255, 255}},
};

TEST(Yuv2Rgb, KnownColoursOnEveryPath)
{
    for (const KnownColour &k : KNOWN) {
        Picture pic(16, 2, 16, 8);
        pic.fill(uint8_t(k.y), uint8_t(k.u), uint8_t(k.v));
        for (bool smooth : {false, true}) {
            Buffer out(16 * 2 * 4);
            // Aligned and 16 wide: the SIMD converters; 14 wide: the plain ones.
            for (int width : {16, 14}) {
                // Refilled for each width, so that pixels left by the 16-wide run cannot satisfy
                // the 14-wide one.
                std::memset(out.data(), 0x5A, 16 * 2 * 4);
                // The destination stride counts pixels, not bytes, which is why the index below
                // multiplies by 4 only at the end.
                yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, width, 2, smooth);
                for (int i = 0; i < width * 2; i++) {
                    const int x = i % width, row = i / width;
                    ASSERT_EQ(read_pixel(&out[(row * 16 + x) * 4]), k.expect)
                        << "YUV " << k.y << "/" << k.u << "/" << k.v << " width " << width
                        << (smooth ? " smooth" : "") << " pixel " << x << ", " << row;
                }
            }
        }
    }
}

TEST(Yuv2Rgb, PlainRowsFollowTheFixedPointFormula)
{
    std::mt19937 rng(7);
    // Widths 0 and 1 hold no complete pair, and the odd ones must stop one pixel short. The
    // largest, 100, needs 50 chroma samples and fits the arrays below.
    for (int width : {0, 1, 2, 3, 4, 7, 16, 33, 100}) {
        for (int round = 0; round < 20; round++) {
            uint8_t y[128], u[64], v[64], u2[64], v2[64];
            for (uint8_t *p : {y, u, v, u2, v2}) {
                fill_random(p, p == y ? 128 : 64, rng);
            }
            for (bool smooth : {false, true}) {
                // Eight bytes beyond the row serve as a guard area with a known fill.
                std::vector<uint8_t> out(width * 4 + 8, 0x5A);
                if (smooth) {
                    convert_smooth_c(y, u, v, u2, v2, out.data(), width);
                } else {
                    convert_c(y, u, v, out.data(), width);
                }
                const std::vector<Rgba> expect = plain_row(y, u, v, u2, v2, width, smooth);
                for (int x = 0; x < int(expect.size()); x++) {
                    ASSERT_EQ(read_pixel(&out[x * 4]), expect[x])
                        << "width " << width << (smooth ? " smooth" : "") << " pixel " << x;
                }
                // Starts after the last complete pair, so it covers an odd column as well as the
                // guard. For width 7, bytes 24 to 35 must keep the fill.
                for (size_t i = expect.size() * 4; i < out.size(); i++) {
                    ASSERT_EQ(out[i], 0x5A) << "width " << width << " wrote past the last pair";
                }
            }
        }
    }
}

#if defined(QUARN_YUV2RGB_SSE2)

TEST(Yuv2Rgb, Sse2RowsFollowTheirFormula)
{
    std::mt19937 rng(8);
    // The SSE2 converters are called directly here, with multiples of 16 only. These widths are
    // even, so simd_row returns a pixel for every x.
    for (int width : {16, 32, 48, 1280}) {
        for (int round = 0; round < 10; round++) {
            // Luma and output start on 16-byte boundaries, matching what yuv2rgb requires before
            // it takes the SIMD path. Chroma sits in ordinary vectors.
            Buffer y(width);
            std::vector<uint8_t> u(width / 2), v(width / 2), u2(width / 2), v2(width / 2);
            fill_random(y.data(), width, rng);
            for (std::vector<uint8_t> *p : {&u, &v, &u2, &v2}) {
                fill_random(p->data(), p->size(), rng);
            }
            for (bool smooth : {false, true}) {
                Buffer out(width * 4, 0, 0x5A);
                if (smooth) {
                    convert_smooth_sse2(y.data(), u.data(), v.data(), u2.data(), v2.data(), out.data(), width);
                } else {
                    convert_sse2(y.data(), u.data(), v.data(), out.data(), width);
                }
                const std::vector<Rgba> expect =
                    simd_row(y.data(), u.data(), v.data(), u2.data(), v2.data(), width, smooth);
                for (int x = 0; x < width; x++) {
                    ASSERT_EQ(read_pixel(&out[x * 4]), expect[x])
                        << "width " << width << (smooth ? " smooth" : "") << " pixel " << x;
                }
            }
        }
    }
}

TEST(Yuv2Rgb, Sse2AgreesWithPlainOnRandomPictures)
{
    std::mt19937 rng(9);
    const int width = 64, height = 10;
    for (int round = 0; round < 20; round++) {
        Picture pic(width, height, width, width / 2);
        pic.randomise(rng);
        for (bool smooth : {false, true}) {
            Buffer simd_out(width * height * 4), plain_out(width * height * 4);
            yuv2rgb(pic.ptrs, pic.strides, simd_out.data(), width, width, height, smooth);
            // One pixel of slack in dest_stride turns the SIMD path off.
            Buffer padded((width + 1) * height * 4);
            yuv2rgb(pic.ptrs, pic.strides, padded.data(), width + 1, width, height, smooth);
            // Unrounded smoothed chroma times blue's coefficient above 2 can
            // move blue by two; every other difference is rounding.
            const int slack_b = smooth ? 2 : 1;
            // The two outputs are compared within a tolerance because the SIMD formula truncates
            // each product on its own. A half step of smoothed chroma alone moves blue by 0.5 *
            // 16525 / 8192, or about 1.01.
            for (int row = 0; row < height; row++) {
                for (int x = 0; x < width; x++) {
                    const Rgba s = read_pixel(&simd_out[(row * width + x) * 4]);
                    // Rows in this buffer are width + 1 pixels apart, unlike those in simd_out.
                    const Rgba p = read_pixel(&padded[(row * (width + 1) + x) * 4]);
                    ASSERT_LE(std::abs(s.r - p.r), 1) << x << ", " << row;
                    ASSERT_LE(std::abs(s.g - p.g), 1) << x << ", " << row;
                    ASSERT_LE(std::abs(s.b - p.b), slack_b) << x << ", " << row;
                    ASSERT_EQ(s.a, 255);
                    ASSERT_EQ(p.a, 255);
                }
            }
        }
    }
}

// A colour on which the two paths differ, to tell which one ran.
KnownColour colour_telling_paths_apart()
{
    // Tries a coarse grid of colours and returns the first one for which the formulas disagree in
    // at least one channel, with the plain result as the expected value.
    for (int y = 16; y < 236; y++) {
        for (int u = 0; u < 256; u += 3) {
            for (int v = 0; v < 256; v += 5) {
                const Rgba plain = plain_pixel(y, u, v);
                if (!(plain == simd_pixel(y, (u - 128) << 7, (v - 128) << 7))) {
                    return {y, u, v, plain};
                }
            }
        }
    }
    // ADD_FAILURE records the failure without returning, which the ASSERT macros cannot do in a
    // function that returns a value. The caller then goes on with an all-zero colour.
    ADD_FAILURE() << "no distinguishing colour";
    return {};
}

TEST(Yuv2Rgb, SimdPathOnlyForAlignedData)
{
    // The picture is filled with one colour, so each converted pixel must equal either plain or
    // simd, and its value shows which path wrote it.
    const KnownColour k = colour_telling_paths_apart();
    const Rgba plain = plain_pixel(k.y, k.u, k.v);
    const Rgba simd = simd_pixel(k.y, (k.u - 128) << 7, (k.v - 128) << 7);

    // Each row after the first two breaks one condition for the SIMD path. dest_stride is in
    // pixels: 36 makes 144 bytes, a multiple of 16, while 34 makes 136, which is not.
    struct Case {
        const char *name;
        int width, y_stride;
        size_t y_misalign, dest_misalign;
        int dest_stride;
        bool expect_simd;
    } cases[] = {
        {"all aligned", 32, 32, 0, 0, 32, true},
        {"wider strides", 32, 48, 0, 0, 36, true},
        {"luma pointer off", 32, 32, 4, 0, 32, false},
        {"luma stride off", 32, 40, 0, 0, 32, false},
        {"dest pointer off", 32, 32, 0, 4, 32, false},
        {"dest stride off", 32, 32, 0, 0, 34, false},
        {"width not a multiple of 16", 24, 32, 0, 0, 32, false},
    };
    for (const Case &c : cases) {
        Picture pic(c.width, 2, c.y_stride, 32, c.y_misalign);
        pic.fill(uint8_t(k.y), uint8_t(k.u), uint8_t(k.v));
        Buffer out(size_t(c.dest_stride) * 2 * 4, c.dest_misalign);
        yuv2rgb(pic.ptrs, pic.strides, out.data(), c.dest_stride, c.width, 2, 0);
        EXPECT_EQ(read_pixel(&out[0]), c.expect_simd ? simd : plain) << c.name;
        // Looks at the last pixel of the second row, so that together with the first pixel both
        // rows and both ends are covered.
        EXPECT_EQ(read_pixel(&out[(c.dest_stride + c.width - 1) * 4]), c.expect_simd ? simd : plain) << c.name;
    }
}

#endif  // QUARN_YUV2RGB_SSE2

TEST(Yuv2Rgb, OddWidthLeavesTheLastColumnUntouched)
{
    std::mt19937 rng(10);
    // Width 15 holds seven pairs, so columns 0 to 13 are written. Column 14 and the two padding
    // columns up to the stride of 17 must keep the fill.
    const int width = 15, height = 4, dest_stride = 17;
    Picture pic(width, height, 16, 8);
    pic.randomise(rng);
    Buffer out(dest_stride * height * 4, 0, 0x5A);
    yuv2rgb(pic.ptrs, pic.strides, out.data(), dest_stride, width, height, 0);
    for (int row = 0; row < height; row++) {
        const std::vector<Rgba> expect =
            plain_row(pic.row(0, row), pic.row(1, row / 2), pic.row(2, row / 2), nullptr, nullptr, width, false);
        for (int x = 0; x < 14; x++) {
            EXPECT_EQ(read_pixel(&out[(row * dest_stride + x) * 4]), expect[x]) << x << ", " << row;
        }
        for (int x = 14; x < dest_stride; x++) {
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(read_pixel(&out[(row * dest_stride + x) * 4]), (Rgba{0x5A, 0x5A, 0x5A, 0x5A}))
                << "column " << x << " of row " << row;
        }
    }
}

// Each row of a smoothed picture blends its own chroma row with the expected
// neighbour: the previous one for even rows, the next for odd rows, its own
// at the picture's first and last rows.
TEST(Yuv2Rgb, SmoothingBlendsTheNearerChromaRow)
{
    // neighbours lists, for each picture row, the chroma row blended with its own row / 2. At
    // height 6, row 3 blends chroma row 1 with 2, while row 5 would need a chroma row 3 that does
    // not exist and stays with 2. At height 5 the last row is even and blends chroma row 2 with 1.
    struct Case {
        int width, height;
        std::vector<int> neighbours;
    } cases[] = {
        {6, 6, {0, 1, 0, 2, 1, 2}},
        {6, 5, {0, 1, 0, 2, 1}},
        {6, 1, {0}},
        {6, 2, {0, 0}},
        {16, 6, {0, 1, 0, 2, 1, 2}},  // the SIMD path where available
        {16, 7, {0, 1, 0, 2, 1, 3, 2}},
    };
    std::mt19937 rng(11);
    for (const Case &c : cases) {
        Picture pic(c.width, c.height, 16, 8);
        pic.randomise(rng);
        // Chroma rows far apart, so a wrong neighbour shows.
        for (int j = 0; j < (c.height + 1) / 2; j++) {
            for (int i = 0; i < 8; i++) {
                // Steps of 50 mean that a wrong neighbour, at a weight of one quarter, shifts the
                // blend by about 12. With at most four chroma rows the values run up to 197 here
                // and down to 63 for V, so none wraps.
                pic.planes[1][j * 8 + i] = uint8_t(40 + 50 * j + i);
                pic.planes[2][j * 8 + i] = uint8_t(220 - 50 * j - i);
            }
        }
        Buffer out(16 * c.height * 4);
        yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, c.width, c.height, 1);
        for (int row = 0; row < c.height; row++) {
            const int n = c.neighbours[row];
            // Both row functions share one signature, so the choice reduces to a function pointer.
            // The stride of 16 pixels and the aligned buffers leave width as the deciding
            // condition.
            auto make = c.width % 16 == 0 ? simd_row : plain_row;
#if !defined(QUARN_YUV2RGB_SSE2)
            make = plain_row;
#endif
            const std::vector<Rgba> expect = make(pic.row(0, row), pic.row(1, row / 2), pic.row(2, row / 2),
                                                  pic.row(1, n), pic.row(2, n), c.width, true);
            for (int x = 0; x < c.width; x++) {
                ASSERT_EQ(read_pixel(&out[(row * 16 + x) * 4]), expect[x])
                    << c.width << "x" << c.height << " pixel " << x << ", " << row;
            }
        }
    }
}

TEST(Yuv2Rgb, MissingArgumentsOrNoRowsWriteNothing)
{
    Picture pic(16, 2, 16, 8);
    pic.fill(126, 128, 128);
    Buffer out(16 * 2 * 4, 0, 0x5A);
    const uint8_t *no_u[3] = {pic.ptrs[0], nullptr, pic.ptrs[2]};
    const uint8_t *no_y[3] = {nullptr, pic.ptrs[1], pic.ptrs[2]};
    const uint8_t *no_v[3] = {pic.ptrs[0], pic.ptrs[1], nullptr};

    // Each call breaks one requirement and is otherwise valid, so no other check can hide the one
    // being tested. The width of -16 is a multiple of 16 and would pass a test for that alone.
    yuv2rgb(nullptr, pic.strides, out.data(), 16, 16, 2, 0);
    yuv2rgb(no_y, pic.strides, out.data(), 16, 16, 2, 0);
    yuv2rgb(no_u, pic.strides, out.data(), 16, 16, 2, 0);
    yuv2rgb(no_v, pic.strides, out.data(), 16, 16, 2, 1);
    yuv2rgb(pic.ptrs, nullptr, out.data(), 16, 16, 2, 0);
    yuv2rgb(pic.ptrs, pic.strides, nullptr, 16, 16, 2, 0);
    yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, 16, 0, 0);
    yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, 16, -3, 1);
    yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, 0, 2, 0);
    yuv2rgb(pic.ptrs, pic.strides, out.data(), 16, -16, 2, 1);
    // Checked once after all the calls, so a failure shows that one of them wrote but not which.
    for (int i = 0; i < 16 * 2 * 4; i++) {
        ASSERT_EQ(out[i], 0x5A) << "byte " << i;
    }
}

}  // namespace

}  // namespace yuv2rgb_test
