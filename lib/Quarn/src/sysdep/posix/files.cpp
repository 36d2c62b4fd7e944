// Read-only files, background reads through the I/O queue, and directory
// listings on POSIX.

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <quarn/memory.h>
#include <quarn/syserr.h>

#include "sysdep/misc/ioqueue.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "sysdep/sys-thread.h"

struct SysFile {
    int fd;
    int64_t filesize;  // taken once, at open
    int64_t filepos;   // ours; the descriptor's own offset is never used
};

struct SysDir {
    DIR *dir;
};

namespace {

constexpr int PATH_BUFSIZE = 4096;
constexpr int MAX_ASYNC_READS = 100;

// One outstanding background read.  A slot is free while fh is null and
// stays taken, even once aborted, until its owner waits on it.
struct AsyncInfo {
    SysFile *fh;
    int ioqueue_request;
    uint8_t aborted;
};

AsyncInfo async_info[MAX_ASYNC_READS];
SysMutexID async_info_mutex;

// Copies path into buf with every run of "/" reduced to one.  Answers false
// when the result would not fit in bufsize bytes with its terminator.
bool collapse_slashes(const char *path, char *buf, size_t bufsize)
{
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
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Reads up to len bytes at pos, resuming after signals and short reads, and
// answers the count (short only at end of file) or -1 with the error
// recorded.  A failure after some bytes arrived answers those bytes.
int read_at(SysFile *fh, void *buf, int len, int64_t pos)
{
    char *dest = static_cast<char *>(buf);
    int done = 0;
    while (done < len) {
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
        if (n == 0) {
            break;
        }
        done += int(n);
    }
    return done;
}

// The slot of a request identifier that is in range and taken, or null.
// Call with async_info_mutex held.
AsyncInfo *lookup_slot(int request)
{
    if (request < 1 || request > MAX_ASYNC_READS) {
        return nullptr;
    }
    AsyncInfo *slot = &async_info[request - 1];
    return slot->fh ? slot : nullptr;
}

void free_slot(AsyncInfo *slot)
{
    slot->fh = nullptr;
    slot->ioqueue_request = 0;
    slot->aborted = 0;
}

}  // namespace

/*------------------------------- Set-up --------------------------------*/

int sys_file_init(void)
{
    async_info_mutex = sys_mutex_create(0, 0);
    if (!async_info_mutex) {
        return 0;
    }
    if (!ioq_init()) {
        sys_mutex_destroy(async_info_mutex);
        async_info_mutex = nullptr;
        return 0;
    }
    return 1;
}

void sys_file_cleanup(void)
{
    ioq_reset();
    // The queue has just dropped every request these slots refer to.
    for (AsyncInfo &slot : async_info) {
        free_slot(&slot);
    }
    if (async_info_mutex) {
        sys_mutex_destroy(async_info_mutex);
        async_info_mutex = nullptr;
    }
}

/*-------------------------------- Files --------------------------------*/

SysFile *sys_file_open(const char *path)
{
    if (!path) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    if (!*path) {
        posix_set_error(SYSERR_FILE_NOT_FOUND, 0);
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
    fh->filesize = int64_t(st.st_size);
    fh->filepos = 0;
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
    const int fd = fcntl(fh->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        posix_set_error(0, errno);
        mem_free(copy);
        return nullptr;
    }
    copy->fd = fd;
    copy->filesize = fh->filesize;
    copy->filepos = fh->filepos;
    return copy;
}

void sys_file_close(SysFile *fh)
{
    if (!fh) {
        return;
    }
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        for (AsyncInfo &slot : async_info) {
            if (slot.fh == fh) {
                ioq_cancel(slot.ioqueue_request);
                slot.aborted = 1;
            }
        }
        sys_mutex_unlock(async_info_mutex);
    }
    close(fh->fd);
    mem_free(fh);
}

int64_t sys_file_size(SysFile *fh)
{
    if (!fh) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return fh->filesize;
}

int sys_file_seek(SysFile *fh, int64_t pos, int how)
{
    if (!fh) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    int64_t base;
    switch (how) {
    case FILE_SEEK_SET:
        base = 0;
        break;
    case FILE_SEEK_CUR:
        base = fh->filepos;
        break;
    case FILE_SEEK_END:
        base = fh->filesize;
        break;
    default:
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    // base lies in 0 ... filesize, so an offset beyond that range in either
    // direction clamps without computing an overflowing sum.
    int64_t newpos;
    if (pos < -base) {
        newpos = 0;
    } else if (pos > fh->filesize - base) {
        newpos = fh->filesize;
    } else {
        newpos = base + pos;
    }
    fh->filepos = newpos;
    return 1;
}

int64_t sys_file_tell(SysFile *fh)
{
    if (!fh) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return fh->filepos;
}

int sys_file_read(SysFile *fh, void *buf, int len)
{
    if (!fh || !buf || len < 0) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    const int count = read_at(fh, buf, len, fh->filepos);
    if (count > 0) {
        fh->filepos += count;
    }
    return count;
}

int sys_file_read_at(SysFile *fh, void *buf, int len, int64_t filepos)
{
    if (!fh || !buf || len < 0 || filepos < 0) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    return read_at(fh, buf, len, filepos);
}

/*--------------------------- Background reads ---------------------------*/

int sys_file_read_async(SysFile *fh, void *buf, int len, int64_t filepos, float deadline)
{
    int error;
    return sys_file_read_async_status(fh, buf, len, filepos, deadline, &error);
}

int sys_file_read_async_status(SysFile *fh, void *buf, int len, int64_t filepos, float deadline,
                               int *error_ret)
{
    if (!fh || !buf || len < 0 || filepos < 0 || !async_info_mutex) {
        *error_ret = SYSERR_INVALID_PARAMETER;
        posix_set_error(*error_ret, 0);
        return 0;
    }
    // Part of the time allowed goes to the read itself, reckoned at
    // 10,000,000 bytes per second.
    double queue_deadline = -1;
    if (deadline >= 0) {
        queue_deadline = double(deadline) - double(len) / 10000000.0;
        if (queue_deadline < 0) {
            queue_deadline = 0;
        }
    }

    sys_mutex_lock(async_info_mutex, -1);
    int index = -1;
    for (int i = 0; i < MAX_ASYNC_READS; i++) {
        if (!async_info[i].fh) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        sys_mutex_unlock(async_info_mutex);
        *error_ret = SYSERR_FILE_ASYNC_FULL;
        posix_set_error(*error_ret, 0);
        return 0;
    }
    AsyncInfo &slot = async_info[index];
    slot.fh = fh;
    slot.ioqueue_request = 0;
    slot.aborted = 0;
    sys_mutex_unlock(async_info_mutex);

    errno = 0;
    const int request = ioq_read(fh->fd, buf, len, filepos, queue_deadline);
    const int error = errno;

    sys_mutex_lock(async_info_mutex, -1);
    if (request) {
        slot.ioqueue_request = request;
    } else {
        free_slot(&slot);
    }
    sys_mutex_unlock(async_info_mutex);

    if (!request) {
        *error_ret = error == EAGAIN ? SYSERR_TRANSIENT_FAILURE : SYSERR_UNKNOWN_ERROR;
        posix_set_error(*error_ret, 0);
        return 0;
    }
    *error_ret = 0;
    return index + 1;
}

int sys_file_poll_async(int request)
{
    int ioqueue_request = 0;
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        if (const AsyncInfo *slot = lookup_slot(request)) {
            ioqueue_request = slot->ioqueue_request;
        }
        sys_mutex_unlock(async_info_mutex);
    }
    if (!ioqueue_request) {
        posix_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return 1;
    }
    return ioq_poll(ioqueue_request);
}

int sys_file_wait_async(int request)
{
    int ioqueue_request = 0;
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        if (const AsyncInfo *slot = lookup_slot(request)) {
            ioqueue_request = slot->ioqueue_request;
        }
        sys_mutex_unlock(async_info_mutex);
    }
    if (!ioqueue_request) {
        posix_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return -1;
    }

    int error = 0;
    const int64_t result = ioq_wait(ioqueue_request, &error);

    sys_mutex_lock(async_info_mutex, -1);
    AsyncInfo &slot = async_info[request - 1];
    const bool aborted = slot.aborted;
    free_slot(&slot);
    sys_mutex_unlock(async_info_mutex);

    if (aborted || (result < 0 && error == IOQ_ERROR_ABORTED)) {
        posix_set_error(SYSERR_FILE_ASYNC_ABORTED, 0);
        return -1;
    }
    if (result < 0) {
        if (error) {
            posix_set_error(0, error);
        } else {
            posix_set_error(SYSERR_UNKNOWN_ERROR, 0);
        }
        return -1;
    }
    return int(result);
}

int sys_file_abort_async(int request)
{
    AsyncInfo *slot = nullptr;
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        slot = lookup_slot(request);
        if (slot) {
            ioq_cancel(slot->ioqueue_request);
            slot->aborted = 1;
        }
        sys_mutex_unlock(async_info_mutex);
    }
    if (!slot) {
        posix_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return 0;
    }
    return 1;
}

/*----------------------------- Directories -----------------------------*/

SysDir *sys_dir_open(const char *path)
{
    if (!path) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    if (!*path) {
        posix_set_error(SYSERR_FILE_NOT_FOUND, 0);
        return nullptr;
    }
    const size_t bufsize = std::strlen(path) + 1;
    char *pathbuf = static_cast<char *>(mem_alloc(int64_t(bufsize), 1, MEM_ALLOC_TEMP));
    if (!pathbuf) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }
    collapse_slashes(path, pathbuf, bufsize);
    const size_t len = std::strlen(pathbuf);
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
        const int error = errno;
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
        return name;
    }
}

void sys_dir_close(SysDir *dir)
{
    if (!dir) {
        return;
    }
    closedir(dir->dir);
    mem_free(dir);
}
