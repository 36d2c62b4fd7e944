#pragma once
// A renderer table for benchmarks that count what a frame asks of the
// renderer: every operation goes on to the display's own renderer, and a
// benchmark replaces the entries it counts, calling the forwarders below.

#include "sysdep/sys-graphics.h"

namespace bench_counting {

// The table installed while counting; a forwarded operation runs with the
// override lifted, so that the display's own renderer does it.
inline const SysGraphicsBackend *installed = nullptr;

struct Passthrough {
    Passthrough() { sys_graphics_set_backend_override(nullptr); }
    ~Passthrough() { sys_graphics_set_backend_override(installed); }
};

#define BENCH_COUNTING_FORWARD(result, name, params, args) \
    inline result forward_##name params                    \
    {                                                      \
        Passthrough real;                                  \
        return sys_##name args;                            \
    }
QUARN_SYS_GRAPHICS_OPERATIONS(BENCH_COUNTING_FORWARD)
#undef BENCH_COUNTING_FORWARD

// Every entry a forwarder.
inline SysGraphicsBackend ForwardingTable()
{
    SysGraphicsBackend b = {
#define BENCH_COUNTING_ENTRY(result, name, params, args) forward_##name,
        QUARN_SYS_GRAPHICS_OPERATIONS(BENCH_COUNTING_ENTRY)
#undef BENCH_COUNTING_ENTRY
    };
    return b;
}

// Installs `table` (null: none) as the renderer every operation goes to.
inline void Install(const SysGraphicsBackend *table)
{
    installed = table;
    sys_graphics_set_backend_override(table);
}

}  // namespace bench_counting
