#pragma once

// The platform layer beneath the input front end: it turns system input into
// InputEvent records for the front end's receiver and answers what devices
// exist.

#include <cstdint>

#include <quarn/input.h>

struct SysInputJoystick {
    uint8_t connected;
    uint8_t can_rumble;
    int num_buttons;
    int num_sticks;
};

struct SysInputInfo {
    uint8_t has_joystick;
    int num_joysticks;
    // One per joystick number, owned by the platform layer; valid until the
    // next sys_input_update() or sys_input_info() on the game's thread.
    const SysInputJoystick *joysticks;
    uint8_t has_keyboard;
    uint8_t keyboard_is_full;  // a full keyboard rather than a few keys
    uint8_t has_mouse;
    uint8_t has_text;
    uint8_t text_uses_custom_interface;
    uint8_t text_has_prompt;
    uint8_t has_touch;
};

// 0 for a null receiver or when the layer cannot start.
int sys_input_init(InputEventCallback *receiver);
void sys_input_cleanup(void);
// Pumps the window's events and polls the devices; events reach the receiver.
void sys_input_update(void);
void sys_input_info(SysInputInfo *info_ret);
void sys_input_grab(int grab);
// Set when the window is closed or the system asks the program to quit;
// provided by the window layer.
int sys_input_is_quit_requested(void);
int sys_input_is_suspend_requested(void);
void sys_input_acknowledge_suspend_request(void);
void sys_input_enable_unfocused_joystick(int enable);
// A new mem_strdup() copy; null for a disconnected joystick.
char *sys_input_joystick_copy_name(int index);
int sys_input_joystick_button_mapping(int index, int name);
// Strengths already clamped to 0..1, time to >= 0.
void sys_input_joystick_rumble(int index, float left, float right, float time);
void sys_input_mouse_set_position(float x, float y);
void sys_input_text_set_state(int on, const char *text, const char *prompt);

// The platform operations as a table, so that the front end can run over a
// stand-in layer without a window or devices.
struct SysInputLayer {
    int (*init)(InputEventCallback *receiver);
    void (*cleanup)(void);
    void (*update)(void);
    void (*info)(SysInputInfo *info_ret);
    void (*grab)(int grab);
    int (*is_quit_requested)(void);
    int (*is_suspend_requested)(void);
    void (*acknowledge_suspend_request)(void);
    void (*enable_unfocused_joystick)(int enable);
    char *(*joystick_copy_name)(int index);
    int (*joystick_button_mapping)(int index, int name);
    void (*joystick_rumble)(int index, float left, float right, float time);
    void (*mouse_set_position)(float x, float y);
    void (*text_set_state)(int on, const char *text, const char *prompt);
};

// Sends every platform operation of the front end to `layer` (null restores
// the real layer).  Set it only while the front end is not initialised.
void input_set_sys_layer_override(const SysInputLayer *layer);
