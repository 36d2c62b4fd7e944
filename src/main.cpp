// The game's entry point, called by the engine once its services run.
#include "CApp.h"
#include "Console.h"
#include "Debug/DebugHelper.h"
#include "SingleInstance.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/misc.h>
#include <quarn/userdata.h>

#include <memory>

#include "main.h"

int quarn_main(int argc, const char **argv)
{
    SingleInstance instance;
    const SingleInstance::Result locked = instance.Acquire();
    if (locked == SingleInstance::HELD_ELSEWHERE) {
        // No window exists yet: the title is the message's caption.
        graphics_set_window_title("Error launching Zravel");
        display_error("There is another Zarvel instance running!");
        return 1;
    }
    if (locked == SingleInstance::UNAVAILABLE) {
        // The game still starts, but the player must know that nothing keeps a
        // second copy from writing over this one's saves.
        zarvel_log("Starting without the one-copy lock %s: %s\n", SingleInstance::LockPath().c_str(),
                   instance.Failure().c_str());
        graphics_set_window_title("Zarvel");
        display_error("Zarvel could not create its lock file %s (%s). Run only one copy of the game at a time: "
                      "two copies would write over each other's saves.",
                      SingleInstance::LockPath().c_str(), instance.Failure().c_str());
    }

    // Large (it holds the title screen by value): kept off the stack.
    auto app = std::make_unique<CApp>();
    zarvel_log("Version: %d.%d.%d\n", 1, 6, 13);
    input_enable_coalescing(1);
    userdata_set_program_name("Velorith");
    userdata_set_program_title("Zarvel: Velorith");
    zarvel_log("Loading settings\n");
    Settings::LoadSettings();
    Globals::Library.SetLanguage(Settings::settings.language);
    if (!Settings::settings.logging) ReopenStandardStreamsOnConsole();
    app->ParseArgs(argc, argv);
    FileHelper::initFileHelper();
    DebugHelper::DebugInit();
    graphics_show_mouse_pointer(1);

    zarvel_log("Starting up\n");
    const int result = app->OnExecute();
    instance.Release();
    app.reset();
    return result != 0 ? 1 : 0;
}
