// Background reads of open files: a table of 100 slots, each naming the file
// and the read-queue request of one outstanding read.  An identifier handed
// out is the slot index + 1.

#include "sysdep/misc/file-async.h"

#include <cerrno>

#include <quarn/syserr.h>

#include "sysdep/sys-thread.h"

namespace {

constexpr int MAX_ASYNC_READS = 100;

// One outstanding background read.  A slot is free while fh is null and
// stays taken, even once aborted, until its owner waits on it.
struct AsyncInfo {
    SysFile *fh;
    int ioqueue_request;
    uint8_t aborted;
};

AsyncInfo async_info[MAX_ASYNC_READS];
// Slots taken, so that a full table is refused without a search: callers
// retry a refused read often while the table stays full.
int slots_taken;
SysMutexID async_info_mutex;

// The slot of a request identifier that is in range and taken, or null.
// Call with async_info_mutex held.
AsyncInfo *lookup_slot(int request)
{
    if (request < 1 || request > MAX_ASYNC_READS) {
        return nullptr;
    }
    AsyncInfo *slot = &async_info[request - 1];
    return slot->fh ? slot : nullptr;
}

void free_slot(AsyncInfo *slot)
{
    if (slot->fh) {
        slots_taken--;
    }
    slot->fh = nullptr;
    slot->ioqueue_request = 0;
    slot->aborted = 0;
}

// The queue request behind an identifier, 0 when it names no read.
int queue_request_of(int request)
{
    int ioqueue_request = 0;
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        if (const AsyncInfo *slot = lookup_slot(request)) {
            ioqueue_request = slot->ioqueue_request;
        }
        sys_mutex_unlock(async_info_mutex);
    }
    return ioqueue_request;
}

}  // namespace

int sys_file_init(void)
{
    async_info_mutex = sys_mutex_create(0, 0);
    if (!async_info_mutex) {
        return 0;
    }
    if (!ioq_init()) {
        sys_mutex_destroy(async_info_mutex);
        async_info_mutex = nullptr;
        return 0;
    }
    return 1;
}

void sys_file_cleanup(void)
{
    ioq_reset();
    // The queue has just dropped every request these slots refer to.
    for (AsyncInfo &slot : async_info) {
        free_slot(&slot);
    }
    if (async_info_mutex) {
        sys_mutex_destroy(async_info_mutex);
        async_info_mutex = nullptr;
    }
}

void file_async_abort_all(SysFile *fh)
{
    if (!async_info_mutex) {
        return;
    }
    sys_mutex_lock(async_info_mutex, -1);
    for (AsyncInfo &slot : async_info) {
        if (slot.fh == fh) {
            ioq_cancel(slot.ioqueue_request);
            slot.aborted = 1;
        }
    }
    sys_mutex_unlock(async_info_mutex);
}

int sys_file_read_async(SysFile *fh, void *buf, int len, int64_t filepos, float deadline)
{
    int error;
    return sys_file_read_async_status(fh, buf, len, filepos, deadline, &error);
}

int sys_file_read_async_status(SysFile *fh, void *buf, int len, int64_t filepos, float deadline,
                               int *error_ret)
{
    if (!fh || !buf || len < 0 || filepos < 0 || !async_info_mutex) {
        *error_ret = SYSERR_INVALID_PARAMETER;
        sys_file_set_error(*error_ret, 0);
        return 0;
    }
    // Part of the time allowed goes to the read itself, reckoned at
    // 10,000,000 bytes per second.
    double queue_deadline = -1;
    if (deadline >= 0) {
        queue_deadline = double(deadline) - double(len) / 10000000.0;
        if (queue_deadline < 0) {
            queue_deadline = 0;
        }
    }

    sys_mutex_lock(async_info_mutex, -1);
    int index = -1;
    for (int i = 0; slots_taken < MAX_ASYNC_READS && i < MAX_ASYNC_READS; i++) {
        if (!async_info[i].fh) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        sys_mutex_unlock(async_info_mutex);
        *error_ret = SYSERR_FILE_ASYNC_FULL;
        sys_file_set_error(*error_ret, 0);
        return 0;
    }
    AsyncInfo &slot = async_info[index];
    slot.fh = fh;
    slots_taken++;
    slot.ioqueue_request = 0;
    slot.aborted = 0;
    sys_mutex_unlock(async_info_mutex);

    errno = 0;
    const int request = ioq_read(sys_file_ioq_handle(fh), buf, len, filepos, queue_deadline);
    const int error = errno;

    sys_mutex_lock(async_info_mutex, -1);
    if (request) {
        slot.ioqueue_request = request;
    } else {
        free_slot(&slot);
    }
    sys_mutex_unlock(async_info_mutex);

    if (!request) {
        *error_ret = error == EAGAIN ? SYSERR_TRANSIENT_FAILURE : SYSERR_UNKNOWN_ERROR;
        sys_file_set_error(*error_ret, 0);
        return 0;
    }
    *error_ret = 0;
    return index + 1;
}

int sys_file_poll_async(int request)
{
    const int ioqueue_request = queue_request_of(request);
    if (!ioqueue_request) {
        sys_file_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return 1;
    }
    return ioq_poll(ioqueue_request);
}

int sys_file_wait_async(int request)
{
    const int ioqueue_request = queue_request_of(request);
    if (!ioqueue_request) {
        sys_file_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return -1;
    }

    int error = 0;
    const int64_t result = ioq_wait(ioqueue_request, &error);

    sys_mutex_lock(async_info_mutex, -1);
    AsyncInfo &slot = async_info[request - 1];
    const bool aborted = slot.aborted;
    free_slot(&slot);
    sys_mutex_unlock(async_info_mutex);

    if (aborted || (result < 0 && error == IOQ_ERROR_ABORTED)) {
        sys_file_set_error(SYSERR_FILE_ASYNC_ABORTED, 0);
        return -1;
    }
    if (result < 0) {
        if (error) {
            sys_file_set_error(0, error);
        } else {
            sys_file_set_error(SYSERR_UNKNOWN_ERROR, 0);
        }
        return -1;
    }
    return int(result);
}

int sys_file_abort_async(int request)
{
    AsyncInfo *slot = nullptr;
    if (async_info_mutex) {
        sys_mutex_lock(async_info_mutex, -1);
        slot = lookup_slot(request);
        if (slot) {
            ioq_cancel(slot->ioqueue_request);
            slot->aborted = 1;
        }
        sys_mutex_unlock(async_info_mutex);
    }
    if (!slot) {
        sys_file_set_error(SYSERR_FILE_ASYNC_INVALID, 0);
        return 0;
    }
    return 1;
}

bool file_seek_target(int64_t filepos, int64_t filesize, int64_t pos, int how, int64_t *newpos)
{
    int64_t base;
    switch (how) {
    case FILE_SEEK_SET:
        base = 0;
        break;
    case FILE_SEEK_CUR:
        base = filepos;
        break;
    case FILE_SEEK_END:
        base = filesize;
        break;
    default:
        return false;
    }
    // base lies in 0 ... filesize, so an offset beyond that range in either
    // direction clamps without computing an overflowing sum.
    if (pos < -base) {
        *newpos = 0;
    } else if (pos > filesize - base) {
        *newpos = filesize;
    } else {
        *newpos = base + pos;
    }
    return true;
}
