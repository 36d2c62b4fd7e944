// labels: unit
// The touch tooltip on a hand-made clock: the tap that opens it, the snap at
// 2500 pixels a second, the flick and the 10 % and 90 % rules on release, a
// cancelled drag, the hit boxes and the text that rebuilds only when it
// changes.  Its text "abcdefghij" measures 80 by 8 (toolkit_faces.h), so the
// tray is 100 wide and 32 high; the tab image is 20 x 48.

#include "UserInterface/TouchTooltip.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "graphics_recorder.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>
#include <quarn/time.h>

#include <memory>

#include <string>
#include <vector>

namespace TouchTooltip_test {

namespace {

double now = 0.0;
double FakeClock() { return now; }

class Touch : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{12, 8}});
        ResourceControl::GlobalResources.images["img/ipad/tooltips_tab.png"] = &tabImage;
        ResourceControl::GlobalResources.images["img/ipad/tooltips_border.png"] = &borderImage;
        now = 100.0;
        TouchTooltip::clock = FakeClock;
    }
    void TearDown() override
    {
        tip.reset();
        TouchTooltip::clock = time_now;
        ResourceControl::GlobalResources.images.erase("img/ipad/tooltips_tab.png");
        ResourceControl::GlobalResources.images.erase("img/ipad/tooltips_border.png");
        toolkit_faces::Clear();
        graphics_recorder::uninstall();
    }

    // Anchored at (100, 200), open to the right: the tab's hit box is
    // (88, 166, 40, 68), the tray's (100, 184, slide, 32).
    TouchTooltip *Make(bool mirror = false)
    {
        tip = std::make_unique<TouchTooltip>(Point(100, 200), mirror, "abcdefghij");
        tip->OnLoop();
        return tip.get();
    }

    // Opens it fully.
    void Open()
    {
        tip->OnTouch(TOUCH_DOWN, 9, 100, 200, 100, 200);
        tip->OnTouch(TOUCH_UP, 9, 100, 200, 100, 200);
        now += 1.0;
        tip->OnLoop();
        ASSERT_EQ(tip->slideOffset, 100);
    }

    GL_Texture tabImage{1, 20, 48};
    GL_Texture borderImage{2, 32, 32};
    std::unique_ptr<TouchTooltip> tip;
};

TEST_F(Touch, MeasuresItsTrayAndPlacesItsHitBoxes)
{
    Make();
    EXPECT_EQ(tip->trayWidth, 100);
    EXPECT_EQ(tip->trayHeight, 32);
    EXPECT_EQ(tip->tabSize, Point(20, 48));
    const Globals::Rect &tab = tip->tabHitBox;
    EXPECT_EQ((std::vector<int>{tab.x, tab.y, tab.w, tab.h}), (std::vector<int>{88, 166, 40, 68}));
    // Strictly inside the tab; the tray counts only when open.
    EXPECT_TRUE(tip->IsPointInside(Point(89, 167)));
    EXPECT_FALSE(tip->IsPointInside(Point(88, 167)));
    EXPECT_FALSE(tip->IsPointInside(Point(150, 200)));
    Open();
    EXPECT_TRUE(tip->IsPointInside(Point(150, 200)));
    EXPECT_FALSE(tip->IsPointInside(Point(200, 200)));

    // Mirrored, the tab reaches left and the tray opens leftward.
    Make(true);
    EXPECT_EQ(tip->tabHitBox.x, 60);
    EXPECT_EQ(tip->tabHitBox.w, 52);
    Open();
    EXPECT_EQ(tip->trayHitBox.x, 0);
    EXPECT_EQ(tip->trayHitBox.w, 100);
}

TEST_F(Touch, ATapOnTheTabSnapsOpenAtTwoAndAHalfThousandPixelsASecond)
{
    Make();
    EXPECT_TRUE(tip->OnTouch(TOUCH_DOWN, 1, 100, 200, 100, 200));
    EXPECT_TRUE(tip->isSnapping && tip->isOpen);
    // The rest of that touch is spent.
    tip->OnTouch(TOUCH_MOVE, 1, 60, 200, 100, 200);
    EXPECT_EQ(tip->slideOffset, 0);
    tip->OnTouch(TOUCH_UP, 1, 60, 200, 100, 200);
    EXPECT_TRUE(tip->isOpen);
    const struct {
        double elapsed;
        int slide;
        bool snapping;
    } steps[] = {
        {0.0101, 25, true},   // 25.25 rounds down
        {0.0103, 51, true},   // 25.75 rounds up
        {0.0196, 100, false}, // 49 more would pass the width: stops there
        {0.5, 100, false},
    };
    for (const auto &s : steps) {
        now += s.elapsed;
        tip->OnLoop();
        EXPECT_EQ(tip->slideOffset, s.slide) << s.elapsed;
        EXPECT_EQ(tip->isSnapping, s.snapping) << s.elapsed;
        EXPECT_EQ(tip->trayHitBox.w, s.slide);
    }

    // Closing snaps back; at once, it is gone.
    tip->Close(false);
    now += 0.02;
    tip->OnLoop();
    EXPECT_EQ(tip->slideOffset, 50);
    tip->Close(true);
    EXPECT_EQ(tip->slideOffset, 0);
    EXPECT_FALSE(tip->isSnapping || tip->isOpen);

    // A touch on neither is not taken.
    EXPECT_FALSE(tip->OnTouch(TOUCH_DOWN, 2, 400, 400, 400, 400));
    EXPECT_EQ(tip->activeTouch, 0);
}

TEST_F(Touch, ReleaseDecidesByTheFlickElseByTheTenthsOfTheWidth)
{
    struct Case {
        const char *name;
        bool startOpen;
        std::vector<int> moves;  // x positions after the start at 300 (open: 150)
        bool open;
    };
    const Case cases[] = {
        {"last move 6 out opens though barely out", false, {302, 308}, true},
        {"last move 5 out falls to the 10 % rule: 7 < 10", false, {302, 307}, false},
        {"10 % exactly opens", false, {305, 310}, true},
        {"open, dragged to 90 % exactly closes", true, {145, 140}, false},
        {"open, at 91 % it stays open", true, {146, 141}, true},
        {"open, a flick of 6 in closes at 92 %", true, {148, 142}, false},
        {"open, dragged shut, a last flick of 6 out reopens it", true, {60, 50, 56}, true},
    };
    for (const Case &c : cases) {
        Make();
        int start;
        if (c.startOpen) {
            Open();
            start = 150;
            ASSERT_TRUE(tip->OnTouch(TOUCH_DOWN, 1, start, 200, start, 200)) << c.name;
        } else {
            start = 300;
            tip->TakeTouch(1, start, 200, start, 200);
        }
        for (int x : c.moves) tip->OnTouch(TOUCH_MOVE, 1, x, 200, start, 200);
        EXPECT_TRUE(tip->OnTouch(TOUCH_UP, 1, c.moves.back(), 200, start, 200)) << c.name;
        EXPECT_EQ(tip->isOpen, c.open) << c.name;
        EXPECT_TRUE(tip->isSnapping) << c.name;
        now += 1.0;
        tip->OnLoop();
        EXPECT_EQ(tip->slideOffset, c.open ? 100 : 0) << c.name;
    }
}

TEST_F(Touch, DragsAreClampedAndACancelStartsNoSnap)
{
    Make();
    // A drag taken over from the owner continues from the current offset.
    tip->slideOffset = 30;
    tip->TakeTouch(1, 250, 200, 200, 200);
    EXPECT_EQ(tip->initialSlideOffset, -20);
    tip->OnTouch(TOUCH_MOVE, 1, 260, 200, 200, 200);
    EXPECT_EQ(tip->slideOffset, 40);
    tip->OnTouch(TOUCH_MOVE, 1, 500, 200, 200, 200);
    EXPECT_EQ(tip->slideOffset, 100);
    tip->OnTouch(TOUCH_MOVE, 1, 100, 200, 200, 200);
    EXPECT_EQ(tip->slideOffset, 0);
    tip->OnTouch(TOUCH_MOVE, 1, 265, 200, 200, 200);
    // Other fingers are ignored.
    EXPECT_FALSE(tip->OnTouch(TOUCH_MOVE, 2, 400, 200, 200, 200));
    EXPECT_EQ(tip->slideOffset, 45);
    // Cancelled: a closed tray stays where the drag left it.
    tip->OnTouch(TOUCH_CANCEL, 1, 265, 200, 200, 200);
    EXPECT_FALSE(tip->isSnapping);
    tip->OnLoop();
    EXPECT_EQ(tip->slideOffset, 45);
    EXPECT_EQ(tip->activeTouch, 0);

    // An open one is back at full width at the next update.
    tip->slideOffset = 0;
    Open();
    tip->OnTouch(TOUCH_DOWN, 3, 150, 200, 150, 200);
    tip->OnTouch(TOUCH_MOVE, 3, 100, 200, 150, 200);
    EXPECT_EQ(tip->slideOffset, 50);
    tip->OnTouch(TOUCH_CANCEL, 3, 100, 200, 150, 200);
    tip->OnLoop();
    EXPECT_EQ(tip->slideOffset, 100);

    // Mirrored, a drag to the left pulls it out.
    Make(true);
    tip->TakeTouch(4, 300, 200, 300, 200);
    tip->OnTouch(TOUCH_MOVE, 4, 270, 200, 300, 200);
    EXPECT_EQ(tip->slideOffset, 30);
}

TEST_F(Touch, OnlyANewTextRebuilds)
{
    Make();
    GL_Primitive *const tab = tip->tab;
    GL_Primitive *const tray = tip->tray;
    ASSERT_NE(tray, nullptr);
    graphics_recorder::clear();
    tip->SetText("abcdefghij");
    EXPECT_EQ(tip->tab, tab);
    EXPECT_EQ(tip->tray, tray);
    EXPECT_TRUE(graphics_recorder::calls().empty());
    tip->SetText("abcde");
    EXPECT_EQ(tip->trayWidth, 60);
    EXPECT_FALSE(graphics_recorder::calls().empty());
}

}  // namespace

}  // namespace TouchTooltip_test
