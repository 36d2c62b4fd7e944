#pragma once

// The graphical half of sys_display_error(): an SDL message box, shown only
// when a display exists and someone is there to answer it.

// The box's caption is the window title this function answers when it is
// set and the title is not empty, else "Error".  The window layer installs
// it; null removes it.
void sdl_set_error_box_title_source(const char *(*get_title)(void));

// True when a box may be shown: DISPLAY or WAYLAND_DISPLAY is set, CI is not
// set, and standard input is a terminal.
bool sdl_error_box_usable(void);

// Shows text in a modal error box when sdl_error_box_usable() allows it.
// Answers true when the box was shown, false when the caller should report
// the text some other way.
bool sdl_show_error_box(const char *text);
