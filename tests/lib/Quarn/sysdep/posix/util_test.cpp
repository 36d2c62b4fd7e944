// labels: unit threads posix

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <quarn/memory.h>

#include "sysdep/posix/write-all.h"
#include "sysdep/sys-misc.h"

namespace util_test {

namespace {

// Checks the POSIX helpers for error text, environment values, the program's own folder and
// complete writes against the real system. The tests share process-wide state, errno and the
// environment, so they set what they rely on first. A string from posix_getenv belongs to the
// caller and goes back through mem_free, while the folder and error texts are used without being
// freed.
TEST(PosixStrerror, CodeInHexFollowedByTheSystemText)
{
    EXPECT_STREQ(posix_strerror(ENOENT), "00000002: No such file or directory");
    // EACCES is 13, so the hex part is D padded to eight digits.
    EXPECT_STREQ(posix_strerror(EACCES), "0000000D: Permission denied");
    // Values the system has no text for answer the code alone.
    EXPECT_STREQ(posix_strerror(4660), "00001234");
    // Seen as an unsigned 32-bit number, -1 is eight hex Fs, with no minus sign.
    EXPECT_STREQ(posix_strerror(-1), "FFFFFFFF");
}

TEST(PosixStrerror, PreservesErrno)
{
    // EINTR differs from the codes looked up below, so an overwritten errno would show.
    errno = EINTR;
    posix_strerror(ENOENT);
    EXPECT_EQ(errno, EINTR);
    posix_strerror(99999);
    EXPECT_EQ(errno, EINTR);
}

TEST(PosixGetenv, CopiesSetValues)
{
    setenv("QUARN_TEST_VALUE", "caf\xC3\xA9 au lait", 1);
    setenv("QUARN_TEST_EMPTY", "", 1);
    unsetenv("QUARN_TEST_UNSET");

    char *value = posix_getenv("QUARN_TEST_VALUE");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "caf\xC3\xA9 au lait");
    mem_free(value);

    // A variable set to nothing gives an allocated empty string, which keeps it distinct from an
    // unset one, answered with null.
    char *empty = posix_getenv("QUARN_TEST_EMPTY");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    mem_free(empty);

    EXPECT_EQ(posix_getenv("QUARN_TEST_UNSET"), nullptr);
    EXPECT_EQ(posix_getenv(nullptr), nullptr);
}

TEST(PosixExecutableDir, NamesTheFolderHoldingThisProgram)
{
    const std::string dir = posix_executable_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir[0], '/');
    EXPECT_NE(dir.back(), '/');

    struct stat self, in_dir;
    ASSERT_EQ(stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(stat((dir + "/quarn_sysdep_posix_util_test").c_str(), &in_dir), 0);
    // Equal inode and device numbers prove both paths reach one file, however the paths are
    // spelled.
    EXPECT_EQ(self.st_ino, in_dir.st_ino);
    EXPECT_EQ(self.st_dev, in_dir.st_dev);
}

TEST(PosixExecutableDir, FirstReadFromManyThreadsAgrees)
{
    std::vector<const char *> answers(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); i++) {
        // The vector already has its full size and each thread writes its own slot, so no lock is
        // needed.
        threads.emplace_back([&answers, i] { answers[i] = posix_executable_dir(); });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (const char *answer : answers) {
        // Compares pointers, not text: all threads must get the same string object.
        EXPECT_EQ(answer, answers[0]);
    }
    EXPECT_STRNE(answers[0], ".");
}

TEST(PosixWriteAll, WritesEverythingOrReportsFailure)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_TRUE(posix_write_all(fds[1], "abc", 3));
    char buf[4] = {};
    ASSERT_EQ(read(fds[0], buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    close(fds[0]);
    close(fds[1]);
    // The descriptor is closed by now, so the write fails and the helper must answer false.
    EXPECT_FALSE(posix_write_all(fds[1], "abc", 3));
}

}  // namespace

}  // namespace util_test
