#pragma once

// Writes engine package files for tests: a list of named entries, each stored
// as given or zlib-compressed, laid out with a sorted, hashed index.

#include <cstdint>
#include <string>
#include <vector>

namespace testpkg {

struct Entry {
    std::string name;
    std::string stored;       // the bytes as they lie in the package
    bool compressed = false;  // flag bit 24 of the index entry
    uint32_t filesize = 0;    // size after decompression
};

// An entry stored as it is.
Entry plain(const std::string &name, const std::string &data);

// An entry holding data as one zlib stream made at the given level (0 makes
// stored deflate blocks: data.size() + 11 bytes below 64 KiB).
Entry deflated(const std::string &name, const std::string &data, int level = 6);

// data as a zlib stream (RFC 1950).
std::string zlib_stream(const std::string &data, int level = 6);

// The package bytes; entries need not be sorted.
std::string build(const std::vector<Entry> &entries);

// Writes bytes to path (replacing it); false on failure.
bool write_file(const std::string &path, const std::string &bytes);

// The index hash of a name.
uint32_t name_hash(const std::string &name);

// Where an entry's stored bytes begin in the package built from entries.
uint32_t data_offset(const std::vector<Entry> &entries, const std::string &name);

}  // namespace testpkg
