// labels: unit
// The window base's close area and the yes/no dialog without a display: the
// dialog's size from its labels and question, measured in hand-made faces
// whose every glyph advances 10 pixels, its centred position, where its
// buttons go, and how clicks and touches answer it.

#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/FocusWindow.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "toolkit_faces.h"

namespace ModalWindows_test {

namespace {

TEST(WindowCloseArea, OnlyPointsStrictlyInsideTheSquareSelectIt)
{
    const struct {
        Point close;
        int x, y;
        bool selected;
    } cases[] = {
        {Point(100, 100), 101, 101, true},  {Point(100, 100), 163, 163, true},
        {Point(100, 100), 100, 120, false}, {Point(100, 100), 120, 164, false},
        {Point(100, 100), 164, 120, false}, {Point(-1, -1), 0, 0, false},
        {Point(-1, 10), 30, 30, false},     {Point(10, -1), 30, 30, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "close (" << c.close.x << ", " << c.close.y << "), point (" << c.x
                                          << ", " << c.y << ")");
        FocusWindow window;
        window.SetCloseButton(c.close);
        window.Open();
        window.bCloseButtonSelected = !c.selected;
        window.MouseMove(c.x, c.y);
        EXPECT_EQ(window.bCloseButtonSelected, c.selected);
        window.MouseClick(c.x, c.y);
        EXPECT_EQ(window.GetOpen(), !c.selected) << "a click closes only over the close area";
        EXPECT_FALSE(window.bCloseButtonSelected);
    }
}

TEST(WindowCloseArea, ATouchReleasedInsideCloses)
{
    FocusWindow window;
    window.SetCloseButton(Point(0, 0));
    window.Open();
    window.OnTouch(TOUCH_DOWN, 1, 10, 10, 10, 10);
    EXPECT_TRUE(window.bCloseButtonSelected);
    window.OnTouch(TOUCH_CANCEL, 1, 10, 10, 10, 10);
    EXPECT_FALSE(window.bCloseButtonSelected);
    EXPECT_TRUE(window.GetOpen());
    window.OnTouch(TOUCH_MOVE, 1, 10, 10, 10, 10);
    window.OnTouch(TOUCH_UP, 1, 70, 10, 10, 10);
    EXPECT_FALSE(window.bCloseButtonSelected);
    EXPECT_TRUE(window.GetOpen()) << "released outside";
    window.OnTouch(TOUCH_UP, 1, 63, 63, 10, 10);
    EXPECT_FALSE(window.GetOpen());
    // The base answers every other question harmlessly.
    EXPECT_FALSE(window.KeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(window.KeyUp(SDLK_ESCAPE));
    EXPECT_FALSE(window.LockWindow());
    EXPECT_FALSE(window.PriorityPopup());
    window.SetOpen(true);
    EXPECT_TRUE(window.GetOpen());
}

// Faces 62 (labels) and 52 (the question): every glyph 10 pixels wide with
// no gap, so a label of n letters measures 10n; lines made 20 high.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{52, 10}, {62, 10}});
        for (int id : {52, 62}) ResourceControl::GlobalResources.fonts[id].lineHeight = 20.0f;
        image = GL_Texture(0, 140, 90);
        ResourceControl::GlobalResources.images["img/confirm_window.png"] = &image;
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        Globals::Library.dictionary.clear();
        graphics_recorder::uninstall();
    }

    static TextString Literal(const std::string &text) { return TextString(text, true); }
    static TextString Letters(int n) { return Literal(std::string(n, 'a')); }

    // Opened with two one-letter labels (16 pixels each with the + 6) and a
    // two-line question (40 high).
    void OpenShort(ConfirmWindow &dialog, bool centred)
    {
        dialog.SetText(Literal("aaaa\naaaa"), 300, centred, Letters(1), Letters(1));
        dialog.Open();
    }

    GL_Texture image;
};

TEST_F(Dialog, StartsUnansweredWithNoMinimumWidth)
{
    ConfirmWindow dialog;
    EXPECT_FALSE(dialog.GetResult());
    EXPECT_EQ(dialog.minWidth, 0);
    EXPECT_FALSE(dialog.GetOpen());
    // Opened without SetText, it is as wide as its two empty buttons need.
    dialog.Open();
    EXPECT_EQ(dialog.windowWidth, 6 + 6 + 100);
}

TEST_F(Dialog, WidthFitsTheLabelsAndTheMinimum)
{
    Globals::Library.dictionary["confirm_yes"] = "YY";
    Globals::Library.dictionary["confirm_no"] = "aaa";
    const struct {
        TextString yes, no;
        int minWidth;
        int yesWidth, noWidth, width;
    } cases[] = {
        {Letters(1), Letters(1), 300, 16, 16, 300},
        {Letters(15), Letters(12), 300, 156, 126, 382},
        {Letters(15), Letters(12), 400, 156, 126, 400},
        {Letters(15), Letters(12), 0, 156, 126, 382},
        {Literal(""), Literal(""), 0, 26, 36, 162},  // the dialog's own labels
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yes.GetText() << " / " << c.no.GetText() << ", at least "
                                          << c.minWidth);
        ConfirmWindow dialog;
        dialog.SetText(Literal("a"), c.minWidth, false, c.yes, c.no);
        dialog.Open();
        EXPECT_EQ(dialog.windowWidth, c.width);
        EXPECT_EQ(dialog.yesButton.GetSize(), Point(c.yesWidth, 24));
        EXPECT_EQ(dialog.noButton.GetSize(), Point(c.noWidth, 24));
        EXPECT_EQ(dialog.textHeight, 20);
    }
    ConfirmWindow dialog;
    dialog.SetText(Literal("a"), 0, false, Literal(""), Literal(""));
    EXPECT_EQ(dialog.yesText.GetData(), "confirm_yes");
    EXPECT_FALSE(dialog.yesText.IsLiteral());
    EXPECT_EQ(dialog.noText.GetData(), "confirm_no");
}

// 300 wide, a 90-pixel image and a 40-pixel question: ((1280 - 300) / 2,
// (742 - 90 - 40) / 2).  The buttons, 16 + 14 + 16 wide, are centred below
// the question: x 490 + 150 - 46 / 2, y 306 + 40 + 28.
TEST_F(Dialog, CentringPlacesTheWindowAndItsButtons)
{
    ConfirmWindow dialog;
    OpenShort(dialog, true);
    EXPECT_EQ(dialog.textHeight, 40);
    EXPECT_EQ(dialog.GetPosition(), Point(490, 306));
    EXPECT_EQ(dialog.yesButton.position, Point(617, 374));
    EXPECT_EQ(dialog.noButton.position, Point(647, 374));
    EXPECT_TRUE(dialog.GetOpen());

    // Without the image its height counts 1.
    ResourceControl::GlobalResources.images.clear();
    ConfirmWindow bare;
    OpenShort(bare, true);
    EXPECT_EQ(bare.GetPosition(), Point(490, 350));
}

TEST_F(Dialog, MovingAClosedDialogOnlyStoresThePosition)
{
    ConfirmWindow dialog;
    OpenShort(dialog, false);
    dialog.SetPosition(Point(100, 50));
    EXPECT_EQ(dialog.yesButton.position, Point(100 + 150 - 23, 50 + 68)) << "open: the buttons follow";
    dialog.Close();
    dialog.SetPosition(Point(10, 20));
    EXPECT_EQ(dialog.GetPosition(), Point(10, 20));
    EXPECT_EQ(dialog.yesButton.position, Point(227, 118)) << "closed: the buttons stay";
    dialog.Open();
    EXPECT_EQ(dialog.GetPosition(), Point(10, 20)) << "no centring asked";
    EXPECT_EQ(dialog.yesButton.position, Point(137, 88));
    EXPECT_EQ(dialog.noButton.position, Point(167, 88));
}

TEST_F(Dialog, AClickOnAButtonAnswersAndCloses)
{
    ConfirmWindow dialog;
    OpenShort(dialog, true);
    // Outside both buttons: nothing.
    dialog.MouseMove(600, 380);
    dialog.MouseClick(600, 380);
    EXPECT_TRUE(dialog.GetOpen());
    EXPECT_FALSE(dialog.GetResult());
    // On the yes button's edge: outside.
    dialog.MouseMove(617, 380);
    dialog.MouseClick(617, 380);
    EXPECT_TRUE(dialog.GetOpen());

    dialog.MouseMove(620, 380);
    dialog.MouseClick(620, 380);
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_TRUE(dialog.GetResult());

    // Closed, it ignores the pointer.
    dialog.MouseMove(650, 380);
    EXPECT_FALSE(dialog.noButton.bHover);

    // Reopening resets the hover the buttons had.
    dialog.Open();
    EXPECT_FALSE(dialog.yesButton.bHover);
    dialog.MouseMove(650, 380);
    dialog.MouseClick(650, 380);
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_FALSE(dialog.GetResult());
}

TEST_F(Dialog, ATouchReleasedOnAButtonAnswers)
{
    ConfirmWindow dialog;
    OpenShort(dialog, true);
    dialog.OnTouch(TOUCH_DOWN, 3, 650, 380, 650, 380);
    EXPECT_TRUE(dialog.GetOpen());
    dialog.OnTouch(TOUCH_UP, 3, 650, 380, 650, 380);
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_FALSE(dialog.GetResult());

    dialog.Open();
    dialog.OnTouch(TOUCH_DOWN, 4, 620, 380, 620, 380);
    dialog.OnTouch(TOUCH_UP, 4, 620, 380, 620, 380);
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_TRUE(dialog.GetResult());
}

}  // namespace

}  // namespace ModalWindows_test
