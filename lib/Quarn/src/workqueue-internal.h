#pragma once

// Internal view of the work queues, open to the engine's tests.

// The number of entries in the queue's unit table (0 for an unknown queue).
int workqueue_table_size(int workqueue);
