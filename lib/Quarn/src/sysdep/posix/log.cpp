// Log files with CR LF line ends.  A handle is the file descriptor plus one,
// so that descriptor 0 is not mistaken for "no handle".

#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "sysdep/misc/crlf.h"
#include "sysdep/posix/write-all.h"
#include "sysdep/sys-misc.h"

namespace {

int handle_fd(void *handle)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1;
}

}  // namespace

void *sys_log_open(const char *name)
{
    if (!name || std::strlen(name) >= 1000) {
        return nullptr;
    }
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    return reinterpret_cast<void *>(static_cast<intptr_t>(fd) + 1);
}

void sys_log_write(void *handle, const char *message, int len)
{
    if (!message || len <= 0) {
        return;
    }
    int fd = handle ? handle_fd(handle) : STDERR_FILENO;
    crlf_write(message, len,
               [](void *context, const char *data, size_t size) {
                   posix_write_all(*static_cast<int *>(context), data, size);
               },
               &fd);
}

void sys_log_close(void *handle)
{
    if (handle) {
        close(handle_fd(handle));
    }
}
