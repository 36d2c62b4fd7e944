/*
 * Both translations walk the process mask from its lowest set bit upward, pairing engine bit k
 * with the k-th CPU found, so converting a mask one way and back keeps the bits of usable cores.
 * Nothing here holds state.
 */
#include "sysdep/misc/affinity.h"

#include <bit>

uint64_t affinity_to_system(uint64_t engine, uint64_t process_mask)
{
    if (!process_mask) {
        process_mask = 1;
    }
    uint64_t system = 0;
    for (int k = 0; process_mask && k < 64; k++) {
        // Isolates the lowest set bit. With process mask 0b1010, engine mask 0b10 passes over CPU
        // 1 and gives 0b1000.
        const uint64_t cpu_bit = process_mask & (~process_mask + 1);
        process_mask &= process_mask - 1;
        if (engine & (uint64_t(1) << k)) {
            system |= cpu_bit;
        }
    }
    return system;
}

uint64_t affinity_from_system(uint64_t system, uint64_t process_mask)
{
    if (!process_mask) {
        return ~uint64_t(0);
    }
    uint64_t engine = 0;
    for (int k = 0; process_mask; k++) {
        const uint64_t cpu_bit = process_mask & (~process_mask + 1);
        process_mask &= process_mask - 1;
        if (system & cpu_bit) {
            engine |= uint64_t(1) << k;
        }
    }
    return engine;
}

int affinity_num_cores(uint64_t process_mask)
{
    return process_mask ? std::popcount(process_mask) : 1;
}

int thread_clamp_priority(int priority)
{
    if (priority == -15 || priority == 15) {
        return priority;
    }
    return priority < -2 ? -2 : priority > 2 ? 2 : priority;
}
