// labels: unit
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <cstring>

namespace memory_test {

namespace {

// Checks the engine allocator's contract: alignment, refusal of bad sizes, clearing, resizing,
// string copies and pool queries. Blocks are filled with a pattern that depends only on the byte's
// offset, then checked after a resize to show that the contents survived a possible move.
// Alignment is given once, at allocation, and later resizes must keep it without being told. Each
// successful resize replaces the old pointer, while a failed one leaves it owned by the caller.
bool aligned_to(const void *ptr, uintptr_t align)
{
    return reinterpret_cast<uintptr_t>(ptr) % align == 0;
}

// Neighbouring bytes differ (3, 10, 17 and so on), so a copy shifted by a few bytes is detected.
// Since no byte depends on size, a prefix of a larger pattern is itself a valid pattern.
void fill_pattern(void *ptr, size_t size)
{
    auto *bytes = static_cast<unsigned char *>(ptr);
    for (size_t i = 0; i < size; i++) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    }
}

bool has_pattern(const void *ptr, size_t size)
{
    auto *bytes = static_cast<const unsigned char *>(ptr);
    for (size_t i = 0; i < size; i++) {
        if (bytes[i] != static_cast<unsigned char>(i * 7 + 3)) {
            return false;
        }
    }
    return true;
}

// One request and its outcome; expect_align doubles as the success flag, as 0 is no valid
// alignment.
struct AllocCase {
    int64_t size;
    int align;
    uintptr_t expect_align;  // 0: the allocation must fail
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AllocCase; without it, failures would show the parameter as raw bytes.
void PrintTo(const AllocCase &c, std::ostream *os)
{
    *os << "size " << c.size << " align " << c.align;
}

class MemAllocTest : public testing::TestWithParam<AllocCase> {};

TEST_P(MemAllocTest, AlignsOrRefuses)
{
    const AllocCase c = GetParam();
    void *ptr = mem_alloc(c.size, c.align, 0);
    // A refused request returns null, so there is nothing to free on this path.
    if (!c.expect_align) {
        EXPECT_EQ(ptr, nullptr);
        return;
    }
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(aligned_to(ptr, c.expect_align));
    // The whole block is usable (the sanitizer catches any overrun).
    std::memset(ptr, 0xAB, size_t(c.size));
    mem_free(ptr);
}

// The size limits sit one byte past the edge: 4294967280 + 16 is exactly 2^32, and with alignment
// 64, 4294967220 + 16 + 60 is 2^32 again. For INT64_MAX, adding 16 does not even fit in int64_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemAllocTest,
    testing::Values(
        // Every block keeps at least 16-byte alignment.
        AllocCase{10, 0, 16}, AllocCase{1, 1, 16}, AllocCase{3, 2, 16},
        AllocCase{10, 4, 16}, AllocCase{10, 8, 16}, AllocCase{10, 16, 16},
        AllocCase{10, 32, 32}, AllocCase{10, 64, 64}, AllocCase{100, 4096, 4096},
        AllocCase{1 << 20, 65536, 65536},
        // Refused: not a power of two, negative, empty.
        AllocCase{10, 48, 0}, AllocCase{10, 3, 0}, AllocCase{10, -4, 0},
        AllocCase{10, INT32_MIN, 0}, AllocCase{-1, 0, 0}, AllocCase{0, 0, 0},
        // Requests beyond 32 bits (size + 16, plus align - 4 above alignment 4).
        AllocCase{int64_t(0xFFFFFFFFu) - 15, 0, 0}, AllocCase{int64_t(0xFFFFFFFFu) - 15, 4, 0},
        AllocCase{int64_t(0xFFFFFFFFu) - 16 - 60 + 1, 64, 0},
        AllocCase{int64_t(1) << 40, 0, 0}, AllocCase{INT64_MAX, 0, 0}));

TEST(MemAlloc, ClearZeroesTheBlock)
{
    // Dirty the heap first so that a fresh block is unlikely to be zero by chance.
    void *dirty = mem_alloc(256, 0, 0);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xFF, 256);
    mem_free(dirty);

    auto *ptr = static_cast<unsigned char *>(mem_alloc(256, 64, MEM_ALLOC_CLEAR));
    ASSERT_NE(ptr, nullptr);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(ptr[i], 0) << i;
    }
    mem_free(ptr);
}

// There is no expectation to check; the test passes if the call returns.
TEST(MemFree, NullIsAllowed)
{
    mem_free(nullptr);
}

TEST(MemRealloc, GrowingKeepsContentsAndAlignment)
{
    for (int align : {0, 16, 64, 256, 4096}) {
        SCOPED_TRACE(align);
        int64_t size = 10;
        void *ptr = mem_alloc(size, align, 0);
        ASSERT_NE(ptr, nullptr);
        fill_pattern(ptr, size_t(size));
        // Interleaved allocations push the system allocator into moving the block.
        for (int step = 0; step < 12; step++) {
            void *spacer = mem_alloc(size, 0, 0);
            const int64_t new_size = size * 3;
            void *grown = mem_realloc(ptr, new_size, 0);
            ASSERT_NE(grown, nullptr);
            EXPECT_TRUE(aligned_to(grown, align ? uintptr_t(align) : 16));
            // Only the old size is checked, as the added bytes are not initialised. The refill
            // below then covers the new size, so the next step checks all of it.
            ASSERT_TRUE(has_pattern(grown, size_t(size)));
            fill_pattern(grown, size_t(new_size));
            mem_free(spacer);
            ptr = grown;
            size = new_size;
        }
        mem_free(ptr);
    }
}

TEST(MemRealloc, ShrinkingKeepsThePrefix)
{
    // 128 exceeds the default alignment of 16, so the check after shrinking shows that the
    // requested value was remembered.
    void *ptr = mem_alloc(1000, 128, 0);
    ASSERT_NE(ptr, nullptr);
    fill_pattern(ptr, 1000);
    void *shrunk = mem_realloc(ptr, 40, 0);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(aligned_to(shrunk, 128));
    EXPECT_TRUE(has_pattern(shrunk, 40));
    mem_free(shrunk);
}

TEST(MemRealloc, ClearZeroesOnlyTheAddedBytes)
{
    auto *ptr = static_cast<unsigned char *>(mem_alloc(16, 64, 0));
    ASSERT_NE(ptr, nullptr);
    std::memset(ptr, 0x5A, 16);
    auto *grown = static_cast<unsigned char *>(mem_realloc(ptr, 4096, MEM_ALLOC_CLEAR));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(aligned_to(grown, 64));
    for (int i = 0; i < 16; i++) {
        ASSERT_EQ(grown[i], 0x5A) << i;
    }
    for (int i = 16; i < 4096; i++) {
        ASSERT_EQ(grown[i], 0) << i;
    }
    // Shrinking and growing again clears from the shrunk size on.
    grown = static_cast<unsigned char *>(mem_realloc(grown, 8, 0));
    ASSERT_NE(grown, nullptr);
    // Bytes 8 to 15 held 0x5A before the shrink, so they read as zero only if clearing starts at
    // the current size of 8, not at an earlier, larger one.
    grown = static_cast<unsigned char *>(mem_realloc(grown, 32, MEM_ALLOC_CLEAR));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(grown[i], 0x5A) << i;
    }
    for (int i = 8; i < 32; i++) {
        EXPECT_EQ(grown[i], 0) << i;
    }
    mem_free(grown);
}

TEST(MemRealloc, NullAllocatesAndClears)
{
    auto *ptr = static_cast<unsigned char *>(mem_realloc(nullptr, 100, MEM_ALLOC_CLEAR));
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(aligned_to(ptr, 16));
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(ptr[i], 0);
    }
    // A null block keeps the default alignment through later resizes.
    ptr = static_cast<unsigned char *>(mem_realloc(ptr, 5000, 0));
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(aligned_to(ptr, 16));
    mem_free(ptr);
}

TEST(MemRealloc, FailuresLeaveTheBlockValid)
{
    void *ptr = mem_alloc(64, 32, 0);
    ASSERT_NE(ptr, nullptr);
    fill_pattern(ptr, 64);
    // The results are compared and not stored in ptr, which still owns the block after each
    // failure; overwriting it with null would lose the block.
    EXPECT_EQ(mem_realloc(ptr, -1, 0), nullptr);
    EXPECT_EQ(mem_realloc(ptr, int64_t(0xFFFFFFFFu), 0), nullptr);
    EXPECT_EQ(mem_realloc(ptr, INT64_MAX, 0), nullptr);
    EXPECT_TRUE(has_pattern(ptr, 64));
    // Size 0 frees (the sanitizer reports a leak otherwise).
    EXPECT_EQ(mem_realloc(ptr, 0, 0), nullptr);
    // Null comes back for a freed block, an empty request and a failure alike, so a caller must
    // look at the size to tell them apart.
    EXPECT_EQ(mem_realloc(nullptr, 0, 0), nullptr);
    EXPECT_EQ(mem_realloc(nullptr, -5, 0), nullptr);
}

TEST(MemStrdup, CopiesIntoAnEngineBlock)
{
    char *copy = mem_strdup("zarvel", 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "zarvel");
    // It behaves as any engine block: it can be resized and freed.
    copy = static_cast<char *>(mem_realloc(copy, 100, MEM_ALLOC_CLEAR));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "zarvel");
    mem_free(copy);

    // The terminator counts towards the size, so an empty string gets a real block, although
    // mem_alloc refuses size 0.
    char *empty = mem_strdup("", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    mem_free(empty);

    EXPECT_EQ(mem_strdup(nullptr, 0), nullptr);
}

TEST(MemAvail, MainPoolIsUnlimitedTempPoolEmpty)
{
    // -1 stands for no limit and 0 for nothing available. The temp flag alone picks the pool;
    // adding the clear or hint flag does not change the answer.
    EXPECT_EQ(mem_avail(0), -1);
    EXPECT_EQ(mem_contig(0), -1);
    EXPECT_EQ(mem_avail(MEM_ALLOC_TEMP), 0);
    EXPECT_EQ(mem_contig(MEM_ALLOC_TEMP | MEM_ALLOC_CLEAR), 0);
    EXPECT_EQ(mem_avail(MEM_ALLOC_CLEAR | MEM_ALLOC_HINT), -1);
}

}  // namespace

}  // namespace memory_test
