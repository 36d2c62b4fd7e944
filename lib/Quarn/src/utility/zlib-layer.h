#pragma once

// The engine's compression on top of the system zlib.  Buffers handed out
// come from the engine allocator; failures never leave a buffer or a zlib
// stream behind.  Sizes are signed 32-bit counts.

// A new buffer holding a zlib stream of the input, its length in
// *out_size_ret; null on failure.  level runs from -1 (zlib's default) to 9;
// values outside that are clamped.
void *zlib_compress(const void *in_data, int in_size, int *out_size_ret, int mem_flags, int level);

// A new buffer holding the inflated stream (at least 1 byte long, even for an
// empty result), its length in *out_size_ret; null on failure or when the
// input ends before the stream does.
void *zlib_decompress(const void *in_data, int in_size, int *out_size_ret, int mem_flags);

// Inflates the whole stream into out_buffer: 1 when it ended within the
// buffer (length in *out_size_ret when given), else 0.
int zlib_decompress_to(const void *in_data, int in_size, void *out_buffer, int out_bufsize,
                       int *out_size_ret);

// A streaming inflate state, or null.
void *zlib_create_state(void);

// Inflates the next piece of input into out_buffer after the output of the
// earlier calls.  1 when the stream has ended, -1 when it needs more input,
// 0 on error (including input left over because the buffer is full).  The
// total produced so far goes to *out_size_ret (when given) on 1 and -1.
int zlib_decompress_partial(void *state, const void *in_data, int in_size, void *out_buffer,
                            int out_bufsize, int *out_size_ret);

void zlib_destroy_state(void *state);

// zlib's allocation hooks, on the engine allocator's temporary pool.
void *zalloc(void *opaque, unsigned int items, unsigned int size);
void zfree(void *opaque, void *ptr);
