// Feeds arbitrary bytes to the DDS header reader: every level it reports
// lies inside the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utility/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    DDSInfo info;
    if (dds_get_info(copy.data(), uint32_t(copy.size()), &info)) {
        if (info.width <= 0 || info.height <= 0 || info.stride < 0 || info.mipmaps > 15) {
            std::abort();
        }
        const uint8_t *end = copy.data() + copy.size();
        for (int i = 0; i <= info.mipmaps; i++) {
            if (!info.data[i] || info.data[i] < copy.data() + 128 || info.data[i] > end) {
                std::abort();
            }
        }
        for (int i = info.mipmaps + 1; i < 16; i++) {
            if (info.data[i]) {
                std::abort();
            }
        }
    }
    return 0;
}
