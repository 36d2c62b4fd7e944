#include <quarn/strutil.h>

namespace {

// Sequence length announced by a lead byte; 0 for a continuation byte.
inline int utf8_lead_length(unsigned char c)
{
    if (c < 0x80) return 1;
    if (c < 0xC0) return 0;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    return 6;
}

inline bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}  // namespace

int32_t utf8_read(const char **strptr)
{
    if (!strptr || !*strptr || !**strptr) {
        return 0;
    }
    const auto *s = reinterpret_cast<const unsigned char *>(*strptr);
    const int len = utf8_lead_length(s[0]);
    if (len == 1) {
        *strptr += 1;
        return s[0];
    }
    if (len == 0) {
        *strptr += 1;
        return -1;
    }
    // Low bits of the lead byte: 5 for a 2-byte sequence down to 1 for 6 bytes.
    int32_t code = s[0] & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        // The terminator is no continuation byte, so this never reads past it.
        if (!is_continuation(s[i])) {
            *strptr += 1;
            return -1;
        }
        code = (code << 6) | (s[i] & 0x3F);
    }
    *strptr += len;
    return code;
}

int utf8_charlen(const char *s)
{
    if (!s || !*s) {
        return 0;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const int len = utf8_lead_length(p[0]);
    for (int i = 1; i < len; i++) {
        if (!is_continuation(p[i])) {
            return 0;
        }
    }
    return len;
}
