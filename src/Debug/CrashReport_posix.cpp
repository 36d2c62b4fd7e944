// Runs inside a signal handler of a dying process, so it keeps to memory
// reserved beforehand and to calls that take no locks where it can.  dladdr
// and dl_iterate_phdr are not formally safe there; they are accepted, since
// nothing else names the frames and modules.

#include "Debug/CrashReport.h"
#include "Debug/CrashReport_text.h"

#include "Debug/DebugHelper.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kMaxWalkedFrames = 256;
constexpr size_t kAltStackSize = 256 * 1024;

void *frames[kMaxWalkedFrames];
char file_name[256];
char executable_path[4096];
long utc_offset = 0;

uintptr_t context_pc(const void *context)
{
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// The frame's symbol, or null when the loader knows none.
const char *symbol_of(uintptr_t pc, bool exact)
{
    // A return address may lie just past the calling function (after a call
    // that never returns), so the name is looked up one byte earlier.
    const uintptr_t lookup = exact ? pc : pc - 1;
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(lookup), &info) && info.dli_sname) return info.dli_sname;
    return nullptr;
}

void append_stack(const void *context, const void *caller)
{
    const int count = backtrace(frames, kMaxWalkedFrames);
    // The walk starts inside the report's own code (and, after a signal, in
    // the handlers); the report starts at the interrupted instruction or at
    // the caller's return address.
    const uintptr_t start = context ? context_pc(context) : reinterpret_cast<uintptr_t>(caller);
    int first = 0;
    int exact = -1;
    for (int i = 0; i < count; i++) {
        if (reinterpret_cast<uintptr_t>(frames[i]) == start) {
            first = i;
            if (context) exact = i;
            break;
        }
    }
    int number = 1;
    for (int i = first; i < count && number <= kCrashReportFrames; i++, number++) {
        const uintptr_t pc = reinterpret_cast<uintptr_t>(frames[i]);
        crash_report_frame(number, pc, symbol_of(pc, i == exact));
    }
}

int append_module(dl_phdr_info *info, size_t, void *data)
{
    int *index = static_cast<int *>(data);
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (start < low) low = start;
        if (start + segment.p_memsz > high) high = start + segment.p_memsz;
    }
    const char *path = nullptr;
    if (low < high) {
        // The program itself comes first, without a name of its own.
        path = info->dlpi_name;
        if ((!path || !path[0]) && *index == 0) {
            const ssize_t length = readlink("/proc/self/exe", executable_path, sizeof(executable_path) - 1);
            executable_path[length > 0 ? length : 0] = '\0';
            path = executable_path;
        }
    }
    crash_report_module(low < high, low, high, path);
    (*index)++;
    return 0;
}

void write_report()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    crash_report_file_name(file_name, sizeof(file_name), now.tv_sec, utc_offset);
    mkdir("crashlogs", 0777);
    const int fd = open(file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    int length = 0;
    const char *p = crash_report_text(&length);
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    close(fd);
}

void ensure_alternate_stack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAltStackSize) {
        return;
    }
    void *memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) munmap(memory, kAltStackSize);
}

void crash_signal_handler(int signal, siginfo_t *, void *context)
{
    DebugHelper::CrashCatcher(context);
    // The report is written; the process ends by the signal's own default
    // action, so whoever waits for it sees what ended it.  The signal is
    // blocked while the handler runs and arrives as it returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void crash_report_install()
{
    // The first backtrace loads the unwinder and the first dladdr prepares
    // the loader's tables; neither should happen inside the handler.
    backtrace(frames, kMaxWalkedFrames);
    Dl_info info;
    dladdr(reinterpret_cast<void *>(&crash_report_install), &info);

    // Working out the local time is not safe in a signal handler, so the
    // offset is taken now: a change of summer time since start-up shifts
    // the report's name by an hour.
    const time_t now = time(nullptr);
    tm local;
    if (localtime_r(&now, &local)) utc_offset = local.tm_gmtoff;

    ensure_alternate_stack();
    struct sigaction action = {};
    action.sa_sigaction = crash_signal_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A crash while reporting one ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
}

void crash_report_write(const void *context, const void *caller)
{
    crash_report_begin();
    append_stack(context, caller);
    crash_report_begin_modules();
    int index = 0;
    dl_iterate_phdr(append_module, &index);
    write_report();
}
