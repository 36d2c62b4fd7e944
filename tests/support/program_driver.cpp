#include "program_driver.h"

#include "CApp.h"
#include "UserInterface/OptionsScreen.h"
#include "Utilities/CFPS.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/time.h>

#include "sysdep/sys-input.h"

#include <algorithm>

namespace program_driver {

namespace {

// One frame of 60 a second, the length the application's pacing waits for:
// 1000 / 60 in single precision, so that every frame start on this clock is
// exact in double precision and the pacing's comparison ends.
constexpr double kFrameMs = 16.666667938232422;

double clockMs = 1000.0;
long frameNumber = 0;
double FrameClock() { return clockMs; }
// The frame's end: the application's pacing sleeps until one period has
// passed since the frame began; on this clock that is the next frame's start.
void EndOfFrame(double) { clockMs = 1000.0 + double(frameNumber + 1) * kFrameMs; }

InputEventCallback *receiver = nullptr;
bool quitRequested = false;
// Installed from another file's static constructor: held in a function-local
// static so that this file's own start-up cannot clear it afterwards.
std::function<void()> &OnUpdate()
{
    static std::function<void()> update;
    return update;
}

void Send(InputEventDetail detail, const std::function<void(InputEvent &)> &fill)
{
    InputEvent event{};
    event.detail = detail;
    event.type = detail == INPUT_KEYBOARD_KEY_DOWN || detail == INPUT_KEYBOARD_KEY_UP ? INPUT_EVENT_KEYBOARD
                                                                                      : INPUT_EVENT_MOUSE;
    event.timestamp = time_now();
    fill(event);
    if (receiver) receiver(&event);
}

// The window's layer with the driver's input added at each update.
const SysInputLayer kDriverLayer = {
    [](InputEventCallback *r) {
        receiver = r;
        return sys_input_init(r);
    },
    [] {
        sys_input_cleanup();
        receiver = nullptr;
    },
    [] {
        sys_input_update();
        ++frameNumber;
        clockMs = 1000.0 + double(frameNumber) * kFrameMs;
        if (OnUpdate()) OnUpdate()();
    },
    [](SysInputInfo *info) {
        sys_input_info(info);
        // The offscreen display reports no devices; the driver has both.
        info->has_keyboard = 1;
        info->keyboard_is_full = 1;
        info->has_mouse = 1;
    },
    sys_input_grab,
    [] { return quitRequested || sys_input_is_quit_requested() ? 1 : 0; },
    sys_input_is_suspend_requested,
    sys_input_acknowledge_suspend_request,
    sys_input_enable_unfocused_joystick,
    sys_input_joystick_copy_name,
    sys_input_joystick_button_mapping,
    sys_input_joystick_rumble,
    sys_input_mouse_set_position,
    sys_input_text_set_state,
};

}  // namespace

void Install(std::function<void()> update)
{
    OnUpdate() = std::move(update);
    input_set_sys_layer_override(&kDriverLayer);
    CFPS::SetClockSource(FrameClock);
    CApp::DisplayOps ops = CApp::Display();
    ops.sleep = EndOfFrame;
    CApp::SetDisplayOps(&ops);
}

void RequestQuit() { quitRequested = true; }

void Key(int key)
{
    for (InputEventDetail detail : {INPUT_KEYBOARD_KEY_DOWN, INPUT_KEYBOARD_KEY_UP}) {
        Send(detail, [&](InputEvent &e) { e.keyboard.key = key; });
    }
}

void Move(Point at)
{
    Send(INPUT_MOUSE_MOVE, [&](InputEvent &e) {
        e.mouse.x = float(at.x) / W;
        e.mouse.y = float(at.y) / H;
    });
}

void Click(Point at)
{
    for (InputEventDetail detail : {INPUT_MOUSE_LMB_DOWN, INPUT_MOUSE_LMB_UP}) {
        Send(detail, [&](InputEvent &e) {
            e.mouse.x = float(at.x) / W;
            e.mouse.y = float(at.y) / H;
        });
    }
}

Point Centre(const Globals::Rect &box) { return Point(box.x + box.w / 2, box.y + box.h / 2); }

bool ReadFrame(std::vector<uint8_t> *rgba)
{
    std::vector<uint8_t> bottomUp(size_t(W) * H * 4);
    if (graphics_read_pixels(0, 0, W, H, bottomUp.data()) != 1) return false;
    rgba->assign(size_t(W) * H * 4, 0);
    for (int y = 0; y < H; ++y) {
        const uint8_t *from = &bottomUp[size_t(H - 1 - y) * W * 4];
        uint8_t *to = &(*rgba)[size_t(y) * W * 4];
        for (int x = 0; x < W; ++x) {
            to[x * 4 + 0] = from[x * 4 + 0];
            to[x * 4 + 1] = from[x * 4 + 1];
            to[x * 4 + 2] = from[x * 4 + 2];
            to[x * 4 + 3] = 255;
        }
    }
    return true;
}

int ChooserRow(const char *language)
{
    const std::string code = language && std::string(language) != "en" ? language : "";
    const std::vector<std::string> &codes = LanguageChooser::Languages();
    const auto row = std::find(codes.begin(), codes.end(), code);
    return row == codes.end() ? 0 : static_cast<int>(row - codes.begin());
}

bool Hand::Press(Point at)
{
    switch (stage++) {
    case 0: Move(at - Point(1, 0)); return false;
    case 1: Move(at); return false;
    default:
        Click(at);
        stage = 0;
        return true;
    }
}

}  // namespace program_driver
