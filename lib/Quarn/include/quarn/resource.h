#pragma once

// The resource manager: one table of data buffers, textures, fonts, sounds
// and open files named by small positive identifiers (0 = none or failure),
// loaded asynchronously by name from registered packages or the disk, and
// waited for and released as a group.
//
// All operations on one manager run on the caller's thread and take no lock.

#include <cstdint>

#include <quarn/sound.h>

struct PackageModuleInfo;
struct ResourceManagerPrivate;
struct SysFile;

// One listing of resource names below a directory.
struct ResourceFileListHandle;

// A manager handle.  resource_create() makes one; a caller may also declare
// one around a buffer of its own (static storage, no allocation):
//
//     alignas(RESOURCE_STATIC_ALIGN) static unsigned char buf[resource_static_size(50)];
//     static ResourceManager mgr = {buf, sizeof(buf), 50, nullptr};
//
// The buffer must be RESOURCE_STATIC_ALIGN-aligned and exactly
// resource_static_size(static_count) bytes, or every operation refuses the
// manager.  private_ must start out null; it is set up on first use and
// cleared again by resource_destroy().
struct ResourceManager {
    void *static_buffer;
    int static_size;
    int static_count;
    ResourceManagerPrivate *private_;
};

// Bytes of one table entry and of the manager's private record.
inline constexpr int RESOURCE_INFO_SIZE = 64;
inline constexpr int RESOURCE_PRIVATE_SIZE = 24;
inline constexpr int RESOURCE_STATIC_ALIGN = 8;

constexpr int resource_static_size(int count)
{
    return RESOURCE_INFO_SIZE * count + RESOURCE_PRIVATE_SIZE;
}

// The flags argument of every creating and loading operation: 32 zeroes the
// new buffer; 8 and 16 are placement hints; other bits are ignored.

/*------------------------- Manager and table ---------------------------*/

// Engine start-up and shutdown.
void resource_init(void);
void resource_cleanup(void);

// A manager with room for num_resources entries (0 means 100; the table
// grows as needed); null for a negative count or no memory.
ResourceManager *resource_create(int num_resources);
// Frees every resource, then the manager (or, for a caller-declared one,
// makes it fresh again).
void resource_destroy(ResourceManager *resmgr);

// A new entry of resmgr sharing the object of old_id in old_resmgr (which may
// be resmgr itself).  A weak link does not keep the object alive: once the
// last strong holder is freed it goes stale.  0 on failure.
int resource_link(ResourceManager *resmgr, ResourceManager *old_resmgr, int old_id);
int resource_link_weak(ResourceManager *resmgr, ResourceManager *old_resmgr, int old_id);
int resource_is_stale(ResourceManager *resmgr, int id);

void resource_free(ResourceManager *resmgr, int id);
void resource_free_all(ResourceManager *resmgr);

// New objects owned by the manager; each answers the identifier or 0.
int resource_new_data(ResourceManager *resmgr, int64_t size, int align, int flags);
int resource_copy_data(ResourceManager *resmgr, const void *data, int64_t size,
                       int align, int flags);
int resource_strdup(ResourceManager *resmgr, const char *str, int flags);
int resource_new_texture(ResourceManager *resmgr, int width, int height, int flags,
                         int mipmaps);
int resource_new_texture_from_display(ResourceManager *resmgr, int x, int y, int w, int h,
                                      int readable, int flags, int mipmaps);

// The manager takes ownership of an existing buffer (from mem_alloc),
// texture or sound.
int resource_take_data(ResourceManager *resmgr, void *data, int64_t size);
int resource_take_texture(ResourceManager *resmgr, int texture_id);
int resource_take_sound(ResourceManager *resmgr, Sound *sound);

// As above, answering the object itself; it stays in the table until
// resource_free_all() or resource_destroy().
void *resource_get_new_data(ResourceManager *resmgr, int64_t size, int align, int flags);
void *resource_get_copy_data(ResourceManager *resmgr, const void *data, int64_t size,
                             int align, int flags);
char *resource_get_strdup(ResourceManager *resmgr, const char *str, int flags);
int resource_get_new_texture(ResourceManager *resmgr, int width, int height, int flags,
                             int mipmaps);
int resource_get_new_texture_from_display(ResourceManager *resmgr, int x, int y, int w,
                                          int h, int readable, int flags, int mipmaps);

// Accessors; they never wait, so an unfinished or failed load has no object.
// size_ret (when given) receives the low 32 bits of the size.
void *resource_get_data(ResourceManager *resmgr, int id, int *size_ret);
int resource_get_texture(ResourceManager *resmgr, int id);
int resource_get_font(ResourceManager *resmgr, int id);
Sound *resource_get_sound(ResourceManager *resmgr, int id);

/*------------------------------ Lookup ---------------------------------*/

// A name that starts with a registered package's prefix (ignoring ASCII
// case) is answered by the newest such package alone.  Other names come from
// the disk: "host:path" is a path of its own, "/path" is absolute, anything
// else lies below the executable's folder.
int resource_register_package(PackageModuleInfo *module);
void resource_unregister_package(PackageModuleInfo *module);

int resource_exists(const char *name);

// The executable's folder followed by "/", valid until the next call.
const char *resource_get_base_path(void);

// For a name stored uncompressed: its absolute offset in the file that holds
// it and its size, answering 1; 0 otherwise.
int resource_get_package_offsets(const char *name, int64_t *offset_ret, int *size_ret);

/*--------------------------- File resources ----------------------------*/

// A private handle on a name's stored bytes, read piece by piece with
// positions relative to the start of the data.  Compressed data cannot be
// opened.
int resource_open_file(ResourceManager *resmgr, const char *name);
int64_t resource_get_file_size(ResourceManager *resmgr, int id);
void resource_set_file_position(ResourceManager *resmgr, int id, int64_t pos);
int64_t resource_get_file_position(ResourceManager *resmgr, int id);
int resource_read_file(ResourceManager *resmgr, int id, void *buf, int len);
int resource_read_file_at(ResourceManager *resmgr, int id, void *buf, int len, int64_t pos);
// The resource's own handle (still owned by it) and the data's offset in it.
SysFile *resource_get_file_handle(ResourceManager *resmgr, int id, int64_t *offset_ret);

// Streamed sounds: on a name's stored bytes, or on a byte range of a file
// resource.
int resource_open_sound(ResourceManager *resmgr, const char *name);
int resource_open_sound_from_file(ResourceManager *resmgr, ResourceManager *file_resmgr,
                                  int file_id, int64_t offset, int size);

// Names of the files below dir, relative to it; each name stays valid until
// the next call.  Recursive listings descend at most 15 levels.
ResourceFileListHandle *resource_list_files_start(const char *dir, int recursive);
const char *resource_list_files_next(ResourceFileListHandle *handle);
void resource_list_files_end(ResourceFileListHandle *handle);

/*------------------------------ Loading --------------------------------*/

// Each load only resolves the name and starts reading; the object appears
// once a resource_wait() or a successful resource_sync() covering the load
// has finished it.  A failed load leaves an entry with no object, which the
// caller still frees.  align 0 means the default alignment.
int resource_load_data(ResourceManager *resmgr, const char *name, int align, int flags);
int resource_load_texture(ResourceManager *resmgr, const char *name, int flags, int mipmaps);
int resource_load_bitmap_font(ResourceManager *resmgr, const char *name, int flags);
int resource_load_freetype_font(ResourceManager *resmgr, const char *name, int flags);
int resource_load_sound(ResourceManager *resmgr, const char *name, int flags);

// A new mark covering every load started so far (never 0; marks wrap and
// compare by the sign of their difference).  0 for an unusable manager.
int resource_mark(ResourceManager *resmgr);
// 1 once every load started before mark has been finished; never blocks.
int resource_sync(ResourceManager *resmgr, int mark);
// Blocks until every load started before mark has been finished.
void resource_wait(ResourceManager *resmgr, int mark);

// Compressed package entries of at least threshold stored bytes (and always
// more than buffer_size) are inflated by a work queue while they are read, in
// pieces of buffer_size bytes.  on with buffer_size 0 switches it off.
void resource_set_background_decompression(int on, int threshold, int buffer_size,
                                           int num_threads);
// Texture loads are read, inflated and decoded (PNG into pixels) by a work
// queue of num_threads workers, a few images ahead of the caller, which only
// uploads them when it finishes the load; the textures are the same as
// without.  0 or less switches it off; the queue once made is kept until
// resource_cleanup().
void resource_set_texture_decoding(int num_threads);
