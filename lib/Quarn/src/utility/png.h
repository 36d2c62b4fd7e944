#pragma once

// PNG images in memory, over libpng.

#include <cstdint>

// The largest image png_parse() decodes: no side over 16384 (the largest
// texture side a Direct3D 11 renderer must take), and no more pixels than
// 4096 x 4096 (64 MiB decoded).
// The game's largest image is a font atlas of 2048 x 1161 (2.4 M pixels), and
// a picture of a 3840 x 2160 screen is 8.3 M: the cap leaves room for both,
// while a file of a few KB claiming 16384 x 16384 no longer costs 1 GiB.
inline constexpr int PNG_MAX_SIDE = 16384;
inline constexpr int64_t PNG_MAX_PIXELS = int64_t(4096) * 4096;

// Decodes to RGBA rows (top row first) in a new mem_alloc() buffer made with
// mem_flags less MEM_ALLOC_CLEAR; null on any failure: interlaced images,
// images over the limits above, and images whose pixel data could not fit in
// what is left of the file (deflate gives at most 1032 bytes a byte) are
// refused before their pixels are allocated.
uint8_t *png_parse(const void *data, uint32_t size, int mem_flags, int *width_ret,
                   int *height_ret);

// Encodes RGBA rows as 8-bit RGB (keep_alpha 0) or RGBA.  comp_level is -1
// (library default) to 9; flush_interval > 0 flushes the compressed stream
// every that many rows.  The result is a mem_alloc() buffer (mem_flags).
void *png_create(const void *pixels, int width, int height, int keep_alpha, int comp_level,
                 int flush_interval, int mem_flags, uint32_t *size_ret);
