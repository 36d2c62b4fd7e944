/*
 * Counting semaphores as thin wrappers over the system's own, with the handle itself serving as
 * the ID. Nothing is allocated beside it, so a null ID is the sole sign of failure.
 */
#include "sysdep/sys-thread.h"

#include "sysdep/misc/timeout.h"
#include "sysdep/windows/kernel.h"

// A SysSemaphoreID is the system semaphore's handle.

namespace {

constexpr LONG SEMAPHORE_MAX = 0x7FFFFFFF;

HANDLE handle_of(SysSemaphoreID semaphore)
{
    return reinterpret_cast<HANDLE>(semaphore);
}

}  // namespace

// The second argument is ignored: each semaphore gets the full range up to SEMAPHORE_MAX.
SysSemaphoreID sys_semaphore_create(int initial_value, int /*required_max*/)
{
    if (initial_value < 0) {
        return nullptr;
    }
    HANDLE handle = CreateSemaphoreW(nullptr, initial_value, SEMAPHORE_MAX, nullptr);
    return reinterpret_cast<SysSemaphoreID>(handle);
}

void sys_semaphore_destroy(SysSemaphoreID semaphore)
{
    if (semaphore) {
        CloseHandle(handle_of(semaphore));
    }
}

int sys_semaphore_wait(SysSemaphoreID semaphore, float timeout)
{
    if (!semaphore) {
        return 0;
    }
    // A timeout and a failed wait both give 0.
    return WaitForSingleObject(handle_of(semaphore), timeout_to_ms(timeout)) == WAIT_OBJECT_0;
}

void sys_semaphore_signal(SysSemaphoreID semaphore)
{
    if (semaphore) {
        ReleaseSemaphore(handle_of(semaphore), 1, nullptr);
    }
}

int sys_semaphore_max_value(void)
{
    return SEMAPHORE_MAX;
}
