// labels: unit
#include "Utilities/Globals.h"
#include "Utilities/Random.h"

#include <quarn/random.h>

#include <gtest/gtest.h>

#include <set>

namespace Random_test {

namespace {

TEST(RuntimeRand, ClassicSequenceAfterSeedOne)
{
    // state = state * 214013 + 2531011; the answer is bits 16-30.
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected) EXPECT_EQ(crt::rand(), e);
}

TEST(RuntimeRand, StaysWithinItsRange)
{
    crt::srand(0xDEADBEEF);
    for (int i = 0; i < 1000; i++) {
        const int r = crt::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, crt::RAND_MAX_VALUE);
    }
}

class RngTest : public ::testing::Test {
protected:
    void TearDown() override { Globals::RNG.SetUseSysRand(false); }
};

TEST_F(RngTest, SwitchSelectsTheGenerator)
{
    Globals::RNG.SetUseSysRand(true);
    EXPECT_EQ(Globals::RNG.GetMax(), 32767);
    Globals::RNG.SetSeed(1);
    EXPECT_EQ(Globals::RNG.Get(), 41);

    Globals::RNG.SetUseSysRand(false);
    EXPECT_EQ(Globals::RNG.GetMax(), 2147483647);
    Globals::RNG.SetSeed(5);
    srandom32(5);
    const int engine = random32();
    Globals::RNG.SetSeed(5);
    EXPECT_EQ(Globals::RNG.Get(), engine);
    // Seeding one generator leaves the other alone.
    crt::srand(1);
    Globals::RNG.SetSeed(77);
    EXPECT_EQ(crt::rand(), 41);
}

TEST_F(RngTest, SelectAmountDrawOrder)
{
    Globals::RNG.SetUseSysRand(true);

    // (2, 5, -1): one draw, min + r % 4.
    crt::srand(1);
    EXPECT_EQ(RandomAmount(2, 5, -1).SelectAmount(), 2 + 41 % 4);
    EXPECT_EQ(crt::rand(), 18467);  // exactly one number was used

    // Chance of none: the first draw decides (41 % 100 = 41 < 50 → none), nothing more is drawn.
    crt::srand(1);
    EXPECT_EQ(RandomAmount(2, 5, 0.5f).SelectAmount(), 0);
    EXPECT_EQ(crt::rand(), 18467);

    // 41 is not below 100 × 0.4: the amount comes from the second draw.
    crt::srand(1);
    EXPECT_EQ(RandomAmount(2, 5, 0.4f).SelectAmount(), 2 + 18467 % 4);

    // max 0: min, without drawing.
    crt::srand(1);
    EXPECT_EQ(RandomAmount(7, 0, -1).SelectAmount(), 7);
    EXPECT_EQ(RandomAmount().SelectAmount(), 0);
    EXPECT_EQ(crt::rand(), 41);
}

TEST_F(RngTest, SelectAmountRanges)
{
    for (int i = 0; i < 200; i++) {
        EXPECT_EQ(RandomAmount(3, 3, -1).SelectAmount(), 3);
        EXPECT_EQ(RandomAmount(1, 4, 1.0f).SelectAmount(), 0);
    }
    const RandomAmount amount(2, 5, -1);
    std::set<int> seen;
    for (int i = 0; i < 400; i++) seen.insert(amount.SelectAmount());
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(amount.min, 2);
    EXPECT_EQ(amount.max, 5);
    // A reversed range does not fail.
    EXPECT_EQ(RandomAmount(9, 4, -1).SelectAmount(), 9);
}

}  // namespace

}  // namespace Random_test
