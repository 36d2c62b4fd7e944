// labels: unit threads posix
#include "sysdep/sys-files.h"

#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <quarn/syserr.h>

#include "sysdep/misc/ioqueue.h"
#include "sysdep/sys-misc.h"
#include "queue_hold.h"
#include "unreadable_file.h"

namespace files_test {

namespace fs = std::filesystem;

namespace {

// Recorded before each call under test so that a call which fails without
// recording its own code is caught.
constexpr int SENTINEL_ERROR = 999;

// Call it directly before the call under test; a code left by an earlier refusal could otherwise
// satisfy the next sys_last_error check.
void arm_error()
{
    posix_set_error(SENTINEL_ERROR, 0);
}

// Gives the byte expected at a file offset, so data read from the wrong place shows up. As 251 is
// prime, two offsets share a byte only when they differ by a multiple of 251: offset 0 gives 5,
// offset 1 gives 18, offset 19 gives 252 % 251 = 1.
uint8_t pattern_byte(int64_t offset)
{
    return uint8_t((offset * 13 + 5) % 251);
}

std::string write_pattern_file(const fs::path &path, int64_t size)
{
    fs::create_directories(path.parent_path());
    std::vector<char> data(static_cast<size_t>(size));
    for (int64_t i = 0; i < size; i++) {
        data[size_t(i)] = char(pattern_byte(i));
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone opens it.
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(size));
    return path.string();
}

// A length of zero matches trivially, so callers check the returned byte count separately.
bool matches_pattern(const uint8_t *buf, int64_t len, int64_t pos)
{
    for (int64_t i = 0; i < len; i++) {
        if (buf[i] != pattern_byte(pos + i)) {
            return false;
        }
    }
    return true;
}

bool all_bytes_are(const uint8_t *buf, size_t len, uint8_t value)
{
    for (size_t i = 0; i < len; i++) {
        if (buf[i] != value) {
            return false;
        }
    }
    return true;
}

// Every test runs between its own sys_file_init and sys_file_cleanup and so begins with an empty
// table of background reads; tests that expect the first identifier to be 1 rely on this. Files
// are made in the current directory, which lets tests use relative names too.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sys_file_init());
        cwd_ = fs::current_path();
        data_path_ = write_pattern_file(cwd_ / "data.bin", DATA_SIZE);
    }

    void TearDown() override { sys_file_cleanup(); }

    // ASSERT macros return without a value, so they cannot be used in a function that returns a
    // handle. The failure is only noted here; callers must test for null themselves and close what
    // they get.
    SysFile *open_data()
    {
        SysFile *fh = sys_file_open(data_path_.c_str());
        EXPECT_NE(fh, nullptr);
        return fh;
    }

    static constexpr int64_t DATA_SIZE = 1000;
    fs::path cwd_;
    std::string data_path_;
};

/*-------------------------------- Files --------------------------------*/

TEST_F(FilesTest, ReadAdvancesPositionAndReadAtDoesNot)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(sys_file_size(fh), DATA_SIZE);
    EXPECT_EQ(sys_file_tell(fh), 0);

    uint8_t buf[300];
    EXPECT_EQ(sys_file_read(fh, buf, 100), 100);
    EXPECT_TRUE(matches_pattern(buf, 100, 0));
    EXPECT_EQ(sys_file_read(fh, buf, 100), 100);
    EXPECT_TRUE(matches_pattern(buf, 100, 100));
    EXPECT_EQ(sys_file_tell(fh), 200);

    EXPECT_EQ(sys_file_read_at(fh, buf, 300, 650), 300);
    EXPECT_TRUE(matches_pattern(buf, 300, 650));
    EXPECT_EQ(sys_file_tell(fh), 200);
    sys_file_close(fh);
}

TEST_F(FilesTest, ReadsAtTheEndAreShortThenEmpty)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[64];
    // The marker bytes show whether a short read touches more than it reports: from 990 only 1000
    // - 990 = 10 bytes remain, so buf[10] must keep 0xEE.
    std::memset(buf, 0xEE, sizeof(buf));
    ASSERT_TRUE(sys_file_seek(fh, 990, FILE_SEEK_SET));
    EXPECT_EQ(sys_file_read(fh, buf, 64), 10);
    EXPECT_TRUE(matches_pattern(buf, 10, 990));
    EXPECT_EQ(buf[10], 0xEE);
    EXPECT_EQ(sys_file_tell(fh), DATA_SIZE);
    EXPECT_EQ(sys_file_read(fh, buf, 64), 0);
    EXPECT_EQ(sys_file_tell(fh), DATA_SIZE);
    EXPECT_EQ(sys_file_read_at(fh, buf, 64, DATA_SIZE), 0);
    EXPECT_EQ(sys_file_read_at(fh, buf, 64, 5000), 0);
    EXPECT_EQ(sys_file_read(fh, buf, 0), 0);
    EXPECT_EQ(sys_file_read_at(fh, buf, 0, 10), 0);
    sys_file_close(fh);
}

TEST_F(FilesTest, SeekClampsIntoTheFile)
{
    struct Case {
        int64_t start, pos;
        int how;
        int64_t expected;
    };
    // Targets outside 0 to 1000 are pulled to the nearest end: 300 - 400 gives 0 and 300 + 800
    // gives 1000. In the INT64_MAX rows origin plus offset does not fit in 64 bits, so a plain
    // addition would overflow before it could be clamped.
    const Case cases[] = {
        {500, 300, FILE_SEEK_SET, 300},
        {500, -5, FILE_SEEK_SET, 0},
        {500, 2000, FILE_SEEK_SET, DATA_SIZE},
        {300, 50, FILE_SEEK_CUR, 350},
        {300, -400, FILE_SEEK_CUR, 0},
        {300, 800, FILE_SEEK_CUR, DATA_SIZE},
        {0, -10, FILE_SEEK_END, 990},
        {0, 5, FILE_SEEK_END, DATA_SIZE},
        {0, -5000, FILE_SEEK_END, 0},
        {500, INT64_MIN, FILE_SEEK_CUR, 0},
        {500, INT64_MAX, FILE_SEEK_CUR, DATA_SIZE},
        {0, INT64_MAX, FILE_SEEK_END, DATA_SIZE},
    };
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " by " << c.pos << " origin " << c.how);
        ASSERT_TRUE(sys_file_seek(fh, c.start, FILE_SEEK_SET));
        EXPECT_EQ(sys_file_seek(fh, c.pos, c.how), 1);
        EXPECT_EQ(sys_file_tell(fh), c.expected);
    }

    // Unlike an out-of-range target, an unknown origin is an error, and it must leave the position
    // at 123.
    ASSERT_TRUE(sys_file_seek(fh, 123, FILE_SEEK_SET));
    arm_error();
    EXPECT_EQ(sys_file_seek(fh, 0, 3), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    EXPECT_EQ(sys_file_tell(fh), 123);
    sys_file_close(fh);
}

TEST_F(FilesTest, RefusesMissingArguments)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[8];

    struct Case {
        const char *name;
        SysFile *fh;
        void *buf;
        int len;
        int64_t pos;
    };
    const Case cases[] = {
        {"no file", nullptr, buf, 8, 0},
        {"no buffer", fh, nullptr, 8, 0},
        {"negative length", fh, buf, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arm_error();
        EXPECT_EQ(sys_file_read(c.fh, c.buf, c.len), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
        arm_error();
        EXPECT_EQ(sys_file_read_at(c.fh, c.buf, c.len, c.pos), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    }
    arm_error();
    EXPECT_EQ(sys_file_read_at(fh, buf, 8, -1), -1);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    EXPECT_EQ(sys_file_tell(fh), 0);

    // Size, tell and seek answer null with 0. For size and tell that is also a legal result (empty
    // file, start of file), so only the recorded code tells the two apart.
    arm_error();
    EXPECT_EQ(sys_file_size(nullptr), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    arm_error();
    EXPECT_EQ(sys_file_tell(nullptr), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    arm_error();
    EXPECT_EQ(sys_file_seek(nullptr, 0, FILE_SEEK_SET), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    arm_error();
    EXPECT_EQ(sys_file_dup(nullptr), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    sys_file_close(nullptr);
    sys_file_close(fh);
}

TEST_F(FilesTest, OpenFailuresRecordTheirCause)
{
    fs::create_directories(cwd_ / "dir");
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so an open
    // that waits would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((cwd_ / "fifo").c_str(), 0600), 0);
    const std::string dir = (cwd_ / "dir").string();

    struct Case {
        const char *name;
        std::string path;
        int expected;
    };
    // POSIX reports a path below a regular file as ENOTDIR, yet callers are to see it as not
    // found, like a missing folder. Wrong type is kept for names that exist but are a directory or
    // a FIFO.
    const Case cases[] = {
        {"empty", "", SYSERR_FILE_NOT_FOUND},
        {"missing", (cwd_ / "missing.bin").string(), SYSERR_FILE_NOT_FOUND},
        {"missing folder", (cwd_ / "nowhere/data.bin").string(), SYSERR_FILE_NOT_FOUND},
        {"below a file", data_path_ + "/x", SYSERR_FILE_NOT_FOUND},
        {"directory", dir, SYSERR_FILE_WRONG_TYPE},
        {"directory with slashes", dir + "//", SYSERR_FILE_WRONG_TYPE},
        {"relative directory", "dir", SYSERR_FILE_WRONG_TYPE},
        {"fifo (must not block)", (cwd_ / "fifo").string(), SYSERR_FILE_WRONG_TYPE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arm_error();
        EXPECT_EQ(sys_file_open(c.path.c_str()), nullptr);
        EXPECT_EQ(sys_last_error(), c.expected);
    }
    arm_error();
    EXPECT_EQ(sys_file_open(nullptr), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
}

TEST_F(FilesTest, UnreadableFileIsAccessDenied)
{
    const std::string path = write_pattern_file(cwd_ / "locked.bin", 10);
    UnreadableFile locked(path);
    arm_error();
    EXPECT_EQ(sys_file_open(path.c_str()), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ACCESS_DENIED);
}

TEST_F(FilesTest, RunsOfSlashesCountAsOne)
{
    write_pattern_file(cwd_ / "d/sub/file.bin", 50);
    const std::string absolute = cwd_.string();
    // With this run the raw path is 6013 bytes, more than the 4096-byte limit tested below;
    // collapsed it is the 14 bytes of "d/sub/file.bin". The limit therefore has to apply after the
    // slashes are merged.
    const std::string long_run(6000, '/');
    const std::string paths[] = {
        "d/sub/file.bin",
        "d//sub///file.bin",
        "d" + long_run + "sub/file.bin",  // long before, short once collapsed
        "/" + absolute + "//d/sub//file.bin",
        absolute + "/./d/../d/sub/file.bin",
    };
    for (const std::string &path : paths) {
        SCOPED_TRACE(path.substr(0, 100));
        SysFile *fh = sys_file_open(path.c_str());
        ASSERT_NE(fh, nullptr);
        EXPECT_EQ(sys_file_size(fh), 50);
        sys_file_close(fh);
    }
}

TEST_F(FilesTest, PathOf4096BytesOverflows)
{
    // "x/x/.../x": 2047 times "x/" and a last "x" is 4095 bytes and fits.
    std::string fits;
    for (int i = 0; i < 2047; i++) {
        fits += "x/";
    }
    fits += "x";
    ASSERT_EQ(fits.size(), 4095u);
    // Not found, rather than overflow, shows that the path passed the length check.
    arm_error();
    EXPECT_EQ(sys_file_open(fits.c_str()), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND);

    // The single trailing slash counts towards the length and brings it to 4096, which leaves no
    // room for the terminating null in 4096 bytes.
    const std::string too_long = fits + "/";
    arm_error();
    EXPECT_EQ(sys_file_open(too_long.c_str()), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_BUFFER_OVERFLOW);

    arm_error();
    EXPECT_EQ(sys_file_open((too_long + "yyyy").c_str()), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_BUFFER_OVERFLOW);
}

// POSIX dup alone would give a copy that shares one file offset with its source. Here the copy
// takes over the position at the time of copying, 40, and from then on each handle moves alone.
TEST_F(FilesTest, DupHasItsOwnPosition)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[50];
    ASSERT_EQ(sys_file_read(fh, buf, 40), 40);

    SysFile *copy = sys_file_dup(fh);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sys_file_size(copy), DATA_SIZE);
    EXPECT_EQ(sys_file_tell(copy), 40);

    ASSERT_EQ(sys_file_read(copy, buf, 50), 50);
    EXPECT_TRUE(matches_pattern(buf, 50, 40));
    EXPECT_EQ(sys_file_tell(copy), 90);
    EXPECT_EQ(sys_file_tell(fh), 40);

    ASSERT_TRUE(sys_file_seek(fh, 0, FILE_SEEK_SET));
    ASSERT_EQ(sys_file_read(copy, buf, 10), 10);
    EXPECT_TRUE(matches_pattern(buf, 10, 90));

    // The copy outlives the original.
    sys_file_close(fh);
    ASSERT_EQ(sys_file_read(copy, buf, 10), 10);
    EXPECT_TRUE(matches_pattern(buf, 10, 100));
    sys_file_close(copy);
}

/*--------------------------- Background reads ---------------------------*/

TEST_F(FilesTest, AsyncReadDeliversTheBytes)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    struct Case {
        int len;
        int64_t pos;
        float deadline;
        int expected;
    };
    const Case cases[] = {
        {500, 100, -1, 500},
        {200, 900, -1, 100},   // meets the end
        {10, 5000, -1, 0},     // beyond the end
        {300, 0, 0.25f, 300},  // with a deadline
        {0, 0, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "len " << c.len << " at " << c.pos);
        // The extra byte gives even a full read a marker behind its last byte, and keeps data()
        // pointing at real storage when the length is 0.
        std::vector<uint8_t> buf(size_t(c.len) + 1, 0xEE);
        const int id = sys_file_read_async(fh, buf.data(), c.len, c.pos, c.deadline);
        // Identifiers run from 1 to 100, one per table slot; 0 is left to mean refusal.
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 100);
        EXPECT_EQ(sys_file_wait_async(id), c.expected);
        EXPECT_TRUE(matches_pattern(buf.data(), c.expected, c.pos));
        EXPECT_EQ(buf[size_t(c.expected)], 0xEE);
    }
    EXPECT_EQ(sys_file_tell(fh), 0);
    sys_file_close(fh);
}

// The order matters: while the first read is held the second cannot finish, so poll must answer 0,
// and only after the release may it turn nonzero. Without the hold the read could be done before
// the first poll.
TEST_F(FilesTest, AsyncPollFollowsTheRead)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    QueueHold hold;
    uint8_t blocker_buf[4], buf[16];
    const int blocker = sys_file_read_async(fh, blocker_buf, 4, 0, -1);
    ASSERT_NE(blocker, 0);
    hold.wait_until_held();
    const int id = sys_file_read_async(fh, buf, 16, 30, -1);
    ASSERT_NE(id, 0);
    EXPECT_EQ(sys_file_poll_async(id), 0);
    hold.release();
    while (!sys_file_poll_async(id)) {
        std::this_thread::yield();
    }
    // A poll that reports completion does not free the slot: the wait still has to collect the
    // byte count.
    EXPECT_EQ(sys_file_wait_async(id), 16);
    EXPECT_TRUE(matches_pattern(buf, 16, 30));
    EXPECT_EQ(sys_file_wait_async(blocker), 4);
    sys_file_close(fh);
}

TEST_F(FilesTest, AsyncRefusesBadArguments)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[8];
    struct Case {
        const char *name;
        SysFile *fh;
        void *buf;
        int len;
        int64_t pos;
    };
    const Case cases[] = {
        {"no file", nullptr, buf, 8, 0},
        {"no buffer", fh, nullptr, 8, 0},
        {"negative length", fh, buf, -8, 0},
        {"negative position", fh, buf, 8, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arm_error();
        EXPECT_EQ(sys_file_read_async(c.fh, c.buf, c.len, c.pos, -1), 0);
        EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    }
    // None of the refusals kept a slot.
    const int id = sys_file_read_async(fh, buf, 8, 0, -1);
    // The lowest free slot is given out first, so a leaked one would push this number above 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(sys_file_wait_async(id), 8);
    sys_file_close(fh);
}

TEST_F(FilesTest, InvalidRequestIdentifiers)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[8];
    const int used = sys_file_read_async(fh, buf, 8, 0, -1);
    ASSERT_NE(used, 0);
    ASSERT_EQ(sys_file_wait_async(used), 8);

    // 0 and -1 lie below the range, 101 and 100000 above it; 5 is in range but was never issued,
    // and the used one has already been collected by its wait.
    for (int id : {0, -1, 5, used, 101, 100000}) {
        SCOPED_TRACE(id);
        arm_error();
        // An invalid request counts as finished, so a loop that polls until nonzero ends and the
        // wait can then report the error.
        EXPECT_EQ(sys_file_poll_async(id), 1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
        arm_error();
        EXPECT_EQ(sys_file_wait_async(id), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
        arm_error();
        EXPECT_EQ(sys_file_abort_async(id), 0);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
    }
    sys_file_close(fh);
}

TEST_F(FilesTest, TableOf100OutstandingReads)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    static uint8_t bufs[101][10];
    std::vector<int> ids;
    for (int i = 0; i < 100; i++) {
        ids.push_back(sys_file_read_async(fh, bufs[i], 10, i, -1));
        // Reads may finish while the loop runs, but a slot stays taken until its wait, so all 100
        // identifiers come out in order and the next request is refused.
        ASSERT_EQ(ids.back(), i + 1);
    }
    arm_error();
    EXPECT_EQ(sys_file_read_async(fh, bufs[100], 10, 0, -1), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_FULL);

    // Waiting for index 36 frees identifier 37, now the only free slot, so the next request must
    // get that number. It then replaces the old entry, which keeps the final loop at one wait per
    // outstanding read.
    ASSERT_EQ(sys_file_wait_async(ids[36]), 10);
    EXPECT_TRUE(matches_pattern(bufs[36], 10, 36));
    const int again = sys_file_read_async(fh, bufs[100], 10, 500, -1);
    EXPECT_EQ(again, 37);
    ids[36] = again;

    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(sys_file_wait_async(ids[size_t(i)]), 10);
    }
    EXPECT_TRUE(matches_pattern(bufs[100], 10, 500));
    EXPECT_TRUE(matches_pattern(bufs[99], 10, 99));
    sys_file_close(fh);
}

TEST_F(FilesTest, ClosingAbortsOutstandingReads)
{
    SysFile *fh = open_data();
    SysFile *other = open_data();
    ASSERT_NE(fh, nullptr);
    ASSERT_NE(other, nullptr);

    // One read finished before the close, others still queued behind a held
    // read of the other file.
    uint8_t done_buf[8];
    const int done = sys_file_read_async(fh, done_buf, 8, 0, -1);
    ASSERT_NE(done, 0);
    // Polling lets the read finish without collecting it, so it still owns its slot when the file
    // is closed. This has to come before the hold, which keeps later reads from finishing.
    while (!sys_file_poll_async(done)) {
        std::this_thread::yield();
    }
    QueueHold hold;
    uint8_t other_buf[8];
    const int other_id = sys_file_read_async(other, other_buf, 8, 16, -1);
    ASSERT_NE(other_id, 0);
    hold.wait_until_held();

    uint8_t queued_buf[2][32];
    std::memset(queued_buf, 0xAA, sizeof(queued_buf));
    const int queued[2] = {
        sys_file_read_async(fh, queued_buf[0], 32, 0, -1),
        sys_file_read_async(fh, queued_buf[1], 32, 100, 0.5f),
    };
    ASSERT_NE(queued[0], 0);
    ASSERT_NE(queued[1], 0);
    // The queue is still held here and only this thread releases it, so the close has to return
    // without waiting for the queue to move.
    sys_file_close(fh);
    hold.release();

    // The close also discards the result of the read that had already finished. Each aborted
    // request is reported once, then its identifier is invalid.
    for (int id : {done, queued[0], queued[1]}) {
        SCOPED_TRACE(id);
        arm_error();
        EXPECT_EQ(sys_file_wait_async(id), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_ABORTED);
        // The wait freed the slot.
        arm_error();
        EXPECT_EQ(sys_file_wait_async(id), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
    }
    EXPECT_TRUE(all_bytes_are(&queued_buf[0][0], sizeof(queued_buf), 0xAA));
    EXPECT_EQ(sys_file_wait_async(other_id), 8);
    EXPECT_TRUE(matches_pattern(other_buf, 8, 16));
    sys_file_close(other);
}

TEST_F(FilesTest, AbortedReadMustStillBeWaitedFor)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    QueueHold hold;
    uint8_t blocker_buf[4];
    const int blocker = sys_file_read_async(fh, blocker_buf, 4, 0, -1);
    ASSERT_NE(blocker, 0);
    hold.wait_until_held();

    uint8_t buf[16];
    std::memset(buf, 0xAA, sizeof(buf));
    const int id = sys_file_read_async(fh, buf, 16, 0, -1);
    ASSERT_NE(id, 0);
    // An abort does not give the slot back: the loop below still has to wait for both requests,
    // and gets -1 with the aborted code.
    EXPECT_EQ(sys_file_abort_async(id), 1);
    // Aborting the read being served right now also counts.
    EXPECT_EQ(sys_file_abort_async(blocker), 1);
    hold.release();

    for (int request : {id, blocker}) {
        arm_error();
        EXPECT_EQ(sys_file_wait_async(request), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_ABORTED);
    }
    EXPECT_TRUE(all_bytes_are(buf, sizeof(buf), 0xAA));
    sys_file_close(fh);
}

TEST_F(FilesTest, CleanupDropsOutstandingReads)
{
    SysFile *fh = open_data();
    ASSERT_NE(fh, nullptr);
    uint8_t buf[8];
    const int id = sys_file_read_async(fh, buf, 8, 0, -1);
    ASSERT_NE(id, 0);
    // Cleanup forgets the request without a wait, so after the new init its identifier is invalid
    // and number 1 is given out again. The file handle survives and can still be read.
    sys_file_cleanup();
    ASSERT_TRUE(sys_file_init());
    arm_error();
    EXPECT_EQ(sys_file_wait_async(id), -1);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
    EXPECT_EQ(sys_file_read_async(fh, buf, 8, 8, -1), 1);
    EXPECT_EQ(sys_file_wait_async(1), 8);
    EXPECT_TRUE(matches_pattern(buf, 8, 8));
    sys_file_close(fh);
}

TEST_F(FilesTest, ThreadsShareTheReadTable)
{
    // Positions stay below 196000 and each read takes 4000 bytes, so every read fits in 200000
    // bytes and must come back complete.
    const std::string path = write_pattern_file(cwd_ / "shared.bin", 200000);
    SysFile *fh = sys_file_open(path.c_str());
    ASSERT_NE(fh, nullptr);
    // Each thread counts in its own element, so no lock is needed; the main thread looks only
    // after joining them.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            SysFile *own = sys_file_dup(fh);
            std::vector<uint8_t> buf(4000);
            for (int i = 0; i < 50; i++) {
                // t * 50 + i is different for each read, 0 to 199, so no two start at the same
                // place; thread 2 at i = 10 reads from 110 * 911 = 100210.
                const int64_t pos = (t * 50 + i) * 911 % 196000;
                int id;
                while ((id = sys_file_read_async(i % 2 ? own : fh, buf.data(), 4000, pos, -1)) == 0) {
                    std::this_thread::yield();  // table full for a moment
                }
                if (sys_file_wait_async(id) != 4000 || !matches_pattern(buf.data(), 4000, pos)) {
                    failures[size_t(t)]++;
                }
            }
            sys_file_close(own);
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    sys_file_close(fh);
}

/*----------------------------- Directories -----------------------------*/

std::map<std::string, int> list_directory(const char *path)
{
    // The map sorts the names, so comparisons do not depend on the order in which the system lists
    // them.
    std::map<std::string, int> entries;
    SysDir *dir = sys_dir_open(path);
    EXPECT_NE(dir, nullptr);
    if (!dir) {
        return entries;
    }
    // Set back to -1 before each read, so an entry whose flag was never written differs from both
    // 0 and 1.
    int is_subdir = -1;
    while (const char *name = sys_dir_read(dir, &is_subdir)) {
        entries[name] = is_subdir;
        is_subdir = -1;
    }
    sys_dir_close(dir);
    return entries;
}

TEST_F(FilesTest, ListsFilesAndSubdirectories)
{
    const fs::path top = cwd_ / "top";
    write_pattern_file(top / "a.txt", 3);
    write_pattern_file(top / "B.bin", 3);
    write_pattern_file(top / "sub/inner.txt", 3);
    fs::create_directories(top / "empty");
    // Links take the kind of their target: link-to-sub is listed as a folder, link-to-a as a file.
    fs::create_directory_symlink(top / "sub", top / "link-to-sub");
    fs::create_symlink(top / "a.txt", top / "link-to-a");

    const std::map<std::string, int> expected = {
        {"a.txt", 0}, {"B.bin", 0}, {"sub", 1}, {"empty", 1}, {"link-to-sub", 1}, {"link-to-a", 0},
    };
    const std::string spellings[] = {top.string(), top.string() + "/", "/" + top.string() + "//",
                                     "top", "top//"};
    for (const std::string &path : spellings) {
        SCOPED_TRACE(path);
        EXPECT_EQ(list_directory(path.c_str()), expected);
    }
}

// The "." and ".." entries that POSIX lists must be left out. A failed open would also give an
// empty map, but list_directory notes that as a failure.
TEST_F(FilesTest, EmptyDirectoryHasNoEntries)
{
    fs::create_directories(cwd_ / "empty");
    EXPECT_TRUE(list_directory((cwd_ / "empty").c_str()).empty());
}

TEST_F(FilesTest, RootDirectoryStaysRoot)
{
    // Dropping trailing slashes must stop at the last one here, or "/" would become the empty
    // path, which is refused as not found.
    const std::map<std::string, int> root = list_directory("/");
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(list_directory("//"), root);
}

TEST_F(FilesTest, EndOfListingLeavesTheErrorAlone)
{
    fs::create_directories(cwd_ / "one");
    write_pattern_file(cwd_ / "one/file", 1);
    SysDir *dir = sys_dir_open((cwd_ / "one").c_str());
    ASSERT_NE(dir, nullptr);
    int is_subdir;
    EXPECT_STREQ(sys_dir_read(dir, &is_subdir), "file");
    // A null result has two meanings: end of listing when the sentinel is still recorded, failure
    // when a code has replaced it. Reading past the end again must stay at the end.
    arm_error();
    EXPECT_EQ(sys_dir_read(dir, &is_subdir), nullptr);
    EXPECT_EQ(sys_dir_read(dir, &is_subdir), nullptr);
    EXPECT_EQ(sys_last_error(), SENTINEL_ERROR);

    arm_error();
    EXPECT_EQ(sys_dir_read(dir, nullptr), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    arm_error();
    EXPECT_EQ(sys_dir_read(nullptr, &is_subdir), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    sys_dir_close(dir);
    sys_dir_close(nullptr);
}

TEST_F(FilesTest, DirectoryOpenFailures)
{
    struct Case {
        const char *name;
        std::string path;
        int expected;
    };
    // POSIX opendir gives ENOTDIR both for a regular file and for a path below one, but the codes
    // expected here differ. A trailing slash must not turn the first case into the second.
    const Case cases[] = {
        {"empty", "", SYSERR_FILE_NOT_FOUND},
        {"missing", (cwd_ / "missing").string(), SYSERR_FILE_NOT_FOUND},
        {"below a file", data_path_ + "/sub", SYSERR_FILE_NOT_FOUND},
        {"a file", data_path_, SYSERR_FILE_WRONG_TYPE},
        {"a file with a slash", data_path_ + "/", SYSERR_FILE_WRONG_TYPE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arm_error();
        EXPECT_EQ(sys_dir_open(c.path.c_str()), nullptr);
        EXPECT_EQ(sys_last_error(), c.expected);
    }
    arm_error();
    EXPECT_EQ(sys_dir_open(nullptr), nullptr);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
}

}  // namespace

}  // namespace files_test
