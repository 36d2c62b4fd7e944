#pragma once

// The row converters behind yuv2rgb().  Each converts width / 2 pixel pairs
// of one row to RGBA8888 at dest.  The smooth forms also take the
// neighbouring chroma rows (u2, v2) for vertical interpolation.

#include <cstdint>

void convert_c(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dest, int width);
void convert_smooth_c(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                      const uint8_t *u2, const uint8_t *v2, uint8_t *dest, int width);

#if defined(__SSE2__)
#define QUARN_YUV2RGB_SSE2 1
// y and dest must be 16-byte aligned and width a multiple of 16; chroma rows
// have no alignment needs.  Results may differ from the plain forms by one,
// and blue by two with smoothing, whose interpolated chroma is not rounded
// here.
void convert_sse2(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dest, int width);
void convert_smooth_sse2(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                         const uint8_t *u2, const uint8_t *v2, uint8_t *dest, int width);
#endif
