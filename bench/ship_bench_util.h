#pragma once

// What the benches over whole ships share: thread CPU time, the built
// package opened with its blueprints and animations, and a layout's room
// count.

#include "Ship/Ship.h"
#include "Utilities/AnimationControl.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "real_package.h"
#include "ship_fixtures.h"

namespace ship_bench {

inline double ThreadMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

inline int RoomCount(const std::string &layout)
{
    Ship ship(0);
    ship.Import(layout);
    const int rooms = static_cast<int>(ship.vRoomList.size());
    ship.OnCleanup();
    ship_fixtures::ResetShipTables();
    return rooms;
}

// Opens ZARVEL_DAT, or else the package the release build made next to this
// program, and reads its blueprints and animations; false, with a line
// naming `bench`, when it cannot be opened.
inline bool OpenPackage(const char *bench)
{
    if (!std::getenv("ZARVEL_DAT")) {
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        setenv("ZARVEL_DAT", (dir + "zarvel.dat").c_str(), 1);
    }
    std::string error;
    if (!real_package::open(&error)) {
        std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        return false;
    }
    real_package::load_blueprints();
    real_package::load_animations();
    return true;
}

}  // namespace ship_bench
