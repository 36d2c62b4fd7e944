#pragma once

// Starting the Windows programs beside a test program, with their exit code
// and standard error, and waiting for a line of the game's log.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "portable.h"

namespace win32_game {

inline std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program started with CreateProcess; standard error goes to `stderr_file`
// when one is named.
class Process {
public:
    explicit Process(const std::wstring &command_line, const std::filesystem::path &stderr_file = {})
    {
        std::wstring command = command_line;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        HANDLE err = INVALID_HANDLE_VALUE;
        if (!stderr_file.empty()) {
            SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
            err = CreateFileW(stderr_file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
            startup.hStdError = err;
        }
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, err != INVALID_HANDLE_VALUE, 0,
                                  nullptr, nullptr, &startup, &info_) != 0;
        if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    }
    ~Process()
    {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    bool started() const { return started_; }
    bool running() const { return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD wait()
    {
        WaitForSingleObject(info_.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION info_ = {};
};

// The program `name` beside this test program, quoted for a command line.
inline std::wstring program(const char *name)
{
    const std::filesystem::path path = portable::executable_path().parent_path() / name;
    return L"\"" + path.wstring() + L"\"";
}

// Waits until the log in the working folder holds `line`, or the process
// has ended (false).  The test's own time limit bounds a start that hangs.
inline bool wait_for_log_line(const Process &process, const std::string &line)
{
    for (;;) {
        if (read_file("Zarvel.log").find(line) != std::string::npos) return true;
        if (!process.running()) return read_file("Zarvel.log").find(line) != std::string::npos;
        Sleep(200);
    }
}

// Asks every window of the game to close, as the system does (WM_CLOSE).
inline DWORD close_game_windows()
{
    Process taskkill(L"taskkill.exe /im ZarvelGame.exe");
    return taskkill.started() ? taskkill.wait() : 0xFFFFFFFF;
}

}  // namespace win32_game
