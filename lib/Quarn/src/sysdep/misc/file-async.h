#pragma once

// What every platform's file layer shares: the table of background file
// reads (sys_file_init, sys_file_cleanup and the sys_file_*_async functions
// of sysdep/sys-files.h are defined with it; the reads run on the read
// queue) and the seek arithmetic.

#include "sysdep/misc/ioqueue.h"
#include "sysdep/sys-files.h"

// Marks every outstanding read of fh aborted and cancels it in the queue;
// each still has to be waited for.  Called by sys_file_close() before the
// file goes away.
void file_async_abort_all(SysFile *fh);

// sys_file_seek()'s arithmetic: the new read position for pos from origin
// how, clamped into 0 ... filesize.  False for an unknown origin.
bool file_seek_target(int64_t filepos, int64_t filesize, int64_t pos, int how, int64_t *newpos);

/*---------------------- Platform half (one per system) ---------------------*/

// The system's handle of an open file, as the read queue takes it.
IOQHandle sys_file_ioq_handle(const SysFile *fh);

// Records a failure for sys_last_error(): a non-zero code as it stands, else
// the system's error code (errno, or a Windows error; 0 for the current one)
// mapped to an engine code.
void sys_file_set_error(int code, int system_error);
