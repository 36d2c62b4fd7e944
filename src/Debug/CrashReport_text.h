#pragma once

// The crash report's text, shared by the platform halves: kept in memory
// reserved beforehand, since it is built while the process is dying.

#include <cstdint>

// Frames after this many are left out of the report.
inline constexpr int kCrashReportFrames = 16;

// Starts a new report: the version line and the stack trace's heading.
void crash_report_begin();

// Appends frame `number`: its address and the symbol's name, else the name
// the map-file table gives, else the address alone.
void crash_report_frame(int number, uintptr_t pc, const char *symbol);

// Appends the module list's heading.
void crash_report_begin_modules();

// Appends one module's line: its address range and path ("<unknown module>"
// when path is null or empty), or an empty line when known is false.
void crash_report_module(bool known, uintptr_t low, uintptr_t high, const char *path);

// The report so far and its length in bytes.
const char *crash_report_text(int *length);
