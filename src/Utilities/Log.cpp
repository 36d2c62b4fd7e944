#include "Utilities/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::FILE *log_file = nullptr;
}

int zarvel_log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vprintf(format, args);
    va_end(args);

    // A file that cannot be created now is tried again with the next message.
    if (!log_file) log_file = std::fopen("Zarvel.log", "w");
    if (!log_file) return result;

    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fflush(log_file);
    return result;
}
