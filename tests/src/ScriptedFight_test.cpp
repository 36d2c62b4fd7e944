// labels: render long
// A first fight played as a player plays it, through the application's
// frame with the built package: every key, move, click and typed letter
// comes from the scripted platform layer, frames are 15.625 ms and the game's
// random source is seeded.  The start dialog is answered with "1"; the
// command prompt ("l", then "load zv_auto_scout 1" and Enter: the prompt
// inverts case) brings an enemy; weapon 1 is armed with "1" and aimed with a
// click on an enemy room a frame after the pointer moved there; the shot
// flies; Space pauses and resumes.
//
// Frames are drawn at each click and check and every 8th frame (drawing
// moves the random source through the screen shake, so the same script draws
// the same frames).  The whole script runs twice from one seed and must give
// the same trace.
#include "CApp.h"
#include "CompleteShip.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <quarn/input.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scripted_fight.h"

namespace {

constexpr unsigned kSeed = 20261215;
constexpr const char *kEnemy = "zv_auto_scout";

class Fight {
public:
    explicit Fight(scripted_fight::Game &game) : game(game), gui(game.Gui()) {}

    // A frame, drawn when it is a check or every 8th frame.
    void Frame(bool check = false)
    {
        const bool draw = check || game.frames % 8 == 0;
        game.Frame(draw);
        if (game.frames % 120 == 0) Note("tick");
    }
    bool Until(const std::function<bool()> &done, int cap)
    {
        for (int i = 0; i < cap; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Note(const std::string &what)
    {
        std::ostringstream line;
        line << game.frames << " " << what << " hull " << game.Player().ship.hullIntegrity.first;
        if (ShipManager *enemy = game.Enemy()) line << " enemy " << enemy->ship.hullIntegrity.first;
        line << " shots " << game.World().space.projectiles.size() << " draws " << Globals::RNG.DrawCount() << "\n";
        trace += line.str();
    }
    // Answers every dialog with its first choice.
    void AnswerDialogs()
    {
        for (int i = 0; i < 20 && gui.choiceBox.bOpen; ++i) {
            game.Press(KEY_1);
            Frame(true);
            Note("answered");
        }
    }
    // The screen point of an enemy room's centre.
    Point RoomOnScreen(int room)
    {
        const Pointf c = game.Enemy()->GetRoomCenter(room);
        const CombatControl &combat = gui.combatControl;
        return Point(combat.position.x + combat.targetPosition.x + int(c.x),
                     combat.position.y + combat.targetPosition.y + int(c.y));
    }
    ProjectileFactory *Weapon1() { return game.Player().weaponSystem->weapons.at(0); }

    scripted_fight::Game &game;
    CommandGui &gui;
    std::string trace;
};

std::string PlayFight(scripted_fight::Game &game)
{
    EXPECT_TRUE(game.Start(kSeed, "PLAYER_SHIP_HARD")) << game.Error();
    // The console is a developer's tool: only code switches it on.
    Settings::SetCommandConsole(true);
    Fight fight(game);
    CommandGui &gui = fight.gui;
    ShipManager &player = game.Player();

    // The run opens on its first beacon's dialog.
    EXPECT_TRUE(fight.Until([&] { return gui.choiceBox.bOpen; }, 60));
    fight.AnswerDialogs();
    EXPECT_FALSE(gui.choiceBox.bOpen);

    // The console brings the enemy; the player's ship makes room for it.
    game.Press(KEY_L);
    fight.Frame(true);
    EXPECT_TRUE(gui.inputBox.bOpen) << "l opens the command prompt";
    game.Type(std::string("load ") + kEnemy + " 1");
    game.Press(KEY_ENTER);
    fight.Frame(true);
    EXPECT_TRUE(fight.Until([&] { return game.Enemy() != nullptr; }, 60));
    if (!game.Enemy()) return fight.trace;
    fight.Note("enemy");
    fight.AnswerDialogs();
    EXPECT_EQ(gui.shipPosition.x, 200 + player.ship.horizontal_shift) << "the player's ship moves aside";

    // Weapon 1 arms, and a click on the enemy's first room aims it there.
    // The player's weapons start unpowered and the weapon bar cannot power
    // one yet: the set-up powers weapon 1.
    player.PowerWeapon(fight.Weapon1(), true, false);
    game.Press(KEY_1);
    fight.Frame(true);
    EXPECT_EQ(gui.combatControl.weapControl.armedWeapon, fight.Weapon1()) << "1 arms weapon 1";
    const Point room = fight.RoomOnScreen(0);
    game.Move(room.x, room.y);
    fight.Frame(true);
    game.Click(room.x, room.y);
    fight.Frame(true);
    const Pointf centre = game.Enemy()->GetRoomCenter(0);
    // Every shot of the volley goes to the room's centre.
    EXPECT_FALSE(fight.Weapon1()->targets.empty());
    for (const Pointf &aim : fight.Weapon1()->targets) {
        EXPECT_EQ(aim.x, centre.x);
        EXPECT_EQ(aim.y, centre.y);
    }
    EXPECT_EQ(fight.Weapon1()->targetId, 1) << "aimed at the enemy ship";
    fight.Note("aimed");
    EXPECT_TRUE(fight.Until([&] { return !game.World().space.projectiles.empty(); }, 1200)) << "the shot flies";
    fight.Note("fired");

    // Space pauses: the hulls and the shots in flight stand still, and the
    // banner's pulse runs; Space again resumes.
    game.Press(KEY_SPACE);
    fight.Frame(true);
    EXPECT_TRUE(gui.bPaused);
    const int hull = player.ship.hullIntegrity.first, enemyHull = game.Enemy()->ship.hullIntegrity.first;
    std::vector<Pointf> shots;
    for (Projectile *p : game.World().space.projectiles) shots.push_back(p->position);
    const float pulse = gui.pause_animation;
    for (int i = 0; i < 16; ++i) fight.Frame(true);
    EXPECT_EQ(player.ship.hullIntegrity.first, hull);
    EXPECT_EQ(game.Enemy()->ship.hullIntegrity.first, enemyHull);
    EXPECT_EQ(game.World().space.projectiles.size(), shots.size());
    for (size_t i = 0; i < shots.size() && i < game.World().space.projectiles.size(); ++i) {
        EXPECT_EQ(game.World().space.projectiles[i]->position.x, shots[i].x) << "shot " << i;
        EXPECT_EQ(game.World().space.projectiles[i]->position.y, shots[i].y) << "shot " << i;
    }
    EXPECT_NE(gui.pause_animation, pulse) << "the pause banner is drawn";
    fight.Note("paused");
    game.Press(KEY_SPACE);
    fight.Frame(true);
    EXPECT_FALSE(gui.bPaused);

    return fight.trace;
}

TEST(ScriptedFight, OneSeedOneTraceTwice)
{
    scripted_fight::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    const std::string first = PlayFight(game);
    ASSERT_FALSE(HasFailure()) << first;
    const std::string second = PlayFight(game);
    EXPECT_EQ(first, second);
}

}  // namespace
