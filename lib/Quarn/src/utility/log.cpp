// The engine keeps no log file of its own; the platform layer's sys_log_*
// functions serve callers that want one.

#include <quarn/misc.h>

void log_to_file(const char *name)
{
}
