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
    if (instance.Acquire() == SingleInstance::HELD_ELSEWHERE) {
        // No window exists yet: the title is the message's caption.
        graphics_set_window_title("Error launching Zravel");
        display_error("There is another Zarvel instance running!");
        return 1;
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
