#include "sysdep/sys-thread.h"

#include <new>
#include <time.h>

#include <quarn/memory.h>

#include "sysdep/posix/mutex-internal.h"
#include "sysdep/posix/timeout.h"

namespace {

// Attempts at a held lock before the caller sleeps on it.  Our locks guard a
// few dozen instructions, so the holder is usually about to let go, and
// being woken costs far more than the short wait.
constexpr int LOCK_SPINS = 100;

}  // namespace

SysMutexID sys_mutex_create(int recursive, int initially_locked)
{
    void *block = mem_alloc(sizeof(SysMutex), alignof(SysMutex), 0);
    if (!block) {
        return nullptr;
    }
    SysMutex *mutex = new (block) SysMutex;

    // Always recursive, whatever the caller asks, so that every platform
    // behaves alike when a thread locks twice.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    const int error = pthread_mutex_init(&mutex->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (error) {
        mem_free(block);
        return nullptr;
    }
    if (initially_locked) {
        pthread_mutex_lock(&mutex->mutex);
    }
    return mutex;
}

void sys_mutex_destroy(SysMutexID mutex)
{
    if (mutex) {
        pthread_mutex_destroy(&mutex->mutex);
        mem_free(mutex);
    }
}

int sys_mutex_lock(SysMutexID mutex, float timeout)
{
    if (!mutex) {
        return 0;
    }
    if (timeout < 0) {
        // On one processor the holder cannot let go while we try.
        static const int spins = sys_thread_get_num_cores() > 1 ? LOCK_SPINS : 0;
        for (int i = 0; i < spins; i++) {
            if (pthread_mutex_trylock(&mutex->mutex) == 0) {
                return 1;
            }
            sys_cpu_relax();
        }
        return pthread_mutex_lock(&mutex->mutex) == 0;
    }
    if (pthread_mutex_trylock(&mutex->mutex) == 0) {
        return 1;
    }
    if (!(timeout > 0)) {
        return 0;
    }

    // Poll once a millisecond, as the timed lock of the other platforms does.
    const uint64_t start = timeout_now_ms();
    const uint32_t limit = timeout_to_ms(timeout);
    for (;;) {
        const struct timespec one_ms = {0, 1000000};
        nanosleep(&one_ms, nullptr);
        const int64_t remaining = int64_t(start + limit) - int64_t(timeout_now_ms());
        if (remaining < 1) {
            break;
        }
        if (pthread_mutex_trylock(&mutex->mutex) == 0) {
            return 1;
        }
    }
    return pthread_mutex_trylock(&mutex->mutex) == 0;
}

void sys_mutex_unlock(SysMutexID mutex)
{
    if (mutex) {
        pthread_mutex_unlock(&mutex->mutex);
    }
}
