#pragma once

// What a fuzz target's last input came to, for targets that keep a world
// from input to input: the seed replay runs the corpus in order and then
// backwards, and each seed must come to the same outcome both times, as it
// would in a world of its own.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

extern "C" const char *ZarvelFuzzOutcome(void);

namespace fuzz_outcome {

// The file's length and FNV-1a hash, as text ("-" when it cannot be read).
inline std::string OfFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "-";
    uint64_t hash = 1469598103934665603ull;
    size_t length = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it, ++length) {
        hash ^= static_cast<unsigned char>(*it);
        hash *= 1099511628211ull;
    }
    return std::to_string(length) + ":" + std::to_string(hash);
}

}  // namespace fuzz_outcome
