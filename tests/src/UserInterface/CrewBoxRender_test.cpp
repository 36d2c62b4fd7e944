// labels: render
// Crew boxes drawn on Mesa and read back: the frame in its state colour
// over a quarter-strength fill of the same colour, the health bar, and for a
// hovered member with a charged power the widened frame, its panel and the
// cooldown bar.  No images are installed: only the frames and bars, which
// are plain shapes, are checked.

#include "UserInterface/CrewBox.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "render_frame.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace CrewBoxRender_test {

namespace {

constexpr int W = 200, H = 340;

using render_frame::Rgba;

CrewBlueprint Human()
{
    CrewBlueprint bp;
    bp.name = "human";
    return bp;
}

class ChargedCrew : public CrewMember {
public:
    ChargedCrew() : CrewMember(Human(), 0, false, nullptr) {}
    bool HasSpecialPower() override { return true; }
    std::pair<float, float> GetPowerCooldown() override { return {50.0f, 50.0f}; }
    bool PowerReady() override { return true; }
};

class CrewBoxRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        ship_fixtures::SetSpeedFactor(16.0f / 60.0f);
        render_frame::begin_frame(W, H);
    }
    void TearDown() override { render_frame::end_frame(); }

    static void Expect(int x, int y, Rgba want, const std::string &label)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << label << " at " << x << ", " << y;
    }
};

TEST_F(CrewBoxRender, SelectedBoxWithFullHealth)
{
    CrewMember crew(Human(), 0, false, nullptr);
    crew.SetSelectedState(CrewMember::SELECTED);
    CrewBox box(Point(10, 155), &crew, 0);
    box.OnLoop(false);
    box.OnRender();

    // The strip is x 10..96, y 155..182; its top line 2 thick at y 156.
    Expect(50, 155, {120, 255, 120}, "top outline");
    Expect(95, 165, {120, 255, 120}, "right outline");
    // The fill: a quarter of (120, 255, 120) over black.
    Expect(30, 165, {30, 64, 30}, "fill");
    // The health bar: (43, 174), 49 x 4.
    Expect(50, 175, {0, 255, 0}, "health bar");
    Expect(91, 177, {0, 255, 0}, "health bar's last column");
    Expect(92, 177, {30, 64, 30}, "right of the health bar");
    Expect(5, 165, {0, 0, 0}, "left of the strip");
    Expect(120, 165, {0, 0, 0}, "no panel while not hovered");
}

TEST_F(CrewBoxRender, MindControlledBoxIsMagenta)
{
    CrewMember crew(Human(), 0, false, nullptr);
    crew.SetSelectedState(CrewMember::SELECTED);
    crew.bMindControlled = true;
    crew.health.first = 50.0f;
    CrewBox box(Point(10, 185), &crew, 1);
    box.OnLoop(false);
    box.OnRender();

    Expect(50, 185, {255, 0, 255}, "top outline");
    Expect(30, 195, {64, 0, 64}, "fill");
    // Half health: 24 pixels, yellow (24 / 24.5 of full green).
    Expect(60, 205, {255, 250, 0}, "health bar");
    Expect(67, 205, {64, 0, 64}, "right of the health bar");
}

TEST_F(CrewBoxRender, HoveredBoxWithAChargedPower)
{
    ChargedCrew crew;
    CrewBox box(Point(10, 155), &crew, 0);
    box.OnLoop(true);
    box.OnRender();

    const Rgba grey{100, 100, 100}, faint{25, 25, 25};
    // The frame starts 4 left of the strip; the cooldown strip between its
    // left line (x 6..8) and the divider (x 14..16) holds the full bar,
    // (9, 158) 4 x 21, in ion blue.
    Expect(7, 170, grey, "left outline");
    Expect(15, 170, grey, "cooldown divider");
    Expect(11, 170, {133, 231, 237}, "cooldown bar");
    Expect(11, 157, faint, "above the cooldown bar");
    // The top line runs on to the panel's right edge (x 177..179), which
    // runs down to the panel's bottom line (y 323..325).
    Expect(150, 155, grey, "top outline over the panel");
    Expect(178, 250, grey, "panel's right edge");
    Expect(150, 324, grey, "panel's bottom edge");
    Expect(150, 250, faint, "panel fill");
    Expect(185, 250, {0, 0, 0}, "right of the panel");
}

}  // namespace

}  // namespace CrewBoxRender_test
