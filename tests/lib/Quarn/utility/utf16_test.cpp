// labels: unit

#include "utility/utf16.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <quarn/memory.h>

namespace utf16_test {

namespace {

using Units = std::u16string;

// Appends the zero unit that ends a string, because the functions under test receive only a
// pointer and no length. An empty text still yields one element, so data() points at a readable
// terminator.
std::vector<uint16_t> units_of(const Units &s)
{
    std::vector<uint16_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

TEST(Utf8To16, DecodesAndReplaces)
{
    // Some literals are split, as in "a\xC3" "b", because a hex escape takes in every hex digit
    // after it and would swallow the b.
    const struct {
        const char *utf8;
        Units utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\x41\xFF\x42", u"AB"},                  // invalid byte dropped
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},     // surrogate pair D83D DE00
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xED\xA0\x80x", u"\uFFFDx"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},         // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", u"\uFFFD"},     // five-byte form
        {"a\xC3" "b", u"ab"},                    // broken sequence
        {"a\xC0\x80" "b", u"ab"},                // overlong NUL does not end the string
        {"\x80\xBF" "z", u"z"},                  // stray continuation bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.utf8);
        uint16_t *s16 = strdup_8to16(c.utf8);
        // A fatal check, since the Units constructor below must not be given a null pointer.
        ASSERT_NE(s16, nullptr);
        // Units reads up to the first zero unit, so this also checks the terminator. Had the
        // overlong NUL row produced a zero unit, the text would stop at "a" and differ from "ab".
        EXPECT_EQ(Units(reinterpret_cast<const char16_t *>(s16)), c.utf16);
        mem_free(s16);
    }
    EXPECT_EQ(strdup_8to16(nullptr), nullptr);
}

TEST(Utf16To8, EncodesAndReplacesLoneSurrogates)
{
    const struct {
        Units utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {Units(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {Units(1, char16_t(0xDC00)) + u"x", "\xEF\xBF\xBDx"},
        // A low surrogate before a high one is two lone surrogates.
        {Units{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {Units{char16_t(0xD83D), u'a'}, "\xEF\xBF\xBD" "a"},
    };
    for (const auto &c : cases) {
        const std::vector<uint16_t> s16 = units_of(c.utf16);
        // convert_16to8 may use the full 3 bytes per unit plus 1.
        std::string buffer(c.utf16.size() * 3 + 1, '#');
        // The '#' fill makes a missing terminator visible as extra characters in the comparison.
        convert_16to8(s16.data(), buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), c.utf8);

        char *s8 = strdup_16to8(s16.data());
        ASSERT_NE(s8, nullptr);
        EXPECT_EQ(std::string(s8), c.utf8);
        mem_free(s8);
    }
    EXPECT_EQ(strdup_16to8(nullptr), nullptr);
}

TEST(Utf16, RoundTripOfValidText)
{
    // Holds sequences of two, three and four bytes, so the way through UTF-16 includes a surrogate
    // pair.
    const char *text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x8E\xAE \xE6\x97\xA5\xE6\x9C\xAC";
    uint16_t *s16 = strdup_8to16(text);
    ASSERT_NE(s16, nullptr);
    char *s8 = strdup_16to8(s16);
    ASSERT_NE(s8, nullptr);
    EXPECT_STREQ(s8, text);
    mem_free(s8);
    mem_free(s16);
}

TEST(Strcmp16, OrdersUnitByUnit)
{
    const std::vector<uint16_t> empty = units_of(u"");
    const std::vector<uint16_t> a = units_of(u"a");
    const std::vector<uint16_t> ab = units_of(u"ab");
    const std::vector<uint16_t> b = units_of(u"b");
    // Read as a signed 16-bit value this unit would be -1 and sort below 'a'.
    const std::vector<uint16_t> high = units_of(Units(1, char16_t(0xFFFF)));

    // Null equals null and sorts before every string, even the empty one.
    EXPECT_EQ(strcmp_16(nullptr, nullptr), 0);
    EXPECT_LT(strcmp_16(nullptr, empty.data()), 0);
    EXPECT_GT(strcmp_16(empty.data(), nullptr), 0);
    EXPECT_EQ(strcmp_16(ab.data(), units_of(u"ab").data()), 0);
    EXPECT_LT(strcmp_16(empty.data(), a.data()), 0);
    // At the second unit 'b' meets the terminator 0, so a prefix sorts before the longer string.
    EXPECT_LT(strcmp_16(a.data(), ab.data()), 0);
    EXPECT_GT(strcmp_16(b.data(), ab.data()), 0);
    // Units compare unsigned.
    EXPECT_GT(strcmp_16(high.data(), a.data()), 0);
}

TEST(Strdup16, CopiesIntoANewBlock)
{
    const std::vector<uint16_t> s = units_of(u"x\u00E9\U0001F600");
    uint16_t *copy = strdup_16(s.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s.data());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 2, 0u);
    EXPECT_EQ(strcmp_16(copy, s.data()), 0);
    mem_free(copy);

    // An empty string must give a real block holding just the terminator, which keeps it distinct
    // from the null result for null input.
    const std::vector<uint16_t> empty = units_of(u"");
    uint16_t *empty_copy = strdup_16(empty.data());
    ASSERT_NE(empty_copy, nullptr);
    EXPECT_EQ(empty_copy[0], 0);
    mem_free(empty_copy);

    EXPECT_EQ(strdup_16(nullptr), nullptr);
}

}  // namespace

}  // namespace utf16_test
