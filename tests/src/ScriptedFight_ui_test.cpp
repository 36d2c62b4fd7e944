// labels: ui long
// The start of a run and a first shot in a real window on the test's own X
// server, every key and click made with xdotool (XTEST, as a user makes
// them) and reaching the game through the window's own events and the
// application's frame: a click answers the start dialog, Space pauses and
// resumes, the command prompt brings an enemy, a click on weapon box 1
// powers weapon 1, "1" arms it and a click on an enemy room fires it; Escape
// opens the menu, and the frame after the one that opened it shows the scene
// dimmed (its pixels read back from the window).
#include "Gameplay/SpaceManager.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MenuScreen.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui_game.h"

namespace ScriptedFight_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;
constexpr const char *kEnemy = "zv_auto_scout";

using render_frame::Rgba;

bool Near(const Rgba &a, const Rgba &b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The pixels of a 16 x 12 grid over the window, as last drawn.
constexpr int GRID_X0 = 20, GRID_DX = 80, GRID_Y0 = 20, GRID_DY = 60, GRID_COLUMNS = 16;

std::vector<Rgba> Grid(ui_game::Game &game)
{
    std::vector<Rgba> pixels;
    for (int y = GRID_Y0; y < 720; y += GRID_DY) {
        for (int x = GRID_X0; x < 1280; x += GRID_DX) pixels.push_back(game.Pixel(x, y));
    }
    return pixels;
}

// Whether grid point i lies on the pause menu or its status panel, which are
// drawn over the dimmed scene.
bool OnPauseMenu(const MenuScreen &menu, size_t i)
{
    const int x = GRID_X0 + GRID_DX * int(i % GRID_COLUMNS), y = GRID_Y0 + GRID_DY * int(i / GRID_COLUMNS);
    const int height = menu.mainImage ? menu.mainImage->height_ : 0;
    const int bottom = std::max(menu.position.y, menu.statusPosition.y) + height;
    return x >= menu.position.x && x < menu.statusPosition.x + menu.achWidth && y >= menu.position.y && y < bottom;
}

// Whether grid point i lies on the pause banner, centred at (640, 558): it
// pulses while paused, so a point there may only seem to stand still.
bool OnPauseBanner(size_t i)
{
    const int x = GRID_X0 + GRID_DX * int(i % GRID_COLUMNS), y = GRID_Y0 + GRID_DY * int(i / GRID_COLUMNS);
    for (const char *name : {"Text_pause1.png", "Text_pause2.png"}) {
        const GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
        if (tex && std::abs(x - 640) <= tex->width_ / 2 && std::abs(y - 558) <= tex->height_ / 2) return true;
    }
    return false;
}

// Answers every dialog left open with its first choice.
void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

TEST(ScriptedFightUi, AClickAnswersTheDialogSpacePausesAShotFliesAndTheMenuDims)
{
    ui_game::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(kSeed)) << game.Error();
    Settings::SetCommandConsole(true);
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60)) << "the run opens on a dialog";

    // The dialog hovers on the rows it last drew.
    game.Frame(true);
    ASSERT_FALSE(gui.choiceBox.choiceBoxes.empty());
    const Globals::Rect row = gui.choiceBox.choiceBoxes.front();
    ASSERT_TRUE(game.Click(Point(row.x + row.w / 2, row.y + row.h / 2))) << "the game's cursor follows the pointer";
    ASSERT_TRUE(game.FramesUntil([&] { return !gui.choiceBox.bOpen; })) << "the click answers the dialog";
    // Whatever the answer led to, answered with its first choice.
    AnswerDialogs(game);
    ASSERT_FALSE(gui.choiceBox.bOpen);

    EXPECT_FALSE(gui.bPaused);
    game.Key("space");
    EXPECT_TRUE(game.FramesUntil([&] { return gui.bPaused; })) << "Space pauses";
    game.Key("space");
    EXPECT_TRUE(game.FramesUntil([&] { return !gui.bPaused; })) << "Space resumes";

    // The prompt inverts case: the line is typed in lower case.
    game.Key("l");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.inputBox.bOpen; })) << "l opens the command prompt";
    game.Type(std::string("load ") + kEnemy + " 1");
    game.Key("Return");
    ASSERT_TRUE(game.FramesUntil([&] { return game.Enemy() != nullptr; })) << "the prompt brings the enemy";
    AnswerDialogs(game);

    // Weapon 1, powered by a click on its box (the pointer arriving there
    // from a pixel to the left: the bar counts a press from the move before
    // it), armed with its key and aimed with a click on the enemy's first
    // room: the volley flies.
    ShipManager &player = game.Player();
    ProjectileFactory *weapon = player.weaponSystem->weapons.at(0);
    const WeaponControl &bar = gui.combatControl.weapControl;
    const Point box = bar.location + bar.boxes.at(0)->location + Point(47, 19);
    ASSERT_TRUE(game.MoveTo(box - Point(1, 0)));
    ASSERT_TRUE(game.Click(box));
    ASSERT_TRUE(game.FramesUntil([&] { return weapon->powered; })) << "a click on box 1 powers weapon 1";
    EXPECT_EQ(bar.armedWeapon, nullptr) << "powering does not arm";
    game.Key("1");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.combatControl.weapControl.armedWeapon == weapon; }))
        << "1 arms weapon 1";
    const Pointf c = game.Enemy()->GetRoomCenter(0);
    const CombatControl &combat = gui.combatControl;
    const Point room(combat.position.x + combat.targetPosition.x + int(c.x),
                     combat.position.y + combat.targetPosition.y + int(c.y));
    ASSERT_TRUE(game.Click(room));
    ASSERT_TRUE(game.FramesUntil([&] { return !weapon->targets.empty(); })) << "the click aims weapon 1";
    EXPECT_EQ(weapon->targetId, 1) << "aimed at the enemy ship";
    EXPECT_TRUE(game.FramesUntil([&] { return !game.Run().World().space.projectiles.empty(); }, 1200))
        << "the shot flies";

    // Paused, the scene stands still: a grid of its pixels is read twice
    // and those that kept their value are compared once the menu is open.
    // The frame that opens the menu draws the scene as it was; the next one
    // dims all of it to 0.15 of its colour.
    game.Key("space");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.bPaused; }));
    game.Frame(true);
    const std::vector<Rgba> paused = Grid(game);
    game.Frame();
    game.Frame(true);
    const std::vector<Rgba> still = Grid(game);
    game.Key("Escape");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.menuBox.bOpen; })) << "Escape opens the menu";
    game.Frame(true);
    const std::vector<Rgba> opening = Grid(game);
    game.Frame(true);
    const std::vector<Rgba> dimmed = Grid(game);
    ASSERT_NE(ResourceControl::GlobalResources.GetImageId("Text_pause1.png"), nullptr) << "the banner left out below";
    int compared = 0, bright = 0;
    for (size_t i = 0; i < paused.size(); ++i) {
        const Rgba &p = paused[i];
        if (!Near(still[i], p) || OnPauseMenu(gui.menuBox, i) || OnPauseBanner(i)) continue;
        ++compared;
        if (std::max({p.r, p.g, p.b}) >= 100) ++bright;
        const Rgba want{int(std::lround(p.r * 0.15)), int(std::lround(p.g * 0.15)), int(std::lround(p.b * 0.15))};
        EXPECT_TRUE(Near(opening[i], p)) << "the opening frame is not dimmed at point " << i;
        EXPECT_TRUE(Near(dimmed[i], want)) << "point " << i << " reads " << dimmed[i].r << " " << dimmed[i].g << " "
                                          << dimmed[i].b << " for " << want.r << " " << want.g << " " << want.b;
    }
    EXPECT_GE(compared, 100) << "most of the paused scene stands still";
    EXPECT_GE(bright, 5) << "the scene has bright parts to dim";
}

}  // namespace

}  // namespace ScriptedFight_ui_test
