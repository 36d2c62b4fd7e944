#pragma once

// The process entry's POSIX layer: the engine's crash-signal handlers, which
// sit in front of the game's crash report, the floating-point set-up, and
// the steps of the entry between installing the crash report and running
// the engine.

#include <csignal>

#include "sysdep/misc/fpu.h"

// The game's crash report, installed first of all by the entry.
void DebugHelper_DebugInit();

// The signals treated as a crash: SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT.
inline constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// An alternate signal stack for the calling thread, so that a crash on an
// exhausted stack can still be reported.  begin keeps a large enough stack
// the thread already has; end puts back what was there before and frees
// the one begin made.  Every engine thread runs between the two.
struct PosixAltStack {
    void *memory;  // the stack begin made, null when none
    stack_t previous;
};
void posix_alt_stack_begin(PosixAltStack *state);
void posix_alt_stack_end(PosixAltStack *state);

// Installs the engine's handler for every crash signal, on an alternate
// signal stack, in front of whatever was installed before: the handler
// passes the signal on to the previous action, and where that was the
// default or to ignore the signal, the default action ends the process.
// Installs only once per process.
void posix_crash_install_handlers(void);

// Ends the process after a failed start: raises SIGABRT, which passes the
// engine's handler and the game's crash report, and is then fatal.  Returns
// only if SIGABRT is blocked or ignored.
void posix_crash_failed_start(void);


// Everything the entry does after installing the game's crash report:
// engine handlers, the executable's folder, the floating-point unit, then
// quarn__main.  A failed start takes the crash path above.  Answers the
// process's exit status.
int posix_entry(int argc, const char **argv);
