#pragma once

// Read-only file access for the engine: files with a read position of their
// own, positioned and background reads, and directory listings.  Paths use
// "/" as the separator.  Every failure records an engine error code for
// sys_last_error().  All functions may be called from any thread.

#include <cstdint>

#include <quarn/files.h>

// A directory listing in progress.
struct SysDir;

// Origins for sys_file_seek().
enum {
    FILE_SEEK_SET = 0,
    FILE_SEEK_CUR = 1,
    FILE_SEEK_END = 2,
};

// Prepares background reads; called once at start-up.  1 on success, 0 on
// failure.  sys_file_cleanup() stops the background reader and drops every
// read still outstanding.
int sys_file_init(void);
void sys_file_cleanup(void);

// Moves the read position relative to an origin; the result is clamped into
// 0 ... size.  1 on success, 0 for null or an unknown origin.
int sys_file_seek(SysFile *fh, int64_t pos, int how);

// The read position (0 for null).
int64_t sys_file_tell(SysFile *fh);

// Reads up to len bytes at the read position and advances it by the count
// read.  Answers the count (short at end of file) or -1.
int sys_file_read(SysFile *fh, void *buf, int len);

// Reads up to len bytes at filepos without touching the read position.
int sys_file_read_at(SysFile *fh, void *buf, int len, int64_t filepos);

// Starts a background read of len bytes at filepos into buf, which must stay
// valid until the read is waited for.  deadline is in seconds from now, or
// negative for none; reads with deadlines are served first.  Answers a
// request identifier (1 ... 100) or 0; SYSERR_FILE_ASYNC_FULL and
// SYSERR_TRANSIENT_FAILURE mean the caller may try again later.
int sys_file_read_async(SysFile *fh, void *buf, int len, int64_t filepos, float deadline);

// 1 when the read has finished (or the identifier is invalid), 0 while it runs.
int sys_file_poll_async(int request);

// Waits for the read to finish, releases the identifier and answers the count
// read, or -1.
int sys_file_wait_async(int request);

// Asks for the read to be cancelled.  The identifier must still be waited
// for; the wait then answers -1 with SYSERR_FILE_ASYNC_ABORTED.  1 on
// success, 0 for an invalid identifier.
int sys_file_abort_async(int request);

// Starts listing a directory; null on failure (SYSERR_FILE_WRONG_TYPE when
// the path names a file).
SysDir *sys_dir_open(const char *path);

// The next entry's name, valid until the next call on dir, with
// *is_subdir_ret set to 1 for a directory and 0 otherwise; null at the end.
// "." and ".." are never returned.
const char *sys_dir_read(SysDir *dir, int *is_subdir_ret);

// Ends a listing.  Null is ignored.
void sys_dir_close(SysDir *dir);
