#pragma once

// Threads, mutexes, semaphores and condition variables, each named by a
// positive identifier (0 = none or failure). Timeouts are in seconds.

#include <cstdint>

struct ThreadAttributes {
    int priority;       // -15, -2 ... 2 or 15; other values are clamped to -2 ... 2
    int stack_size;     // bytes, 0 = system default
    uint64_t affinity;  // bit k = the k-th core available to the process; 0 = any
    const char *name;   // accepted and ignored
};

// A thread's entry; its result is the thread's exit code.
typedef int ThreadFunction(void *param);

enum MutexType : int {
    MUTEX_SIMPLE = 0,
    MUTEX_RECURSIVE = 1,
};

enum MutexState : int {
    MUTEX_UNLOCKED = 0,
    MUTEX_LOCKED = 1,  // locked by the creating thread
};

int thread_init(void);
void thread_cleanup(void);

int thread_get_num_cores(void);
int thread_create(ThreadFunction *function, void *param);
int thread_create_with_priority(int priority, ThreadFunction *function, void *param);
int thread_create_with_attr(const ThreadAttributes *attr, ThreadFunction *function,
                            void *param);
[[noreturn]] void thread_exit(int exit_code);
int thread_get_id(void);
int thread_get_priority(void);
int thread_set_affinity(uint64_t affinity);
uint64_t thread_get_affinity(void);
int thread_is_running(int thread);
int thread_wait(int thread);
int thread_wait2(int thread, int *result_ret);
void thread_yield(void);

int mutex_create(MutexType type, MutexState initial_state);
void mutex_destroy(int mutex);
void mutex_lock(int mutex);
int mutex_lock_timeout(int mutex, float timeout);
void mutex_unlock(int mutex);

int semaphore_create(int initial_value, int required_max);
void semaphore_destroy(int semaphore);
void semaphore_wait(int semaphore);
int semaphore_wait_timeout(int semaphore, float timeout);
void semaphore_signal(int semaphore);
int semaphore_max_value(void);

int condvar_create(void);
void condvar_destroy(int condvar);
void condvar_wait(int condvar, int mutex);
int condvar_wait_timeout(int condvar, int mutex, float timeout);
void condvar_signal(int condvar);
void condvar_broadcast(int condvar);
