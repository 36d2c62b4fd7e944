#pragma once

// The crash report: installing the crash handlers, and walking the stack,
// listing the modules and writing the file while the process is dying (one
// half per platform, CrashReport_posix.cpp and CrashReport_win32.cpp).

#include <cstdint>

// Prepares everything a crash needs and installs the handlers.
void crash_report_install();

// Builds the report for the crash whose machine state is context (a
// ucontext_t on POSIX, the EXCEPTION_POINTERS on Windows), or without one
// for the stack from the return address caller on, and writes it to
// "crashlogs/crash.MM.DD.HH.MM.txt".  A file that cannot be written is
// silently left out.
void crash_report_write(const void *context, const void *caller);

// The report's file name for unix_time in a zone utc_offset seconds east of
// UTC, formatted into buf (at most size bytes); answers strformat's result.
int crash_report_file_name(char *buf, int size, int64_t unix_time, long utc_offset);
