// The cache of generated programs, keyed by shader key: open addressing
// with linear probing, least-recently-used eviction or growth.

#include <quarn/memory.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Keeps one entry per shader key and hands out pointers into its array. shader_table_lookup claims
// a free slot for a new key; when none is left it grows the array or gives up the entry unused for
// longest, and reports through invalidate_ret that earlier pointers are void. A new entry has
// program 0, which the caller replaces by building the program. A used entry owns its program and
// location array; copying it to a new array passes that ownership on, so the old array is freed
// without releasing entries.
struct TableEntry {
    uint64_t last_used;  // 0: free slot
    uint32_t key;
    ShaderInfo shader;
};

TableEntry *shader_table;
int shader_table_size;
uint64_t last_used_counter = 1;
uint8_t allow_dynamic_resize;

void update_last_used(TableEntry *entry)
{
    entry->last_used = last_used_counter;
    // Steps of 2 from 1 keep every stamp odd, so even after a wrap none is 0, the mark of a free
    // slot.
    last_used_counter += 2;
}

void release_entry(TableEntry *entry)
{
    if (entry->shader.program && entry->shader.program != 0xFFFFFFFFu) {
        opengl_delete_program(entry->shader.program);
    }
    entry->shader.program = 0;
    mem_free(entry->shader.user_uniforms);
    entry->shader.user_uniforms = nullptr;
    entry->shader.num_user_uniforms = 0;
}

// The slot holding `key`, or a newly claimed free one; null when full.
TableEntry *lookup_entry(TableEntry *table, int size, uint32_t key, bool touch)
{
    if (size <= 0) {
        return nullptr;
    }
    const int start = int(key % uint32_t(size));
    int i = start;
    do {
        TableEntry *entry = &table[i];
        // The key is compared before the free test. A free slot that still holds this key is also
        // right, as its shader was released or zeroed and has program 0.
        if (entry->key == key) {
            if (touch) {
                update_last_used(entry);
            }
            return entry;
        }
        if (entry->last_used == 0) {
            entry->key = key;
            if (touch) {
                update_last_used(entry);
            }
            return entry;
        }
        i = (i + 1) % size;
    } while (i != start);
    return nullptr;
}

int expand_table(int new_size)
{
    if (new_size < shader_table_size) {
        return 1;
    }
    TableEntry *table = static_cast<TableEntry *>(
        mem_alloc(int64_t(new_size) * sizeof(TableEntry), 0, MEM_ALLOC_CLEAR));
    if (!table) {
        return 0;
    }
    for (int i = 0; i < shader_table_size; i++) {
        if (shader_table[i].last_used) {
            // Positions depend on the size: key 150 starts at slot 50 of 100 but at slot 150 of
            // 200. Without touch the copied stamps keep their order of age.
            TableEntry *slot = lookup_entry(table, new_size, shader_table[i].key, false);
            if (slot) {
                *slot = shader_table[i];
            }
        }
    }
    mem_free(shader_table);
    shader_table = table;
    shader_table_size = new_size;
    return 1;
}

// Places every used entry where probing finds it, at the same size.
void rebuild_table(void)
{
    TableEntry *old = shader_table;
    const int size = shader_table_size;
    TableEntry *table = static_cast<TableEntry *>(
        mem_alloc(int64_t(size) * sizeof(TableEntry), 0, MEM_ALLOC_CLEAR));
    if (!table) {
        return;
    }
    for (int i = 0; i < size; i++) {
        if (old[i].last_used) {
            TableEntry *slot = lookup_entry(table, size, old[i].key, false);
            if (slot) {
                *slot = old[i];
            }
        }
    }
    mem_free(old);
    shader_table = table;
}

}  // namespace

int shader_table_init(int table_size, int dynamic_resize)
{
    // Only a growing table may start empty.
    if (dynamic_resize ? table_size < 0 : table_size < 1) {
        table_size = 1;
    }
    for (int i = 0; i < shader_table_size; i++) {
        if (shader_table[i].last_used) {
            release_entry(&shader_table[i]);
        }
    }
    mem_free(shader_table);
    shader_table = nullptr;
    shader_table_size = 0;
    last_used_counter = 1;
    allow_dynamic_resize = dynamic_resize != 0;
    if (table_size > 0) {
        return expand_table(table_size);
    }
    return 1;
}

ShaderInfo *shader_table_lookup(uint32_t key, int *invalidate_ret)
{
    bool rebuilt = false;
    for (;;) {
        TableEntry *entry = lookup_entry(shader_table, shader_table_size, key, true);
        if (entry) {
            if (invalidate_ret) {
                *invalidate_ret = rebuilt ? 1 : 0;
            }
            return &entry->shader;
        }
        if (invalidate_ret) {
            *invalidate_ret = 1;
        }
        rebuilt = true;
        if (allow_dynamic_resize && expand_table(shader_table_size + 100)) {
            continue;
        }
        if (shader_table_size == 0) {
            return nullptr;
        }
        TableEntry *oldest = &shader_table[0];
        for (int i = 1; i < shader_table_size; i++) {
            // Age is a distance from the counter, so unsigned wrap-around keeps the order right.
            if (last_used_counter - shader_table[i].last_used
                > last_used_counter - oldest->last_used) {
                oldest = &shader_table[i];
            }
        }
        release_entry(oldest);
        oldest->key = key;
        update_last_used(oldest);
        // The reused slot need not be where the new key's probing starts, so entries are placed
        // afresh before the loop looks again. If memory for that runs out, the key is still found,
        // because probing a full table visits every slot.
        rebuild_table();
    }
}

void shader_table_clear(void)
{
    for (int i = 0; i < shader_table_size; i++) {
        if (shader_table[i].last_used) {
            release_entry(&shader_table[i]);
            shader_table[i].last_used = 0;
        }
    }
    // A fixed table keeps its array, so it stays usable without another shader_table_init.
    if (allow_dynamic_resize) {
        mem_free(shader_table);
        shader_table = nullptr;
        shader_table_size = 0;
    }
}

int shader_table_used(void)
{
    int used = 0;
    for (int i = 0; i < shader_table_size; i++) {
        used += shader_table[i].last_used != 0;
    }
    return used;
}
