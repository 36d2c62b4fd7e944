// labels: unit
#include "sysdep/misc/affinity.h"

#include <gtest/gtest.h>

#include <ostream>

namespace affinity_test {

namespace {

// Checks how CPU masks are translated between two numberings: engine masks, where bit n stands for
// the nth CPU the process may use, and system masks, where a bit is the CPU's own number. Two
// tables cover one direction each, feeding their rows to parameterised tests, and a round trip
// ties both functions together. A process mask of zero is a case of its own throughout. The last
// test covers the clamping of thread priorities and shares nothing with the masks.
struct ToSystemCase {
    uint64_t engine, process, system;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. It prints the inputs alone, since EXPECT_EQ already shows the expected value.
void PrintTo(const ToSystemCase &c, std::ostream *os)
{
    *os << std::hex << "engine 0x" << c.engine << " process 0x" << c.process;
}

class AffinityToSystemTest : public testing::TestWithParam<ToSystemCase> {};

TEST_P(AffinityToSystemTest, MapsEngineBitsOntoUsableCpus)
{
    const ToSystemCase c = GetParam();
    // With process 0b1010 the usable CPUs are 1 and 3, so engine 0b110 gives 0b1000: bit 1 becomes
    // CPU 3 and bit 2 has no CPU and is dropped.
    EXPECT_EQ(affinity_to_system(c.engine, c.process), c.system);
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
    // System 0xFF with process 0xF0 gives 0xF: CPUs 4 to 7 are renumbered 0 to 3, and the others
    // vanish. A zero process mask gives all ones.
    EXPECT_EQ(affinity_from_system(c.system, c.process), c.engine);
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
    // Six bits are set, so the five engine bits used below all have a CPU and none is lost on the
    // way.
    const uint64_t process = 0b1011'0110'0001;
    for (uint64_t engine = 0; engine < 32; engine++) {
        EXPECT_EQ(affinity_from_system(affinity_to_system(engine, process), process),
                  engine)
            << engine;
    }
}

TEST(Affinity, CountsCores)
{
    // A zero mask counts as one core, in line with its standing for CPU 0 above.
    EXPECT_EQ(affinity_num_cores(0), 1);
    EXPECT_EQ(affinity_num_cores(0b1010), 2);
    EXPECT_EQ(affinity_num_cores(~uint64_t(0)), 64);
}

TEST(ThreadPriority, ClampsToTheWindowsLevels)
{
    // Only -15 and 15 pass outside the range -2 to 2. Their neighbours on both sides, such as -16
    // and -14, fall back to the nearer end of that range.
    const struct {
        int requested, applied;
    } cases[] = {{-15, -15}, {15, 15}, {-16, -2}, {-14, -2}, {-3, -2}, {-2, -2}, {0, 0},
                 {2, 2},     {3, 2},   {14, 2},   {16, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(thread_clamp_priority(c.requested), c.applied) << c.requested;
    }
}

}  // namespace

}  // namespace affinity_test
