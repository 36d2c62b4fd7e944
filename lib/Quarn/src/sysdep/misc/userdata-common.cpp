// Pieces of the user-data storage that do not depend on the platform: the
// statistics file's encoding, save-file names found by a scan, and the path
// of a save file's picture.

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/sys-userdata.h"

namespace {

int stat_bytes(UserStatType type)
{
    switch (type) {
    case USERDATA_STAT_FLAG:
        return 1;
    case USERDATA_STAT_UINT32:
    case USERDATA_STAT_UINT32_MAX:
        return 4;
    case USERDATA_STAT_DOUBLE:
    case USERDATA_STAT_DOUBLE_MAX:
        return 8;
    }
    return 0;
}

}  // namespace

bool sys_userdata_picture_path(const char *path, char *buf, int bufsize, const char *separators)
{
    const char *name = path;
    for (const char *s = path; *s; s++) {
        if (std::strchr(separators, *s)) {
            name = s + 1;
        }
    }
    const char *dot = std::strrchr(name, '.');
    const int stem = dot ? int(dot - path) : int(std::strlen(path));
    return strformat_check(buf, bufsize, "%.*s.png", stem, path);
}

void sys_userdata_scan_mark(SysUserDataParams *params, const char *name)
{
    if (std::strncmp(name, "save-", 5) != 0) {
        return;
    }
    const char *s = name + 5;
    int64_t n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        // Saturates well above any number a scan can ask for.
        n = n > (int64_t(1) << 40) ? n : n * 10 + (*s - '0');
    }
    const int64_t first = params->savefile_num;
    if (std::strcmp(s, ".bin") == 0 && n >= first && n < first + params->scan_count) {
        params->scan_buffer[n - first] = 1;
    }
}

uint8_t *sys_userdata_encode_stats(const SysUserDataParams *params, uint32_t *size_ret)
{
    int64_t size = 0;
    for (int i = 0; i < params->stat_count; i++) {
        size += stat_bytes(params->stat_info[i].type);
    }
    uint8_t *data = static_cast<uint8_t *>(mem_alloc(size ? size : 1, 0, MEM_ALLOC_TEMP));
    if (!data) {
        return nullptr;
    }
    uint8_t *out = data;
    for (int i = 0; i < params->stat_count; i++) {
        const double value = params->stat_values[i];
        uint64_t bits;
        switch (params->stat_info[i].type) {
        case USERDATA_STAT_FLAG:
            *out++ = value != 0 ? 1 : 0;
            continue;
        case USERDATA_STAT_UINT32:
        case USERDATA_STAT_UINT32_MAX:
            // NaN fails every comparison and is stored as 0.
            bits = !(value > 0) ? 0 : value > 4294967295.0 ? 4294967295u : uint32_t(value);
            for (int shift = 24; shift >= 0; shift -= 8) {
                *out++ = uint8_t(bits >> shift);
            }
            continue;
        case USERDATA_STAT_DOUBLE:
        case USERDATA_STAT_DOUBLE_MAX:
            std::memcpy(&bits, &value, 8);
            for (int shift = 56; shift >= 0; shift -= 8) {
                *out++ = uint8_t(bits >> shift);
            }
            continue;
        }
    }
    *size_ret = uint32_t(size);
    return data;
}

void sys_userdata_decode_stats(const void *data, uint32_t size, const UserStatInfo *info,
                               double *values, int count)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    uint32_t pos = 0;
    for (int i = 0; i < count; i++) {
        values[i] = 0;
    }
    for (int i = 0; i < count; i++) {
        const int need = stat_bytes(info[i].type);
        if (need == 0 || size - pos < uint32_t(need)) {
            return;
        }
        uint64_t raw = 0;
        for (int k = 0; k < need; k++) {
            raw = raw << 8 | bytes[pos + k];
        }
        pos += uint32_t(need);
        switch (info[i].type) {
        case USERDATA_STAT_FLAG:
            values[i] = raw == 1 ? 1 : 0;
            break;
        case USERDATA_STAT_UINT32:
        case USERDATA_STAT_UINT32_MAX:
            values[i] = double(raw);
            break;
        case USERDATA_STAT_DOUBLE:
        case USERDATA_STAT_DOUBLE_MAX:
            std::memcpy(&values[i], &raw, 8);
            break;
        }
    }
}
