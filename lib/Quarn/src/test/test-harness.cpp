// The engine's internal self-test hook. This build carries no internal tests.

#include <quarn/misc.h>

int run_internal_tests(const char *tests_to_run)
{
    return 1;
}
