// The Windows input and audio output, until their layers exist: everything
// answers as on a machine without input or sound devices.

#include <quarn/input.h>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-input.h"
#include "sysdep/sys-sound.h"
#include "sysdep/windows/window-layer.h"

/*-------------------------------- Input ---------------------------------*/

void windows_init_input_message_lock(void)
{
}

int windows_handle_input_message(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// No devices: a receiver is accepted, and nothing ever reaches it.
int sys_input_init(InputEventCallback *receiver)
{
    return receiver ? 1 : 0;
}

void sys_input_cleanup(void)
{
}

void sys_input_update(void)
{
}

void sys_input_info(SysInputInfo *info_ret)
{
    *info_ret = SysInputInfo{};
}

void sys_input_grab(int)
{
}

int sys_input_is_suspend_requested(void)
{
    return 0;
}

void sys_input_acknowledge_suspend_request(void)
{
}

void sys_input_enable_unfocused_joystick(int)
{
}

char *sys_input_joystick_copy_name(int)
{
    return nullptr;
}

int sys_input_joystick_button_mapping(int, int)
{
    return -1;
}

void sys_input_joystick_rumble(int, float, float, float)
{
}

void sys_input_mouse_set_position(float, float)
{
}

void sys_input_text_set_state(int, const char *, const char *)
{
}

void windows_set_touch_to_mouse(int)
{
}

/*---------------------------- Audio output ------------------------------*/

int sys_sound_init(const char *)
{
    return 0;
}

int sys_sound_playback_rate(void)
{
    return 0;
}

float sys_sound_set_latency(float)
{
    return 0.0f;
}

void sys_sound_enable_headphone_disconnect_check(int)
{
}

int sys_sound_check_headphone_disconnect(void)
{
    return 0;
}

void sys_sound_acknowledge_headphone_disconnect(void)
{
}

void sys_sound_cleanup(void)
{
}
