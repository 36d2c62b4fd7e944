#pragma once

// The sys_file_* functions that every platform's file layer answers the same
// way (size, seek, tell and the checks of the reads), over a small platform
// half.  Errors go through sys_file_set_error() of sysdep/misc/file-async.h.

#include <cstdint>

#include "sysdep/sys-files.h"

// The part of an open file kept alike on every system.
struct SysFilePlace {
    int64_t filesize;  // taken once, at open
    int64_t filepos;   // ours; the system's own position is never used
};

// Checks a path given to an open: false, with the error recorded, for a null
// path or an empty one.
bool file_path_given(const char *path);

/*---------------------- Platform half (one per system) ---------------------*/

// The size and read position of an open file.
SysFilePlace *sys_file_place(SysFile *fh);

// Reads up to len (more than 0) bytes at pos without touching the read
// position: the count (short only at end of file), or -1 with the error
// recorded when nothing could be read.
int sys_file_pread(SysFile *fh, void *buf, int len, int64_t pos);
