#pragma once

// Platform layer beneath the thread front end: works on object pointers
// instead of identifiers. Timeouts are seconds, negative = no limit.

#include <cstdint>

#include <quarn/thread.h>

typedef struct SysThread *SysThreadID;
typedef struct SysMutex *SysMutexID;
typedef struct SysSemaphore *SysSemaphoreID;
typedef struct SysCondVar *SysCondVarID;

// Null on failure.
SysThreadID sys_thread_create(const ThreadAttributes *attr, ThreadFunction *function,
                              void *param);
[[noreturn]] void sys_thread_exit(int exit_code);
// The calling thread's record; null outside threads made by sys_thread_create.
SysThreadID sys_thread_get_id(void);
int sys_thread_get_priority(void);
// Affinity in engine bits (bit k = k-th core available to the process).
int sys_thread_set_affinity(uint64_t affinity);
uint64_t sys_thread_get_affinity(void);
int sys_thread_get_num_cores(void);
int sys_thread_is_running(SysThreadID thread);
// Waits for the end, frees the record and stores the exit code; 1 on
// success, 0 (at once) when a thread waits for itself.
int sys_thread_wait(SysThreadID thread, int *result_ret);
void sys_thread_yield(void);
// A pause between two looks at a value another core is about to change:
// eases the spinning core's pressure on the one it waits for.
inline void sys_cpu_relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Mutexes are always recursive; `initially_locked` locks on the creator.
SysMutexID sys_mutex_create(int recursive, int initially_locked);
void sys_mutex_destroy(SysMutexID mutex);
int sys_mutex_lock(SysMutexID mutex, float timeout);
void sys_mutex_unlock(SysMutexID mutex);

SysSemaphoreID sys_semaphore_create(int initial_value, int required_max);
void sys_semaphore_destroy(SysSemaphoreID semaphore);
int sys_semaphore_wait(SysSemaphoreID semaphore, float timeout);
void sys_semaphore_signal(SysSemaphoreID semaphore);
int sys_semaphore_max_value(void);

SysCondVarID sys_condvar_create(void);
void sys_condvar_destroy(SysCondVarID condvar);
// `mutex` is held on entry and again on return; 1 if woken, 0 on time-out.
int sys_condvar_wait(SysCondVarID condvar, SysMutexID mutex, float timeout);
void sys_condvar_signal(SysCondVarID condvar, int broadcast);
