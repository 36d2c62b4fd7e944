#pragma once

// A background queue for file opens and reads.  One thread serves the
// requests, earliest deadline first, and cuts long reads into chunks so that
// an urgent request never waits for more than one chunk.  Failures set errno:
// EINVAL for bad arguments, ENOMEM when the request table cannot grow, ESRCH
// for an identifier that names no request.  A failed or cancelled request
// reports the system's error code through ioq_wait() (IOQ_ERROR_ABORTED once
// cancelled).

#include <cerrno>
#include <cstdint>

// A file as the system knows it: a descriptor on POSIX, a HANDLE on Windows.
// Negative is none.
using IOQHandle = intptr_t;

// The error code of a cancelled request: the system's own "operation
// aborted".
#ifdef _WIN32
constexpr int IOQ_ERROR_ABORTED = 995;  // ERROR_OPERATION_ABORTED
#else
constexpr int IOQ_ERROR_ABORTED = ECANCELED;
#endif

// Prepares the queue (the thread starts with the first request).  1 on
// success, 0 on failure.
int ioq_init(void);

// Sets the largest number of bytes read in one go; values of 0 or less are
// ignored.  1 MiB until changed, and again after ioq_reset().
void ioq_set_read_limit(int64_t limit);

// Queues an open of path for reading; the wait answers the new handle or
// -1.  flags are kept but not used.  deadline is in seconds from now,
// negative for none.  Answers a request identifier, or 0.
int ioq_open(const char *path, int flags, double deadline);

// Queues a read of count bytes at file offset pos of fd into buf.  The wait
// answers the bytes read (short at end of file) or -1.  Answers a request
// identifier, or 0 (EINVAL for fd -1, no buffer, or a negative count or
// position).
int ioq_read(IOQHandle fd, void *buf, int64_t count, int64_t pos, double deadline);

// 1 when the request has finished, 0 while it is pending.  An invalid
// identifier answers 1 with ESRCH.
int ioq_poll(int request);

// Waits for the request, stores its error code (0 on success) in *error_ret
// when given, releases the identifier and answers the result.  errno is left
// as it was on entry.  An invalid identifier answers -1 with *error_ret 0 and
// errno ESRCH.
int64_t ioq_wait(int request, int *error_ret);

// Cancels a request: its result becomes -1 with error IOQ_ERROR_ABORTED, and one not
// yet served touches no file.  The request must still be waited for.  A chunk
// being read at this moment still completes into the buffer.
void ioq_cancel(int request);

// Cancels every read request on fd in the same way.
void ioq_cancel_fd(IOQHandle fd);

// Stops the thread without serving what is pending, drops every request and
// undoes ioq_init().  Does nothing before ioq_init().
void ioq_reset(void);

/*---------------------- Platform half (one per system) ---------------------*/

// Opens path for reading, shared for reading by others.  Answers the handle,
// or -1 with the system's error code in *error_ret.
IOQHandle ioq_sys_open(const char *path, int *error_ret);

// Reads up to len bytes at file offset pos, resuming after short reads.
// Answers the count (short only at end of file, which is no error); a failure
// stores the system's error code in *error_ret (else 0) and answers the bytes
// that arrived before it.
int64_t ioq_sys_read(IOQHandle fd, void *buf, int64_t len, int64_t pos, int *error_ret);

void ioq_sys_close(IOQHandle fd);

/*------------------------------ For tests -------------------------------*/

// Called on the queue's thread, without the queue locked, just before each
// open and each read chunk is carried out.  The hook may queue, poll or
// cancel requests, or block to hold the queue busy.  Null removes it.
using IOQueueTestHook = void (*)(int request, void *arg);
void ioq_test_set_hook(IOQueueTestHook hook, void *arg);

// The current number of entries in the request table.
int ioq_test_table_size(void);
