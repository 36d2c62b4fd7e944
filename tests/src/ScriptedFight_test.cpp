// labels: render long
// A first fight played as a player plays it, through the application's
// frame with the built package: every key, move, click and typed letter
// comes from the scripted platform layer, frames are 15.625 ms and the game's
// random source is seeded.  The start dialog is answered with "1"; the
// command prompt ("l", then "load zv_auto_scout 1" and Enter: the prompt
// inverts case) brings an enemy; a click on weapon box 1 powers weapon 1,
// "1" arms it and a click on the enemy's weapons room a frame after the
// pointer moved there aims it; the shot flies; Space pauses and resumes.  The weapon is
// then armed by a click on its box and aimed again at each charge until the
// enemy is destroyed (any dialog answered
// with "1"), and once the drive reads ready "j" and a click on a
// neighbouring beacon jump there.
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
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <quarn/input.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rasterise.h"
#include "scripted_fight.h"

namespace ScriptedFight_test {

namespace {

constexpr unsigned kSeed = 20261215;
// ZARVEL_FIGHT_SEED plays the script from another seed, to try one out.
unsigned Seed()
{
    const char *seed = std::getenv("ZARVEL_FIGHT_SEED");
    return seed ? unsigned(std::strtoul(seed, nullptr, 10)) : kSeed;
}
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
    // The enemy's weapons room, where a player aims first to silence it.
    int TargetRoom()
    {
        const int room = game.Enemy()->GetSystemRoom(SYSTEM_WEAPONS);
        return room < 0 ? 0 : room;
    }
    Point RoomOnScreen(int room)
    {
        const Pointf c = game.Enemy()->GetRoomCenter(room);
        const CombatControl &combat = gui.combatControl;
        return Point(combat.position.x + combat.targetPosition.x + int(c.x),
                     combat.position.y + combat.targetPosition.y + int(c.y));
    }
    ProjectileFactory *Weapon1() { return game.Player().weaponSystem->weapons.at(0); }
    // A click on the weapon bar's first box, the pointer arriving there from
    // a pixel to the left (the bar counts a press from the move before it):
    // it powers an unpowered weapon and arms a powered one.
    void ClickWeaponBox1()
    {
        const WeaponControl &bar = gui.combatControl.weapControl;
        const Point at = bar.location + bar.boxes.at(0)->location + Point(47, 19);
        game.Move(at.x - 1, at.y);
        Frame(true);
        game.Move(at.x, at.y);
        Frame(true);
        game.Click(at.x, at.y);
        Frame(true);
    }

    scripted_fight::Game &game;
    CommandGui &gui;
    std::string trace;
};

std::string PlayFight(scripted_fight::Game &game)
{
    EXPECT_TRUE(game.Start(Seed(), "PLAYER_SHIP_HARD")) << game.Error();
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

    // The player's weapons start unpowered: a click on weapon box 1 powers
    // weapon 1 without arming it, "1" then arms it, and a click on the
    // enemy's weapons room aims it there.
    fight.ClickWeaponBox1();
    EXPECT_TRUE(fight.Weapon1()->powered) << "a click on box 1 powers weapon 1";
    EXPECT_EQ(gui.combatControl.weapControl.armedWeapon, nullptr) << "powering does not arm";
    game.Press(KEY_1);
    fight.Frame(true);
    EXPECT_EQ(gui.combatControl.weapControl.armedWeapon, fight.Weapon1()) << "1 arms weapon 1";
    const Point room = fight.RoomOnScreen(fight.TargetRoom());
    game.Move(room.x, room.y);
    fight.Frame(true);
    game.Click(room.x, room.y);
    fight.Frame(true);
    const Pointf centre = game.Enemy()->GetRoomCenter(fight.TargetRoom());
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

    // Fire to destruction: each time weapon 1 stands charged and unaimed it
    // is armed (a click on its box) and aimed at the same room again.  Every fall of the enemy's hull is one shot of it
    // landing: never more than its damage; the console is not opened again.
    const int shotDamage = fight.Weapon1()->blueprint->damage.iDamage;
    int enemyLeft = game.Enemy()->ship.hullIntegrity.first;
    int hits = 0;
    for (int i = 0; i < 12000 && game.Enemy() && !testing::Test::HasFailure(); ++i) {
        if (gui.choiceBox.bOpen) {
            fight.AnswerDialogs();
            continue;
        }
        ProjectileFactory *weapon = fight.Weapon1();
        // Should a hit on the weapons have taken its power, box 1 powers it
        // again when the system can.
        if (!weapon->powered && player.GetSystemAvailablePower(3) >= weapon->requiredPower - weapon->iBonusPower) {
            fight.ClickWeaponBox1();
            continue;
        }
        if (weapon->ReadyToFire() && weapon->targets.empty()) {
            // A second click on the box arms the powered weapon.
            fight.ClickWeaponBox1();
            EXPECT_EQ(gui.combatControl.weapControl.armedWeapon, weapon) << "a click on box 1 arms weapon 1";
            const Point at = fight.RoomOnScreen(fight.TargetRoom());
            game.Move(at.x, at.y);
            fight.Frame(true);
            game.Click(at.x, at.y);
            fight.Frame(true);
            EXPECT_FALSE(weapon->ReadyToFire() && weapon->targets.empty()) << "the click aims weapon 1";
            fight.Note("volley");
        } else {
            fight.Frame();
            ShipManager *enemy = game.Enemy();
            const int now = enemy ? enemy->ship.hullIntegrity.first : 0;
            if (now != enemyLeft) {
                EXPECT_LT(now, enemyLeft) << "the enemy's hull only falls";
                EXPECT_LE(enemyLeft - now, shotDamage) << "one shot at a time";
                enemyLeft = now;
                ++hits;
                fight.Note("hit");
            }
        }
        EXPECT_FALSE(gui.inputBox.bOpen) << "no console line but the one that brought the enemy";
    }
    EXPECT_EQ(game.Enemy(), nullptr) << "the enemy is destroyed";
    EXPECT_EQ(enemyLeft, 0);
    EXPECT_GT(hits, 0);
    fight.Note("destroyed");

    // The drive charges; "j" opens the map and a click on a neighbouring
    // beacon jumps there for one fuel.  Engines or piloting the enemy broke
    // are mended as a player mends them: "q" selects the whole crew and a
    // right-click on the system's room sends it there.
    int sentTo = -1;
    auto mend = [&](int system) {
        if (player.SystemFunctions(system)) return false;
        const int room = player.GetSystemRoom(system);
        if (room < 0 || room == sentTo) return true;
        const Pointf c = player.GetRoomCenter(room);
        const Point at = gui.shipPosition + Point(int(c.x), int(c.y));
        game.Press(KEY_Q);
        game.Move(at.x, at.y);
        fight.Frame(true);
        game.RightClick(at.x, at.y);
        fight.Frame(true);
        sentTo = room;
        fight.Note("crew sent to room " + std::to_string(room));
        return true;
    };
    EXPECT_TRUE(fight.Until(
        [&] {
            if (gui.choiceBox.bOpen) fight.AnswerDialogs();
            if (!gui.choiceBox.bOpen && !mend(SYSTEM_ENGINES)) mend(SYSTEM_PILOT);
            return !gui.choiceBox.bOpen && gui.zarvelButton.CurrentLook() == ZarvelButton::Look::Ready;
        },
        6000))
        << "the jump button reads ready; engines " << player.SystemFunctions(SYSTEM_ENGINES) << " piloting "
        << player.SystemFunctions(SYSTEM_PILOT) << " crew " << player.GetCrewList().size();
    fight.Note("ready");
    StarMap &map = game.World().starMap;
    Location *from = map.currentLoc;
    EXPECT_TRUE(from && !from->connectedLocations.empty());
    if (!from || from->connectedLocations.empty()) return fight.trace;
    Location *to = from->connectedLocations.front();
    const int fuel = player.fuel_count;
    game.Press(KEY_J);
    fight.Frame(true);
    EXPECT_TRUE(map.bOpen) << "j opens the map";
    const Point beacon(int(map.position.x + map.translation.x + to->loc.x),
                       int(map.position.y + map.translation.y + to->loc.y));
    game.Move(beacon.x, beacon.y);
    fight.Frame(true);
    EXPECT_EQ(map.potentialLoc, to) << "the beacon is hovered";
    game.Click(beacon.x, beacon.y);
    fight.Frame(true);
    fight.Note("jump");
    EXPECT_EQ(player.fuel_count, fuel - 1);
    int arrivals = 0;
    bool windowWhileJumping = false;
    for (int i = 0; i < 1200 && arrivals == 0; ++i) {
        fight.Frame();
        if (player.GetIsJumping() && (gui.choiceBox.bOpen || map.bOpen)) windowWhileJumping = true;
        if (map.currentLoc != from) ++arrivals;
    }
    // A while more: the arrival is reported once.
    Location *reached = map.currentLoc;
    for (int i = 0; i < 64; ++i) {
        if (gui.choiceBox.bOpen) break;
        fight.Frame();
        if (map.currentLoc != reached) ++arrivals;
    }
    EXPECT_FALSE(windowWhileJumping) << "no window while jumping";
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(reached, to) << "the ship arrives at the beacon clicked";
    EXPECT_EQ(player.fuel_count, fuel - 1);
    fight.Note("arrived");

    return fight.trace;
}

TEST(ScriptedFight, OneSeedOneTraceTwice)
{
    scripted_fight::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    // Its frames are drawn for what drawing does to the game, never read.
    rasterise::Off noPixels;
    const std::string first = PlayFight(game);
    ASSERT_FALSE(HasFailure()) << first;
    const std::string second = PlayFight(game);
    EXPECT_EQ(first, second);
}

}  // namespace

}  // namespace ScriptedFight_test
