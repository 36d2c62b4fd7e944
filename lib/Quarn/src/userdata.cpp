// User-data operations: each request is copied into a record of its own and
// run by the platform layer on a thread of its own; the caller collects the
// answer with userdata_get_result().

#include <quarn/userdata.h>

#include <cmath>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/syserr.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include "sysdep/sys-misc.h"
#include "sysdep/sys-userdata.h"
#include "utility/id-array.h"

namespace {

// One operation from start to collection. The operation's thread works on sysparams alone; the
// other fields belong to the calling thread.
struct UserDataParams {
    SysUserDataParams sysparams;
    // Nonzero for success; wait_thread() fills it from the thread's exit code.
    int result;
    // Addresses supplied by the caller and written only by deliver(), so they must stay valid
    // until the result is collected.
    void **load_data_ret;
    uint32_t *load_size_ret;
    int *load_image_ret;
    uint8_t **scan_ret;
    int id;
    int thread;  // 0 once waited for, or if it never started
};

// One registered statistic. A double holds every 32-bit unsigned value exactly, so one field
// serves all the types.
struct StatEntry {
    UserStatInfo info;
    double value;
    uint8_t updated;  // changed since it was last stored
};

// Used from the calling thread only.
IDArray param_blocks = ID_ARRAY_INITIALIZER(1, 0);

// These strings are owned here, and stay null until they are set.
char *program_name;
char *userdata_path;
char *game_title;
int flip_image_for_save;
// Applies to the next operation only: new_params() moves it into the record, and a refused start
// drops it.
char *next_override_path;

// The table is shared with nothing but copies; the lock keeps its users on
// the calling thread in order.
int stats_mutex;
// Entries may move or vanish when statistics are registered again, so a pointer from find_stat()
// is good only while the lock is held.
StatEntry *stats;
int num_stats;

void drop_override_path()
{
    mem_free(next_override_path);
    next_override_path = nullptr;
}

// Answer of an operation that cannot start.
int fail_start()
{
    // A refused call uses up the override too; otherwise it would redirect a later, unrelated
    // operation.
    drop_override_path();
    return 0;
}

void free_params(UserDataParams *params);

// A new registered record with the pending override path; null (and the
// override dropped) on failure.
UserDataParams *new_params(SysUserDataOp operation)
{
    // Cleared memory lets free_params() run on a half-filled record, since whatever was not yet
    // set is null.
    UserDataParams *params = static_cast<UserDataParams *>(
        mem_alloc(sizeof(UserDataParams), alignof(UserDataParams), MEM_ALLOC_CLEAR));
    if (!params) {
        fail_start();
        return nullptr;
    }
    params->id = id_array_register(&param_blocks, params);
    if (!params->id) {
        mem_free(params);
        fail_start();
        return nullptr;
    }
    SysUserDataParams *sys = &params->sysparams;
    sys->operation = operation;
    // Ownership moves to the record, so from here free_params() releases the path and the pending
    // pointer must be emptied.
    sys->override_path = next_override_path;
    next_override_path = nullptr;
    // Copies, so that a new name or title cannot pull them from under a
    // running operation.
    sys->program_name = mem_strdup(program_name, 0);
    // A missing title is passed on as an empty string, while a missing program name stays null and
    // is not an error.
    sys->game_title = mem_strdup(game_title ? game_title : "", 0);
    if ((program_name && !sys->program_name) || !sys->game_title) {
        free_params(params);
        return nullptr;
    }
    return params;
}

UserDataParams *lookup(int id)
{
    return static_cast<UserDataParams *>(id_array_get(&param_blocks, id));
}

void wait_thread(UserDataParams *params)
{
    // The identifier is zeroed after the wait, so calling this again is harmless and keeps the
    // stored result.
    if (params->thread) {
        // A wait that fails counts as a failed operation.
        if (!thread_wait2(params->thread, &params->result)) {
            params->result = 0;
        }
        params->thread = 0;
    }
}

// Releases the identifier and everything the record owns except what was
// delivered.  The caller's own buffers are never freed.
void free_params(UserDataParams *params)
{
    // The thread reads the buffers below, so it must have ended before any of them goes.
    wait_thread(params);
    id_array_release(&param_blocks, params->id);
    SysUserDataParams *sys = &params->sysparams;
    // The casts only remove the const of the system structure's fields; these are copies made for
    // the record. save_data and datafile_path are missing from the list because they point at the
    // caller's memory.
    mem_free(const_cast<char *>(sys->override_path));
    mem_free(const_cast<char *>(sys->program_name));
    mem_free(const_cast<char *>(sys->game_title));
    mem_free(const_cast<char *>(sys->title));
    mem_free(const_cast<char *>(sys->desc));
    mem_free(const_cast<void *>(sys->save_image));
    // deliver() sets load_data and scan_buffer to null when it hands them over, so what is freed
    // here was never delivered.
    mem_free(sys->load_data);
    mem_free(sys->load_image);
    mem_free(sys->scan_buffer);
    mem_free(const_cast<UserStatInfo *>(sys->stat_info));
    mem_free(sys->stat_values);
    mem_free(sys->stat_updated);
    mem_free(params);
}

// An operation whose captures failed: freed, answer 0.
int abandon(UserDataParams *params)
{
    free_params(params);
    return 0;
}

int operation_thread(void *param)
{
    UserDataParams *params = static_cast<UserDataParams *>(param);
    // Reduces the answer to 1 or 0: a negative value would otherwise look like success to
    // userdata_get_result(), which tests only for nonzero.
    return sys_userdata_perform(&params->sysparams) > 0 ? 1 : 0;
}

// A thread that cannot be started leaves result 0 behind, for the caller to
// collect as a failure.
int start_operation(UserDataParams *params)
{
    params->result = 0;
    // The new thread may run before this assignment is done, which is harmless because it never
    // reads params->thread.
    params->thread = thread_create(operation_thread, params);
    return params->id;
}

bool copy_texts(UserDataParams *params, const char *title, const char *desc)
{
    // If only one copy succeeds it stays in the record, and the caller's abandon() frees it.
    params->sysparams.title = mem_strdup(title, 0);
    params->sysparams.desc = mem_strdup(desc, 0);
    return params->sysparams.title && params->sysparams.desc;
}

// Copies a texture's pixels as RGBA rows, bottom row first when pictures are
// to be flipped.
bool capture_picture(UserDataParams *params, int texture_id)
{
    // Once this lock succeeds, each path has to reach texture_unlock() below.
    const uint8_t *pixels = static_cast<const uint8_t *>(texture_lock_readonly(texture_id));
    if (!pixels) {
        return false;
    }
    const int width = texture_width(texture_id);
    const int height = texture_height(texture_id);
    // Computed in 64 bits because the total can pass the range of int: 20000 by 30000 pixels need
    // 2,400,000,000 bytes.
    const int64_t row_bytes = int64_t(width) * 4;
    uint8_t *copy = nullptr;
    // An empty texture leaves copy null and is reported as a failure after the unlock.
    if (width > 0 && height > 0) {
        copy = static_cast<uint8_t *>(mem_alloc(row_bytes * height, 0, 0));
    }
    if (copy) {
        if (flip_image_for_save) {
            for (int y = 0; y < height; y++) {
                // With a height of 3, rows 0, 1 and 2 of the copy come from rows 2, 1 and 0 of the
                // texture.
                std::memcpy(copy + row_bytes * y, pixels + row_bytes * (height - 1 - y),
                            size_t(row_bytes));
            }
        } else {
            std::memcpy(copy, pixels, size_t(row_bytes * height));
        }
    }
    texture_unlock(texture_id);
    if (!copy) {
        return false;
    }
    SysUserDataParams *sys = &params->sysparams;
    // From here the record owns the copy, and free_params() releases it.
    sys->save_image = copy;
    sys->save_image_width = width;
    sys->save_image_height = height;
    return true;
}

// The registered entry with this identifier; the caller holds stats_mutex.
StatEntry *find_stat(int id)
{
    // At most one entry can match, since registration refuses duplicate identifiers.
    for (int i = 0; i < num_stats; i++) {
        if (stats[i].info.id == id) {
            return &stats[i];
        }
    }
    return nullptr;
}

// The caller holds stats_mutex.
void discard_stats()
{
    mem_free(stats);
    stats = nullptr;
    num_stats = 0;
}

// Copies of every registered entry's info for an operation; the caller holds
// stats_mutex.
bool copy_stat_info(UserDataParams *params)
{
    // The operation gets its own array because a new registration may free the table while the
    // thread is still reading.
    UserStatInfo *info = static_cast<UserStatInfo *>(
        mem_alloc(int64_t(sizeof(UserStatInfo)) * num_stats, alignof(UserStatInfo), 0));
    if (!info) {
        return false;
    }
    for (int i = 0; i < num_stats; i++) {
        info[i] = stats[i].info;
    }
    params->sysparams.stat_info = info;
    params->sysparams.stat_count = num_stats;
    return true;
}

// Hands a finished operation's results to the caller or the table.
void deliver(UserDataParams *params)
{
    // Called only after a successful operation, with its thread already ended, so the fields can
    // be read without a lock.
    SysUserDataParams *sys = &params->sysparams;
    switch (sys->operation) {
    case SYS_USERDATA_LOAD_SAVEFILE:
        // The picture is optional for the caller. When one was asked for but the save has none,
        // the caller gets texture 0.
        if (params->load_image_ret) {
            int texture = 0;
            if (sys->load_image) {
                texture = texture_create_with_data(sys->load_image_width,
                                                   sys->load_image_height, sys->load_image,
                                                   TEX_FORMAT_RGBA8888,
                                                   sys->load_image_width, 0, 0);
            }
            *params->load_image_ret = texture;
        }
        // A save file carries data as well, so it goes on to the delivery shared with settings and
        // data files.
        [[fallthrough]];
    case SYS_USERDATA_LOAD_SETTINGS:
    case SYS_USERDATA_LOAD_DATA:
        *params->load_data_ret = sys->load_data;
        *params->load_size_ret = sys->load_size;
        // The buffer now belongs to the caller; clearing the pointer keeps free_params() from
        // freeing it.
        sys->load_data = nullptr;
        break;
    case SYS_USERDATA_SCAN_SAVEFILES:
        *params->scan_ret = sys->scan_buffer;
        sys->scan_buffer = nullptr;
        break;
    case SYS_USERDATA_LOAD_STATS:
        mutex_lock(stats_mutex);
        for (int i = 0; i < sys->stat_count; i++) {
            // Matched by identifier, not by position, because the table may have been replaced
            // while the load ran. Values whose identifier is gone are skipped.
            StatEntry *entry = find_stat(sys->stat_info[i].id);
            if (entry) {
                entry->value = sys->stat_values[i];
            }
        }
        mutex_unlock(stats_mutex);
        break;
    default:
        break;
    }
}

// After a failed statistics operation: a failed load leaves no statistics, a
// failed save marks what it was to store so that the next update retries.
void undo_stats(UserDataParams *params)
{
    SysUserDataParams *sys = &params->sysparams;
    if (sys->operation == SYS_USERDATA_LOAD_STATS) {
        mutex_lock(stats_mutex);
        // Drops the whole table, so statistics must be registered again before they can be used.
        discard_stats();
        mutex_unlock(stats_mutex);
    } else if (sys->operation == SYS_USERDATA_SAVE_STATS) {
        mutex_lock(stats_mutex);
        for (int i = 0; i < sys->stat_count; i++) {
            // Only entries that were marked when the save began are marked again, and identifiers
            // no longer registered are skipped.
            StatEntry *entry = sys->stat_updated[i] ? find_stat(sys->stat_info[i].id) : nullptr;
            if (entry) {
                entry->updated = 1;
            }
        }
        mutex_unlock(stats_mutex);
    }
}

// A copy of a "/" path in the system's form, or null (the error recorded).
char *native_copy(const char *path)
{
    if (!path) {
        sys_userdata_set_error(SYSERR_INVALID_PARAMETER);
        return nullptr;
    }
    // The conversion works in place, so it is given a copy and the caller's string stays as it
    // was. The caller of this function frees the result.
    char *copy = mem_strdup(path, MEM_ALLOC_TEMP);
    if (!copy) {
        sys_userdata_set_error(SYSERR_OUT_OF_MEMORY);
        return nullptr;
    }
    sys_userdata_native_path(copy);
    return copy;
}

}  // namespace

/*------------------------- Files by whole path --------------------------*/

int userdata_write_file(const char *path, const void *data, uint32_t size)
{
    // Null data is allowed for an empty file, that is with size 0.
    if (!data && size) {
        sys_userdata_set_error(SYSERR_INVALID_PARAMETER);
        return 0;
    }
    char *native = native_copy(path);
    if (!native) {
        return 0;
    }
    // Gives the system layer a non-null address to take when there are no bytes to write.
    static const uint8_t nothing = 0;
    const bool ok = sys_userdata_write_file(native, data ? data : &nothing, size);
    mem_free(native);
    return ok ? 1 : 0;
}

int userdata_read_file(const char *path, void **data_ret, uint32_t *size_ret)
{
    if (!data_ret || !size_ret) {
        sys_userdata_set_error(SYSERR_INVALID_PARAMETER);
        return 0;
    }
    char *native = native_copy(path);
    if (!native) {
        return 0;
    }
    // The system layer reports a missing file separately, but here it answers 0 like any other
    // failure.
    bool missing = false;
    const bool ok = sys_userdata_read_file(native, data_ret, size_ret, &missing);
    mem_free(native);
    return ok ? 1 : 0;
}

int userdata_clear_name(const char *path)
{
    char *native = native_copy(path);
    if (!native) {
        return 0;
    }
    const bool ok = sys_userdata_clear_name(native);
    mem_free(native);
    return ok ? 1 : 0;
}

const char *userdata_error_text(void)
{
    // Codes of the engine's own that carry no system text.
    switch (sys_last_error()) {
    // These answers are constant strings, so the caller must not free what this function returns.
    case SYSERR_FILE_WRONG_TYPE:
        return "Not a regular file";
    case SYSERR_BUFFER_OVERFLOW:
        return "Path too long";
    default:
        return sys_last_errstr();
    }
}

/*------------------------------ Set-up ----------------------------------*/

int userdata_init(void)
{
    stats_mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    if (!stats_mutex) {
        return 0;
    }
    if (!sys_userdata_init()) {
        // Undoes the first step, so that a failed start leaves no mutex behind.
        mutex_destroy(stats_mutex);
        stats_mutex = 0;
        return 0;
    }
    return 1;
}

void userdata_cleanup(void)
{
    // Pointers and the mutex identifier are reset as they are released, so a later userdata_init()
    // starts from an empty state. The table is discarded without taking the lock, so no other call
    // may be under way.
    sys_userdata_cleanup();
    discard_stats();
    mutex_destroy(stats_mutex);
    stats_mutex = 0;
    mem_free(program_name);
    program_name = nullptr;
    mem_free(game_title);
    game_title = nullptr;
    mem_free(userdata_path);
    userdata_path = nullptr;
    drop_override_path();
    id_array_clean(&param_blocks);
}

void userdata_set_program_name(const char *name)
{
    if (!name) {
        return;
    }
    // Copied before the old name is freed: when memory runs out, the old name and path stay in
    // force.
    char *copy = mem_strdup(name, 0);
    if (!copy) {
        return;
    }
    mem_free(program_name);
    program_name = copy;
    // The path is derived from the name and has to be made again with it. Pointers handed out
    // earlier by userdata_get_data_path() end here.
    mem_free(userdata_path);
    userdata_path = sys_userdata_get_data_path(program_name);
}

void userdata_set_program_title(const char *title)
{
    if (!title) {
        return;
    }
    // As with the name, a failed copy keeps the old title. Operations already started keep the
    // copy they took.
    char *copy = mem_strdup(title, 0);
    if (!copy) {
        return;
    }
    mem_free(game_title);
    game_title = copy;
}

void userdata_set_flip_image_for_save(int flip)
{
    flip_image_for_save = flip ? 1 : 0;
}

const char *userdata_get_data_path(void)
{
    // Stays owned by this module, and is null until a program name has been set.
    return userdata_path;
}

int userdata_override_file_path(const char *path)
{
    // A null path cancels a pending override. If the copy fails, the earlier override is kept.
    char *copy = nullptr;
    if (path) {
        copy = mem_strdup(path, 0);
        if (!copy) {
            return 0;
        }
    }
    mem_free(next_override_path);
    next_override_path = copy;
    return 1;
}

/*---------------------------- Operations --------------------------------*/

int userdata_save_savefile(int num, const void *data, uint32_t size, const char *title,
                           const char *desc, int image)
{
    if (num < 0 || !data || !title || !desc) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SAVE_SAVEFILE);
    if (!params) {
        return 0;
    }
    params->sysparams.savefile_num = num;
    // Only the pointer is stored, unlike the texts below, so the caller must keep the data
    // unchanged until the operation has finished.
    params->sysparams.save_data = data;
    params->sysparams.save_size = size;
    if (!copy_texts(params, title, desc)) {
        return abandon(params);
    }
    // A picture that cannot be captured leaves the save without one.
    if (image) {
        capture_picture(params, image);
    }
    return start_operation(params);
}

int userdata_load_savefile(int num, void **data_ret, uint32_t *size_ret, int *image_ret)
{
    // image_ret may be null, when the caller does not want the picture.
    if (num < 0 || !data_ret || !size_ret) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_LOAD_SAVEFILE);
    if (!params) {
        return 0;
    }
    params->sysparams.savefile_num = num;
    // Nothing is written through these pointers now; they are filled in when userdata_get_result()
    // finds success.
    params->load_data_ret = data_ret;
    params->load_size_ret = size_ret;
    params->load_image_ret = image_ret;
    return start_operation(params);
}

int userdata_delete_savefile(int num)
{
    if (num < 0) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_DELETE_SAVEFILE);
    if (!params) {
        return 0;
    }
    params->sysparams.savefile_num = num;
    return start_operation(params);
}

int userdata_scan_savefiles(int first, int count, uint8_t **data_ret)
{
    if (first < 0 || count <= 0 || !data_ret) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SCAN_SAVEFILES);
    if (!params) {
        return 0;
    }
    params->sysparams.savefile_num = first;
    params->sysparams.scan_count = count;
    // Allocated before the thread starts, so running out of memory is answered with 0 at once. On
    // success the buffer goes to the caller.
    params->sysparams.scan_buffer = static_cast<uint8_t *>(mem_alloc(count, 0, MEM_ALLOC_CLEAR));
    if (!params->sysparams.scan_buffer) {
        return abandon(params);
    }
    params->scan_ret = data_ret;
    return start_operation(params);
}

int userdata_save_settings(const void *data, uint32_t size, const char *title,
                           const char *desc)
{
    if (!data || !title || !desc) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SAVE_SETTINGS);
    if (!params) {
        return 0;
    }
    params->sysparams.save_data = data;
    params->sysparams.save_size = size;
    if (!copy_texts(params, title, desc)) {
        // The override path already belongs to the record, so abandon() drops it too.
        return abandon(params);
    }
    return start_operation(params);
}

int userdata_load_settings(void **data_ret, uint32_t *size_ret)
{
    if (!data_ret || !size_ret) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_LOAD_SETTINGS);
    if (!params) {
        return 0;
    }
    params->load_data_ret = data_ret;
    params->load_size_ret = size_ret;
    return start_operation(params);
}

int userdata_save_screenshot(int texture_id)
{
    if (!texture_id) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SAVE_SCREENSHOT);
    if (!params) {
        return 0;
    }
    // Here the picture is the whole operation, so a failed capture ends it, unlike in
    // userdata_save_savefile().
    if (!capture_picture(params, texture_id)) {
        return abandon(params);
    }
    return start_operation(params);
}

int userdata_save_data(const char *path, const void *data, uint32_t size)
{
    if (!path || !data) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SAVE_DATA);
    if (!params) {
        return 0;
    }
    // The path is borrowed like the data: both must stay valid until the operation has finished.
    // The load and delete calls below borrow their path the same way.
    params->sysparams.datafile_path = path;
    params->sysparams.save_data = data;
    params->sysparams.save_size = size;
    return start_operation(params);
}

int userdata_load_data(const char *path, void **data_ret, uint32_t *size_ret)
{
    if (!path || !data_ret || !size_ret) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_LOAD_DATA);
    if (!params) {
        return 0;
    }
    params->sysparams.datafile_path = path;
    params->load_data_ret = data_ret;
    params->load_size_ret = size_ret;
    return start_operation(params);
}

int userdata_delete_data(const char *path)
{
    if (!path) {
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_DELETE_DATA);
    if (!params) {
        return 0;
    }
    params->sysparams.datafile_path = path;
    return start_operation(params);
}

int userdata_register_stats(const UserStatInfo *stat_info, int num_stat_info)
{
    if (!stat_info || num_stat_info <= 0) {
        return fail_start();
    }
    mutex_lock(stats_mutex);
    // The old table goes first, together with any changes not yet stored.
    discard_stats();
    stats = static_cast<StatEntry *>(mem_alloc(int64_t(sizeof(StatEntry)) * num_stat_info,
                                               alignof(StatEntry), MEM_ALLOC_CLEAR));
    bool ok = stats != nullptr;
    for (int i = 0; ok && i < num_stat_info; i++) {
        const int type = stat_info[i].type;
        // The range test relies on the type constants running in order from FLAG to DOUBLE_MAX.
        // find_stat() sees only the entries accepted so far, so identifiers 1, 2, 1 fail at the
        // third, and one bad entry rejects the whole set.
        if (type < USERDATA_STAT_FLAG || type > USERDATA_STAT_DOUBLE_MAX
            || find_stat(stat_info[i].id)) {
            ok = false;
            break;
        }
        // The count grows one entry at a time, which is what keeps the duplicate search within
        // filled entries.
        stats[num_stats++].info = stat_info[i];
    }
    if (!ok) {
        discard_stats();
        mutex_unlock(stats_mutex);
        return fail_start();
    }

    UserDataParams *params = new_params(SYS_USERDATA_LOAD_STATS);
    if (!params) {
        mutex_unlock(stats_mutex);
        return 0;
    }
    // The copy needs the lock because it reads the table; the values array below is sized from the
    // argument, which by now equals num_stats.
    const bool copied = copy_stat_info(params);
    mutex_unlock(stats_mutex);
    params->sysparams.stat_values =
        static_cast<double *>(mem_alloc(int64_t(sizeof(double)) * num_stat_info, 0,
                                        MEM_ALLOC_CLEAR));
    if (!copied || !params->sysparams.stat_values) {
        return abandon(params);
    }
    return start_operation(params);
}

int userdata_update_stats(void)
{
    mutex_lock(stats_mutex);
    bool any = false;
    for (int i = 0; i < num_stats; i++) {
        any = any || stats[i].updated;
    }
    // Having nothing to store answers 0, the same as a failed start.
    if (!any) {
        mutex_unlock(stats_mutex);
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_SAVE_STATS);
    if (!params) {
        mutex_unlock(stats_mutex);
        return 0;
    }
    SysUserDataParams *sys = &params->sysparams;
    sys->stat_values = static_cast<double *>(
        mem_alloc(int64_t(sizeof(double)) * num_stats, 0, 0));
    sys->stat_updated = static_cast<uint8_t *>(mem_alloc(num_stats, 0, 0));
    // Everything that can fail comes before the flags are cleared, so after a failure the changes
    // are still marked for the next update.
    if (!sys->stat_values || !sys->stat_updated || !copy_stat_info(params)) {
        mutex_unlock(stats_mutex);
        return abandon(params);
    }
    for (int i = 0; i < num_stats; i++) {
        sys->stat_values[i] = stats[i].value;
        sys->stat_updated[i] = stats[i].updated;
        // Cleared as the snapshot is taken, not when the save ends: a change made meanwhile marks
        // the entry again and goes out with the next update. undo_stats() restores the marks if
        // the save fails.
        stats[i].updated = 0;
    }
    mutex_unlock(stats_mutex);
    return start_operation(params);
}

int userdata_clear_stats(void)
{
    mutex_lock(stats_mutex);
    // No table means that nothing is registered.
    if (!stats) {
        mutex_unlock(stats_mutex);
        return fail_start();
    }
    UserDataParams *params = new_params(SYS_USERDATA_CLEAR_STATS);
    if (!params) {
        mutex_unlock(stats_mutex);
        return 0;
    }
    if (!copy_stat_info(params)) {
        mutex_unlock(stats_mutex);
        return abandon(params);
    }
    for (int i = 0; i < num_stats; i++) {
        // The values in memory drop to zero at once, without waiting for the stored ones, and
        // undo_stats() does not bring them back if the operation fails.
        stats[i].value = 0;
        stats[i].updated = 0;
    }
    mutex_unlock(stats_mutex);
    return start_operation(params);
}

/*------------------------- Following operations -------------------------*/

int userdata_get_status(int id)
{
    UserDataParams *params = lookup(id);
    if (!params) {
        // An unknown identifier counts as finished, so a polling loop on it ends.
        return 1;
    }
    if (params->thread) {
        if (thread_is_running(params->thread)) {
            return 0;
        }
        // The thread has ended, so this collects its exit code and releases its identifier. The
        // record stays until userdata_get_result() is called.
        wait_thread(params);
    }
    return 1;
}

void userdata_wait(int id)
{
    UserDataParams *params = lookup(id);
    if (params) {
        // Only waits; the result still has to be collected to free the record.
        wait_thread(params);
    }
}

int userdata_get_result(int id)
{
    UserDataParams *params = lookup(id);
    if (!params) {
        return 0;
    }
    // The order matters: the result is set by the wait, the delivery needs the record, and
    // free_params() ends both the record and its identifier. A second call with the same
    // identifier answers 0.
    wait_thread(params);
    const int result = params->result;
    if (result) {
        deliver(params);
    } else {
        undo_stats(params);
    }
    free_params(params);
    return result;
}

/*---------------------------- Statistics --------------------------------*/

double userdata_get_stat(int id)
{
    mutex_lock(stats_mutex);
    const StatEntry *entry = find_stat(id);
    // An unregistered statistic reads as 0, just like one with no value yet.
    const double value = entry ? entry->value : 0;
    mutex_unlock(stats_mutex);
    return value;
}

int userdata_set_stat(int id, double value)
{
    // Refused before the switch, since the plain double type below would store it unchecked.
    if (std::isnan(value)) {
        return 0;
    }
    mutex_lock(stats_mutex);
    StatEntry *entry = find_stat(id);
    if (!entry) {
        mutex_unlock(stats_mutex);
        return 0;
    }
    switch (entry->info.type) {
    case USERDATA_STAT_FLAG:
        // A flag can only go from 0 to 1. Any nonzero value is stored as 1; passing 0, or setting
        // it again, succeeds without a change.
        if (value != 0 && entry->value == 0) {
            entry->value = 1;
            entry->updated = 1;
        }
        break;
    case USERDATA_STAT_UINT32:
    case USERDATA_STAT_UINT32_MAX:
        // Accepts whole numbers from 0 to 4294967295: 3.5, -1 and 4294967296 are refused.
        if (value < 0 || value != std::floor(value) || value >= 4294967296.0) {
            mutex_unlock(stats_mutex);
            return 0;
        }
        // The MAX type keeps the larger value: with 10 stored, 7 is ignored and 12 replaces it,
        // and both calls answer 1. The plain type marks the entry even when the value is the same.
        if (entry->info.type == USERDATA_STAT_UINT32 || value > entry->value) {
            entry->value = value;
            entry->updated = 1;
        }
        break;
    case USERDATA_STAT_DOUBLE:
        entry->value = value;
        entry->updated = 1;
        break;
    case USERDATA_STAT_DOUBLE_MAX:
        // Only a strictly larger value is stored and marked, so repeating the maximum causes no
        // new save.
        if (value > entry->value) {
            entry->value = value;
            entry->updated = 1;
        }
        break;
    }
    mutex_unlock(stats_mutex);
    return 1;
}
