// The process entry, linked only into programs.

#include <quarn/memory.h>

#include "main.h"
#include "sysdep/misc/fpu.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/window-layer.h"
#include "utility/utf16.h"
// After windows.h, which they need.
#include <mmsystem.h>
#include <shellapi.h>

// The game's crash report, installed first of all.
void DebugHelper_DebugInit();

namespace {

// The filter installed before the engine's: the game's crash report.
LPTOP_LEVEL_EXCEPTION_FILTER original_exception_handler;

LONG WINAPI exception_handler(EXCEPTION_POINTERS *exception)
{
    // Back to the desktop's display mode before anything reports the crash.
    windows_reset_video_mode();
    if (original_exception_handler) {
        return original_exception_handler(exception);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void set_dpi_awareness(void)
{
    using GetAwareness = HRESULT(WINAPI *)(HANDLE, int *);
    using SetAwareness = HRESULT(WINAPI *)(int);
    constexpr int PER_MONITOR_AWARE = 2;

    if (HMODULE shcore = LoadLibraryU("shcore.dll")) {
        const auto get_awareness = reinterpret_cast<GetAwareness>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "GetProcessDpiAwareness")));
        const auto set_awareness = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        bool done = false;
        if (get_awareness && set_awareness) {
            int awareness = 0;
            get_awareness(nullptr, &awareness);
            done = awareness == PER_MONITOR_AWARE || set_awareness(PER_MONITOR_AWARE) == 0;
        }
        FreeLibrary(shcore);
        if (done) {
            return;
        }
    }

    using IsAware = BOOL(WINAPI *)(void);
    using SetAware = BOOL(WINAPI *)(void);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) {
        return;
    }
    const auto is_aware = reinterpret_cast<IsAware>(
        reinterpret_cast<void *>(GetProcAddress(user32, "IsProcessDPIAware")));
    const auto set_aware = reinterpret_cast<SetAware>(
        reinterpret_cast<void *>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (is_aware && set_aware && !is_aware()) {
        set_aware();
    }
}

void set_timer_resolution(void)
{
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof(caps)) == 0) {
        timeBeginPeriod(caps.wPeriodMin ? caps.wPeriodMin : 1);
    }
}

void find_executable_dir(void)
{
    char path[4096];
    const DWORD len = GetModuleFileNameU(nullptr, path, sizeof(path));
    windows_set_executable_dir(len >= 1 && len < sizeof(path) ? path : nullptr);
}

void free_arguments(char **argv, int argc)
{
    for (int i = 0; i < argc; i++) {
        mem_free(argv[i]);
    }
    mem_free(argv);
}

// The command line as UTF-8 strings in a vector of argc + 1 pointers, the
// last null; false when memory runs out.
bool build_arguments(int *argc_ret, char ***argv_ret)
{
    const wchar_t *command_line = GetCommandLineW();
    int count = 0;
    wchar_t **args16 = CommandLineToArgvW(command_line ? command_line : L"", &count);
    if (!args16 || count < 0) {
        count = 0;
    }
    char **argv = static_cast<char **>(
        mem_alloc(static_cast<int64_t>(count + 1) * static_cast<int64_t>(sizeof(char *)), 0, 0));
    bool ok = argv != nullptr;
    if (ok) {
        argv[count] = nullptr;
        for (int i = 0; i < count; i++) {
            argv[i] = strdup_16to8(reinterpret_cast<const uint16_t *>(args16[i]));
            if (!argv[i]) {
                free_arguments(argv, i);
                ok = false;
                break;
            }
        }
    }
    if (args16) {
        LocalFree(args16);
    }
    if (ok) {
        *argc_ret = count;
        *argv_ret = argv;
    }
    return ok;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    DebugHelper_DebugInit();
    // Consulted first, so the display mode is back before the game's report.
    original_exception_handler = SetUnhandledExceptionFilter(exception_handler);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    set_dpi_awareness();
    set_timer_resolution();
    windows_init_input_message_lock();
    find_executable_dir();
    fpu_configure();

    int argc;
    char **argv;
    int result;
    if (build_arguments(&argc, &argv)) {
        result = quarn__main(argc, const_cast<const char **>(argv));
        free_arguments(argv, argc);
    } else {
        const char *fallback[] = {"QUARN", nullptr};
        result = quarn__main(1, fallback);
    }

    if (result == 2) {
        // A failed start ends through the crash filters, the engine's first.
        RaiseException(0xC0000025, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    return result;
}
