#pragma once

// Internal view of the work queues, open to the engine's tests.

// The number of entries in the queue's unit table (0 for an unknown queue).
int workqueue_table_size(int workqueue);

// Called by workqueue_destroy() once the dispatcher has ended and before the
// running units are waited for, on the destroying thread.  Null removes it.
void workqueue_test_set_destroy_hook(void (*hook)(void));
