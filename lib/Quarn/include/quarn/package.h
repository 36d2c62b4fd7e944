#pragma once

// Packages: archives of named entries that the resource manager reads from.
// A package is described by a PackageModuleInfo record holding its operations;
// pkg_create_instance() makes one for the engine's package files, which the
// caller then registers with resource_register_package().

#include <cstdint>

struct PackageModuleInfo;
struct SysFile;

// Opens the package; 1 on success.
typedef int (*PackageInitFunc)(PackageModuleInfo *module);
// Closes the package and frees what init made; init may be called again.
typedef void (*PackageCleanupFunc)(PackageModuleInfo *module);
// Restarts the listing of entries.
typedef void (*PackageListStartFunc)(PackageModuleInfo *module);
// The next entry's full name, or null at the end of the listing.
typedef const char *(*PackageListNextFunc)(PackageModuleInfo *module);
// Finds an entry: the open file holding it (shared, not to be closed), the
// absolute offset of its bytes in that file, their stored length, whether they
// are compressed (0 or 1) and the size after decompression.  1 if found.
typedef int (*PackageFileInfoFunc)(PackageModuleInfo *module, const char *path,
                                   SysFile **file_ret, int64_t *pos_ret, int *len_ret,
                                   int *comp_ret, int *size_ret);
// Stack bytes a background decompression job needs.
typedef int (*PackageDecompressGetStackSizeFunc)(PackageModuleInfo *module);
// A streaming decompression state, or null.
typedef void *(*PackageDecompressInitFunc)(PackageModuleInfo *module);
// With a state: inflates the next piece of input, continuing in the same out
// buffer; 1 when the data ended, -1 when more input is needed, 0 on error.
// With a null state: inflates the whole input into out; 1 on success, else 0.
typedef int (*PackageDecompressFunc)(PackageModuleInfo *module, void *state,
                                     const void *in, int insize, void *out, int outsize);
// Frees a streaming state.
typedef void (*PackageDecompressFinishFunc)(PackageModuleInfo *module, void *state);

struct PackageModuleInfo {
    // Resource names starting with this prefix (ignoring ASCII case) are
    // looked up here, with the prefix removed.
    const char *prefix;
    PackageInitFunc init;
    PackageCleanupFunc cleanup;
    PackageListStartFunc list_files_start;
    PackageListNextFunc list_files_next;
    PackageFileInfoFunc file_info;
    PackageDecompressGetStackSizeFunc decompress_get_stack_size;
    PackageDecompressInitFunc decompress_init;
    PackageDecompressFunc decompress;
    PackageDecompressFinishFunc decompress_finish;
    void *module_data;
    // Kept by the resource manager while registered.
    PackageModuleInfo *next;
    unsigned int prefixlen;
};

// A record for the package file at package_path (a resource name, looked up
// when the package is registered) serving names under prefix.  Both strings
// are copied; nothing is opened yet.  Null for a missing argument or no
// memory.
PackageModuleInfo *pkg_create_instance(const char *package_path, const char *prefix);

// Frees a record made by pkg_create_instance().  It does not close the
// package: unregister it first.  Null is ignored.
void pkg_destroy_instance(PackageModuleInfo *module);
