// The read queue's file access on POSIX: descriptors, pread().

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "sysdep/misc/ioqueue.h"

IOQHandle ioq_sys_open(const char *path, int *error_ret)
{
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    *error_ret = fd < 0 ? errno : 0;
    // Negative on failure, with the reason in error_ret.
    return fd;
}

int64_t ioq_sys_read(IOQHandle fd, void *buf, int64_t len, int64_t pos, int *error_ret)
{
    char *dest = static_cast<char *>(buf);
    int64_t done = 0;
    *error_ret = 0;
    while (done < len) {
        const ssize_t n = pread(int(fd), dest + done, size_t(len - done), off_t(pos + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error_ret = errno;
            // Bytes read before the failure are still counted, so a caller can get both a positive
            // count and an error.
            break;
        }
        if (n == 0) {
            break;  // end of file
        }
        done += n;
    }
    // A short count with a zero error means end of file: 100 bytes asked at 80 in a 120-byte file
    // give 40, then 0, and the answer is 40.
    return done;
}

void ioq_sys_close(IOQHandle fd)
{
    close(int(fd));
}
