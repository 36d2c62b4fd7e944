#pragma once

// Work queues: submitted functions run on a fixed set of worker threads, in
// submission order, at most one per worker at a time.  Callers poll or wait
// for a unit by its identifier and collect its result.  Queue identifiers are
// positive (0 = none); unit identifiers are positive within their queue.
// Queues must be created and destroyed by one thread; the other operations may
// be called from any thread.

// A unit's work; its result is handed to whoever collects the unit.
typedef int WorkUnitFunction(void *argument);

// A queue with max_concurrency (>= 1) workers, or 0.
int workqueue_create(int max_concurrency);

// Lets the running units finish, drops the pending ones (they never run),
// stops all threads and frees the queue.
void workqueue_destroy(int workqueue);

// Queues function(argument); answers the unit identifier, or 0 for an unknown
// queue, a null function or no memory.
int workqueue_submit(int workqueue, WorkUnitFunction *function, void *argument);

// 0 while the unit is pending or running; 1 once it has completed, and also
// for anything that names no unit, so a polling loop never hangs.
int workqueue_poll(int workqueue, int unit);

// Blocks until the unit has completed, frees it and answers its result; 0 for
// an identifier that names no unit, or for a unit another caller is already
// waiting for.
int workqueue_wait(int workqueue, int unit);

// Removes a unit that has not started and frees it (1); 0 when it has
// started, is being waited for, or names nothing.
int workqueue_cancel(int workqueue, int unit);

// Blocks until nothing is pending or running, then frees every completed unit
// (their results are discarded) except those another caller is waiting for.
void workqueue_wait_all(int workqueue);

// 1 while a unit is pending or running; 0 otherwise or for an unknown queue.
int workqueue_is_busy(int workqueue);
