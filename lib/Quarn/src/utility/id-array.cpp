/*
 * Hands out the lowest free identifier for an object pointer and keeps the pointer in a slot found
 * from that identifier. Registration fills the slot at first_free while that lies below size, and
 * otherwise grows the storage; release empties a slot and lowers first_free, and cleaning trims
 * the unused end. Ordinary storage is one block that may move when resized, while thread-safe
 * storage is a chain whose blocks stay where they are, so that lookups can walk it without the
 * lock. slot_of, read_slot and write_slot hide this difference from the rest. A null slot means a
 * free identifier.
 */
#include "utility/id-array.h"

#include <climits>
#include <cstring>

#include <quarn/memory.h>

namespace {

constexpr int SLOT_FLAGS = MEM_ALLOC_HINT | MEM_ALLOC_TEMP;

// The release order pairs with the acquire order in load_shared: a thread that sees a newly stored
// pointer also sees what was written to the block or object before it.
template <typename T>
void store_shared(T &field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

using quarn::id_array_detail::load_shared;

// The block of a thread-safe array holding identifier `id`, or null.
void **chain_block(const IDArray *array, int id)
{
    // The link to the next block sits at index expand_by, just past the slots. With expand_by 10,
    // identifier 25 follows two links and is then slot 5 of that block.
    void **block = load_shared(array->array);
    for (int n = id / array->expand_by; n > 0 && block; n--) {
        block = static_cast<void **>(load_shared(block[array->expand_by]));
    }
    return block;
}

// The slot of an identifier below `size`, or null when its block is missing.
void **slot_of(const IDArray *array, int id)
{
    if (!array->threadsafe) {
        return &array->array[id];
    }
    void **block = chain_block(array, id);
    return block ? &block[id % array->expand_by] : nullptr;
}

void *read_slot(const IDArray *array, void **slot)
{
    return array->threadsafe ? load_shared(*slot) : *slot;
}

void write_slot(const IDArray *array, void **slot, void *object)
{
    if (array->threadsafe) {
        store_shared(*slot, object);
    } else {
        *slot = object;
    }
}

// The lowest empty identifier above `id`, or `size`.
int next_free(const IDArray *array, int id)
{
    // The search can start above id, because first_free was the lowest empty identifier and has
    // just been filled.
    for (int i = id + 1; i < array->size; i++) {
        void **slot = slot_of(array, i);
        if (!slot || !read_slot(array, slot)) {
            return i;
        }
    }
    return array->size;
}

int highest_used(const IDArray *array)
{
    // Identifier 0 is never handed out, so the scan stops at 1 and a result of 0 can mean that
    // nothing is in use.
    for (int i = array->size - 1; i >= 1; i--) {
        void **slot = slot_of(array, i);
        if (slot && read_slot(array, slot)) {
            return i;
        }
    }
    return 0;
}

// The array's mutex, made and installed on first use.
SysMutexID install_mutex(IDArray *array)
{
    SysMutexID mutex = load_shared(array->mutex);
    if (mutex) {
        return mutex;
    }
    SysMutexID mine = sys_mutex_create(0, 0);
    if (!mine) {
        return nullptr;
    }
    // Two threads may both get here with a mutex of their own. The exchange lets only one install
    // it; the other destroys its own and returns the winner's, which the failed exchange has
    // written into expected.
    SysMutexID expected = nullptr;
    if (std::atomic_ref<SysMutexID>(array->mutex)
            .compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) {
        return mine;
    }
    sys_mutex_destroy(mine);
    return expected;
}

int grow_ordinary(IDArray *array, void *object)
{
    // Computed in 64 bits so that passing INT_MAX is detected instead of overflowing. An empty
    // array with first_free 1 and expand_by 10 gets size 11, which gives identifiers 1 to 10 and
    // leaves slot 0 unused.
    const int64_t new_size = int64_t(array->first_free) + array->expand_by;
    if (new_size <= array->size || new_size > INT_MAX) {
        return 0;
    }
    void **slots = static_cast<void **>(
        mem_realloc(array->array, new_size * int64_t(sizeof(void *)), SLOT_FLAGS));
    // The array's fields are changed only after this check, so a failed growth leaves its pointer,
    // size and counts as they were.
    if (!slots) {
        return 0;
    }
    // Only the added slots are cleared. They must be null, since that is how the searches
    // recognise a free identifier.
    std::memset(slots + array->size, 0, size_t(new_size - array->size) * sizeof(void *));
    const int id = array->first_free;
    slots[id] = object;
    array->array = slots;
    array->size = int(new_size);
    array->num_used++;
    array->first_free = id + 1;
    return id;
}

// Runs with the array's mutex held. Existing blocks are not moved or copied, because id_array_get
// may be reading them at the same time.
int grow_threadsafe(IDArray *array, void *object)
{
    const int expand_by = array->expand_by;
    if (int64_t(array->size) + expand_by > INT_MAX) {
        return 0;
    }
    // One element more than expand_by, for the link to the next block. Clearing it below also
    // marks this block as the end of the chain.
    void **block = static_cast<void **>(
        mem_alloc(int64_t(expand_by + 1) * int64_t(sizeof(void *)), 4, SLOT_FLAGS));
    if (!block) {
        return 0;
    }
    std::memset(block, 0, size_t(expand_by + 1) * sizeof(void *));
    const int id = array->first_free;
    block[id % expand_by] = object;

    // Publish the filled block before the size that makes it reachable.
    if (!array->array) {
        store_shared(array->array, block);
    } else {
        // Plain reads are enough here, since links are changed only under the mutex the caller
        // holds.
        void **last = array->array;
        while (last[expand_by]) {
            last = static_cast<void **>(last[expand_by]);
        }
        store_shared(last[expand_by], static_cast<void *>(block));
    }
    store_shared(array->size, array->size + expand_by);
    array->num_used++;
    array->first_free = id + 1;
    return id;
}

}  // namespace

int id_array_register(IDArray *array, void *object)
{
    // With expand_by 1 the first thread-safe block would hold only identifier 0, leaving no room
    // for identifier 1, so that combination is refused.
    if (!array || !object || array->expand_by <= 0
        || (array->threadsafe && array->expand_by == 1)) {
        return 0;
    }
    SysMutexID mutex = nullptr;
    if (array->threadsafe) {
        mutex = install_mutex(array);
        if (!mutex) {
            return 0;
        }
        sys_mutex_lock(mutex, -1);
    }

    int id;
    if (array->first_free < array->size) {
        id = array->first_free;
        void **slot = slot_of(array, id);
        if (slot) {
            array->num_used++;
            write_slot(array, slot, object);
            array->first_free = next_free(array, id);
        } else {
            id = 0;
        }
    } else if (array->threadsafe) {
        id = grow_threadsafe(array, object);
    } else {
        id = grow_ordinary(array, object);
    }

    if (mutex) {
        sys_mutex_unlock(mutex);
    }
    return id;
}

int id_array_find(const IDArray *array, void *object)
{
    // Empty slots hold null, so null names no object.
    if (!array || !object) {
        return 0;
    }
    SysMutexID mutex = nullptr;
    if (array->threadsafe) {
        mutex = load_shared(array->mutex);
        // Without a mutex nothing has been registered yet, or a clean has freed everything, so
        // there is nothing to search.
        if (!mutex) {
            return 0;
        }
        sys_mutex_lock(mutex, -1);
    }
    int found = 0;
    for (int i = 1; i < array->size; i++) {
        void **slot = slot_of(array, i);
        if (slot && read_slot(array, slot) == object) {
            found = i;
            break;
        }
    }
    if (mutex) {
        sys_mutex_unlock(mutex);
    }
    return found;
}

void id_array_set(IDArray *array, int id, void *object)
{
    // For a thread-safe array the size is read with acquire order, which makes the blocks linked
    // before that size was stored visible to slot_of.
    if (!array || id < 1 || id >= id_array_size(array)) {
        return;
    }
    void **slot = slot_of(array, id);
    if (slot) {
        write_slot(array, slot, object);
    }
}

void id_array_release(IDArray *array, int id)
{
    if (!array) {
        return;
    }
    SysMutexID mutex = nullptr;
    if (array->threadsafe) {
        mutex = load_shared(array->mutex);
        if (!mutex) {
            return;
        }
        sys_mutex_lock(mutex, -1);
    }

    // The range is tested under the lock, because another thread may be changing size. An
    // identifier outside it gives a null slot, and the release does nothing.
    void **slot = id >= 1 && id < array->size ? slot_of(array, id) : nullptr;
    // An empty slot is left alone: counting it again would let a repeated
    // release free the storage of identifiers still in use.
    if (slot && read_slot(array, slot)) {
        // Keeps first_free the lowest gap. With 1 to 5 in use, releasing 2 and then 4 leaves it at
        // 2; the next registration takes 2, and next_free then finds 4.
        if (id < array->first_free) {
            array->first_free = id;
        }
        write_slot(array, slot, nullptr);
        array->num_used--;
        // An ordinary array gives up its storage with its last object. A thread-safe one keeps its
        // blocks, since a reader without the lock may be inside one; only id_array_clean removes
        // them.
        if (array->num_used == 0 && !array->threadsafe) {
            mem_free(array->array);
            array->array = nullptr;
            array->size = 0;
        }
    }

    if (mutex) {
        sys_mutex_unlock(mutex);
    }
}

void id_array_clean(IDArray *array)
{
    if (!array) {
        return;
    }
    if (!array->threadsafe) {
        const int highest = highest_used(array);
        if (highest) {
            // Slot 0 is stored too, so a highest identifier of 5 needs 6 slots. If the call fails,
            // pointer and size stay unchanged.
            void **slots = static_cast<void **>(mem_realloc(
                array->array, int64_t(highest + 1) * int64_t(sizeof(void *)), SLOT_FLAGS));
            if (slots) {
                array->array = slots;
                array->size = highest + 1;
            }
        } else {
            mem_free(array->array);
            array->array = nullptr;
            array->size = 0;
        }
        return;
    }

    SysMutexID mutex = load_shared(array->mutex);
    if (!mutex) {
        return;
    }
    sys_mutex_lock(mutex, -1);
    const int expand_by = array->expand_by;
    const int highest = highest_used(array);
    // Rounded up to whole blocks, as a block can only be freed entire. With expand_by 10, a
    // highest identifier of 9 keeps 10 slots and 25 keeps 30.
    const int new_size = highest ? (highest / expand_by + 1) * expand_by : 0;

    // Cut the chain after the last block that is kept.
    void **rest;
    if (new_size == 0) {
        rest = array->array;
        store_shared(array->array, static_cast<void **>(nullptr));
    } else {
        void **last = chain_block(array, new_size - 1);
        rest = static_cast<void **>(last[expand_by]);
        store_shared(last[expand_by], static_cast<void *>(nullptr));
    }
    // Between the cut and this store, a reader that still sees the old size meets the null link
    // and answers null.
    store_shared(array->size, new_size);
    while (rest) {
        // The link is inside the block, so it has to be read before the block is freed.
        void **next = static_cast<void **>(rest[expand_by]);
        mem_free(rest);
        rest = next;
    }
    sys_mutex_unlock(mutex);

    if (new_size == 0) {
        // The mutex is unlocked and detached before it is destroyed, and the next registration
        // makes a new one. No other thread may still be waiting on it when a clean empties the
        // array.
        store_shared(array->mutex, static_cast<SysMutexID>(nullptr));
        sys_mutex_destroy(mutex);
    }
}
