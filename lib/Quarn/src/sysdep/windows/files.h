#pragma once

// Positioned reads on Windows handles, shared by the file layer and the read
// queue.

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Reads up to len bytes at offset pos of a synchronous handle with ReadFile
// and an explicit offset, continuing after short reads.  End of file is no
// error: the count is short.  A failure stores the Windows error in
// *error_ret (else 0) and answers the bytes that arrived before it.
int64_t windows_read_at(HANDLE handle, void *buf, int64_t len, int64_t pos, DWORD *error_ret);
