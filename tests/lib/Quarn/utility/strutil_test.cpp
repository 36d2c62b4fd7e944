// labels: unit
#include <quarn/strutil.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace strutil_test {

namespace {

/*------------------------------ stricmp ------------------------------*/

int sign(int v)
{
    // Each comparison yields 0 or 1, so the result is -1, 0 or 1: for v = -32 it is 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

TEST(Stricmp, FoldsAsciiLettersOnly)
{
    // The '[' row shows which way letters fold: '[' is 91, so against 'a' (97) the answer is -6,
    // while folding to upper case would compare it with 'A' (65) and give 26. A string that ends
    // first contributes its terminator, 0, hence -'d' for "abc" against "abcd".
    struct {
        const char *a, *b;
        int expected;  // exact difference of the first folded bytes
    } const cases[] = {
        {"File.PNG", "file.png", 0},
        {"", "", 0},
        {"a", "B", 'a' - 'b'},
        {"B", "a", 'b' - 'a'},
        {"abc", "abcd", -'d'},
        {"[", "A", '[' - 'a'},                 // folds to lower case, not upper
        {"\xC3\x84", "\xC3\xA4", 0x84 - 0xA4},  // Ä and ä: no folding beyond ASCII
        {"\xFF", "a", 0xFF - 'a'},              // bytes compare unsigned
        {"\xC0", "\xE0", 0xC0 - 0xE0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(quarn::stricmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // With the arguments swapped only the sign is compared, which is what a sort relies on.
        EXPECT_EQ(sign(quarn::stricmp(c.b, c.a)), -sign(c.expected)) << c.b << " vs " << c.a;
    }
}

TEST(Stricmp, NLimitsTheComparison)
{
    // The limit counts bytes, not characters: with n = 1 only the equal lead bytes 0xC3 are seen,
    // with n = 2 the answer is 0x84 - 0xA4 = -32. With n = 0 nothing is compared, so even
    // different strings count as equal.
    struct {
        const char *a, *b;
        size_t n;
        int expected;
    } const cases[] = {
        {"abcX", "ABCY", 3, 0},
        {"abcX", "ABCY", 4, 'x' - 'y'},
        {"abc", "xyz", 0, 0},
        {"ab", "AB", 100, 0},  // stops at the terminator
        {"ab", "ABC", 100, -'c'},
        {"\xC3\x84", "\xC3\xA4", 1, 0},
        {"\xC3\x84", "\xC3\xA4", 2, 0x84 - 0xA4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(quarn::strnicmp(c.a, c.b, c.n), c.expected) << c.a << " vs " << c.b << " n " << c.n;
    }
}

/*---------------------------- strtof_QUARN ----------------------------*/

TEST(StrtofQuarn, ParsesValuesEndsAndRangeErrors)
{
    const float inf = std::numeric_limits<float>::infinity();
    // An exponent counts only if it has digits: "1e+" ends at offset 1, before the 'e'. "infinity"
    // ends at 3 because only "inf" is taken. Where nothing can be parsed the end stays at offset
    // 0, in front of any spaces, as in the row of three blanks.
    struct {
        const char *input;
        float value;
        long end;  // offset of *endptr
        int error;
    } const cases[] = {
        {"  -1.5e2x", -150.0f, 8, 0},
        {"1e", 1.0f, 1, 0},
        {"1e+", 1.0f, 1, 0},
        {"2E-1;", 0.2f, 4, 0},
        {"1e-2", 0.01f, 4, 0},
        {"INF", inf, 3, 0},
        {"-inF", -inf, 4, 0},
        {"infinity", inf, 3, 0},
        {"in", 0.0f, 0, 0},
        {"abc", 0.0f, 0, 0},
        {"", 0.0f, 0, 0},
        {"   ", 0.0f, 0, 0},
        {"\t1", 0.0f, 0, 0},  // only ' ' is skipped
        {"+-1", 0.0f, 0, 0},
        {".", 0.0f, 0, 0},    // no digits: nothing parsed
        {"-.e5", 0.0f, 0, 0},
        {".5", 0.5f, 2, 0},
        {"5.", 5.0f, 2, 0},
        {"+7", 7.0f, 2, 0},
        {"1.2.3", 1.2f, 3, 0},
        {"0.001", 0.001f, 5, 0},
        {"00000000012345678", 12345678.0f, 17, 0},
        {"1.0000000001", 1.0f, 12, 0},
        // The ninth significant digit only raises the exponent.
        {"123456789", 12345678.0f * 10.0f, 9, 0},
        {"123456789.99", 12345678.0f * 10.0f, 12, 0},
        {"1e38", 1e38f, 4, 0},
        {"1e40", inf, 4, ERANGE},
        {"10e38", inf, 5, ERANGE},
        {"-1e40", -inf, 5, ERANGE},
        {"1e-40", 0.0f, 5, ERANGE},
        {"1e0999", inf, 6, ERANGE},
        {"1e-12345", 0.0f, 8, ERANGE},
        {"0e99999", 0.0f, 7, 0},
        {"-0", 0.0f, 2, 0},
    };
    for (const auto &c : cases) {
        // Cleared for each row, or the ERANGE of an earlier row would fail the next one that
        // expects 0.
        errno = 0;
        // Starts as a junk address, so a call that never stores the end shows up as a wrong
        // offset.
        char *end = reinterpret_cast<char *>(1);
        const float v = strtof_QUARN(c.input, &end);
        EXPECT_EQ(v, c.value) << '"' << c.input << '"';
        EXPECT_EQ(end - c.input, c.end) << '"' << c.input << '"';
        EXPECT_EQ(errno, c.error) << '"' << c.input << '"';
        // The end pointer is optional; leaving it out must not change the value.
        EXPECT_EQ(strtof_QUARN(c.input, nullptr), c.value) << '"' << c.input << '"';
    }
}

// 1.25e-38 lies just above the smallest normal float, about 1.18e-38, so it must come out as a
// real value with errno still 0, unlike "1e-40" in the table above.
TEST(StrtofQuarn, SmallestExponentsTakeTheDigitsFirst)
{
    errno = 0;
    char *end;
    const char *s = "12.5e-39";  // 1.25e-38: 10^-40 is beyond the table
    const float v = strtof_QUARN(s, &end);
    // The ratio is checked because an absolute tolerance of 1e-5 would accept 0 for a value this
    // small.
    EXPECT_NEAR(v / 1.25e-38f, 1.0f, 1e-5f);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(end, s + 8);
}

TEST(StrtofQuarn, NullStringIsAFault)
{
    errno = 0;
    // Not null at the start, so the check below proves that the call stored a null end.
    char *end = reinterpret_cast<char *>(1);
    EXPECT_EQ(strtof_QUARN(nullptr, &end), 0.0f);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(strtof_QUARN(nullptr, nullptr), 0.0f);
}

/*------------------------------- strdup -------------------------------*/

TEST(Strdup, CopiesIntoAMallocBlock)
{
    for (const char *s : {"", "abc", "\xC3\xA9t\xC3\xA9"}) {
        char *copy = quarn::strdup(s);
        ASSERT_NE(copy, nullptr);
        // A new block is required even for the empty string.
        EXPECT_NE(copy, s);
        EXPECT_STREQ(copy, s);
        // The caller owns the copy and releases it with free(), so the block must come from the
        // malloc family.
        std::free(copy);
    }
}

/*-------------------------------- UTF-8 --------------------------------*/

TEST(Utf8Read, DecodesAndStepsOverBrokenSequences)
{
    // A broken sequence answers -1 and moves a single byte, so what follows it is looked at
    // afresh: E2 82 41 gives -1, -1 and then 'A'. A whole one joins its payload bits: E2 82 AC is
    // 0x2000 + 0x80 + 0x2C = 0x20AC. The literal "\x80\xBF" "a" is split because the 'a' would
    // otherwise be read as part of the hex escape.
    struct {
        const char *input;
        std::vector<std::pair<int32_t, int>> steps;  // answer, bytes moved
    } const cases[] = {
        {"A", {{'A', 1}}},
        {"\xC3\xA9", {{0xE9, 2}}},
        {"\xC3\x41", {{-1, 1}, {0x41, 1}}},
        {"\xE2\x82\xAC", {{0x20AC, 3}}},
        {"\xE2\x82\x41", {{-1, 1}, {-1, 1}, {0x41, 1}}},
        {"\xE2\x82", {{-1, 1}, {-1, 1}}},  // cut short by the terminator
        {"\xF0\x9F\x98\x80", {{0x1F600, 4}}},
        {"\xF8\x88\x80\x80\x80", {{0x200000, 5}}},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", {{0x7FFFFFFF, 6}}},
        {"\xFC\x80\x80\x80\x80", {{-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},
        {"\xED\xA0\x80", {{0xD800, 3}}},  // surrogates pass
        {"\xC1\xBF", {{0x7F, 2}}},        // so do overlong forms
        {"\x80\xBF" "a", {{-1, 1}, {-1, 1}, {'a', 1}}},
        {"\xFF", {{-1, 1}}},
    };
    for (const auto &c : cases) {
        const char *p = c.input;
        for (const auto &[answer, moved] : c.steps) {
            const char *before = p;
            EXPECT_EQ(utf8_read(&p), answer) << "at offset " << (before - c.input);
            EXPECT_EQ(p - before, moved) << "at offset " << (before - c.input);
        }
        // The steps of a row must add up to the whole string. At the terminator the answer is 0
        // and the pointer stays put, so a further call cannot run past the end.
        EXPECT_EQ(p, c.input + std::strlen(c.input));
        EXPECT_EQ(utf8_read(&p), 0);
        EXPECT_EQ(p, c.input + std::strlen(c.input));
    }
}

TEST(Utf8Read, NullsAnswerZero)
{
    EXPECT_EQ(utf8_read(nullptr), 0);
    const char *null_string = nullptr;
    EXPECT_EQ(utf8_read(&null_string), 0);
    EXPECT_EQ(null_string, nullptr);
    // An overlong NUL decodes to 0 but still moves.
    const char *overlong = "\xC0\x80";
    // An answer of 0 alone therefore does not prove the end of the string; here the pointer has
    // moved over both bytes to the real terminator.
    EXPECT_EQ(utf8_read(&overlong), 0);
    EXPECT_EQ(*overlong, '\0');
}

TEST(Utf8Charlen, LengthOfTheValidCharacterOnly)
{
    // Length 0 stands for null, the end of the string and a broken sequence alike. A loop that
    // advances by this length needs its own way past broken bytes, where utf8_read() would step
    // over one.
    struct {
        const char *input;
        int len;
    } const cases[] = {
        {nullptr, 0},
        {"", 0},
        {"A", 1},
        {"\x7F", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xE2\x82\x41", 0},
        {"\xE2\x82", 0},
        {"\x80", 0},
        {"\xBF" "a", 0},
        {"\xF0\x9F\x98\x80", 4},
        {"\xF0\x9F\x98", 0},
        {"\xF8\x88\x80\x80\x80", 5},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 6},
        {"\xFD\xBF\xBF\xBF\xBF\x41", 0},
        {"\xC0\x80", 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_charlen(c.input), c.len) << (c.input ? c.input : "(null)");
    }
}

}  // namespace

}  // namespace strutil_test
