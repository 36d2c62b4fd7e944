/*
 * Starts the game, runs its main loop and shuts it down. OnExecute loads the resources, opens the
 * window, creates the world and its interface, then repeats input_update and LoopPass until
 * Running is false. A pass takes input, steps one screen (language chooser, title menu or game)
 * and draws it. Menu choices and interface commands are applied at the end of the step, and they
 * decide when a run is saved, deleted or left. Leaving only clears Running, so the current step
 * finishes before the loop ends.
 */
#include "CApp.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/WorldManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/ResourceLoading.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <StoreWrapper.h>
#include <quarn/heap.h>
#include <quarn/input.h>
#include <quarn/misc.h>
#include <quarn/sound.h>
#include <quarn/time.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// OnExecute sets this just before it registers QuarnEventHandler, which uses it without a null
// test. The two steps must stay in that order.
CApp *p_theApp = nullptr;

namespace {

// One frame at 60 frames a second, in milliseconds.
constexpr double kFramePeriod = 16.666667938232422;

// About the texture storage the start-up preload makes (the package's images
// decoded, in bytes); more than it uses is given back after the preload.
constexpr int64_t kPreloadTextureBytes = int64_t(208) << 20;

int engine_set_display_mode(int width, int height, bool window, GraphicsError *error)
{
    // The window attribute is set before the mode call so that the mode is made with it.
    graphics_set_display_attr("window", window ? 1 : 0);
    return graphics_set_display_mode(width, height, error);
}

void engine_sleep(double seconds)
{
    time_delay(seconds);
}

void engine_exit(int status)
{
    std::exit(status);
}

// The entries are matched by position, so their order must follow the members of DisplayOps.
constexpr CApp::DisplayOps kEngineDisplay = {
    engine_set_display_mode, graphics_display_is_window, graphics_device_width,
    graphics_device_height,  graphics_display_width,     graphics_display_height,
    graphics_has_focus,      engine_exit,                engine_sleep,
};

CApp::DisplayOps display_ops = kEngineDisplay;

// The store client's credentials come from the environment only, never from
// the build or the settings; unset or empty, none is given and the client
// does not start.
const char *env_or_null(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

// The table is copied, so the caller's own need not outlive the call. Null brings the engine's
// functions back.
void CApp::SetDisplayOps(const DisplayOps *ops)
{
    display_ops = ops ? *ops : kEngineDisplay;
}

const CApp::DisplayOps &CApp::Display()
{
    return display_ops;
}

void QuarnEventHandler(const InputEvent *event)
{
    p_theApp->OnEvent(event);
}

void MyStoreWrapper_LogFunc(const char *message)
{
    // Passed as an argument, not as the format, so a percent sign in the message is printed as it
    // stands.
    zarvel_log("%s", message);
}

CApp::CApp()
    : shift_held(false), gui(nullptr), world(nullptr), fullScreenLastState(false), minimized(false),
      minLastState(false), focus(true), focusLastState(false), pellixOverlay(false),
      pellixOverlayLastState(false), rendering(true), gameLogic(true), mouseModifier_x(1.0f),
      mouseModifier_y(1.0f), fboSupport(false), x_bar(0), y_bar(0), lCtrl(false),
      manualResolutionError(false), nativeFullScreenError(false), fbStretchError(false),
      inputFocus(true)
{
    Running = true;
}

CApp::~CApp()
{
    delete framebuffer;
}

// The last matching switch wins: "-directx -opengl" ends with Direct3D off. Other arguments are
// ignored, and counting starts at 1 to skip the program name.
void CApp::ParseArgs(int argc, const char **argv)
{
    useDirect3D = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-directx") == 0) {
            useDirect3D = true;
        } else if (std::strcmp(argv[i], "-opengl") == 0) {
            useDirect3D = false;
        }
    }
}

// The world and the interface are cleaned up while both still exist, and only then is the world
// deleted. The interface came from the world's CreateCommandGui, so just its pointer is cleared
// here. The shared resources go last, after the objects that draw with them. The null tests allow
// a call before OnExecute has made either object.
void CApp::OnCleanup()
{
    if (world) world->OnCleanup();
    if (gui) gui->OnCleanup();
    menu.Close();
    delete world;
    world = nullptr;
    gui = nullptr;
    EventGenerator::Generator.Cleanup();
    EventsParser::Parser.OnCleanup();
    ResourceControl::GlobalResources.OnCleanup();
}

// Returns -1 when the data package or the window cannot be opened, and 0 after a normal exit or a
// preload that failed or was stopped. The steps depend on one another: the window must exist
// before the loading bar is drawn, and the interface before the first LoopPass, which uses it
// unchecked.
int CApp::OnExecute()
{
    ResourceControl &resources = ResourceControl::GlobalResources;
    resources.OnInit(ResourceControl::SWAP_NONE);
    // Without its package the game has nothing to show: say so rather than
    // start an empty game.
    if (!resources.package) {
        const std::string looked = FileHelper::getResourceFile(resources.packageName);
        display_error("The game's data file zarvel.dat could not be opened. It was looked for at %s", looked.c_str());
        return -1;
    }
    // The preload makes about 200 MB of textures on this thread; the driver's
    // storage for them is then taken from pages already faulted in.
    heap_warm_start(kPreloadTextureBytes);
    if (!OnInit()) {
        // Each way out after heap_warm_start has to pass a heap_warm_finish; this is the one for a
        // failed start.
        heap_warm_finish();
        return -1;
    }

    if (useFrameBuffer) {
        // The game draws at a fixed 1280 by 720 and the result is stretched over the window less
        // its bars. A window 1200 high with a y_bar of 60 leaves a picture 1080 high.
        resources.SetRenderParams(1280, 720, 0, 0, framebuffer, x_bar, y_bar, screen_x - 2 * x_bar,
                                  screen_y - 2 * y_bar);
    } else {
        resources.SetRenderParams(screen_x, screen_y, modifier_x, modifier_y);
    }
    resources.RenderLoadingBar(0.0f, 1.0f);

    zarvel_log("Starting audio library...\n");
    if (SoundControl::Sounds.OnInit()) zarvel_log("Audio Initialized!\n");

    const bool savedRun = FileHelper::fileExists(FileHelper::getSaveFile());
    const bool preloaded = resources.PreloadResources(!savedRun);
    // Called before the result is looked at, so that it covers success and failure alike.
    heap_warm_finish();
    if (!preloaded) {
        zarvel_log("Resource Loading Failure (or voluntary quit)!\n");
        // The loads already started hold the engine's file reads: stopping
        // them here lets the engine's own teardown finish.
        resources.OnCleanup();
        return 0;
    }

    zarvel_log("Initializing animations...\n");
    AnimationControl::Animations.ImportAnimations("data/animations.xml");
    AnimationControl::Animations.ImportAnimations("data/dlcAnimations.xml");
    zarvel_log("Animations Initialized!\n");

    zarvel_log("Loading Ship Blueprints....\n");
    for (const char *name : {"data/blueprints.xml", "data/names.xml", "data/autoBlueprints.xml",
                             "data/dlcPirateBlueprints.xml", "data/dlcBlueprints.xml",
                             "data/dlcBlueprintsOverwrite.xml", "data/bosses.xml"}) {
        BlueprintManager::Blueprints.LoadBlueprints(name);
    }
    BlueprintManager::Blueprints.DumpTextData();
    zarvel_log("Blueprints Loaded!\n");

    EventsParser::Parser.AddAllEvents();

    zarvel_log("Initializing Sound Data....\n");
    for (const char *name : {"data/sounds.xml", "data/dlcSounds.xml"}) {
        char *text = resources.LoadFile(name);
        if (text) SoundControl::Sounds.ParseSoundFile(text, name);
        // The loaded text belongs to this loop. A file that could not be read gives null, which is
        // not parsed and which delete[] accepts.
        delete[] text;
    }

    zarvel_log("Generating world...\n");
    world = new WorldManager();
    MouseControl::Mouse.OnInit();
    zarvel_log("Loading achievements...\n");
    AchievementTracker::Tracker.LoadAchievementDescriptions();
    zarvel_log("Loading score file...\n");
    ScoreKeeper::Keeper.OnInit();

    // OnInit has recorded the display errors by now, and the menu gets its message before it
    // opens.
    SetOpeningMessage();

    // On a first start the chooser comes up instead of the menu; OnLoop opens the menu once a
    // language has been picked.
    if (Settings::IsLanguageSet()) {
        menu.Open();
    } else {
        langChooser.OnInit();
        langChooser.Open();
    }
    world->OnInit();
    gui = world->CreateCommandGui();
    // Runs after the interface is made so that it is included. It also records the current
    // language, so the first LoopPass does not see a change.
    OnLanguageChange();

    zarvel_log("Running Game!\n");
    p_theApp = this;
    input_set_event_callback(QuarnEventHandler);

    for (;;) {
        // The one way out of the loop. OnExit only clears the flag, and the sound and the store
        // client are shut down here on the next turn.
        if (!Running) {
            SoundControl::Sounds.OnCleanup();
            StoreWrapper_Done();
            return 0;
        }
        input_update();
        LoopPass();
    }
}

void CApp::LoopPass()
{
    GenInputEvents();
    // Comparing with the last language seen catches a change whichever screen made it.
    if (Globals::Library.currentLanguage != lastLanguage) OnLanguageChange();
    StoreWrapper_Run();
    // Taken after input and store work, so their time is not part of the budget that LimitFrame
    // fills.
    const double t0 = CFPS::FPSControl.GetTime();
    // A minimized game neither steps nor draws, but input, the store client and the frame limit
    // carry on, so it can still be restored or closed.
    if (!minimized) {
        OnLoop();
        // OnLoop may have ended the game, and then no further frame is drawn.
        if (Running) OnRender();
    }
    // Images are loaded where first drawn, their pixels decoded on the engine's
    // threads and freed there after the upload: what those heaps and the main
    // heap then hold free goes back to the system once the frame is over,
    // rather than staying resident for the rest of the game.
    if (resource_loading::TakeTexturesStarted()) heap_give_back();
    if (Settings::GetFrameLimit()) LimitFrame(t0);
}

// At most one message is set, and the first that applies wins. The FBError setting remembers that
// the missing framebuffer has been reported, so the notice is not repeated at each start. It is
// cleared on a start that has framebuffers and no other display error, so a later loss is reported
// again.
void CApp::SetOpeningMessage()
{
    if (manualResolutionError) {
        menu.SetOpeningError(
            Globals::Library.FormatText("error_manual_resolution", manualResErrorX, manualResErrorY));
    } else if (nativeFullScreenError) {
        menu.SetOpeningError(Globals::Library.GetText("error_native_fullscreen"));
    } else if (fbStretchError) {
        menu.SetOpeningError(Globals::Library.GetText("error_framebuffer_stretch"));
        Settings::SetFBError(!fboSupport);
    } else if (!fboSupport && !Settings::GetFBError()) {
        menu.SetOpeningError(Globals::Library.GetText("error_framebuffer"));
        Settings::SetFBError(true);
    } else {
        Settings::SetFBError(!fboSupport);
    }
}

// Display attributes are set before OpenWindow because they shape the window it makes. The
// framebuffer test has to wait until afterwards, as it needs a working display. The text is loaded
// before both, since the window title comes from it.
bool CApp::OnInit()
{
    const unsigned int seed = static_cast<unsigned int>(std::time(nullptr));
    Globals::RNG.SetSeed(seed);

    zarvel_log("Loading text\n");
    ResourceControl::GlobalResources.LoadText();
    windows_set_touch_to_mouse(1);

    zarvel_log("Initializing Video\n");
    graphics_set_display_attr("depth_bits", 0);
    graphics_set_display_attr("stencil_bits", 8);
    graphics_set_display_attr("multisample", 2);
    graphics_set_display_attr("vsync", Settings::GetVSync() ? 1 : 0);
    graphics_set_window_title(Globals::Library.GetText("window_title").c_str());

    if (!OpenWindow()) return false;
    zarvel_log("Video Initialized\n");

    if (CSurface::IsFrameBufferSupported()) {
        fboSupport = true;
    } else {
        fboSupport = false;
        zarvel_log("Framebuffers not supported.\n");
        graphics_set_display_attr("window_resizable", 0);
        if (Settings::GetFullScreen() == 1) {
            // Stretched full screen, mode 1, is given up for mode 2 when there are no
            // framebuffers. Both the stored and the current setting change, and the flag makes
            // SetOpeningMessage tell the player.
            Settings::SetFullScreen(2);
            Settings::SetCurrentFullScreen(2);
            fbStretchError = true;
        }
    }
    zarvel_log("Renderer: %s\n", graphics_renderer_info());
    graphics_set_depth_test_comparison(GRAPHICS_COMPARISON_LESS_EQUAL);
    CSurface::GL_EnableBlend();
    if (fboSupport) {
        zarvel_log("Creating FBO...\n");
        // The size is fixed whatever the window's is; OnRender does the scaling.
        framebuffer = CSurface::GL_CreateFrameBuffer(1280, 720);
    }
    UpdateWindowSettings();

    StoreWrapper_SetLogFunc(MyStoreWrapper_LogFunc, false);
    StoreWrapper_Init(env_or_null("ZARVEL_STORE_CLIENT_ID"), env_or_null("ZARVEL_STORE_CLIENT_SECRET"));
    return true;
}

// Makes at most two attempts. A failed manual resolution falls back to a window, and failed native
// full screen (3) to stretched (1); other settings have no fallback. The current mode is changed
// before the second attempt, while the stored mode and the error flag follow only if it succeeds.
bool CApp::OpenWindow()
{
    if (SetupWindow()) return true;
    if (Settings::GetManualResolution()) {
        const Point size = Settings::GetResolution();
        // Kept for the error text, because the setting is cleared two lines further down.
        manualResErrorX = size.x;
        manualResErrorY = size.y;
        Settings::UnsetManualResolution();
        Settings::SetCurrentFullScreen(0);
        if (!SetupWindow()) return false;
        manualResolutionError = true;
        Settings::SetFullScreen(0);
        return true;
    }
    if (Settings::GetCurrentFullScreen() == 3) {
        zarvel_log("Fullscreen setting was NATIVE, trying again with STRETCH\n");
        Settings::SetCurrentFullScreen(1);
        if (!SetupWindow()) return false;
        nativeFullScreenError = true;
        Settings::SetFullScreen(1);
        return true;
    }
    return false;
}

// Sleeps through most of the time left and spins through the rest, since a sleep may run over. A
// frame that took 5 ms sleeps about 10.7 ms and spins for the last one. One that took 16 ms only
// spins, and one over 16.7 ms returns at once.
void CApp::LimitFrame(double t0)
{
    const double elapsed = CFPS::FPSControl.GetTime() - t0;
    // Single precision, as the frame budget has always been computed.
    const float remaining = static_cast<float>(kFramePeriod - elapsed) - 1.0f;
    // The sleep function takes seconds, the budget is in milliseconds.
    if (remaining > 0.0f) display_ops.sleep(remaining / 1000.0);
    while (CFPS::FPSControl.GetTime() - t0 < kFramePeriod) {
    }
}

// A run is saved only while one is being played: not from the title or the chooser, in the
// tutorial or after the game is over. The result of the save is dropped, as these callers go on
// either way; SaveBeforeLeaving is for those that must not.
void CApp::SaveRunIfAllowed()
{
    if (!InChooserOrMenu() && !TutorialManager::Tutorial.Running() && !gui->IsGameOver()) world->SaveGame();
}

void CApp::GenInputEvents()
{
    const bool hasFocus = display_ops.has_focus() != 0;
    // Only a change of focus is passed on, not the state on each pass. inputFocus starts as true,
    // so a game that starts in the background gets a blur first.
    if (hasFocus != inputFocus) {
        if (hasFocus) {
            OnInputFocus();
        } else {
            OnInputBlur();
        }
        inputFocus = hasFocus;
    }
    if (input_is_suspend_requested()) {
        // Everything is saved before the request is acknowledged, in case the game does not come
        // back from it. The sound is paused around the acknowledgement for the same reason of
        // order.
        Settings::SaveSettings();
        ScoreKeeper::Keeper.Save(gui->IsGameOver());
        SaveRunIfAllowed();
        sound_pause_all();
        input_acknowledge_suspend_request();
        sound_resume_all();
        // The player returns to a paused game. The IsPaused test keeps the key press from reaching
        // a game that is paused already.
        if (!InChooserOrMenu() && !gui->IsPaused()) gui->SpaceBar();
    }
    if (sound_check_headphone_disconnect()) sound_acknowledge_headphone_disconnect();
    if (input_is_quit_requested()) {
        ScoreKeeper::Keeper.Save(true);
        OnRequestExit();
    }
}

// Saves the same things as the suspend branch of GenInputEvents, for callers that learn of a
// suspension another way. OnResume is its second half.
void CApp::OnSuspend()
{
    Settings::SaveSettings();
    ScoreKeeper::Keeper.Save(gui->IsGameOver());
    SaveRunIfAllowed();
}

void CApp::OnResume()
{
    if (!InChooserOrMenu() && !gui->IsPaused()) gui->SpaceBar();
}

void CApp::OnRequestExit()
{
    // SaveRunIfAllowed uses both pointers, so a request that comes before they exist skips the
    // saves and just exits.
    if (gui && world) {
        ScoreKeeper::Keeper.Save(gui->IsGameOver());
        SaveRunIfAllowed();
    }
    OnExit();
}

// Does not save the run; callers that want it kept save it first. Clearing Running ends the main
// loop at its next turn, not here.
void CApp::OnExit()
{
    Settings::SaveSettings();
    ScoreKeeper::Keeper.Save(false);
    Running = false;
}

void CApp::OnLanguageChange()
{
    // Recorded first, so LoopPass calls this once for each change.
    lastLanguage = Globals::Library.currentLanguage;
    graphics_set_window_title(Globals::Library.GetText("window_title").c_str());
    ResourceControl::GlobalResources.OnLanguageChange();
    AchievementTracker::Tracker.OnLanguageChange();
    menu.OnLanguageChange();
    if (gui) gui->OnLanguageChange();
    TutorialManager::Tutorial.OnLanguageChange();
}

// Steps the first screen that is open: the chooser, then the menu, then the game. Timing, mouse
// and events run before any of them.
void CApp::OnLoop()
{
    CFPS::FPSControl.OnLoop();
    shift_held = GetShiftState();
    MouseControl::Mouse.Reset();
    MouseControl::Mouse.OnLoop();
    EventSystem::EventManager.OnLoop();

    if (langChooser.bOpen) {
        langChooser.OnLoop();
        // When the chooser closes, the pass goes on into the menu, so no frame is drawn with
        // neither of them open.
        if (langChooser.bOpen) return;
        OnLanguageChange();
        menu.Open();
    }
    if (!gameLogic) return;

    SoundControl::Sounds.OnLoop(gui->IsPaused());
    AchievementTracker::Tracker.OnLoop();

    if (menu.bOpen) {
        menu.OnLoop();
        ApplyMenuChoice();
        // Returns even if the choice has just closed the menu, so a new run takes its first step
        // on the next pass.
        return;
    }

    // The interface loop below runs in both cases, which lets the player give commands while the
    // world is paused.
    if (gui->IsPaused()) {
        world->PauseLoop();
    } else {
        world->OnLoop();
        CFPS::FPSControl.OnLoopUnpaused();
    }
    gui->OnLoop();
    ApplyCommand();
}

// A refused choice returns before menu.Close, so the title stays up and the player can choose
// again. Any choice other than none, quit, continue and the tutorial starts a normal run.
void CApp::ApplyMenuChoice()
{
    const int choice = menu.Choice();
    if (choice == MainMenu::CHOICE_NONE) return;
    if (choice == MainMenu::CHOICE_QUIT) {
        OnExit();
    } else if (choice == MainMenu::CHOICE_CONTINUE) {
        TutorialManager::Tutorial.Stop();
        // Closing the title without a loaded run would leave an empty game:
        // the title stays, its continue button off.
        const std::string save = FileHelper::getSaveFile();
        // The tests run in this order because each needs the one before: the file must exist to be
        // loaded, and be loaded before its ship can be looked for. The first failure gives the
        // reason that is logged.
        const char *refusal = nullptr;
        if (!FileHelper::fileExists(save)) {
            refusal = "the saved game is gone";
        } else if (!world->LoadGame(save)) {
            refusal = "the saved game could not be loaded";
        } else if (!world->playerShip) {
            refusal = "the saved game holds no ship";
        }
        if (refusal) {
            zarvel_log("Continue refused: %s.\n", refusal);
            menu.RefuseChoice(true);
            return;
        }
    } else {
        const bool tutorial = choice == MainMenu::CHOICE_TUTORIAL;
        if (tutorial) {
            TutorialManager::Tutorial.Start();
        } else {
            TutorialManager::Tutorial.Stop();
        }
        ShipManager *ship = menu.GetShip();
        if (!ship) {
            // The tutorial was started before the ship was asked for, so a refusal has to stop it
            // again.
            if (tutorial) TutorialManager::Tutorial.Stop();
            zarvel_log("Start refused: no ship to start with (choice %d).\n", choice);
            menu.RefuseChoice(false);
            return;
        }
        world->StartGame(ship);
    }
    menu.Close();
}

// A finished run must not be continued. ApplyCommand calls this even when there is no command, so
// the files go on the first game step after the run ends.
void CApp::DeleteSaveIfOver()
{
    if (gui->IsGameOver()) FileHelper::deleteAllSaveFiles();
}

bool CApp::SaveBeforeLeaving()
{
    // The failed save has put its error in front of the player.
    if (TutorialManager::Tutorial.Running() || gui->IsGameOver() || world->SaveGame()) return true;
    zarvel_log("The run could not be saved: it goes on\n");
    return false;
}

// Applies the interface's command for this step. Restarting and going to the hangar give the run
// up and delete its save files, while the main menu and save-and-quit keep it. A plain quit writes
// no new save of the run.
void CApp::ApplyCommand()
{
    switch (gui->GetCommand()) {
    case RESTART_EASY:
        ScoreKeeper::Keeper.Save(true);
        TutorialManager::Tutorial.Stop();
        world->Restart();
        FileHelper::deleteAllSaveFiles();
        DeleteSaveIfOver();
        gui->Restart();
        SoundControl::Sounds.Restart();
        break;
    case RESTART_TUTORIAL:
        TutorialManager::Tutorial.Start();
        world->StartGame(menu.GetTutorialShip());
        DeleteSaveIfOver();
        gui->Restart();
        SoundControl::Sounds.Restart();
        break;
    case QUIT:
        ScoreKeeper::Keeper.Save(true);
        OnExit();
        DeleteSaveIfOver();
        break;
    case MAIN_MENU:
        // Tested before anything is torn down, so a failed save leaves the run as it was and the
        // player still in it.
        if (!SaveBeforeLeaving()) break;
        world->bStartedGame = false;
        ScoreKeeper::Keeper.Save(gui->IsGameOver());
        TutorialManager::Tutorial.Stop();
        gui->OnCleanup();
        menu.Open();
        DeleteSaveIfOver();
        break;
    case HANGAR:
        TutorialManager::Tutorial.Stop();
        world->bStartedGame = false;
        ScoreKeeper::Keeper.Save(true);
        FileHelper::deleteAllSaveFiles();
        gui->OnCleanup();
        menu.Open();
        // The ship builder belongs to the menu, so the menu is opened first.
        menu.OpenShipBuilder();
        DeleteSaveIfOver();
        break;
    case SAVE_QUIT:
        if (!SaveBeforeLeaving()) break;
        OnExit();
        DeleteSaveIfOver();
        break;
    default:
        DeleteSaveIfOver();
        break;
    }
}

void CApp::OnRender()
{
    UpdateFullScreen();
    CSurface::StartFrame();
    // Read again for each frame, after UpdateFullScreen may have changed the mode and before
    // UpdateWindowSettings runs.
    screen_x = display_ops.display_width();
    screen_y = display_ops.display_height();
    UpdateWindowSettings();

    if (useFrameBuffer) {
        CSurface::GL_BindFrameBuffer(framebuffer);
        CSurface::GL_SetViewPort(0, 0, 1280, 720);
        // Bottom 720 and top 0 put the origin in the top left corner, with y growing downwards.
        CSurface::GL_OrthoProjection(0.0f, 1280.0f, 720.0f, 0.0f, -50.0f, 50.0f);
    } else {
        CSurface::GL_SetViewPort(0, 0, screen_x, screen_y);
        CSurface::GL_OrthoProjection(0.0f, static_cast<float>(screen_x), static_cast<float>(screen_y), 0.0f,
                                     -50.0f, 50.0f);
    }
    CSurface::GL_ClearAll();
    CSurface::GL_LoadIdentity();
    // Shifts the drawing by the window's offsets, and the scissor then clips it to a 1280 by 720
    // area at the same place.
    CSurface::GL_Translate(static_cast<float>(modifier_x), static_cast<float>(modifier_y), 0.0f);
    CSurface::GL_SetScissor(modifier_x, modifier_y, 1280, 720);

    if (rendering) {
        if (langChooser.bOpen) {
            {
                // The caption stands above the list's frame, which its top
                // piece draws from the tenth row down.
                const int listTop = 360 - 37 * static_cast<int>(langChooser.buttons.size()) / 2;
                // Eight buttons put listTop at 360 - 148 = 212, so the box ends at row 222. The
                // inner braces end its life before the list is drawn.
                const text_fit::Box above(0.0f, 0.0f, 1280.0f, static_cast<float>(listTop + 10));
                freetype::easy_printCenter(12, 640.0f, 165.0f, Globals::Library.GetText("choose_language"));
            }
            langChooser.OnRender();
        } else if (menu.bOpen) {
            menu.OnRender();
        } else {
            gui->RenderStatic();
        }
    }
    // Drawn after the screen so that achievements show over the chooser, the menu and the game
    // alike.
    AchievementTracker::Tracker.OnRender();
    CSurface::GL_SetScissor(0, 0, 0, 0);
    // Drawn late to lie on top of the screens, but still before the blit, so the pointer is scaled
    // with the picture.
    MouseControl::Mouse.OnRender();
    CFPS::FPSControl.OnRender();

    if (useFrameBuffer) {
        CSurface::GL_BindFrameBuffer(nullptr);
        CSurface::GL_SetViewPort(x_bar, y_bar, screen_x - 2 * x_bar, screen_y - 2 * y_bar);
        // With bars the picture does not cover the whole window, so the uncovered edges have to be
        // cleared.
        if (x_bar != 0 || y_bar != 0) CSurface::GL_ClearColor();
        // Blending is off for the copy so that the picture replaces what is in the window instead
        // of mixing with it. It is turned on again because the next frame's drawing relies on it.
        CSurface::GL_DisableBlend();
        CSurface::GL_LoadIdentity();
        // Whole multiples of the game screen scale without smoothing.
        const bool smooth = screen_x % 1280 != 0 || screen_y % 720 != 0;
        // A 2560 by 1440 window leaves no remainder and stays sharp; 1920 by 1080 leaves 640 and
        // 360 and is smoothed.
        CSurface::GL_BlitFrameBuffer(framebuffer, 1280.0f, 720.0f, smooth);
        CSurface::GL_EnableBlend();
    }
    CSurface::FinishFrame();
}
