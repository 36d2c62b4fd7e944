/*
 * Runs a whole game from a test by replacing its clock and input devices with scripted ones. Key,
 * mouse and text calls only append events to a queue; the next input update drains it through the
 * engine's front end, which passes each event to the application. The Game constructor brings up
 * tables, clock, application and input in a fixed order, Start then builds a seeded world with its
 * ship, and Frame moves the clock, delivers input and runs the application. Clock, script and
 * application pointer are globals, so one Game at a time can use them.
 */
#include "scripted_fight.h"

#include "CApp.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/time.h>

#include <deque>

#include "gl_test_env.h"
#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"
#include "sysdep/sys-input.h"

namespace scripted_fight {

namespace {

constexpr int W = 1280, H = 720;

// Time in milliseconds as the frame counter reads it through Clock. It moves by exactly one frame
// length in Tick or Frame and never with real time, so a slow machine runs the same frames as a
// fast one.
double clockMs = 1000.0;
double Clock() { return clockMs; }

// The scripted platform layer: events queued by the script reach the front
// end at the next update, as a window's events would.
struct Script {
    InputEventCallback *receiver = nullptr;
    std::deque<InputEvent> queued;
    bool keyboard = true;
    // Text entry is on (a prompt is open): keys also edit text, as a window's
    // text mode makes them.
    bool textActive = false;
    // Where the pointer is, in display fractions: presses happen there.
    float x = 0.5f, y = 0.5f;
};
Script script;

// The order of these entries is the order of SysInputLayer's fields. The first two set and clear
// the receiver, the third delivers the queue, the fourth describes the devices, and the last
// follows text mode.
const SysInputLayer kScriptedInput = {
    [](InputEventCallback *receiver) {
        script.receiver = receiver;
        return 1;
    },
    [] { script.receiver = nullptr; },
    [] {
        // The event is copied and popped before the receiver runs, so the queue is consistent if a
        // handler queues more; such additions are delivered in this same loop.
        while (!script.queued.empty()) {
            InputEvent event = script.queued.front();
            script.queued.pop_front();
            // Stamped on delivery rather than when queued, so the time matches the update that
            // hands the event over.
            event.timestamp = time_now();
            // Text mode is tested here and not in Type, so letters queued before a prompt opens
            // still arrive if an earlier event in the queue opens it.
            if (event.detail == INPUT_TEXT_INPUT && !script.textActive) continue;
            if (script.receiver) script.receiver(&event);
            // Text mode is read again after the key was delivered. A key that closes the prompt
            // therefore sends no editing event, while one that opens it does.
            if (event.detail != INPUT_KEYBOARD_KEY_DOWN || !script.textActive) continue;
            InputEvent text{};
            text.type = INPUT_EVENT_TEXT;
            text.timestamp = event.timestamp;
            switch (event.keyboard.key) {
            case KEY_BACKSPACE: text.detail = INPUT_TEXT_BACKSPACE; break;
            case KEY_ESCAPE: text.detail = INPUT_TEXT_CANCELLED; break;
            case KEY_ENTER: text.detail = INPUT_TEXT_DONE; break;
            // This continues the outer loop: a key without an editing meaning sends no text event,
            // since letters come from Type.
            default: continue;
            }
            if (script.receiver) script.receiver(&text);
        }
    },
    [](SysInputInfo *info) {
        *info = SysInputInfo();
        info->has_keyboard = script.keyboard;
        info->keyboard_is_full = script.keyboard;
        info->has_mouse = 1;
        info->has_text = 1;
    },
    [](int) {},
    [] { return 0; },
    [] { return 0; },
    [] {},
    [](int) {},
    [](int) -> char * { return nullptr; },
    [](int, int) { return 0; },
    [](int, float, float, float) {},
    [](float, float) {},
    [](int on, const char *, const char *) { script.textActive = on != 0; },
};

// A window of the game's own size that always has the focus.
const CApp::DisplayOps kDisplay = {
    [](int, int, bool, GraphicsError *) { return 1; },
    [] { return 1; },
    [] { return W; },
    [] { return H; },
    [] { return W; },
    [] { return H; },
    [] { return 1; },
    [](int) {},
    [](double) {},
};

// Borrowed from the Game's unique_ptr. It is nulled once the application is destroyed, and Deliver
// drops events while it is null.
CApp *theApp = nullptr;
void Deliver(const InputEvent *event)
{
    if (theApp) theApp->OnEvent(event);
}

// Derives the event's type from its detail, with whatever is neither a key nor text counted as
// mouse. The fill callback runs at once, before the event is copied into the queue, so callers may
// capture locals by reference.
void Queue(InputEventDetail detail, const std::function<void(InputEvent &)> &fill)
{
    InputEvent event{};
    event.detail = detail;
    if (detail == INPUT_KEYBOARD_KEY_DOWN || detail == INPUT_KEYBOARD_KEY_UP) event.type = INPUT_EVENT_KEYBOARD;
    else if (detail == INPUT_TEXT_INPUT) event.type = INPUT_EVENT_TEXT;
    else event.type = INPUT_EVENT_MOUSE;
    fill(event);
    script.queued.push_back(event);
}

}  // namespace

// Each early return leaves ok false and a reason in error, and Start then refuses to run. Under
// Display::Caller the package and display steps are skipped, but the tables are still loaded here.
Game::Game(Display display, Input input, double frameMs) : display(display), input(input), frameMs(frameMs)
{
    time_init();
    FileHelper::initFileHelper();
    ship_battle::RestartPlayState();
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (display == Display::Test) {
        gl_test_prepare();
        if (!real_package::open(&error)) return;
        if (graphics_init() != 1) {
            error = "the display layer did not start";
            return;
        }
        graphics_set_display_attr("stencil_bits", 8);
        graphics_set_display_attr("vsync", 0);
        GraphicsError reason;
        if (graphics_set_display_mode(W, H, &reason) != 1) {
            error = "no 1280 x 720 display: " + std::to_string(int(reason));
            return;
        }
    }
    rc.SetRenderParams(W, H, 0, 0);
    if (!rc.PreloadResources(true)) {
        error = "the package's resources did not load";
        return;
    }
    rc.LoadText();
    Globals::Library.SetLanguage("");
    real_package::load_blueprints();
    real_package::load_animations();
    EventsParser::Parser.AddAllEvents();

    // The defaults replace the whole settings object, so the individual choices have to follow.
    // Every run thus begins from the same settings whatever an earlier one changed.
    Settings::settings = SettingValues();
    Settings::ResetHotkeys();
    Settings::settings.frameLimit = false;
    Settings::SetDifficulty(1);
    Settings::SetDlcEnabled(false);

    clockMs = 1000.0;
    CFPS::FPSControl = CFPS{};
    CFPS::SetClockSource(Clock);
    // Both past times are set level with the clock, so the first frame measures one frame length:
    // 1000 to 1015.625 at the default, not a jump from zero.
    CFPS::FPSControl.LastTime = clockMs;
    CFPS::FPSControl.OldTime = clockMs;

    CApp::SetDisplayOps(&kDisplay);
    app = std::make_unique<CApp>();
    theApp = app.get();
    // The script is cleared before the input layer starts, because the layer keeps its receiver in
    // it and a later reset would lose that. The override must likewise be in place before
    // input_init.
    script = Script();
    if (input == Input::Scripted) input_set_sys_layer_override(&kScriptedInput);
    if (input_init() != 1) {
        error = "the input layer did not start";
        return;
    }
    input_set_event_callback(Deliver);

    MouseControl::Mouse.OnInit();
    AchievementTracker::Tracker.LoadAchievementDescriptions();
    ScoreKeeper::Keeper.OnInit();
    ok = true;
}

// Tears down in reverse: the world goes before the application, and the callback and overrides are
// withdrawn before the shared tables are emptied. Cached quads are freed while the display still
// exists, so graphics_cleanup comes last. A display the caller opened is left open.
Game::~Game()
{
    if (world) {
        world->OnCleanup();
        world.reset();
    }
    app.reset();
    theApp = nullptr;
    input_set_event_callback(nullptr);
    input_cleanup();
    input_set_sys_layer_override(nullptr);
    CApp::SetDisplayOps(nullptr);
    CFPS::SetClockSource(nullptr);
    CFPS::FPSControl = CFPS{};
    ship_battle::RestartPlayState();
    real_package::forget_run_tables();
    Globals::RNG.ResetForTest();
    // The animation quads drawing cached.
    ship_fixtures::FreeAnimationQuads();
    if (display == Display::Test) {
        graphics_cleanup();
        real_package::close();
    }
}

bool Game::Start(unsigned int seed, const std::string &blueprint)
{
    // The ship is built inside the callback so that its random draws come after seeding. On
    // failure it is deleted here and null makes the other overload return false.
    return Start(seed, [&]() -> ShipManager * {
        auto *ship = new ShipManager(0);
        if (ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(blueprint), 0)) return ship;
        delete ship;
        error = "the ship " + blueprint + " did not build";
        return nullptr;
    });
}

bool Game::Start(unsigned int seed, const std::function<ShipManager *()> &makeShip)
{
    if (!ok) return false;
    // The application's borrowed pointers are cleared before the old world is destroyed, and the
    // play tables are emptied only once its ships are gone.
    if (world) {
        app->world = nullptr;
        app->gui = nullptr;
        world->OnCleanup();
        world.reset();
        ship_battle::RestartPlayState();
    }
    // Every scripted run opens as the first run since launch: the opening
    // dialog of a later one draws a tip, which would move the random source.
    StarMap::runStartedSinceLaunch = false;
    // Seeding precedes the world's creation, so whatever the world and the ship draw while being
    // set up also follows from the seed.
    ship_fixtures::SeedRandom(false, seed);
    world = std::make_unique<WorldManager>();
    world->OnInit();
    app->world = world.get();
    app->gui = world->CreateCommandGui();
    app->OnLanguageChange();
    app->lastLanguage = Globals::Library.currentLanguage;
    ShipManager *ship = makeShip();
    // The new world stays attached after a failed build; the next Start or the destructor cleans
    // it up.
    if (!ship) return false;
    world->StartGame(ship);
    frames = 0;
    return true;
}

void Game::Press(int key)
{
    Queue(INPUT_KEYBOARD_KEY_DOWN, [&](InputEvent &e) { e.keyboard.key = key; });
    Queue(INPUT_KEYBOARD_KEY_UP, [&](InputEvent &e) { e.keyboard.key = key; });
}

void Game::Type(const std::string &text)
{
    for (unsigned char ch : text) Queue(INPUT_TEXT_INPUT, [&](InputEvent &e) { e.text.ch = ch; });
}

void Game::Move(int x, int y)
{
    // Pixels become display fractions: (640, 360) gives (0.5, 0.5). The position is kept in the
    // script as well as in the event.
    script.x = float(x) / W;
    script.y = float(y) / H;
    Queue(INPUT_MOUSE_MOVE, [&](InputEvent &e) {
        e.mouse.x = script.x;
        e.mouse.y = script.y;
    });
}

// A button pressed and released at (x, y), in screen pixels.
static void QueueClick(int x, int y, InputEventDetail down, InputEventDetail up)
{
    script.x = float(x) / W;
    script.y = float(y) / H;
    // Both events carry the same position and sit side by side in the queue, so press and release
    // arrive in one update. No move event is sent, hence the need to Move and run a frame first.
    for (InputEventDetail detail : {down, up}) {
        Queue(detail, [&](InputEvent &e) {
            e.mouse.x = script.x;
            e.mouse.y = script.y;
        });
    }
}

void Game::Click(int x, int y) { QueueClick(x, y, INPUT_MOUSE_LMB_DOWN, INPUT_MOUSE_LMB_UP); }

void Game::RightClick(int x, int y) { QueueClick(x, y, INPUT_MOUSE_RMB_DOWN, INPUT_MOUSE_RMB_UP); }

void Game::SetKeyboard(bool present)
{
    script.keyboard = present;
    // The front end reads the devices at its next update.
    input_update();
}

// Steps the clock and the frame counter alone: no input is delivered, the world does not run and
// frames is not counted.
void Game::Tick()
{
    clockMs += frameMs;
    CFPS::FPSControl.OnLoop();
}

void Game::Frame(bool draw)
{
    // The clock moves before anything else so that this frame's logic sees the full frame length
    // as elapsed.
    clockMs += frameMs;
    input_update();
    if (draw) {
        app->LoopPass();
    } else {
        app->GenInputEvents();
        app->OnLoop();
    }
    frames++;
}

void Game::Frames(int n, bool draw)
{
    for (int i = 0; i < n; ++i) Frame(draw);
}

// The condition is tested before each frame and once more after the last, so one that already
// holds runs no frames, and a cap of 0 still tests it once.
bool Game::FramesUntil(const std::function<bool()> &done, int cap)
{
    for (int i = 0; i < cap; ++i) {
        if (done()) return true;
        Frame();
    }
    return done();
}

// Gui and Player dereference the world without a check, so they need a Start that succeeded.
CommandGui &Game::Gui() { return *world->commandGui; }

ShipManager &Game::Player() { return *world->playerShip->shipManager; }

// Returns the first ship in the world's list whose manager is not destroyed, so a beaten enemy
// still in the list counts as none.
ShipManager *Game::Enemy()
{
    for (CompleteShip *ship : world->ships) {
        if (ship && ship->shipManager && !ship->shipManager->bDestroyed) return ship->shipManager;
    }
    return nullptr;
}

}  // namespace scripted_fight
