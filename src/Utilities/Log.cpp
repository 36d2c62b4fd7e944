/*
 * Sends each message to standard output, then to the sink if one is set, then to a log file that
 * is opened on demand and stays open.
 */
#include "Utilities/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// Opening with "w" empties the file an earlier run left.
std::FILE *log_file = nullptr;
LogSink log_sink = nullptr;
}

void SetLogSink(LogSink sink)
{
    log_sink = sink;
}

int zarvel_log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vprintf(format, args);
    va_end(args);

    if (log_sink) {
        // A va_list is used up by the call that reads it, so each output starts a new one.
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        // With no buffer, vsnprintf only returns the length needed.
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
        va_end(args);
        // The text lives only until the sink returns, so a sink that keeps it must copy it.
        log_sink(message.c_str());
    }

    // A file that cannot be created now is tried again with the next message.
    if (!log_file) log_file = std::fopen("Zarvel.log", "w");
    if (!log_file) return result;

    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fflush(log_file);
    return result;
}
