// Under wine the display layer's own opengl32.dll reaches Mesa through the
// tier's X server.  What the process entry prepares before any window exists
// is prepared here, once, for test programs that have no such entry.
#include "gl_test_env.h"

#include "sysdep/windows/window-layer.h"

void gl_test_prepare(void)
{
    static const bool prepared = (windows_init_input_message_lock(), true);
    (void)prepared;
}
