// The resource table: managers, entries and their identifiers, links between
// entries that share one object, release, and objects made without a file.

#include <climits>
#include <cstdint>
#include <cstring>

#include <quarn/font.h>
#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/texture.h>

#include "resource/core-private.h"
#include "sysdep/sys-files.h"

namespace {

// Hands out identifiers that are a table index plus one, with 0 left for failure. A creating
// function reserves an entry, makes the object, then stores it or gives the entry back. Entries on
// one object form a ring through link_next, and the object is released when no strong member
// remains in it. Reserving may grow and move the table, which repoints the links but not pointers
// held by callers, so those are fetched again from the identifier.
constexpr int TABLE_GROWTH = 100;
constexpr int DEFAULT_TABLE_SIZE = 100;

// The member whose link_next is entry, or null when the ring does not close
// within the step limit.
ResourceInfo *find_predecessor(ResourceInfo *entry)
{
    // The ring is singly linked, so finding the member before an entry takes a walk all the way
    // round. An unshared entry links to itself and is its own answer on the first step.
    ResourceInfo *p = entry;
    for (int step = 0; step < RESOURCE_MAX_RING_STEPS; step++) {
        if (p->link_next == entry) {
            return p;
        }
        p = p->link_next;
    }
    return nullptr;
}

// Turns an entry back into a free one without touching any object.
void clear_entry(ResourceInfo *entry)
{
    // The owner outlives the wipe because the index below is counted from its table. Neighbours in
    // a ring are not told, so a shared entry has to be unlinked before it comes here.
    ResourceManagerPrivate *owner = entry->owner;
    std::memset(static_cast<void *>(entry), 0, sizeof(*entry));
    entry->owner = owner;
    entry->link_next = entry;
    if (owner) {
        const int index = static_cast<int>(entry - owner->resources);
        // Keeps the rule that no free entry lies below the hint: with the hint at 8, freeing index
        // 3 lowers it to 3, while freeing index 9 leaves it at 8.
        if (index < owner->first_maybe_free) {
            owner->first_maybe_free = index;
        }
    }
}

// After the table moved from old_table (old_size entries), repoints every
// link that still holds an old address: first those inside this table, then,
// by walking each ring, those of members in other managers.
void relocate_links(ResourceManagerPrivate *priv, ResourceInfo *old_table, int old_size)
{
    // The old table may already be gone after mem_realloc, so its bounds serve only as numbers to
    // compare with and it is not read.
    const uintptr_t old_begin = reinterpret_cast<uintptr_t>(old_table);
    const uintptr_t old_end = old_begin + static_cast<uintptr_t>(old_size) * sizeof(ResourceInfo);
    ResourceInfo *table = priv->resources;
    auto relocate = [&](ResourceInfo *&link) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(link);
        if (address >= old_begin && address < old_end) {
            // A link that pointed 3 entries past the old start becomes table + 3. Links into other
            // managers' tables fall outside the range and stay as they are.
            link = table + (address - old_begin) / sizeof(ResourceInfo);
        }
    };

    // This table's own links come first, since the walks below start from them and would otherwise
    // step into the old memory.
    for (int i = 0; i < old_size; i++) {
        relocate(table[i].link_next);
    }
    for (int i = 0; i < old_size; i++) {
        ResourceInfo *entry = &table[i];
        if (entry->type == RES_UNUSED || entry->link_next == entry) {
            continue;
        }
        // Only rings with more than one member matter here. Walking from an entry of this table
        // reaches the members in other managers that still point back at its old address.
        ResourceInfo *p = entry->link_next;
        int steps = 0;
        while (p != entry) {
            if (++steps > RESOURCE_MAX_RING_STEPS) {
                // The walk did not come back to the entry, so the ring is broken. The entry
                // becomes free and its object is left alone, as other members may still use it.
                clear_entry(entry);
                break;
            }
            // The link is repaired before it is followed, because a foreign member may still lead
            // into the old table.
            relocate(p->link_next);
            p = p->link_next;
        }
    }
}

bool grow_table(ResourceManagerPrivate *priv)
{
    const int old_size = priv->resources_size;
    // Checked before the addition, so the new size cannot overflow an int.
    if (old_size > INT_MAX - TABLE_GROWTH) {
        return false;
    }
    const int new_size = old_size + TABLE_GROWTH;
    const int64_t bytes = static_cast<int64_t>(new_size) * static_cast<int64_t>(sizeof(ResourceInfo));
    ResourceInfo *old_table = priv->resources;
    ResourceInfo *new_table;
    // A static table lies in the caller's buffer, which mem_realloc must not be given, so its
    // entries are copied out. Clearing resources_is_static further down makes later growth and
    // resource_destroy treat the new table as heap memory.
    if (priv->resources_is_static) {
        new_table = static_cast<ResourceInfo *>(mem_alloc(bytes, alignof(ResourceInfo), 0));
        if (!new_table) {
            return false;
        }
        // A caller-declared manager may have a count of 0, and then there is nothing to copy.
        if (old_size > 0) {
            std::memcpy(static_cast<void *>(new_table), old_table, old_size * sizeof(ResourceInfo));
        }
    } else {
        new_table = static_cast<ResourceInfo *>(mem_realloc(old_table, bytes, 0));
        if (!new_table) {
            return false;
        }
    }
    // Zero is RES_UNUSED, so clearing the added part is what makes those entries free.
    std::memset(static_cast<void *>(new_table + old_size), 0, TABLE_GROWTH * sizeof(ResourceInfo));
    priv->resources = new_table;
    priv->resources_size = new_size;
    priv->resources_is_static = 0;
    // When the block grew in place, the links are still right and need no repair.
    if (new_table != old_table) {
        relocate_links(priv, old_table, old_size);
    }
    return true;
}

// Releases an entry that a creating operation could not complete.
void release_new(ResourceManagerPrivate *priv, int index)
{
    // Wiping is enough: at this point the entry holds no object and has not been put into another
    // entry's ring.
    clear_entry(&priv->resources[index]);
}

// Works on the copy that resource_free_entry took before clearing the entry; type tells which
// union member is valid.
void release_object(ResourceType type, const ResourceInfo &object)
{
    switch (type) {
    case RES_DATA:
        mem_free(object.data);
        break;
    case RES_TEXTURE:
        // A stale weak link keeps its type but has had its object cleared, so 0 can arrive here.
        if (object.texture) {
            texture_destroy(object.texture);
        }
        break;
    case RES_FONT:
        if (object.font) {
            font_destroy(object.font);
        }
        break;
    case RES_SOUND:
        if (object.sound) {
            sound_destroy(object.sound);
        }
        break;
    case RES_FILE:
        if (object.fp) {
            sys_file_close(object.fp);
        }
        break;
    case RES_UNUSED:
    case RES_UNKNOWN:
        break;
    }
}

// Whether some strong member of entry's ring belongs to another manager, so
// that stopping the shared load would fail that manager's resource.
bool shared_with_other_manager(ResourceInfo *entry)
{
    // The walk starts after entry, so entry itself is not tested. Weak members do not count
    // because they do not keep the object, and strong ones of the same manager do not count
    // because resource_free_all is about to free them too.
    ResourceInfo *p = entry->link_next;
    for (int step = 0; p != entry && step < RESOURCE_MAX_RING_STEPS; step++) {
        if (!p->is_weak_link && p->owner != entry->owner) {
            return true;
        }
        p = p->link_next;
    }
    return false;
}

// Makes a new entry for the object of old_id, which may belong to the same manager or another. The
// new entry copies the object, size, offset and load, then joins the ring, and from then on a
// strong link holds the object as firmly as the entry it came from.
int link_resource(ResourceManager *resmgr, ResourceManager *old_resmgr, int old_id, bool weak)
{
    if (!old_resmgr) {
        return 0;
    }
    // The receiving manager may be set up here on first use. The old one is not, as a manager
    // without a record has no entry to link to.
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    ResourceManagerPrivate *old_priv = resource_get_private(old_resmgr, false);
    if (!priv || !old_priv) {
        return 0;
    }
    ResourceInfo *old = resource_get_entry(old_priv, old_id);
    // A stale link has lost its object, and an entry in a broken ring cannot take another member,
    // so both are refused before a table entry is spent.
    if (!old || old->type == RES_UNUSED || old->is_stale_link || !find_predecessor(old)) {
        return 0;
    }

    const int index = resource_add(priv, RES_UNKNOWN);
    if (index < 0) {
        return 0;
    }
    if (priv == old_priv && index == old_id - 1) {
        release_new(priv, index);
        return 0;
    }
    // Adding may have moved the old entry's table.
    old = resource_get_entry(old_priv, old_id);
    // The predecessor is searched for again because it too may have been in the table that moved.
    ResourceInfo *pred = find_predecessor(old);
    if (!pred) {
        release_new(priv, index);
        return 0;
    }
    ResourceInfo *entry = &priv->resources[index];
    entry->type = old->type;
    // Clears the whole union first, since an int member fills only part of it where pointers are
    // wider.
    entry->data = nullptr;
    switch (old->type) {
    case RES_TEXTURE: entry->texture = old->texture; break;
    case RES_FONT: entry->font = old->font; break;
    case RES_SOUND: entry->sound = old->sound; break;
    case RES_FILE: entry->fp = old->fp; break;
    default: entry->data = old->data; break;
    }
    entry->size = old->size;
    // A file link reads the same bytes as the entry it shares its handle with.
    entry->offset = old->offset;
    // The members share one load record. resource_free_entry abandons it only when the last strong
    // member goes, so freeing one link does not stop the load for the others.
    entry->loadinfo = old->loadinfo;
    // The mark comes from the receiving manager, not from the old entry.
    entry->mark = priv->mark;
    entry->is_weak_link = weak ? 1 : 0;
    // Inserts the new entry just before old. With a ring A to B to A and a link made from A, the
    // predecessor is B and the ring becomes A to B to new to A.
    pred->link_next = entry;
    entry->link_next = old;
    return index + 1;
}

}  // namespace

/*------------------------------ Internals ------------------------------*/

ResourceManagerPrivate *resource_get_private(ResourceManager *resmgr, bool init)
{
    if (!resmgr) {
        return nullptr;
    }
    // Without init, a caller-declared manager that has not been used yet gives null and stays
    // untouched.
    if (resmgr->private_ || !init) {
        return resmgr->private_;
    }

    // First use of a caller-declared manager: the table, then the record.
    void *buffer = resmgr->static_buffer;
    const int count = resmgr->static_count;
    // The count is bounded before resource_static_size is called, so that the table and the record
    // together stay within an int. Alignment is checked because both are laid directly into the
    // buffer.
    if (!buffer || reinterpret_cast<uintptr_t>(buffer) % RESOURCE_STATIC_ALIGN != 0 || count < 0
        || count > (INT_MAX - RESOURCE_PRIVATE_SIZE) / RESOURCE_INFO_SIZE
        || resmgr->static_size != resource_static_size(count)) {
        return nullptr;
    }
    std::memset(buffer, 0, resmgr->static_size);
    auto *table = static_cast<ResourceInfo *>(buffer);
    // The record sits right behind the table: with a count of 10 it starts after 10 entries.
    auto *priv = reinterpret_cast<ResourceManagerPrivate *>(table + count);
    priv->resources = table;
    priv->resources_size = count;
    // These flags keep resource_destroy from freeing the caller's manager, record or table, and
    // make grow_table copy the table out of the buffer.
    priv->self_allocated = 0;
    priv->private_is_static = 1;
    priv->resources_is_static = 1;
    priv->mark = 1;
    resmgr->private_ = priv;
    return priv;
}

ResourceInfo *resource_get_entry(ResourceManagerPrivate *priv, int id)
{
    // A table of 100 accepts 1 to 100. The entry found may be unused, so callers that need an
    // object test its type.
    if (!priv || id <= 0 || id > priv->resources_size) {
        return nullptr;
    }
    return &priv->resources[id - 1];
}

int resource_add(ResourceManagerPrivate *priv, ResourceType type)
{
    int index = -1;
    // Starting at the hint skips entries known to be in use, without missing a free one.
    for (int i = priv->first_maybe_free; i < priv->resources_size; i++) {
        if (priv->resources[i].type == RES_UNUSED) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // With no free entry left, the first one added by growth has the old size as its index: a
        // full table of 100 grows to 200 and the answer is 100.
        index = priv->resources_size;
        if (!grow_table(priv)) {
            return -1;
        }
    }
    ResourceInfo *entry = &priv->resources[index];
    std::memset(static_cast<void *>(entry), 0, sizeof(*entry));
    entry->owner = priv;
    entry->link_next = entry;
    entry->type = type;
    // The scan found everything below index in use and index is now taken too, so the hint moves
    // past it. In a full table it equals resources_size, and the next call goes straight to
    // growing.
    priv->first_maybe_free = index + 1;
    return index;
}

// Takes the entry out of its ring, releases the object if no strong member is left, and makes the
// entry free in every case. An entry that is already free is left alone.
void resource_free_entry(ResourceInfo *entry)
{
    if (entry->type == RES_UNUSED) {
        return;
    }
    const ResourceType type = entry->type;
    // The copy keeps the object within reach, as the entry's own fields are cleared before it is
    // known whether the object goes.
    const ResourceInfo object = *entry;
    LoadInfo *loadinfo = entry->loadinfo;
    entry->data = nullptr;
    entry->size = 0;

    bool release = true;
    if (entry->link_next != entry) {
        ResourceInfo *pred = find_predecessor(entry);
        if (!pred) {
            // A broken ring: cut the entry loose and leave the object alone.
            entry->link_next = entry;
            release = false;
        } else {
            ResourceInfo *rest = entry->link_next;
            pred->link_next = rest;
            entry->link_next = entry;

            // The entry is already out of the ring, so it does not count as its own holder. With A
            // strong and B and C weak, freeing B finds A and keeps the object; freeing A finds
            // only B and C, so the object goes.
            bool have_strong = false;
            ResourceInfo *p = rest;
            int steps = 0;
            do {
                if (!p->is_weak_link) {
                    have_strong = true;
                    break;
                }
                p = p->link_next;
            } while (p != rest && ++steps < RESOURCE_MAX_RING_STEPS);

            if (have_strong) {
                // The others keep the object and still wait for its load.
                release = false;
            } else {
                p = rest;
                steps = 0;
                do {
                    // Read before the link is overwritten, or the rest of the ring would be lost.
                    // Each weak member becomes a ring of its own and keeps its type, so its
                    // identifier stays taken and resource_is_stale reports it until it is freed.
                    ResourceInfo *next = p->link_next;
                    p->link_next = p;
                    p->is_stale_link = 1;
                    p->data = nullptr;
                    p->size = 0;
                    p->loadinfo = nullptr;
                    p = next;
                } while (p != rest && ++steps < RESOURCE_MAX_RING_STEPS);
            }
        }
    }

    if (release) {
        // While a load is attached, abandoning it frees what it holds, so the entry's object is
        // not released a second time.
        if (loadinfo) {
            resource_loadinfo_abandon(loadinfo);
        } else {
            release_object(type, object);
        }
    }
    // Comes last because it also frees the index. A later resource_add may hand the same
    // identifier to a new resource.
    clear_entry(entry);
}

// Each bit is tested on its own, so 40, which is 32 + 8, gives MEM_ALLOC_CLEAR with
// MEM_ALLOC_HINT. Other bits are dropped.
int resource_convert_mem_flags(int flags)
{
    int mem_flags = 0;
    if (flags & 32) {
        mem_flags |= MEM_ALLOC_CLEAR;
    }
    if (flags & 8) {
        mem_flags |= MEM_ALLOC_HINT;
    }
    if (flags & 16) {
        mem_flags |= MEM_ALLOC_TEMP;
    }
    return mem_flags;
}

/*------------------------- Creation and teardown -----------------------*/

void resource_init(void)
{
    resource_lookup_reset();
    resource_load_reset();
}

void resource_cleanup(void)
{
    // Loading is shut down before lookup closes the packages that loads read from.
    resource_load_shutdown();
    resource_lookup_shutdown();
}

ResourceManager *resource_create(int num_resources)
{
    if (num_resources < 0) {
        return nullptr;
    }
    // 0 asks for the default size; the table grows later in either case.
    if (num_resources == 0) {
        num_resources = DEFAULT_TABLE_SIZE;
    }
    auto *resmgr = static_cast<ResourceManager *>(mem_alloc(sizeof(ResourceManager), 0, MEM_ALLOC_CLEAR));
    auto *priv = static_cast<ResourceManagerPrivate *>(
        mem_alloc(sizeof(ResourceManagerPrivate), 0, MEM_ALLOC_CLEAR));
    auto *table = static_cast<ResourceInfo *>(mem_alloc(
        static_cast<int64_t>(num_resources) * static_cast<int64_t>(sizeof(ResourceInfo)),
        alignof(ResourceInfo), MEM_ALLOC_CLEAR));
    // If one allocation fails, the others are given back, so no half-built manager gets out.
    if (!resmgr || !priv || !table) {
        mem_free(resmgr);
        mem_free(priv);
        mem_free(table);
        return nullptr;
    }
    priv->resources = table;
    priv->resources_size = num_resources;
    // Both static flags stay 0 from the clearing allocation, which tells resource_destroy that the
    // table and the record are heap blocks too.
    priv->self_allocated = 1;
    priv->mark = 1;
    resmgr->private_ = priv;
    return resmgr;
}

void resource_destroy(ResourceManager *resmgr)
{
    if (!resmgr || !resmgr->private_) {
        return;
    }
    ResourceManagerPrivate *priv = resmgr->private_;
    // Runs first, while the table and record that it needs still exist.
    resource_free_all(resmgr);
    // The table is tested apart from the record: a caller-declared manager whose table has grown
    // has a heap table and a static record.
    if (!priv->resources_is_static) {
        mem_free(priv->resources);
    }
    // Read now, because the record that holds it may be freed next.
    const bool self_allocated = priv->self_allocated != 0;
    if (!priv->private_is_static) {
        mem_free(priv);
    }
    if (self_allocated) {
        mem_free(resmgr);
    } else {
        // The caller's manager returns to its unused state, and its next use with init sets the
        // buffer up afresh.
        resmgr->private_ = nullptr;
    }
}

/*-------------------------------- Links --------------------------------*/

int resource_link(ResourceManager *resmgr, ResourceManager *old_resmgr, int old_id)
{
    return link_resource(resmgr, old_resmgr, old_id, false);
}

int resource_link_weak(ResourceManager *resmgr, ResourceManager *old_resmgr, int old_id)
{
    return link_resource(resmgr, old_resmgr, old_id, true);
}

int resource_is_stale(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    // An identifier that is out of range or names a free entry answers 0, the same as a live one.
    return entry && entry->type != RES_UNUSED && entry->is_stale_link ? 1 : 0;
}

/*------------------------------- Release -------------------------------*/

void resource_free(ResourceManager *resmgr, int id)
{
    ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, true), id);
    // An identifier of 0 or beyond the table is ignored.
    if (entry) {
        resource_free_entry(entry);
    }
}

void resource_free_all(ResourceManager *resmgr)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv) {
        return;
    }
    // Stop every load first so that background jobs wind down in parallel;
    // a load that another manager still holds strongly is left running.
    for (int i = 0; i < priv->resources_size; i++) {
        ResourceInfo *entry = &priv->resources[i];
        if (entry->type != RES_UNUSED && entry->loadinfo
            && !resource_loadinfo_ready(entry->loadinfo) && !shared_with_other_manager(entry)) {
            resource_loadinfo_stop(entry->loadinfo);
        }
    }
    // Links inside this table need no special order: if entries 1 and 2 hold one object strongly,
    // freeing 1 keeps it and freeing 2 releases it. The table keeps its size, and the manager can
    // be used again.
    for (int i = 0; i < priv->resources_size; i++) {
        resource_free_entry(&priv->resources[i]);
    }
}

/*------------------------ Creating and wrapping ------------------------*/

int resource_new_data(ResourceManager *resmgr, int64_t size, int align, int flags)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || size < 0) {
        return 0;
    }
    // The entry is reserved before the memory is allocated, so a table that cannot grow leaves no
    // block to give back. The other creating functions follow the same order.
    const int index = resource_add(priv, RES_DATA);
    if (index < 0) {
        return 0;
    }
    // A size of 0 still allocates one byte, so an empty resource has a pointer that differs from
    // failure. The recorded size stays 0.
    void *data = mem_alloc(size > 0 ? size : 1, align, resource_convert_mem_flags(flags));
    if (!data) {
        release_new(priv, index);
        return 0;
    }
    priv->resources[index].data = data;
    priv->resources[index].size = size;
    return index + 1;
}

int resource_copy_data(ResourceManager *resmgr, const void *data, int64_t size, int align,
                       int flags)
{
    if (!data) {
        return 0;
    }
    const int id = resource_new_data(resmgr, size, align, flags);
    if (id && size > 0) {
        // A nonzero id means that private_ was set up and the entry exists, so both are used
        // without another check.
        std::memcpy(resmgr->private_->resources[id - 1].data, data, size);
    }
    return id;
}

int resource_strdup(ResourceManager *resmgr, const char *str, int flags)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || !str) {
        return 0;
    }
    const int index = resource_add(priv, RES_DATA);
    if (index < 0) {
        return 0;
    }
    char *copy = mem_strdup(str, resource_convert_mem_flags(flags));
    if (!copy) {
        release_new(priv, index);
        return 0;
    }
    priv->resources[index].data = copy;
    // The size counts the terminating zero: "abc" is recorded as 4.
    priv->resources[index].size = static_cast<int64_t>(std::strlen(copy)) + 1;
    return index + 1;
}

int resource_new_texture(ResourceManager *resmgr, int width, int height, int flags, int mipmaps)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv) {
        return 0;
    }
    const int index = resource_add(priv, RES_TEXTURE);
    if (index < 0) {
        return 0;
    }
    const int texture = texture_create(width, height, resource_convert_mem_flags(flags), mipmaps);
    // texture_create answers 0 on failure, and the reserved entry is then given back.
    if (!texture) {
        release_new(priv, index);
        return 0;
    }
    priv->resources[index].texture = texture;
    return index + 1;
}

int resource_new_texture_from_display(ResourceManager *resmgr, int x, int y, int w, int h,
                                      int readable, int flags, int mipmaps)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv) {
        return 0;
    }
    const int index = resource_add(priv, RES_TEXTURE);
    if (index < 0) {
        return 0;
    }
    // The display coordinates are passed on unchecked here; only the memory flags are translated.
    const int texture = texture_create_from_display(x, y, w, h, readable,
                                                    resource_convert_mem_flags(flags), mipmaps);
    if (!texture) {
        release_new(priv, index);
        return 0;
    }
    priv->resources[index].texture = texture;
    return index + 1;
}

// On success the manager owns data and later passes it to mem_free, so the block has to come from
// the matching allocator. On 0 the caller keeps it. The size is recorded as given.
int resource_take_data(ResourceManager *resmgr, void *data, int64_t size)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || !data) {
        return 0;
    }
    const int index = resource_add(priv, RES_DATA);
    if (index < 0) {
        return 0;
    }
    priv->resources[index].data = data;
    priv->resources[index].size = size;
    return index + 1;
}

// On success the texture belongs to the manager, which destroys it with the last strong entry. On
// 0 it stays with the caller.
int resource_take_texture(ResourceManager *resmgr, int texture_id)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || !texture_id) {
        return 0;
    }
    const int index = resource_add(priv, RES_TEXTURE);
    if (index < 0) {
        return 0;
    }
    priv->resources[index].texture = texture_id;
    return index + 1;
}

// Ownership passes as in resource_take_texture, and the sound ends with sound_destroy.
int resource_take_sound(ResourceManager *resmgr, Sound *sound)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || !sound) {
        return 0;
    }
    const int index = resource_add(priv, RES_SOUND);
    if (index < 0) {
        return 0;
    }
    priv->resources[index].sound = sound;
    return index + 1;
}

// Answers the pointer and drops the identifier. The manager still owns the block, which goes when
// resource_free_all or resource_destroy runs, so the caller must not free it.
void *resource_get_new_data(ResourceManager *resmgr, int64_t size, int align, int flags)
{
    const int id = resource_new_data(resmgr, size, align, flags);
    return id ? resmgr->private_->resources[id - 1].data : nullptr;
}

void *resource_get_copy_data(ResourceManager *resmgr, const void *data, int64_t size, int align,
                             int flags)
{
    const int id = resource_copy_data(resmgr, data, size, align, flags);
    return id ? resmgr->private_->resources[id - 1].data : nullptr;
}

char *resource_get_strdup(ResourceManager *resmgr, const char *str, int flags)
{
    const int id = resource_strdup(resmgr, str, flags);
    return id ? static_cast<char *>(resmgr->private_->resources[id - 1].data) : nullptr;
}

// Answers the texture's own number, not a resource identifier, so it must not be passed to
// resource_free.
int resource_get_new_texture(ResourceManager *resmgr, int width, int height, int flags,
                             int mipmaps)
{
    const int id = resource_new_texture(resmgr, width, height, flags, mipmaps);
    return id ? resmgr->private_->resources[id - 1].texture : 0;
}

int resource_get_new_texture_from_display(ResourceManager *resmgr, int x, int y, int w, int h,
                                          int readable, int flags, int mipmaps)
{
    const int id = resource_new_texture_from_display(resmgr, x, y, w, h, readable, flags, mipmaps);
    return id ? resmgr->private_->resources[id - 1].texture : 0;
}

/*------------------------------ Accessors ------------------------------*/

void *resource_get_data(ResourceManager *resmgr, int id, int *size_ret)
{
    const ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    const bool is_data = entry && entry->type == RES_DATA;
    // size_ret is optional, and is set to 0 when the identifier does not name data.
    if (size_ret) {
        *size_ret = is_data ? static_cast<int>(static_cast<uint32_t>(entry->size)) : 0;
    }
    return is_data ? entry->data : nullptr;
}

int resource_get_texture(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    // A stale link keeps its type, but its cleared union gives 0 here.
    return entry && entry->type == RES_TEXTURE ? entry->texture : 0;
}

int resource_get_font(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    // The type test matters because the union would otherwise hand out a texture number as a font.
    return entry && entry->type == RES_FONT ? entry->font : 0;
}

Sound *resource_get_sound(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    // Null covers a wrong type, an unused entry and a stale link alike.
    return entry && entry->type == RES_SOUND ? entry->sound : nullptr;
}
