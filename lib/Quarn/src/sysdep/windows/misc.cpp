// Windows side of the assorted platform services and the engine error state.

#include "sysdep/sys-misc.h"

#include <atomic>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/misc/console.h"
#include "sysdep/misc/language-table.h"
#include "sysdep/misc/syserr-text.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/window-layer.h"
#include "utility/utf16.h"
// After windows.h, which it needs.
#include <shellapi.h>

/*----------------------------- Error state ------------------------------*/

namespace {

// One error for the whole process: the last failure of any thread wins.
// Atomic only so that concurrent failures are not a data race.
std::atomic<int> last_error_code{0};
std::atomic<DWORD> last_windows_error_code{0};

void record_error(int code, DWORD windows_code)
{
    last_windows_error_code.store(windows_code, std::memory_order_relaxed);
    last_error_code.store(code, std::memory_order_relaxed);
}

}  // namespace

void windows_set_error(int code, uint32_t windows_code)
{
    if (code) {
        record_error(code, 0);
        return;
    }
    const DWORD value = windows_code ? windows_code : GetLastError();
    switch (value) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        code = SYSERR_FILE_NOT_FOUND;
        break;
    case ERROR_ACCESS_DENIED:
        code = SYSERR_FILE_ACCESS_DENIED;
        break;
    case ERROR_INVALID_HANDLE:
        code = SYSERR_INVALID_PARAMETER;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        code = SYSERR_OUT_OF_MEMORY;
        break;
    case ERROR_OPERATION_ABORTED:
        code = SYSERR_FILE_ASYNC_ABORTED;
        break;
    default:
        code = SYSERR_UNKNOWN_ERROR;
        break;
    }
    record_error(code, value);
}

int sys_last_error(void)
{
    return last_error_code.load(std::memory_order_relaxed);
}

const char *sys_last_errstr(void)
{
    if (const char *text = syserr_fixed_text(sys_last_error())) {
        return text;
    }
    const DWORD value = last_windows_error_code.load(std::memory_order_relaxed);
    return value ? windows_strerror(value) : "Unknown error";
}

/*---------------------------- Console, errors ---------------------------*/

namespace {

void write_handle(DWORD which, const char *text, size_t len)
{
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        windows_write_all(handle, text, len);
    }
}

}  // namespace

void sys_console_write(const char *text, size_t len)
{
    write_handle(STD_OUTPUT_HANDLE, text, len);
}

void sys_display_error(const char *message, va_list args)
{
    char text[1000];
    vstrformat(text, sizeof(text), message, args);
    const char *title = windows_window_title();
    const char *caption = title && *title ? title : "Error";

    // A box waits for an answer nobody gives in automated runs.
    char *ci = windows_getenv("CI");
    if (ci) {
        mem_free(ci);
        write_handle(STD_ERROR_HANDLE, caption, std::strlen(caption));
        write_handle(STD_ERROR_HANDLE, ": ", 2);
        const size_t len = std::strlen(text);
        write_handle(STD_ERROR_HANDLE, text, len);
        if (len == 0 || text[len - 1] != '\n') {
            write_handle(STD_ERROR_HANDLE, "\r\n", 2);
        }
        return;
    }

    // The wide box, so that text beyond ASCII is not read in the ANSI code
    // page.  A text that cannot be converted still gets a box.
    uint16_t *text16 = strdup_8to16(text);
    uint16_t *caption16 = strdup_8to16(caption);
    windows_show_mouse_pointer(1);
    MessageBoxW(nullptr, text16 ? reinterpret_cast<const wchar_t *>(text16) : L"",
                caption16 ? reinterpret_cast<const wchar_t *>(caption16) : L"Error", MB_ICONERROR);
    windows_show_mouse_pointer(-1);
    mem_free(text16);
    mem_free(caption16);
}

/*------------------------------- Language -------------------------------*/

int windows_language_from_id(unsigned int id, char *language_ret, char *dialect_ret)
{
    for (int i = 0; i < language_table_size; i++) {
        const LanguageRow &row = language_table[i];
        if (row.id == id || (row.id < 0x400 && row.id == (id & 0x3FF))) {
            std::memcpy(language_ret, row.language, 3);
            std::memcpy(dialect_ret, row.dialect, 3);
            return 1;
        }
    }
    return 0;
}

int sys_get_language(int index, char *language_ret, char *dialect_ret)
{
    LANGID id;
    if (index == 0) {
        id = GetUserDefaultUILanguage();
    } else if (index == 1) {
        id = GetSystemDefaultUILanguage();
    } else {
        return 0;
    }
    return windows_language_from_id(id, language_ret, dialect_ret);
}

/*------------------------- Opening files and URLs -----------------------*/

namespace {

// Hands target to its default handler.  The wide call, so that names beyond
// ASCII are not read in the ANSI code page.
int shell_open(const char *target)
{
    uint16_t *target16 = strdup_8to16(target);
    if (!target16) {
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return 0;
    }
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(target16), nullptr,
                      nullptr, SW_SHOWNORMAL));
    mem_free(target16);
    if (result > 32) {
        return 1;
    }
    int code;
    switch (result) {
    case 2:
    case 3:
        code = SYSERR_FILE_NOT_FOUND;
        break;
    case 5:
        code = SYSERR_FILE_ACCESS_DENIED;
        break;
    case 6:
        code = SYSERR_INVALID_PARAMETER;
        break;
    case 8:
    case 14:
        code = SYSERR_OUT_OF_MEMORY;
        break;
    default:
        code = SYSERR_UNKNOWN_ERROR;
        break;
    }
    windows_set_error(code, 0);
    return 0;
}

}  // namespace

// Only existing files: any other text would be run as a command or opened
// as whatever the shell makes of it.
int sys_open_file(const char *path)
{
    if (!path) {
        return 1;
    }
    if (!*path) {
        windows_set_error(SYSERR_FILE_NOT_FOUND, 0);
        return 0;
    }
    if (GetFileAttributesU(path) == INVALID_FILE_ATTRIBUTES) {
        windows_set_error(0, 0);
        return 0;
    }
    return shell_open(path);
}

// Only web addresses: the shell would also run programs and open files.
int sys_open_url(const char *url)
{
    if (!url) {
        return 1;
    }
    if (_strnicmp(url, "http://", 7) != 0 && _strnicmp(url, "https://", 8) != 0) {
        windows_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return shell_open(url);
}

/*--------------------------------- Other --------------------------------*/

void sys_reset_idle_timer(void)
{
    SetThreadExecutionState(ES_DISPLAY_REQUIRED);
}

int sys_get_resource_path_prefix(char *prefix_buf, int bufsize)
{
    return strformat(prefix_buf, bufsize, "%s/", windows_executable_dir());
}

uint64_t sys_random_seed(void)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}
