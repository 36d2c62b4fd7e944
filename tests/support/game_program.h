#pragma once

// Starting the Windows programs beside a test program, with their exit code
// and standard error, and waiting for a line of the game's log.

#include <filesystem>
#include <string>

#include "portable.h"

namespace win32_game {

using portable::read_file;

// The program `name` beside this test program, started with CreateProcess
// and `arguments` after its name; standard error goes to `stderr_file` when
// one is named.  A program still running when the object goes is terminated.
class Process {
public:
    explicit Process(const char *name, const std::filesystem::path &stderr_file = {},
                     const std::wstring &arguments = {});
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    bool started() const { return started_; }
    bool running() const;
    // Waits for the end and answers the whole exit code.
    unsigned long wait();

private:
    bool started_ = false;
    void *process_ = nullptr;
    void *thread_ = nullptr;
};

// Waits until the log in the working folder holds `line`, or the process
// has ended (false).  The test's own time limit bounds a start that hangs.
bool wait_for_log_line(const Process &process, const std::string &line);

// Asks every window of the game to close, as the system does (WM_CLOSE), and
// answers taskkill's exit code.
unsigned long close_game_windows();

}  // namespace win32_game
