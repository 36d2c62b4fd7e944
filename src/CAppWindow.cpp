// The window and its display modes: opening it, following switches between
// window and full screen, placing the 1280 x 720 game screen on the display
// and mapping the mouse back onto it, and focus changes.
#include "CApp.h"

#include "UserInterface/CommandGui.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

namespace {

constexpr int GAME_W = 1280;
constexpr int GAME_H = 720;

}  // namespace

bool CApp::SetupWindow()
{
    if (useDirect3D) graphics_set_display_attr("backend_name", "direct3d");
    graphics_set_display_attr("window_resizable", 1);
    graphics_set_window_resize_limits(GAME_W, GAME_H, 0, 0, 16, 9, 16, 9);

    bool window;
    bool extraPixel = false;
    if (Settings::GetManualResolution()) {
        const Point size = Settings::GetResolution();
        screen_x = size.x;
        screen_y = size.y;
        window = Settings::GetManualWindowed();
        if (window) {
            Settings::SetCurrentFullScreen(0);
        } else {
            Settings::SetCurrentFullScreen(Settings::GetManualStretched() ? 1 : 2);
        }
    } else {
        const int mode = Settings::GetCurrentFullScreen();
        if (mode == 0 || mode == 3) {
            screen_x = GAME_W;
            screen_y = GAME_H;
        } else {
            screen_x = Display().device_width();
            screen_y = Display().device_height();
        }
        window = mode == 0;
        // A full screen one pixel taller than the device keeps some systems
        // from treating the window as exclusive full screen.
        extraPixel = mode != 0 && mode != 3;
    }

    zarvel_log("Video: %dx%d, %s\n", screen_x, screen_y, window ? "windowed" : "fullscreen");
    if (extraPixel) screen_y += 1;
    GraphicsError error = GRAPHICS_ERROR_SUCCESS;
    if (Display().set_display_mode(screen_x, screen_y, window, &error)) {
        fullScreenLastState = !window;
        return true;
    }
    zarvel_log("Error %d while setting display mode", static_cast<int>(error));
    return false;
}

bool CApp::UpdateFullScreen()
{
    if (Settings::GetManualResolution()) return fullScreenLastState;
    const bool fullNow = Display().display_is_window() == 0;
    if (fullNow != fullScreenLastState) {
        // Switched by the system: the settings follow what the display is.
        fullScreenLastState = fullNow;
        Settings::SetFullScreen(fullNow ? 1 : 0);
        Settings::SetCurrentFullScreen(fullNow ? 1 : 0);
        return fullNow;
    }
    const bool wanted = Settings::GetCurrentFullScreen() != 0;
    if (wanted == fullNow) return fullNow;

    int width = GAME_W;
    int height = GAME_H;
    const int chosen = Settings::GetFullScreen();
    if (chosen == 1 || chosen == 2) {
        width = Display().device_width();
        height = Display().device_height();
    }
    if (wanted && Settings::GetCurrentFullScreen() != 3) height += 1;
    GraphicsError error = GRAPHICS_ERROR_SUCCESS;
    if (!Display().set_display_mode(width, height, !wanted, &error)) {
        zarvel_log("graphics_set_display_mode() failed: %d\n", static_cast<int>(error));
    } else if (error == GRAPHICS_ERROR_STATE_LOST) {
        zarvel_log("Graphics device state lost, aborting\n");
        // Leave as a quit request would, so nothing of the player's is lost.
        OnRequestExit();
        Display().exit_process(1);
    }
    fullScreenLastState = wanted;
    return wanted;
}

void CApp::UpdateWindowSettings()
{
    // A display with no area (minimised on some systems) has no placement:
    // keep the last one rather than divide by zero.
    if (screen_x < 1 || screen_y < 1) return;

    modifier_x = modifier_y = 0;
    x_bar = y_bar = 0;
    mouseModifier_x = mouseModifier_y = 1.0f;
    const int mode = Settings::GetCurrentFullScreen();
    if (fboSupport && framebuffer && (mode == 0 || mode == 1)) {
        useFrameBuffer = true;
        const float w = static_cast<float>(screen_x);
        const float h = static_cast<float>(screen_y);
        if (w / h > 1.7777778f) {
            x_bar = static_cast<int>((w - 1.7777778f * h) * 0.5f);
            mouseModifier_x = 1280.0f / static_cast<float>(screen_x - 2 * x_bar);
            mouseModifier_y = 720.0f / h;
        } else {
            y_bar = static_cast<int>((h - 0.5625f * w) * 0.5f);
            mouseModifier_x = 1280.0f / w;
            mouseModifier_y = 720.0f / static_cast<float>(screen_y - 2 * y_bar);
        }
    } else {
        useFrameBuffer = false;
        modifier_x = (screen_x - GAME_W) / 2;
        modifier_y = (screen_y - GAME_H) / 2;
    }
}

Point CApp::TranslateMouse(int x, int y)
{
    return Point(static_cast<int>(static_cast<float>(x - x_bar) * mouseModifier_x) - modifier_x,
                 static_cast<int>(static_cast<float>(y - y_bar) * mouseModifier_y) - modifier_y);
}

void CApp::OnInputBlur()
{
    focus = false;
    focusLastState = gui ? gui->bPaused : false;
    if (Settings::GetAltPause() || Settings::GetFullScreen() != 0) {
        if (gui) gui->SetPaused(true, false);
        if (Settings::GetFullScreen() != 0) {
            graphics_show_mouse_pointer(1);
            minimized = true;
        }
    }
}

void CApp::OnInputFocus()
{
    if (!focus) {
        if (Settings::GetAltPause() || Settings::GetFullScreen() != 0) {
            if (gui) gui->SetPaused(focusLastState, false);
        } else {
            focus = true;
            return;
        }
    }
    focus = true;
    if (Settings::GetFullScreen() != 0) {
        graphics_show_mouse_pointer(0);
        minimized = false;
    }
}
