// labels: unit threads posix
#include "sysdep/sys-thread.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>

namespace thread_test {

namespace {

// Checks the thread, mutex, condition variable and semaphore wrappers at their edges: null
// objects, a thread without a record, a thread waiting on itself and a semaphore at its maximum.
// Threads are created from an attribute block, return an int and are collected by a wait that
// yields this int. The waits and locks tested here answer 1 for success and 0 for refusal.
TEST(Affinity, CountsTheProcessCores)
{
    EXPECT_GE(sys_thread_get_num_cores(), 1);
}

TEST(SysThread, MainThreadHasNoRecord)
{
    EXPECT_EQ(sys_thread_get_id(), nullptr);
    EXPECT_EQ(sys_thread_get_priority(), 0);
    EXPECT_EQ(sys_thread_is_running(nullptr), 0);
    // A refused wait must leave the result variable alone, so it starts with a value that is
    // checked afterwards.
    int code = 3;
    EXPECT_EQ(sys_thread_wait(nullptr, &code), 0);
    EXPECT_EQ(code, 3);
}

TEST(SysThread, RecordIsVisibleInsideAndWaitingOnItselfIsRefused)
{
    const ThreadAttributes attr = {0, 0, 0, nullptr};
    SysThreadID thread = sys_thread_create(
        &attr,
        +[](void *) -> int {
            SysThreadID self = sys_thread_get_id();
            if (!self || !sys_thread_is_running(self)) {
                return -1;
            }
            int code = 5;
            // Waiting on itself could never end, so it must be refused with code unchanged. The
            // distinct return values tell the outer wait which check failed.
            return sys_thread_wait(self, &code) == 0 && code == 5 ? 8 : -2;
        },
        nullptr);
    ASSERT_NE(thread, nullptr);
    int code = 0;
    ASSERT_EQ(sys_thread_wait(thread, &code), 1);
    EXPECT_EQ(code, 8);
}

TEST(SysThread, WaitWithoutResultStillFreesTheRecord)
{
    const ThreadAttributes attr = {0, 0, 0, nullptr};
    SysThreadID thread = sys_thread_create(&attr, +[](void *) -> int { return 1; }, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(sys_thread_wait(thread, nullptr), 1);
    // Without attributes or without a function no thread is started.
    EXPECT_EQ(sys_thread_create(nullptr, +[](void *) -> int { return 1; }, nullptr), nullptr);
    EXPECT_EQ(sys_thread_create(&attr, nullptr, nullptr), nullptr);
}

TEST(SysMutex, NullObjectsAreIgnored)
{
    EXPECT_EQ(sys_mutex_lock(nullptr, -1), 0);
    EXPECT_EQ(sys_mutex_lock(nullptr, 0), 0);
    sys_mutex_unlock(nullptr);
    sys_mutex_destroy(nullptr);
    EXPECT_EQ(sys_semaphore_wait(nullptr, 0), 0);
    sys_semaphore_signal(nullptr);
    sys_semaphore_destroy(nullptr);
    EXPECT_EQ(sys_condvar_wait(nullptr, nullptr, 0), 0);
    sys_condvar_signal(nullptr, 1);
    sys_condvar_destroy(nullptr);
}

TEST(SysSemaphore, SignalAtTheMaximumChangesNothing)
{
    EXPECT_EQ(sys_semaphore_max_value(), 0x7FFFFFFF);
    EXPECT_EQ(sys_semaphore_create(-1, 1), nullptr);
    // The semaphore starts full, so the signal has no room to count up and must not overflow.
    SysSemaphoreID s = sys_semaphore_create(0x7FFFFFFF, 0x7FFFFFFF);
    ASSERT_NE(s, nullptr);
    sys_semaphore_signal(s);
    EXPECT_EQ(sys_semaphore_wait(s, 0), 1);
    sys_semaphore_destroy(s);
}

}  // namespace

}  // namespace thread_test
