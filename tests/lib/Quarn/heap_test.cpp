// labels: unit threads
// Heap warming: the helpers touch whole blocks of what was asked and nothing
// else, a second start while warming is ignored, and the memory handed back
// serves the allocations that follow.  Where the allocator does not allow
// warming (sanitized builds, other C libraries) nothing is touched at all.
#include <quarn/heap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace heap_test {

namespace {

constexpr int64_t MB = int64_t(1) << 20;

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kWarms = true;
#else
constexpr bool kWarms = false;
#endif

TEST(HeapWarming, WholeBlocksAreTouchedOnceAndTheHeapStaysUsable)
{
    heap_warm_finish();  // harmless without a start
    const int64_t before = heap_warm_touched();

    heap_warm_start(15 * MB);  // less than one block: nothing to do
    heap_warm_finish();
    EXPECT_EQ(heap_warm_touched(), before);

    heap_warm_start(40 * MB);  // two whole blocks of 16 MB
    heap_warm_start(64 * MB);  // already warming: ignored
    // Allocations while the helpers run, and after, are ordinary memory.
    std::vector<char *> blocks;
    for (int i = 0; i < 8; i++) {
        char *block = static_cast<char *>(std::malloc(size_t(3 * MB)));
        ASSERT_NE(block, nullptr);
        std::memset(block, i + 1, size_t(3 * MB));
        blocks.push_back(block);
    }
    heap_warm_finish();
    EXPECT_EQ(heap_warm_touched() - before, kWarms ? 32 * MB : 0);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(blocks[size_t(i)][0], char(i + 1));
        EXPECT_EQ(blocks[size_t(i)][3 * MB - 1], char(i + 1));
        std::free(blocks[size_t(i)]);
    }

    // Finished, a new start warms again.
    heap_warm_start(16 * MB);
    heap_warm_finish();
    EXPECT_EQ(heap_warm_touched() - before, kWarms ? 48 * MB : 0);
}

}  // namespace

}  // namespace heap_test
