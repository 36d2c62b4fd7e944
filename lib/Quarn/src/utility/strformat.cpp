#include <quarn/strformat.h>

#include <quarn/memory.h>
#include <quarn/strutil.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Set once at start-up but read by every formatting thread, hence atomic.
std::atomic<uint8_t> fullwidth_enabled{0};
std::atomic<uint8_t> plus_as_fullwidth{0};

constexpr int kMaxWidth = 10000;
constexpr int kFullwidthMaxChars = 42;

enum SizeModifier { HH, H, M, L, LL, SIZE, PTRDIFF, INTMAX };

/*-------------------------------------------------------------------------*/
// Output: every piece of text, literal or converted, passes through put().

// Sequence length announced by a lead byte, with stray continuation bytes
// counting as one (they never reach put() from the parsers below anyway).
inline size_t lead_length(unsigned char c)
{
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    return 6;
}

struct Sink {
    char *buf;
    int64_t size;
    int64_t pos = 0;    // bytes written
    int64_t count = 0;  // bytes of the complete output
    bool full = false;

    // Emits n bytes that form whole characters.  Once one character fails
    // to fit with room left for the terminator, nothing more is written.
    void put(const char *p, size_t n)
    {
        if (n == 0) return;
        count += static_cast<int64_t>(n);
        if (full) return;
        if (pos + static_cast<int64_t>(n) < size) {
            std::memcpy(buf + pos, p, n);
            pos += static_cast<int64_t>(n);
            return;
        }
        size_t i = 0;
        while (i < n) {
            size_t len = lead_length(static_cast<unsigned char>(p[i]));
            if (len > n - i) len = n - i;
            if (pos + static_cast<int64_t>(len) >= size) break;
            std::memcpy(buf + pos, p + i, len);
            pos += static_cast<int64_t>(len);
            i += len;
        }
        full = true;
        if (size > 0) buf[pos] = '\0';
    }

    // Emits `times` copies of a short unit (one character).
    void repeat(const char *unit, size_t unit_len, int64_t times)
    {
        char chunk[96];
        const size_t per_chunk = sizeof(chunk) / unit_len;
        size_t filled = 0;
        while (times > 0 && filled < per_chunk) {
            std::memcpy(chunk + filled * unit_len, unit, unit_len);
            filled++;
            times--;
        }
        put(chunk, filled * unit_len);
        while (times > 0) {
            const size_t now = times < static_cast<int64_t>(per_chunk) ? static_cast<size_t>(times) : per_chunk;
            put(chunk, now * unit_len);
            times -= static_cast<int64_t>(now);
        }
    }
};

// Length of the valid character at s, reading no more than avail bytes;
// 0 when it is broken or would not fit whole.
inline size_t charlen_within(const unsigned char *s, size_t avail)
{
    if (s[0] < 0x80) return 1;
    if (s[0] < 0xC0) return 0;
    const size_t len = lead_length(s[0]);
    if (len > avail) return 0;
    for (size_t i = 1; i < len; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;
    }
    return len;
}

// Emits the valid characters among the first `limit` bytes of s (stopping at
// its terminator) and answers how many characters that is.  Invalid bytes are
// dropped.  With sink null, only counts.
int64_t put_string(Sink *sink, const char *s, size_t limit)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    size_t i = 0;
    size_t run = 0;
    int64_t chars = 0;
    while (i < limit && p[i]) {
        if (p[i] < 0x80) {
            i++;
            chars++;
            continue;
        }
        const size_t len = charlen_within(p + i, limit - i);
        if (len == 0) {
            if (sink) sink->put(s + run, i - run);
            i++;
            run = i;
            continue;
        }
        i += len;
        chars++;
    }
    if (sink) sink->put(s + run, i - run);
    return chars;
}

size_t encode_utf8(uint32_t code, char *out)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    size_t len;
    if (code < 0x800) len = 2;
    else if (code < 0x10000) len = 3;
    else if (code < 0x200000) len = 4;
    else if (code < 0x4000000) len = 5;
    else len = 6;
    for (size_t i = len - 1; i > 0; i--) {
        out[i] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    static constexpr unsigned char kLeadMarks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    out[0] = static_cast<char>(kLeadMarks[len] | code);
    return len;
}

/*-------------------------------------------------------------------------*/
// Converted numbers.

// The digits of a conversion: `head`, then `zeros` '0' characters, then
// `tail`.  Long fractions end in a run of zeros that is never stored, which
// keeps precisions up to the width cap cheap.
struct NumText {
    // Integer part of the largest double (309 digits), '.', and the fraction
    // digits of a double, which turn to zeros after at most 1074 places.
    char head[1536];
    size_t head_len = 0;
    int64_t zeros = 0;
    char tail[8];
    size_t tail_len = 0;

    int64_t chars() const { return static_cast<int64_t>(head_len + tail_len) + zeros; }
    void add(char c) { head[head_len++] = c; }
    void add(const char *s)
    {
        const size_t n = std::strlen(s);
        std::memcpy(head + head_len, s, n);
        head_len += n;
    }
    char at(int64_t i) const
    {
        if (i < static_cast<int64_t>(head_len)) return head[i];
        i -= static_cast<int64_t>(head_len);
        if (i < zeros) return '0';
        return tail[i - zeros];
    }
};

void put_ascii_digits(Sink &sink, const NumText &t)
{
    static const char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
    sink.put(t.head, t.head_len);
    for (int64_t left = t.zeros; left > 0;) {
        const int64_t now = left < 64 ? left : 64;
        sink.put(kZeros, static_cast<size_t>(now));
        left -= now;
    }
    sink.put(t.tail, t.tail_len);
}

// Fullwidth form of the last (at most 42) characters of t.
size_t fullwidth_digits(const NumText &t, char *out)
{
    const int64_t total = t.chars();
    const int64_t first = total > kFullwidthMaxChars ? total - kFullwidthMaxChars : 0;
    size_t len = 0;
    for (int64_t i = first; i < total; i++) {
        len += encode_utf8(0xFEE0u + static_cast<unsigned char>(t.at(i)), out + len);
    }
    return len;
}

// The base is a template argument so that the divisions become multiplications.
template <unsigned Base>
void integer_digits(NumText &t, uint64_t value, bool upper = false)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[64];
    size_t n = 0;
    do {
        tmp[n++] = digits[value % Base];
        value /= Base;
    } while (value);
    while (n > 0) t.add(tmp[--n]);
}

// Every power of ten a double holds, each the nearest double as the compiler
// reads its literal: the C library's pow() may miss by a unit in the last place
// (the Windows one does near 1e308, which turned 1.5e308 into "1e+308").
#define QUARN_POW10(n) 1e##n
#define QUARN_POW10_ROW(d)                                                                     \
    QUARN_POW10(d##0), QUARN_POW10(d##1), QUARN_POW10(d##2), QUARN_POW10(d##3), QUARN_POW10(d##4), \
        QUARN_POW10(d##5), QUARN_POW10(d##6), QUARN_POW10(d##7), QUARN_POW10(d##8), QUARN_POW10(d##9)
constexpr double kPow10[] = {
    QUARN_POW10_ROW(0),  QUARN_POW10_ROW(1),  QUARN_POW10_ROW(2),  QUARN_POW10_ROW(3),  QUARN_POW10_ROW(4),
    QUARN_POW10_ROW(5),  QUARN_POW10_ROW(6),  QUARN_POW10_ROW(7),  QUARN_POW10_ROW(8),  QUARN_POW10_ROW(9),
    QUARN_POW10_ROW(10), QUARN_POW10_ROW(11), QUARN_POW10_ROW(12), QUARN_POW10_ROW(13), QUARN_POW10_ROW(14),
    QUARN_POW10_ROW(15), QUARN_POW10_ROW(16), QUARN_POW10_ROW(17), QUARN_POW10_ROW(18), QUARN_POW10_ROW(19),
    QUARN_POW10_ROW(20), QUARN_POW10_ROW(21), QUARN_POW10_ROW(22), QUARN_POW10_ROW(23), QUARN_POW10_ROW(24),
    QUARN_POW10_ROW(25), QUARN_POW10_ROW(26), QUARN_POW10_ROW(27), QUARN_POW10_ROW(28), QUARN_POW10_ROW(29),
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};
#undef QUARN_POW10_ROW
#undef QUARN_POW10
static_assert(sizeof(kPow10) / sizeof(kPow10[0]) == 309);

// 10^x: exact where a double holds it, nearest from the table up to 1e308;
// pow() for negative exponents.
double pow10i(int x)
{
    if (x >= 0 && x <= 308) return kPow10[x];
    return std::pow(10.0, x);
}

// floor(log10(a)) for finite a > 0, corrected where log10() rounds across a
// power of ten.
int ilog10(double a)
{
    int x = static_cast<int>(std::floor(std::log10(a)));
    if (x < 308 && a >= pow10i(x + 1)) {
        x++;
    } else if (a < pow10i(x)) {
        x--;
    }
    return x;
}

// a / 10^x without overflowing the power for the smallest values.
double scale_down(double a, int x)
{
    if (x >= 0) return a / pow10i(x);
    if (x >= -300) return a * pow10i(-x);
    return a * 1e300 * pow10i(-x - 300);
}

// `count` fraction digits of frac (in [0,1)) by repeated multiplication by
// ten and truncation.
void fraction_digits(NumText &t, double frac, int64_t count)
{
    for (int64_t i = 0; i < count; i++) {
        if (frac == 0.0 || t.head_len >= sizeof(t.head)) {
            t.zeros = count - i;
            return;
        }
        frac *= 10.0;
        int d = static_cast<int>(frac);
        if (d > 9) d = 9;
        frac -= d;
        t.add(static_cast<char>('0' + d));
    }
}

// Exact decimal digits of an integer-valued double (no more than 309).
// Beyond 2^64 the value is mant * 2^shift, expanded in base-10^9 limbs.
size_t integer_part_digits(double ip, char *out)
{
    if (ip < 18446744073709551616.0) {
        uint64_t v = static_cast<uint64_t>(ip);
        char tmp[24];
        size_t n = 0;
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (size_t i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
        return n;
    }
    int exp2;
    const double frac = std::frexp(ip, &exp2);
    uint64_t mant = static_cast<uint64_t>(std::ldexp(frac, 53));
    int shift = exp2 - 53;
    constexpr uint32_t kBase = 1000000000;
    uint32_t limbs[40];  // 10^360 > the largest double
    size_t count = 0;
    while (mant) {
        limbs[count++] = static_cast<uint32_t>(mant % kBase);
        mant /= kBase;
    }
    while (shift > 0) {
        const int step = shift < 29 ? shift : 29;
        uint64_t carry = 0;
        for (size_t i = 0; i < count; i++) {
            const uint64_t v = (static_cast<uint64_t>(limbs[i]) << step) + carry;
            limbs[i] = static_cast<uint32_t>(v % kBase);
            carry = v / kBase;
        }
        while (carry) {
            limbs[count++] = static_cast<uint32_t>(carry % kBase);
            carry /= kBase;
        }
        shift -= step;
    }
    size_t n = 0;
    for (uint32_t top = limbs[count - 1]; top; top /= 10) n++;
    size_t len = n + 9 * (count - 1);
    char *p = out + len;
    for (size_t i = 0; i + 1 < count; i++) {
        uint32_t v = limbs[i];
        for (int k = 0; k < 9; k++) {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        }
    }
    for (uint32_t top = limbs[count - 1]; top; top /= 10) *--p = static_cast<char>('0' + top % 10);
    return len;
}

// A value with half a unit of the last digit added.  Where that half unit
// is finer than the value's own precision the sum cannot hold it: adding 0.5
// to an odd integer above 2^52 would round to the even one above.  There the
// lost part is kept in `error` (s + error is the exact sum).
struct Rounded {
    double s;
    double error = 0.0;
};

Rounded add_half_unit(double av, double half)
{
    const double s = av + half;
    if (!(std::nextafter(av, HUGE_VAL) - av > half)) return {s};
    const double part = s - av;
    return {s, (av - (s - part)) + (half - part)};
}

// 'f' digits of an already rounded non-negative value.
void fixed_digits(NumText &t, Rounded a, int64_t precision)
{
    double ip = std::floor(a.s);
    double frac = a.s - ip;
    if (a.error != 0.0) {
        frac += a.error;
        if (frac < 0.0) {
            ip -= 1.0;
            frac += 1.0;
        }
    }
    t.head_len += integer_part_digits(ip, t.head + t.head_len);
    if (precision > 0) {
        t.add('.');
        fraction_digits(t, frac, precision);
    }
}

// 'e' mantissa of an already rounded positive value; `scale` is a power of
// ten by which `a` was divided beforehand to keep it finite.  Answers the
// exponent.
int exponent_mantissa(NumText &t, double a, int64_t precision, int scale)
{
    int x = ilog10(a);
    double m = scale_down(a, x);
    if (m >= 10.0) {
        m /= 10.0;
        x++;
    } else if (m < 1.0) {
        m *= 10.0;
        x--;
    }
    int d = static_cast<int>(m);
    if (d > 9) d = 9;
    t.add(static_cast<char>('0' + d));
    if (precision > 0) {
        t.add('.');
        fraction_digits(t, m - d, precision);
    }
    return x + scale;
}

void exponent_tail(NumText &t, int x, bool upper)
{
    t.tail[0] = upper ? 'E' : 'e';
    t.tail[1] = x < 0 ? '-' : '+';
    unsigned ax = static_cast<unsigned>(x < 0 ? -x : x);
    size_t n = 2;
    if (ax >= 100) t.tail[n++] = static_cast<char>('0' + ax / 100);
    t.tail[n++] = static_cast<char>('0' + ax / 10 % 10);
    t.tail[n++] = static_cast<char>('0' + ax % 10);
    t.tail_len = n;
}

// Removes trailing fraction zeros and a bare '.' ('g' form).
void strip_fraction(NumText &t)
{
    if (!std::memchr(t.head, '.', t.head_len)) return;
    t.zeros = 0;
    while (t.head[t.head_len - 1] == '0') t.head_len--;
    if (t.head[t.head_len - 1] == '.') t.head_len--;
}

// Digits of a finite |v| for 'e', 'f' or 'g'.
void float_digits(NumText &t, double av, int64_t precision, bool has_precision, char conv)
{
    const bool upper = (conv == 'E' || conv == 'G');
    int64_t p = has_precision ? precision : 6;
    switch (conv) {
    case 'f':
    case 'F':
        fixed_digits(t, add_half_unit(av, 0.5 * pow10i(static_cast<int>(-p))), p);
        return;

    case 'e':
    case 'E': {
        if (!(av > 0.0)) {
            t.add('0');
            if (p > 0) {
                t.add('.');
                t.zeros = p;
            }
            exponent_tail(t, 0, upper);
            return;
        }
        const int ex0 = ilog10(av);
        double a = av + 0.5 * pow10i(static_cast<int>(ex0 - p));
        int scale = 0;
        if (std::isinf(a)) {
            // Rounding carried past the largest double: work a decade lower.
            a = av / 10.0 + 0.5 * pow10i(static_cast<int>(ex0 - p - 1));
            scale = 1;
        }
        exponent_tail(t, exponent_mantissa(t, a, p, scale), upper);
        return;
    }

    default: {  // 'g', 'G'
        if (p == 0) p = 1;
        if (!(av > 0.0)) {
            t.add('0');
            return;
        }
        const int ex0 = ilog10(av);
        Rounded r = add_half_unit(av, 0.5 * pow10i(static_cast<int>(ex0 - p + 1)));
        int scale = 0;
        if (std::isinf(r.s)) {
            r = {av / 10.0 + 0.5 * pow10i(static_cast<int>(ex0 - p))};
            scale = 1;
        }
        const bool exp_form = (scale == 0 && r.s < 0.0001) || p < ilog10(r.s) + 1 + scale;
        if (exp_form) {
            const int x = exponent_mantissa(t, r.s, p - 1, scale);
            strip_fraction(t);
            exponent_tail(t, x, upper);
        } else {
            fixed_digits(t, r, p - (ilog10(r.s) + 1));
            strip_fraction(t);
        }
        return;
    }
    }
}

/*-------------------------------------------------------------------------*/
// Conversion specifications.

struct Spec {
    bool minus = false, zero = false, plus = false, space = false;
    bool width_star = false, has_precision = false, precision_star = false;
    int width = 0;
    int precision = 0;
    SizeModifier size = M;
    char conv = 0;
};

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

inline int add_digit_capped(int value, char c)
{
    const int v = value * 10 + (c - '0');
    return v > kMaxWidth ? kMaxWidth : v;
}

// Parses the conversion specification after a '%'.  Answers the character after its
// conversion letter, or null when it is broken.  Takes no arguments, so a
// broken specification leaves them for the ones that follow.
const char *parse_spec(const char *f, Spec &sp)
{
    for (;; f++) {
        if (*f == '-') sp.minus = true;
        else if (*f == '0') sp.zero = true;
        else if (*f == '+') sp.plus = true;
        else if (*f == ' ') sp.space = true;
        else if (*f == '#') continue;
        else break;
    }
    if (*f == '*') {
        sp.width_star = true;
        f++;
    } else {
        for (; is_digit(*f); f++) sp.width = add_digit_capped(sp.width, *f);
    }
    if (*f == '.') {
        sp.has_precision = true;
        f++;
        if (*f == '*') {
            sp.precision_star = true;
            f++;
        } else {
            for (; is_digit(*f); f++) sp.precision = add_digit_capped(sp.precision, *f);
        }
    }
    switch (*f) {
    case 'h':
        if (f[1] == 'h') {
            sp.size = HH;
            f++;
        } else {
            sp.size = H;
        }
        f++;
        break;
    case 'l':
        if (f[1] == 'l') {
            sp.size = LL;
            f++;
        } else {
            sp.size = L;
        }
        f++;
        break;
    case 'L': sp.size = LL; f++; break;
    case 'z': sp.size = SIZE; f++; break;
    case 't': sp.size = PTRDIFF; f++; break;
    case 'j': sp.size = INTMAX; f++; break;
    default: break;
    }
    switch (*f) {
    case '%': case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p':
    case 'c': case 's': case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        sp.conv = *f;
        return f + 1;
    default:
        return nullptr;
    }
}

// The modifiers read the argument's own C type; where that type is 32 bits
// wide this is the 32-bit read, and no wider argument is ever cut short.
int64_t fetch_signed(SizeModifier size, va_list *ap)
{
    switch (size) {
    case HH: return static_cast<signed char>(va_arg(*ap, int));
    case H: return static_cast<short>(va_arg(*ap, int));
    case L: return va_arg(*ap, long);
    case LL: return va_arg(*ap, long long);
    case SIZE: return static_cast<int64_t>(static_cast<std::ptrdiff_t>(va_arg(*ap, size_t)));
    case PTRDIFF: return va_arg(*ap, std::ptrdiff_t);
    case INTMAX: return va_arg(*ap, intmax_t);
    default: return va_arg(*ap, int);
    }
}

uint64_t fetch_unsigned(SizeModifier size, va_list *ap)
{
    switch (size) {
    case HH: return va_arg(*ap, unsigned int) & 0xFFu;
    case H: return va_arg(*ap, unsigned int) & 0xFFFFu;
    case L: return va_arg(*ap, unsigned long);
    case LL: return va_arg(*ap, unsigned long long);
    case SIZE: return va_arg(*ap, size_t);
    case PTRDIFF: return static_cast<uint64_t>(static_cast<int64_t>(va_arg(*ap, std::ptrdiff_t)));
    case INTMAX: return static_cast<uint64_t>(va_arg(*ap, intmax_t));
    default: return va_arg(*ap, unsigned int);
    }
}

// Writes prefix and data padded to the width.  put_data emits the data,
// which is data_chars characters long.
template <class PutData>
void put_field(Sink &sink, const Spec &sp, const char *prefix, size_t prefix_len, int64_t prefix_chars,
               int64_t data_chars, bool fullwidth, PutData &&put_data)
{
    int64_t pad = sp.width - prefix_chars - data_chars;
    if (pad < 0) pad = 0;
    const bool zero_pad = sp.zero && !sp.minus;
    const char *unit;
    size_t unit_len;
    if (fullwidth) {
        unit = zero_pad ? "\xEF\xBC\x90" : "\xE3\x80\x80";  // U+FF10, U+3000
        unit_len = 3;
    } else {
        unit = zero_pad ? "0" : " ";
        unit_len = 1;
    }
    if (sp.minus) {
        sink.put(prefix, prefix_len);
        put_data();
        sink.repeat(unit, unit_len, pad);
    } else if (zero_pad) {
        sink.put(prefix, prefix_len);
        sink.repeat(unit, unit_len, pad);
        put_data();
    } else {
        sink.repeat(unit, unit_len, pad);
        sink.put(prefix, prefix_len);
        put_data();
    }
}

// A number's prefix and digits, in ASCII or in fullwidth forms.
void put_number(Sink &sink, const Spec &sp, const char *prefix, const NumText &t, bool fullwidth)
{
    if (!fullwidth) {
        const size_t prefix_len = std::strlen(prefix);
        put_field(sink, sp, prefix, prefix_len, static_cast<int64_t>(prefix_len), t.chars(), false,
                  [&] { put_ascii_digits(sink, t); });
        return;
    }
    const char *fw_prefix = "";
    if (prefix[0] == '-') fw_prefix = "\xEF\xBC\x8D";  // U+FF0D
    else if (prefix[0]) fw_prefix = "\xE3\x80\x80";    // U+3000
    char digits[kFullwidthMaxChars * 3];
    const size_t digits_len = fullwidth_digits(t, digits);
    const int64_t digit_chars = t.chars() < kFullwidthMaxChars ? t.chars() : kFullwidthMaxChars;
    put_field(sink, sp, fw_prefix, std::strlen(fw_prefix), fw_prefix[0] ? 1 : 0, digit_chars, true,
              [&] { sink.put(digits, digits_len); });
}

void convert(Sink &sink, Spec &sp, va_list *ap)
{
    if (sp.width_star) {
        const int w = va_arg(*ap, int);
        int64_t aw = w;
        if (aw < 0) {
            sp.minus = true;
            aw = -aw;
        }
        sp.width = aw > kMaxWidth ? kMaxWidth : static_cast<int>(aw);
    }
    if (sp.precision_star) {
        const int p = va_arg(*ap, int);
        sp.precision = p < 0 ? 0 : (p > kMaxWidth ? kMaxWidth : p);
    }
    const bool plus_sign = sp.plus && !plus_as_fullwidth.load(std::memory_order_relaxed);
    const bool fullwidth_request = sp.plus && plus_as_fullwidth.load(std::memory_order_relaxed) &&
                                   fullwidth_enabled.load(std::memory_order_relaxed);
    const char *sign_prefix = plus_sign ? "+" : (sp.space ? " " : "");

    switch (sp.conv) {
    case '%':
        sink.put("%", 1);
        return;

    case 'd':
    case 'i': {
        const int64_t v = fetch_signed(sp.size, ap);
        NumText t;
        integer_digits<10>(t, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        put_number(sink, sp, v < 0 ? "-" : sign_prefix, t, fullwidth_request);
        return;
    }

    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        const uint64_t v = fetch_unsigned(sp.size, ap);
        NumText t;
        if (sp.conv == 'u') integer_digits<10>(t, v);
        else if (sp.conv == 'o') integer_digits<8>(t, v);
        else integer_digits<16>(t, v, sp.conv == 'X');
        put_number(sink, sp, "", t, sp.conv == 'u' && fullwidth_request);
        return;
    }

    case 'p': {
        const void *ptr = va_arg(*ap, void *);
        NumText t;
        if (!ptr) {
            t.add("(null)");
            put_number(sink, sp, "", t, false);
        } else {
            integer_digits<16>(t, reinterpret_cast<uintptr_t>(ptr), true);
            put_number(sink, sp, "0x", t, false);
        }
        return;
    }

    case 'c': {
        const int code = va_arg(*ap, int);
        char bytes[6];
        const size_t len = code > 0 ? encode_utf8(static_cast<uint32_t>(code), bytes) : 0;
        put_field(sink, sp, "", 0, 0, len ? 1 : 0, false, [&] { sink.put(bytes, len); });
        return;
    }

    case 's': {
        const char *s = va_arg(*ap, const char *);
        if (!s) s = "(null)";
        const size_t limit = sp.has_precision ? static_cast<size_t>(sp.precision) : SIZE_MAX;
        if (sp.width == 0) {
            put_string(&sink, s, limit);
            return;
        }
        put_field(sink, sp, "", 0, 0, put_string(nullptr, s, limit), false,
                  [&] { put_string(&sink, s, limit); });
        return;
    }

    default: {  // floating point
        const double v = (sp.size == LL) ? static_cast<double>(va_arg(*ap, long double)) : va_arg(*ap, double);
        const bool upper = (sp.conv == 'E' || sp.conv == 'F' || sp.conv == 'G');
        NumText t;
        if (std::isnan(v)) {
            t.add(upper ? "NAN" : "nan");
            put_number(sink, sp, "", t, fullwidth_request);
        } else if (std::isinf(v)) {
            t.add(upper ? "INF" : "inf");
            put_number(sink, sp, v < 0 ? "-" : "", t, fullwidth_request);
        } else {
            float_digits(t, std::fabs(v), sp.precision, sp.has_precision, sp.conv);
            put_number(sink, sp, v < 0 ? "-" : sign_prefix, t, fullwidth_request);
        }
        return;
    }
    }
}

// Copies literal text up to the next '%' or the end, dropping bytes that
// begin no valid character.
const char *put_literal(Sink &sink, const char *f)
{
    const char *run = f;
    while (*f && *f != '%') {
        if (static_cast<unsigned char>(*f) < 0x80) {
            f++;
            continue;
        }
        const int len = utf8_charlen(f);
        if (len == 0) {
            sink.put(run, static_cast<size_t>(f - run));
            f++;
            run = f;
            continue;
        }
        f += len;
    }
    sink.put(run, static_cast<size_t>(f - run));
    return f;
}

int64_t format_core(char *buf, int size, const char *format, va_list *ap)
{
    Sink sink{buf, buf ? size : 0};
    const char *f = format;
    while (*f) {
        if (*f != '%') {
            f = put_literal(sink, f);
            continue;
        }
        Spec sp;
        const char *next = parse_spec(f + 1, sp);
        if (!next) {
            // A broken specification prints its '%' and the rest as text.
            sink.put("%", 1);
            f++;
            continue;
        }
        convert(sink, sp, ap);
        f = next;
    }
    if (!sink.full && sink.size > 0) sink.buf[sink.pos] = '\0';
    return sink.count;
}

inline int clamp_length(int64_t len)
{
    return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

}  // namespace

/*-------------------------------------------------------------------------*/

int vstrformat(char *buf, int size, const char *format, va_list args)
{
    if (!format || size < 0) return 0;
    va_list ap;
    va_copy(ap, args);
    const int64_t len = format_core(buf, size, format, &ap);
    va_end(ap);
    return clamp_length(len);
}

int strformat(char *buf, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int len = vstrformat(buf, size, format, args);
    va_end(args);
    return len;
}

int vstrformat_check(char *buf, int size, const char *format, va_list args)
{
    // Nothing is written for a null format, so it cannot count as fitting.
    if (!format || size < 0) return 0;
    va_list ap;
    va_copy(ap, args);
    const int64_t len = format_core(buf, size, format, &ap);
    va_end(ap);
    return buf && len < size;
}

int strformat_check(char *buf, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int fitted = vstrformat_check(buf, size, format, args);
    va_end(args);
    return fitted;
}

int vstrformat_append(char **bufptr, int *lenptr, int mem_flags, const char *format, va_list args)
{
    if (!bufptr || !lenptr || !format) return 0;
    va_list ap;
    va_copy(ap, args);
    const int64_t added = format_core(nullptr, 0, format, &ap);
    va_end(ap);

    // The new length must still fit *lenptr.
    const int64_t old_len = *lenptr;
    const int64_t new_len = old_len + added;
    if (new_len > INT_MAX) return 0;
    char *newbuf = static_cast<char *>(mem_realloc(*bufptr, new_len + 1, mem_flags));
    if (!newbuf) return 0;

    va_copy(ap, args);
    format_core(newbuf + old_len, static_cast<int>(added + 1), format, &ap);
    va_end(ap);
    *bufptr = newbuf;
    *lenptr = static_cast<int>(new_len);
    return 1;
}

int strformat_append(char **bufptr, int *lenptr, int mem_flags, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int ok = vstrformat_append(bufptr, lenptr, mem_flags, format, args);
    va_end(args);
    return ok;
}

char *vstrformat_alloc(const char *format, va_list args)
{
    char *buf = nullptr;
    int len = 0;
    if (!vstrformat_append(&buf, &len, 0, format, args)) return nullptr;
    return buf;
}

char *strformat_alloc(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *buf = vstrformat_alloc(format, args);
    va_end(args);
    return buf;
}

void strformat_enable_fullwidth(int enable)
{
    plus_as_fullwidth.store(enable ? 1 : 0, std::memory_order_relaxed);
}

void strformat_set_fullwidth(int fullwidth)
{
    fullwidth_enabled.store(fullwidth ? 1 : 0, std::memory_order_relaxed);
}
