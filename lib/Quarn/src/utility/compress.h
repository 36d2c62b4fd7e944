#pragma once

// Whole-buffer and streaming compression of zlib streams.  Every function
// answers null or 0 for invalid arguments: missing input, a negative size, a
// missing output buffer with a non-zero size, a missing size output where one
// is required.

#include <cstdint>

struct DecompressState;

// The most a deflate stream can give for each of its bytes: a match of 258
// bytes coded in two bits.  A zlib stream of n bytes never inflates to more
// than n times this, so a larger claimed size is a damaged or hostile one.
inline constexpr int64_t INFLATE_MAX_RATIO = 1032;

// Whether a zlib stream of in_size bytes (a file's size, far below 2^53) can
// inflate to out_size bytes.
inline bool inflate_size_is_possible(int64_t in_size, int64_t out_size)
{
    return in_size >= 0 && out_size >= 0 && out_size <= in_size * INFLATE_MAX_RATIO;
}

namespace quarn {

// A new buffer holding a zlib stream of the input at the given level (-1 for
// the default, clamped into -1..9), its length in *out_size_ret.
void *compress(const void *in_data, int in_size, int *out_size_ret, int mem_flags, int level);

}  // namespace quarn

// A new buffer (allocated with mem_flags, never zero-filled) holding the
// inflated data, its length in *out_size_ret.
void *decompress(const void *in_data, int in_size, int *out_size_ret, int mem_flags);

// 1 when the whole stream was inflated into out_buffer (length in
// *out_size_ret when given), 0 otherwise.
int decompress_to(const void *in_data, int in_size, void *out_buffer, int out_bufsize,
                  int *out_size_ret);

DecompressState *decompress_create_state(void);
void decompress_destroy_state(DecompressState *state);

// Inflates the next piece of a stream; every call passes the same output
// buffer, and output continues where the previous call stopped.  1 when the
// stream has ended, -1 when more input is needed, 0 on error.  *out_size_ret
// (when given) receives the total produced so far.
int decompress_partial(DecompressState *state, const void *in_data, int in_size,
                       void *out_buffer, int out_bufsize, int *out_size_ret);
