// The background file-read queue.  One thread takes requests off a pending
// list, earliest deadline first, and serves reads a bounded chunk at a time;
// callers wait on a condition variable of their own entry.

#include "sysdep/misc/ioqueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/sys-thread.h"
#include "sysdep/sys-time.h"

namespace {

constexpr int64_t DEFAULT_READ_LIMIT = 1 << 20;

// Entries beyond the highest one in use that a shrink keeps.
constexpr int SHRINK_MARGIN = 5;

// How long a waiter watches for its request to end before it sleeps.  A read
// near the head of the list ends within a few microseconds, sooner than a
// sleeping thread can be woken.
constexpr uint64_t WAIT_SPIN_MICROSECONDS = 50;

enum IORequestType : uint8_t {
    IOQ_OPEN = 0,
    IOQ_READ = 1,
};

struct IORequest {
    int index;
    int id;  // index + 1
    int next_pending;
    uint8_t in_use;
    uint8_t complete;
    uint8_t cancelled;
    uint8_t has_deadline;
    uint64_t deadline;  // in sys_time_now() ticks
    IORequestType type;
    // IOQ_OPEN
    char *path;
    int flags;
    // IOQ_READ
    IOQHandle fd;
    char *buf;
    int64_t count;  // bytes still to read
    int64_t pos;    // offset of the next byte
    int64_t result;
    int error;
    SysCondVarID completion_event;
};

// Everything below is guarded by requests_mutex.  The table moves when it
// is resized, so entries are always reached by index.
IORequest *requests;
int requests_size;
int requests_last_used = -1;
int first_pending = -1;
int last_pending = -1;
// Pending requests that carry a deadline; while there are none the head of
// the list goes next without a walk over it.
int pending_with_deadline;
// Every entry below this index is in use.
int first_maybe_free;
SysMutexID requests_mutex;
SysCondVarID enqueue_event;
SysThreadID io_thread_id;
bool thread_stop_flag;
int64_t read_limit = DEFAULT_READ_LIMIT;

// Start-up handshake: the thread sets thread_running and signals
// thread_start_event once it holds the lock.
SysCondVarID thread_start_event;
bool thread_running;

IOQueueTestHook test_hook;
void *test_hook_arg;

// Requests completed so far.  Waiters watch it without the lock, since the
// table may move under them while they do not hold it.
std::atomic<uint32_t> completions;

bool valid_request(int request)
{
    return request >= 1 && request <= requests_size && requests[request - 1].in_use;
}

// Grows or shrinks the table to new_size entries.  Growing may stop short
// (and fails with ENOMEM) when memory or a condition variable runs out.
bool resize_requests(int new_size)
{
    if (new_size < requests_size) {
        for (int i = new_size; i < requests_size; i++) {
            sys_condvar_destroy(requests[i].completion_event);
        }
        if (new_size == 0) {
            mem_free(requests);
            requests = nullptr;
        } else {
            // A shrink that cannot move the table keeps the larger block.
            void *smaller = mem_realloc(requests, int64_t(new_size) * int64_t(sizeof(IORequest)), 0);
            if (smaller) {
                requests = static_cast<IORequest *>(smaller);
            }
        }
        requests_size = new_size;
        first_maybe_free = std::min(first_maybe_free, new_size);
        return true;
    }

    const int64_t bytes = int64_t(new_size) * int64_t(sizeof(IORequest));
    // The first block needs the entry's own alignment; later ones keep it.
    void *bigger = requests ? mem_realloc(requests, bytes, 0)
                            : mem_alloc(bytes, alignof(IORequest), 0);
    if (!bigger) {
        errno = ENOMEM;
        return false;
    }
    requests = static_cast<IORequest *>(bigger);
    for (int i = requests_size; i < new_size; i++) {
        IORequest &r = requests[i];
        std::memset(&r, 0, sizeof(r));
        r.index = i;
        r.id = i + 1;
        r.next_pending = -1;
        r.completion_event = sys_condvar_create();
        if (!r.completion_event) {
            requests_size = i;
            errno = ENOMEM;
            return false;
        }
    }
    requests_size = new_size;
    return true;
}

// The lowest free entry, growing the table by one when all are taken;
// -1 with ENOMEM on failure.
int take_entry()
{
    for (int i = first_maybe_free; i < requests_size; i++) {
        if (!requests[i].in_use) {
            return i;
        }
    }
    if (!resize_requests(requests_size + 1)) {
        return -1;
    }
    return requests_size - 1;
}

void unlink_pending(int index, int prev)
{
    const int next = requests[index].next_pending;
    if (prev < 0) {
        first_pending = next;
    } else {
        requests[prev].next_pending = next;
    }
    if (last_pending == index) {
        last_pending = prev;
    }
    requests[index].next_pending = -1;
    if (requests[index].has_deadline) {
        pending_with_deadline--;
    }
}

// Removes and returns the pending request with the earliest deadline (the
// earlier one in the list on a tie), or the head when none has a deadline.
int choose_next()
{
    if (pending_with_deadline == 0) {
        const int head = first_pending;
        unlink_pending(head, -1);
        return head;
    }
    const uint64_t now = sys_time_now();
    int best = -1;
    int best_prev = -1;
    int64_t best_diff = 0;
    for (int i = first_pending, prev = -1; i >= 0; prev = i, i = requests[i].next_pending) {
        if (!requests[i].has_deadline) {
            continue;
        }
        const int64_t diff = int64_t(requests[i].deadline - now);
        if (best < 0 || diff < best_diff) {
            best = i;
            best_prev = prev;
            best_diff = diff;
        }
    }
    if (best < 0) {
        best = first_pending;
        best_prev = -1;
    }
    unlink_pending(best, best_prev);
    return best;
}

void mark_complete(int index)
{
    requests[index].complete = 1;
    completions.fetch_add(1, std::memory_order_release);
    sys_condvar_signal(requests[index].completion_event, 1);
}

// Watches for a while for the request at index to complete, releasing the
// lock meanwhile.  Called and returns with the lock held; the caller still
// sleeps on the request if it has not completed by then.
void await_briefly(int index)
{
    // On one processor the thread cannot serve the request while we watch.
    static const bool worth_it = sys_thread_get_num_cores() > 1;
    if (!io_thread_id || !worth_it) {
        return;
    }
    const uint64_t give_up = sys_time_now() + sys_time_unit() * WAIT_SPIN_MICROSECONDS / 1000000;
    while (!requests[index].complete) {
        const uint32_t seen = completions.load(std::memory_order_acquire);
        sys_mutex_unlock(requests_mutex);
        bool changed = false;
        for (unsigned i = 1;; i++) {
            if (completions.load(std::memory_order_acquire) != seen) {
                changed = true;
                break;
            }
            sys_cpu_relax();
            if (i % 64 == 0 && sys_time_now() >= give_up) {
                break;
            }
        }
        sys_mutex_lock(requests_mutex, -1);
        if (!changed) {
            return;
        }
    }
}

// Carries out one step of the request at index: an open, or one chunk of a
// read.  Called and returns with the lock held; releases it around the file
// access, working on a copy because the table may move meanwhile.
void serve_step(int index)
{
    if (requests[index].cancelled) {
        mark_complete(index);
        return;
    }

    IORequest work = requests[index];
    const int64_t limit = read_limit;
    const IOQueueTestHook hook = test_hook;
    void *const hook_arg = test_hook_arg;
    sys_mutex_unlock(requests_mutex);

    if (hook) {
        hook(work.id, hook_arg);
    }
    bool finished = true;
    if (work.type == IOQ_OPEN) {
        int error;
        const IOQHandle fd = ioq_sys_open(work.path, &error);
        work.result = fd;
        work.error = fd < 0 ? error : 0;
    } else {
        const int64_t chunk = std::min(work.count, limit);
        int error;
        const int64_t got = ioq_sys_read(work.fd, work.buf, chunk, work.pos, &error);
        work.result += got;
        if (error) {
            work.error = error;
            if (work.result == 0) {
                work.result = -1;
            }
        } else if (got == chunk && work.count > chunk) {
            work.buf += chunk;
            work.pos += chunk;
            work.count -= chunk;
            finished = false;
        }
    }

    sys_mutex_lock(requests_mutex, -1);
    IORequest &r = requests[index];
    if (r.cancelled) {
        // A cancellation that came in during the access stands: the caller
        // gets -1 and the abort code, and a handle opened meanwhile is not
        // leaked.
        if (work.type == IOQ_OPEN && work.result >= 0) {
            ioq_sys_close(IOQHandle(work.result));
        }
    } else {
        r.result = work.result;
        r.error = work.error;
    }
    r.buf = work.buf;
    r.pos = work.pos;
    r.count = work.count;
    if (finished) {
        mark_complete(index);
    } else {
        r.next_pending = first_pending;
        first_pending = index;
        if (last_pending < 0) {
            last_pending = index;
        }
        if (r.has_deadline) {
            pending_with_deadline++;
        }
    }
}

int io_thread(void *)
{
    sys_mutex_lock(requests_mutex, -1);
    thread_running = true;
    sys_condvar_signal(thread_start_event, 0);
    while (!thread_stop_flag) {
        if (first_pending < 0) {
            sys_condvar_wait(enqueue_event, requests_mutex, -1);
            continue;
        }
        serve_step(choose_next());
    }
    sys_mutex_unlock(requests_mutex);
    return 0;
}

// Starts the thread after the first enqueue (lock held).  If it cannot be
// started, the request at index is served here and now.
void start_thread(int index)
{
    SysCondVarID started = sys_condvar_create();
    if (started) {
        thread_start_event = started;
        thread_running = false;
        ThreadAttributes attr{};
        io_thread_id = sys_thread_create(&attr, io_thread, nullptr);
        if (io_thread_id) {
            while (!thread_running) {
                sys_condvar_wait(started, requests_mutex, -1);
            }
        }
        thread_start_event = nullptr;
        sys_condvar_destroy(started);
    }
    if (io_thread_id) {
        return;
    }

    for (int i = first_pending, prev = -1; i >= 0; prev = i, i = requests[i].next_pending) {
        if (i == index) {
            unlink_pending(index, prev);
            break;
        }
    }
    while (!requests[index].complete) {
        serve_step(index);
        if (!requests[index].complete) {
            // serve_step() put the unfinished read back on the list.
            unlink_pending(index, -1);
        }
    }
}

// Fills a free entry with the request in `proto` and queues it.  Answers the
// identifier or 0.
int enqueue(const IORequest &proto, double deadline)
{
    if (!requests_mutex) {
        errno = EINVAL;
        return 0;
    }
    sys_mutex_lock(requests_mutex, -1);
    const int index = take_entry();
    if (index < 0) {
        sys_mutex_unlock(requests_mutex);
        errno = ENOMEM;
        return 0;
    }

    IORequest &r = requests[index];
    r.next_pending = -1;
    r.in_use = 1;
    r.complete = 0;
    r.cancelled = 0;
    r.has_deadline = deadline >= 0;
    r.deadline = 0;
    if (r.has_deadline) {
        const double ticks = deadline * double(sys_time_unit());
        // A deadline too far off to count in ticks is as good as none.
        const double max_ticks = 9.0e18;
        r.deadline = sys_time_now() + (ticks < max_ticks ? uint64_t(ticks) : uint64_t(max_ticks));
    }
    r.type = proto.type;
    r.path = proto.path;
    r.flags = proto.flags;
    r.fd = proto.fd;
    r.buf = proto.buf;
    r.count = proto.count;
    r.pos = proto.pos;
    r.result = 0;
    r.error = 0;
    if (index > requests_last_used) {
        requests_last_used = index;
    }

    if (last_pending < 0) {
        first_pending = index;
    } else {
        requests[last_pending].next_pending = index;
    }
    last_pending = index;
    if (r.has_deadline) {
        pending_with_deadline++;
    }
    first_maybe_free = index + 1;
    sys_condvar_signal(enqueue_event, 0);

    const int id = r.id;
    if (!io_thread_id) {
        start_thread(index);
    }
    sys_mutex_unlock(requests_mutex);
    return id;
}

void cancel_entry(IORequest &r)
{
    if (!r.complete) {
        r.cancelled = 1;
    } else if (r.type == IOQ_OPEN && r.result >= 0) {
        ioq_sys_close(IOQHandle(r.result));
    }
    r.result = -1;
    r.error = IOQ_ERROR_ABORTED;
}

// Frees the entry and, when it was the highest one handed out, shrinks the
// table down to a margin above the highest one still in use.
void release_entry(int index)
{
    requests[index].in_use = 0;
    first_maybe_free = std::min(first_maybe_free, index);
    if (index != requests_last_used) {
        return;
    }
    int highest = -1;
    for (int i = requests_size - 1; i >= 0; i--) {
        if (requests[i].in_use) {
            highest = i;
            break;
        }
    }
    requests_last_used = highest;
    const int keep = highest + 1 + SHRINK_MARGIN;
    if (requests_size / 2 >= keep) {
        resize_requests(keep);
    }
}

}  // namespace

int ioq_init(void)
{
    if (requests_mutex) {
        return 1;
    }
    SysMutexID mutex = sys_mutex_create(0, 0);
    if (!mutex) {
        return 0;
    }
    SysCondVarID event = sys_condvar_create();
    if (!event) {
        sys_mutex_destroy(mutex);
        return 0;
    }
    enqueue_event = event;
    requests_mutex = mutex;
    return 1;
}

void ioq_set_read_limit(int64_t limit)
{
    if (limit <= 0) {
        return;
    }
    if (requests_mutex) {
        sys_mutex_lock(requests_mutex, -1);
        read_limit = limit;
        sys_mutex_unlock(requests_mutex);
    } else {
        read_limit = limit;
    }
}

int ioq_open(const char *path, int flags, double deadline)
{
    if (!path) {
        errno = EINVAL;
        return 0;
    }
    IORequest proto{};
    proto.type = IOQ_OPEN;
    proto.path = mem_strdup(path, 0);
    if (!proto.path) {
        errno = ENOMEM;
        return 0;
    }
    proto.flags = flags;
    proto.fd = -1;
    const int id = enqueue(proto, deadline);
    if (!id) {
        const int error = errno;
        mem_free(proto.path);
        errno = error;
    }
    return id;
}

int ioq_read(IOQHandle fd, void *buf, int64_t count, int64_t pos, double deadline)
{
    if (fd < 0 || !buf || count < 0 || pos < 0) {
        errno = EINVAL;
        return 0;
    }
    IORequest proto{};
    proto.type = IOQ_READ;
    proto.fd = fd;
    proto.buf = static_cast<char *>(buf);
    proto.count = count;
    proto.pos = pos;
    return enqueue(proto, deadline);
}

int ioq_poll(int request)
{
    if (!requests_mutex) {
        errno = ESRCH;
        return 1;
    }
    sys_mutex_lock(requests_mutex, -1);
    if (!valid_request(request)) {
        sys_mutex_unlock(requests_mutex);
        errno = ESRCH;
        return 1;
    }
    const int complete = requests[request - 1].complete;
    sys_mutex_unlock(requests_mutex);
    return complete;
}

int64_t ioq_wait(int request, int *error_ret)
{
    const int saved_errno = errno;
    if (requests_mutex) {
        sys_mutex_lock(requests_mutex, -1);
    }
    if (!requests_mutex || !valid_request(request)) {
        if (requests_mutex) {
            sys_mutex_unlock(requests_mutex);
        }
        if (error_ret) {
            *error_ret = 0;
        }
        errno = ESRCH;
        return -1;
    }

    const int index = request - 1;
    await_briefly(index);
    while (!requests[index].complete) {
        sys_condvar_wait(requests[index].completion_event, requests_mutex, -1);
    }
    IORequest &r = requests[index];
    const int64_t result = r.result;
    const int error = r.error;
    if (r.type == IOQ_OPEN) {
        mem_free(r.path);
        r.path = nullptr;
    }
    release_entry(index);
    sys_mutex_unlock(requests_mutex);

    if (error_ret) {
        *error_ret = error;
    }
    errno = saved_errno;
    return result;
}

void ioq_cancel(int request)
{
    if (!requests_mutex) {
        errno = ESRCH;
        return;
    }
    sys_mutex_lock(requests_mutex, -1);
    if (valid_request(request)) {
        cancel_entry(requests[request - 1]);
    } else {
        errno = ESRCH;
    }
    sys_mutex_unlock(requests_mutex);
}

void ioq_cancel_fd(IOQHandle fd)
{
    if (!requests_mutex) {
        return;
    }
    sys_mutex_lock(requests_mutex, -1);
    for (int i = 0; i < requests_size; i++) {
        IORequest &r = requests[i];
        if (r.in_use && r.type == IOQ_READ && r.fd == fd) {
            cancel_entry(r);
        }
    }
    sys_mutex_unlock(requests_mutex);
}

void ioq_reset(void)
{
    if (!requests_mutex) {
        return;
    }
    sys_mutex_lock(requests_mutex, -1);
    if (io_thread_id) {
        thread_stop_flag = true;
        sys_condvar_signal(enqueue_event, 0);
        SysThreadID thread = io_thread_id;
        sys_mutex_unlock(requests_mutex);
        int exit_code;
        sys_thread_wait(thread, &exit_code);
        sys_mutex_lock(requests_mutex, -1);
        io_thread_id = nullptr;
        thread_stop_flag = false;
    }

    for (int i = 0; i < requests_size; i++) {
        IORequest &r = requests[i];
        if (r.in_use && r.type == IOQ_OPEN) {
            mem_free(r.path);
            if (r.complete && r.result >= 0) {
                ioq_sys_close(IOQHandle(r.result));
            }
        }
    }
    resize_requests(0);
    requests_last_used = -1;
    first_pending = -1;
    last_pending = -1;
    pending_with_deadline = 0;
    first_maybe_free = 0;
    read_limit = DEFAULT_READ_LIMIT;
    test_hook = nullptr;
    test_hook_arg = nullptr;
    sys_mutex_unlock(requests_mutex);

    sys_condvar_destroy(enqueue_event);
    enqueue_event = nullptr;
    sys_mutex_destroy(requests_mutex);
    requests_mutex = nullptr;
}

void ioq_test_set_hook(IOQueueTestHook hook, void *arg)
{
    if (requests_mutex) {
        sys_mutex_lock(requests_mutex, -1);
    }
    test_hook = hook;
    test_hook_arg = arg;
    if (requests_mutex) {
        sys_mutex_unlock(requests_mutex);
    }
}

int ioq_test_table_size(void)
{
    if (!requests_mutex) {
        return requests_size;
    }
    sys_mutex_lock(requests_mutex, -1);
    const int size = requests_size;
    sys_mutex_unlock(requests_mutex);
    return size;
}
