#pragma once

// Readying the heap ahead of a burst of large allocations on one thread.
//
// Memory new to a process costs a page fault on its first touch, and on some
// systems (virtual machines with shadow page tables) that fault costs far more
// than the write: filling a few hundred megabytes of fresh texture storage can
// take seconds of the thread that asks for it.  heap_warm_start() takes `bytes`
// from the calling thread's heap and has helper threads touch every page of it
// and hand it back, so that later allocations of that thread reuse pages that
// are already in place.  The blocks are offered large pages while they are
// touched (far fewer faults), and small pages again once warming finishes.
// What the program allocates, and every value it reads, is unchanged; only
// who pays for the first touch moves.
//
// Only where the C library's allocator allows it (glibc) and not under the
// sanitizers' allocators; elsewhere both calls do nothing.

#include <cstdint>

// Starts warming `bytes` (rounded down to whole blocks of 16 MB); a second call
// before heap_warm_finish() does nothing.  Call it from the thread that will
// make the allocations.
void heap_warm_start(int64_t bytes);

// Waits for the helpers, then gives back to the system what the heap holds
// unused and returns to heap_hold_frame_blocks()'s rule.  Safe without a
// start.
void heap_warm_finish(void);

// The rule for a program that draws frames: blocks up to 32 MB come from the
// heap, and the heap keeps up to 64 MB free at its top.  A renderer that
// allocates and frees the same large blocks every frame then reuses them,
// where the allocator's own sliding thresholds may, depending on where the
// blocks fall, hand them back and fault them in again every few frames (a
// software renderer's frame time grows several times over).  The display
// layer applies it when it starts.
void heap_hold_frame_blocks(void);

// Hands back to the system the free memory every heap of the process holds:
// the main heap's kept-free top and free blocks within it, and the heaps of
// other threads (the image decoders', whose buffers are freed on the main
// thread after the upload but stay with the decoder's heap).  Nothing that is
// allocated moves; call it after a burst of loads, not every frame, since the
// renderer's per-frame blocks are then faulted in again once.  Does nothing
// while warming.
void heap_give_back(void);

// Bytes touched by the helpers so far (for tests and benchmarks).
int64_t heap_warm_touched(void);
