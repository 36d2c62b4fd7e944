// The Windows display and input, until the window layer exists: everything
// answers as on a machine without a display, so the engine links and a start
// fails cleanly at graphics_init.

#include <quarn/input.h>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-input.h"
#include "sysdep/windows/window-layer.h"

/*------------------------------- Display --------------------------------*/

bool opengl_display_has_context(void)
{
    // No context can exist, because sys_graphics_init() never gives a display.
    return false;
}

// The null result is what makes a start fail, before a display mode is set.
const SysGraphicsInfo *sys_graphics_init(void)
{
    return nullptr;
}

void sys_graphics_cleanup(void)
{
}

int sys_graphics_device_width(void)
{
    return 0;
}

int sys_graphics_device_height(void)
{
    return 0;
}

// Both values are 0, so a caller must check the denominator before dividing by it.
void sys_graphics_get_frame_period(int *numerator_ret, int *denominator_ret)
{
    *numerator_ret = 0;
    *denominator_ret = 0;
}

int sys_graphics_set_display_attr(const char *, va_list)
{
    return 0;
}

GraphicsError sys_graphics_set_display_mode(int, int)
{
    // An error code, not a silent success, so that nobody goes on to draw without a window.
    return GRAPHICS_ERROR_BACKEND_NOT_FOUND;
}

int sys_graphics_display_is_window(void)
{
    return 0;
}

void sys_graphics_set_window_title(const char *)
{
}

void sys_graphics_set_window_icon(SysTexture *)
{
}

void sys_graphics_set_window_resize_limits(int, int, int, int, int, int, int, int)
{
}

void sys_graphics_show_mouse_pointer(int)
{
}

int sys_graphics_get_mouse_pointer_state(void)
{
    return 0;
}

int sys_graphics_has_focus(void)
{
    return 0;
}

int sys_input_is_quit_requested(void)
{
    return 0;
}

// Both sizes are written even here, so that the caller never reads unset variables.
void sys_graphics_start_frame(int *width_ret, int *height_ret)
{
    *width_ret = 0;
    *height_ret = 0;
}

void sys_graphics_finish_frame(void)
{
}

void sys_graphics_sync(int)
{
}

/*----------------------- What the kernel layer asks ---------------------*/

void windows_reset_video_mode(void)
{
}

// Null, in step with opengl_display_has_context() answering false.
HGLRC windows_wgl_context(void)
{
    return nullptr;
}

// Must not be taken for a title: sys_display_error() tests for the empty string and puts "Error"
// on its message box instead.
const char *windows_window_title(void)
{
    return "";
}

// sys_display_error() calls this with 1 before its message box and -1 after it.
void windows_show_mouse_pointer(int)
{
}

// WinMain calls this during start-up, before quarn__main().
void windows_init_input_message_lock(void)
{
}

/*-------------------------------- Input ---------------------------------*/

// No devices: a receiver is accepted, and nothing ever reaches it.
int sys_input_init(InputEventCallback *receiver)
{
    // Input succeeds where graphics fails; just a null receiver is refused.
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

// Null because there is no name to copy, so the caller gets nothing to free.
char *sys_input_joystick_copy_name(int)
{
    return nullptr;
}

int sys_input_joystick_button_mapping(int, int)
{
    // Negative, so that it cannot be mistaken for button 0.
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
