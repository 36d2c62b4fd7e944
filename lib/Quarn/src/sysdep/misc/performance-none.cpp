// Neither platform layer has performance levels to choose from: only the
// normal level (0) is accepted, and levels below -2 are invalid.

#include "sysdep/sys-misc.h"

int sys_set_performance_level(int level)
{
    if (level < -2) {
        return 0;
    }
    return level == 0 ? 1 : 0;
}
