// labels: unit threads
#include "sysdep/sys-files.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <quarn/syserr.h>

#include "sysdep/misc/ioqueue.h"
#include "sysdep/sys-misc.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "queue_hold.h"
#include "portable.h"
// After windows.h: the sparse-file control code.
#include <winioctl.h>

namespace fs = std::filesystem;

namespace {

using portable::write_file;
using portable::utf8;

// Differs from the codes the tests expect, so a call that fails without recording anything is
// caught by the comparison.
constexpr int SENTINEL_ERROR = 999;

// Recorded before each call under test, so that a failure which records no
// code of its own shows.
void arm_error()
{
    windows_set_error(SENTINEL_ERROR, 0);
}

// Starts and stops the file layer around each test. The non-ASCII directory name sends each path
// below it through the conversion from UTF-8, and the ten bytes of file.txt are what the sizes and
// offsets in the tests rely on.
class WindowsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sys_file_init());
        root_ = fs::current_path() / u8"fichiers-é";
        write_file(root_ / "dir" / "sub" / "file.txt", "0123456789");
    }
    void TearDown() override { sys_file_cleanup(); }

    fs::path root_;
};

// Slashes in any number separate; the converted path must stay below 4096
// characters.
TEST_F(WindowsFilesTest, PathsAreConvertedAndChecked)
{
    const std::string base = utf8(root_);
    struct Case {
        std::string path;
        bool opens;
        int error;
    };
    // Fills the path to 4096 UTF-8 bytes in all: the base, one slash and the name. The overflow
    // must be reported as such and not as a missing file.
    const std::string long_name(4096 - base.size() - 1, 'x');
    const Case cases[] = {
        {base + "/dir/sub/file.txt", true, 0},
        {base + "//dir/sub///file.txt", true, 0},
        {base + "\\dir\\sub\\file.txt", true, 0},
        {base + "/dir/sub/missing.txt", false, SYSERR_FILE_NOT_FOUND},
        {base + "/nowhere/file.txt", false, SYSERR_FILE_NOT_FOUND},
        {base + "/dir/sub", false, SYSERR_FILE_WRONG_TYPE},
        {base + "/" + long_name, false, SYSERR_BUFFER_OVERFLOW},
        {"", false, SYSERR_FILE_NOT_FOUND},
        {"NUL", false, SYSERR_FILE_WRONG_TYPE},  // a device, not a file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.substr(0, 120));
        // Armed anew in each round, or the code left by an earlier case could pass for this one's.
        arm_error();
        SysFile *fh = sys_file_open(c.path.c_str());
        EXPECT_EQ(fh != nullptr, c.opens);
        if (fh) {
            EXPECT_EQ(sys_file_size(fh), 10);
            sys_file_close(fh);
        } else {
            EXPECT_EQ(sys_last_error(), c.error);
        }
    }
}

// The file position belongs to the handle: read_at leaves it alone, and a duplicate starts at the
// original's position but moves on its own.
TEST_F(WindowsFilesTest, ReadsSeeksAndDuplicates)
{
    SysFile *fh = sys_file_open(utf8(root_ / "dir/sub/file.txt").c_str());
    ASSERT_NE(fh, nullptr);
    char buf[16] = {};
    EXPECT_EQ(sys_file_read(fh, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Bytes 8 and 9 are all that is left of the ten, and the position stays at 4 from the read
    // before.
    EXPECT_EQ(sys_file_read_at(fh, buf, 3, 8), 2);  // short at the end, no error
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(sys_file_tell(fh), 4);

    SysFile *copy = sys_file_dup(fh);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sys_file_tell(copy), 4);
    struct Seek {
        int64_t pos;
        int how;
        int64_t expected;
    };
    // The seeks run one after the other on the same handle, and targets outside the file are
    // pulled to its ends while the call still succeeds. From 3, moving by 20 would be 23 and gives
    // 10; one past the end gives 10 as well.
    for (const Seek s : {Seek{-5, FILE_SEEK_SET, 0}, Seek{3, FILE_SEEK_CUR, 3}, Seek{20, FILE_SEEK_CUR, 10},
                         Seek{-4, FILE_SEEK_END, 6}, Seek{1, FILE_SEEK_END, 10}}) {
        EXPECT_EQ(sys_file_seek(copy, s.pos, s.how), 1);
        EXPECT_EQ(sys_file_tell(copy), s.expected) << s.pos << " from " << s.how;
    }
    EXPECT_EQ(sys_file_read(copy, buf, 4), 0);  // at the end
    EXPECT_EQ(sys_file_tell(fh), 4);            // the original keeps its own
    EXPECT_EQ(sys_file_read(fh, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "45");
    sys_file_close(copy);
    sys_file_close(fh);
}

// A file past 4 GiB keeps its whole size, and reads beyond 4 GiB reach the
// bytes there, plainly and through the queue.
TEST_F(WindowsFilesTest, FileOfMoreThan4GiB)
{
    const fs::path path = root_ / "big.bin";
    // The low 32 bits of this offset are 4096, so code that drops the high half would read there,
    // inside the file but without the marker, and the comparison would fail.
    const int64_t marker_pos = (int64_t(1) << 32) + 4096;
    {
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD ignored;
        // Sparse storage only saves disk space and time, so the result is not checked. The count
        // variable is needed because Windows does not accept a null pointer there without an
        // overlapped structure.
        DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER where;
        where.QuadPart = marker_pos;
        ASSERT_TRUE(SetFilePointerEx(handle, where, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(handle, "MARK", 4, &written, nullptr));
        // Opened without sharing, so it must be closed before sys_file_open() can open the file.
        CloseHandle(handle);
    }
    SysFile *fh = sys_file_open(utf8(path).c_str());
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(sys_file_size(fh), marker_pos + 4);

    char buf[8] = {};
    EXPECT_EQ(sys_file_read_at(fh, buf, 8, marker_pos), 4);
    EXPECT_EQ(std::string(buf, 4), "MARK");
    EXPECT_EQ(sys_file_seek(fh, -4, FILE_SEEK_END), 1);
    std::memset(buf, 0, sizeof(buf));
    EXPECT_EQ(sys_file_read(fh, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "MARK");

    std::memset(buf, 0, sizeof(buf));
    // Starts two bytes before the marker and asks for 8: two zero bytes from the gap and the 4
    // marker bytes remain, hence 6.
    const int request = sys_file_read_async(fh, buf, 8, marker_pos - 2, -1);
    ASSERT_NE(request, 0);
    EXPECT_EQ(sys_file_wait_async(request), 6);
    // The length is given because the text begins with zero bytes, which would otherwise end it at
    // once.
    EXPECT_EQ(std::string(buf, 6), std::string("\0\0MARK", 6));
    sys_file_close(fh);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing; it does not affect the result
    // of the test.
    fs::remove(path, ec);
}

// Request ids are slot numbers counted from 1, and a slot stays taken until its request has been
// waited for, even if the read is long done.
TEST_F(WindowsFilesTest, AsyncTableOf100Slots)
{
    SysFile *fh = sys_file_open(utf8(root_ / "dir/sub/file.txt").c_str());
    ASSERT_NE(fh, nullptr);
    // One buffer more than there are slots: the last serves the refused request and then the one
    // that reuses slot 1.
    std::vector<std::vector<char>> bufs(101, std::vector<char>(4));
    std::vector<int> ids;
    {
        QueueHold hold;
        for (int i = 0; i < 100; i++) {
            // i % 7 keeps the offset at 6 or below, so 4 bytes are available each time and each
            // wait can expect a full read.
            ids.push_back(sys_file_read_async(fh, bufs[i].data(), 4, i % 7, -1));
            ASSERT_EQ(ids.back(), i + 1);
        }
        hold.wait_until_held();
        arm_error();
        EXPECT_EQ(sys_file_read_async(fh, bufs[100].data(), 4, 0, -1), 0);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_FULL);
    }
    EXPECT_EQ(sys_file_wait_async(ids[0]), 4);
    // The freed slot is taken again.
    EXPECT_EQ(sys_file_read_async(fh, bufs[100].data(), 4, 6, -1), 1);
    EXPECT_EQ(sys_file_wait_async(1), 4);
    EXPECT_EQ(std::string(bufs[100].data(), 4), "6789");
    arm_error();
    EXPECT_EQ(sys_file_wait_async(1), -1);  // waited once already
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_INVALID);
    // Starts at 1 because the first id was waited for above, both for its first request and for
    // the one that reused the slot.
    for (int i = 1; i < 100; i++) {
        EXPECT_EQ(sys_file_wait_async(ids[i]), 4);
    }
    sys_file_close(fh);
}

// Reads still queued when their file is closed end as aborted, and each
// wait frees its slot.
TEST_F(WindowsFilesTest, ClosingAbortsOutstandingReads)
{
    // The same file is opened twice so that one handle can be closed while a read on the other is
    // pending. That read must still complete with 4 bytes, which shows that closing aborts only
    // the handle's own requests.
    SysFile *held = sys_file_open(utf8(root_ / "dir/sub/file.txt").c_str());
    SysFile *fh = sys_file_open(utf8(root_ / "dir/sub/file.txt").c_str());
    ASSERT_TRUE(held && fh);
    char hold_buf[4], bufs[3][4];
    int hold_id;
    int ids[3];
    {
        QueueHold hold;
        hold_id = sys_file_read_async(held, hold_buf, 4, 0, -1);
        hold.wait_until_held();
        for (int i = 0; i < 3; i++) {
            ids[i] = sys_file_read_async(fh, bufs[i], 4, 0, -1);
            ASSERT_NE(ids[i], 0);
        }
        // Must happen while the hold is still in place; after it the reads could finish first and
        // there would be nothing left to abort.
        sys_file_close(fh);
    }
    for (int id : ids) {
        arm_error();
        // The ids outlive the file they were issued for, and their waits must still be made to
        // give the slots back.
        EXPECT_EQ(sys_file_wait_async(id), -1);
        EXPECT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_ABORTED);
    }
    EXPECT_EQ(sys_file_wait_async(hold_id), 4);
    sys_file_close(held);
}

// The listing covers one level, carries no entries for the directory itself or its parent, and
// gives names in UTF-8. An empty directory opens normally and ends at the first read.
TEST_F(WindowsFilesTest, DirectoryListings)
{
    write_file(root_ / "dir" / u8"é.txt", "x");
    fs::create_directories(root_ / "empty");
    struct Case {
        std::string path;
        std::vector<std::pair<std::string, int>> entries;  // sorted
    };
    const Case cases[] = {
        {utf8(root_ / "dir"), {{"sub", 1}, {"\xC3\xA9.txt", 0}}},
        {utf8(root_) + "//dir///", {{"sub", 1}, {"\xC3\xA9.txt", 0}}},
        {utf8(root_ / "empty"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        SysDir *dir = sys_dir_open(c.path.c_str());
        ASSERT_NE(dir, nullptr);
        std::vector<std::pair<std::string, int>> found;
        const char *name;
        int is_subdir;
        while ((name = sys_dir_read(dir, &is_subdir)) != nullptr) {
            // The name is copied into a string before the next read is made.
            found.emplace_back(name, is_subdir);
        }
        sys_dir_close(dir);
        // The order of a listing is not fixed, so it is sorted first. Strings compare as unsigned
        // bytes, which puts the name starting with 0xC3 after "sub".
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.entries);
    }

    struct Failure {
        std::string path;
        int error;
    };
    for (const Failure &f : {Failure{utf8(root_ / "dir/sub/file.txt"), SYSERR_FILE_WRONG_TYPE},
                             Failure{utf8(root_ / "missing"), SYSERR_FILE_NOT_FOUND},
                             Failure{"", SYSERR_FILE_NOT_FOUND}}) {
        arm_error();
        EXPECT_EQ(sys_dir_open(f.path.c_str()), nullptr) << f.path;
        EXPECT_EQ(sys_last_error(), f.error) << f.path;
    }
}

}  // namespace
