// The one-copy lock on POSIX: an exclusive lock on a file.
#include "SingleInstance.h"

#include "Utilities/FileHelper.h"

#include <cerrno>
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
    const std::string path = LockPath();
    make_folders(path.substr(0, path.rfind('/') + 1));
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return UNAVAILABLE;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock = fd;
        return ACQUIRED;
    }
    const int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? HELD_ELSEWHERE : UNAVAILABLE;
}

void SingleInstance::Release()
{
    if (lock >= 0) close(static_cast<int>(lock));
    lock = -1;
}
