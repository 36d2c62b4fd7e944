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
// The names of the reported frames, empty when unknown.
char frame_names[kCrashReportFrames][kMaxSymbolName + 1];
HMODULE modules[kMaxModules];
// SYMBOL_INFO with room for the name after it.
alignas(SYMBOL_INFO) char symbol_buffer[sizeof(SYMBOL_INFO) + kMaxSymbolName + 1];
wchar_t module_path_wide[MAX_PATH];
char module_path[999];
char file_name[256];

// The walk runs on a thread of its own: dbghelp reads every module's debug
// information, and a reader that crashes on it must not take the report
// down.  A crash on that thread ends the thread alone.
CONTEXT walk_start;
int walked_frames;
DWORD symbol_thread_id;

LONG WINAPI exception_filter(EXCEPTION_POINTERS *exception)
{
    if (symbol_thread_id && GetCurrentThreadId() == symbol_thread_id) ExitThread(1);
    return DebugHelper::CrashCatcher(exception);
}

DWORD WINAPI symbol_thread(void *)
{
    const HANDLE process = GetCurrentProcess();
    // A module's debug information is read when a frame lies in it, not for
    // every module loaded.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
    if (!SymInitialize(process, nullptr, TRUE)) zarvel_log("Couldn't initialize symbols\n");

    CONTEXT context = walk_start;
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

    SYMBOL_INFO *symbol = reinterpret_cast<SYMBOL_INFO *>(symbol_buffer);
    for (int i = 0; i < count && i < kCrashReportFrames; i++) {
        ZeroMemory(symbol_buffer, sizeof(symbol_buffer));
        symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
        symbol->MaxNameLen = kMaxSymbolName;
        DWORD64 displacement = 0;
        if (SymFromAddr(process, frames[i], &displacement, symbol)) {
            strformat(frame_names[i], sizeof(frame_names[i]), "%s", symbol->Name);
        }
    }
    SymCleanup(process);
    walked_frames = count;
    return 0;
}

/*------------- Without dbghelp: the system's unwinder, COFF names -------------*/

// The walk by the unwind tables every 64-bit image carries.
int walk_by_unwind_tables(const CONTEXT &start)
{
    CONTEXT context = start;
    int count = 0;
    while (count < kMaxWalkedFrames && context.Rip) {
        frames[count++] = context.Rip;
        DWORD64 image_base = 0;
        RUNTIME_FUNCTION *function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
        if (function) {
            void *handler_data = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data,
                             &establisher, nullptr);
        } else {
            // A leaf function: the return address is on top of the stack.
            context.Rip = *reinterpret_cast<DWORD64 *>(context.Rsp);
            context.Rsp += 8;
        }
    }
    return count;
}

// The name of the function around pc from its module's COFF symbol table
// (kept in programs that are not stripped), into name; false when none.
bool coff_name(DWORD64 pc, char *name, int size)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(pc), &module)) {
        return false;
    }
    const char *image = reinterpret_cast<const char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(image);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(image + dos->e_lfanew);
    const IMAGE_SECTION_HEADER *sections = IMAGE_FIRST_SECTION(nt);
    const DWORD section_count = nt->FileHeader.NumberOfSections;
    const DWORD symbol_offset = nt->FileHeader.PointerToSymbolTable;
    const DWORD symbol_count = nt->FileHeader.NumberOfSymbols;
    if (!symbol_offset || !symbol_count) return false;

    if (!GetModuleFileNameW(module, module_path_wide, MAX_PATH)) return false;
    const HANDLE file = CreateFileW(module_path_wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const char *view = mapping ? static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    LARGE_INTEGER file_size = {};
    GetFileSizeEx(file, &file_size);
    bool found = false;
    constexpr DWORD kSymbolSize = 18;
    const uint64_t strings_offset = uint64_t(symbol_offset) + uint64_t(symbol_count) * kSymbolSize;
    if (view && strings_offset + 4 <= uint64_t(file_size.QuadPart)) {
        const char *strings = view + strings_offset;
        DWORD strings_size;
        CopyMemory(&strings_size, strings, 4);
        if (strings_offset + strings_size > uint64_t(file_size.QuadPart)) strings_size = 4;
        DWORD64 best = 0;
        for (DWORD i = 0; i < symbol_count; i++) {
            const char *entry = view + symbol_offset + uint64_t(i) * kSymbolSize;
            DWORD value;
            SHORT section;
            WORD type;
            CopyMemory(&value, entry + 8, 4);
            CopyMemory(&section, entry + 12, 2);
            CopyMemory(&type, entry + 14, 2);
            const BYTE storage = BYTE(entry[16]);
            const BYTE aux = BYTE(entry[17]);
            if (type == 0x20 && section > 0 && DWORD(section) <= section_count &&
                (storage == IMAGE_SYM_CLASS_EXTERNAL || storage == IMAGE_SYM_CLASS_STATIC)) {
                const DWORD64 address =
                    reinterpret_cast<DWORD64>(image) + sections[section - 1].VirtualAddress + value;
                if (address <= pc && address > best) {
                    DWORD zeros, offset;
                    CopyMemory(&zeros, entry, 4);
                    CopyMemory(&offset, entry + 4, 4);
                    if (zeros) {
                        strformat(name, size, "%.8s", entry);
                    } else if (offset < strings_size) {
                        strformat(name, size, "%.*s", int(strings_size - offset), strings + offset);
                    } else {
                        continue;
                    }
                    best = address;
                    found = true;
                }
            }
            i += aux;
        }
    }
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    return found;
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
    crash_report_begin();
    if (context) {
        walk_start = *static_cast<const EXCEPTION_POINTERS *>(context)->ContextRecord;
    } else {
        RtlCaptureContext(&walk_start);
    }
    ZeroMemory(frame_names, sizeof(frame_names));
    walked_frames = -1;
    DWORD thread_id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, symbol_thread, nullptr, CREATE_SUSPENDED, &thread_id);
    if (thread) {
        symbol_thread_id = thread_id;
        ResumeThread(thread);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        symbol_thread_id = 0;
    }
    int count = walked_frames;
    if (count <= 0) {
        // dbghelp failed: the frames by the system's unwinder, named from
        // the program's own symbol table.
        ZeroMemory(frame_names, sizeof(frame_names));
        count = walk_by_unwind_tables(walk_start);
    }
    // A program built without debug information leaves dbghelp without names:
    // its own symbol table still names its functions.
    for (int i = 0; i < count && i < kCrashReportFrames; i++) {
        if (!frame_names[i][0]) coff_name(frames[i], frame_names[i], sizeof(frame_names[i]));
        crash_report_frame(i + 1, uintptr_t(frames[i]), frame_names[i][0] ? frame_names[i] : nullptr);
    }

    append_modules(GetCurrentProcess());
    write_report();
}
