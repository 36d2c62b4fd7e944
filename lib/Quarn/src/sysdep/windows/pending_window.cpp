// The Windows display and audio output, until the window layer
// exists: everything answers as on a machine without a display or sound
// device, so the engine links and a start fails cleanly at graphics_init.

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-sound.h"
#include "sysdep/windows/window-layer.h"

/*------------------------------- Display --------------------------------*/

bool opengl_display_has_context(void)
{
    return false;
}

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

HGLRC windows_wgl_context(void)
{
    return nullptr;
}

const char *windows_window_title(void)
{
    return "";
}

void windows_show_mouse_pointer(int)
{
}

/*----------------------- What the input layer asks ----------------------*/

HWND windows_window(void)
{
    return nullptr;
}

void windows_update_window(void)
{
}

void windows_set_mouse_grab(int)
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
