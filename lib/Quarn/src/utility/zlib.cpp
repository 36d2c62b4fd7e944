// The engine's compression over the system zlib.

#include "utility/zlib-layer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quarn/memory.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUARN_ADLER_SSE2 1
#endif

namespace {

// Growing output adds at most this much at a time.
constexpr int GROW_LIMIT = 65536;

void init_stream(z_stream *z)
{
    std::memset(z, 0, sizeof(*z));
    z->zalloc = zalloc;
    z->zfree = zfree;
    z->opaque = nullptr;
}

// Grows the buffer by min(size, 64 KiB), halving the step while the allocator
// refuses.  False when even one more byte cannot be had or the size would
// leave the signed 32-bit range; the buffer is then unchanged.
bool grow_buffer(uint8_t **buf, int *size, int mem_flags)
{
    int64_t step = std::min(*size, GROW_LIMIT);
    if (step < 1) {
        step = 1;
    }
    if (*size + step > INT32_MAX) {
        return false;
    }
    for (; step >= 1; step /= 2) {
        void *grown = mem_realloc(*buf, *size + step, mem_flags);
        if (grown) {
            *buf = static_cast<uint8_t *>(grown);
            *size = static_cast<int>(*size + step);
            return true;
        }
    }
    return false;
}

// Cuts the buffer down to what was produced; the larger block is kept when
// the allocator cannot shrink it.
void *shrink_buffer(uint8_t *buf, int length, int mem_flags)
{
    void *shrunk = mem_realloc(buf, std::max(length, 1), mem_flags);
    return shrunk ? shrunk : buf;
}

// The Adler-32 checksum of a zlib stream's data (RFC 1950).
constexpr uint32_t ADLER_BASE = 65521;
// The most bytes summed before the sums must be reduced, as in RFC 1950's
// reference code; a multiple of 16.
constexpr size_t ADLER_BLOCK = 5552;

uint32_t adler32_of(const uint8_t *data, size_t size)
{
    uint64_t a = 1, b = 0;
    while (size > 0) {
        size_t n = std::min(size, ADLER_BLOCK);
        size -= n;
#ifdef QUARN_ADLER_SSE2
        // Sixteen bytes a step.  Over a block of k steps, b grows by
        // 16 x (the byte sums of all earlier steps) plus each step's bytes
        // weighted 16 down to 1; a by the byte sum.
        const size_t steps = n / 16;
        if (steps > 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i weights_lo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i weights_hi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sum = zero, earlier = zero, weighted = zero;
            for (size_t i = 0; i < steps; i++) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i));
                earlier = _mm_add_epi32(earlier, sum);
                sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_lo));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_hi));
            }
            alignas(16) uint32_t lanes[3][4];
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), sum);
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), earlier);
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[2]), weighted);
            uint64_t block_sum = 0, block_earlier = 0, block_weighted = 0;
            for (int lane = 0; lane < 4; lane++) {
                block_sum += lanes[0][lane];
                block_earlier += lanes[1][lane];
                block_weighted += lanes[2][lane];
            }
            b += 16 * steps * a + 16 * block_earlier + block_weighted;
            a += block_sum;
            data += 16 * steps;
            n -= 16 * steps;
        }
#endif
        for (size_t i = 0; i < n; i++) {
            a += data[i];
            b += a;
        }
        data += n;
        a %= ADLER_BASE;
        b %= ADLER_BASE;
    }
    return static_cast<uint32_t>(b << 16 | a);
}

// Whether a zlib stream header (RFC 1950) is one zlib's inflate takes: deflate
// data in a window of at most 32 KiB, a valid check, no preset dictionary.
bool zlib_header_accepted(const uint8_t *header)
{
    const unsigned cmf = header[0], flg = header[1];
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0
           && !(flg & 0x20);
}

int64_t stream_position(const z_stream *z)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(z->opaque));
}

// Runs a stream over the whole input into a new buffer that starts at the input's
// size and grows as needed. Answers the buffer cut to the output, its length in
// *out_size_ret; null on any failure, with the stream ended and the buffer freed.
// Progress with room left over means the input ended before the stream did.
template <typename Init, typename Step, typename End>
void *run_into_new_buffer(const void *in_data, int in_size, int *out_size_ret, int mem_flags,
                          Init init, Step step, End end)
{
    if (!in_data || in_size < 0 || !out_size_ret) {
        return nullptr;
    }
    mem_flags &= ~MEM_ALLOC_CLEAR;

    int out_size = std::max(in_size, 1);
    auto *buf = static_cast<uint8_t *>(mem_alloc(out_size, 0, mem_flags));
    if (!buf) {
        return nullptr;
    }
    z_stream z;
    init_stream(&z);
    if (!init(&z)) {
        mem_free(buf);
        return nullptr;
    }
    z.next_in = static_cast<Bytef *>(const_cast<void *>(in_data));
    z.avail_in = static_cast<uInt>(in_size);
    z.next_out = buf;
    z.avail_out = static_cast<uInt>(out_size);

    for (;;) {
        const int result = step(&z);
        if (result == Z_STREAM_END) {
            break;
        }
        if ((result != Z_OK && result != Z_BUF_ERROR) || z.avail_out != 0
            || !grow_buffer(&buf, &out_size, mem_flags)) {
            end(&z);
            mem_free(buf);
            return nullptr;
        }
        z.next_out = buf + z.total_out;
        z.avail_out = static_cast<uInt>(out_size - static_cast<int>(z.total_out));
    }
    const int length = static_cast<int>(z.total_out);
    end(&z);
    *out_size_ret = length;
    return shrink_buffer(buf, length, mem_flags);
}

}  // namespace

void *zalloc(void *opaque, unsigned int items, unsigned int size)
{
    // zlib keeps pointers and 64-bit fields in its blocks.
    return mem_alloc(static_cast<int64_t>(items) * size, alignof(std::max_align_t), MEM_ALLOC_TEMP);
}

void zfree(void *opaque, void *ptr)
{
    mem_free(ptr);
}

void *zlib_compress(const void *in_data, int in_size, int *out_size_ret, int mem_flags, int level)
{
    level = std::clamp(level, -1, 9);
    return run_into_new_buffer(
        in_data, in_size, out_size_ret, mem_flags,
        [level](z_stream *z) { return deflateInit(z, level) == Z_OK; },
        [](z_stream *z) { return deflate(z, Z_FINISH); }, deflateEnd);
}

void *zlib_decompress(const void *in_data, int in_size, int *out_size_ret, int mem_flags)
{
    return run_into_new_buffer(
        in_data, in_size, out_size_ret, mem_flags,
        [](z_stream *z) { return inflateInit(z) == Z_OK; },
        [](z_stream *z) { return inflate(z, Z_NO_FLUSH); }, inflateEnd);
}

int zlib_decompress_to(const void *in_data, int in_size, void *out_buffer, int out_bufsize,
                       int *out_size_ret)
{
    if (!in_data || in_size < 0 || out_bufsize < 0 || (!out_buffer && out_bufsize > 0)) {
        return 0;
    }
    // The zlib wrapper is read here and only the deflate data inside it is
    // left to zlib: its own checksum runs a byte at a time, a tenth of the
    // whole inflate, where ours takes sixteen.  The same streams pass.
    const auto *in = static_cast<const uint8_t *>(in_data);
    if (in_size < 2 || !zlib_header_accepted(in)) {
        return 0;
    }
    // zlib refuses a null output pointer even when no room is offered.
    Bytef empty_output;
    z_stream z;
    init_stream(&z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return 0;
    }
    z.next_in = const_cast<Bytef *>(in + 2);
    z.avail_in = static_cast<uInt>(in_size - 2);
    z.next_out = out_buffer ? static_cast<Bytef *>(out_buffer) : &empty_output;
    z.avail_out = static_cast<uInt>(out_bufsize);

    const int result = inflate(&z, Z_FINISH);
    const int length = out_bufsize - static_cast<int>(z.avail_out);
    const uint8_t *trailer = z.next_in;
    const uInt trailer_size = z.avail_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END || trailer_size < 4) {
        return 0;
    }
    const uint32_t expected = uint32_t(trailer[0]) << 24 | uint32_t(trailer[1]) << 16
                              | uint32_t(trailer[2]) << 8 | uint32_t(trailer[3]);
    if (adler32_of(static_cast<const uint8_t *>(out_buffer), size_t(length)) != expected) {
        return 0;
    }
    if (out_size_ret) {
        *out_size_ret = length;
    }
    return 1;
}

void *zlib_create_state(void)
{
    auto *z = static_cast<z_stream *>(mem_alloc(sizeof(z_stream), alignof(z_stream), MEM_ALLOC_TEMP));
    if (!z) {
        return nullptr;
    }
    init_stream(z);
    if (inflateInit(z) != Z_OK) {
        mem_free(z);
        return nullptr;
    }
    return z;
}

int zlib_decompress_partial(void *state, const void *in_data, int in_size, void *out_buffer,
                            int out_bufsize, int *out_size_ret)
{
    auto *z = static_cast<z_stream *>(state);
    if (!z || !in_data || in_size < 0 || out_bufsize < 0 || (!out_buffer && out_bufsize > 0)) {
        return 0;
    }
    const int64_t produced = stream_position(z);
    if (out_bufsize < produced) {
        return 0;
    }
    Bytef empty_output;
    z->next_in = static_cast<Bytef *>(const_cast<void *>(in_data));
    z->avail_in = static_cast<uInt>(in_size);
    z->next_out = out_buffer ? static_cast<Bytef *>(out_buffer) + produced : &empty_output;
    z->avail_out = static_cast<uInt>(out_bufsize - produced);

    const int result = inflate(z, Z_NO_FLUSH);
    const int total = out_bufsize - static_cast<int>(z->avail_out);
    const uInt input_left = z->avail_in;
    z->next_in = nullptr;
    z->avail_in = 0;
    z->next_out = nullptr;
    z->avail_out = 0;
    z->opaque = reinterpret_cast<void *>(static_cast<intptr_t>(total));

    if (result == Z_STREAM_END
        || ((result == Z_OK || result == Z_BUF_ERROR) && input_left == 0)) {
        if (out_size_ret) {
            *out_size_ret = total;
        }
        return result == Z_STREAM_END ? 1 : -1;
    }
    return 0;
}

void zlib_destroy_state(void *state)
{
    auto *z = static_cast<z_stream *>(state);
    if (!z) {
        return;
    }
    inflateEnd(z);
    mem_free(z);
}
