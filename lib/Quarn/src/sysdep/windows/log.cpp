// Log files with CR LF line ends.

#include "sysdep/sys-misc.h"

#include <cstring>

#include "sysdep/misc/crlf.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"

// Opens a new log file, sharing it with no one while it is open and emptying an existing one.
void *sys_log_open(const char *name)
{
    // A 999-byte name is the longest passed on.
    if (!name || std::strlen(name) >= 1000) {
        return nullptr;
    }
    HANDLE handle = CreateFileU(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Null means failure here, but sys_log_write() takes it as standard error.
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void sys_log_write(void *handle, const char *message, int len)
{
    if (!message || len <= 0) {
        return;
    }
    // The standard handle can itself be null or invalid, as in a program without a console.
    HANDLE out = handle ? static_cast<HANDLE>(handle) : GetStdHandle(STD_ERROR_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) {
        return;
    }
    crlf_write(message, len,
               [](void *context, const char *data, size_t size) {
                   windows_write_all(static_cast<HANDLE>(context), data, size);
               },
               out);
}

void sys_log_close(void *handle)
{
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
    }
}
