#pragma once

#include <deque>
#include <initializer_list>

// The runtime library's generator that old runs were played with, kept as
// the game's own code so its sequence is the same on every platform.
namespace crt {

inline constexpr int RAND_MAX_VALUE = 32767;

void srand(unsigned int seed);
// 0 ... 32767.
int rand();

}  // namespace crt

// Chooses the generator behind every random draw of the game: the runtime
// generator above, or the engine's random32.
class RandomNumberGenerator {
public:
    int Get();
    void SetSeed(unsigned int seed);
    void SetUseSysRand(bool use) { useSysRand = use; }
    bool GetUseSysRand() const { return useSysRand; }
    int GetMax() const;

    // Test seam, never set by the game: queued values are answered first, in
    // order; every draw is counted either way.
    void QueueForTest(std::initializer_list<int> values) { queued.insert(queued.end(), values); }
    void ResetForTest()
    {
        queued.clear();
        draws = 0;
    }
    long long DrawCount() const { return draws; }

private:
    bool useSysRand = false;
    std::deque<int> queued;
    long long draws = 0;
};

// An amount read from data: min to max inclusive (max 0: always min), or 0
// with the chance chanceNone.
struct RandomAmount {
    int min = 0;
    int max = 0;
    float chanceNone = -1.0f;

    RandomAmount() = default;
    RandomAmount(int min, int max, float chanceNone) : min(min), max(max), chanceNone(chanceNone) {}

    int SelectAmount() const;
};
