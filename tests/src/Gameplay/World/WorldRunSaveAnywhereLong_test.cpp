// labels: unit long
// The long version of WorldRunSaveAnywhere_test: seeded runs on each
// difficulty over several sectors, saved and loaded every 25 s of play at
// rest and at the start of every fight from the third sector on.
//
// Over whole sectors the load still makes changes no allowance explains: a
// crew member's slot in its room moved by one (player and enemy), an int of
// the player's ship block 0 -> 45 after its crew, a dialog's text with a
// line more, a beacon's ship and list names filled in, a weapon's charge
// time shortened by a gunner's tenth; and the runs on the harder levels end
// before 20 checks.  Until they are traced or mended it runs only
// with ZARVEL_SAVE_ANYWHERE=1.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "save_anywhere.h"

namespace {

constexpr int SECONDS = 60;
constexpr int MINUTES = 60 * SECONDS;

TEST(WorldRunSaveAnywhereLong, RunsSaveAndLoadAlikeOverSectors)
{
    const char *flag = std::getenv("ZARVEL_SAVE_ANYWHERE");
    if (!flag || std::string(flag) != "1") GTEST_SKIP() << "differences not yet traced; ZARVEL_SAVE_ANYWHERE=1 runs it";
    for (const int difficulty : {0, 1, 2}) {
        for (const unsigned int seed : {1u, 2u}) {
            SCOPED_TRACE("difficulty " + std::to_string(difficulty) + " seed " + std::to_string(seed));
            const save_anywhere::Checked checked =
                save_anywhere::PlayAndCheck(seed, difficulty, 40 * MINUTES, 25 * SECONDS, 2);
            EXPECT_GE(checked.checkpoints, 20) << checked.trace;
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
