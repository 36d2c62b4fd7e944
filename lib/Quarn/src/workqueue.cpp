/*
 * Runs submitted functions on a fixed set of worker threads, with one dispatcher thread choosing
 * the worker. A submit takes a slot of the unit table, appends it to the pending list and signals
 * the dispatcher, which gives the oldest pending unit to an idle worker. The worker runs the
 * function unlocked, stores the result and signals the dispatcher again, so that another unit can
 * start or callers waiting for idleness are released. A finished unit keeps its slot until it is
 * collected. One mutex per queue guards the table and both lists.
 */
#include <quarn/workqueue.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <quarn/memory.h>
#include <quarn/thread.h>

#include "utility/id-array.h"
#include "workqueue-internal.h"

namespace {

// For tests: see workqueue-internal.h.
void (*destroy_hook)(void);

// A unit's identifier is its index in the table plus one, which leaves 0 free to report failure.
// Cancelling returns a pending slot straight to the free list.
struct WorkUnit {
    uint8_t in_use;     // submitted and not yet collected
    uint8_t started;    // handed to a worker
    uint8_t completed;  // the function has returned
    uint8_t waited;     // a workqueue_wait caller has claimed it
    int semaphore;      // created by a waiter, 0 if none
    WorkUnitFunction *function;
    void *argument;
    int result;
    int next;  // free list or pending list, -1 at the end
};

struct WorkQueue;

// Passed to the worker's thread as its parameter. The worker array is never resized, so this
// address stays valid, unlike addresses in the unit table.
struct WorkerThreadData {
    WorkQueue *wq;
    int semaphore;  // wake-up call, 0 of 1
    uint8_t terminate;
    int wu_index;  // the unit being run, -1 when idle
};

struct WorkerThread {
    int thread;
    WorkerThreadData data;
};

struct WorkQueue {
    int max_concurrency;
    int concurrency_semaphore;
    int dispatcher_thread;
    int dispatcher_semaphore;  // counts reasons for the dispatcher to look again
    uint8_t dispatcher_terminate;
    uint8_t busy;  // written under the mutex, read without it
    // Callers of workqueue_wait_all waiting for the queue to go idle; each gets
    // its own signal, so concurrent callers all return.
    int send_idle_signal;
    int idle_semaphore;
    int mutex;
    WorkerThread *worker_threads;
    WorkUnit *work_queue;
    int work_queue_size;
    // Units leave from the front and join at the end, so they start in order of submission. Both
    // ends are -1 when nothing is pending.
    int first_pending;
    int last_pending;
    int first_free;
};

// Queues are created and destroyed by one thread, so no lock.
IDArray workqueues = ID_ARRAY_INITIALIZER(10, 0);

WorkQueue *get_queue(int workqueue)
{
    return static_cast<WorkQueue *>(id_array_get(&workqueues, workqueue));
}

void set_busy(WorkQueue *wq, bool busy)
{
    std::atomic_ref<uint8_t>(wq->busy).store(busy ? 1 : 0, std::memory_order_relaxed);
}

// Call with the mutex held and only for a slot that is off the pending list, as its link is
// overwritten. The slot goes to the front of the free list, so its identifier is soon reused: once
// unit 3 is collected, 3 names the next unit submitted.
void free_unit(WorkQueue *wq, int index)
{
    WorkUnit *unit = &wq->work_queue[index];
    unit->in_use = 0;
    unit->waited = 0;
    unit->next = wq->first_free;
    wq->first_free = index;
}

// The index of a unit identifier, or -1 when it is out of range.  Call with
// the mutex held: the table grows under it.
int unit_index(const WorkQueue *wq, int unit)
{
    return unit >= 1 && unit <= wq->work_queue_size ? unit - 1 : -1;
}

int worker_thread(void *param)
{
    WorkerThreadData *data = static_cast<WorkerThreadData *>(param);
    WorkQueue *wq = data->wq;

    for (;;) {
        semaphore_wait(data->semaphore);
        mutex_lock(wq->mutex);
        const int index = data->wu_index;
        if (index < 0) {
            // A unit already handed over still runs; termination is only
            // honoured while idle.
            const bool terminate = data->terminate;
            mutex_unlock(wq->mutex);
            if (terminate) {
                break;
            }
            continue;
        }
        // Both are copied out under the mutex, because a submit, even one made by the function
        // itself, can move the table while the function runs.
        WorkUnitFunction *function = wq->work_queue[index].function;
        void *argument = wq->work_queue[index].argument;
        mutex_unlock(wq->mutex);

        const int result = function(argument);

        mutex_lock(wq->mutex);
        // Look the unit up again: the table may have grown and moved meanwhile.
        WorkUnit *unit = &wq->work_queue[index];
        unit->result = result;
        unit->completed = 1;
        if (unit->semaphore) {
            // Signalled with the mutex held: the waiter needs the mutex to leave its loop and
            // destroy the semaphore, so it cannot do that before this call is over.
            semaphore_signal(unit->semaphore);
        }
        data->wu_index = -1;
        mutex_unlock(wq->mutex);
        semaphore_signal(wq->dispatcher_semaphore);
    }
    return 0;
}

int dispatcher_thread(void *param)
{
    WorkQueue *wq = static_cast<WorkQueue *>(param);

    for (;;) {
        semaphore_wait(wq->dispatcher_semaphore);
        mutex_lock(wq->mutex);
        // Once the queue is being destroyed nothing more is handed out, so
        // units still pending then never run.
        const bool terminate = wq->dispatcher_terminate;
        if (!terminate) {
            bool any_busy = false;
            // With two idle workers and units 5, 6 and 7 pending, one pass hands out 5 and 6; 7
            // stays at the front until a worker reports back.
            for (int i = 0; i < wq->max_concurrency; i++) {
                WorkerThreadData *data = &wq->worker_threads[i].data;
                if (data->wu_index < 0 && wq->first_pending >= 0) {
                    const int index = wq->first_pending;
                    WorkUnit *unit = &wq->work_queue[index];
                    wq->first_pending = unit->next;
                    if (wq->first_pending < 0) {
                        wq->last_pending = -1;
                    }
                    unit->started = 1;
                    data->wu_index = index;
                    // The index has to be set before this wake-up, since a worker that wakes
                    // without a unit goes back to waiting.
                    semaphore_signal(data->semaphore);
                }
                if (data->wu_index >= 0) {
                    any_busy = true;
                }
            }
            set_busy(wq, any_busy);
            // No worker has a unit, so nothing is pending either: an idle worker would have been
            // given it. The callers counted so far get one signal each.
            if (!any_busy) {
                for (; wq->send_idle_signal > 0; wq->send_idle_signal--) {
                    semaphore_signal(wq->idle_semaphore);
                }
            }
        }
        mutex_unlock(wq->mutex);
        if (terminate) {
            break;
        }
    }
    return 0;
}

// Stops the first num_workers workers (each finishes a unit it was given).
void stop_workers(WorkQueue *wq, int num_workers)
{
    for (int i = 0; i < num_workers; i++) {
        WorkerThread *worker = &wq->worker_threads[i];
        mutex_lock(wq->mutex);
        worker->data.terminate = 1;
        mutex_unlock(wq->mutex);
        semaphore_signal(worker->data.semaphore);
        thread_wait(worker->thread);
    }
}

// Frees everything a queue owns once its threads have stopped.  Handles a
// partly built queue: identifiers not made yet are 0, arrays not made are null.
void free_queue(WorkQueue *wq, int id)
{
    if (wq->worker_threads) {
        for (int i = 0; i < wq->max_concurrency; i++) {
            semaphore_destroy(wq->worker_threads[i].data.semaphore);
        }
    }
    mem_free(wq->work_queue);
    mem_free(wq->worker_threads);
    mutex_destroy(wq->mutex);
    semaphore_destroy(wq->idle_semaphore);
    semaphore_destroy(wq->dispatcher_semaphore);
    semaphore_destroy(wq->concurrency_semaphore);
    mem_free(wq);
    id_array_release(&workqueues, id);
}

}  // namespace

int workqueue_create(int max_concurrency)
{
    if (max_concurrency <= 0) {
        return 0;
    }
    WorkQueue *wq = static_cast<WorkQueue *>(mem_alloc(sizeof(WorkQueue), alignof(WorkQueue), MEM_ALLOC_CLEAR));
    if (!wq) {
        return 0;
    }
    const int id = id_array_register(&workqueues, wq);
    if (!id) {
        mem_free(wq);
        return 0;
    }
    const int n = max_concurrency;
    wq->max_concurrency = n;
    wq->work_queue_size = n;
    wq->first_pending = -1;
    wq->last_pending = -1;
    wq->first_free = 0;

    wq->concurrency_semaphore = semaphore_create(n, n);
    wq->dispatcher_semaphore = semaphore_create(0, semaphore_max_value());
    wq->idle_semaphore = semaphore_create(0, semaphore_max_value());
    wq->mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    wq->worker_threads = static_cast<WorkerThread *>(
        mem_alloc(int64_t(n) * int64_t(sizeof(WorkerThread)), alignof(WorkerThread), MEM_ALLOC_CLEAR));
    wq->work_queue = static_cast<WorkUnit *>(
        mem_alloc(int64_t(n) * int64_t(sizeof(WorkUnit)), alignof(WorkUnit), MEM_ALLOC_CLEAR));
    if (!wq->concurrency_semaphore || !wq->dispatcher_semaphore || !wq->idle_semaphore || !wq->mutex
        || !wq->worker_threads || !wq->work_queue) {
        free_queue(wq, id);
        return 0;
    }
    for (int i = 0; i < n; i++) {
        wq->work_queue[i].next = i + 1 < n ? i + 1 : -1;
    }

    // Filled in for all workers before the first thread starts. The -1 matters, because the
    // cleared memory would say that the worker holds unit 0.
    for (int i = 0; i < n; i++) {
        WorkerThreadData *data = &wq->worker_threads[i].data;
        data->wq = wq;
        data->terminate = 0;
        data->wu_index = -1;
        data->semaphore = semaphore_create(0, 1);
    }
    for (int i = 0; i < n; i++) {
        WorkerThread *worker = &wq->worker_threads[i];
        if (worker->data.semaphore) {
            worker->thread = thread_create(worker_thread, &worker->data);
        }
        // The field is still 0 from the cleared allocation when the semaphore could not be made,
        // so this catches both failures. Only the workers before this one have a thread to stop.
        if (!worker->thread) {
            stop_workers(wq, i);
            free_queue(wq, id);
            return 0;
        }
    }

    ThreadAttributes attr{};
    attr.priority = 0;
    attr.stack_size = 4096;
    attr.affinity = 0;
    wq->dispatcher_thread = thread_create_with_attr(&attr, dispatcher_thread, wq);
    if (!wq->dispatcher_thread) {
        stop_workers(wq, n);
        free_queue(wq, id);
        return 0;
    }
    return id;
}

void workqueue_test_set_destroy_hook(void (*hook)(void))
{
    destroy_hook = hook;
}

void workqueue_destroy(int workqueue)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return;
    }
    // Let any call still inside the lock finish first.
    mutex_lock(wq->mutex);
    mutex_unlock(wq->mutex);

    mutex_lock(wq->mutex);
    wq->dispatcher_terminate = 1;
    mutex_unlock(wq->mutex);
    semaphore_signal(wq->dispatcher_semaphore);
    // The dispatcher ends first, so that no worker is handed a unit while the workers are being
    // stopped.
    thread_wait(wq->dispatcher_thread);
    if (destroy_hook) {
        destroy_hook();
    }

    stop_workers(wq, wq->max_concurrency);
    free_queue(wq, workqueue);
}

int workqueue_submit(int workqueue, WorkUnitFunction *function, void *argument)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq || !function) {
        return 0;
    }
    mutex_lock(wq->mutex);

    // With no free slot the table grows by a fifth, rounded up, or by the number of workers if
    // that is more. With 4 workers, 4 slots become 8 (a fifth would add 1) and 100 become 120.
    if (wq->first_free < 0) {
        const int old_size = wq->work_queue_size;
        const int grow_by = std::max((old_size + 4) / 5, wq->max_concurrency);
        const int64_t new_size = int64_t(old_size) + grow_by;
        WorkUnit *table = new_size <= INT32_MAX
            ? static_cast<WorkUnit *>(mem_realloc(wq->work_queue, new_size * int64_t(sizeof(WorkUnit)), 0))
            : nullptr;
        if (!table) {
            mutex_unlock(wq->mutex);
            return 0;
        }
        for (int i = old_size; i < new_size; i++) {
            table[i] = WorkUnit{};
            table[i].next = i + 1 < new_size ? i + 1 : -1;
        }
        wq->work_queue = table;
        wq->work_queue_size = static_cast<int>(new_size);
        wq->first_free = old_size;
    }

    const int index = wq->first_free;
    WorkUnit *unit = &wq->work_queue[index];
    wq->first_free = unit->next;
    unit->in_use = 1;
    unit->started = 0;
    unit->completed = 0;
    unit->waited = 0;
    unit->semaphore = 0;
    unit->function = function;
    unit->argument = argument;
    unit->next = -1;
    if (wq->last_pending >= 0) {
        wq->work_queue[wq->last_pending].next = index;
    } else {
        wq->first_pending = index;
    }
    wq->last_pending = index;
    set_busy(wq, true);
    semaphore_signal(wq->dispatcher_semaphore);

    mutex_unlock(wq->mutex);
    return index + 1;
}

// Returns 0 only for a unit that is in use and not completed. An unknown queue, a number out of
// range and a collected unit count as done, so a polling loop ends. Polling does not free the
// slot.
int workqueue_poll(int workqueue, int unit)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return 1;
    }
    mutex_lock(wq->mutex);
    const int index = unit_index(wq, unit);
    const int done = index < 0 || !wq->work_queue[index].in_use || wq->work_queue[index].completed;
    mutex_unlock(wq->mutex);
    return done;
}

int workqueue_wait(int workqueue, int unit)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return 0;
    }
    mutex_lock(wq->mutex);
    const int index = unit_index(wq, unit);
    // A unit somebody else is already waiting for is theirs to collect; a
    // second collector would free it twice.
    if (index < 0 || !wq->work_queue[index].in_use || wq->work_queue[index].waited) {
        mutex_unlock(wq->mutex);
        return 0;
    }
    // Claimed before the mutex is first let go; from here on cancel, wait_all and other waiters
    // leave the slot alone, so the index stays ours.
    wq->work_queue[index].waited = 1;

    if (!wq->work_queue[index].completed) {
        const int semaphore = semaphore_create(0, 1);
        wq->work_queue[index].semaphore = semaphore;
        // The flag decides, not the wake-up, and the slot is looked up afresh each round because
        // the table can move while the mutex is open. If no semaphore could be made, the loop
        // polls and yields.
        while (!wq->work_queue[index].completed) {
            mutex_unlock(wq->mutex);
            if (semaphore) {
                semaphore_wait(semaphore);
            } else {
                thread_yield();
            }
            mutex_lock(wq->mutex);
        }
        wq->work_queue[index].semaphore = 0;
        semaphore_destroy(semaphore);
    }

    const int result = wq->work_queue[index].result;
    free_unit(wq, index);
    mutex_unlock(wq->mutex);
    return result;
}

int workqueue_cancel(int workqueue, int unit)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return 0;
    }
    mutex_lock(wq->mutex);
    const int index = unit_index(wq, unit);
    // Cancelling a unit that has a waiter would leave that waiter blocked for good.
    if (index < 0 || !wq->work_queue[index].in_use || wq->work_queue[index].started
        || wq->work_queue[index].waited) {
        mutex_unlock(wq->mutex);
        return 0;
    }
    // The list is linked one way, so the walk remembers the predecessor. With 2, 5 and 7 pending,
    // cancelling 5 links 2 to 7, and cancelling 7 instead makes 5 the last. Cancelling an only
    // unit leaves both ends at -1.
    int previous = -1;
    int current = wq->first_pending;
    while (current >= 0 && current != index) {
        previous = current;
        current = wq->work_queue[current].next;
    }
    if (current < 0) {
        mutex_unlock(wq->mutex);
        return 0;
    }
    const int next = wq->work_queue[index].next;
    if (previous < 0) {
        wq->first_pending = next;
    } else {
        wq->work_queue[previous].next = next;
    }
    if (wq->last_pending == index) {
        wq->last_pending = previous;
    }
    free_unit(wq, index);
    mutex_unlock(wq->mutex);
    return 1;
}

void workqueue_wait_all(int workqueue)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return;
    }
    mutex_lock(wq->mutex);
    wq->send_idle_signal++;
    mutex_unlock(wq->mutex);
    // Needed on a queue that is already idle: no worker will report back there, so nothing else
    // would make the dispatcher look.
    semaphore_signal(wq->dispatcher_semaphore);
    semaphore_wait(wq->idle_semaphore);

    mutex_lock(wq->mutex);
    for (int i = 0; i < wq->work_queue_size; i++) {
        const WorkUnit &unit = wq->work_queue[i];
        // The results of unclaimed units are dropped here. A unit with a waiter is left to that
        // waiter, and one submitted meanwhile stays if it has not completed.
        if (unit.in_use && unit.completed && !unit.waited) {
            free_unit(wq, i);
        }
    }
    mutex_unlock(wq->mutex);
}

// Takes no mutex. The flag is cleared only by a dispatcher pass that finds no worker with a unit,
// so it can still read 1 shortly after the last function has returned.
int workqueue_is_busy(int workqueue)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return 0;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return std::atomic_ref<uint8_t>(wq->busy).load(std::memory_order_relaxed);
}

int workqueue_table_size(int workqueue)
{
    WorkQueue *wq = get_queue(workqueue);
    if (!wq) {
        return 0;
    }
    mutex_lock(wq->mutex);
    const int size = wq->work_queue_size;
    mutex_unlock(wq->mutex);
    return size;
}
