#pragma once

// The table of background file reads shared by every platform's file layer
// (sys_file_init, sys_file_cleanup and the sys_file_*_async functions of
// sysdep/sys-files.h are defined with it).  The reads run on the read queue.

#include "sysdep/misc/ioqueue.h"
#include "sysdep/sys-files.h"

// Marks every outstanding read of fh aborted and cancels it in the queue;
// each still has to be waited for.  Called by sys_file_close() before the
// file goes away.
void file_async_abort_all(SysFile *fh);

/*---------------------- Platform half (one per system) ---------------------*/

// The system's handle of an open file, as the read queue takes it.
IOQHandle sys_file_ioq_handle(const SysFile *fh);

// Records a failure for sys_last_error(): a non-zero code as it stands, else
// the system's error code (errno, or a Windows error; 0 for the current one)
// mapped to an engine code.
void sys_file_set_error(int code, int system_error);
