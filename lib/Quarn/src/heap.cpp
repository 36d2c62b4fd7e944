// Heap warming (see <quarn/heap.h>): blocks taken from the caller's heap,
// touched page by page on two helper threads and freed there, so that the
// caller's later allocations find the pages already faulted in.

#include <quarn/heap.h>

#include <atomic>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
#define QUARN_HEAP_WARMING 1
#endif
#else
#define QUARN_HEAP_WARMING 1
#endif
#endif

#ifdef QUARN_HEAP_WARMING
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>
#endif

namespace {

std::atomic<int64_t> touched{0};

#ifdef QUARN_HEAP_WARMING
constexpr int64_t kBlock = int64_t(16) << 20;
constexpr int kHelpers = 2;
// Blocks up to this size come from the heap rather than from a mapping of
// their own (the most the allocator allows).
constexpr int kHeapBlocksUpTo = 32 << 20;
// Free memory the heap keeps at its top before handing it back: more than a
// busy frame frees at once (a frame of 400 texts on the software renderer
// frees some 20 MB of its blocks together), or that frame's blocks go back
// and are faulted in again every frame.
constexpr int kKeptAtTop = 64 << 20;

struct Warming {
    std::vector<std::thread> helpers;
    std::vector<std::pair<char *, size_t>> large;  // spans advised to take large pages
    bool active = false;

    void Join()
    {
        for (std::thread &helper : helpers) {
            if (helper.joinable()) helper.join();
        }
        helpers.clear();
    }
    // A program that ends before heap_warm_finish() still waits for its helpers.
    ~Warming() { Join(); }
};

Warming warming;

// Asks for large pages on the whole 2 MB spans inside a block: one fault then
// readies 2 MB where small pages need 512, and a fault is what costs.  Only
// advice: where large pages are off or none are free the pages stay small.
void advise_large_pages(char *block)
{
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + uintptr_t(kBlock)) & ~(kLarge - 1);
    if (end <= first) return;
    char *span = reinterpret_cast<char *>(first);
    if (madvise(span, end - first, MADV_HUGEPAGE) == 0) warming.large.emplace_back(span, end - first);
#else
    (void)block;
#endif
}

// Once warmed, later touches of this memory take small pages again: a small
// allocation in a freed span would otherwise bring in 2 MB at once.
void withdraw_large_pages()
{
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    for (const auto &[span, size] : warming.large) (void)madvise(span, size, MADV_NOHUGEPAGE);
#endif
    warming.large.clear();
}

void touch_and_free(std::vector<char *> blocks, int64_t page)
{
    for (char *block : blocks) {
        volatile char *bytes = block;
        for (int64_t i = 0; i < kBlock; i += page) bytes[i] = 0;
        touched += kBlock;
        free(block);
    }
}
#endif

}  // namespace

void heap_warm_start(int64_t bytes)
{
#ifdef QUARN_HEAP_WARMING
    if (warming.active || bytes < kBlock) return;
    // Blocks up to 32 MB (the most the allocator allows) come from the heap
    // rather than from a mapping of their own, and freed memory stays in the
    // heap until heap_warm_finish(): otherwise the warmed pages would go back
    // to the system as soon as they were freed.
    if (!mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo) || !mallopt(M_TRIM_THRESHOLD, 1 << 30)) return;
    warming.active = true;
    const int64_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    std::vector<std::vector<char *>> shares(kHelpers);
    for (int64_t i = 0; i < bytes / kBlock; i++) {
        char *block = static_cast<char *>(malloc(size_t(kBlock)));
        if (!block) break;
        advise_large_pages(block);
        shares[size_t(i % kHelpers)].push_back(block);
    }
    for (std::vector<char *> &share : shares) {
        if (!share.empty()) warming.helpers.emplace_back(touch_and_free, std::move(share), page);
    }
#else
    (void)bytes;
#endif
}

void heap_warm_finish(void)
{
#ifdef QUARN_HEAP_WARMING
    warming.Join();
    if (!warming.active) return;
    warming.active = false;
    withdraw_large_pages();
    heap_hold_frame_blocks();
    malloc_trim(0);
#endif
}

void heap_hold_frame_blocks(void)
{
#ifdef QUARN_HEAP_WARMING
    if (warming.active) return;  // heap_warm_finish() comes back here
    mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
#endif
}

void heap_give_back(void)
{
#ifdef QUARN_HEAP_WARMING
    if (warming.active) return;  // the warmed pages are still to be used
    malloc_trim(0);
#endif
}

int64_t heap_warm_touched(void)
{
    return touched.load();
}
