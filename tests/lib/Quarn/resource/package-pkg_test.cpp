// labels: unit
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/strutil.h>

#include "resource/package-format.h"
#include "sysdep/sys-files.h"
#include "portable.h"

namespace package_pkg_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Builds package images in memory, writes them to disk and checks how a package record opens,
// searches, lists, reads or refuses them. A list of TestEntry goes through build_package; a test
// then opens the image as it is, or first overwrites bytes or one field, found with field_pos, to
// damage it. PackageTest::open creates and initialises the record and keeps it in modules_, so
// that TearDown can close it. Lookups fill a Found, and read_entry follows it to the stored bytes
// and inflates them when needed.
struct TestEntry {
    std::string name;
    Bytes data;
    bool compress = false;
};

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// compressBound gives the worst-case length, so compress2 cannot run out of room. It replaces size
// with the length really written, and the resize trims the buffer to that.
Bytes zlib_stream(const Bytes &data)
{
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

// Field offsets inside an entry record.
enum Field { HASH = 0, NAMEOFS = 4, OFFSET = 8, DATALEN = 12, FILESIZE = 16 };

// Header, then the whole records before this one, then the field. With the sizes build_package
// writes into the header, 16 and 20, DATALEN of entry 1 lies at 16 + 20 + 12 = 48.
size_t field_pos(size_t entry, Field field)
{
    return PKG_HEADER_SIZE + PKG_ENTRY_SIZE * entry + field;
}

void put32(Bytes &pkg, size_t pos, uint32_t value)
{
    pkg_put_be32(&pkg[pos], value);
}

uint32_t get32(const Bytes &pkg, size_t pos)
{
    return pkg_get_be32(&pkg[pos]);
}

// Builds a package image: entries in table order (sorted unless told not
// to), the name table, then each entry's data in turn.
Bytes build_package(std::vector<TestEntry> entries, bool sort = true)
{
    if (sort) {
        // Hash and name are compared together, so entries with equal hashes still have one
        // definite order. Init refuses a table in any other order.
        std::sort(entries.begin(), entries.end(), [](const TestEntry &a, const TestEntry &b) {
            return pkg_compare_keys(pkg_hash(a.name.c_str()), a.name.c_str(), pkg_hash(b.name.c_str()),
                                    b.name.c_str()) < 0;
        });
    }
    std::string names;
    std::vector<uint32_t> name_offsets;
    for (const TestEntry &e : entries) {
        // The offset is taken before the name is appended and counts from the start of the name
        // table. Names "a" and "bc" get offsets 0 and 2, and the table is 5 bytes long with both
        // zeros.
        name_offsets.push_back(static_cast<uint32_t>(names.size()));
        names += e.name;
        names += '\0';
    }
    // The records start out zeroed and are filled in by the loop below, because a data offset is
    // known only once the data before it have been appended.
    Bytes pkg(PKG_HEADER_SIZE + PKG_ENTRY_SIZE * entries.size());
    std::memcpy(pkg.data(), "PKG\n", 4);
    // Header size and record size, two bytes each. DamagedHeadersAreRefused changes their low
    // bytes, at 5 and 7, and expects init to refuse.
    pkg_put_be16(&pkg[4], 16);
    pkg_put_be16(&pkg[6], 20);
    put32(pkg, 8, static_cast<uint32_t>(entries.size()));
    put32(pkg, 12, static_cast<uint32_t>(names.size()));
    pkg.insert(pkg.end(), names.begin(), names.end());
    for (size_t i = 0; i < entries.size(); i++) {
        const Bytes stored = entries[i].compress ? zlib_stream(entries[i].data) : entries[i].data;
        put32(pkg, field_pos(i, HASH), pkg_hash(entries[i].name.c_str()));
        // Name offset and compression flag share one word, so the offset must stay below the flag
        // bits.
        put32(pkg, field_pos(i, NAMEOFS), name_offsets[i] | (entries[i].compress ? PKG_FLAG_COMPRESSED : 0));
        // The current end of the image is where this entry's data will begin, so this must run
        // before the insert below. An entry without data gets the same offset as whatever follows
        // it, or the image's end.
        put32(pkg, field_pos(i, OFFSET), static_cast<uint32_t>(pkg.size()));
        put32(pkg, field_pos(i, DATALEN), static_cast<uint32_t>(stored.size()));
        // DATALEN counts the bytes in the package and FILESIZE the bytes after inflating;
        // build_package makes them differ only for compressed entries.
        put32(pkg, field_pos(i, FILESIZE), static_cast<uint32_t>(entries[i].data.size()));
        pkg.insert(pkg.end(), stored.begin(), stored.end());
    }
    return pkg;
}

// Binary mode keeps line feeds in the image unchanged on Windows. The stream closes on return, so
// the whole image is on disk before a record opens it.
std::string write_file(const std::string &name, const Bytes &bytes)
{
    const std::filesystem::path path = std::filesystem::absolute(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return portable::engine_path(path);
}

// A package record on a file of the test's folder, opened by absolute path.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { resource_init(); }

    void TearDown() override
    {
        // Newest first. Only records whose init succeeded are cleaned up, but all are destroyed,
        // refused ones included, and this happens before resource_cleanup ends what SetUp began.
        for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
            if (it->second) {
                (*it).first->cleanup(it->first);
            }
            pkg_destroy_instance(it->first);
        }
        resource_cleanup();
    }

    // Writes the image and initialises a record on it; null when init refuses.
    // Each image gets a file of its own: Windows refuses to rewrite a file that
    // an earlier record still holds open.
    PackageModuleInfo *open(const Bytes &image, const std::string &file = "")
    {
        // The count grows on each call, even when init refuses, so default names do not repeat
        // within a test: test0.dat, test1.dat and so on.
        const std::string name = file.empty() ? "test" + std::to_string(modules_.size()) + ".dat" : file;
        PackageModuleInfo *m = pkg_create_instance(write_file(name, image).c_str(), "");
        EXPECT_NE(m, nullptr);
        const bool ok = m && m->init(m);
        modules_.push_back({m, ok});
        return ok ? m : nullptr;
    }

    // An image that opens against expectation is still recorded in modules_, so TearDown closes it
    // as usual.
    bool refused(const Bytes &image)
    {
        return open(image) == nullptr;
    }

    // The -1 defaults make a value the lookup did not set stand out, since 0 is a legal length and
    // a legal compression flag.
    struct Found {
        SysFile *fh = nullptr;
        int64_t pos = -1;
        int len = -1, comp = -1, size = -1;
    };

    static bool lookup(PackageModuleInfo *m, const char *name, Found *f)
    {
        return m->file_info(m, name, &f->fh, &f->pos, &f->len, &f->comp, &f->size) != 0;
    }

    // The entry's bytes as a caller would get them: read, then inflated when compressed.
    static Bytes read_entry(PackageModuleInfo *m, const char *name)
    {
        Found f;
        if (!lookup(m, name, &f)) {
            ADD_FAILURE() << name << " not found";
            return {};
        }
        // At least one byte, so that data() is not null for an entry of length 0; the resize below
        // brings the buffer back to the true length.
        Bytes stored(std::max(f.len, 1));
        EXPECT_EQ(sys_file_read_at(f.fh, stored.data(), f.len, f.pos), f.len);
        stored.resize(f.len);
        if (!f.comp) {
            return stored;
        }
        Bytes out(std::max(f.size, 1));
        // A null state means the whole stream is passed in a single call; 1 reports that the entry
        // is complete.
        EXPECT_EQ(m->decompress(m, nullptr, stored.data(), f.len, out.data(), f.size), 1);
        out.resize(f.size);
        return out;
    }

    // Rewinds first, so the result does not depend on how far an earlier listing got. Names are
    // copied out as they come.
    static std::vector<std::string> listing(PackageModuleInfo *m)
    {
        std::vector<std::string> names;
        m->list_files_start(m);
        while (const char *name = m->list_files_next(m)) {
            names.push_back(name);
        }
        return names;
    }

    // The flag records whether init succeeded, which decides if TearDown calls cleanup before
    // destroying the record.
    std::vector<std::pair<PackageModuleInfo *, bool>> modules_;
};

// build_package sorts its own copy, so this order stays fixed and index 1 is the compressed
// strings.txt that PackageInsideAPackageUsesItsOffset relies on. The last entry covers the case of
// no data at all.
const std::vector<TestEntry> &sample_entries()
{
    static const std::vector<TestEntry> entries = {
        {"data/events.xml", text("<events/>\n"), false},
        {"data/strings.txt", text(std::string(3000, 's') + "end"), true},
        {"img/title.png", text("not really a png"), false},
        {"audio/music/theme.ogg", text("OggS..."), false},
        {"empty", {}, false},
    };
    return entries;
}

TEST(PkgHash, MatchesTheDefinition)
{
    EXPECT_EQ(pkg_hash(""), 0u);
    EXPECT_EQ(pkg_hash("a"), 0x61u);
    // The hash is rotated right by 5 before each byte is mixed in. 0x61 rotated is 0x08000003, and
    // that exclusive-or 0x62 gives 0x08000061.
    EXPECT_EQ(pkg_hash("ab"), 0x08000061u);
    EXPECT_EQ(pkg_hash("AB"), 0x08000061u);
    // Bytes from 0x80 up are sign-extended before the exclusive-or.
    EXPECT_EQ(pkg_hash("\x80"), 0xFFFFFF80u);
    // The rotation of 0xFFFFFFC3 is 0x1FFFFFFE, so the expected value is 0xE0000057.
    EXPECT_EQ(pkg_hash("\xC3\xA9"), ((0xFFFFFFC3u >> 5) | (0xFFFFFFC3u << 27)) ^ 0xFFFFFFA9u);
    // Only ASCII letters fold: '[' (0x5B) stays itself.
    EXPECT_NE(pkg_hash("["), pkg_hash("{"));
}

TEST_F(PackageTest, FindsEntriesIgnoringCaseAndReportsWhereTheyLie)
{
    const Bytes image = build_package(sample_entries());
    PackageModuleInfo *m = open(image);
    ASSERT_NE(m, nullptr);

    for (const TestEntry &e : sample_entries()) {
        EXPECT_EQ(read_entry(m, e.name.c_str()), e.data) << e.name;
    }
    Found f;
    ASSERT_TRUE(lookup(m, "DATA/Events.XML", &f));
    EXPECT_EQ(f.comp, 0);
    EXPECT_EQ(f.len, 10);
    EXPECT_EQ(f.size, 10);
    Bytes bytes(10);
    ASSERT_EQ(sys_file_read_at(f.fh, bytes.data(), 10, f.pos), 10);
    EXPECT_EQ(bytes, text("<events/>\n"));

    ASSERT_TRUE(lookup(m, "data/STRINGS.txt", &f));
    EXPECT_EQ(f.comp, 1);
    EXPECT_EQ(f.size, 3003);
    // 3000 equal letters deflate to very little, so a length under 100 shows that len is the
    // stored size and not the 3003 bytes of size.
    EXPECT_LT(f.len, 100);

    // Near misses: a name cut short, a trailing space, a file name without its folder, the empty
    // name, and a folder alone. Only a full name may match.
    for (const char *missing : {"data/events.xm", "data/events.xml ", "events.xml", "", "data"}) {
        EXPECT_FALSE(lookup(m, missing, &f)) << missing;
    }
    // Every output is required.
    int64_t pos;
    int len, comp, size;
    SysFile *fh;
    // A null output pointer or a null name gives 0 even though the entry "empty" exists.
    EXPECT_EQ(m->file_info(m, "empty", nullptr, &pos, &len, &comp, &size), 0);
    EXPECT_EQ(m->file_info(m, "empty", &fh, &pos, &len, nullptr, &size), 0);
    EXPECT_EQ(m->file_info(m, nullptr, &fh, &pos, &len, &comp, &size), 0);
}

TEST_F(PackageTest, ListsEachEntryOnceInTableOrderAndRestarts)
{
    PackageModuleInfo *m = open(build_package(sample_entries()));
    ASSERT_NE(m, nullptr);
    std::vector<std::string> expected;
    for (const TestEntry &e : sample_entries()) {
        expected.push_back(e.name);
    }
    // The same comparison as in build_package, applied to the names alone, gives the table order
    // without reading it back from the image.
    std::sort(expected.begin(), expected.end(), [](const std::string &a, const std::string &b) {
        return pkg_compare_keys(pkg_hash(a.c_str()), a.c_str(), pkg_hash(b.c_str()), b.c_str()) < 0;
    });

    EXPECT_EQ(listing(m), expected);
    // Asking again after the end keeps answering null until list_files_start is called.
    EXPECT_EQ(m->list_files_next(m), nullptr);
    // Half a listing, then a restart.
    m->list_files_start(m);
    EXPECT_EQ(std::string(m->list_files_next(m)), expected[0]);
    EXPECT_EQ(std::string(m->list_files_next(m)), expected[1]);
    EXPECT_EQ(listing(m), expected);
}

TEST_F(PackageTest, EmptyPackageOpensAndHoldsNothing)
{
    // The image is a bare header with zero entries and a name table of zero bytes, which init must
    // accept.
    PackageModuleInfo *m = open(build_package({}));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(listing(m).empty());
    Found f;
    EXPECT_FALSE(lookup(m, "anything", &f));
    EXPECT_FALSE(lookup(m, "", &f));
}

// Two short names with the same hash, found by brute force.
std::pair<std::string, std::string> hash_collision()
{
    // Maps each hash to the first name that produced it. The names are two printable characters,
    // which is enough: by the definition tested above, ;" and [! both hash to 0xD8000023.
    std::unordered_map<uint32_t, std::string> seen;
    for (int c1 = 0x21; c1 < 0x7F; c1++) {
        for (int c2 = 0x21; c2 < 0x7F; c2++) {
            if (std::isupper(c1) || std::isupper(c2)) {
                continue;  // case variants would collide trivially
            }
            const std::string name{static_cast<char>(c1), static_cast<char>(c2)};
            // emplace leaves an existing element alone, so when nothing was inserted, it points to
            // the earlier name with this hash.
            const auto [it, inserted] = seen.emplace(pkg_hash(name.c_str()), name);
            if (!inserted) {
                return {it->second, name};
            }
        }
    }
    return {};
}

TEST_F(PackageTest, EqualHashesAreToldApartByName)
{
    const auto [first, second] = hash_collision();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(pkg_hash(first.c_str()), pkg_hash(second.c_str()));
    // Names equal apart from case would count as the same key, so the pair must differ beyond case
    // for the test to mean anything.
    ASSERT_NE(quarn::stricmp(first.c_str(), second.c_str()), 0);

    // Many neighbours, so the search has to walk to the colliding pair.
    std::vector<TestEntry> entries;
    for (int i = 0; i < 200; i++) {
        entries.push_back({"file" + std::to_string(i), text("data " + std::to_string(i)), false});
    }
    entries.push_back({first, text("first"), false});
    entries.push_back({second, text("second"), true});
    PackageModuleInfo *m = open(build_package(entries));
    ASSERT_NE(m, nullptr);
    for (const TestEntry &e : entries) {
        EXPECT_EQ(read_entry(m, e.name.c_str()), e.data) << e.name;
    }

    // The same pair in the wrong order breaks the table's order: refused.
    Bytes swapped = build_package({{first, text("first"), false}, {second, text("second"), false}});
    const size_t a = field_pos(0, HASH), b = field_pos(1, HASH);
    // Whole records change places while names and data stay put. Each record carries its own
    // offsets and remains correct by itself, so the order is the only thing wrong.
    std::swap_ranges(swapped.begin() + a, swapped.begin() + a + PKG_ENTRY_SIZE, swapped.begin() + b);
    EXPECT_TRUE(refused(swapped));
}

TEST_F(PackageTest, ShortEntryReportsOnlyTheBytesInsideThePackage)
{
    Bytes image = build_package({{"a", text("0123456789"), false}});
    // Claim 100 bytes where only 10 are left before the end.
    put32(image, field_pos(0, DATALEN), 100);
    PackageModuleInfo *m = open(image);
    ASSERT_NE(m, nullptr);
    Found f;
    ASSERT_TRUE(lookup(m, "a", &f));
    // The reported length is cut to what lies between the entry's offset and the end of the file;
    // FILESIZE was not touched and still says 10.
    EXPECT_EQ(f.len, 10);
    EXPECT_EQ(f.size, 10);

    // Data that start exactly at the end are empty but sound.
    Bytes at_end = build_package({{"a", {}, false}});
    // Header 16, one record 20 and the name "a" with its zero 2 make both the offset and the image
    // size 38.
    ASSERT_EQ(get32(at_end, field_pos(0, OFFSET)), at_end.size());
    m = open(at_end, "at_end.dat");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(lookup(m, "a", &f));
    EXPECT_EQ(f.len, 0);
}

TEST_F(PackageTest, DamagedHeadersAreRefused)
{
    const Bytes good = build_package(sample_entries());
    struct Damage {
        const char *what;
        size_t pos;
        uint8_t value;
    };
    // Numbers are big-endian, so byte 8 is the top byte of the entry count and byte 12 that of the
    // name table size. Changing just that byte makes the count 0x7F000005, far more than the file
    // can hold.
    const Damage damages[] = {
        {"magic", 0, 'X'},
        {"magic line feed", 3, '\r'},
        {"header size", 5, 17},
        {"entry size", 7, 24},
        {"entry count past the file", 8, 0x7F},
        {"name table past the file", 12, 0x01},
    };
    for (const Damage &d : damages) {
        Bytes image = good;
        image[d.pos] = d.value;
        EXPECT_TRUE(refused(image)) << d.what;
    }
    // One byte short of a full header, then no bytes at all.
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + 15)));
    EXPECT_TRUE(refused({}));
    // The tables must be complete.
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + PKG_HEADER_SIZE + 30)));
    // The sound image opens.
    EXPECT_NE(open(good, "good.dat"), nullptr);
}

TEST_F(PackageTest, DamagedIndexesAreRefused)
{
    const Bytes good = build_package(sample_entries());
    const uint32_t name_size = get32(good, 12);
    const size_t names_pos = PKG_HEADER_SIZE + PKG_ENTRY_SIZE * sample_entries().size();

    struct Damage {
        const char *what;
        size_t pos;
        uint32_t value;
    };
    // Valid name offsets end at name_size - 1. A data offset equal to the image size is still
    // accepted for an empty entry, so the first bad one is size + 1. 0xFFFFFFF0 lies so near the
    // 32-bit limit that adding a length to it could wrap. Sizes are reported through an int, which
    // 0x80000000 does not fit.
    const Damage damages[] = {
        {"name offset at the table's end", field_pos(1, NAMEOFS), name_size},
        {"name offset far outside", field_pos(2, NAMEOFS), 0x00FFFFFF},
        {"data beyond the package", field_pos(0, OFFSET), static_cast<uint32_t>(good.size() + 1)},
        {"data far beyond the package", field_pos(3, OFFSET), 0xFFFFFFF0},
        {"size beyond a signed count", field_pos(0, FILESIZE), 0x80000000},
        {"hash out of order", field_pos(0, HASH), 0xFFFFFFFF},
    };
    for (const Damage &d : damages) {
        Bytes image = good;
        put32(image, d.pos, d.value);
        EXPECT_TRUE(refused(image)) << d.what;
    }

    // The last name without its terminating zero.
    Bytes unterminated = good;
    // The final byte of the name table is the last name's zero. Without it, reading that name
    // would run on into the entry data.
    unterminated[names_pos + name_size - 1] = 'x';
    EXPECT_TRUE(refused(unterminated));

    // Two names that differ only in case cannot both be found.
    EXPECT_TRUE(refused(build_package({{"Data/A", text("1"), false}, {"data/a", text("2"), false}})));

    // Flag bits other than compression are ignored.
    Bytes flagged = good;
    // The extra bits are added to the original word, so name offset and compression flag keep
    // their values.
    put32(flagged, field_pos(0, NAMEOFS), get32(good, field_pos(0, NAMEOFS)) | 0xFE000000u);
    EXPECT_NE(open(flagged, "flagged.dat"), nullptr);
}

// A loader allocates an entry's size before inflating it, so a compressed
// entry may claim no more than its bytes in the package can inflate to
// (1032 bytes a byte at most); bytes it claims past the end do not count.
TEST_F(PackageTest, CompressedSizesBeyondWhatTheStreamCanGiveAreRefused)
{
    const Bytes good = build_package({{"z", Bytes(3000, 'z'), true}});
    const uint32_t stored = get32(good, field_pos(0, DATALEN));
    // The first claim opens although the stream yields only 3000 bytes: init checks what is
    // possible, and a wrong but possible size shows up on decompression. In the last claim,
    // 1000000 bytes would allow far more than the size asked for, but only the stored ones count.
    struct Claim {
        const char *what;
        uint32_t datalen, filesize;
        bool opens;
    } claims[] = {
        {"the most its bytes can give", stored, stored * 1032, true},
        {"one byte more", stored, stored * 1032 + 1, false},
        {"2 GiB", stored, 0x7FFFFFFF, false},
        {"bytes claimed past the end", 1000000, stored * 1032 + 1, false},
    };
    for (const Claim &c : claims) {
        Bytes image = good;
        put32(image, field_pos(0, DATALEN), c.datalen);
        put32(image, field_pos(0, FILESIZE), c.filesize);
        EXPECT_EQ(!refused(image), c.opens) << c.what;
    }
}

TEST_F(PackageTest, CanBeOpenedAgainAfterCleanup)
{
    PackageModuleInfo *m = open(build_package(sample_entries()));
    ASSERT_NE(m, nullptr);
    // The record outlives cleanup: it finds and lists nothing until init opens the file again.
    // TearDown still has it marked as open, so the second init has to succeed.
    m->cleanup(m);
    Found f;
    EXPECT_FALSE(lookup(m, "data/events.xml", &f));
    EXPECT_EQ(m->list_files_next(m), nullptr);
    ASSERT_EQ(m->init(m), 1);
    EXPECT_EQ(read_entry(m, "data/events.xml"), text("<events/>\n"));
}

TEST_F(PackageTest, PackageInsideAPackageUsesItsOffset)
{
    const Bytes inner = build_package(sample_entries());
    const Bytes outer = build_package({{"before.bin", Bytes(777, 1), false},
                                       {"inner.dat", inner, false},
                                       {"packed.dat", inner, true}});
    // Created without open(), so modules_ does not know these records and the test must unregister
    // and destroy them itself.
    PackageModuleInfo *outer_module = pkg_create_instance(write_file("outer.dat", outer).c_str(), "");
    ASSERT_EQ(resource_register_package(outer_module), 1);

    // A bare name, not a path on disk: it is found as an entry of outer.dat, which therefore has
    // to be registered first.
    PackageModuleInfo *inner_module = pkg_create_instance("inner.dat", "in/");
    ASSERT_EQ(resource_register_package(inner_module), 1);
    Found f;
    ASSERT_TRUE(lookup(inner_module, "data/events.xml", &f));
    // The entry's offset counts from the inner package's start inside outer.dat.
    const auto at = std::search(outer.begin(), outer.end(), inner.begin(), inner.end());
    ASSERT_NE(at, outer.end());
    const Bytes expected = text("<events/>\n");
    // The search stays within the inner image, so the match is the inner entry's data, and its
    // distance from the start of outer.dat is the expected position.
    const auto data_at = std::search(at, at + static_cast<ptrdiff_t>(inner.size()), expected.begin(), expected.end());
    EXPECT_EQ(f.pos, data_at - outer.begin());
    EXPECT_EQ(read_entry(inner_module, "data/strings.txt"), sample_entries()[1].data);

    // A package stored compressed cannot be read in place.
    PackageModuleInfo *packed_module = pkg_create_instance("packed.dat", "p/");
    EXPECT_EQ(resource_register_package(packed_module), 0);

    // The inner package goes first because it is read through the outer one's file. The packed one
    // was never registered and only needs destroying.
    resource_unregister_package(inner_module);
    resource_unregister_package(outer_module);
    pkg_destroy_instance(packed_module);
    pkg_destroy_instance(inner_module);
    pkg_destroy_instance(outer_module);
}

TEST_F(PackageTest, DecompressesWholeAndStreamed)
{
    const Bytes data = text(std::string(20000, 'z') + "tail");
    PackageModuleInfo *m = open(build_package({{"big", data, true}}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->decompress_get_stack_size(m), 4096);
    Found f;
    ASSERT_TRUE(lookup(m, "big", &f));
    Bytes stored(f.len);
    ASSERT_EQ(sys_file_read_at(f.fh, stored.data(), f.len, f.pos), f.len);

    Bytes out(f.size);
    void *state = m->decompress_init(m);
    ASSERT_NE(state, nullptr);
    int result = -1;
    // Feeds the stream in slices of 7 bytes, the last one shorter. -1 asks for more input, 1 means
    // complete and 0 means failure. The output pointer and size are the same on each call, as the
    // state remembers how far it got.
    for (int i = 0; i < f.len && result == -1; i += 7) {
        result = m->decompress(m, state, stored.data() + i, std::min(7, f.len - i), out.data(), f.size);
        ASSERT_NE(result, 0);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, data);
    m->decompress_finish(m, state);

    // Null input, null output and an output size one byte below the entry's size each give 0.
    EXPECT_EQ(m->decompress(m, nullptr, nullptr, f.len, out.data(), f.size), 0);
    EXPECT_EQ(m->decompress(m, nullptr, stored.data(), f.len, nullptr, f.size), 0);
    EXPECT_EQ(m->decompress(m, nullptr, stored.data(), f.len, out.data(), f.size - 1), 0);
}

TEST_F(PackageTest, StreamShorterThanTheEntrySizeFails)
{
    // The index promises more bytes than the stream holds: the tail would be garbage.
    const Bytes data = text("short stream");
    Bytes image = build_package({{"x", data, true}});
    // 100 is within what the stored bytes could inflate to, so init accepts the entry. The stream
    // gives only 12 bytes, so decompression has to fail, both in one call and with a state.
    put32(image, field_pos(0, FILESIZE), 100);
    PackageModuleInfo *m = open(image);
    ASSERT_NE(m, nullptr);
    Found f;
    ASSERT_TRUE(lookup(m, "x", &f));
    Bytes stored(f.len), out(100);
    ASSERT_EQ(sys_file_read_at(f.fh, stored.data(), f.len, f.pos), f.len);

    EXPECT_EQ(m->decompress(m, nullptr, stored.data(), f.len, out.data(), 100), 0);
    void *state = m->decompress_init(m);
    EXPECT_EQ(m->decompress(m, state, stored.data(), f.len, out.data(), 100), 0);
    m->decompress_finish(m, state);
}

TEST(PackageInstance, ArgumentsAndLifetime)
{
    EXPECT_EQ(pkg_create_instance(nullptr, ""), nullptr);
    EXPECT_EQ(pkg_create_instance("zarvel.dat", nullptr), nullptr);
    // Destroying null is allowed; PackageTest::TearDown relies on it if a record could not be
    // created.
    pkg_destroy_instance(nullptr);

    char prefix[] = "mods/";
    PackageModuleInfo *m = pkg_create_instance("no-such-package.dat", prefix);
    ASSERT_NE(m, nullptr);
    prefix[0] = 'X';  // the record keeps its own copy
    EXPECT_STREQ(m->prefix, "mods/");
    EXPECT_NE(m->init, nullptr);
    EXPECT_NE(m->cleanup, nullptr);
    EXPECT_NE(m->file_info, nullptr);
    EXPECT_NE(m->decompress, nullptr);
    EXPECT_NE(m->module_data, nullptr);
    // Nothing is open yet: lookups and listings find nothing.
    SysFile *fh;
    int64_t pos;
    int len, comp, size;
    EXPECT_EQ(m->file_info(m, "a", &fh, &pos, &len, &comp, &size), 0);
    m->list_files_start(m);
    EXPECT_EQ(m->list_files_next(m), nullptr);
    // A package that does not exist does not open.
    EXPECT_EQ(m->init(m), 0);
    // After a failed init there is nothing to clean up, so the record is destroyed directly.
    pkg_destroy_instance(m);
}

}  // namespace

}  // namespace package_pkg_test
