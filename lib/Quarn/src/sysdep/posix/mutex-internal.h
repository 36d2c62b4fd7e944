#pragma once

// The POSIX mutex record, shared with the condition variables that wait on it.

#include <pthread.h>

struct SysMutex {
    pthread_mutex_t mutex;  // always recursive
};
