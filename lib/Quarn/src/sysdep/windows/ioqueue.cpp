// The read queue's file access on Windows: handles, and ReadFile at an
// explicit offset, so that reads never depend on the handle's own position.

#include "sysdep/misc/ioqueue.h"
#include "sysdep/windows/files.h"
#include "sysdep/windows/utf8-wrappers.h"

IOQHandle ioq_sys_open(const char *path, int *error_ret)
{
    const HANDLE handle = CreateFileU(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error_ret = int(GetLastError());
        return -1;
    }
    *error_ret = 0;
    return reinterpret_cast<IOQHandle>(handle);
}

int64_t ioq_sys_read(IOQHandle fd, void *buf, int64_t len, int64_t pos, int *error_ret)
{
    DWORD error = 0;
    const int64_t done = windows_read_at(reinterpret_cast<HANDLE>(fd), buf, len, pos, &error);
    *error_ret = int(error);
    return done;
}

void ioq_sys_close(IOQHandle fd)
{
    CloseHandle(reinterpret_cast<HANDLE>(fd));
}
