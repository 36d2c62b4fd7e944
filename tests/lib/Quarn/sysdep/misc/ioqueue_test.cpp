// labels: unit threads posix
#include "sysdep/misc/ioqueue.h"

#include "queue_hold.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ioqueue_test {

namespace {

// Drives a queue that serves reads and opens on its own thread, and checks results, serving order,
// cancellation and the size of its request table. Fixture tests start on a fresh queue with a
// QueueHold gate, whose served() list gives identifiers in serving order, one entry per chunk.
// Tests that need several requests pending hold the thread on a first read, queue the rest, then
// release it. Data is checked against files whose bytes follow from their offsets. An entry lives
// until ioq_wait() collects it, so an identifier can be waited for just once.
constexpr int64_t MIB = 1 << 20;

// Neighbouring bytes differ, so data from a shifted position is noticed. The offset / 251 term
// keeps the pattern from repeating every 253 bytes: offset 0 gives 0, but offset 253 gives (1771 +
// 1) % 253 = 1.
uint8_t pattern_byte(int64_t offset)
{
    return uint8_t((offset * 7 + offset / 251) % 253);
}

std::string write_pattern_file(const char *name, int64_t size)
{
    const std::string path = (std::filesystem::current_path() / name).string();
    std::vector<char> data(static_cast<size_t>(size));
    for (int64_t i = 0; i < size; i++) {
        data[size_t(i)] = char(pattern_byte(i));
    }
    // The stream is a temporary, destroyed at the end of this statement, so the data is flushed
    // and the file closed before a caller opens the path.
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(size));
    return path;
}

// Here pos is the file offset of buf[0]. A length of 0 matches trivially, which the reads at or
// past the end of the file rely on.
bool matches_pattern(const uint8_t *buf, int64_t len, int64_t pos)
{
    for (int64_t i = 0; i < len; i++) {
        if (buf[i] != pattern_byte(pos + i)) {
            return false;
        }
    }
    return true;
}

class IOQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue has to be running before the gate is set up and before a test queues anything.
        ASSERT_TRUE(ioq_init());
        gate_ = std::make_unique<QueueHold>(false);
        path_ = write_pattern_file("data.bin", FILE_SIZE);
        fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }

    void TearDown() override
    {
        gate_->release();  // never leave the thread stuck in the hook
        // Outstanding requests are dropped before the descriptor they may be using is closed.
        ioq_reset();
        // A negative value means open() failed in SetUp(), which leaves nothing to close.
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    // A fresh queue with a fresh gate, for one case of a table.
    void restart_queue()
    {
        gate_->release();
        // The reset also brings identifiers back to 1 and the read limit back to its default, so a
        // test that wants its own limit must set it after this call.
        ioq_reset();
        ASSERT_TRUE(ioq_init());
        gate_.reset();  // its hook goes before the new one comes
        // The new gate is built before the assignment would destroy an old one, which is why the
        // pointer was emptied first.
        gate_ = std::make_unique<QueueHold>(false);
    }

    // Queues a small read behind which the thread is held until release().
    int queue_blocker()
    {
        // The hold is set before the read is queued; otherwise the thread could serve the read
        // before there was anything to stop it.
        gate_->hold_first();
        const int id = ioq_read(fd_, blocker_buf_, sizeof(blocker_buf_), 0, -1);
        EXPECT_NE(id, 0);
        // Once this returns, the thread is stopped on the blocker, so whatever the test queues
        // next stays pending until release().
        EXPECT_EQ(gate_->wait_until_held(), id);
        return id;
    }

    // Small enough to be read in one chunk at the default limit, so a read of the whole file is
    // one step in served().
    static constexpr int64_t FILE_SIZE = 10000;
    std::unique_ptr<QueueHold> gate_;
    std::string path_;
    int fd_ = -1;
    // A member rather than a local of queue_blocker(), because the read fills it after that method
    // has returned. Its size is why waits on the blocker expect 16.
    uint8_t blocker_buf_[16];
};

TEST_F(IOQueueTest, ReadsAtPositionWithShortCountAtEnd)
{
    struct Case {
        // The expected value is the byte count ioq_wait() returns, which is less than count when
        // the read meets the end of the file.
        int64_t pos, count, expected;
    };
    const Case cases[] = {
        {0, FILE_SIZE, FILE_SIZE},
        {1234, 100, 100},
        {9000, 5000, 1000},  // meets the end of the file
        {FILE_SIZE, 10, 0},
        {50000, 10, 0},
        {5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " count " << c.count);
        // The extra byte leaves room for a guard even when the whole count is read, and gives the
        // zero-length read a valid buffer.
        std::vector<uint8_t> buf(size_t(c.count) + 1, 0xEE);
        const int id = ioq_read(fd_, buf.data(), c.count, c.pos, -1);
        ASSERT_NE(id, 0);
        // Starting from -1 shows that a successful wait stores 0 and doesn't merely leave the
        // variable alone.
        int error = -1;
        EXPECT_EQ(ioq_wait(id, &error), c.expected);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(matches_pattern(buf.data(), c.expected, c.pos));
        // The byte just after the data must be untouched. For position 9000 and count 5000 that is
        // index 1000, well inside the requested range.
        EXPECT_EQ(buf[size_t(c.expected)], 0xEE);
    }
}

TEST_F(IOQueueTest, PollReportsCompletion)
{
    const int blocker = queue_blocker();
    uint8_t buf[8];
    const int id = ioq_read(fd_, buf, sizeof(buf), 100, -1);
    ASSERT_NE(id, 0);
    EXPECT_EQ(ioq_poll(id), 0);
    // The blocker has been picked up by the thread but is not finished, and polling reports 0 for
    // it just as for the queued read.
    EXPECT_EQ(ioq_poll(blocker), 0);
    gate_->release();
    EXPECT_EQ(ioq_wait(blocker, nullptr), 16);
    // The blocker's completion says nothing about the second read, so the test polls until that is
    // done as well. Polling does not release the entry, so the wait below still gets the result.
    while (!ioq_poll(id)) {
        std::this_thread::yield();
    }
    EXPECT_EQ(ioq_wait(id, nullptr), 8);
    EXPECT_TRUE(matches_pattern(buf, 8, 100));
}

TEST_F(IOQueueTest, ServesEarliestDeadlineFirst)
{
    struct Case {
        const char *name;
        std::vector<double> deadlines;  // in queueing order; negative = none
        std::vector<int> expected;      // queue positions in serving order
    };
    // In the second case the deadlines -1, 5 and 0.5 are served as positions 2, 1, 0: the earliest
    // deadline first and the request without one last. Requests without deadlines keep their
    // queueing order.
    const Case cases[] = {
        {"without deadlines in order, a later one with a deadline first", {-1, -1, 10}, {2, 0, 1}},
        {"earlier deadline before later", {-1, 5, 0.5}, {2, 1, 0}},
        {"an overdue request first", {30, -1, 0}, {2, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty served() list, as the comparison at the end covers all of it.
        restart_queue();
        // Without the hold the thread could serve the first request before the later ones were
        // queued, and the order would depend on timing.
        const int blocker = queue_blocker();

        std::vector<int> ids;
        // All buffers are allocated before the first read is queued, so the addresses handed to
        // the queue stay valid.
        std::vector<std::vector<uint8_t>> bufs(c.deadlines.size(), std::vector<uint8_t>(4));
        for (size_t i = 0; i < c.deadlines.size(); i++) {
            ids.push_back(ioq_read(fd_, bufs[i].data(), 4, int64_t(i) * 4, c.deadlines[i]));
            ASSERT_NE(ids.back(), 0);
        }
        // Every request of the case is now queued, so the first choice the thread makes sees them
        // all.
        gate_->release();
        EXPECT_EQ(ioq_wait(blocker, nullptr), 16);
        for (size_t i = 0; i < ids.size(); i++) {
            EXPECT_EQ(ioq_wait(ids[i], nullptr), 4);
            EXPECT_TRUE(matches_pattern(bufs[i].data(), 4, int64_t(i) * 4));
        }

        // The table holds queue positions, which are turned into identifiers here. The blocker
        // always comes first, since it was already being served.
        std::vector<int> expected{blocker};
        for (int pos : c.expected) {
            expected.push_back(ids[size_t(pos)]);
        }
        EXPECT_EQ(gate_->served(), expected);
    }
}

// The thread skips the search for a deadline while no pending request has
// one, so it must keep count of those through chunked reads that go back on
// the list and cancelled ones that leave it unserved.
TEST_F(IOQueueTest, DeadlinesStillOrderAfterChunkedAndCancelledOnes)
{
    // The 2500 byte read now takes chunks of 1000, 1000 and 500, so it goes back on the list twice
    // with its deadline. The 16 byte blocker still takes one step.
    ioq_set_read_limit(1000);
    int blocker = queue_blocker();
    std::vector<uint8_t> chunked(2500), cancelled(4), plain(4);
    const int plain_id = ioq_read(fd_, plain.data(), 4, 0, -1);
    const int chunked_id = ioq_read(fd_, chunked.data(), 2500, 100, 5);
    // This has the earliest deadline of the three, so it would be served first if cancelling did
    // not take it out of the running.
    const int cancelled_id = ioq_read(fd_, cancelled.data(), 4, 0, 1);
    ASSERT_NE(plain_id, 0);
    ASSERT_NE(chunked_id, 0);
    ASSERT_NE(cancelled_id, 0);
    ioq_cancel(cancelled_id);
    gate_->release();
    EXPECT_EQ(ioq_wait(blocker, nullptr), 16);
    EXPECT_EQ(ioq_wait(chunked_id, nullptr), 2500);
    EXPECT_EQ(ioq_wait(cancelled_id, nullptr), -1);
    EXPECT_EQ(ioq_wait(plain_id, nullptr), 4);
    EXPECT_TRUE(matches_pattern(chunked.data(), 2500, 100));
    // The cancelled one is passed over without a step of its own.
    EXPECT_EQ(gate_->served(), (std::vector<int>{blocker, chunked_id, chunked_id, chunked_id, plain_id}));

    // A new gate on the same queue, which keeps its count.
    gate_.reset();
    // The second round shows whether the count came back right. If it were one too low, the
    // request with deadline 10 would not be noticed and the three would be served in queueing
    // order.
    gate_ = std::make_unique<QueueHold>(false);
    blocker = queue_blocker();
    std::vector<int> ids;
    std::vector<std::vector<uint8_t>> bufs(3, std::vector<uint8_t>(4));
    for (double deadline : {-1.0, -1.0, 10.0}) {
        // The size is read before push_back() adds to the vector, so it is the index of the
        // request being queued.
        ids.push_back(ioq_read(fd_, bufs[ids.size()].data(), 4, 0, deadline));
        ASSERT_NE(ids.back(), 0);
    }
    gate_->release();
    for (int id : ids) {
        EXPECT_EQ(ioq_wait(id, nullptr), 4);
    }
    EXPECT_EQ(gate_->served(), (std::vector<int>{blocker, ids[2], ids[0], ids[1]}));
}

// A waiter watches for its read without the lock; the table it would find
// its entry in may move meanwhile as other requests make it grow.
TEST_F(IOQueueTest, WaiterGetsItsReadWhileTheTableMoves)
{
    const int blocker = queue_blocker();
    uint8_t awaited[64];
    const int awaited_id = ioq_read(fd_, awaited, sizeof(awaited), 300, -1);
    ASSERT_NE(awaited_id, 0);
    int64_t awaited_result = 0;
    // The gate still holds the thread, so the awaited read can't finish before the requests below
    // have made the table grow.
    std::thread waiter([&] { awaited_result = ioq_wait(awaited_id, nullptr); });

    std::vector<std::vector<uint8_t>> bufs(60, std::vector<uint8_t>(8));
    std::vector<int> ids;
    for (size_t i = 0; i < bufs.size(); i++) {
        ids.push_back(ioq_read(fd_, bufs[i].data(), 8, int64_t(i) * 8, -1));
        ASSERT_NE(ids.back(), 0);
    }
    // The blocker, the awaited read and the 60 reads of the loop are all outstanding, which makes
    // 62 entries.
    EXPECT_GE(ioq_test_table_size(), 62);
    gate_->release();
    // The waiter writes awaited_result without a lock, so it may be read only after the join.
    waiter.join();
    EXPECT_EQ(awaited_result, 64);
    EXPECT_TRUE(matches_pattern(awaited, sizeof(awaited), 300));
    EXPECT_EQ(ioq_wait(blocker, nullptr), 16);
    for (size_t i = 0; i < ids.size(); i++) {
        EXPECT_EQ(ioq_wait(ids[i], nullptr), 8);
        EXPECT_TRUE(matches_pattern(bufs[i].data(), 8, int64_t(i) * 8));
    }
}

TEST_F(IOQueueTest, LongReadIsChunkedAndOvertakenBetweenChunks)
{
    // Three chunks for this size put the default limit at 1 MiB or more but below 1.5 MiB, so a
    // change of the default can alter the expected order below.
    const int64_t size = 3 * MIB;
    const std::string big_path = write_pattern_file("big.bin", size);
    const int big_fd = open(big_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(big_fd, 0);

    // The long read is itself the held request here, in place of queue_blocker(), because the
    // small one has to arrive during its first chunk.
    gate_->hold_first();
    std::vector<uint8_t> big(static_cast<size_t>(size));
    const int big_id = ioq_read(big_fd, big.data(), size, 0, -1);
    ASSERT_NE(big_id, 0);
    ASSERT_EQ(gate_->wait_until_held(), big_id);

    // Queued while the first chunk is being read.
    uint8_t small[32];
    // Deadline 0 makes this overdue at once, so it goes ahead of the remaining chunks, which have
    // no deadline.
    const int small_id = ioq_read(fd_, small, sizeof(small), 500, 0);
    ASSERT_NE(small_id, 0);
    gate_->release();

    EXPECT_EQ(ioq_wait(small_id, nullptr), 32);
    EXPECT_EQ(ioq_wait(big_id, nullptr), size);
    EXPECT_TRUE(matches_pattern(small, 32, 500));
    EXPECT_TRUE(matches_pattern(big.data(), size, 0));
    // The chunk in progress is not interrupted: the small read gets its turn after it, and the
    // last two chunks follow.
    EXPECT_EQ(gate_->served(), (std::vector<int>{big_id, small_id, big_id, big_id}));
    close(big_fd);
}

TEST_F(IOQueueTest, ReadLimitSetsChunkSize)
{
    struct Case {
        int64_t limit, pos, count, expected_result;
        size_t expected_chunks;
    };
    // A read ends when its count is reached or a chunk comes up short. From 8500 with limit 1000,
    // the first chunk is full and the second returns 500, which ends it without a third.
    const Case cases[] = {
        {1000, 0, 2500, 2500, 3},
        {1000, 0, 2000, 2000, 2},
        {2500, 0, 2500, 2500, 1},
        {1000, 8500, 5000, 1500, 2},  // the second chunk meets the end
        {1000, 9000, 5000, 1000, 2},  // a full chunk, then one of 0 bytes at the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " count " << c.count);
        restart_queue();
        // This must follow restart_queue(), which would put the limit back to its default.
        ioq_set_read_limit(c.limit);
        ioq_set_read_limit(0);   // ignored
        ioq_set_read_limit(-7);  // ignored
        std::vector<uint8_t> buf(size_t(c.count));
        const int id = ioq_read(fd_, buf.data(), c.count, c.pos, -1);
        ASSERT_NE(id, 0);
        EXPECT_EQ(ioq_wait(id, nullptr), c.expected_result);
        EXPECT_TRUE(matches_pattern(buf.data(), c.expected_result, c.pos));
        EXPECT_EQ(gate_->served().size(), c.expected_chunks);
    }
}

TEST_F(IOQueueTest, ResetRestoresDefaultReadLimit)
{
    ioq_set_read_limit(100);
    restart_queue();
    std::vector<uint8_t> buf(FILE_SIZE);
    const int id = ioq_read(fd_, buf.data(), FILE_SIZE, 0, -1);
    EXPECT_EQ(ioq_wait(id, nullptr), FILE_SIZE);
    // If the limit of 100 had survived the reset, these 10000 bytes would have taken 100 steps.
    EXPECT_EQ(gate_->served().size(), 1u);
}

TEST_F(IOQueueTest, CancelledQueuedReadTouchesNothing)
{
    const int blocker = queue_blocker();
    uint8_t buf[64];
    // The file starts with a 0 byte, so even a one-byte read into this buffer would show.
    std::memset(buf, 0xAA, sizeof(buf));
    const int id = ioq_read(fd_, buf, sizeof(buf), 0, -1);
    ASSERT_NE(id, 0);
    ioq_cancel(id);
    gate_->release();

    int error = 0;
    // A cancelled read is reported through the error argument, and the wait must leave errno at
    // the 0 set here.
    errno = 0;
    EXPECT_EQ(ioq_wait(id, &error), -1);
    EXPECT_EQ(error, ECANCELED);
    EXPECT_EQ(errno, 0);
    for (uint8_t byte : buf) {
        ASSERT_EQ(byte, 0xAA);
    }
    EXPECT_EQ(ioq_wait(blocker, nullptr), 16);
    // A read cancelled while queued never gets a serving step, so only the blocker is listed.
    EXPECT_EQ(gate_->served(), std::vector<int>{blocker});
}

TEST_F(IOQueueTest, CancelDuringAChunkStillFails)
{
    const int blocker = queue_blocker();
    // The thread is already busy with this read, so cancelling can't take it off the list. The
    // result is still replaced by a failure.
    ioq_cancel(blocker);
    gate_->release();
    int error = 0;
    EXPECT_EQ(ioq_wait(blocker, &error), -1);
    EXPECT_EQ(error, ECANCELED);
}

TEST_F(IOQueueTest, CancelOfCompletedReadFails)
{
    uint8_t buf[8];
    const int id = ioq_read(fd_, buf, sizeof(buf), 0, -1);
    ASSERT_NE(id, 0);
    // Polling makes sure the read has finished without collecting it. The cancel then overrides a
    // result that was already there.
    while (!ioq_poll(id)) {
        std::this_thread::yield();
    }
    ioq_cancel(id);
    int error = 0;
    EXPECT_EQ(ioq_wait(id, &error), -1);
    EXPECT_EQ(error, ECANCELED);
}

TEST_F(IOQueueTest, CancelFdCancelsOnlyThatHandlesReads)
{
    // The same file through a second descriptor, which shows that cancelling goes by descriptor
    // and not by file.
    const int other_fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other_fd, 0);
    gate_->hold_first();
    uint8_t blocker_buf[4];
    // The blocker reads through other_fd because queue_blocker() uses fd_, whose requests are all
    // about to be cancelled.
    const int blocker = ioq_read(other_fd, blocker_buf, sizeof(blocker_buf), 0, -1);
    ASSERT_EQ(gate_->wait_until_held(), blocker);

    uint8_t a[4], b[4], c[4];
    const int id_a = ioq_read(fd_, a, 4, 0, -1);
    // One of the two cancelled reads has a deadline and the other has none, so both kinds are
    // covered.
    const int id_b = ioq_read(fd_, b, 4, 4, 1);
    const int id_c = ioq_read(other_fd, c, 4, 8, -1);
    ioq_cancel_fd(fd_);
    gate_->release();

    int error = 0;
    EXPECT_EQ(ioq_wait(id_a, &error), -1);
    EXPECT_EQ(error, ECANCELED);
    EXPECT_EQ(ioq_wait(id_b, &error), -1);
    EXPECT_EQ(error, ECANCELED);
    EXPECT_EQ(ioq_wait(id_c, &error), 4);
    // The variable still held ECANCELED from the wait before, so this also shows that success
    // overwrites it with 0.
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(matches_pattern(c, 4, 8));
    EXPECT_EQ(ioq_wait(blocker, &error), 4);
    EXPECT_EQ(gate_->served(), (std::vector<int>{blocker, id_c}));
    close(other_fd);
}

TEST_F(IOQueueTest, FailedReadReportsErrno)
{
    // Reading from a descriptor opened for writing only passes the argument checks, as the
    // descriptor is valid, and then fails with EBADF when it is served.
    const int write_only = open("out.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(write_only, 0);
    uint8_t buf[16];
    const int id = ioq_read(write_only, buf, sizeof(buf), 0, -1);
    ASSERT_NE(id, 0);
    errno = 4321;
    int error = 0;
    EXPECT_EQ(ioq_wait(id, &error), -1);
    EXPECT_EQ(error, EBADF);
    EXPECT_EQ(errno, 4321);  // the caller's errno survives the wait
    close(write_only);
}

TEST_F(IOQueueTest, RefusesInvalidReadArguments)
{
    uint8_t buf[4];
    struct Case {
        const char *name;
        int fd;
        void *buf;
        int64_t count, pos;
    };
    const Case cases[] = {
        {"no handle", -1, buf, 4, 0},
        {"no buffer", fd_, nullptr, 4, 0},
        {"negative count", fd_, buf, -1, 0},
        {"negative position", fd_, buf, 4, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an EINVAL left by the previous one can't make this one
        // pass.
        errno = 0;
        // Identifiers start at 1, which leaves 0 free to mean that the request was refused.
        EXPECT_EQ(ioq_read(c.fd, c.buf, c.count, c.pos, -1), 0);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    EXPECT_EQ(ioq_open(nullptr, 0, -1), 0);
    EXPECT_EQ(errno, EINVAL);
    // A refused request takes no entry, so the table of the fresh queue is still empty.
    EXPECT_EQ(ioq_test_table_size(), 0);
}

TEST_F(IOQueueTest, InvalidIdentifiersAnswerESRCH)
{
    uint8_t buf[4];
    const int released = ioq_read(fd_, buf, 4, 0, -1);
    ASSERT_NE(released, 0);
    ASSERT_EQ(ioq_wait(released, nullptr), 4);

    // These are zero, a negative, one already collected, the next one not yet handed out, and one
    // far beyond the table.
    for (int id : {0, -3, released, 2, 1000}) {
        SCOPED_TRACE(id);
        errno = 0;
        // Answering 1 for an unknown identifier lets a loop that polls until completion end
        // instead of spinning forever.
        EXPECT_EQ(ioq_poll(id), 1);
        EXPECT_EQ(errno, ESRCH);
        errno = 0;
        int error = 77;
        EXPECT_EQ(ioq_wait(id, &error), -1);
        // The 77 is overwritten with 0: no request failed here, and the reason is in errno. This
        // tells a bad identifier from a failed read, which sets the error argument and leaves
        // errno alone.
        EXPECT_EQ(error, 0);
        EXPECT_EQ(errno, ESRCH);
        errno = 0;
        ioq_cancel(id);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST_F(IOQueueTest, OpenRequests)
{
    const int id = ioq_open(path_.c_str(), 0, -1);
    ASSERT_NE(id, 0);
    int error = -1;
    // For an open, the result of the wait is the new descriptor. From here it belongs to the
    // caller, who has to close it.
    const int64_t fd = ioq_wait(id, &error);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(error, 0);
    uint8_t buf[10];
    EXPECT_EQ(pread(int(fd), buf, sizeof(buf), 20), 10);
    EXPECT_TRUE(matches_pattern(buf, 10, 20));
    close(int(fd));

    const int missing = ioq_open("no-such-file.bin", 0, 1.0);
    ASSERT_NE(missing, 0);
    // The open was accepted with a valid identifier, so a missing file shows up only in the wait.
    EXPECT_EQ(ioq_wait(missing, &error), -1);
    EXPECT_EQ(error, ENOENT);

    // A finished open that is cancelled gives up its handle.
    const int cancelled = ioq_open(path_.c_str(), 0, -1);
    ASSERT_NE(cancelled, 0);
    // The open must have finished before the cancel, or there would be no handle yet to give up.
    while (!ioq_poll(cancelled)) {
        std::this_thread::yield();
    }
    ioq_cancel(cancelled);
    EXPECT_EQ(ioq_wait(cancelled, &error), -1);
    EXPECT_EQ(error, ECANCELED);
}

TEST_F(IOQueueTest, TableGrowsByOneAndShrinksWithMargin)
{
    uint8_t buf[40][4];
    std::vector<int> ids;
    for (int i = 0; i < 40; i++) {
        ids.push_back(ioq_read(fd_, buf[i], 4, i, -1));
        ASSERT_EQ(ids.back(), i + 1);  // lowest free entry, table grown by one
        ASSERT_EQ(ioq_test_table_size(), i + 1);
    }
    // Lower entries are released first. They leave gaps but no shrinking, because index 39 is
    // still in use at the top.
    for (int i = 0; i < 39; i++) {
        ASSERT_EQ(ioq_wait(ids[size_t(i)], nullptr), 4);
    }
    EXPECT_EQ(ioq_test_table_size(), 40);
    // Releasing the highest entry in use shrinks to 5 beyond the highest one
    // still in use, here none.
    ASSERT_EQ(ioq_wait(ids[39], nullptr), 4);
    EXPECT_EQ(ioq_test_table_size(), 5);
}

TEST_F(IOQueueTest, ShrinkKeepsEntriesStillInUse)
{
    uint8_t buf[40][4];
    std::vector<int> ids;
    for (int i = 0; i < 40; i++) {
        ids.push_back(ioq_read(fd_, buf[i], 4, i, -1));
        ASSERT_NE(ids.back(), 0);
    }
    // Going upwards releases index 39 last, and only then does the highest entry in use drop to
    // index 2.
    for (int i = 0; i < 40; i++) {
        if (i != 2) {
            ASSERT_EQ(ioq_wait(ids[size_t(i)], nullptr), 4);
        }
    }
    // Entry index 2 is still in use: 3 + 5 entries remain.
    EXPECT_EQ(ioq_test_table_size(), 8);
    // Reads without deadlines are served in order and the last one has been waited for, so this
    // one must be finished too.
    EXPECT_EQ(ioq_poll(ids[2]), 1);
    EXPECT_EQ(ioq_wait(ids[2], nullptr), 4);
    EXPECT_TRUE(matches_pattern(buf[2], 4, 2));
    // Half of 8 is below 5: no further shrink.
    EXPECT_EQ(ioq_test_table_size(), 8);
    // All entries are free again, so the lowest one is reused and the identifier is 1.
    EXPECT_EQ(ioq_read(fd_, buf[0], 4, 0, -1), 1);
}

TEST_F(IOQueueTest, ResetDropsOutstandingRequests)
{
    uint8_t buf[4];
    const int read_id = ioq_read(fd_, buf, 4, 0, -1);
    const int open_id = ioq_open(path_.c_str(), 0, -1);
    ASSERT_NE(read_id, 0);
    ASSERT_NE(open_id, 0);
    // Both requests are finished but not collected, so the reset has to deal with a result nobody
    // asked for, including an open handle.
    while (!ioq_poll(read_id) || !ioq_poll(open_id)) {
        std::this_thread::yield();
    }
    ioq_reset();  // frees the open's path and closes its handle
    ioq_reset();  // nothing to do once reset
    ASSERT_TRUE(ioq_init());
    errno = 0;
    // The new queue starts with an empty table, so identifiers from before the reset mean nothing
    // to it.
    EXPECT_EQ(ioq_wait(read_id, nullptr), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(ioq_test_table_size(), 0);
}

TEST_F(IOQueueTest, ManyThreadsShareTheQueue)
{
    const std::string big_path = write_pattern_file("mid.bin", 300000);
    const int mid_fd = open(big_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(mid_fd, 0);
    // With the hook removed the thread runs freely, and the gate plays no part in this test.
    ioq_test_set_hook(nullptr, nullptr);
    // Each read of 20000 bytes now takes five chunks, four of 4096 and one of 3616, which gives
    // the threads' requests many chances to interleave.
    ioq_set_read_limit(4096);

    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed. The counts are compared after
    // the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            // One buffer per thread is enough, since a thread waits for each read before it queues
            // the next.
            std::vector<uint8_t> buf(20000);
            for (int i = 0; i < 40; i++) {
                // Positions stay below 280000, so 20000 bytes always fit in the file of 300000 and
                // no read comes up short.
                const int64_t pos = (t * 40 + i) * 1777 % 280000;
                // Every third read has a deadline, from 0 up to 0.39, so requests with and without
                // one are mixed on the list.
                const double deadline = (i % 3 == 0) ? 0.01 * i : -1;
                const int id = ioq_read(mid_fd, buf.data(), 20000, pos, deadline);
                if (!id || ioq_wait(id, nullptr) != 20000 || !matches_pattern(buf.data(), 20000, pos)) {
                    failures[size_t(t)]++;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    close(mid_fd);
}

}  // namespace

}  // namespace ioqueue_test
