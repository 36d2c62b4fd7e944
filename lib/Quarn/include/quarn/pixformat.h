#pragma once

// Converters between the engine's pixel formats, for texture data the
// graphics API cannot take as stored.  Bit layouts are named from the least
// significant bit up (in RGBA5551 red is bits 0-4 and alpha bit 15 of a
// 16-bit value); byte formats such as RGBA8888 name their bytes in memory
// order.  A 16-bit pixel is one uint16_t.
//
// Each converter handles len pixels.  dest and src must either be the same
// buffer or not overlap; the converters whose input and output pixels have
// the same size (the first eight) may be run in place.

#include <cstddef>

typedef void (*PixelConvertFunc)(void *dest, const void *src, size_t len);

// Same-size conversions, usable in place.
void pixel_convert_bgra8888_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_rgb565_bgr565(void *dest, const void *src, size_t len);
void pixel_convert_rgba5551_abgr1555(void *dest, const void *src, size_t len);
void pixel_convert_bgra5551_abgr1555(void *dest, const void *src, size_t len);
void pixel_convert_rgba5551_bgra5551(void *dest, const void *src, size_t len);
void pixel_convert_rgba4444_abgr4444(void *dest, const void *src, size_t len);
void pixel_convert_bgra4444_abgr4444(void *dest, const void *src, size_t len);
void pixel_convert_rgba4444_bgra4444(void *dest, const void *src, size_t len);

// Widening to RGBA8888 bytes.  5- and 6-bit fields are widened by repeating
// their top bits, 4-bit fields by repeating the nibble; a 1-bit alpha
// becomes 0 or 255.
void pixel_convert_rgb565_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_bgr565_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_rgba5551_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_bgra5551_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_rgba4444_rgba8888(void *dest, const void *src, size_t len);
void pixel_convert_bgra4444_rgba8888(void *dest, const void *src, size_t len);
// (L, L, L, 255) from one luminance byte.
void pixel_convert_l8_rgba8888(void *dest, const void *src, size_t len);
// (255, 255, 255, A) from one alpha byte.
void pixel_convert_a8_rgba8888(void *dest, const void *src, size_t len);
