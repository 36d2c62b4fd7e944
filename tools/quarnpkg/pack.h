#pragma once

// Building package files, and reading them back through the engine's own
// package reader.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct PackageModuleInfo;

namespace quarnpkg {

// One file to pack: its name in the package and where its bytes come from.
struct PackInput {
    std::string name;
    std::filesystem::path source;
};

struct PackOptions {
    // zlib level; fixed so that the same input always gives the same package.
    int level = 9;
    // Largest name offset the entry table can hold (24 bits).
    uint32_t max_name_offset = 0x00FFFFFFu;
    // Largest package the reader can describe (its size is a signed 32-bit count).
    int64_t max_package_size = INT32_MAX;
};

// Whether an entry must be stored plain whatever compression would save:
// music is streamed straight from the package by offset.
bool stored_uncompressed(std::string_view name);

// Lists every regular file below dir, named by its relative path with "/"
// separators, sorted by name.  Symbolic links and special files are refused.
bool collect_tree(const std::filesystem::path &dir, std::vector<PackInput> *inputs, std::string *error);

// Writes a package of the inputs to out (through a temporary file renamed
// into place).  Refuses names that differ only in letter case, and names or
// sizes the format cannot hold; nothing is left behind on failure.
bool pack_files(const std::filesystem::path &out, std::vector<PackInput> inputs,
                const PackOptions &options, std::string *error);

// collect_tree() and pack_files() together.
bool pack_directory(const std::filesystem::path &out, const std::filesystem::path &dir,
                    const PackOptions &options, std::string *error);

// One entry as the reader reports it.
struct EntryInfo {
    std::string name;
    int stored_size = 0;
    int size = 0;
    bool compressed = false;
};

// A package opened through the engine's reader.
class PackageReader {
public:
    PackageReader() = default;
    ~PackageReader();
    PackageReader(const PackageReader &) = delete;
    PackageReader &operator=(const PackageReader &) = delete;

    // False, with a message, when the file is missing or is no sound package.
    bool open(const std::filesystem::path &path, std::string *error);

    // Every entry, in the package's order.
    std::vector<EntryInfo> entries() const;

    // The entry's bytes, inflated when stored compressed.
    bool read(const std::string &name, std::vector<uint8_t> *data, std::string *error) const;

private:
    PackageModuleInfo *module_ = nullptr;
    bool open_ = false;
};

// Checks the header, the index and every entry of a package.  Each problem
// found is appended to problems; true when there is none.
bool verify_package(const std::filesystem::path &path, std::vector<std::string> *problems);

}  // namespace quarnpkg
