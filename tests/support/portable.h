#pragma once

// Test helpers answering alike on Linux and Windows, for tests that build for both.

#include <ctime>
#include <filesystem>
#include <string>

namespace portable {

// Sets an environment variable for this process and its children; a null value
// removes it.
void set_env(const char *name, const char *value);

// A path in the engine's encoding (UTF-8), whatever the system's own path
// characters are (UTF-16 on Windows).
std::string utf8(const std::filesystem::path &path);

// A whole file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path &path);

// Writes contents as the whole of path, making the folders on its way.
void write_file(const std::filesystem::path &path, const std::string &contents);

// The running program's file.
std::filesystem::path executable_path();

// An absolute path as the engine takes it: UTF-8 with "/" separators, rooted at
// "/". On Windows the drive is left out, so the path must lie on the current
// drive (a test's working folder does).
std::string engine_path(const std::filesystem::path &path);

// Records the program's folder as the Windows entry does at start; test programs
// start from their own main. Nothing to do on Linux, where it is read when needed.
void record_program_folder();

// The folder below which the engine keeps each program's user data: XDG_DATA_HOME
// on Linux (isolate sets it), the roaming application-data folder on Windows.
std::filesystem::path user_data_home();

// How many files (on Windows, handles of any kind) the process holds open.
int open_handles();

// The cores this process may run on (at least 1).
int usable_cores();

// UTC broken-down time and back, as gmtime_r and timegm.
void utc_fields(std::time_t seconds, struct tm *fields);
std::time_t utc_seconds(struct tm *fields);

}  // namespace portable
