// The input front end: a ring of events filled by the platform layer from any
// thread and drained once a frame on the game's thread, where each event
// updates the input state and goes to the game's callback.

#include <quarn/input.h>
#include <quarn/thread.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "sysdep/sys-input.h"

namespace {

// One slot is kept empty so that equal indices can mean an empty ring: 1024 slots hold at most
// 1023 waiting events.
constexpr int EVENT_BUFFER_SIZE = 1024;
constexpr int MAX_JOYSTICKS = 10;
constexpr int MAX_JOYSTICK_BUTTONS = 64;
constexpr int MAX_JOYSTICK_STICKS = 4;
constexpr int TEXT_BUFFER_SIZE = 1000;
constexpr int MAX_TOUCHES = 32;

// Text buffer entries for the done event and the terminator that follows it.
constexpr int TEXT_DONE_ENTRY = -int(INPUT_TEXT_DONE);
// Control events are stored as negated details, which keeps them apart from characters.
// INPUT_TEXT_CANCELLED is therefore stored as this very value, so a cancelled entry also ends the
// reading.
constexpr int TEXT_TERMINATOR_ENTRY = -int(INPUT_TEXT_CANCELLED);

// Slots from next_out up to, but not including, next_in hold events still to be processed.
// ring_buffer_put() alone moves next_in forward and input_update() alone moves next_out, while
// input_init() resets both.
struct EventRing {
    std::atomic<int> next_in;
    std::atomic<int> next_out;
    InputEvent buffer[EVENT_BUFFER_SIZE];
};

// Last state reported for one device, written by process_event() and polled through the
// input_joystick_ functions. It shares its index with info.joysticks.
struct JoystickInfo {
    float sticks[MAX_JOYSTICK_STICKS][2];
    uint8_t buttons[MAX_JOYSTICK_BUTTONS];
    int dpad_x, dpad_y;
};

// The first num_touches entries of touches are the live ones, in the order in which they went down
// and without gaps.
struct TouchState {
    unsigned int id;
    float x, y;
    float initial_x, initial_y;
};

EventRing event_buffer;
// Producers may run on several threads at once; the reader takes no lock.
std::mutex ring_put_mutex;

std::atomic<bool> coalesce_movement;
// Guarded by coalesce_mutex, except in input_init(), which clears it before the layer is started.
InputEvent coalesce_event;  // type 0: nothing pending
// Handle of the lock, 0 when there is none. It is created when coalescing is first enabled and
// kept when coalescing is switched off again, until input_cleanup() destroys it.
std::atomic<int> coalesce_mutex;

// Snapshot taken from the layer in input_init() and on each input_update(), then corrected by
// update_info(). The query functions read this copy, so their answers change only at those points.
SysInputInfo info;
InputEventCallback *event_callback;

JoystickInfo joystick_state[MAX_JOYSTICKS];

uint8_t key_state[KEY__LAST];
int key_modifier_state;
int last_key_pressed;

float mouse_x = 0.5f, mouse_y = 0.5f;
uint8_t mouse_left, mouse_middle, mouse_right;
int mouse_hscroll, mouse_vscroll;

// Entries from text_buffer_pos up to text_buffer_len are unread. input_text_enable_with_prompt()
// empties the buffer.
int32_t text_buffer[TEXT_BUFFER_SIZE];
int text_buffer_len;
int text_buffer_pos;
bool text_input_on;

TouchState touches[MAX_TOUCHES];
int num_touches;

bool initted;

const SysInputLayer *layer_override;

// Initialised by position, so the order here has to match the order of the members in
// SysInputLayer.
const SysInputLayer real_layer = {
    sys_input_init,
    sys_input_cleanup,
    sys_input_update,
    sys_input_info,
    sys_input_grab,
    sys_input_is_quit_requested,
    sys_input_is_suspend_requested,
    sys_input_acknowledge_suspend_request,
    sys_input_enable_unfocused_joystick,
    sys_input_joystick_copy_name,
    sys_input_joystick_button_mapping,
    sys_input_joystick_rumble,
    sys_input_mouse_set_position,
    sys_input_text_set_state,
};

// The choice is made anew on each call, so the override has to stay the same from input_init() to
// input_cleanup() if the layer that was started is to be the one that is stopped.
const SysInputLayer &layer()
{
    return layer_override ? *layer_override : real_layer;
}

// A modifier with a single key names it twice, which lets recompute_key_modifiers() treat all rows
// alike. A key may stand in one row only, because the search ends at the first match.
const struct {
    int key1, key2;
    int modifier;
} key_modifier_table[] = {
    {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEYMOD_SHIFT},
    {KEY_LEFTCONTROL, KEY_RIGHTCONTROL, KEYMOD_CTRL},
    {KEY_LEFTALT, KEY_RIGHTALT, KEYMOD_ALT},
    {KEY_LEFTMETA, KEY_RIGHTMETA, KEYMOD_META},
    {KEY_LEFTSUPER, KEY_RIGHTSUPER, KEYMOD_SUPER},
    {KEY_NUMLOCK, KEY_NUMLOCK, KEYMOD_NUMLOCK},
    {KEY_CAPSLOCK, KEY_CAPSLOCK, KEYMOD_CAPSLOCK},
    {KEY_SCROLLLOCK, KEY_SCROLLLOCK, KEYMOD_SCROLLLOCK},
};

/*------------------------------- Receiving --------------------------------*/

void ring_buffer_put(const InputEvent *event)
{
    // Without the lock two producers could read the same next_in and write to the same slot.
    std::lock_guard<std::mutex> lock(ring_put_mutex);
    const int next_in = event_buffer.next_in.load();
    const int new_next_in = (next_in + 1) % EVENT_BUFFER_SIZE;
    // With next_in at 5 and next_out at 6 the ring is full: filling slot 5 would make the indices
    // equal, and 1023 waiting events would look like none.
    if (new_next_in == event_buffer.next_out.load()) {
        return;  // full: the newest event is lost
    }
    // The event is copied before the new index is published, or the reader could pick up a slot
    // that is only half written.
    event_buffer.buffer[next_in] = *event;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    event_buffer.next_in.store(new_next_in);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// These events carry a position that replaces the one before, so older ones can be dropped.
// Buttons, scroll steps and text can't be merged this way without losing input.
bool is_movement(const InputEvent *event)
{
    return event->detail == INPUT_JOYSTICK_STICK_CHANGE || event->detail == INPUT_MOUSE_MOVE
        || event->detail == INPUT_TOUCH_MOVE;
}

// Whether `event` moves the same pointer, stick or touch as the pending move.
bool replaces_pending(const InputEvent *event)
{
    if (coalesce_event.type != event->type || coalesce_event.detail != event->detail) {
        return false;
    }
    if (event->detail == INPUT_JOYSTICK_STICK_CHANGE) {
        return coalesce_event.joystick.device == event->joystick.device
            && coalesce_event.joystick.index == event->joystick.index;
    }
    if (event->detail == INPUT_TOUCH_MOVE) {
        return coalesce_event.touch.id == event->touch.id;
    }
    // What remains is a mouse move, and there is only one pointer to compare.
    return true;
}

// Handed to the layer's init as its event sink. With coalescing on, a movement is parked in
// coalesce_event, to be sent on by a movement of something else or by flush_coalesced_event();
// other events go straight into the ring.
void receive_event(const InputEvent *event)
{
    if (coalesce_movement.load()) {
        const int mutex = coalesce_mutex.load();
        if (!mutex) {
            // Without a lock the pending event can't be guarded, so coalescing is switched off and
            // this event takes the direct way into the ring.
            coalesce_movement.store(false);
        } else if (is_movement(event)) {
            mutex_lock(mutex);
            // Two moves of touch 1 followed by one of touch 2 put only the second move of touch 1
            // into the ring and leave touch 2 pending.
            if (coalesce_event.type != 0 && !replaces_pending(event)) {
                ring_buffer_put(&coalesce_event);
            }
            coalesce_event = *event;
            mutex_unlock(mutex);
            return;
        }
    }
    ring_buffer_put(event);
}

// Called by input_update() after the layer's update and before the ring is drained, so that the
// latest movement reaches the game in the same frame.
void flush_coalesced_event(void)
{
    if (!coalesce_movement.load()) {
        return;
    }
    const int mutex = coalesce_mutex.load();
    if (!mutex) {
        coalesce_movement.store(false);
        return;
    }
    // ring_buffer_put() takes ring_put_mutex while this lock is held. The order has to stay that
    // way round, since taking them in reverse elsewhere could deadlock.
    mutex_lock(mutex);
    if (coalesce_event.type != 0) {
        ring_buffer_put(&coalesce_event);
        // Marks the slot empty, or the same movement would be sent again next frame.
        coalesce_event.type = InputEventType(0);
    }
    mutex_unlock(mutex);
}

/*-------------------------------- Processing --------------------------------*/

void update_info(void)
{
    // Joysticks counted without a table to describe them would have the query functions read
    // through a null pointer, so they are reported as absent.
    if (info.has_joystick && info.num_joysticks != 0 && !info.joysticks) {
        info.has_joystick = 0;
    }
    // Keeps every index that joystick_valid() accepts inside joystick_state as well as
    // info.joysticks.
    if (info.num_joysticks > MAX_JOYSTICKS) {
        info.num_joysticks = MAX_JOYSTICKS;
    }
}

// Relies on the details of each type being numbered in one run, so a new detail has to be added
// inside its range. Returns 0 for a detail outside all of them.
InputEventType type_for_detail(InputEventDetail detail)
{
    if (detail >= INPUT_JOYSTICK_CONNECTED && detail <= INPUT_JOYSTICK_STICK_CHANGE) {
        return INPUT_EVENT_JOYSTICK;
    } else if (detail >= INPUT_KEYBOARD_KEY_DOWN && detail <= INPUT_KEYBOARD_SYSTEM_KEY_UP) {
        return INPUT_EVENT_KEYBOARD;
    } else if (detail == INPUT_MEMORY_LOW) {
        return INPUT_EVENT_MEMORY;
    } else if (detail >= INPUT_MOUSE_MOVE && detail <= INPUT_MOUSE_SCROLL_V) {
        return INPUT_EVENT_MOUSE;
    } else if (detail >= INPUT_TEXT_INPUT && detail <= INPUT_TEXT_CURSOR_END) {
        return INPUT_EVENT_TEXT;
    } else if (detail >= INPUT_TOUCH_DOWN && detail <= INPUT_TOUCH_CANCEL) {
        return INPUT_EVENT_TOUCH;
    }
    return InputEventType(0);
}

void recompute_key_modifiers(int key)
{
    for (const auto &entry : key_modifier_table) {
        if (entry.key1 == key || entry.key2 == key) {
            // Both keys are looked at, so letting go of left shift while right shift is still held
            // keeps KEYMOD_SHIFT set.
            if (key_state[entry.key1] || key_state[entry.key2]) {
                key_modifier_state |= entry.modifier;
            } else {
                key_modifier_state &= ~entry.modifier;
            }
            return;
        }
    }
}

// A d-pad value must be a whole number; anything else (fractions, infinities,
// NaN, values no int holds) marks a broken event.
bool to_whole_number(float value, int *int_ret)
{
    // The upper bound is written as -float(INT_MIN), exactly 2^31, because INT_MAX itself has no
    // exact float and would round up to that value; hence the strict comparison. The negated test
    // also turns away NaN, for which both comparisons are false. 1.0 passes, 0.5 fails the trunc()
    // test.
    if (!(value >= float(INT_MIN) && value < -float(INT_MIN)) || value != std::trunc(value)) {
        return false;
    }
    *int_ret = int(value);
    return true;
}

// Adds a scroll step to a per-frame total, truncating toward zero.  The
// total saturates instead of overflowing.
int add_scroll(int total, float scroll)
{
    // The sum is formed in double so that it can't overflow before the limits are tested; casting
    // an out-of-range value to int would be undefined. A total of 3 and a step of -0.5 make 2.5,
    // stored as 2. NaN has to be kept out by the caller.
    const double sum = std::trunc(double(total) + double(scroll));
    if (sum >= double(INT_MAX)) {
        return INT_MAX;
    } else if (sum <= double(INT_MIN)) {
        return INT_MIN;
    }
    return int(sum);
}

// Ordinary entries fill the buffer up to 999, which leaves the last slot for the terminator.
// Beyond that, room is made by dropping what has been read.
void text_buffer_append(int32_t entry)
{
    if (text_buffer_len >= TEXT_BUFFER_SIZE - 1) {
        if (text_buffer_pos >= text_buffer_len) {
            text_buffer_pos = text_buffer_len = 0;
        } else if (text_buffer_pos > 0) {
            // With 999 entries of which 400 are read, the 599 unread ones move to the front and
            // writing goes on at 599. The areas may overlap, which memmove allows.
            const int unread = text_buffer_len - text_buffer_pos;
            std::memmove(text_buffer, text_buffer + text_buffer_pos,
                         sizeof(*text_buffer) * unread);
            text_buffer_len = unread;
            text_buffer_pos = 0;
        } else {
            // Nothing read yet: only the end of the entry may still get in.
            if (entry == TEXT_DONE_ENTRY) {
                // Replaces whatever slot 998 held, so that a reader still comes to an end when the
                // text itself was cut short. Other entries are dropped at this point.
                text_buffer[TEXT_BUFFER_SIZE - 2] = TEXT_DONE_ENTRY;
                text_buffer[TEXT_BUFFER_SIZE - 1] = TEXT_TERMINATOR_ENTRY;
                text_buffer_len = TEXT_BUFFER_SIZE;
            }
            return;
        }
    }

    text_buffer[text_buffer_len++] = entry;
    if (entry == TEXT_DONE_ENTRY) {
        if (text_buffer_len < TEXT_BUFFER_SIZE) {
            text_buffer[text_buffer_len++] = TEXT_TERMINATOR_ENTRY;
        } else {
            // Reached when moving freed just one slot: a length of 1000 with one entry read
            // becomes 999, and the done entry then takes slot 999. It is put one slot earlier to
            // make room for the terminator.
            text_buffer[TEXT_BUFFER_SIZE - 2] = TEXT_DONE_ENTRY;
            text_buffer[TEXT_BUFFER_SIZE - 1] = TEXT_TERMINATOR_ENTRY;
        }
    }
}

int find_touch(unsigned int id)
{
    for (int i = 0; i < num_touches; i++) {
        if (touches[i].id == id) {
            return i;
        }
    }
    return -1;
}

// Updates the state for one event and fills in the fields the front end owns;
// false if the event is to be discarded.
bool process_event(InputEvent *event)
{
    const InputEventDetail detail = event->detail;
    const InputEventType type = type_for_detail(detail);
    // The detail alone selects the case below, so an event whose type contradicts it is dropped. A
    // detail without a known type can't be checked and goes on to the switch.
    if (type != 0 && event->type != type) {
        return false;
    }

    switch (detail) {
    case INPUT_JOYSTICK_BUTTON_DOWN:
    case INPUT_JOYSTICK_BUTTON_UP: {
        const int device = event->joystick.device;
        const int index = event->joystick.index;
        if (device < 0 || index < 0) {
            return false;
        }
        // A device or button too high for the table is still passed to the callback; only the
        // polled state lacks it.
        if (device < MAX_JOYSTICKS && index < MAX_JOYSTICK_BUTTONS) {
            joystick_state[device].buttons[index] = (detail == INPUT_JOYSTICK_BUTTON_DOWN);
        }
        return true;
    }

    case INPUT_JOYSTICK_DPAD_CHANGE: {
        const int device = event->joystick.device;
        int x, y;
        // Both axes are converted before either is stored, so a broken y leaves the old x in place
        // too.
        if (device < 0 || !to_whole_number(event->joystick.x, &x)
            || !to_whole_number(event->joystick.y, &y)) {
            return false;
        }
        if (device < MAX_JOYSTICKS) {
            joystick_state[device].dpad_x = x;
            joystick_state[device].dpad_y = y;
        }
        return true;
    }

    case INPUT_JOYSTICK_STICK_CHANGE: {
        const int device = event->joystick.device;
        const int index = event->joystick.index;
        if (device < 0 || index < 0) {
            return false;
        }
        if (device < MAX_JOYSTICKS && index < MAX_JOYSTICK_STICKS) {
            joystick_state[device].sticks[index][0] = event->joystick.x;
            joystick_state[device].sticks[index][1] = event->joystick.y;
        }
        return true;
    }

    case INPUT_KEYBOARD_KEY_DOWN:
    case INPUT_KEYBOARD_KEY_UP: {
        const int key = event->keyboard.key;
        // A code outside the table would index past the key state.
        if (key < 0 || key >= KEY__LAST) {
            return false;
        }
        // The order matters: the modifiers are worked out from key_state and then written into the
        // event, so the press of a shift key already carries KEYMOD_SHIFT and its release no
        // longer does, unless the other shift is held.
        key_state[key] = (detail == INPUT_KEYBOARD_KEY_DOWN);
        recompute_key_modifiers(key);
        event->keyboard.modifiers = unsigned(key_modifier_state);
        if (detail == INPUT_KEYBOARD_KEY_DOWN) {
            last_key_pressed = key;
        }
        return true;
    }

    case INPUT_KEYBOARD_SYSTEM_KEY_DOWN:
    case INPUT_KEYBOARD_SYSTEM_KEY_UP:
        // System keys leave key_state and last_key_pressed alone and only receive the current
        // modifiers.
        event->keyboard.modifiers = unsigned(key_modifier_state);
        return true;

    case INPUT_MOUSE_MOVE:
        mouse_x = event->mouse.x;
        mouse_y = event->mouse.y;
        return true;

    case INPUT_MOUSE_LMB_DOWN: mouse_left = 1; return true;
    case INPUT_MOUSE_LMB_UP: mouse_left = 0; return true;
    case INPUT_MOUSE_MMB_DOWN: mouse_middle = 1; return true;
    case INPUT_MOUSE_MMB_UP: mouse_middle = 0; return true;
    case INPUT_MOUSE_RMB_DOWN: mouse_right = 1; return true;
    case INPUT_MOUSE_RMB_UP: mouse_right = 0; return true;

    case INPUT_MOUSE_SCROLL_H:
    case INPUT_MOUSE_SCROLL_V:
        // NaN would slip past both limit tests in add_scroll() and reach the cast to int.
        if (std::isnan(event->mouse.scroll)) {
            return false;
        }
        if (detail == INPUT_MOUSE_SCROLL_H) {
            mouse_hscroll = add_scroll(mouse_hscroll, event->mouse.scroll);
        } else {
            mouse_vscroll = add_scroll(mouse_vscroll, event->mouse.scroll);
        }
        return true;

    case INPUT_TEXT_INPUT:
        text_buffer_append(event->text.ch);
        return true;

    case INPUT_TEXT_DONE:
    case INPUT_TEXT_CANCELLED:
    case INPUT_TEXT_CLEAR:
    case INPUT_TEXT_BACKSPACE:
    case INPUT_TEXT_DELETE:
    case INPUT_TEXT_CURSOR_LEFT:
    case INPUT_TEXT_CURSOR_RIGHT:
    case INPUT_TEXT_CURSOR_HOME:
    case INPUT_TEXT_CURSOR_END:
        text_buffer_append(-int32_t(detail));
        return true;

    case INPUT_TOUCH_DOWN: {
        // A 33rd touch is refused. Its later moves and its end are then discarded as well, because
        // find_touch() doesn't know the id.
        if (num_touches >= MAX_TOUCHES) {
            return false;
        }
        TouchState &touch = touches[num_touches++];
        touch.id = event->touch.id;
        touch.x = touch.initial_x = event->touch.x;
        touch.y = touch.initial_y = event->touch.y;
        event->touch.initial_x = event->touch.x;
        event->touch.initial_y = event->touch.y;
        return true;
    }

    case INPUT_TOUCH_MOVE:
    case INPUT_TOUCH_UP:
    case INPUT_TOUCH_CANCEL: {
        const int index = find_touch(event->touch.id);
        if (index < 0) {
            return false;
        }
        // Copied before the entry is removed below, so the event that ends a touch still tells
        // where it began.
        event->touch.initial_x = touches[index].initial_x;
        event->touch.initial_y = touches[index].initial_y;
        if (detail == INPUT_TOUCH_MOVE) {
            touches[index].x = event->touch.x;
            touches[index].y = event->touch.y;
        } else {
            // Closes the gap: with 5 touches, ending the one at index 1 moves 3 entries down.
            // Indices of later touches shift by one, so a touch is to be followed by its id.
            std::memmove(&touches[index], &touches[index + 1],
                         sizeof(*touches) * (num_touches - index - 1));
            num_touches--;
        }
        return true;
    }

    default:
        return true;  // connect, disconnect, memory low and unknown details
    }
}

bool joystick_valid(int index)
{
    return info.has_joystick && index >= 0 && index < info.num_joysticks;
}

// The negated test sends NaN to 0 together with zero and negative values.
float clamp_unit(float value)
{
    if (!(value > 0)) {
        return 0;
    }
    return value > 1 ? 1 : value;
}

}  // namespace

// Only the pointer is kept, so the table has to outlive its use. Null brings back the real layer.
void input_set_sys_layer_override(const SysInputLayer *layer)
{
    layer_override = layer;
}

/*------------------------- Life cycle and delivery --------------------------*/

int input_init(void)
{
    // A second call without input_cleanup() in between changes nothing and returns 0, the same as
    // a failure.
    if (initted) {
        return 0;
    }

    // All state is cleared before the layer starts, since receive_event() may be called from then
    // on and clearing later would wipe out its events.
    std::memset(&info, 0, sizeof(info));
    std::memset(joystick_state, 0, sizeof(joystick_state));
    event_buffer.next_in.store(0);
    event_buffer.next_out.store(0);
    std::memset(&coalesce_event, 0, sizeof(coalesce_event));
    coalesce_movement.store(false);
    coalesce_mutex.store(0);
    // Because the callback is reset here, input_set_event_callback() has to come after
    // input_init(). The same goes for input_enable_coalescing(), whose flag and lock are reset
    // above.
    event_callback = nullptr;
    std::memset(key_state, 0, sizeof(key_state));
    key_modifier_state = 0;
    last_key_pressed = 0;
    mouse_hscroll = mouse_vscroll = 0;
    mouse_x = mouse_y = 0.5f;
    mouse_left = mouse_middle = mouse_right = 0;
    text_input_on = false;
    num_touches = 0;

    if (!layer().init(receive_event)) {
        return 0;
    }
    initted = true;
    // Events raised by this first update wait in the ring until input_update() is called.
    layer().update();
    layer().info(&info);
    update_info();
    return 1;
}

void input_cleanup(void)
{
    if (!initted) {
        return;
    }
    // The layer is stopped first, because receive_event() may still take the lock for as long as
    // the layer delivers events.
    layer().cleanup();
    std::memset(&info, 0, sizeof(info));
    // The handle is taken out before the lock is destroyed, so later callers find 0 and not a dead
    // handle.
    const int mutex = coalesce_mutex.exchange(0);
    if (mutex) {
        mutex_destroy(mutex);
    }
    initted = false;
}

void input_update(void)
{
    if (!initted) {
        return;
    }

    layer().update();
    if (coalesce_movement.load()) {
        flush_coalesced_event();
    }
    layer().info(&info);
    update_info();
    // The mouse queries return these values without asking whether there is a mouse, so they are
    // put back to the centre with no button held.
    if (!info.has_mouse) {
        mouse_x = mouse_y = 0.5f;
        mouse_left = mouse_middle = mouse_right = 0;
    }
    // These cover one frame only and are cleared just before the events of the new frame are added
    // up.
    last_key_pressed = 0;
    mouse_hscroll = mouse_vscroll = 0;

    // next_in is read again on each pass, so events that arrive while the callback runs are still
    // handled in this call.
    while (event_buffer.next_out.load() != event_buffer.next_in.load()) {
        const int next_out = event_buffer.next_out.load();
        // Copied out before next_out moves on, since a producer may then reuse the slot. The
        // callback receives a pointer to this local copy, which is gone after the pass.
        InputEvent event = event_buffer.buffer[next_out];
        std::atomic_thread_fence(std::memory_order_seq_cst);
        event_buffer.next_out.store((next_out + 1) % EVENT_BUFFER_SIZE);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // The state is updated first, so the callback can already query the result of its event.
        // Discarded events don't reach it.
        if (process_event(&event) && event_callback) {
            (*event_callback)(&event);
        }
    }
}

void input_set_event_callback(InputEventCallback *callback)
{
    // Null stops the delivery, while input_update() goes on updating the polled state.
    event_callback = callback;
}

void input_enable_coalescing(int enable)
{
    // The lock exists before the flag is set, because receive_event() switches coalescing off when
    // it finds the flag without a lock. If no lock can be made, the flag stays as it was.
    if (enable && !coalesce_mutex.load()) {
        const int mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
        if (!mutex) {
            return;
        }
        coalesce_mutex.store(mutex);
    }
    coalesce_movement.store(enable != 0);
}

void input_grab(int grab)
{
    layer().grab(grab);
}

int input_is_quit_requested(void)
{
    return layer().is_quit_requested();
}

int input_is_suspend_requested(void)
{
    return layer().is_suspend_requested();
}

void input_acknowledge_suspend_request(void)
{
    layer().acknowledge_suspend_request();
}

void input_enable_unfocused_joystick(int enable)
{
    layer().enable_unfocused_joystick(enable);
}

/*-------------------------------- Joysticks ---------------------------------*/

int input_joystick_present(void)
{
    // input_cleanup() zeroes info, so this and the other queries that check info report nothing
    // afterwards.
    return info.has_joystick && info.num_joysticks > 0;
}

int input_joystick_count(void)
{
    return info.has_joystick ? info.num_joysticks : 0;
}

int input_joystick_connected(int index)
{
    return joystick_valid(index) ? info.joysticks[index].connected : 0;
}

char *input_joystick_copy_name(int index)
{
    // A valid index may belong to a slot with no device connected, which has no name to give.
    if (!joystick_valid(index) || !info.joysticks[index].connected) {
        return nullptr;
    }
    return layer().joystick_copy_name(index);
}

int input_joystick_num_buttons(int index)
{
    if (!joystick_valid(index)) {
        return 0;
    }
    const int num_buttons = info.joysticks[index].num_buttons;
    // Limited to the buttons that are tracked, so a loop up to this count stays within the stored
    // state.
    return num_buttons > MAX_JOYSTICK_BUTTONS ? MAX_JOYSTICK_BUTTONS : num_buttons;
}

int input_joystick_button_mapping(int index, int name)
{
    if (!joystick_valid(index) || name < 0 || name >= INPUT_JOYBUTTON__NUM) {
        return -1;
    }
    return layer().joystick_button_mapping(index, name);
}

int input_joystick_num_sticks(int index)
{
    if (!joystick_valid(index)) {
        return 0;
    }
    const int num_sticks = info.joysticks[index].num_sticks;
    return num_sticks > MAX_JOYSTICK_STICKS ? MAX_JOYSTICK_STICKS : num_sticks;
}

int input_joystick_can_rumble(int index)
{
    return joystick_valid(index) ? info.joysticks[index].can_rumble : 0;
}

int input_joystick_button_state(int index, int button)
{
    // The device's own count and the table size are both checked, since a device may report more
    // buttons than are tracked.
    if (!joystick_valid(index) || button < 0 || button >= info.joysticks[index].num_buttons
        || button >= MAX_JOYSTICK_BUTTONS) {
        return 0;
    }
    return joystick_state[index].buttons[button];
}

void input_joystick_read_stick(int index, int stick, float *x_ret, float *y_ret)
{
    // An index or stick that isn't there reads as centred, and either result pointer may be null.
    float x = 0, y = 0;
    if (joystick_valid(index) && stick >= 0 && stick < info.joysticks[index].num_sticks
        && stick < MAX_JOYSTICK_STICKS) {
        x = joystick_state[index].sticks[stick][0];
        y = joystick_state[index].sticks[stick][1];
    }
    if (x_ret) {
        *x_ret = x;
    }
    if (y_ret) {
        *y_ret = y;
    }
}

void input_joystick_read_dpad(int index, int *x_ret, int *y_ret)
{
    int x = 0, y = 0;
    if (joystick_valid(index)) {
        x = joystick_state[index].dpad_x;
        y = joystick_state[index].dpad_y;
    }
    if (x_ret) {
        *x_ret = x;
    }
    if (y_ret) {
        *y_ret = y;
    }
}

void input_joystick_rumble(int index, float left, float right, float time)
{
    if (!joystick_valid(index) || !info.joysticks[index].can_rumble) {
        return;
    }
    // A negative or NaN duration becomes 0, because the comparison is false for both.
    layer().joystick_rumble(index, clamp_unit(left), clamp_unit(right), time > 0 ? time : 0);
}

/*----------------------------- Keyboard, mouse ------------------------------*/

int input_keyboard_present(void)
{
    return info.has_keyboard;
}

int input_keyboard_is_full(void)
{
    return info.has_keyboard && info.keyboard_is_full;
}

int input_key_modifier_state(void)
{
    // The state itself is kept while no keyboard is present; it is only hidden from the caller.
    return info.has_keyboard ? key_modifier_state : 0;
}

int input_key_state(int key)
{
    // Code 0 is refused here, as input_key_last_pressed() uses 0 for no key.
    if (!info.has_keyboard || key < 1 || key >= KEY__LAST) {
        return 0;
    }
    return key_state[key];
}

int input_key_last_pressed(void)
{
    // The last key pressed among the events of the latest input_update(), or 0 if there was none.
    return info.has_keyboard ? last_key_pressed : 0;
}

int input_mouse_present(void)
{
    return info.has_mouse;
}

void input_mouse_get_position(float *x_ret, float *y_ret)
{
    if (x_ret) {
        *x_ret = mouse_x;
    }
    if (y_ret) {
        *y_ret = mouse_y;
    }
}

int input_mouse_left_button_state(void)
{
    return mouse_left;
}

int input_mouse_middle_button_state(void)
{
    return mouse_middle;
}

int input_mouse_right_button_state(void)
{
    return mouse_right;
}

int input_mouse_horiz_scroll(void)
{
    // Total for the latest input_update() only; a caller that skips a frame misses that frame's
    // steps.
    return mouse_hscroll;
}

int input_mouse_vert_scroll(void)
{
    return mouse_vscroll;
}

void input_mouse_set_position(float x, float y)
{
    if (info.has_mouse) {
        // mouse_x and mouse_y aren't changed here; they follow when the layer reports a move.
        layer().mouse_set_position(clamp_unit(x), clamp_unit(y));
    }
}

/*----------------------------------- Text -----------------------------------*/

int input_text_present(void)
{
    return info.has_text;
}

int input_text_uses_custom_interface(void)
{
    return info.has_text && info.text_uses_custom_interface;
}

int input_text_can_display_prompt(void)
{
    return info.has_text && info.text_uses_custom_interface && info.text_has_prompt;
}

void input_text_enable(void)
{
    input_text_enable_with_prompt(nullptr, nullptr);
}

void input_text_enable_with_default_text(const char *text)
{
    input_text_enable_with_prompt(text, nullptr);
}

void input_text_enable_with_prompt(const char *text, const char *prompt)
{
    if (!info.has_text) {
        return;
    }
    const bool custom = info.text_uses_custom_interface;
    // Default text goes only to a layer with its own text interface, and the prompt only if that
    // interface can show one; otherwise null is passed.
    layer().text_set_state(1, custom ? text : nullptr,
                           custom && info.text_has_prompt ? prompt : nullptr);
    text_input_on = true;
    // Drops entries left from earlier input, including a terminator that would end the new reading
    // at once.
    text_buffer_len = text_buffer_pos = 0;
}

void input_text_disable(void)
{
    if (!info.has_text) {
        return;
    }
    layer().text_set_state(0, nullptr, nullptr);
    text_input_on = false;
}

int input_text_get_char(void)
{
    // While text input is off the terminator is returned, so a loop that reads up to it ends. 0
    // means something else: input is on, but nothing is waiting yet.
    if (!text_input_on) {
        return TEXT_TERMINATOR_ENTRY;
    }
    if (text_buffer_pos >= text_buffer_len) {
        return 0;
    }
    const int entry = text_buffer[text_buffer_pos];
    // The terminator is not consumed, so further calls keep returning it until text input is
    // enabled again.
    if (entry != TEXT_TERMINATOR_ENTRY) {
        text_buffer_pos++;
    }
    return entry;
}

/*---------------------------------- Touch -----------------------------------*/

int input_touch_present(void)
{
    return info.has_touch;
}

int input_touch_num_touches(void)
{
    return num_touches;
}

unsigned int input_touch_id_for_index(int index)
{
    // Returns 0 for an index out of range. An index holds only until an earlier touch ends, which
    // moves the later ones down.
    return index >= 0 && index < num_touches ? touches[index].id : 0;
}

int input_touch_active(unsigned int id)
{
    return find_touch(id) >= 0;
}

void input_touch_get_position(unsigned int id, float *x_ret, float *y_ret)
{
    const int index = find_touch(id);
    // An id that isn't down, or no longer is, reads as the centre, 0.5; input_touch_active() tells
    // the two cases apart.
    if (x_ret) {
        *x_ret = index >= 0 ? touches[index].x : 0.5f;
    }
    if (y_ret) {
        *y_ret = index >= 0 ? touches[index].y : 0.5f;
    }
}

void input_touch_get_initial_position(unsigned int id, float *x_ret, float *y_ret)
{
    // The place where the touch went down, which moves leave unchanged, so its difference from the
    // current position gives the length of a drag.
    const int index = find_touch(id);
    if (x_ret) {
        *x_ret = index >= 0 ? touches[index].initial_x : 0.5f;
    }
    if (y_ret) {
        *y_ret = index >= 0 ? touches[index].initial_y : 0.5f;
    }
}
