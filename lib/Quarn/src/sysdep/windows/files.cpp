// Read-only files and directory listings on Windows.  Paths arrive with "/"
// separators and are opened through the UTF-8 wrappers.

#include "sysdep/windows/files.h"

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>
#include <quarn/syserr.h>

#include "sysdep/misc/file-async.h"
#include "sysdep/misc/file-common.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "sysdep/windows/utf8-wrappers.h"

// Opens disk files for reading at explicit offsets and lists directories, both through Win32
// handles. sys_file_open pairs a handle with a place holding the size and position; sys_file_pread
// takes its offset from the caller and neither reads nor moves that place. sys_dir_open already
// fetches the first entry, which sys_dir_read hands out before it asks for more. Failures are
// reported through windows_set_error, given either a SYSERR code or a Windows error. What was
// opened or duplicated is released by the matching close function.
struct SysFile {
    HANDLE handle;
    SysFilePlace place;
};

// find_data holds the latest entry, and names returned by sys_dir_read point into it.
struct SysDir {
    HANDLE find_handle;  // INVALID_HANDLE_VALUE for a listing with no entries
    WIN32_FIND_DATAU find_data;
    int is_first;  // the entry the find opened with is still to be returned
};

namespace {

// Limit for sys_file_open, terminator included; sys_dir_open sizes its buffer from the path
// instead.
constexpr int PATH_BUFSIZE = 4096;

// a//b/c becomes a\b\c.  False when the result does not fit in bufsize
// bytes with its terminator.
bool convert_path(const char *path, char *buf, int bufsize)
{
    int len = 0;
    const char *s = path;
    while (*s) {
        const char *slash = std::strchr(s, '/');
        // The piece is empty for a leading slash, so "/x" first writes a lone backslash and then
        // "x".
        const int piece = slash ? int(slash - s) : int(std::strlen(s));
        const int n = strformat(buf + len, bufsize - len, "%.*s%s", piece, s, slash ? "\\" : "");
        // A length equal to the space left is refused too, because the terminator would not fit.
        if (n >= bufsize - len) {
            return false;
        }
        len += n;
        if (!slash) {
            break;
        }
        s = slash;
        while (*s == '/') {
            s++;
        }
    }
    // Needed for an empty path, where the loop writes nothing.
    buf[len] = '\0';
    return true;
}

bool is_directory(const char *path)
{
    const DWORD attributes = GetFileAttributesU(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Not the opposite of is_directory: for a path whose attributes cannot be read, both are false.
bool exists_as_non_directory(const char *path)
{
    const DWORD attributes = GetFileAttributesU(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_dot_entry(const char *name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

/*--------------------------- Platform half ---------------------------*/

int sys_file_pread(SysFile *fh, void *buf, int len, int64_t pos)
{
    DWORD error;
    const int64_t done = windows_read_at(fh->handle, buf, len, pos, &error);
    // An error after some bytes were read gives a short count; -1 is returned only when nothing
    // was read.
    if (error && done == 0) {
        windows_set_error(0, error);
        return -1;
    }
    return int(done);
}

// The pointer is borrowed and ends with sys_file_close.
SysFilePlace *sys_file_place(SysFile *fh)
{
    return &fh->place;
}

/*-------------------------------- Files --------------------------------*/

SysFile *sys_file_open(const char *path)
{
    if (!file_path_given(path)) {
        return nullptr;
    }
    char pathbuf[PATH_BUFSIZE];
    if (!convert_path(path, pathbuf, sizeof(pathbuf))) {
        windows_set_error(SYSERR_BUFFER_OVERFLOW, 0);
        return nullptr;
    }

    // Allocated before the file is opened, so that running out of memory leaves no handle to
    // close.
    SysFile *fh = static_cast<SysFile *>(mem_alloc(sizeof(SysFile), alignof(SysFile), 0));
    if (!fh) {
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }
    // Sharing only reads means the open fails if someone has the file open for writing, and keeps
    // later writers out until the handle is closed.
    const HANDLE handle = CreateFileU(pathbuf, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved first, because the attribute query in is_directory can overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        // Windows refuses to open a directory as a file with "access denied".
        if (error == ERROR_ACCESS_DENIED && is_directory(pathbuf)) {
            windows_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        } else {
            windows_set_error(0, error);
        }
        mem_free(fh);
        return nullptr;
    }
    // Only files on a disk can be read by position: a pipe or a device
    // would block or never end.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        windows_set_error(SYSERR_FILE_WRONG_TYPE, 0);
        CloseHandle(handle);
        mem_free(fh);
        return nullptr;
    }
    // The whole 64-bit size: a 32-bit query would wrap for files of 4 GiB
    // and more and report a size that is plainly wrong.
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        // The error is fetched before CloseHandle, which could replace it.
        windows_set_error(0, GetLastError());
        CloseHandle(handle);
        mem_free(fh);
        return nullptr;
    }
    fh->handle = handle;
    fh->place.filesize = size.QuadPart;
    fh->place.filepos = 0;
    return fh;
}

SysFile *sys_file_dup(SysFile *fh)
{
    if (!fh) {
        windows_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    SysFile *copy = static_cast<SysFile *>(mem_alloc(sizeof(SysFile), alignof(SysFile), 0));
    if (!copy) {
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return nullptr;
    }
    const HANDLE process = GetCurrentProcess();
    // Both handles refer to one open file and share its system file pointer. That does no harm to
    // reads here, since windows_read_at passes an offset each time. The access argument 0 is
    // ignored with DUPLICATE_SAME_ACCESS.
    if (!DuplicateHandle(process, fh->handle, process, &copy->handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        windows_set_error(0, GetLastError());
        mem_free(copy);
        return nullptr;
    }
    // Starts at the original's position; after that the two places move independently.
    copy->place = fh->place;
    return copy;
}

void sys_file_close(SysFile *fh)
{
    if (!fh) {
        return;
    }
    // Must come before the close and the free, since background reads work with this handle.
    file_async_abort_all(fh);
    CloseHandle(fh->handle);
    mem_free(fh);
}

/*----------------------- For the background reads -----------------------*/

IOQHandle sys_file_ioq_handle(const SysFile *fh)
{
    // The handle is lent, not handed over: sys_file_close still closes it.
    return reinterpret_cast<IOQHandle>(fh->handle);
}

void sys_file_set_error(int code, int system_error)
{
    windows_set_error(code, uint32_t(system_error));
}

/*----------------------------- Directories -----------------------------*/

SysDir *sys_dir_open(const char *path)
{
    if (!file_path_given(path)) {
        return nullptr;
    }
    // Five bytes hold the four characters of "\*.*" and the terminator. Converting never lengthens
    // the path: "a//b/" has 5 characters, so 10 bytes are reserved, and the finished "a\b\*.*"
    // takes 8.
    const size_t bufsize = std::strlen(path) + 5;
    char *pattern = static_cast<char *>(mem_alloc(int64_t(bufsize), 1, MEM_ALLOC_TEMP));
    SysDir *dir = static_cast<SysDir *>(mem_alloc(sizeof(SysDir), alignof(SysDir), 0));
    if (!pattern || !dir) {
        windows_set_error(SYSERR_OUT_OF_MEMORY, 0);
        mem_free(pattern);
        mem_free(dir);
        return nullptr;
    }
    size_t len = 0;
    for (const char *s = path; *s; s++) {
        if (*s == '/') {
            if (len > 0 && pattern[len - 1] == '\\') {
                continue;
            }
            pattern[len++] = '\\';
        } else {
            pattern[len++] = *s;
        }
    }
    // Dropped because the wildcard brings its own separator. A path of "/" becomes empty here, and
    // the pattern "\*.*" then lists the root.
    if (len > 0 && pattern[len - 1] == '\\') {
        len--;
    }
    pattern[len] = '\0';
    // The folder itself, for telling why a find failed.
    const size_t folder_len = len;
    std::memcpy(pattern + len, "\\*.*", 5);

    dir->find_handle = FindFirstFileU(pattern, &dir->find_data);
    dir->is_first = 1;
    if (dir->find_handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Cuts the wildcard off again, so that the checks below ask about the folder.
        pattern[folder_len] = '\0';
        // For "/" the cut pattern is empty, so the root has to be named explicitly.
        const char *folder = folder_len ? pattern : "\\";
        // find_handle stays invalid for such a folder, which makes sys_dir_read end at once and
        // sys_dir_close skip FindClose.
        if (error == ERROR_FILE_NOT_FOUND && is_directory(folder)) {
            // A folder without a single entry (a drive's empty root).
            dir->is_first = 0;
        } else {
            if (error == ERROR_DIRECTORY || exists_as_non_directory(folder)) {
                windows_set_error(SYSERR_FILE_WRONG_TYPE, 0);
            } else if (error == 288) {
                windows_set_error(SYSERR_FILE_NOT_FOUND, 0);
            } else {
                windows_set_error(0, error);
            }
            mem_free(pattern);
            mem_free(dir);
            return nullptr;
        }
    }
    mem_free(pattern);
    return dir;
}

const char *sys_dir_read(SysDir *dir, int *is_subdir_ret)
{
    if (!dir || !is_subdir_ret) {
        windows_set_error(SYSERR_INVALID_PARAMETER, 0);
        return nullptr;
    }
    // The end of a listing returns null without setting an error, unlike a bad argument above.
    if (dir->find_handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    for (;;) {
        if (dir->is_first) {
            dir->is_first = 0;
        } else {
            // The thread's last error is not ours to change at the end.
            const DWORD saved_error = GetLastError();
            if (!FindNextFileU(dir->find_handle, &dir->find_data)) {
                SetLastError(saved_error);
                return nullptr;
            }
        }
        // The "." and ".." entries are passed over by going round the loop again.
        if (!is_dot_entry(dir->find_data.cFileName)) {
            *is_subdir_ret = (dir->find_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
            // Points into `dir`: the next read overwrites it and sys_dir_close frees it.
            return dir->find_data.cFileName;
        }
    }
}

void sys_dir_close(SysDir *dir)
{
    if (!dir) {
        return;
    }
    if (dir->find_handle != INVALID_HANDLE_VALUE) {
        FindClose(dir->find_handle);
    }
    mem_free(dir);
}

/*--------------------------- Positioned reads ---------------------------*/


int64_t windows_read_at(HANDLE handle, void *buf, int64_t len, int64_t pos, DWORD *error_ret)
{
    // ReadFile counts in DWORDs; larger reads go in pieces.
    constexpr int64_t MAX_PIECE = int64_t(1) << 30;
    char *dest = static_cast<char *>(buf);
    int64_t done = 0;
    *error_ret = 0;
    while (done < len) {
        // The 64-bit offset is split into two halves: at 5 GiB, 0x140000000, Offset is 0x40000000
        // and OffsetHigh is 1.
        const uint64_t offset = uint64_t(pos + done);
        OVERLAPPED where = {};
        where.Offset = DWORD(offset & 0xFFFFFFFFu);
        where.OffsetHigh = DWORD(offset >> 32);
        // A read of 2^31 - 1 bytes goes as one piece of 2^30 and one of 2^30 - 1.
        const DWORD piece = DWORD(len - done < MAX_PIECE ? len - done : MAX_PIECE);
        DWORD got = 0;
        if (!ReadFile(handle, dest + done, piece, &got, &where)) {
            const DWORD error = GetLastError();
            // With an explicit offset, ReadFile reports a start at or past the end as this error;
            // it counts as a normal end here, so *error_ret stays 0.
            if (error != ERROR_HANDLE_EOF) {
                *error_ret = error;
            }
            break;
        }
        if (got == 0) {
            break;  // end of file
        }
        // A short piece does not end the loop; the next round asks for the rest from the new
        // offset. After a real error the caller gets both the bytes read so far and the error.
        done += got;
    }
    return done;
}
