/*
 * Brings the engine's services up in a fixed order, runs the game between start-up and shut-down,
 * and turns the outcome into an exit code. Every service is called through one table of function
 * pointers, so start-up, unwinding and shut-down follow whichever table was set last. Later
 * services are stopped before earlier ones, both when start-up fails midway and at a normal end.
 */
#include "main.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include <quarn/userdata.h>

#include "sysdep/sys-files.h"

namespace {

constexpr EngineServices kEngineServices = {
    .thread_init = thread_init,
    .thread_cleanup = thread_cleanup,
    .time_init = time_init,
    .sys_file_init = sys_file_init,
    .sys_file_cleanup = sys_file_cleanup,
    .graphics_init = graphics_init,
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

EngineServices services = kEngineServices;

// Starts every service; on a failure stops the ones already started, in
// reverse order.  The results of the resource manager and sound are not
// consulted: the game can run without either.
bool start_services()
{
    const EngineServices &s = services;
    if (!s.thread_init()) {
        return false;
    }
    // Reports no result and has no cleanup in the table, so the unwinding below has no step for
    // it.
    s.time_init();
    if (!s.sys_file_init()) {
        s.thread_cleanup();
        return false;
    }
    if (!s.graphics_init()) {
        s.sys_file_cleanup();
        s.thread_cleanup();
        return false;
    }
    if (!s.input_init()) {
        s.graphics_cleanup();
        s.sys_file_cleanup();
        s.thread_cleanup();
        return false;
    }
    s.resource_init();
    s.sound_init();
    if (!s.userdata_init()) {
        s.sound_cleanup();
        s.resource_cleanup();
        s.input_cleanup();
        s.graphics_cleanup();
        s.sys_file_cleanup();
        s.thread_cleanup();
        return false;
    }
    return true;
}

}  // namespace

// Swap only while nothing is running: cleanup_all reads the table afresh, so a change after
// start-up would stop services the new table never started.
void main_set_services(const EngineServices *replacement)
{
    services = replacement ? *replacement : kEngineServices;
}

int init_all(void)
{
    return start_services() ? 1 : 0;
}

// Keeps no record of what has started, so it belongs after a successful start; a failed start has
// already unwound itself.
void cleanup_all(void)
{
    const EngineServices &s = services;
    s.userdata_cleanup();
    s.sound_cleanup();
    s.resource_cleanup();
    s.input_cleanup();
    s.graphics_cleanup();
    s.sys_file_cleanup();
    s.thread_cleanup();
}

int quarn__main(int argc, const char **argv)
{
    if (!start_services()) {
        return 2;
    }
    const int result = quarn_main(argc, argv);
    cleanup_all();
    // 2 is kept for a failed start.
    return (result == 0 || result == 1) ? result : 1;
}
