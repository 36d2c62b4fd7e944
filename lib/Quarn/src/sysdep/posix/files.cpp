// Read-only files and directory listings on POSIX.

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <quarn/memory.h>
#include <quarn/syserr.h>

#include "sysdep/misc/file-async.h"
#include "sysdep/misc/file-common.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"

// Owns its descriptor. The read position lives in place and not in the kernel, because reads go
// through pread.
struct SysFile {
    int fd;
    SysFilePlace place;
};

struct SysDir {
    DIR *dir;
};

namespace {

constexpr int PATH_BUFSIZE = 4096;

// Copies path into buf with every run of "/" reduced to one.  Answers false
// when the result would not fit in bufsize bytes with its terminator.
bool collapse_slashes(const char *path, char *buf, size_t bufsize)
{
    // For "a//b///c" the second and later slashes of each run are skipped, which leaves "a/b/c".
    // The result is never longer than the path.
    size_t len = 0;
    bool after_slash = false;
    for (const char *s = path; *s; s++) {
        if (*s == '/') {
            if (after_slash) {
                continue;
            }
            after_slash = true;
        } else {
            after_slash = false;
        }
        // One byte stays reserved for the terminator: with a bufsize of 4, three characters fit
        // and a fourth is refused.
        if (len + 1 >= bufsize) {
            return false;
        }
        buf[len++] = *s;
    }
    buf[len] = '\0';
    return true;
}

bool is_directory(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists_as_non_directory(const char *path)
{
    // A failed stat answers false too, so false can also mean that nothing exists under this path.
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

/*--------------------------- Platform half ---------------------------*/

// Resumes after signals and short reads.  A failure after some bytes
// arrived answers those bytes.
int sys_file_pread(SysFile *fh, void *buf, int len, int64_t pos)
{
    char *dest = static_cast<char *>(buf);
    int done = 0;
    while (done < len) {
        // An explicit offset leaves the descriptor's own position untouched. Handles made by
        // sys_file_dup share that kernel position, so reading through it would let one handle move
        // the other.
        const ssize_t n = pread(fh->fd, dest + done, size_t(len - done), off_t(pos + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (done == 0) {
                posix_set_error(0, errno);
                return -1;
            }
            break;
        }
        // End of file is no error: the count is simply shorter than len, or 0 when pos is at or
        // past the end.
        if (n == 0) {
            break;
        }
        done += int(n);
    }
    return done;
}

SysFilePlace *sys_file_place(SysFile *fh)
{
    return &fh->place;
}

/*-------------------------------- Files --------------------------------*/

SysFile *sys_file_open(const char *path)
{
    if (!file_path_given(path)) {
        return nullptr;
    }
    char pathbuf[PATH_BUFSIZE];
    if (!collapse_slashes(path, pathbuf, sizeof(pathbuf))) {
        posix_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        return nullptr;
    }

    SysFile *fh = static_cast<SysFile *>(mem_alloc(sizeof(SysFile), alignof(SysFile), 0));
    if (!fh) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }

    // O_NONBLOCK keeps a FIFO from stalling the open until a writer appears;
    // it makes no difference to reads of regular files.
    int fd;
    do {
        fd = open(pathbuf, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved before is_directory, whose stat may overwrite errno.
        const int error = errno;
        // An unreadable directory is still not a file.
        if (error == EACCES && is_directory(pathbuf)) {
            posix_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        } else {
            posix_set_error(0, error);
        }
        mem_free(fh);
        return nullptr;
    }

    // Checked on the open descriptor and not on the path, so the type and size belong to the very
    // file that will be read.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        posix_set_error(0, errno);
        close(fd);
        mem_free(fh);
        return nullptr;
    }
    // Only regular files can be read by position; a directory opens on
    // POSIX but is not a file.
    if (!S_ISREG(st.st_mode)) {
        posix_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        close(fd);
        mem_free(fh);
        return nullptr;
    }

    fh->fd = fd;
    // The size as it was at this moment; a file that grows later does not change it here.
    fh->place.filesize = int64_t(st.st_size);
    fh->place.filepos = 0;
    return fh;
}

SysFile *sys_file_dup(SysFile *fh)
{
    if (!fh) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    SysFile *copy = static_cast<SysFile *>(mem_alloc(sizeof(SysFile), alignof(SysFile), 0));
    if (!copy) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }
    // Takes the lowest free descriptor number and sets close-on-exec in the same step, so a
    // process started by another thread cannot inherit it in between.
    const int fd = fcntl(fh->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        posix_set_error(0, errno);
        mem_free(copy);
        return nullptr;
    }
    copy->fd = fd;
    // The copy starts at the same position and then moves on its own, since each handle has its
    // own place.
    copy->place = fh->place;
    return copy;
}

void sys_file_close(SysFile *fh)
{
    if (!fh) {
        return;
    }
    // Has to come before the close and the free: it still needs fh, and the system may give the
    // descriptor's number to another file as soon as it is closed.
    file_async_abort_all(fh);
    close(fh->fd);
    mem_free(fh);
}

/*----------------------- For the background reads -----------------------*/

IOQHandle sys_file_ioq_handle(const SysFile *fh)
{
    return fh->fd;
}

void sys_file_set_error(int code, int system_error)
{
    posix_set_error(code, system_error);
}

/*----------------------------- Directories -----------------------------*/

SysDir *sys_dir_open(const char *path)
{
    if (!file_path_given(path)) {
        return nullptr;
    }
    // Collapsing never lengthens the path, so a buffer of its full length plus terminator suffices
    // and the answer of collapse_slashes needs no check.
    const size_t bufsize = std::strlen(path) + 1;
    char *pathbuf = static_cast<char *>(mem_alloc(int64_t(bufsize), 1, MEM_ALLOC_TEMP));
    if (!pathbuf) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }
    collapse_slashes(path, pathbuf, bufsize);
    const size_t len = std::strlen(pathbuf);
    // Without this, a regular file given as "notes/" would fail the stat in
    // exists_as_non_directory and be reported as not found instead of as the wrong type. The
    // length test keeps the root "/" intact.
    if (len > 1 && pathbuf[len - 1] == '/') {
        pathbuf[len - 1] = '\0';
    }

    SysDir *dir = static_cast<SysDir *>(mem_alloc(sizeof(SysDir), alignof(SysDir), 0));
    if (!dir) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        mem_free(pathbuf);
        return nullptr;
    }
    dir->dir = opendir(pathbuf);
    if (!dir->dir) {
        // Kept because the stat below may change errno.
        const int error = errno;
        // ENOTDIR has two causes. If the path itself names a file, the stat succeeds and the type
        // is wrong; if a file stands in the middle, as in "a.txt/sub", the stat fails as well and
        // the directory counts as not found.
        if (error == ENOTDIR) {
            posix_set_error(exists_as_non_directory(pathbuf) ? SYSERR_FILE_WRONG_TYPE
                                                             : SYSERR_FILE_NOT_FOUND,
                            0);
        } else {
            posix_set_error(0, error);
        }
        mem_free(dir);
        mem_free(pathbuf);
        return nullptr;
    }
    mem_free(pathbuf);
    return dir;
}

const char *sys_dir_read(SysDir *dir, int *is_subdir_ret)
{
    if (!dir || !is_subdir_ret) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    // The end of the listing and a failed readdir both answer null, with errno put back to what
    // the caller had and no engine error recorded.
    const int saved_errno = errno;
    for (;;) {
        const struct dirent *entry = readdir(dir->dir);
        if (!entry) {
            errno = saved_errno;
            return nullptr;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            *is_subdir_ret = 1;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // The file system did not say, or the entry is a link: look at
            // what it names.
            struct stat st;
            *is_subdir_ret = fstatat(dirfd(dir->dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        } else {
            *is_subdir_ret = 0;
        }
        // The name lies in the directory stream's own storage: it is good only until the next read
        // or the close, and the caller must not free it.
        return name;
    }
}

void sys_dir_close(SysDir *dir)
{
    if (!dir) {
        return;
    }
    // Also closes the descriptor that dirfd answers for this stream.
    closedir(dir->dir);
    mem_free(dir);
}
