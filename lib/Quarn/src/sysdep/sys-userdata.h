#pragma once

// Platform half of the user-data layer: where each kind of user data lives
// and how it is written and read.  sys_userdata_perform() runs on the
// operation's own thread and touches nothing but its params and the file
// system.

#include <cstdint>

#include <quarn/userdata.h>

enum SysUserDataOp : int {
    SYS_USERDATA_SAVE_SAVEFILE = 1,
    SYS_USERDATA_LOAD_SAVEFILE = 2,
    SYS_USERDATA_DELETE_SAVEFILE = 3,
    SYS_USERDATA_SCAN_SAVEFILES = 4,
    SYS_USERDATA_SAVE_SETTINGS = 5,
    SYS_USERDATA_LOAD_SETTINGS = 6,
    SYS_USERDATA_SAVE_SCREENSHOT = 7,
    SYS_USERDATA_SAVE_DATA = 8,
    SYS_USERDATA_LOAD_DATA = 9,
    SYS_USERDATA_DELETE_DATA = 10,
    SYS_USERDATA_LOAD_STATS = 11,
    SYS_USERDATA_SAVE_STATS = 12,
    SYS_USERDATA_CLEAR_STATS = 13,
};

struct SysUserDataParams {
    SysUserDataOp operation;
    const char *override_path;  // whole file path to use instead, or null
    const char *program_name;   // names the data folder
    const char *game_title;     // "" when none was set
    int savefile_num;           // save file number, or the first number to scan
    const char *datafile_path;  // data file name, relative to the data folder

    const char *title;  // texts of a save file or settings block
    const char *desc;

    // Bytes to write (the caller's buffer).
    const void *save_data;
    uint32_t save_size;
    // Picture for a save file or screenshot: RGBA rows of width * 4 bytes.
    const void *save_image;
    int save_image_width;
    int save_image_height;

    // Filled by loads; mem_alloc() blocks that the front end takes over.
    void *load_data;
    uint32_t load_size;
    void *load_image;
    int load_image_width;
    int load_image_height;

    uint8_t *scan_buffer;  // scan_count bytes, 1 = that save file exists
    int scan_count;

    // Statistics in registration order.  stat_updated flags the entries a
    // save is meant to store.
    const UserStatInfo *stat_info;
    double *stat_values;
    uint8_t *stat_updated;
    int stat_count;

    void *private_;  // room for the platform layer; unused on POSIX
};

// 1 on success.
int sys_userdata_init(void);
void sys_userdata_cleanup(void);

// The data folder for program_name, ending in "/", as a new mem_alloc()
// string; null for a null name or when the folder cannot be found.
char *sys_userdata_get_data_path(const char *program_name);

// Runs one operation; nonzero on success.
int sys_userdata_perform(SysUserDataParams *params);

// The statistics file's contents for params' values, in registration order:
// a new mem_alloc() block of *size_ret bytes (at least 1 allocated), or null
// when memory runs out.
uint8_t *sys_userdata_encode_stats(const SysUserDataParams *params, uint32_t *size_ret);

// Marks in params' scan buffer the save file a listed file name stands for:
// "save-", digits (none counts as 0), ".bin", within the range scanned.
void sys_userdata_scan_mark(SysUserDataParams *params, const char *name);

// The picture beside a save file: path with the extension of its last
// component (after the last of the separators) replaced by ".png".  False
// when that does not fit in bufsize bytes.
bool sys_userdata_picture_path(const char *path, char *buf, int bufsize, const char *separators);

// Sets values[0 ... count-1] from the contents of a statistics file, read in
// order with the encoding of each entry's type.  Entries the data do not
// reach, and flags stored as neither 0 nor 1, become 0 (such a flag still
// takes up its byte).
void sys_userdata_decode_stats(const void *data, uint32_t size, const UserStatInfo *info,
                               double *values, int count);

/*---------------------- Platform half (one per system) ---------------------*/
// sys_userdata_perform() is shared; it reaches the files through these.

// The separators of a native path, for finding a file's name.
#ifdef _WIN32
#define SYS_USERDATA_SEPARATORS "\\/"
#else
#define SYS_USERDATA_SEPARATORS "/"
#endif

// Turns a path with "/" separators into the system's form, in place.
void sys_userdata_native_path(char *path);

// Records a failure's engine code for sys_last_error().
void sys_userdata_set_error(int code);

// Writes size bytes to path so that a crash leaves either the old file or
// the complete new one, creating missing folders; a read-only target fails.
bool sys_userdata_write_file(const char *path, const void *data, uint32_t size);

// Clears path of a folder, which no write of a file leaves there and which
// fails the rename of every later one: an empty folder is removed, one with
// contents is moved aside whole to "path1" ... "path99".  (On POSIX a FIFO,
// a socket, a device node or a symbolic link at path is removed too.)  True
// when nothing is in the way any more.
bool sys_userdata_clear_name(const char *path);

// Reads a whole regular file below 4 GiB into a new mem_alloc() block (1
// byte for an empty file).  On failure *missing_ret tells whether the file,
// or a folder on its way, does not exist.
bool sys_userdata_read_file(const char *path, void **data_ret, uint32_t *size_ret,
                            bool *missing_ret);

enum SysUserDataDeleted {
    SYS_USERDATA_DELETED,
    SYS_USERDATA_NO_FILE,    // the folder exists, the file does not
    SYS_USERDATA_NO_FOLDER,  // a folder on the way does not exist
    SYS_USERDATA_DELETE_FAILED,
};
SysUserDataDeleted sys_userdata_delete_file(const char *path);

// Whether anything is at path; whether path is missing (not for any other
// reason unreadable).
bool sys_userdata_exists(const char *path);
bool sys_userdata_is_missing(const char *path);

// For tests: hook is called after the temporary file of a save has been
// written and flushed, just before it is renamed over path.  Null removes it.
void sys_userdata_test_set_rename_hook(void (*hook)(const char *temp_path, const char *path));

// Shared helpers of the platform half.

// Calls the hook of sys_userdata_test_set_rename_hook(), when one is set,
// for a save about to rename temp_path over path.
void sys_userdata_before_rename(const char *temp_path, const char *path);

// A buffer for reading a whole file of size bytes (1 byte for an empty
// file); null, with the error recorded, for a file of 4 GiB or more or when
// memory runs out.
uint8_t *sys_userdata_read_buffer(int64_t size);
