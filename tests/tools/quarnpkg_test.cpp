// labels: unit
#include "pack.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <quarn/package.h>
#include <quarn/resource.h>

#include "resource/package-format.h"
#include "sysdep/sys-files.h"

namespace quarnpkg_test {

namespace fs = std::filesystem;

namespace {

// Every case packs and lists the working folder as if it were empty, as the
// runner gives it to a case run alone. Run whole, each case gets an empty
// folder of its own below the first. The listener serves the whole program,
// which also holds the other tools' tests: only this file's cases move.
class FolderPerCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        moved = info.file() != nullptr && std::string(info.file()) == __FILE__;
        if (!moved)
            return;
        const fs::path folder = start / (std::string(info.test_suite_name()) + "." + info.name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (moved)
            fs::current_path(start);
        moved = false;
    }

private:
    const fs::path start = fs::current_path();
    bool moved = false;
};

const bool folderPerCase = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FolderPerCase);
    return true;
}();

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

Bytes random_bytes(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto &b : out) {
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

void write_file(const fs::path &path, const Bytes &data)
{
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tree every test packs: text that compresses, noise that does not, an
// empty file, nested folders, names with spaces and non-ASCII bytes, and music.
const std::vector<std::pair<std::string, Bytes>> &tree_files()
{
    static const std::vector<std::pair<std::string, Bytes>> files = {
        {"data/events.xml", text(std::string(5000, 'e') + "<events/>")},
        {"data/noise.bin", random_bytes(4000, 1)},
        {"data/empty.txt", {}},
        {"img/deep/er/title screen.png", text("png-ish")},
        {"text/caf\xC3\xA9.txt", text("caf\xC3\xA9 au lait")},
        {"audio/music/theme.ogg", Bytes(6000, 0)},
        {"Audio/Music/Intro.ogg", Bytes(3000, 7)},
        {"audio/sfx/beep.wav", Bytes(3000, 0)},
        {"top", text("x")},
    };
    return files;
}

void make_tree(const fs::path &root)
{
    for (const auto &[name, data] : tree_files()) {
        write_file(root / name, data);
    }
}

// Reads a package back through the engine's reader alone.
class EngineReader {
public:
    explicit EngineReader(const fs::path &pkg)
    {
        module_ = pkg_create_instance(fs::absolute(pkg).c_str(), "");
        open_ = module_ && module_->init(module_);
    }
    ~EngineReader()
    {
        if (open_) {
            module_->cleanup(module_);
        }
        pkg_destroy_instance(module_);
    }
    bool is_open() const { return open_; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        module_->list_files_start(module_);
        while (const char *name = module_->list_files_next(module_)) {
            out.push_back(name);
        }
        return out;
    }

    struct Entry {
        bool found = false;
        bool compressed = false;
        int stored = 0;
        Bytes data;
    };

    Entry get(const std::string &name) const
    {
        Entry e;
        SysFile *fh = nullptr;
        int64_t pos = 0;
        int len = 0, comp = 0, size = 0;
        if (!module_->file_info(module_, name.c_str(), &fh, &pos, &len, &comp, &size)) {
            return e;
        }
        e.found = true;
        e.compressed = comp != 0;
        e.stored = len;
        Bytes stored(std::max(len, 1));
        EXPECT_EQ(sys_file_read_at(fh, stored.data(), len, pos), len);
        if (comp) {
            e.data.assign(std::max(size, 1), 0);
            EXPECT_EQ(module_->decompress(module_, nullptr, stored.data(), len, e.data.data(), size), 1) << name;
            e.data.resize(size);
        } else {
            EXPECT_EQ(len, size);
            e.data.assign(stored.begin(), stored.begin() + len);
        }
        return e;
    }

private:
    PackageModuleInfo *module_ = nullptr;
    bool open_ = false;
};

std::vector<std::string> folder_contents(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(QuarnpkgPack, EveryFileReadsBackThroughTheEngine)
{
    make_tree("tree");
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("out.dat", "tree", {}, &error)) << error;

    EngineReader reader("out.dat");
    ASSERT_TRUE(reader.is_open());
    std::vector<std::string> listed = reader.names();
    EXPECT_EQ(listed.size(), tree_files().size());
    for (const auto &[name, data] : tree_files()) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
        const EngineReader::Entry e = reader.get(name);
        ASSERT_TRUE(e.found) << name;
        EXPECT_EQ(e.data, data) << name;
    }
    // Compressed only where that saves space, and never under audio/music/.
    EXPECT_TRUE(reader.get("data/events.xml").compressed);
    EXPECT_LT(reader.get("data/events.xml").stored, 100);
    EXPECT_TRUE(reader.get("audio/sfx/beep.wav").compressed);
    EXPECT_FALSE(reader.get("data/noise.bin").compressed);
    EXPECT_FALSE(reader.get("data/empty.txt").compressed);
    EXPECT_FALSE(reader.get("audio/music/theme.ogg").compressed);
    EXPECT_FALSE(reader.get("Audio/Music/Intro.ogg").compressed);
    // The order is the lookup order, not the alphabet.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end(), [](const std::string &a, const std::string &b) {
        return pkg_compare_keys(pkg_hash(a.c_str()), a.c_str(), pkg_hash(b.c_str()), b.c_str()) < 0;
    });
    EXPECT_EQ(listed, sorted);
    // Only the package is left: no temporary file.
    EXPECT_EQ(folder_contents("."), (std::vector<std::string>{"out.dat", "tree"}));
}

TEST(QuarnpkgPack, MusicCanBeHandedOutByOffset)
{
    make_tree("tree");
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("zarvel.dat", "tree", {}, &error)) << error;
    const Bytes package = read_file("zarvel.dat");

    resource_init();
    PackageModuleInfo *m = pkg_create_instance(fs::absolute("zarvel.dat").c_str(), "");
    ASSERT_EQ(resource_register_package(m), 1);
    int64_t offset = 0;
    int size = 0;
    ASSERT_EQ(resource_get_package_offsets("audio/music/theme.ogg", &offset, &size), 1);
    ASSERT_EQ(size, 6000);
    EXPECT_TRUE(std::all_of(package.begin() + offset, package.begin() + offset + size,
                            [](uint8_t b) { return b == 0; }));
    // The same bytes compressed elsewhere cannot be handed out.
    EXPECT_EQ(resource_get_package_offsets("audio/sfx/beep.wav", &offset, &size), 0);
    resource_unregister_package(m);
    pkg_destroy_instance(m);
    resource_cleanup();
}

TEST(QuarnpkgPack, SameTreeGivesTheSameBytes)
{
    make_tree("one");
    // The same files created in the opposite order.
    const auto &files = tree_files();
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        write_file(fs::path("two") / it->first, it->second);
    }
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("a.dat", "one", {}, &error)) << error;
    ASSERT_TRUE(quarnpkg::pack_directory("b.dat", "two", {}, &error)) << error;
    ASSERT_TRUE(quarnpkg::pack_directory("c.dat", "one/", {}, &error)) << error;
    EXPECT_EQ(read_file("a.dat"), read_file("b.dat"));
    EXPECT_EQ(read_file("a.dat"), read_file("c.dat"));
    // Packing over an existing package replaces it.
    write_file("one/data/new.txt", text("new"));
    ASSERT_TRUE(quarnpkg::pack_directory("a.dat", "one", {}, &error)) << error;
    EXPECT_TRUE(EngineReader("a.dat").get("data/new.txt").found);
}

// Files with the same stored bytes share one copy in the package; every name
// still reads back its own contents, and nothing else is shared.
TEST(QuarnpkgPack, IdenticalFilesShareTheirBytes)
{
    make_tree("tree");
    const Bytes picture = random_bytes(2000, 7);
    // Same bytes under other names, one of them compressed (text) alike.
    write_file("tree/img/a.png", picture);
    write_file("tree/img/loc-ja/a.png", picture);
    write_file("tree/img/ship/b_cloak.png", picture);
    write_file("tree/data/events copy.xml", tree_files()[0].second);
    // One byte apart: a copy of its own.
    Bytes other = picture;
    other.back() ^= 1;
    write_file("tree/img/c.png", other);
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("out.dat", "tree", {}, &error)) << error;
    ASSERT_TRUE(quarnpkg::pack_directory("apart.dat", "tree", {}, &error)) << error;
    EXPECT_EQ(read_file("out.dat"), read_file("apart.dat"));

    EngineReader reader("out.dat");
    ASSERT_TRUE(reader.is_open());
    std::set<int64_t> places;
    auto place = [](const char *pkg, const std::string &name) {
        PackageModuleInfo *m = pkg_create_instance(fs::absolute(pkg).c_str(), "");
        int64_t pos = -1;
        if (m && m->init(m)) {
            SysFile *fh = nullptr;
            int len = 0, comp = 0, size = 0;
            if (!m->file_info(m, name.c_str(), &fh, &pos, &len, &comp, &size)) pos = -1;
            m->cleanup(m);
        }
        pkg_destroy_instance(m);
        return pos;
    };
    const struct {
        const char *name;
        const Bytes &data;
        const char *sharesWith;  // null: its own bytes
    } cases[] = {
        {"img/a.png", picture, nullptr},
        {"img/loc-ja/a.png", picture, "img/a.png"},
        {"img/ship/b_cloak.png", picture, "img/a.png"},
        {"data/events copy.xml", tree_files()[0].second, "data/events.xml"},
        {"img/c.png", other, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EngineReader::Entry e = reader.get(c.name);
        ASSERT_TRUE(e.found);
        EXPECT_EQ(e.data, c.data);
        const int64_t at = place("out.dat", c.name);
        ASSERT_GE(at, 0);
        if (c.sharesWith) {
            EXPECT_EQ(at, place("out.dat", c.sharesWith));
        } else {
            EXPECT_TRUE(places.insert(at).second);
        }
    }
    // The package holds the shared bytes once: no larger than without the copies.
    fs::remove("tree/img/loc-ja/a.png");
    fs::remove("tree/img/ship/b_cloak.png");
    fs::remove("tree/data/events copy.xml");
    ASSERT_TRUE(quarnpkg::pack_directory("apart.dat", "tree", {}, &error)) << error;
    const size_t index_growth = 3 * (PKG_ENTRY_SIZE + 1) + std::string("img/loc-ja/a.png")
        .size() + std::string("img/ship/b_cloak.png").size() + std::string("data/events copy.xml").size();
    EXPECT_EQ(fs::file_size("out.dat"), fs::file_size("apart.dat") + index_growth);
    // The checker finds nothing wrong with entries on shared bytes.
    std::vector<std::string> problems;
    EXPECT_TRUE(quarnpkg::verify_package("out.dat", &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(QuarnpkgPack, EmptyFolderGivesAnEmptyPackage)
{
    fs::create_directory("empty");
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("e.dat", "empty", {}, &error)) << error;
    EXPECT_EQ(read_file("e.dat"), (Bytes{'P', 'K', 'G', '\n', 0, 16, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0}));
    EngineReader reader("e.dat");
    ASSERT_TRUE(reader.is_open());
    EXPECT_TRUE(reader.names().empty());
}

// Each refusal leaves an existing output alone and no temporary file behind.
class QuarnpkgRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        make_tree("tree");
        write_file("out.dat", text("old"));
    }

    std::string expect_refused(const quarnpkg::PackOptions &options = {})
    {
        std::string error;
        EXPECT_FALSE(quarnpkg::pack_directory("out.dat", "tree", options, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read_file("out.dat"), text("old"));
        EXPECT_EQ(folder_contents("."), (std::vector<std::string>{"out.dat", "tree"}));
        return error;
    }
};

TEST_F(QuarnpkgRefusal, SymbolicLinks)
{
    fs::create_symlink("../data/events.xml", "tree/img/link.xml");
    EXPECT_NE(expect_refused().find("tree/img/link.xml"), std::string::npos);
    fs::remove("tree/img/link.xml");
    fs::create_directory_symlink("../data", "tree/img/linked-dir");
    EXPECT_NE(expect_refused().find("symbolic link"), std::string::npos);
}

TEST_F(QuarnpkgRefusal, SpecialFiles)
{
    ASSERT_EQ(mkfifo("tree/data/pipe", 0600), 0);
    EXPECT_NE(expect_refused().find("tree/data/pipe"), std::string::npos);
}

TEST_F(QuarnpkgRefusal, NamesDifferingOnlyInCase)
{
    write_file("tree/DATA/Events.XML", text("other"));
    const std::string error = expect_refused();
    EXPECT_NE(error.find("letter case"), std::string::npos);
    EXPECT_NE(error.find("DATA/Events.XML"), std::string::npos);
}

TEST_F(QuarnpkgRefusal, NameTableTooLarge)
{
    quarnpkg::PackOptions options;
    // The names of the tree add up to a little over 150 bytes.
    options.max_name_offset = 100;
    EXPECT_NE(expect_refused(options).find("name"), std::string::npos);
}

TEST_F(QuarnpkgRefusal, PackageTooLarge)
{
    quarnpkg::PackOptions options;
    options.max_package_size = 8000;
    expect_refused(options);
    // A single file larger than a package can be.
    options.max_package_size = 3500;
    std::string error;
    EXPECT_FALSE(quarnpkg::pack_files("out.dat", {{"noise", "tree/data/noise.bin"}}, options, &error));
    EXPECT_NE(error.find("tree/data/noise.bin"), std::string::npos);
    EXPECT_EQ(read_file("out.dat"), text("old"));
}

TEST_F(QuarnpkgRefusal, MissingFolder)
{
    std::string error;
    EXPECT_FALSE(quarnpkg::pack_directory("out.dat", "no-such-folder", {}, &error));
    EXPECT_FALSE(quarnpkg::pack_directory("out.dat", "out.dat", {}, &error));
    EXPECT_EQ(read_file("out.dat"), text("old"));
}

TEST(QuarnpkgPackFiles, NamesTheFormatCannotHold)
{
    write_file("f", text("x"));
    std::string error;
    EXPECT_FALSE(quarnpkg::pack_files("out.dat", {{"", "f"}}, {}, &error));
    EXPECT_FALSE(quarnpkg::pack_files("out.dat", {{std::string("a\0b", 3), "f"}}, {}, &error));
    EXPECT_FALSE(quarnpkg::pack_files("out.dat", {{"a", "f"}, {"A", "f"}}, {}, &error));
    EXPECT_FALSE(fs::exists("out.dat"));
    // Exactly at the limit is still fine: the last name starts at offset 2.
    quarnpkg::PackOptions options;
    options.max_name_offset = 2;
    EXPECT_TRUE(quarnpkg::pack_files("out.dat", {{"a", "f"}, {"b", "f"}}, options, &error)) << error;
    options.max_name_offset = 1;
    EXPECT_FALSE(quarnpkg::pack_files("out2.dat", {{"a", "f"}, {"b", "f"}}, options, &error));
}

TEST(QuarnpkgVerify, FindsDamage)
{
    make_tree("tree");
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("good.dat", "tree", {}, &error)) << error;
    std::vector<std::string> problems;
    EXPECT_TRUE(quarnpkg::verify_package("good.dat", &problems));
    EXPECT_TRUE(problems.empty());

    const Bytes good = read_file("good.dat");
    const size_t count = pkg_get_be32(&good[8]);
    // Locate the compressed entry data/events.xml in the table.
    size_t events = count;
    const size_t names_at = PKG_HEADER_SIZE + PKG_ENTRY_SIZE * count;
    for (size_t i = 0; i < count; i++) {
        const uint32_t ofs = pkg_get_be32(&good[PKG_HEADER_SIZE + PKG_ENTRY_SIZE * i + 4]) & PKG_NAMEOFS_MASK;
        if (std::string(reinterpret_cast<const char *>(&good[names_at + ofs])) == "data/events.xml") {
            events = i;
        }
    }
    ASSERT_LT(events, count);
    const size_t record = PKG_HEADER_SIZE + PKG_ENTRY_SIZE * events;
    const uint32_t data_at = pkg_get_be32(&good[record + 8]);

    struct Damage {
        const char *what;
        size_t pos;
        uint8_t xor_mask;
    };
    const Damage damages[] = {
        {"magic", 1, 0x20},
        {"hash", record + 3, 0x01},
        {"compressed data", data_at + 5, 0xFF},
        {"stored length past the end", record + 12, 0x10},
        {"inflated size", record + 19, 0x01},
    };
    for (const Damage &d : damages) {
        Bytes bad = good;
        bad[d.pos] ^= d.xor_mask;
        write_file("bad.dat", bad);
        problems.clear();
        EXPECT_FALSE(quarnpkg::verify_package("bad.dat", &problems)) << d.what;
        EXPECT_FALSE(problems.empty()) << d.what;
    }
    problems.clear();
    EXPECT_FALSE(quarnpkg::verify_package("missing.dat", &problems));
    EXPECT_FALSE(problems.empty());
}

/*------------------------- The program itself --------------------------*/

// The tool is built into the same folder as the tests.
fs::path tool_path()
{
#ifdef QUARNPKG_PATH
    return QUARNPKG_PATH;
#else
    return fs::read_symlink("/proc/self/exe").parent_path() / "quarnpkg";
#endif
}

struct RunResult {
    int exit_code = -1;
    std::string out, err;
};

RunResult run(const std::string &args)
{
    const std::string command = "'" + tool_path().string() + "' " + args + " > run.out 2> run.err";
    const int status = std::system(command.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes out = read_file("run.out"), err = read_file("run.err");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

TEST(QuarnpkgProgram, PacksListsExtractsAndVerifies)
{
    ASSERT_TRUE(fs::exists(tool_path())) << tool_path();
    make_tree("tree");

    RunResult r = run("pack pkg.dat tree");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string error;
    ASSERT_TRUE(quarnpkg::pack_directory("lib.dat", "tree", {}, &error));
    EXPECT_EQ(read_file("pkg.dat"), read_file("lib.dat"));

    r = run("list pkg.dat");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("data/events.xml\t"), std::string::npos);
    EXPECT_NE(r.out.find("audio/music/theme.ogg\t6000\t6000\t-\n"), std::string::npos);
    EXPECT_NE(r.out.find("data/noise.bin\t4000\t4000\t-\n"), std::string::npos);
    EXPECT_NE(r.out.find("\t5009\tz\n"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(tree_files().size()));

    r = run("extract pkg.dat DATA/EVENTS.XML");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(text(r.out), tree_files()[0].second);
    r = run("extract pkg.dat data/noise.bin noise.out");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file("noise.out"), tree_files()[1].second);
    r = run("extract pkg.dat data/absent.txt");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("data/absent.txt"), std::string::npos);

    r = run("verify pkg.dat");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Bytes bad = read_file("pkg.dat");
    bad[5] = 99;  // header size
    write_file("bad.dat", bad);
    r = run("verify bad.dat");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_FALSE(r.err.empty());
    EXPECT_NE(run("list bad.dat").exit_code, 0);
}

TEST(QuarnpkgProgram, UsageAndRefusals)
{
    RunResult r = run("--help");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("quarnpkg pack OUT.dat DIR"), std::string::npos);
    for (const char *wrong : {"", "pack", "pack a.dat", "unpack a b", "list", "verify a b", "extract a"}) {
        r = run(wrong);
        EXPECT_EQ(r.exit_code, 2) << wrong;
        EXPECT_NE(r.err.find("Usage"), std::string::npos) << wrong;
    }

    make_tree("tree");
    write_file("tree/DATA/events.xml", text("clash"));
    r = run("pack clash.dat tree");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("letter case"), std::string::npos);
    EXPECT_FALSE(fs::exists("clash.dat"));
}

}  // namespace

}  // namespace quarnpkg_test
