// User-data storage on Windows: files under the roaming application-data
// folder + "/<program name>/", written through a flushed temporary file that
// replaces the old one, so that a crash leaves either the old file or the
// complete new one.

#include <cstring>

#include <shlobj.h>

#include <quarn/memory.h>
#include <quarn/strformat.h>
#include <quarn/syserr.h>

#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "sysdep/sys-userdata.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "utility/png.h"

namespace {

// Paths longer than this fail.
constexpr int PATH_BUFSIZE = 780;

// Files of 4 GiB or more are not loaded.
constexpr int64_t MAX_LOAD_SIZE = int64_t(1) << 32;

void (*rename_hook)(const char *temp_path, const char *path);

bool is_datafile_op(SysUserDataOp op)
{
    return op == SYS_USERDATA_SAVE_DATA || op == SYS_USERDATA_LOAD_DATA
           || op == SYS_USERDATA_DELETE_DATA;
}

bool is_missing_error(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool is_read_only(const char *path)
{
    const DWORD attributes = GetFileAttributesU(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
           && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Where the folders that may need creating begin: past a drive ("C:"), a
// share ("\\server\share"), or a long-path prefix ("\\?\C:",
// "\\?\UNC\server\share").  Neither a server nor a share can be created.
const char *after_root(const char *path)
{
    auto skip_component = [](const char *s) {
        while (*s && *s != '\\') {
            s++;
        }
        return s;
    };
    auto skip_separator = [](const char *s) { return *s == '\\' ? s + 1 : s; };
    if (std::strncmp(path, "\\\\?\\UNC\\", 8) == 0) {
        return skip_component(skip_separator(skip_component(path + 8)));
    }
    if (std::strncmp(path, "\\\\?\\", 4) == 0) {
        return skip_component(path + 4);
    }
    if (path[0] == '\\' && path[1] == '\\') {
        return skip_component(skip_separator(skip_component(path + 2)));
    }
    if (path[0] && path[1] == ':') {
        return path + 2;
    }
    return path;
}

// Creates every missing folder named on path before its last backslash.
bool create_folders(const char *path)
{
    char folder[PATH_BUFSIZE];
    const char *start = after_root(path);
    // A separator right after the root names the root itself.
    if (*start == '\\') {
        start++;
    }
    for (const char *s = std::strchr(start, '\\'); s; s = std::strchr(s + 1, '\\')) {
        strformat(folder, sizeof(folder), "%.*s", int(s - path), path);
        if (!CreateDirectoryU(folder, nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS) {
                windows_set_error(0, error);
                return false;
            }
        }
    }
    return true;
}

bool write_all(HANDLE handle, const void *data, uint32_t size)
{
    const char *p = static_cast<const char *>(data);
    uint32_t done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(handle, p + done, size - done, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

// Writes size bytes to path through "path~".  The old file is replaced only
// once the new contents are on the disk.
bool write_file(const char *path, const void *data, uint32_t size)
{
    if (is_read_only(path)) {
        windows_set_error(SYSERR_FILE_ACCESS_DENIED, 0);
        return false;
    }
    if (!create_folders(path)) {
        return false;
    }
    char temp_path[PATH_BUFSIZE];
    if (!strformat_check(temp_path, sizeof(temp_path), "%s~", path)) {
        windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        return false;
    }
    const HANDLE handle = CreateFileU(temp_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        windows_set_error(0, GetLastError());
        return false;
    }
    if (!write_all(handle, data, size) || !FlushFileBuffers(handle)) {
        windows_set_error(0, GetLastError());
        CloseHandle(handle);
        DeleteFileU(temp_path);
        return false;
    }
    if (!CloseHandle(handle)) {
        windows_set_error(0, GetLastError());
        DeleteFileU(temp_path);
        return false;
    }
    if (rename_hook) {
        rename_hook(temp_path, path);
    }
    if (!MoveFileExU(temp_path, path, MOVEFILE_REPLACE_EXISTING)) {
        windows_set_error(0, GetLastError());
        return false;
    }
    return true;
}

// Reads a whole file into a new buffer (1 byte for an empty file).  On
// failure answers false with *error_ret = the Windows error, 0 when the
// failure was not the system's.
bool read_file(const char *path, void **data_ret, uint32_t *size_ret, DWORD *error_ret)
{
    *error_ret = 0;
    const HANDLE handle = CreateFileU(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error_ret = GetLastError();
        windows_set_error(0, *error_ret);
        return false;
    }
    // Only files on a disk: a pipe or a device would block or never end.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        windows_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        CloseHandle(handle);
        return false;
    }
    LARGE_INTEGER file_size;
    if (!GetFileSizeEx(handle, &file_size)) {
        *error_ret = GetLastError();
        windows_set_error(0, *error_ret);
        CloseHandle(handle);
        return false;
    }
    if (file_size.QuadPart >= MAX_LOAD_SIZE) {
        windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        CloseHandle(handle);
        return false;
    }
    const uint32_t size = uint32_t(file_size.QuadPart);
    uint8_t *buffer = static_cast<uint8_t *>(mem_alloc(size ? size : 1, 0, 0));
    if (!buffer) {
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        CloseHandle(handle);
        return false;
    }
    uint32_t done = 0;
    while (done < size) {
        DWORD got = 0;
        const BOOL read_ok = ReadFile(handle, buffer + done, size - done, &got, nullptr);
        if (!read_ok || got == 0) {
            // A file that shrank under us is as bad as a failed read.
            if (read_ok) {
                windows_set_error(SYSERR_UNKNOWN_ERROR, 0);
            } else {
                *error_ret = GetLastError();
                windows_set_error(0, *error_ret);
            }
            mem_free(buffer);
            CloseHandle(handle);
            return false;
        }
        done += got;
    }
    CloseHandle(handle);
    *data_ret = buffer;
    *size_ret = size;
    return true;
}

// Deletes a file; answers the Windows error, 0 when it was deleted.
DWORD delete_file(const char *path)
{
    if (DeleteFileU(path)) {
        return 0;
    }
    const DWORD error = GetLastError();
    windows_set_error(0, error);
    return error;
}

bool picture_path(const char *path, char *buf, int bufsize)
{
    return sys_userdata_picture_path(path, buf, bufsize, "\\");
}

// PNG bytes of an RGBA picture, alpha dropped; null on failure.
void *encode_picture(const void *pixels, int width, int height, uint32_t *size_ret)
{
    return png_create(pixels, width, height, 0, -1, 0, MEM_ALLOC_TEMP, size_ret);
}

bool do_save(SysUserDataParams *params, const char *path, const void *data, uint32_t size)
{
    if (!write_file(path, data, size)) {
        return false;
    }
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
            write_file(png_path, png, png_size);
            mem_free(png);
        }
    } else {
        // An old picture must not pass for the new save's.
        delete_file(png_path);
    }
    return true;
}

bool do_load(SysUserDataParams *params, const char *path)
{
    void *data = nullptr;
    uint32_t size = 0;
    DWORD error;
    if (!read_file(path, &data, &size, &error)) {
        return false;
    }
    if (params->operation == SYS_USERDATA_LOAD_SAVEFILE) {
        params->load_image = nullptr;
        params->load_image_width = 0;
        params->load_image_height = 0;
        char png_path[PATH_BUFSIZE];
        void *png = nullptr;
        uint32_t png_size = 0;
        if (picture_path(path, png_path, sizeof(png_path))
            && read_file(png_path, &png, &png_size, &error)) {
            int width = 0, height = 0;
            params->load_image = png_parse(png, png_size, 0, &width, &height);
            if (params->load_image) {
                params->load_image_width = width;
                params->load_image_height = height;
            }
            mem_free(png);
        }
    }
    params->load_data = data;
    params->load_size = size;
    return true;
}

bool do_scan(SysUserDataParams *params, const char *path)
{
    std::memset(params->scan_buffer, 0, size_t(params->scan_count));
    SysDir *dir = sys_dir_open(path);
    if (!dir) {
        // Decided from our own look at the path: the recorded error code is
        // shared by every thread.
        return GetFileAttributesU(path) == INVALID_FILE_ATTRIBUTES
               && is_missing_error(GetLastError());
    }
    const char *name;
    int is_subdir;
    while ((name = sys_dir_read(dir, &is_subdir)) != nullptr) {
        if (!is_subdir) {
            sys_userdata_scan_mark(params, name);
        }
    }
    sys_dir_close(dir);
    return true;
}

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

bool do_load_stats(SysUserDataParams *params, const char *path)
{
    for (int i = 0; i < params->stat_count; i++) {
        params->stat_values[i] = 0;
    }
    void *data = nullptr;
    uint32_t size = 0;
    DWORD error;
    if (!read_file(path, &data, &size, &error)) {
        return is_missing_error(error);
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
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return false;
    }
    const bool ok = do_save(params, path, data, size);
    mem_free(data);
    return ok;
}

// The next free "screenN.png" in the screenshot folder, from 0 up.
bool next_screenshot_path(const char *folder, char *buf, int bufsize)
{
    for (int n = 0; n >= 0; n++) {
        if (!strformat_check(buf, bufsize, "%sscreenshots/screen%d.png", folder, n)) {
            windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
            return false;
        }
        if (GetFileAttributesU(buf) == INVALID_FILE_ATTRIBUTES
            && is_missing_error(GetLastError())) {
            return true;
        }
    }
    return false;
}

// The file of an operation inside the data folder, with "/" separators.
bool operation_path(const SysUserDataParams *params, char *buf, int bufsize)
{
    char *folder = sys_userdata_get_data_path(params->program_name);
    if (!folder) {
        windows_set_error(SYSERR_FILE_NOT_FOUND, 0);
        return false;
    }
    bool ok = false;
    switch (params->operation) {
    case SYS_USERDATA_SAVE_SAVEFILE:
    case SYS_USERDATA_LOAD_SAVEFILE:
    case SYS_USERDATA_DELETE_SAVEFILE:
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
        windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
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

char *sys_userdata_get_data_path(const char *program_name)
{
    if (!program_name) {
        return nullptr;
    }
    char folder[3 * MAX_PATH];
    if (SHGetFolderPathU(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, folder) != S_OK) {
        return nullptr;
    }
    for (char *s = folder; *s; s++) {
        if (*s == '\\') {
            *s = '/';
        }
    }
    return strformat_alloc("%s/%s/", folder, program_name);
}

int sys_userdata_perform(SysUserDataParams *params)
{
    if (!params || params->operation < SYS_USERDATA_SAVE_SAVEFILE
        || params->operation > SYS_USERDATA_CLEAR_STATS) {
        windows_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    if (is_datafile_op(params->operation) && !params->datafile_path) {
        windows_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    char path[PATH_BUFSIZE];
    if (params->override_path) {
        if (!strformat_check(path, sizeof(path), "%s", params->override_path)) {
            windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
            return 0;
        }
    } else if (!operation_path(params, path, sizeof(path))) {
        return 0;
    }
    for (char *s = path; *s; s++) {
        if (*s == '/') {
            *s = '\\';
        }
    }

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
    case SYS_USERDATA_DELETE_DATA: {
        const DWORD error = delete_file(path);
        ok = error == 0 || is_missing_error(error);
        if (ok && params->operation == SYS_USERDATA_DELETE_SAVEFILE) {
            char png_path[PATH_BUFSIZE];
            if (picture_path(path, png_path, sizeof(png_path))) {
                delete_file(png_path);
            }
        }
        break;
    }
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
        const DWORD error = delete_file(path);
        ok = error == 0 || error == ERROR_FILE_NOT_FOUND;
        break;
    }
    }
    return ok ? 1 : 0;
}

void sys_userdata_test_set_rename_hook(void (*hook)(const char *temp_path, const char *path))
{
    rename_hook = hook;
}
