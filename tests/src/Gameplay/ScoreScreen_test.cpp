// labels: unit
// The statistics screen's logic over the game's own package: which pages a
// showing opens on, the achievement grid, the layout buttons, the ship
// cycling over the ships the profile has unlocked (ending when none has the
// layout), and input while the ship list is open.
#include "Gameplay/ScoreKeeper.h"

#include "Gameplay/AchievementTracker.h"
#include "Utilities/Settings.h"
#include "progress_world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ScoreScreen_test {

namespace {

constexpr int ESCAPE = 27, UP = 273, DOWN = 274, RIGHT = 275, LEFT = 276;

ScoreKeeper &Keeper() { return ScoreKeeper::Keeper; }

class ScoreScreenTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { progress_world::Close(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        Settings::settings.openedList = 3;
        Keeper().OnInit();
    }

    // Exactly the given (ship, layout) pairs unlocked.
    static void Unlock(std::initializer_list<std::pair<int, int>> ships)
    {
        for (std::vector<bool> &layouts : Keeper().unlocked) layouts.assign(3, false);
        for (const auto &[ship, layout] : ships) Keeper().unlocked[ship][layout] = true;
    }

    // The ship best page of a ship and layout, as after a run that entered
    // only that ship's list.
    static void OpenShipBest(int ship, int layout)
    {
        Keeper().newestHighScore = -1;
        Keeper().newestShipBest = 0;
        Keeper().newestShipType = ship;
        Keeper().newestShipLayout = layout;
        Keeper().Open(false);
    }

    static void Click(const GenericButton &button)
    {
        const Globals::Rect box = button.GetHitBox();
        Keeper().MouseMove(box.x + box.w / 2, box.y + box.h / 2);
        Keeper().MouseClick(box.x + box.w / 2, box.y + box.h / 2);
    }
};

// After a run that entered the top list the screen opens on the top scores;
// after one that entered only its ship's list, on that ship and layout's
// best page; else on the top scores of ship 0.  The right side always opens
// on the statistics, and a new showing clears the close flag.
TEST_F(ScoreScreenTest, ShowingChoosesItsPages)
{
    struct Case {
        const char *what;
        int highScore, shipBest, shipType, shipLayout;
        bool shipBestPage;
        int ship, layout;
    };
    const Case cases[] = {
        {"a new top score", 2, 1, 4, 1, false, 4, 1},
        {"a new best of one ship only", -1, 0, 7, 2, true, 7, 2},
        {"no new entry", -1, -1, 4, 1, false, 0, 0},
    };
    Unlock({{0, 0}, {4, 0}, {4, 1}, {7, 0}, {7, 2}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keeper().activatedRight = true;
        Keeper().activatedLeft = !c.shipBestPage;
        Keeper().gotCloseEvent = true;
        Keeper().newestHighScore = c.highScore;
        Keeper().newestShipBest = c.shipBest;
        Keeper().newestShipType = c.shipType;
        Keeper().newestShipLayout = c.shipLayout;
        Keeper().Open(true);
        EXPECT_EQ(Keeper().activatedLeft, c.shipBestPage);
        EXPECT_FALSE(Keeper().activatedRight);
        EXPECT_FALSE(Keeper().gotCloseEvent);
        EXPECT_EQ(Keeper().selectedShip, c.ship);
        EXPECT_EQ(Keeper().selectedLayout, c.layout);
        EXPECT_EQ(Keeper().stats[STAT_SCRAP].desc_id, "scrap_stat");
        EXPECT_EQ(Keeper().crewStats[CREW_STAT_DODGES].title_id, "crew_evasions");
    }
}

// Twenty-one general achievements in rows of seven, 70 apart from (704, 163)
// with rows 170 apart; an id the data lacks leaves its place empty.
TEST_F(ScoreScreenTest, AchievementGridLeavesMissingIdsOut)
{
    Keeper().Open(false);
    const auto &grid = Keeper().achievements;
    ASSERT_EQ(grid.size(), 21u);
    EXPECT_EQ(grid[0].first->name_id, "ACH_SECTOR_5");
    EXPECT_EQ(grid[0].second, Point(704, 163));
    EXPECT_EQ(grid[6].second, Point(1124, 163));
    EXPECT_EQ(grid[7].first->name_id, "ACH_PACIFIST");
    EXPECT_EQ(grid[7].second, Point(704, 333));
    EXPECT_EQ(grid[20].first->name_id, "ACH_SUFFOCATE");
    EXPECT_EQ(grid[20].second, Point(1124, 503));

    CAchievement *gone = AchievementTracker::Tracker.GetAchievement("ACH_NO_DEATH");
    ASSERT_NE(gone, nullptr);
    gone->name_id = "ACH_NOT_DEFINED";
    Keeper().Open(false);
    gone->name_id = "ACH_NO_DEATH";
    ASSERT_EQ(grid.size(), 20u);
    EXPECT_EQ(grid[12].first->name_id, "ACH_NO_BUYING");
    EXPECT_EQ(grid[13].first->name_id, "ACH_BURNING");
    EXPECT_EQ(grid[13].second, Point(704, 503));
}

// The layout buttons follow the selected ship's unlocks: the shown layout is
// drawn selected and cannot be clicked, a locked one is inactive.  The two
// ships without layout C move A and B 22 to the right and C off screen.
TEST_F(ScoreScreenTest, LayoutButtonsFollowTheShip)
{
    struct Case {
        int ship, layout;
        bool activeA, activeB, activeC, selectedB, selectedC;
        int xA, xB, xC;
    };
    const Case cases[] = {
        {1, 0, false, true, false, false, false, 250, 295, 340},
        {1, 1, true, false, false, true, false, 250, 295, 340},
        {2, 2, true, false, false, false, true, 250, 295, 340},
        {8, 0, false, true, false, false, false, 272, 317, 2340},
        {9, 1, true, false, false, false, false, 272, 317, 2340},
    };
    Unlock({{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 2}, {8, 0}, {8, 1}, {9, 0}});
    for (const Case &c : cases) {
        SCOPED_TRACE("ship " + std::to_string(c.ship) + " layout " + std::to_string(c.layout));
        OpenShipBest(c.ship, c.layout);
        EXPECT_EQ(Keeper().typeA.GetActive(), c.activeA);
        EXPECT_EQ(Keeper().typeB.GetActive(), c.activeB);
        EXPECT_EQ(Keeper().typeC.GetActive(), c.activeC);
        EXPECT_EQ(Keeper().typeA.bRenderSelected, c.layout == 0);
        EXPECT_EQ(Keeper().typeB.bRenderSelected, c.selectedB);
        EXPECT_EQ(Keeper().typeC.bRenderSelected, c.selectedC);
        EXPECT_EQ(Keeper().typeA.GetLocation(), Point(c.xA, 155));
        EXPECT_EQ(Keeper().typeB.GetLocation(), Point(c.xB, 155));
        EXPECT_EQ(Keeper().typeC.GetLocation(), Point(c.xC, 155));
    }
}

// The arrow keys step to the previous or next ship that has the shown
// layout, wrapping between 9 and 0.  Off the ship best page they are not
// used.
TEST_F(ScoreScreenTest, ArrowKeysCycleOverUnlockedShips)
{
    struct Case {
        int ship, layout, key, expected;
    };
    const Case cases[] = {
        {0, 0, RIGHT, 3}, {3, 0, RIGHT, 7}, {7, 0, RIGHT, 0}, {0, 0, LEFT, 7},
        {3, 0, LEFT, 0},  {5, 1, RIGHT, 2}, {2, 1, LEFT, 5},  {2, 1, RIGHT, 5},
    };
    Unlock({{0, 0}, {3, 0}, {7, 0}, {2, 1}, {5, 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE("ship " + std::to_string(c.ship) + " key " + std::to_string(c.key));
        OpenShipBest(c.ship, c.layout);
        EXPECT_TRUE(Keeper().KeyDown(c.key));
        EXPECT_EQ(Keeper().selectedShip, c.expected);
        EXPECT_EQ(Keeper().selectedLayout, c.layout);
    }

    Keeper().newestShipBest = -1;
    Keeper().Open(false);
    ASSERT_FALSE(Keeper().activatedLeft);
    EXPECT_FALSE(Keeper().KeyDown(RIGHT));
    EXPECT_EQ(Keeper().selectedShip, 0);
}

// Up and down may choose a layout no ship has; stepping ships then tries
// each ship once and keeps the selection instead of searching forever.
TEST_F(ScoreScreenTest, CyclingEndsWhenNoShipHasTheLayout)
{
    Unlock({{0, 0}, {0, 1}, {3, 0}});
    OpenShipBest(0, 1);
    ASSERT_TRUE(Keeper().typeA.GetActive());
    EXPECT_TRUE(Keeper().KeyDown(UP));
    EXPECT_EQ(Keeper().selectedLayout, 2);
    for (int key : {RIGHT, LEFT}) {
        EXPECT_TRUE(Keeper().KeyDown(key));
        EXPECT_EQ(Keeper().selectedShip, 0);
        EXPECT_EQ(Keeper().selectedLayout, 2);
    }
    // Down from C goes to B, then to A, where ship 0 has a neighbour again.
    EXPECT_TRUE(Keeper().KeyDown(DOWN));
    EXPECT_EQ(Keeper().selectedLayout, 1);
    EXPECT_TRUE(Keeper().KeyDown(DOWN));
    EXPECT_EQ(Keeper().selectedLayout, 0);
    EXPECT_TRUE(Keeper().KeyDown(RIGHT));
    EXPECT_EQ(Keeper().selectedShip, 3);

    // With no layout button usable the keys are not taken.
    Unlock({{0, 0}});
    OpenShipBest(0, 0);
    EXPECT_FALSE(Keeper().KeyDown(UP));
    EXPECT_EQ(Keeper().selectedLayout, 0);
}

// The arrows are usable only when another ship has the layout of the last
// showing; with ship 0 alone a click on them changes nothing.  The tabs flip
// the pages, a layout button shows its layout, the close button raises the
// close flag.
TEST_F(ScoreScreenTest, ClicksOnTheScreensButtons)
{
    Unlock({{0, 0}});
    OpenShipBest(0, 0);
    EXPECT_FALSE(Keeper().leftButton.GetActive());
    EXPECT_FALSE(Keeper().rightButton.GetActive());
    Click(Keeper().rightButton);
    Click(Keeper().leftButton);
    EXPECT_EQ(Keeper().selectedShip, 0);

    Unlock({{0, 0}, {0, 1}, {6, 0}});
    OpenShipBest(0, 0);
    ASSERT_TRUE(Keeper().rightButton.GetActive());
    Click(Keeper().rightButton);
    EXPECT_EQ(Keeper().selectedShip, 6);
    Click(Keeper().leftButton);
    EXPECT_EQ(Keeper().selectedShip, 0);
    Click(Keeper().typeB);
    EXPECT_EQ(Keeper().selectedLayout, 1);
    EXPECT_FALSE(Keeper().typeB.GetActive());

    // Without a display the tab images have no size to hit: give the tabs
    // their art's boxes.
    Keeper().rightButtons[0].SetHitBox(Globals::Rect(838, 38, 372, 46));
    Keeper().leftButtons[1].SetHitBox(Globals::Rect(43, 38, 292, 46));
    Click(Keeper().rightButtons[0]);
    EXPECT_TRUE(Keeper().activatedRight);
    Click(Keeper().leftButtons[1]);
    EXPECT_FALSE(Keeper().activatedLeft);
    EXPECT_FALSE(Keeper().gotCloseEvent);
    Click(Keeper().closeButton);
    EXPECT_TRUE(Keeper().gotCloseEvent);
}

// While the ship list is open it has every key; Escape closes the list, not
// the screen.  A ship picked in the list becomes the page's ship and layout.
TEST_F(ScoreScreenTest, ShipListTakesInputWhileOpen)
{
    Unlock({{0, 0}, {3, 0}, {3, 1}});
    OpenShipBest(0, 0);
    Click(Keeper().listButton);
    ASSERT_TRUE(Keeper().shipSelect.bOpen);
    EXPECT_TRUE(Keeper().KeyDown(RIGHT));
    EXPECT_EQ(Keeper().selectedShip, 0);
    EXPECT_TRUE(Keeper().KeyDown(ESCAPE));
    EXPECT_FALSE(Keeper().shipSelect.bOpen);
    EXPECT_FALSE(Keeper().gotCloseEvent);
    EXPECT_TRUE(Keeper().activatedLeft);
    // Closed, Escape is the owner's to handle.
    EXPECT_FALSE(Keeper().KeyDown(ESCAPE));

    Click(Keeper().listButton);
    ASSERT_TRUE(Keeper().shipSelect.bOpen);
    Keeper().shipSelect.currentType = 1;
    Keeper().shipSelect.SelectShip(3);
    ASSERT_EQ(Keeper().shipSelect.GetSelection(), 3);
    Keeper().MouseClick(0, 0);
    EXPECT_FALSE(Keeper().shipSelect.bOpen);
    EXPECT_EQ(Keeper().selectedShip, 3);
    EXPECT_EQ(Keeper().selectedLayout, 1);
}

}  // namespace

}  // namespace ScoreScreen_test
