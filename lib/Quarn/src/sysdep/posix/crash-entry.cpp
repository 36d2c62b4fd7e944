#include "sysdep/posix/crash.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "main.h"
#include "sysdep/sys-misc.h"

void fpu_configure(void)
{
#if defined(__x86_64__) || defined(__i386__)
    // Bits 13-14 rounding (cleared: to nearest), 6 denormals are zero,
    // 7-12 the exception masks, 15 flush to zero.
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x9FC0u);
#endif
}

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
