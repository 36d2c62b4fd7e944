#pragma once

// What the renderer dispatch needs of the Direct3D 11 back end, without the
// Windows headers.

#include "sysdep/sys-graphics.h"

// Set while the open window (or the last one) was opened for Direct3D 11.
extern bool window_is_d3d;
extern const SysGraphicsBackend d3d_backend;
// Whether a Direct3D 11 device exists; until it does, renderer operations
// answer as failures.
bool d3d_display_has_context(void);
