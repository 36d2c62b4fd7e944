// POSIX helpers shared by the platform units: error texts, environment
// variables and the executable's folder.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include <quarn/memory.h>

#include "sysdep/posix/write-all.h"
#include "sysdep/sys-misc.h"

const char *posix_strerror(int errno_value)
{
    static char buffer[1000];
    const int saved_errno = errno;
    // strerrordesc_np() gives the untranslated text and null for a value the
    // system has no text for, where strerror() would invent one.
    const char *text = strerrordesc_np(errno_value);
    if (text) {
        std::snprintf(buffer, sizeof(buffer), "%08X: %s", static_cast<unsigned int>(errno_value),
                      text);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned int>(errno_value));
    }
    errno = saved_errno;
    return buffer;
}

char *posix_getenv(const char *name)
{
    if (!name) {
        return nullptr;
    }
    const char *value = std::getenv(name);
    if (!value) {
        return nullptr;
    }
    const size_t size = std::strlen(value) + 1;
    char *copy = static_cast<char *>(mem_alloc(static_cast<int64_t>(size), 1, MEM_ALLOC_TEMP));
    if (copy) {
        std::memcpy(copy, value, size);
    }
    return copy;
}

const char *posix_executable_dir(void)
{
    static char dir[4096] = ".";
    static std::once_flag once;
    std::call_once(once, [] {
        char path[4096];
        const ssize_t len = readlink("/proc/self/exe", path, sizeof(path));
        // A result that fills the whole buffer may have been cut short.
        if (len < 1 || len >= static_cast<ssize_t>(sizeof(path))) {
            return;
        }
        for (ssize_t i = len - 1; i > 0; i--) {
            if (path[i] == '/') {
                std::memcpy(dir, path, static_cast<size_t>(i));
                dir[i] = '\0';
                return;
            }
        }
    });
    return dir;
}

bool posix_write_all(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
