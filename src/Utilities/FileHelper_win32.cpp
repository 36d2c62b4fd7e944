// FileHelper's calls into the system on Windows.  Every path goes to the
// system in UTF-16, so names outside the ANSI code page work.
#include "Utilities/FileHelper_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

namespace fs = std::filesystem;

namespace FileHelper::platform {

namespace {

// A length of -1 means the text ends at its null, and the result then carries that null as its
// last character.
std::string to_utf8(const wchar_t *text, int length)
{
    // The first call only measures; the second fills a buffer of exactly that size.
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
    // Text that cannot be converted gives an empty string, the same as empty input.
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

}  // namespace

fs::path to_path(const std::string &path)
{
    // Given a narrow string, fs::path would read it in the ANSI code page on Windows, so the
    // conversion is done here.
    return fs::path(to_wstring(path));
}

std::string native_path(const std::string &path)
{
    std::string native = path;
    for (char &c : native)
        if (c == '/') c = '\\';
    return native;
}

std::string user_folder()
{
    wchar_t docs[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, docs) != S_OK) return "user/";
    // c_str() cuts the text at the null that to_utf8 keeps for -1; otherwise it would sit in the
    // middle of the path and end it there for the system.
    const std::string games = to_utf8(docs, -1).c_str() + std::string("\\My Games\\");
    // A folder that already exists counts as success; any other failure falls back to the relative
    // folder.
    if (!CreateDirectoryW(to_wstring(games).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return "user/";
    return games + "Velorith\\";
}

}  // namespace FileHelper::platform
