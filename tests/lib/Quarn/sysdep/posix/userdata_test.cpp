// labels: unit posix
#include "sysdep/sys-userdata.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scoped_env.h"
#include <quarn/memory.h>

#include "utility/png.h"
#include "portable.h"

namespace userdata_test {

namespace fs = std::filesystem;

namespace {

using portable::read_file;
using portable::write_file;

// Tests the storage of settings, data files, save files with pictures, screenshots and statistics
// against real files. A typical test takes a cleared request from params(), fills in its fields,
// passes it to sys_userdata_perform() and then compares the result with the files on disk. The
// fixture holds one request, so each call of params() frees what the last operation loaded and
// resets the fields behind earlier references. Home folder variables and the rename hook are
// process-wide: SetUp() gives each test an empty home, and TearDown() removes the hook and the
// variables' overrides. Crashes and write failures are produced in child processes.
std::string bytes_of(const void *data, uint32_t size)
{
    return std::string(static_cast<const char *>(data), size);
}

// A 3x2 picture whose alpha is never 255, so that a stored picture shows
// whether alpha was dropped.
std::vector<uint8_t> sample_picture()
{
    // Six pixels of four bytes each, 24 in all. Pixel i is (10i, 100+i, 200-i, 77), so pixel 5 is
    // (50, 105, 195, 77) and swapped channels or rows would show.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6; i++) {
        pixels.insert(pixels.end(), {uint8_t(10 * i), uint8_t(100 + i), uint8_t(200 - i), 77});
    }
    return pixels;
}

// The sample picture as it comes back from a PNG without alpha.
std::vector<uint8_t> sample_picture_opaque()
{
    std::vector<uint8_t> pixels = sample_picture();
    // Alpha is the fourth byte of each pixel, at offsets 3, 7 and so on up to 23.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return pixels;
}

// Decodes a picture independently of the load operation, so that a save can be checked on its own.
// An unreadable picture gives an empty vector, which equals no sample.
std::vector<uint8_t> decode_png_file(const fs::path &path, int *width, int *height)
{
    const std::string png = read_file(path);
    uint8_t *pixels = png_parse(png.data(), uint32_t(png.size()), 0, width, height);
    if (!pixels) {
        return {};
    }
    // The decoded buffer belongs to the caller, so it is copied before being freed. Four bytes are
    // taken for each pixel; the sizes are widened first so that the product is not formed in int.
    std::vector<uint8_t> out(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    mem_free(pixels);
    return out;
}

// Gives each test its own home and one reusable request, with helpers for the common save and
// load. Tests that need several requests at once, as on threads, have to make their own.
class SysUserDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A home of each case's own: the cases of this program also run in one
        // process, and each expects to find no folder an earlier one made.
        static int cases = 0;
        // HOME is read before it is overridden below, and the counter lives as long as the
        // process, so successive tests get case.1, case.2 and so on.
        const fs::path home = fs::path(std::getenv("HOME")) / ("case." + std::to_string(++cases));
        fs::create_directories(home / ".local" / "share");
        home_env_ = std::make_unique<ScopedEnv>("HOME", home.c_str());
        data_env_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (home / ".local" / "share").c_str());
        data_home_ = fs::path(std::getenv("XDG_DATA_HOME"));
        // The program's own folder is deliberately not created. Several tests depend on its
        // absence, either to see it made or to see how an operation answers without it.
        folder_ = data_home_ / "Velorith";
    }
    void TearDown() override
    {
        // A hook left in place would run during the saves of later tests.
        sys_userdata_test_set_rename_hook(nullptr);
        release();
        // Overrides are undone in the reverse order of SetUp().
        data_env_.reset();
        home_env_.reset();
    }

    std::unique_ptr<ScopedEnv> home_env_, data_env_;

    // Fresh params for an operation on the program "Velorith".
    SysUserDataParams &params(SysUserDataOp op)
    {
        // Must come before the reset, which would otherwise lose the only pointers to the loaded
        // buffers.
        release();
        // All fields not set below become null or 0, so a test sees the effect of leaving one out.
        params_ = SysUserDataParams{};
        params_.operation = op;
        params_.program_name = "Velorith";
        params_.game_title = "";
        return params_;
    }

    // Saves through the normal operation and answers its result, 1 for success and 0 for failure.
    // The request only points at the contents, so these have to last until the call returns.
    int save_data(const char *name, const std::string &contents)
    {
        SysUserDataParams &p = params(SYS_USERDATA_SAVE_DATA);
        p.datafile_path = name;
        p.save_data = contents.data();
        p.save_size = uint32_t(contents.size());
        return sys_userdata_perform(&p);
    }

    // Loads a data file; answers its contents, or nothing on failure.
    bool load_data(const char *name, std::string *contents)
    {
        SysUserDataParams &p = params(SYS_USERDATA_LOAD_DATA);
        p.datafile_path = name;
        // On failure the caller's string stays as it was, which the tests of failing loads check.
        if (!sys_userdata_perform(&p)) {
            return false;
        }
        *contents = bytes_of(p.load_data, p.load_size);
        return true;
    }

    // Frees what the last operation loaded.
    void release()
    {
        mem_free(params_.load_data);
        mem_free(params_.load_image);
        // The pointers are cleared so that the next release(), from params() or TearDown(), does
        // not free the same buffers twice.
        params_.load_data = nullptr;
        params_.load_image = nullptr;
    }

    // Runs body in a child process and answers its exit status.
    template <typename Body>
    static int in_child(Body body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            // _exit() ends the child without running destructors or exit handlers, which belong to
            // the test program in the parent. The status has only eight bits, so bodies return
            // small values that are not negative.
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status and is reported as -1, which no expected
        // status equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path data_home_;
    fs::path folder_;
    SysUserDataParams params_{};
};

// ---- The data folder ----

TEST_F(SysUserDataTest, DataFolderFollowsXdgDataHomeElseHome)
{
    const std::string home = std::getenv("HOME");
    struct Case {
        const char *xdg;  // null: unset
        std::string expected;
    };
    // A trailing slash is not doubled. An empty or relative XDG_DATA_HOME is treated as if it were
    // unset, and the path is then built below HOME.
    const Case cases[] = {
        {"/srv/data", "/srv/data/Velorith/"},
        {"/srv/data/", "/srv/data/Velorith/"},
        {nullptr, home + "/.local/share/Velorith/"},
        {"", home + "/.local/share/Velorith/"},
        {"relative/data", home + "/.local/share/Velorith/"},
    };
    for (const Case &c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        char *path = sys_userdata_get_data_path("Velorith");
        ASSERT_NE(path, nullptr) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(std::string(path), c.expected) << (c.xdg ? c.xdg : "(unset)");
        // The returned path is allocated for the caller, who frees it with mem_free().
        mem_free(path);
    }
}

TEST_F(SysUserDataTest, NoDataFolderWithoutNameOrHome)
{
    EXPECT_EQ(sys_userdata_get_data_path(nullptr), nullptr);

    // Both variables must go, since either one alone is enough to find a folder.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(sys_userdata_get_data_path("Velorith"), nullptr);
    // Every operation without an override path then fails.
    EXPECT_EQ(save_data("settings.ini", "x"), 0);
    std::string contents;
    EXPECT_FALSE(load_data("settings.ini", &contents));
}

// ---- Saving ----

TEST_F(SysUserDataTest, SaveWritesTemporaryFileThenRenamesIt)
{
    // Seen from inside the save, just before the rename.
    static std::string temp_seen, target_seen;
    // The hook is a plain function pointer, so its lambda can capture nothing and has to report
    // through static variables.
    static bool target_existed;
    temp_seen.clear();
    sys_userdata_test_set_rename_hook([](const char *temp_path, const char *path) {
        temp_seen = read_file(temp_path);
        // The target is examined from within the save. This proves that the old version stays in
        // place until the new one has been written in full.
        target_existed = fs::exists(path);
        target_seen = target_existed ? read_file(path) : "";
    });

    // The first save has to create the folder as well.
    ASSERT_FALSE(fs::exists(folder_));
    ASSERT_EQ(save_data("settings.ini", "first"), 1);
    EXPECT_EQ(temp_seen, "first");
    EXPECT_FALSE(target_existed);
    EXPECT_EQ(read_file(folder_ / "settings.ini"), "first");
    // The temporary file is the target's name with "~" added. After a successful save the rename
    // has used it up.
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));

    ASSERT_EQ(save_data("settings.ini", "second, longer"), 1);
    EXPECT_EQ(temp_seen, "second, longer");
    EXPECT_EQ(target_seen, "first");
    EXPECT_EQ(read_file(folder_ / "settings.ini"), "second, longer");
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));
}

TEST_F(SysUserDataTest, SaveCreatesNestedFoldersAndStoresEmptyData)
{
    // The length is given because the data starts with a zero byte; without it the string would be
    // empty.
    ASSERT_EQ(save_data("a/b/c.dat", std::string("\0\1\2", 3)), 1);
    EXPECT_EQ(read_file(folder_ / "a/b/c.dat"), std::string("\0\1\2", 3));

    SysUserDataParams &p = params(SYS_USERDATA_SAVE_DATA);
    p.datafile_path = "empty.dat";
    // Empty data is a valid pointer with size 0. It must produce a file of no bytes and not count
    // as missing data.
    p.save_data = "";
    p.save_size = 0;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_TRUE(fs::exists(folder_ / "empty.dat"));
    EXPECT_EQ(fs::file_size(folder_ / "empty.dat"), 0u);
}

TEST_F(SysUserDataTest, SaveInterruptedBeforeRenameLeavesOldFile)
{
    write_file(folder_ / "continue.sav", "old game");
    // The child dies right after flushing the temporary file, as in a crash.
    const int status = in_child([this] {
        // The hook is set in the child's copy of memory only, so the parent's save further down
        // runs to its end. Status 42 cannot be confused with the 0 or 1 of a save that returned.
        sys_userdata_test_set_rename_hook([](const char *, const char *) { _exit(42); });
        return save_data("continue.sav", "new game");
    });
    ASSERT_EQ(status, 42);
    EXPECT_EQ(read_file(folder_ / "continue.sav"), "old game");
    // The complete temporary file beside the old one shows that the child stopped between writing
    // and renaming.
    EXPECT_EQ(read_file(folder_ / "continue.sav~"), "new game");

    // The next save replaces the stale temporary file.
    ASSERT_EQ(save_data("continue.sav", "newer game"), 1);
    EXPECT_EQ(read_file(folder_ / "continue.sav"), "newer game");
    EXPECT_FALSE(fs::exists(folder_ / "continue.sav~"));
}

TEST_F(SysUserDataTest, FailedWriteReportsFailureAndKeepsOldFile)
{
    write_file(folder_ / "settings.ini", "old settings");
    // 65536 bytes against a limit of 4096, so the write fails after the file has been opened and
    // partly filled.
    const std::string big(64 * 1024, 'x');
    // A file size limit below the new contents makes the write itself fail.
    const int status = in_child([&] {
        // The hard limit is lowered too, and an ordinary process cannot raise it again. Setting it
        // in a child keeps it from the tests that follow.
        struct rlimit limit = {4096, 4096};
        // By default this signal ends the process when the limit is passed. Ignored, it turns into
        // an error from the write, which is the case to be tested.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // Tells a limit that could not be set from a save that failed, which gives 0.
            return 99;
        }
        return save_data("settings.ini", big);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(folder_ / "settings.ini"), "old settings");
    // After a failure the partly written temporary file is removed too, unlike after a crash.
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));
}

TEST_F(SysUserDataTest, ReadOnlyTargetFailsSave)
{
    const fs::path target = folder_ / "settings.ini";
    write_file(target, "locked");
    // A rename needs write permission for the folder only and would replace a locked file without
    // complaint. The save therefore has to look at the file's mode itself, and this test fails if
    // that check is lost.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(save_data("settings.ini", "changed"), 0);
    EXPECT_EQ(read_file(target), "locked");
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));

    // Any write bit makes it writable again.
    ASSERT_EQ(chmod(target.c_str(), 0404 | S_IWGRP), 0);
    // The mode is now 0424, in which the owner has no write bit. The group's bit alone lets the
    // save through, so the check looks for any write bit and not for the caller's own permission.
    EXPECT_EQ(save_data("settings.ini", "changed"), 1);
    EXPECT_EQ(read_file(target), "changed");
}

TEST_F(SysUserDataTest, FolderThatCannotBeCreatedFailsSave)
{
    write_file(folder_ / "blocker", "a file, not a folder");
    // A regular file stands where the folder "blocker" would have to be made. The save must fail
    // and leave that file alone.
    EXPECT_EQ(save_data("blocker/inside.dat", "data"), 0);
    EXPECT_EQ(read_file(folder_ / "blocker"), "a file, not a folder");

    // The data folder itself below a regular file.
    write_file(data_home_ / "plain", "file");
    // Here the parent of the program's folder is a file, so the first step of creating folders
    // already fails.
    ScopedEnv xdg("XDG_DATA_HOME", (data_home_ / "plain").c_str());
    EXPECT_EQ(save_data("settings.ini", "data"), 0);
}

TEST_F(SysUserDataTest, FailedRenameFailsSave)
{
    // A non-empty folder in the file's place cannot be replaced.
    write_file(folder_ / "taken/keep.txt", "keep");
    // The temporary file can be written, since its name is free. It is the final rename that
    // cannot put a file over a folder with contents.
    EXPECT_EQ(save_data("taken", "data"), 0);
    EXPECT_EQ(read_file(folder_ / "taken/keep.txt"), "keep");
}

TEST_F(SysUserDataTest, OverlappingSavesOfOneFileLeaveOneWholeVersion)
{
    // Saves of one name started together, as two operation threads may be.
    // Sizes differ so that a torn or truncated file cannot pass for a whole one.
    constexpr int kSavers = 4;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; round++) {
        std::vector<std::string> contents;
        for (int i = 0; i < kSavers; i++) {
            // Saver i writes 65536 * (i + 1) + round bytes: in round 3 saver 0 has 65539 and saver
            // 3 has 262147. The letter changes as well, so in round 7 saver 2 writes 'e', as (7 *
            // 4 + 2) % 26 is 4. Within a round no two versions are equal, and a file from an
            // earlier round matches none of them.
            contents.emplace_back(size_t(64 * 1024) * (i + 1) + size_t(round),
                                  char('a' + (round * kSavers + i) % 26));
        }
        // Each thread writes only its own element and the results are read after the joins, so no
        // lock is needed.
        int results[kSavers];
        // Holds the threads back until all four have arrived, which makes their saves overlap as
        // far as possible.
        std::latch start(kSavers);
        std::vector<std::thread> savers;
        for (int i = 0; i < kSavers; i++) {
            savers.emplace_back([&, i] {
                // Every thread builds its own request. The fixture's params_ is shared, and
                // params() would reset it under another saver.
                SysUserDataParams p{};
                p.operation = SYS_USERDATA_SAVE_DATA;
                p.program_name = "Velorith";
                p.game_title = "";
                p.datafile_path = "settings.ini";
                p.save_data = contents[i].data();
                p.save_size = uint32_t(contents[i].size());
                start.arrive_and_wait();
                results[i] = sys_userdata_perform(&p);
            });
        }
        for (std::thread &t : savers) {
            t.join();
        }
        const std::string stored = read_file(folder_ / "settings.ini");
        int matches = 0;
        for (int i = 0; i < kSavers; i++) {
            if (stored == contents[i]) {
                matches++;
                // Only the saver whose version is on disk must have reported success. The others
                // may have been overwritten or have failed, so their results are left open.
                EXPECT_EQ(results[i], 1) << "round " << round << ": the lost save reported success";
            }
        }
        // Exactly one match means that the file is one complete version; a mixture of two or a
        // shortened one would give none.
        ASSERT_EQ(matches, 1) << "round " << round << ": " << stored.size() << " bytes";
        // A temporary file left by any of the savers would also count as a failure.
        ASSERT_FALSE(fs::exists(folder_ / "settings.ini~")) << "round " << round;
    }
}

TEST_F(SysUserDataTest, SettingsBlockLivesInSettingsBin)
{
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SETTINGS);
    // The stored file is exactly these eight bytes; the title and description set below do not
    // appear in it.
    p.save_data = "volume=3";
    p.save_size = 8;
    p.title = "t";
    p.desc = "d";
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(read_file(folder_ / "settings.bin"), "volume=3");

    // No file name is given, as the settings operations use a fixed one. This resets the request
    // that p refers to as well.
    SysUserDataParams &q = params(SYS_USERDATA_LOAD_SETTINGS);
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    EXPECT_EQ(bytes_of(q.load_data, q.load_size), "volume=3");
}

// ---- Loading and deleting ----

TEST_F(SysUserDataTest, LoadGivesTheFileBytes)
{
    // The zero byte and 0xff check that the load neither stops at a terminator nor converts
    // characters. The explicit length keeps the bytes after the zero.
    const std::string binary("a\0b\xff", 4);
    write_file(folder_ / "blob.bin", binary);
    std::string contents;
    ASSERT_TRUE(load_data("blob.bin", &contents));
    EXPECT_EQ(contents, binary);

    write_file(folder_ / "empty.bin", "");
    ASSERT_TRUE(load_data("empty.bin", &contents));
    EXPECT_EQ(contents, "");
    // An empty file still yields a buffer, so that null remains the sign of a failed load.
    EXPECT_NE(params_.load_data, nullptr);
}

TEST_F(SysUserDataTest, LoadFailsForMissingFilesAndFolders)
{
    std::string contents = "untouched";
    EXPECT_FALSE(load_data("settings.ini", &contents));  // no data folder at all
    fs::create_directories(folder_ / "sub");
    EXPECT_FALSE(load_data("settings.ini", &contents));
    EXPECT_FALSE(load_data("missing/settings.ini", &contents));
    EXPECT_FALSE(load_data("sub", &contents));  // a folder is no file
    EXPECT_EQ(contents, "untouched");
    // A failed load leaves no buffer behind for the caller to free.
    EXPECT_EQ(params_.load_data, nullptr);
}

TEST_F(SysUserDataTest, DeleteSucceedsWhetherOrNotTheFileExists)
{
    SysUserDataParams &p = params(SYS_USERDATA_DELETE_DATA);
    // The same request serves all four calls, since a delete fills in nothing that would have to
    // be released in between.
    p.datafile_path = "gone.txt";
    EXPECT_EQ(sys_userdata_perform(&p), 1);  // no data folder

    write_file(folder_ / "gone.txt", "x");
    EXPECT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_FALSE(fs::exists(folder_ / "gone.txt"));
    // The file is gone by now. What counts is that nothing remains under the name, so deleting
    // again succeeds.
    EXPECT_EQ(sys_userdata_perform(&p), 1);

    // A folder in its place is not deleted.
    fs::create_directories(folder_ / "gone.txt");
    // The answer is 0 because something does remain under the name.
    EXPECT_EQ(sys_userdata_perform(&p), 0);
}

TEST_F(SysUserDataTest, DataFileOperationNeedsNameAndKnownOperation)
{
    // The file name stays null, which a data file operation must refuse even though it has data to
    // write.
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_DATA);
    p.save_data = "x";
    p.save_size = 1;
    EXPECT_EQ(sys_userdata_perform(&p), 0);

    // 14 and 0 are no known operations. They must be refused and not fall into some default case.
    SysUserDataParams &q = params(SysUserDataOp(14));
    EXPECT_EQ(sys_userdata_perform(&q), 0);
    SysUserDataParams &r = params(SysUserDataOp(0));
    EXPECT_EQ(sys_userdata_perform(&r), 0);
}

TEST_F(SysUserDataTest, LoadRefusesAFifoWithoutBlocking)
{
    // With no writer, opening a FIFO for reading would wait forever.
    fs::create_directories(folder_);
    // The name is right but the thing is no regular file, so the load has to find out its type
    // without waiting for a writer.
    ASSERT_EQ(mkfifo((folder_ / "settings.ini").c_str(), 0666), 0);
    std::string contents;
    EXPECT_FALSE(load_data("settings.ini", &contents));
}

// Whatever stands at the temporary name that no save leaves there, the
// save neither waits nor fails: the thing is cleared (a folder with
// contents moved aside whole) and the save and the next one go through.
TEST_F(SysUserDataTest, SaveClearsWhatBlocksItsTemporaryName)
{
    const fs::path temp = folder_ / "settings.ini~";
    const struct {
        const char *what;
        // The lambdas capture nothing and so convert to plain function pointers. They return void,
        // which ASSERT requires of the function it stands in.
        void (*make)(const fs::path &);
    } cases[] = {
        {"a FIFO no one reads", [](const fs::path &p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"an empty folder", [](const fs::path &p) { fs::create_directory(p); }},
        {"a folder with a file", [](const fs::path &p) {
             fs::create_directory(p);
             std::ofstream(p / "kept.txt") << "kept";
         }},
        {"a link to a file elsewhere", [](const fs::path &p) {
             // The link's target holds known text, so a save that wrote through the link would be
             // noticed below.
             std::ofstream(p.string() + ".target") << "untouched";
             fs::create_symlink(p.string() + ".target", p);
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so nothing moved aside by the case before can
        // affect it.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_file(folder_ / "settings.ini", "old");
        c.make(temp);
        const std::string contents = "new " + std::to_string(n++);
        ASSERT_EQ(save_data("settings.ini", contents), 1);
        EXPECT_EQ(read_file(folder_ / "settings.ini"), contents);
        // symlink_status() does not follow links. Had the link itself been renamed into place, it
        // would be reported as a link here and not pass for the file it points to.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "settings.ini")));
        // The plain exists() follows links and would miss one whose target is gone, so the entry
        // itself is looked up.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        // A second save shows that the temporary name can be used normally again.
        ASSERT_EQ(save_data("settings.ini", contents + " again"), 1);
        EXPECT_EQ(read_file(folder_ / "settings.ini"), contents + " again");
    }
    // What was moved aside or pointed to is still there.
    EXPECT_EQ(read_file(folder_ / "settings.ini~.target"), "untouched");
    // The link case ran last and its target has just been checked, so the folder can be cleared.
    // The folder case is then repeated to see where its contents go.
    fs::remove_all(folder_);
    fs::create_directories(temp);
    std::ofstream(temp / "kept.txt") << "kept";
    ASSERT_EQ(save_data("settings.ini", "x"), 1);
    // The folder that stood in the way keeps its contents under the temporary name with a number
    // added, here 1.
    EXPECT_EQ(read_file(folder_ / "settings.ini~1" / "kept.txt"), "kept");
}

// A FIFO with a reader at the temporary name would take the save's bytes
// into the pipe; the save writes a real file instead.
TEST_F(SysUserDataTest, SaveWritesAFileWhereAReadFifoStood)
{
    fs::create_directories(folder_);
    const fs::path temp = folder_ / "continue.sav~";
    ASSERT_EQ(mkfifo(temp.c_str(), 0666), 0);
    // Opened before the save, so that the FIFO already has a reader. O_NONBLOCK lets this open
    // return although no one is writing yet.
    const int reader = open(temp.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(save_data("continue.sav", "game"), 1);
    EXPECT_EQ(read_file(folder_ / "continue.sav"), "game");
    char byte;
    // Reading gives 0 when no writer has the pipe open and -1 when there is nothing to read yet. A
    // result of 1 would mean that saved bytes went into the pipe.
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
}

// ---- Override path and path lengths ----

TEST_F(SysUserDataTest, OverridePathReplacesTheWholePath)
{
    // Relative override paths start from the working folder, not from the data folder.
    write_file("local.ini", "from the working folder");
    SysUserDataParams &p = params(SYS_USERDATA_LOAD_DATA);
    p.datafile_path = "anything.ini";
    p.override_path = "local.ini";
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(bytes_of(p.load_data, p.load_size), "from the working folder");

    SysUserDataParams &q = params(SYS_USERDATA_SAVE_SETTINGS);
    // Overriding applies to the fixed settings name too, and a save creates the missing folder
    // "out".
    q.override_path = "out/settings.copy";
    q.save_data = "abc";
    q.save_size = 3;
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    EXPECT_EQ(read_file("out/settings.copy"), "abc");
    // With overrides the data folder is not needed, so it must not be created on the side.
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(SysUserDataTest, PathsStopAt779Bytes)
{
    // Seven 99-byte folders and a 79-byte name: 779 bytes.
    std::string folders;
    // Each round adds 99 letters and a slash, 700 bytes after seven rounds. The last name brings
    // the total to 779 or 780. The length is spread over several folders because common file
    // systems limit a single name to 255 bytes.
    for (int i = 0; i < 7; i++) {
        folders += std::string(99, char('a' + i)) + "/";
    }
    const std::string fits = folders + std::string(79, 'f');
    const std::string too_long = folders + std::string(80, 'f');
    ASSERT_EQ(fits.size(), 779u);
    write_file(fits, "fits");
    write_file(too_long, "too long");

    SysUserDataParams &p = params(SYS_USERDATA_LOAD_DATA);
    p.datafile_path = "x";
    p.override_path = fits.c_str();
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(bytes_of(p.load_data, p.load_size), "fits");

    SysUserDataParams &q = params(SYS_USERDATA_LOAD_DATA);
    q.datafile_path = "x";
    q.override_path = too_long.c_str();
    // The file exists and can be read, so the failure comes from the 780th byte alone. A path cut
    // to the limit would name a different file.
    EXPECT_EQ(sys_userdata_perform(&q), 0);

    // Saving needs room for the "~" of the temporary file too.
    SysUserDataParams &r = params(SYS_USERDATA_SAVE_DATA);
    r.datafile_path = "x";
    r.override_path = fits.c_str();
    r.save_data = "new";
    r.save_size = 3;
    // The target fits, but its temporary name would have 780 bytes. The save is refused before it
    // touches the old file.
    EXPECT_EQ(sys_userdata_perform(&r), 0);
    EXPECT_EQ(read_file(fits), "fits");
}

// ---- Save files and pictures ----

TEST_F(SysUserDataTest, SaveFileWithPictureRoundTrips)
{
    const std::vector<uint8_t> picture = sample_picture();
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SAVEFILE);
    // The number is padded to four digits in the file names, so 7 becomes save-0007 for both the
    // data and the picture.
    p.savefile_num = 7;
    p.save_data = "game seven";
    p.save_size = 10;
    p.title = "Seven";
    p.desc = "";
    p.save_image = picture.data();
    p.save_image_width = 3;
    p.save_image_height = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(read_file(folder_ / "save/save-0007.bin"), "game seven");
    int width = 0, height = 0;
    // The alpha of 77 comes back as 255, which shows that the picture is stored without alpha.
    EXPECT_EQ(decode_png_file(folder_ / "save/save-0007.png", &width, &height),
              sample_picture_opaque());

    SysUserDataParams &q = params(SYS_USERDATA_LOAD_SAVEFILE);
    q.savefile_num = 7;
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    EXPECT_EQ(bytes_of(q.load_data, q.load_size), "game seven");
    ASSERT_NE(q.load_image, nullptr);
    EXPECT_EQ(q.load_image_width, 3);
    EXPECT_EQ(q.load_image_height, 2);
    const uint8_t *pixels = static_cast<const uint8_t *>(q.load_image);
    // 24 bytes are 3 by 2 pixels of four bytes each. The buffer stays owned by the request and is
    // freed by release().
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 24), sample_picture_opaque());
}

TEST_F(SysUserDataTest, SaveFileWithoutPictureRemovesTheOldOne)
{
    // Left in place, this picture would be shown with a game it does not belong to.
    write_file(folder_ / "save/save-0007.png", "old picture");
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SAVEFILE);
    p.savefile_num = 7;
    p.save_data = "plain";
    p.save_size = 5;
    p.title = "";
    p.desc = "";
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(read_file(folder_ / "save/save-0007.bin"), "plain");
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0007.png"));

    SysUserDataParams &q = params(SYS_USERDATA_LOAD_SAVEFILE);
    q.savefile_num = 7;
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    // A missing picture is no error: the load succeeds with a null image and both sizes 0.
    EXPECT_EQ(q.load_image, nullptr);
    EXPECT_EQ(q.load_image_width, 0);
    EXPECT_EQ(q.load_image_height, 0);
}

TEST_F(SysUserDataTest, DamagedPictureStillLoadsTheSaveFile)
{
    write_file(folder_ / "save/save-0012.bin", "twelve");
    // The file begins like a PNG but has no valid contents, so it gets as far as the decoder and
    // fails there.
    write_file(folder_ / "save/save-0012.png", "\x89PNG not really");
    SysUserDataParams &p = params(SYS_USERDATA_LOAD_SAVEFILE);
    p.savefile_num = 12;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(bytes_of(p.load_data, p.load_size), "twelve");
    EXPECT_EQ(p.load_image, nullptr);
    // The size stays 0 along with the null image, so a caller is never given dimensions without
    // pixels.
    EXPECT_EQ(p.load_image_width, 0);
}

TEST_F(SysUserDataTest, PictureThatCannotBeWrittenDoesNotFailTheSave)
{
    // A folder where the picture belongs.
    fs::create_directories(folder_ / "save/save-0003.png/inside");
    const std::vector<uint8_t> picture = sample_picture();
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SAVEFILE);
    p.savefile_num = 3;
    p.save_data = "three";
    p.save_size = 5;
    p.title = "";
    p.desc = "";
    p.save_image = picture.data();
    p.save_image_width = 3;
    p.save_image_height = 2;
    // The game data matters more than its picture, so the result reports the data file alone.
    EXPECT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(read_file(folder_ / "save/save-0003.bin"), "three");
}

TEST_F(SysUserDataTest, PictureOfOverridePathReplacesItsExtension)
{
    const std::vector<uint8_t> picture = sample_picture();
    struct Case {
        const char *path;
        const char *picture;
    };
    // Only a dot after the last slash begins an extension. "dir.v2/slot" therefore gets ".png"
    // appended, and "slot.a.b" loses only ".b".
    const Case cases[] = {
        {"slot.dat", "slot.png"},
        {"dir.v2/slot", "dir.v2/slot.png"},
        {"dir/slot.a.b", "dir/slot.a.png"},
    };
    for (const Case &c : cases) {
        SysUserDataParams &p = params(SYS_USERDATA_SAVE_SAVEFILE);
        p.override_path = c.path;
        p.save_data = "s";
        p.save_size = 1;
        p.title = "";
        p.desc = "";
        p.save_image = picture.data();
        p.save_image_width = 3;
        p.save_image_height = 2;
        ASSERT_EQ(sys_userdata_perform(&p), 1) << c.path;
        EXPECT_EQ(read_file(c.path), "s") << c.path;
        EXPECT_TRUE(fs::is_regular_file(c.picture)) << c.path;
    }
}

TEST_F(SysUserDataTest, DeleteSaveFileRemovesItsPicture)
{
    write_file(folder_ / "save/save-0002.bin", "two");
    write_file(folder_ / "save/save-0002.png", "picture");
    // Only the number is given; the picture's name is derived from it. A picture left behind would
    // be taken for that of a later save under the same number.
    SysUserDataParams &p = params(SYS_USERDATA_DELETE_SAVEFILE);
    p.savefile_num = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0002.bin"));
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0002.png"));
}

// ---- Scanning ----

TEST_F(SysUserDataTest, ScanMarksOnlyWellFormedNamesInRange)
{
    // Of these names only save-0006.bin counts. save-12.bin is well formed but outside the range
    // of 5 to 7, and the rest differ in case, use a hexadecimal prefix or have something after
    // ".bin".
    for (const char *name : {"save-0006.bin", "save-12.bin", "save-0006.bin.bak", "save-5.BIN",
                             "Save-0005.bin", "save-0x5.bin", "save-0005.bin~"}) {
        write_file(folder_ / "save" / name, "x");
    }
    fs::create_directories(folder_ / "save/save-0007.bin");  // a folder
    // The filler shows that entries without a save file are set to 0 and not merely left alone.
    uint8_t buffer[3] = {9, 9, 9};
    SysUserDataParams &p = params(SYS_USERDATA_SCAN_SAVEFILES);
    p.savefile_num = 5;
    p.scan_buffer = buffer;
    p.scan_count = 3;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(buffer[0], 0);
    // An entry's index is the file's number less the first number asked for: 6 - 5 = 1.
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[2], 0);
}

TEST_F(SysUserDataTest, ScanReadsNumbersOfAnyWidth)
{
    // Leading zeros do not matter, so the name with twelve digits is number 4. The last name is
    // far beyond the range of int and must be passed over; wrapped around, it could mark a wrong
    // entry.
    for (const char *name : {"save-.bin", "save-0.bin", "save-3.bin", "save-000000000004.bin",
                             "save-99999999999999999999999.bin"}) {
        write_file(folder_ / "save" / name, "x");
    }
    uint8_t buffer[5];
    SysUserDataParams &p = params(SYS_USERDATA_SCAN_SAVEFILES);
    p.savefile_num = 0;
    p.scan_buffer = buffer;
    p.scan_count = 5;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    const uint8_t expected[5] = {1, 0, 0, 1, 1};  // "save-.bin" counts as 0
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5),
              std::vector<uint8_t>(expected, expected + 5));

    // The range ends just below first + count, even at the top of int.
    write_file(folder_ / "save/save-2147483647.bin", "x");
    uint8_t top[2] = {9, 9};
    SysUserDataParams &q = params(SYS_USERDATA_SCAN_SAVEFILES);
    // First plus count is 2147483648, one more than an int can hold, so the upper bound must not
    // be computed in int. Entry 1 stands for 2147483647, the largest number there is.
    q.savefile_num = 2147483646;
    q.scan_buffer = top;
    q.scan_count = 2;
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 1);
}

TEST_F(SysUserDataTest, ScanOfMissingFolderFindsNothing)
{
    uint8_t buffer[4] = {9, 9, 9, 9};
    SysUserDataParams &p = params(SYS_USERDATA_SCAN_SAVEFILES);
    p.scan_buffer = buffer;
    p.scan_count = 4;
    // No folder means that nothing has been saved yet. That is a success, and the whole buffer is
    // set to 0.
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), std::vector<uint8_t>(4, 0));

    // A file where the folder should be is an error, not an empty folder.
    write_file(folder_ / "save", "not a folder");
    // The same request is used again; only the thing on disk has changed.
    EXPECT_EQ(sys_userdata_perform(&p), 0);
}

// ---- Screenshots ----

TEST_F(SysUserDataTest, ScreenshotTakesTheFirstFreeNumber)
{
    // The numbers 0, 1 and 3 are taken. The gap at 2 tells the first free number from one more
    // than the highest.
    write_file(folder_ / "screenshots/screen0.png", "a");
    write_file(folder_ / "screenshots/screen1.png", "b");
    write_file(folder_ / "screenshots/screen3.png", "d");
    const std::vector<uint8_t> picture = sample_picture();
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SCREENSHOT);
    p.save_image = picture.data();
    p.save_image_width = 3;
    p.save_image_height = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    int width = 0, height = 0;
    EXPECT_EQ(decode_png_file(folder_ / "screenshots/screen2.png", &width, &height),
              sample_picture_opaque());
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // The picture after the gap must not be overwritten.
    EXPECT_EQ(read_file(folder_ / "screenshots/screen3.png"), "d");

    // Repeating the request finds 0 to 3 taken and goes on to 4.
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_TRUE(fs::exists(folder_ / "screenshots/screen4.png"));
}

TEST_F(SysUserDataTest, FirstScreenshotCreatesItsFolder)
{
    const std::vector<uint8_t> picture = sample_picture();
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SCREENSHOT);
    p.save_image = picture.data();
    p.save_image_width = 3;
    p.save_image_height = 2;
    // Neither the data folder nor its subfolder exists yet. Both are made, and counting starts at
    // 0.
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_TRUE(fs::is_regular_file(folder_ / "screenshots/screen0.png"));
}

// ---- Statistics ----

const UserStatInfo kStatTable[] = {
    {1, USERDATA_STAT_FLAG, nullptr},
    {2, USERDATA_STAT_UINT32, nullptr},
    {3, USERDATA_STAT_DOUBLE, nullptr},
    {4, USERDATA_STAT_UINT32_MAX, nullptr},
    {5, USERDATA_STAT_DOUBLE_MAX, nullptr},
};
// Has to match the number of entries in kStatTable. Stored one after another without padding they
// take 1 + 4 + 8 + 4 + 8 = 25 bytes, the length used in the tests below.
constexpr int kNumStats = 5;

TEST_F(SysUserDataTest, StatisticsAreStoredBigEndianAndClamped)
{
    struct Case {
        double values[kNumStats];
        std::string bytes;
    };
    // Values are fitted to the range of their type: 5e9 is stored as 4294967295, -3 as 0, and 12.9
    // loses its fraction and becomes 12. Integers have the highest byte first, so 258 is 00 00 01
    // 02, and doubles are their IEEE bits in the same order, so 1.0 starts with 3f f0. The strings
    // contain zero bytes and need their length of 25 stated.
    const Case cases[] = {
        {{1, 7, 1.0, 258, -2.5},
         std::string("\x01" "\x00\x00\x00\x07" "\x3f\xf0\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x01\x02" "\xc0\x04\x00\x00\x00\x00\x00\x00", 25)},
        {{0, 5e9, 0.0, -3, 0.0},
         std::string("\x00" "\xff\xff\xff\xff" "\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00", 25)},
        {{1, 4294967295.0, 0.0, 12.9, 0.0},
         std::string("\x01" "\xff\xff\xff\xff" "\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x0c" "\x00\x00\x00\x00\x00\x00\x00\x00", 25)},
    };
    for (const Case &c : cases) {
        double values[kNumStats];
        // The request takes a pointer to values that may be modified, and the table is const, so
        // it gets a copy.
        std::memcpy(values, c.values, sizeof(values));
        // Only the first entry is marked as changed, yet the whole file is compared. A save writes
        // all the values, not just the marked ones.
        uint8_t updated[kNumStats] = {1, 0, 0, 0, 0};
        SysUserDataParams &p = params(SYS_USERDATA_SAVE_STATS);
        p.stat_info = kStatTable;
        p.stat_values = values;
        p.stat_updated = updated;
        p.stat_count = kNumStats;
        ASSERT_EQ(sys_userdata_perform(&p), 1);
        EXPECT_EQ(read_file(folder_ / "stats.bin"), c.bytes);
    }
}

TEST_F(SysUserDataTest, StatisticsLoadBackInRegistrationOrder)
{
    // Each value fits its type exactly, with 4294967295 the largest a 32-bit entry can hold, so
    // nothing is rounded or clamped on the way and the comparison below can be exact.
    double stored[kNumStats] = {1, 123456, -0.25, 4294967295.0, 1e300};
    uint8_t updated[kNumStats] = {};
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_STATS);
    p.stat_info = kStatTable;
    p.stat_values = stored;
    p.stat_updated = updated;
    p.stat_count = kNumStats;
    ASSERT_EQ(sys_userdata_perform(&p), 1);

    double loaded[kNumStats] = {9, 9, 9, 9, 9};
    SysUserDataParams &q = params(SYS_USERDATA_LOAD_STATS);
    q.stat_info = kStatTable;
    q.stat_values = loaded;
    q.stat_count = kNumStats;
    ASSERT_EQ(sys_userdata_perform(&q), 1);
    for (int i = 0; i < kNumStats; i++) {
        EXPECT_EQ(loaded[i], stored[i]) << i;
    }
}

TEST_F(SysUserDataTest, ShortStatisticsFileLeavesTheRestZero)
{
    const UserStatInfo info[] = {
        {1, USERDATA_STAT_FLAG, nullptr},
        {2, USERDATA_STAT_UINT32, nullptr},
    };
    // One byte holds the complete flag; the other two are half of the 32-bit number. An entry that
    // is cut off is loaded as 0 and not put together from the bytes present.
    write_file(folder_ / "stats.bin", std::string("\x01\x00\x00", 3));
    double values[2] = {9, 9};
    SysUserDataParams &p = params(SYS_USERDATA_LOAD_STATS);
    p.stat_info = info;
    p.stat_values = values;
    p.stat_count = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
}

TEST_F(SysUserDataTest, MissingStatisticsFileLoadsZeros)
{
    double values[kNumStats] = {9, 9, 9, 9, 9};
    SysUserDataParams &p = params(SYS_USERDATA_LOAD_STATS);
    p.stat_info = kStatTable;
    p.stat_values = values;
    p.stat_count = kNumStats;
    ASSERT_EQ(sys_userdata_perform(&p), 1);  // no data folder
    fs::create_directories(folder_);
    // Now the folder exists and only the file is missing, which also counts as no statistics yet.
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    for (double v : values) {
        EXPECT_EQ(v, 0);
    }

    // Present but unreadable as a file: the load fails.
    fs::create_directories(folder_ / "stats.bin");
    // Unlike a missing file, something that is there but cannot be read must not pass for empty
    // statistics.
    EXPECT_EQ(sys_userdata_perform(&p), 0);
}

TEST_F(SysUserDataTest, DecodeStopsAtTheEndOfTheData)
{
    struct Case {
        std::string bytes;
        double expected[kNumStats];
    };
    // The row of seven bytes holds the flag, the number 00 00 01 00, which is 256, and two of the
    // eight bytes of a double. That double and the entries after it are 0. In the row that begins
    // with 02 the refused flag still takes up its byte, so the next entry is read from the right
    // place as 5.
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0}},
        {std::string("\x01\x00\x00\x01\x00\x3f\xf0", 7), {1, 256, 0, 0, 0}},
        // A flag byte that is neither 0 nor 1 is not taken but still read past.
        {std::string("\x02\x00\x00\x00\x05", 5), {0, 5, 0, 0, 0}},
        {std::string("\x01\x00\x00\x00\x05\x40\x00\x00\x00\x00\x00\x00\x00"
                     "\xff\xff\xff\xff\x7f\xef\xff\xff\xff\xff\xff\xff", 25),
         {1, 5, 2.0, 4294967295.0, 1.7976931348623157e308}},
    };
    for (const Case &c : cases) {
        double values[kNumStats] = {9, 9, 9, 9, 9};
        // An exact-size heap copy, so that a read past the end is caught.
        std::vector<uint8_t> data(c.bytes.begin(), c.bytes.end());
        // Calls the decoder directly, without a file. For the empty row the size is 0 and the
        // pointer may be null, so it must not be read from.
        sys_userdata_decode_stats(data.data(), uint32_t(data.size()), kStatTable, values,
                                  kNumStats);
        for (int i = 0; i < kNumStats; i++) {
            EXPECT_EQ(values[i], c.expected[i]) << c.bytes.size() << " bytes, entry " << i;
        }
    }

    // Any bit pattern is taken for a double, NaNs included.
    double values[kNumStats];
    const std::vector<uint8_t> ones(25, 0xff);
    sys_userdata_decode_stats(ones.data(), 25, kStatTable, values, kNumStats);
    // 0xff is neither of the two valid flag bytes, so the flag stays 0, while the same bytes as a
    // 32-bit number are its maximum.
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4294967295.0);
    // An exponent with all bits set and a fraction that is not zero is a NaN. It equals nothing,
    // not even itself, so isnan() is needed here.
    EXPECT_TRUE(std::isnan(values[2]));
    EXPECT_TRUE(std::isnan(values[4]));
}

TEST_F(SysUserDataTest, ClearStatisticsDeletesTheFile)
{
    SysUserDataParams &p = params(SYS_USERDATA_CLEAR_STATS);
    p.stat_info = kStatTable;
    p.stat_count = kNumStats;
    // Without the data folder the clear fails; with it a missing file is fine.
    EXPECT_EQ(sys_userdata_perform(&p), 0);
    fs::create_directories(folder_);
    EXPECT_EQ(sys_userdata_perform(&p), 1);
    write_file(folder_ / "stats.bin", "12345");
    EXPECT_EQ(sys_userdata_perform(&p), 1);
    EXPECT_FALSE(fs::exists(folder_ / "stats.bin"));
}

}  // namespace

}  // namespace userdata_test
