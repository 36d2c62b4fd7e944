// Feeds arbitrary bytes to the PNG decoder: it answers null or pixels of the
// size it reports, and reads nothing outside its input.
#include <quarn/memory.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utility/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly `size` bytes, so that any overread is caught.
    std::vector<uint8_t> copy(data, data + size);
    int width = -1, height = -1;
    uint8_t *pixels = png_parse(copy.data(), uint32_t(copy.size()), 0, &width, &height);
    if (pixels) {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            std::abort();
        }
        // Touch every byte the decoder claims to have written.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size_t(width) * height * 4; i++) {
            sum = uint8_t(sum + pixels[i]);
        }
        mem_free(pixels);
    }
    return 0;
}
