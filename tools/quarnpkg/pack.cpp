/*
 * Writes package files from directory trees and reads them back for listing, extraction and
 * checking. pack_directory gathers the files with collect_tree and hands them to pack_files, which
 * sorts them by name hash, writes their data to a temporary file behind room left for the tables,
 * fills in the tables and renames the result into place. PackageReader goes through the engine's
 * package module, so what it can read is what the engine can read. verify_package first checks the
 * raw tables by itself and then reads each entry the reader lists. Errors travel as false plus a
 * message.
 */
#include "pack.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_map>

#include <quarn/memory.h>
#include <quarn/package.h>
#include <quarn/strutil.h>

#include "resource/package-format.h"
#include "sysdep/sys-files.h"
#include "utility/compress.h"

namespace fs = std::filesystem;

namespace quarnpkg {

namespace {

constexpr std::string_view MUSIC_DIR = "audio/music/";

// Returns false in every case, so that a caller can set the message and leave in one statement.
// `error` may be null when nobody wants the text.
bool fail(std::string *error, std::string message)
{
    if (error) {
        *error = std::move(message);
    }
    return false;
}

std::string in_quotes(const std::string &s)
{
    return "\"" + s + "\"";
}

// Adds the regular files below `dir`, named by their path from the top with "/" between the parts.
// Empty directories leave no trace; a link or a special file ends the walk with an error.
bool walk(const fs::path &dir, const std::string &prefix, std::vector<PackInput> *inputs,
          std::string *error)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // The increment that takes an error code does not throw; an error ends the loop and is
    // reported after it, so a listing cut short is not taken for a complete one.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (ec) {
        return fail(error, dir.string() + ": " + ec.message());
    }
    // Directory order depends on the file system. Sorting by the bytes of the name makes the order
    // of the inputs, and which error comes up first, the same everywhere.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.path().filename().native() < b.path().filename().native();
    });

    for (const fs::directory_entry &entry : entries) {
        const std::string name = prefix + entry.path().filename().native();
        // Looks at the entry itself and does not follow links, without which the symbolic link
        // test below could not succeed.
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) {
            return fail(error, entry.path().string() + ": " + ec.message());
        }
        if (fs::is_symlink(status)) {
            return fail(error, entry.path().string() + ": is a symbolic link; links are not packed");
        }
        if (fs::is_directory(status)) {
            if (!walk(entry.path(), name + "/", inputs, error)) {
                return false;
            }
        } else if (fs::is_regular_file(status)) {
            inputs->push_back({name, entry.path()});
        } else {
            return fail(error, entry.path().string() + ": is not a regular file");
        }
    }
    return true;
}

bool read_file(const fs::path &path, int64_t limit, std::vector<uint8_t> *data, std::string *error)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return fail(error, path.string() + ": " + ec.message());
    }
    // Checked before reading, so that an oversized file is not loaded into memory first.
    if (size > static_cast<uintmax_t>(limit)) {
        return fail(error, path.string() + ": " + std::to_string(size)
                               + " bytes is more than a package entry can hold");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(error, path.string() + ": cannot be read");
    }
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail(error, path.string() + ": read error");
    }
    // The file may have changed since its size was taken; later casts to int and to 32 bits rely
    // on this limit.
    if (data->size() > static_cast<uint64_t>(limit)) {
        return fail(error, path.string() + ": grew past what a package entry can hold while being read");
    }
    return true;
}

// Compresses data when that saves space; answers the bytes to store.
bool choose_stored_bytes(const std::string &name, const std::vector<uint8_t> &data, int level,
                         std::vector<uint8_t> *stored, bool *compressed, std::string *error)
{
    *compressed = false;
    // An empty file has nothing to gain, and stored_uncompressed names the files to be kept as
    // they are.
    if (data.empty() || stored_uncompressed(name)) {
        *stored = data;
        return true;
    }
    int packed_size = 0;
    void *packed = quarn::compress(data.data(), static_cast<int>(data.size()), &packed_size, 0, level);
    if (!packed) {
        return fail(error, in_quotes(name) + ": compression failed (out of memory)");
    }
    // Strictly smaller: 100 bytes that pack into 100 are stored plain, which spares the reader the
    // inflating.
    if (static_cast<size_t>(packed_size) < data.size()) {
        const auto *bytes = static_cast<const uint8_t *>(packed);
        stored->assign(bytes, bytes + packed_size);
        *compressed = true;
    } else {
        *stored = data;
    }
    mem_free(packed);
    return true;
}

// Removes the temporary file unless the package was moved into place.
struct TempFile {
    fs::path path;
    std::FILE *file = nullptr;
    bool keep = false;

    ~TempFile()
    {
        // The file is closed before it is removed. pack_files sets `file` to null once it has
        // closed it itself, so it is not closed twice.
        if (file) {
            std::fclose(file);
        }
        if (!keep && !path.empty()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
};

bool write_all(std::FILE *f, const void *data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

// FNV-1a over the bytes, with their length folded in.
uint64_t stored_key(const std::vector<uint8_t> &bytes)
{
    // Collisions do no harm: pack_files compares the bytes before it shares anything.
    uint64_t h = 14695981039346656037ull ^ bytes.size();
    for (uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

}  // namespace

bool stored_uncompressed(std::string_view name)
{
    // Letter case does not count, so "Audio/Music/a.ogg" matches too. The length test comes first
    // because a string_view need not end in a zero byte.
    return name.size() >= MUSIC_DIR.size()
           && quarn::strnicmp(name.data(), MUSIC_DIR.data(), MUSIC_DIR.size()) == 0;
}

bool collect_tree(const fs::path &dir, std::vector<PackInput> *inputs, std::string *error)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return fail(error, dir.string() + ": not a directory");
    }
    // Replaces what the list held before, unlike walk, which appends.
    inputs->clear();
    return walk(dir, "", inputs, error);
}

// Builds the package in a temporary file beside `out`, which changes only by the final rename; on
// each earlier error TempFile removes the unfinished file. Tables come first in the file but are
// written last, since offsets and stored sizes are known only after the data.
bool pack_files(const fs::path &out, std::vector<PackInput> inputs, const PackOptions &options,
                std::string *error)
{
    // Offsets and lengths are narrowed to 32 bits and the compressor takes an int, so no option
    // may raise the limit above INT32_MAX.
    const int64_t size_limit = std::min<int64_t>(options.max_package_size, INT32_MAX);

    struct Item {
        PackInput input;
        uint32_t hash;
    };
    std::vector<Item> items;
    items.reserve(inputs.size());
    for (PackInput &input : inputs) {
        // Names are stored ending in a zero byte, so one inside would cut the name short.
        if (input.name.empty() || input.name.find('\0') != std::string::npos) {
            return fail(error, input.source.string() + ": a package name must be non-empty and hold no zero byte");
        }
        // Taken before the move below empties input.name.
        const uint32_t hash = pkg_hash(input.name.c_str());
        items.push_back({std::move(input), hash});
    }
    // Uses the engine's own key comparison, so the index has the order that comparison defines.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return pkg_compare_keys(a.hash, a.input.name.c_str(), b.hash, b.input.name.c_str()) < 0;
    });
    // Comparing neighbours is enough as long as the sort puts names that differ only in case side
    // by side. The same name given twice is caught here too.
    for (size_t i = 1; i < items.size(); i++) {
        if (quarn::stricmp(items[i - 1].input.name.c_str(), items[i].input.name.c_str()) == 0) {
            return fail(error, "names differ only in letter case: " + in_quotes(items[i - 1].input.name)
                                   + " and " + in_quotes(items[i].input.name));
        }
    }

    std::vector<PKGIndexEntry> index(items.size());
    std::string names;
    for (size_t i = 0; i < items.size(); i++) {
        // Limits where a name starts, not where it ends, because the start is what the index
        // stores. The names "a" and "bc" start at 0 and 2 and take 5 bytes.
        if (names.size() > options.max_name_offset) {
            return fail(error, "too many or too long names: the name table cannot address "
                                   + in_quotes(items[i].input.name));
        }
        index[i].hash = items[i].hash;
        // The offset shares its word with the flag bits; PKG_FLAG_COMPRESSED is added once the
        // data are packed.
        index[i].nameofs_flags = static_cast<uint32_t>(names.size());
        names += items[i].input.name;
        names += '\0';
    }
    const uint64_t tables_end = PKG_HEADER_SIZE + uint64_t{PKG_ENTRY_SIZE} * items.size() + names.size();
    if (tables_end > static_cast<uint64_t>(size_limit)) {
        return fail(error, "the package index would be larger than a package can be");
    }

    TempFile temp;
    temp.path = out;
    temp.path += ".tmp-" + std::to_string(getpid());
    // "x" fails if the file exists instead of overwriting it, and "+" allows the reading back that
    // finds equal data. Lying beside `out` keeps the later rename within one directory.
    temp.file = std::fopen(temp.path.c_str(), "w+bx");
    if (!temp.file) {
        // The file is not ours when it could not be created, so the destructor must not remove it.
        temp.path.clear();
        return fail(error, out.string() + ": cannot create a temporary file beside it: " + std::strerror(errno));
    }
    // Leaves room for the tables; from here on the data follow one another without gaps.
    if (fseeko(temp.file, static_cast<off_t>(tables_end), SEEK_SET) != 0) {
        return fail(error, temp.path.string() + ": " + std::strerror(errno));
    }

    // Always equals the stream's write position: pread does not move it, and a shared entry writes
    // nothing.
    uint64_t offset = tables_end;
    std::vector<uint8_t> data, stored;
    // Entries whose stored bytes are the same (images drawn alike under two
    // names) point at one copy: each is still found and read by its own name,
    // and the game need not load the same picture twice.  Keyed by length and
    // hash; a match is confirmed against the bytes already written.
    std::unordered_map<uint64_t, std::vector<size_t>> written;
    std::vector<uint8_t> earlier;
    for (size_t i = 0; i < items.size(); i++) {
        const std::string &name = items[i].input.name;
        bool compressed = false;
        if (!read_file(items[i].input.source, size_limit, &data, error)
            || !choose_stored_bytes(name, data, options.level, &stored, &compressed, error)) {
            return false;
        }
        index[i].datalen = static_cast<uint32_t>(stored.size());
        index[i].filesize = static_cast<uint32_t>(data.size());
        if (compressed) {
            index[i].nameofs_flags |= PKG_FLAG_COMPRESSED;
        }
        const uint64_t key = stored_key(stored);
        bool shared = false;
        if (!stored.empty()) {
            for (size_t other : written[key]) {
                const PKGIndexEntry &same = index[other];
                // Equal stored bytes are not enough; a plain file could match another one's
                // compressed form. Size and flag have to agree as well.
                if (same.datalen != stored.size() || same.filesize != data.size()
                    || (same.nameofs_flags & PKG_FLAG_COMPRESSED) != (index[i].nameofs_flags & PKG_FLAG_COMPRESSED)) {
                    continue;
                }
                earlier.resize(stored.size());
                // pread goes past the stream's buffer, so bytes still waiting in it must reach the
                // file first.
                if (std::fflush(temp.file) != 0
                    || pread(fileno(temp.file), earlier.data(), earlier.size(), static_cast<off_t>(same.offset))
                           != static_cast<ssize_t>(earlier.size())) {
                    return fail(error, temp.path.string() + ": read error: " + std::strerror(errno));
                }
                if (earlier == stored) {
                    index[i].offset = same.offset;
                    shared = true;
                    break;
                }
            }
        }
        // A sharing entry is not added to `written`: the first copy already stands for those
        // bytes.
        if (shared) {
            continue;
        }
        if (offset + stored.size() > static_cast<uint64_t>(size_limit)) {
            return fail(error, in_quotes(name) + ": the package would grow larger than a package can be");
        }
        if (!write_all(temp.file, stored.data(), stored.size())) {
            return fail(error, temp.path.string() + ": write error: " + std::strerror(errno));
        }
        // An empty entry gets the current offset too, with a length of 0, and is not offered for
        // sharing.
        index[i].offset = static_cast<uint32_t>(offset);
        if (!stored.empty()) {
            written[key].push_back(i);
        }
        offset += stored.size();
    }

    // Header, index and names are put together in memory and fill exactly the room left before the
    // data. verify_package reads the same positions, so a change of layout concerns both.
    std::vector<uint8_t> tables(tables_end);
    std::memcpy(tables.data(), PKG_MAGIC, sizeof(PKG_MAGIC));
    pkg_put_be16(&tables[4], PKG_HEADER_SIZE);
    pkg_put_be16(&tables[6], PKG_ENTRY_SIZE);
    pkg_put_be32(&tables[8], static_cast<uint32_t>(items.size()));
    pkg_put_be32(&tables[12], static_cast<uint32_t>(names.size()));
    uint8_t *p = &tables[PKG_HEADER_SIZE];
    for (const PKGIndexEntry &entry : index) {
        pkg_put_be32(p, entry.hash);
        pkg_put_be32(p + 4, entry.nameofs_flags);
        pkg_put_be32(p + 8, entry.offset);
        pkg_put_be32(p + 12, entry.datalen);
        pkg_put_be32(p + 16, entry.filesize);
        p += PKG_ENTRY_SIZE;
    }
    std::memcpy(p, names.data(), names.size());

    // fsync makes the contents reach the disk before the rename, so that a crash cannot leave the
    // final name on a half-written package.
    if (fseeko(temp.file, 0, SEEK_SET) != 0 || !write_all(temp.file, tables.data(), tables.size())
        || std::fflush(temp.file) != 0 || fsync(fileno(temp.file)) != 0) {
        return fail(error, temp.path.string() + ": write error: " + std::strerror(errno));
    }
    const int close_result = std::fclose(temp.file);
    // Cleared before the result is looked at, because after fclose the stream is gone even when it
    // reports an error.
    temp.file = nullptr;
    if (close_result != 0) {
        return fail(error, temp.path.string() + ": write error: " + std::strerror(errno));
    }
    std::error_code ec;
    // Replaces an existing package in a single step: a program opening `out` finds the old one or
    // the new one.
    fs::rename(temp.path, out, ec);
    if (ec) {
        return fail(error, out.string() + ": " + ec.message());
    }
    temp.keep = true;
    return true;
}

bool pack_directory(const fs::path &out, const fs::path &dir, const PackOptions &options,
                    std::string *error)
{
    std::vector<PackInput> inputs;
    // The tree is listed before the temporary file is created, so that file is not packed even if
    // `out` lies inside `dir`.
    return collect_tree(dir, &inputs, error) && pack_files(out, std::move(inputs), options, error);
}

/*--------------------------- Reading packages ---------------------------*/

PackageReader::~PackageReader()
{
    // An instance whose init failed is destroyed without cleanup; open_ records which case it is.
    if (module_) {
        if (open_) {
            module_->cleanup(module_);
        }
        pkg_destroy_instance(module_);
    }
}

bool PackageReader::open(const fs::path &path, std::string *error)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return fail(error, path.string() + ": no such file");
    }
    // A name starting with "/" is looked up on disk as it stands.
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return fail(error, path.string() + ": " + ec.message());
    }
    module_ = pkg_create_instance(absolute.c_str(), "");
    if (!module_) {
        return fail(error, "out of memory");
    }
    open_ = module_->init(module_) != 0;
    if (!open_) {
        return fail(error, path.string() + ": not a valid package (damaged header or index)");
    }
    return true;
}

std::vector<EntryInfo> PackageReader::entries() const
{
    std::vector<EntryInfo> result;
    if (!open_) {
        return result;
    }
    module_->list_files_start(module_);
    while (const char *name = module_->list_files_next(module_)) {
        EntryInfo info;
        info.name = name;
        SysFile *fh = nullptr;
        int64_t pos = 0;
        int comp = 0;
        // If the lookup fails, the entry is still listed by name, so that verify_package tries to
        // read it and reports the error.
        if (module_->file_info(module_, name, &fh, &pos, &info.stored_size, &comp, &info.size)) {
            info.compressed = comp != 0;
        }
        result.push_back(std::move(info));
    }
    return result;
}

// Reads the stored bytes and inflates them if needed. *data is meaningful only when true is
// returned: a failed inflation leaves it partly filled.
bool PackageReader::read(const std::string &name, std::vector<uint8_t> *data, std::string *error) const
{
    SysFile *fh = nullptr;
    int64_t pos = 0;
    int len = 0, comp = 0, size = 0;
    if (!open_ || !module_->file_info(module_, name.c_str(), &fh, &pos, &len, &comp, &size)) {
        return fail(error, in_quotes(name) + ": not in the package");
    }
    // At least one byte, so that data() is a real address for an empty entry; the resize below
    // restores the true length.
    std::vector<uint8_t> stored(std::max(len, 1));
    if (sys_file_read_at(fh, stored.data(), len, pos) != len) {
        return fail(error, in_quotes(name) + ": read error");
    }
    stored.resize(len);
    if (!comp) {
        // A plain entry holds its bytes as they are, so both lengths in the index have to agree.
        if (len != size) {
            return fail(error, in_quotes(name) + ": stored data are cut short (" + std::to_string(len)
                                   + " of " + std::to_string(size) + " bytes)");
        }
        *data = std::move(stored);
        return true;
    }
    data->assign(std::max(size, 1), 0);
    if (module_->decompress(module_, nullptr, stored.data(), len, data->data(), size) != 1) {
        return fail(error, in_quotes(name) + ": compressed data are damaged or do not inflate to "
                               + std::to_string(size) + " bytes");
    }
    data->resize(size);
    return true;
}

// Appends its findings to *problems, which may already hold some; the result depends only on those
// added here. A bad header ends the check, while a bad entry is noted and the next one examined.
bool verify_package(const fs::path &path, std::vector<std::string> *problems)
{
    const size_t problems_before = problems->size();

    // The raw table, for what the reader does not check: each name's hash and
    // whether each entry's data lie wholly inside the package.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(PKG_HEADER_SIZE);
    if (!in || !in.read(reinterpret_cast<char *>(head.data()), PKG_HEADER_SIZE)) {
        problems->push_back(path.string() + ": cannot read the package header");
        return false;
    }
    std::error_code ec;
    const uint64_t package_size = fs::file_size(path, ec);
    const uint32_t count = pkg_get_be32(&head[8]);
    const uint32_t name_size = pkg_get_be32(&head[12]);
    if (std::memcmp(head.data(), PKG_MAGIC, sizeof(PKG_MAGIC)) != 0) {
        problems->push_back("header: wrong magic");
    }
    if (pkg_get_be16(&head[4]) != PKG_HEADER_SIZE || pkg_get_be16(&head[6]) != PKG_ENTRY_SIZE) {
        problems->push_back("header: wrong header or entry size");
    }
    // Added up in 64 bits, since a damaged count could wrap a 32-bit sum round to a small,
    // believable size.
    const uint64_t tables_end = PKG_HEADER_SIZE + uint64_t{PKG_ENTRY_SIZE} * count + name_size;
    // `ec` is tested first because a failed file_size returns the largest value, which would pass
    // the comparison. The check also keeps the table allocation below within the size of the file.
    if (ec || tables_end > package_size) {
        problems->push_back("header: the index runs past the end of the file");
    }
    if (problems->size() != problems_before) {
        return false;
    }

    std::vector<uint8_t> tables(tables_end - PKG_HEADER_SIZE);
    if (!in.read(reinterpret_cast<char *>(tables.data()), static_cast<std::streamsize>(tables.size()))) {
        problems->push_back("cannot read the index");
        return false;
    }
    const uint8_t *names = tables.data() + uint64_t{PKG_ENTRY_SIZE} * count;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *raw = &tables[uint64_t{PKG_ENTRY_SIZE} * i];
        const uint32_t hash = pkg_get_be32(raw);
        const uint32_t nameofs = pkg_get_be32(raw + 4) & PKG_NAMEOFS_MASK;
        const uint64_t offset = pkg_get_be32(raw + 8);
        const uint64_t datalen = pkg_get_be32(raw + 12);
        const std::string label = "entry " + std::to_string(i);
        // A zero byte must follow inside the table, or building the string below would read past
        // its end.
        if (nameofs >= name_size || !std::memchr(names + nameofs, 0, name_size - nameofs)) {
            problems->push_back(label + ": name lies outside the name table");
            continue;
        }
        const std::string name(reinterpret_cast<const char *>(names + nameofs));
        if (pkg_hash(name.c_str()) != hash) {
            problems->push_back(label + " " + in_quotes(name) + ": wrong name hash");
        }
        // Both are 64 bits wide: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and look fine.
        if (offset + datalen > package_size) {
            problems->push_back(label + " " + in_quotes(name) + ": data run past the end of the package");
        }
    }

    // The second pass goes through the reader, which finds each entry by name, reads it and
    // inflates it, so damage to compressed data shows up here.
    PackageReader reader;
    std::string error;
    if (!reader.open(path, &error)) {
        problems->push_back(error);
        return false;
    }
    std::vector<uint8_t> data;
    for (const EntryInfo &entry : reader.entries()) {
        if (!reader.read(entry.name, &data, &error)) {
            problems->push_back(error);
        } else if (data.size() != static_cast<size_t>(entry.size)) {
            problems->push_back(in_quotes(entry.name) + ": wrong size");
        }
    }
    return problems->size() == problems_before;
}

}  // namespace quarnpkg
