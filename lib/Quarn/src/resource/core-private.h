#pragma once

// Data shared by the parts of the resource manager (table, lookup, loading).

#include <cstdint>

#include <quarn/resource.h>

struct LoadInfo;
struct PackageModuleInfo;
struct Sound;
struct SysFile;

enum ResourceType : int {
    RES_UNUSED = 0,
    RES_UNKNOWN = 1,  // reserved while a link is being made
    RES_DATA = 2,
    RES_TEXTURE = 3,
    RES_FONT = 4,
    RES_SOUND = 5,
    RES_FILE = 6,
};

struct ResourceManagerPrivate;

struct ResourceInfo {
    ResourceType type;
    ResourceManagerPrivate *owner;
    // Next member of the ring of entries sharing one object; itself when
    // unshared.  A ring may cross managers.
    ResourceInfo *link_next;
    union {
        void *data;
        int texture;
        int font;
        Sound *sound;
        SysFile *fp;
    };
    int64_t size;
    int64_t offset;
    int mark;
    uint8_t is_weak_link;
    uint8_t is_stale_link;
    LoadInfo *loadinfo;
};

struct ResourceManagerPrivate {
    ResourceInfo *resources;
    int resources_size;
    uint8_t self_allocated;
    uint8_t private_is_static;
    uint8_t resources_is_static;
    int mark;
    // Every entry below this index is in use, so a search for a free one
    // starts here.
    int first_maybe_free;
};

static_assert(sizeof(ResourceInfo) == RESOURCE_INFO_SIZE);
static_assert(sizeof(ResourceManagerPrivate) == RESOURCE_PRIVATE_SIZE);
static_assert(alignof(ResourceInfo) <= RESOURCE_STATIC_ALIGN);
static_assert(alignof(ResourceManagerPrivate) <= RESOURCE_STATIC_ALIGN);

// Longest ring walk before a ring is taken to be broken.
inline constexpr int RESOURCE_MAX_RING_STEPS = 10000;

// Path buffers for lookups and listings.
inline constexpr int RESOURCE_PATH_MAX = 4096;

/*-------------------------------- core ---------------------------------*/

// The manager's private record; with init set, a fresh caller-declared
// manager is set up first.  Null for a missing or unusable manager.
ResourceManagerPrivate *resource_get_private(ResourceManager *resmgr, bool init);

// The entry an identifier names (in use or not), or null when out of range.
ResourceInfo *resource_get_entry(ResourceManagerPrivate *priv, int id);

// Takes a free entry (growing the table when needed) and gives it type.
// Answers its index, or -1 when the table cannot grow.  Entry pointers taken
// before the call may be stale afterwards.
int resource_add(ResourceManagerPrivate *priv, ResourceType type);

// Releases an entry (and its object when no strong holder remains).
void resource_free_entry(ResourceInfo *entry);

int resource_convert_mem_flags(int flags);

/*-------------------------------- lookup -------------------------------*/

// Empties the package list; the shutdown form first closes every package.
void resource_lookup_reset(void);
void resource_lookup_shutdown(void);

// A resolved name.  file is the package's shared handle, or a newly opened
// disk file when file_ret was asked for.
struct ResourceLocation {
    PackageModuleInfo *package;
    SysFile *file;
    int64_t offset;
    int64_t stored_len;
    int compressed;
    int64_t size;
};

// Resolves a name; with want_file false a disk file is closed again at once.
// Answers 1 when found.
int resource_find_file(const char *name, ResourceLocation *loc, bool want_file);

// A private handle on the stored bytes of loc (a duplicate for a package, the
// disk file itself otherwise), positioned at the data; null on failure, in
// which case a disk file of loc has been closed.
SysFile *resource_private_handle(const ResourceLocation *loc);

/*-------------------------------- loading ------------------------------*/

// Background decompression: the work queue and settings.
void resource_load_reset(void);
void resource_load_shutdown(void);

// Advances a pending load (optionally waiting, optionally aborting it).
void resource_loadinfo_sync(LoadInfo *info, bool do_wait, bool do_abort);

// True when reading (and background inflating) is over.
bool resource_loadinfo_ready(const LoadInfo *info);

// Stops a load without waiting for a background job (the job is only told to
// stop and collected if it has already ended).
void resource_loadinfo_stop(LoadInfo *info);

// Aborts a load, waits for its reads or job and frees everything it holds.
void resource_loadinfo_abandon(LoadInfo *info);
