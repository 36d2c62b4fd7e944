#pragma once

// Opening files by path, for libraries outside the engine that stream from a
// file (the audio library reads music from inside the package file).  Paths
// use "/" as the separator; all functions may be called from any thread.

#include <cstdint>

// An open read-only file and its read position.
struct SysFile;

// Opens an existing file for reading; null on failure.  Runs of "/" count as
// one; a path of 4096 bytes or more fails with SYSERR_BUFFER_OVERFLOW and a
// directory with SYSERR_FILE_WRONG_TYPE.
SysFile *sys_file_open(const char *path);

// A second, independent handle on the same file, starting at fh's position.
SysFile *sys_file_dup(SysFile *fh);

// Cancels every background read still outstanding on fh (each must still be
// waited for, and then answers -1 with SYSERR_FILE_ASYNC_ABORTED), then closes
// the file.  Null is ignored.
void sys_file_close(SysFile *fh);

// The size taken when the file was opened (0 for null).
int64_t sys_file_size(SysFile *fh);
