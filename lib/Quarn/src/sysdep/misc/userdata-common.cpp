// The user-data operations as every platform runs them: where each kind of
// data lives, saves with their pictures, loads, scans, screenshots and
// statistics.  Reading, writing and deleting a file are the platform's.

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include <quarn/syserr.h>

#include "sysdep/sys-files.h"
#include "sysdep/sys-userdata.h"
#include "utility/png.h"

namespace {

// Paths longer than this fail.
constexpr int PATH_BUFSIZE = 780;

// Files of 4 GiB or more are not loaded.
constexpr int64_t MAX_LOAD_SIZE = int64_t(1) << 32;

// Null until sys_userdata_test_set_rename_hook() installs a function; sys_userdata_before_rename()
// tests for that.
void (*rename_hook)(const char *temp_path, const char *path);

// Size of one value in the statistics file. The encoder sums these to size its buffer and the
// decoder steps by them, so each must equal the bytes the encoder writes for that type. A flag, a
// uint32 and a double take 1 + 4 + 8 = 13 bytes. An unknown type gives 0, which stops the decoder.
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

// These operations build their path from datafile_path, so sys_userdata_perform() refuses them
// when it is null.
bool is_datafile_op(SysUserDataOp op)
{
    return op == SYS_USERDATA_SAVE_DATA || op == SYS_USERDATA_LOAD_DATA
           || op == SYS_USERDATA_DELETE_DATA;
}

bool picture_path(const char *path, char *buf, int bufsize)
{
    return sys_userdata_picture_path(path, buf, bufsize, SYS_USERDATA_SEPARATORS);
}

// PNG bytes of an RGBA picture, alpha dropped; null on failure.
void *encode_picture(const void *pixels, int width, int height, uint32_t *size_ret)
{
    return png_create(pixels, width, height, 0, -1, 0, MEM_ALLOC_TEMP, size_ret);
}

// Shared by saves, settings, data files, screenshots and statistics; only a save file goes on to
// the picture step.
bool do_save(SysUserDataParams *params, const char *path, const void *data, uint32_t size)
{
    // The main file goes first, so a failed save leaves the earlier picture untouched.
    if (!sys_userdata_write_file(path, data, size)) {
        return false;
    }
    // Tests the operation, not save_image, because a screenshot sets save_image as well: its
    // picture path would be the very file just written.
    if (params->operation != SYS_USERDATA_SAVE_SAVEFILE) {
        return true;
    }
    // The picture is an extra: nothing about it fails the save file.
    char png_path[PATH_BUFSIZE];
    if (!picture_path(path, png_path, sizeof(png_path))) {
        return true;
    }
    if (params->save_image) {
        uint32_t png_size = 0;
        void *png = encode_picture(params->save_image, params->save_image_width,
                                   params->save_image_height, &png_size);
        if (png) {
            sys_userdata_write_file(png_path, png, png_size);
            mem_free(png);
        }
    } else {
        // An old picture must not pass for the new save's.
        sys_userdata_delete_file(png_path);
    }
    return true;
}

// On success the caller owns load_data and, for a save file, load_image. If the main file can't be
// read, the load fields keep their old values.
bool do_load(SysUserDataParams *params, const char *path)
{
    void *data = nullptr;
    uint32_t size = 0;
    bool missing;
    // A missing file is a failure like any other here, unlike in do_load_stats().
    if (!sys_userdata_read_file(path, &data, &size, &missing)) {
        return false;
    }
    if (params->operation == SYS_USERDATA_LOAD_SAVEFILE) {
        // Cleared before the picture is tried, so a missing or unreadable one leaves null and 0 x
        // 0 while the load still succeeds.
        params->load_image = nullptr;
        params->load_image_width = 0;
        params->load_image_height = 0;
        char png_path[PATH_BUFSIZE];
        void *png = nullptr;
        uint32_t png_size = 0;
        if (picture_path(path, png_path, sizeof(png_path))
            && sys_userdata_read_file(png_path, &png, &png_size, &missing)) {
            int width = 0, height = 0;
            params->load_image = png_parse(png, png_size, 0, &width, &height);
            if (params->load_image) {
                params->load_image_width = width;
                params->load_image_height = height;
            }
            // Only the PNG file's bytes are released; the decoded pixels stay with load_image.
            mem_free(png);
        }
    }
    params->load_data = data;
    params->load_size = size;
    return true;
}

// A folder that doesn't exist yet is a successful scan that found nothing; any other failure to
// open it fails the operation.
bool do_scan(SysUserDataParams *params, const char *path)
{
    // sys_userdata_scan_mark() only ever writes ones, so absent saves depend on this clearing. It
    // relies on scan_count being zero or more.
    std::memset(params->scan_buffer, 0, size_t(params->scan_count));
    SysDir *dir = sys_dir_open(path);
    if (!dir) {
        // Decided from our own look at the path: the recorded error code is
        // shared by every thread.
        return sys_userdata_is_missing(path);
    }
    const char *name;
    int is_subdir;
    while ((name = sys_dir_read(dir, &is_subdir)) != nullptr) {
        // A subfolder named like a save file must not count as one.
        if (!is_subdir) {
            sys_userdata_scan_mark(params, name);
        }
    }
    sys_dir_close(dir);
    return true;
}

// Here the picture is the content itself, so failing to encode it fails the operation, whereas
// do_save() ignores that for a save's picture.
bool do_screenshot(SysUserDataParams *params, const char *path)
{
    uint32_t png_size = 0;
    void *png = encode_picture(params->save_image, params->save_image_width,
                               params->save_image_height, &png_size);
    if (!png) {
        return false;
    }
    const bool ok = do_save(params, path, png, png_size);
    mem_free(png);
    return ok;
}

// With no statistics file yet, the load succeeds with every value 0; other read errors fail, also
// with zeroed values.
bool do_load_stats(SysUserDataParams *params, const char *path)
{
    for (int i = 0; i < params->stat_count; i++) {
        params->stat_values[i] = 0;
    }
    void *data = nullptr;
    uint32_t size = 0;
    bool missing;
    if (!sys_userdata_read_file(path, &data, &size, &missing)) {
        return missing;
    }
    sys_userdata_decode_stats(data, size, params->stat_info, params->stat_values,
                              params->stat_count);
    mem_free(data);
    return true;
}

bool do_save_stats(SysUserDataParams *params, const char *path)
{
    uint32_t size = 0;
    uint8_t *data = sys_userdata_encode_stats(params, &size);
    if (!data) {
        sys_userdata_set_error(SYSERR_OUT_OF_MEMORY);
        return false;
    }
    const bool ok = do_save(params, path, data, size);
    mem_free(data);
    return ok;
}

// The next free "screenN.png" in the screenshot folder, from 0 up.
bool next_screenshot_path(const char *folder, char *buf, int bufsize)
{
    // Takes the first gap, not the number after the highest: with screen0.png and screen2.png
    // present the result is screen1.png.
    for (int n = 0; n >= 0; n++) {
        if (!strformat_check(buf, bufsize, "%sscreenshots/screen%d.png", folder, n)) {
            sys_userdata_set_error(SYSERR_BUFFER_OVERFLOW);
            return false;
        }
        if (!sys_userdata_exists(buf)) {
            return true;
        }
    }
    return false;
}

// The file of an operation inside the data folder, with "/" separators.
bool operation_path(const SysUserDataParams *params, char *buf, int bufsize)
{
    // The formats below put no separator after the folder, so this string has to end with one. It
    // is freed on both ways out of the switch.
    char *folder = sys_userdata_get_data_path(params->program_name);
    if (!folder) {
        sys_userdata_set_error(SYSERR_FILE_NOT_FOUND);
        return false;
    }
    bool ok = false;
    switch (params->operation) {
    case SYS_USERDATA_SAVE_SAVEFILE:
    case SYS_USERDATA_LOAD_SAVEFILE:
    case SYS_USERDATA_DELETE_SAVEFILE:
        // %04d is a minimum width: 7 gives save-0007.bin and 12345 gives save-12345.bin.
        // sys_userdata_scan_mark() parses these names, so the two must change together.
        ok = strformat_check(buf, bufsize, "%ssave/save-%04d.bin", folder,
                             params->savefile_num);
        break;
    case SYS_USERDATA_SCAN_SAVEFILES:
        ok = strformat_check(buf, bufsize, "%ssave", folder);
        break;
    case SYS_USERDATA_SAVE_SETTINGS:
    case SYS_USERDATA_LOAD_SETTINGS:
        ok = strformat_check(buf, bufsize, "%ssettings.bin", folder);
        break;
    // Leaves directly because the helper records its own error; the code after the switch would
    // record another.
    case SYS_USERDATA_SAVE_SCREENSHOT: {
        const bool found = next_screenshot_path(folder, buf, bufsize);
        mem_free(folder);
        return found;
    }
    case SYS_USERDATA_SAVE_DATA:
    case SYS_USERDATA_LOAD_DATA:
    case SYS_USERDATA_DELETE_DATA:
        ok = strformat_check(buf, bufsize, "%s%s", folder, params->datafile_path);
        break;
    case SYS_USERDATA_LOAD_STATS:
    case SYS_USERDATA_SAVE_STATS:
    case SYS_USERDATA_CLEAR_STATS:
        ok = strformat_check(buf, bufsize, "%sstats.bin", folder);
        break;
    }
    mem_free(folder);
    if (!ok) {
        sys_userdata_set_error(SYSERR_BUFFER_OVERFLOW);
    }
    return ok;
}

}  // namespace

int sys_userdata_init(void)
{
    return 1;
}

void sys_userdata_cleanup(void)
{
}

// Checks the request, settles the path, converts it to the platform's form and hands it to the
// matching do_ function. Returns 1 on success and 0 on failure.
int sys_userdata_perform(SysUserDataParams *params)
{
    // Relies on these two being the first and last operations of the enum; one added outside them
    // would be refused.
    if (!params || params->operation < SYS_USERDATA_SAVE_SAVEFILE
        || params->operation > SYS_USERDATA_CLEAR_STATS) {
        sys_userdata_set_error(SYSERR_INVALID_PARAMETER);
        return 0;
    }
    // Comes before the override is looked at, so a data-file operation needs datafile_path even
    // when override_path is given.
    if (is_datafile_op(params->operation) && !params->datafile_path) {
        sys_userdata_set_error(SYSERR_INVALID_PARAMETER);
        return 0;
    }
    char path[PATH_BUFSIZE];
    // An override replaces the whole path: for a scan it names the folder, and for a screenshot no
    // free number is looked for.
    if (params->override_path) {
        if (!strformat_check(path, sizeof(path), "%s", params->override_path)) {
            sys_userdata_set_error(SYSERR_BUFFER_OVERFLOW);
            return 0;
        }
    } else if (!operation_path(params, path, sizeof(path))) {
        return 0;
    }
    // Must precede the dispatch, since picture_path() splits the path at the platform's
    // separators.
    sys_userdata_native_path(path);

    bool ok = false;
    switch (params->operation) {
    case SYS_USERDATA_SAVE_SAVEFILE:
    case SYS_USERDATA_SAVE_SETTINGS:
    case SYS_USERDATA_SAVE_DATA:
        ok = do_save(params, path, params->save_data, params->save_size);
        break;
    case SYS_USERDATA_LOAD_SAVEFILE:
    case SYS_USERDATA_LOAD_SETTINGS:
    case SYS_USERDATA_LOAD_DATA:
        ok = do_load(params, path);
        break;
    case SYS_USERDATA_DELETE_SAVEFILE:
    case SYS_USERDATA_DELETE_DATA:
        // Deleting a file that isn't there also counts as success.
        ok = sys_userdata_delete_file(path) != SYS_USERDATA_DELETE_FAILED;
        // The picture goes only once its save is gone, and its own result is ignored.
        if (ok && params->operation == SYS_USERDATA_DELETE_SAVEFILE) {
            char png_path[PATH_BUFSIZE];
            if (picture_path(path, png_path, sizeof(png_path))) {
                sys_userdata_delete_file(png_path);
            }
        }
        break;
    case SYS_USERDATA_SCAN_SAVEFILES:
        ok = do_scan(params, path);
        break;
    case SYS_USERDATA_SAVE_SCREENSHOT:
        ok = do_screenshot(params, path);
        break;
    case SYS_USERDATA_LOAD_STATS:
        ok = do_load_stats(params, path);
        break;
    case SYS_USERDATA_SAVE_STATS:
        ok = do_save_stats(params, path);
        break;
    case SYS_USERDATA_CLEAR_STATS: {
        // Only the file may be missing: without its folder the clear fails.
        const SysUserDataDeleted result = sys_userdata_delete_file(path);
        ok = result == SYS_USERDATA_DELETED || result == SYS_USERDATA_NO_FILE;
        break;
    }
    }
    return ok ? 1 : 0;
}

// Swaps the extension for .png. Only a dot in the last path component counts: "a.b/save-0001.bin"
// gives "a.b/save-0001.png", while "a.b/save" has no dot after the separator and becomes
// "a.b/save.png". False when the result doesn't fit.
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

// Marks the slot of one directory entry, slot 0 standing for savefile_num. With savefile_num 1 and
// scan_count 10, "save-0007.bin" gives n = 7 and sets scan_buffer[6].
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
    // The suffix must follow the digits and end the name, which leaves out "save-0007.png". The
    // 64-bit first keeps the sum from overflowing for a range near the top of int.
    if (std::strcmp(s, ".bin") == 0 && n >= first && n < first + params->scan_count) {
        params->scan_buffer[n - first] = 1;
    }
}

// Packs the values back to back, high byte first, with no header or type marks. The order and
// types in stat_info are therefore the file format, and changing them alters how existing files
// read. The caller frees the result; null means out of memory.
uint8_t *sys_userdata_encode_stats(const SysUserDataParams *params, uint32_t *size_ret)
{
    int64_t size = 0;
    for (int i = 0; i < params->stat_count; i++) {
        size += stat_bytes(params->stat_info[i].type);
    }
    // At least one byte, so that an empty list isn't mistaken for a failed allocation.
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
        // Clamped first, as converting an out-of-range double to an integer is undefined: -5 is
        // stored as 0, 3.9 as 3 and 5e9 as 4294967295.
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
            // Goes through the bit pattern and shifts, so the file doesn't depend on the machine's
            // byte order.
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

// Reads what sys_userdata_encode_stats() wrote. Data that ends early is no error: the values
// decoded so far are kept and the rest stay 0.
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
        // pos never exceeds size, so the subtraction can't wrap. With 6 bytes for a flag, a uint32
        // and a double, pos reaches 5, the 1 byte left is less than 8, and the double stays 0.
        if (need == 0 || size - pos < uint32_t(need)) {
            return;
        }
        uint64_t raw = 0;
        for (int k = 0; k < need; k++) {
            // High byte first, matching the encoder: bytes 0, 0, 1, 2 give 258.
            raw = raw << 8 | bytes[pos + k];
        }
        pos += uint32_t(need);
        switch (info[i].type) {
        case USERDATA_STAT_FLAG:
            // Only a stored 1 means set; any other byte reads as unset.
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

// Passing null removes the hook.
void sys_userdata_test_set_rename_hook(void (*hook)(const char *temp_path, const char *path))
{
    rename_hook = hook;
}

void sys_userdata_before_rename(const char *temp_path, const char *path)
{
    if (rename_hook) {
        rename_hook(temp_path, path);
    }
}

// Memory for a whole file, owned by the caller. Null means the error has already been recorded.
uint8_t *sys_userdata_read_buffer(int64_t size)
{
    // Loaded sizes are handed on as uint32_t, so 4294967295 bytes is the largest that fits.
    if (size >= MAX_LOAD_SIZE) {
        sys_userdata_set_error(SYSERR_BUFFER_OVERFLOW);
        return nullptr;
    }
    // An empty file still gets one byte, keeping null for failure alone.
    uint8_t *buffer = static_cast<uint8_t *>(mem_alloc(size ? size : 1, 0, 0));
    if (!buffer) {
        sys_userdata_set_error(SYSERR_OUT_OF_MEMORY);
    }
    return buffer;
}
