#pragma once

#include <cstdint>
#include <string>

// The one-copy lock, held while the game runs and released by Release() or
// by the system when the process ends.  On POSIX an exclusive lock on a file
// in the user folder beside the profile and the run save, one per set of
// those files; on Windows a named mutex, one per machine.
class SingleInstance {
public:
    enum Result {
        ACQUIRED,
        HELD_ELSEWHERE,
        // The lock could not be made: the game starts without it.
        UNAVAILABLE,
    };

    SingleInstance() = default;
    ~SingleInstance() { Release(); }
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Result Acquire();
    void Release();

    // The lock's name: where the lock file lives for the current environment,
    // or the mutex's name.
    static std::string LockPath();

    // Why the last Acquire() answered UNAVAILABLE, for the player.
    const std::string &Failure() const { return failure; }

private:
    // The lock file's descriptor, or the mutex's handle; -1 while none is held.
    intptr_t lock = -1;
    std::string failure;
};
