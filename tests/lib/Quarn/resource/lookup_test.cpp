// labels: unit
#include <quarn/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/package.h>

#include "resource/resource-internal.h"
#include "resource_test_util.h"
#include "sysdep/sys-files.h"
#include "portable.h"

namespace lookup_test {

namespace {

using restest::write_file;
using testpkg::deflated;
using testpkg::plain;

// Checks how resource names are resolved and what can then be done with the result: registering
// package modules, choosing between a package and the disk, reading file resources, opening sound
// streams and listing directories. Most tests write small files or build packages from testpkg
// entries, make them known through the fixture, and compare the library's answers with offsets and
// contents worked out from the same entries. Registration order matters throughout, because the
// newest package whose prefix matches answers a name alone. The registration tests use hand-made
// modules instead, and share the call counters and init_result at namespace scope.
class ResourceLookupTest : public restest::ResourceEnv {
protected:
    // Every name a listing returns, in order.
    static std::vector<std::string> list(const char *dir, int recursive)
    {
        std::vector<std::string> names;
        ResourceFileListHandle *handle = resource_list_files_start(dir, recursive);
        // A refused listing becomes a marker entry, so that callers can tell it from a directory
        // that was opened but holds no files, which gives an empty vector.
        if (!handle) {
            names.push_back("<no listing>");
            return names;
        }
        while (const char *name = resource_list_files_next(handle)) {
            names.push_back(name);
        }
        resource_list_files_end(handle);
        return names;
    }

    // For listings whose order is not fixed. Duplicates collapse in the set, so a comparison
    // through this helper does not notice a name that was returned twice.
    static std::set<std::string> list_set(const char *dir, int recursive)
    {
        const std::vector<std::string> names = list(dir, recursive);
        return {names.begin(), names.end()};
    }

    static std::string cwd() { return portable::engine_path(std::filesystem::current_path()); }
};

/*------------------------------ Registration -----------------------------*/

int init_calls, cleanup_calls;
// What fake_init reports. A test that sets it to 0 to make registration fail must set it back to
// 1, since the variable outlives the test.
int init_result = 1;

// Counts the call even when it reports failure, so init_calls measures attempts that reached init
// and not successful registrations.
int fake_init(PackageModuleInfo *) { init_calls++; return init_result; }
void fake_cleanup(PackageModuleInfo *) { cleanup_calls++; }
// Finds nothing and leaves the output arguments untouched. The registration tests need the pointer
// to be present, not a working lookup.
int fake_file_info(PackageModuleInfo *, const char *, SysFile **, int64_t *, int *, int *, int *)
{
    return 0;
}
int fake_decompress(PackageModuleInfo *, void *, const void *, int, void *, int) { return 0; }

// Builds a module that has everything registration asks for; tests then remove one piece or
// replace a callback. The prefix pointer is stored as it is, so the string must outlive the
// module, as long255 and long256 do below.
PackageModuleInfo fake_module(const char *prefix)
{
    PackageModuleInfo m{};
    m.prefix = prefix;
    m.init = fake_init;
    m.cleanup = fake_cleanup;
    m.file_info = fake_file_info;
    m.decompress = fake_decompress;
    return m;
}

TEST_F(ResourceLookupTest, RegistrationRefusesIncompleteOrRepeatedModules)
{
    // The counters are shared with the other tests, and modules made by fake_module raise
    // init_calls there too, so the exact counts below need a fresh start.
    init_calls = cleanup_calls = 0;
    // The two sides of the length limit: a prefix of 255 characters is accepted and one of 256 is
    // refused.
    const std::string long255(255, 'p'), long256(256, 'p');

    PackageModuleInfo good = fake_module("a/");
    EXPECT_EQ(resource_register_package(&good), 1);
    // Registration fills in the length itself; fake_module leaves it unset. For "a/" it is 2.
    EXPECT_EQ(good.prefixlen, 2u);
    EXPECT_EQ(resource_register_package(&good), 0);  // already registered
    EXPECT_EQ(init_calls, 1);

    PackageModuleInfo longest = fake_module(long255.c_str());
    EXPECT_EQ(resource_register_package(&longest), 1);
    PackageModuleInfo too_long = fake_module(long256.c_str());
    EXPECT_EQ(resource_register_package(&too_long), 0);

    // Each of these modules lacks exactly one required piece. The prefix "b/" is not registered
    // anywhere in this test, so a refusal cannot be put down to a clash with an earlier module.
    PackageModuleInfo no_prefix = fake_module(nullptr);
    PackageModuleInfo no_info = fake_module("b/");
    no_info.file_info = nullptr;
    PackageModuleInfo no_decompress = fake_module("b/");
    no_decompress.decompress = nullptr;
    PackageModuleInfo no_cleanup = fake_module("b/");
    no_cleanup.cleanup = nullptr;
    PackageModuleInfo no_init = fake_module("b/");
    no_init.init = nullptr;
    for (PackageModuleInfo *m : {&no_prefix, &no_info, &no_decompress, &no_cleanup, &no_init}) {
        EXPECT_EQ(resource_register_package(m), 0);
    }
    EXPECT_EQ(resource_register_package(nullptr), 0);
    // One call each for good and longest. The modules refused in between were turned down before
    // their init was run.
    EXPECT_EQ(init_calls, 2);

    // Here the module is complete, but its init returns 0. Registration must then fail too, and
    // the module's cleanup must not run, neither now nor on the unregister call below.
    init_result = 0;
    PackageModuleInfo failing = fake_module("c/");
    EXPECT_EQ(resource_register_package(&failing), 0);
    init_result = 1;
    resource_unregister_package(&failing);  // never registered: ignored
    EXPECT_EQ(cleanup_calls, 0);

    resource_unregister_package(&good);
    EXPECT_EQ(cleanup_calls, 1);
    EXPECT_EQ(resource_register_package(&good), 1);  // may come back
    // The cleanup count reaches 3 from two removals of good and one of longest. Both are local
    // variables, so they are taken off the list before the test returns.
    resource_unregister_package(&good);
    resource_unregister_package(&longest);
    EXPECT_EQ(cleanup_calls, 3);
}

TEST_F(ResourceLookupTest, CleanupClosesEveryPackageNewestFirst)
{
    // Static because the cleanup callback is a plain function pointer: a lambda converts to one
    // only if it captures nothing, and it can still use a static variable. The clear is needed
    // because the contents survive if the test is run again in the same process.
    static std::vector<std::string> order;
    order.clear();
    PackageModuleInfo a = fake_module("a/"), b = fake_module("b/");
    a.cleanup = [](PackageModuleInfo *m) { order.push_back(m->prefix); };
    // One callback serves both modules, since it takes the prefix from the module it is handed.
    b.cleanup = a.cleanup;
    ASSERT_TRUE(resource_register_package(&a));
    ASSERT_TRUE(resource_register_package(&b));
    resource_cleanup();
    EXPECT_EQ(order, (std::vector<std::string>{"b/", "a/"}));
    EXPECT_EQ(resource_exists("a/x"), 0);  // the list is empty again
    // Undoes the explicit cleanup above, so the library is initialised again when the test body
    // ends.
    resource_init();
}

/*--------------------------------- Lookup --------------------------------*/

TEST_F(ResourceLookupTest, WithoutPackagesNamesComeFromTheDisk)
{
    write_file("img/a.png", "disk");
    EXPECT_EQ(resource_exists("host:img/a.png"), 1);
    // Replaces the first character of the working folder by a slash, which gives an absolute name
    // that needs no "host:" in front.
    EXPECT_EQ(resource_exists(("/" + cwd().substr(1) + "/img/a.png").c_str()), 1);
    EXPECT_EQ(resource_exists("HOST:img/a.png"), 0);  // "host:" is case-sensitive
    EXPECT_EQ(resource_exists("host:img/missing.png"), 0);
    EXPECT_EQ(resource_exists(nullptr), 0);
    // Relative names lie below the executable's folder, not the working one.
    portable::record_program_folder();
    // The file does exist below the working folder, so the 0 shows that folder is not searched for
    // relative names. The executable's own file name, looked up next, shows which folder is.
    EXPECT_EQ(resource_exists("img/a.png"), 0);
    const std::filesystem::path exe = portable::executable_path();
    EXPECT_EQ(resource_exists(portable::utf8(exe.filename()).c_str()), 1);
}

TEST_F(ResourceLookupTest, BasePathIsTheExecutablesFolder)
{
    portable::record_program_folder();
    const std::filesystem::path exe = portable::executable_path();
    // The result ends in a slash, so a relative name can be appended directly: an executable
    // /opt/t/run gives "/opt/t/".
    EXPECT_EQ(std::string(resource_get_base_path()), portable::utf8(exe.parent_path()) + "/");
}

TEST_F(ResourceLookupTest, EmptyPrefixPackageAnswersEveryName)
{
    write_file("img/a.png", "disk");
    // The entry called "host:other" shows that the empty prefix also captures names starting with
    // "host:", and that the package is searched with that part still in place.
    ASSERT_NE(add_package("game.dat", {plain("data/x.txt", "x"), plain("host:other", "o")}), nullptr);
    EXPECT_EQ(resource_exists("data/x.txt"), 1);
    // Case is ignored inside a package, unlike in the "host:" marker.
    EXPECT_EQ(resource_exists("DATA/X.TXT"), 1);
    EXPECT_EQ(resource_exists("host:other"), 1);
    // Never the disk, whatever the form of the name.
    EXPECT_EQ(resource_exists("host:img/a.png"), 0);
    EXPECT_EQ(resource_exists(("/" + cwd().substr(1) + "/img/a.png").c_str()), 0);
}

TEST_F(ResourceLookupTest, TheNewestMatchingPrefixAnswersAlone)
{
    // With the empty prefix registered every name, the mod package's own
    // file included, comes from the base package.
    const std::vector<testpkg::Entry> mod_entries = {plain("x.txt", "mod!")};
    // The base package holds its own "mod/x.txt" as well as the whole mod package as a stored
    // entry. Both candidates for mod/x.txt are 4 bytes long ("base" and "mod!"), so the size
    // cannot tell which package answered; the offset does.
    const std::vector<testpkg::Entry> base_entries = {
        plain("mod/x.txt", "base"), plain("y.txt", "y"), plain("mod.dat", testpkg::build(mod_entries))};
    PackageModuleInfo *base = add_package("base.dat", base_entries);
    ASSERT_NE(base, nullptr);
    // Must come after base.dat is registered, because mod.dat exists nowhere but inside it.
    PackageModuleInfo *mod = open_package("mod.dat", "mod/");
    ASSERT_NE(mod, nullptr);

    int64_t offset = 0;
    int size = 0;
    // mod/ was registered last.
    ASSERT_EQ(resource_get_package_offsets("Mod/X.txt", &offset, &size), 1);
    // Offsets count from the start of base.dat: where mod.dat's bytes begin there, plus where
    // x.txt begins within mod.dat.
    EXPECT_EQ(offset, testpkg::data_offset(base_entries, "mod.dat") + testpkg::data_offset(mod_entries, "x.txt"));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(resource_exists("mod/y.txt"), 0);  // the mod/ package does not hold it
    EXPECT_EQ(resource_exists("y.txt"), 1);

    // Now the empty prefix is the newest and answers everything.
    resource_unregister_package(base);
    // Taking the same module off and putting it back moves it from oldest to newest. The expected
    // offset is now that of base's own entry, with no inner offset added.
    ASSERT_EQ(resource_register_package(base), 1);
    ASSERT_EQ(resource_get_package_offsets("mod/x.txt", &offset, &size), 1);
    EXPECT_EQ(offset, testpkg::data_offset(base_entries, "mod/x.txt"));
    EXPECT_EQ(size, 4);
}

TEST_F(ResourceLookupTest, PackageOffsetsOnlyForStoredBytes)
{
    const std::vector<testpkg::Entry> entries = {
        plain("audio/music/a.ogg", "OggS-music"),
        deflated("data/big.xml", restest::text(5000, 1)),
    };
    ASSERT_NE(add_package("game.dat", entries), nullptr);
    // Starts from values no successful call would give, so the checks below fail if the outputs
    // are not written.
    int64_t offset = -1;
    int size = -1;
    ASSERT_EQ(resource_get_package_offsets("audio/music/a.ogg", &offset, &size), 1);
    EXPECT_EQ(offset, testpkg::data_offset(entries, "audio/music/a.ogg"));
    EXPECT_EQ(size, 10);
    // The entry exists, but its contents are compressed, so no byte range of the package equals
    // them and there is no offset to report.
    EXPECT_EQ(resource_get_package_offsets("data/big.xml", &offset, &size), 0);
    EXPECT_EQ(resource_get_package_offsets("nothing", &offset, &size), 0);
    // Both outputs are required; a null for either one is refused even though the name is good.
    EXPECT_EQ(resource_get_package_offsets("audio/music/a.ogg", nullptr, &size), 0);
    EXPECT_EQ(resource_get_package_offsets("audio/music/a.ogg", &offset, nullptr), 0);
}

TEST_F(ResourceLookupTest, APackageInsideAPackageReportsOffsetsInTheOuterFile)
{
    const std::vector<testpkg::Entry> inner = {plain("song.ogg", "OggS inner song")};
    const std::string inner_bytes = testpkg::build(inner);
    const std::vector<testpkg::Entry> outer = {plain("pad.bin", std::string(1000, 'p')),
                                               plain("inner.dat", inner_bytes)};
    ASSERT_NE(add_package("outer.dat", outer), nullptr);
    ASSERT_NE(open_package("inner.dat", "in/"), nullptr);

    int64_t offset = 0;
    int size = 0;
    ASSERT_EQ(resource_get_package_offsets("in/song.ogg", &offset, &size), 1);
    // The two offsets add up. If inner.dat's data began at byte 2000 of outer.dat and song.ogg's
    // at byte 100 of inner.dat, the result would be 2100. The 1000 bytes of padding in front keep
    // the sum well away from the inner offset alone.
    EXPECT_EQ(offset, testpkg::data_offset(outer, "inner.dat") + testpkg::data_offset(inner, "song.ogg"));
    EXPECT_EQ(size, 15);

    int64_t file_offset = 0, file_size = 0;
    SysFile *fh = resource_internal_open_file("in/song.ogg", &file_offset, &file_size);
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(file_offset, offset);
    EXPECT_EQ(file_size, 15);
    // The handle comes back already placed on the first data byte, so the caller can read without
    // seeking. The caller also has to close it.
    EXPECT_EQ(sys_file_tell(fh), offset);
    // One byte more than the 15 that are read; the zeroed last byte ends the string for the
    // comparison.
    char buf[16] = {};
    EXPECT_EQ(sys_file_read(fh, buf, 15), 15);
    EXPECT_STREQ(buf, "OggS inner song");
    sys_file_close(fh);
}

TEST_F(ResourceLookupTest, InternalOpenRefusesWhatCannotBeReadDirectly)
{
    ASSERT_NE(add_package("game.dat", {deflated("packed", restest::text(100, 2)), plain("raw", "r")}),
              nullptr);
    int64_t offset = 0, size = 0;
    EXPECT_EQ(resource_internal_open_file("packed", &offset, &size), nullptr);
    EXPECT_EQ(resource_internal_open_file("missing", &offset, &size), nullptr);
    EXPECT_EQ(resource_internal_open_file(nullptr, &offset, &size), nullptr);
    EXPECT_EQ(resource_internal_open_file("raw", nullptr, &size), nullptr);
    EXPECT_EQ(resource_internal_open_file("raw", &offset, nullptr), nullptr);
    // The counterpart to the refusals above: with a stored entry and both outputs given, the same
    // package does yield a handle.
    SysFile *fh = resource_internal_open_file("raw", &offset, &size);
    EXPECT_NE(fh, nullptr);
    sys_file_close(fh);
}

/*----------------------------- File resources ----------------------------*/

class FileResourceTest : public ResourceLookupTest, public ::testing::WithParamInterface<bool> {};

// The same ten bytes, on disk or after another entry in a package.
TEST_P(FileResourceTest, ReadsStayInsideTheData)
{
    const bool in_package = GetParam();
    // Without "host:" the name would be looked for below the executable's folder, while write_file
    // puts the file below the working one. In the package run the empty prefix takes the plain
    // name.
    const char *name = "host:ten.bin";
    if (in_package) {
        // The 16 bytes of "aaa" come first, so position 0 of the resource is not position 0 of the
        // package. A read that forgot the start offset would return other bytes.
        ASSERT_NE(add_package("game.dat", {plain("aaa", "0123456789ABCDEF"), plain("ten.bin", "abcdefghij")}),
                  nullptr);
        name = "ten.bin";
    } else {
        write_file("ten.bin", "abcdefghij");
    }
    ResourceManager *mgr = resource_create(10);
    const int id = resource_open_file(mgr, name);
    ASSERT_NE(id, 0);
    EXPECT_EQ(resource_get_file_size(mgr, id), 10);
    EXPECT_EQ(resource_get_file_position(mgr, id), 0);

    char buf[32] = {};
    // The last argument is the offset and the one before it the wanted count. Of 20 bytes asked
    // for at offset 5, the 10-byte file can give 10 - 5 = 5.
    EXPECT_EQ(resource_read_file_at(mgr, id, buf, 20, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "fghij");
    // Starting exactly at the end, or beyond it, counts as end of data and gives 0, not an error.
    EXPECT_EQ(resource_read_file_at(mgr, id, buf, 20, 10), 0);
    EXPECT_EQ(resource_read_file_at(mgr, id, buf, 20, 11), 0);
    EXPECT_EQ(resource_read_file_at(mgr, id, buf, 3, 0), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(resource_get_file_position(mgr, id), 0);  // positioned reads leave it alone

    // Positions are clamped to the data, not refused: -3 becomes 0 here, and 100 becomes 10
    // further down.
    resource_set_file_position(mgr, id, -3);
    EXPECT_EQ(resource_get_file_position(mgr, id), 0);
    EXPECT_EQ(resource_read_file(mgr, id, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(resource_get_file_position(mgr, id), 4);
    // The previous read left the position at 4, so 10 - 4 = 6 bytes remain. The next read then
    // finds none and gives 0.
    EXPECT_EQ(resource_read_file(mgr, id, buf, 20), 6);
    EXPECT_EQ(std::string(buf, 6), "efghij");
    EXPECT_EQ(resource_read_file(mgr, id, buf, 20), 0);
    resource_set_file_position(mgr, id, 100);
    EXPECT_EQ(resource_get_file_position(mgr, id), 10);

    int64_t offset = -1;
    SysFile *fh = resource_get_file_handle(mgr, id, &offset);
    ASSERT_NE(fh, nullptr);
    // The offset says where the resource's data begins in the underlying file. The position was
    // just clamped to 10, so inside the package the handle stands ten bytes past that start; a
    // loose file starts at 0.
    EXPECT_EQ(offset, in_package ? sys_file_tell(fh) - 10 : 0);
    EXPECT_EQ(resource_get_file_handle(mgr, id, nullptr), nullptr);

    // A link reads the same bytes.
    const int link = resource_link(mgr, mgr, id);
    EXPECT_EQ(resource_read_file_at(mgr, link, buf, 2, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ij");
    // Freeing the original must not close the file while the link still uses it.
    resource_free(mgr, id);
    EXPECT_EQ(resource_get_file_size(mgr, link), 10);

    // Bad arguments give -1, which keeps them apart from the 0 that means end of data.
    EXPECT_EQ(resource_read_file_at(mgr, link, buf, 4, -1), -1);
    EXPECT_EQ(resource_read_file_at(mgr, link, buf, -1, 0), -1);
    EXPECT_EQ(resource_read_file_at(mgr, link, nullptr, 4, 0), -1);
    EXPECT_EQ(resource_read_file(mgr, link, buf, -1), -1);
    EXPECT_EQ(resource_read_file(mgr, link, nullptr, 1), -1);
    // The freed id behaves like an unknown one: reads give -1 and the size is 0.
    EXPECT_EQ(resource_read_file(mgr, id, buf, 1), -1);
    EXPECT_EQ(resource_get_file_size(mgr, id), 0);
    resource_destroy(mgr);
}

INSTANTIATE_TEST_SUITE_P(DiskAndPackage, FileResourceTest, ::testing::Values(false, true));

TEST_F(ResourceLookupTest, FileOperationsRefuseOtherResources)
{
    ASSERT_NE(add_package("game.dat", {deflated("packed", restest::text(100, 3))}), nullptr);
    ResourceManager *mgr = resource_create(10);
    EXPECT_EQ(resource_open_file(mgr, "packed"), 0);
    EXPECT_EQ(resource_open_file(mgr, "missing"), 0);
    EXPECT_EQ(resource_open_file(nullptr, "packed"), 0);
    // A valid id of a different kind. The calls below must check the type and not just that the
    // entry exists: the size is 0, reads give -1, there is no handle, and setting the position has
    // no effect.
    const int data = resource_strdup(mgr, "not a file", 0);
    char buf[4];
    int64_t offset = 0;
    EXPECT_EQ(resource_get_file_size(mgr, data), 0);
    EXPECT_EQ(resource_read_file(mgr, data, buf, 4), -1);
    EXPECT_EQ(resource_read_file_at(mgr, data, buf, 4, 0), -1);
    EXPECT_EQ(resource_get_file_handle(mgr, data, &offset), nullptr);
    resource_set_file_position(mgr, data, 1);
    EXPECT_EQ(resource_get_file_position(mgr, data), 0);
    resource_destroy(mgr);
}

TEST_F(ResourceLookupTest, SoundStreamsOwnTheirHandleOrLeaveNothingOpen)
{
    // Handles opened for a stream that cannot be made must be closed again
    // (LeakSanitizer checks); those of a stream die with its sound.
    ASSERT_NE(add_package("game.dat", {plain("audio/music/a.ogg", "....OggS data"),
                                       plain("audio/music/junk.ogg", "no sound here"),
                                       deflated("audio/music/b.ogg", "OggS" + restest::text(100, 4))}),
              nullptr);
    ResourceManager *mgr = resource_create(10);
    // This entry does contain "OggS", but from byte 4 on, so opening it as a whole fails while the
    // range opened further down succeeds.
    EXPECT_EQ(resource_open_sound(mgr, "audio/music/a.ogg"), 0);  // detection looks at the start
    EXPECT_EQ(resource_open_sound(mgr, "audio/music/junk.ogg"), 0);
    EXPECT_EQ(resource_open_sound(mgr, "audio/music/b.ogg"), 0);  // compressed
    EXPECT_EQ(resource_open_sound(mgr, "audio/music/none.ogg"), 0);
    EXPECT_EQ(resource_open_sound(nullptr, "audio/music/a.ogg"), 0);

    const int file = resource_open_file(mgr, "audio/music/a.ogg");
    // Id 1 shows that the failed attempts above used up no ids.
    ASSERT_EQ(file, 1);
    // Bytes 4 to 12 are "OggS data". The range ends exactly at the file's 13 bytes (4 + 9), the
    // longest one allowed from that offset; the length 10 tried below would end at 14.
    const int sound = resource_open_sound_from_file(mgr, mgr, file, 4, 9);
    ASSERT_EQ(sound, 2);
    EXPECT_NE(resource_get_sound(mgr, sound), nullptr);
    EXPECT_EQ(resource_open_sound_from_file(mgr, mgr, file, 0, 13), 0);  // no "OggS" at 0
    EXPECT_EQ(resource_open_sound_from_file(mgr, mgr, file, 4, 10), 0);  // past the end
    EXPECT_EQ(resource_open_sound_from_file(mgr, mgr, file, -1, 2), 0);
    EXPECT_EQ(resource_open_sound_from_file(mgr, mgr, file, 4, 0), 0);
    EXPECT_EQ(resource_open_sound_from_file(mgr, mgr, sound, 0, 1), 0);  // not a file
    // The file has id 1 and the sound id 2, so getting 3 proves that none of the refused calls
    // kept a slot.
    EXPECT_EQ(resource_strdup(mgr, "x", 0), 3);  // no entry was left behind
    // The stream keeps reading after its file resource is gone.
    resource_free(mgr, file);
    EXPECT_NE(resource_get_sound(mgr, sound), nullptr);
    resource_destroy(mgr);
}

TEST_F(ResourceLookupTest, SoundStreamsOnDiskAndPackageFiles)
{
    write_file("loose.ogg", "OggS loose");
    ResourceManager *mgr = resource_create(10);
    // Has to be opened before the package is registered, because an empty prefix would take the
    // "host:" name as well and the disk would no longer be reached.
    const int loose = resource_open_sound(mgr, "host:loose.ogg");
    ASSERT_NE(loose, 0);
    ASSERT_NE(add_package("game.dat", {plain("pad", "xxxxxxxx"), plain("audio/music/a.ogg", "OggS data")}),
              nullptr);
    const int id = resource_open_sound(mgr, "audio/music/a.ogg");
    ASSERT_NE(id, 0);
    EXPECT_NE(resource_get_sound(mgr, id), nullptr);
    EXPECT_NE(resource_get_sound(mgr, id), resource_get_sound(mgr, loose));
    // A sound is not handed out as raw data, even though its id is valid.
    EXPECT_EQ(resource_get_data(mgr, id, nullptr), nullptr);
    resource_free(mgr, id);
    resource_destroy(mgr);
}

/*--------------------------------- Listing -------------------------------*/

TEST_F(ResourceLookupTest, DiskListingsNeverReturnDirectories)
{
    write_file("tree/a.txt", "a");
    write_file("tree/sub/b.txt", "b");
    write_file("tree/sub/deeper/c.txt", "c");
    std::filesystem::create_directories("tree/empty");

    // Names are relative to the listed directory. The directories sub, deeper and empty do not
    // appear themselves; they show up at most as part of a file's name.
    const std::set<std::string> all = {"a.txt", "sub/b.txt", "sub/deeper/c.txt"};
    EXPECT_EQ(list_set("host:tree", 1), all);
    EXPECT_EQ(list_set("host:tree///", 1), all);
    EXPECT_EQ(list_set((cwd() + "/tree").c_str(), 1), all);
    EXPECT_EQ(list("host:tree", 0), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(list_set("host:tree/sub", 1), (std::set<std::string>{"b.txt", "deeper/c.txt"}));
    // An existing but empty directory gives a listing without names, whereas a missing path or a
    // path to a file gives no listing at all.
    EXPECT_EQ(list("host:tree/empty", 1), std::vector<std::string>{});
    EXPECT_EQ(list("host:nowhere", 1), std::vector<std::string>{"<no listing>"});
    EXPECT_EQ(list("host:tree/a.txt", 1), std::vector<std::string>{"<no listing>"});
    EXPECT_EQ(resource_list_files_start(nullptr, 0), nullptr);
    resource_list_files_end(nullptr);
    EXPECT_EQ(resource_list_files_next(nullptr), nullptr);
}

TEST_F(ResourceLookupTest, RecursiveListingsStopFifteenLevelsDown)
{
    std::string dir = "deep";
    std::set<std::string> expected;
    std::string relative;
    for (int depth = 0; depth <= 17; depth++) {
        write_file(dir + "/f" + std::to_string(depth), "x");
        // Files f0 to f17 are all written, f0 in "deep" itself and each next one a folder lower.
        // The last expected name is f15, below fifteen "d/" parts; f16 and f17 exist but must not
        // be returned. For depth 2 the name is "d/d/f2".
        if (depth <= 15) {
            expected.insert(relative + "f" + std::to_string(depth));
        }
        dir += "/d";
        relative += "d/";
    }
    EXPECT_EQ(list_set("host:deep", 1), expected);
}

TEST_F(ResourceLookupTest, EndingAListingHalfWayClosesItsSubListings)
{
    write_file("halfway/sub/b.txt", "b");
    write_file("halfway/sub/c.txt", "c");
    ResourceFileListHandle *handle = resource_list_files_start("host:halfway", 1);
    ASSERT_NE(handle, nullptr);
    // The top directory holds nothing but sub, so the first name must come from inside it. The
    // nested listing is therefore still open when the outer one is ended.
    EXPECT_NE(resource_list_files_next(handle), nullptr);
    resource_list_files_end(handle);
}

TEST_F(ResourceLookupTest, PackageListingsFollowTheDirectoryPart)
{
    ASSERT_NE(add_package("game.dat", {plain("a.txt", "a"), plain("dir/b.txt", "b"),
                                       plain("dir/sub/c.txt", "c"), plain("dirx/d.txt", "d")}),
              nullptr);
    EXPECT_EQ(list_set("", 1), (std::set<std::string>{"a.txt", "dir/b.txt", "dir/sub/c.txt", "dirx/d.txt"}));
    EXPECT_EQ(list_set("", 0), std::set<std::string>{"a.txt"});
    // A directory matches as a whole name: dirx/d.txt begins with the same letters but does not
    // belong to "dir".
    EXPECT_EQ(list_set("dir", 1), (std::set<std::string>{"b.txt", "sub/c.txt"}));
    EXPECT_EQ(list_set("DIR/", 0), std::set<std::string>{"b.txt"});
    EXPECT_EQ(list_set("dir/sub", 1), std::set<std::string>{"c.txt"});
    // Neither the first letters of a directory name nor the name of a file counts as a directory,
    // so both are refused instead of giving an empty listing.
    EXPECT_EQ(list("di", 1), std::vector<std::string>{"<no listing>"});
    EXPECT_EQ(list("a.txt", 1), std::vector<std::string>{"<no listing>"});
    // The empty prefix takes every directory, the disk included.
    std::filesystem::create_directories("real");
    write_file("real/x", "x");
    EXPECT_EQ(list("host:real", 1), std::vector<std::string>{"<no listing>"});
}

TEST_F(ResourceLookupTest, PackageListingsUnderAPrefix)
{
    ASSERT_NE(add_package("mod.dat", {plain("a.txt", "a"), plain("dir/b.txt", "b")}, "mod/"), nullptr);
    write_file("loose/x.txt", "x");
    // The prefix is "mod/", yet the directory may be given without the slash, with it, or in other
    // case. The names returned leave the prefix out.
    EXPECT_EQ(list_set("mod", 1), (std::set<std::string>{"a.txt", "dir/b.txt"}));
    EXPECT_EQ(list_set("MOD/", 0), std::set<std::string>{"a.txt"});
    EXPECT_EQ(list_set("mod/dir", 1), std::set<std::string>{"b.txt"});
    EXPECT_EQ(list("mod/none", 1), std::vector<std::string>{"<no listing>"});
    // Other names still reach the disk.
    EXPECT_EQ(list("host:loose", 1), std::vector<std::string>{"x.txt"});
}

}  // namespace

}  // namespace lookup_test
