// Inflates arbitrary bytes with the engine's inflater, whole and one byte at a
// time, into a bounded buffer.  Both ways must agree, and wherever zlib accepts
// the same stream the output must match zlib's.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utility/tinflate.h"

namespace {

constexpr int OUTPUT_LIMIT = 1 << 16;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool has_zlib_header(const uint8_t *data, size_t size)
{
    return size >= 2 && (data[0] & 0x0F) == 8 && !(data[0] & 0x80) && ((data[0] << 8) | data[1]) % 31 == 0;
}

// zlib's output for the stream, or false when zlib refuses it or it does not
// fit the limit.
bool zlib_inflate(const uint8_t *data, size_t size, std::vector<uint8_t> *out)
{
    z_stream z{};
    if (inflateInit2(&z, has_zlib_header(data, size) ? 15 : -15) != Z_OK) {
        return false;
    }
    out->assign(OUTPUT_LIMIT, 0);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out->data();
    z.avail_out = OUTPUT_LIMIT;
    const int result = inflate(&z, Z_FINISH);
    out->resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20)) {
        return 0;
    }
    const int n = static_cast<int>(size);

    std::vector<uint8_t> whole(OUTPUT_LIMIT);
    uint32_t whole_crc = 0;
    const int whole_length = tinflate(data, n, whole.data(), OUTPUT_LIMIT, &whole_crc);

    std::vector<uint8_t> state(tinflate_state_size() + 16);
    void *aligned = state.data() + (-reinterpret_cast<uintptr_t>(state.data()) & 15);
    std::memset(aligned, 0, tinflate_state_size());
    std::vector<uint8_t> pieces(OUTPUT_LIMIT);
    int result = 1, length = -1;
    uint32_t crc = 0;
    for (int i = 0; i < n && result == 1; i++) {
        result = tinflate_partial(data + i, 1, pieces.data(), OUTPUT_LIMIT, &length, &crc, aligned,
                                  tinflate_state_size());
    }
    if (n == 0) {
        result = tinflate_partial(data, 0, pieces.data(), OUTPUT_LIMIT, &length, &crc, aligned,
                                  tinflate_state_size());
    }
    check((whole_length >= 0) == (result == 0));
    if (whole_length >= 0) {
        check(length == whole_length && crc == whole_crc);
        const int stored = whole_length < OUTPUT_LIMIT ? whole_length : OUTPUT_LIMIT;
        check(std::memcmp(whole.data(), pieces.data(), stored) == 0);
    }

    std::vector<uint8_t> reference;
    if (zlib_inflate(data, size, &reference)) {
        check(whole_length == static_cast<int>(reference.size()));
        check(std::memcmp(whole.data(), reference.data(), reference.size()) == 0);
        check(whole_crc == static_cast<uint32_t>(crc32(0, reference.data(), static_cast<uInt>(reference.size()))));
    }
    return 0;
}
