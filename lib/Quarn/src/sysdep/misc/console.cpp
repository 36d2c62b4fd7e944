// Formatted console output, over each system's sys_console_write().

#include "sysdep/misc/console.h"

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/sys-misc.h"

void sys_console_vprintf(const char *format, va_list args)
{
    va_list measure_args;
    // Measuring uses up the argument list it is given, so it runs on a copy and args stays fresh
    // for the formatting pass below.
    va_copy(measure_args, args);
    const int len = vstrformat(nullptr, 0, format, measure_args);
    va_end(measure_args);

    char *text = static_cast<char *>(mem_alloc(static_cast<int64_t>(len) + 1, 1, MEM_ALLOC_TEMP));
    if (!text) {
        return;
    }
    // The terminator needs the extra byte but is not written out.
    vstrformat(text, len + 1, format, args);
    sys_console_write(text, static_cast<size_t>(len));
    mem_free(text);
}
