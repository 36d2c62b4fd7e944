/*
 * Converts arrays of packed pixels from one channel layout to another, with len counted in pixels,
 * not bytes. Most of the public functions only pick a rule struct and hand it to convert_16_16 or
 * convert_16_32, which own the loops, while the 8888 swap and the two 8-bit expansions carry their
 * own. A rule offers one() for a single pixel and, with SSE2, vec() for a full register. Vector
 * blocks run while a whole block is left, then the scalar loop carries on from the same index, so
 * any change to a formula has to be made in both forms. Nothing is kept between calls.
 */
#include <quarn/pixformat.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each rule is a small struct applying the per-pixel formula to one value
// and, where SSE2 is available, to eight 16-bit pixels (or four 32-bit ones)
// at once.  The vector and scalar forms compute the same bits, and a block is
// loaded completely before it is stored, so converting in place is safe.

namespace {

#if defined(__SSE2__)
// The intrinsic takes a signed short; the cast keeps the bit pattern of masks with bit 15 set,
// such as 0x83E0.
inline __m128i splat16(uint16_t v)
{
    return _mm_set1_epi16(static_cast<short>(v));
}
#endif

// Going through memcpy means p needs no 2-byte alignment. The value comes out in the machine's
// byte order, and the bit positions named in the rules refer to that value, not to bytes in
// memory.
inline uint16_t load16(const unsigned char *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void store16(unsigned char *p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// Stores an RGBA8888 pixel given as (R | G << 8) and (B | A << 8).
inline void store_rgba(unsigned char *p, unsigned int rg, unsigned int ba)
{
    // Writing byte by byte fixes the order R, G, B, A in memory whatever the machine's byte order.
    // The casts keep the low 8 bits only: rg = 0x3412 is stored as 0x12, 0x34.
    p[0] = static_cast<unsigned char>(rg);
    p[1] = static_cast<unsigned char>(rg >> 8);
    p[2] = static_cast<unsigned char>(ba);
    p[3] = static_cast<unsigned char>(ba >> 8);
}

// 16-bit to 16-bit rearrangements.
template <typename Rule>
void convert_16_16(void *dest, const void *src, size_t len)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    // The loops below share this index and none resets it, so each pixel is converted once, by the
    // widest loop that still has a full block.
    size_t i = 0;
#if defined(__SSE2__)
    // Two blocks per step keep more loads in flight.
    for (; i + 16 <= len; i += 16) {
        // Offsets are in bytes, so pixel i starts at i * 2 and the second register 16 bytes later.
        // The unaligned load and store forms let both buffers start at any address.
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 2));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 2 + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 2), Rule::vec(p0));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 2 + 16), Rule::vec(p1));
    }
    // Runs at most once, since the loop above leaves fewer than 16 pixels. With len 29, the first
    // loop takes 16, this one 8 and the scalar loop the last 5.
    for (; i + 8 <= len; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 2), Rule::vec(p));
    }
#endif
    // Finishes the 0 to 7 pixels left by the vector loops, or does the whole array when SSE2 is
    // not compiled in.
    for (; i < len; i++) {
        store16(d + i * 2, Rule::one(load16(s + i * 2)));
    }
}

// 16-bit to RGBA8888: a rule answers the pixel as the 16-bit halves
// (R | G << 8) and (B | A << 8).
template <typename Rule>
void convert_16_32(void *dest, const void *src, size_t len)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    size_t i = 0;
#if defined(__SSE2__)
    // Eight source pixels fill one register, but their output is twice as wide, hence two stores
    // of 16 bytes, each holding four pixels.
    for (; i + 8 <= len; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 2));
        __m128i rg, ba;
        Rule::vec(p, &rg, &ba);
        // Interleaving the 16-bit lanes gives rg0, ba0, rg1, ba1 and so on. As x86 stores the low
        // byte first, that is R, G, B, A in memory, matching store_rgba. The low unpack yields
        // pixels 0 to 3, the high one pixels 4 to 7.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 4), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 4 + 16), _mm_unpackhi_epi16(rg, ba));
    }
#endif
    for (; i < len; i++) {
        unsigned int rg, ba;
        Rule::one(load16(s + i * 2), &rg, &ba);
        store_rgba(d + i * 4, rg, ba);
    }
}

// Widening of 5- and 6-bit fields by repeating their top bits.
inline unsigned int widen5(unsigned int x) { return (x << 3) | (x >> 2); }
// The repeated bits make both ends of the range exact: 0 stays 0 and 63 becomes 252 | 3 = 255,
// while 32 becomes 128 | 2 = 130. In the 5-bit form 31 becomes 248 | 7 = 255.
inline unsigned int widen6(unsigned int x) { return (x << 2) | (x >> 4); }
#if defined(__SSE2__)
// The shifts act on the whole 16-bit lane, so x must already be masked down to the bare field; a
// stray higher bit would end up in the result.
inline __m128i widen5(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 3), _mm_srli_epi16(x, 2)); }
inline __m128i widen6(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 2), _mm_srli_epi16(x, 4)); }
#endif

// Swaps the two outer 5-bit fields and leaves the 6-bit middle one in place: 0x001F becomes
// 0xF800. Applying it twice gives back the original, so it serves both directions.
struct Rgb565ToBgr565 {
    static uint16_t one(unsigned int p)
    {
        // p is wider than 16 bits here, so p << 11 also leaves bits above bit 15; the cast drops
        // them. The vector form needs no such step because its lanes are 16 bits wide.
        return static_cast<uint16_t>((p >> 11) | (p & 0x07E0) | (p << 11));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        return _mm_or_si128(_mm_or_si128(_mm_srli_epi16(p, 11), _mm_and_si128(p, splat16(0x07E0))),
                            _mm_slli_epi16(p, 11));
    }
#endif
};

// Reverses the order of the four fields: bits 0-4 go to 11-15, 5-9 to 6-10, 10-14 to 1-5, and bit
// 15 to bit 0. For example, 0x801F becomes 0xF801.
struct Rgba5551ToAbgr1555 {
    static uint16_t one(unsigned int p)
    {
        // The outer fields need no mask, since the shift or the cast removes their neighbours. The
        // middle two do: p >> 9 also brings down bits 9 and 15, and 0x003E cuts them off.
        return static_cast<uint16_t>((p << 11) | (p >> 15) | ((p >> 9) & 0x003E) | ((p << 1) & 0x07C0));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        const __m128i ra = _mm_or_si128(_mm_slli_epi16(p, 11), _mm_srli_epi16(p, 15));
        const __m128i bg = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 9), splat16(0x003E)),
                                        _mm_and_si128(_mm_slli_epi16(p, 1), splat16(0x07C0)));
        return _mm_or_si128(ra, bg);
    }
#endif
};

// Moving alpha from the top bit to the bottom while the colours keep their order is a rotation
// left by one: 0x8001 becomes 0x0003.
struct Bgra5551ToAbgr1555 {
    static uint16_t one(unsigned int p)
    {
        return static_cast<uint16_t>((p << 1) | (p >> 15));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        return _mm_or_si128(_mm_slli_epi16(p, 1), _mm_srli_epi16(p, 15));
    }
#endif
};

// Exchanges bits 0-4 with bits 10-14; the mask 0x83E0 holds green and alpha where they are. For
// example, 0x801F becomes 0xFC00. The exchange is its own inverse.
struct Rgba5551ToBgra5551 {
    static uint16_t one(unsigned int p)
    {
        return static_cast<uint16_t>(((p << 10) & 0x7C00) | ((p >> 10) & 0x001F) | (p & 0x83E0));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        const __m128i rb = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 10), splat16(0x7C00)),
                                        _mm_and_si128(_mm_srli_epi16(p, 10), splat16(0x001F)));
        return _mm_or_si128(rb, _mm_and_si128(p, splat16(0x83E0)));
    }
#endif
};

// Reverses the four 4-bit fields, so 0x1234 becomes 0x4321. The end fields fall out of the 12-bit
// shifts alone; the inner ones move by 4 and need masks to shed their neighbours.
struct Rgba4444ToAbgr4444 {
    static uint16_t one(unsigned int p)
    {
        return static_cast<uint16_t>((p << 12) | (p >> 12) | ((p >> 4) & 0x00F0) | ((p << 4) & 0x0F00));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        const __m128i ra = _mm_or_si128(_mm_slli_epi16(p, 12), _mm_srli_epi16(p, 12));
        const __m128i bg = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 4), splat16(0x00F0)),
                                        _mm_and_si128(_mm_slli_epi16(p, 4), splat16(0x0F00)));
        return _mm_or_si128(ra, bg);
    }
#endif
};

// A rotation left by one 4-bit field: alpha comes round from the top to the bottom and the colours
// move up in order, so 0x1234 becomes 0x2341.
struct Bgra4444ToAbgr4444 {
    static uint16_t one(unsigned int p)
    {
        return static_cast<uint16_t>((p << 4) | (p >> 12));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        return _mm_or_si128(_mm_slli_epi16(p, 4), _mm_srli_epi16(p, 12));
    }
#endif
};

// Exchanges the lowest field with the third and keeps the other two through 0xF0F0: 0x1234 becomes
// 0x1432.
struct Rgba4444ToBgra4444 {
    static uint16_t one(unsigned int p)
    {
        return static_cast<uint16_t>(((p << 8) & 0x0F00) | ((p >> 8) & 0x000F) | (p & 0xF0F0));
    }
#if defined(__SSE2__)
    static __m128i vec(__m128i p)
    {
        const __m128i rb = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 8), splat16(0x0F00)),
                                        _mm_and_si128(_mm_srli_epi16(p, 8), splat16(0x000F)));
        return _mm_or_si128(rb, _mm_and_si128(p, splat16(0xF0F0)));
    }
#endif
};

// 565 with the first colour in bits 0-4 (Swap false: red there; true: blue).
template <bool Swap>
struct From565 {
    // With Swap false, 0x001F gives rg = 0x00FF and ba = 0xFF00, that is the bytes 255, 0, 0, 255.
    // The source has no alpha, so the top byte of ba is set to opaque.
    static void one(unsigned int p, unsigned int *rg, unsigned int *ba)
    {
        const unsigned int low = widen5(p & 0x1F);
        const unsigned int g = widen6((p >> 5) & 0x3F);
        // No mask is needed: p comes from load16 and has nothing above bit 15, so only the five
        // top bits remain.
        const unsigned int high = widen5(p >> 11);
        *rg = (Swap ? high : low) | g << 8;
        *ba = (Swap ? low : high) | 0xFF00;
    }
#if defined(__SSE2__)
    static void vec(__m128i p, __m128i *rg, __m128i *ba)
    {
        const __m128i low = widen5(_mm_and_si128(p, splat16(0x1F)));
        const __m128i g = widen6(_mm_and_si128(_mm_srli_epi16(p, 5), splat16(0x3F)));
        // The shift is the logical one, which fills with zeros; an arithmetic shift would copy bit
        // 15 into the field and break widen5.
        const __m128i high = widen5(_mm_srli_epi16(p, 11));
        *rg = _mm_or_si128(Swap ? high : low, _mm_slli_epi16(g, 8));
        *ba = _mm_or_si128(Swap ? low : high, splat16(0xFF00));
    }
#endif
};

// 5551 with the first colour in bits 0-4 (Swap false: red there; true: blue).
template <bool Swap>
struct From5551 {
    // All three colours are 5 bits wide here, so green goes through widen5 too, and the top field
    // needs a mask to keep the alpha bit out.
    static void one(unsigned int p, unsigned int *rg, unsigned int *ba)
    {
        const unsigned int low = widen5(p & 0x1F);
        const unsigned int g = widen5((p >> 5) & 0x1F);
        const unsigned int high = widen5((p >> 10) & 0x1F);
        // The single alpha bit becomes 0 or 255, already placed in the high byte of ba.
        const unsigned int a = (p & 0x8000) ? 0xFF00 : 0;
        *rg = (Swap ? high : low) | g << 8;
        *ba = (Swap ? low : high) | a;
    }
#if defined(__SSE2__)
    static void vec(__m128i p, __m128i *rg, __m128i *ba)
    {
        const __m128i mask5 = splat16(0x1F);
        const __m128i low = widen5(_mm_and_si128(p, mask5));
        const __m128i g = widen5(_mm_and_si128(_mm_srli_epi16(p, 5), mask5));
        const __m128i high = widen5(_mm_and_si128(_mm_srli_epi16(p, 10), mask5));
        // The alpha bit smeared over the whole lane, then kept in the top byte.
        const __m128i a = _mm_and_si128(_mm_srai_epi16(p, 15), splat16(0xFF00));
        *rg = _mm_or_si128(Swap ? high : low, _mm_slli_epi16(g, 8));
        *ba = _mm_or_si128(Swap ? low : high, a);
    }
#endif
};

// 4444 with the first colour in bits 0-3 (Swap false: red there; true: blue).
// A 4-bit field n widens to n * 17; two fields in separate bytes of a lane
// widen together without carries.
template <bool Swap>
struct From4444 {
    // Multiplying by 17 copies a 4-bit value into both halves of its byte: 0xA becomes 0xAA. Both
    // bytes go in one multiplication, and the largest case, 0x0F0F * 17 = 0xFFFF, still fits 16
    // bits.
    static void one(unsigned int p, unsigned int *rg, unsigned int *ba)
    {
        const unsigned int c0 = p & 0xF, g = (p >> 4) & 0xF, c2 = (p >> 8) & 0xF, a = p >> 12;
        *rg = ((Swap ? c2 : c0) | g << 8) * 17;
        *ba = ((Swap ? c0 : c2) | a << 8) * 17;
    }
#if defined(__SSE2__)
    static void vec(__m128i p, __m128i *rg, __m128i *ba)
    {
        // Traced for 0x1234 with Swap false: even is 0x0204 and odd 0x0103, so lo is 0x0304 and hi
        // 0x0102. Or-ing each with itself shifted left by 4 stands in for the multiplication and
        // gives rg = 0x3344 and ba = 0x1122.
        const __m128i mask = splat16(0x0F0F);
        const __m128i even = _mm_and_si128(p, mask);                     // c0 | c2 << 8
        const __m128i odd = _mm_and_si128(_mm_srli_epi16(p, 4), mask);   // g | a << 8
        const __m128i c0 = _mm_and_si128(even, splat16(0x000F));
        const __m128i c2 = _mm_srli_epi16(even, 8);
        const __m128i g = _mm_slli_epi16(_mm_and_si128(odd, splat16(0x000F)), 8);
        const __m128i a = _mm_and_si128(odd, splat16(0x0F00));
        const __m128i lo = _mm_or_si128(Swap ? c2 : c0, g);
        const __m128i hi = _mm_or_si128(Swap ? c0 : c2, a);
        *rg = _mm_or_si128(lo, _mm_slli_epi16(lo, 4));
        *ba = _mm_or_si128(hi, _mm_slli_epi16(hi, 4));
    }
#endif
};

}  // namespace

void pixel_convert_bgra8888_rgba8888(void *dest, const void *src, size_t len)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    size_t i = 0;
#if defined(__SSE2__)
    // Green and alpha stay; red and blue trade places by swapping the 16-bit
    // halves of each pixel.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    for (; i + 4 <= len; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 4));
        // andnot inverts its first operand, so this keeps just the bytes that the mask leaves out,
        // red and blue.
        __m128i rb = _mm_andnot_si128(keep, p);
        // 0xB1 selects lanes 1, 0, 3, 2, which swaps neighbours. Each shuffle covers only half the
        // register, hence the pair.
        rb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 4), _mm_or_si128(_mm_and_si128(p, keep), rb));
    }
#endif
    for (; i < len; i++) {
        // All four bytes are read before the first write; with dest equal to src, storing red
        // first would otherwise destroy the blue still needed.
        const unsigned char b = s[i * 4 + 0], g = s[i * 4 + 1], r = s[i * 4 + 2], a = s[i * 4 + 3];
        d[i * 4 + 0] = r;
        d[i * 4 + 1] = g;
        d[i * 4 + 2] = b;
        d[i * 4 + 3] = a;
    }
}

void pixel_convert_rgb565_bgr565(void *dest, const void *src, size_t len)
{
    convert_16_16<Rgb565ToBgr565>(dest, src, len);
}

void pixel_convert_rgba5551_abgr1555(void *dest, const void *src, size_t len)
{
    convert_16_16<Rgba5551ToAbgr1555>(dest, src, len);
}

void pixel_convert_bgra5551_abgr1555(void *dest, const void *src, size_t len)
{
    convert_16_16<Bgra5551ToAbgr1555>(dest, src, len);
}

void pixel_convert_rgba5551_bgra5551(void *dest, const void *src, size_t len)
{
    convert_16_16<Rgba5551ToBgra5551>(dest, src, len);
}

void pixel_convert_rgba4444_abgr4444(void *dest, const void *src, size_t len)
{
    convert_16_16<Rgba4444ToAbgr4444>(dest, src, len);
}

void pixel_convert_bgra4444_abgr4444(void *dest, const void *src, size_t len)
{
    convert_16_16<Bgra4444ToAbgr4444>(dest, src, len);
}

void pixel_convert_rgba4444_bgra4444(void *dest, const void *src, size_t len)
{
    convert_16_16<Rgba4444ToBgra4444>(dest, src, len);
}

// Red sits in the low bits of this source, so Swap is false. As in all the conversions to 8888,
// dest needs len * 4 bytes, twice the size of a 16-bit source.
void pixel_convert_rgb565_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From565<false>>(dest, src, len);
}

void pixel_convert_bgr565_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From565<true>>(dest, src, len);
}

void pixel_convert_rgba5551_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From5551<false>>(dest, src, len);
}

void pixel_convert_bgra5551_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From5551<true>>(dest, src, len);
}

void pixel_convert_rgba4444_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From4444<false>>(dest, src, len);
}

void pixel_convert_bgra4444_rgba8888(void *dest, const void *src, size_t len)
{
    convert_16_32<From4444<true>>(dest, src, len);
}

// Grey level to opaque grey: each source byte is repeated as R, G and B and followed by 255, so
// the output is four times as long as the input.
void pixel_convert_l8_rgba8888(void *dest, const void *src, size_t len)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 16 <= len; i += 16) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        // The first interleave builds byte pairs: (l, l) for R and G, (l, 255) for B and A. The
        // second, on 16-bit lanes, joins them into pixels, so a level of 0x40 ends as 40 40 40 FF.
        const __m128i ll_lo = _mm_unpacklo_epi8(l, l), ll_hi = _mm_unpackhi_epi8(l, l);
        const __m128i la_lo = _mm_unpacklo_epi8(l, ones), la_hi = _mm_unpackhi_epi8(l, ones);
        __m128i *out = reinterpret_cast<__m128i *>(d + i * 4);
        // The four stores follow source order: the low halves hold pixels 0 to 7, the high halves
        // 8 to 15.
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(ll_lo, la_lo));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(ll_lo, la_lo));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(ll_hi, la_hi));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(ll_hi, la_hi));
    }
#endif
    for (; i < len; i++) {
        const unsigned char l = s[i];
        d[i * 4 + 0] = l;
        d[i * 4 + 1] = l;
        d[i * 4 + 2] = l;
        d[i * 4 + 3] = 255;
    }
}

// Coverage to white: the source byte becomes alpha and the colours are fixed at 255.
void pixel_convert_a8_rgba8888(void *dest, const void *src, size_t len)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 16 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        // Operand order matters: the first operand lands in the lower byte, so blue gets 255 and
        // alpha the source value.
        const __m128i ba_lo = _mm_unpacklo_epi8(ones, a), ba_hi = _mm_unpackhi_epi8(ones, a);
        __m128i *out = reinterpret_cast<__m128i *>(d + i * 4);
        // The red and green pair is 255, 255 for each pixel, so the constant itself serves as that
        // half.
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(ones, ba_lo));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(ones, ba_lo));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(ones, ba_hi));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(ones, ba_hi));
    }
#endif
    for (; i < len; i++) {
        d[i * 4 + 0] = 255;
        d[i * 4 + 1] = 255;
        d[i * 4 + 2] = 255;
        d[i * 4 + 3] = s[i];
    }
}
