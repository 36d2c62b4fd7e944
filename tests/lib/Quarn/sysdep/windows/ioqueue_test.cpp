// labels: unit threads
#include "sysdep/misc/ioqueue.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysdep/windows/utf8-wrappers.h"
#include "queue_hold.h"

namespace fs = std::filesystem;

namespace {

// Runs the asynchronous read queue on a real file: a request made with ioq_read or ioq_open
// returns a nonzero id, and ioq_wait on that id gives the byte count or handle, or -1 with an
// error code. The fixture writes 10000 bytes of repeating letters, so the byte at offset p is 'a'
// + p % 26 and a read can be checked from its offset. Where order matters, QueueHold stops the
// queue until the requests are in place.
class WindowsIOQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ioq_init());
        path_ = fs::current_path() / "queue.bin";
        std::string data;
        for (int i = 0; i < 10000; i++) data += char('a' + i % 26);
        // The temporary stream closes at the end of this statement, so the data is written out
        // before CreateFileW opens the file.
        std::ofstream(path_, std::ios::binary) << data;
        handle_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override
    {
        ioq_reset();
        // TearDown also runs after a failed SetUp, when no handle may have been opened.
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    IOQHandle fd() const { return reinterpret_cast<IOQHandle>(handle_); }

    fs::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Reads at explicit offsets, in chunks, short at the end of the file.
TEST_F(WindowsIOQueueTest, ReadsThroughHandles)
{
    struct Case {
        int64_t limit;
        int64_t count;
        int64_t pos;
        int64_t expected;
    };
    // At limit 1000, 3500 bytes take four chunks; at limit 7, the 10 bytes left from 9990 take
    // two. Reading at 10000 or beyond gives 0 bytes, not an error.
    for (const Case c : {Case{1 << 20, 100, 0, 100}, Case{1000, 3500, 26, 3500}, Case{7, 20, 9990, 10},
                         Case{1 << 20, 5, 10000, 0}, Case{1 << 20, 5, 20000, 0}}) {
        SCOPED_TRACE(c.pos);
        ioq_set_read_limit(c.limit);
        std::vector<char> buf(size_t(c.count) + 1, '\0');
        const int id = ioq_read(fd(), buf.data(), c.count, c.pos, -1);
        ASSERT_NE(id, 0);
        int error = -1;
        EXPECT_EQ(ioq_wait(id, &error), c.expected);
        EXPECT_EQ(error, 0);
        for (int64_t i = 0; i < c.expected; i++) {
            ASSERT_EQ(buf[size_t(i)], char('a' + (c.pos + i) % 26)) << i;
        }
    }
}

TEST_F(WindowsIOQueueTest, ChunksLetADeadlineOvertake)
{
    ioq_set_read_limit(1000);
    std::vector<char> big(5000), small(10);
    int big_id, small_id;
    QueueHold hold;
    big_id = ioq_read(fd(), big.data(), 5000, 0, -1);
    // Without this wait the small read could be queued before the first chunk is taken, and the
    // order checked below would depend on timing.
    hold.wait_until_held();
    // Deadline 0 goes ahead of the big read's remaining chunks, which were queued with -1.
    small_id = ioq_read(fd(), small.data(), 10, 26, 0);
    hold.release();
    EXPECT_EQ(ioq_wait(small_id, nullptr), 10);
    EXPECT_EQ(std::string(small.data(), 10), "abcdefghij");
    EXPECT_EQ(ioq_wait(big_id, nullptr), 5000);
    // Served between the big read's first and second chunks.
    EXPECT_EQ(hold.served(), (std::vector<int>{big_id, small_id, big_id, big_id, big_id, big_id}));
}

// Failures carry the Windows error; a cancelled read ends with 995 and
// touches nothing.
TEST_F(WindowsIOQueueTest, FailuresAndCancellation)
{
    const HANDLE write_only = CreateFileW((path_.wstring() + L"2").c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(write_only, INVALID_HANDLE_VALUE);
    char buf[16] = {};
    int error = 0;
    const int failed = ioq_read(reinterpret_cast<IOQHandle>(write_only), buf, 4, 0, -1);
    ASSERT_NE(failed, 0);
    EXPECT_EQ(ioq_wait(failed, &error), -1);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    CloseHandle(write_only);

    const int missing = ioq_open((fs::current_path() / "missing.bin").string().c_str(), 0, -1);
    ASSERT_NE(missing, 0);
    EXPECT_EQ(ioq_wait(missing, &error), -1);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

    QueueHold hold;
    const int first = ioq_read(fd(), buf, 4, 0, -1);
    hold.wait_until_held();
    char untouched[4] = {'-', '-', '-', '-'};
    const int cancelled = ioq_read(fd(), untouched, 4, 0, -1);
    // Both reads use this handle, so the one held in its chunk and the one still queued are
    // cancelled together.
    ioq_cancel_fd(fd());
    hold.release();
    EXPECT_EQ(ioq_wait(cancelled, &error), -1);
    EXPECT_EQ(error, IOQ_ERROR_ABORTED);
    EXPECT_EQ(IOQ_ERROR_ABORTED, int(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(std::string(untouched, 4), "----");
    EXPECT_EQ(ioq_wait(first, &error), -1);  // cancelled during its chunk
    EXPECT_EQ(error, IOQ_ERROR_ABORTED);
}

TEST_F(WindowsIOQueueTest, OpenGivesAReadableHandle)
{
    const int id = ioq_open(path_.string().c_str(), 0, -1);
    ASSERT_NE(id, 0);
    int error = -1;
    const int64_t handle = ioq_wait(id, &error);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(error, 0);
    char buf[3] = {};
    const int read = ioq_read(IOQHandle(handle), buf, 3, 27, -1);
    EXPECT_EQ(ioq_wait(read, nullptr), 3);
    EXPECT_EQ(std::string(buf, 3), "bcd");
    // The handle that ioq_open delivers belongs to the caller, who has to close it.
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace
