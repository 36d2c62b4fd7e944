#include <quarn/yuv2rgb.h>

#include "utility/yuv2rgb-internal.h"

#include <cstddef>

#if defined(QUARN_YUV2RGB_SSE2)
#include <emmintrin.h>
#endif

// BT.601 limited range in 13-bit fixed point:
//   R = 1.164 (Y - 16) + 1.596 (V - 128)
//   G = 1.164 (Y - 16) - 0.392 (U - 128) - 0.813 (V - 128)
//   B = 1.164 (Y - 16) + 2.017 (U - 128)
enum : int {
    COEF_Y = 9539,
    COEF_RV = 13075,
    COEF_GU = 3209,
    COEF_GV = 6660,
    COEF_BU = 16525,
};

namespace {

inline uint8_t clamp255(int x)
{
    return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
}

inline void put_pixel(uint8_t *d, int y, int u, int v)
{
    const int l = (y - 16) * COEF_Y;
    const int du = u - 128, dv = v - 128;
    d[0] = clamp255((l + COEF_RV * dv + 4096) >> 13);
    d[1] = clamp255((l - COEF_GU * du - COEF_GV * dv + 4096) >> 13);
    d[2] = clamp255((l + COEF_BU * du + 4096) >> 13);
    d[3] = 255;
}

}  // namespace

void convert_c(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dest, int width)
{
    const int pairs = width / 2;
    for (int p = 0; p < pairs; p++) {
        put_pixel(dest + p * 8, y[p * 2], u[p], v[p]);
        put_pixel(dest + p * 8 + 4, y[p * 2 + 1], u[p], v[p]);
    }
}

void convert_smooth_c(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                      const uint8_t *u2, const uint8_t *v2, uint8_t *dest, int width)
{
    const int pairs = width / 2;
    for (int p = 0; p < pairs; p++) {
        // The first pixel of a pair sits on the chroma sample; the second
        // halfway to the next one, which the last pair of a row lacks.
        const int next = (p + 1 < pairs) ? p + 1 : p;
        const int u_first = (3 * u[p] + u2[p] + 2) >> 2;
        const int v_first = (3 * v[p] + v2[p] + 2) >> 2;
        const int u_second = (3 * (u[p] + u[next]) + u2[p] + u2[next] + 4) >> 3;
        const int v_second = (3 * (v[p] + v[next]) + v2[p] + v2[next] + 4) >> 3;
        put_pixel(dest + p * 8, y[p * 2], u_first, v_first);
        put_pixel(dest + p * 8 + 4, y[p * 2 + 1], u_second, v_second);
    }
}

#if defined(QUARN_YUV2RGB_SSE2)

namespace {

inline __m128i splat(int v)
{
    return _mm_set1_epi16(static_cast<short>(v));
}

// Eight chroma samples as 16-bit lanes.
inline __m128i load_chroma(const uint8_t *p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                             _mm_setzero_si128());
}

// The luma term for eight pixels, with the final shift's rounding folded in.
inline __m128i luma_term(__m128i y)
{
    const __m128i scaled = _mm_slli_epi16(_mm_sub_epi16(y, splat(16)), 7);
    return _mm_add_epi16(_mm_mulhi_epi16(scaled, splat(COEF_Y)), splat(8));
}

// Chroma terms from (U - 128) << 7 and (V - 128) << 7.
struct ChromaTerms {
    __m128i r, g, b;
};

inline ChromaTerms chroma_terms(__m128i du, __m128i dv)
{
    ChromaTerms t;
    t.r = _mm_mulhi_epi16(dv, splat(COEF_RV));
    t.g = _mm_add_epi16(_mm_mulhi_epi16(du, splat(-COEF_GU)), _mm_mulhi_epi16(dv, splat(-COEF_GV)));
    t.b = _mm_mulhi_epi16(du, splat(COEF_BU));
    return t;
}

// Saturates one channel of the even and odd pixels to bytes, in pixel order.
inline __m128i channel(__m128i c_even, __m128i c_odd, __m128i t_even, __m128i t_odd)
{
    const __m128i even = _mm_srai_epi16(_mm_add_epi16(c_even, t_even), 4);
    const __m128i odd = _mm_srai_epi16(_mm_add_epi16(c_odd, t_odd), 4);
    const __m128i packed = _mm_packus_epi16(even, odd);
    return _mm_unpacklo_epi8(packed, _mm_unpackhi_epi64(packed, packed));
}

// Writes 16 RGBA pixels at an aligned dest.
inline void store_block(uint8_t *dest, __m128i y, const ChromaTerms &t_even, const ChromaTerms &t_odd)
{
    const __m128i c_even = luma_term(_mm_and_si128(y, splat(0x00FF)));
    const __m128i c_odd = luma_term(_mm_srli_epi16(y, 8));
    const __m128i r = channel(c_even, c_odd, t_even.r, t_odd.r);
    const __m128i g = channel(c_even, c_odd, t_even.g, t_odd.g);
    const __m128i b = channel(c_even, c_odd, t_even.b, t_odd.b);
    const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i rg_lo = _mm_unpacklo_epi8(r, g), rg_hi = _mm_unpackhi_epi8(r, g);
    const __m128i ba_lo = _mm_unpacklo_epi8(b, a), ba_hi = _mm_unpackhi_epi8(b, a);
    __m128i *out = reinterpret_cast<__m128i *>(dest);
    _mm_store_si128(out + 0, _mm_unpacklo_epi16(rg_lo, ba_lo));
    _mm_store_si128(out + 1, _mm_unpackhi_epi16(rg_lo, ba_lo));
    _mm_store_si128(out + 2, _mm_unpacklo_epi16(rg_hi, ba_hi));
    _mm_store_si128(out + 3, _mm_unpackhi_epi16(rg_hi, ba_hi));
}

// Each lane's right-hand neighbour: lanes shifted down by one, with the
// sample following the block entering the top lane.
inline __m128i next_samples(__m128i x, int following)
{
    return _mm_insert_epi16(_mm_srli_si128(x, 2), following, 7);
}

}  // namespace

void convert_sse2(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dest, int width)
{
    for (int x = width - 16; x >= 0; x -= 16) {
        const __m128i yy = _mm_load_si128(reinterpret_cast<const __m128i *>(y + x));
        const __m128i du = _mm_slli_epi16(_mm_sub_epi16(load_chroma(u + x / 2), splat(128)), 7);
        const __m128i dv = _mm_slli_epi16(_mm_sub_epi16(load_chroma(v + x / 2), splat(128)), 7);
        const ChromaTerms t = chroma_terms(du, dv);
        store_block(dest + x * 4, yy, t, t);
    }
}

void convert_smooth_sse2(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                         const uint8_t *u2, const uint8_t *v2, uint8_t *dest, int width)
{
    // Walking from the end, the samples after a block are the first ones of
    // the block handled just before; the last block repeats its own.
    int next_u = -1, next_v = -1, next_u2 = -1, next_v2 = -1;
    for (int x = width - 16; x >= 0; x -= 16) {
        const __m128i uu = load_chroma(u + x / 2), vv = load_chroma(v + x / 2);
        const __m128i uu2 = load_chroma(u2 + x / 2), vv2 = load_chroma(v2 + x / 2);
        if (next_u < 0) {
            next_u = _mm_extract_epi16(uu, 7);
            next_v = _mm_extract_epi16(vv, 7);
            next_u2 = _mm_extract_epi16(uu2, 7);
            next_v2 = _mm_extract_epi16(vv2, 7);
        }
        const __m128i un = next_samples(uu, next_u), vn = next_samples(vv, next_v);
        const __m128i un2 = next_samples(uu2, next_u2), vn2 = next_samples(vv2, next_v2);

        const __m128i three = splat(3);
        // First pixel: (3U + U2 - 512) << 5, the vertical blend unrounded.
        const __m128i du_even = _mm_slli_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(uu, three), uu2), splat(512)), 5);
        const __m128i dv_even = _mm_slli_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(vv, three), vv2), splat(512)), 5);
        // Second pixel: (3(U + Un) + U2 + U2n - 1024) << 4, also between pairs.
        const __m128i du_odd = _mm_slli_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(uu, un), three),
                                        _mm_add_epi16(uu2, un2)),
                          splat(1024)),
            4);
        const __m128i dv_odd = _mm_slli_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(vv, vn), three),
                                        _mm_add_epi16(vv2, vn2)),
                          splat(1024)),
            4);

        const __m128i yy = _mm_load_si128(reinterpret_cast<const __m128i *>(y + x));
        store_block(dest + x * 4, yy, chroma_terms(du_even, dv_even), chroma_terms(du_odd, dv_odd));

        next_u = _mm_extract_epi16(uu, 0);
        next_v = _mm_extract_epi16(vv, 0);
        next_u2 = _mm_extract_epi16(uu2, 0);
        next_v2 = _mm_extract_epi16(vv2, 0);
    }
}

#endif  // QUARN_YUV2RGB_SSE2

void yuv2rgb(const uint8_t *const *src, const int *src_stride, void *dest,
             int dest_stride, int width, int height, int smooth_uv)
{
    if (!src || !src[0] || !src[1] || !src[2] || !src_stride || !dest || height <= 0) {
        return;
    }

    [[maybe_unused]] bool use_sse2 = false;
#if defined(QUARN_YUV2RGB_SSE2)
    use_sse2 = reinterpret_cast<uintptr_t>(src[0]) % 16 == 0 && src_stride[0] % 16 == 0
            && reinterpret_cast<uintptr_t>(dest) % 16 == 0 && dest_stride % 4 == 0
            && width % 16 == 0;
#endif

    uint8_t *out = static_cast<uint8_t *>(dest);
    for (int row = 0; row < height; row++) {
        const int chroma_row = row / 2;
        const uint8_t *y = src[0] + static_cast<ptrdiff_t>(row) * src_stride[0];
        const uint8_t *u = src[1] + static_cast<ptrdiff_t>(chroma_row) * src_stride[1];
        const uint8_t *v = src[2] + static_cast<ptrdiff_t>(chroma_row) * src_stride[2];
        uint8_t *d = out + static_cast<ptrdiff_t>(row) * dest_stride * 4;

        if (!smooth_uv) {
#if defined(QUARN_YUV2RGB_SSE2)
            if (use_sse2) {
                convert_sse2(y, u, v, d, width);
                continue;
            }
#endif
            convert_c(y, u, v, d, width);
            continue;
        }

        // Even rows lie nearer the previous chroma row, odd rows nearer the
        // next; the picture's first and last rows have only their own.
        int neighbour;
        if (row & 1) {
            neighbour = (row == height - 1) ? chroma_row : chroma_row + 1;
        } else {
            neighbour = (row == 0) ? chroma_row : chroma_row - 1;
        }
        const uint8_t *u2 = src[1] + static_cast<ptrdiff_t>(neighbour) * src_stride[1];
        const uint8_t *v2 = src[2] + static_cast<ptrdiff_t>(neighbour) * src_stride[2];
#if defined(QUARN_YUV2RGB_SSE2)
        if (use_sse2) {
            convert_smooth_sse2(y, u, v, u2, v2, d, width);
            continue;
        }
#endif
        convert_smooth_c(y, u, v, u2, v2, d, width);
    }
}
