// Linked into a copy of the game's program whose graphics never start: the
// engine's services as they are, except that graphics_init fails, so the
// start ends the way a machine without a usable display ends it.
#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include <quarn/userdata.h>

#include "main.h"
#include "sysdep/sys-files.h"

namespace {

const EngineServices kFailingGraphics = {
    .thread_init = thread_init,
    .thread_cleanup = thread_cleanup,
    .time_init = time_init,
    .sys_file_init = sys_file_init,
    .sys_file_cleanup = sys_file_cleanup,
    .graphics_init = [] { return 0; },
    .graphics_cleanup = graphics_cleanup,
    .input_init = input_init,
    .input_cleanup = input_cleanup,
    .resource_init = resource_init,
    .resource_cleanup = resource_cleanup,
    .sound_init = sound_init,
    .sound_cleanup = sound_cleanup,
    .userdata_init = userdata_init,
    .userdata_cleanup = userdata_cleanup,
};

// Before WinMain starts the services.
const bool installed = (main_set_services(&kFailingGraphics), true);

}  // namespace
