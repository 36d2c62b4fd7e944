/*
 * Feeds key events to the input front end through a substitute platform layer instead of a window.
 * The front end hands over its callback when it opens the layer; set() queues an event, then
 * input_update() lets the layer pass it to that callback.
 */
#include "held_keys.h"

#include <quarn/input.h>

#include <deque>

#include "sysdep/sys-input.h"

namespace held_keys {

namespace {

std::deque<InputEvent> queued;
InputEventCallback *receiver = nullptr;

const SysInputLayer kLayer = {
    [](InputEventCallback *r) {
        receiver = r;
        return 1;
    },
    [] { receiver = nullptr; },
    [] {
        while (!queued.empty()) {
            InputEvent event = queued.front();
            // The event is copied and popped before delivery, so a receiver that queues another
            // cannot disturb it.
            queued.pop_front();
            if (receiver) receiver(&event);
        }
    },
    [](SysInputInfo *info) {
        *info = SysInputInfo();
        info->has_keyboard = 1;
        info->keyboard_is_full = 1;
        info->has_mouse = 1;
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
    [](int, const char *, const char *) {},
};

}  // namespace

bool start()
{
    input_set_sys_layer_override(&kLayer);
    return input_init() == 1;
}

void stop()
{
    input_cleanup();
    // Only after cleanup, which still has to close this layer.
    input_set_sys_layer_override(nullptr);
    queued.clear();
}

void set(int key, bool down)
{
    InputEvent event{};
    event.type = INPUT_EVENT_KEYBOARD;
    event.detail = down ? INPUT_KEYBOARD_KEY_DOWN : INPUT_KEYBOARD_KEY_UP;
    event.keyboard.key = key;
    queued.push_back(event);
    input_update();
}

}  // namespace held_keys
