#pragma once

// The player's own files: numbered save files with an optional picture, one
// settings block, screenshots, named data files and a set of statistics.
//
// Every request runs on a thread of its own and answers an operation
// identifier at once (0 when it could not start).  Poll it with
// userdata_get_status(), wait with userdata_wait(), and collect the answer
// (nonzero = success) and any loaded data with userdata_get_result(), which
// also frees the operation.  All userdata_ functions are meant to be called
// from one thread.
//
// Buffers handed to a save, and the path of a data-file operation, must stay
// valid and unchanged until the operation has been collected.  Loaded data
// comes from mem_alloc(); the caller frees it with mem_free().

#include <cstdint>

// Kinds of statistics.
enum UserStatType : int {
    USERDATA_STAT_FLAG = 1,         // 0 or 1; once set it stays set
    USERDATA_STAT_UINT32 = 2,       // whole number 0 ... 4294967295
    USERDATA_STAT_DOUBLE = 3,
    USERDATA_STAT_UINT32_MAX = 4,   // as UINT32, keeping the largest value given
    USERDATA_STAT_DOUBLE_MAX = 5,   // as DOUBLE, keeping the largest value given
};

struct UserStatInfo {
    int id;
    UserStatType type;
    const char *sys_id;  // the statistic's name for the platform; unused here
};

/*------------------------------ Set-up ----------------------------------*/

// 1 on success, 0 on failure.
int userdata_init(void);
void userdata_cleanup(void);

// The program name picks the data folder; the title is kept for the
// platform layer.  Null arguments are ignored.
void userdata_set_program_name(const char *name);
void userdata_set_program_title(const char *title);

// Nonzero: pictures are stored bottom row first.
void userdata_set_flip_image_for_save(int flip);

// The data folder with a trailing "/", or null when there is none.
const char *userdata_get_data_path(void);

// The next operation started (or failing to start) uses `path` as its whole
// file path instead of the usual one.  Null clears it.  0 only when the copy
// cannot be made; the previous setting then stays.
int userdata_override_file_path(const char *path);

/*---------------------------- Operations --------------------------------*/

// `image` is a texture identifier, 0 for no picture.
int userdata_save_savefile(int num, const void *data, uint32_t size, const char *title,
                           const char *desc, int image);
// `image_ret` may be null; it receives a new texture, or 0 without a picture.
int userdata_load_savefile(int num, void **data_ret, uint32_t *size_ret, int *image_ret);
int userdata_delete_savefile(int num);
// Delivers `count` bytes, byte k = 1 when save file first + k exists.
int userdata_scan_savefiles(int first, int count, uint8_t **data_ret);

int userdata_save_settings(const void *data, uint32_t size, const char *title,
                           const char *desc);
int userdata_load_settings(void **data_ret, uint32_t *size_ret);

int userdata_save_screenshot(int texture_id);

// `path` is relative to the data folder.
int userdata_save_data(const char *path, const void *data, uint32_t size);
int userdata_load_data(const char *path, void **data_ret, uint32_t *size_ret);
int userdata_delete_data(const char *path);

// Replaces the statistics table and starts loading the stored values.
int userdata_register_stats(const UserStatInfo *stat_info, int num_stat_info);
// Stores the statistics changed since they were last stored; 0 when none.
int userdata_update_stats(void);
// Resets every statistic to 0, in memory and in storage.
int userdata_clear_stats(void);

/*------------------------- Files by whole path --------------------------*/
// For a caller that would only wait for an operation: the same writing and
// reading as the data-file operations, done at once on the calling thread.
// `path` is a whole file path with "/" separators.

// Writes the file through "path~" as a save does (a read-only file is
// refused, whatever blocks the temporary name is cleared); 1 on success.
int userdata_write_file(const char *path, const void *data, uint32_t size);
// Reads a whole regular file, never waiting on a FIFO, into a new mem_alloc()
// block as a load does; 1 on success.
int userdata_read_file(const char *path, void **data_ret, uint32_t *size_ret);
// Clears path of what no write of a file leaves there: a folder (moved aside
// whole to "path1" ... when it has contents), and on POSIX a FIFO, a socket,
// a device node or a symbolic link; 1 when nothing is in the way.
int userdata_clear_name(const char *path);
// Why the last of these three failed, for a log line.
const char *userdata_error_text(void);

/*------------------------- Following operations -------------------------*/

// 0 while the operation runs, 1 once it has finished (or for an identifier
// that names no operation).
int userdata_get_status(int id);
void userdata_wait(int id);
// The operation's answer (nonzero = success), delivering any loaded data on
// success; frees the operation.  0 for an identifier that names nothing.
int userdata_get_result(int id);

/*---------------------------- Statistics --------------------------------*/

// 0 when no table exists or `id` is not registered.
double userdata_get_stat(int id);
// 1 when the value was accepted (it may still leave the statistic as it was).
int userdata_set_stat(int id, double value);
