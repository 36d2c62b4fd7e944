#pragma once

// Registry mapping small positive identifiers to objects (0 = none).
//
// An ordinary array keeps one block of slots and is not thread-safe. A
// thread-safe array keeps a chain of blocks of `expand_by` slots plus a link
// to the next block; registration, lookup by object and release lock its own
// mutex, while id_array_get reads without a lock. That is safe because blocks
// are only ever appended, and only removed by id_array_clean behind the
// highest identifier in use; the shared fields of a thread-safe array are
// therefore read and written atomically.

#include <atomic>
#include <cstdint>

#include "sysdep/sys-thread.h"

struct IDArray {
    void **array;
    int first_free;  // lowest empty identifier, or `size` when none
    int num_used;
    int size;        // identifiers 1 ... size-1 have storage
    int expand_by;   // positive; a thread-safe array must not use 1
    uint8_t threadsafe;
    SysMutexID mutex;  // thread-safe arrays only, made on first registration
};

// Initialiser for a static array.
#define ID_ARRAY_INITIALIZER(expand_by, threadsafe) \
    IDArray{nullptr, 1, 0, 0, (expand_by), static_cast<uint8_t>(threadsafe), nullptr}

// Answers the identifier of a non-null object, or 0 on failure.
int id_array_register(IDArray *array, void *object);
// The lowest identifier holding `object`, or 0.
int id_array_find(const IDArray *array, void *object);
// Replaces the object of an existing identifier (no lock).
void id_array_set(IDArray *array, int id, void *object);
void id_array_release(IDArray *array, int id);
// Trims storage to the highest identifier in use; frees all when none is.
void id_array_clean(IDArray *array);

namespace quarn::id_array_detail {
template <typename T>
inline T load_shared(const T &field)
{
    return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_acquire);
}
}  // namespace quarn::id_array_detail

inline void *id_array_get(const IDArray *array, int id)
{
    if (!array->threadsafe) {
        if (id < 1 || id >= array->size) {
            return nullptr;
        }
        return array->array[id];
    }
    using quarn::id_array_detail::load_shared;
    if (id < 1 || id >= load_shared(array->size)) {
        return nullptr;
    }
    const int expand_by = array->expand_by;
    void **block = load_shared(array->array);
    for (int n = id / expand_by; n > 0 && block; n--) {
        block = static_cast<void **>(load_shared(block[expand_by]));
    }
    return block ? load_shared(block[id % expand_by]) : nullptr;
}

inline int id_array_size(const IDArray *array)
{
    if (array->threadsafe) {
        return quarn::id_array_detail::load_shared(array->size);
    }
    return array->size;
}
