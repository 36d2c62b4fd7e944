#pragma once

// Thread rules shared by the platform layers: priority levels, and the
// translation between engine affinity bits (bit k = the k-th core available
// to the process) and system CPU bits, over the process's affinity mask.
// Only the first 64 take part.

#include <cstdint>

// Engine bits beyond the usable cores are dropped; a zero process mask
// counts as CPU 0 alone.
uint64_t affinity_to_system(uint64_t engine, uint64_t process_mask);

// All ones when the process mask is 0.
uint64_t affinity_from_system(uint64_t system, uint64_t process_mask);

// Cores in the process mask (a zero mask counts as one core), at least 1.
int affinity_num_cores(uint64_t process_mask);

// Priorities follow the Windows levels: idle (-15) and time-critical (15)
// stand as they are, anything else lies between lowest (-2) and highest (2).
int thread_clamp_priority(int priority);
