// labels: unit
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <cstring>
#include <vector>

namespace memory_test {

namespace {

// Checks mem_fill32 and mem_transpose32 against plainly computed results. Buffers are filled with
// a known pattern first, so the tests can confirm both the words that should change and the
// surroundings that should not. Parameterized cases vary sizes, offsets and row padding, and
// separate tests cover null pointers and unaligned words. Words at odd addresses are read with
// memcpy, because dereferencing a misaligned pointer is undefined.
uint32_t word_at(const std::vector<unsigned char> &buf, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, buf.data() + offset, 4);
    return w;
}

struct FillCase {
    size_t offset;  // from a 16-aligned start, to try unaligned targets
    size_t size;
};

// GoogleTest finds this by argument type and uses it to describe a failing case; otherwise it
// would print the raw bytes.
void PrintTo(const FillCase &c, std::ostream *os)
{
    *os << "offset " << c.offset << " size " << c.size;
}

class MemFill32Test : public testing::TestWithParam<FillCase> {};

TEST_P(MemFill32Test, FillsWholeWordsOnly)
{
    const FillCase c = GetParam();
    const uint32_t val = 0xA1B2C3D4u;
    void *block = mem_alloc(int64_t(c.offset + c.size + 32), 16, 0);
    ASSERT_NE(block, nullptr);
    auto *base = static_cast<unsigned char *>(block);
    // 0xEE equals none of the four bytes of the fill value, so a stray write of even one byte
    // shows. The 32 extra bytes are the guard after the target.
    std::memset(base, 0xEE, c.offset + c.size + 32);

    mem_fill32(base + c.offset, val, c.size);

    std::vector<unsigned char> buf(base, base + c.offset + c.size + 32);
    // The size is in bytes and rounds down to whole words: 1022 fills 1020, 257 fills 256 and 3
    // fills nothing.
    const size_t filled = c.size / 4 * 4;
    for (size_t i = 0; i < filled; i += 4) {
        ASSERT_EQ(word_at(buf, c.offset + i), val) << "word at " << i;
    }
    for (size_t i = 0; i < c.offset; i++) {
        ASSERT_EQ(buf[i], 0xEE) << "before, byte " << i;
    }
    // Covers the up to three leftover bytes of the size as well as the guard behind them.
    for (size_t i = c.offset + filled; i < buf.size(); i++) {
        ASSERT_EQ(buf[i], 0xEE) << "after, byte " << i;
    }
    mem_free(block);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemFill32Test,
                         testing::Values(FillCase{0, 0}, FillCase{0, 3}, FillCase{0, 4},
                                         FillCase{0, 7}, FillCase{0, 64}, FillCase{0, 66},
                                         FillCase{0, 1000}, FillCase{0, 1022},
                                         FillCase{4, 1000}, FillCase{1, 257},
                                         FillCase{3, 64}, FillCase{8, 12}));

TEST(MemFill32, NullDoesNothing)
{
    mem_fill32(nullptr, 1, 1000);
}

struct TransposeCase {
    unsigned width, height;
    int src_pad, dest_pad;  // extra words at the end of each row
};

void PrintTo(const TransposeCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height << " pad " << c.src_pad << "/" << c.dest_pad;
}

class MemTranspose32Test : public testing::TestWithParam<TransposeCase> {};

TEST_P(MemTranspose32Test, MatchesThePlainTranspose)
{
    const TransposeCase c = GetParam();
    // Strides count words, not bytes. For 17 x 33 with padding 3 and 5, source rows are 20 words
    // apart and destination rows 38.
    const int src_stride = int(c.width) + c.src_pad;
    const int dest_stride = int(c.height) + c.dest_pad;
    std::vector<uint32_t> src(size_t(src_stride) * c.height);
    for (unsigned y = 0; y < c.height; y++) {
        for (unsigned x = 0; x < c.width; x++) {
            // Each word records its own row and column, so a misplaced one tells where it came
            // from.
            src[y * src_stride + x] = (y << 16) | x;
        }
    }
    // As a source word this would mean row 0xDEAD, far beyond any height used, so it cannot be
    // mistaken for copied data.
    const uint32_t untouched = 0xDEADBEEFu;
    // The extra word catches a write past the end, and keeps the vector non-empty for the case of
    // width 0, where back() is still read.
    std::vector<uint32_t> dest(size_t(dest_stride) * c.width + 1, untouched);

    mem_transpose32(dest.data(), src.data(), c.width, c.height, src_stride, dest_stride);

    for (unsigned x = 0; x < c.width; x++) {
        // Runs over the whole stride rather than the height, so that row padding is checked too.
        for (int y = 0; y < dest_stride; y++) {
            const uint32_t got = dest[x * dest_stride + y];
            if (unsigned(y) < c.height) {
                ASSERT_EQ(got, (uint32_t(y) << 16) | x) << "x " << x << " y " << y;
            } else {
                ASSERT_EQ(got, untouched) << "padding written at x " << x << " y " << y;
            }
        }
    }
    EXPECT_EQ(dest.back(), untouched);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemTranspose32Test,
                         testing::Values(TransposeCase{1, 1, 0, 0}, TransposeCase{16, 16, 0, 0},
                                         TransposeCase{32, 48, 0, 0},
                                         TransposeCase{17, 33, 3, 5},
                                         TransposeCase{40, 5, 0, 2}, TransposeCase{5, 40, 1, 0},
                                         TransposeCase{15, 15, 0, 0},
                                         TransposeCase{100, 1, 0, 0}, TransposeCase{0, 7, 0, 0}));

TEST(MemTranspose32, UnalignedBuffers)
{
    // Words need not sit on 4-byte boundaries.
    std::vector<unsigned char> src(1 + 3 * 2 * 4), dest(2 + 2 * 3 * 4);
    for (uint32_t i = 0; i < 6; i++) {
        std::memcpy(src.data() + 1 + i * 4, &i, 4);
    }
    // Rows 0 1 2 and 3 4 5 become 0 3, 1 4 and 2 5. The source starts 1 byte into its buffer and
    // the destination 2 bytes.
    mem_transpose32(dest.data() + 2, src.data() + 1, 3, 2, 3, 2);
    const uint32_t expect[6] = {0, 3, 1, 4, 2, 5};
    for (int i = 0; i < 6; i++) {
        uint32_t w;
        std::memcpy(&w, dest.data() + 2 + i * 4, 4);
        EXPECT_EQ(w, expect[i]) << i;
    }
}

TEST(MemTranspose32, NullPointersDoNothing)
{
    uint32_t buf[4] = {1, 2, 3, 4};
    mem_transpose32(nullptr, buf, 2, 2, 2, 2);
    mem_transpose32(buf, nullptr, 2, 2, 2, 2);
    // A 2 x 2 transpose would have put 3 here.
    EXPECT_EQ(buf[1], 2u);
}

}  // namespace

}  // namespace memory_test
