// The crash report on Windows: an unhandled-exception filter walks the
// faulting thread's stack with dbghelp, lists the modules and writes the
// file.  It runs in a dying process, so it keeps to memory reserved
// beforehand.

#include "Debug/CrashReport.h"
#include "Debug/CrashReport_text.h"

#include "Debug/DebugHelper.h"
#include "Utilities/Log.h"

#include <quarn/strformat.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <dbghelp.h>
#include <psapi.h>

namespace {

// A stack that loops on itself ends the walk here.
constexpr int kMaxWalkedFrames = 256;
constexpr int kMaxModules = 1024;
constexpr DWORD kMaxSymbolName = 254;

DWORD64 frames[kMaxWalkedFrames];
HMODULE modules[kMaxModules];
// SYMBOL_INFO with room for the name after it.
alignas(SYMBOL_INFO) char symbol_buffer[sizeof(SYMBOL_INFO) + kMaxSymbolName + 1];
wchar_t module_path_wide[MAX_PATH];
char module_path[999];
char file_name[256];

LONG WINAPI exception_filter(EXCEPTION_POINTERS *exception)
{
    return DebugHelper::CrashCatcher(exception);
}

int walk_stack(HANDLE process, const CONTEXT &start)
{
    CONTEXT context = start;
    STACKFRAME64 frame = {};
    frame.AddrPC.Offset = context.Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    int count = 0;
    while (count < kMaxWalkedFrames &&
           StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, GetCurrentThread(), &frame, &context, nullptr,
                       SymFunctionTableAccess64, SymGetModuleBase64, nullptr)) {
        if (frame.AddrPC.Offset == 0) break;
        frames[count++] = frame.AddrPC.Offset;
    }
    return count;
}

const char *symbol_of(HANDLE process, DWORD64 pc)
{
    SYMBOL_INFO *symbol = reinterpret_cast<SYMBOL_INFO *>(symbol_buffer);
    ZeroMemory(symbol_buffer, sizeof(symbol_buffer));
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = kMaxSymbolName;
    DWORD64 displacement = 0;
    if (!SymFromAddr(process, pc, &displacement, symbol)) return nullptr;
    return symbol->Name;
}

void append_modules(HANDLE process)
{
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules, sizeof(modules), &needed)) return;
    const DWORD count = needed / sizeof(HMODULE) < DWORD(kMaxModules) ? needed / sizeof(HMODULE) : kMaxModules;
    crash_report_begin_modules();
    for (DWORD i = 0; i < count; i++) {
        MODULEINFO info;
        if (!GetModuleInformation(process, modules[i], &info, sizeof(info))) {
            crash_report_module(false, 0, 0, nullptr);
            continue;
        }
        const uintptr_t base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
        const DWORD length = GetModuleFileNameW(modules[i], module_path_wide, MAX_PATH);
        module_path[0] = '\0';
        if (length > 0) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, module_path_wide, int(length), module_path,
                                                  int(sizeof(module_path)) - 1, nullptr, nullptr);
            module_path[bytes > 0 ? bytes : 0] = '\0';
        }
        crash_report_module(true, base, base + info.SizeOfImage, module_path);
    }
}

void write_report()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    strformat(file_name, sizeof(file_name), "crashlogs/crash.%02d.%02d.%02d.%02d.txt", now.wMonth, now.wDay,
              now.wHour, now.wMinute);
    CreateDirectoryA("crashlogs", nullptr);
    const HANDLE file =
        CreateFileA(file_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int length = 0;
    const char *text = crash_report_text(&length);
    DWORD written = 0;
    WriteFile(file, text, DWORD(length), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

void crash_report_install()
{
    SetUnhandledExceptionFilter(exception_filter);
}

void crash_report_write(const void *context, const void *)
{
    const HANDLE process = GetCurrentProcess();
    crash_report_begin();
    if (!SymInitialize(process, nullptr, TRUE)) zarvel_log("Couldn't initialize symbols\n");

    CONTEXT start;
    if (context) {
        start = *static_cast<const EXCEPTION_POINTERS *>(context)->ContextRecord;
    } else {
        RtlCaptureContext(&start);
    }
    const int count = walk_stack(process, start);
    for (int i = 0; i < count && i < kCrashReportFrames; i++) {
        crash_report_frame(i + 1, uintptr_t(frames[i]), symbol_of(process, frames[i]));
    }
    SymCleanup(process);

    append_modules(process);
    write_report();
}
