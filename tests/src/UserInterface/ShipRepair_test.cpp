// labels: unit
// The hull repair button: its place and hit box, the price it prints only
// while active and the colour it prints it in; clicks and frames change
// nothing.

#include "UserInterface/ShipRepair.h"
#include "Utilities/CSurface.h"
#include "Utilities/freetype.h"

#include "../Ship/ship_manager_fixture.h"

#include <gtest/gtest.h>

namespace ShipRepair_test {

namespace {

using ship_manager_fixture::ShipManagerTest;

// Drives a real button against the base fixture's ship and reads what it drew back from the global
// text cache rather than from pixels.
class ShipRepairTest : public ShipManagerTest {
protected:
    void TearDown() override
    {
        // The cache is global, so the last render's entries would otherwise outlive this test.
        freetype::clearCache();
        ShipManagerTest::TearDown();
    }

    // The texts the button printed, with where they start.
    std::vector<std::pair<std::string, Pointf>> Printed()
    {
        // Emptying the cache first ties every entry found below to this one render; a price left
        // from an earlier case would make an inactive button seem to print.
        freetype::clearCache();
        button.OnRender();
        std::vector<std::pair<std::string, Pointf>> out;
        for (const auto &[key, item] : freetype::textCache) out.emplace_back(key.text, Pointf(item.origin.x, item.origin.y));
        return out;
    }

    ShipRepair button;
};

TEST_F(ShipRepairTest, PlacedAsAskedAndClicksDoNothing)
{
    ShipManager &ship = Make(0, Blueprint());
    button.OnInit(&ship, Point(300, 200), true);
    EXPECT_EQ(button.ship, &ship);
    EXPECT_TRUE(button.repairAll);
    EXPECT_EQ(button.position, Point(300, 200));
    EXPECT_EQ(button.GetSize(), Point(169, 40));
    const Globals::Rect hit = button.GetHitBox();
    EXPECT_EQ(hit.x, 300);
    EXPECT_EQ(hit.y, 200);
    EXPECT_EQ(hit.w, 169);
    EXPECT_EQ(hit.h, 40);
    EXPECT_TRUE(button.allowAnyTouch);
    EXPECT_TRUE(button.touchSelectable);

    button.totalCost = 12;
    const int hull = ship.ship.hullIntegrity.first;
    // Scrap of 50 covers the price of 12, so lack of funds can't be why nothing is bought.
    const int scrap = ship.currentScrap = 50;
    // The point is 10 pixels in from the corner (300, 200), well inside the 169 x 40 hit box.
    button.MouseMove(310, 210, false);
    button.MouseClick(310, 210);
    button.Activate();
    button.OnLoop();
    EXPECT_FALSE(button.OnTouch(TOUCH_DOWN, 1, 310, 210, 310, 210));
    EXPECT_FALSE(button.OnTouch(TOUCH_UP, 1, 310, 210, 310, 210));
    EXPECT_EQ(ship.ship.hullIntegrity.first, hull);
    EXPECT_EQ(ship.currentScrap, scrap);
    EXPECT_EQ(button.totalCost, 12);
}

TEST_F(ShipRepairTest, ThePriceShowsOnlyWhileActiveInTheHoverColourWhenHovered)
{
    // Rendering has to work with no ship attached.
    button.OnInit(nullptr, Point(300, 200), false);
    const GL_Color on = ScaledColor(COLOR_BUTTON_ON);
    const GL_Color hover = ScaledColor(GL_Color(245, 238, 163, 1));
    const struct {
        bool active, hovered;
        bool shown;
        GL_Color colour;
    } cases[] = {
        {true, false, true, on},
        {true, true, true, hover},
        {false, true, false, on},
        {false, false, false, on},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " hovered " << c.hovered);
        button.SetActive(c.active);
        // With y kept at 210, x 310 is inside the box and x 10 is left of its edge at 300.
        button.MouseMove(c.hovered ? 310 : 10, 210, false);
        const auto printed = Printed();
        if (c.shown) {
            // Must stop the test on failure, as the next lines index the first entry.
            ASSERT_EQ(printed.size(), 1u);
            // A price of 0 is still a price.
            EXPECT_EQ(printed[0].first, "0");
            // An offset of (135, 13) from the button's corner: 300 + 135 and 200 + 13.
            EXPECT_FLOAT_EQ(printed[0].second.x, 435.0f);
            EXPECT_FLOAT_EQ(printed[0].second.y, 213.0f);
        } else {
            EXPECT_TRUE(printed.empty());
        }
        // The colour the render left set is checked even when nothing is printed: a hovered but
        // inactive button must leave the normal one.
        const GL_Color colour = CSurface::GL_GetColor();
        EXPECT_FLOAT_EQ(colour.r, c.colour.r);
        EXPECT_FLOAT_EQ(colour.g, c.colour.g);
        EXPECT_FLOAT_EQ(colour.b, c.colour.b);
    }
}

}  // namespace

}  // namespace ShipRepair_test
