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

// The running program's file.
std::filesystem::path executable_path();

// The cores this process may run on (at least 1).
int usable_cores();

// UTC broken-down time and back, as gmtime_r and timegm.
void utc_fields(std::time_t seconds, struct tm *fields);
std::time_t utc_seconds(struct tm *fields);

}  // namespace portable
