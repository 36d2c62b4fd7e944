// labels: unit
// The controls page without a display, over the default hotkey table: how
// the four pages split into two columns, rebuilding on every OnInit, a click
// that makes a button wait and the key that binds (stealing it from its
// holder), the keys that do not bind, page switches and the defaults reset
// behind its yes/no question.  Texts are measured in hand-made faces.

#include "UserInterface/OptionsScreen.h"

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "toolkit_faces.h"

namespace ControlsScreen_test {

namespace {

// Each test gets a freshly built screen over the default hotkey table. The table, the dictionary
// and the image map are global, so SetUp fills them and TearDown empties the dictionary and the
// images, while the hotkeys are put back by the next SetUp. The helpers act through the screen's
// own mouse entry points; the tests then read the buttons and compare them with Settings.
class ControlsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{12, 10}, {13, 10}, {52, 10}, {62, 10}, {63, 10}});
        for (int id : {12, 13, 52, 62, 63}) ResourceControl::GlobalResources.fonts[id].lineHeight = 20.0f;
        dialogImage = GL_Texture(0, 140, 90);
        // The map keeps the address of a fixture member, so the entry must be gone before the
        // fixture is destroyed; TearDown clears the map.
        ResourceControl::GlobalResources.images["img/confirm_window.png"] = &dialogImage;
        Globals::Library.dictionary["button_defaults"] = "defaults";
        Globals::Library.dictionary["confirm_yes"] = "yes";
        Globals::Library.dictionary["confirm_no"] = "no";
        // Bindings made by an earlier test would survive in the global settings. The table is
        // reset before the screen is built because OnInit fills the pages from it.
        Settings::settings = SettingValues();
        Settings::ResetHotkeys();
        screen = std::make_unique<ControlsScreen>();
        screen->OnInit();
    }
    void TearDown() override
    {
        // The screen goes first, while the faces, the images and the recorder it was built with
        // are still installed.
        screen.reset();
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        Globals::Library.dictionary.clear();
        graphics_recorder::uninstall();
    }

    // Index of a hotkey's button on its page.
    int IndexOf(int page, const std::string &name)
    {
        const std::vector<ControlButton> &list = screen->buttons[page];
        for (size_t j = 0; j < list.size(); ++j) {
            if (list[j].value == name) return static_cast<int>(j);
        }
        // This records a failure without stopping the test; the 0 only gives the caller an index
        // to go on with.
        ADD_FAILURE() << name << " is not on page " << page;
        return 0;
    }
    // The reference points into the page's vector, which OnInit rebuilds, so do not hold it across
    // an OnInit.
    ControlButton &ButtonOf(int page, const std::string &name) { return screen->buttons[page][IndexOf(page, name)]; }
    void ClickAt(int x, int y)
    {
        // Hover state is set by MouseMove, so the click is preceded by a move to the same point,
        // as with a real cursor.
        screen->MouseMove(x, y);
        screen->MouseClick(x, y);
    }
    // Clicks the hotkey's button on the current page.
    void ClickButton(const std::string &name)
    {
        // The centre avoids the edges, which do not count as inside. For the first button of a
        // page, 480, 150 and 105 x 25, the click lands on 532, 162.
        const Globals::Rect r = ButtonOf(screen->currentPage, name).rect;
        ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    }
    // Tabs are 66 pixels apart, and the added 32 and 14 move the point inside one. Index 2 gives
    // 944 + 132 + 32 = 1108, 97.
    void ClickTab(int index) { ClickAt(944 + 66 * index + 32, 83 + 14); }
    void ClickCentre(const GenericButton &button)
    {
        const Globals::Rect r = button.GetHitBox();
        ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    }
    // What each button shows after the frame's refresh.
    std::string Caption(int page, const std::string &name)
    {
        screen->OnLoop();
        return ButtonOf(page, name).key;
    }

    GL_Texture dialogImage;
    std::unique_ptr<ControlsScreen> screen;
};

/*-------------------------------- Pages ----------------------------------*/

TEST_F(ControlsScreenTest, PagesSplitIntoTwoColumnsAndRebuildWithoutGrowing)
{
    // The left column's length is listed for each page because no single rounding of half fits: 21
    // entries put 11 on the left, but 17 put 8 there.
    const struct {
        int page, entries, left;
        const char *lastLeft;
    } pages[] = {
        {0, 21, 11, "savePositions"}, {1, 17, 8, "activate_battery"}, {2, 22, 11, "drones"}, {3, 16, 8, "power_8"},
    };
    // The first round checks the lists built in SetUp, the next two check them after one and two
    // more OnInit calls. If OnInit appended instead of rebuilding, page 0 would hold 42 entries in
    // the second round.
    for (int round = 0; round < 3; ++round) {
        for (const auto &p : pages) {
            SCOPED_TRACE(::testing::Message() << "page " << p.page << ", OnInit " << round + 1);
            const std::vector<ControlButton> &list = screen->buttons[p.page];
            // Fatal, because the lines below index the list up to the expected size.
            ASSERT_EQ(list.size(), static_cast<size_t>(p.entries));
            EXPECT_EQ(list[p.left - 1].value, p.lastLeft);
            for (int j = 0; j < p.entries; ++j) {
                const ControlButton &b = list[j];
                // Rows are 40 apart and start again at the top of the right column. On page 0,
                // entry 10 is at 480, 550 and entry 11 at 920, 150.
                const Globals::Rect want = j < p.left ? Globals::Rect{480, 150 + 40 * j, 105, 25}
                                                      : Globals::Rect{920, 150 + 40 * (j - p.left), 105, 25};
                EXPECT_EQ(b.rect.x, want.x) << j;
                EXPECT_EQ(b.rect.y, want.y) << j;
                EXPECT_EQ(b.rect.w, 105);
                EXPECT_EQ(b.rect.h, 25);
                EXPECT_EQ(b.value, Settings::GetHotkeys()[p.page][j].name);
                // The description holds a text id built from the hotkey's name, not finished text:
                // ship_info gives hotkey_ship_info.
                EXPECT_EQ(b.desc.GetData(), "hotkey_" + b.value);
                EXPECT_FALSE(b.desc.IsLiteral());
                EXPECT_EQ(b.state, 0);
            }
        }
        screen->OnInit();
    }
}

// The wait is started on page 2 and ended by OnInit alone, with no tab click or Close in between.
// The key pressed at the end shows that nothing is left waiting behind the reset fields.
TEST_F(ControlsScreenTest, OnInitEndsAWaitAndReturnsToTheFirstPage)
{
    ClickTab(2);
    ClickButton("engines");
    ASSERT_EQ(screen->selectedButton, IndexOf(2, "engines"));
    screen->OnInit();
    EXPECT_EQ(screen->currentPage, 0);
    EXPECT_EQ(screen->selectedButton, -1);
    EXPECT_FALSE(screen->pageButtons[0].GetActive());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(screen->pageButtons[i].GetActive()) << i;
    const int engines = Settings::GetHotkey("engines");
    screen->KeyDown('k');
    EXPECT_EQ(Settings::GetHotkey("engines"), engines);
}

/*------------------------------- Binding ---------------------------------*/

TEST_F(ControlsScreenTest, AKeyBindsAndLeavesTheHotkeyThatHadIt)
{
    // The steal is visible only if jump starts with a key (0 means unbound) and ship_info starts
    // with a different one.
    const int jumpKey = Settings::GetHotkey("jump");
    ASSERT_NE(jumpKey, 0);
    ASSERT_NE(Settings::GetHotkey("ship_info"), jumpKey);
    ClickButton("ship_info");
    EXPECT_EQ(ButtonOf(0, "ship_info").state, 2);
    EXPECT_FALSE(screen->KeyDown(jumpKey)) << "a bound key is not consumed";
    EXPECT_EQ(ButtonOf(0, "ship_info").state, 0);
    EXPECT_EQ(screen->selectedButton, -1);
    EXPECT_EQ(Settings::GetHotkey("ship_info"), jumpKey);
    EXPECT_EQ(Settings::GetHotkey("jump"), 0);
    EXPECT_EQ(Caption(0, "jump"), "----");
    EXPECT_EQ(Caption(0, "ship_info"), Settings::GetHotkeyName("ship_info"));

    // A key held on another page is taken from there too.
    const int shieldsKey = Settings::GetHotkey("shields");
    // crew1 is on page 0 and shields on page 2, so a key has one holder in the whole table, not
    // one per page.
    ClickButton("crew1");
    screen->KeyDown(shieldsKey);
    EXPECT_EQ(Settings::GetHotkey("crew1"), shieldsKey);
    EXPECT_EQ(Settings::GetHotkey("shields"), 0);
    ClickTab(2);
    EXPECT_EQ(Caption(2, "shields"), "----");
}

TEST_F(ControlsScreenTest, ShiftIsRefusedAndEscapeCancels)
{
    // answers[i] is what KeyDown must return for keys[i]. Only the escape that ends a wait returns
    // true; a refused shift and a key that binds both return false. A refused shift leaves the
    // button waiting, which is why the k after it still binds.
    const struct {
        const char *what;
        std::vector<int> keys;
        std::vector<bool> answers;
        bool waiting;  // after the keys
        int bound;     // ship_info's key after them, 0 for unchanged
    } rows[] = {
        {"right shift", {SDLK_RSHIFT}, {false}, true, 0},
        {"left shift, then k", {SDLK_LSHIFT, 'k'}, {false, false}, false, 'k'},
        {"escape", {SDLK_ESCAPE}, {true}, false, 0},
        {"escape twice: the second is not the page's", {SDLK_ESCAPE, SDLK_ESCAPE}, {true, false}, false, 0},
        {"a key, then escape", {'k', SDLK_ESCAPE}, {false, false}, false, 'k'},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Rows must not inherit from each other: the first leaves its button waiting, and a k
        // bound by an earlier row would let a later one pass without binding anything.
        Settings::ResetHotkeys();
        screen->OnInit();
        const int before = Settings::GetHotkey("ship_info");
        ClickButton("ship_info");
        for (size_t i = 0; i < row.keys.size(); ++i) EXPECT_EQ(screen->KeyDown(row.keys[i]), row.answers[i]) << i;
        EXPECT_EQ(ButtonOf(0, "ship_info").state == 2, row.waiting);
        EXPECT_EQ(screen->selectedButton, row.waiting ? IndexOf(0, "ship_info") : -1);
        EXPECT_EQ(Settings::GetHotkey("ship_info"), row.bound ? row.bound : before);
    }
    // With nothing waiting no key binds anything.
    Settings::ResetHotkeys();
    screen->OnInit();
    const std::string holder = Settings::GetBinding('k');
    screen->KeyDown('k');
    EXPECT_EQ(Settings::GetBinding('k'), holder);
    for (const ControlButton &b : screen->buttons[0]) EXPECT_EQ(b.state, 0);
}

// selectedButton is an index without a page. If it outlived a page switch, it would point at an
// unrelated button in the new page's list.
TEST_F(ControlsScreenTest, OnlyOneButtonWaitsAndAPageSwitchCancelsIt)
{
    ClickButton("crew1");
    ClickButton("crew2");
    EXPECT_EQ(ButtonOf(0, "crew1").state, 0);
    EXPECT_EQ(ButtonOf(0, "crew2").state, 2);
    EXPECT_EQ(screen->selectedButton, IndexOf(0, "crew2"));

    const int crew2 = Settings::GetHotkey("crew2");
    ClickTab(1);
    EXPECT_EQ(screen->currentPage, 1);
    EXPECT_EQ(screen->selectedButton, -1);
    EXPECT_EQ(ButtonOf(0, "crew2").state, 0);
    EXPECT_TRUE(screen->pageButtons[0].GetActive());
    EXPECT_FALSE(screen->pageButtons[1].GetActive());
    screen->KeyDown('k');
    EXPECT_EQ(Settings::GetHotkey("crew2"), crew2);

    // The current page's tab is inactive: clicking it changes nothing, and
    // the click reaches no button below.
    ClickTab(1);
    EXPECT_EQ(screen->currentPage, 1);
    ClickTab(3);
    EXPECT_EQ(screen->currentPage, 3);
    EXPECT_FALSE(screen->pageButtons[3].GetActive());
    EXPECT_TRUE(screen->pageButtons[1].GetActive());

    // Close (the options screen's way back) ends a wait the same way.
    ClickButton("power_1");
    screen->Close();
    EXPECT_EQ(ButtonOf(3, "power_1").state, 0);
    EXPECT_EQ(screen->selectedButton, -1);
}

TEST_F(ControlsScreenTest, HoverIsStrictlyInsideAndAWaitingButtonKeepsItsState)
{
    // The box is 105 x 25, so offsets 1 to 104 across and 1 to 24 down hover, while 0, 105 and 25
    // do not. The fourth row follows a hovered one and so also checks that leaving the box puts
    // the state back to 0.
    const Globals::Rect r = ButtonOf(0, "crew1").rect;
    const struct {
        int x, y;
        int state;
    } rows[] = {
        {r.x, r.y + 5, 0}, {r.x + 1, r.y + 1, 1}, {r.x + r.w - 1, r.y + r.h - 1, 1}, {r.x + r.w, r.y + 5, 0},
        {r.x + 5, r.y + r.h, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x - r.x << ", " << row.y - r.y);
        screen->MouseMove(row.x, row.y);
        EXPECT_EQ(ButtonOf(0, "crew1").state, row.state);
    }
    ClickButton("crew1");
    screen->MouseMove(0, 0);
    EXPECT_EQ(ButtonOf(0, "crew1").state, 2);
}

/*-------------------------------- Reset ----------------------------------*/

TEST_F(ControlsScreenTest, TheDefaultsComeBackOnlyOnYes)
{
    // Taken before anything is bound, so it holds the table as SetUp reset it. The count of 76 is
    // the sum of the four pages: 21 + 17 + 22 + 16.
    std::vector<std::string> defaults;
    int count = 0;
    for (const auto &page : Settings::GetHotkeys()) {
        for (const HotkeyDesc &entry : page) {
            defaults.push_back(entry.name + "=" + std::to_string(entry.key));
            ++count;
        }
    }
    EXPECT_EQ(count, 76);
    auto table = [] {
        std::vector<std::string> now;
        for (const auto &page : Settings::GetHotkeys()) {
            for (const HotkeyDesc &entry : page) now.push_back(entry.name + "=" + std::to_string(entry.key));
        }
        return now;
    };

    // The no pass comes first and must leave z on jump; the yes pass then has a changed table to
    // restore.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ClickButton("jump");
        screen->KeyDown('z');
        ASSERT_EQ(Settings::GetHotkey("jump"), 'z');
        // Read after the binding, since z may also have been taken from another hotkey.
        const std::vector<std::string> changed = table();

        ClickCentre(screen->defaultButton);
        ASSERT_TRUE(screen->resetDialog.GetOpen());
        // While it asks, the page's buttons get neither moves nor clicks.
        ClickButton("crew1");
        // State 0 rather than 1 shows that even the hover was held back, not just the click.
        EXPECT_EQ(ButtonOf(0, "crew1").state, 0);
        // The casts give both arms one reference type, so the dialog's own button is passed and
        // not a copy.
        ClickCentre(yes ? static_cast<GenericButton &>(screen->resetDialog.yesButton)
                        : static_cast<GenericButton &>(screen->resetDialog.noButton));
        EXPECT_FALSE(screen->resetDialog.GetOpen());
        EXPECT_EQ(table(), yes ? defaults : changed);
    }

    // Escape closes the question and is consumed; a later click on yes
    // cannot answer a closed question.
    ClickButton("jump");
    screen->KeyDown('z');
    ClickCentre(screen->defaultButton);
    // Binding z has already ended the wait, so this escape is consumed on behalf of the open
    // question. Closing it this way counts as no: jump keeps z.
    EXPECT_TRUE(screen->KeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(screen->resetDialog.GetOpen());
    EXPECT_EQ(Settings::GetHotkey("jump"), 'z');
}

}  // namespace

}  // namespace ControlsScreen_test
