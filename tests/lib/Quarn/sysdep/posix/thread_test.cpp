// labels: unit threads posix
#include "sysdep/sys-thread.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>

#include "sysdep/posix/affinity.h"

namespace {

struct ToSystemCase {
    uint64_t engine, process, system;
};

void PrintTo(const ToSystemCase &c, std::ostream *os)
{
    *os << std::hex << "engine 0x" << c.engine << " process 0x" << c.process;
}

class AffinityToSystemTest : public testing::TestWithParam<ToSystemCase> {};

TEST_P(AffinityToSystemTest, MapsEngineBitsOntoUsableCpus)
{
    const ToSystemCase c = GetParam();
    EXPECT_EQ(posix_affinity_to_system(c.engine, c.process), c.system);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AffinityToSystemTest,
    testing::Values(ToSystemCase{0b10, 0b1010, 0b1000}, ToSystemCase{0b01, 0b1010, 0b0010},
                    ToSystemCase{0b11, 0b1010, 0b1010},
                    ToSystemCase{0b100, 0b1010, 0},        // beyond the usable cores
                    ToSystemCase{0b110, 0b1010, 0b1000},
                    ToSystemCase{0xF, 0xF, 0xF}, ToSystemCase{0x30, 0xF, 0},
                    ToSystemCase{0b1, 0, 0b1},             // a zero mask counts as CPU 0
                    ToSystemCase{0b10, 0, 0},
                    ToSystemCase{~uint64_t(0), 0xF0, 0xF0},
                    ToSystemCase{1, uint64_t(1) << 63, uint64_t(1) << 63},
                    ToSystemCase{uint64_t(1) << 63, ~uint64_t(0), uint64_t(1) << 63},
                    ToSystemCase{0, 0xFF, 0}));

struct FromSystemCase {
    uint64_t system, process, engine;
};

void PrintTo(const FromSystemCase &c, std::ostream *os)
{
    *os << std::hex << "system 0x" << c.system << " process 0x" << c.process;
}

class AffinityFromSystemTest : public testing::TestWithParam<FromSystemCase> {};

TEST_P(AffinityFromSystemTest, NumbersUsableCpusInOrder)
{
    const FromSystemCase c = GetParam();
    EXPECT_EQ(posix_affinity_from_system(c.system, c.process), c.engine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AffinityFromSystemTest,
    testing::Values(FromSystemCase{0b1000, 0b1010, 0b10}, FromSystemCase{0b1010, 0b1010, 0b11},
                    FromSystemCase{0b0101, 0b1010, 0},  // CPUs outside the process
                    FromSystemCase{0xFF, 0xF0, 0xF},
                    FromSystemCase{uint64_t(1) << 63, uint64_t(1) << 63, 1},
                    FromSystemCase{~uint64_t(0), ~uint64_t(0), ~uint64_t(0)},
                    FromSystemCase{0b1, 0, ~uint64_t(0)}));

TEST(Affinity, RoundTripsThroughTheProcessMask)
{
    const uint64_t process = 0b1011'0110'0001;
    for (uint64_t engine = 0; engine < 32; engine++) {
        EXPECT_EQ(posix_affinity_from_system(posix_affinity_to_system(engine, process), process),
                  engine)
            << engine;
    }
}

TEST(Affinity, CountsCores)
{
    EXPECT_EQ(posix_affinity_num_cores(0), 1);
    EXPECT_EQ(posix_affinity_num_cores(0b1010), 2);
    EXPECT_EQ(posix_affinity_num_cores(~uint64_t(0)), 64);
    EXPECT_GE(sys_thread_get_num_cores(), 1);
}

TEST(SysThread, MainThreadHasNoRecord)
{
    EXPECT_EQ(sys_thread_get_id(), nullptr);
    EXPECT_EQ(sys_thread_get_priority(), 0);
    EXPECT_EQ(sys_thread_is_running(nullptr), 0);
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
    SysSemaphoreID s = sys_semaphore_create(0x7FFFFFFF, 0x7FFFFFFF);
    ASSERT_NE(s, nullptr);
    sys_semaphore_signal(s);
    EXPECT_EQ(sys_semaphore_wait(s, 0), 1);
    sys_semaphore_destroy(s);
}

}  // namespace
