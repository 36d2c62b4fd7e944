/*
 * Counts units under a mutex, with a condition variable for threads that find none left. A wait
 * converts its timeout to milliseconds, sleeps while the count is zero and takes one unit if it
 * can; a signal adds a unit and wakes one sleeper. After creation the count is touched only under
 * the lock, and it stays between 0 and SEMAPHORE_MAX.
 */
#include "sysdep/sys-thread.h"

#include <cerrno>
#include <new>
#include <pthread.h>

#include <quarn/memory.h>

#include "sysdep/posix/timeout.h"

// A counting semaphore of our own: sem_t's maximum is below the engine's.
struct SysSemaphore {
    pthread_mutex_t lock;
    pthread_cond_t available;
    int count;
};

namespace {
constexpr int SEMAPHORE_MAX = 0x7FFFFFFF;
}

SysSemaphoreID sys_semaphore_create(int initial_value, int required_max)
{
    if (initial_value < 0) {
        return nullptr;
    }
    void *block = mem_alloc(sizeof(SysSemaphore), alignof(SysSemaphore), 0);
    if (!block) {
        return nullptr;
    }
    SysSemaphore *semaphore = new (block) SysSemaphore;
    if (pthread_mutex_init(&semaphore->lock, nullptr) != 0) {
        mem_free(block);
        return nullptr;
    }
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must be the clock that timeout_deadline() reads, or timed waits would end at the wrong
    // moment.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const int error = pthread_cond_init(&semaphore->available, &attr);
    pthread_condattr_destroy(&attr);
    if (error) {
        pthread_mutex_destroy(&semaphore->lock);
        mem_free(block);
        return nullptr;
    }
    semaphore->count = initial_value;
    return semaphore;
}

void sys_semaphore_destroy(SysSemaphoreID semaphore)
{
    if (semaphore) {
        // No thread may still be waiting here: POSIX leaves destroying a condition variable with
        // waiters undefined.
        pthread_cond_destroy(&semaphore->available);
        pthread_mutex_destroy(&semaphore->lock);
        mem_free(semaphore);
    }
}

int sys_semaphore_wait(SysSemaphoreID semaphore, float timeout)
{
    if (!semaphore) {
        return 0;
    }
    const uint32_t ms = timeout_to_ms(timeout);
    pthread_mutex_lock(&semaphore->lock);
    if (ms == TIMEOUT_INFINITE) {
        // Loops because a wakeup may be spurious, or another thread may take the unit first.
        while (semaphore->count == 0) {
            pthread_cond_wait(&semaphore->available, &semaphore->lock);
        }
    } else if (ms > 0) {
        // The deadline is absolute and computed once, so repeated wakeups do not lengthen the
        // wait.
        const struct timespec deadline = timeout_deadline(ms);
        while (semaphore->count == 0) {
            if (pthread_cond_timedwait(&semaphore->available, &semaphore->lock, &deadline)
                == ETIMEDOUT) {
                break;
            }
        }
    }
    // Tested even after a timeout, since a signal may come in before the lock is regained. A zero
    // timeout arrives here without sleeping.
    const int acquired = semaphore->count > 0;
    if (acquired) {
        semaphore->count--;
    }
    pthread_mutex_unlock(&semaphore->lock);
    return acquired;
}

void sys_semaphore_signal(SysSemaphoreID semaphore)
{
    if (!semaphore) {
        return;
    }
    pthread_mutex_lock(&semaphore->lock);
    // Like a system semaphore, a release beyond the maximum changes nothing.
    if (semaphore->count < SEMAPHORE_MAX) {
        semaphore->count++;
        pthread_cond_signal(&semaphore->available);
    }
    pthread_mutex_unlock(&semaphore->lock);
}

int sys_semaphore_max_value(void)
{
    return SEMAPHORE_MAX;
}
