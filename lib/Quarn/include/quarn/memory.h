#pragma once

// The engine allocator: blocks with any power-of-two alignment, released with
// mem_free whatever function made them.

#include <cstddef>
#include <cstdint>

// Allocation flags; bits may be combined.
inline constexpr int MEM_ALLOC_CLEAR = 1;  // zero the new bytes
inline constexpr int MEM_ALLOC_HINT = 2;   // placement hint, no effect here
inline constexpr int MEM_ALLOC_TEMP = 4;   // temporary pool (only mem_avail/mem_contig look at it)

// A block of `size` bytes aligned to `align` (0 = default); null on failure.
// Sizes that do not fit the 32-bit request limit fail.
void *mem_alloc(int64_t size, int align, int flags);

// Resizes a block, keeping its alignment. A null `ptr` allocates; size 0
// frees and answers null. On failure the old block stays valid.
void *mem_realloc(void *ptr, int64_t size, int flags);

void mem_free(void *ptr);

// A copy of `str` that mem_free releases; null for a null string.
char *mem_strdup(const char *str, int flags);

// Bytes available in total / in one piece: -1 (unlimited) for the main pool,
// 0 for the temporary pool.
int64_t mem_avail(int flags);
int64_t mem_contig(int flags);

// Writes `val` into each of the size/4 32-bit words at `ptr`.
void mem_fill32(void *ptr, uint32_t val, size_t size);

// Word (x, y) of the source becomes word (y, x) of the destination; strides
// are in 32-bit words.
void mem_transpose32(void *dest, const void *src, unsigned src_width,
                     unsigned src_height, int src_stride, int dest_stride);
