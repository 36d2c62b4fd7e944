#pragma once

// Platform half of the assorted services of <quarn/misc.h>, the engine error
// state, the log-file layer, and the POSIX and Windows helpers shared by each
// layer's units.

#include <cstdarg>
#include <cstdint>

#include <quarn/syserr.h>

void sys_console_vprintf(const char *format, va_list args);
void sys_display_error(const char *message, va_list args);

// index 0: the user's language, 1: the system's.  language_ret and
// dialect_ret each receive at least 3 bytes; the dialect may come back empty.
// Answers 1 on success, 0 for another index or an unknown language.
int sys_get_language(int index, char *language_ret, char *dialect_ret);

// A null argument answers 1 (the "can open" query).
int sys_open_file(const char *path);
int sys_open_url(const char *url);

void sys_reset_idle_timer(void);
int sys_set_performance_level(int level);

// Writes the executable's folder followed by "/" into prefix_buf and answers
// strformat()'s result (the full length, even if it did not fit).
int sys_get_resource_path_prefix(char *prefix_buf, int bufsize);

// The last recorded error of any thread (a SYSERR_ code, 0 if none) and its
// text.  The text may live in a static buffer overwritten by the next call.
int sys_last_error(void);
const char *sys_last_errstr(void);

// A seed from the clock: the current UTC time in 100-nanosecond units since
// 1601-01-01.
uint64_t sys_random_seed(void);

// Log files.  sys_log_open() creates or truncates name (relative to the
// working folder) and answers an opaque handle, null on failure or a name of
// 1000 bytes or more.  sys_log_write() writes message (len bytes, ending with
// a line feed) with every LF as CR LF, to standard error for a null handle.
void *sys_log_open(const char *name);
void sys_log_write(void *handle, const char *message, int len);
void sys_log_close(void *handle);

/*---------------------------- POSIX helpers -----------------------------*/

// Records a failure.  A non-zero code is stored as it stands; with code 0 the
// errno value (the current errno when errno_value is 0) is kept for
// sys_last_errstr() and mapped to an engine code.
void posix_set_error(int code, int errno_value);
// Called after each recorded failure with its engine code, so that a test
// can play another thread recording its own failure at that moment.  Null
// removes it.
void posix_test_set_error_hook(void (*hook)(int code));

// "%08X: message" for errno_value ("%08X" alone when the system has no text),
// in a static buffer overwritten by the next call.  errno is preserved.
const char *posix_strerror(int errno_value);

// A new mem_alloc (MEM_ALLOC_TEMP) copy of the environment variable, "" when
// it is set but empty, null when unset, for a null name or on failure.  The
// caller frees it with mem_free().
char *posix_getenv(const char *name);

// The folder of the running executable, without a trailing slash; "." when it
// cannot be found.  Read once, on the first call from any thread.
const char *posix_executable_dir(void);

// Where sys_get_language(1) reads the system's LANG= setting; null restores
// the default, /etc/default/locale.  For tests.
void posix_set_system_locale_file(const char *path);

/*---------------------------- Windows helpers ---------------------------*/

#ifdef _WIN32

// Records a failure.  A non-zero code is stored as it stands; with code 0
// the Windows error (GetLastError() when windows_code is 0) is kept for
// sys_last_errstr() and mapped to an engine code.
void windows_set_error(int code, uint32_t windows_code);

// "%08X: message" with the system's English text for code, its line break
// removed ("%08X" alone when the system has none), in a static buffer
// overwritten by the next call.  The thread's last error is preserved.
const char *windows_strerror(uint32_t code);

// A new mem_alloc (MEM_ALLOC_TEMP) UTF-8 copy of the environment variable,
// "" when it is set but empty, null when unset, for a null name or on
// failure.  The caller frees it with mem_free().
char *windows_getenv(const char *name);

// The folder of the running executable in UTF-8, without a trailing
// separator; "." until the entry has found it, or when it cannot be found.
const char *windows_executable_dir(void);

// The UTF-16 conversions the wide system functions need are in
// "utility/utf16.h".

// version is (major << 8) | minor.
int windows_version_is_at_least(int version);
// 0x0A00 on Windows 10 and later, down to 0x0500.
int windows_version(void);

#endif  // _WIN32
