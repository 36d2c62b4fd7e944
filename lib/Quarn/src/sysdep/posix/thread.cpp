#include "sysdep/sys-thread.h"

#include <atomic>
#include <climits>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <quarn/memory.h>

#include "sysdep/misc/affinity.h"
#include "sysdep/posix/crash.h"
#include "sysdep/sys-graphics.h"

struct SysThread {
    pthread_t handle;
    ThreadFunction *function;
    void *param;
    int priority;               // kept for sys_thread_get_priority, never applied
    uint64_t system_affinity;   // CPU bits to apply at start, 0 = leave alone
    int exit_code;
    std::atomic<int> finished;
    PosixAltStack alt_stack;    // the thread's own stack for crash signals
};

namespace {

thread_local SysThread *current_thread = nullptr;

// The process's affinity as it stood when first asked. Linux keeps a mask
// per thread only, so the main thread's (pid = its tid) stands for the
// process, and caching it keeps engine bit numbers stable once threads
// restrict themselves.
uint64_t process_mask(void)
{
    static const uint64_t mask = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(getpid(), sizeof(set), &set) != 0) {
            return uint64_t(0);
        }
        uint64_t bits = 0;
        for (int cpu = 0; cpu < 64; cpu++) {
            if (CPU_ISSET(cpu, &set)) {
                bits |= uint64_t(1) << cpu;
            }
        }
        return bits;
    }();
    return mask;
}

int apply_system_affinity(pthread_t thread, uint64_t bits)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; cpu++) {
        if (bits & (uint64_t(1) << cpu)) {
            CPU_SET(cpu, &set);
        }
    }
    return pthread_setaffinity_np(thread, sizeof(set), &set) == 0;
}

// A context the thread made current for itself dies with the thread; the
// display's own context is left alone.
void release_thread_context(void)
{
    sys_graphics_release_thread_context();
}

void *thread_runner(void *arg)
{
    SysThread *thread = static_cast<SysThread *>(arg);
    current_thread = thread;
    posix_alt_stack_begin(&thread->alt_stack);
    // Applied by the thread itself before its function runs, standing in for
    // setting the mask on a suspended thread; a mask that cannot be applied
    // leaves the thread unrestricted, as a failed system call would.
    if (thread->system_affinity) {
        apply_system_affinity(pthread_self(), thread->system_affinity);
    }
    thread->exit_code = thread->function(thread->param);
    release_thread_context();
    posix_alt_stack_end(&thread->alt_stack);
    thread->finished.store(1, std::memory_order_release);
    return nullptr;
}

}  // namespace

SysThreadID sys_thread_create(const ThreadAttributes *attr, ThreadFunction *function,
                              void *param)
{
    if (!attr || !function) {
        return nullptr;
    }
    void *block = mem_alloc(sizeof(SysThread), alignof(SysThread), MEM_ALLOC_CLEAR);
    if (!block) {
        return nullptr;
    }
    SysThread *thread = new (block) SysThread;
    thread->function = function;
    thread->param = param;
    thread->priority = thread_clamp_priority(attr->priority);
    thread->system_affinity =
        attr->affinity ? affinity_to_system(attr->affinity, process_mask()) : 0;
    thread->exit_code = 0;
    thread->finished.store(0, std::memory_order_relaxed);

    pthread_attr_t pattr;
    if (pthread_attr_init(&pattr) != 0) {
        mem_free(block);
        return nullptr;
    }
    if (attr->stack_size > 0) {
        // Small requests are raised to the system minimum instead of failing.
        size_t stack = size_t(attr->stack_size);
        if (stack < size_t(PTHREAD_STACK_MIN)) {
            stack = PTHREAD_STACK_MIN;
        }
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        stack = (stack + page - 1) / page * page;
        pthread_attr_setstacksize(&pattr, stack);
    }
    const int error = pthread_create(&thread->handle, &pattr, thread_runner, thread);
    pthread_attr_destroy(&pattr);
    if (error) {
        thread->~SysThread();
        mem_free(block);
        return nullptr;
    }
    return thread;
}

void sys_thread_exit(int exit_code)
{
    release_thread_context();
    if (SysThread *thread = current_thread) {
        posix_alt_stack_end(&thread->alt_stack);
        thread->exit_code = exit_code;
        thread->finished.store(1, std::memory_order_release);
    }
    pthread_exit(nullptr);
}

SysThreadID sys_thread_get_id(void)
{
    return current_thread;
}

int sys_thread_get_priority(void)
{
    return current_thread ? current_thread->priority : 0;
}

int sys_thread_set_affinity(uint64_t affinity)
{
    const uint64_t bits = affinity_to_system(affinity, process_mask());
    return bits && apply_system_affinity(pthread_self(), bits);
}

uint64_t sys_thread_get_affinity(void)
{
    const uint64_t process = process_mask();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (!process || pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) {
        return ~uint64_t(0);
    }
    uint64_t bits = 0;
    for (int cpu = 0; cpu < 64; cpu++) {
        if (CPU_ISSET(cpu, &set)) {
            bits |= uint64_t(1) << cpu;
        }
    }
    return affinity_from_system(bits, process);
}

int sys_thread_get_num_cores(void)
{
    return affinity_num_cores(process_mask());
}

int sys_thread_is_running(SysThreadID thread)
{
    return thread && !thread->finished.load(std::memory_order_acquire);
}

int sys_thread_wait(SysThreadID thread, int *result_ret)
{
    if (!thread || thread == current_thread) {
        return 0;
    }
    if (pthread_join(thread->handle, nullptr) != 0) {
        return 0;
    }
    const int exit_code = thread->exit_code;
    thread->~SysThread();
    mem_free(thread);
    if (result_ret) {
        *result_ret = exit_code;
    }
    return 1;
}

void sys_thread_yield(void)
{
    sched_yield();
}
