#pragma once

#include "CEvent.h"
#include "UserInterface/MainMenu.h"
#include "UserInterface/OptionsScreen.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <quarn/graphics.h>

#include <string>

class CommandGui;
class WorldManager;

// The application: start-up, the paced main loop, the window and its
// display modes, and the routing of input to the one screen that has it.
class CApp : public CEvent {
public:
    // The display calls the window code makes, so tests can make chosen
    // modes fail, move the focus and watch the process end and the pacing
    // sleep.
    struct DisplayOps {
        // Sets the "window" attribute, then the display mode.
        int (*set_display_mode)(int width, int height, bool window, GraphicsError *error);
        int (*display_is_window)();
        int (*device_width)();
        int (*device_height)();
        int (*display_width)();
        int (*display_height)();
        int (*has_focus)();
        void (*exit_process)(int status);
        void (*sleep)(double seconds);
    };
    // Replaces the display calls (copied); null restores the engine's.
    static void SetDisplayOps(const DisplayOps *ops);
    static const DisplayOps &Display();

    CApp();
    ~CApp() override;

    // The start-up, then the main loop: -1 without a window, else 0.
    int OnExecute();
    bool OnInit();
    void OnCleanup();
    void ParseArgs(int argc, const char **argv);

    // The main loop's parts.
    void GenInputEvents();
    void OnLoop();
    void OnRender();
    void OnSuspend();
    void OnResume();
    bool Restart() { return true; }
    // One pass of the main loop after the input is delivered.
    void LoopPass();
    // Sleeps and polls until one frame period has passed since t0.
    void LimitFrame(double t0);
    // Start-up's choice of the title screen's opening message.
    void SetOpeningMessage();

    // Window and display modes.
    bool SetupWindow();
    // SetupWindow with the start-up fallbacks: the manual resolution gives
    // way to a window, native full screen to stretched.
    bool OpenWindow();
    bool UpdateFullScreen();
    void UpdateWindowSettings();
    Point TranslateMouse(int x, int y);

    void OnEvent(const InputEvent *event) override;
    void OnInputFocus() override;
    void OnInputBlur() override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnTextInput(int ch) override;
    void OnTextEvent(TextEvent event) override;
    void OnMouseMove(int x, int y, int dx, int dy, bool left, bool right, bool middle) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMButtonDown(int x, int y) override;
    // Touches arrive as mouse input.
    void OnTouchDown(int id, int x, int y) override {}
    void OnTouchMove(int id, int x, int y, int initialX, int initialY) override {}
    void OnTouchUp(int id, int x, int y, int initialX, int initialY) override {}
    void OnTouchCancel(int id, int x, int y, int initialX, int initialY) override {}
    void OnRequestExit() override;
    void OnExit() override;
    void OnLanguageChange() override;

    bool Running;
    bool shift_held;
    CommandGui *gui;
    WorldManager *world;
    MainMenu menu;
    LanguageChooser langChooser;
    int screen_x = 1280;
    int screen_y = 720;
    int modifier_x = 0;
    int modifier_y = 0;
    bool fullScreenLastState;
    bool minimized;
    bool minLastState;
    bool focus;
    bool focusLastState;
    bool pellixOverlay;
    bool pellixOverlayLastState;
    bool rendering;
    bool gameLogic;
    float mouseModifier_x;
    float mouseModifier_y;
    GL_FrameBuffer *framebuffer = nullptr;
    bool fboSupport;
    int x_bar;
    int y_bar;
    bool lCtrl;
    bool useFrameBuffer = false;
    bool manualResolutionError;
    int manualResErrorX = 0;
    int manualResErrorY = 0;
    bool nativeFullScreenError;
    bool fbStretchError;
    std::string lastLanguage;
    bool inputFocus;
    bool useDirect3D = false;

private:
    bool InChooserOrMenu() const { return langChooser.bOpen || menu.bOpen; }
    void SaveRunIfAllowed();
    void ApplyMenuChoice();
    void ApplyCommand();
    void DeleteSaveIfOver();
    // Saves the run before it is left; false, with the save error in front of
    // the player, when it could not be written and the run must go on.
    bool SaveBeforeLeaving();
};

// The one application object; only the input callback reads it.
extern CApp *p_theApp;

// The engine's input callback.
void QuarnEventHandler(const InputEvent *event);
// The store wrapper's log callback.
void MyStoreWrapper_LogFunc(const char *message);
