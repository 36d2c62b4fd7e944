// Sets one display attribute through the system layer with a variadic
// value, as graphics_set_display_attr passes it on.

#pragma once

#include <cstdarg>

#include "sysdep/sys-graphics.h"

inline int attr(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    const int result = sys_graphics_set_display_attr(name, args);
    va_end(args);
    return result;
}
