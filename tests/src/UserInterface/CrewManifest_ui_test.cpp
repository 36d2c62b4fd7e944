// labels: ui long
// The crew tab of the ship window in a real window, every click and key made
// with xdotool: a crew member renamed by a click on the name, typing and
// Enter; another dismissed through the confirmation dialog; crew brought up
// to nine by the command prompt, which opens the tab locked until one is
// dismissed.  Every change is read from the ship, then from the run save
// loaded again.
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/EquipmentBox.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ui_game.h"

namespace CrewManifest_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;

void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

// The long names of the player's living crew aboard the player ship.
std::vector<std::string> CrewNames(ShipManager &ship)
{
    std::vector<std::string> names;
    for (CrewMember *crew : ship.GetCrewList()) {
        if (!crew->bDead && !crew->IsDrone()) names.push_back(crew->GetLongName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Where a point of the crew window is on screen, the ship window's shift
// added.
Point OnScreen(CommandGui &gui, Point p) { return p + gui.shipScreens.move; }

// A click on a slot's dismiss button, then on the dialog's yes.
bool DismissThroughDialog(ui_game::Game &game, int slot)
{
    CommandGui &gui = game.Gui();
    CrewManifest &window = gui.crewScreen;
    if (!game.Click(OnScreen(gui, window.crewBoxes.at(slot)->location + Point(50, 76)))) return false;
    // The window sees the request when it draws.
    if (!game.FramesUntil([&] { return window.confirmingDelete == slot; }, 300, true)) return false;
    const Globals::Rect yes = window.deleteDialog.yesButton.GetHitBox();
    if (!game.Click(OnScreen(gui, Point(yes.x + yes.w / 2, yes.y + yes.h / 2)))) return false;
    return game.FramesUntil([&] { return window.confirmingDelete < 0; });
}

TEST(CrewWindowUi, RenameDismissAndOverCapacityLock)
{
    ui_game::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(kSeed)) << game.Error();
    Settings::SetCommandConsole(true);
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));
    AnswerDialogs(game);

    // The ship window opens on its first tab; its crew tab button.
    game.Key("u");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.shipScreens.bOpen; }));
    const Button &crewTab = *gui.shipScreens.buttons.at(1);
    const Globals::Rect tab = crewTab.GetHitBox();
    ASSERT_TRUE(game.Click(OnScreen(gui, Point(tab.x + tab.w / 2, tab.y + tab.h / 2))));
    CrewManifest &window = gui.crewScreen;
    ASSERT_TRUE(game.FramesUntil([&] { return window.bOpen; }));
    const std::vector<std::string> before = CrewNames(game.Player());
    ASSERT_GE(before.size(), 3u) << "a ship with crew to dismiss";

    // Rename the first member: click the name, type, Enter.
    CrewMember *renamed = window.crewBoxes.at(0)->item.pCrew;
    ASSERT_NE(renamed, nullptr);
    ASSERT_TRUE(game.Click(OnScreen(gui, window.crewBoxes.at(0)->location + Point(50, 56))));
    ASSERT_TRUE(game.FramesUntil([&] { return window.crewBoxes.at(0)->bQuickRenaming; }));
    // The field starts on the old name: clear it as a player does.
    for (size_t i = 0; i < renamed->GetLongName().size(); ++i) game.Key("BackSpace");
    game.Type("Vega");
    game.Key("Return");
    // Enter ends the field; the slot applies the name when it draws.
    ASSERT_TRUE(game.FramesUntil([&] { return !window.crewBoxes.at(0)->bQuickRenaming; }, 300, true));
    EXPECT_TRUE(Has(CrewNames(game.Player()), "Vega"));

    // Dismiss the second member.
    const std::string dismissed = window.crewBoxes.at(1)->item.pCrew->GetLongName();
    ASSERT_NE(dismissed, "Vega");
    ASSERT_TRUE(DismissThroughDialog(game, 1));
    std::vector<std::string> now = CrewNames(game.Player());
    EXPECT_EQ(now.size(), before.size() - 1);
    EXPECT_FALSE(Has(now, dismissed));
    EXPECT_TRUE(Has(now, "Vega"));

    // Up to nine crew by the prompt: the ninth opens the crew tab, locked.
    game.Key("Escape");
    ASSERT_TRUE(game.FramesUntil([&] { return !gui.shipScreens.bOpen; }));
    const auto crewCount = [] { return CrewMemberFactory::Factory.GetPlayerCrewCount(); };
    for (int added = 0; crewCount() < 9 && added < 9; ++added) {
        const int had = crewCount();
        game.Key("l");
        ASSERT_TRUE(game.FramesUntil([&] { return gui.inputBox.bOpen; }));
        game.Type("crew human");
        game.Key("Return");
        ASSERT_TRUE(game.FramesUntil([&] { return crewCount() == had + 1; })) << "crew " << had + 1;
    }
    ASSERT_EQ(crewCount(), 9);
    ASSERT_TRUE(game.FramesUntil([&] { return gui.shipScreens.bOpen && window.bOpen; }));
    EXPECT_TRUE(window.LockWindow());
    EXPECT_FALSE(window.crewBoxes.at(CrewManifest::overCapacitySlot)->IsEmpty());
    // Escape does not leave a locked window.
    game.Key("Escape");
    game.FramesUntil([] { return false; }, 10);
    EXPECT_TRUE(gui.shipScreens.bOpen);

    const std::vector<std::string> before9 = CrewNames(game.Player());
    const std::string ninth = window.crewBoxes.at(CrewManifest::overCapacitySlot)->item.pCrew->GetLongName();
    const std::string second = window.crewBoxes.at(1)->item.pCrew->GetLongName();
    ASSERT_TRUE(DismissThroughDialog(game, 1));
    EXPECT_FALSE(window.LockWindow());
    EXPECT_EQ(crewCount(), 8);
    now = CrewNames(game.Player());
    EXPECT_EQ(std::count(now.begin(), now.end(), second), std::count(before9.begin(), before9.end(), second) - 1);
    EXPECT_TRUE(Has(now, ninth));
    game.Key("Escape");
    ASSERT_TRUE(game.FramesUntil([&] { return !gui.shipScreens.bOpen; }));

    // The run saved and loaded again keeps the names and the count.
    WorldManager &world = game.Run().World();
    world.SaveGame();
    const std::string save = FileHelper::getSaveFile();
    ASSERT_TRUE(world.LoadGame(save));
    game.Frame();
    // Names come back to the pool the recruits draw from, so the dismissed
    // are told by the whole list, not by name.
    const std::vector<std::string> loaded = CrewNames(game.Player());
    EXPECT_EQ(loaded, now);
    EXPECT_EQ(loaded.size(), 8u);
    EXPECT_TRUE(Has(loaded, "Vega"));
}

}  // namespace

}  // namespace CrewManifest_ui_test
