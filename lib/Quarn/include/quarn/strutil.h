#pragma once

// Small string helpers: ASCII case-insensitive comparison, a fast
// single-precision number parser, a string copy and UTF-8 decoding.

#include <cstddef>
#include <cstdint>

// Parses a float: leading spaces, optional sign, "inf", digits with one '.',
// optional exponent.  Sets errno to ERANGE on overflow or underflow and to
// EFAULT for a null string.  *endptr (when given) receives the first byte not
// consumed, or s itself when nothing was parsed.
float strtof_QUARN(const char *s, char **endptr);

// Names the C library may declare too (the Windows one has stricmp and
// strnicmp) live in namespace quarn.
namespace quarn {

// ASCII-only case folding: bytes outside 'A'..'Z' (0x80 and up included)
// compare as themselves.  The answer is the difference of the first folded
// bytes that differ, taken as unsigned.
int stricmp(const char *s1, const char *s2);
int strnicmp(const char *s1, const char *s2, size_t n);

// A copy of s in a malloc() block (release with free(), not mem_free());
// null when the allocation fails.  s must not be null.
char *strdup(const char *s);

}  // namespace quarn

// Decodes the character at *strptr and advances past it.  Answers 0 without
// moving at the terminator (or for a null pointer); answers -1 and advances
// one byte over a stray continuation byte or a broken sequence.
int32_t utf8_read(const char **strptr);

// Byte length (1-6) of the valid character at s; 0 for a null pointer, an
// empty string, a stray continuation byte or a broken sequence.
int utf8_charlen(const char *s);
