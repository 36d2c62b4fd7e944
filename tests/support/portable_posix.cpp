/*
 * Answers the process questions on Linux from the environment, /proc/self and the scheduler's
 * affinity mask.
 */
#include "portable.h"

#include <sched.h>
#include <stdlib.h>

namespace portable {

void set_env(const char *name, const char *value)
{
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

std::filesystem::path executable_path()
{
    return std::filesystem::read_symlink("/proc/self/exe");
}

void record_program_folder() {}

std::filesystem::path user_data_home()
{
    const char *home = getenv("XDG_DATA_HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

int open_handles()
{
    int count = 0;
    // Listing the folder opens a descriptor of its own, which is counted too: three open files
    // give 4.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        count++;
    }
    return count;
}

int usable_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

void utc_fields(std::time_t seconds, struct tm *fields)
{
    gmtime_r(&seconds, fields);
}

std::time_t utc_seconds(struct tm *fields)
{
    // timegm also normalises the caller's struct in place: 32 January comes back as 1 February.
    return timegm(fields);
}

}  // namespace portable
