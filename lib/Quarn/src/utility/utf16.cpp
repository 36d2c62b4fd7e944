// Conversion between the engine's UTF-8 strings and UTF-16 strings.

#include "utility/utf16.h"

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strutil.h>

namespace {

// Counts units, not characters, and leaves out the terminator. There is no null check here, so
// callers test the pointer first.
int64_t length_16(const uint16_t *s)
{
    int64_t len = 0;
    while (s[len]) {
        len++;
    }
    return len;
}

bool is_high_surrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

int strcmp_16(const uint16_t *a, const uint16_t *b)
{
    if (!a || !b) {
        return (a ? 1 : 0) - (b ? 1 : 0);
    }
    // If b ends first, its zero differs from the nonzero *a and stops the loop, so neither string
    // is read past its terminator.
    while (*a && *a == *b) {
        a++;
        b++;
    }
    // Units are ordered by raw value, so a surrogate pair sorts below U+E000 to U+FFFF although
    // its code point is higher.
    return static_cast<int>(*a) - static_cast<int>(*b);
}

uint16_t *strdup_16(const uint16_t *s)
{
    if (!s) {
        return nullptr;
    }
    // The added unit is the terminator, which the memcpy then copies along with the text.
    const int64_t size = (length_16(s) + 1) * 2;
    auto *copy = static_cast<uint16_t *>(mem_alloc(size, 2, 0));
    if (copy) {
        std::memcpy(copy, s, static_cast<size_t>(size));
    }
    return copy;
}

void convert_16to8(const uint16_t *s16, char *buffer)
{
    auto *out = reinterpret_cast<unsigned char *>(buffer);
    for (; *s16; s16++) {
        uint32_t c = *s16;
        // Reading s16[1] stays within the string: the current unit is nonzero, so the next is at
        // worst the terminator, which is no low surrogate.
        if (is_high_surrogate(c) && is_low_surrogate(s16[1])) {
            // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0
            // 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (s16[1] - 0xDC00);
            s16++;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | c >> 6);
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<unsigned char>(0xE0 | c >> 12);
            *out++ = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xF0 | c >> 18);
            *out++ = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    *out = 0;
}

char *strdup_16to8(const uint16_t *s16)
{
    if (!s16) {
        return nullptr;
    }
    // Three bytes per unit is the worst case: U+20AC takes three for one unit, while a pair takes
    // four for two.
    char *s8 = static_cast<char *>(mem_alloc(length_16(s16) * 3 + 1, 1, 0));
    if (s8) {
        convert_16to8(s16, s8);
    }
    return s8;
}

uint16_t *strdup_8to16(const char *s8)
{
    if (!s8) {
        return nullptr;
    }
    // Every byte yields at most one unit, except a four-byte character, which
    // yields two.
    const int64_t size = (static_cast<int64_t>(std::strlen(s8)) + 1) * 2;
    auto *s16 = static_cast<uint16_t *>(mem_alloc(size, 2, 0));
    if (!s16) {
        return nullptr;
    }
    uint16_t *out = s16;
    while (*s8) {
        // Each call moves s8 on by at least one byte, so skipping a bad result cannot stall the
        // loop. After E2 41, only E2 is dropped and the 'A' is kept.
        const int32_t c = utf8_read(&s8);
        if (c == -1 || c == 0) {
            // Invalid bytes, and an overlong NUL, which would otherwise end
            // the string early.
            continue;
        }
        // Five- and six-byte sequences can decode to values above 0x10FFFF, and surrogates encoded
        // as three bytes each are replaced one by one, never joined into a pair.
        if ((c >= 0xD800 && c <= 0xDFFF) || static_cast<uint32_t>(c) > 0x10FFFF) {
            *out++ = 0xFFFD;
        } else if (c >= 0x10000) {
            *out++ = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            *out++ = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<uint16_t>(c);
        }
    }
    *out = 0;
    return s16;
}
