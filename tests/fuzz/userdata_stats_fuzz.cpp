// Feeds arbitrary bytes to the statistics file reader.  The first byte picks
// how many statistics are registered and the next ones their kinds; the rest
// is the file.  Checks what the reader promises for any file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sysdep/sys-userdata.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

int stat_bytes(UserStatType type)
{
    switch (type) {
    case USERDATA_STAT_FLAG:
        return 1;
    case USERDATA_STAT_UINT32:
    case USERDATA_STAT_UINT32_MAX:
        return 4;
    default:
        return 8;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int count = data[0] % 33;
    if (size < size_t(1 + count)) {
        return 0;
    }
    std::vector<UserStatInfo> info(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        info[size_t(i)] = {i, UserStatType(1 + data[1 + i] % 5), nullptr};
    }
    // The file in a block of its own size, so that reading past it is caught.
    const size_t file_size = size - 1 - size_t(count);
    std::vector<uint8_t> file(data + 1 + count, data + size);
    std::vector<double> values(size_t(count) + 1, 123.0);

    sys_userdata_decode_stats(file.data(), uint32_t(file_size), info.data(), values.data(),
                              count);

    require(values[size_t(count)] == 123.0);  // nothing written past the table
    size_t pos = 0;
    for (int i = 0; i < count; i++) {
        const UserStatType type = info[size_t(i)].type;
        const double v = values[size_t(i)];
        pos += size_t(stat_bytes(type));
        if (pos > file_size) {
            // Not reached by the data: zero, as is everything after it.
            for (int k = i; k < count; k++) {
                require(values[size_t(k)] == 0);
            }
            break;
        }
        switch (type) {
        case USERDATA_STAT_FLAG:
            require(v == 0 || v == 1);
            require((v == 1) == (file[pos - 1] == 1));
            break;
        case USERDATA_STAT_UINT32:
        case USERDATA_STAT_UINT32_MAX: {
            const uint32_t raw = uint32_t(file[pos - 4]) << 24 | uint32_t(file[pos - 3]) << 16
                                 | uint32_t(file[pos - 2]) << 8 | uint32_t(file[pos - 1]);
            require(v == double(raw));
            break;
        }
        default: {
            uint64_t raw = 0;
            for (size_t k = pos - 8; k < pos; k++) {
                raw = raw << 8 | file[k];
            }
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            require(bits == raw);
            break;
        }
        }
    }
    return 0;
}
