/*
 * Converts decimal text to a float without consulting the locale. One pass gathers up to eight
 * significant digits into an integer and tracks a power of ten beside it; an optional exponent is
 * added to that power, and the result is scaled through two tables of powers. Out-of-range results
 * set errno to ERANGE, and endptr reports where parsing stopped.
 */
#include <quarn/strutil.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace {

constexpr float kPositivePowers[39] = {
    1e0f,  1e1f,  1e2f,  1e3f,  1e4f,  1e5f,  1e6f,  1e7f,  1e8f,  1e9f,
    1e10f, 1e11f, 1e12f, 1e13f, 1e14f, 1e15f, 1e16f, 1e17f, 1e18f, 1e19f,
    1e20f, 1e21f, 1e22f, 1e23f, 1e24f, 1e25f, 1e26f, 1e27f, 1e28f, 1e29f,
    1e30f, 1e31f, 1e32f, 1e33f, 1e34f, 1e35f, 1e36f, 1e37f, 1e38f,
};

constexpr float kNegativePowers[38] = {
    1e-0f,  1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f,  1e-8f,  1e-9f,
    1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f, 1e-17f, 1e-18f, 1e-19f,
    1e-20f, 1e-21f, 1e-22f, 1e-23f, 1e-24f, 1e-25f, 1e-26f, 1e-27f, 1e-28f, 1e-29f,
    1e-30f, 1e-31f, 1e-32f, 1e-33f, 1e-34f, 1e-35f, 1e-36f, 1e-37f,
};

// Digits beyond this many carry no weight in a single-precision result.
constexpr int kMaxSignificant = 8;

inline bool strtof_is_digit(char c)
{
    return c >= '0' && c <= '9';
}

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

float strtof_QUARN(const char *s, char **endptr)
{
    if (!s) {
        errno = EFAULT;
        if (endptr) *endptr = nullptr;
        return 0.0f;
    }
    // Set early so that the returns below which find no number report that nothing was consumed.
    if (endptr) *endptr = const_cast<char *>(s);

    const char *p = s;
    while (*p == ' ') p++;
    if (!*p) return 0.0f;

    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
    }
    // The tests short-circuit, so a string ending early is not read past its terminator. Just
    // three letters are consumed, even from "infinity".
    if (lower(p[0]) == 'i' && lower(p[1]) == 'n' && lower(p[2]) == 'f') {
        if (endptr) *endptr = const_cast<char *>(p + 3);
        const float inf = std::numeric_limits<float>::infinity();
        return negative ? -inf : inf;
    }
    if (!strtof_is_digit(*p) && *p != '.') return 0.0f;

    int32_t value = 0;
    int digits = 0;        // significant digits taken into value
    int64_t exponent = 0;  // 64 bits: a run of ignored digits cannot overflow it
    bool seen_point = false;
    bool seen_digit = false;
    for (;; p++) {
        if (*p == '.') {
            if (seen_point) break;
            seen_point = true;
            continue;
        }
        if (!strtof_is_digit(*p)) break;
        seen_digit = true;
        const int d = *p - '0';
        if (digits >= kMaxSignificant) {
            // A dropped integer digit still scales the number: 1234567890 becomes 12345678 with
            // exponent 2. Dropped fraction digits change nothing.
            if (!seen_point) exponent++;
            continue;
        }
        if (d != 0 || digits > 0) {
            value = value * 10 + d;
            digits++;
        }
        // Zeros before the first nonzero digit count here too: 0.05 gives value 5 and exponent -2.
        if (seen_point) exponent--;
    }
    // A lone "." (possibly signed) is no number: leave *endptr at the start.
    if (!seen_digit) return 0.0f;

    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        bool exp_negative = false;
        if (*q == '+' || *q == '-') {
            exp_negative = (*q == '-');
            q++;
        }
        // Without a digit here p stays on the 'e', so "2e+" yields 2 and endptr points at "e+".
        if (strtof_is_digit(*q)) {
            int exp_value = 0;
            for (; strtof_is_digit(*q); q++) {
                // Stops growing at three digits, so exp_value cannot overflow, while the loop
                // still consumes the rest.
                if (exp_value < 100) exp_value = exp_value * 10 + (*q - '0');
            }
            exponent += exp_negative ? -exp_value : exp_value;
            p = q;
        }
    }
    if (endptr) *endptr = const_cast<char *>(p);

    float result;
    if (value == 0) {
        result = 0.0f;
    } else if (digits + exponent < -37 || digits + exponent > 39) {
        errno = ERANGE;
        // The leading digit stands for 10^(digits + exponent - 1): for 1e39 that is 39, hence
        // infinity.
        result = (digits + exponent - 1 > 38) ? std::numeric_limits<float>::infinity() : 0.0f;
    } else {
        result = static_cast<float>(value);
        int e = static_cast<int>(exponent);
        if (e < 0) {
            if (e < -37) {
                // 10^e itself is below the table; take the digits' share first.
                result *= kNegativePowers[digits];
                // For 12345678e-40, the step above gives about 0.12345678 and e becomes -32. The
                // range check keeps e at -37 or higher, within the table.
                e += digits;
            }
            result *= kNegativePowers[-e];
            if (result == 0.0f) errno = ERANGE;
        } else {
            result *= kPositivePowers[e];
            // 9e38 passes the range check, since 1 + 38 is 39, but overflows in the
            // multiplication.
            if (result > 3.4028235e38f) {
                errno = ERANGE;
                result = std::numeric_limits<float>::infinity();
            }
        }
    }
    return negative ? -result : result;
}
