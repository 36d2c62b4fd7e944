#pragma once

// sys_console_vprintf() formats the same way everywhere and writes through
// this platform half.

#include <cstddef>

// Writes len bytes of text to the process's standard output, all of them or
// as many as the system takes.
void sys_console_write(const char *text, size_t len);
