#include "sysdep/posix/crash.h"

#include "main.h"
#include "sysdep/sys-misc.h"

int posix_entry(int argc, const char **argv)
{
    posix_crash_install_handlers();
    // Read now, before any service starts and relies on it.
    posix_executable_dir();
    fpu_configure();

    const int result = quarn__main(argc, argv);
    if (result == 2) {
        posix_crash_failed_start();
    }
    return result;
}
