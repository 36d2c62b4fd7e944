// Resource lookup: registered packages, the rule that picks a package or the
// disk for a name, file resources, sound streams and directory listings.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/strformat.h>
#include <quarn/strutil.h>

#include "resource/core-private.h"
#include "resource/resource-internal.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"

// Maps a resource name to bytes or to a list of names. A name is first held against the prefixes
// of the registered packages, and the disk is tried when no prefix matches. resource_find_file
// makes that choice and fills a ResourceLocation, which resource_private_handle turns into a
// handle its caller owns; the file and sound openers then store that handle in a resource manager
// entry. Listings make the same choice once in start_listing, and the handle then walks either the
// package's index or a disk directory, with nested handles for sub-directories. The package list
// is shared state, so the order of registration decides which package answers.
struct ResourceFileListHandle {
    char *path;  // the directory asked for, without trailing "/"
    uint8_t recursive;
    int returned_file_size;
    // Buffer that return_name reuses for each joined name, so a returned name must be copied if it
    // is needed after the next call or after the listing ends.
    char *returned_file;
    char *return_prefix;  // sub-directory path put in front of names; null at the top
    // Non-null for a listing served by a package; otherwise dir is walked.
    PackageModuleInfo *package;
    // Becomes null once the directory has been read to its end, which keeps later calls returning
    // null.
    SysDir *dir;
    int recursion_level;
    // Sub-directory now being walked, owned by this handle. It is drained before the next entry of
    // dir is read.
    ResourceFileListHandle *subdir_handle;
};

namespace {

constexpr int MAX_PREFIX_LEN = 255;
// Sub-directories are descended into only from listings up to this level.
constexpr int MAX_RECURSION_LEVEL = 14;

// Head of a list linked through module->next, newest registration first. Searches stop at the
// first match, so a newer package hides an older one with an overlapping prefix.
PackageModuleInfo *packages = nullptr;

bool prefix_matches(const PackageModuleInfo *module, const char *name)
{
    // An empty prefix has length 0 and so matches every name.
    return quarn::strnicmp(name, module->prefix, module->prefixlen) == 0;
}

// The disk path for a name that no package serves: "host:" names and
// absolute names stand as they are, others lie below the executable's folder.
// Answers null when the path does not fit buf.
const char *disk_path(const char *name, char (&buf)[RESOURCE_PATH_MAX])
{
    if (std::strncmp(name, "host:", 5) == 0) {
        return name + 5;
    }
    if (name[0] == '/') {
        return name;
    }
    // A length equal to the buffer size is refused too, as it leaves no room for the terminating
    // zero.
    const int prefix_len = sys_get_resource_path_prefix(buf, sizeof(buf));
    if (prefix_len < 0 || prefix_len >= RESOURCE_PATH_MAX) {
        return nullptr;
    }
    // The name is joined straight onto the prefix, so the separator has to come from the prefix
    // itself.
    if (!strformat_check(buf + prefix_len, RESOURCE_PATH_MAX - prefix_len, "%s", name)) {
        return nullptr;
    }
    return buf;
}

// A file resource's entry, or null.
ResourceInfo *file_entry(ResourceManager *resmgr, int id)
{
    ResourceInfo *entry = resource_get_entry(resource_get_private(resmgr, false), id);
    return entry && entry->type == RES_FILE && entry->fp ? entry : nullptr;
}

/*------------------------------- Listing -------------------------------*/

// Whether a package entry lies below dir (any entry when dir is empty).
bool entry_below(const char *name, const char *dir, size_t dir_len)
{
    // The "/" test keeps siblings apart: for dir "sounds", "sounds/a.ogg" has "/" at index 6 and
    // is accepted, while "soundsets/x" has "e" there and is not.
    return dir_len == 0 || (quarn::strnicmp(name, dir, dir_len) == 0 && name[dir_len] == '/');
}

// The directory part of a package listing: what follows the prefix.
const char *package_dir(const ResourceFileListHandle *handle)
{
    // The path can be one character shorter than the prefix because its trailing "/" was cut. With
    // prefix "pkg/", path "pkg" has length 3, so the minimum yields the empty string at its end
    // instead of a pointer past it; "pkg/fx" yields "fx".
    const size_t len = std::strlen(handle->path);
    return handle->path + std::min<size_t>(handle->package->prefixlen, len);
}

// Stores prefix/name (or name alone) as the name to return.
const char *return_name(ResourceFileListHandle *handle, const char *name)
{
    const char *prefix = handle->return_prefix;
    if (!prefix) {
        return name;
    }
    // The first strformat call only measures. Prefix "a/b" and name "c.txt" give 9, so 10 bytes
    // are needed with the terminator.
    const int len = strformat(nullptr, 0, "%s%s%s", prefix, "/", name);
    if (len + 1 > handle->returned_file_size) {
        char *buf = static_cast<char *>(mem_realloc(handle->returned_file, len + 1, 0));
        if (!buf) {
            return nullptr;
        }
        handle->returned_file = buf;
        handle->returned_file_size = len + 1;
    }
    strformat(handle->returned_file, handle->returned_file_size, "%s%s%s", prefix, "/", name);
    return handle->returned_file;
}

// Releases memory only. An open dir or subdir_handle has to be closed first, as
// resource_list_files_end does.
void free_handle(ResourceFileListHandle *handle)
{
    mem_free(handle->path);
    mem_free(handle->returned_file);
    mem_free(handle->return_prefix);
    mem_free(handle);
}

ResourceFileListHandle *start_listing(const char *dir, int recursive)
{
    if (!dir) {
        return nullptr;
    }
    // Cleared memory matters: null pointers and level 0 are the valid starting state, and the
    // error paths free fields that were not set yet.
    auto *handle = static_cast<ResourceFileListHandle *>(
        mem_alloc(sizeof(ResourceFileListHandle), 0, MEM_ALLOC_CLEAR));
    if (!handle) {
        return nullptr;
    }
    handle->path = mem_strdup(dir, 0);
    if (!handle->path) {
        mem_free(handle);
        return nullptr;
    }
    size_t len = std::strlen(handle->path);
    // A lone "/" is the root, not an empty path.
    while (len > 1 && handle->path[len - 1] == '/') {
        handle->path[--len] = '\0';
    }
    handle->recursive = recursive ? 1 : 0;

    for (PackageModuleInfo *module = packages; module; module = module->next) {
        const unsigned prefixlen = module->prefixlen;
        // Accepts the package's own top directory. Path "pkg" fails prefix_matches against "pkg/"
        // because four characters are compared, yet it names exactly that directory.
        const bool is_prefix_dir = prefixlen > 0 && module->prefix[prefixlen - 1] == '/'
                                   && len == prefixlen - 1
                                   && quarn::strnicmp(handle->path, module->prefix, len) == 0;
        if (!prefix_matches(module, handle->path) && !is_prefix_dir) {
            continue;
        }
        // Registration does not demand the listing operations, so they are tested here. A package
        // without them still claims the name, and the disk is not tried.
        if (!module->list_files_start || !module->list_files_next) {
            free_handle(handle);
            return nullptr;
        }
        handle->package = module;
        const char *subdir = package_dir(handle);
        const size_t subdir_len = std::strlen(subdir);
        bool found = false;
        // A trial walk finds out whether the directory exists, as a package holds only full entry
        // names. No entry below it means no such directory, and also refuses an empty package.
        module->list_files_start(module);
        while (const char *name = module->list_files_next(module)) {
            if (entry_below(name, subdir, subdir_len)) {
                found = true;
                break;
            }
        }
        if (!found) {
            free_handle(handle);
            return nullptr;
        }
        // Rewinds, or the entry found by the trial walk would be lost. The walk position belongs
        // to the module and not to this handle, so a package can serve one listing at a time.
        module->list_files_start(module);
        return handle;
    }

    char buf[RESOURCE_PATH_MAX];
    const char *path = disk_path(handle->path, buf);
    handle->dir = path ? sys_dir_open(path) : nullptr;
    if (!handle->dir) {
        free_handle(handle);
        return nullptr;
    }
    return handle;
}

const char *next_package_name(ResourceFileListHandle *handle)
{
    PackageModuleInfo *module = handle->package;
    const char *subdir = package_dir(handle);
    const size_t subdir_len = std::strlen(subdir);
    while (const char *name = module->list_files_next(module)) {
        if (!entry_below(name, subdir, subdir_len)) {
            continue;
        }
        // Skips the directory and its "/": "sounds/fx/a.ogg" listed from "sounds" becomes
        // "fx/a.ogg".
        const char *relative = subdir_len ? name + subdir_len + 1 : name;
        // A remaining "/" means the entry lies in a deeper directory. Recursion needs no nested
        // handle here because the index is flat.
        if (!handle->recursive && std::strchr(relative, '/')) {
            continue;
        }
        return return_name(handle, relative);
    }
    return nullptr;
}

const char *next_disk_name(ResourceFileListHandle *handle)
{
    for (;;) {
        // An open sub-directory goes first; once it is exhausted it is released and the loop
        // carries on with this directory.
        if (handle->subdir_handle) {
            if (const char *name = resource_list_files_next(handle->subdir_handle)) {
                return name;
            }
            resource_list_files_end(handle->subdir_handle);
            handle->subdir_handle = nullptr;
        }
        if (!handle->dir) {
            return nullptr;
        }
        int is_subdir = 0;
        const char *name = sys_dir_read(handle->dir, &is_subdir);
        if (!name) {
            sys_dir_close(handle->dir);
            handle->dir = nullptr;
            return nullptr;
        }
        if (!is_subdir) {
            if (const char *result = return_name(handle, name)) {
                return result;
            }
            continue;
        }
        // The top listing is level 0 and levels up to 14 may descend, so the deepest listing is
        // level 15. Directories themselves are not returned as names.
        if (!handle->recursive || handle->recursion_level > MAX_RECURSION_LEVEL) {
            continue;
        }
        char subpath[RESOURCE_PATH_MAX];
        // Built from the resource path, not the disk path, since start_listing maps it again. A
        // package whose prefix covers the sub-directory therefore serves it, just as it would in a
        // lookup.
        if (!strformat_check(subpath, sizeof(subpath), "%s/%s", handle->path, name)) {
            continue;
        }
        // Keeps names relative to the directory first asked for: inside "fx", sub-directory "loud"
        // gets the prefix "fx/loud".
        char *relative = handle->return_prefix
                             ? strformat_alloc("%s/%s", handle->return_prefix, name)
                             : mem_strdup(name, 0);
        if (!relative) {
            continue;
        }
        ResourceFileListHandle *sub = start_listing(subpath, handle->recursive);
        // A sub-directory that cannot be listed is skipped without ending the whole listing. The
        // prefix string is still owned here until the new handle takes it below.
        if (!sub) {
            mem_free(relative);
            continue;
        }
        sub->recursion_level = handle->recursion_level + 1;
        sub->return_prefix = relative;
        handle->subdir_handle = sub;
    }
}

}  // namespace

/*------------------------------ Internals ------------------------------*/

void resource_lookup_reset(void)
{
    // Drops the list without calling any cleanup; resource_lookup_shutdown is the one that does.
    packages = nullptr;
}

void resource_lookup_shutdown(void)
{
    // The list is emptied first, so a lookup made during a cleanup finds no half-closed package.
    // Each next pointer is read before its module's cleanup runs.
    PackageModuleInfo *module = packages;
    packages = nullptr;
    while (module) {
        PackageModuleInfo *next = module->next;
        module->cleanup(module);
        module = next;
    }
}

int resource_find_file(const char *name, ResourceLocation *loc, bool want_file)
{
    if (!name || !loc) {
        return 0;
    }
    for (PackageModuleInfo *module = packages; module; module = module->next) {
        if (!prefix_matches(module, name)) {
            continue;
        }
        // The first package whose prefix matches answers alone.
        SysFile *file = nullptr;
        int64_t pos = 0;
        int len = 0, compressed = 0, size = 0;
        // The package sees the name without the prefix: with "pkg/", the name "pkg/a.png" is asked
        // for as "a.png".
        if (!module->file_info(module, name + module->prefixlen, &file, &pos, &len, &compressed,
                               &size)) {
            return 0;
        }
        *loc = {module, file, pos, len, compressed ? 1 : 0, size};
        return 1;
    }

    char buf[RESOURCE_PATH_MAX];
    const char *path = disk_path(name, buf);
    if (!path) {
        return 0;
    }
    // Opened even when no file is wanted, because opening is the existence test and the size is
    // read from the handle.
    SysFile *file = sys_file_open(path);
    if (!file) {
        return 0;
    }
    const int64_t size = sys_file_size(file);
    // With want_file false a disk result carries a null file and leaves nothing to close. A
    // package result still carries the package's shared handle, which the caller must not close.
    if (!want_file) {
        sys_file_close(file);
        file = nullptr;
    }
    *loc = {nullptr, file, 0, size, 0, size};
    return 1;
}

SysFile *resource_private_handle(const ResourceLocation *loc)
{
    // Compressed data cannot be read as a plain byte range, so it is refused. On failure no handle
    // is left for the caller to release.
    if (loc->compressed) {
        if (!loc->package) {
            sys_file_close(loc->file);
        }
        return nullptr;
    }
    SysFile *fh = loc->file;
    // A disk handle already belongs to the caller and is passed on. A package's handle is shared
    // with its other entries, so it is duplicated before anything seeks or closes it.
    if (loc->package) {
        fh = sys_file_dup(loc->file);
        if (!fh) {
            return nullptr;
        }
    }
    sys_file_seek(fh, loc->offset, FILE_SEEK_SET);
    return fh;
}

SysFile *resource_internal_open_file(const char *name, int64_t *offset_ret, int64_t *size_ret)
{
    if (!name || !offset_ret || !size_ret) {
        return nullptr;
    }
    ResourceLocation loc;
    if (!resource_find_file(name, &loc, true)) {
        return nullptr;
    }
    // Since compressed entries end here, the stored length reported below is also the length of
    // the content. The caller closes the returned handle.
    SysFile *fh = resource_private_handle(&loc);
    if (!fh) {
        return nullptr;
    }
    *offset_ret = loc.offset;
    *size_ret = loc.stored_len;
    return fh;
}

/*------------------------------- Packages ------------------------------*/

int resource_register_package(PackageModuleInfo *module)
{
    // The listing operations are absent from this test and so remain optional.
    if (!module || !module->prefix || !module->init || !module->cleanup || !module->file_info
        || !module->decompress) {
        return 0;
    }
    const size_t prefixlen = std::strlen(module->prefix);
    if (prefixlen > MAX_PREFIX_LEN) {
        return 0;
    }
    // Linking a module twice would make the list run in a circle: re-adding the head would set its
    // next to itself.
    for (PackageModuleInfo *p = packages; p; p = p->next) {
        if (p == module) {
            return 0;
        }
    }
    // Runs before the module is linked, so a failed init leaves the list untouched, and lookups
    // made by init, such as opening the package file, go to the older packages or the disk.
    if (!module->init(module)) {
        return 0;
    }
    module->prefixlen = static_cast<unsigned>(prefixlen);
    // Going in front makes order matter: "" and then "data/" lets the second serve "data/a", while
    // the reverse order lets "" catch every name.
    module->next = packages;
    packages = module;
    return 1;
}

void resource_unregister_package(PackageModuleInfo *module)
{
    if (!module) {
        return;
    }
    // Walks the links rather than the modules, so removing the head needs no special case. A
    // module that is not in the list is left alone, without cleanup.
    for (PackageModuleInfo **link = &packages; *link; link = &(*link)->next) {
        if (*link == module) {
            *link = module->next;
            module->next = nullptr;
            module->cleanup(module);
            return;
        }
    }
}

/*-------------------------------- Lookup -------------------------------*/

int resource_exists(const char *name)
{
    ResourceLocation loc;
    return resource_find_file(name, &loc, false);
}

const char *resource_get_base_path(void)
{
    // Shared by all callers and rewritten on each call.
    static char path[RESOURCE_PATH_MAX];
    const int len = sys_get_resource_path_prefix(path, sizeof(path));
    if (len < 0 || len >= RESOURCE_PATH_MAX) {
        return ".";
    }
    return path;
}

int resource_get_package_offsets(const char *name, int64_t *offset_ret, int *size_ret)
{
    if (!offset_ret || !size_ret) {
        return 0;
    }
    ResourceLocation loc;
    // A compressed entry's stored range is not its content, so it has no usable offset. A plain
    // disk file succeeds with offset 0.
    if (!resource_find_file(name, &loc, false) || loc.compressed) {
        return 0;
    }
    *offset_ret = loc.offset;
    *size_ret = static_cast<int>(loc.stored_len);
    return 1;
}

/*---------------------------- File resources ---------------------------*/

int resource_open_file(ResourceManager *resmgr, const char *name)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    ResourceLocation loc;
    if (!priv || !resource_find_file(name, &loc, true)) {
        return 0;
    }
    SysFile *fh = resource_private_handle(&loc);
    if (!fh) {
        return 0;
    }
    const int index = resource_add(priv, RES_FILE);
    if (index < 0) {
        // The entry does not own the handle yet, so it has to be closed here.
        sys_file_close(fh);
        return 0;
    }
    ResourceInfo *entry = &priv->resources[index];
    entry->fp = fh;
    entry->offset = loc.offset;
    entry->size = loc.stored_len;
    // Ids start at 1, which leaves 0 free to mean failure.
    return index + 1;
}

int64_t resource_get_file_size(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    return entry ? entry->size : 0;
}

void resource_set_file_position(ResourceManager *resmgr, int id, int64_t pos)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    if (entry) {
        // Positions count from the start of the resource. With offset 4096 and size 100, position
        // 250 is clamped to 100 and the handle moves to 4196.
        pos = std::clamp<int64_t>(pos, 0, entry->size);
        sys_file_seek(entry->fp, entry->offset + pos, FILE_SEEK_SET);
    }
}

int64_t resource_get_file_position(ResourceManager *resmgr, int id)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    if (!entry) {
        return 0;
    }
    // Clamped because resource_get_file_handle gives out this same handle, whose user may move it
    // outside the resource's range.
    return std::clamp<int64_t>(sys_file_tell(entry->fp) - entry->offset, 0, entry->size);
}

int resource_read_file(ResourceManager *resmgr, int id, void *buf, int len)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    if (!entry || !buf || len < 0) {
        return -1;
    }
    const int64_t pos = sys_file_tell(entry->fp) - entry->offset;
    if (pos < 0 || pos > entry->size) {
        return -1;
    }
    // Stops at the resource's end so that a read does not run on into the next package entry: size
    // 100, position 90 and length 64 give 10 bytes. At the end the count is 0, which is not an
    // error.
    const int count = static_cast<int>(std::min<int64_t>(len, entry->size - pos));
    return sys_file_read(entry->fp, buf, count);
}

int resource_read_file_at(ResourceManager *resmgr, int id, void *buf, int len, int64_t pos)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    if (!entry || !buf || len < 0 || pos < 0) {
        return -1;
    }
    // Must come before the subtraction below, which would go negative past the end.
    if (pos >= entry->size) {
        return 0;
    }
    const int count = static_cast<int>(std::min<int64_t>(len, entry->size - pos));
    return sys_file_read_at(entry->fp, buf, count, entry->offset + pos);
}

SysFile *resource_get_file_handle(ResourceManager *resmgr, int id, int64_t *offset_ret)
{
    const ResourceInfo *entry = file_entry(resmgr, id);
    if (!entry || !offset_ret) {
        return nullptr;
    }
    *offset_ret = entry->offset;
    // The entry keeps ownership of the handle. The offset is needed because the handle spans the
    // whole package file.
    return entry->fp;
}

/*----------------------------- Sound streams ---------------------------*/

namespace {

// Adds a sound entry for a stream that owns fh; on failure nothing is left.
int add_stream(ResourceManagerPrivate *priv, SysFile *fh, int64_t offset, int64_t size)
{
    // The stream takes its size as an int, so larger data are refused before the cast.
    if (size > INT_MAX) {
        sys_file_close(fh);
        return 0;
    }
    Sound *sound = sound_create_stream(fh, offset, static_cast<int>(size), SOUND_FORMAT_AUTODETECT);
    if (!sound) {
        sys_file_close(fh);
        return 0;
    }
    const int index = resource_add(priv, RES_SOUND);
    if (index < 0) {
        // The stream owns fh by now, so destroying the sound is enough; closing fh as well would
        // release it twice.
        sound_destroy(sound);
        return 0;
    }
    priv->resources[index].sound = sound;
    return index + 1;
}

}  // namespace

int resource_open_sound(ResourceManager *resmgr, const char *name)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    ResourceLocation loc;
    if (!priv || !resource_find_file(name, &loc, true)) {
        return 0;
    }
    SysFile *fh = resource_private_handle(&loc);
    if (!fh) {
        return 0;
    }
    return add_stream(priv, fh, loc.offset, loc.stored_len);
}

int resource_open_sound_from_file(ResourceManager *resmgr, ResourceManager *file_resmgr,
                                  int file_id, int64_t offset, int size)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    const ResourceInfo *file = file_entry(file_resmgr, file_id);
    // Subtracting avoids the overflow that offset + size could cause. In a file of 100 bytes, size
    // 40 allows offsets 0 to 60, and size 200 gives a limit of -100 that refuses every offset.
    if (!priv || !file || size <= 0 || offset < 0 || offset > file->size - size) {
        return 0;
    }
    // The stream gets its own handle, so closing the file resource does not take it away.
    SysFile *fh = sys_file_dup(file->fp);
    if (!fh) {
        return 0;
    }
    // Both offsets add up: a file at 4096 in its package with offset 10 starts the stream at 4106.
    return add_stream(priv, fh, file->offset + offset, size);
}

/*-------------------------------- Listing ------------------------------*/

ResourceFileListHandle *resource_list_files_start(const char *dir, int recursive)
{
    return start_listing(dir, recursive);
}

const char *resource_list_files_next(ResourceFileListHandle *handle)
{
    if (!handle) {
        return nullptr;
    }
    return handle->package ? next_package_name(handle) : next_disk_name(handle);
}

void resource_list_files_end(ResourceFileListHandle *handle)
{
    if (!handle) {
        return;
    }
    // Nested listings are ended first, down to the null that stops the recursion, so a listing may
    // be abandoned before its last name.
    resource_list_files_end(handle->subdir_handle);
    sys_dir_close(handle->dir);
    free_handle(handle);
}
