/*
 * Starts, identifies and joins engine threads. sys_thread_create fills a record and creates the
 * thread suspended, then sets priority and affinity and lets it go. The new thread enters
 * thread_runner, which stores the record in a thread-local slot, where sys_thread_get_id finds it,
 * and then calls the caller's function. The record outlives that function: a successful
 * sys_thread_wait collects the exit code, closes the handle and frees it, after which the ID must
 * not be used.
 */
#include "sysdep/sys-thread.h"

#include <quarn/memory.h>

#include "sysdep/misc/affinity.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/window-layer.h"

struct SysThread {
    HANDLE handle;
    DWORD id;  // written by the thread itself when it starts
    ThreadFunction *function;
    void *param;
};

namespace {

// Every engine thread finds its own record here.
DWORD sys_thread_key = TLS_OUT_OF_INDEXES;
// Set after sys_thread_key holds a valid index, so a reader that sees it non-zero may use the slot
// without the lock.
volatile LONG sys_thread_key_created = 0;
// Guards the slot's creation; installed by whichever first creator wins.
SysMutexID volatile create_mutex = nullptr;

// Checks the flag before and after taking the lock, so that two first callers cannot allocate two
// slots. If TlsAlloc fails the flag stays 0 and a later call tries again.
bool make_thread_key(void)
{
    if (sys_thread_key_created) {
        return true;
    }
    if (!create_mutex) {
        SysMutexID mutex = sys_mutex_create(0, 0);
        if (!mutex) {
            return false;
        }
        // Two threads may both find no mutex and make one each. The exchange installs the first;
        // the loser gets a non-null answer, destroys its own and goes on with the winner's.
        if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile *>(&create_mutex),
                                              mutex, nullptr)
            != nullptr) {
            sys_mutex_destroy(mutex);
        }
    }
    sys_mutex_lock(create_mutex, -1);
    if (!sys_thread_key_created) {
        sys_thread_key = TlsAlloc();
        if (sys_thread_key != TLS_OUT_OF_INDEXES) {
            InterlockedExchange(&sys_thread_key_created, 1);
        }
    }
    sys_mutex_unlock(create_mutex);
    return sys_thread_key_created != 0;
}

// The processors the process may run on, or 0 when the query fails.
uint64_t process_mask(void)
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return 0;
    }
    return process;
}

DWORD WINAPI thread_runner(LPVOID param)
{
    SysThread *thread = static_cast<SysThread *>(param);
    thread->id = GetCurrentThreadId();
    // Without the slot sys_thread_get_id could not work in this thread, so the caller's function
    // is not run and the exit code is 0.
    if (!TlsSetValue(sys_thread_key, thread)) {
        return 0;
    }
    const int result = thread->function(thread->param);
    // Must happen on this thread, because a current OpenGL context belongs to the thread that
    // holds it.
    sys_graphics_release_thread_context();
    return static_cast<DWORD>(result);
}

}  // namespace

// OpenGL is loaded by the display only when it opens one, so a thread can
// hold a context only once opengl32.dll is in the process.
void sys_graphics_release_thread_context(void)
{
    HMODULE opengl = GetModuleHandleA("opengl32.dll");
    if (!opengl) {
        return;
    }
    using GetCurrentContext = HGLRC(WINAPI *)(void);
    using MakeCurrent = BOOL(WINAPI *)(HDC, HGLRC);
    using DeleteContext = BOOL(WINAPI *)(HGLRC);
    const auto get_current = reinterpret_cast<GetCurrentContext>(
        reinterpret_cast<void *>(GetProcAddress(opengl, "wglGetCurrentContext")));
    const auto make_current = reinterpret_cast<MakeCurrent>(
        reinterpret_cast<void *>(GetProcAddress(opengl, "wglMakeCurrent")));
    const auto delete_context = reinterpret_cast<DeleteContext>(
        reinterpret_cast<void *>(GetProcAddress(opengl, "wglDeleteContext")));
    if (!get_current || !make_current || !delete_context) {
        return;
    }
    HGLRC context = get_current();
    // The context that windows_wgl_context answers is left alone, even when it is current here;
    // another one is detached and deleted.
    if (context && context != windows_wgl_context()) {
        make_current(nullptr, nullptr);
        delete_context(context);
    }
}

SysThreadID sys_thread_create(const ThreadAttributes *attr, ThreadFunction *function,
                              void *param)
{
    if (!attr || !function) {
        return nullptr;
    }
    const int priority = thread_clamp_priority(attr->priority);
    if (!make_thread_key()) {
        return nullptr;
    }
    SysThread *thread =
        static_cast<SysThread *>(mem_alloc(sizeof(SysThread), alignof(SysThread), MEM_ALLOC_CLEAR));
    if (!thread) {
        return nullptr;
    }
    thread->id = 0;
    thread->function = function;
    thread->param = param;
    // A size of 0 makes CreateThread use the executable's default stack size.
    const SIZE_T stack_size = attr->stack_size > 0 ? static_cast<SIZE_T>(attr->stack_size) : 0;
    // Suspended, because the handle is stored only after CreateThread returns: the caller's
    // function must not run before the record is complete and the priority and affinity are
    // applied.
    thread->handle = CreateThread(nullptr, stack_size, thread_runner, thread, CREATE_SUSPENDED,
                                  nullptr);
    if (!thread->handle) {
        mem_free(thread);
        return nullptr;
    }
    SetThreadPriority(thread->handle, priority);
    // An affinity of 0 leaves the mask the system gave the thread. A refused priority or mask does
    // not fail the creation.
    if (attr->affinity) {
        SetThreadAffinityMask(thread->handle,
                              static_cast<DWORD_PTR>(affinity_to_system(attr->affinity, process_mask())));
    }
    ResumeThread(thread->handle);
    return thread;
}

// ExitThread does not return to thread_runner, so the context is released here first. Destructors
// of objects still on the thread's stack do not run.
void sys_thread_exit(int exit_code)
{
    sys_graphics_release_thread_context();
    ExitThread(static_cast<DWORD>(exit_code));
}

SysThreadID sys_thread_get_id(void)
{
    if (!sys_thread_key_created) {
        return nullptr;
    }
    // A thread that sys_thread_create did not start, such as the main thread, has nothing in the
    // slot and gets null.
    return static_cast<SysThreadID>(TlsGetValue(sys_thread_key));
}

int sys_thread_get_priority(void)
{
    return GetThreadPriority(GetCurrentThread());
}

int sys_thread_set_affinity(uint64_t affinity)
{
    const uint64_t mask = affinity_to_system(affinity, process_mask());
    return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(mask)) != 0;
}

uint64_t sys_thread_get_affinity(void)
{
    // The system has no query for a thread's mask: setting one answers the
    // previous, which is put back at once.
    const uint64_t process = process_mask();
    if (!process) {
        return ~uint64_t(0);
    }
    HANDLE self = GetCurrentThread();
    // The process mask is a valid mask for its threads, so it serves as the temporary value.
    const DWORD_PTR previous = SetThreadAffinityMask(self, static_cast<DWORD_PTR>(process));
    if (!previous) {
        return ~uint64_t(0);
    }
    SetThreadAffinityMask(self, previous);
    return affinity_from_system(previous, process);
}

int sys_thread_get_num_cores(void)
{
    return affinity_num_cores(process_mask());
}

int sys_thread_is_running(SysThreadID thread)
{
    if (!thread) {
        return 0;
    }
    // A zero timeout polls without blocking. The thread must not have been waited for successfully
    // before, since that frees the record.
    return WaitForSingleObject(thread->handle, 0) != WAIT_OBJECT_0;
}

int sys_thread_wait(SysThreadID thread, int *result_ret)
{
    // Waiting for oneself would never end. An id still 0 matches no caller, as Windows gives no
    // thread that id. When 0 is answered the record stays valid and *result_ret is untouched.
    if (!thread || thread->id == GetCurrentThreadId()) {
        return 0;
    }
    if (WaitForSingleObject(thread->handle, INFINITE) != WAIT_OBJECT_0) {
        return 0;
    }
    DWORD exit_code = 0;
    GetExitCodeThread(thread->handle, &exit_code);
    CloseHandle(thread->handle);
    mem_free(thread);
    if (result_ret) {
        *result_ret = static_cast<int>(exit_code);
    }
    return 1;
}

void sys_thread_yield(void)
{
    SwitchToThread();
}
