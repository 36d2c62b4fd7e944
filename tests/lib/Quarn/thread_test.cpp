// labels: unit threads
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "portable.h"

namespace thread_test {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, which never runs backwards, so a change of the system time cannot upset
// the timeout checks.
double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts and stops the thread layer around each test. Identifiers therefore begin again at 1 every
// time, which several tests below rely on.
class ThreadTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(thread_init(), 1); }
    void TearDown() override { thread_cleanup(); }

    // Runs `function` on an engine thread and answers its exit code.
    static int run(ThreadFunction *function, void *param = nullptr)
    {
        const int id = thread_create(function, param);
        EXPECT_NE(id, 0);
        return id ? thread_wait(id) : -1000;
    }
};

// Locks a mutex from another thread: 1 if it got it within the timeout.
struct TryLock {
    int mutex;
    float timeout;
};

// A mutex can be locked again by the thread that holds it, so only another thread can tell whether
// it is held. The probe unlocks what it got and leaves the mutex as it was. An answer of -1 means
// that the thread could not be made. The arguments live on this stack, which holds because the
// function waits for the thread before it returns.
int try_lock_elsewhere(int mutex, float timeout)
{
    TryLock args = {mutex, timeout};
    // The plus sign turns the lambda into a plain function pointer. It cannot capture anything, so
    // its data comes in through the void pointer.
    const int id = thread_create(
        +[](void *p) -> int {
            auto *a = static_cast<TryLock *>(p);
            const int got = mutex_lock_timeout(a->mutex, a->timeout);
            if (got) {
                mutex_unlock(a->mutex);
            }
            return got;
        },
        &args);
    return id ? thread_wait(id) : -1;
}

// ---- Threads ----

TEST_F(ThreadTest, MainThreadHasIdentifierZero)
{
    EXPECT_EQ(thread_get_id(), 0);
    EXPECT_EQ(thread_get_priority(), 0);
}

TEST_F(ThreadTest, ThreadFindsItsOwnIdentifier)
{
    // Starts at -1, which is no thread's identifier, so a thread that never ran would be noticed.
    std::atomic<int> seen{-1};
    const int id = thread_create(
        +[](void *p) -> int {
            static_cast<std::atomic<int> *>(p)->store(thread_get_id());
            return 5;
        },
        &seen);
    ASSERT_GE(id, 1);
    EXPECT_EQ(thread_wait(id), 5);
    EXPECT_EQ(seen.load(), id);
    // Waiting released the identifier: it names nothing now and is reused.
    EXPECT_EQ(thread_wait(id), 0);
    EXPECT_EQ(thread_is_running(id), 0);
    // The only thread has been waited for, so its number is the lowest free one again.
    const int again = thread_create(+[](void *) -> int { return thread_get_id(); }, nullptr);
    EXPECT_EQ(again, id);
    EXPECT_EQ(thread_wait(again), id);
}

TEST_F(ThreadTest, ConcurrentThreadsHaveDistinctIdentifiers)
{
    // Starts closed, with room for one signal per thread. All three threads are alive together
    // until it opens.
    const int gate = semaphore_create(0, 3);
    ASSERT_NE(gate, 0);
    auto body = +[](void *p) -> int {
        semaphore_wait(*static_cast<int *>(p));
        return thread_get_id();
    };
    int gate_copy = gate;
    const int a = thread_create(body, &gate_copy);
    const int b = thread_create(body, &gate_copy);
    const int c = thread_create(body, &gate_copy);
    // New threads take the lowest free identifier, starting at 1, since 0 is the main thread.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    for (int i = 0; i < 3; i++) {
        semaphore_signal(gate);
    }
    // Waited for out of order, to show that each wait picks its own thread's code and not that of
    // the thread that ended first.
    EXPECT_EQ(thread_wait(b), b);
    EXPECT_EQ(thread_wait(a), a);
    EXPECT_EQ(thread_wait(c), c);
    // Destroyed only after all three threads are done, as they may still be inside the wait before
    // that.
    semaphore_destroy(gate);
}

TEST_F(ThreadTest, WaitingOnItselfAnswersZeroAndKeepsTheIdentifier)
{
    const int id = thread_create(
        +[](void *) -> int {
            const int self = thread_get_id();
            const auto start = Clock::now();
            // A thread that waited for itself would never return, so the call has to refuse at
            // once. The time check catches a refusal that comes only after a long wait.
            if (thread_wait(self) != 0 || seconds_since(start) > 5) {
                return -1;
            }
            int code = 99;
            // The value 99 must survive: a refused wait does not write the exit code.
            if (thread_wait2(self, &code) != 0 || code != 99) {
                return -2;
            }
            // The identifier still belongs to the running thread after both refusals. The negative
            // codes tell which step went wrong.
            return thread_get_id() == self ? 42 : -3;
        },
        nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), 42);
}

TEST_F(ThreadTest, ExitEndsTheThreadWithItsCode)
{
    const int id = thread_create(
        +[](void *) -> int {
            thread_exit(7);
        },
        nullptr);
    ASSERT_NE(id, 0);
    int code = 0;
    // A null code pointer is refused before the thread is given up, so the next call can still
    // collect the 7.
    EXPECT_EQ(thread_wait2(id, nullptr), 0);
    // Unlike thread_wait, whose 0 may be an exit code or an unknown thread, this form answers
    // success apart from the code.
    EXPECT_EQ(thread_wait2(id, &code), 1);
    EXPECT_EQ(code, 7);
    // The successful wait released the identifier, so a second one finds nothing.
    EXPECT_EQ(thread_wait2(id, &code), 0);
}

TEST_F(ThreadTest, CreationRefusesBadArguments)
{
    auto body = +[](void *) -> int { return 0; };
    // The fields are priority, stack size, affinity mask and name; only the stack size is wrong
    // here.
    const ThreadAttributes negative_stack = {0, -1, 0, nullptr};
    EXPECT_EQ(thread_create_with_attr(&negative_stack, body, nullptr), 0);
    // Nothing is wrong with these attributes, so the refusal must come from the missing function.
    const ThreadAttributes plain = {0, 0, 0, nullptr};
    EXPECT_EQ(thread_create_with_attr(&plain, nullptr, nullptr), 0);
    EXPECT_EQ(thread_create_with_attr(nullptr, body, nullptr), 0);
    EXPECT_EQ(thread_create(nullptr, nullptr), 0);
    EXPECT_EQ(thread_create_with_priority(1, nullptr, nullptr), 0);
}

TEST_F(ThreadTest, TinyStackRequestStillRuns)
{
    // Below the system minimum; the thread uses the engine's services.
    const ThreadAttributes attr = {0, 4096, 0, "tiny"};
    const int id = thread_create_with_attr(
        &attr,
        +[](void *) -> int {
            const int m = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
            const int s = semaphore_create(1, 1);
            mutex_lock(m);
            // The semaphore starts at 1, so this succeeds at once and the short timeout does not
            // matter.
            const int got = semaphore_wait_timeout(s, 0.001f);
            mutex_unlock(m);
            mutex_destroy(m);
            semaphore_destroy(s);
            return m && s && got ? 11 : -1;
        },
        nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), 11);
}

struct PriorityCase {
    int requested, reported;
};

// The test library finds this by the argument's type and uses it to print the parameter readably
// when a case fails.
void PrintTo(const PriorityCase &c, std::ostream *os)
{
    *os << "priority " << c.requested;
}

class ThreadPriorityTest : public ThreadTest, public testing::WithParamInterface<PriorityCase> {};

TEST_P(ThreadPriorityTest, IsClampedAndReported)
{
    const PriorityCase c = GetParam();
    const int id = thread_create_with_priority(
        c.requested, +[](void *) -> int { return thread_get_priority(); }, nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), c.reported);
}

// The levels -2 to 2 and the two outer ones, 15 and -15, are kept as asked. Anything else goes to
// 2 or -2 by its sign: 14 and 100 both become 2, so the outer levels are reached only by their
// exact number.
INSTANTIATE_TEST_SUITE_P(Levels, ThreadPriorityTest,
                         testing::Values(PriorityCase{0, 0}, PriorityCase{1, 1},
                                         PriorityCase{2, 2}, PriorityCase{3, 2},
                                         PriorityCase{100, 2}, PriorityCase{14, 2},
                                         PriorityCase{15, 15}, PriorityCase{-1, -1},
                                         PriorityCase{-2, -2}, PriorityCase{-3, -2},
                                         PriorityCase{-15, -15}, PriorityCase{-16, -2}));

TEST_F(ThreadTest, NewThreadsInheritTheCreatorsPriority)
{
    // The main thread runs at 0, so a child that reports -2 can only have it from the thread that
    // made it. The -100 marks a child that could not be created, as no level has that value.
    const int id = thread_create_with_priority(
        -2,
        +[](void *) -> int {
            const int child =
                thread_create(+[](void *) -> int { return thread_get_priority(); }, nullptr);
            return child ? thread_wait(child) : -100;
        },
        nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), -2);
}

TEST_F(ThreadTest, IsRunningUntilTheThreadEnds)
{
    int gate = semaphore_create(0, 1);
    ASSERT_NE(gate, 0);
    const int id = thread_create(
        +[](void *p) -> int {
            semaphore_wait(*static_cast<int *>(p));
            return 3;
        },
        &gate);
    ASSERT_NE(id, 0);
    // The closed gate keeps the thread alive, so this check cannot come too late.
    EXPECT_EQ(thread_is_running(id), 1);
    semaphore_signal(gate);
    const auto start = Clock::now();
    // Opening the gate does not say when the thread ends, so the test polls, for at most 30
    // seconds so that it cannot hang.
    while (thread_is_running(id) && seconds_since(start) < 30) {
        thread_yield();
    }
    EXPECT_EQ(thread_is_running(id), 0);
    // Ending does not release the identifier; the exit code is kept until somebody waits for it.
    EXPECT_EQ(thread_wait(id), 3);
    semaphore_destroy(gate);
}

TEST_F(ThreadTest, UnknownThreadIdentifiersNameNothing)
{
    // 0 is the main thread, which can be neither waited for nor asked about here. 1 would be the
    // first identifier given out, but no thread has been made yet.
    for (int id : {0, -1, 1, 17, 1000000}) {
        int code = 5;
        EXPECT_EQ(thread_is_running(id), 0) << id;
        EXPECT_EQ(thread_wait(id), 0) << id;
        EXPECT_EQ(thread_wait2(id, &code), 0) << id;
        EXPECT_EQ(code, 5);
    }
}

// A mask with the lowest n bits set: 4 gives 15. Shifting a 64-bit value by 64 is undefined, so 64
// and above are answered separately.
uint64_t all_cores(int n)
{
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

TEST_F(ThreadTest, AffinityIsLimitedToTheUsableCores)
{
    // A mask has 64 bits, so no more cores than that are counted.
    EXPECT_EQ(thread_get_num_cores(), std::min(portable::usable_cores(), 64));

    // On a thread of its own, so the main thread keeps its mask.
    const int id = thread_create(
        +[](void *) -> int {
            const int n = thread_get_num_cores();
            if (n < 1) {
                return 1;
            }
            // A mask of 0 means no choice, and gives all cores.
            if (thread_set_affinity(0) != 1 || thread_get_affinity() != all_cores(n)) {
                return 2;
            }
            // With 4 cores this asks for bit 4 alone, a core that does not exist.
            if (n < 64 && (thread_set_affinity(uint64_t(1) << n) != 1
                           || thread_get_affinity() != all_cores(n))) {
                return 3;  // bits beyond the cores leave nothing: all cores
            }
            if (thread_set_affinity(1) != 1 || thread_get_affinity() != 1) {
                return 4;
            }
            // Bit 1 is the second core, so this is tried only where there are two.
            if (n >= 2 && (thread_set_affinity(2) != 1 || thread_get_affinity() != 2)) {
                return 5;
            }
            return 0;
        },
        nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), 0);
}

TEST_F(ThreadTest, CreationAffinityAppliesToTheNewThread)
{
    // The third field is the mask. With 1, the thread must find itself on the first core only,
    // without setting anything itself.
    ThreadAttributes attr = {0, 0, 1, nullptr};
    const int id = thread_create_with_attr(
        &attr, +[](void *) -> int { return int(thread_get_affinity()); }, nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(thread_wait(id), 1);
}

// ---- Mutexes ----

struct MutexArgs {
    // Held as plain integers, so that rows can carry values that the enums do not have.
    int type, state;
    bool valid;
};

void PrintTo(const MutexArgs &c, std::ostream *os)
{
    *os << "type " << c.type << " state " << c.state;
}

class MutexCreateTest : public ThreadTest, public testing::WithParamInterface<MutexArgs> {};

TEST_P(MutexCreateTest, AcceptsOnlyKnownValues)
{
    const MutexArgs c = GetParam();
    const int m = mutex_create(MutexType(c.type), MutexState(c.state));
    EXPECT_EQ(m != 0, c.valid);
    // A mutex made locked is held by the thread that made it, so it is released before it is
    // destroyed.
    if (m && c.state == MUTEX_LOCKED) {
        mutex_unlock(m);
    }
    // For the refused rows this destroys identifier 0, which does nothing.
    mutex_destroy(m);
}

INSTANTIATE_TEST_SUITE_P(Values, MutexCreateTest,
                         testing::Values(MutexArgs{0, 0, true}, MutexArgs{1, 0, true},
                                         MutexArgs{0, 1, true}, MutexArgs{1, 1, true},
                                         MutexArgs{2, 0, false}, MutexArgs{-1, 0, false},
                                         MutexArgs{0, 2, false}, MutexArgs{0, -1, false}));

TEST_F(ThreadTest, TimedLockGivesUpOnAHeldMutex)
{
    // The two semaphores put the threads in step: "locked" says that the holder has the mutex,
    // "release" tells it to let go.
    struct Shared {
        int mutex, locked, release;
    } shared = {mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED), semaphore_create(0, 1),
                semaphore_create(0, 1)};
    ASSERT_TRUE(shared.mutex && shared.locked && shared.release);
    const int holder = thread_create(
        +[](void *p) -> int {
            auto *s = static_cast<Shared *>(p);
            mutex_lock(s->mutex);
            semaphore_signal(s->locked);
            semaphore_wait(s->release);
            mutex_unlock(s->mutex);
            return 0;
        },
        &shared);
    ASSERT_NE(holder, 0);
    // Without this wait the test could reach the mutex before the holder does, and the expected
    // refusals would turn into locks.
    semaphore_wait(shared.locked);

    auto start = Clock::now();
    // A timeout of 0 tries once and does not wait. The limits of 5 seconds are wide so that a busy
    // machine does not fail the test.
    EXPECT_EQ(mutex_lock_timeout(shared.mutex, 0), 0);
    EXPECT_LT(seconds_since(start), 5.0);

    start = Clock::now();
    // The time asked for is 10.5 ms but the check starts at 10 ms, so a wait counted in whole
    // milliseconds passes.
    EXPECT_EQ(mutex_lock_timeout(shared.mutex, 0.0105f), 0);
    const double waited = seconds_since(start);
    EXPECT_GE(waited, 0.010);
    EXPECT_LT(waited, 5.0);

    // A negative timeout is refused outright.
    EXPECT_EQ(mutex_lock_timeout(shared.mutex, -1), 0);

    // Released while we wait: the lock is taken within the limit.
    semaphore_signal(shared.release);
    // The holder has been told to let go but may not have done so yet, so this may have to wait
    // for a moment.
    EXPECT_EQ(mutex_lock_timeout(shared.mutex, 30), 1);
    mutex_unlock(shared.mutex);
    EXPECT_EQ(thread_wait(holder), 0);

    EXPECT_EQ(mutex_lock_timeout(shared.mutex, 0), 1);
    mutex_unlock(shared.mutex);
    // Refused even though the mutex is free, so the refusal comes from the timeout and not from
    // the lock.
    EXPECT_EQ(mutex_lock_timeout(shared.mutex, -0.5f), 0);

    mutex_destroy(shared.mutex);
    semaphore_destroy(shared.locked);
    semaphore_destroy(shared.release);
}

TEST_F(ThreadTest, LockedMutexBelongsToItsCreatorAndRecurses)
{
    // Creation counts as the first lock. The two locks below make three, two unlocks leave one,
    // and only the last unlock lets another thread in. The simple type recurses as well.
    const int m = mutex_create(MUTEX_SIMPLE, MUTEX_LOCKED);
    ASSERT_NE(m, 0);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 0);
    mutex_lock(m);
    EXPECT_EQ(mutex_lock_timeout(m, 0), 1);
    mutex_unlock(m);
    mutex_unlock(m);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 0);  // still held once
    mutex_unlock(m);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 1);
    mutex_destroy(m);
}

TEST_F(ThreadTest, MutexExcludesOtherThreads)
{
    struct Shared {
        int mutex;
        int counter;
    } shared = {mutex_create(MUTEX_RECURSIVE, MUTEX_UNLOCKED), 0};
    ASSERT_NE(shared.mutex, 0);
    auto body = +[](void *p) -> int {
        auto *s = static_cast<Shared *>(p);
        for (int i = 0; i < 2000; i++) {
            mutex_lock(s->mutex);
            // The read and the write are kept apart with a yield between them. If the mutex let a
            // second thread in, both would write the same number and increments would be lost.
            const int seen = s->counter;
            thread_yield();
            s->counter = seen + 1;
            mutex_unlock(s->mutex);
        }
        return 0;
    };
    int ids[4];
    for (int &id : ids) {
        id = thread_create(body, &shared);
        ASSERT_NE(id, 0);
    }
    for (int id : ids) {
        thread_wait(id);
    }
    // Four threads with 2000 rounds each.
    EXPECT_EQ(shared.counter, 8000);
    mutex_destroy(shared.mutex);
}

// ---- Semaphores ----

struct SemaphoreArgs {
    int initial, max;
    bool valid;
};

void PrintTo(const SemaphoreArgs &c, std::ostream *os)
{
    *os << "initial " << c.initial << " max " << c.max;
}

class SemaphoreCreateTest : public ThreadTest,
                            public testing::WithParamInterface<SemaphoreArgs> {};

TEST_P(SemaphoreCreateTest, ChecksTheRange)
{
    const SemaphoreArgs c = GetParam();
    const int s = semaphore_create(c.initial, c.max);
    EXPECT_EQ(s != 0, c.valid);
    semaphore_destroy(s);
}

// The starting count must lie between 0 and the maximum, and the maximum must be at least 1. So 2
// of 1 is refused while 5 of 5 is accepted, up to the largest 32-bit signed value.
INSTANTIATE_TEST_SUITE_P(
    Values, SemaphoreCreateTest,
    testing::Values(SemaphoreArgs{2, 1, false}, SemaphoreArgs{-1, 5, false},
                    SemaphoreArgs{0, 0, false}, SemaphoreArgs{0, -1, false},
                    SemaphoreArgs{INT32_MIN, 1, false}, SemaphoreArgs{0, 1, true},
                    SemaphoreArgs{1, 1, true}, SemaphoreArgs{5, 5, true},
                    SemaphoreArgs{0, 0x7FFFFFFF, true},
                    SemaphoreArgs{0x7FFFFFFF, 0x7FFFFFFF, true}));

TEST_F(ThreadTest, SemaphoreCounts)
{
    EXPECT_EQ(semaphore_max_value(), 0x7FFFFFFF);
    // The count runs 2, 1, 0, then a refusal; two signals bring it back to 2, and two waits to 0
    // again.
    const int s = semaphore_create(2, 5);
    ASSERT_NE(s, 0);
    EXPECT_EQ(semaphore_wait_timeout(s, -1), 0);  // refused, takes nothing
    EXPECT_EQ(semaphore_wait_timeout(s, 0), 1);
    EXPECT_EQ(semaphore_wait_timeout(s, 0), 1);
    EXPECT_EQ(semaphore_wait_timeout(s, 0), 0);
    semaphore_signal(s);
    semaphore_signal(s);
    semaphore_wait(s);
    EXPECT_EQ(semaphore_wait_timeout(s, 0), 1);
    EXPECT_EQ(semaphore_wait_timeout(s, 0), 0);

    const auto start = Clock::now();
    EXPECT_EQ(semaphore_wait_timeout(s, 0.05f), 0);
    const double waited = seconds_since(start);
    // Leaves 1 ms below the 50 ms asked for, as timers may round down.
    EXPECT_GE(waited, 0.049);
    EXPECT_LT(waited, 5.0);
    semaphore_destroy(s);
}

TEST_F(ThreadTest, SemaphoreSignalWakesAWaiter)
{
    int s = semaphore_create(0, 1);
    ASSERT_NE(s, 0);
    const int id = thread_create(
        +[](void *p) -> int { return semaphore_wait_timeout(*static_cast<int *>(p), 60); },
        &s);
    ASSERT_NE(id, 0);
    // Gives the thread time to block first. If it is slower than this, the signal stays in the
    // count and its wait still answers 1, so the sleep cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    semaphore_signal(s);
    EXPECT_EQ(thread_wait(id), 1);
    semaphore_destroy(s);
}

// ---- Condition variables ----

TEST_F(ThreadTest, ZeroTimeoutWaitHoldsTheMutexAgain)
{
    const int cv = condvar_create();
    const int m = mutex_create(MUTEX_RECURSIVE, MUTEX_UNLOCKED);
    ASSERT_TRUE(cv && m);
    mutex_lock(m);
    // A wait that times out answers 0 but still returns with the mutex held. The probe from
    // another thread shows it, since a new lock from this one would succeed either way.
    EXPECT_EQ(condvar_wait_timeout(cv, m, 0), 0);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 0);

    const auto start = Clock::now();
    EXPECT_EQ(condvar_wait_timeout(cv, m, 0.03f), 0);
    const double waited = seconds_since(start);
    EXPECT_GE(waited, 0.029);
    EXPECT_LT(waited, 5.0);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 0);

    // A refused wait must neither release the mutex nor lock it once more: the single unlock below
    // has to set it free.
    EXPECT_EQ(condvar_wait_timeout(cv, m, -1), 0);
    mutex_unlock(m);
    EXPECT_EQ(try_lock_elsewhere(m, 0), 1);
    condvar_destroy(cv);
    mutex_destroy(m);
}

// Shared by the waiting threads and the test, which read and change the count only while holding
// the mutex.
struct Waiters {
    int cv, mutex;
    int waiting;  // under mutex
};

// The count goes up under the mutex, and the mutex becomes free only once the thread is inside the
// wait. So a test that holds the mutex and sees the count knows that the thread will receive its
// signal. The answer is 1 if woken and 0 after 30 seconds.
int wait_for_signal(void *p)
{
    auto *w = static_cast<Waiters *>(p);
    mutex_lock(w->mutex);
    w->waiting++;
    const int woken = condvar_wait_timeout(w->cv, w->mutex, 30);
    w->waiting--;
    mutex_unlock(w->mutex);
    return woken;
}

// Waits until `count` waiters sit in the condition variable; answers with the mutex held.
void wait_for_waiters(Waiters &w, int count)
{
    const auto start = Clock::now();
    for (;;) {
        mutex_lock(w.mutex);
        // Returns with the mutex held in both cases, also when the time is up, so the caller must
        // unlock it and check the count itself.
        if (w.waiting == count || seconds_since(start) > 30) {
            return;
        }
        // Let go between looks, or the waiters could never get in to raise the count.
        mutex_unlock(w.mutex);
        thread_yield();
    }
}

TEST_F(ThreadTest, BroadcastWakesEveryWaiter)
{
    Waiters w = {condvar_create(), mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED), 0};
    ASSERT_TRUE(w.cv && w.mutex);
    int ids[3];
    for (int &id : ids) {
        id = thread_create(wait_for_signal, &w);
        ASSERT_NE(id, 0);
    }
    wait_for_waiters(w, 3);
    EXPECT_EQ(w.waiting, 3);
    // Sent with the mutex still held, so no waiter can come or go between the count and the
    // broadcast. The waiters return one by one after the unlock.
    condvar_broadcast(w.cv);
    mutex_unlock(w.mutex);
    for (int id : ids) {
        // An answer of 1 means woken; a waiter that was passed over would time out and answer 0.
        EXPECT_EQ(thread_wait(id), 1);
    }
    condvar_destroy(w.cv);
    mutex_destroy(w.mutex);
}

TEST_F(ThreadTest, SignalWakesAWaiter)
{
    Waiters w = {condvar_create(), mutex_create(MUTEX_RECURSIVE, MUTEX_UNLOCKED), 0};
    ASSERT_TRUE(w.cv && w.mutex);
    const int id = thread_create(wait_for_signal, &w);
    ASSERT_NE(id, 0);
    wait_for_waiters(w, 1);
    condvar_signal(w.cv);
    mutex_unlock(w.mutex);
    EXPECT_EQ(thread_wait(id), 1);
    condvar_destroy(w.cv);
    mutex_destroy(w.mutex);
}

TEST_F(ThreadTest, ProducerAndConsumer)
{
    struct Queue {
        int cv, mutex;
        int items, taken;
    } q = {condvar_create(), mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED), 0, 0};
    ASSERT_TRUE(q.cv && q.mutex);
    const int consumer = thread_create(
        +[](void *p) -> int {
            auto *q = static_cast<Queue *>(p);
            mutex_lock(q->mutex);
            while (q->taken < 100) {
                // The condition is checked again after each wake, as a wait may end with no item
                // there. It also covers signals sent while nobody was waiting: the item count
                // remembers them, so the consumer does not wait for a signal that has already
                // gone.
                while (q->items == 0) {
                    condvar_wait(q->cv, q->mutex);
                }
                q->items--;
                q->taken++;
            }
            mutex_unlock(q->mutex);
            return q->taken;
        },
        &q);
    ASSERT_NE(consumer, 0);
    for (int i = 0; i < 100; i++) {
        // The item is added and signalled under the mutex, so the consumer cannot miss it between
        // its check and its wait.
        mutex_lock(q.mutex);
        q.items++;
        condvar_signal(q.cv);
        mutex_unlock(q.mutex);
    }
    EXPECT_EQ(thread_wait(consumer), 100);
    condvar_destroy(q.cv);
    mutex_destroy(q.mutex);
}

// ---- Identifiers ----

TEST_F(ThreadTest, UnknownIdentifiersDoNothing)
{
    const int m = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    const int cv = condvar_create();
    ASSERT_TRUE(m && cv);
    // Zero, a negative number, numbers never given out and one far beyond them. The waits without
    // a timeout must return at once for these, or the test would hang here.
    for (int id : {0, -1, 77, 100, 1000000}) {
        SCOPED_TRACE(id);
        mutex_lock(id);
        mutex_unlock(id);
        EXPECT_EQ(mutex_lock_timeout(id, 0), 0);
        semaphore_wait(id);
        semaphore_signal(id);
        EXPECT_EQ(semaphore_wait_timeout(id, 0), 0);
        condvar_signal(id);
        condvar_broadcast(id);
        // One good identifier is paired with a bad one, both ways round, so each argument is
        // checked by itself.
        condvar_wait(id, m);
        condvar_wait(cv, id);
        EXPECT_EQ(condvar_wait_timeout(id, m, 0), 0);
        EXPECT_EQ(condvar_wait_timeout(cv, id, 0), 0);
        mutex_destroy(id);
        semaphore_destroy(id);
        condvar_destroy(id);
    }
    mutex_destroy(m);
    condvar_destroy(cv);
    // Destroyed identifiers name nothing.
    EXPECT_EQ(mutex_lock_timeout(m, 0), 0);
    // Destroying twice does nothing.
    mutex_destroy(m);
}

TEST_F(ThreadTest, DestroyedIdentifiersAreReusedLowestFirst)
{
    const int a = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    const int b = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    const int c = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    // The highest is freed first and the lowest last, and the next two creations give 1, then 3.
    // That is the lowest free number each time, not the order of freeing.
    mutex_destroy(c);
    mutex_destroy(a);
    EXPECT_EQ(mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED), 1);
    EXPECT_EQ(mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED), 3);
    for (int id = 1; id <= 3; id++) {
        mutex_destroy(id);
    }

    // Each kind has its own identifiers.
    const int s = semaphore_create(0, 1);
    const int cv = condvar_create();
    EXPECT_EQ(s, 1);
    EXPECT_EQ(cv, 1);
    semaphore_destroy(s);
    condvar_destroy(cv);
}

TEST_F(ThreadTest, ManyObjectsAcrossBlocks)
{
    // The numbers must run on from 1 to 250 without a gap while the store of objects grows.
    int ids[250];
    for (int i = 0; i < 250; i++) {
        ids[i] = semaphore_create(1, 1);
        ASSERT_EQ(ids[i], i + 1);
    }
    for (int id : ids) {
        // Checked only after all of them exist: each semaphore still has its own count of 1, so
        // making the later ones did not disturb the earlier ones.
        EXPECT_EQ(semaphore_wait_timeout(id, 0), 1);
    }
    for (int id : ids) {
        semaphore_destroy(id);
    }
}

}  // namespace

}  // namespace thread_test
