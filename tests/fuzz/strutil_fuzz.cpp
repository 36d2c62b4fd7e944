// Feeds arbitrary bytes to the number parser, the UTF-8 decoder and the
// formatter's string conversion, checking what each promises for any input.
#include <quarn/strformat.h>
#include <quarn/strutil.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

void check_strtof(const char *s, size_t len)
{
    char *end = nullptr;
    const float v = strtof_QUARN(s, &end);
    require(end >= s && end <= s + len);
    require(!std::isnan(v));
    if (end == s) require(v == 0.0f);
}

void check_utf8(const char *s, size_t len)
{
    const char *p = s;
    size_t steps = 0;
    for (;;) {
        const char *before = p;
        const int charlen = utf8_charlen(before);
        const int32_t c = utf8_read(&p);
        if (c == 0 && p == before) break;
        require(++steps <= len);
        if (c < 0) {
            require(c == -1 && p == before + 1 && charlen == 0);
        } else {
            require(charlen > 0 && p == before + charlen);
        }
    }
    require(*p == '\0');
}

// Output of "%s" into buffers of many sizes: always the full length, a
// terminated prefix of the full output made of whole characters, and the
// longest such prefix that fits.
void check_format(const char *s, size_t len)
{
    const int n = strformat(nullptr, 0, "%s", s);
    require(n >= 0 && static_cast<size_t>(n) <= len);
    std::vector<char> full(static_cast<size_t>(n) + 1);
    require(strformat(full.data(), n + 1, "%s", s) == n);
    require(std::strlen(full.data()) == static_cast<size_t>(n));
    for (int i = 0; i < n;) {
        const int cl = utf8_charlen(full.data() + i);
        require(cl > 0);
        i += cl;
    }

    for (int size = 0; size <= n + 1; size++) {
        // Exactly `size` bytes, so a write past the end is caught.
        char *buf = static_cast<char *>(std::malloc(size > 0 ? size : 1));
        buf[0] = '\x7F';
        require(strformat(buf, size, "%s", s) == n);
        if (size == 0) {
            require(buf[0] == '\x7F');
        } else {
            const size_t out = std::strlen(buf);
            require(out < static_cast<size_t>(size));
            require(std::memcmp(buf, full.data(), out) == 0);
            if (out < static_cast<size_t>(n)) {
                require(!is_continuation(static_cast<unsigned char>(full[out])));
                require(out + utf8_charlen(full.data() + out) >= static_cast<size_t>(size));
            }
        }
        std::free(buf);
    }
}

// A precision bounds the read of an unterminated string.
void check_bounded(const uint8_t *data, size_t len)
{
    if (len == 0) return;
    char *raw = static_cast<char *>(std::malloc(len));
    std::memcpy(raw, data, len);
    const int limit = static_cast<int>(len);
    const int n = strformat(nullptr, 0, "%.*s", limit, raw);
    require(n >= 0 && n <= limit);
    char small[8];
    require(strformat(small, sizeof(small), "%.*s", limit, raw) == n);
    std::free(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Cap the quadratic buffer sweep.
    if (size > 4096) size = 4096;
    char *s = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(s, data, size);
    s[size] = '\0';
    const size_t len = std::strlen(s);

    check_strtof(s, len);
    check_utf8(s, len);
    check_format(s, len);
    check_bounded(data, size);

    std::free(s);
    return 0;
}
