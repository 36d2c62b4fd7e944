// UTF-8 forms of the wide Windows functions.  Every temporary conversion is
// freed on every path, and the system's last error survives the freeing.

#include "sysdep/windows/utf8-wrappers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include <shlobj.h>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "utility/utf16.h"

namespace {

// A UTF-16 copy of s8 that frees itself; null (with ERROR_OUTOFMEMORY as the
// thread's last error) for a null string or out of memory.
class Wide {
  public:
    // Sets the error here so that the wrappers need only return their failure value.
    explicit Wide(const char *s8) : s16_(strdup_8to16(s8))
    {
        if (!s16_) {
            SetLastError(ERROR_OUTOFMEMORY);
        }
    }
    // Runs after the wrapper's return value is computed, when mem_free could still overwrite the
    // error the caller is about to read.
    ~Wide()
    {
        if (s16_) {
            const DWORD error = GetLastError();
            mem_free(s16_);
            SetLastError(error);
        }
    }
    // A copy would free the same string twice.
    Wide(const Wide &) = delete;
    Wide &operator=(const Wide &) = delete;

    explicit operator bool() const { return s16_ != nullptr; }
    const wchar_t *get() const { return reinterpret_cast<const wchar_t *>(s16_); }

  private:
    uint16_t *s16_;
};

// Names of 0xFFFF or less are atoms or resource numbers, not strings.
bool is_string_name(const void *name)
{
    // Null also counts as no string, so callers pass it through unconverted.
    return reinterpret_cast<uintptr_t>(name) > 0xFFFF;
}

// wchar_t is 16 bits wide on Windows, so only the type changes, not the data.
const uint16_t *units(const wchar_t *s)
{
    return reinterpret_cast<const uint16_t *>(s);
}

void convert_find_names(WIN32_FIND_DATAU *data)
{
    // The system terminates both names within their arrays.
    convert_16to8(units(data->cFileNameW), data->cFileName);
    convert_16to8(units(data->cAlternateFileNameW), data->cAlternateFileName);
}

// The wide record shares the layout of the start of WIN32_FIND_DATAU.
static_assert(offsetof(WIN32_FIND_DATAU, cFileNameW) == offsetof(WIN32_FIND_DATAW, cFileName));
static_assert(offsetof(WIN32_FIND_DATAU, cAlternateFileNameW)
              == offsetof(WIN32_FIND_DATAW, cAlternateFileName));

// Lets the find calls write straight into the caller's record; the assertions above stop the build
// if the name fields move apart.
WIN32_FIND_DATAW *wide_record(WIN32_FIND_DATAU *data)
{
    return reinterpret_cast<WIN32_FIND_DATAW *>(data);
}

// Writes the UTF-8 form of value16 into buffer (size bytes) the way the
// string-returning wrappers answer: the length when it fitted, else the size
// needed, the copy cut at a character boundary.  0 with ERROR_OUTOFMEMORY
// when the conversion fails.
DWORD answer_utf8(const wchar_t *value16, char *buffer, DWORD size)
{
    char *value8 = strdup_16to8(units(value16));
    if (!value8) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    const size_t len = std::strlen(value8);
    // strformat_check takes an int size, so larger sizes are capped at the largest int.
    const int fitted = strformat_check(buffer, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size),
                                       "%s", value8);
    mem_free(value8);
    // For a value of 3 UTF-8 bytes, a size of 4 answers 3 and a size of 3 answers 4, the
    // terminator included.
    return static_cast<DWORD>(fitted ? len : len + 1);
}

// Reads a wide value with read(buffer, units) (which answers like
// GetEnvironmentVariableW: the length when it fitted, the size needed
// otherwise, 0 on failure) and converts it into buffer.
template <typename Read>
DWORD read_and_answer(Read read, char *buffer, DWORD size)
{
    // A null buffer is accepted with size 0, which asks for the size needed.
    if (size != 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so a value that fits the caller's
    // buffer also fits size units. The minimum of 1 gives read a real buffer when size is 0.
    DWORD units16 = size ? size : 1;
    wchar_t *value = static_cast<wchar_t *>(mem_alloc(int64_t(units16) * 2, 2, MEM_ALLOC_TEMP));
    if (!value) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    // With size 4 and a value of 10 units, the first read answers 11; 11 units are then allocated
    // and the second read must answer 10. Even when the result cannot fit the caller's buffer, the
    // whole value is needed to work out its UTF-8 size.
    DWORD result = read(value, units16);
    if (result >= units16) {
        // Too small: result is the size needed, terminator included.
        const DWORD needed = result;
        mem_free(value);
        value = static_cast<wchar_t *>(mem_alloc(int64_t(needed) * 2, 2, MEM_ALLOC_TEMP));
        if (!value) {
            SetLastError(ERROR_OUTOFMEMORY);
            return 0;
        }
        result = read(value, needed);
        if (result != 0 && result != needed - 1) {
            // The value changed between the two reads.
            mem_free(value);
            SetLastError(ERROR_BAD_ENVIRONMENT);
            return 0;
        }
    }
    if (result == 0) {
        const DWORD error = GetLastError();
        mem_free(value);
        SetLastError(error);
        return 0;
    }
    const DWORD answer = answer_utf8(value, buffer, size);
    mem_free(value);
    return answer;
}

}  // namespace

// A failed conversion looks like a failed open, so callers need one check. The error is kept after
// success too: CREATE_ALWAYS reports an overwritten file through ERROR_ALREADY_EXISTS.
HANDLE CreateFileU(const char *lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    Wide name(lpFileName);
    if (!name) {
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name.get(), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                       dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

// As in the wrappers below, FALSE may also mean that the path could not be converted; the last
// error is then ERROR_OUTOFMEMORY.
BOOL CreateDirectoryU(const char *path, LPSECURITY_ATTRIBUTES security)
{
    Wide path16(path);
    return path16 ? CreateDirectoryW(path16.get(), security) : FALSE;
}

BOOL DeleteFileU(const char *name)
{
    Wide name16(name);
    return name16 ? DeleteFileW(name16.get()) : FALSE;
}

BOOL RemoveDirectoryU(const char *path)
{
    Wide path16(path);
    return path16 ? RemoveDirectoryW(path16.get()) : FALSE;
}

BOOL SetCurrentDirectoryU(const char *path)
{
    Wide path16(path);
    return path16 ? SetCurrentDirectoryW(path16.get()) : FALSE;
}

// Callers tell a missing file from other failures by the last error. A failed conversion leaves
// ERROR_OUTOFMEMORY and so is not taken for a missing file.
DWORD GetFileAttributesU(const char *name)
{
    Wide name16(name);
    return name16 ? GetFileAttributesW(name16.get()) : INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributesU(const char *name, DWORD attributes)
{
    Wide name16(name);
    return name16 ? SetFileAttributesW(name16.get(), attributes) : FALSE;
}

HMODULE LoadLibraryU(const char *name)
{
    Wide name16(name);
    return name16 ? LoadLibraryW(name16.get()) : nullptr;
}

// Both names must convert before the system is called. A null destination fails here, because Wide
// treats null as a failed conversion.
BOOL MoveFileExU(const char *from, const char *to, DWORD flags)
{
    Wide from16(from);
    if (!from16) {
        return FALSE;
    }
    Wide to16(to);
    return to16 ? MoveFileExW(from16.get(), to16.get(), flags) : FALSE;
}

BOOL SetEnvironmentVariableU(const char *name, const char *value)
{
    Wide name16(name);
    if (!name16) {
        return FALSE;
    }
    // A null value deletes the variable. It has to be handled before Wide, which would report it
    // as out of memory.
    if (!value) {
        return SetEnvironmentVariableW(name16.get(), nullptr);
    }
    Wide value16(value);
    return value16 ? SetEnvironmentVariableW(name16.get(), value16.get()) : FALSE;
}

BOOL SetWindowTextU(HWND window, const char *text)
{
    // Null is passed on to the system rather than treated as a failed conversion.
    if (!text) {
        return SetWindowTextW(window, nullptr);
    }
    Wide text16(text);
    return text16 ? SetWindowTextW(window, text16.get()) : FALSE;
}

// Converts by hand instead of through Wide, because a class atom and a null title are both valid
// here and Wide would reject the title and misread the atom.
HWND CreateWindowU(const char *class_name, const char *title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   LPVOID param)
{
    uint16_t *class16 = nullptr;
    if (is_string_name(class_name)) {
        class16 = strdup_8to16(class_name);
        if (!class16) {
            SetLastError(ERROR_OUTOFMEMORY);
            return nullptr;
        }
    }
    uint16_t *title16 = nullptr;
    if (title) {
        title16 = strdup_8to16(title);
        if (!title16) {
            mem_free(class16);
            SetLastError(ERROR_OUTOFMEMORY);
            return nullptr;
        }
    }
    // An atom was not converted and goes to the system with its value unchanged.
    const wchar_t *class_arg = class16 ? reinterpret_cast<const wchar_t *>(class16)
                                       : reinterpret_cast<const wchar_t *>(class_name);
    // The window procedure already receives messages such as WM_CREATE during this call, so both
    // strings must stay alive until it returns.
    HWND window = CreateWindowExW(0, class_arg, reinterpret_cast<const wchar_t *>(title16), style,
                                  x, y, width, height, parent, menu, instance, param);
    const DWORD error = GetLastError();
    mem_free(class16);
    mem_free(title16);
    SetLastError(error);
    return window;
}

// Copies the fields singly because the name pointers differ in type. cbSize describes the wide
// structure; the caller's own value is not read.
ATOM RegisterClassExU(const WNDCLASSEXU *wc)
{
    WNDCLASSEXW wide = {};
    wide.cbSize = sizeof(wide);
    wide.style = wc->style;
    wide.lpfnWndProc = wc->lpfnWndProc;
    wide.cbClsExtra = wc->cbClsExtra;
    wide.cbWndExtra = wc->cbWndExtra;
    wide.hInstance = wc->hInstance;
    wide.hIcon = wc->hIcon;
    wide.hCursor = wc->hCursor;
    wide.hbrBackground = wc->hbrBackground;
    wide.hIconSm = wc->hIconSm;

    // A failed conversion is passed on as null, as the system would see a
    // missing name.
    uint16_t *menu16 = nullptr;
    uint16_t *class16 = nullptr;
    // A null menu name takes the else branch and stays null.
    if (is_string_name(wc->lpszMenuName)) {
        menu16 = strdup_8to16(wc->lpszMenuName);
        wide.lpszMenuName = reinterpret_cast<const wchar_t *>(menu16);
    } else {
        wide.lpszMenuName = reinterpret_cast<const wchar_t *>(wc->lpszMenuName);
    }
    if (is_string_name(wc->lpszClassName)) {
        class16 = strdup_8to16(wc->lpszClassName);
        wide.lpszClassName = reinterpret_cast<const wchar_t *>(class16);
    } else {
        wide.lpszClassName = reinterpret_cast<const wchar_t *>(wc->lpszClassName);
    }
    const ATOM atom = RegisterClassExW(&wide);
    const DWORD error = GetLastError();
    mem_free(menu16);
    mem_free(class16);
    SetLastError(error);
    return atom;
}

// The system fills the wide names in data, then the UTF-8 names are made from them. When nothing
// is found the UTF-8 names are not written.
HANDLE FindFirstFileU(const char *pattern, WIN32_FIND_DATAU *data)
{
    Wide pattern16(pattern);
    if (!pattern16) {
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = FindFirstFileW(pattern16.get(), wide_record(data));
    if (handle != INVALID_HANDLE_VALUE) {
        convert_find_names(data);
    }
    return handle;
}

// At the end of the listing the UTF-8 names still hold the previous entry, and the system's last
// error tells the end from a failure.
BOOL FindNextFileU(HANDLE handle, WIN32_FIND_DATAU *data)
{
    const BOOL found = FindNextFileW(handle, wide_record(data));
    if (found) {
        convert_find_names(data);
    }
    return found;
}

// The buffer's size is not passed, so path must hold the longest result: 259 units of at most 3
// bytes and a terminator, 778 bytes.
HRESULT SHGetFolderPathU(HWND owner, int folder, HANDLE token, DWORD flags, char *path)
{
    wchar_t path16[MAX_PATH];
    // Gives the conversion below a terminated string even if the call fails without writing one.
    path16[0] = 0;
    const HRESULT result = SHGetFolderPathW(owner, folder, token, flags, path16);
    path16[MAX_PATH - 1] = 0;
    convert_16to8(units(path16), path);
    return result;
}

// Answers the length without terminator when the whole path fitted, size when it was cut, and 0 on
// failure. A caller therefore has to treat an answer equal to size as incomplete.
DWORD GetModuleFileNameU(HMODULE module, char *buffer, DWORD size)
{
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wchar_t *path16 = static_cast<wchar_t *>(mem_alloc(int64_t(size) * 2, 2, MEM_ALLOC_TEMP));
    if (!path16) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    const DWORD len16 = GetModuleFileNameW(module, path16, size);
    if (len16 == 0) {
        const DWORD error = GetLastError();
        mem_free(path16);
        SetLastError(error);
        return 0;
    }
    // A path the system cut short stays cut short: it answers size, however
    // few bytes its UTF-8 form takes.
    const bool cut = len16 >= size;
    if (cut) {
        // Some Windows versions leave a cut path without a terminator.
        path16[size - 1] = 0;
    }
    // Read after a successful call as well, because a cut path is reported through the last error;
    // it is restored before returning.
    const DWORD error = GetLastError();
    char *path8 = strdup_16to8(units(path16));
    mem_free(path16);
    if (!path8) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    const size_t len8 = std::strlen(path8);
    DWORD answer;
    // The strict comparison leaves room for the terminator. With size 10, 9 bytes are copied whole
    // and answer 9, while a path of 8 units that takes 12 bytes is cut and answers 10.
    if (!cut && len8 < size) {
        std::memcpy(buffer, path8, len8 + 1);
        answer = static_cast<DWORD>(len8);
    } else {
        // Whole characters only.
        strformat(buffer, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), "%s", path8);
        answer = size;
    }
    mem_free(path8);
    SetLastError(error);
    return answer;
}

DWORD GetCurrentDirectoryU(DWORD size, char *buffer)
{
    // GetCurrentDirectoryW takes the size first, so the lambda swaps the arguments into the order
    // read_and_answer uses.
    return read_and_answer(
        [](wchar_t *value, DWORD units16) { return GetCurrentDirectoryW(units16, value); },
        buffer, size);
}

DWORD GetEnvironmentVariableU(const char *name, char *buffer, DWORD size)
{
    Wide name16(name);
    if (!name16) {
        return 0;
    }
    // The lambda may be called twice; name16 lives until the end of the function and serves both
    // calls.
    return read_and_answer(
        [&name16](wchar_t *value, DWORD units16) {
            return GetEnvironmentVariableW(name16.get(), value, units16);
        },
        buffer, size);
}

// Answers the length when the path fitted, else the size needed with buffer untouched. An 8-byte
// path needs size 9; with size 8 the answer is 9.
DWORD GetTempPathU(DWORD size, char *buffer)
{
    wchar_t path16[MAX_PATH + 1];
    const DWORD len16 = GetTempPathW(MAX_PATH + 1, path16);
    if (len16 == 0 || len16 > MAX_PATH) {
        return 0;
    }
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so the longest path fits.
    char path8[(MAX_PATH + 1) * 3 + 1];
    convert_16to8(units(path16), path8);
    const size_t len8 = std::strlen(path8);
    if (size < len8 + 1) {
        return static_cast<DWORD>(len8 + 1);
    }
    std::memcpy(buffer, path8, len8 + 1);
    return static_cast<DWORD>(len8);
}

// Builds the block by growing it one string at a time; the caller frees it with
// FreeEnvironmentStringsU. For "A=1" and "B=2", used goes from 0 to 4 to 8 and the closing
// terminator lands at index 8 of 9 bytes.
char *GetEnvironmentStringsU(void)
{
    wchar_t *block16 = GetEnvironmentStringsW();
    if (!block16) {
        return nullptr;
    }
    // Each string with its terminator, then the closing terminator.
    char *block8 = static_cast<char *>(mem_alloc(1, 1, 0));
    int64_t used = 0;
    for (const wchar_t *s = block16; block8 && *s; s += std::wcslen(s) + 1) {
        char *s8 = strdup_16to8(units(s));
        const int64_t len = s8 ? static_cast<int64_t>(std::strlen(s8)) + 1 : 0;
        // The extra byte keeps room for the closing terminator at every step, so the final write
        // stays inside the block, also when there are no strings.
        char *grown = s8 ? static_cast<char *>(mem_realloc(block8, used + len + 1, 0)) : nullptr;
        if (!grown) {
            mem_free(s8);
            mem_free(block8);
            block8 = nullptr;
            break;
        }
        block8 = grown;
        std::memcpy(block8 + used, s8, static_cast<size_t>(len));
        used += len;
        mem_free(s8);
    }
    // Reached on success and on failure alike, so the system's block is released either way.
    FreeEnvironmentStringsW(block16);
    if (!block8) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    block8[used] = 0;
    return block8;
}

// The block comes from mem_alloc, so it must be freed here and not by the system's
// FreeEnvironmentStringsW.
BOOL FreeEnvironmentStringsU(char *block)
{
    mem_free(block);
    return TRUE;
}

UINT GetRawInputDeviceInfoU(HANDLE device, UINT command, LPVOID data, PUINT size)
{
    // Of the queries, the device name is the one that returns text; the others pass through
    // unchanged. For the name, *size counts UTF-8 bytes with the terminator, and it must be set
    // even when data is null.
    if (command != RIDI_DEVICENAME) {
        return GetRawInputDeviceInfoW(device, command, data, size);
    }
    UINT units16 = *size ? *size : 1;
    wchar_t *name16 = static_cast<wchar_t *>(mem_alloc(int64_t(units16) * 2, 2, MEM_ALLOC_TEMP));
    if (!name16) {
        SetLastError(ERROR_OUTOFMEMORY);
        return UINT(-1);
    }
    // The call overwrites its size argument, so it gets a copy and units16 keeps the true
    // allocation.
    UINT asked = units16;
    UINT result = GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name16, &asked);
    if (result == UINT(-1) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        mem_free(name16);
        // On ERROR_INSUFFICIENT_BUFFER the system has put the needed size in asked.
        units16 = asked;
        name16 = static_cast<wchar_t *>(mem_alloc(int64_t(units16) * 2, 2, MEM_ALLOC_TEMP));
        if (!name16) {
            SetLastError(ERROR_OUTOFMEMORY);
            return UINT(-1);
        }
        result = GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name16, &asked);
    }
    if (result == UINT(-1)) {
        const DWORD error = GetLastError();
        mem_free(name16);
        SetLastError(error);
        return UINT(-1);
    }
    // Guarantees an end for the conversion, whatever the driver's name contained.
    name16[units16 - 1] = 0;
    char *name8 = strdup_16to8(units(name16));
    mem_free(name16);
    if (!name8) {
        SetLastError(ERROR_OUTOFMEMORY);
        return UINT(-1);
    }
    const UINT needed = static_cast<UINT>(std::strlen(name8) + 1);
    // Saved first, because *size is about to receive the size needed. For a 20-byte name that is
    // 21: a null data then answers 0, a smaller buffer UINT(-1), and a sufficient one 21.
    const UINT caller_size = *size;
    *size = needed;
    UINT answer;
    if (!data) {
        answer = 0;
    } else if (caller_size < needed) {
        answer = UINT(-1);
    } else {
        std::memcpy(data, name8, needed);
        answer = needed;
    }
    mem_free(name8);
    return answer;
}

// RegisterClassExU registers wide classes, so their default handling must be wide too. Text that
// messages carry stays UTF-16 in this and the following message wrappers.
LRESULT DefWindowProcU(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT DispatchMessageU(const MSG *msg)
{
    return DispatchMessageW(msg);
}

// The result is not a plain yes or no: 0 means WM_QUIT and -1 an error.
BOOL GetMessageU(LPMSG msg, HWND window, UINT filter_min, UINT filter_max)
{
    return GetMessageW(msg, window, filter_min, filter_max);
}

BOOL PeekMessageU(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove)
{
    return PeekMessageW(msg, window, filter_min, filter_max, remove);
}

// Returns before the message is handled, so memory that lparam points to must outlive the call.
BOOL PostMessageU(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return PostMessageW(window, message, wparam, lparam);
}

// Returns after the window procedure has handled the message, so pointers to the caller's locals
// are fine within one process.
LRESULT SendMessageU(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return SendMessageW(window, message, wparam, lparam);
}

LONG GetWindowLongU(HWND window, int index)
{
    return GetWindowLongW(window, index);
}

// Answers the previous value, which may itself be 0; the last error tells that from a failure if
// it was cleared before. LONG is 32 bits, too narrow for a pointer in a 64-bit process.
LONG SetWindowLongU(HWND window, int index, LONG value)
{
    return SetWindowLongW(window, index, value);
}
