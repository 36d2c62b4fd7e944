// labels: ui long
// The power column in a real window on the test's own X server, over the
// package's first player ship, every click and key made with xdotool: a
// click on the first system's icon (the shields) adds a layer and a right
// click removes one, its own key adds and with shift removes, a bound "power_1" adds;
// after each step the reactor's free bars (read back from the window) are
// green and the bar above them an outline.  With the reactor empty a click
// is refused and "warning_no_power" starts.

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"
#include "Utilities/WarningMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ui_game.h"

namespace SystemControl_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;
// The first box's icon centre: box (58, 269) in a panel at (0, 382), + 32.
const Point kFirstIcon(90, 683);

using render_frame::Rgba;

bool Near(const Rgba &a, const Rgba &b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

std::string Show(const Rgba &c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

class PowerColumnUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.Ok()) << game.Error();
        ASSERT_TRUE(game.Start(kSeed)) << game.Error();
        CommandGui &gui = game.Gui();
        game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60);
        AnswerDialogs(game);
        ASSERT_FALSE(gui.choiceBox.bOpen);
        ASSERT_FALSE(gui.sysControl.sysBoxes.empty());
        first = gui.sysControl.sysBoxes.front()->pSystem;
    }

    int Free() { return game.Player().GetAvailablePower().first; }

    // After a drawn frame: the reactor's free bars green, the one above
    // them (a bar in use) a white outline.
    void ExpectReactor(const std::string &step)
    {
        game.Frame(true);
        const int free = Free();
        for (int i = 0; i < free; i++) {
            const Rgba got = game.Pixel(12, 686 - 9 * i);
            EXPECT_TRUE(Near(got, Rgba{100, 255, 100})) << step << ": free bar " << i << " is " << Show(got);
        }
        const Rgba above = game.Pixel(12, 686 - 9 * free);
        EXPECT_TRUE(Near(above, Rgba{255, 255, 255})) << step << ": bar " << free << " is " << Show(above);
    }

    // Runs `act`, then frames until the first system's power is `want`.
    void Step(const std::string &what, int want, const std::function<void()> &act)
    {
        SCOPED_TRACE(what);
        act();
        EXPECT_TRUE(game.FramesUntil([&] { return first->GetPowerLevel() == want; }, 120))
            << what << ": power " << first->GetPowerLevel() << ", wanted " << want;
        ExpectReactor(what);
    }

    ui_game::Game game;
    ShipSystem *first = nullptr;
};

TEST_F(PowerColumnUi, ClicksAndKeysMoveTheFirstSystemsPower)
{
    ASSERT_EQ(first->GetId(), SYSTEM_SHIELDS) << "the first player ship leads with shields";
    ASSERT_GE(first->GetPowerLevel(), 2);
    ASSERT_GT(Free(), 0);
    const int p = first->GetPowerLevel();
    Settings::SetHotkey("ship_info", 0);
    Settings::SetHotkey("power_1", SDLK_u);

    // Shields move a whole layer (two bars) at a time.
    const int low = p - 2;
    Step("right click", low, [&] { ASSERT_TRUE(game.Click(kFirstIcon, 3)); });
    Step("click", p, [&] { ASSERT_TRUE(game.Click(kFirstIcon, 1)); });
    Step("shift+a", low, [&] { game.Key("a", "shift"); });
    Step("a", p, [&] { game.Key("a"); });
    Step("shift+a again", low, [&] { game.Key("a", "shift"); });
    Step("power_1", p, [&] { game.Key("u"); });
}

TEST_F(PowerColumnUi, AnEmptyReactorRefusesWithAWarning)
{
    ASSERT_GT(first->GetPowerLevel(), 0);
    game.Key("a", "shift");
    ASSERT_TRUE(game.FramesUntil([&] { return Free() > 0; }, 120));
    // The bar freed is taken from the reactor's size: none left to give.
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    reactor->currentPower.second = reactor->currentPower.first;
    ASSERT_EQ(Free(), 0);
    const int p = first->GetPowerLevel();
    ASSERT_TRUE(game.Click(kFirstIcon, 1));
    WarningMessage *warning = game.Gui().sysControl.notEnoughPower;
    ASSERT_TRUE(game.FramesUntil([&] { return warning->tracker.Running(); }, 120)) << "warning_no_power";
    EXPECT_EQ(first->GetPowerLevel(), p);
}

}  // namespace

}  // namespace SystemControl_ui_test
