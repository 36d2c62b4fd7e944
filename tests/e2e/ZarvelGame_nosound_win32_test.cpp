// labels: e2e nosound wine_profile wine_display
// Without any sound device the Windows program still reaches its main loop,
// silent, and ends on a close request.
#include <gtest/gtest.h>

#include "game_program.h"

namespace {

TEST(ZarvelGameWin32NoSound, ReachesTheMainLoopSilent)
{
    win32_game::Process game("ZarvelGame.exe");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(win32_game::wait_for_log_line(game, "Running Game!")) << win32_game::read_file("Zarvel.log");
    EXPECT_EQ(win32_game::close_game_windows(), 0ul);
    EXPECT_EQ(game.wait(), 0ul);
}

}  // namespace
