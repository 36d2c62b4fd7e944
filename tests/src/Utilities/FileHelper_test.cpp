// labels: unit
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Point.h"

#include <quarn/thread.h>
#include <quarn/userdata.h>

#include <gtest/gtest.h>

#include "resource_limit.h"
#include "unreadable_file.h"


#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace FileHelper_test {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string read_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where this case's lines will start. The log is opened here first: a child
// process that opened it itself would start it afresh (and the parent after
// it), so every line would land at the wrong place.
size_t log_end()
{
    zarvel_log("%s", "");
    return read_log().size();
}

TEST(SaveEncoding, ByteForByte)
{
    const int fd = FileHelper::createBinaryFile("enc.sav");
    ASSERT_EQ(fd, FileHelper::MAGIC_FD);
    EXPECT_TRUE(FileHelper::writeInt(fd, 1));
    EXPECT_TRUE(FileHelper::writeInt(fd, -2));
    EXPECT_TRUE(FileHelper::writeFloat(fd, 1.2345f));
    EXPECT_TRUE(FileHelper::writeFloat(fd, -0.0015f));
    EXPECT_TRUE(FileHelper::writeString(fd, ""));
    EXPECT_TRUE(FileHelper::writeString(fd, "ab"));
    EXPECT_TRUE(FileHelper::writeString(fd, std::string("xy\0z", 4)));  // stops at the zero byte
    EXPECT_TRUE(FileHelper::writeData(fd, "\x07\x00\x09", 3));
    EXPECT_EQ(FileHelper::fileLength(fd), 35);
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));

    const Bytes expected = {
        0x01, 0x00, 0x00, 0x00,              // 1
        0xFE, 0xFF, 0xFF, 0xFF,              // -2
        0xD2, 0x04, 0x00, 0x00,              // 1234
        0xFF, 0xFF, 0xFF, 0xFF,              // -1: truncated toward zero
        0x00, 0x00, 0x00, 0x00,              // ""
        0x02, 0x00, 0x00, 0x00, 'a', 'b',    // "ab"
        0x02, 0x00, 0x00, 0x00, 'x', 'y',    // "xy"
        0x07, 0x00, 0x09,                    // raw bytes
    };
    EXPECT_EQ(read_bytes("enc.sav"), expected);
    EXPECT_FALSE(fs::exists("enc.sav.tmp"));

    const int in = FileHelper::readBinaryFile("enc.sav");
    ASSERT_EQ(in, FileHelper::MAGIC_FD);
    EXPECT_EQ(FileHelper::fileLength(in), 35);
    EXPECT_EQ(FileHelper::readInteger(in), 1);
    EXPECT_EQ(FileHelper::readInteger(in), -2);
    EXPECT_EQ(FileHelper::readFloat(in), 1.234f);
    EXPECT_EQ(FileHelper::readFloat(in), -0.001f);
    EXPECT_EQ(FileHelper::readString(in), "");
    EXPECT_EQ(FileHelper::getPosition(in), 20);
    EXPECT_EQ(FileHelper::readString(in), "ab");
    EXPECT_EQ(FileHelper::readString(in), "xy");
    char *raw = FileHelper::readBuffer(in, 3, true);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0], 7);
    EXPECT_EQ(raw[2], 9);
    EXPECT_EQ(raw[3], 0);
    delete[] raw;
    EXPECT_FALSE(FileHelper::fileDamaged());
    EXPECT_TRUE(FileHelper::seekPosition(in, 4));
    EXPECT_EQ(FileHelper::readInteger(in), -2);
    EXPECT_TRUE(FileHelper::closeBinaryFile(in));
}

TEST(SaveEncoding, RealsBeyondTheIntegerAreTheMarker)
{
    constexpr int MARKER = std::numeric_limits<int>::min();
    const struct {
        float value;
        int stored;
    } cases[] = {
        {0.0f, 0},
        {1.2345f, 1234},
        {-0.0015f, -1},
        {0.0004f, 0},
        {2147483.0f, 2147483008},  // 2147483000 rounded to a float, still in range
        {-2147483.0f, -2147483008},
        {2147484.0f, MARKER},
        {3.0e6f, MARKER},
        {-3.0e6f, MARKER},
        {1.0e30f, MARKER},
        {std::numeric_limits<float>::infinity(), MARKER},
        {-std::numeric_limits<float>::infinity(), MARKER},
        {std::numeric_limits<float>::quiet_NaN(), MARKER},
    };
    for (const auto &c : cases) EXPECT_EQ(FileHelper::encodeFloat(c.value), c.stored) << c.value;

    const int fd = FileHelper::createBinaryFile("big.sav");
    EXPECT_TRUE(FileHelper::writeFloat(fd, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    EXPECT_EQ(read_bytes("big.sav"), (Bytes{0x00, 0x00, 0x00, 0x80}));
}

TEST(SaveEncoding, PointfKeepsThreeDecimals)
{
    const int fd = FileHelper::createBinaryFile("p.sav");
    Pointf(12.3456f, -7.5f).Save(fd);
    FileHelper::closeBinaryFile(fd);
    const int in = FileHelper::readBinaryFile("p.sav");
    Pointf p;
    p.Load(in);
    FileHelper::closeBinaryFile(in);
    EXPECT_EQ(p.x, 12.345f);
    EXPECT_EQ(p.y, -7.5f);
}

TEST(SaveReplacement, OldFileStaysUntilTheNewOneIsComplete)
{
    write_bytes("run.sav", {1, 2, 3});
    const int fd = FileHelper::createBinaryFile("run.sav");
    ASSERT_EQ(fd, FileHelper::MAGIC_FD);
    FileHelper::writeInt(fd, 42);
    EXPECT_EQ(read_bytes("run.sav"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    EXPECT_EQ(read_bytes("run.sav"), (Bytes{42, 0, 0, 0}));
}

// A save killed before its rename leaves its temporary file behind.
TEST(SaveReplacement, LeftoverTemporaryFileIsOverwritten)
{
    write_bytes("run.sav", {1, 2, 3});
    write_bytes("run.sav~", Bytes(100, 0xEE));
    const int in = FileHelper::readBinaryFile("run.sav");
    ASSERT_EQ(in, FileHelper::MAGIC_FD);
    EXPECT_EQ(FileHelper::fileLength(in), 3);
    FileHelper::closeBinaryFile(in);

    const int fd = FileHelper::createBinaryFile("run.sav");
    ASSERT_EQ(fd, FileHelper::MAGIC_FD);
    FileHelper::writeInt(fd, 7);
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    EXPECT_EQ(read_bytes("run.sav"), (Bytes{7, 0, 0, 0}));
    EXPECT_FALSE(fs::exists("run.sav~"));
}

TEST(SaveReplacement, FailedCreateKeepsTheOldFile)
{
    write_bytes("run.sav", {1, 2, 3});
    // The new contents go to run.sav~, which cannot be opened.
    write_bytes("run.sav~", {});
    const size_t logged = log_end();
    bool closed;
    {
        UnreadableFile blocked("run.sav~");
        const int fd = FileHelper::createBinaryFile("run.sav");
        ASSERT_EQ(fd, FileHelper::MAGIC_FD);
        FileHelper::writeInt(fd, 5);
        closed = FileHelper::closeBinaryFile(fd);
    }
    fs::remove("run.sav~");
    EXPECT_FALSE(closed);
    EXPECT_EQ(read_bytes("run.sav"), (Bytes{1, 2, 3}));
    EXPECT_EQ(read_log().substr(logged), "Failed to write run.sav (Access denied); the earlier file is kept\n");
    // A second file while one is open is refused; writes on the failed
    // handle do nothing and say so.
    const int fd = FileHelper::createBinaryFile("run.sav");
    EXPECT_EQ(FileHelper::createBinaryFile("other.sav"), -1);
    FileHelper::closeBinaryFile(fd);
    EXPECT_FALSE(FileHelper::writeInt(-1, 5));
    EXPECT_FALSE(FileHelper::closeBinaryFile(-1));
    EXPECT_EQ(read_bytes("run.sav"), Bytes{});
}

// Runs `body` in a child process that an alarm ends, so that an operation
// that blocks fails the test rather than holding it for good.  The answer is
// the body's (0: all went as expected), or 100 + the signal that ended it.
int BoundedInChild(int (*body)())
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Two saves in a row, each read back: 0 when both stood at run.sav whole.
int TwoSaves()
{
    for (int value : {42, 43}) {
        const int fd = FileHelper::createBinaryFile("run.sav");
        FileHelper::writeInt(fd, value);
        if (!FileHelper::closeBinaryFile(fd)) return value == 42 ? 1 : 2;
        if (read_bytes("run.sav") != Bytes{static_cast<uint8_t>(value), 0, 0, 0}) return 3;
    }
    return 0;
}

// Nothing a save leaves at its names may hang the save or fail every later
// one: a FIFO no one reads, a folder (set aside whole, what it holds kept).
TEST(SaveReplacement, WhatStandsInASavesWayIsClearedWithoutWaiting)
{
    const struct {
        const char *what;
        const char *path;   // of the obstacle
        const char *aside;  // where what a folder held ends up, or null
    } cases[] = {
        {"a FIFO at the temporary name", "run.sav~", nullptr},
        {"a folder at the temporary name", "run.sav~", "run.sav~1"},
        {"a folder at the file's own name", "run.sav", "run.sav1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *name : {"run.sav", "run.sav~", "run.sav~1", "run.sav1"}) fs::remove_all(name);
        if (c.aside) {
            fs::create_directory(c.path);
            write_bytes(fs::path(c.path) / "kept", {9});
        } else {
            ASSERT_EQ(mkfifo(c.path, 0666), 0);
        }
        EXPECT_EQ(BoundedInChild(TwoSaves), 0);
        EXPECT_EQ(read_bytes("run.sav"), (Bytes{43, 0, 0, 0}));
        EXPECT_FALSE(fs::exists(fs::symlink_status("run.sav~")));
        if (c.aside) EXPECT_EQ(read_bytes(fs::path(c.aside) / "kept"), Bytes{9});
    }
}

// A file that is no regular file is refused at once: a FIFO (no writer will
// ever come), a folder.
TEST(SaveReplacement, OnlyRegularFilesAreOpened)
{
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        fs::remove_all("run.sav");
        if (fifo) {
            ASSERT_EQ(mkfifo("run.sav", 0666), 0);
        } else {
            fs::create_directory("run.sav");
        }
        const size_t logged = log_end();
        EXPECT_EQ(BoundedInChild([] { return FileHelper::readBinaryFile("run.sav") == -1 ? 0 : 1; }), 0);
        EXPECT_EQ(read_log().substr(logged), "Failed to open run.sav: Not a regular file\n");
    }
    fs::remove_all("run.sav");
}

// A file the player made read-only stays as it is.
TEST(SaveReplacement, ReadOnlyFileIsNotReplaced)
{
    write_bytes("run.sav", {1, 2, 3});
    fs::permissions("run.sav", fs::perms::owner_read | fs::perms::group_read);
    const size_t logged = log_end();
    const int fd = FileHelper::createBinaryFile("run.sav");
    FileHelper::writeInt(fd, 7);
    EXPECT_FALSE(FileHelper::closeBinaryFile(fd));
    fs::permissions("run.sav", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_bytes("run.sav"), (Bytes{1, 2, 3}));
    EXPECT_EQ(read_log().substr(logged), "Failed to write run.sav (Access denied); the earlier file is kept\n");
}

// A disk that fills up under the save: the log says what became of the
// earlier file, which a loaded run's save may not have (the load deletes it).
TEST(SaveReplacement, FailedWriteIsReportedAndKeepsTheOldFile)
{
    std::signal(SIGXFSZ, SIG_IGN);
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier);
        fs::remove("run.sav");
        if (earlier) write_bytes("run.sav", {1, 2, 3});
        const int fd = FileHelper::createBinaryFile("run.sav");
        ASSERT_EQ(fd, FileHelper::MAGIC_FD);
        bool closed;
        // The limit holds for the log too, which earlier cases of the run may
        // have filled: room for this case's line, none for the save's 80,000
        // bytes.
        const size_t logged = log_end();
        const rlim_t limit = static_cast<rlim_t>(logged) + 1024;
        ASSERT_LT(limit, 20000u * 4u);
        {
            ResourceLimit small_files(RLIMIT_FSIZE, limit);
            for (int i = 0; i < 20000; i++) FileHelper::writeInt(fd, i);
            closed = FileHelper::closeBinaryFile(fd);
        }
        EXPECT_FALSE(closed);
        if (earlier) {
            EXPECT_EQ(read_bytes("run.sav"), (Bytes{1, 2, 3}));
        } else {
            EXPECT_FALSE(fs::exists("run.sav"));
        }
        EXPECT_FALSE(fs::exists("run.sav~"));
        // The system's text of the error carries its number first.
        const std::string line = read_log().substr(logged);
        EXPECT_EQ(line.rfind("Failed to write run.sav (", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(std::string("File too large); ") +
                                   (earlier ? "the earlier file is kept\n"
                                            : "there was no earlier file, so nothing is saved\n")))
            << line;
    }
}

TEST(SaveReplacement, FailedOpenIsLogged)
{
    const size_t logged = log_end();
    EXPECT_EQ(FileHelper::readBinaryFile("missing.sav"), -1);
    // The case's own line is the first one it adds to the log.
    EXPECT_EQ(read_log().substr(logged), "Failed to open missing.sav: File not found\n");
    fs::create_directory("folder.sav");
    EXPECT_EQ(FileHelper::readBinaryFile("folder.sav"), -1);
}

TEST(SaveFile, ResourcePackageBesideTheProgram)
{
    // The package's own name, or the game's when none is given.
    for (const std::string name : {"", "other.dat"}) {
        const std::string path = FileHelper::getResourceFile(name);
        const std::string file = "/" + (name.empty() ? std::string("zarvel.dat") : name);
        ASSERT_GE(path.size(), file.size());
        EXPECT_EQ(path.substr(path.size() - file.size()), file);
    }
}

TEST(SaveFile, NothingOpen)
{
    EXPECT_FALSE(FileHelper::seekPosition(FileHelper::MAGIC_FD, 0));
    EXPECT_EQ(FileHelper::getPosition(FileHelper::MAGIC_FD), 0);
    EXPECT_EQ(FileHelper::fileLength(FileHelper::MAGIC_FD), 0);
    EXPECT_FALSE(FileHelper::writeInt(-1, 1));
    EXPECT_FALSE(FileHelper::writeString(-1, "x"));
    EXPECT_EQ(FileHelper::readInteger(-1), 0);
    EXPECT_EQ(FileHelper::readString(-1), "");
    EXPECT_FALSE(FileHelper::closeBinaryFile(-1));
}

// Files whose lengths claim more than they hold.
TEST(SaveFile, DamagedLengthsFailSafely)
{
    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"string longer than the file", {0xE8, 0x03, 0x00, 0x00, 'a', 'b', 'c'}},
        {"negative string length", {0xFB, 0xFF, 0xFF, 0xFF, 'a'}},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto &c : cases) {
        write_bytes("bad.sav", c.bytes);
        const size_t before = log_end();
        const int fd = FileHelper::readBinaryFile("bad.sav");
        ASSERT_EQ(fd, FileHelper::MAGIC_FD);
        EXPECT_EQ(FileHelper::readString(fd), "") << c.what;
        EXPECT_TRUE(FileHelper::fileDamaged()) << c.what;
        EXPECT_GT(read_log().size(), before) << c.what;
        FileHelper::closeBinaryFile(fd);
    }

    write_bytes("bad.sav", {0x10, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 0x01, 0x02});
    int fd = FileHelper::readBinaryFile("bad.sav");
    EXPECT_FALSE(FileHelper::fileDamaged());  // cleared by the open
    const int len = FileHelper::readInteger(fd);
    EXPECT_EQ(FileHelper::readBuffer(fd, len, true), nullptr);
    EXPECT_EQ(FileHelper::readBuffer(fd, -1, false), nullptr);
    EXPECT_TRUE(FileHelper::fileDamaged());
    char dest[8];
    FileHelper::readData(fd, dest, 8);  // 6 bytes left: the rest reads as zero
    EXPECT_EQ(std::string(dest, 8), std::string("abcd\x01\x02\0\0", 8));
    FileHelper::closeBinaryFile(fd);

    // A file that ends inside an integer: the missing bytes are zero.
    write_bytes("bad.sav", {0x01, 0x02});
    fd = FileHelper::readBinaryFile("bad.sav");
    EXPECT_EQ(FileHelper::readInteger(fd), 0x0201);
    EXPECT_TRUE(FileHelper::fileDamaged());
    EXPECT_EQ(FileHelper::readInteger(fd), 0);
    FileHelper::closeBinaryFile(fd);
}

class MemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(userdata_init(), 1);
        userdata_set_program_name("Velorith");
        folder = fs::path(std::getenv("XDG_DATA_HOME")) / "Velorith";
    }
    void TearDown() override
    {
        userdata_cleanup();
        thread_cleanup();
    }
    fs::path folder;
};

TEST_F(MemoryFileTest, RoundTripThroughUserData)
{
    EXPECT_FALSE(FileHelper::saveFileExists());
    EXPECT_EQ(FileHelper::readSaveFile(), -1);

    const int out = FileHelper::createSaveFile();
    EXPECT_EQ(out, FileHelper::SAVE_FILE_WRITE_FD);
    EXPECT_TRUE(FileHelper::writeInt(out, 11));
    EXPECT_TRUE(FileHelper::writeString(out, "run"));
    EXPECT_TRUE(FileHelper::writeFloat(out, 2.5f));
    EXPECT_EQ(FileHelper::fileLength(out), 15);
    EXPECT_EQ(FileHelper::getPosition(out), 15);
    EXPECT_TRUE(FileHelper::closeBinaryFile(out));
    EXPECT_EQ(read_bytes(folder / "continue.sav"),
              (Bytes{11, 0, 0, 0, 3, 0, 0, 0, 'r', 'u', 'n', 0xC4, 0x09, 0, 0}));
    EXPECT_TRUE(FileHelper::saveFileExists());

    const int in = FileHelper::readSaveFile();
    ASSERT_EQ(in, FileHelper::SAVE_FILE_READ_FD);
    EXPECT_FALSE(FileHelper::writeInt(in, 1));  // a read handle takes no writes
    // Loaders bound their counts by length minus position, as on disk.
    EXPECT_EQ(FileHelper::fileLength(in), 15);
    EXPECT_EQ(FileHelper::getPosition(in), 0);
    EXPECT_EQ(FileHelper::readInteger(in), 11);
    EXPECT_EQ(FileHelper::getPosition(in), 4);
    EXPECT_EQ(FileHelper::readString(in), "run");
    EXPECT_EQ(FileHelper::getPosition(in), 11);
    EXPECT_EQ(FileHelper::readFloat(in), 2.5f);
    EXPECT_FALSE(FileHelper::fileDamaged());
    // At its end the handle reads nothing more and stays there.
    EXPECT_EQ(FileHelper::readInteger(in), 0);
    EXPECT_EQ(FileHelper::readString(in), "");
    FileHelper::closeBinaryFile(in);

    FileHelper::deleteSaveFile();
    EXPECT_FALSE(fs::exists(folder / "continue.sav"));
}

TEST_F(MemoryFileTest, StatsFileAndInvalidHandles)
{
    const int out = FileHelper::createStatsFile();
    FileHelper::writeInt(out, 9);
    EXPECT_TRUE(FileHelper::closeBinaryFile(out));
    EXPECT_EQ(read_bytes(folder / "prof.sav"), (Bytes{9, 0, 0, 0}));
    const int in = FileHelper::readStatsFile();
    ASSERT_EQ(in, FileHelper::STATS_READ_FD);
    EXPECT_EQ(FileHelper::readInteger(in), 9);
    FileHelper::closeBinaryFile(in);

    const size_t before = log_end();
    EXPECT_FALSE(FileHelper::writeInt(0x7FFFFF07, 1));
    EXPECT_EQ(read_log().substr(before), "Invalid magic FD 0x7FFFFF07\n");
    fs::remove(folder / "prof.sav");
    EXPECT_EQ(FileHelper::readStatsFile(), -1);
    EXPECT_NE(read_log().find("Failed to load stats file\n"), std::string::npos);
}

// Environment changes for one test, undone afterwards.
class EnvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHome = std::getenv("HOME");
        savedConfig = std::getenv("XDG_CONFIG_HOME");
        // A home of the case's own, empty as the runner gives it to a case run
        // alone: earlier cases of the run made folders in the shared one.
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = (fs::current_path() / (std::string("home-") + info->name())).string();
        config = home + "/.config";
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", savedHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    std::string home, config, savedHome, savedConfig;
};

TEST_F(EnvTest, UserFolderFromTheDocumentsFolder)
{
    // No setting anywhere: ~/Documents, created when missing.
    EXPECT_EQ(FileHelper::getUserFolder(), home + "/Documents/My Games/Velorith/");
    EXPECT_TRUE(fs::is_directory(home + "/Documents/My Games"));
    EXPECT_FALSE(fs::exists(home + "/Documents/My Games/Velorith"));
    FileHelper::initFileHelper();
    EXPECT_TRUE(fs::is_directory(home + "/Documents/My Games/Velorith"));

    // The user-dirs file, with $HOME expanded.
    fs::create_directories(config);
    fs::create_directories(home + "/Papers");
    std::ofstream(config + "/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(FileHelper::getUserFolder(), home + "/Papers/My Games/Velorith/");

    // The environment wins over the file.
    const std::string docs = fs::current_path().string() + "/docs";
    fs::create_directory(docs);
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    EXPECT_EQ(FileHelper::getUserFolder(), docs + "/My Games/Velorith/");
}

TEST_F(EnvTest, FallsBackToTheWorkingDirectory)
{
    // A documents folder that does not exist: "My Games" cannot be made.
    setenv("XDG_DOCUMENTS_DIR", "/nonexistent-zarvel-docs", 1);
    EXPECT_EQ(FileHelper::getUserFolder(), "user/");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("HOME");
    EXPECT_EQ(FileHelper::getUserFolder(), "user/");
    EXPECT_EQ(FileHelper::getSaveFile(), "user/continue.sav");
    FileHelper::initFileHelper();
    EXPECT_TRUE(fs::is_directory("user"));
}

TEST_F(EnvTest, RunSaveInTheWorkingDirectoryComesFirst)
{
    const std::string folder = FileHelper::getUserFolder();
    FileHelper::initFileHelper();
    EXPECT_EQ(FileHelper::getSaveFile(), folder + "continue.sav");
    write_bytes(folder + "continue.sav", {1});
    fs::create_directory("user");
    write_bytes("user/continue.sav", {2});
    EXPECT_EQ(FileHelper::getSaveFile(), "user/continue.sav");
    FileHelper::deleteAllSaveFiles();
    EXPECT_FALSE(fs::exists("user/continue.sav"));
    EXPECT_TRUE(fs::exists(folder + "continue.sav"));
}

}  // namespace

}  // namespace FileHelper_test
