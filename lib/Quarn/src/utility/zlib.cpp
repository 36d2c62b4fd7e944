// The engine's compression over the system zlib.

#include "utility/zlib-layer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quarn/memory.h>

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
    // zlib refuses a null output pointer even when no room is offered.
    Bytef empty_output;
    z_stream z;
    init_stream(&z);
    if (inflateInit(&z) != Z_OK) {
        return 0;
    }
    z.next_in = static_cast<Bytef *>(const_cast<void *>(in_data));
    z.avail_in = static_cast<uInt>(in_size);
    z.next_out = out_buffer ? static_cast<Bytef *>(out_buffer) : &empty_output;
    z.avail_out = static_cast<uInt>(out_bufsize);

    const int result = inflate(&z, Z_FINISH);
    const int length = out_bufsize - static_cast<int>(z.avail_out);
    inflateEnd(&z);
    if (result != Z_STREAM_END) {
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
