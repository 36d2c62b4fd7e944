#include "xdotool.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

// Under wine, CreateProcess of a Unix program runs it on the host, in the
// process's working folder, with its environment (so on the tier's display).
// Wine gives such a program neither our standard handles nor a process handle
// to wait on: the shell writes the answer to a file and renames it when done.
std::string Xdotool(const std::string &arguments)
{
    static std::atomic<int> counter{0};
    const std::string name = "xdotool-" + std::to_string(GetCurrentProcessId()) + "-"
                             + std::to_string(counter++) + ".out";
    // Bounded: a search that never matches must not hang the test.
    std::string script = "timeout 30 xdotool " + arguments + " >" + name + ".part 2>/dev/null; mv "
                         + name + ".part " + name;
    // One argument of the Windows command line: quotes inside are escaped.
    std::string command = "sh -c \"";
    for (char c : script) {
        if (c == '"') {
            command += '\\';
        }
        command += c;
    }
    command += '"';

    std::wstring wide(command.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, &wide[0],
                                           static_cast<int>(wide.size()));
    if (length <= 0) {
        return "";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return "";
    }
    // Handles of a host program, if wine made any, tell nothing.
    if (process.hThread) {
        CloseHandle(process.hThread);
    }
    if (process.hProcess) {
        CloseHandle(process.hProcess);
    }
    // Longer than the command's own bound.
    DWORD waited = 0;
    while (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES && waited < 35000) {
        Sleep(10);
        waited += 10;
    }
    std::string result;
    if (FILE *file = std::fopen(name.c_str(), "r")) {
        char line[256] = "";
        if (std::fgets(line, sizeof(line), file)) {
            result = line;
        }
        std::fclose(file);
    }
    DeleteFileA(name.c_str());
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result;
}
