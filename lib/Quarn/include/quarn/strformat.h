#pragma once

// The engine's printf-style formatter.  Output is always valid UTF-8 and is
// never cut inside a character; widths count characters, not bytes; every
// form answers the full length of the output so callers can measure first.

#include <cstdarg>

// Formats into buf (at most size bytes, terminator included) and answers the
// length in bytes of the complete output, whether or not it fitted.  A null
// buf only counts.  A null format or a negative size answers 0.
int strformat(char *buf, int size, const char *format, ...);
int vstrformat(char *buf, int size, const char *format, va_list args);

// As strformat, answering 1 when the whole output fitted, else 0.
int strformat_check(char *buf, int size, const char *format, ...);
int vstrformat_check(char *buf, int size, const char *format, va_list args);

// Appends to the engine-allocated string *bufptr of length *lenptr, growing
// it with mem_realloc(mem_flags).  Answers 1 on success, 0 on a null argument
// or allocation failure, in which case the old string is left untouched.
int strformat_append(char **bufptr, int *lenptr, int mem_flags, const char *format, ...);
int vstrformat_append(char **bufptr, int *lenptr, int mem_flags, const char *format, va_list args);

// A new mem_alloc string holding the output (free with mem_free); null on
// failure.
char *strformat_alloc(const char *format, ...);
char *vstrformat_alloc(const char *format, va_list args);

// With enable set, the '+' flag asks for fullwidth digits instead of a plus
// sign; they are produced only while fullwidth output is also switched on by
// strformat_set_fullwidth.  Process-wide; meant to be set once.
void strformat_enable_fullwidth(int enable);
void strformat_set_fullwidth(int fullwidth);
