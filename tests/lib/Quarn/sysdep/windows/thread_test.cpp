// labels: unit threads
#include "sysdep/sys-thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "sysdep/misc/affinity.h"
#include "sysdep/windows/kernel.h"

namespace {

// Runs the Windows thread, mutex, semaphore and condition variable functions on real threads and
// checks what they return. Workers are handed to start(), often with a pointer to a struct on the
// test's stack, and wait_for() joins the thread and hands back its exit code, so the struct has to
// live until that join. The order between threads comes from semaphores, joins or a counter kept
// under a mutex. The condition variable cases run once per implementation, chosen by a global
// switch that the fixture sets first and puts back last.
SysThreadID start(int priority, ThreadFunction *function, void *param, uint64_t affinity = 0)
{
    const ThreadAttributes attr = {priority, 0, affinity, nullptr};
    return sys_thread_create(&attr, function, param);
}

int wait_for(SysThreadID thread)
{
    // None of the workers here returns -1000, so a wait that stores no code also fails the
    // caller's comparison.
    int code = -1000;
    EXPECT_EQ(sys_thread_wait(thread, &code), 1);
    return code;
}

/*-------------------------------- Threads -------------------------------*/

TEST(WindowsThread, PrioritiesAreClampedToTheWindowsLevels)
{
    // The Windows levels are -15, -2, -1, 0, 1, 2 and 15. A request of -7 therefore lands on
    // LOWEST (-2) and 7 on HIGHEST (2), while only the extremes -15 and 15 reach IDLE and
    // TIME_CRITICAL.
    const struct {
        int requested, applied;
    } cases[] = {{-15, THREAD_PRIORITY_IDLE}, {15, THREAD_PRIORITY_TIME_CRITICAL},
                 {-7, THREAD_PRIORITY_LOWEST}, {7, THREAD_PRIORITY_HIGHEST},
                 {-1, THREAD_PRIORITY_BELOW_NORMAL}, {0, THREAD_PRIORITY_NORMAL}};
    for (const auto &c : cases) {
        // The thread reads its own priority and returns it as the exit code, so the check sees the
        // level in force while it runs. The unary plus turns the captureless lambda into a plain
        // function pointer.
        SysThreadID thread = start(c.requested, +[](void *) { return sys_thread_get_priority(); },
                                   nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(wait_for(thread), c.applied) << c.requested;
    }
}

TEST(WindowsThread, RecordIsVisibleInsideAndWaitingOnItselfIsRefused)
{
    // The thread that runs the tests was not made by sys_thread_create(), so it has no record.
    EXPECT_EQ(sys_thread_get_id(), nullptr);
    SysThreadID thread = start(0, +[](void *) -> int {
        SysThreadID self = sys_thread_get_id();
        if (!self || !sys_thread_is_running(self)) {
            return -1;
        }
        // The 5 is a marker: a refused wait must answer 0 and leave the code alone. The exit code
        // tells failures apart: -1 for a missing or stopped record, -2 for a wait that was not
        // refused properly, 8 for success.
        int code = 5;
        return sys_thread_wait(self, &code) == 0 && code == 5 ? 8 : -2;
    }, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(wait_for(thread), 8);
}

TEST(WindowsThread, ExitEndsTheThreadWithItsCode)
{
    SysThreadID thread = start(0, +[](void *) -> int {
        // Nothing is returned after this call, because it must not come back; the 23 reaches
        // wait_for() through the exit call alone.
        sys_thread_exit(23);
    }, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(wait_for(thread), 23);
}

/*------------------------------- Affinity -------------------------------*/

TEST(WindowsThread, AffinityGoesThroughTheProcessMask)
{
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    const int cores = sys_thread_get_num_cores();
    // The count has to follow the cores this process may use, which can be fewer than the system
    // has.
    EXPECT_EQ(cores, affinity_num_cores(process));

    // Engine bit 0 is the process's first core, wherever the mask starts.
    SysThreadID thread = start(0, +[](void *) -> int {
        // With a process mask of 0xF0, engine bit 0 would be system core 4, and the thread must
        // still read back 1 rather than 0x10.
        return static_cast<int>(sys_thread_get_affinity());
    }, nullptr, 1);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(wait_for(thread), 1);

    struct Result {
        int set;
        uint64_t read_back;
    };
    Result result = {};
    // This thread starts without an affinity and sets its own. The results travel in a struct
    // because an exit code is an int and the mask has 64 bits; they are read only after the join.
    thread = start(0, +[](void *param) -> int {
        Result *r = static_cast<Result *>(param);
        r->set = sys_thread_set_affinity(1);
        r->read_back = sys_thread_get_affinity();
        return 0;
    }, &result);
    ASSERT_NE(thread, nullptr);
    wait_for(thread);
    EXPECT_EQ(result.set, 1);
    EXPECT_EQ(result.read_back, 1u);

    // Without a usable core nothing is applied.
    if (cores < 64) {
        // Bit number `cores` is one past the last core: with 4 cores the mask is 16. The guard
        // above is needed because shifting a 64-bit value by 64 is undefined.
        EXPECT_EQ(sys_thread_set_affinity(uint64_t(1) << cores), 0);
    }
}

/*-------------------------------- Mutexes -------------------------------*/

struct Holder {
    SysMutexID mutex;
    SysSemaphoreID locked;   // signalled once the holder has the mutex
    SysSemaphoreID release;  // the holder lets go when this is signalled
};

// Keeps the mutex for exactly as long as a test wants: it reports through `locked`, then blocks on
// `release`. Lock and unlock both happen on this thread, since the mutex belongs to the thread
// that took it.
int hold_mutex(void *param)
{
    Holder *h = static_cast<Holder *>(param);
    sys_mutex_lock(h->mutex, -1);
    sys_semaphore_signal(h->locked);
    sys_semaphore_wait(h->release, -1);
    sys_mutex_unlock(h->mutex);
    return 0;
}

TEST(WindowsMutex, TimedLocksGiveUpOnAMutexHeldElsewhere)
{
    // Both semaphores start at 0, so each wait blocks until the other thread has signalled.
    Holder h = {sys_mutex_create(0, 0), sys_semaphore_create(0, 1), sys_semaphore_create(0, 1)};
    ASSERT_TRUE(h.mutex && h.locked && h.release);
    SysThreadID holder = start(0, hold_mutex, &h);
    ASSERT_NE(holder, nullptr);
    // Without this wait the test could reach the mutex before the holder does, and the locks below
    // would succeed.
    ASSERT_EQ(sys_semaphore_wait(h.locked, -1), 1);

    EXPECT_EQ(sys_mutex_lock(h.mutex, 0), 0);
    // 10.5 ms, a limit that is not a whole number of milliseconds.
    EXPECT_EQ(sys_mutex_lock(h.mutex, 0.0105f), 0);

    sys_semaphore_signal(h.release);
    // The signal only allows the holder to unlock; the join proves that it has.
    wait_for(holder);
    // Free again: the first try takes it.
    EXPECT_EQ(sys_mutex_lock(h.mutex, 0), 1);
    sys_mutex_unlock(h.mutex);

    sys_mutex_destroy(h.mutex);
    sys_semaphore_destroy(h.locked);
    sys_semaphore_destroy(h.release);
}

TEST(WindowsMutex, ATimedLockWaitsForTheHolderToLetGo)
{
    Holder h = {sys_mutex_create(0, 0), sys_semaphore_create(0, 1), sys_semaphore_create(0, 1)};
    SysThreadID holder = start(0, hold_mutex, &h);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(sys_semaphore_wait(h.locked, -1), 1);
    // Signalled before the lock, so the mutex may be held or already free when the lock is tried.
    // Both orders must answer 1.
    sys_semaphore_signal(h.release);
    // A limit no run reaches: the lock comes when the holder lets go.
    EXPECT_EQ(sys_mutex_lock(h.mutex, 600.0f), 1);
    sys_mutex_unlock(h.mutex);
    wait_for(holder);
    sys_mutex_destroy(h.mutex);
    sys_semaphore_destroy(h.locked);
    sys_semaphore_destroy(h.release);
}

TEST(WindowsMutex, CreatedLockedItIsHeldByItsCreatorAndRecursive)
{
    SysMutexID mutex = sys_mutex_create(0, 1);
    ASSERT_NE(mutex, nullptr);
    // The creator already holds one level, so this succeeds by recursion and makes it two.
    EXPECT_EQ(sys_mutex_lock(mutex, 0), 1);
    struct Probe {
        SysMutexID mutex;
        std::atomic<int> got;
    } probe = {mutex, {-1}};
    // Has to run on another thread, because the owner's own try would succeed by recursion. A
    // successful try is undone at once so that the thread does not end while holding the mutex.
    auto try_lock = +[](void *param) -> int {
        Probe *p = static_cast<Probe *>(param);
        const int got = sys_mutex_lock(p->mutex, 0);
        if (got) {
            sys_mutex_unlock(p->mutex);
        }
        p->got = got;
        return 0;
    };
    wait_for(start(0, try_lock, &probe));
    EXPECT_EQ(probe.got, 0);
    // Two levels held: one unlock still leaves it held.
    sys_mutex_unlock(mutex);
    wait_for(start(0, try_lock, &probe));
    EXPECT_EQ(probe.got, 0);
    sys_mutex_unlock(mutex);
    wait_for(start(0, try_lock, &probe));
    EXPECT_EQ(probe.got, 1);
    sys_mutex_destroy(mutex);
}

/*------------------------------ Semaphores ------------------------------*/

TEST(WindowsSemaphore, CountsUpToTheSystemMaximum)
{
    EXPECT_EQ(sys_semaphore_max_value(), 0x7FFFFFFF);
    // A negative starting count gives no semaphore.
    EXPECT_EQ(sys_semaphore_create(-1, 5), nullptr);
    // The count of 2 serves two waits; the third gives up at once and the fourth after its 2 ms
    // limit.
    SysSemaphoreID semaphore = sys_semaphore_create(2, 2);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(sys_semaphore_wait(semaphore, 0), 1);
    EXPECT_EQ(sys_semaphore_wait(semaphore, 0), 1);
    EXPECT_EQ(sys_semaphore_wait(semaphore, 0), 0);
    EXPECT_EQ(sys_semaphore_wait(semaphore, 0.002f), 0);
    sys_semaphore_signal(semaphore);
    // The signal brought the count back to 1, so even a wait without a limit returns. Without it
    // this line would block for good.
    EXPECT_EQ(sys_semaphore_wait(semaphore, -1), 1);
    sys_semaphore_destroy(semaphore);
}

/*-------------------------- Condition variables -------------------------*/

// Every case runs on the system's condition variables and on the fallback.
class WindowsCondVar : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        // Chosen before the condvar is created, so that creation and use fall under the same
        // setting.
        windows_condvar_force_fallback(GetParam() ? 1 : 0);
        condvar = sys_condvar_create();
        mutex = sys_mutex_create(0, 0);
        ASSERT_NE(condvar, nullptr);
        ASSERT_NE(mutex, nullptr);
    }
    void TearDown() override
    {
        sys_condvar_destroy(condvar);
        sys_mutex_destroy(mutex);
        // The switch is global and would otherwise carry over into tests outside this fixture.
        windows_condvar_force_fallback(0);
    }

    SysCondVarID condvar = nullptr;
    SysMutexID mutex = nullptr;
};

std::string PrintCondVarKind(const testing::TestParamInfo<bool> &info)
{
    return info.param ? "Fallback" : "Native";
}

TEST_P(WindowsCondVar, ATimeOutAnswers0AndHoldsTheMutexAgain)
{
    sys_mutex_lock(mutex, -1);
    EXPECT_EQ(sys_condvar_wait(condvar, mutex, 0), 0);
    EXPECT_EQ(sys_condvar_wait(condvar, mutex, 0.003f), 0);
    struct Probe {
        SysMutexID mutex;
        int got;
    } probe = {mutex, -1};
    // Proves that the timed-out wait took the mutex back. The try must come from another thread,
    // since the mutex is recursive and this thread would get it either way.
    wait_for(start(0, +[](void *param) -> int {
        Probe *p = static_cast<Probe *>(param);
        p->got = sys_mutex_lock(p->mutex, 0);
        return 0;
    }, &probe));
    EXPECT_EQ(probe.got, 0);
    sys_mutex_unlock(mutex);

    // A signal without waiters is not kept for a later wait.
    sys_condvar_signal(condvar, 0);
    // The second argument chooses between waking one waiter (0) and all of them (1). If either
    // were remembered, the wait below would answer 1.
    sys_condvar_signal(condvar, 1);
    sys_mutex_lock(mutex, -1);
    EXPECT_EQ(sys_condvar_wait(condvar, mutex, 0), 0);
    sys_mutex_unlock(mutex);
}

struct Waiters {
    SysCondVarID condvar;
    SysMutexID mutex;
    int waiting;  // under mutex
    int woken;    // under mutex
    bool go;      // under mutex
};

int wait_until_go(void *param)
{
    Waiters *w = static_cast<Waiters *>(param);
    sys_mutex_lock(w->mutex, -1);
    // Counted under the mutex, which is given up only inside the wait. Whoever reads the new count
    // under the mutex thus knows that this thread is already waiting.
    w->waiting++;
    // A condition variable may wake without a signal, so `go` is tested again each time.
    while (!w->go) {
        sys_condvar_wait(w->condvar, w->mutex, -1);
    }
    w->woken++;
    sys_mutex_unlock(w->mutex);
    return 0;
}

// Waits until `count` threads are inside the wait (their mutex released).
void wait_for_waiters(Waiters *w, int count)
{
    for (;;) {
        sys_mutex_lock(w->mutex, -1);
        const int waiting = w->waiting;
        // Released between tries, or the workers could never get in to raise the count.
        sys_mutex_unlock(w->mutex);
        if (waiting >= count) {
            return;
        }
        Sleep(1);
    }
}

TEST_P(WindowsCondVar, ABroadcastWakesEveryWaiter)
{
    Waiters w = {condvar, mutex, 0, 0, false};
    SysThreadID threads[3];
    for (SysThreadID &t : threads) {
        t = start(0, wait_until_go, &w);
        ASSERT_NE(t, nullptr);
    }
    wait_for_waiters(&w, 3);
    sys_mutex_lock(mutex, -1);
    w.go = true;
    sys_mutex_unlock(mutex);
    // Signalling after the unlock loses nobody: all three threads are in the wait and `go` is
    // already set.
    sys_condvar_signal(condvar, 1);
    for (SysThreadID t : threads) {
        wait_for(t);
    }
    EXPECT_EQ(w.woken, 3);
}

TEST_P(WindowsCondVar, ASignalWakesOneWaiter)
{
    Waiters w = {condvar, mutex, 0, 0, false};
    SysThreadID thread = start(0, wait_until_go, &w);
    ASSERT_NE(thread, nullptr);
    wait_for_waiters(&w, 1);
    sys_mutex_lock(mutex, -1);
    w.go = true;
    // Signalled under the mutex: the waiter wakes once it is released.
    sys_condvar_signal(condvar, 0);
    sys_mutex_unlock(mutex);
    wait_for(thread);
    EXPECT_EQ(w.woken, 1);
}

// Bool() yields false and true, so each case runs as Native and as Fallback.
INSTANTIATE_TEST_SUITE_P(Kinds, WindowsCondVar, testing::Bool(), PrintCondVarKind);

}  // namespace
