// Windows helpers shared by the platform units: environment variables,
// error texts and version checks.

#include "sysdep/sys-misc.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <quarn/memory.h>

#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "utility/utf16.h"

// Wraps a few system calls so that callers get plain C strings and complete writes. The functions
// stand apart, except that windows_version() steps through windows_version_is_at_least(). Strings
// from windows_getenv() are allocated and belong to the caller, while windows_strerror() answers a
// static buffer that its next call overwrites. windows_executable_dir() answers what
// windows_set_executable_dir() last stored, or "." before that.
char *windows_getenv(const char *name)
{
    if (!name) {
        return nullptr;
    }
    // A variable set to "" also answers 0; only the error tells them apart.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableU(name, nullptr, 0);
    if (size == 0) {
        // Of the zero answers, just this error means unset; the rest come back as an empty string,
        // which the caller frees like any other value.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return nullptr;
        }
        char *empty = static_cast<char *>(mem_alloc(1, 1, MEM_ALLOC_TEMP));
        if (empty) {
            *empty = 0;
        }
        return empty;
    }
    char *value = static_cast<char *>(mem_alloc(size, 1, MEM_ALLOC_TEMP));
    if (!value) {
        return nullptr;
    }
    // For the value "abcde" the first call answered 6, terminator included, and this one answers
    // 5.
    const DWORD len = GetEnvironmentVariableU(name, value, size);
    if (len == 0 || len >= size) {
        // Unset or grown since the size was asked.
        mem_free(value);
        return nullptr;
    }
    return value;
}

const char *windows_strerror(uint32_t code)
{
    static char buffer[1000];
    // Formatting may change the thread's last error, so it is kept here and put back at the end.
    const DWORD saved_error = GetLastError();
    // Room for the "%08X: " prefix and three bytes of UTF-8 per unit.
    wchar_t message[(sizeof(buffer) - 16) / 3];
    // Nothing is passed for inserts, so placeholders such as %1 must stay as text.
    const DWORD len = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                     message, sizeof(message) / sizeof(message[0]), nullptr);
    if (len == 0) {
        std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned int>(code));
    } else {
        const int prefix = std::snprintf(buffer, sizeof(buffer), "%08X: ",
                                         static_cast<unsigned int>(code));
        convert_16to8(reinterpret_cast<const uint16_t *>(message), buffer + prefix);
        // System messages end in a line break, which would split the caller's own output line.
        size_t end = std::strlen(buffer);
        if (end > 0 && buffer[end - 1] == '\n') {
            buffer[--end] = 0;
            if (end > 0 && buffer[end - 1] == '\r') {
                buffer[--end] = 0;
            }
        }
    }
    SetLastError(saved_error);
    return buffer;
}

// The second byte of version is the major number and the low byte the minor, so 0x0603 means 6.3.
// The minor number counts only when the major ones are equal: 10.0 passes for 0x0603 although 0 is
// below 3.
int windows_version_is_at_least(int version)
{
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = static_cast<DWORD>(version >> 8 & 0xFF);
    info.dwMinorVersion = static_cast<DWORD>(version & 0xFF);
    info.wServicePackMajor = 0;
    info.wServicePackMinor = 0;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMINOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info,
                              VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR
                                  | VER_SERVICEPACKMINOR,
                              condition)
               ? 1
               : 0;
}

int windows_version(void)
{
    // Newest first, so the first hit is the highest entry the system reaches; 5.2, which has no
    // entry, answers 0x0501.
    for (const int version : {0x0A00, 0x0603, 0x0602, 0x0601, 0x0600, 0x0501, 0x0500}) {
        if (windows_version_is_at_least(version)) {
            return version;
        }
    }
    using GetVersionFunction = DWORD(WINAPI *)(void);
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const auto get_version = kernel32 ? reinterpret_cast<GetVersionFunction>(
                                            reinterpret_cast<void *>(GetProcAddress(kernel32, "GetVersion")))
                                      : nullptr;
    return get_version ? static_cast<int>(get_version()) : 0x0500;
}

namespace {

char executable_dir[4096] = ".";

}  // namespace

const char *windows_executable_dir(void)
{
    return executable_dir;
}

// Keeps what stands before the last backslash: "C:\Game\run.exe" stores "C:\Game". The reset to
// "." comes first, so a null, empty or overlong path leaves that value.
void windows_set_executable_dir(const char *path)
{
    std::memcpy(executable_dir, ".", 2);
    if (!path) {
        return;
    }
    const size_t len = std::strlen(path);
    if (len < 1 || len >= sizeof(executable_dir)) {
        return;
    }
    // A path without a backslash, or with its only one at the start, leaves ".".
    for (size_t i = len - 1; i > 0; i--) {
        if (path[i] == '\\') {
            std::memcpy(executable_dir, path, i);
            executable_dir[i] = '\0';
            return;
        }
    }
}

bool windows_write_all(HANDLE handle, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so 0x50000000 bytes go out as 0x40000000 and then
        // 0x10000000.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A write of zero bytes counts as failure; otherwise the loop would never end. A partial
        // write just continues from where it stopped.
        if (!WriteFile(handle, p, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}
