#pragma once

// Readying the heap ahead of a burst of large allocations on one thread.
//
// Memory new to a process costs a page fault on its first touch, and on some
// systems (virtual machines with shadow page tables) that fault costs far more
// than the write: filling a few hundred megabytes of fresh texture storage can
// take seconds of the thread that asks for it.  heap_warm_start() takes `bytes`
// from the calling thread's heap and has helper threads touch every page of it
// and hand it back, so that later allocations of that thread reuse pages that
// are already in place.  What the program allocates, and every value it reads,
// is unchanged; only who pays for the first touch moves.
//
// Only where the C library's allocator allows it (glibc) and not under the
// sanitizers' allocators; elsewhere both calls do nothing.

#include <cstdint>

// Starts warming `bytes` (rounded down to whole blocks of 16 MB); a second call
// before heap_warm_finish() does nothing.  Call it from the thread that will
// make the allocations.
void heap_warm_start(int64_t bytes);

// Waits for the helpers, then gives back to the system what the heap holds
// unused and lets it shrink again (keeping up to 8 MB free at its top; blocks
// up to 32 MB still come from the heap).  Safe without a start.
void heap_warm_finish(void);

// Bytes touched by the helpers so far (for tests and benchmarks).
int64_t heap_warm_touched(void);
