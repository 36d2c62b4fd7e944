/*
 * Draws random numbers and the amounts made from them. Get answers from queued values first, then
 * from the generator the flag selects; SetSeed seeds only that one, so the flag must be set before
 * seeding. SelectAmount takes up to two draws from the shared Globals::RNG, so its settings shift
 * the sequence later callers see.
 */
#include "Utilities/Random.h"

#include "Utilities/Globals.h"

#include <quarn/random.h>

#include <cstdint>

namespace crt {

namespace {
uint32_t holdrand = 1;
}

void srand(unsigned int seed)
{
    holdrand = seed;
}

int rand()
{
    // Unsigned arithmetic wraps modulo 2^32; from seed 1 the state becomes 2745024, whose upper
    // bits give 41.
    holdrand = holdrand * 214013u + 2531011u;
    return static_cast<int>((holdrand >> 16) & 0x7FFF);
}

}  // namespace crt

int RandomNumberGenerator::Get()
{
    ++draws;
    if (!queued.empty()) {
        const int value = queued.front();
        queued.pop_front();
        return value;
    }
    return useSysRand ? crt::rand() : random32();
}

void RandomNumberGenerator::SetSeed(unsigned int seed)
{
    if (useSysRand) {
        crt::srand(seed);
    } else {
        srandom32(seed);
    }
}

int RandomNumberGenerator::GetMax() const
{
    return useSysRand ? crt::RAND_MAX_VALUE : 2147483647;
}

int RandomAmount::SelectAmount() const
{
    if (chanceNone > 0.0f) {
        const int r = Globals::RNG.Get();
        // A chance of 0.25 gives 0 for the remainders 0 to 24.
        if (100.0f * chanceNone > static_cast<float>(r % 100)) return 0;
    }
    if (max == 0) return min;
    // A reversed or empty range has no amount to draw from.
    const int64_t span = static_cast<int64_t>(max) + 1 - min;
    if (span <= 0) return min;
    const int r = Globals::RNG.Get();
    // For 2 to 5 the span is 4, so a draw of 7 gives 2 + 3 = 5.
    return static_cast<int>(min + r % span);
}
