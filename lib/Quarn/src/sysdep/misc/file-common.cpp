// The sys_file_* functions that are the same on every system.

#include "sysdep/misc/file-common.h"

#include <quarn/syserr.h>

#include "sysdep/misc/file-async.h"

bool file_path_given(const char *path)
{
    if (!path) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return false;
    }
    if (!*path) {
        sys_file_set_error(SYSERR_FILE_NOT_FOUND, 0);
        return false;
    }
    return true;
}

int64_t sys_file_size(SysFile *fh)
{
    if (!fh) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return sys_file_place(fh)->filesize;
}

int sys_file_seek(SysFile *fh, int64_t pos, int how)
{
    // A null file shares the error path with an unknown origin, which leaves the old position
    // untouched. An out-of-range target is clamped and still succeeds: 50 past the end of a
    // 100-byte file stores 100.
    SysFilePlace *place = fh ? sys_file_place(fh) : nullptr;
    if (!place || !file_seek_target(place->filepos, place->filesize, pos, how, &place->filepos)) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return 1;
}

int64_t sys_file_tell(SysFile *fh)
{
    if (!fh) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return sys_file_place(fh)->filepos;
}

int sys_file_read(SysFile *fh, void *buf, int len)
{
    if (!fh || !buf || len < 0) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return -1;
    }
    // sys_file_pread() takes only lengths above 0, so an empty read ends here.
    if (len == 0) {
        return 0;
    }
    SysFilePlace *place = sys_file_place(fh);
    const int count = sys_file_pread(fh, buf, len, place->filepos);
    // Advances by the bytes delivered, not by len, since a read may stop short at end of file; the
    // -1 of a failure must not move the position back.
    if (count > 0) {
        place->filepos += count;
    }
    return count;
}

int sys_file_read_at(SysFile *fh, void *buf, int len, int64_t filepos)
{
    if (!fh || !buf || len < 0 || filepos < 0) {
        sys_file_set_error(SYSERR_INVALID_PARAMETER, 0);
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    // The stored position is neither used nor changed, so sequential reads carry on where they
    // were.
    return sys_file_pread(fh, buf, len, filepos);
}
