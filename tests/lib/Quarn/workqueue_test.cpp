// labels: unit threads
#include <quarn/workqueue.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/thread.h>

#include "workqueue-internal.h"

namespace workqueue_test {

namespace {

// A latch the test opens to let a unit's function return.
class Gate {
public:
    // A gate stays open once opened, so it does not matter whether the test opens it before or
    // after the unit reaches pass().
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers both a spurious wakeup and a gate that was opened before the wait
        // began.
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// What the units did: the order they started in and how many ran at once.
class Log {
public:
    // Counts the unit as running and updates the peak under the same lock, so max_running_ cannot
    // miss an overlap between two workers.
    void start(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        started_.push_back(index);
        running_++;
        max_running_ = std::max(max_running_, running_);
        cv_.notify_all();
    }
    void finish(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(index);
        running_--;
        cv_.notify_all();
    }
    void wait_started(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Compares with >= because further units may start before the waiting thread gets the lock
        // back.
        cv_.wait(lock, [&] { return started_.size() >= count; });
    }
    // Returns a copy taken under the lock, so a test can sort or inspect it while workers keep
    // appending.
    std::vector<int> started()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    std::vector<int> finished()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }
    int max_running()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return max_running_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<int> started_;
    std::vector<int> finished_;
    int running_ = 0;
    int max_running_ = 0;
};

// The Gate holds a mutex and cannot be copied or moved, so neither can a Job. Units keep the
// address of their Job, which therefore has to stay in place until the unit has finished or been
// dropped.
struct Job {
    int index = 0;
    Log *log = nullptr;
    Gate gate;
    bool gated = false;
};

int run_job(void *argument)
{
    Job *job = static_cast<Job *>(argument);
    // Logged before the gate, so wait_started() returns while a gated unit is still held inside
    // its function.
    job->log->start(job->index);
    if (job->gated) {
        job->gate.pass();
    }
    job->log->finish(job->index);
    // The result identifies the job and is never 0 for jobs numbered from 1: job 1 returns 17 and
    // job 5 returns 57. That separates it from the 0 that workqueue_wait gives when there is
    // nothing to collect.
    return job->index * 10 + 7;
}

// Passes an integer through the pointer argument without dereferencing it. It touches neither a
// Job nor the log, and a null argument returns 0.
int return_argument(void *argument)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(argument));
}

class WorkQueueTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no queue is created without
    // thread support.
    void SetUp() override { ASSERT_NE(thread_init(), 0); }
    void TearDown() override { thread_cleanup(); }

    // Makes `count` jobs numbered from 1; the gated ones wait for their gate.
    std::vector<Job> make_jobs(int count, bool gated)
    {
        // Built at its final size because Jobs cannot be relocated. Returning the vector keeps the
        // elements where they are.
        std::vector<Job> jobs(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            jobs[i].index = i + 1;
            jobs[i].log = &log_;
            jobs[i].gated = gated;
        }
        return jobs;
    }

    // GoogleTest builds a new fixture for each test, so the log starts empty every time. Jobs
    // point to it, so their units must be done before the fixture goes away.
    Log log_;
};

TEST_F(WorkQueueTest, TwoWorkersRunAtMostTwoUnitsInSubmissionOrder)
{
    const int wq = workqueue_create(2);
    ASSERT_NE(wq, 0);
    // Every job is gated, so a unit occupies its worker until the test lets it go. That makes the
    // order of starts predictable.
    std::vector<Job> jobs = make_jobs(5, true);
    std::vector<int> units;
    for (Job &job : jobs) {
        units.push_back(workqueue_submit(wq, run_job, &job));
        ASSERT_NE(units.back(), 0);
    }

    log_.wait_started(2);
    std::vector<int> first_two = log_.started();
    // Two workers may log their first units in either order, so only the set is compared.
    std::sort(first_two.begin(), first_two.end());
    EXPECT_EQ(first_two, (std::vector<int>{1, 2}));
    EXPECT_EQ(workqueue_is_busy(wq), 1);
    for (int i = 2; i < 5; i++) {
        EXPECT_EQ(workqueue_poll(wq, units[i]), 0) << "unit " << i + 1 << " is still pending";
    }

    // Each finished unit frees one worker, which takes the oldest pending unit.
    for (int next = 3; next <= 5; next++) {
        // For next = 3 this opens job 1, and for next = 5 job 3. One unit is let go per round, so
        // exactly one further unit can start.
        jobs[next - 3].gate.open();
        log_.wait_started(static_cast<size_t>(next));
        EXPECT_EQ(log_.started().back(), next);
    }
    jobs[3].gate.open();
    jobs[4].gate.open();

    for (int i = 0; i < 5; i++) {
        // Completed units keep their results until they are collected, so the test can wait in
        // submission order: 17, 27 and so on up to 57.
        EXPECT_EQ(workqueue_wait(wq, units[i]), (i + 1) * 10 + 7);
    }
    // The peak must be exactly 2: a lower value would mean the workers never overlapped, a higher
    // one that the limit was broken.
    EXPECT_EQ(log_.max_running(), 2);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, UnitIdentifiersStartAtOneAndAreReusedAfterCollection)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(3, false);

    const int first = workqueue_submit(wq, run_job, &jobs[0]);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(workqueue_wait(wq, first), 17);
    // Waiting on the first unit freed its entry, so identifier 1 returns. It is not collected
    // before the next submission, which therefore gets 2.
    EXPECT_EQ(workqueue_submit(wq, run_job, &jobs[1]), 1);
    EXPECT_EQ(workqueue_submit(wq, run_job, &jobs[2]), 2);
    EXPECT_EQ(workqueue_wait(wq, 1), 27);
    // The collected unit's identifier comes back before any unused one.
    EXPECT_EQ(workqueue_submit(wq, return_argument, reinterpret_cast<void *>(intptr_t{5})), 1);
    EXPECT_EQ(workqueue_wait(wq, 2), 37);
    EXPECT_EQ(workqueue_wait(wq, 1), 5);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, QueueIdentifiersAreReusedLowestFirst)
{
    const int a = workqueue_create(1);
    const int b = workqueue_create(1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // Destroyed while b is still alive, so the next queue has to fill the gap instead of taking a
    // number after b.
    workqueue_destroy(a);
    const int c = workqueue_create(1);
    EXPECT_EQ(c, a);
    workqueue_destroy(b);
    workqueue_destroy(c);
}

TEST_F(WorkQueueTest, TableGrowsByAFifthOrTheWorkerCount)
{
    // Completed but uncollected units keep their entries, so every submission
    // here takes a new one.  Each row: after this many submissions, this size.
    struct Step {
        int submissions;
        int size;
    };
    struct Case {
        int workers;
        std::vector<Step> steps;
    };
    // The table starts at the worker count and, when full, grows by the larger of that count and a
    // fifth of its size, rounded up. With one worker, 12 entries grow by 3 to 15 at the 13th
    // submission. With four workers, 24 entries grow by 5 to 29 at the 25th.
    const Case cases[] = {
        // One worker: +1 up to 10 (a fifth rounded up), then +2, then +3.
        {1, {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {6, 6}, {10, 10}, {11, 12}, {12, 12}, {13, 15}}},
        // Four workers: +4 while a fifth is smaller, then +5 from 24.
        {4, {{0, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {21, 24}, {24, 24}, {25, 29}}},
    };
    for (const Case &c : cases) {
        const int wq = workqueue_create(c.workers);
        ASSERT_NE(wq, 0);
        int submitted = 0;
        for (const Step &step : c.steps) {
            // The submission counts are cumulative, so each step adds only what is missing since
            // the previous one.
            for (; submitted < step.submissions; submitted++) {
                // Nothing is collected in this loop, so no identifier is freed and they run on
                // without gaps.
                ASSERT_EQ(workqueue_submit(wq, return_argument, nullptr), submitted + 1);
            }
            EXPECT_EQ(workqueue_table_size(wq), step.size)
                << c.workers << " workers after " << step.submissions << " submissions";
        }
        // Collecting everything leaves the table as it is.
        const int size = workqueue_table_size(wq);
        workqueue_wait_all(wq);
        EXPECT_EQ(workqueue_table_size(wq), size);
        workqueue_destroy(wq);
    }
}

TEST_F(WorkQueueTest, PollLeavesACompletedUnitForWait)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(1, true);
    const int unit = workqueue_submit(wq, run_job, &jobs[0]);
    ASSERT_NE(unit, 0);

    // The closed gate guarantees that the unit cannot have completed yet, whether it is pending or
    // already running.
    EXPECT_EQ(workqueue_poll(wq, unit), 0);
    jobs[0].gate.open();
    while (!workqueue_poll(wq, unit)) {
        thread_yield();
    }
    // Polling again gives the same answer, which shows that poll does not collect the unit. The
    // result is still there for the wait below.
    EXPECT_EQ(workqueue_poll(wq, unit), 1);
    EXPECT_EQ(workqueue_wait(wq, unit), 17);
    EXPECT_EQ(workqueue_wait(wq, unit), 0) << "already collected";
    // For a collected unit poll answers 1, meaning there is nothing left to wait for, rather than
    // that a result is available.
    EXPECT_EQ(workqueue_poll(wq, unit), 1);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, WaitBlocksUntilTheUnitCompletes)
{
    // With a single worker the second unit stays pending until the first has returned.
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(2, true);
    const int first = workqueue_submit(wq, run_job, &jobs[0]);
    const int second = workqueue_submit(wq, run_job, &jobs[1]);

    // Waiting on a pending unit, then on a running one.
    std::thread opener([&] {
        // The pauses give the main thread time to block in workqueue_wait, first with the unit
        // pending and then with it running. The expected results do not depend on the timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        jobs[0].gate.open();
        log_.wait_started(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        jobs[1].gate.open();
    });
    EXPECT_EQ(workqueue_wait(wq, second), 27);
    // run_job logs its finish before it returns, so both entries are present once the wait on the
    // second unit is over.
    EXPECT_EQ(log_.finished(), (std::vector<int>{1, 2}));
    EXPECT_EQ(workqueue_wait(wq, first), 17);
    opener.join();
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, CancelRemovesOnlyUnitsThatHaveNotStarted)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(5, false);
    // Only the first job is gated. It holds the single worker, which keeps all later units pending
    // while they are cancelled.
    jobs[0].gated = true;
    std::vector<int> units;
    for (int i = 0; i < 4; i++) {
        units.push_back(workqueue_submit(wq, run_job, &jobs[i]));
    }
    // Without this wait the first unit might still be pending, and cancelling it would succeed.
    log_.wait_started(1);

    EXPECT_EQ(workqueue_cancel(wq, units[0]), 0) << "running";
    EXPECT_EQ(workqueue_cancel(wq, units[2]), 1) << "middle of the pending list";
    EXPECT_EQ(workqueue_cancel(wq, units[2]), 0) << "already cancelled";
    EXPECT_EQ(workqueue_poll(wq, units[2]), 1);
    // A cancelled unit leaves no result, so the wait returns 0 at once instead of blocking.
    EXPECT_EQ(workqueue_wait(wq, units[2]), 0);
    EXPECT_EQ(workqueue_cancel(wq, units[3]), 1) << "tail of the pending list";
    // A unit submitted after the tail was cancelled must still be queued.
    const int late = workqueue_submit(wq, run_job, &jobs[4]);
    ASSERT_NE(late, 0);

    jobs[0].gate.open();
    EXPECT_EQ(workqueue_wait(wq, units[0]), 17);
    EXPECT_EQ(workqueue_wait(wq, units[1]), 27);
    EXPECT_EQ(workqueue_wait(wq, late), 57);
    // Jobs 3 and 4 were cancelled and must never have started, while job 5 follows job 2 although
    // the list lost its tail in between.
    EXPECT_EQ(log_.started(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(workqueue_cancel(wq, late), 0) << "collected";
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, DestroyFinishesRunningUnitsAndDropsPendingOnes)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(3, false);
    jobs[0].gated = true;
    for (Job &job : jobs) {
        ASSERT_NE(workqueue_submit(wq, run_job, &job), 0);
    }
    log_.wait_started(1);

    // The running unit is released only once destroy has stopped the
    // dispatcher, so that the unit after it would start if destroy let it.
    static Gate *running_gate;
    // The hook is a lambda without captures, so it can reach the gate only through a static
    // pointer.
    running_gate = &jobs[0].gate;
    workqueue_test_set_destroy_hook([] { running_gate->open(); });
    // Runs the hook and returns only after the first unit has finished, so the log can be checked
    // without further waiting.
    workqueue_destroy(wq);
    // Cleared so that a later destroy does not open a gate belonging to this test's jobs.
    workqueue_test_set_destroy_hook(nullptr);
    EXPECT_EQ(log_.finished(), std::vector<int>{1});
    EXPECT_EQ(log_.started(), std::vector<int>{1});
    EXPECT_EQ(workqueue_submit(wq, run_job, &jobs[1]), 0) << "destroyed";
}

TEST_F(WorkQueueTest, WaitAllCollectsEverythingAndClearsBusy)
{
    const int wq = workqueue_create(2);
    ASSERT_NE(wq, 0);
    EXPECT_EQ(workqueue_is_busy(wq), 0);
    workqueue_wait_all(wq);  // nothing to wait for

    std::vector<Job> jobs = make_jobs(4, true);
    std::vector<int> units;
    for (Job &job : jobs) {
        units.push_back(workqueue_submit(wq, run_job, &job));
    }
    EXPECT_EQ(workqueue_is_busy(wq), 1);
    // A separate thread has to open the gates, because the main thread blocks in
    // workqueue_wait_all until the units are done.
    std::thread opener([&] {
        log_.wait_started(2);
        for (Job &job : jobs) {
            job.gate.open();
        }
    });
    workqueue_wait_all(wq);
    opener.join();

    EXPECT_EQ(log_.finished().size(), 4u);
    EXPECT_EQ(workqueue_is_busy(wq), 0);
    for (int unit : units) {
        EXPECT_EQ(workqueue_poll(wq, unit), 1);
        // wait_all discards the results it collects, so a later wait on the same unit finds
        // nothing and returns 0.
        EXPECT_EQ(workqueue_wait(wq, unit), 0) << "collected by wait_all";
    }
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, ConcurrentWaitAllCallersAllReturn)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(1, true);
    ASSERT_NE(workqueue_submit(wq, run_job, &jobs[0]), 0);
    log_.wait_started(1);

    // Atomic because three threads may increment it at the same time.
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++) {
        waiters.emplace_back([&] {
            workqueue_wait_all(wq);
            returned++;
        });
    }
    // Gives the three callers time to block, so that the completion has to wake all of them. If
    // one were left sleeping, its join would hang.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jobs[0].gate.open();
    for (std::thread &t : waiters) {
        t.join();
    }
    EXPECT_EQ(returned.load(), 3);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, TwoWaitersOnOneUnitCollectItOnce)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(1, true);
    const int unit = workqueue_submit(wq, run_job, &jobs[0]);
    ASSERT_NE(unit, 0);

    // The starting value of -1 differs from both expected results, so a thread that stored nothing
    // would show.
    int results[2] = {-1, -1};
    std::thread first([&] { results[0] = workqueue_wait(wq, unit); });
    std::thread second([&] { results[1] = workqueue_wait(wq, unit); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jobs[0].gate.open();
    first.join();
    second.join();
    // Either thread may collect the unit. The winner gets 17 and the other 0, so the results are
    // sorted before they are compared.
    std::sort(results, results + 2);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 17);

    // The free list is intact: two new units get two different entries.
    const int a = workqueue_submit(wq, return_argument, reinterpret_cast<void *>(intptr_t{1}));
    const int b = workqueue_submit(wq, return_argument, reinterpret_cast<void *>(intptr_t{2}));
    // An entry put on the free list twice could be handed out twice, and both submissions would
    // get the same identifier.
    EXPECT_NE(a, b);
    EXPECT_EQ(workqueue_wait(wq, a), 1);
    EXPECT_EQ(workqueue_wait(wq, b), 2);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, CancelWhileSomeoneWaitsNeverStrandsTheWaiter)
{
    const int wq = workqueue_create(1);
    ASSERT_NE(wq, 0);
    std::vector<Job> jobs = make_jobs(2, false);
    // Keeps the worker occupied, so the second unit is still pending when the cancel and the wait
    // compete for it.
    jobs[0].gated = true;
    const int running = workqueue_submit(wq, run_job, &jobs[0]);
    const int pending = workqueue_submit(wq, run_job, &jobs[1]);
    log_.wait_started(1);

    // A plain int is enough because it is read only after the join, which orders the thread's
    // write before the read.
    int waited = -1;
    std::thread waiter([&] { waited = workqueue_wait(wq, pending); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int cancelled = workqueue_cancel(wq, pending);
    // Opened whatever the cancel returned, because a waiter that claimed the unit needs the worker
    // to become free.
    jobs[0].gate.open();
    waiter.join();
    // Either the cancel came first (the waiter finds nothing) or the waiter
    // had claimed the unit (the cancel is refused and the unit runs).
    if (cancelled) {
        EXPECT_EQ(waited, 0);
    } else {
        EXPECT_EQ(waited, 27);
    }
    EXPECT_EQ(workqueue_wait(wq, running), 17);
    workqueue_destroy(wq);
}

TEST_F(WorkQueueTest, IdentifiersThatNameNothingAreHarmless)
{
    EXPECT_EQ(workqueue_create(0), 0);
    EXPECT_EQ(workqueue_create(-3), 0);

    const int destroyed = workqueue_create(1);
    ASSERT_NE(destroyed, 0);
    workqueue_destroy(destroyed);

    // Identifiers below, beyond and formerly in the range behave alike. Poll answers 1 so that a
    // polling loop ends, the other calls with a result return 0, and wait_all and destroy simply
    // return.
    for (int wq : {0, -1, 9999, destroyed}) {
        EXPECT_EQ(workqueue_submit(wq, return_argument, nullptr), 0) << wq;
        EXPECT_EQ(workqueue_poll(wq, 1), 1) << wq;
        EXPECT_EQ(workqueue_wait(wq, 1), 0) << wq;
        EXPECT_EQ(workqueue_cancel(wq, 1), 0) << wq;
        EXPECT_EQ(workqueue_is_busy(wq), 0) << wq;
        workqueue_wait_all(wq);
        workqueue_destroy(wq);
    }

    const int wq = workqueue_create(2);
    ASSERT_NE(wq, 0);
    // A null function is refused with 0, the value that stands for no unit.
    EXPECT_EQ(workqueue_submit(wq, nullptr, nullptr), 0);
    // Out of range, and in range but never submitted.
    for (int unit : {0, -1, 3, 1000, 1}) {
        // A queue with two workers starts with two entries, so 3 is just past the table, while 1
        // names an entry that has not been used.
        EXPECT_EQ(workqueue_poll(wq, unit), 1) << unit;
        EXPECT_EQ(workqueue_wait(wq, unit), 0) << unit;
        EXPECT_EQ(workqueue_cancel(wq, unit), 0) << unit;
    }
    workqueue_destroy(wq);
}

}  // namespace

}  // namespace workqueue_test
