/*
 * Steps a 64-bit linear congruential generator and cuts the narrower results from the top of the
 * new state, because the low bits of such a generator repeat with short periods. The _r functions
 * advance the caller's state; the plain ones share random_state.
 */
#include <quarn/random.h>

#include "sysdep/sys-misc.h"

namespace {

uint64_t random_state = 1;

inline uint64_t advance(uint64_t *state)
{
    *state = *state * UINT64_C(0x5851F42D4C957F2D) + 1;
    return *state;
}

}  // namespace

int32_t random32_r(uint64_t *state)
{
    // Keeps 31 bits, so the result runs from 0 to 2147483647.
    return static_cast<int32_t>(advance(state) >> 33);
}

uint32_t urandom32_r(uint64_t *state)
{
    return static_cast<uint32_t>(advance(state) >> 32);
}

int64_t random64_r(uint64_t *state)
{
    return static_cast<int64_t>(advance(state) >> 1);
}

uint64_t urandom64_r(uint64_t *state)
{
    return advance(state);
}

double frandom_r(uint64_t *state)
{
    // 53 bits fit a double exactly, so the result stays below 1.
    return static_cast<double>(advance(state) >> 11) * 0x1p-53;
}

float frandomf_r(uint64_t *state)
{
    return static_cast<float>(advance(state) >> 40) * 0x1p-24f;
}

int32_t random32(void) { return random32_r(&random_state); }
uint32_t urandom32(void) { return urandom32_r(&random_state); }
int64_t random64(void) { return random64_r(&random_state); }
uint64_t urandom64(void) { return urandom64_r(&random_state); }
double frandom(void) { return frandom_r(&random_state); }
float frandomf(void) { return frandomf_r(&random_state); }

void srandom32(uint32_t seed)
{
    random_state = seed;
}

void srandom64(uint64_t seed)
{
    random_state = seed;
}

void srandom_env(void)
{
    random_state += sys_random_seed();
}
