#pragma once

// ZARVEL_BENCH_BRIEF=1 in the environment (the benchmarks' brief runs among the
// tests) asks for a few frames, rounds or starts: a run that shows the benchmark
// still builds and works, not one whose figures mean anything.

#include <cstdlib>
#include <cstring>

namespace bench_brief {

inline bool on()
{
    const char *v = std::getenv("ZARVEL_BENCH_BRIEF");
    return v && *v && std::strcmp(v, "0") != 0;
}

// `full` for a measurement, `brief` for a brief run.
inline int count(int full, int brief) { return on() ? brief : full; }

}  // namespace bench_brief
