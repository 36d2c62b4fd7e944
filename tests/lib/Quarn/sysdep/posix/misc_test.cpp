// labels: unit threads posix

#include "sysdep/sys-misc.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdarg>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scoped_env.h"

namespace misc_test {

namespace {

// Exercises the POSIX helpers for the last error, language detection, opening of files and URLs,
// the random seed, the resource folder and error display. The tests put process-wide state such as
// errno, environment variables, the locale file name or a stored error code into a known
// condition, make one call and read the result back through its return value, its buffers or the
// stored error. Files are written relative to the working folder, so the tests need a writable
// one. The tests for opening replace the external program by a script and learn from the file it
// writes how it was called.
std::string current_dir()
{
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? buf : ".";
}

/*------------------------------ Error state -----------------------------*/

TEST(ErrorState, MapsErrnoValuesToEngineCodes)
{
    // Several errno values share one code: EACCES, EPERM and EROFS all become access denied. EIO
    // and ENOSPC stand for the values without a code of their own, which end as the unknown error.
    const struct {
        int errno_value;
        int code;
    } cases[] = {
        {ENOENT, SYSERR_FILE_NOT_FOUND},     {ENOTDIR, SYSERR_FILE_NOT_FOUND},
        {EACCES, SYSERR_FILE_ACCESS_DENIED}, {EPERM, SYSERR_FILE_ACCESS_DENIED},
        {EROFS, SYSERR_FILE_ACCESS_DENIED},  {EBADF, SYSERR_INVALID_PARAMETER},
        {EINVAL, SYSERR_INVALID_PARAMETER},  {ENOMEM, SYSERR_OUT_OF_MEMORY},
        {ECANCELED, SYSERR_FILE_ASYNC_ABORTED}, {EIO, SYSERR_UNKNOWN_ERROR},
        {ENOSPC, SYSERR_UNKNOWN_ERROR},
    };
    for (const auto &c : cases) {
        // A first argument of 0 means that no code is given, so the code is worked out from the
        // errno value in the second.
        posix_set_error(0, c.errno_value);
        EXPECT_EQ(sys_last_error(), c.code) << "errno " << c.errno_value;
    }
}

TEST(ErrorState, TakesTheCurrentErrnoWhenGivenNone)
{
    // With both arguments 0 the helper reads errno itself. No other call may come between these
    // two lines, since a library call could change errno.
    errno = EACCES;
    posix_set_error(0, 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ACCESS_DENIED);
    EXPECT_STREQ(sys_last_errstr(), "Access denied");
}

TEST(ErrorState, TextsOfTheCodes)
{
    // The first five codes have their own texts. The other six share the generic one when no
    // system error is kept with them.
    const struct {
        int code;
        const char *text;
    } fixed[] = {
        {SYSERR_FILE_NOT_FOUND, "File not found"},
        {SYSERR_FILE_ACCESS_DENIED, "Access denied"},
        {SYSERR_FILE_ASYNC_ABORTED, "Asynchronous read aborted"},
        {SYSERR_FILE_ASYNC_INVALID, "Invalid asynchronous read ID"},
        {SYSERR_FILE_ASYNC_FULL, "Asynchronous read table full"},
        {SYSERR_UNKNOWN_ERROR, "Unknown error"},
        {SYSERR_INVALID_PARAMETER, "Unknown error"},
        {SYSERR_OUT_OF_MEMORY, "Unknown error"},
        {SYSERR_BUFFER_OVERFLOW, "Unknown error"},
        {SYSERR_TRANSIENT_FAILURE, "Unknown error"},
        {SYSERR_FILE_WRONG_TYPE, "Unknown error"},
    };
    for (const auto &c : fixed) {
        // A given code forgets the system error, so the generic codes have
        // no system text to show.
        posix_set_error(0, EIO);
        // The EIO stored just before gives the call something to forget, and the EBADF passed here
        // must be ignored because a code is given. If either were kept, the generic codes would
        // show a system text.
        posix_set_error(c.code, EBADF);
        EXPECT_EQ(sys_last_error(), c.code);
        EXPECT_STREQ(sys_last_errstr(), c.text) << "code " << c.code;
    }

    // A mapped errno keeps its system text for the codes without a fixed one.
    posix_set_error(0, EBADF);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    // The text is the errno value as eight hexadecimal digits followed by the system's
    // description. EBADF is 9, hence 00000009.
    EXPECT_STREQ(sys_last_errstr(), "00000009: Bad file descriptor");
    posix_set_error(0, 9999);
    EXPECT_EQ(sys_last_error(), SYSERR_UNKNOWN_ERROR);
    // 9999 is 0x270F. It is no known errno value, so the number stands alone without a
    // description.
    EXPECT_STREQ(sys_last_errstr(), "0000270F");
}

TEST(ErrorState, FailuresFromManyThreadsLeaveOneOfTheirCodes)
{
    std::vector<std::thread> threads;
    // Each thread stores its own code, so the two writers compete for the same error state while
    // both also read it.
    for (int code : {SYSERR_FILE_NOT_FOUND, SYSERR_FILE_ASYNC_FULL}) {
        threads.emplace_back([code] {
            for (int i = 0; i < 1000; i++) {
                posix_set_error(code, 0);
                (void)sys_last_error();
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    // Both threads are joined, so nothing changes the state any more. Which of the two codes came
    // last depends on scheduling, but a mixture or a third value would be an error.
    const int last = sys_last_error();
    EXPECT_TRUE(last == SYSERR_FILE_NOT_FOUND || last == SYSERR_FILE_ASYNC_FULL) << last;
}

/*------------------------------- Language -------------------------------*/

struct LocaleCase {
    // The locale name given to the lookup through LC_ALL.
    const char *value;
    // The expected return value. With 0 the two strings below are null and are not compared.
    int result;
    const char *language;
    // Empty when the language is known but its region is not, as for "de_XX".
    const char *dialect;
};

// Everything from the first "." or "@" is left out, so "en_GB.ISO-8859-1@euro" is read as "en_GB".
// "es_419" keeps its language and loses only the region. A name such as "fil_PH" must fail and not
// be cut to its first two letters, and "Cx" must not pass for the C locale.
const LocaleCase locale_cases[] = {
    {"de_AT.UTF-8", 1, "de", "AT"},
    {"de_DE", 1, "de", "DE"},
    {"de_XX", 1, "de", ""},
    {"en", 1, "en", ""},
    {"en_GB.ISO-8859-1@euro", 1, "en", "GB"},
    {"fr@euro", 1, "fr", ""},
    {"pt_BR.utf8", 1, "pt", "BR"},
    {"sr_RS@latin", 1, "sr", "RS"},
    {"sr", 1, "sr", ""},
    {"es_419.UTF-8", 1, "es", ""},
    {"C", 1, "en", "US"},
    {"C.UTF-8", 1, "en", "US"},
    {"POSIX", 1, "en", "US"},
    {"xq_QQ.UTF-8", 0, nullptr, nullptr},
    {"fil_PH", 0, nullptr, nullptr},
    {"e", 0, nullptr, nullptr},
    {"Cx", 0, nullptr, nullptr},
};

TEST(Language, MatchesUserLocaleNamesAgainstTheTable)
{
    // LANGUAGE is looked at before LC_ALL, so a value inherited from the caller would decide every
    // case here.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", nullptr);
    for (const LocaleCase &c : locale_cases) {
        SCOPED_TRACE(c.value);
        ScopedEnv all("LC_ALL", c.value);
        // Three bytes hold two letters and the terminator. The filler shows that both buffers are
        // written: for "en" the dialect has to change from "!!" to an empty string.
        char language_ret[3] = "!!";
        char dialect_ret[3] = "!!";
        ASSERT_EQ(sys_get_language(0, language_ret, dialect_ret), c.result);
        if (c.result) {
            EXPECT_STREQ(language_ret, c.language);
            EXPECT_STREQ(dialect_ret, c.dialect);
        }
    }
}

TEST(Language, UserLanguageComesFromTheFirstNonEmptyVariable)
{
    // The order of precedence is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and an empty value counts as
    // unset. LANGUAGE may be a list, of which only the first entry is used: "it_CH:de_DE" gives it
    // and CH, while ":de" has an empty first entry and falls through to LC_ALL instead of going on
    // to "de". With nothing set the answer is that of the C locale.
    const struct {
        const char *language, *lc_all, *lc_messages, *lang;
        const char *expect_language, *expect_dialect;
    } cases[] = {
        {"it_CH:de_DE", "fr_FR", "es_ES", "nl_NL", "it", "CH"},
        {"", "fr_BE", "es_ES", "nl_NL", "fr", "BE"},
        {":de", "fr_BE", "es_ES", "nl_NL", "fr", "BE"},
        {nullptr, "", "es_MX", "nl_NL", "es", "MX"},
        {nullptr, nullptr, nullptr, "nl_BE.UTF-8", "nl", "BE"},
        {nullptr, nullptr, nullptr, nullptr, "en", "US"},
    };
    for (const auto &c : cases) {
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv all("LC_ALL", c.lc_all);
        ScopedEnv messages("LC_MESSAGES", c.lc_messages);
        ScopedEnv lang("LANG", c.lang);
        char language_ret[3] = "";
        char dialect_ret[3] = "";
        ASSERT_EQ(sys_get_language(0, language_ret, dialect_ret), 1);
        EXPECT_STREQ(language_ret, c.expect_language);
        EXPECT_STREQ(dialect_ret, c.expect_dialect);
    }
}

TEST(Language, SystemLanguageComesFromTheLocaleFile)
{
    // Only LANG lines count, and the last one wins, so nb_NO replaces de_DE. Surrounding blanks,
    // quotes, a leading "export" and a carriage return are stripped. A file without LANG gives the
    // C locale, whereas a LANG that names an unknown language fails.
    const struct {
        const char *contents;
        int result;
        const char *language, *dialect;
    } cases[] = {
        {"LANG=de_AT.UTF-8\n", 1, "de", "AT"},
        {"# comment\nLANGUAGE=fr_FR\n  LANG=\"it_IT.UTF-8\"  \n", 1, "it", "IT"},
        {"export LANG='sv_FI'\r\n", 1, "sv", "FI"},
        {"LANG=de_DE\nLANG=nb_NO\n", 1, "nb", "NO"},
        {"LC_ALL=de_DE\n", 1, "en", "US"},
        {"LANG=zz_ZZ\n", 0, nullptr, nullptr},
    };
    // The user's settings must not leak into the system's answer.
    ScopedEnv all("LC_ALL", "ja_JP");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contents);
        {
            // The inner block closes the stream, which flushes the text before the lookup reads
            // the file. Truncating removes the lines of the case before.
            std::ofstream file("locale", std::ios::trunc);
            file << c.contents;
        }
        posix_set_system_locale_file("locale");
        char language_ret[3] = "";
        char dialect_ret[3] = "";
        const int result = sys_get_language(1, language_ret, dialect_ret);
        // The override is taken back before the first assertion, because a failed ASSERT leaves
        // the test at once and later tests would go on reading this file.
        posix_set_system_locale_file(nullptr);
        ASSERT_EQ(result, c.result);
        if (result) {
            EXPECT_STREQ(language_ret, c.language);
            EXPECT_STREQ(dialect_ret, c.dialect);
        }
    }
}

TEST(Language, MissingLocaleFileMeansTheCLocale)
{
    posix_set_system_locale_file("no-such-file");
    char language_ret[3] = "";
    char dialect_ret[3] = "";
    const int result = sys_get_language(1, language_ret, dialect_ret);
    // Reset ahead of the ASSERT for the same reason as in the test above.
    posix_set_system_locale_file(nullptr);
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(language_ret, "en");
    EXPECT_STREQ(dialect_ret, "US");
}

TEST(Language, OtherIndexesFail)
{
    char language_ret[3] = "";
    char dialect_ret[3] = "";
    // Index 0 asks for the user's language and 1 for the system's. Nothing follows them, so a
    // caller can count upwards until the answer is 0.
    EXPECT_EQ(sys_get_language(2, language_ret, dialect_ret), 0);
    EXPECT_EQ(sys_get_language(-1, language_ret, dialect_ret), 0);
}

/*------------------------- Opening files and URLs -----------------------*/

// Puts a fake xdg-open first on PATH that records its arguments, one per
// line after their count, in a file of the test's folder.
class OpenTest : public testing::Test {
  protected:
    void SetUp() override
    {
        bin_dir_ = current_dir() + "/fakebin";
        record_ = current_dir() + "/xdg-open-args";
        // The folder may be left from an earlier test in the same working folder, so EEXIST is
        // accepted.
        ASSERT_TRUE(mkdir(bin_dir_.c_str(), 0755) == 0 || errno == EEXIST);
        // An old record would make was_run() true and let recorded_args() return the arguments of
        // another test.
        unlink(record_.c_str());
        const std::string script = bin_dir_ + "/xdg-open";
        {
            // The stream must be closed before the script is started: Linux refuses to execute a
            // file that is still open for writing.
            std::ofstream out(script);
            // The script writes to a temporary name and renames it at the end. The record
            // therefore appears complete or not at all, which lets recorded_args() take its
            // existence as the sign that it can be read.
            out << "#!/bin/sh\n"
                   "printf '%s\\n' \"$#\" \"$@\" > \"$XDG_OPEN_RECORD.tmp\"\n"
                   "mv \"$XDG_OPEN_RECORD.tmp\" \"$XDG_OPEN_RECORD\"\n";
        }
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        // The old search path stays behind the fake folder because the script itself needs to find
        // mv.
        const char *old_path = std::getenv("PATH");
        path_ = std::make_unique<ScopedEnv>(
            "PATH", (bin_dir_ + ":" + (old_path ? old_path : "/usr/bin:/bin")).c_str());
        // The script inherits this variable and takes from it where to write.
        record_env_ = std::make_unique<ScopedEnv>("XDG_OPEN_RECORD", record_.c_str());
    }

    // The recorded arguments, waiting for the child to write them.
    std::vector<std::string> recorded_args()
    {
        // The opened program runs on its own, so its record can appear after the call has
        // returned. If it never does, the wait ends after a minute with an empty list and the
        // comparison fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (access(record_.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record_);
        std::vector<std::string> lines;
        // An argument that contained a line feed would come back as two entries, so the tests use
        // none.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    bool was_run() { return access(record_.c_str(), F_OK) == 0; }

    std::string bin_dir_;
    std::string record_;
    std::unique_ptr<ScopedEnv> path_;
    std::unique_ptr<ScopedEnv> record_env_;
};

TEST_F(OpenTest, NullAnswersTheCanOpenQuery)
{
    // Null asks whether opening is possible at all. The answer is 1 and no program is started.
    EXPECT_EQ(sys_open_url(nullptr), 1);
    EXPECT_EQ(sys_open_file(nullptr), 1);
    EXPECT_FALSE(was_run());
}

TEST_F(OpenTest, UrlIsPassedAsOneArgument)
{
    // The blank, quotes, semicolon, $( ) and backquotes would all be changed or run if a shell saw
    // the address. The leading "1" in the record proves that it arrived as a single argument, and
    // the capitals that the scheme is matched without regard to case.
    const char *url = "HTTPS://example.com/a b?q='x';$(id)&r=`y`";
    ASSERT_EQ(sys_open_url(url), 1);
    EXPECT_EQ(recorded_args(), (std::vector<std::string>{"1", url}));
}

TEST_F(OpenTest, PlainHttpUrl)
{
    ASSERT_EQ(sys_open_url("http://example.com/"), 1);
    EXPECT_EQ(recorded_args(), (std::vector<std::string>{"1", "http://example.com/"}));
}

TEST_F(OpenTest, OnlyWebUrlsAreOpened)
{
    for (const char *url : {"", "file:///etc/passwd", "-https://example.com", "--help",
                            "javascript:alert(1)", "http:/example.com", "ftp://example.com",
                            " https://example.com"}) {
        // Stores a different code first, so that the one checked below must come from this call.
        posix_set_error(0, EIO);
        EXPECT_EQ(sys_open_url(url), 0) << url;
        EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER) << url;
    }
    EXPECT_FALSE(was_run());
}

TEST_F(OpenTest, ExistingFileIsPassedAsIs)
{
    const char *name = "a b;$(x)'.txt";
    // The temporary stream is destroyed at the end of the statement, so the file exists and is
    // closed before it is opened by name.
    std::ofstream(name) << "x";
    ASSERT_EQ(sys_open_file(name), 1);
    EXPECT_EQ(recorded_args(), (std::vector<std::string>{"1", name}));
}

TEST_F(OpenTest, FileNamedLikeAnOptionIsNotTakenForOne)
{
    std::ofstream("--help") << "x";
    ASSERT_EQ(sys_open_file("--help"), 1);
    // The "./" in front names the same file but keeps the program from reading the name as an
    // option. Names without a leading dash are passed unchanged, as the test before shows.
    EXPECT_EQ(recorded_args(), (std::vector<std::string>{"1", "./--help"}));
}

TEST_F(OpenTest, MissingFileIsRefused)
{
    // "-q" names no file here, so it is refused like the others before any program is started.
    for (const char *path : {"no-such-file.txt", "", "-q", "no-such-folder/file.txt"}) {
        posix_set_error(0, EIO);
        EXPECT_EQ(sys_open_file(path), 0) << path;
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND) << path;
    }
    EXPECT_FALSE(was_run());
}

TEST_F(OpenTest, MissingProgramFails)
{
    const std::string empty_dir = current_dir() + "/empty";
    ASSERT_TRUE(mkdir(empty_dir.c_str(), 0755) == 0 || errno == EEXIST);
    // Hides both the fake program and a real one. This object is local, so it ends before the
    // fixture's own PATH setting does.
    ScopedEnv path("PATH", empty_dir.c_str());
    std::ofstream("file.txt") << "x";
    EXPECT_EQ(sys_open_url("https://example.com/"), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND);
    // The call for the URL left the very code expected next, so it is overwritten first.
    posix_set_error(0, EIO);
    EXPECT_EQ(sys_open_file("file.txt"), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND);
}

/*--------------------------------- Other --------------------------------*/

TEST(RandomSeed, IsTheCurrentTimeIn100NsUnitsSince1601)
{
    const time_t before = time(nullptr);
    const uint64_t seed = sys_random_seed();
    const time_t after = time(nullptr);
    // There are 10000000 units of 100 ns in a second, and 11644473600 seconds lie between the
    // start of 1601 and that of 1970. What remains is Unix time, which must fall between the two
    // readings around the call.
    const uint64_t unix_seconds = seed / 10000000 - 11644473600ULL;
    EXPECT_GE(unix_seconds, static_cast<uint64_t>(before));
    EXPECT_LE(unix_seconds, static_cast<uint64_t>(after));
}

TEST(ResourcePathPrefix, IsTheExecutableFolderWithASlash)
{
    const std::string expected = std::string(posix_executable_dir()) + "/";
    char buf[4096];
    EXPECT_EQ(sys_get_resource_path_prefix(buf, sizeof(buf)), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(buf), expected);

    // Too small a buffer still answers the full length.
    char small[4];
    // The returned length lets a caller see that the text was cut and how much room it needs, not
    // counting the terminator. Four bytes receive three characters and the terminator.
    EXPECT_EQ(sys_get_resource_path_prefix(small, sizeof(small)), static_cast<int>(expected.size()));
    EXPECT_EQ(std::strlen(small), 3u);
}

// Turns a variable argument list into the va_list that sys_display_error() takes.
void display(const char *message, ...)
{
    va_list args;
    va_start(args, message);
    sys_display_error(message, args);
    va_end(args);
}

TEST(ConsoleAndErrors, DisplayErrorFallsBackToStandardErrorOutsideAnInteractiveSession)
{
    // DISPLAY is set on purpose: with CI set as well, the message must still go to standard error.
    ScopedEnv display_env("DISPLAY", ":0");
    ScopedEnv ci("CI", "1");
    testing::internal::CaptureStderr();
    display("plain %s\n", "text");
    display("no line feed");
    // A line feed is added only where the message has none, so the first text does not gain an
    // empty line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain text\nno line feed\n");
}

TEST(IdleAndPerformance, Basics)
{
    // This call has no result to compare; it only has to return.
    sys_reset_idle_timer();
    EXPECT_EQ(sys_set_performance_level(0), 1);
    EXPECT_EQ(sys_set_performance_level(2), 0);
    EXPECT_EQ(sys_set_performance_level(-3), 0);
}

}  // namespace

}  // namespace misc_test
