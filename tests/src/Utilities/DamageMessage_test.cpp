// labels: unit
#include "Utilities/CFPS.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_recorder.h"

namespace DamageMessage_test {

namespace {

// Names the image of a single decimal digit, so d has to be from 0 to 9.
std::string Digit(int d)
{
    return "numbers/Text_" + std::to_string(d) + "_L.png";
}

// Digits from x -32, 16 apart, all at y -46.
std::vector<DamageMessage::Placement> Digits(const std::vector<int> &digits)
{
    std::vector<DamageMessage::Placement> out;
    // The index is cast to int before the sum; as an unsigned value, -32 would wrap around. The
    // third digit lands on -32 + 32 = 0.
    for (size_t i = 0; i < digits.size(); i++) out.push_back({Digit(digits[i]), -32 + 16 * int(i), -46});
    return out;
}

// The sign comes first in the list, 18 left of the first digit, and the digits stay where they are
// without it.
std::vector<DamageMessage::Placement> Signed(const char *sign, const std::vector<int> &digits)
{
    std::vector<DamageMessage::Placement> out{{std::string("numbers/Text_") + sign + ".png", -50, -46}};
    for (const auto &d : Digits(digits)) out.push_back(d);
    return out;
}

// A sign appears only when floatDown is true and the amount is not zero; otherwise -7 shows as a
// plain 7. The last amount is the smallest int, whose magnitude does not fit an int, so the digits
// cannot come from simply negating it.
TEST(DamageMessageTest, NumberLayouts)
{
    const struct {
        int amount;
        bool floatDown;
        std::vector<DamageMessage::Placement> images;
    } cases[] = {
        {305, false, Digits({3, 0, 5})},
        {10, false, Digits({1, 0})},
        {-7, true, Signed("minus", {7})},
        {-7, false, Digits({7})},
        {7, true, Signed("plus", {7})},
        {0, true, Digits({0})},
        {0, false, Digits({0})},
        {2000000000, false, Digits({2, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {-2147483647 - 1, true, Signed("minus", {2, 1, 4, 7, 4, 8, 3, 6, 4, 8})},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(DamageMessage::NumberLayout(c.amount, c.floatDown) == c.images) << c.amount;
    }
}

class DamageMessageRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        // Makes the labels draw from crt::rand, so a test can seed it and predict their offsets.
        Globals::RNG.SetUseSysRand(true);
        CFPS::FPSControl = CFPS{};
        CFPS::FPSControl.SpeedFactor = 4.0f;  // 0.25 s per update
    }
    void TearDown() override
    {
        Globals::RNG.SetUseSysRand(false);
        // The frame timer is global, so it is reset here to keep this speed from reaching other
        // tests.
        CFPS::FPSControl = CFPS{};
        graphics_recorder::uninstall();
    }
};

TEST_F(DamageMessageRunTest, EachLabelDrawsItsOwnOffset)
{
    // Reads two values ahead and then seeds again, so the labels draw the same ones. This relies
    // on construction order and on one draw per label. The remainder by 21 less 10 gives offsets
    // from -10 to 10.
    crt::srand(5);
    const int first = crt::rand();
    const int second = crt::rand();
    crt::srand(5);
    DamageMessage a(1.0f, 12, Pointf(200.0f, 100.0f), false);
    DamageMessage b(1.0f, Pointf(200.0f, 100.0f), DamageMessage::MISS);
    DamageMessage c(1.0f, Pointf(200.0f, 100.0f), DamageMessage::MessageType(7));
    EXPECT_EQ(a.position.x, 200.0f + float(first % 21 - 10));
    EXPECT_EQ(b.position.x, 200.0f + float(second % 21 - 10));
    EXPECT_EQ(a.position.y, 100.0f);
    EXPECT_EQ(a.primitives.size(), 2u);
    EXPECT_EQ(b.primitives.size(), 1u);
    EXPECT_TRUE(c.primitives.empty());
    EXPECT_TRUE(c.tracker.Running());  // invisible but timed
}

TEST_F(DamageMessageRunTest, RunsItsLifetimeThenStops)
{
    DamageMessage m(1.0f, 3, Pointf(0.0f, 0.0f), true);
    std::vector<bool> running;
    // Four updates of 0.25 s fill the 1 s lifetime. The sixth shows that a finished label stays
    // stopped.
    for (int i = 0; i < 6; i++) {
        m.OnLoop();
        running.push_back(m.tracker.Running());
    }
    // At the end after four updates, done (and stopped) on the fifth.
    EXPECT_EQ(running, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(m.tracker.CurrentTime(), 0.0f);
}

}  // namespace

}  // namespace DamageMessage_test
