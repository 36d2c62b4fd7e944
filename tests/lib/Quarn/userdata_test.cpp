// labels: unit threads wine_profile
#include <quarn/userdata.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <quarn/memory.h>
#include <quarn/thread.h>

#include "portable.h"

namespace userdata_test {

namespace fs = std::filesystem;

namespace {

using portable::read_file;
using portable::write_file;

// chmod, in a form Windows has too (there 0444 is the read-only attribute).
bool set_mode(const fs::path &path, fs::perms mode)
{
    // The overload taking an error_code does not throw, so a refused change comes back as false
    // and the calling test can assert on it.
    std::error_code error;
    fs::permissions(path, mode, error);
    return !error;
}

// Sentinels for output variables that a failed operation must not touch.
void *const kUntouchedData = reinterpret_cast<void *>(uintptr_t(0x1234));
// Neither sentinel is null or zero, so a function that merely cleared its outputs on failure would
// be caught as well as one that stored something.
constexpr uint32_t kUntouchedSize = 0xDEAD;

// Fixture that starts the library on an emptied data folder for each test. Tests compare what the
// library answers with what lies on disk under folder_, so a save and a load that were wrong in
// the same way would still show up.
class UserDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Threads come up first because the operations run on them. A fatal failure here makes
        // gtest skip the test body, though TearDown still runs.
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(userdata_init(), 1);
        // Only the program name ends up in the folder path. The title differs from it on purpose,
        // so a mix-up of the two would break the path checks.
        userdata_set_program_name("Velorith");
        userdata_set_program_title("Zarvel: Velorith");
        folder_ = portable::user_data_home() / "Velorith";
        // Under wine the cases of this program share one profile; files a case
        // left read-only would stay (Windows deletes no read-only file).
        std::error_code ignored;
        // On the first run the folder does not exist. The constructor then sets the error and the
        // body is never entered. Using increment() with an error_code instead of ++ keeps the walk
        // from throwing.
        for (fs::recursive_directory_iterator it(folder_, ignored), end; !ignored && it != end; it.increment(ignored)) {
            // The add option leaves the other permission bits as they are. Replacing them would
            // strip directories of the rights needed to walk into them.
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(folder_, ignored);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the user data code goes down while the thread support it uses is
        // still there.
        userdata_cleanup();
        thread_cleanup();
    }

    // Waits for an operation and collects its answer.
    static int finish(int id)
    {
        // ASSERT_NE cannot be used in a function that returns a value. With identifier 0 the check
        // is recorded, and the caller then gets 0, the same answer as for a failed operation.
        EXPECT_NE(id, 0);
        userdata_wait(id);
        // Collecting the answer gives the identifier back, so this may be called once per
        // operation; a second collection would yield 0.
        return userdata_get_result(id);
    }

    int save(const char *name, const std::string &contents)
    {
        // The library gets bare pointers into name and contents. Both outlive the operation
        // because finish() waits before this returns.
        return finish(userdata_save_data(name, contents.data(), uint32_t(contents.size())));
    }

    // Loads a data file: true with its contents, false on failure.
    bool load(const char *name, std::string *contents)
    {
        void *data = nullptr;
        uint32_t size = 0;
        // The operation delivers into these two locals, so it must have ended before the function
        // is left; finish() guarantees that. After a failure data is still null and there is
        // nothing to free.
        if (!finish(userdata_load_data(name, &data, &size))) {
            return false;
        }
        *contents = std::string(static_cast<char *>(data), size);
        // A delivered buffer belongs to the caller and has to be released with mem_free().
        mem_free(data);
        return true;
    }

    // Expected folder for the name "Velorith". It is computed here and not asked of the library,
    // and it does not follow when a test renames the program.
    fs::path folder_;
};

// ---- Data files and the data folder ----

TEST_F(UserDataTest, DataFolderIsNamedAfterTheProgram)
{
    // Must be fatal: building a std::string from a null pointer in the next check would be
    // undefined.
    ASSERT_NE(userdata_get_data_path(), nullptr);
    // The library's path uses forward slashes on every platform and ends in one, hence
    // generic_string() and the added "/".
    EXPECT_EQ(std::string(userdata_get_data_path()), folder_.generic_string() + "/");

    userdata_set_program_name(nullptr);  // ignored
    EXPECT_EQ(std::string(userdata_get_data_path()), folder_.generic_string() + "/");
    userdata_set_program_name("Other");
    // Comparing as fs::path ignores which separator is used but still sees the trailing slash,
    // which counts as an empty last element.
    EXPECT_EQ(fs::path(userdata_get_data_path()), folder_.parent_path() / "Other/");
    EXPECT_EQ(save("note.txt", "n"), 1);
    EXPECT_TRUE(fs::exists(folder_.parent_path() / "Other/note.txt"));
}

TEST_F(UserDataTest, SavedDataLoadsBack)
{
    // The carriage returns would be doubled or dropped if either direction went through a text
    // mode file on Windows.
    const std::string settings = "[video]\r\nfullscreen=1\r\n";
    ASSERT_EQ(save("settings.ini", settings), 1);
    EXPECT_EQ(read_file(folder_ / "settings.ini"), settings);
    // A successful save may leave no "settings.ini~" next to the real file.
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini~"));

    std::string contents;
    ASSERT_TRUE(load("settings.ini", &contents));
    EXPECT_EQ(contents, settings);

    ASSERT_EQ(finish(userdata_delete_data("settings.ini")), 1);
    EXPECT_FALSE(fs::exists(folder_ / "settings.ini"));
    // Deleting a file that is already gone counts as success, so callers need not check for it
    // first.
    EXPECT_EQ(finish(userdata_delete_data("settings.ini")), 1);
}

TEST_F(UserDataTest, FailedLoadLeavesOutputsUntouched)
{
    void *data = kUntouchedData;
    uint32_t size = kUntouchedSize;
    // SetUp emptied the folder, so the file is missing. The load does start and fails only in its
    // result; finish() checks the nonzero identifier.
    EXPECT_EQ(finish(userdata_load_data("settings.ini", &data, &size)), 0);
    EXPECT_EQ(data, kUntouchedData);
    EXPECT_EQ(size, kUntouchedSize);

    EXPECT_EQ(finish(userdata_load_settings(&data, &size)), 0);
    // A successful load without a picture delivers 0 here, so the starting value has to be
    // something else to show that nothing was written.
    int image = 77;
    EXPECT_EQ(finish(userdata_load_savefile(3, &data, &size, &image)), 0);
    EXPECT_EQ(data, kUntouchedData);
    EXPECT_EQ(size, kUntouchedSize);
    EXPECT_EQ(image, 77);
}

TEST_F(UserDataTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    ASSERT_EQ(save("settings.ini", "old"), 1);
    // Asserted because with a writable file the save below would succeed and the test would show
    // nothing about failure.
    ASSERT_TRUE(set_mode(folder_ / "settings.ini", fs::perms(0444)));
    EXPECT_EQ(save("settings.ini", "new"), 0);
    EXPECT_EQ(read_file(folder_ / "settings.ini"), "old");
}

TEST_F(UserDataTest, OperationKeepsTheNameItStartedWith)
{
    // Started directly and not through save(), which would wait. The renames have to fall between
    // the start and the collection.
    const int id = userdata_save_data("name.txt", "n", 1);
    ASSERT_NE(id, 0);
    userdata_set_program_name("Renamed");
    userdata_set_program_title("Renamed title");
    EXPECT_EQ(finish(id), 1);
    EXPECT_EQ(read_file(folder_ / "name.txt"), "n");
    // The folder of the new name must not even be created; the operation settled its path when it
    // started.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "Renamed"));
}

// ---- The override path ----

TEST_F(UserDataTest, OverrideAppliesToTheNextOperationOnly)
{
    // Same file name in both places with different contents, so the loaded text tells which of the
    // two was read.
    write_file("settings.ini", "from the working folder");
    write_file(folder_ / "settings.ini", "from the data folder");

    ASSERT_EQ(userdata_override_file_path("settings.ini"), 1);
    std::string contents;
    // With an override the name passed in plays no part in finding the file. This load also uses
    // the override up, so the next one goes to the data folder.
    ASSERT_TRUE(load("any name at all", &contents));
    EXPECT_EQ(contents, "from the working folder");

    ASSERT_TRUE(load("settings.ini", &contents));
    EXPECT_EQ(contents, "from the data folder");
}

TEST_F(UserDataTest, OverrideCanBeReplacedAndCleared)
{
    write_file("a.ini", "a");
    write_file("b.ini", "b");
    write_file(folder_ / "c.ini", "c");
    std::string contents;

    ASSERT_EQ(userdata_override_file_path("a.ini"), 1);
    ASSERT_EQ(userdata_override_file_path("b.ini"), 1);
    // "c.ini" exists in the data folder, so a lost override would give "c" and a kept first one
    // "a". Only the latest override gives "b".
    ASSERT_TRUE(load("c.ini", &contents));
    EXPECT_EQ(contents, "b");

    ASSERT_EQ(userdata_override_file_path("a.ini"), 1);
    // A null path clears the pending override and reports success, as setting one does.
    ASSERT_EQ(userdata_override_file_path(nullptr), 1);
    ASSERT_TRUE(load("c.ini", &contents));
    EXPECT_EQ(contents, "c");
}

TEST_F(UserDataTest, OperationThatCannotStartDropsTheOverride)
{
    write_file("local.ini", "local");
    write_file(folder_ / "settings.ini", "data folder");
    std::string contents;

    ASSERT_EQ(userdata_override_file_path("local.ini"), 1);
    // Null data with a length of 4 is refused at once with identifier 0. If the override survived
    // that refusal, the next load would return "local" from an unrelated file.
    EXPECT_EQ(userdata_save_data("settings.ini", nullptr, 4), 0);
    ASSERT_TRUE(load("settings.ini", &contents));
    EXPECT_EQ(contents, "data folder");

    // The same for a failing statistics registration.
    const UserStatInfo twice[] = {{1, USERDATA_STAT_FLAG, nullptr},
                                  {1, USERDATA_STAT_UINT32, nullptr}};
    ASSERT_EQ(userdata_override_file_path("local.ini"), 1);
    // Identifier 1 appears twice, so the registration is turned down before any file is touched,
    // yet it still has to consume the override.
    EXPECT_EQ(userdata_register_stats(twice, 2), 0);
    ASSERT_TRUE(load("settings.ini", &contents));
    EXPECT_EQ(contents, "data folder");

    // And for an update with nothing to store.
    ASSERT_EQ(userdata_override_file_path("local.ini"), 1);
    EXPECT_EQ(userdata_update_stats(), 0);
    ASSERT_TRUE(load("settings.ini", &contents));
    EXPECT_EQ(contents, "data folder");
}

// ---- Starting and collecting operations ----

TEST_F(UserDataTest, MissingArgumentsStartNothing)
{
    // Valid outputs for the calls below, so that the one bad argument in a call is the reason for
    // its refusal.
    void *data = nullptr;
    uint32_t size = 0;
    uint8_t *scan = nullptr;
    const char bytes[] = "x";
    // Answers are gathered first and checked in a loop whose message gives the position, counted
    // from 0: "call 8" is the scan starting at number -1. The null last argument of
    // userdata_load_savefile() is allowed and is not what gets those calls refused. The last two
    // calls fail because no table is registered.
    const int ids[] = {
        userdata_save_savefile(-1, bytes, 1, "t", "d", 0),
        userdata_save_savefile(0, nullptr, 1, "t", "d", 0),
        userdata_save_savefile(0, bytes, 1, nullptr, "d", 0),
        userdata_save_savefile(0, bytes, 1, "t", nullptr, 0),
        userdata_load_savefile(-1, &data, &size, nullptr),
        userdata_load_savefile(0, nullptr, &size, nullptr),
        userdata_load_savefile(0, &data, nullptr, nullptr),
        userdata_delete_savefile(-1),
        userdata_scan_savefiles(-1, 1, &scan),
        userdata_scan_savefiles(0, 0, &scan),
        userdata_scan_savefiles(0, 1, nullptr),
        userdata_save_settings(nullptr, 1, "t", "d"),
        userdata_save_settings(bytes, 1, nullptr, "d"),
        userdata_save_settings(bytes, 1, "t", nullptr),
        userdata_load_settings(nullptr, &size),
        userdata_load_settings(&data, nullptr),
        userdata_save_screenshot(0),
        userdata_save_data(nullptr, bytes, 1),
        userdata_save_data("f", nullptr, 1),
        userdata_load_data(nullptr, &data, &size),
        userdata_load_data("f", nullptr, &size),
        userdata_load_data("f", &data, nullptr),
        userdata_delete_data(nullptr),
        userdata_register_stats(nullptr, 1),
        userdata_update_stats(),
        userdata_clear_stats(),
    };
    for (size_t i = 0; i < std::size(ids); i++) {
        EXPECT_EQ(ids[i], 0) << "call " << i;
    }
}

TEST_F(UserDataTest, ScreenshotOfTextureThatCannotBeLockedDoesNotStart)
{
    // The refusal shows as identifier 0 at the start, not as a failed result later, so there is
    // nothing to wait for or collect.
    EXPECT_EQ(userdata_save_screenshot(12345), 0);
}

TEST_F(UserDataTest, ResultIsCollectedOnceAndIdentifiersAreReused)
{
    const int first = userdata_save_data("a.txt", "a", 1);
    // Identifiers count up from 1 after userdata_init(); 0 is kept for "not started". The second
    // operation gets 2 because the first has not been collected, whether or not it has finished.
    ASSERT_EQ(first, 1);
    const int second = userdata_save_data("b.txt", "b", 1);
    ASSERT_EQ(second, 2);

    userdata_wait(first);
    userdata_wait(first);  // already waited for: nothing happens
    // Waiting ends the operation but does not release its identifier. Status 1 means finished, the
    // first collection returns the answer 1, and the second finds nothing and returns 0.
    EXPECT_EQ(userdata_get_status(first), 1);
    EXPECT_EQ(userdata_get_result(first), 1);
    EXPECT_EQ(userdata_get_result(first), 0);

    // The freed identifier is the lowest one, and is handed out again.
    const int third = userdata_save_data("c.txt", "c", 1);
    // Identifier 2 is still held by the second operation, so 1 is the lowest free one.
    EXPECT_EQ(third, first);
    EXPECT_EQ(finish(third), 1);
    EXPECT_EQ(finish(second), 1);
    EXPECT_EQ(read_file(folder_ / "c.txt"), "c");
}

TEST_F(UserDataTest, UnknownIdentifiersAreFinishedAndFail)
{
    // Reporting unknown identifiers as finished lets a loop that polls until status 1 end even
    // when the operation never started. Their result is 0, so they still read as failed.
    EXPECT_EQ(userdata_get_status(0), 1);
    EXPECT_EQ(userdata_get_status(99), 1);
    userdata_wait(99);
    EXPECT_EQ(userdata_get_result(0), 0);
    EXPECT_EQ(userdata_get_result(-5), 0);
}

TEST_F(UserDataTest, StatusPollKeepsTheAnswer)
{
    const int id = userdata_save_data("poll.txt", "p", 1);
    ASSERT_NE(id, 0);
    // Without this wait the first poll could find the operation still running, and the expected
    // status would depend on timing.
    userdata_wait(id);
    // Polling a finished operation collects its thread but keeps its answer.
    EXPECT_EQ(userdata_get_status(id), 1);
    EXPECT_EQ(userdata_get_status(id), 1);
    EXPECT_EQ(userdata_get_result(id), 1);
}

TEST_F(UserDataTest, ManyOperationsRunSideBySide)
{
    // The names must stay put until collected: no reallocation after this.
    std::vector<std::string> names;
    // Eight names are added below. Short strings keep their characters inside the object, so a
    // growing vector would move them and leave the running operations with stale pointers.
    names.reserve(8);
    // Shared by all eight operations and static, so it outlives them even if the test is left
    // early.
    static const std::string payload(100000, 'z');
    std::vector<int> ids;
    // All eight are started before any is collected, so eight identifiers are in use at the same
    // time.
    for (int i = 0; i < 8; i++) {
        names.push_back("file" + std::to_string(i) + ".dat");
        ids.push_back(userdata_save_data(names.back().c_str(), payload.data(),
                                         uint32_t(payload.size())));
    }
    // Collecting without waiting first waits for each.
    for (int id : ids) {
        EXPECT_EQ(userdata_get_result(id), 1);
    }
    // Comparing the full payload would reveal operations that mixed up their names, sizes or
    // buffers while running together.
    for (const std::string &name : names) {
        EXPECT_EQ(read_file(folder_ / name), payload) << name;
    }
}

// ---- Save files, settings blocks and scans ----

TEST_F(UserDataTest, SaveFileRoundTripWithoutPicture)
{
    const std::string game = "sector 4, hull 17";
    ASSERT_EQ(finish(userdata_save_savefile(4, game.data(), uint32_t(game.size()), "Sector 4",
                                            "A close call", 0)),
              1);
    // The number is padded to four digits and the file holds just the game's bytes; the title and
    // description do not go into it.
    EXPECT_EQ(read_file(folder_ / "save/save-0004.bin"), game);

    void *data = nullptr;
    uint32_t size = 0;
    int image = 77;
    ASSERT_EQ(finish(userdata_load_savefile(4, &data, &size, &image)), 1);
    EXPECT_EQ(std::string(static_cast<char *>(data), size), game);
    // Success without a picture overwrites the 77 with 0, unlike a failed load, which leaves it
    // alone.
    EXPECT_EQ(image, 0);
    mem_free(data);

    // Without somewhere to deliver a picture.
    ASSERT_EQ(finish(userdata_load_savefile(4, &data, &size, nullptr)), 1);
    // Each load delivers a new buffer, so the earlier one had to be freed before data was
    // overwritten.
    mem_free(data);

    ASSERT_EQ(finish(userdata_delete_savefile(4)), 1);
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0004.bin"));
}

TEST_F(UserDataTest, SettingsBlockRoundTrip)
{
    // An empty description is accepted; only a null one is refused.
    ASSERT_EQ(finish(userdata_save_settings("abc", 3, "Settings", "")), 1);
    void *data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(finish(userdata_load_settings(&data, &size)), 1);
    EXPECT_EQ(std::string(static_cast<char *>(data), size), "abc");
    mem_free(data);
}

TEST_F(UserDataTest, ScanDeliversOneBytePerNumber)
{
    // 2 and 3 lie inside the range scanned below and 6 just past it.
    for (int n : {2, 3, 6}) {
        ASSERT_EQ(finish(userdata_save_savefile(n, "s", 1, "", "", 0)), 1);
    }
    uint8_t *found = nullptr;
    // First number 1 and count 5 cover the numbers 1 to 5, and byte i stands for number 1 + i.
    // Saves 2 and 3 therefore set bytes 1 and 2, and 6 would be byte 5, outside the array.
    ASSERT_EQ(finish(userdata_scan_savefiles(1, 5, &found)), 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(found, found + 5), (std::vector<uint8_t>{0, 1, 1, 0, 0}));
    mem_free(found);

    // A failed scan delivers nothing.
    write_file(folder_ / "save-is-a-file", "");
    // The override points the scan at a plain file where a folder is needed, which makes it fail
    // after it has started.
    ASSERT_EQ(userdata_override_file_path(portable::utf8(folder_ / "save-is-a-file").c_str()), 1);
    // The earlier buffer is freed already. With the sentinel in place, an untouched output can be
    // told from one set to null.
    found = reinterpret_cast<uint8_t *>(kUntouchedData);
    EXPECT_EQ(finish(userdata_scan_savefiles(0, 2, &found)), 0);
    EXPECT_EQ(found, kUntouchedData);
}

// ---- Statistics ----

const UserStatInfo kStats[] = {
    {10, USERDATA_STAT_FLAG, "flag"},
    {20, USERDATA_STAT_UINT32, "count"},
    {30, USERDATA_STAT_DOUBLE, "time"},
    {40, USERDATA_STAT_UINT32_MAX, "best"},
    {50, USERDATA_STAT_DOUBLE_MAX, "longest"},
};

// Adds a registered table to the base fixture. Tests start with the five kStats entries at zero
// and no statistics file on disk.
class UserDataStatsTest : public UserDataTest {
protected:
    void SetUp() override
    {
        UserDataTest::SetUp();
        // No stats.bin exists yet, and that counts as a successful load with every value at zero.
        ASSERT_EQ(finish(userdata_register_stats(kStats, 5)), 1);
    }
};

TEST_F(UserDataStatsTest, SetStatFollowsEachKindsRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One call and its outcome: answer is what userdata_set_stat() returns, after is what
    // userdata_get_stat() reads next.
    struct Step {
        int id;
        double value;
        int answer;
        double after;
    };
    // The steps build on each other, so their order matters. After 9 is stored for 40, setting 4
    // is accepted but leaves 9, while 4.5 is refused for its fraction. Setting 50 to -1 leaves 0
    // because the starting value is already larger.
    const Step steps[] = {
        // Flags: only a nonzero value sets them, and nothing clears them.
        {10, 0, 1, 0},
        {10, 0.5, 1, 1},
        {10, 0, 1, 1},
        // Unsigned: whole numbers below 2^32 only.
        {20, 7, 1, 7},
        {20, 1.5, 0, 7},
        {20, -1, 0, 7},
        {20, 4294967296.0, 0, 7},
        {20, inf, 0, 7},
        {20, 4294967295.0, 1, 4294967295.0},
        {20, 3, 1, 3},
        // Doubles take anything but NaN.
        {30, -2.5, 1, -2.5},
        {30, nan, 0, -2.5},
        {30, inf, 1, inf},
        // Maximum kinds keep the largest value.
        {40, 9, 1, 9},
        {40, 4, 1, 9},
        {40, 4.5, 0, 9},
        {50, -1, 1, 0},
        {50, 2.25, 1, 2.25},
        {50, 1, 1, 2.25},
        // Identifiers that name nothing.
        {99, 1, 0, 0},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(userdata_set_stat(s.id, s.value), s.answer) << s.id << " <- " << s.value;
        // NaN is never stored, so this comparison never meets it; NaN would differ even from
        // itself.
        EXPECT_EQ(userdata_get_stat(s.id), s.after) << s.id << " <- " << s.value;
    }
}

TEST_F(UserDataStatsTest, UpdateStoresChangesAndReloads)
{
    EXPECT_EQ(userdata_update_stats(), 0);  // nothing changed since loading

    ASSERT_EQ(userdata_set_stat(10, 1), 1);
    // 258 is 0x0102, so its two low bytes differ and the byte order in the file can be seen: 00 00
    // 01 02, most significant first.
    ASSERT_EQ(userdata_set_stat(20, 258), 1);
    ASSERT_EQ(userdata_set_stat(30, 1.0), 1);
    ASSERT_EQ(userdata_set_stat(40, 5), 1);
    ASSERT_EQ(userdata_set_stat(50, -0.0), 1);  // not larger than 0: unchanged
    ASSERT_EQ(finish(userdata_update_stats()), 1);
    // Values follow each other in table order without identifiers or names: 1 + 4 + 8 + 4 + 8 = 25
    // bytes. The length is passed explicitly because the text contains zero bytes and would
    // otherwise end after the first byte.
    EXPECT_EQ(read_file(folder_ / "stats.bin"),
              std::string("\x01"
                          "\x00\x00\x01\x02"
                          "\x3f\xf0\x00\x00\x00\x00\x00\x00"
                          "\x00\x00\x00\x05"
                          "\x00\x00\x00\x00\x00\x00\x00\x00",
                          25));
    EXPECT_EQ(userdata_update_stats(), 0);  // the marks were cleared

    // A new registration loads the stored values.
    ASSERT_EQ(finish(userdata_register_stats(kStats, 5)), 1);
    EXPECT_EQ(userdata_get_stat(10), 1);
    EXPECT_EQ(userdata_get_stat(20), 258);
    EXPECT_EQ(userdata_get_stat(30), 1.0);
    EXPECT_EQ(userdata_get_stat(40), 5);
    EXPECT_EQ(userdata_get_stat(50), 0);
}

TEST_F(UserDataStatsTest, ValuesAreTakenByIdentifierWhenLoading)
{
    ASSERT_EQ(userdata_set_stat(20, 11), 1);
    ASSERT_EQ(userdata_set_stat(40, 22), 1);
    // The file now holds flag 0, count 11, time 0, best 22 and longest 0, in that order.
    ASSERT_EQ(finish(userdata_update_stats()), 1);

    // A table of the same layout under other identifiers picks up the values
    // in file order.
    const UserStatInfo renamed[] = {
        {1, USERDATA_STAT_FLAG, nullptr},
        {2, USERDATA_STAT_UINT32, nullptr},
    };
    // Identifiers are not in the file, so position decides. The first byte goes to 1 and the next
    // four, holding 11, go to 2. The remaining 20 bytes are left unread without making the load
    // fail.
    ASSERT_EQ(finish(userdata_register_stats(renamed, 2)), 1);
    EXPECT_EQ(userdata_get_stat(2), 11);
    EXPECT_EQ(userdata_get_stat(20), 0);  // no longer registered
    EXPECT_EQ(userdata_set_stat(20, 1), 0);
}

TEST_F(UserDataStatsTest, ShortStatisticsFileLoadsWhatItHolds)
{
    // One byte for the flag and only two of the four that the count needs. The flag is taken, the
    // incomplete count stays 0, and the registration still succeeds.
    write_file(folder_ / "stats.bin", std::string("\x01\x00\x00", 3));
    const UserStatInfo info[] = {
        {1, USERDATA_STAT_FLAG, nullptr},
        {2, USERDATA_STAT_UINT32, nullptr},
    };
    ASSERT_EQ(finish(userdata_register_stats(info, 2)), 1);
    EXPECT_EQ(userdata_get_stat(1), 1);
    EXPECT_EQ(userdata_get_stat(2), 0);
}

TEST_F(UserDataStatsTest, FailedLoadDiscardsTheTable)
{
    fs::create_directories(folder_ / "stats.bin");  // cannot be read as a file
    // Unlike a missing file, one that exists but cannot be read is a failure. It shows in the
    // result, since the registration itself did start.
    ASSERT_EQ(finish(userdata_register_stats(kStats, 5)), 0);
    EXPECT_EQ(userdata_set_stat(20, 1), 0);
    EXPECT_EQ(userdata_get_stat(20), 0);
    // With the table gone there is nothing to clear, so no operation starts.
    EXPECT_EQ(userdata_clear_stats(), 0);
}

TEST_F(UserDataStatsTest, FailedSaveMarksTheStatisticsAgain)
{
    ASSERT_EQ(userdata_set_stat(20, 3), 1);
    // Creates stats.bin, so that there is a file to make read-only.
    ASSERT_EQ(finish(userdata_update_stats()), 1);
    ASSERT_TRUE(set_mode(folder_ / "stats.bin", fs::perms(0444)));

    ASSERT_EQ(userdata_set_stat(30, 8.5), 1);
    EXPECT_EQ(finish(userdata_update_stats()), 0);
    // The statistic still waits to be stored; nothing else was marked.
    ASSERT_TRUE(set_mode(folder_ / "stats.bin", fs::perms(0644)));
    // No value was set since the failure. That an update starts at all shows that the failed one
    // put its mark back.
    ASSERT_EQ(finish(userdata_update_stats()), 1);
    EXPECT_EQ(userdata_update_stats(), 0);
    ASSERT_EQ(finish(userdata_register_stats(kStats, 5)), 1);
    // Value 3 was stored by the first update and must survive both the failed write and the
    // repeated one.
    EXPECT_EQ(userdata_get_stat(20), 3);
    EXPECT_EQ(userdata_get_stat(30), 8.5);
}

TEST_F(UserDataStatsTest, ClearResetsValuesAndStorage)
{
    ASSERT_EQ(userdata_set_stat(10, 1), 1);
    ASSERT_EQ(userdata_set_stat(40, 12), 1);
    ASSERT_EQ(finish(userdata_update_stats()), 1);
    ASSERT_TRUE(fs::exists(folder_ / "stats.bin"));

    ASSERT_EQ(userdata_set_stat(20, 4), 1);  // pending, and dropped by the clear
    // Clearing removes the file and zeroes the values in memory, so a later registration cannot
    // bring the old ones back.
    ASSERT_EQ(finish(userdata_clear_stats()), 1);
    EXPECT_FALSE(fs::exists(folder_ / "stats.bin"));
    EXPECT_EQ(userdata_get_stat(10), 0);
    EXPECT_EQ(userdata_get_stat(40), 0);
    EXPECT_EQ(userdata_get_stat(20), 0);
    // Statistic 20 had a change waiting. If its mark outlived the clear, this would start an
    // update.
    EXPECT_EQ(userdata_update_stats(), 0);
    // The table stays registered.
    EXPECT_EQ(userdata_set_stat(10, 1), 1);
}

TEST_F(UserDataTest, RegistrationRejectsBadTables)
{
    const UserStatInfo bad_type[] = {{1, USERDATA_STAT_FLAG, nullptr},
                                     {2, UserStatType(6), nullptr}};
    const UserStatInfo zero_type[] = {{1, UserStatType(0), nullptr}};
    // The repeated identifiers are not neighbours, so comparing each entry only with the one
    // before it would miss them.
    const UserStatInfo twice[] = {{1, USERDATA_STAT_FLAG, nullptr},
                                  {2, USERDATA_STAT_DOUBLE, nullptr},
                                  {1, USERDATA_STAT_UINT32, nullptr}};
    ASSERT_EQ(finish(userdata_register_stats(kStats, 5)), 1);
    // Checked directly and not through finish(), which expects a nonzero identifier. Bad tables
    // are refused before an operation starts.
    EXPECT_EQ(userdata_register_stats(bad_type, 2), 0);
    EXPECT_EQ(userdata_set_stat(10, 1), 0);  // the old table is gone too
    EXPECT_EQ(userdata_register_stats(zero_type, 1), 0);
    EXPECT_EQ(userdata_register_stats(twice, 3), 0);
    // Identifier 1 is valid in all three rejected tables and 2 in the last one. Neither may remain
    // from a table that was refused as a whole.
    EXPECT_EQ(userdata_set_stat(1, 1), 0);
    EXPECT_EQ(userdata_get_stat(2), 0);
    EXPECT_EQ(userdata_register_stats(kStats, 0), 0);
}

TEST_F(UserDataTest, StatisticsWithoutTableAnswerZero)
{
    // A value of 0 alone does not tell a missing statistic from one that is zero;
    // userdata_set_stat() does, by returning 0.
    EXPECT_EQ(userdata_get_stat(10), 0);
    EXPECT_EQ(userdata_set_stat(10, 1), 0);
    EXPECT_EQ(userdata_update_stats(), 0);
    EXPECT_EQ(userdata_clear_stats(), 0);
}

}  // namespace

}  // namespace userdata_test
