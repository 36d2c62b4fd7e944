#pragma once

// Layout of the engine's package files, shared by the reader, the packing
// tool and the tests.  All multi-byte fields are stored big-endian.
//
//   header (16 bytes): magic "PKG\n", header size (16-bit, 16), entry size
//     (16-bit, 20), entry count (32-bit), name table size (32-bit);
//   entry table: PKGIndexEntry records sorted by hash (unsigned), and by
//     case-folded name (stricmp order) among equal hashes;
//   name table: the entries' names, each ending in a zero byte;
//   data: each entry's stored bytes at its offset from the package start.

#include <cstdint>

#include <quarn/package.h>

inline constexpr uint8_t PKG_MAGIC[4] = {'P', 'K', 'G', '\n'};
inline constexpr int PKG_HEADER_SIZE = 16;
inline constexpr int PKG_ENTRY_SIZE = 20;

// nameofs_flags: the low 24 bits give the name's offset in the name table;
// bit 24 marks data stored as a zlib stream.  Other flag bits are ignored.
inline constexpr uint32_t PKG_NAMEOFS_MASK = 0x00FFFFFFu;
inline constexpr uint32_t PKG_FLAG_COMPRESSED = 1u << 24;

// One entry of the table, in host byte order once read.
struct PKGIndexEntry {
    uint32_t hash;
    uint32_t nameofs_flags;
    uint32_t offset;    // from the start of the package
    uint32_t datalen;   // stored length
    uint32_t filesize;  // length after decompression
};
static_assert(sizeof(PKGIndexEntry) == PKG_ENTRY_SIZE);

// The name hash: for each byte, taken as signed and sign-extended, rotate
// right by 5 and exclusive-or the byte, with 'A'-'Z' folded to lower case.
uint32_t pkg_hash(const char *path);

// Negative, 0 or positive as (hash1, name1) sorts before, with or after
// (hash2, name2) in the entry table.
int pkg_compare_keys(uint32_t hash1, const char *name1, uint32_t hash2, const char *name2);

inline uint32_t pkg_get_be32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
           | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

inline uint16_t pkg_get_be16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline void pkg_put_be32(uint8_t *p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

inline void pkg_put_be16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

// The reader's operations, as filled into records by pkg_create_instance().
int package_pkg_init(PackageModuleInfo *module);
void package_pkg_cleanup(PackageModuleInfo *module);
void package_pkg_list_files_start(PackageModuleInfo *module);
const char *package_pkg_list_files_next(PackageModuleInfo *module);
int package_pkg_file_info(PackageModuleInfo *module, const char *path, SysFile **file_ret,
                          int64_t *pos_ret, int *len_ret, int *comp_ret, int *size_ret);
int package_pkg_decompress_get_stack_size(PackageModuleInfo *module);
void *package_pkg_decompress_init(PackageModuleInfo *module);
int package_pkg_decompress(PackageModuleInfo *module, void *state, const void *in, int insize,
                           void *out, int outsize);
void package_pkg_decompress_finish(PackageModuleInfo *module, void *state);
