#pragma once

// PNG images in memory, over libpng.

#include <cstdint>

// Decodes to RGBA rows (top row first) in a new mem_alloc() buffer made with
// mem_flags less MEM_ALLOC_CLEAR; null on any failure, interlaced images and
// images over 16384 pixels a side included.
uint8_t *png_parse(const void *data, uint32_t size, int mem_flags, int *width_ret,
                   int *height_ret);

// Encodes RGBA rows as 8-bit RGB (keep_alpha 0) or RGBA.  comp_level is -1
// (library default) to 9; flush_interval > 0 flushes the compressed stream
// every that many rows.  The result is a mem_alloc() buffer (mem_flags).
void *png_create(const void *pixels, int width, int height, int keep_alpha, int comp_level,
                 int flush_interval, int mem_flags, uint32_t *size_ret);
