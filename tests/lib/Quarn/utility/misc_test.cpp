// labels: unit

#include <quarn/misc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scoped_env.h"
#include <quarn/memory.h>

#include "sysdep/sys-misc.h"

namespace misc_test {

namespace {

/*------------------------------ split_args ------------------------------*/

struct SplitCase {
    const char *input;
    // Nonzero asks for an empty argument ahead of the parsed ones: "x" then gives "" and "x".
    int insert_dummy;
    std::vector<std::string> args;
};

// Runs split_args on a private copy, as it edits its input, and returns the arguments as strings
// that outlive that copy.
std::vector<std::string> split(const char *input, int insert_dummy, char **buffer_out = nullptr)
{
    std::vector<char> buffer(input, input + std::strlen(input) + 1);
    int argc = -1;
    char **argv = nullptr;
    EXPECT_EQ(split_args(buffer.data(), insert_dummy, &argc, &argv), 1);
    std::vector<std::string> args;
    // No argument array is accepted as an empty result; the check comes before the loop and the
    // terminator test, which both dereference it.
    if (!argv) {
        return args;
    }
    const char *begin = buffer.data();
    const char *end = begin + buffer.size();
    for (int i = 0; i < argc; i++) {
        EXPECT_NE(argv[i], nullptr);
        // Arguments must point into the input buffer instead of separate allocations. This holds
        // for the inserted empty argument as well.
        EXPECT_TRUE(argv[i] >= begin && argv[i] < end) << "argument " << i << " lies outside the input";
        args.emplace_back(argv[i]);
    }
    EXPECT_EQ(argv[argc], nullptr);
    // One free is enough: the array is the caller's to release, while the strings belong to the
    // buffer.
    mem_free(argv);
    return args;
}

TEST(SplitArgs, SplitsLikeAShell)
{
    // Quotes create an argument even when empty, so '' and "" give two, whereas a continuation
    // between spaces gives none. After a backslash, LF or CR LF disappears, but a lone CR is kept
    // as an ordinary escaped character.
    const SplitCase cases[] = {
        {"prog  \"a b\" c\\ d 'e\"f'", 0, {"prog", "a b", "c d", "e\"f"}},
        {"", 0, {}},
        {" \t\r\n ", 0, {}},
        {"a\tb\rc\nd", 0, {"a", "b", "c", "d"}},
        {"  lead and trail  ", 0, {"lead", "and", "trail"}},
        {"x", 1, {"", "x"}},
        {"", 1, {""}},
        {"ab'c d'ef", 0, {"abc def"}},
        {"'' \"\"", 0, {"", ""}},
        // Inside double quotes only $ ` " CR and LF lose their backslash.
        {"\"a\\\"b\\$c\\`d\\\\e\\nf\"", 0, {"a\"b$c`d\\\\e\\nf"}},
        {"\"x\\\ny\"", 0, {"x\ny"}},
        // Single quotes keep everything.
        {"'a\\b\"c'", 0, {"a\\b\"c"}},
        // Outside quotes a backslash escapes any character.
        {"a\\\\b \\'c \\\"d", 0, {"a\\b", "'c", "\"d"}},
        // Line continuations.
        {"ab\\\ncd", 0, {"abcd"}},
        {"ab\\\r\ncd", 0, {"abcd"}},
        {"ab\\\rcd", 0, {"ab\rcd"}},
        {"a \\\n b", 0, {"a", "b"}},
        {"a \\\n", 0, {"a"}},
        // Unterminated quotes run to the end; a trailing backslash is dropped.
        {"a 'b c", 0, {"a", "b c"}},
        {"a \"b \\\"c", 0, {"a", "b \"c"}},
        {"a\\", 0, {"a"}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(split(c.input, c.insert_dummy), c.args);
    }
}

TEST(SplitArgs, EditsInPlaceAndTerminatesAtSeparators)
{
    char text[] = "one  \"two x\"";
    int argc = 0;
    char **argv = nullptr;
    ASSERT_EQ(split_args(text, 0, &argc, &argv), 1);
    ASSERT_EQ(argc, 2);
    // The first argument needs no move, so it starts where the input does, and the space after it
    // is overwritten with the terminator.
    EXPECT_EQ(argv[0], text);
    EXPECT_EQ(text[3], '\0');
    EXPECT_STREQ(argv[1], "two x");
    mem_free(argv);
}

TEST(SplitArgs, RefusesNullArguments)
{
    char text[] = "a b";
    int argc = 0;
    char **argv = nullptr;
    EXPECT_EQ(split_args(nullptr, 0, &argc, &argv), 0);
    EXPECT_EQ(split_args(text, 0, nullptr, &argv), 0);
    EXPECT_EQ(split_args(text, 0, &argc, nullptr), 0);
    // A refused call must leave the text unedited.
    EXPECT_STREQ(text, "a b");
}

/*--------------------------- Language queries ---------------------------*/

TEST(DefaultDialect, TakesTheFirstTwoCharacters)
{
    // Anything after the second character is ignored: "pt-BR" gives PT, not BR, and "de_AT" gives
    // DE. Matching is case-sensitive, so "EN" finds nothing, and unknown or short input gives an
    // empty string rather than null.
    const struct {
        const char *language;
        const char *dialect;
    } cases[] = {
        {"pt-BR", "PT"}, {"xx", "XX"}, {"zz", ""}, {"en", "US"}, {"zh", "CN"},
        {"iw", "IL"},    {"de_AT", "DE"}, {"d", ""}, {"", ""},  {"EN", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_STREQ(default_dialect_for_language(c.language), c.dialect);
    }
    EXPECT_STREQ(default_dialect_for_language(nullptr), "");
}

#ifndef _WIN32
// Linux's language comes from the environment and the locale file; Windows answers
// from its user settings (the Windows layer's tests give it identifiers).
TEST(GetSystemLanguage, AnswersStaticStringsForTheUserLanguage)
{
    // Cleared so that a value from the machine running the tests cannot influence the answer set
    // through LC_ALL.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv all("LC_ALL", "de_AT.UTF-8");
    const char *lang = nullptr;
    const char *dialect = nullptr;
    ASSERT_EQ(get_system_language(0, &lang, &dialect), 1);
    // "de_AT.UTF-8" is split at the underscore, and the encoding suffix is dropped.
    EXPECT_STREQ(lang, "de");
    EXPECT_STREQ(dialect, "AT");

    // Out-arguments may be left out.
    EXPECT_EQ(get_system_language(0, nullptr, nullptr), 1);
    const char *lang_only = nullptr;
    EXPECT_EQ(get_system_language(0, &lang_only, nullptr), 1);
    EXPECT_STREQ(lang_only, "de");
}

TEST(GetSystemLanguage, FailsForAnUnknownLanguageOrIndex)
{
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv all("LC_ALL", "xq_QQ");
    // Sentinels show that a failed call leaves both out-arguments as they were.
    const char *lang = "unchanged";
    const char *dialect = "unchanged";
    EXPECT_EQ(get_system_language(0, &lang, &dialect), 0);
    EXPECT_STREQ(lang, "unchanged");
    EXPECT_EQ(get_system_language(2, &lang, &dialect), 0);
    // The top bit is set, so this index would turn negative if it were handled as a signed 32-bit
    // number.
    EXPECT_EQ(get_system_language(0x80000000u, &lang, &dialect), 0);
    EXPECT_STREQ(dialect, "unchanged");
}

TEST(GetSystemLanguage, ReadsTheSystemLanguageFromTheLocaleFile)
{
    {
        // The inner scope closes the stream, which flushes the text to disk before the file is
        // read.
        std::ofstream file("locale");
        file << "#  File generated by update-locale\nLANG=\"fr_CA.UTF-8\"\n";
    }
    posix_set_system_locale_file("locale");
    const char *lang = nullptr;
    const char *dialect = nullptr;
    // The result is kept and the path reset before anything is asserted, since a failed ASSERT
    // returns at once and would leave the path set for later tests. Index 1 asks for the system
    // language, where 0 asks for the user's.
    const int result = get_system_language(1, &lang, &dialect);
    posix_set_system_locale_file(nullptr);
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(lang, "fr");
    EXPECT_STREQ(dialect, "CA");
}
#endif

/*------------------------------- Others ---------------------------------*/

TEST(PerformanceLevel, OnlyTheNormalLevelIsSupported)
{
    const struct {
        int level;
        int result;
    } cases[] = {{0, 1}, {1, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {100, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(set_performance_level(c.level), c.result) << "level " << c.level;
    }
}

TEST(OpenFrontEnd, NullTargetsFailButTheQueriesSucceed)
{
    EXPECT_EQ(open_file(nullptr), 0);
    EXPECT_EQ(open_url(nullptr), 0);
    EXPECT_EQ(can_open_file(), 1);
    EXPECT_EQ(can_open_url(), 1);
}

TEST(ConsolePrintf, WritesTheFormattedBytesUnchanged)
{
    testing::internal::CaptureStdout();
    console_printf("%d-%s|\n", 42, "x\xC3\xA9");
    // A null format must print nothing: the expected text runs straight from the newline into the
    // long string.
    console_printf(nullptr);
    // 5000 characters must arrive whole; console output has no cut like the one display_error
    // makes.
    const std::string long_text(5000, 'q');
    console_printf("%s", long_text.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "42-x\xC3\xA9|\n" + long_text);
}

#ifndef _WIN32
// Without a display Linux writes the bare message; Windows writes it under CI, after
// the caption (the Windows layer's tests).
TEST(DisplayError, WithoutADisplayTheMessageGoesToStandardError)
{
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    display_error("failed: %s (%d)", "disk", 5);
    display_error(nullptr);
    // 1500 characters are cut to 999, leaving one byte of the buffer for the terminator. The
    // newline is added beyond that limit, and the null call before this adds not even a newline.
    display_error("%s", std::string(1500, 'z').c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // The message is cut to fit the 1000-byte buffer.
    EXPECT_EQ(err, "failed: disk (5)\n" + std::string(999, 'z') + "\n");
}
#endif

TEST(Hooks, LogToFileAndInternalTestsDoNothing)
{
    log_to_file("engine.log");
    // The stream cannot open the file because naming a log must not create one.
    EXPECT_EQ(std::ifstream("engine.log").good(), false);
    EXPECT_EQ(run_internal_tests(nullptr), 1);
    EXPECT_EQ(run_internal_tests("all"), 1);
}

}  // namespace

}  // namespace misc_test
