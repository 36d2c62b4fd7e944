// labels: unit wine_profile
#include "sysdep/sys-userdata.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <quarn/memory.h>

#include "sysdep/windows/utf8-wrappers.h"
#include "utility/png.h"
#include "portable.h"

#include <shlobj.h>

namespace fs = std::filesystem;

namespace {

using portable::read_file;
using portable::write_file;
using portable::utf8;

// Runs the user data operations against the real roaming application data folder and checks both
// their answers and the files on disk. A test gets the fixture's single parameter record from
// params(), fills it in and passes it to sys_userdata_perform(), which also puts its results
// there. The fixture deletes the test program's folder before and after each test, so no state
// carries over between them. Loaded buffers belong to the caller, and release() frees them before
// the record is used again.
fs::path roaming_app_data()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return fs::path(folder);
}

// A 2x2 picture whose alpha is never 255, so that a stored picture shows
// whether alpha was dropped.
const uint8_t kPicture[16] = {10, 20, 30, 77, 40, 50, 60, 77, 70, 80, 90, 77, 100, 110, 120, 77};

class WindowsUserDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = roaming_app_data() / "Velorith";
        ASSERT_FALSE(folder_.empty());
        std::error_code ec;
        // The error_code form does not throw.
        fs::remove_all(folder_, ec);
    }
    void TearDown() override
    {
        // The hook outlives the test that set it, so it is cleared here, where an early exit by a
        // failed ASSERT also passes.
        sys_userdata_test_set_rename_hook(nullptr);
        release();
        std::error_code ec;
        // A read-only file can refuse deletion, and FailedSavesKeepTheOldFile leaves one behind,
        // so the attributes are reset before the folder is removed.
        for (const auto &entry : fs::recursive_directory_iterator(folder_, ec)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder_, ec);
    }

    // Frees what the last load returned, then starts from an empty record. Every reference handed
    // out names the same params_, so results, and pointers to loaded data, must be used before the
    // next call.
    SysUserDataParams &params(SysUserDataOp op)
    {
        release();
        params_ = SysUserDataParams{};
        params_.operation = op;
        params_.program_name = "Velorith";
        params_.game_title = "";
        return params_;
    }

    // The size is passed along with the pointer, so the contents may hold zero bytes. Without an
    // override path the file goes into the program's folder under `name`.
    int save_data(const char *name, const std::string &contents, const char *override_path = nullptr)
    {
        SysUserDataParams &p = params(SYS_USERDATA_SAVE_DATA);
        p.datafile_path = name;
        p.override_path = override_path;
        p.save_data = contents.data();
        p.save_size = uint32_t(contents.size());
        return sys_userdata_perform(&p);
    }

    void release()
    {
        mem_free(params_.load_data);
        mem_free(params_.load_image);
        // Cleared so that a second call, such as TearDown after params(), does not free the same
        // buffer twice.
        params_.load_data = nullptr;
        params_.load_image = nullptr;
    }

    fs::path folder_;
    SysUserDataParams params_{};
};

TEST_F(WindowsUserDataTest, DataFolderIsInRoamingAppData)
{
    char *path = sys_userdata_get_data_path("Velorith");
    ASSERT_NE(path, nullptr);
    std::string expected = utf8(roaming_app_data());
    // The function under test answers with forward slashes, while the path from Windows has
    // backslashes.
    for (char &c : expected) {
        if (c == '\\') c = '/';
    }
    EXPECT_EQ(std::string(path), expected + "/Velorith/");
    mem_free(path);
    // Without a program name there is no folder to name.
    EXPECT_EQ(sys_userdata_get_data_path(nullptr), nullptr);
}

// The new contents go to "name~", flushed, which then replaces the old file.
TEST_F(WindowsUserDataTest, SaveWritesTheTildeFileThenReplaces)
{
    ASSERT_EQ(save_data("settings.ini", "old"), 1);
    // Static because the hook is a plain function pointer: its lambda cannot capture, so it can't
    // reach ordinary locals.
    static std::string seen_temp, seen_old, temp_name;
    // Called once the temporary file is complete and before it takes the old file's place, the one
    // moment when both contents can be read.
    sys_userdata_test_set_rename_hook([](const char *temp, const char *path) {
        temp_name = temp;
        seen_temp = read_file(fs::u8path(temp));
        seen_old = read_file(fs::u8path(path));
    });
    ASSERT_EQ(save_data("settings.ini", "new contents"), 1);
    EXPECT_EQ(temp_name, utf8(folder_ / "settings.ini~"));
    EXPECT_EQ(seen_temp, "new contents");
    EXPECT_EQ(seen_old, "old");
    EXPECT_EQ(read_file(folder_ / "settings.ini"), "new contents");
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));
}

// A save that cannot complete fails and leaves the old file as it was.
TEST_F(WindowsUserDataTest, FailedSavesKeepTheOldFile)
{
    struct Case {
        const char *what;
        const char *name;
        const char *kept;  // holds "old" before and after
        void (*prepare)(const fs::path &folder);
    };
    // Each row blocks another step. A read-only file must not be replaced, no folder can be made
    // where the file "plain" lies, and "taken.dat" is a folder with a file in it, which a rename
    // cannot replace.
    const Case cases[] = {
        {"read-only target", "locked.dat", "locked.dat",
         [](const fs::path &folder) {
             SetFileAttributesW((folder / "locked.dat").c_str(), FILE_ATTRIBUTE_READONLY);
         }},
        {"parent is a file", "plain/inner.dat", "plain", [](const fs::path &) {}},
        {"rename refused", "taken.dat", "taken.dat/inside", [](const fs::path &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // For "taken.dat/inside" this also creates the folder "taken.dat" that stands in the way
        // of the save.
        write_file(folder_ / c.kept, "old");
        c.prepare(folder_);
        EXPECT_EQ(save_data(c.name, "new"), 0);
        EXPECT_EQ(read_file(folder_ / c.kept), "old");
    }
    // Nothing was written for the read-only file.
    EXPECT_FALSE(fs::exists(folder_ / "locked.dat~"));
}

// A folder at the temporary name, which no save leaves there, neither fails
// the save nor the next one: an empty one is removed, one with contents is
// moved aside whole to "name~N".
TEST_F(WindowsUserDataTest, SaveClearsAFolderAtItsTemporaryName)
{
    const fs::path temp = folder_ / "settings.ini~";
    for (const bool withContents : {false, true}) {
        SCOPED_TRACE(withContents ? "a folder with a file" : "an empty folder");
        std::error_code ec;
        // Each round starts clean, so the folder moved aside in the second one gets the number 1.
        fs::remove_all(folder_, ec);
        fs::create_directories(temp);
        if (withContents) write_file(temp / "kept.txt", "kept");
        ASSERT_EQ(save_data("settings.ini", "new"), 1);
        EXPECT_EQ(read_file(folder_ / "settings.ini"), "new");
        EXPECT_FALSE(fs::exists(temp));
        // A second save shows that the temporary name is usable again.
        ASSERT_EQ(save_data("settings.ini", "again"), 1);
        EXPECT_EQ(read_file(folder_ / "settings.ini"), "again");
        // Only the folder with contents is kept; the empty one leaves no
        // "settings.ini~1/kept.txt".
        EXPECT_EQ(fs::exists(folder_ / "settings.ini~1" / "kept.txt"), withContents);
    }
    EXPECT_EQ(read_file(folder_ / "settings.ini~1" / "kept.txt"), "kept");
}

// Folders are created below a drive and below a long-path prefix; the
// override path names the file whole.
TEST_F(WindowsUserDataTest, OverridePathsCreateTheirFolders)
{
    // The accented name checks that UTF-8 paths reach the file system intact. The path is made
    // absolute because the long-path prefix accepts no relative ones.
    const fs::path base = fs::absolute(fs::current_path()) / u8"écrits";
    const std::string plain = utf8(base / "a" / "b" / "f.dat");
    // Gives a path like \\?\C:\dir\c\d\g.dat. Windows takes such a path literally, so folder
    // creation has to skip the prefix and start below the drive.
    const std::string long_form = "\\\\?\\" + utf8(base / "c" / "d" / "g.dat");
    // The same kind of path with forward slashes, which must be split into folders as well.
    std::string slashed = utf8(base / "e" / "h.dat");
    for (char &c : slashed) {
        if (c == '\\') c = '/';
    }
    for (const std::string &path : {plain, long_form, slashed}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(save_data("ignored", "x", path.c_str()), 1);
    }
    EXPECT_EQ(read_file(base / "a" / "b" / "f.dat"), "x");
    EXPECT_EQ(read_file(base / "c" / "d" / "g.dat"), "x");
    EXPECT_EQ(read_file(base / "e" / "h.dat"), "x");
}

TEST_F(WindowsUserDataTest, SaveFilePictureFollowsTheSave)
{
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SAVEFILE);
    p.savefile_num = 7;
    p.save_data = "run";
    p.save_size = 3;
    p.save_image = kPicture;
    p.save_image_width = 2;
    p.save_image_height = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    // The number is padded to four digits, and the picture shares the name with another extension.
    EXPECT_EQ(read_file(folder_ / "save" / "save-0007.bin"), "run");
    ASSERT_TRUE(fs::exists(folder_ / "save" / "save-0007.png"));

    SysUserDataParams &load = params(SYS_USERDATA_LOAD_SAVEFILE);
    load.savefile_num = 7;
    ASSERT_EQ(sys_userdata_perform(&load), 1);
    ASSERT_EQ(load.load_image_width, 2);
    ASSERT_EQ(load.load_image_height, 2);
    const uint8_t *pixels = static_cast<const uint8_t *>(load.load_image);
    // The first two pixels: the colours match kPicture, but the alpha of 77 comes back as 255.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));

    // This call frees the loaded picture, so `pixels` must not be used from here on.
    SysUserDataParams &again = params(SYS_USERDATA_SAVE_SAVEFILE);
    again.savefile_num = 7;
    again.save_data = "run2";
    again.save_size = 4;
    ASSERT_EQ(sys_userdata_perform(&again), 1);
    // The second save brought no picture, so the old one has to go; otherwise it would be shown
    // for a save it does not belong to.
    EXPECT_FALSE(fs::exists(folder_ / "save" / "save-0007.png"));

    SysUserDataParams &del = params(SYS_USERDATA_DELETE_SAVEFILE);
    del.savefile_num = 7;
    EXPECT_EQ(sys_userdata_perform(&del), 1);
    EXPECT_FALSE(fs::exists(folder_ / "save" / "save-0007.bin"));
    EXPECT_EQ(sys_userdata_perform(&del), 1);  // already gone
}

TEST_F(WindowsUserDataTest, ScanMarksSaveFilesInRange)
{
    struct Case {
        const char *what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        bool save_is_a_file;
        int result;
        std::vector<uint8_t> marks;
    };
    // The scan starts at 5 with three entries, so the marks stand for 5, 6 and 7. In the first row
    // only save-0006.bin counts: 12 is out of range, ".bak" and ".BIN" are not the exact
    // extension, and save-0007.bin is a folder.
    const Case cases[] = {
        {"names", {"save-0006.bin", "save-12.bin", "save-0006.bin.bak", "save-5.BIN"}, {"save-0007.bin"}, false, 1,
         {0, 1, 0}},
        {"digits of any width", {"save-5.bin", "save-00000007.bin"}, {}, false, 1, {1, 0, 1}},
        {"no folder", {}, {}, false, 1, {0, 0, 0}},
        {"folder is a file", {}, {}, true, 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        for (const std::string &name : c.files) write_file(folder_ / "save" / name, "x");
        for (const std::string &name : c.folders) fs::create_directories(folder_ / "save" / name);
        // A missing folder merely means no saves, but a file in its place makes the scan fail.
        if (c.save_is_a_file) write_file(folder_ / "save", "x");
        // Filled with 9 so that an entry the scan leaves unwritten shows up; free numbers must be
        // set to 0.
        uint8_t marks[3] = {9, 9, 9};
        SysUserDataParams &p = params(SYS_USERDATA_SCAN_SAVEFILES);
        p.savefile_num = 5;
        p.scan_buffer = marks;
        p.scan_count = 3;
        EXPECT_EQ(sys_userdata_perform(&p), c.result);
        // After a failure the buffer is not compared, so the marks of the last row play no part.
        if (c.result) EXPECT_EQ(std::vector<uint8_t>(marks, marks + 3), c.marks);
    }
}

TEST_F(WindowsUserDataTest, ScreenshotTakesTheNextFreeNumber)
{
    // Numbers 0 and 1 are taken, so 2 is next. The files need not be real pictures, since only
    // their names matter.
    write_file(folder_ / "screenshots" / "screen0.png", "x");
    write_file(folder_ / "screenshots" / "screen1.png", "x");
    SysUserDataParams &p = params(SYS_USERDATA_SAVE_SCREENSHOT);
    p.save_image = kPicture;
    p.save_image_width = 2;
    p.save_image_height = 2;
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    const std::string png = read_file(folder_ / "screenshots" / "screen2.png");
    int width = 0, height = 0;
    uint8_t *pixels = png_parse(png.data(), uint32_t(png.size()), 0, &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    // Byte 15 is the alpha of the fourth pixel, 77 in kPicture.
    EXPECT_EQ(pixels[15], 255);  // alpha dropped
    mem_free(pixels);
}

TEST_F(WindowsUserDataTest, LoadsAndStatistics)
{
    write_file(folder_ / "empty.bin", "");
    SysUserDataParams &p = params(SYS_USERDATA_LOAD_DATA);
    p.datafile_path = "empty.bin";
    ASSERT_EQ(sys_userdata_perform(&p), 1);
    // An empty file is a successful load of size 0, unlike the missing file and the folder below,
    // which fail.
    EXPECT_EQ(p.load_size, 0u);
    SysUserDataParams &missing = params(SYS_USERDATA_LOAD_DATA);
    missing.datafile_path = "missing.bin";
    EXPECT_EQ(sys_userdata_perform(&missing), 0);
    fs::create_directories(folder_ / "folder.bin");
    SysUserDataParams &folder = params(SYS_USERDATA_LOAD_DATA);
    folder.datafile_path = "folder.bin";
    EXPECT_EQ(sys_userdata_perform(&folder), 0);

    // The types take 1, 4 and 8 bytes in the file, 13 in all, one after another in the order of
    // this table.
    const UserStatInfo info[] = {{1, USERDATA_STAT_FLAG, nullptr}, {2, USERDATA_STAT_UINT32, nullptr},
                                 {3, USERDATA_STAT_DOUBLE_MAX, nullptr}};
    // NaN has no value as an unsigned integer, so it must be stored as 0.
    double values[3] = {1, std::nan(""), -2.5};
    // No entry is marked as updated, yet the file must hold all three: a save writes the whole
    // table, not just the changes.
    uint8_t updated[3] = {};
    SysUserDataParams &save = params(SYS_USERDATA_SAVE_STATS);
    save.stat_info = info;
    save.stat_values = values;
    save.stat_updated = updated;
    save.stat_count = 3;
    ASSERT_EQ(sys_userdata_perform(&save), 1);
    // Numbers are stored with the high byte first: -2.5 is -1.25 * 2, which as a double is
    // 0xC004000000000000. The length of 13 is given because the text contains zero bytes, where a
    // plain C string would end.
    EXPECT_EQ(read_file(folder_ / "stats.bin"),
              std::string("\x01" "\x00\x00\x00\x00" "\xc0\x04\x00\x00\x00\x00\x00\x00", 13));

    // The 9s show that each value is really written, the zero for the NaN entry included.
    double loaded[3] = {9, 9, 9};
    SysUserDataParams &load = params(SYS_USERDATA_LOAD_STATS);
    load.stat_info = info;
    load.stat_values = loaded;
    load.stat_count = 3;
    ASSERT_EQ(sys_userdata_perform(&load), 1);
    EXPECT_EQ(loaded[0], 1);
    EXPECT_EQ(loaded[1], 0);
    EXPECT_EQ(loaded[2], -2.5);

    // params() reuses one record: each operation gets it afresh.
    EXPECT_EQ(sys_userdata_perform(&params(SYS_USERDATA_CLEAR_STATS)), 1);
    EXPECT_EQ(sys_userdata_perform(&params(SYS_USERDATA_CLEAR_STATS)), 1);  // nothing left to delete
    SysUserDataParams &reload = params(SYS_USERDATA_LOAD_STATS);
    reload.stat_info = info;
    reload.stat_values = loaded;
    reload.stat_count = 3;
    EXPECT_EQ(sys_userdata_perform(&reload), 1);  // missing: zeros
    // `loaded` still held 1 here from the earlier load, so the 0 proves that a missing file
    // overwrites the values.
    EXPECT_EQ(loaded[0], 0);
    std::error_code ec;
    // With the folder itself gone, clearing fails, whereas above a missing file in an existing
    // folder counted as success.
    fs::remove_all(folder_, ec);
    EXPECT_EQ(sys_userdata_perform(&params(SYS_USERDATA_CLEAR_STATS)), 0);  // no folder at all
}

}  // namespace
