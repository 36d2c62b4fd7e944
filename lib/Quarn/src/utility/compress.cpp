// Front end of the engine's compression: argument checks, and the streaming
// state that remembers how much output the stream has produced.

#include "utility/compress.h"

#include <cstdint>

#include <quarn/memory.h>

#include "utility/zlib-layer.h"

// The wrapper owns the inner state. The two are made together and released together, so a pointer
// handed out by decompress_create_state has a non-null inner state.
struct DecompressState {
    void *state;   // the zlib layer's streaming state
    int32_t size;  // output produced so far, as last reported
};

namespace quarn {

void *compress(const void *in_data, int in_size, int *out_size_ret, int mem_flags, int level)
{
    // Only a negative size is refused. An input of zero bytes passes, provided its pointer is not
    // null, and the zlib layer decides the result.
    if (!in_data || in_size < 0 || !out_size_ret) {
        return nullptr;
    }
    return zlib_compress(in_data, in_size, out_size_ret, mem_flags, level);
}

}  // namespace quarn

void *decompress(const void *in_data, int in_size, int *out_size_ret, int mem_flags)
{
    if (!in_data || in_size < 0 || !out_size_ret) {
        return nullptr;
    }
    return zlib_decompress(in_data, in_size, out_size_ret, mem_flags);
}

int decompress_to(const void *in_data, int in_size, void *out_buffer, int out_bufsize,
                  int *out_size_ret)
{
    // A null output buffer is accepted when its size is 0. out_size_ret is optional here, so it is
    // handed on unchecked.
    if (!in_data || in_size < 0 || out_bufsize < 0 || (!out_buffer && out_bufsize > 0)) {
        return 0;
    }
    return zlib_decompress_to(in_data, in_size, out_buffer, out_bufsize, out_size_ret);
}

DecompressState *decompress_create_state(void)
{
    auto *state = static_cast<DecompressState *>(
        mem_alloc(sizeof(DecompressState), alignof(DecompressState), MEM_ALLOC_TEMP));
    if (!state) {
        return nullptr;
    }
    state->state = zlib_create_state();
    // Creation is all or nothing: the wrapper is released if the inner state could not be made, so
    // the caller has nothing to clean up after a null result.
    if (!state->state) {
        mem_free(state);
        return nullptr;
    }
    state->size = 0;
    return state;
}

void decompress_destroy_state(DecompressState *state)
{
    if (!state) {
        return;
    }
    // The inner state goes first, because its pointer is read from the wrapper.
    zlib_destroy_state(state->state);
    mem_free(state);
}

int decompress_partial(DecompressState *state, const void *in_data, int in_size,
                       void *out_buffer, int out_bufsize, int *out_size_ret)
{
    if (!state || !in_data || in_size < 0 || out_bufsize < 0 || (!out_buffer && out_bufsize > 0)) {
        return 0;
    }
    // A local receives the total, so the zlib layer has somewhere to write it even when the caller
    // passes no out_size_ret.
    int size = 0;
    const int result = zlib_decompress_partial(state->state, in_data, in_size, out_buffer,
                                               out_bufsize, &size);
    // Both 1 (ended) and -1 (more input needed) come with a usable total. On 0 the recorded size
    // and the caller's variable keep their earlier values.
    if (result != 0) {
        state->size = size;
        if (out_size_ret) {
            *out_size_ret = size;
        }
    }
    return result;
}
