// labels: unit
// The application object without a display: argument order, key table,
// event dispatch, routing of input, placement of the game screen, pacing on
// the frame clock's test clock, focus, the opening message, and the window
// fallbacks and lost graphics state through the display seam.
#include "CApp.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/EquipmentBox.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "profile_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace CApp_test {

namespace {

/*----------------------------- Display seam -----------------------------*/

struct FakeDisplay {
    // The desktop size. Stretched full screen asks for it plus one pixel of height, so these
    // defaults give a request of 1920 x 1081.
    int deviceW = 1920, deviceH = 1080;
    // The size the game currently draws at. A successful mode request overwrites it, and event
    // dispatch multiplies the mouse fractions by it.
    int width = 1280, height = 720;
    int isWindow = 1;
    // Polled by LoopPass, so a test changes the focus by writing here instead of calling the focus
    // handlers.
    int focus = 1;
    // Requests that fail: width, height, window.
    std::set<std::tuple<int, int, bool>> refused;
    bool refuseAll = false;
    // Reported together with a successful result, so a test can let a mode switch go through and
    // still say that the graphics state was lost.
    GraphicsError successError = GRAPHICS_ERROR_SUCCESS;
    // Refused requests are in here too, in the order they were made, so the list shows the whole
    // chain of fallbacks.
    std::vector<std::tuple<int, int, bool>> requests;
    std::vector<double> sleeps;
    // -1 means that the exit operation was not called.
    int exitStatus = -1;
    // The number of profile writes at the moment of exit, which shows that saving came before the
    // exit and not after it.
    int savesAtExit = -1;
};
// Global because the display operations below capture nothing and have no other way to reach it.
// SetUp puts it back to its defaults before each case.
FakeDisplay fake;

// The frame clock's test clock: every reading moves it on by `tick`, and a
// sleep by its length.
double now_ms = 0.0;
// Must be above 0 where the tested code polls the clock until a time is reached, or that loop
// would not end. At 0 the clock stands still between a test's own changes.
double tick_ms = 0.0;
double test_clock()
{
    // The reading is taken before the clock moves, so the first reading after a test sets now_ms
    // is exactly the value it set.
    const double t = now_ms;
    now_ms += tick_ms;
    return t;
}

// Profile writes of the whole test program.
ProfileWrites profileWrites;

// The entries are matched to the members of DisplayOps by position, so their order here must
// follow the order declared there.
const CApp::DisplayOps kFakeOps = {
    [](int w, int h, bool window, GraphicsError *error) {
        // Noted before the refusal is decided, so that failed attempts show up in the list as
        // well.
        fake.requests.emplace_back(w, h, window);
        if (fake.refuseAll || fake.refused.count({w, h, window})) {
            *error = GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
            // A refused request returns before the size and window state are touched: the display
            // stays as it was, which is what the next frame then finds.
            return 0;
        }
        *error = fake.successError;
        fake.width = w;
        fake.height = h;
        fake.isWindow = window;
        return 1;
    },
    [] { return fake.isWindow; },
    [] { return fake.deviceW; },
    [] { return fake.deviceH; },
    [] { return fake.width; },
    [] { return fake.height; },
    [] { return fake.focus; },
    [](int status) {
        // Unlike a real exit this one returns, so the caller runs on and the test can look at the
        // state it leaves.
        fake.exitStatus = status;
        fake.savesAtExit = profileWrites.Count();
    },
    [](double seconds) {
        fake.sleeps.push_back(seconds);
        // Seconds to milliseconds: a sleep of 0.010666668 moves the clock on by 10.666668 ms, so
        // the frame limiter sees the time it slept as passed.
        now_ms += seconds * 1000.0;
    },
};

std::vector<std::string> log_lines;

// The calls the run's focus window received, one line each
// ("Window::MouseClick 10 20").
std::vector<std::string> window_calls;

// Joins the call's name and its arguments with single blanks, so the routing table can compare
// whole lines such as "Window::KeyUp 97".
void Note(const std::string &call, std::initializer_list<int> args)
{
    std::string line = call;
    for (int a : args) line += " " + std::to_string(a);
    window_calls.push_back(line);
}

// A window open at the head of the interface's focus list: it takes the
// run's keys and clicks and notes them.
class NotingWindow : public FocusWindow {
public:
    NotingWindow() { bOpen = true; }
    void MouseClick(int x, int y) override { Note("Window::MouseClick", {x, y}); }
    void MouseUp(int x, int y) override { Note("Window::MouseUp", {x, y}); }
    void MouseRightClick(int x, int y) override { Note("Window::MouseRightClick", {x, y}); }
    bool KeyDown(SDLKey key) override
    {
        // Returning true does not keep the pause key from working: the routing table expects both
        // this note and a flipped pause for it.
        Note("Window::KeyDown", {key});
        return true;
    }
    bool KeyUp(SDLKey key) override
    {
        Note("Window::KeyUp", {key});
        return true;
    }
};

// Each case gets a new application over the fake display and default settings. Display, clock, log
// sink and settings are global to the program, so SetUp resets what an earlier case may have left
// and TearDown takes the hooks out again.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = FakeDisplay();
        // Installed before the application is made, so no part of it can reach the real display.
        CApp::SetDisplayOps(&kFakeOps);
        Settings::settings = SettingValues();
        Settings::ResetHotkeys();
        // The pacing test calls LimitFrame directly and does not depend on this setting.
        Settings::settings.frameLimit = false;
        // The frame clock is one for the program: each case starts from a fresh one.
        CFPS::FPSControl = CFPS{};
        window_calls.clear();
        profileWrites.Clear();
        log_lines.clear();
        SetLogSink([](const char *m) { log_lines.push_back(m); });
        app = std::make_unique<CApp>();
    }
    void TearDown() override
    {
        SetLogSink(nullptr);
        CApp::SetDisplayOps(nullptr);
        CFPS::SetClockSource(nullptr);
        app.reset();
        // The application goes first because it holds pointers into the world. In cases that never
        // called StartRun the world is null: the clean-up is skipped and the delete does nothing.
        if (world) world->OnCleanup();
        delete world;
    }

    // A run in progress: world and interface made as start-up makes them.
    void StartRun()
    {
        // The fixture owns the world and deletes it in TearDown. The application only gets the
        // pointer, along with the interface the world creates.
        world = new WorldManager();
        world->OnInit();
        app->world = world;
        app->gui = world->CreateCommandGui();
        // Starts unpaused so that the cases know the state from which a pause has to show.
        app->gui->bPaused = false;
    }

    // Hands over the noted calls and empties the list, so each check sees just what happened since
    // the one before.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls = window_calls;
        window_calls.clear();
        return calls;
    }

    std::unique_ptr<CApp> app;
    WorldManager *world = nullptr;
};

/*------------------------------ Arguments -------------------------------*/

TEST(AppArgs, LastRendererArgumentWinsExactly)
{
    // Argument lists and the renderer they must choose. Matching is by exact text, case included,
    // and a later renderer argument overrides an earlier one, while an unknown argument changes
    // nothing.
    const struct {
        std::vector<const char *> args;
        bool direct3d;
    } cases[] = {
        {{"game"}, false},
        {{"game", "-directx"}, true},
        {{"game", "-opengl", "-directx"}, true},
        {{"game", "-directx", "-opengl"}, false},
        {{"game", "-DirectX"}, false},
        {{"game", "-directx2"}, false},
        {{"game", "-directx", "other"}, true},
        // The program's own name is never an argument.
        {{"-directx"}, false},
    };
    for (const auto &c : cases) {
        CApp app;
        // Set to the opposite of the default result, so the rows without a valid argument prove
        // that ParseArgs clears it and does not merely leave it alone.
        app.useDirect3D = true;
        // The row is const, which makes its array of pointers const as well; the cast takes that
        // off to fit the parameter.
        app.ParseArgs(int(c.args.size()), const_cast<const char **>(c.args.data()));
        EXPECT_EQ(app.useDirect3D, c.direct3d) << c.args.back();
    }
}

/*------------------------------- Key table ------------------------------*/

TEST(KeyTable, EveryEngineKeyHasItsGameCode)
{
    // By engine code, 0 to 145.
    const int expected[146] = {
        0,   97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
        113, 114, 115, 116, 117, 118, 119, 120, 121, 122,                      // A..Z
        48,  49,  50,  51,  52,  53,  54,  55,  56,  57,                       // 0..9
        9,   13,  32,  33,  34,  36,  36,  0,   38,  39,                       // tab .. apostrophe
        40,  41,  42,  43,  44,  45,  46,  47,                                 // ( .. /
        58,  59,  60,  61,  62,  63,  64,                                      // : .. @
        91,  92,  93,  94,  95,  96,                                           // [ .. `
        0,   0,   0,   0,   0,   0,   321,                                     // { | } ~ pound yen euro
        304, 303, 306, 305, 308, 307, 310, 309, 311, 312,                      // modifiers
        300, 301, 302, 0,   0,   0,   0,                                       // locks, kanji..muhenkan
        8,   322, 277, 127, 278, 279, 280, 281, 273, 274, 276, 275, 27,        // editing, arrows, escape
        282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296,  // F1..F15
        0,   0,   0,   0,   0,                                                 // F16..F20
        316, 19,  319,                                                         // print, pause, menu
        48,  49,  50,  51,  52,  53,  54,  55,  56,  57,                       // keypad digits
        266, 267, 268, 269, 270, 272, 13,                                      // keypad operators, enter
        0,                                                                     // android back
    };
    for (int k = 0; k < 146; k++) EXPECT_EQ(TranslateQuarnKey(k), expected[k]) << "engine key " << k;
    // 146 is the first code past the table. Codes outside it on either side must give 0 and not
    // read beyond the array.
    EXPECT_EQ(TranslateQuarnKey(146), 0);
    EXPECT_EQ(TranslateQuarnKey(1000), 0);
    EXPECT_EQ(TranslateQuarnKey(-1), 0);
}

/*---------------------------- Event dispatch ----------------------------*/

struct Recorder : CEvent {
    std::vector<std::string> calls;
    void OnKeyDown(int key) override { calls.push_back("down " + std::to_string(key)); }
    void OnKeyUp(int key) override { calls.push_back("up " + std::to_string(key)); }
    // The three button states are left out of the record; only the position and the step since the
    // last move are compared.
    void OnMouseMove(int x, int y, int dx, int dy, bool, bool, bool) override
    {
        calls.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(dx) + " " +
                        std::to_string(dy));
    }
    void OnLButtonDown(int x, int y) override
    {
        calls.push_back("ldown " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnTextEvent(TextEvent e) override { calls.push_back("text " + std::to_string(int(e))); }
    void OnMouseWheel(bool, bool) override { calls.push_back("wheel"); }
};

// The event starts zeroed, so fields a test does not set have a known value.
InputEvent key_event(InputEventDetail detail, int key, bool repeat)
{
    InputEvent e{};
    e.type = INPUT_EVENT_KEYBOARD;
    e.detail = detail;
    e.keyboard.key = key;
    e.keyboard.is_repeat = repeat;
    return e;
}

// x and y are fractions of the window, not pixels: 0.5 on a window 1281 wide is 640.5.
InputEvent mouse_event(InputEventDetail detail, float x, float y)
{
    InputEvent e{};
    e.type = INPUT_EVENT_MOUSE;
    e.detail = detail;
    e.mouse.x = x;
    e.mouse.y = y;
    return e;
}

TEST_F(AppTest, DispatchDropsRepeatsRoundsPositionsAndStartsMovesAtZero)
{
    // Odd sizes make a half land exactly between two pixels: 1281 / 2 = 640.5 goes down to 640 and
    // 723 / 2 = 361.5 goes up to 362. Plain rounding up would give 641.
    fake.width = 1281;
    fake.height = 723;
    // -1 marks that no position is known yet. The first move must then report a step of 0 0 and
    // not 641 363, the distance from -1.
    CEvent::mouseX = CEvent::mouseY = -1;
    Recorder r;
    const InputEvent events[] = {
        key_event(INPUT_KEYBOARD_KEY_DOWN, KEY_NUMPAD_5, false),
        key_event(INPUT_KEYBOARD_KEY_DOWN, KEY_NUMPAD_5, true),
        key_event(INPUT_KEYBOARD_KEY_UP, KEY_NUMPAD_5, false),
        // 640.5 and 361.5: ties go to the even neighbour.
        mouse_event(INPUT_MOUSE_MOVE, 0.5f, 0.5f),
        mouse_event(INPUT_MOUSE_MOVE, 0.25f, 0.0f),
        mouse_event(INPUT_MOUSE_LMB_DOWN, 1.0f, 1.0f),
        mouse_event(INPUT_MOUSE_SCROLL_V, 0.5f, 0.5f),
        [] {
            InputEvent e{};
            e.type = INPUT_EVENT_TEXT;
            e.detail = INPUT_TEXT_CURSOR_END;
            return e;
        }(),
    };
    for (const InputEvent &e : events) r.OnEvent(&e);
    // The repeated key press is missing and the scroll gives no call. The second move lands on
    // 320.25, rounded to 320, and its step is 320 - 640 = -320 and 0 - 362 = -362. Keypad 5
    // arrives as 53, the code of the plain digit.
    const std::vector<std::string> expected = {
        "down 53", "up 53", "move 640 362 0 0", "move 320 0 -320 -362", "ldown 1281 723", "text 8",
    };
    EXPECT_EQ(r.calls, expected);
}

/*------------------------------- Routing --------------------------------*/

enum Screen { CHOOSER, TITLE, RUN };

// One table drives the application through its three screens: each row sets the screen, readies
// the menu if needed, sends one input, then compares the calls noted by the run's window, the
// pause state and what the menu did. Text entry, the cursor and the autofire modifier are checked
// separately afterwards.
TEST_F(AppTest, EachInputReachesOnlyTheScreenThatHasIt)
{
    StartRun();
    // The run's keys and clicks go to the focus window, its text to the
    // crew window being renamed in.
    NotingWindow focus;
    app->gui->focusWindows[app->gui->mapId] = &focus;
    app->gui->crewScreen.bOpen = true;
    const int autofire = Settings::GetHotkey("force_autofire");
    const int pause = Settings::GetHotkey("pause");
    // 0 is the code of no key, and a run ignores it as one of the rows shows. An unassigned hotkey
    // would therefore spoil the pause and autofire checks, so the test stops here.
    ASSERT_NE(autofire, 0);
    ASSERT_NE(pause, 0);
    // On the title the input reaches the menu: each row readies what shows
    // it arrived (credits ended by a key, the hovered quit button clicked,
    // a held volume marker let go) and nothing reaches the run.
    const std::function<void(CApp &)> showCredits = [](CApp &a) { a.menu.bCreditScreen = true; };
    const std::function<void(CApp &)> hoverQuit = [](CApp &a) { a.menu.quitButton.bHover = true; };
    const std::function<void(CApp &)> holdVolume = [](CApp &a) {
        a.menu.optionScreen.bOpen = true;
        a.menu.optionScreen.soundVolume.holding = true;
    };
    const std::function<bool(CApp &)> creditsEnded = [](CApp &a) { return !a.menu.bCreditScreen; };
    const std::function<bool(CApp &)> quitChosen = [](CApp &a) { return a.menu.Choice() == 2; };
    const std::function<bool(CApp &)> volumeLetGo = [](CApp &a) {
        return !a.menu.optionScreen.soundVolume.holding;
    };
    // pauseFlips says whether the input must change the pause state. ready prepares the menu and
    // menuTook checks it afterwards; left empty they are skipped. Some menuTook checks prove the
    // opposite, that the input left the menu alone, as with the click behind the open chooser.
    const struct {
        Screen screen;
        std::function<void(CApp &)> input;
        std::vector<std::string> calls;
        bool pauseFlips = false;
        std::function<void(CApp &)> ready = {};
        std::function<bool(CApp &)> menuTook = {};
    } cases[] = {
        {CHOOSER, [](CApp &a) { a.OnKeyDown(SDLK_a); }, {}},
        {TITLE, [](CApp &a) { a.OnKeyDown(SDLK_a); }, {}, false, showCredits, creditsEnded},
        {RUN, [](CApp &a) { a.OnKeyDown(SDLK_a); }, {"Window::KeyDown 97"}},
        {RUN, [&](CApp &a) { a.OnKeyDown(pause); },
         {"Window::KeyDown " + std::to_string(pause)}, true},
        {RUN, [](CApp &a) { a.OnKeyDown(0); }, {}},
        {CHOOSER, [](CApp &a) { a.OnKeyUp(SDLK_a); }, {}},
        {TITLE, [](CApp &a) { a.OnKeyUp(SDLK_a); }, {}, false, showCredits,
         [](CApp &a) { return a.menu.bCreditScreen; }},
        {RUN, [](CApp &a) { a.OnKeyUp(SDLK_a); }, {"Window::KeyUp 97"}},
        {CHOOSER, [](CApp &a) { a.OnTextInput('x'); }, {}},
        {TITLE, [](CApp &a) { a.OnTextInput('x'); }, {}},
        {RUN, [](CApp &a) { a.OnTextInput('x'); }, {}},
        {TITLE, [](CApp &a) { a.OnTextEvent(CEvent::TEXT_BACKSPACE); }, {}},
        {RUN, [](CApp &a) { a.OnTextEvent(CEvent::TEXT_BACKSPACE); }, {}},
        {CHOOSER, [](CApp &a) { a.OnMouseMove(10, 20, 0, 0, false, false, false); }, {}},
        {TITLE, [](CApp &a) { a.OnMouseMove(10, 20, 0, 0, false, false, false); }, {}},
        {RUN, [](CApp &a) { a.OnMouseMove(10, 20, 0, 0, false, false, false); }, {}},
        {CHOOSER, [](CApp &a) { a.OnLButtonDown(5, 6); }, {}, false, hoverQuit,
         [](CApp &a) { return a.menu.Choice() != 2; }},
        {TITLE, [](CApp &a) { a.OnLButtonDown(5, 6); }, {}, false, hoverQuit, quitChosen},
        {RUN, [](CApp &a) { a.OnLButtonDown(5, 6); }, {"Window::MouseClick 5 6"}},
        {CHOOSER, [](CApp &a) { a.OnLButtonUp(5, 6); }, {}},
        {TITLE, [](CApp &a) { a.OnLButtonUp(5, 6); }, {}, false, holdVolume, volumeLetGo},
        {RUN, [](CApp &a) { a.OnLButtonUp(5, 6); }, {"Window::MouseUp 5 6"}},
        {CHOOSER, [](CApp &a) { a.OnRButtonDown(5, 6); }, {}},
        {TITLE, [](CApp &a) { a.OnRButtonDown(5, 6); }, {}},
        {RUN, [](CApp &a) { a.OnRButtonDown(5, 6); }, {"Window::MouseRightClick 5 6"}},
        {CHOOSER, [](CApp &a) { a.OnRButtonUp(5, 6); }, {}},
        {TITLE, [](CApp &a) { a.OnRButtonUp(5, 6); }, {}},
        {RUN, [](CApp &a) { a.OnRButtonUp(5, 6); }, {}},
        {CHOOSER, [](CApp &a) { a.OnMButtonDown(5, 6); }, {}},
        {TITLE, [](CApp &a) { a.OnMButtonDown(5, 6); }, {}},
        {RUN, [](CApp &a) { a.OnMButtonDown(5, 6); }, {}, true},
    };
    int row = 0;
    for (const auto &c : cases) {
        // At most one of the two is open. A run has no flag of its own here: it is the screen left
        // when both chooser and menu are closed.
        app->langChooser.bOpen = c.screen == CHOOSER;
        app->menu.bOpen = c.screen == TITLE;
        app->menu.bCreditScreen = false;
        app->menu.quitButton.bHover = false;
        // A quit chosen in one row would otherwise still be there in the next and make its check
        // pass or fail wrongly.
        app->menu.finalChoice = MainMenu::CHOICE_NONE;
        app->menu.optionScreen.bOpen = false;
        app->menu.optionScreen.soundVolume.holding = false;
        // Comes after the resets above, which would undo what it prepares.
        if (c.ready) c.ready(*app);
        app->shift_held = true;
        // The pause is not reset between rows, so each row is judged against its own start. The
        // pause key leaves the run paused, the rows after it start paused, and the middle button
        // in the last row flips it back.
        const bool paused = app->gui->bPaused;
        c.input(*app);
        EXPECT_EQ(Calls(), c.calls) << "row " << row;
        EXPECT_EQ(app->gui->bPaused, paused != c.pauseFlips) << "row " << row;
        if (c.menuTook) {
            EXPECT_TRUE(c.menuTook(*app)) << "row " << row;
        }
        row++;
    }
    app->menu.optionScreen.bOpen = false;
    app->menu.finalChoice = MainMenu::CHOICE_NONE;

    // In a run, text reaches the crew window's name field being edited.
    CrewBlueprint human;
    human.name = "human";
    CrewMemberFactory::Factory.crewMembers.push_back(new CrewMember(human, 0, false, nullptr));
    CrewMemberFactory::Factory.OnLoop();
    app->langChooser.bOpen = false;
    app->menu.bOpen = false;
    CrewManifest &crewWindow = app->gui->crewScreen;
    // No ship is linked in this run: the window gets its slots here.
    crewWindow.OnInit(nullptr);
    crewWindow.Update();
    // Stops the test before the first slot is taken from an empty list.
    ASSERT_FALSE(crewWindow.crewBoxes.empty());
    CrewEquipBox &renamed = *crewWindow.crewBoxes[0];
    // Renaming is switched on directly, without the click that would start it, because only the
    // way of the text is under test.
    renamed.bQuickRenaming = true;
    renamed.nameInput.Start();
    // Clearing first makes the result independent of the name the field started with: x, then y,
    // then one backspace leaves "x".
    app->OnTextEvent(CEvent::TEXT_CLEAR);
    app->OnTextInput('x');
    app->OnTextInput('y');
    app->OnTextEvent(CEvent::TEXT_BACKSPACE);
    EXPECT_EQ(renamed.nameInput.GetText(), "x");
    // The rename is closed and the slots are restarted while the crew member still exists, before
    // the factory restarts.
    renamed.CloseRename();
    for (CrewEquipBox *slot : crewWindow.crewBoxes) slot->Restart();
    CrewMemberFactory::Factory.Restart();
    CrewMemberFactory::Factory.OnLoop();

    // The cursor follows every move, whatever the screen.
    for (Screen s : {CHOOSER, TITLE, RUN}) {
        app->langChooser.bOpen = s == CHOOSER;
        app->menu.bOpen = s == TITLE;
        // Moved away first, so that the position left by the previous screen cannot pass for this
        // one's.
        MouseControl::Mouse.position = Point(-1, -1);
        app->OnMouseMove(10, 20, 0, 0, false, false, false);
        EXPECT_EQ(MouseControl::Mouse.position, Point(10, 20)) << s;
        Calls();
    }

    // The autofire modifier follows its key on every screen.
    for (Screen s : {CHOOSER, TITLE, RUN}) {
        app->langChooser.bOpen = s == CHOOSER;
        app->menu.bOpen = s == TITLE;
        // Press and release are both checked on each screen, so a modifier stuck on or ignored by
        // one screen is noticed there.
        app->OnKeyDown(autofire);
        EXPECT_TRUE(Settings::GetModifier()) << s;
        app->OnKeyUp(autofire);
        EXPECT_FALSE(Settings::GetModifier()) << s;
    }
}

// The first start: the chooser alone takes the mouse, keys do nothing, and
// its choice switches the texts, is recorded and opens the title screen.
TEST_F(AppTest, FirstStartChooserPicksTheLanguageThenTheTitleOpens)
{
    StartRun();
    // The index creates the French dictionary with this one entry, so the test needs no language
    // files. The chooser is set up after it exists.
    Globals::Library.languageDictionaries["fr"]["language_name"] = "Francais";
    app->langChooser.OnInit();
    app->langChooser.Open();
    const struct {
        std::function<void(CApp &)> input;
        bool chosen;
    } steps[] = {
        {[](CApp &a) { a.OnKeyDown(SDLK_ESCAPE); }, false},
        {[](CApp &a) { a.OnKeyDown(SDLK_RETURN); }, false},
        // Between the third and the fourth button.
        {[](CApp &a) {
             a.OnMouseMove(600, 297, 0, 0, false, false, false);
             a.OnLButtonDown(600, 297);
         },
         false},
        // The fourth button, French.
        {[](CApp &a) {
             a.OnMouseMove(600, 316, 0, 0, false, false, false);
             a.OnLButtonDown(600, 316);
         },
         true},
    };
    for (const auto &step : steps) {
        step.input(*app);
        // The checks wait for one loop pass, so it does not matter whether the choice takes effect
        // at the click or in the loop.
        app->OnLoop();
        // Chooser and title are checked as a pair: until a language is chosen the title stays
        // closed and nothing is recorded in the settings.
        EXPECT_EQ(app->langChooser.bOpen, !step.chosen);
        EXPECT_EQ(app->menu.bOpen, step.chosen);
        EXPECT_EQ(Settings::IsLanguageSet(), step.chosen);
    }
    EXPECT_EQ(Settings::GetLanguage(), "fr");
    EXPECT_EQ(Globals::Library.GetLanguage(), "fr");
    // The library is global and outlives this case, so the language and the hand-made dictionary
    // are taken out again.
    Globals::Library.SetLanguage("");
    Globals::Library.languageDictionaries.clear();
}

/*------------------------------ Placement -------------------------------*/

TEST_F(AppTest, GameScreenPlacementOnDisplaysOfEveryShape)
{
    app->fboSupport = true;
    app->framebuffer = new GL_FrameBuffer(1);
    // The picture keeps 16:9 and the rest is split into two bars. At 2560 x 1080 it is 1080 * 16 /
    // 9 = 1920 wide, leaving (2560 - 1920) / 2 = 320 on each side; at 1280 x 1024 it is 720 high,
    // leaving 152 above and below. The mouse factors are 1280 and 720 divided by the drawn size.
    // At 1366 x 768 the bars come to 0, so the width factor is 1280 / 1366 = 0.93704.
    const struct {
        int w, h;
        int xBar, yBar;
        float mouseX, mouseY;
    } cases[] = {
        {1920, 1080, 0, 0, 1280.0f / 1920, 720.0f / 1080},
        {1600, 900, 0, 0, 0.8f, 0.8f},
        {2560, 1080, 320, 0, 1280.0f / 1920, 720.0f / 1080},
        {3440, 1440, 440, 0, 0.5f, 0.5f},
        {1280, 1024, 0, 152, 1.0f, 1.0f},
        {1920, 1200, 0, 60, 1280.0f / 1920, 720.0f / 1080},
        // Wider than 16:9 by less than one bar pixel.
        {1366, 768, 0, 0, 0.93704f, 0.9375f},
    };
    for (const auto &c : cases) {
        app->screen_x = c.w;
        app->screen_y = c.h;
        app->UpdateWindowSettings();
        EXPECT_TRUE(app->useFrameBuffer);
        EXPECT_EQ(app->x_bar, c.xBar) << c.w << "x" << c.h;
        EXPECT_EQ(app->y_bar, c.yBar) << c.w << "x" << c.h;
        EXPECT_NEAR(app->mouseModifier_x, c.mouseX, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(app->mouseModifier_y, c.mouseY, 1e-5) << c.w << "x" << c.h;
        // With a frame buffer the bars carry the offset, so the shift used for unscaled drawing
        // has to be 0.
        EXPECT_EQ(app->modifier_x, 0);
        EXPECT_EQ(app->modifier_y, 0);
    }

    // Over the left bar the mouse maps left of the game screen.
    app->screen_x = 2560;
    app->screen_y = 1080;
    app->UpdateWindowSettings();
    // The bar is taken off before scaling: (100 - 320) * 2 / 3 = -146.67, cut toward zero to -146,
    // and 540 * 2 / 3 = 360. In the next line (2240 - 320) * 2 / 3 = 1280, the first column right
    // of the game screen, and 1079 gives 719.
    EXPECT_EQ(app->TranslateMouse(100, 540), Point(-146, 360));
    EXPECT_EQ(app->TranslateMouse(2240, 1079), Point(1280, 719));

    // A display with no area keeps the last placement.
    app->screen_x = 0;
    // Working out factors from a size of 0 would divide by zero, so the values of the 2560 x 1080
    // display above must still stand.
    app->screen_y = 0;
    app->UpdateWindowSettings();
    EXPECT_EQ(app->x_bar, 320);
    EXPECT_NEAR(app->mouseModifier_x, 1280.0f / 1920, 1e-5);
}

TEST_F(AppTest, WithoutFrameBufferTheGameScreenIsCentredUnscaled)
{
    // The shift is half of what the display has beyond 1280 x 720, and it is negative on a smaller
    // one: (1024 - 1280) / 2 = -128. An odd rest is cut, so (1081 - 720) / 2 = 180. Modes 2 and 3
    // draw this way even though a frame buffer is there.
    const struct {
        bool fbo;
        int mode, w, h;
        int modX, modY;
    } cases[] = {
        {false, 0, 1024, 768, -128, 24},
        {false, 1, 1920, 1081, 320, 180},
        {true, 2, 1920, 1081, 320, 180},
        {true, 3, 1280, 720, 0, 0},
    };
    for (const auto &c : cases) {
        app->fboSupport = c.fbo;
        // Frees the buffer of the row before, since the next line overwrites the pointer.
        delete app->framebuffer;
        app->framebuffer = c.fbo ? new GL_FrameBuffer(1) : nullptr;
        Settings::SetCurrentFullScreen(c.mode);
        app->screen_x = c.w;
        app->screen_y = c.h;
        app->UpdateWindowSettings();
        EXPECT_FALSE(app->useFrameBuffer);
        EXPECT_EQ(app->modifier_x, c.modX) << c.w << "x" << c.h;
        EXPECT_EQ(app->modifier_y, c.modY) << c.w << "x" << c.h;
        // Without scaling the mouse only loses the shift, so a point 7, 9 inside the game screen
        // comes back as 7, 9, also where the shift is negative.
        EXPECT_EQ(app->TranslateMouse(c.modX + 7, c.modY + 9), Point(7, 9));
    }
}

/*-------------------------------- Pacing --------------------------------*/

TEST_F(AppTest, FrameLimitSleepsAllButTheLastMillisecondThenPolls)
{
    CFPS::SetClockSource(test_clock);
    // Each reading moves the clock by a thousandth of a millisecond, which lets the polling loop
    // come to its end.
    tick_ms = 0.001;

    // A 5 ms frame: 16.666668 - 5 - 1 in single precision.
    now_ms = 1005.0;
    app->LimitFrame(1000.0);
    ASSERT_EQ(fake.sleeps.size(), 1u);
    // The sleep is handed over in seconds, so 10.666668 ms becomes 0.010666668. The tolerance is
    // tight enough to tell it from double precision, where the last digits would differ.
    EXPECT_NEAR(fake.sleeps[0], 0.010666668, 1e-9);
    // The long number is 1000 / 60 as a float. The frame may not end before it, and the next line
    // allows less than 0.01 ms more, about ten readings of this clock.
    EXPECT_GE(now_ms - 1000.0, 16.666667938232422);
    EXPECT_LT(now_ms - 1000.0, 16.666667938232422 + 0.01);

    // A 20 ms frame neither sleeps nor polls.
    fake.sleeps.clear();
    now_ms = 2020.0;
    app->LimitFrame(2000.0);
    EXPECT_TRUE(fake.sleeps.empty());
    // A few readings of the clock are allowed, but not a wait: fewer than ten of them fit below
    // this bound.
    EXPECT_LT(now_ms, 2020.01);

    // 15.9 ms: less than the last millisecond is left, so only polling.
    now_ms = 3015.9;
    // 16.666668 - 15.9 leaves about 0.77 ms. Taking off the last millisecond makes that negative,
    // and no sleep may be asked for then.
    app->LimitFrame(3000.0);
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_GE(now_ms - 3000.0, 16.666667938232422);
}

/*-------------------------------- Focus ---------------------------------*/

TEST_F(AppTest, FocusLossPausesAndMinimisesAsTheSettingsSay)
{
    StartRun();
    // In a window the pause on lost focus follows altPause, while full screen pauses and minimises
    // even with altPause off. In each row pausedAfter equals pausedBefore: coming back lifts a
    // pause made by the focus loss but keeps one the player had set.
    const struct {
        bool altPause;
        int fullscreen;
        bool pausedBefore;
        bool pausedWhileAway, minimized, pausedAfter;
    } cases[] = {
        {false, 0, false, false, false, false},
        {true, 0, false, true, false, false},
        {true, 0, true, true, false, true},
        {false, 1, false, true, true, false},
        {false, 3, true, true, true, true},
    };
    for (const auto &c : cases) {
        Settings::settings.altPause = c.altPause;
        Settings::SetFullScreen(c.fullscreen);
        app->gui->bPaused = c.pausedBefore;
        app->OnInputBlur();
        EXPECT_EQ(app->gui->bPaused, c.pausedWhileAway);
        EXPECT_EQ(app->minimized, c.minimized);
        app->OnInputFocus();
        EXPECT_EQ(app->gui->bPaused, c.pausedAfter);
        EXPECT_FALSE(app->minimized);
        EXPECT_TRUE(app->focus);
    }
}

TEST_F(AppTest, MinimisedPassesRunNoFrameButStillFollowTheFocus)
{
    StartRun();
    CFPS::SetClockSource(test_clock);
    // A clock that stands still keeps the frame counter within its second, so the counts below can
    // be compared exactly.
    tick_ms = 0.0;
    now_ms = 5000.0;
    // The second's count has just begun: the frame below is counted, not rolled over.
    CFPS::FPSControl.OldTime = now_ms;
    CFPS::FPSControl.Frames = 3;
    Settings::SetFullScreen(1);
    app->menu.bOpen = true;

    fake.focus = 0;
    // This pass notices the lost focus and minimises. The frame count is read after it, so that
    // only the following pass, minimised from its start, has to leave the count unchanged.
    app->LoopPass();
    EXPECT_TRUE(app->minimized);
    const int frames = CFPS::FPSControl.Frames;
    app->LoopPass();
    EXPECT_EQ(CFPS::FPSControl.Frames, frames);

    // Back in focus the frame runs again (drawing is left out: no display).
    fake.focus = 1;
    // Clearing this keeps the pass from drawing, while the frame is still counted.
    app->Running = false;
    app->LoopPass();
    EXPECT_FALSE(app->minimized);
    EXPECT_EQ(CFPS::FPSControl.Frames, frames + 1);
}

/*--------------------------- Opening message ----------------------------*/

TEST_F(AppTest, OpeningMessageTakesTheFirstCaseThatApplies)
{
    // The first placeholder appears twice to show that each occurrence is replaced, not just the
    // first.
    Globals::Library.dictionary["error_manual_resolution"] = "refused \\1 by \\2 (\\1)";
    Globals::Library.dictionary["error_native_fullscreen"] = "native";
    Globals::Library.dictionary["error_framebuffer_stretch"] = "stretch";
    Globals::Library.dictionary["error_framebuffer"] = "nofbo";
    // The errors are tried in the order of the columns. The frame buffer flag remembers that the
    // player was already told: without support the plain message appears once and sets it, and
    // with the flag set the text stays empty. Working support clears the flag again, so a later
    // failure is reported anew. The first two cases leave it as it was.
    const struct {
        bool manual, native, stretch, fbo, fbErrorBefore;
        std::string text;
        bool fbErrorAfter;
    } cases[] = {
        {true, true, true, false, false, "refused 1000 by 600 (1000)", false},
        {false, true, true, false, false, "native", false},
        {false, false, true, false, false, "stretch", true},
        {false, false, true, true, true, "stretch", false},
        {false, false, false, false, false, "nofbo", true},
        {false, false, false, false, true, "", true},
        {false, false, false, true, true, "", false},
    };
    for (const auto &c : cases) {
        CApp a;
        a.manualResolutionError = c.manual;
        a.manualResErrorX = 1000;
        a.manualResErrorY = 600;
        a.nativeFullScreenError = c.native;
        a.fbStretchError = c.stretch;
        a.fboSupport = c.fbo;
        // The flag lives in the settings, not in the application object, so it has to be set for
        // each row.
        Settings::SetFBError(c.fbErrorBefore);
        a.SetOpeningMessage();
        EXPECT_EQ(a.menu.error, c.text);
        EXPECT_EQ(Settings::GetFBError(), c.fbErrorAfter) << c.text;
    }
    Globals::Library.Clear();
}

/*---------------------- Window modes and fallbacks ----------------------*/

TEST_F(AppTest, WindowFallbacksAndWhatTheyRecord)
{
    // A refused manual full screen opens a 1280 x 720 window.
    Settings::settings.manualResolution = true;
    Settings::SetResolution(Point(1000, 600));
    // The refusal names size and mode together: only full screen at 1000 x 600 fails, and the 1280
    // x 720 window tried next is accepted.
    fake.refused = {{1000, 600, false}};
    ASSERT_TRUE(app->OpenWindow());
    EXPECT_TRUE(app->manualResolutionError);
    EXPECT_EQ(app->manualResErrorX, 1000);
    EXPECT_EQ(app->manualResErrorY, 600);
    // The failed resolution is switched off in the settings as well, and the full screen mode goes
    // to 0 to match the window that opened.
    EXPECT_FALSE(Settings::GetManualResolution());
    EXPECT_EQ(Settings::GetFullScreen(), 0);
    EXPECT_EQ(Settings::GetCurrentFullScreen(), 0);
    const std::vector<std::tuple<int, int, bool>> manual = {{1000, 600, false}, {1280, 720, true}};
    EXPECT_EQ(fake.requests, manual);
    EXPECT_EQ(log_lines[0], "Video: 1000x600, fullscreen\n");
    EXPECT_EQ(log_lines[1], "Error 3 while setting display mode");
    EXPECT_EQ(log_lines[2], "Video: 1280x720, windowed\n");
    EXPECT_FALSE(app->fullScreenLastState);

    // A refused native mode falls back to stretched, one pixel taller.
    Settings::settings = SettingValues();
    Settings::SetFullScreen(3);
    Settings::SetCurrentFullScreen(3);
    fake.requests.clear();
    log_lines.clear();
    fake.refused = {{1280, 720, false}};
    // A new application, because the error flags of the first one are still set from the refused
    // resolution.
    CApp native;
    ASSERT_TRUE(native.OpenWindow());
    EXPECT_TRUE(native.nativeFullScreenError);
    EXPECT_EQ(Settings::GetFullScreen(), 1);
    EXPECT_EQ(Settings::GetCurrentFullScreen(), 1);
    const std::vector<std::tuple<int, int, bool>> stretched = {{1280, 720, false}, {1920, 1081, false}};
    EXPECT_EQ(fake.requests, stretched);
    // The log gives the device size, 1920 x 1080, although the request itself is one pixel taller.
    const std::vector<std::string> lines = {
        "Video: 1280x720, fullscreen\n", "Error 3 while setting display mode",
        "Fullscreen setting was NATIVE, trying again with STRETCH\n", "Video: 1920x1080, fullscreen\n"};
    EXPECT_EQ(log_lines, lines);
    EXPECT_TRUE(native.fullScreenLastState);

    // Nothing opens: no window, and start-up gives up.
    for (int mode : {0, 1, 2, 3}) {
        // Set back for each mode, since a failed attempt may rewrite the settings on its way
        // through the fallbacks.
        Settings::settings = SettingValues();
        Settings::SetCurrentFullScreen(mode);
        fake.refuseAll = true;
        CApp none;
        EXPECT_FALSE(none.OpenWindow()) << mode;
    }
}

TEST_F(AppTest, FullScreenSwitchesFollowTheSettingsAndTheSystem)
{
    StartRun();
    // This and the next line describe a game running in a window, so that the change of the
    // settings below counts as a switch.
    app->fullScreenLastState = false;
    fake.isWindow = 1;

    // The options ask for stretched full screen: device size, one pixel taller.
    Settings::SetFullScreen(1);
    Settings::SetCurrentFullScreen(1);
    // True means that a switch was requested, not that it succeeded: the refused one further down
    // returns true as well, and passes that just adapt the settings return false.
    EXPECT_TRUE(app->UpdateFullScreen());
    const std::vector<std::tuple<int, int, bool>> toFull = {{1920, 1081, false}};
    EXPECT_EQ(fake.requests, toFull);

    // The system puts the game back into a window: the settings follow.
    fake.isWindow = 1;
    // The settings still say full screen while the display reports a window. The display wins and
    // no new request is made, so the game does not fight the system over the mode.
    EXPECT_FALSE(app->UpdateFullScreen());
    EXPECT_EQ(Settings::GetFullScreen(), 0);
    EXPECT_EQ(Settings::GetCurrentFullScreen(), 0);

    // A refused switch still records the wish; the next frame sees the
    // display as it is and the settings follow it.
    fake.requests.clear();
    fake.refuseAll = true;
    Settings::SetFullScreen(3);
    Settings::SetCurrentFullScreen(3);
    EXPECT_TRUE(app->UpdateFullScreen());
    const std::vector<std::tuple<int, int, bool>> native = {{1280, 720, false}};
    EXPECT_EQ(fake.requests, native);
    EXPECT_EQ(log_lines.back(), "graphics_set_display_mode() failed: 3\n");
    // The refusal left the fake display in its window, so this pass takes the settings back to 0
    // and does not try the same mode again.
    EXPECT_FALSE(app->UpdateFullScreen());
    EXPECT_EQ(Settings::GetCurrentFullScreen(), 0);
    // A refused mode is not fatal; only a lost graphics state ends the program, as the next test
    // shows.
    EXPECT_EQ(fake.exitStatus, -1);
}

TEST_F(AppTest, LostGraphicsStateSavesLikeAQuitThenEndsWithStatusOne)
{
    StartRun();
    // With the title closed a run is in progress, so there is a state to save when the program has
    // to end.
    app->menu.bOpen = false;
    Settings::SetFullScreen(1);
    Settings::SetCurrentFullScreen(1);
    // The switch itself succeeds and only the error value tells of the loss, so the error has to
    // be looked at even after a successful request.
    fake.successError = GRAPHICS_ERROR_STATE_LOST;
    app->UpdateFullScreen();
    EXPECT_EQ(fake.exitStatus, 1);
    // The profile with the run's state, then again on the way out.
    EXPECT_EQ(fake.savesAtExit, 2);
    // The fake exit returns, so the loop flag can be read here. It must be off, as after an
    // ordinary quit.
    EXPECT_FALSE(app->Running);
    EXPECT_NE(std::find(log_lines.begin(), log_lines.end(), "Graphics device state lost, aborting\n"),
              log_lines.end());
}

}  // namespace

}  // namespace CApp_test
