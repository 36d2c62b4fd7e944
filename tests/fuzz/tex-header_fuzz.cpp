// Feeds arbitrary bytes to the TEX header reader: an accepted header always
// describes pixel and bitmap ranges inside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <quarn/memory.h>

#include "utility/tex-file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    // The reader needs 4-byte alignment, which an engine buffer has.
    uint8_t *copy = static_cast<uint8_t *>(mem_alloc(int64_t(size) + 1, 4, 0));
    std::memcpy(copy, data, size);
    TexFileHeader header;
    if (tex_parse_header(copy, int(size), &header)) {
        const int64_t len = int64_t(size);
        if (header.pixels_offset < 0 || header.pixels_offset > len
            || int64_t(header.pixels_offset) + header.pixels_size > len
            || header.bitmap_offset < 0 || header.bitmap_offset > len
            || int64_t(header.bitmap_offset) + header.bitmap_size > len
            || header.version != 2 || std::memcmp(header.magic, "TEX\n", 4) != 0) {
            std::abort();
        }
    }
    mem_free(copy);
    return 0;
}
