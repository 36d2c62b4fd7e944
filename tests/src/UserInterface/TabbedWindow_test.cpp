// labels: unit
// The tab container over windows that record what is done to them: which tab
// shows, the tab buttons' images as seen from the shown tab, what blocks
// switching and closing, and a window that opens by itself bringing its tab
// up.

#include "UserInterface/Button.h"
#include "UserInterface/TabbedWindow.h"
#include "Utilities/ResourceControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TabbedWindow_test {

namespace {

class Recording : public FocusWindow {
public:
    void Open() override
    {
        ++opened;
        FocusWindow::Open();
    }
    void Close() override
    {
        ++closed;
        FocusWindow::Close();
    }
    void MouseClick(int, int) override
    {
        if (closeOnClick) Close();
    }
    bool KeyDown(SDLKey sym) override
    {
        keys.push_back(sym);
        return true;
    }
    bool LockWindow() override { return locked; }
    bool PriorityPopup() override { return popup; }

    int opened = 0;
    int closed = 0;
    bool closeOnClick = false;
    bool locked = false;
    bool popup = false;
    std::vector<int> keys;
};

const char *const NAMES[] = {"a", "b", "c"};

// Three tabs a, b and c at (100, 50), tab buttons 40 apart; every image a
// tab button could show is a record of its own.
class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *from : NAMES) {
            for (const char *to : NAMES) {
                for (const char *state : {"off", "on", "select2"}) {
                    const std::string name =
                        std::string("upgradeUI/Equipment/tabButtons/") + from + "_" + to + "_" + state + ".png";
                    images.push_back(std::make_unique<GL_Texture>(0, 30, 20));
                    ResourceControl::GlobalResources.images["img/" + name] = images.back().get();
                    byName[name] = images.back().get();
                }
            }
        }
        tabs = std::make_unique<TabbedWindow>(0, Point(100, 50));
        for (int i = 0; i < 3; ++i) {
            Button *button = new Button();
            button->OnInit(std::string("upgradeUI/Equipment/tabButtons/a_") + NAMES[i], Point(40 * i, 0));
            tabs->AddWindow(NAMES[i], button, &windows[i]);
        }
    }
    void TearDown() override
    {
        tabs.reset();
        ResourceControl::GlobalResources.images.clear();
    }

    // The off image of tab button i.
    GL_Texture *OffImage(int i) { return tabs->buttons[i]->images[0]; }
    GL_Texture *Image(const std::string &from, const std::string &to)
    {
        return byName["upgradeUI/Equipment/tabButtons/" + from + "_" + to + "_off.png"];
    }

    std::vector<std::unique_ptr<GL_Texture>> images;
    std::map<std::string, GL_Texture *> byName;
    Recording windows[3];
    std::unique_ptr<TabbedWindow> tabs;
};

TEST_F(Tabs, AddingPlacesWindowsAndButtonsRelativeToTheTabbedWindow)
{
    EXPECT_TRUE(tabs->GetFullFocus());
    EXPECT_EQ(windows[2].GetPosition(), Point(100, 50));
    EXPECT_EQ(tabs->buttons[2]->position, Point(180, 50));
    EXPECT_EQ(tabs->GetWindow(3), nullptr);
    EXPECT_EQ(tabs->GetWindow(-1), nullptr);

    tabs->SetPosition(Point(110, 40));
    EXPECT_EQ(windows[0].GetPosition(), Point(110, 40));
    EXPECT_EQ(tabs->buttons[2]->position, Point(190, 40)) << "buttons move by the offset";

    Recording other;
    tabs->SetNewWindow(&other, 3);
    EXPECT_EQ(tabs->GetWindow(2), &windows[2]);
    tabs->SetNewWindow(&other, 1);
    EXPECT_EQ(tabs->GetWindow(1), &other);
    EXPECT_EQ(other.GetPosition(), Point(110, 40));
}

TEST_F(Tabs, OpeningShowsTheFirstTabAndNeedsTabs)
{
    TabbedWindow empty(1, Point(0, 0));
    empty.Open();
    EXPECT_FALSE(empty.GetOpen());

    tabs->Open();
    EXPECT_TRUE(tabs->GetOpen());
    EXPECT_EQ(tabs->currentTab, 0u);
    EXPECT_TRUE(windows[0].GetOpen());
    tabs->Open();
    EXPECT_EQ(windows[0].opened, 1) << "opening an open tabbed window does nothing";

    tabs->Close();
    EXPECT_FALSE(tabs->GetOpen());
    EXPECT_FALSE(windows[0].GetOpen());
}

// Selecting b shows a and c with the images of the pair seen from b; b's
// own button keeps its images.
TEST_F(Tabs, OtherTabsButtonsAreRebasedOnTheSelectedTab)
{
    tabs->Open();
    const struct {
        unsigned tab;
        const char *a, *b, *c;  // the image each button shows, as (from, to)
    } cases[] = {
        {1, "b_a", "a_b", "b_c"},
        {2, "c_a", "c_b", "b_c"},
        {0, "c_a", "a_b", "a_c"},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "tab " << cs.tab);
        tabs->SetTab(cs.tab);
        EXPECT_EQ(tabs->currentTab, cs.tab);
        const char *want[] = {cs.a, cs.b, cs.c};
        for (int i = 0; i < 3; ++i) {
            const std::string pair = want[i];
            EXPECT_EQ(OffImage(i), Image(pair.substr(0, 1), pair.substr(2, 1))) << "button " << i;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(windows[i].GetOpen(), i == static_cast<int>(cs.tab));
    }
    // The same tab again closes and reopens its window.
    const int opened = windows[0].opened, closed = windows[0].closed;
    tabs->SetTab(0);
    EXPECT_EQ(windows[0].opened, opened + 1);
    EXPECT_EQ(windows[0].closed, closed + 1);
    EXPECT_TRUE(windows[0].GetOpen());
}

TEST_F(Tabs, ClicksSwitchTabsCloseOrReachTheWindow)
{
    tabs->Open();
    tabs->OnLoop();
    // The current tab's button is not drawn: its hover does nothing.
    tabs->buttons[0]->bHover = true;
    tabs->MouseClick(0, 0);
    EXPECT_EQ(tabs->currentTab, 0u);
    EXPECT_TRUE(tabs->GetOpen());

    tabs->buttons[2]->bHover = true;
    tabs->MouseClick(0, 0);
    EXPECT_EQ(tabs->currentTab, 2u);
    EXPECT_TRUE(windows[2].GetOpen());

    // A window that closes itself on a click takes the tabbed window along.
    windows[2].closeOnClick = true;
    tabs->buttons[2]->bHover = false;
    tabs->buttons[0]->bHover = false;
    tabs->MouseClick(0, 0);
    EXPECT_FALSE(tabs->GetOpen());

    // The done button closes.
    windows[2].closeOnClick = false;
    tabs->Open();
    tabs->OnLoop();
    tabs->doneButton.bHover = true;
    tabs->MouseClick(0, 0);
    EXPECT_FALSE(tabs->GetOpen());
    EXPECT_FALSE(windows[0].GetOpen());
}

TEST_F(Tabs, LockTutorialAndBlockDecideWhatMayBeUsed)
{
    const struct {
        const char *what;
        bool locked, tutorial, block;
        bool tabsActive, doneActive, escapeCloses;
    } cases[] = {
        {"free", false, false, false, true, true, true},
        {"locked window", true, false, false, false, false, false},
        {"tutorial", false, true, false, false, true, true},
        {"blocked", false, false, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        windows[0].locked = c.locked;
        tabs->SetTutorial(c.tutorial);
        tabs->SetBlockAccept(c.block);
        tabs->Open();
        tabs->OnLoop();
        EXPECT_EQ(tabs->bWindowLock, c.locked);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->buttons[i]->bActive, c.tabsActive) << "tab " << i;
        EXPECT_EQ(tabs->doneButton.bActive, c.doneActive);
        windows[0].keys.clear();
        EXPECT_FALSE(tabs->KeyDown(SDLK_ESCAPE));
        EXPECT_EQ(windows[0].keys, std::vector<int>{SDLK_ESCAPE}) << "the window sees Escape first";
        EXPECT_EQ(tabs->GetOpen(), !c.escapeCloses);
        tabs->Close();
    }
}

// Window c opened from outside while the tabbed window is closed: the next
// frame opens the tabbed window on tab c.
TEST_F(Tabs, AWindowThatOpensItselfBringsItsTabUp)
{
    windows[2].Open();
    tabs->OnLoop();
    EXPECT_TRUE(tabs->GetOpen());
    EXPECT_EQ(tabs->currentTab, 2u);
    EXPECT_TRUE(windows[2].GetOpen());
    EXPECT_FALSE(windows[0].GetOpen());
    EXPECT_EQ(OffImage(0), Image("c", "a"));

    // While open, another window opening switches to it.
    windows[1].Open();
    tabs->OnLoop();
    EXPECT_EQ(tabs->currentTab, 1u);
    EXPECT_FALSE(windows[2].GetOpen());
}

// While the shown window has a popup of its own, pointer moves stop with it.
TEST_F(Tabs, APopupKeepsThePointerFromTheTabButtons)
{
    tabs->Open();
    const Point p = tabs->buttons[1]->position;
    windows[0].popup = true;
    tabs->MouseMove(p.x + 5, p.y + 5);
    EXPECT_FALSE(tabs->buttons[1]->bHover);
    windows[0].popup = false;
    tabs->MouseMove(p.x + 5, p.y + 5);
    EXPECT_TRUE(tabs->buttons[1]->bHover);
}

}  // namespace

}  // namespace TabbedWindow_test
