#pragma once

#include <string>

// The one-copy-per-user lock: an exclusive lock on a file in the user's
// runtime folder (else the data folder), held while the game runs and
// released by closing the file or by the system when the process ends.
class SingleInstance {
public:
    enum Result {
        ACQUIRED,
        HELD_ELSEWHERE,
        // The lock file could not be opened: the game starts without it.
        UNAVAILABLE,
    };

    SingleInstance() = default;
    ~SingleInstance() { Release(); }
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Result Acquire();
    void Release();

    // Where the lock file lives for the current environment.
    static std::string LockPath();

private:
    int fd = -1;
};
