#pragma once

// UTF-8 forms of the wide Windows functions the engine calls.  Each takes and
// answers UTF-8 where the W function takes or answers UTF-16 and otherwise
// behaves like it: same arguments, result and last error.  A conversion that
// runs out of memory sets ERROR_OUTOFMEMORY and answers the W function's
// failure value without calling the system.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct WIN32_FIND_DATAU {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileNameW[MAX_PATH];
    WCHAR cAlternateFileNameW[14];
    // UTF-8 copies of the two names, converted after every successful find.
    char cFileName[MAX_PATH * 3];
    char cAlternateFileName[14 * 3];
};

struct WNDCLASSEXU {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char *lpszMenuName;   // a value of 0xFFFF or less is a resource number
    const char *lpszClassName;  // a value of 0xFFFF or less is an atom
    HICON hIconSm;
};

HANDLE CreateFileU(const char *lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL CreateDirectoryU(const char *path, LPSECURITY_ATTRIBUTES security);
BOOL DeleteFileU(const char *name);
BOOL RemoveDirectoryU(const char *path);
BOOL SetCurrentDirectoryU(const char *path);
DWORD GetFileAttributesU(const char *name);
BOOL SetFileAttributesU(const char *name, DWORD attributes);
HMODULE LoadLibraryU(const char *name);
BOOL MoveFileExU(const char *from, const char *to, DWORD flags);
// A null value deletes the variable.
BOOL SetEnvironmentVariableU(const char *name, const char *value);
BOOL SetWindowTextU(HWND window, const char *text);
// A class name of 0xFFFF or less is an atom, passed on unchanged.
HWND CreateWindowU(const char *class_name, const char *title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   LPVOID param);
ATOM RegisterClassExU(const WNDCLASSEXU *wc);
HANDLE FindFirstFileU(const char *pattern, WIN32_FIND_DATAU *data);
BOOL FindNextFileU(HANDLE handle, WIN32_FIND_DATAU *data);
// path receives at least 3 x MAX_PATH bytes.
HRESULT SHGetFolderPathU(HWND owner, int folder, HANDLE token, DWORD flags, char *path);

// size and the answers count bytes of UTF-8.  A path cut short answers size,
// as the system does.
DWORD GetModuleFileNameU(HMODULE module, char *buffer, DWORD size);
// Answer the length when the value fitted, else the size needed (length + 1);
// a value that does not fit is cut at a character boundary.
DWORD GetCurrentDirectoryU(DWORD size, char *buffer);
DWORD GetEnvironmentVariableU(const char *name, char *buffer, DWORD size);
DWORD GetTempPathU(DWORD size, char *buffer);
// A block of terminated strings ending with an empty one; free it with
// FreeEnvironmentStringsU().
char *GetEnvironmentStringsU(void);
BOOL FreeEnvironmentStringsU(char *block);
// For RIDI_DEVICENAME the sizes count bytes of UTF-8.
UINT GetRawInputDeviceInfoU(HANDLE device, UINT command, LPVOID data, PUINT size);

LRESULT DefWindowProcU(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DispatchMessageU(const MSG *msg);
BOOL GetMessageU(LPMSG msg, HWND window, UINT filter_min, UINT filter_max);
BOOL PeekMessageU(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL PostMessageU(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageU(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG GetWindowLongU(HWND window, int index);
LONG SetWindowLongU(HWND window, int index, LONG value);
