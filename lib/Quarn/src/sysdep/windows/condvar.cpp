// Condition variables: the system's own where it has them, else a
// semaphore and an event (the systems before Vista lack native ones).
// The fallback's broadcast counts on no new waiter arriving while it runs,
// which holds when it is sent under the waiters' mutex: a newcomer could
// take a permit meant for a released waiter and keep the broadcast waiting.

#include "sysdep/sys-thread.h"

#include <atomic>

#include <quarn/memory.h>

#include "sysdep/misc/timeout.h"
#include "sysdep/windows/kernel.h"

// Puts threads to sleep until they are signalled, with one of two mechanisms behind the same
// handle. Creation picks the native condition variable or the fallback, and the other calls branch
// on that stored choice. In the fallback a waiter counts itself in, drops the mutex and sleeps on
// the semaphore, while a signal reads the count and releases permits. A broadcast then blocks
// until the last counted waiter has left and set the event.
struct SysCondVar {
    uint8_t is_native;
    union {
        CONDITION_VARIABLE cv;
        struct {
            int num_waiters;
            CRITICAL_SECTION num_waiters_lock;
            HANDLE wait_sem;      // one permit per waiter to wake
            HANDLE waiters_done;  // auto-reset: the last waiter of a broadcast has left
            uint8_t was_broadcast;
        } s;
    };
};

namespace {

using InitializeFunction = VOID(WINAPI *)(PCONDITION_VARIABLE);
using SleepFunction = BOOL(WINAPI *)(PCONDITION_VARIABLE, PCRITICAL_SECTION, DWORD);
using WakeFunction = VOID(WINAPI *)(PCONDITION_VARIABLE);

struct NativeFunctions {
    InitializeFunction initialize;
    SleepFunction sleep;
    WakeFunction wake_all;
    WakeFunction wake;
};

// Looked up once, whatever the outcome.
const NativeFunctions &native_functions(void)
{
    static const NativeFunctions functions = [] {
        NativeFunctions f = {};
        HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
        if (kernel32) {
            auto lookup = [kernel32](const char *name) {
                return reinterpret_cast<void *>(GetProcAddress(kernel32, name));
            };
            f.initialize = reinterpret_cast<InitializeFunction>(lookup("InitializeConditionVariable"));
            f.sleep = reinterpret_cast<SleepFunction>(lookup("SleepConditionVariableCS"));
            f.wake_all = reinterpret_cast<WakeFunction>(lookup("WakeAllConditionVariable"));
            f.wake = reinterpret_cast<WakeFunction>(lookup("WakeConditionVariable"));
        }
        return f;
    }();
    return functions;
}

// Read only when a condition variable is created, so a change leaves existing ones in the form
// they have.
std::atomic<bool> force_fallback{false};

}  // namespace

void windows_condvar_force_fallback(int force)
{
    force_fallback.store(force != 0);
}

SysCondVarID sys_condvar_create(void)
{
    const NativeFunctions &native = native_functions();
    SysCondVar *condvar =
        static_cast<SysCondVar *>(mem_alloc(sizeof(SysCondVar), alignof(SysCondVar), MEM_ALLOC_CLEAR));
    if (!condvar) {
        return nullptr;
    }
    // One pointer stands for all four functions, as Windows gained them together in Vista.
    if (native.initialize && !force_fallback.load()) {
        condvar->is_native = 1;
        native.initialize(&condvar->cv);
        return condvar;
    }

    condvar->is_native = 0;
    condvar->s.wait_sem = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    if (!condvar->s.wait_sem) {
        mem_free(condvar);
        return nullptr;
    }
    condvar->s.waiters_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!condvar->s.waiters_done) {
        CloseHandle(condvar->s.wait_sem);
        mem_free(condvar);
        return nullptr;
    }
    condvar->s.num_waiters = 0;
    InitializeCriticalSection(&condvar->s.num_waiters_lock);
    condvar->s.was_broadcast = 0;
    return condvar;
}

void sys_condvar_destroy(SysCondVarID condvar)
{
    if (!condvar) {
        return;
    }
    if (!condvar->is_native) {
        CloseHandle(condvar->s.waiters_done);
        CloseHandle(condvar->s.wait_sem);
        DeleteCriticalSection(&condvar->s.num_waiters_lock);
    }
    mem_free(condvar);
}

int sys_condvar_wait(SysCondVarID condvar, SysMutexID mutex, float timeout)
{
    if (!condvar || !mutex) {
        return 0;
    }
    if (condvar->is_native) {
        // The native sleep gives up the critical section and starts waiting in one step, and holds
        // the section again on return, even after a time-out.
        return native_functions().sleep(&condvar->cv, &mutex->section, timeout_to_ms(timeout)) ? 1
                                                                                               : 0;
    }

    // Counted in while the mutex is still held, so that a signaller taking the mutex next finds
    // this waiter. Counting later would let a signal see 0 waiters and be lost.
    EnterCriticalSection(&condvar->s.num_waiters_lock);
    condvar->s.num_waiters++;
    LeaveCriticalSection(&condvar->s.num_waiters_lock);

    LeaveCriticalSection(&mutex->section);
    const int result =
        WaitForSingleObject(condvar->s.wait_sem, timeout_to_ms(timeout)) == WAIT_OBJECT_0 ? 1 : 0;

    // A waiter that timed out counts itself out as well, since a broadcast under way is waiting
    // for the count to reach 0.
    EnterCriticalSection(&condvar->s.num_waiters_lock);
    condvar->s.num_waiters--;
    const bool last_of_broadcast = condvar->s.was_broadcast && condvar->s.num_waiters == 0;
    LeaveCriticalSection(&condvar->s.num_waiters_lock);
    if (last_of_broadcast) {
        SetEvent(condvar->s.waiters_done);
    }

    // Taken only after the event is set: a broadcaster holding this mutex is waiting for that
    // event, and locking first would leave both threads stuck.
    EnterCriticalSection(&mutex->section);
    return result;
}

void sys_condvar_signal(SysCondVarID condvar, int broadcast)
{
    if (!condvar) {
        return;
    }
    if (condvar->is_native) {
        if (broadcast) {
            native_functions().wake_all(&condvar->cv);
        } else {
            native_functions().wake(&condvar->cv);
        }
        return;
    }

    EnterCriticalSection(&condvar->s.num_waiters_lock);
    const int waiters = condvar->s.num_waiters;
    // A permit released now would wake some later waiter for a signal sent before it came.
    if (waiters == 0) {
        LeaveCriticalSection(&condvar->s.num_waiters_lock);
        return;
    }
    if (!broadcast) {
        LeaveCriticalSection(&condvar->s.num_waiters_lock);
        ReleaseSemaphore(condvar->s.wait_sem, 1, nullptr);
        return;
    }
    // The flag goes up under the lock and before the permits, so that no counted waiter leaves
    // without seeing it. With three waiters the count runs 2, 1, 0, and the one that reaches 0
    // sets the event.
    condvar->s.was_broadcast = 1;
    ReleaseSemaphore(condvar->s.wait_sem, waiters, nullptr);
    LeaveCriticalSection(&condvar->s.num_waiters_lock);
    WaitForSingleObject(condvar->s.waiters_done, INFINITE);
    // Waiters that timed out before taking their permit left it behind.
    for (int i = 0; i < waiters; i++) {
        // The zero time-out only tests for a permit. If one waiter of three timed out, the first
        // pass takes its permit and the second ends the loop.
        if (WaitForSingleObject(condvar->s.wait_sem, 0) != WAIT_OBJECT_0) {
            break;
        }
    }
    condvar->s.was_broadcast = 0;
}
