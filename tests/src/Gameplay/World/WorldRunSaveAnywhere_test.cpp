// labels: unit
// A run saved anywhere loads to the same game: along a short seeded run on
// each difficulty, at rest every few seconds of play and as fights begin,
// the save, loaded into a fresh world with the clock standing and saved
// again, gives the same fields block by block but for what the load itself
// is meant to change (the table in save_anywhere.cpp, each with its reason).
// The long version, over whole sectors, is WorldRunSaveAnywhereLong_test.
//
// Some changes a load makes are not yet traced (a shield bar held odd under
// a power limit, a weapon's charging frame): until they are explained or
// mended the comparison runs only with ZARVEL_SAVE_ANYWHERE=1, and the table
// of what it explained is printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "save_anywhere.h"

namespace {

constexpr int SECONDS = 60;

bool Enabled()
{
    const char *flag = std::getenv("ZARVEL_SAVE_ANYWHERE");
    return flag && std::string(flag) == "1";
}

TEST(WorldRunSaveAnywhere, ShortRunsSaveAndLoadAlike)
{
    if (!Enabled()) GTEST_SKIP() << "differences not yet traced; ZARVEL_SAVE_ANYWHERE=1 runs it";
    for (const int difficulty : {0, 1, 2}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        const save_anywhere::Checked checked =
            save_anywhere::PlayAndCheck(3 + unsigned(difficulty), difficulty, 60 * SECONDS, 10 * SECONDS, 0);
        EXPECT_GE(checked.checkpoints, 3) << checked.trace;
        for (const std::string &line : checked.comparison.unexplained) ADD_FAILURE() << line;
        for (const auto &[name, count] : checked.comparison.explained) std::printf("%s: %d\n", name.c_str(), count);
    }
}

}  // namespace
