// labels: unit threads
// Heap warming: the helpers touch whole blocks of what was asked and nothing
// else, a second start while warming is ignored, and the memory handed back
// serves the allocations that follow.  Where the allocator does not allow
// warming (sanitized builds, other C libraries) nothing is touched at all.
// Giving the heap back returns freed memory of every thread's heap.
#include <quarn/heap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace heap_test {

namespace {

constexpr int64_t MB = int64_t(1) << 20;

// As the heap decides: GCC names a sanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#define HEAP_TEST_SANITIZED (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define HEAP_TEST_SANITIZED 0
#endif
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !HEAP_TEST_SANITIZED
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

int64_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// The image decoders' case: pixels allocated on another thread, freed on this
// one after use, with a block of that thread still in use behind them so the
// freed memory is not at the top of that thread's heap and free() alone keeps
// it.  Giving back returns it to the system and leaves what is in use intact.
TEST(HeapGiveBack, FreedBlocksOfAnotherThreadsHeapLeaveTheResidentSet)
{
    constexpr int kCount = 640;
    constexpr size_t kSize = 64 * 1024;  // 40 MB in blocks that come from the heap
    std::vector<char *> blocks;
    char *pin = nullptr;
    std::thread decoder([&] {
        for (int i = 0; i < kCount; i++) {
            char *block = static_cast<char *>(std::malloc(kSize));
            if (!block) break;
            std::memset(block, 0x5A, kSize);
            blocks.push_back(block);
        }
        pin = static_cast<char *>(std::malloc(64));
        if (pin) std::memcpy(pin, "kept", 5);
    });
    decoder.join();
    ASSERT_EQ(blocks.size(), size_t(kCount));
    ASSERT_NE(pin, nullptr);
    for (char *block : blocks) std::free(block);

    const int64_t before = resident_bytes();
    heap_give_back();
    const int64_t after = resident_bytes();
    if (kWarms) {
        EXPECT_GT(before - after, 30 * MB) << "resident before " << before << ", after " << after;
    }
    EXPECT_STREQ(pin, "kept");
    std::free(pin);

    // The heap serves new blocks as before.
    char *again = static_cast<char *>(std::malloc(kSize));
    ASSERT_NE(again, nullptr);
    std::memset(again, 1, kSize);
    EXPECT_EQ(again[kSize - 1], 1);
    std::free(again);
}

}  // namespace

}  // namespace heap_test
