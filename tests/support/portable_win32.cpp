/*
 * Answers the process questions on Windows through the C runtime and the Win32 API, taking paths
 * as wide characters so that names outside the ANSI code page survive.
 */
#include "portable.h"

#include <stdlib.h>
#include <windows.h>

#include <vector>

#include "sysdep/windows/kernel.h"

namespace portable {

void set_env(const char *name, const char *value)
{
    // An empty value removes the variable, as unsetenv does.
    _putenv_s(name, value ? value : "");
}

std::filesystem::path executable_path()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and the returned length equals the buffer's size, so
        // only a smaller length is a whole path; otherwise the buffer doubles, 260 to 520 and on.
        if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

void record_program_folder()
{
    windows_set_executable_dir(utf8(executable_path()).c_str());
}

std::filesystem::path user_data_home()
{
    const wchar_t *roaming = _wgetenv(L"APPDATA");
    return roaming ? std::filesystem::path(roaming) : std::filesystem::path();
}

int open_handles()
{
    DWORD count = 0;
    // -1 marks a failed query, which no real count can equal.
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<int>(count) : -1;
}

int usable_cores()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 1;
    int count = 0;
    // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, giving 3.
    for (; process_mask; process_mask &= process_mask - 1) count++;
    return count > 0 ? count : 1;
}

void utc_fields(std::time_t seconds, struct tm *fields)
{
    gmtime_s(fields, &seconds);
}

std::time_t utc_seconds(struct tm *fields)
{
    return _mkgmtime(fields);
}

}  // namespace portable
