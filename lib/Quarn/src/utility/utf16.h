#pragma once

// UTF-16 strings (null-terminated arrays of 16-bit units) and their
// conversion to and from the engine's UTF-8.  New strings come from
// mem_alloc() and are released with mem_free().

#include <cstdint>

// Compares unit by unit (<0, 0, >0).  A null string is smaller than any
// other; two nulls are equal.
int strcmp_16(const uint16_t *a, const uint16_t *b);

// A copy of s; null for null or out of memory.
uint16_t *strdup_16(const uint16_t *s);

// Writes s16 as UTF-8 into buffer, which holds at least 3 bytes per unit plus
// one.  A surrogate pair becomes one four-byte character; a lone surrogate
// becomes U+FFFD.
void convert_16to8(const uint16_t *s16, char *buffer);

// A new UTF-8 string of s16; null for null or out of memory.
char *strdup_16to8(const uint16_t *s16);

// A new UTF-16 string of s8.  Invalid bytes are dropped; surrogate code
// points and ones above U+10FFFF become U+FFFD.  Null for null or out of
// memory.
uint16_t *strdup_8to16(const char *s8);
