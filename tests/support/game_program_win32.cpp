/*
 * Starts programs with CreateProcessW and follows them through their process handles. The Process
 * constructor and close_game_windows both go through start, which leaves two open handles in a
 * PROCESS_INFORMATION for the caller to close. Process holds them until its destructor, while
 * close_game_windows closes them once taskkill has ended. wait_for_log_line polls the log file and
 * asks running() whether more output can still come.
 */
#include "game_program.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "portable.h"

namespace win32_game {

namespace {

bool start(std::wstring command, const std::filesystem::path &stderr_file, PROCESS_INFORMATION *info)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    HANDLE err = INVALID_HANDLE_VALUE;
    if (!stderr_file.empty()) {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        err = CreateFileW(stderr_file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        // This flag replaces all three standard handles, so input and output must be filled with
        // the test's own.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = err;
    }
    // CreateProcessW may write into the command line, hence the by-value string and data().
    // Handles are inherited only when an error file was opened.
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, err != INVALID_HANDLE_VALUE, 0,
                                        nullptr, nullptr, &startup, info) != 0;
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return started;
}

}  // namespace

Process::Process(const char *name, const std::filesystem::path &stderr_file,
                 const std::wstring &arguments)
{
    const std::filesystem::path path = portable::executable_path().parent_path() / name;
    PROCESS_INFORMATION info = {};
    std::wstring command = L"\"" + path.wstring() + L"\"";
    if (!arguments.empty()) {
        command += L" " + arguments;
    }
    started_ = start(command, stderr_file, &info);
    process_ = info.hProcess;
    thread_ = info.hThread;
}

Process::~Process()
{
    if (!started_) return;
    if (running()) TerminateProcess(process_, 99);
    CloseHandle(thread_);
    CloseHandle(process_);
}

bool Process::running() const
{
    return started_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

unsigned long Process::wait()
{
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

bool wait_for_log_line(const Process &process, const std::string &line)
{
    for (;;) {
        if (read_file("Zarvel.log").find(line) != std::string::npos) return true;
        // The log is read once more because the line may have been written between the read above
        // and the program's end.
        if (!process.running()) return read_file("Zarvel.log").find(line) != std::string::npos;
        Sleep(200);
    }
}

unsigned long close_game_windows()
{
    PROCESS_INFORMATION info = {};
    if (!start(L"taskkill.exe /im ZarvelGame.exe", {}, &info)) return 0xFFFFFFFF;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

}  // namespace win32_game
