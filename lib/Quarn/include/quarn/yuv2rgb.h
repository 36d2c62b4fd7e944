#pragma once

// Colour conversion of planar YUV 4:2:0 pictures (a luma plane and two
// chroma planes of half width and half height) to RGBA8888 with opaque alpha,
// using the limited-range BT.601 coefficients.

#include <cstdint>

// src holds the Y, U and V plane pointers and src_stride their row strides in
// bytes (negative for bottom-up planes).  dest receives 4 bytes per pixel,
// red first; dest_stride is in pixels.  Only whole pixel pairs are written,
// so with an odd width the last column is left as it was.  With smooth_uv
// the chroma is interpolated between neighbouring chroma rows and between
// pixel pairs instead of being repeated.  Nothing happens when src, any
// plane, src_stride or dest is null, or when height <= 0.
void yuv2rgb(const uint8_t *const *src, const int *src_stride, void *dest,
             int dest_stride, int width, int height, int smooth_uv);
