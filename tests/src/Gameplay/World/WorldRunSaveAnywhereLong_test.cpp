// labels: unit long
// The long version of WorldRunSaveAnywhere_test: seeded runs on each
// difficulty over several sectors, saved and loaded every 25 s of play at
// rest and at the start of every fight from the third sector on.  A run
// that ends (the harder levels' runs are often lost by the fifth sector)
// is checked as far as it went.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "save_anywhere.h"

namespace WorldRunSaveAnywhereLong_test {

namespace {

constexpr int SECONDS = 60;
constexpr int MINUTES = 60 * SECONDS;

TEST(WorldRunSaveAnywhereLong, RunsSaveAndLoadAlikeOverSectors)
{
    for (const int difficulty : {0, 1, 2}) {
        for (const unsigned int seed : {1u, 2u}) {
            SCOPED_TRACE("difficulty " + std::to_string(difficulty) + " seed " + std::to_string(seed));
            const save_anywhere::Checked checked =
                save_anywhere::PlayAndCheck(seed, difficulty, 40 * MINUTES, 25 * SECONDS, 2);
            EXPECT_GE(checked.checkpoints, checked.ended ? 10 : 20) << checked.trace;
            for (const std::string &line : checked.comparison.unexplained) ADD_FAILURE() << line;
            std::printf("difficulty %d seed %u: %d checks, %d at fights, to sector %d\n", difficulty, seed,
                        checked.checkpoints, checked.fights, checked.sector + 1);
            for (const auto &[name, count] : checked.comparison.explained) {
                std::printf("  %s: %d\n", name.c_str(), count);
            }
        }
    }
}

}  // namespace

}  // namespace WorldRunSaveAnywhereLong_test
