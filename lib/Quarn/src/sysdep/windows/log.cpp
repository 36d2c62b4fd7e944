// Log files with CR LF line ends.

#include "sysdep/sys-misc.h"

#include <cstring>

#include "sysdep/windows/utf8-wrappers.h"

namespace {

void write_all(HANDLE handle, const char *data, DWORD size)
{
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, size, &written, nullptr) || written == 0) {
            return;
        }
        data += written;
        size -= written;
    }
}

}  // namespace

void *sys_log_open(const char *name)
{
    if (!name || std::strlen(name) >= 1000) {
        return nullptr;
    }
    HANDLE handle = CreateFileU(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void sys_log_write(void *handle, const char *message, int len)
{
    if (!message || len <= 0) {
        return;
    }
    HANDLE out = handle ? static_cast<HANDLE>(handle) : GetStdHandle(STD_ERROR_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) {
        return;
    }

    // Gather into a local buffer so a message goes out in few writes.
    char buffer[1024];
    DWORD used = 0;
    for (int i = 0; i < len; i++) {
        if (used + 2 > sizeof(buffer)) {
            write_all(out, buffer, used);
            used = 0;
        }
        if (message[i] == '\n') {
            buffer[used++] = '\r';
        }
        buffer[used++] = message[i];
    }
    write_all(out, buffer, used);
}

void sys_log_close(void *handle)
{
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
    }
}
