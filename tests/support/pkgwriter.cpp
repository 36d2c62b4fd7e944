/*
 * Lays a package out in memory as header, index entries, zero-ended names and then the stored
 * data. plain() and deflated() make the entries, and build() joins them in index order.
 * data_offset() repeats the sort and size sums of build(), so its answer holds only for the same
 * list of entries.
 */
#include "pkgwriter.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testpkg {

namespace {

constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t ENTRY_SIZE = 20;
constexpr uint32_t FLAG_COMPRESSED = 1u << 24;

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Index order: hash as unsigned, then the name with A-Z folded, bytewise.
bool index_less(const Entry &a, const Entry &b)
{
    const uint32_t ha = name_hash(a.name), hb = name_hash(b.name);
    if (ha != hb) {
        return ha < hb;
    }
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; i++) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is signed.
        const auto ca = static_cast<unsigned char>(fold(a.name[i]));
        const auto cb = static_cast<unsigned char>(fold(b.name[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.name.size() < b.name.size();
}

// Big-endian; out must already reach pos + 4, since nothing is appended here.
void put32(std::string &out, size_t pos, uint32_t v)
{
    out[pos] = static_cast<char>(v >> 24);
    out[pos + 1] = static_cast<char>(v >> 16);
    out[pos + 2] = static_cast<char>(v >> 8);
    out[pos + 3] = static_cast<char>(v);
}

std::vector<Entry> sorted(const std::vector<Entry> &entries)
{
    std::vector<Entry> result = entries;
    // Stable, so names that differ only in case, or not at all, keep the order they were given in.
    std::stable_sort(result.begin(), result.end(), index_less);
    return result;
}

// The start of the data area for these (sorted) entries.
uint32_t data_start(const std::vector<Entry> &entries)
{
    uint32_t names = 0;
    for (const Entry &e : entries) {
        // One more byte for the name's closing zero.
        names += static_cast<uint32_t>(e.name.size()) + 1;
    }
    // One entry named "a" gives 16 + 20 + 2 = 38.
    return HEADER_SIZE + ENTRY_SIZE * static_cast<uint32_t>(entries.size()) + names;
}

}  // namespace

uint32_t name_hash(const std::string &name)
{
    uint32_t hash = 0;
    for (char c : name) {
        // Sign-extended: byte 0x80 enters the hash as 0xFFFFFF80, touching the upper bits too.
        uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        if (byte >= 'A' && byte <= 'Z') {
            byte += 32;
        }
        // Rotates right by 5, then mixes in the byte. For "ab", 0x61 rotates to 0x08000003, and
        // xor 0x62 gives 0x08000061.
        hash = ((hash >> 5) | (hash << 27)) ^ byte;
    }
    return hash;
}

std::string zlib_stream(const std::string &data, int level)
{
    // Room for the worst case; compress2 then sets len to the size really used.
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::string out(len, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &len,
                  reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()),
                  level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(len);
    return out;
}

Entry plain(const std::string &name, const std::string &data)
{
    return Entry{name, data, false, static_cast<uint32_t>(data.size())};
}

Entry deflated(const std::string &name, const std::string &data, int level)
{
    return Entry{name, zlib_stream(data, level), true, static_cast<uint32_t>(data.size())};
}

std::string build(const std::vector<Entry> &unsorted)
{
    const std::vector<Entry> entries = sorted(unsorted);
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t names_at = HEADER_SIZE + ENTRY_SIZE * count;
    // Zero-filled up to the data area, so the names copied in later are already terminated.
    std::string out(data_start(entries), '\0');
    out[0] = 'P';
    out[1] = 'K';
    out[2] = 'G';
    out[3] = '\n';
    out[4] = 0;
    out[5] = static_cast<char>(HEADER_SIZE);
    out[6] = 0;
    out[7] = static_cast<char>(ENTRY_SIZE);
    put32(out, 8, count);
    put32(out, 12, static_cast<uint32_t>(out.size()) - names_at);

    uint32_t name_pos = 0;
    for (uint32_t i = 0; i < count; i++) {
        const Entry &e = entries[i];
        const size_t at = HEADER_SIZE + ENTRY_SIZE * i;
        put32(out, at, name_hash(e.name));
        // The name's offset within the name area shares this word with the flag in bit 24, so it
        // must stay below 1 << 24.
        put32(out, at + 4, name_pos | (e.compressed ? FLAG_COMPRESSED : 0));
        // The current end of out is where this entry's data will start, so this must be read
        // before the append below.
        put32(out, at + 8, static_cast<uint32_t>(out.size()));
        put32(out, at + 12, static_cast<uint32_t>(e.stored.size()));
        put32(out, at + 16, e.filesize);
        out.replace(names_at + name_pos, e.name.size(), e.name);
        name_pos += static_cast<uint32_t>(e.name.size()) + 1;
        out += e.stored;
    }
    return out;
}

uint32_t data_offset(const std::vector<Entry> &unsorted, const std::string &name)
{
    const std::vector<Entry> entries = sorted(unsorted);
    uint32_t offset = data_start(entries);
    for (const Entry &e : entries) {
        // Compared with case, unlike the sort; of several equal names the first given is found.
        if (e.name == name) {
            return offset;
        }
        offset += static_cast<uint32_t>(e.stored.size());
    }
    throw std::runtime_error("no entry " + name);
}

bool write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace testpkg
