// User-data storage on Windows: files under the roaming application-data
// folder + "/<program name>/", written through a flushed temporary file that
// replaces the old one, so that a crash leaves either the old file or the
// complete new one.

#include <cstring>

#include <shlobj.h>

#include <quarn/memory.h>
#include <quarn/strformat.h>
#include <quarn/syserr.h>

#include "sysdep/sys-misc.h"
#include "sysdep/sys-userdata.h"
#include "sysdep/windows/utf8-wrappers.h"

namespace {

// Paths longer than this fail.
constexpr int PATH_BUFSIZE = 780;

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

// Clears a folder from the temporary name, where no save leaves one and
// where it would fail every later save of the file: an empty folder (or a
// junction, whose target stays) is removed, one with contents is moved aside
// to "path~N" whole.  True when the name may be tried.
bool clear_temp_folder(const char *temp_path)
{
    const DWORD attributes = GetFileAttributesU(temp_path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return true;
    }
    if (RemoveDirectoryU(temp_path)) {
        return true;
    }
    char aside[PATH_BUFSIZE];
    for (int n = 1; n < 100; n++) {
        if (!strformat_check(aside, sizeof(aside), "%s%d", temp_path, n)) {
            break;
        }
        if (GetFileAttributesU(aside) == INVALID_FILE_ATTRIBUTES && is_missing_error(GetLastError())) {
            if (MoveFileExU(temp_path, aside, 0)) {
                return true;
            }
            break;
        }
    }
    windows_set_error(SYSERR_FILE_WRONG_TYPE, 0);
    return false;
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
    if (!clear_temp_folder(temp_path)) {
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
    sys_userdata_before_rename(temp_path, path);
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
    uint8_t *buffer = sys_userdata_read_buffer(file_size.QuadPart);
    if (!buffer) {
        CloseHandle(handle);
        return false;
    }
    const uint32_t size = uint32_t(file_size.QuadPart);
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

}  // namespace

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

void sys_userdata_native_path(char *path)
{
    for (char *s = path; *s; s++) {
        if (*s == '/') {
            *s = '\\';
        }
    }
}

void sys_userdata_set_error(int code)
{
    windows_set_error(code, 0);
}

bool sys_userdata_write_file(const char *path, const void *data, uint32_t size)
{
    return write_file(path, data, size);
}

bool sys_userdata_clear_name(const char *path)
{
    return clear_temp_folder(path);
}

bool sys_userdata_read_file(const char *path, void **data_ret, uint32_t *size_ret,
                            bool *missing_ret)
{
    DWORD error;
    const bool ok = read_file(path, data_ret, size_ret, &error);
    *missing_ret = !ok && is_missing_error(error);
    return ok;
}

SysUserDataDeleted sys_userdata_delete_file(const char *path)
{
    if (DeleteFileU(path)) {
        return SYS_USERDATA_DELETED;
    }
    const DWORD error = GetLastError();
    windows_set_error(0, error);
    if (error == ERROR_FILE_NOT_FOUND) {
        return SYS_USERDATA_NO_FILE;
    }
    return error == ERROR_PATH_NOT_FOUND ? SYS_USERDATA_NO_FOLDER : SYS_USERDATA_DELETE_FAILED;
}

bool sys_userdata_exists(const char *path)
{
    return GetFileAttributesU(path) != INVALID_FILE_ATTRIBUTES || !is_missing_error(GetLastError());
}

bool sys_userdata_is_missing(const char *path)
{
    return GetFileAttributesU(path) == INVALID_FILE_ATTRIBUTES && is_missing_error(GetLastError());
}
