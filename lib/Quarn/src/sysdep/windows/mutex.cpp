/*
 * Mutexes built on critical sections in memory from mem_alloc(). Locking takes one of three paths
 * by the sign of the timeout: wait without limit, try once, or try repeatedly until time runs out.
 * Null mutexes are tolerated by destroy, lock and unlock.
 */
#include "sysdep/sys-thread.h"

#include <quarn/memory.h>

#include "sysdep/misc/timeout.h"
#include "sysdep/windows/kernel.h"
// After windows.h, which it needs.
#include <mmsystem.h>

SysMutexID sys_mutex_create(int /*recursive*/, int initially_locked)
{
    SysMutex *mutex = static_cast<SysMutex *>(mem_alloc(sizeof(SysMutex), alignof(SysMutex), 0));
    if (!mutex) {
        return nullptr;
    }
    InitializeCriticalSection(&mutex->section);
    if (initially_locked) {
        EnterCriticalSection(&mutex->section);
    }
    return mutex;
}

void sys_mutex_destroy(SysMutexID mutex)
{
    if (mutex) {
        DeleteCriticalSection(&mutex->section);
        mem_free(mutex);
    }
}

int sys_mutex_lock(SysMutexID mutex, float timeout)
{
    if (!mutex) {
        return 0;
    }
    if (timeout < 0) {
        EnterCriticalSection(&mutex->section);
        return 1;
    }
    if (TryEnterCriticalSection(&mutex->section)) {
        return 1;
    }
    // Written as a negation so that a NaN timeout also ends here instead of polling.
    if (!(timeout > 0)) {
        return 0;
    }

    // Critical sections have no timed wait: poll once a millisecond, with
    // the timer at its finest resolution since start-up.
    const DWORD start = timeGetTime();
    const DWORD limit = timeout_to_ms(timeout);
    for (;;) {
        Sleep(1);
        // Unsigned arithmetic survives the timer's wrap to 0: with a limit of 5 and 2 ms gone, 3
        // remain.
        const int32_t remaining = static_cast<int32_t>(start + limit - timeGetTime());
        if (remaining < 1) {
            break;
        }
        if (TryEnterCriticalSection(&mutex->section)) {
            return 1;
        }
    }
    // One last try, as the owner may have let go during the final sleep.
    return TryEnterCriticalSection(&mutex->section) ? 1 : 0;
}

void sys_mutex_unlock(SysMutexID mutex)
{
    if (mutex) {
        LeaveCriticalSection(&mutex->section);
    }
}
