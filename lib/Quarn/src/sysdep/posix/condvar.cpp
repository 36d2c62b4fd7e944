/*
 * Gives the engine condition variables on top of pthreads, with timed waits measured on the
 * monotonic clock. Creation builds the object in one allocated block and destruction frees that
 * block, so no thread may still be waiting on it then. A waiter must hold the mutex, which is
 * released while it sleeps and held again on return. Wakes can be spurious, so the caller has to
 * recheck its condition after each one.
 */
#include "sysdep/sys-thread.h"

#include <cerrno>
#include <new>
#include <pthread.h>

#include <quarn/memory.h>

#include "sysdep/posix/mutex-internal.h"
#include "sysdep/posix/timeout.h"

struct SysCondVar {
    pthread_cond_t cond;  // on CLOCK_MONOTONIC, so clock changes never shorten a wait
};

SysCondVarID sys_condvar_create(void)
{
    void *block = mem_alloc(sizeof(SysCondVar), alignof(SysCondVar), 0);
    if (!block) {
        return nullptr;
    }
    SysCondVar *condvar = new (block) SysCondVar;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const int error = pthread_cond_init(&condvar->cond, &attr);
    pthread_condattr_destroy(&attr);
    if (error) {
        mem_free(block);
        return nullptr;
    }
    return condvar;
}

void sys_condvar_destroy(SysCondVarID condvar)
{
    if (condvar) {
        pthread_cond_destroy(&condvar->cond);
        mem_free(condvar);
    }
}

int sys_condvar_wait(SysCondVarID condvar, SysMutexID mutex, float timeout)
{
    if (!condvar || !mutex) {
        return 0;
    }
    const uint32_t ms = timeout_to_ms(timeout);
    if (ms == TIMEOUT_INFINITE) {
        return pthread_cond_wait(&condvar->cond, &mutex->mutex) == 0;
    }
    const struct timespec deadline = timeout_deadline(ms);
    // A timeout makes pthreads answer ETIMEDOUT, so it comes back as 0, the same as an error.
    return pthread_cond_timedwait(&condvar->cond, &mutex->mutex, &deadline) == 0;
}

void sys_condvar_signal(SysCondVarID condvar, int broadcast)
{
    if (!condvar) {
        return;
    }
    if (broadcast) {
        pthread_cond_broadcast(&condvar->cond);
    } else {
        pthread_cond_signal(&condvar->cond);
    }
}
