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
#include "sysdep/sys-misc.h"
#include "sysdep/sys-userdata.h"

namespace {

// Paths longer than this fail.
constexpr int PATH_BUFSIZE = 780;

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

// Clears the temporary name of what no save leaves there: a FIFO, a
// socket, a device node, a symbolic link or a folder, any of which would
// hold the open forever or fail it for every later save.  A folder with
// contents is moved aside to "path~N" rather than emptied.  True when the
// name may be tried again.
bool clear_temp_name(const char *temp_path)
{
    struct stat st;
    if (lstat(temp_path, &st) != 0) {
        return errno == ENOENT;
    }
    if (S_ISREG(st.st_mode)) {
        return true;  // replaced meanwhile by a concurrent save's file
    }
    if (!S_ISDIR(st.st_mode)) {
        return unlink(temp_path) == 0 || errno == ENOENT;
    }
    if (rmdir(temp_path) == 0) {
        return true;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        return false;
    }
    char aside[PATH_BUFSIZE];
    for (int n = 1; n < 100; n++) {
        if (!strformat_check(aside, sizeof(aside), "%s%d", temp_path, n)) {
            return false;
        }
        if (lstat(aside, &st) != 0 && errno == ENOENT) {
            return std::rename(temp_path, aside) == 0;
        }
    }
    return false;
}

// Opens "path~" for this save alone: the file is locked, then checked to be
// still the one the name holds, because a concurrent save of the same file
// may have renamed it into place while we waited for the lock.  Answers the
// descriptor, emptied, or -1 with the error recorded.  As a load does, the
// open never waits on a FIFO and takes only a regular file.
int open_temp_locked(const char *temp_path)
{
    // Each obstacle cleared costs one more try; a name that keeps filling
    // with them fails the save.
    int clears_left = 8;
    for (;;) {
        const int fd = open(temp_path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            // A FIFO with no reader, a folder, a symbolic link.
            const bool obstacle = error == ENXIO || error == EISDIR || error == ELOOP;
            if (obstacle && clears_left-- > 0 && clear_temp_name(temp_path)) {
                continue;
            }
            posix_set_error(obstacle ? SYSERR_FILE_WRONG_TYPE : 0, obstacle ? 0 : error);
            return -1;
        }
        struct stat held, named;
        if (fstat(fd, &held) != 0) {
            posix_set_error(0, errno);
            close(fd);
            return -1;
        }
        if (!S_ISREG(held.st_mode)) {
            close(fd);
            if (clears_left-- > 0 && clear_temp_name(temp_path)) {
                continue;
            }
            posix_set_error(SYSERR_FILE_WRONG_TYPE, 0);
            return -1;
        }
        // A regular file: writes go on as usual, waiting when they must.
        const int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            posix_set_error(0, errno);
            close(fd);
            return -1;
        }
        int lock_result;
        do {
            lock_result = flock(fd, LOCK_EX);
        } while (lock_result != 0 && errno == EINTR);
        if (lock_result != 0) {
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

    sys_userdata_before_rename(temp_path, path);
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
    uint8_t *buffer = sys_userdata_read_buffer(st.st_size);
    if (!buffer) {
        close(fd);
        return false;
    }
    const uint32_t size = uint32_t(st.st_size);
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

}  // namespace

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

void sys_userdata_native_path(char *)
{
}

void sys_userdata_set_error(int code)
{
    posix_set_error(code, 0);
}

bool sys_userdata_write_file(const char *path, const void *data, uint32_t size)
{
    return write_file(path, data, size);
}

bool sys_userdata_clear_name(const char *path)
{
    if (!clear_temp_name(path)) {
        posix_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        return false;
    }
    return true;
}

bool sys_userdata_read_file(const char *path, void **data_ret, uint32_t *size_ret,
                            bool *missing_ret)
{
    int error;
    const bool ok = read_file(path, data_ret, size_ret, &error);
    *missing_ret = !ok && is_missing_error(error);
    return ok;
}

SysUserDataDeleted sys_userdata_delete_file(const char *path)
{
    if (unlink(path) == 0) {
        return SYS_USERDATA_DELETED;
    }
    const int error = errno;
    posix_set_error(0, error);
    if (error == ENOTDIR) {
        return SYS_USERDATA_NO_FOLDER;
    }
    if (error != ENOENT) {
        return SYS_USERDATA_DELETE_FAILED;
    }
    char folder[PATH_BUFSIZE];
    folder_of(path, folder, sizeof(folder));
    struct stat st;
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode) ? SYS_USERDATA_NO_FILE
                                                          : SYS_USERDATA_NO_FOLDER;
}

bool sys_userdata_exists(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

bool sys_userdata_is_missing(const char *path)
{
    struct stat st;
    return stat(path, &st) != 0 && is_missing_error(errno);
}
