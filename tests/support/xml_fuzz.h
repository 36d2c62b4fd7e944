#pragma once

// Shared by the fuzz targets of the XML readers: the fatal hook unwinds back
// to the target instead of aborting, and `require` turns a broken invariant
// into a crash the fuzzer reports.
#include <cstdlib>

namespace xmlfuzz {

struct RejectedDocument {};

[[noreturn]] inline void reject(const char *)
{
    throw RejectedDocument();
}

inline void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace xmlfuzz
