// The process entry, linked only into programs.

#include "sysdep/posix/crash.h"

int main(int argc, char **argv)
{
    // First of all, so that even the engine's start-up is covered.
    DebugHelper_DebugInit();
    return posix_entry(argc, const_cast<const char **>(argv));
}
