#include "sysdep/posix/crash.h"

#include <csignal>
#include <cstddef>

#include <sys/mman.h>

namespace {

constexpr size_t kAltStackSize = 256 * 1024;

bool installed = false;
// Per signal, the action installed before the engine's.
struct sigaction original_exception_handler[NSIG];

// A crash on an exhausted stack can only be handled on a stack of its own.
// The main thread's stays for the life of the process.
void ensure_alternate_stack()
{
    PosixAltStack kept;
    posix_alt_stack_begin(&kept);
}

// The display mode is not reset here: neither SDL nor X may be called from
// a signal handler, so a display switched to another mode stays so after a
// crash.
void exception_handler(int signal, siginfo_t *info, void *context)
{
    const struct sigaction &previous = original_exception_handler[signal];
    // Both handler forms share one field, so the default and ignore markers
    // are recognised whatever the flags say.
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        if (previous.sa_flags & SA_SIGINFO) {
            previous.sa_sigaction(signal, info, context);
        } else {
            previous.sa_handler(signal);
        }
        return;
    }
    // Nobody else takes the signal: the system's default ends the process.
    // The signal is blocked while this handler runs, so the raised one
    // arrives as the handler returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void posix_alt_stack_begin(PosixAltStack *state)
{
    state->memory = nullptr;
    // One already set up for this thread (the game's crash report sets one
    // on the main thread) is kept when it is large enough.
    if (sigaltstack(nullptr, &state->previous) != 0) {
        state->previous = {};
        state->previous.ss_flags = SS_DISABLE;
    } else if (!(state->previous.ss_flags & SS_DISABLE)
               && state->previous.ss_size >= kAltStackSize) {
        return;
    }
    void *memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    state->memory = memory;
}

void posix_alt_stack_end(PosixAltStack *state)
{
    if (!state->memory) {
        return;
    }
    // The previous stack comes back before ours goes, because a runtime
    // that set the previous one frees whatever is current when the thread
    // ends.
    if (state->previous.ss_flags & SS_DISABLE) {
        stack_t none = {};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
    } else {
        sigaltstack(&state->previous, nullptr);
    }
    munmap(state->memory, kAltStackSize);
    state->memory = nullptr;
}

void posix_crash_install_handlers(void)
{
    if (installed) {
        return;
    }
    installed = true;
    ensure_alternate_stack();

    struct sigaction action = {};
    action.sa_sigaction = exception_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second crash inside a handler is fatal at once instead of nesting.
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : kCrashSignals) {
        sigaction(signal, &action, &original_exception_handler[signal]);
    }
}

void posix_crash_failed_start(void)
{
    raise(SIGABRT);
}
