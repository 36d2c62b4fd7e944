// labels: unit
// One ship in play: its AI's draws on construction, teleport parties sent
// and recalled in the world's frame order, the refusals, the heal on
// departure, boarders from events, the whole-crew-dead test and the save
// block taken in the middle of a teleport.

#include "Ship/ship_manager_world.h"

#include "CompleteShip.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceManager.h"
#include "Ship/CrewAnimation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "graphics_recorder.h"
#include "ship_fixtures.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CompleteShip_test {

namespace {

using ship_world::Crew;
using ship_world::ShipWorld;
using ship_world::SystemAt;

// One frame at sixty a second, about 16.67 ms, in the milliseconds TestClock reports.
constexpr double FRAME_MS = 1000.0 / 60.0;
// TestClock is handed over as a bare function and can carry no state, so the time lives here.
// SetUp puts it back to zero and Tick is the only place that moves it on, which makes every run
// see the same times.
double clockMs = 0.0;
double TestClock() { return clockMs; }

// Gathers every line from SetUp to TearDown, building of ships included, so a test that looks for
// a message clears it just before the call it checks.
std::vector<std::string> logged;
void Collect(const char *message) { logged.emplace_back(message); }

bool Holds(const std::vector<CrewMember *> &list, const CrewMember *crew)
{
    return std::find(list.begin(), list.end(), crew) != list.end();
}

// Crew without an animation count as not teleporting instead of being read through a null pointer.
bool Teleporting(CrewMember *crew) { return crew->crewAnim != nullptr && crew->crewAnim->Teleporting(); }

// Room 9 of the teleporter is repeated as a plain number in OnPads and in the landing rooms the
// recall and save tests expect, so moving it here means changing those too. The enemy list has no
// teleporter: the parties in these tests move at the player's command.
const std::vector<SystemAt> PLAYER_SYSTEMS = {{SYSTEM_PILOT, 6, 2}, {SYSTEM_TELEPORTER, 9, 2}};
const std::vector<SystemAt> ENEMY_SYSTEMS = {{SYSTEM_PILOT, 6, 1}};

// Fixture for one or two ships in play. The ships refer to each other by raw pointer while the
// fixture owns both. Tests that loop over cases drop both ships, reset the world and build again,
// in that order, so that no party or crew carries over from one case to the next.
class CompleteShips : public ShipWorld {
public:
    void SetUp() override
    {
        ShipWorld::SetUp();
        CFPS::FPSControl = CFPS{};
        CFPS::SetClockSource(TestClock);
        clockMs = 0.0;
        // One pass of the frame counter on the test clock, so that a test's first Frame is not
        // also the first reading of that clock.
        Tick();
        // The list is a global and outlives the fixture, so lines caught by an earlier test are
        // dropped before collecting starts again.
        logged.clear();
        SetLogSink(Collect);
        // Humans with names to draw and a teleport of eight frames over a
        // second, so that a party is seen in transit.
        CrewBlueprint human;
        human.name = "human";
        BlueprintManager::Blueprints.crewBlueprints["human"] = human;
        // The flag is the sex that comes with the name, true for male. Four names leave some free
        // after the crew creation test has drawn two that must differ.
        BlueprintManager::Blueprints.nameList = {{"Ada", false}, {"Bram", true}, {"Cleo", false}, {"Dov", true}};
        BlueprintManager::Blueprints.SetUsedCrewNames({});
        AnimationControl::Animations.animations["human_teleport"] =
            Animation("people/human_teleport.png", 8, 1.0f, Pointf(0.0f, 0.0f), 280, 35, 0, 8);
    }

    void TearDown() override
    {
        // Unhooked first, so that nothing logged while the ships are taken down reaches Collect.
        SetLogSink(nullptr);
        // Both links are cut before either ship is destroyed, so neither is left pointing at a
        // freed one. The null checks are needed because some tests build one ship or none in these
        // members.
        if (player) player->SetEnemyShip(nullptr);
        if (enemy) enemy->SetEnemyShip(nullptr);
        player.reset();
        enemy.reset();
        CFPS::SetClockSource(nullptr);
        CFPS::FPSControl = CFPS{};
        // The blueprint tables are global, so whatever a test added would show up in the next one.
        // Erasing a key that was never added does nothing, which is why this can run after every
        // test.
        BlueprintManager::Blueprints.augmentBlueprints.erase("TELEPORT_HEAL");
        BlueprintManager::Blueprints.crewBlueprints.erase("human");
        BlueprintManager::Blueprints.nameList.clear();
        BlueprintManager::Blueprints.SetUsedCrewNames({});
        AnimationControl::Animations.animations.erase("human_teleport");
        // Frame primitives are kept for the program's life; drawing made some.
        ship_fixtures::FreeAnimationQuads();
        ShipWorld::TearDown();
    }

    static void Tick()
    {
        // The clock moves before the counter reads it; the other way round each frame would be
        // measured one step late.
        clockMs += FRAME_MS;
        CFPS::FPSControl.OnLoop();
    }

    // A hand-built ship handed over to a new ship in play.
    std::unique_ptr<CompleteShip> Adopt(int shipId, const std::vector<SystemAt> &systems)
    {
        Make(shipId, systems);
        // The manager passes from the fixture's list to the new ship. It has to be released before
        // the entry is popped, since popping an entry that still owns it would delete the manager.
        ShipManager *manager = ships.back().release();
        ships.pop_back();
        // Id 0 is the player's ship and any other id an enemy. The null first argument is the
        // place of the SpaceManager, which only the drawing test supplies.
        auto complete = std::make_unique<CompleteShip>(nullptr, shipId == 0, shipId);
        complete->SetShip(manager);
        return complete;
    }

    // The link is made twice, between the ships in play and between their managers, and in both
    // directions. Both ships must exist before the first link is set.
    void BuildPair()
    {
        player = Adopt(0, PLAYER_SYSTEMS);
        enemy = Adopt(1, ENEMY_SYSTEMS);
        player->SetEnemyShip(enemy.get());
        enemy->SetEnemyShip(player.get());
        player->shipManager->SetTarget(enemy->shipManager);
        enemy->shipManager->SetTarget(player->shipManager);
    }

    // The world's order: player, the crew registry twice, enemy.
    void Frame()
    {
        // Time moves once per frame, so both ships and both registry passes work with the same
        // frame time.
        Tick();
        player->OnLoop();
        CrewMemberFactory::Factory.OnLoop();
        CrewMemberFactory::Factory.OnLoop();
        enemy->OnLoop();
    }

    // Player crew standing on the teleporter pads (room 9).
    std::vector<CrewMember *> OnPads(int n)
    {
        std::vector<CrewMember *> crew;
        for (int i = 0; i < n; ++i) {
            CrewMember *c = player->shipManager->AddCrewMember(Crew("human", "Pad " + std::to_string(i)), -1,
                                                               false, 9, false);
            // The room is written directly, so the crew count as standing on the pads without a
            // frame having to run first.
            c->iRoomId = 9;
            crew.push_back(c);
        }
        return crew;
    }

    // Player crew boarding the enemy in `room`.
    std::vector<CrewMember *> Boarders(int n, int room)
    {
        std::vector<CrewMember *> crew;
        for (int i = 0; i < n; ++i) {
            // They join the enemy's roster with the last flag true, where OnPads passes false.
            // That is what lets a recall by the player pick them up from the other ship.
            crew.push_back(enemy->shipManager->AddCrewMember(Crew("human", "Away " + std::to_string(i)), -1, false,
                                                             room, true));
        }
        return crew;
    }

    // The limit of 600 frames is ten seconds on the test clock, against one second for the
    // teleport animation, so a party that never lands ends in a failed check and not in an endless
    // loop. A failed ASSERT here leaves only this helper; the calling test goes on.
    void RunUntilIdle(int limit = 600)
    {
        for (int i = 0; i < limit && !(player->leavingParty.empty() && player->arrivingParty.empty()); ++i) Frame();
        ASSERT_TRUE(player->leavingParty.empty() && player->arrivingParty.empty());
    }

    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
};

TEST_F(CompleteShips, MakingAShipDrawsTheAIsThresholds)
{
    // The combat stance, then surrender 7 % 5 + 1 = 3, then escape 12 % 5 + 1
    // = 3, moved to 12 % 5 = 2 to keep it apart.
    Globals::RNG.QueueForTest({0, 7, 12});
    // Compared as a difference, so draws made before this point do not matter.
    const long long before = Globals::RNG.DrawCount();
    CompleteShip ship(nullptr, false, 1);
    EXPECT_EQ(Globals::RNG.DrawCount() - before, 3);
    EXPECT_EQ(ship.shipAI.surrenderThreshold, 3);
    EXPECT_EQ(ship.shipAI.escapeThreshold, 2);
    EXPECT_EQ(ship.teleTargetRoom, 0);
    EXPECT_TRUE(ship.leavingParty.empty() && ship.arrivingParty.empty());
    // SetShip has not been called, so these three questions must have an answer for a ship without
    // a manager.
    EXPECT_FALSE(ship.IsBoss());
    EXPECT_FALSE(ship.IncomingFire());
    EXPECT_FALSE(ship.DeadCrew());
}

/*------------------------------ Teleport parties ---------------------------*/

TEST_F(CompleteShips, SendTakesTheFirstFourToARandomEnemyRoom)
{
    BuildPair();
    const std::vector<CrewMember *> pads = OnPads(5);
    // 23 % 10 rooms: room 3.
    Globals::RNG.QueueForTest({23});
    // Room -1 leaves the choice to the draw, while a room number such as the 8 of the save test is
    // taken as it stands.
    player->InitiateTeleport(-1, ShipAI::TELE_LEAVE);
    EXPECT_EQ(player->teleTargetRoom, 3);
    // Five stand on the pads and four go, in the order in which they were added.
    EXPECT_EQ(player->leavingParty, std::vector<CrewMember *>(pads.begin(), pads.begin() + 4));
    EXPECT_EQ(player->GetTeleportingParty(), player->leavingParty);
    // The teleporter was told: it marks the run as having teleported.
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("teleported"), 1u);

    RunUntilIdle();
    // A member who has landed must be in exactly one roster: entered in the enemy's and gone from
    // the player's.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pads[i]->GetCurrentShip(), 1) << i;
        EXPECT_EQ(pads[i]->iRoomId, 3) << i;
        EXPECT_TRUE(Holds(enemy->shipManager->vCrewList, pads[i])) << i;
        EXPECT_FALSE(Holds(player->shipManager->vCrewList, pads[i])) << i;
    }
    EXPECT_EQ(pads[4]->GetCurrentShip(), 0);
    EXPECT_TRUE(Holds(player->shipManager->vCrewList, pads[4]));
}

TEST_F(CompleteShips, RecallPlacesTheLivingOnThePadsAndDropsTheDead)
{
    BuildPair();
    const std::vector<CrewMember *> away = Boarders(2, 4);
    // For a recall the room is where the party is picked up on the enemy ship, not where it lands;
    // the landing room is the teleporter's own, 9.
    player->InitiateTeleport(4, ShipAI::TELE_ARRIVE);
    ASSERT_EQ(player->arrivingParty, away);
    EXPECT_EQ(player->GetTeleportingParty(), away);

    // One dies in transit, after leaving the enemy and before landing.
    bool killed = false;
    // RunUntilIdle cannot be used here because the test has to step in halfway. A current ship of
    // -1 marks the moment when the member has left one ship and not yet reached the other.
    for (int i = 0; i < 600 && !player->arrivingParty.empty(); ++i) {
        Frame();
        if (!killed && away[0]->GetCurrentShip() == -1) {
            away[0]->Kill(true);
            killed = true;
        }
    }
    ASSERT_TRUE(killed);
    // The dead member must not hold up the rest: the party still empties, and he ends in neither
    // roster with his ship left at -1.
    EXPECT_TRUE(player->arrivingParty.empty());
    EXPECT_FALSE(Holds(player->shipManager->vCrewList, away[0]));
    EXPECT_FALSE(Holds(enemy->shipManager->vCrewList, away[0]));
    EXPECT_EQ(away[0]->GetCurrentShip(), -1);
    EXPECT_TRUE(Holds(player->shipManager->vCrewList, away[1]));
    EXPECT_EQ(away[1]->GetCurrentShip(), 0);
    EXPECT_EQ(away[1]->iRoomId, 9);
}

TEST_F(CompleteShips, RefusedTeleportsChangeNothingAndDrawNothing)
{
    struct Case {
        const char *what;
        int command;
        // A plain function pointer, so the arranging lambdas can capture nothing and are given the
        // fixture as their argument.
        void (*arrange)(CompleteShips &);
    };
    const Case cases[] = {
        {"no command", ShipAI::TELE_NONE, [](CompleteShips &) {}},
        {"no enemy", ShipAI::TELE_LEAVE, [](CompleteShips &t) { t.player->SetEnemyShip(nullptr); }},
        {"enemy jumping", ShipAI::TELE_LEAVE, [](CompleteShips &t) { t.enemy->shipManager->bJumping = true; }},
        {"own ship jumping", ShipAI::TELE_LEAVE, [](CompleteShips &t) { t.player->shipManager->bJumping = true; }},
        {"send during a recall", ShipAI::TELE_LEAVE,
         [](CompleteShips &t) {
             t.Boarders(1, 2);
             t.player->InitiateTeleport(2, ShipAI::TELE_ARRIVE);
         }},
        {"recall during a send", ShipAI::TELE_ARRIVE,
         [](CompleteShips &t) {
             // Someone is aboard the enemy, so the recall is turned down because of the send under
             // way and not for want of anyone to fetch.
             t.Boarders(1, 2);
             t.player->InitiateTeleport(5, ShipAI::TELE_LEAVE);
         }},
    };
    for (const Case &c : cases) {
        player.reset();
        enemy.reset();
        ResetWorld(false, 7);
        BuildPair();
        // Two crew wait on the pads in each case, so a refused send is never refused merely
        // because nobody is there.
        OnPads(2);
        c.arrange(*this);
        // Taken after the arranging step, because the last two cases already have a party and a
        // target room of their own, which the refused command must leave alone.
        const std::vector<CrewMember *> leaving = player->leavingParty;
        const std::vector<CrewMember *> arriving = player->arrivingParty;
        const int room = player->teleTargetRoom;
        // A stray draw would shift every later random result of the run, so a refusal must be
        // settled before the room is drawn.
        const long long draws = Globals::RNG.DrawCount();
        player->InitiateTeleport(-1, c.command);
        EXPECT_EQ(Globals::RNG.DrawCount(), draws) << c.what;
        EXPECT_EQ(player->leavingParty, leaving) << c.what;
        EXPECT_EQ(player->arrivingParty, arriving) << c.what;
        EXPECT_EQ(player->teleTargetRoom, room) << c.what;
    }
}

TEST_F(CompleteShips, NobodyToCarryStartsNothing)
{
    BuildPair();
    player->InitiateTeleport(7, ShipAI::TELE_ARRIVE);
    // Unlike a refused command, this one is accepted and records its room; it is the empty party
    // that keeps the teleporter from being started.
    EXPECT_EQ(player->teleTargetRoom, 7);
    EXPECT_TRUE(player->arrivingParty.empty());
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("teleported"), 0u);
}

TEST_F(CompleteShips, AnEnemyWithoutRoomsIsNeverATeleportTarget)
{
    player = Adopt(0, PLAYER_SYSTEMS);
    // Never set up: its layout has no rooms.
    enemy = std::make_unique<CompleteShip>(nullptr, false, 1);
    enemy->SetShip(new ShipManager(1));
    player->SetEnemyShip(enemy.get());
    OnPads(2);
    // The random room is a draw modulo the number of rooms, which has no result for zero rooms.
    // Both the send and the boarders must therefore stop before drawing.
    const long long draws = Globals::RNG.DrawCount();
    player->InitiateTeleport(-1, ShipAI::TELE_LEAVE);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_TRUE(player->leavingParty.empty());

    // Boarders have nowhere to go either.
    enemy->AddBoarders(2, "human", true);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_TRUE(enemy->shipManager->vCrewList.empty());
    player->SetEnemyShip(nullptr);
}

TEST_F(CompleteShips, TeleportHealGivesEachMemberItsShareOfMaximumHealth)
{
    AugmentBlueprint heal;
    heal.name = "TELEPORT_HEAL";
    heal.value = 0.25f;
    BlueprintManager::Blueprints.augmentBlueprints["TELEPORT_HEAL"] = heal;
    struct Case {
        bool augment;
        float health;
        float after;
    };
    // Human crew have 100 health: a quarter of it is 25.
    for (const Case c : {Case{false, 40.0f, 40.0f}, Case{true, 40.0f, 65.0f}, Case{true, 90.0f, 100.0f}}) {
        player.reset();
        enemy.reset();
        ResetWorld(false, 7);
        BuildPair();
        if (c.augment) {
            ASSERT_TRUE(player->shipManager->AddAugmentation("TELEPORT_HEAL"));
        }
        CrewMember *sent = OnPads(1)[0];
        // Stands in room 2, the very room the party is sent to, to show that the heal goes by
        // membership of the party and not by place.
        CrewMember *back = Boarders(1, 2)[0];
        sent->health.first = c.health;
        back->health.first = c.health;
        logged.clear();
        player->InitiateTeleport(2, ShipAI::TELE_LEAVE);
        // No frame has run since the command, so the heal belongs to the departure itself and not
        // to the landing.
        EXPECT_FLOAT_EQ(sent->health.first, c.after) << c.augment << c.health;
        EXPECT_FLOAT_EQ(back->health.first, c.health) << "not in the party";
        const bool wrote = std::count(logged.begin(), logged.end(), "Teleport heal starting, value = 0.25\n") == 1;
        EXPECT_EQ(wrote, c.augment);
    }
}

/*------------------------------- Crew creation ------------------------------*/

TEST_F(CompleteShips, BoardersGatherInTheFirstOnesRoom)
{
    struct Case {
        int amount;
        bool breach;
    };
    // The two cases with nobody aboard separate the breach from the boarders: with the flag set
    // the hull still loses one point and room 7 is still breached.
    for (const Case c : {Case{3, false}, Case{3, true}, Case{0, true}, Case{0, false}}) {
        player.reset();
        enemy.reset();
        ResetWorld(false, 7);
        BuildPair();
        ShipManager &ship = *player->shipManager;
        const int hull = ship.ship.hullIntegrity.first;
        // 17 % 10 rooms: room 7, on the lower outer edge.
        Globals::RNG.QueueForTest({17});
        player->AddBoarders(c.amount, "human", c.breach);
        const std::string what = std::to_string(c.amount) + (c.breach ? " with breach" : " without breach");

        ASSERT_EQ(static_cast<int>(ship.vCrewList.size()), c.amount) << what;
        for (CrewMember *crew : ship.vCrewList) {
            EXPECT_TRUE(crew->GetIntruder()) << what;
            EXPECT_EQ(crew->iRoomId, 7) << what;
            // Boarders beam in only when there is no breach; with one they are simply there.
            EXPECT_EQ(Teleporting(crew), !c.breach) << what;
            // Health never gets as low as -100 in a living member, so this limit amounts to
            // fighting on until death.
            EXPECT_FLOAT_EQ(crew->GetBoardingGoal().fHealthLimit, -100.0f) << what;
        }
        EXPECT_EQ(ship.ship.hullIntegrity.first, hull - (c.breach ? 1 : 0)) << what;
        EXPECT_EQ(ship.ship.ContainsHullBreach(7).second, c.breach ? 1 : 0) << what;
    }
}

TEST_F(CompleteShips, CrewFromTheConsoleArriveAndBoardersFightToTheEnd)
{
    BuildPair();
    CrewMember *own = player->AddCrewMember("human", "", false);
    CrewMember *intruder = player->AddCrewMember("human", "Named", true);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(intruder, nullptr);
    // The drawn name brings its sex; a given name keeps the default.
    const std::map<std::string, bool> &names = BlueprintManager::Blueprints.nameList;
    ASSERT_EQ(names.count(own->GetLongName()), 1u);
    EXPECT_EQ(own->GetBlueprint().male, names.at(own->GetLongName()));
    EXPECT_EQ(intruder->GetLongName(), "Named");
    EXPECT_TRUE(intruder->GetBlueprint().male);
    EXPECT_TRUE(Teleporting(own));
    EXPECT_TRUE(Teleporting(intruder));
    EXPECT_FLOAT_EQ(intruder->GetBoardingGoal().fHealthLimit, -100.0f);
    EXPECT_NE(own->GetBoardingGoal().fHealthLimit, -100.0f);

    // From an event: an unnamed blueprint is given a free name.
    CrewBlueprint unnamed = Crew("human", "");
    unnamed.crewNameLong = TextString("", true);
    CrewMember *gained = player->AddCrewMember(unnamed, false);
    ASSERT_NE(gained, nullptr);
    ASSERT_EQ(names.count(gained->GetLongName()), 1u);
    // The first name is in use by now, so the draw has to pass over it.
    EXPECT_NE(gained->GetLongName(), own->GetLongName());
    EXPECT_EQ(gained->GetBlueprint().male, names.at(gained->GetLongName()));

    const size_t before = player->shipManager->vCrewList.size();
    // A null first argument must add nobody, whatever number comes with it.
    player->AddCrewMember(nullptr, 3);
    EXPECT_EQ(player->shipManager->vCrewList.size(), before);
}

/*------------------------------ Whole crew dead -----------------------------*/

TEST_F(CompleteShips, DeadCrewCountsTheCloneWaitingOnlyWhileTheBayWorks)
{
    struct Case {
        const char *what;
        int bayHealth;  // -1: no clone bay
        bool waiting;
        bool automated;
        bool dead;
    };
    // The first two cases differ only in the bay's health, 0 against 1, and that alone turns the
    // answer. An automated ship has no crew to lose, so an empty one does not count as dead.
    const Case cases[] = {
        {"wrecked bay, one waiting", 0, true, false, true},
        {"working bay, one waiting", 1, true, false, false},
        {"no bay, nobody", -1, false, false, true},
        {"automated, nobody", -1, false, true, false},
    };
    for (const Case &c : cases) {
        player.reset();
        enemy.reset();
        ResetWorld(false, 7);
        std::vector<SystemAt> systems = ENEMY_SYSTEMS;
        if (c.bayHealth >= 0) systems.push_back({SYSTEM_CLONEBAY, 5, 2});
        enemy = Adopt(1, systems);
        ShipManager &ship = *enemy->shipManager;
        // The clone system is touched only when the case put a bay in the list.
        if (c.bayHealth >= 0) ship.cloneSystem->healthState.first = c.bayHealth;
        ship.bAutomated = c.automated;
        if (c.waiting) {
            CrewMember *crew = ship.AddCrewMember(Crew("human", "Waiting"), -1, false, 2, false);
            // Marked for cloning before being killed, then taken out of the game: a dead member
            // who is still waiting for the bay.
            crew->SetCloneReady(true);
            crew->Kill(false);
            crew->SetOutOfGame();
        }
        // One registry pass comes between the death and the question, so DeadCrew is asked after
        // the registry has run.
        CrewMemberFactory::Factory.OnLoop();
        EXPECT_EQ(enemy->DeadCrew(), c.dead) << c.what;
    }
}

/*---------------------------------- Drawing ---------------------------------*/

// A shot held to one drawing layer that notes how many drawing calls had
// been made when it was drawn.
class MarkedShot : public Projectile {
public:
    MarkedShot(int layer, std::vector<size_t> &marks)
        : Projectile(Pointf(100.0f, 100.0f), 0, 1, Pointf(200.0f, 200.0f)), layer(layer), marks(marks)
    {
        // Both spaces are set to 1, the id of the ship being drawn, so that the shot belongs to
        // that ship's picture.
        currentSpace = 1;
        destinationSpace = 1;
    }
    int ForceRenderLayer() override { return layer; }
    void OnRenderSpecific(int) override { marks.push_back(graphics_recorder::calls().size()); }

    int layer;
    // Refers to a vector of the test, which must outlive any drawing of the shot.
    std::vector<size_t> &marks;
};

TEST_F(CompleteShips, TheShipIsDrawnBetweenTheShotsBeneathAndOverIt)
{
    SpaceManager space;
    std::vector<size_t> beneath;
    std::vector<size_t> over;
    // The upper shot is added first, so the right order can only come from the layers and not from
    // the order of adding.
    space.AddProjectile(new MarkedShot(1, over));
    space.AddProjectile(new MarkedShot(2, beneath));
    Make(1, ENEMY_SYSTEMS);
    CompleteShip ship(&space, false, 1);
    ship.SetShip(ships.back().release());
    ships.pop_back();

    // Cleared after the ship is built, so the marks count from the first call of this drawing.
    graphics_recorder::clear();
    ship.OnRenderShip(false, false);
    const size_t drawn = graphics_recorder::calls().size();
    // Beneath: before anything else; over: after the whole ship.
    ASSERT_EQ(beneath, std::vector<size_t>{0});
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0], drawn);
    // Without this check a ship that drew nothing would pass, since the mark of the upper shot
    // would equal a count of zero.
    EXPECT_GT(drawn, 0u);
    // The space was declared before the two vectors and outlives them, so the shots are cleared
    // while the vectors they refer to still exist.
    space.Clear();
}

/*---------------------------------- Saving ----------------------------------*/

TEST_F(CompleteShips, ASaveDuringATeleportRestoresThePartyThatIsLeaving)
{
    struct Case {
        const char *what;
        int command;
    };
    for (const Case c : {Case{"send", ShipAI::TELE_LEAVE}, Case{"recall", ShipAI::TELE_ARRIVE}}) {
        player.reset();
        enemy.reset();
        ResetWorld(false, 7);
        BuildPair();
        const std::vector<CrewMember *> crew = c.command == ShipAI::TELE_LEAVE ? OnPads(2) : Boarders(2, 8);
        player->InitiateTeleport(8, c.command);
        const std::vector<CrewMember *> party = player->GetTeleportingParty();
        ASSERT_EQ(party, crew) << c.what;
        // Two frames are some 33 ms of a one-second animation, so the save falls in the middle of
        // the teleport.
        Frame();
        Frame();

        const int out = FileHelper::createBinaryFile("state.sav");
        player->SaveState(out);
        ASSERT_TRUE(FileHelper::closeBinaryFile(out));

        // The jump and the zeroed room disturb the state on purpose: a LoadState that did nothing
        // would otherwise leave room 8 in place and pass.
        player->Jump();
        player->teleTargetRoom = 0;
        const int in = FileHelper::readBinaryFile("state.sav");
        EXPECT_TRUE(player->LoadState(in));
        FileHelper::closeBinaryFile(in);
        EXPECT_EQ(player->teleTargetRoom, 8) << c.what;
        EXPECT_EQ(player->GetTeleportingParty(), party) << c.what;
        // The party must come back on the side it was on; the list for the other direction stays
        // empty.
        EXPECT_EQ(c.command == ShipAI::TELE_LEAVE ? player->arrivingParty.size() : player->leavingParty.size(), 0u)
            << c.what;

        // The restored party lands where the first one would have.
        RunUntilIdle();
        for (CrewMember *member : crew) {
            EXPECT_EQ(member->GetCurrentShip(), c.command == ShipAI::TELE_LEAVE ? 1 : 0) << c.what;
            EXPECT_EQ(member->iRoomId, c.command == ShipAI::TELE_LEAVE ? 8 : 9) << c.what;
        }
    }
}

TEST_F(CompleteShips, LoadingATargetRoomTheEnemyLacksFallsBackToRoomZero)
{
    struct Case {
        std::vector<int> block;
        bool ok;
        int room;
        bool logs;
    };
    // The enemy has ten rooms, 0 to 9. So 9 is the last one accepted, while 10 and -3 become room
    // 0 with a log line, and loading still succeeds. An empty block is a failed load, which leaves
    // the room as it was.
    const Case cases[] = {
        {{9}, true, 9, false},
        {{10}, true, 0, true},
        {{-3}, true, 0, true},
        {{}, false, 5, false},
    };
    BuildPair();
    for (const Case &c : cases) {
        const int out = FileHelper::createBinaryFile("state.sav");
        for (int v : c.block) FileHelper::writeInt(out, v);
        ASSERT_TRUE(FileHelper::closeBinaryFile(out));
        // Differs from the 9 and the 0 the other cases expect, so a room that was never written
        // can be told from one that was.
        player->teleTargetRoom = 5;
        logged.clear();
        const int in = FileHelper::readBinaryFile("state.sav");
        EXPECT_EQ(player->LoadState(in), c.ok);
        FileHelper::closeBinaryFile(in);
        EXPECT_EQ(player->teleTargetRoom, c.room);
        // Looks for a part of the message only, so the rest of the line may change without
        // breaking the test.
        const bool mentioned = std::any_of(logged.begin(), logged.end(), [](const std::string &line) {
            return line.find("Teleport target room") != std::string::npos;
        });
        EXPECT_EQ(mentioned, c.logs);
    }
}

}  // namespace

}  // namespace CompleteShip_test
