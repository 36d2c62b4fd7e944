// User-data storage on POSIX: files under $XDG_DATA_HOME/<program name>/,
// written through a flushed temporary file that is renamed over the old one,
// so that a crash leaves either the old file or the complete new one.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <quarn/memory.h>
#include <quarn/strformat.h>
#include <quarn/syserr.h>

#include "sysdep/posix/write-all.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "sysdep/sys-userdata.h"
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

// Errors meaning the file, or a folder on its way, does not exist.
bool is_missing_error(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// A file that exists but carries no write permission bit.  Decided from the
// mode alone, because a process running as root could write it anyway.
bool is_read_only(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode)
           && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The folder part of path ("." when there is none), into buf.
void folder_of(const char *path, char *buf, int bufsize)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash) {
        strformat(buf, bufsize, ".");
    } else if (slash == path) {
        strformat(buf, bufsize, "/");
    } else {
        strformat(buf, bufsize, "%.*s", int(slash - path), path);
    }
}

// Flushes a folder's entries to the disk.  File systems that cannot flush a
// folder answer EINVAL; that is no failure of ours.
bool flush_folder(const char *folder)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    bool ok = true;
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        posix_set_error(0, errno);
        ok = false;
    }
    close(fd);
    return ok;
}

// Creates every missing folder named on path before its last "/".  A folder
// made here is flushed into its parent so that the new file is reachable
// after a crash.
bool create_folders(const char *path)
{
    char folder[PATH_BUFSIZE];
    // The root needs no creating; start after a leading "/".
    const char *start = *path ? path + 1 : path;
    for (const char *s = std::strchr(start, '/'); s; s = std::strchr(s + 1, '/')) {
        strformat(folder, sizeof(folder), "%.*s", int(s - path), path);
        if (mkdir(folder, 0777) == 0) {
            char parent[PATH_BUFSIZE];
            folder_of(folder, parent, sizeof(parent));
            if (!flush_folder(parent)) {
                return false;
            }
        } else if (errno != EEXIST) {
            posix_set_error(0, errno);
            return false;
        }
    }
    return true;
}

// Opens "path~" for this save alone: the file is locked, then checked to be
// still the one the name holds, because a concurrent save of the same file
// may have renamed it into place while we waited for the lock.  Answers the
// descriptor, emptied, or -1 with the error recorded.
int open_temp_locked(const char *temp_path)
{
    for (;;) {
        const int fd = open(temp_path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            posix_set_error(0, errno);
            return -1;
        }
        int lock_result;
        do {
            lock_result = flock(fd, LOCK_EX);
        } while (lock_result != 0 && errno == EINTR);
        struct stat held, named;
        if (lock_result != 0 || fstat(fd, &held) != 0) {
            posix_set_error(0, errno);
            close(fd);
            return -1;
        }
        if (stat(temp_path, &named) == 0) {
            if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                if (ftruncate(fd, 0) != 0) {
                    posix_set_error(0, errno);
                    unlink(temp_path);
                    close(fd);
                    return -1;
                }
                return fd;
            }
        } else if (errno != ENOENT) {
            posix_set_error(0, errno);
            close(fd);
            return -1;
        }
        close(fd);
    }
}

// Writes size bytes to path through "path~".  The old file is replaced only
// once the new contents are on the disk.  The temporary file stays locked
// until it has been renamed, so overlapping saves of one file take turns and
// the last to rename wins whole.
bool write_file(const char *path, const void *data, uint32_t size)
{
    if (is_read_only(path)) {
        posix_set_error(SYSERR_FILE_ACCESS_DENIED, 0);
        return false;
    }
    if (!create_folders(path)) {
        return false;
    }
    char temp_path[PATH_BUFSIZE];
    if (!strformat_check(temp_path, sizeof(temp_path), "%s~", path)) {
        posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        return false;
    }

    const int fd = open_temp_locked(temp_path);
    if (fd < 0) {
        return false;
    }
    if (!posix_write_all(fd, data, size) || fsync(fd) != 0) {
        posix_set_error(0, errno);
        unlink(temp_path);
        close(fd);
        return false;
    }

    if (rename_hook) {
        rename_hook(temp_path, path);
    }
    const bool renamed = std::rename(temp_path, path) == 0;
    if (!renamed) {
        posix_set_error(0, errno);
    }
    // The contents were flushed above; closing only releases the lock.
    close(fd);
    if (!renamed) {
        return false;
    }
    char folder[PATH_BUFSIZE];
    folder_of(path, folder, sizeof(folder));
    return flush_folder(folder);
}

// Reads a whole regular file into a new buffer (1 byte for an empty file).
// On failure answers false with *error_ret = the errno value, 0 when the
// failure was not the system's.
bool read_file(const char *path, void **data_ret, uint32_t *size_ret, int *error_ret)
{
    *error_ret = 0;
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error_ret = errno;
        posix_set_error(0, errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error_ret = errno;
        posix_set_error(0, errno);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        posix_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        close(fd);
        return false;
    }
    if (st.st_size >= MAX_LOAD_SIZE) {
        posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        close(fd);
        return false;
    }
    const uint32_t size = uint32_t(st.st_size);
    uint8_t *buffer = static_cast<uint8_t *>(mem_alloc(size ? size : 1, 0, 0));
    if (!buffer) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        close(fd);
        return false;
    }
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A file that shrank under us is as bad as a failed read.
            if (n < 0) {
                *error_ret = errno;
                posix_set_error(0, errno);
            } else {
                posix_set_error(SYSERR_UNKNOWN_ERROR, 0);
            }
            mem_free(buffer);
            close(fd);
            return false;
        }
        done += uint32_t(n);
    }
    close(fd);
    *data_ret = buffer;
    *size_ret = size;
    return true;
}

// Deletes a file; answers the errno value, 0 when it was deleted.
int delete_file(const char *path)
{
    if (unlink(path) == 0) {
        return 0;
    }
    const int error = errno;
    posix_set_error(0, error);
    return error;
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
    if (!sys_userdata_picture_path(path, png_path, sizeof(png_path), "/")) {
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

bool do_load(SysUserDataParams *params, const char *path, int *error_ret)
{
    void *data = nullptr;
    uint32_t size = 0;
    if (!read_file(path, &data, &size, error_ret)) {
        return false;
    }
    if (params->operation == SYS_USERDATA_LOAD_SAVEFILE) {
        params->load_image = nullptr;
        params->load_image_width = 0;
        params->load_image_height = 0;
        char png_path[PATH_BUFSIZE];
        void *png = nullptr;
        uint32_t png_size = 0;
        int png_error;
        if (sys_userdata_picture_path(path, png_path, sizeof(png_path), "/")
            && read_file(png_path, &png, &png_size, &png_error)) {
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
        // Classified from our own look at the path: the recorded error code
        // is shared by every thread.
        struct stat st;
        return stat(path, &st) != 0 && is_missing_error(errno);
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
    int error;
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
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return false;
    }
    const bool ok = do_save(params, path, data, size);
    mem_free(data);
    return ok;
}

bool do_clear_stats(const char *path)
{
    const int error = delete_file(path);
    if (error == 0) {
        return true;
    }
    if (error != ENOENT) {
        return false;
    }
    // Only the file may be missing: without its folder the clear fails.
    char folder[PATH_BUFSIZE];
    folder_of(path, folder, sizeof(folder));
    struct stat st;
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

// The next free "screenN.png" in the screenshot folder, from 0 up.
bool next_screenshot_path(const char *folder, char *buf, int bufsize)
{
    for (int n = 0; n >= 0; n++) {
        if (!strformat_check(buf, bufsize, "%sscreenshots/screen%d.png", folder, n)) {
            posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
            return false;
        }
        struct stat st;
        if (lstat(buf, &st) != 0) {
            return true;
        }
    }
    return false;
}

// The file of an operation inside the data folder.
bool operation_path(const SysUserDataParams *params, char *buf, int bufsize)
{
    char *folder = sys_userdata_get_data_path(params->program_name);
    if (!folder) {
        posix_set_error(SYSERR_FILE_NOT_FOUND, 0);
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
        posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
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
    // An empty or relative $XDG_DATA_HOME is to be ignored.
    char *base = posix_getenv("XDG_DATA_HOME");
    const char *suffix = "";
    if (!base || base[0] != '/') {
        mem_free(base);
        base = posix_getenv("HOME");
        suffix = "/.local/share";
        if (!base || !*base) {
            mem_free(base);
            return nullptr;
        }
    }
    int len = int(std::strlen(base));
    while (len > 1 && base[len - 1] == '/') {
        len--;
    }
    if (len == 1 && !*suffix) {
        len = 0;  // the root itself: avoid "//"
    }
    char *path = strformat_alloc("%.*s%s/%s/", len, base, suffix, program_name);
    mem_free(base);
    return path;
}

int sys_userdata_perform(SysUserDataParams *params)
{
    if (!params || params->operation < SYS_USERDATA_SAVE_SAVEFILE
        || params->operation > SYS_USERDATA_CLEAR_STATS) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    if (is_datafile_op(params->operation) && !params->datafile_path) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    char path[PATH_BUFSIZE];
    if (params->override_path) {
        if (!strformat_check(path, sizeof(path), "%s", params->override_path)) {
            posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
            return 0;
        }
    } else if (!operation_path(params, path, sizeof(path))) {
        return 0;
    }

    int error;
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
        ok = do_load(params, path, &error);
        break;
    case SYS_USERDATA_DELETE_SAVEFILE:
    case SYS_USERDATA_DELETE_DATA:
        error = delete_file(path);
        ok = error == 0 || is_missing_error(error);
        if (ok && params->operation == SYS_USERDATA_DELETE_SAVEFILE) {
            char png_path[PATH_BUFSIZE];
            if (sys_userdata_picture_path(path, png_path, sizeof(png_path), "/")) {
                delete_file(png_path);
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
    case SYS_USERDATA_CLEAR_STATS:
        ok = do_clear_stats(path);
        break;
    }
    return ok ? 1 : 0;
}

void sys_userdata_test_set_rename_hook(void (*hook)(const char *temp_path, const char *path))
{
    rename_hook = hook;
}
