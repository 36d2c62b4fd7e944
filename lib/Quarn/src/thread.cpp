/*
 * Maps integer identifiers onto the system layer's threads, mutexes, semaphores and condition
 * variables, with 0 standing for failure or no object. Creating calls register the system object's
 * pointer in an array; later calls look it up and pass it on, and do nothing or answer 0 when
 * there is none. Threads differ: threads_mutex guards their array, and an identifier is registered
 * before its thread starts. thread_init() has to run before the other calls, while the process has
 * one thread, and thread_cleanup() after the last of them.
 */
#include <quarn/thread.h>

#include "sysdep/sys-thread.h"
#include "utility/id-array.h"

namespace {

IDArray threads = ID_ARRAY_INITIALIZER(10, 0);  // guarded by threads_mutex
IDArray mutexes = ID_ARRAY_INITIALIZER(100, 1);
IDArray semaphores = ID_ARRAY_INITIALIZER(100, 1);
IDArray condvars = ID_ARRAY_INITIALIZER(100, 1);

SysMutexID threads_mutex;

// Registering and releasing a placeholder makes a thread-safe array's mutex
// and first block while only one thread exists.
void prime(IDArray *array)
{
    // The array's own address serves as the placeholder because it is non-null and needs no
    // allocation.
    id_array_release(array, id_array_register(array, array));
}

SysMutexID lookup_mutex(int mutex)
{
    return static_cast<SysMutexID>(id_array_get(&mutexes, mutex));
}

SysSemaphoreID lookup_semaphore(int semaphore)
{
    return static_cast<SysSemaphoreID>(id_array_get(&semaphores, semaphore));
}

SysCondVarID lookup_condvar(int condvar)
{
    return static_cast<SysCondVarID>(id_array_get(&condvars, condvar));
}

// The record of a thread identifier; the caller holds threads_mutex.
SysThreadID lookup_thread(int thread)
{
    void *object = id_array_get(&threads, thread);
    // The array's own address marks a thread still being created.
    return object == &threads ? nullptr : static_cast<SysThreadID>(object);
}

}  // namespace

int thread_init(void)
{
    threads_mutex = sys_mutex_create(0, 0);
    if (!threads_mutex) {
        return 0;
    }
    // The threads array is left out because threads_mutex, made above, guards it instead.
    prime(&condvars);
    prime(&mutexes);
    prime(&semaphores);
    return 1;
}

void thread_cleanup(void)
{
    // Nothing is locked during the teardown, so no other thread may still be using these calls.
    sys_mutex_destroy(threads_mutex);
    threads_mutex = nullptr;
    id_array_clean(&condvars);
    id_array_clean(&mutexes);
    id_array_clean(&semaphores);
}

int thread_get_num_cores(void)
{
    return sys_thread_get_num_cores();
}

int thread_create(ThreadFunction *function, void *param)
{
    return thread_create_with_priority(sys_thread_get_priority(), function, param);
}

int thread_create_with_priority(int priority, ThreadFunction *function, void *param)
{
    const ThreadAttributes attr = {priority, 0, 0, nullptr};
    return thread_create_with_attr(&attr, function, param);
}

int thread_create_with_attr(const ThreadAttributes *attr, ThreadFunction *function,
                            void *param)
{
    // A stack size of 0 is accepted and passed on; only a negative one is refused.
    if (!attr || !function || attr->stack_size < 0) {
        return 0;
    }
    if (!sys_mutex_lock(threads_mutex, -1)) {
        return 0;
    }
    // The identifier exists before the thread starts, so that the new thread
    // finds itself with thread_get_id (which waits for threads_mutex).
    const int id = id_array_register(&threads, &threads);
    if (id) {
        SysThreadID thread = sys_thread_create(attr, function, param);
        if (thread) {
            // Replaces the placeholder while the lock is still held, so a new thread already
            // blocked in thread_get_id() finds its own record once it gets the lock.
            id_array_set(&threads, id, thread);
        } else {
            // Hands the unused identifier back, so that a failed start leaves no entry behind.
            id_array_release(&threads, id);
        }
        sys_mutex_unlock(threads_mutex);
        return thread ? id : 0;
    }
    sys_mutex_unlock(threads_mutex);
    return 0;
}

void thread_exit(int exit_code)
{
    sys_thread_exit(exit_code);
}

int thread_get_id(void)
{
    SysThreadID self = sys_thread_get_id();
    if (!self || !sys_mutex_lock(threads_mutex, -1)) {
        return 0;
    }
    const int id = id_array_find(&threads, self);
    sys_mutex_unlock(threads_mutex);
    return id;
}

int thread_get_priority(void)
{
    return sys_thread_get_priority();
}

int thread_set_affinity(uint64_t affinity)
{
    // Builds a mask with one bit for each core and drops the requested bits outside it. With 4
    // cores the mask is 15.
    const int cores = sys_thread_get_num_cores();
    uint64_t valid;
    // An unknown core count is treated as a single core.
    if (cores <= 0) {
        valid = 1;
    } else if (cores < 64) {
        // Shifting a 64-bit value by 64 is undefined, so 64 cores or more take the branch below.
        valid = (uint64_t(1) << cores) - 1;
    } else {
        valid = ~uint64_t(0);
    }
    affinity &= valid;
    // A request naming no existing core falls back to all of them: with 4 cores, 0x30 masks to 0
    // and becomes 15.
    if (!affinity) {
        affinity = valid;
    }
    return sys_thread_set_affinity(affinity);
}

uint64_t thread_get_affinity(void)
{
    return sys_thread_get_affinity();
}

int thread_is_running(int thread)
{
    if (!sys_mutex_lock(threads_mutex, -1)) {
        return 0;
    }
    SysThreadID record = lookup_thread(thread);
    // An identifier with no record answers 0, the same as a thread that has ended.
    const int running = record ? sys_thread_is_running(record) : 0;
    sys_mutex_unlock(threads_mutex);
    return running;
}

int thread_wait(int thread)
{
    int result = 0;
    // A failed wait and a thread whose result is 0 both answer 0 here; thread_wait2() tells them
    // apart.
    return thread_wait2(thread, &result) ? result : 0;
}

int thread_wait2(int thread, int *result_ret)
{
    if (!result_ret || !sys_mutex_lock(threads_mutex, -1)) {
        return 0;
    }
    SysThreadID record = lookup_thread(thread);
    sys_mutex_unlock(threads_mutex);
    if (!record) {
        return 0;
    }
    // Waited for outside the lock: the thread may still need threads_mutex.
    if (!sys_thread_wait(record, result_ret)) {
        // The identifier stays registered after a failed wait.
        return 0;
    }
    sys_mutex_lock(threads_mutex, -1);
    // Only a successful wait releases the identifier, so a created thread keeps its entry until
    // someone waits for it.
    id_array_release(&threads, thread);
    sys_mutex_unlock(threads_mutex);
    return 1;
}

void thread_yield(void)
{
    sys_thread_yield();
}

int mutex_create(MutexType type, MutexState initial_state)
{
    // Compared as plain integers, so that values outside the enumerations are caught as well.
    const int type_value = type;
    const int state_value = initial_state;
    if ((type_value != 0 && type_value != 1) || (state_value != 0 && state_value != 1)) {
        return 0;
    }
    SysMutexID mutex = sys_mutex_create(type_value, state_value);
    if (!mutex) {
        return 0;
    }
    const int id = id_array_register(&mutexes, mutex);
    if (!id) {
        // A mutex created locked is unlocked before it is destroyed; the caller gets no identifier
        // to do it with.
        if (state_value == MUTEX_LOCKED) {
            sys_mutex_unlock(mutex);
        }
        sys_mutex_destroy(mutex);
    }
    return id;
}

void mutex_destroy(int mutex)
{
    // No lock spans the lookup and the destruction, so the caller makes sure that nobody still
    // uses the mutex.
    if (SysMutexID object = lookup_mutex(mutex)) {
        sys_mutex_destroy(object);
        id_array_release(&mutexes, mutex);
    }
}

void mutex_lock(int mutex)
{
    if (SysMutexID object = lookup_mutex(mutex)) {
        sys_mutex_lock(object, -1);
    }
}

int mutex_lock_timeout(int mutex, float timeout)
{
    // Refused here because the system layer takes -1 as a wait without limit. A timeout of 0 is
    // passed on.
    if (timeout < 0) {
        return 0;
    }
    SysMutexID object = lookup_mutex(mutex);
    return object ? sys_mutex_lock(object, timeout) : 0;
}

void mutex_unlock(int mutex)
{
    if (SysMutexID object = lookup_mutex(mutex)) {
        sys_mutex_unlock(object);
    }
}

int semaphore_create(int initial_value, int required_max)
{
    // The start value must lie in 0..required_max and the maximum must be at least 1: 0 of 1
    // passes, 3 of 2 does not.
    if (initial_value < 0 || initial_value > required_max || required_max <= 0) {
        return 0;
    }
    SysSemaphoreID semaphore = sys_semaphore_create(initial_value, required_max);
    if (!semaphore) {
        return 0;
    }
    const int id = id_array_register(&semaphores, semaphore);
    if (!id) {
        sys_semaphore_destroy(semaphore);
    }
    return id;
}

void semaphore_destroy(int semaphore)
{
    if (SysSemaphoreID object = lookup_semaphore(semaphore)) {
        sys_semaphore_destroy(object);
        id_array_release(&semaphores, semaphore);
    }
}

void semaphore_wait(int semaphore)
{
    if (SysSemaphoreID object = lookup_semaphore(semaphore)) {
        sys_semaphore_wait(object, -1);
    }
}

int semaphore_wait_timeout(int semaphore, float timeout)
{
    if (timeout < 0) {
        return 0;
    }
    SysSemaphoreID object = lookup_semaphore(semaphore);
    return object ? sys_semaphore_wait(object, timeout) : 0;
}

void semaphore_signal(int semaphore)
{
    if (SysSemaphoreID object = lookup_semaphore(semaphore)) {
        sys_semaphore_signal(object);
    }
}

int semaphore_max_value(void)
{
    return sys_semaphore_max_value();
}

int condvar_create(void)
{
    SysCondVarID condvar = sys_condvar_create();
    if (!condvar) {
        return 0;
    }
    const int id = id_array_register(&condvars, condvar);
    if (!id) {
        // Without an identifier nobody could reach the object again, so it is destroyed at once.
        sys_condvar_destroy(condvar);
    }
    return id;
}

void condvar_destroy(int condvar)
{
    if (SysCondVarID object = lookup_condvar(condvar)) {
        sys_condvar_destroy(object);
        id_array_release(&condvars, condvar);
    }
}

void condvar_wait(int condvar, int mutex)
{
    SysCondVarID cv = lookup_condvar(condvar);
    SysMutexID m = lookup_mutex(mutex);
    // If either identifier is unknown the call returns without waiting, so callers must recheck
    // their condition after it.
    if (cv && m) {
        sys_condvar_wait(cv, m, -1);
    }
}

int condvar_wait_timeout(int condvar, int mutex, float timeout)
{
    if (timeout < 0) {
        return 0;
    }
    SysCondVarID cv = lookup_condvar(condvar);
    SysMutexID m = lookup_mutex(mutex);
    return cv && m ? sys_condvar_wait(cv, m, timeout) : 0;
}

void condvar_signal(int condvar)
{
    if (SysCondVarID object = lookup_condvar(condvar)) {
        // The 0 wakes a single waiter; condvar_broadcast() passes 1 to wake them all.
        sys_condvar_signal(object, 0);
    }
}

void condvar_broadcast(int condvar)
{
    if (SysCondVarID object = lookup_condvar(condvar)) {
        sys_condvar_signal(object, 1);
    }
}
