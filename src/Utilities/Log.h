#pragma once

// The program's log: every message goes to standard output and to
// "Zarvel.log" in the working directory, flushed at once so the file is
// complete up to a crash.  Messages carry their own line ends.
int zarvel_log(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Receives every message as well (tools and tests collect them); null stops it.
using LogSink = void (*)(const char *message);
void SetLogSink(LogSink sink);
