// labels: unit
// The in-game interface without a display: which window takes the input,
// what the frame does while jumping or under the save-error dialog, the
// Escape chain, window hotkeys, the pause key, the application command, the
// window positions for wide system texts and the cargo block of the save.

#include "CompleteShip.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/Store.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace CommandGui_test {

namespace {

// Kept at namespace scope so that the log sink, a lambda that captures nothing, can reach it.
// Fresh empties it, and a test that counts messages clears it again before the step it measures.
std::vector<std::string> logged;

// Holds one interface together with the map, store and ship it is linked to. Table tests call
// Fresh for each row to start from a closed, unpaused interface; tests that skip it must put back
// by hand whatever the row before changed.
class CommandGuiTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override
    {
        // The interface goes while the ship, map and store it points to still exist, and while the
        // sink is still set, so that anything logged during its destruction is still caught.
        gui.reset();
        SetLogSink(nullptr);
    }

    // A new interface over a new, bare player ship; nothing open.
    void Fresh()
    {
        // Fresh also runs in the middle of a test, so the old interface is freed before the ship
        // it was linked to.
        gui.reset();
        // The ship is freed by hand here, and nothing may use it until SetShip below has put a new
        // one in its place.
        delete player.shipManager;
        map.bOpen = false;
        // Settings, hotkeys, the event manager and the mouse are global and outlive the fixture.
        // Without these resets a console switched on or a key bound in one test would carry over
        // into the next.
        Settings::settings = SettingValues();
        Settings::ResetHotkeys();
        EventSystem::EventManager = EventSystem();
        // A corner well away from the buttons the tests press, near (650, 40) and (740, 45), so
        // that no button is hovered until a test moves the mouse.
        MouseControl::Mouse.position = Point(5, 5);
        logged.clear();
        SetLogSink([](const char *m) { logged.push_back(m); });
        player.SetShip(new ShipManager(0));
        gui = std::make_unique<CommandGui>();
        // The interface is initialised before anything is linked to it, then gets the map and the
        // ship. The tutorial test builds its second interface in the same order.
        gui->OnInit();
        gui->LinkMap(&map);
        gui->LinkShip(&player);
    }

    // The reference is good only until the next Fresh, which deletes this ship, so call it again
    // for each row instead of keeping the result.
    ShipManager &Ship() { return *player.shipManager; }
    // A store in the store window's buy tab.
    void HaveStore() { gui->storeScreens.SetNewWindow(&store, 0); }
    bool AutosaveRaised()
    {
        // The manager's own loop has to run between the frame that raised the event and the poll.
        // This moves the manager on, so ask once after each frame under test.
        EventSystem::EventManager.OnLoop();
        return EventSystem::EventManager.PollEvent(13) != 0;
    }

    // Members are built in this order and destroyed in reverse: the recorded graphics exist before
    // anything that may draw, and the interface, declared last, would go first.
    ship_fixtures::RecordedGraphics graphics;
    CompleteShip player{nullptr, true, 0};
    // One map and one store serve every Fresh in a test; only the ship and the interface are
    // replaced. That is why Fresh closes the map by hand.
    StarMap map;
    Store store;
    std::unique_ptr<CommandGui> gui;
};

// Opens one of the interface's windows by name.
void OpenWindow(CommandGui &gui, const std::string &name)
{
    // A name that matches none of these lines opens nothing and reports nothing, so a misspelt row
    // would quietly test a closed interface.
    if (name == "gameover") gui.gameOverScreen.Open();
    if (name == "menu") gui.menuBox.Open();
    if (name == "options") gui.optionsBox.Open(false);
    // The map, store and ship windows only get their open flag set. This skips whatever their
    // normal opening does, and the store window counts as open even with no store in it.
    if (name == "map") gui.starMap->bOpen = true;
    if (name == "dialog") gui.choiceBox.SetChoices("An event.", {});
    if (name == "prompt") gui.inputBox.StartInput();
    if (name == "store") gui.storeScreens.bOpen = true;
    if (name == "ship") gui.shipScreens.bOpen = true;
}

/*------------------------------- Focus list -------------------------------*/

TEST_F(CommandGuiTest, TheFirstOpenWindowTakesInputAndTheLastDecidesTheEventPause)
{
    // Two different ends of the focus list matter. With the store and the dialog open, the dialog
    // comes first and takes the input, but the store comes later and leaves event_pause false.
    // With the dialog and the menu, the menu takes the input and the dialog is the later one, so
    // event_pause is true.
    const struct {
        std::vector<std::string> open;
        // A function and not a pointer, because Fresh builds a new interface for each row and the
        // expected window must be looked up in that one.
        std::function<FocusWindow *(CommandGui &)> focus;
        bool eventPause;
    } rows[] = {
        {{}, [](CommandGui &) -> FocusWindow * { return nullptr; }, false},
        {{"dialog"}, [](CommandGui &g) -> FocusWindow * { return &g.choiceBox; }, true},
        {{"store", "dialog"}, [](CommandGui &g) -> FocusWindow * { return &g.choiceBox; }, false},
        {{"ship", "prompt"}, [](CommandGui &g) -> FocusWindow * { return &g.inputBox; }, false},
        {{"dialog", "menu"}, [](CommandGui &g) -> FocusWindow * { return &g.menuBox; }, true},
        {{"options", "menu", "gameover"}, [](CommandGui &g) -> FocusWindow * { return &g.gameOverScreen; }, false},
    };
    for (const auto &row : rows) {
        Fresh();
        std::string name;
        for (const std::string &w : row.open) {
            OpenWindow(*gui, w);
            name += w + " ";
        }
        SCOPED_TRACE(name);
        // The focus is asked for before any frame has run: it follows the open flags at once,
        // while the pause flags below are only rebuilt by OnLoop.
        EXPECT_EQ(gui->FocusedWindow(), row.focus(*gui));
        gui->OnLoop();
        EXPECT_EQ(gui->menu_pause, !row.open.empty());
        EXPECT_EQ(gui->event_pause, row.eventPause);
        // Nothing here sets the player's pause, so an open window alone is enough to make IsPaused
        // true.
        EXPECT_EQ(gui->IsPaused(), !row.open.empty());
    }
}

TEST_F(CommandGuiTest, APressAWindowTookSwallowsItsRelease)
{
    const struct {
        const char *what;
        // `before` sets the scene for the press and `between` runs while the button is held.
        // Closing the window in between leaves no window to take the release, so only
        // focusAteMouse can still tell that the press was not for the controls.
        std::function<void(CommandGui &)> before;
        std::function<void(CommandGui &)> between;
        bool crewGetsThePress;
    } rows[] = {
        {"nothing open: the controls get press and release", [](CommandGui &) {}, [](CommandGui &) {}, true},
        {"the menu took the press and closed", [](CommandGui &g) { g.menuBox.Open(); },
         [](CommandGui &g) { g.menuBox.Close(); }, false},
        {"the save-error dialog took the press", [](CommandGui &g) { g.ShowWriteError(); },
         [](CommandGui &g) { g.writeErrorDialog.Close(); }, false},
        {"the ship jumps: the world behind is not clicked",
         [this](CommandGui &) { Ship().bJumping = true; }, [](CommandGui &) {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one interface, so the jump and the swallowed-press flag are put back
        // here; windows opened by a row are closed by its own `between`.
        Ship().bJumping = false;
        gui->focusAteMouse = false;
        row.before(*gui);
        gui->LButtonDown(700, 300, true);
        // The crew column's mouseDown stands in for all the controls behind the windows: it is set
        // only if the press got through.
        EXPECT_EQ(gui->crewControl.mouseDown, row.crewGetsThePress);
        row.between(*gui);
        gui->LButtonUp(700, 300, true);
        // The crew column lets go of a press it was handed on the release.
        EXPECT_FALSE(gui->crewControl.mouseDown);
        // The release also clears the flag. Left set, it would make the next click's release
        // vanish although no window took its press.
        EXPECT_FALSE(gui->focusAteMouse);
    }
}

// Hover comes from the frame's mouse move, so a press finds a button only
// after a frame has seen the mouse over it.
TEST_F(CommandGuiTest, TopBarClicksNeedAFrameOfHoverAndAnInactiveShipButtonWarns)
{
    const struct {
        const char *what;
        Point at;
        bool frameFirst;
        bool danger;
        bool shipWindow;
        bool warning;
    } rows[] = {
        {"the ship button opens the ship window", Point(650, 40), true, false, true, false},
        {"a press in the move's frame finds no button", Point(650, 40), false, false, false, false},
        {"the inactive ship button warns and clicks the world", Point(650, 40), true, true, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        // No game-over check: the bare ship has no crew.
        gui->alreadyWon = true;
        gui->dangerLocation = row.danger;
        // This frame runs with the mouse still in the corner. It lets the buttons take their
        // active state from dangerLocation before the mouse reaches them.
        gui->OnLoop();
        MouseControl::Mouse.position = row.at;
        // The frame that turns the new mouse position into hover. The second row leaves it out, so
        // its press lands on the button's place while the button is not yet hovered, and nothing
        // opens.
        if (row.frameFirst) gui->OnLoop();
        gui->LButtonDown(row.at.x, row.at.y, false);
        EXPECT_EQ(gui->shipScreens.bOpen, row.shipWindow);
        // The running tracker is the sign that the warning was started; an active button, or one
        // not hovered, must leave it still.
        EXPECT_EQ(gui->upgradeWarning.tracker.Running(), row.warning);
    }
}

TEST_F(CommandGuiTest, RightClicksDoNothingWhileJumpingOrUnderTheSaveError)
{
    // A window at the head of the focus list notes what reaches it.
    struct NotingWindow : FocusWindow {
        std::vector<std::string> calls;
        void MouseRightClick(int x, int y) override
        {
            calls.push_back("right " + std::to_string(x) + " " + std::to_string(y));
        }
        bool KeyDown(SDLKey key) override
        {
            calls.push_back("key " + std::to_string(key));
            // Reports the key as used, so a key that got this far would be noted here and go no
            // further.
            return true;
        }
    } focus;
    focus.bOpen = true;
    // The noting window borrows the map's slot in the focus list. The map's pointer is kept so
    // that it can be put back at the end.
    FocusWindow *const mapWindow = gui->focusWindows[gui->mapId];
    gui->focusWindows[gui->mapId] = &focus;
    // Shows first that a right click does reach the window when nothing blocks it; otherwise the
    // empty lists below would prove nothing.
    gui->RButtonDown(700, 300, false);
    EXPECT_EQ(focus.calls, (std::vector<std::string>{"right 700 300"}));
    focus.calls.clear();
    Ship().bJumping = true;
    gui->RButtonDown(700, 300, false);
    EXPECT_TRUE(focus.calls.empty());
    // The jump is ended before the save error opens, so that the dialog alone can be what holds
    // back the next input.
    Ship().bJumping = false;
    gui->ShowWriteError();
    gui->RButtonDown(700, 300, false);
    gui->KeyDown(SDLK_a, false);
    gui->OnTextInput('a');
    EXPECT_TRUE(focus.calls.empty());
    // The noting window is a local and dies with this test, while the interface lives on until
    // TearDown, so its list must not keep pointing at it.
    gui->focusWindows[gui->mapId] = mapWindow;
}

/*--------------------------------- Frames ---------------------------------*/

// The event dialog opened since the last frame: a full frame raises the
// autosave event, a frame while jumping stops before it, and a frame under
// the save-error dialog does nothing else at all.
TEST_F(CommandGuiTest, JumpingAndSaveErrorFramesStopEarly)
{
    // The jumping row shows where the frame stops: the pause flags are rebuilt and the player's
    // pause is cleared, but the autosave is not raised. Under the save error even the pause flags
    // keep their old values.
    const struct {
        const char *what;
        bool jumping;
        bool saveError;
        bool autosave;
        bool pauseFlagsRebuilt;
    } rows[] = {
        {"an ordinary frame", false, false, true, true},
        {"a frame while jumping", true, false, false, true},
        {"a frame under the save error", false, true, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        Ship().bJumping = row.jumping;
        // Start values chosen so that a change shows: the player's pause is on so that clearing it
        // is visible, and menu_pause is off although the dialog opened below would turn it on.
        gui->bPaused = true;
        gui->menu_pause = false;
        if (row.saveError) gui->ShowWriteError();
        OpenWindow(*gui, "dialog");
        gui->OnLoop();
        EXPECT_EQ(AutosaveRaised(), row.autosave);
        EXPECT_EQ(gui->menu_pause, row.pauseFlagsRebuilt);
        // Jumping clears the player's pause; the save error keeps it.
        EXPECT_EQ(gui->bPaused, !row.jumping);
        EXPECT_EQ(gui->writeErrorDialog.bOpen, row.saveError);
    }
}

TEST_F(CommandGuiTest, TheOptionsButtonFollowsTheStoreButtonEveryFrame)
{
    gui->OnLoop();
    // Taken once, before there is a store: the store button stays where it is for the whole test
    // and only the options button moves around it.
    const Point storeAt = gui->storeButton.GetLocation();
    EXPECT_FALSE(gui->storeButton.GetActive());
    // With no active store button the options button sits 12 pixels left of the store button's
    // place. With one it goes 15 pixels past its right edge: a button 60 wide at x 700 would give
    // 775 instead of 688.
    EXPECT_EQ(gui->optionsButton.GetLocation(), Point(storeAt.x - 12, 22));

    HaveStore();
    gui->OnLoop();
    EXPECT_TRUE(gui->storeButton.GetActive());
    const Point size = gui->storeButton.GetSize();
    EXPECT_EQ(gui->optionsButton.GetLocation(), Point(storeAt.x + size.x + 15, 22));
    // The clickable area is larger than the button by 6 pixels on the left and right and by 9
    // above and below, hence the 12 and 18 added to its size.
    const Globals::Rect hit = gui->storeButton.GetHitBox();
    EXPECT_EQ(hit.x, storeAt.x - 6);
    EXPECT_EQ(hit.y, storeAt.y - 9);
    EXPECT_EQ(hit.w, size.x + 12);
    EXPECT_EQ(hit.h, size.y + 18);

    // A dangerous beacon shuts the store and the ship buttons.
    gui->dangerLocation = true;
    gui->OnLoop();
    EXPECT_FALSE(gui->storeButton.GetActive());
    EXPECT_FALSE(gui->upgradeButton.GetActive());
    // The store is still there, but the place depends on the button being active, so the options
    // button moves back to the left.
    EXPECT_EQ(gui->optionsButton.GetLocation().x, storeAt.x - 12);
}

TEST_F(CommandGuiTest, AnAutomaticPauseEndsOnceTheDialogNoLongerHoldsTheGame)
{
    // The second argument marks the pause as automatic. Only that mark lets a later frame lift it,
    // as the player's own pause at the end of the test shows.
    gui->SetPaused(true, true);
    OpenWindow(*gui, "dialog");
    // While the dialog is open a frame must leave the automatic pause alone; it is the first frame
    // after the dialog closes that ends it.
    gui->OnLoop();
    EXPECT_TRUE(gui->bPaused);
    gui->choiceBox.Close();
    gui->OnLoop();
    EXPECT_FALSE(gui->bPaused);
    EXPECT_FALSE(gui->bAutoPaused);
    // A pause of the player's own stays.
    gui->SetPaused(true, false);
    gui->OnLoop();
    EXPECT_TRUE(gui->bPaused);
}

/*---------------------------------- Keys ----------------------------------*/

TEST_F(CommandGuiTest, EscapeClosesOneThingOrOpensTheMenu)
{
    // Escape does not follow the focus list. With the store and the menu open the store closes and
    // the menu stays, though the menu stands ahead of the store for other input.
    const struct {
        const char *what;
        std::vector<std::string> open;
        bool crewDialog;
        bool lost;
        std::vector<std::string> openAfter;
        bool crewDialogAfter;
    } rows[] = {
        {"nothing open: the menu opens", {}, false, false, {"menu"}, false},
        {"the menu, not using the key, closes", {"menu"}, false, false, {}, false},
        {"the leave-crew question goes first", {"menu"}, true, false, {"menu"}, false},
        {"then the store", {"store", "menu"}, false, false, {"menu"}, false},
        // One press closes one thing: the window under it stays.
        {"the store, then the ship window", {"store", "ship"}, false, false, {"ship"}, false},
        {"then the map, and the options stay", {"map", "options"}, false, false, {"options"}, false},
        {"then the options", {"options", "menu"}, false, false, {"menu"}, false},
        {"then the ship window", {"ship", "menu"}, false, false, {"menu"}, false},
        {"after a loss nothing", {}, false, true, {}, false},
    };
    // The order here must match the flags in `states` below, since the two lists are read by the
    // same index.
    const std::vector<std::string> all = {"menu", "options", "map", "store", "ship"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        // Every row has a store to show, because OpenWindow only sets the store window's flag.
        // Giving the window its store does not open it.
        HaveStore();
        for (const std::string &w : row.open) OpenWindow(*gui, w);
        if (row.crewDialog) gui->leaveCrewDialog.Open();
        gui->gameover = row.lost;
        gui->KeyDown(SDLK_ESCAPE, false);
        std::vector<std::string> openAfter;
        const std::vector<bool> states = {gui->menuBox.bOpen, gui->optionsBox.bOpen, map.bOpen,
                                          gui->storeScreens.bOpen, gui->shipScreens.bOpen};
        for (size_t i = 0; i < all.size(); i++) {
            if (states[i]) openAfter.push_back(all[i]);
        }
        // Puts the row's names into the order of `all`, so that a row may list its windows in any
        // order and the comparison still holds.
        std::vector<std::string> expected;
        for (const std::string &w : all) {
            for (const std::string &e : row.openAfter) {
                if (e == w) expected.push_back(w);
            }
        }
        EXPECT_EQ(openAfter, expected);
        EXPECT_EQ(gui->leaveCrewDialog.bOpen, row.crewDialogAfter);
    }
}

// On the options' controls page Escape leaves the page; the next closes the options.
TEST_F(CommandGuiTest, EscapeOnTheControlsPageLeavesThePageOnly)
{
    Fresh();
    OpenWindow(*gui, "options");
    gui->optionsBox.bCustomizeControls = true;
    gui->KeyDown(SDLK_ESCAPE, false);
    EXPECT_TRUE(gui->optionsBox.bOpen);
    EXPECT_FALSE(gui->optionsBox.bCustomizeControls);
    // The menu must stay closed after both presses: a press spent on leaving a page or closing a
    // window must not also count as one with nothing open.
    EXPECT_FALSE(gui->menuBox.bOpen);
    gui->KeyDown(SDLK_ESCAPE, false);
    EXPECT_FALSE(gui->optionsBox.bOpen);
    EXPECT_FALSE(gui->menuBox.bOpen);
}

TEST_F(CommandGuiTest, WindowHotkeysOpenTheirWindowOrFallThrough)
{
    const struct {
        const char *hotkey;
        const char *what;
        std::function<void(CommandGui &)> setUp;
        std::function<bool(CommandGui &)> opened;
        bool reachesControls;
    } rows[] = {
        {"ship_info", "opens the ship window", [](CommandGui &) {}, [](CommandGui &g) { return g.shipScreens.bOpen; },
         false},
        {"ship_info", "at a dangerous beacon falls through", [](CommandGui &g) { g.dangerLocation = true; },
         [](CommandGui &g) { return g.shipScreens.bOpen; }, true},
        {"ship_inv", "opens the equipment", [](CommandGui &) {}, [](CommandGui &g) { return g.equipScreen.bOpen; },
         false},
        {"ship_crew", "opens the crew", [](CommandGui &) {}, [](CommandGui &g) { return g.crewScreen.bOpen; }, false},
        {"store", "without a store falls through", [](CommandGui &) {},
         [](CommandGui &g) { return g.storeScreens.bOpen; }, true},
        {"store", "opens the store", [this](CommandGui &) { HaveStore(); },
         [](CommandGui &g) { return g.storeScreens.bOpen; }, false},
        // The options take every key first.
        {"ship_info", "under the options goes to the options", [](CommandGui &g) { g.optionsBox.Open(false); },
         [](CommandGui &g) { return g.shipScreens.bOpen; }, false},
        {"store", "under the options goes to the options",
         [this](CommandGui &g) {
             // The store has to be there, or the key would open nothing even without the options
             // and the row would not show that they took it.
             HaveStore();
             g.optionsBox.Open(false);
         },
         [](CommandGui &g) { return g.storeScreens.bOpen; }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.hotkey) + " " + row.what);
        Fresh();
        // Bound to keys of their own; by default they have none.
        Settings::SetHotkey("store", 500);
        Settings::SetHotkey("ship_crew", 501);
        row.setUp(*gui);
        const int key = Settings::GetHotkey(row.hotkey);
        // A hotkey of 0 means no key is bound. The press would then open nothing and the rows that
        // expect a closed window would pass for the wrong reason.
        ASSERT_NE(key, 0);
        const bool underOptions = gui->optionsBox.bOpen;
        gui->KeyDown(key, false);
        // A closed window is expected in two cases: the key fell through to the controls, or the
        // options took it. The options rows have reachesControls false, so the second condition is
        // needed to tell them from a window that opens.
        EXPECT_EQ(row.opened(*gui), !row.reachesControls && !underOptions);
    }
}

TEST_F(CommandGuiTest, TheConsoleKeyOpensThePromptOnlyWhenTheConsoleIsOn)
{
    // Without the console the key is the controls'.
    gui->KeyDown(108, false);
    EXPECT_FALSE(gui->inputBox.bOpen);
    // The same key is pressed before and after this line, so the setting is all that differs.
    // Fresh has reset the settings, so the console starts switched off.
    Settings::SetCommandConsole(true);
    gui->KeyDown(108, false);
    EXPECT_TRUE(gui->inputBox.bOpen);
    // The open prompt takes the keys and the text.
    gui->OnTextInput('x');
    // The lower-case x is kept as a capital, so the check covers the prompt's own handling of case
    // as well as the routing of the text.
    EXPECT_EQ(gui->inputBox.inputText, "X");
}

/*--------------------------------- Pause ----------------------------------*/

TEST_F(CommandGuiTest, ThePauseKeyTogglesButUnderAWindowOnlyPausesTheDialog)
{
    // With a window open the key can only switch the pause on, and only when event_pause says the
    // dialog holds the game. Pressing twice in a dialog therefore stays paused, while in free play
    // the second press resumes.
    const struct {
        const char *what;
        bool menuPause;
        bool eventPause;
        bool jumping;
        bool before;
        bool after;
        bool playersOwn;
    } rows[] = {
        {"free play pauses", false, false, false, false, true, true},
        {"free play resumes", false, false, false, true, false, true},
        {"the dialog is paused", true, true, false, false, true, true},
        {"a second press keeps the pause", true, true, false, true, true, true},
        {"another window: nothing", true, false, false, false, false, false},
        {"another window keeps the pause", true, false, false, true, true, false},
        {"jumping: nothing", false, false, true, false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Ship().bJumping = row.jumping;
        // The flags are set directly and no frame runs before the key, because OnLoop would
        // rebuild them from the open windows, and none is open here.
        gui->menu_pause = row.menuPause;
        gui->event_pause = row.eventPause;
        // Each row starts with the pause marked automatic, even when it is off. The mark is then
        // gone only if the key press acted.
        gui->SetPaused(row.before, true);
        gui->SpaceBar();
        EXPECT_EQ(gui->bPaused, row.after);
        // A press that acts makes the pause the player's own.
        EXPECT_EQ(gui->bAutoPaused, !row.playersOwn);
        // A window stops the game without the player's pause: in the fifth row bPaused stays false
        // and IsPaused is still true.
        EXPECT_EQ(gui->IsPaused(), row.after || row.menuPause);
    }
}

/*--------------------------------- Touch ----------------------------------*/

// Nothing feeds the touch path yet; it follows one finger like a click.
TEST_F(CommandGuiTest, AFollowedTouchActsLikeAClickAndOtherFingersAreOnlyNoted)
{
    // Each row puts its finger down on the ship button, and `at` is where it lifts. The store row
    // slides to (740, 45) and opens the store, so the place of the release decides and not the
    // place of the touch.
    const struct {
        const char *what;
        Point at;
        std::function<void(CommandGui &)> setUp;
        bool shipWindow;
        bool storeWindow;
    } rows[] = {
        {"the ship button opens the ship window", Point(650, 40), [](CommandGui &) {}, true, false},
        {"the store button opens the store", Point(740, 45), [this](CommandGui &) { HaveStore(); }, false, true},
        {"nothing while jumping", Point(650, 40), [this](CommandGui &) { Ship().bJumping = true; }, false, false},
        {"the save error takes it", Point(650, 40), [](CommandGui &g) { g.ShowWriteError(); }, false, false},
        {"a release elsewhere", Point(100, 400), [](CommandGui &) {}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        row.setUp(*gui);
        gui->OnTouch(TOUCH_DOWN, 1, 650, 40, 650, 40);
        // A second finger meanwhile changes nothing but the list.
        gui->OnTouch(TOUCH_DOWN, 2, 740, 45, 740, 45);
        EXPECT_EQ(gui->extraTouches, std::vector<int>{2});
        // The second finger goes down and up right on the store button, so a store window opened
        // by it would show in the checks below.
        gui->OnTouch(TOUCH_UP, 2, 740, 45, 740, 45);
        EXPECT_TRUE(gui->extraTouches.empty());
        // This holds in the jumping and save-error rows too: the finger is still followed there,
        // and only what its release would do is held back.
        EXPECT_EQ(gui->activeTouch, 1);

        // Rows that release on the ship button need no move. The last two coordinates stay at
        // (650, 40), where the finger first went down.
        if (row.at.x != 650) gui->OnTouch(TOUCH_MOVE, 1, row.at.x, row.at.y, 650, 40);
        gui->OnTouch(TOUCH_UP, 1, row.at.x, row.at.y, 650, 40);
        // 0 stands for no followed finger, which leaves the interface free to follow the next one.
        EXPECT_EQ(gui->activeTouch, 0);
        EXPECT_EQ(gui->shipScreens.bOpen, row.shipWindow);
        EXPECT_EQ(gui->storeScreens.bOpen, row.storeWindow);
    }
}

/*--------------------------- Application command --------------------------*/

TEST_F(CommandGuiTest, TheCommandComesFromTheMenuOrTheGameOverScreen)
{
    const struct {
        const char *what;
        int menuCommand;
        bool gameoverOpen;
        int gameoverCommand;
        int result;
        bool optionsOpen;
    } rows[] = {
        {"none", -1, false, -1, -1, false},
        {"the menu's", MAIN_MENU, false, -1, MAIN_MENU, false},
        {"the options open here", OPTIONS, false, -1, -1, true},
        {"the game-over screen's wins", CONTINUE, true, QUIT, QUIT, false},
        {"the game-over screen without one", CONTINUE, true, -1, -1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        // The menu is open in every row, so that the last check can tell whether taking the
        // command closed it.
        gui->menuBox.Open();
        gui->menuBox.command = row.menuCommand;
        if (row.gameoverOpen) gui->gameOverScreen.Open();
        gui->gameOverScreen.command = row.gameoverCommand;
        // The options command is carried out inside the interface and not passed on, so the caller
        // gets -1. In the last row the open game-over screen has no command, and the menu's
        // CONTINUE is dropped instead of returned.
        EXPECT_EQ(gui->GetCommand(), row.result);
        EXPECT_EQ(gui->optionsBox.bOpen, row.optionsOpen);
        // A command is taken once.
        EXPECT_EQ(gui->GetCommand(), -1);
        // The menu closes whenever it held a command, even one that was not returned, and stays
        // open if it held none.
        EXPECT_EQ(gui->menuBox.bOpen, row.menuCommand == -1);
    }
}

/*------------------------------ The tutorial ------------------------------*/

// The tutorial lives as long as the program; an interface freed under it
// (a world closed, a test's fixture) must take its links along, or the next
// Stop reaches into freed windows.
TEST_F(CommandGuiTest, AFreedInterfaceTakesItsLinksOutOfTheTutorial)
{
    TutorialManager &tutorial = TutorialManager::Tutorial;
    // The links have different types, so they are compared as plain addresses. They are read anew
    // on each call, which lets the same lambda serve before and after an interface is freed.
    const auto links = [&]() {
        return std::vector<const void *>{tutorial.playerShip,    tutorial.gui,           tutorial.crewControl,
                                         tutorial.upgradeScreen, tutorial.combatControl, tutorial.shipInfo,
                                         tutorial.starMap};
    };
    // Fresh has already linked the fixture's interface. Without this check the null links at the
    // end could simply mean that nothing was ever linked.
    ASSERT_EQ(tutorial.gui, gui.get());
    ASSERT_EQ(tutorial.starMap, &map);

    // An older interface freed after a newer one linked leaves the newer's links.
    auto older = std::make_unique<CommandGui>();
    older->OnInit();
    StarMap olderMap;
    older->LinkMap(&olderMap);
    older->LinkShip(&player);
    // Linking the fixture's interface again makes it the newer one, although it was built first:
    // what counts is who linked last.
    gui->LinkMap(&map);
    gui->LinkShip(&player);
    const std::vector<const void *> current = links();
    older.reset();
    EXPECT_EQ(links(), current);

    // Set directly, so that Stop has a running tutorial to end while all its links are null.
    tutorial.bRunning = true;
    gui.reset();
    for (const void *link : links()) EXPECT_EQ(link, nullptr);
    tutorial.Stop();
    EXPECT_FALSE(tutorial.Running());
}

/*-------------------------------- Language --------------------------------*/

TEST_F(CommandGuiTest, WideSystemTextsMoveTheShipAndStoreWindows)
{
    const std::string shipLine = "System details strings too long for ship window, some will overflow\n";
    const std::string storeLine = "System details strings too long for store window, some will overflow\n";
    // The rows fit x = 682 - width, kept within limits: 400 gives 282 and 532 gives 150, while 300
    // would give 382 and is held at 340. The ship window goes no further left than 150 and the
    // store no further than 283, so width 533 warns for the ship and 400 already warns for the
    // store.
    const struct {
        int width;
        int shipX;
        int storeX;
        std::vector<std::string> log;
    } rows[] = {
        {300, 340, 340, {}},
        {400, 282, 283, {storeLine}},
        {532, 150, 283, {storeLine}},
        {533, 150, 283, {shipLine, storeLine}},
    };
    HaveStore();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        logged.clear();
        // Set by hand instead of measured from texts, so the positions do not depend on a font or
        // a language.
        gui->systemDetailsWidth = row.width;
        gui->MakeRoomForDetails();
        EXPECT_EQ(gui->shipScreens.position, Point(row.shipX, 85));
        EXPECT_EQ(gui->storeScreens.position, Point(row.storeX, 85));
        // Placing the equipment window measures its panels' texts, which this
        // bare set-up has no library for; only the width warnings count here.
        std::vector<std::string> warnings;
        for (const std::string &line : logged) {
            if (line.rfind("System details", 0) == 0) warnings.push_back(line);
        }
        EXPECT_EQ(warnings, row.log);
        // Both screens get the full width even where the window could not move far enough to make
        // room for it.
        EXPECT_EQ(gui->upgradeScreen.forceSystemInfoWidth, row.width);
        EXPECT_EQ(store.forceSystemInfoWidth, row.width);
    }
}

/*---------------------------------- Cargo ---------------------------------*/

class CargoTest : public CommandGuiTest {
protected:
    // The hold keeps only items that are blueprints: these names are weapons
    // for the tests.
    void SetUp() override
    {
        // The base set-up comes first and builds the interface; the names only have to be known by
        // the time a test puts them into the hold.
        CommandGuiTest::SetUp();
        for (const char *name : kWeapons) {
            WeaponBlueprint bp;
            bp.name = name;
            bp.power = 1;
            BlueprintManager::Blueprints.weaponBlueprints[name] = bp;
        }
    }
    void TearDown() override
    {
        // The interface goes before the blueprints its hold refers to by name are erased. The base
        // TearDown resets it a second time, which does nothing on an empty pointer.
        gui.reset();
        for (const char *name : kWeapons) BlueprintManager::Blueprints.weaponBlueprints.erase(name);
        CommandGuiTest::TearDown();
    }
    static constexpr const char *kWeapons[] = {"LASER_BURST_1", "DRONE_CTRL", "ONE", "TWO"};

    // Writes the file with `write`, then reads it back into the interface.
    bool Reload(const std::function<void(int)> &write)
    {
        const int out = FileHelper::createBinaryFile("cargo.bin");
        write(out);
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and
        // cannot be used in a function that returns bool.
        EXPECT_TRUE(FileHelper::closeBinaryFile(out));
        // Empties the hold between writing and reading, so that what Cargo returns afterwards can
        // only have come from the file.
        gui->equipScreen.OnInit(&Ship());
        const int in = FileHelper::readBinaryFile("cargo.bin");
        const bool read = gui->ImportData(in);
        FileHelper::closeBinaryFile(in);
        return read;
    }
    std::vector<std::string> Cargo() { return gui->equipScreen.GetCargoHold(); }
};

TEST_F(CargoTest, TheHoldGoesThroughTheSaveInOrder)
{
    // One hold is empty and the other has the same name first and last, so a reader that sorts the
    // names or drops repeats would fail.
    for (const std::vector<std::string> &hold :
         {std::vector<std::string>{}, std::vector<std::string>{"LASER_BURST_1", "DRONE_CTRL", "LASER_BURST_1"}}) {
        gui->equipScreen.OnInit(&Ship());
        for (const std::string &name : hold) gui->equipScreen.AddToCargo(name);
        EXPECT_TRUE(Reload([this](int fd) { gui->ExportData(fd); }));
        EXPECT_EQ(Cargo(), hold);
    }
}

TEST_F(CargoTest, ACountOfNothingOrACutFileAddsNoMoreThanWasWhole)
{
    // A count of 0 or less is a valid empty hold, and the name behind it is left unread. With the
    // count 2147483647 reading fails when the file ends after two names, and both stay in the
    // hold.
    const struct {
        const char *what;
        int count;
        std::vector<std::string> written;
        bool cutLast;
        bool ok;
        std::vector<std::string> cargo;
    } rows[] = {
        {"a count of 0", 0, {"ONE"}, false, true, {}},
        {"a negative count", -4, {"ONE"}, false, true, {}},
        {"a file cut inside the second name", 3, {"ONE", "TWO"}, true, false, {"ONE"}},
        {"a huge count over two names", 2147483647, {"ONE", "TWO"}, false, false, {"ONE", "TWO"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const bool ok = Reload([&](int fd) {
            FileHelper::writeInt(fd, row.count);
            for (size_t i = 0; i < row.written.size(); i++) {
                const std::string &name = row.written[i];
                if (row.cutLast && i + 1 == row.written.size()) {
                    // The length promises more bytes than the file holds.
                    FileHelper::writeInt(fd, int(name.size()) + 10);
                    // For TWO the length written is 13 and only 3 bytes follow, so the read runs
                    // into the end of the file. ONE before it was whole and is kept.
                    FileHelper::writeData(fd, name.data(), int(name.size()));
                } else {
                    FileHelper::writeString(fd, name);
                }
            }
        });
        // The result and the hold are checked apart, because a failed import still keeps the names
        // it read before the failure.
        EXPECT_EQ(ok, row.ok);
        EXPECT_EQ(Cargo(), row.cargo);
    }
}

}  // namespace

}  // namespace CommandGui_test
