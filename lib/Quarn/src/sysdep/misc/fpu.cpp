#include "sysdep/misc/fpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void fpu_configure(void)
{
#if defined(__x86_64__) || defined(__i386__)
    // Bits 13-14 rounding (cleared: to nearest), 6 denormals are zero,
    // 7-12 the exception masks, 15 flush to zero.
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x9FC0u);
#endif
}
