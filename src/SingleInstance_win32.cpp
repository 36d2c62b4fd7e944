// The one-copy lock on Windows: a named mutex, which the system drops when
// the process that made it ends.
#include "SingleInstance.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::string SingleInstance::LockPath()
{
    return "com_brevondale_apps_zarvel";
}

SingleInstance::Result SingleInstance::Acquire()
{
    Release();
    failure.clear();
    const HANDLE mutex = CreateMutexA(nullptr, TRUE, LockPath().c_str());
    if (!mutex) {
        failure = "error " + std::to_string(GetLastError());
        return UNAVAILABLE;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return HELD_ELSEWHERE;
    }
    lock = reinterpret_cast<intptr_t>(mutex);
    return ACQUIRED;
}

void SingleInstance::Release()
{
    if (lock != -1) {
        ReleaseMutex(reinterpret_cast<HANDLE>(lock));
        CloseHandle(reinterpret_cast<HANDLE>(lock));
    }
    lock = -1;
}
