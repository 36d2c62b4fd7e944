#pragma once

// The engine's pseudo-random generator: a 64-bit linear congruential
// generator (s = s * 0x5851F42D4C957F2D + 1) whose results come from the high
// bits of the new state.  The shared state starts at 1 and has no lock; it
// belongs to one thread at a time.  The _r forms run the same generator on a
// state the caller keeps.

#include <cstdint>

int32_t random32(void);    // 0 ... 2^31-1
uint32_t urandom32(void);
int64_t random64(void);    // 0 ... 2^63-1
uint64_t urandom64(void);
double frandom(void);      // [0, 1), 53 bits
float frandomf(void);      // [0, 1), 24 bits

int32_t random32_r(uint64_t *state);
uint32_t urandom32_r(uint64_t *state);
int64_t random64_r(uint64_t *state);
uint64_t urandom64_r(uint64_t *state);
double frandom_r(uint64_t *state);
float frandomf_r(uint64_t *state);

// The seed becomes the state as it stands (the upper half 0 for srandom32).
void srandom32(uint32_t seed);
void srandom64(uint64_t seed);
// Adds the current system time to the state, for an unrepeatable sequence.
void srandom_env(void);
