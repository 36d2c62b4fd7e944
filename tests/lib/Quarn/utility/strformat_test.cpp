// labels: unit
#include <quarn/strformat.h>

#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace strformat_test {

namespace {

// Formats into a roomy buffer and checks that the answer is the length of
// what was written.
template <class... Args>
std::string fmt(const char *format, Args... args)
{
    // Has to hold the longest output tested, a little over 10000 bytes. The fill is not zero, so
    // the terminator found below is one that strformat wrote.
    std::vector<char> buf(40000, '\x7F');
    const int len = strformat(buf.data(), static_cast<int>(buf.size()), format, args...);
    // Reads up to the first NUL, so the length check fails if the answer counts the terminator or
    // anything that was not written.
    std::string out(buf.data());
    EXPECT_EQ(len, static_cast<int>(out.size())) << "format: " << format;
    return out;
}

// Number of UTF-8 characters (not bytes).
size_t chars(const std::string &s)
{
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting all other bytes counts one per
    // character, whatever its length.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

/*---------------------------- Truncation ----------------------------*/

struct TruncCase {
    const char *format;
    const char *arg;  // for "%s"-style formats; may be unused
    // Buffer size in bytes, terminator included.
    int size;
    const char *written;
    // The length of the complete output in bytes, without the terminator, even when only part of
    // it was written.
    int answer;
};

// A character goes in whole or not at all, and the answer does not depend on the size. The
// literals are split, as in "\x80" "b", because a hex escape takes in all hex digits after it and
// would swallow the b.
TEST(StrformatTruncation, StopsAtCharacterBoundaries)
{
    const TruncCase cases[] = {
        {"%s", "abcdef", 4, "abc", 6},
        {"%s", "abcdef", 7, "abcdef", 6},
        {"%s", "abcdef", 1, "", 6},
        {"a\xC3\xA9", "", 3, "a", 3},                        // 2-byte character cut
        {"a\xC3\xA9", "", 4, "a\xC3\xA9", 3},
        {"%s", "a\xF0\x9F\x98\x80" "b", 5, "a", 6},          // 4-byte character needs 5 + NUL
        {"%s", "a\xF0\x9F\x98\x80" "b", 6, "a\xF0\x9F\x98\x80", 6},
        {"%s", "\xE2\x82\xAC" "x", 3, "", 4},                // 3-byte character needs 4
        {"%s", "\xE2\x82\xAC" "x", 4, "\xE2\x82\xAC", 4},
        // Once full, later characters that would fit stay out.
        {"\xC3\xA9%s", "a", 2, "", 3},
        {"%s\xC3\xA9" "b", "xy", 4, "xy", 5},
    };
    for (const TruncCase &c : cases) {
        // Larger than the largest size in the table, so there are always marked bytes left to
        // check after the run.
        char buf[16];
        std::memset(buf, '#', sizeof(buf));
        // The argument is passed even to formats without a conversion; surplus arguments are
        // ignored.
        EXPECT_EQ(strformat(buf, c.size, c.format, c.arg), c.answer) << c.format << " size " << c.size;
        EXPECT_STREQ(buf, c.written) << c.format << " size " << c.size;
        // Nothing beyond size is touched.
        for (int i = c.size; i < static_cast<int>(sizeof(buf)); i++) EXPECT_EQ(buf[i], '#');
    }
}

TEST(StrformatTruncation, CountsWithoutWriting)
{
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    // With size 0 there is no room even for the terminator, so the first byte stays as it was.
    EXPECT_EQ(strformat(buf, 0, "%s", "abcdef"), 6);
    EXPECT_EQ(buf[0], '#');
    // A null buffer means counting only, whatever size says: 3 + 1 + 5 = 9.
    EXPECT_EQ(strformat(nullptr, 100, "%s-%d", "abc", 12345), 9);
    EXPECT_EQ(strformat(nullptr, 0, ""), 0);
}

TEST(StrformatTruncation, NullFormatOrNegativeSizeWritesNothing)
{
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    // A null format and a negative size both answer 0, unlike size 0, which still counts.
    EXPECT_EQ(strformat(buf, sizeof(buf), nullptr), 0);
    EXPECT_EQ(strformat(buf, -1, "abc"), 0);
    EXPECT_EQ(buf[0], '#');
}

TEST(StrformatTruncation, CheckAnswersWhetherEverythingFitted)
{
    char buf[8];
    // An answer of 0 does not mean an untouched buffer: the part that fitted is there and
    // terminated.
    EXPECT_EQ(strformat_check(buf, 4, "%s", "abcdef"), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strformat_check(buf, 6, "%s", "abcdef"), 0);  // no room for the terminator
    EXPECT_EQ(strformat_check(buf, 7, "%s", "abcdef"), 1);
    EXPECT_STREQ(buf, "abcdef");
    // The empty string still needs one byte for its terminator, so size 0 fails and size 1
    // succeeds.
    EXPECT_EQ(strformat_check(buf, 0, ""), 0);
    EXPECT_EQ(strformat_check(buf, 1, ""), 1);
    // A null buffer receives nothing and therefore counts as not fitting, although the size given
    // would be enough.
    EXPECT_EQ(strformat_check(nullptr, 8, "abc"), 0);
    // Nothing is written for a null format, so it has not fitted.
    EXPECT_EQ(strformat_check(buf, 8, nullptr), 0);
    EXPECT_EQ(strformat_check(buf, -1, "a"), 0);
}

TEST(StrformatTruncation, InvalidBytesAreLeftOutAndNotCounted)
{
    EXPECT_EQ(fmt("a\xFF" "b"), "ab");
    // A continuation byte with no lead byte and a lead byte cut off by the end of the string are
    // both dropped.
    EXPECT_EQ(fmt("\x80x\xC3"), "x");
    // The unfinished sequence E2 82 goes, but the byte that broke it, 0x41, is kept as an ordinary
    // A.
    EXPECT_EQ(fmt("[\xE2\x82\x41]"), "[A]");
    EXPECT_EQ(fmt("%s", "\xE2\x82\x41\xBF" "b\xC3\xA9"), "Ab\xC3\xA9");
    // The counting path must filter invalid bytes just as the writing path does, in the format as
    // well as in the argument.
    EXPECT_EQ(strformat(nullptr, 0, "a\xFF" "b%s", "\x80"), 2);
    // Width counts only the characters that are output.
    EXPECT_EQ(fmt("%4s|", "a\xFF" "b"), "  ab|");
}

/*------------------------------ Integers ------------------------------*/

struct IntCase {
    const char *format;
    // Fixed to int because the value travels through variadic arguments, where its type must match
    // the conversion; wider types have a test of their own.
    int arg;
    const char *expected;
};

// Several results differ from C's printf and must stay so: a precision on an integer is ignored
// ("%.3d" of 7 gives "7"), '#' adds no prefix, the '0' flag also pads "%c", and "%c" of 0 outputs
// no character at all, although its width is still padded. '-' beats '0' in either order, and '+'
// beats the space flag.
TEST(StrformatIntegers, FlagsWidthsAndSizes)
{
    const IntCase cases[] = {
        {"%d", 0, "0"},
        {"%d", INT_MIN, "-2147483648"},
        {"%i", 123, "123"},
        {"%-6d|", 42, "42    |"},
        {"%06d", -42, "-00042"},
        {"%+d", 5, "+5"},
        {"%+d", -5, "-5"},
        {"% d", 5, " 5"},
        {"% d", -5, "-5"},
        {"%+ d", 5, "+5"},
        {"% 5d", 5, "    5"},
        {"% 05d", 5, " 0005"},
        {"%.3d", 7, "7"},
        {"%5d", 42, "   42"},
        {"%-05d", 42, "42   "},
        {"%0-5d", 42, "42   "},
        {"%#5d", 42, "   42"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%#x", 255, "ff"},
        {"%x", -1, "ffffffff"},
        {"%o", 8, "10"},
        {"%u", -1, "4294967295"},
        {"%+u", 7, "7"},
        {"% u", 7, "7"},
        {"%hhd", 255, "-1"},
        {"%hd", 65535, "-1"},
        {"%hhu", 0x107, "7"},
        {"%hu", 0x10005, "5"},
        {"%hhx", -1, "ff"},
        {"%hX", -1, "FFFF"},
        {"%c", 'A', "A"},
        {"%c", 0x20AC, "\xE2\x82\xAC"},
        {"%c", 0x1F600, "\xF0\x9F\x98\x80"},
        {"%c", 0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {"%c", 0, ""},
        {"[%3c]", 0xE9, "[  \xC3\xA9]"},
        {"[%-3c]", 0, "[   ]"},
        {"%05c", 'x', "0000x"},
    };
    for (const IntCase &c : cases) {
        // The hh and h cases depend on narrowing after the argument is fetched: 0x107 as "%hhu"
        // keeps only its low byte and gives 7.
        EXPECT_EQ(fmt(c.format, c.arg), c.expected) << c.format << " of " << c.arg;
    }
}

TEST(StrformatIntegers, WideArguments)
{
    // The magnitude 2^63 does not fit in a long long, so simply negating the value would overflow.
    EXPECT_EQ(fmt("%lld", std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(fmt("%llu", std::numeric_limits<unsigned long long>::max()), "18446744073709551615");
    EXPECT_EQ(fmt("%llX", 0x0123456789ABCDEFULL), "123456789ABCDEF");
    EXPECT_EQ(fmt("%Ld", 1LL << 40), "1099511627776");
    EXPECT_EQ(fmt("%jd", static_cast<intmax_t>(-3)), "-3");
    EXPECT_EQ(fmt("%lo", 64L), "100");
    EXPECT_EQ(fmt("%zu", static_cast<size_t>(1) << 40), "1099511627776");
    EXPECT_EQ(fmt("%td", static_cast<ptrdiff_t>(-5)), "-5");
    // The sixteen digits assume a 64-bit ptrdiff_t.
    EXPECT_EQ(fmt("%tx", static_cast<ptrdiff_t>(-1)), "ffffffffffffffff");
    // Following arguments stay in step after a wide one.
    EXPECT_EQ(fmt("%lld %d", 1LL << 33, 9), "8589934592 9");
}

TEST(StrformatIntegers, StarWidthAndPrecision)
{
    EXPECT_EQ(fmt("%*d|", 5, 42), "   42|");
    // A negative star width acts as the '-' flag with the width made positive.
    EXPECT_EQ(fmt("%*d|", -5, 42), "42   |");
    // The left alignment that comes from the sign also cancels the '0' flag.
    EXPECT_EQ(fmt("%0*d|", -5, 42), "42   |");
    // Widths are capped at 10000 characters, whether they come from an argument or are written out
    // in the format.
    EXPECT_EQ(fmt("%*d", 20000, 1).size(), 10000u);
    EXPECT_EQ(fmt("%99999d", 1).size(), 10000u);
    // INT_MIN has no positive counterpart in int, so it needs care before the cap can apply.
    EXPECT_EQ(fmt("%*d", INT_MIN, 1).size(), 10000u);
    EXPECT_EQ(fmt("%.*s|", 2, "abcdef"), "ab|");
    EXPECT_EQ(fmt("%.*f", -1, 2.5), "3");  // a negative precision counts as 0
    // Arguments are taken in the order width, precision, value; the trailing 7 shows that exactly
    // three were used.
    EXPECT_EQ(fmt("%*.*f|%d", 6, 1, 2.26, 7), "   2.3|7");
}

TEST(StrformatIntegers, Pointers)
{
    // Null prints as a word, not as a number, and a width pads it with spaces.
    EXPECT_EQ(fmt("%p", static_cast<void *>(nullptr)), "(null)");
    EXPECT_EQ(fmt("%p", reinterpret_cast<void *>(0x1A2B)), "0x1A2B");
    EXPECT_EQ(fmt("%8p|", static_cast<void *>(nullptr)), "  (null)|");
    // The zeros go between the prefix and the digits, and the prefix counts towards the width: 2 +
    // 2 + 4 = 8.
    EXPECT_EQ(fmt("%08p", reinterpret_cast<void *>(0x1A2B)), "0x001A2B");
}

/*------------------------------ Strings ------------------------------*/

TEST(StrformatStrings, WidthsCountCharacters)
{
    // Width counts characters but precision counts bytes. A character that the precision would
    // split is left out whole: "%.3s" of a 1-byte and a 3-byte character keeps only the first, and
    // "%4.3s" then pads that single character with three spaces. A null string is replaced by
    // "(null)" before the precision is applied, hence "(nu".
    struct {
        const char *format;
        const char *arg;
        const char *expected;
    } const cases[] = {
        {"%5s", "\xC3\xA9\xC3\xA9", "   \xC3\xA9\xC3\xA9"},
        {"%-5s|", "ab", "ab   |"},
        {"%05s", "ab", "000ab"},
        {"%1s", "abc", "abc"},
        {"%s", nullptr, "(null)"},
        {"%.3s", nullptr, "(nu"},
        {"%.1s", "\xC3\xA9" "a", ""},
        {"%.2s", "\xC3\xA9" "a", "\xC3\xA9"},
        {"%.3s", "a\xE2\x82\xAC", "a"},
        {"%4.3s|", "a\xE2\x82\xAC", "   a|"},
        {"%.0s", "abc", ""},
        {"%.10s", "abc", "abc"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fmt(c.format, c.arg), c.expected) << c.format;
    }
}

TEST(StrformatStrings, PrecisionReadsNoFurtherThanItAllows)
{
    // Not terminated: the precision alone bounds the read.
    char *raw = new char[4]{'a', 'b', 'c', '\xE2'};
    EXPECT_EQ(fmt("%.3s", raw), "abc");
    // The fourth byte starts a 3-byte character whose remainder lies outside the allocation. It
    // has to be dropped without looking at what follows.
    EXPECT_EQ(fmt("%.4s", raw), "abc");
    // The array came from new[], so it is released here and not with mem_free.
    delete[] raw;
}

/*------------------------ Broken specifications ------------------------*/

TEST(StrformatSpecs, BrokenSpecificationsPrintAsText)
{
    // An unknown conversion letter makes the whole specification plain text, percent sign
    // included.
    EXPECT_EQ(fmt("%q"), "%q");
    EXPECT_EQ(fmt("%"), "%");
    EXPECT_EQ(fmt("abc%"), "abc%");
    EXPECT_EQ(fmt("%5"), "%5");
    // "%n" stores nothing through a pointer here; it is printed like any other unknown conversion.
    EXPECT_EQ(fmt("%n"), "%n");
    EXPECT_EQ(fmt("%.5.2f"), "%.5.2f");
    // Length modifiers must form one known combination; mixing l with h, or a third h or l, breaks
    // the specification.
    EXPECT_EQ(fmt("%lhd"), "%lhd");
    EXPECT_EQ(fmt("%hhhd"), "%hhhd");
    EXPECT_EQ(fmt("%lll"), "%lll");
    // A width is either a star or digits. Having both breaks the specification, and the star then
    // takes no argument.
    EXPECT_EQ(fmt("%*5d"), "%*5d");
    EXPECT_EQ(fmt("%l5d"), "%l5d");
    EXPECT_EQ(fmt("%%"), "%");
    EXPECT_EQ(fmt("100%%!"), "100%!");
    // A width before the second percent sign is accepted but pads nothing.
    EXPECT_EQ(fmt("%5%"), "%");
    // A broken specification takes no argument; the next one gets it.
    EXPECT_EQ(fmt("%5-d|%d", 7), "%5-d|7");
    // The minus after the dot breaks the specification, so the string argument is still there for
    // "%s".
    EXPECT_EQ(fmt("%.-3d|%s", "x"), "%.-3d|x");
}

/*--------------------------- Floating point ---------------------------*/

struct FloatCase {
    const char *format;
    double arg;
    const char *expected;
};

TEST(StrformatFloat, FixedExponentAndGeneralForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FloatCase cases[] = {
        {"%5.2f", 3.14159, " 3.14"},
        {"%.0f", 0.5, "1"},  // half a unit is added: halves go up
        {"%.0f", 2.5, "3"},
        {"%.0f", 1.5, "2"},
        {"%.0f", 0.49, "0"},
        {"%.2f", 0.125, "0.13"},
        {"%f", 0.0, "0.000000"},
        {"%f", -0.0, "0.000000"},
        {"%f", -1.5, "-1.500000"},
        {"%f", 1e20, "100000000000000000000.000000"},
        {"%.20f", 0.1, "0.10000000000000000000"},
        {"%+.1f", 1.0, "+1.0"},
        {"% .1f", 1.0, " 1.0"},
        {"%08.2f", -3.14159, "-0003.14"},
        {"%-8.2f|", 3.14159, "3.14    |"},
        {"%F", 2.0, "2.000000"},
        {"%e", 9.9999999, "1.000000e+01"},
        {"%e", 12345.678, "1.234568e+04"},
        {"%e", 0.0, "0.000000e+00"},
        {"%E", 1.5, "1.500000E+00"},
        {"%.0e", 5.0, "5e+00"},
        {"%.2e", -0.000123, "-1.23e-04"},
        {"%e", 1e-300, "1.000000e-300"},
        {"%e", 1e100, "1.000000e+100"},
        {"%e", 1e22, "1.000000e+22"},
        {"%e", 4.9406564584124654e-324, "4.940656e-324"},
        {"%.0e", 1.5e308, "2e+308"},  // rounding past the largest double
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-05"},
        {"%g", 100000.0, "100000"},
        {"%g", 1000000.0, "1e+06"},
        {"%g", 0.0, "0"},
        {"%g", 3.14159, "3.14159"},
        {"%g", 1.5, "1.5"},
        {"%g", -2.5, "-2.5"},
        {"%g", 9.9999999, "10"},
        {"%g", 0.0123, "0.0123"},
        {"%g", 123456789.0, "1.23457e+08"},
        {"%.0g", 123.0, "1e+02"},
        {"%.1g", std::numeric_limits<double>::max(), "2e+308"},
        {"%G", 1e-10, "1E-10"},
        {"%#g", 1.5, "1.5"},
        {"%G", inf, "INF"},
        {"%f", inf, "inf"},
        {"%f", -inf, "-inf"},
        {"%+f", inf, "inf"},
        {"% e", inf, "inf"},
        {"%6f", inf, "   inf"},
        {"%-6g|", -inf, "-inf  |"},
        {"%f", nan, "nan"},
        {"%F", nan, "NAN"},
        {"%+E", -nan, "NAN"},
    };
    for (const FloatCase &c : cases) {
        EXPECT_EQ(fmt(c.format, c.arg), c.expected) << c.format << " of " << c.arg;
    }
}

TEST(StrformatFloat, ValuesCoarserThanTheRoundingKeepTheirDigits)
{
    // Near 2^48 doubles are 1/16 apart, so 0.05 cannot be added exactly to such a value. The
    // fraction 7/16 must still round down to .4 and 1/16 up to .1.
    const FloatCase cases[] = {
        // Half a unit added to an odd integer above 2^52 must not round it
        // to the even one.
        {"%.0f", 4503599627370497.0, "4503599627370497"},
        {"%.16g", 4503599627370497.0, "4503599627370497"},
        {"%.1f", 281474976710656.4375, "281474976710656.4"},  // 2^48 + 7/16
        {"%.1f", 281474976710656.0625, "281474976710656.1"},
        // Integer parts are exact beyond 2^53 and 2^64.
        {"%.0f", 9223372036854777856.0, "9223372036854777856"},  // 2^63 + 2^11
        {"%.0f", 18446744073709551616.0, "18446744073709551616"},
        {"%f", 1180591620717411303424.0, "1180591620717411303424.000000"},
        {"%.0f", 1e23, "99999999999999991611392"},
    };
    for (const FloatCase &c : cases) {
        EXPECT_EQ(fmt(c.format, c.arg), c.expected) << c.format << " of " << c.arg;
    }
}

TEST(StrformatFloat, LongDoubleAndExtremes)
{
    EXPECT_EQ(fmt("%Lf", 1.5L), "1.500000");
    // A long double may take more argument space than a double; the 3 that follows shows that the
    // right amount was consumed.
    EXPECT_EQ(fmt("%LG %d", 2.0L, 3), "2 3");

    const std::string huge = fmt("%f", 1e300);
    // 1e300 has 301 digits before the point, followed by the point and six decimals.
    EXPECT_EQ(huge.size(), 301u + 7u);
    // Only the leading digits are compared, because the double nearest to 1e300 is not exactly
    // that power of ten and its later digits are not zeros.
    EXPECT_EQ(huge.substr(0, 17), "10000000000000000");
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
    const std::string max = fmt("%.0f", std::numeric_limits<double>::max());
    EXPECT_EQ(max.size(), 309u);
    EXPECT_EQ(max.substr(0, 20), "17976931348623157081");
    // The last digits of the largest double show that the integer part is exact to the end and not
    // padded with zeros after the first 17 or so.
    EXPECT_EQ(max.substr(max.size() - 10), "4124858368");

    // Precision is capped like the width; every digit is output.
    const std::string fine = fmt("%.20000f", 1.0);
    // The requested 20000 decimals are cut to 10000, plus the two characters of "1.".
    EXPECT_EQ(fine.size(), 10002u);
    EXPECT_EQ(fine.find_first_not_of('0', 2), std::string::npos);
    const std::string tiny = fmt("%.10000f", 4.9406564584124654e-324);
    EXPECT_EQ(tiny.size(), 10002u);
    EXPECT_EQ(tiny.substr(0, 8), "0.000000");
    // Index 2 holds the first decimal, so index 325 is decimal 324, where the smallest double has
    // its first nonzero digit.
    EXPECT_EQ(tiny.substr(325, 4), "4940");
    // "1." and 10000 decimals, then the four characters of "e+00".
    EXPECT_EQ(fmt("%.10000e", 1.0).size(), 10006u);
}

/*----------------------------- Fullwidth ------------------------------*/

class StrformatFullwidth : public ::testing::Test {
protected:
    // Both switches are global and outlive a test. Resetting them here, which happens even after a
    // failed assertion, keeps '+' an ordinary plus sign for the tests that follow.
    void TearDown() override
    {
        strformat_enable_fullwidth(0);
        strformat_set_fullwidth(0);
    }
};

TEST_F(StrformatFullwidth, PlusRequestsFullwidthDigits)
{
    strformat_enable_fullwidth(1);
    // 7 turns the mode on just as the 1 in the other tests does.
    strformat_set_fullwidth(7);
    // Fullwidth digits are three bytes each, EF BC 90 plus the digit, so 1 ends in 91.
    EXPECT_EQ(fmt("%+d", 123), "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93");             // １２３
    EXPECT_EQ(fmt("%+d", -5), "\xEF\xBC\x8D\xEF\xBC\x95");                          // －５
    // Here '+' no longer overrides the space flag, as it does in plain mode; the space comes out
    // as the 3-byte ideographic one.
    EXPECT_EQ(fmt("%+ d", 5), "\xE3\x80\x80\xEF\xBC\x95");                          // 　５
    EXPECT_EQ(fmt("%+u", 7u), "\xEF\xBC\x97");                                      // ７
    EXPECT_EQ(fmt("%+.1f", 2.5), "\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x95");           // ２．５
    // The conversion covers the whole number, so the e and the exponent's sign become fullwidth
    // too.
    EXPECT_EQ(fmt("%+.0e", 5.0), "\xEF\xBC\x95\xEF\xBD\x85\xEF\xBC\x8B\xEF\xBC\x90\xEF\xBC\x90");  // ５ｅ＋００
    EXPECT_EQ(fmt("%+f", -std::numeric_limits<double>::infinity()),
              "\xEF\xBC\x8D\xEF\xBD\x89\xEF\xBD\x8E\xEF\xBD\x86");                  // －ｉｎｆ
    EXPECT_EQ(fmt("%+F", std::numeric_limits<double>::quiet_NaN()),
              "\xEF\xBC\xAE\xEF\xBC\xA1\xEF\xBC\xAE");                              // ＮＡＮ
    // Other conversions and conversions without '+' stay ASCII.
    EXPECT_EQ(fmt("%+x", 255), "ff");
    EXPECT_EQ(fmt("%d", 5), "5");
}

TEST_F(StrformatFullwidth, PaddingAndWidthCountFullwidthCharacters)
{
    strformat_enable_fullwidth(1);
    strformat_set_fullwidth(1);
    const std::string sp = "\xE3\x80\x80", zero = "\xEF\xBC\x90";
    // The width of 5 counts characters: three ideographic spaces and two digits, 15 bytes in all.
    EXPECT_EQ(fmt("%+5d", 42), sp + sp + sp + "\xEF\xBC\x94\xEF\xBC\x92");
    // Zero padding goes after the sign, as in plain mode, and uses fullwidth zeros.
    EXPECT_EQ(fmt("%+05d", -42), "\xEF\xBC\x8D" + zero + zero + "\xEF\xBC\x94\xEF\xBC\x92");
    EXPECT_EQ(fmt("%-+3d|", 1), "\xEF\xBC\x91" + sp + sp + "|");
    EXPECT_EQ(chars(fmt("%+10.2f", 3.14159)), 10u);
}

TEST_F(StrformatFullwidth, KeepsTheLast42Characters)
{
    strformat_enable_fullwidth(1);
    strformat_set_fullwidth(1);
    // "12.5" and 40 zeros: 44 characters, of which the first two go.
    std::string expected = "\xEF\xBC\x8E\xEF\xBC\x95";
    for (int i = 0; i < 40; i++) expected += "\xEF\xBC\x90";
    // The characters dropped are the leading ones, here the integer part 12, so the result starts
    // at the decimal point.
    EXPECT_EQ(fmt("%+.41f", 12.5), expected);
}

TEST_F(StrformatFullwidth, TruncatesWholeFullwidthCharacters)
{
    strformat_enable_fullwidth(1);
    strformat_set_fullwidth(1);
    char buf[8];
    // Two characters take 6 bytes. Size 5 leaves 4 for text, enough for one 3-byte character, and
    // the remaining byte must not get a piece of the second.
    EXPECT_EQ(strformat(buf, 5, "%+d", 12), 6);
    EXPECT_STREQ(buf, "\xEF\xBC\x91");
}

// The first switch decides what '+' means and the second whether fullwidth output is available;
// both must be on to get it. With only the first on, '+' neither widens the digits nor prints a
// sign.
TEST_F(StrformatFullwidth, EachSwitchAloneChangesOnlyThePlusFlag)
{
    strformat_enable_fullwidth(1);  // '+' now asks for fullwidth, which is off
    EXPECT_EQ(fmt("%+d", 5), "5");
    EXPECT_EQ(fmt("%+ d", 5), " 5");
    strformat_enable_fullwidth(0);
    strformat_set_fullwidth(1);  // '+' is a plus sign again
    EXPECT_EQ(fmt("%+d", 5), "+5");
    EXPECT_EQ(fmt("%+.1f", 1.0), "+1.0");
}

/*-------------------------- Append and alloc --------------------------*/

TEST(StrformatAppend, GrowsTheStringAndTracksItsLength)
{
    // Appending to a null string with length 0 is how a new one is started; the first call
    // allocates it.
    char *buf = nullptr;
    int len = 0;
    ASSERT_EQ(strformat_append(&buf, &len, 0, "abc"), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(len, 3);
    ASSERT_EQ(strformat_append(&buf, &len, MEM_ALLOC_CLEAR, "%d-%s", 42, "x"), 1);
    // The flag passed with this call must not affect the text that is already there.
    EXPECT_STREQ(buf, "abc42-x");
    EXPECT_EQ(len, 7);
    ASSERT_EQ(strformat_append(&buf, &len, 0, ""), 1);
    EXPECT_STREQ(buf, "abc42-x");
    // Far longer than the string so far, so the block has to grow by much more than a few bytes.
    const std::string big(5000, 'z');
    ASSERT_EQ(strformat_append(&buf, &len, 0, "%s", big.c_str()), 1);
    EXPECT_EQ(len, 5007);
    EXPECT_EQ(std::string(buf), "abc42-x" + big);
    mem_free(buf);
}

TEST(StrformatAppend, RefusesNullArgumentsAndLeavesTheStringAlone)
{
    // Comes from strformat_alloc because strformat_append may reallocate the block, which must
    // therefore belong to the same allocator.
    char *buf = strformat_alloc("keep");
    ASSERT_NE(buf, nullptr);
    int len = 4;
    EXPECT_EQ(strformat_append(nullptr, &len, 0, "x"), 0);
    EXPECT_EQ(strformat_append(&buf, nullptr, 0, "x"), 0);
    EXPECT_EQ(strformat_append(&buf, &len, 0, nullptr), 0);
    // A length that would no longer fit in an int is refused before any
    // reallocation.
    int near_max = INT_MAX - 1;
    char *const before = buf;
    // INT_MAX - 1 plus 2 exceeds the int range. The length passed is not the real length of buf,
    // so the call must be refused before anything is written at that position.
    EXPECT_EQ(strformat_append(&buf, &near_max, 0, "ab"), 0);
    // An unchanged pointer together with the unchanged text and lengths shows that a refused
    // append has no side effects.
    EXPECT_EQ(buf, before);
    EXPECT_EQ(near_max, INT_MAX - 1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(len, 4);
    mem_free(buf);
}

TEST(StrformatAlloc, ReturnsANewEngineString)
{
    char *s = strformat_alloc("%s/%s.%03d", "dir", "file", 7);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "dir/file.007");
    // The caller owns the result and releases it with mem_free.
    mem_free(s);
    // An empty result is still an allocated string holding just the terminator, which sets it
    // apart from the null answer to a null format.
    char *empty = strformat_alloc("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    mem_free(empty);
    EXPECT_EQ(strformat_alloc(nullptr), nullptr);
}

}  // namespace

}  // namespace strformat_test
