// Reader of the engine's package files.  The whole index and name table are
// kept in memory, so a lookup costs one hash and a binary search; entry data
// are read by the caller from the shared handle with positioned reads.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/package.h>
#include <quarn/strutil.h>

#include "resource/package-format.h"
#include "resource/resource-internal.h"
#include "sysdep/sys-files.h"
#include "utility/compress.h"

namespace {

struct PackageFile {
    char *pathname;
    SysFile *fh;           // private to this package; null while closed
    int64_t base_offset;   // where the package starts in fh
    int package_size;
    PKGIndexEntry *index;  // host byte order
    int nfiles;
    int list_pos;
    char *namebuf;
};

PackageFile *package_file(PackageModuleInfo *module)
{
    return module ? static_cast<PackageFile *>(module->module_data) : nullptr;
}

const char *entry_name(const PackageFile *pf, const PKGIndexEntry &entry)
{
    return pf->namebuf + (entry.nameofs_flags & PKG_NAMEOFS_MASK);
}

// Checks what the lookups rely on: every name lies inside the name table and
// ends there, no entry's data start past the package's end, every size fits
// the int the lookup reports it in, no compressed entry claims more than the
// bytes it has in the package can inflate to (loaders allocate the claimed
// size before inflating), and the table is in strict lookup order.
bool index_is_sound(const PKGIndexEntry *index, uint32_t count, const char *namebuf,
                    uint32_t name_size, uint32_t package_size)
{
    for (uint32_t i = 0; i < count; i++) {
        const PKGIndexEntry &entry = index[i];
        const uint32_t nameofs = entry.nameofs_flags & PKG_NAMEOFS_MASK;
        if (nameofs >= name_size || !std::memchr(namebuf + nameofs, 0, name_size - nameofs)) {
            return false;
        }
        if (entry.offset > package_size || entry.filesize > INT32_MAX) {
            return false;
        }
        const uint32_t stored = std::min(entry.datalen, package_size - entry.offset);
        if ((entry.nameofs_flags & PKG_FLAG_COMPRESSED)
            && !inflate_size_is_possible(stored, entry.filesize)) {
            return false;
        }
        if (i > 0) {
            const PKGIndexEntry &prev = index[i - 1];
            const char *prev_name = namebuf + (prev.nameofs_flags & PKG_NAMEOFS_MASK);
            if (pkg_compare_keys(prev.hash, prev_name, entry.hash, namebuf + nameofs) >= 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

uint32_t pkg_hash(const char *path)
{
    uint32_t hash = 0;
    for (const char *s = path; *s; s++) {
        uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
        if (byte >= 'A' && byte <= 'Z') {
            byte += 32;
        }
        hash = ((hash >> 5) | (hash << 27)) ^ byte;
    }
    return hash;
}

int pkg_compare_keys(uint32_t hash1, const char *name1, uint32_t hash2, const char *name2)
{
    if (hash1 != hash2) {
        return hash1 < hash2 ? -1 : 1;
    }
    return quarn::stricmp(name1, name2);
}

int package_pkg_init(PackageModuleInfo *module)
{
    PackageFile *pf = package_file(module);
    if (!pf || !pf->pathname) {
        return 0;
    }

    int64_t base_offset = 0, size = 0;
    SysFile *fh = resource_internal_open_file(pf->pathname, &base_offset, &size);
    if (!fh) {
        return 0;
    }
    PKGIndexEntry *index = nullptr;
    char *namebuf = nullptr;

    uint8_t header[PKG_HEADER_SIZE];
    // package_size is an int: a larger package cannot be described.
    if (size < PKG_HEADER_SIZE || size > INT32_MAX
        || sys_file_read_at(fh, header, PKG_HEADER_SIZE, base_offset) != PKG_HEADER_SIZE
        || std::memcmp(header, PKG_MAGIC, sizeof(PKG_MAGIC)) != 0
        || pkg_get_be16(header + 4) != PKG_HEADER_SIZE
        || pkg_get_be16(header + 6) != PKG_ENTRY_SIZE) {
        sys_file_close(fh);
        return 0;
    }
    const uint32_t count = pkg_get_be32(header + 8);
    const uint32_t name_size = pkg_get_be32(header + 12);
    // Tables that cannot lie inside the package would only read short; refusing
    // them first keeps a damaged count from asking for a huge allocation.
    const uint64_t index_bytes = static_cast<uint64_t>(count) * PKG_ENTRY_SIZE;
    if (PKG_HEADER_SIZE + index_bytes + name_size > static_cast<uint64_t>(size)) {
        sys_file_close(fh);
        return 0;
    }

    index = static_cast<PKGIndexEntry *>(mem_alloc(index_bytes ? index_bytes : 1, 4, 0));
    namebuf = static_cast<char *>(mem_alloc(name_size ? name_size : 1, 1, 0));
    bool ok = index && namebuf
              && sys_file_read_at(fh, index, static_cast<int>(index_bytes),
                                  base_offset + PKG_HEADER_SIZE) == static_cast<int>(index_bytes)
              && sys_file_read_at(fh, namebuf, static_cast<int>(name_size),
                                  base_offset + PKG_HEADER_SIZE + static_cast<int64_t>(index_bytes))
                     == static_cast<int>(name_size);
    if (ok) {
        auto *words = reinterpret_cast<uint32_t *>(index);
        for (uint64_t i = 0; i < index_bytes / 4; i++) {
            words[i] = pkg_get_be32(reinterpret_cast<const uint8_t *>(&words[i]));
        }
        ok = index_is_sound(index, count, namebuf, name_size, static_cast<uint32_t>(size));
    }
    if (!ok) {
        mem_free(index);
        mem_free(namebuf);
        sys_file_close(fh);
        return 0;
    }

    pf->fh = fh;
    pf->base_offset = base_offset;
    pf->package_size = static_cast<int>(size);
    pf->index = index;
    pf->nfiles = static_cast<int>(count);
    pf->list_pos = 0;
    pf->namebuf = namebuf;
    return 1;
}

void package_pkg_cleanup(PackageModuleInfo *module)
{
    PackageFile *pf = package_file(module);
    if (!pf) {
        return;
    }
    mem_free(pf->namebuf);
    pf->namebuf = nullptr;
    mem_free(pf->index);
    pf->index = nullptr;
    sys_file_close(pf->fh);
    pf->fh = nullptr;
    pf->nfiles = 0;
    pf->list_pos = 0;
}

void package_pkg_list_files_start(PackageModuleInfo *module)
{
    PackageFile *pf = package_file(module);
    if (pf) {
        pf->list_pos = 0;
    }
}

const char *package_pkg_list_files_next(PackageModuleInfo *module)
{
    PackageFile *pf = package_file(module);
    if (!pf || pf->list_pos >= pf->nfiles) {
        return nullptr;
    }
    return entry_name(pf, pf->index[pf->list_pos++]);
}

int package_pkg_file_info(PackageModuleInfo *module, const char *path, SysFile **file_ret,
                          int64_t *pos_ret, int *len_ret, int *comp_ret, int *size_ret)
{
    PackageFile *pf = package_file(module);
    if (!pf || !pf->fh || !path || !file_ret || !pos_ret || !len_ret || !comp_ret || !size_ret) {
        return 0;
    }

    const uint32_t hash = pkg_hash(path);
    int low = 0, high = pf->nfiles - 1;
    int probe = pf->nfiles / 2;
    while (low <= high) {
        const PKGIndexEntry &entry = pf->index[probe];
        // Names equal without regard to case hash alike, so a different hash
        // settles the comparison without reading the name.
        const int cmp = entry.hash != hash ? 1 : quarn::stricmp(path, entry_name(pf, entry));
        if (cmp == 0) {
            const uint32_t room = static_cast<uint32_t>(pf->package_size) - entry.offset;
            *file_ret = pf->fh;
            *pos_ret = pf->base_offset + entry.offset;
            *len_ret = static_cast<int>(entry.datalen < room ? entry.datalen : room);
            *comp_ret = (entry.nameofs_flags & PKG_FLAG_COMPRESSED) ? 1 : 0;
            *size_ret = static_cast<int>(entry.filesize);
            return 1;
        }
        if (entry.hash > hash || (entry.hash == hash && cmp < 0)) {
            high = probe - 1;
        } else {
            low = probe + 1;
        }
        probe = (low + high + 1) / 2;
    }
    return 0;
}

int package_pkg_decompress_get_stack_size(PackageModuleInfo *module)
{
    return 4096;
}

void *package_pkg_decompress_init(PackageModuleInfo *module)
{
    return decompress_create_state();
}

int package_pkg_decompress(PackageModuleInfo *module, void *state, const void *in, int insize,
                           void *out, int outsize)
{
    if (!in || !out) {
        return 0;
    }
    // An entry is only whole when its stream fills exactly the size the index
    // gives it; a shorter stream would leave the tail of out undefined.
    int produced = 0;
    if (state) {
        const int result = decompress_partial(static_cast<DecompressState *>(state), in, insize,
                                              out, outsize, &produced);
        if (result == 1 && produced != outsize) {
            return 0;
        }
        return result;
    }
    return decompress_to(in, insize, out, outsize, &produced) && produced == outsize ? 1 : 0;
}

void package_pkg_decompress_finish(PackageModuleInfo *module, void *state)
{
    decompress_destroy_state(static_cast<DecompressState *>(state));
}

PackageModuleInfo *pkg_create_instance(const char *package_path, const char *prefix)
{
    if (!package_path || !prefix) {
        return nullptr;
    }
    auto *module = static_cast<PackageModuleInfo *>(
        mem_alloc(sizeof(PackageModuleInfo), alignof(PackageModuleInfo), MEM_ALLOC_CLEAR));
    auto *pf = static_cast<PackageFile *>(
        mem_alloc(sizeof(PackageFile), alignof(PackageFile), MEM_ALLOC_CLEAR));
    char *prefix_copy = mem_strdup(prefix, 0);
    char *path_copy = mem_strdup(package_path, 0);
    if (!module || !pf || !prefix_copy || !path_copy) {
        mem_free(path_copy);
        mem_free(prefix_copy);
        mem_free(pf);
        mem_free(module);
        return nullptr;
    }

    pf->pathname = path_copy;
    module->prefix = prefix_copy;
    module->init = package_pkg_init;
    module->cleanup = package_pkg_cleanup;
    module->list_files_start = package_pkg_list_files_start;
    module->list_files_next = package_pkg_list_files_next;
    module->file_info = package_pkg_file_info;
    module->decompress_get_stack_size = package_pkg_decompress_get_stack_size;
    module->decompress_init = package_pkg_decompress_init;
    module->decompress = package_pkg_decompress;
    module->decompress_finish = package_pkg_decompress_finish;
    module->module_data = pf;
    return module;
}

void pkg_destroy_instance(PackageModuleInfo *module)
{
    if (!module) {
        return;
    }
    PackageFile *pf = package_file(module);
    if (pf) {
        mem_free(pf->pathname);
        mem_free(pf);
    }
    mem_free(const_cast<char *>(module->prefix));
    mem_free(module);
}
