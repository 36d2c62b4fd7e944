// labels: unit posix

#include "sysdep/sys-misc.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace log_test {

namespace {

// Binary mode leaves the carriage returns as they are in the file. A missing file reads as an
// empty string.
std::string read_file(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_message(void *handle, const std::string &message)
{
    sys_log_write(handle, message.data(), static_cast<int>(message.size()));
}

TEST(Log, LineFeedsBecomeCrLf)
{
    void *log = sys_log_open("engine.log");
    ASSERT_NE(log, nullptr);
    write_message(log, "first\n");
    write_message(log, "two\nlines\n");
    write_message(log, "\n");
    sys_log_close(log);
    EXPECT_EQ(read_file("engine.log"), "first\r\ntwo\r\nlines\r\n\r\n");
}

TEST(Log, OnlyLenBytesAreWritten)
{
    void *log = sys_log_open("engine.log");
    ASSERT_NE(log, nullptr);
    // The length counts bytes before conversion: 4 covers "abc\n", which becomes the 5 bytes
    // "abc\r\n". The three calls after it must add nothing.
    sys_log_write(log, "abc\ndef\n", 4);
    sys_log_write(log, "ignored\n", 0);
    sys_log_write(log, "ignored\n", -1);
    sys_log_write(log, nullptr, 5);
    sys_log_close(log);
    EXPECT_EQ(read_file("engine.log"), "abc\r\n");
}

TEST(Log, LongMessagesWithManyLineFeeds)
{
    // Line feeds placed so that CR LF pairs straddle any internal chunking.
    std::string message;
    std::string expected;
    for (int i = 0; i < 3000; i++) {
        // Puts a line feed at every seventh character and also at 0, 1023 and 2046, so the
        // distance between input and output offsets keeps growing.
        const char c = (i % 7 == 3 || i % 1023 == 0) ? '\n' : static_cast<char>('a' + i % 26);
        message += c;
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    message += '\n';
    expected += "\r\n";
    void *log = sys_log_open("long.log");
    ASSERT_NE(log, nullptr);
    write_message(log, message);
    sys_log_close(log);
    EXPECT_EQ(read_file("long.log"), expected);
}

TEST(Log, OpenTruncatesAnExistingFile)
{
    // The old text is longer than the new, so without truncation its tail would remain.
    std::ofstream("engine.log") << "old contents that must go\n";
    void *log = sys_log_open("engine.log");
    ASSERT_NE(log, nullptr);
    write_message(log, "new\n");
    sys_log_close(log);
    EXPECT_EQ(read_file("engine.log"), "new\r\n");
}

TEST(Log, CreatedReadableByAll)
{
    // The mask takes bits off the mode of a created file, so it is fixed for a known result. It
    // belongs to the whole process and is put back before an assertion can leave the test.
    const mode_t old_mask = umask(022);
    void *log = sys_log_open("engine.log");
    umask(old_mask);
    ASSERT_NE(log, nullptr);
    sys_log_close(log);
    struct stat st;
    ASSERT_EQ(stat("engine.log", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Log, NamesMustFitIn1000Bytes)
{
    // Nested folders make names the system itself accepts at both lengths.
    std::string dir;
    for (int i = 0; i < 4; i++) {
        dir += std::string(200, 'd' + i) + "/";
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    }
    // The four folders take 4 * 201 = 804 bytes, so the last names have 195 and 196 bytes, within
    // the usual 255-byte limit for one name. 999 bytes plus the terminating null make 1000.
    const std::string fits = dir + std::string(999 - dir.size(), 'f');
    const std::string too_long = dir + std::string(1000 - dir.size(), 'g');

    void *log = sys_log_open(fits.c_str());
    ASSERT_NE(log, nullptr);
    sys_log_close(log);
    EXPECT_EQ(sys_log_open(too_long.c_str()), nullptr);
    EXPECT_NE(access(too_long.c_str(), F_OK), 0);
}

TEST(Log, OpenFailures)
{
    EXPECT_EQ(sys_log_open(nullptr), nullptr);
    EXPECT_EQ(sys_log_open(""), nullptr);
    EXPECT_EQ(sys_log_open("no-such-folder/engine.log"), nullptr);
}

TEST(Log, NullHandleWritesToStandardError)
{
    // Line feeds are converted on this path too, and closing null must be harmless.
    testing::internal::CaptureStderr();
    write_message(nullptr, "to\nstderr\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to\r\nstderr\r\n");
    sys_log_close(nullptr);
}

}  // namespace

}  // namespace log_test
