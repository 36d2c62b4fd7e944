// The one-copy lock on POSIX: an exclusive lock on a file.
#include "SingleInstance.h"

#include "Utilities/FileHelper.h"

#include <quarn/userdata.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *LOCK_NAME = "com_brevondale_apps_zarvel.lock";

// Makes every missing folder of path (which ends with '/').
void make_folders(const std::string &path)
{
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
    }
}

// Opens the lock file, never waiting on a FIFO.  What a lock file never is
// (a FIFO, a folder, a link, a device node) is cleared from its name first,
// as the engine clears the temporary names of its saves, so that it cannot
// leave the game running without the lock.  -1 with errno set on failure.
int open_lock_file(const std::string &path)
{
    for (int clears_left = 4;; clears_left--) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
        int error = errno;
        struct stat st;
        if (fd >= 0) {
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
            close(fd);
            error = ENXIO;
        }
        const bool obstacle = error == ENXIO || error == EISDIR || error == ELOOP;
        if (!obstacle || clears_left == 0 || !userdata_clear_name(path.c_str())) {
            errno = error;
            return -1;
        }
    }
}

}  // namespace

// Beside the profile and the run save it guards: every start that would
// share those files finds the same lock, whatever else its environment holds.
std::string SingleInstance::LockPath()
{
    return FileHelper::getUserFolder() + LOCK_NAME;
}

SingleInstance::Result SingleInstance::Acquire()
{
    Release();
    failure.clear();
    const std::string path = LockPath();
    make_folders(path.substr(0, path.rfind('/') + 1));
    const int fd = open_lock_file(path);
    if (fd < 0) {
        failure = std::strerror(errno);
        return UNAVAILABLE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock = fd;
        return ACQUIRED;
    }
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return HELD_ELSEWHERE;
    failure = std::strerror(error);
    return UNAVAILABLE;
}

void SingleInstance::Release()
{
    if (lock >= 0) close(static_cast<int>(lock));
    lock = -1;
}
