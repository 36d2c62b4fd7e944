// FileHelper's calls into the system on Windows.  Every path goes to the
// system in UTF-16, so names outside the ANSI code page work.
#include "Utilities/FileHelper_platform.h"

#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

namespace fs = std::filesystem;

namespace FileHelper::platform {

namespace {

std::string to_utf8(const wchar_t *text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// UTF-8 to UTF-16.
std::wstring to_wstring(const std::string &text)
{
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

}  // namespace

fs::path to_path(const std::string &path)
{
    return fs::path(to_wstring(path));
}

std::FILE *open_file(const std::string &path, const char *mode)
{
    return _wfopen(to_wstring(path).c_str(), to_wstring(mode).c_str());
}

bool sync_file(std::FILE *file)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

void sync_folder(const std::string &)
{
    // The file system records the rename itself; a folder has nothing to
    // flush here.
}

int last_error()
{
    return static_cast<int>(GetLastError());
}

std::string error_text(int error)
{
    wchar_t text[1000];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                        text, 1000, nullptr);
    std::string out = length ? to_utf8(text, static_cast<int>(length)) : std::string();
    // The log line carries no line break of the system's.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (out.size() > 1000) out.resize(1000);
    return out.empty() ? "Unknown error" : out;
}

int directory_error()
{
    return ERROR_ACCESS_DENIED;
}

std::string user_folder()
{
    wchar_t docs[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, docs) != S_OK) return "user/";
    const std::string games = to_utf8(docs, -1).c_str() + std::string("\\My Games\\");
    if (!CreateDirectoryW(to_wstring(games).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return "user/";
    return games + "Velorith\\";
}

}  // namespace FileHelper::platform
