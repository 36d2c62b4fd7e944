// labels: unit
// The game over window without a display: its width from the title and the
// button labels, measured in hand-made faces whose every glyph advances one
// pixel (a label of n letters makes a button n + 6 wide), where the buttons
// go, the commands it hands over, the credits in front of it after a
// victory, and when it asks for the title music.

#include "UserInterface/GameOver.h"
#include "UserInterface/TextButton.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Gameplay/TutorialManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "toolkit_faces.h"

namespace GameOver_test {

namespace {

class GameOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{62, 1}, {64, 1}});
        Labels(1, 1, {1, 1, 1, 1});
        CFPS::FPSControl.SpeedFactor = 1.0f;
    }
    void TearDown() override
    {
        TutorialManager::Tutorial.bRunning = false;
        toolkit_faces::Clear();
        Globals::Library.dictionary.clear();
        graphics_recorder::uninstall();
    }

    // Titles of `title` letters, the statistics label and the four lower
    // labels of the given lengths.
    static void Labels(int title, int stats, std::array<int, 4> lower)
    {
        auto &d = Globals::Library.dictionary;
        d["gameover_title_victory"] = std::string(title, 'v');
        d["gameover_title_gameover"] = std::string(title, 'g');
        d["gameover_button_stats"] = std::string(stats, 's');
        const char *ids[4] = {"gameover_button_restart", "gameover_button_hangar", "gameover_button_mainmenu",
                              "gameover_button_quit"};
        for (int i = 0; i < 4; ++i) d[ids[i]] = std::string(lower[i], 'b');
    }

    static void Click(GameOver &window, TextButton *button)
    {
        const Point at(button->position.x + 5, button->position.y + 5);
        window.MouseMove(at.x, at.y);
        window.MouseClick(at.x, at.y);
    }
};

// W = max(481, S + 405, T + 224, L) with L = 10 + the lower buttons' widths
// + 22 each, rounded up to a width ending in 1; the spare width P goes into
// three gaps, (P + 1) / 3 first, then half the rest rounded up.
TEST_F(GameOverTest, TheWidthAndTheButtonsFollowTheLabels)
{
    const struct {
        const char *what;
        int title, stats;
        std::array<int, 4> lower;
        int width;
        std::array<int, 3> gaps;
    } cases[] = {
        {"short labels", 1, 1, {1, 1, 1, 1}, 481, {118, 119, 118}},
        {"title 258: 482", 258, 1, {1, 1, 1, 1}, 491, {122, 122, 121}},
        {"title 257: 481", 257, 1, {1, 1, 1, 1}, 481, {118, 119, 118}},
        {"statistics 77 wide", 1, 71, {1, 1, 1, 1}, 491, {122, 122, 121}},
        {"statistics 86 wide", 1, 80, {1, 1, 1, 1}, 491, {122, 122, 121}},
        {"statistics 87 wide", 1, 81, {1, 1, 1, 1}, 501, {125, 125, 125}},
        // L = 10 + 126 * 4 + 88 = 602: 611, P = 9.
        {"wide lower labels", 1, 1, {120, 120, 120, 120}, 611, {3, 3, 3}},
        // L = 601 exactly: no gaps, 22 pixels between the buttons.
        {"lower labels filling the frame", 1, 1, {120, 120, 120, 119}, 601, {0, 0, 0}},
        // P = 1 and P = 2.
        {"one spare pixel", 1, 1, {120, 120, 119, 119}, 601, {0, 1, 0}},
        {"two spare pixels", 1, 1, {120, 119, 119, 119}, 601, {1, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Labels(c.title, c.stats, c.lower);
        for (const bool victory : {false, true}) {
            GameOver window;
            window.SetVictory(victory, "", {});
            window.OpenText("The end.");
            ASSERT_EQ(window.buttons.size(), 5u);
            EXPECT_EQ(window.boxWidth, c.width);
            EXPECT_EQ(window.boxWidth % 10, 1);
            const int x = 640 - c.width / 2;
            EXPECT_EQ(window.position, Point(x, 199));

            TextButton *stats = window.buttons[0];
            EXPECT_EQ(stats->position, Point(x + 202, 199 + 247));
            EXPECT_EQ(stats->GetSize(), Point(c.width - 405, 24));
            int at = x + 16;
            for (int i = 0; i < 4; ++i) {
                TextButton *button = window.buttons[i + 1];
                EXPECT_EQ(button->position, Point(at, 199 + 283)) << "lower button " << i;
                EXPECT_EQ(button->GetSize(), Point(c.lower[i] + 6, 24));
                at += c.lower[i] + 6 + 22 + (i < 3 ? c.gaps[i] : 0);
            }
            EXPECT_EQ(at - 22, x + c.width - 16) << "the quit button ends 16 pixels inside the frame";
        }
    }
}

TEST_F(GameOverTest, EachButtonCarriesItsCommandHandedOverOnce)
{
    const struct {
        int button;
        bool tutorial;
        int command;
    } cases[] = {
        {1, false, 0}, {1, true, 1}, {2, false, 6}, {3, false, 5}, {4, false, 2}, {4, true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << (c.tutorial ? " in the tutorial" : ""));
        TutorialManager::Tutorial.bRunning = c.tutorial;
        GameOver window;
        window.SetVictory(false, "", {});
        window.OpenText("The end.");
        EXPECT_EQ(window.GetCommand(), -1);
        EXPECT_TRUE(window.GetOpen());

        // Beside the button: nothing.
        TextButton *button = window.buttons[c.button];
        window.MouseMove(button->position.x - 1, button->position.y + 5);
        window.MouseClick(button->position.x - 1, button->position.y + 5);
        EXPECT_EQ(window.command, -1);

        Click(window, button);
        EXPECT_TRUE(window.GetOpen()) << "open until the command is collected";
        EXPECT_EQ(window.GetCommand(), c.command);
        EXPECT_FALSE(window.GetOpen());
        EXPECT_EQ(window.GetCommand(), -1);
    }
}

// The statistics button opens the statistics screen over the window and
// chooses nothing; an Escape the statistics screen does not use hides it.
TEST_F(GameOverTest, StatisticsShowOverTheWindowUntilEscape)
{
    GameOver window;
    window.SetVictory(false, "", {});
    window.OpenText("The end.");
    Click(window, window.buttons[0]);
    EXPECT_TRUE(window.bShowStats);
    EXPECT_EQ(window.GetCommand(), -1);
    EXPECT_TRUE(window.GetOpen());

    // Clicks go to the statistics screen, not to the window's buttons.
    Click(window, window.buttons[2]);
    EXPECT_EQ(window.command, -1);
    window.KeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(window.bShowStats);

    // Keys do nothing to the plain window.
    EXPECT_FALSE(window.KeyDown(SDLK_ESCAPE));
    EXPECT_TRUE(window.GetOpen());
    EXPECT_EQ(window.command, -1);

    // Opening again builds five fresh buttons and forgets the command.
    Click(window, window.buttons[3]);
    EXPECT_EQ(window.command, 5);
    window.OpenText("Again.");
    EXPECT_EQ(window.buttons.size(), 5u);
    EXPECT_EQ(window.commands, (std::vector<int>{7, 0, 6, 5, 2}));
    EXPECT_EQ(window.command, -1);
    EXPECT_EQ(window.gameoverText, "Again.");
}

// A victory covers the window with the credits: clicks do nothing, other
// keys do nothing, Escape ends them; so does their own end.
TEST_F(GameOverTest, TheCreditsCoverAVictoryUntilEscapeOrTheirEnd)
{
    GameOver window;
    window.SetVictory(true, "Kestrel", {"Ada", "Bo"});
    window.OpenText("You won.");
    EXPECT_TRUE(window.bShowingCredits);
    EXPECT_EQ(window.credits.shipName, "Kestrel");
    EXPECT_EQ(window.credits.pausing, 5.0f);

    Click(window, window.buttons[1]);
    EXPECT_EQ(window.command, -1);
    EXPECT_FALSE(window.buttons[1]->ContainsMouse()) << "the mouse does not reach the buttons";
    window.KeyDown(SDLK_SPACE);
    EXPECT_TRUE(window.bShowingCredits);
    window.KeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(window.bShowingCredits);
    Click(window, window.buttons[1]);
    EXPECT_EQ(window.GetCommand(), 0);

    window.SetVictory(true, "Kestrel", {});
    window.OpenText("You won.");
    window.OnLoop();
    EXPECT_TRUE(window.bShowingCredits);
    window.credits.scroll = -4267.0f;  // past the closing rows of an empty file
    window.OnLoop();
    EXPECT_FALSE(window.bShowingCredits);

    // A defeat after it does not restart the credits.
    window.SetVictory(false, "", {});
    window.OpenText("Lost.");
    EXPECT_FALSE(window.bShowingCredits);
    EXPECT_EQ(window.credits.scroll, -4267.0f);
}

// OnLoop runs twice a frame: at speed factor 1 each call adds 1/16, so the
// title music is asked for from the 400th call on, after a victory only.
TEST_F(GameOverTest, TheTitleMusicComesAfterTwentyFiveUnitsOfAVictory)
{
    SoundControl::audioDevice = 0;
    ASSERT_TRUE(SoundControl::Sounds.OnInit());
    for (const bool victory : {false, true}) {
        SCOPED_TRACE(victory ? "victory" : "defeat");
        SoundControl::Sounds.playlist.clear();
        GameOver window;
        window.SetVictory(victory, victory ? "Kestrel" : "", {});
        window.OpenText("The end.");
        for (int i = 0; i < 399; ++i) window.OnLoop();
        EXPECT_FLOAT_EQ(window.openedTimer, 399 / 16.0f);
        EXPECT_TRUE(SoundControl::Sounds.playlist.empty());
        window.OnLoop();
        EXPECT_EQ(SoundControl::Sounds.playlist, victory ? std::vector<std::string>{"title"}
                                                         : std::vector<std::string>{});
        // Reopening starts the timer again.
        window.OpenText("Again.");
        EXPECT_EQ(window.openedTimer, 0.0f);
    }
    SoundControl::Sounds.OnCleanup();
}

}  // namespace

}  // namespace GameOver_test
