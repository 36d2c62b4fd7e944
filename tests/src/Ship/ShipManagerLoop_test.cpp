// labels: unit
// The whole ship's frame: one seed gives one run, warning lights only from
// fires and breaches, blackout and what sensors show, power taken back from
// an overdrawn reactor and battery, an exploding system, and a destroyed
// ship that keeps only its explosion.

#include "ship_manager_world.h"

#include "Ship/Room.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/DamageMessage.h"

#include <cstdio>
#include <sstream>

namespace ShipManagerLoop_test {

namespace {

using ship_world::Crew;
using ship_world::EVERY_SYSTEM;
using ship_world::ShipWorld;
using ship_world::SystemAt;

// What a run leaves behind that the frame decides.
std::string Digest(ShipManager &s)
{
    std::ostringstream out;
    char buffer[96];
    out << "hull " << s.ship.hullIntegrity.first << '\n';
    for (ShipSystem *sys : s.vSystemList) {
        // Bars, health and the damage in progress are all recorded, so runs that differ in
        // repairs, fire damage or power still give different text. snprintf stops at the 96-byte
        // buffer, so a longer line would be cut, not overrun.
        std::snprintf(buffer, sizeof buffer, "system %d power %d health %d damage %.3f\n", sys->GetId(),
                      sys->GetEffectivePower(), sys->healthState.first, sys->fDamageOverTime);
        out << buffer;
    }
    for (int room = 0; room < static_cast<int>(s.ship.vRoomList.size()); ++room) {
        std::snprintf(buffer, sizeof buffer, "room %d oxygen %.3f fire %d\n", room, s.GetOxygenLevel(room),
                      s.fireSpreader.CountInRoom(room));
        out << buffer;
    }
    // The crew come from the factory's global list, not from this ship, so boarders count too.
    // Their order in that list is part of the digest: the same crew listed in another order would
    // compare as different.
    for (CrewMember *crew : CrewMemberFactory::Factory.crewMembers) {
        std::snprintf(buffer, sizeof buffer, "crew ship %d room %d slot %d at %.2f,%.2f health %.3f\n",
                      crew->currentShipId, crew->iRoomId, crew->currentSlot.slotId, crew->x, crew->y,
                      crew->health.first);
        out << buffer;
    }
    return out.str();
}

// The bool parameter goes straight to ResetWorld and picks the random generator; the suite below
// names the two values "crt" for false and "sysrand" for true.
class ShipDeterminism : public ShipWorld, public ::testing::WithParamInterface<bool> {
protected:
    // Every system, eight crew, two boarders fighting in the oxygen room,
    // fires in two rooms and a breach, run for 600 frames.
    std::string Run(unsigned int seed)
    {
        // One test calls Run three times, so the reset and reseeding must come before anything is
        // built. State left by the previous run would make two runs of one seed differ.
        ResetWorld(GetParam(), seed);
        ShipManager &s = Make(0, EVERY_SYSTEM);
        s.AddInitialCrew(Humans(8));
        // Checked before the boarders arrive, so the eight are the initial crew alone.
        EXPECT_EQ(s.CountCrew(false), 8);
        s.AddCrewMember(Crew("human", "Boarder A"), -1, false, 2, true);
        s.AddCrewMember(Crew("human", "Boarder B"), -1, false, 2, true);
        s.fireSpreader.StartInRoom(4, 2);
        s.fireSpreader.StartInRoom(9, 2);
        s.ship.BreachRandomHull(5);
        ship_fixtures::RunFrames(600, 1.0f, [&s] { s.OnLoop(); });
        return Digest(s);
    }
};

TEST_P(ShipDeterminism, OneSeedOneRunAnotherSeedAnotherRun)
{
    const std::string first = Run(1234);
    const std::string again = Run(1234);
    // The third run guards the first comparison: a digest that ignored the random draws would pass
    // the equality check but fail the inequality one.
    const std::string other = Run(98765);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, ShipDeterminism, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "sysrand" : "crt"; });

/*--------------------------- Warnings and vision --------------------------*/

class ShipFrame : public ShipWorld {};

TEST_F(ShipFrame, WarningLightsComeOnlyFromFiresAndBreaches)
{
    ShipManager &s = Make(0, EVERY_SYSTEM);
    s.fireSpreader.StartInRoom(4, 1);
    s.ship.BreachRandomHull(5);
    // Damage to the shields is here as a cause that must not light a room.
    s.GetSystem(SYSTEM_SHIELDS)->AddDamage(2);
    // Every light starts on, so the frame has to switch off the eight rooms without cause as well
    // as leave on room 4, which burns, and room 5, which is breached.
    for (Room *room : s.ship.vRoomList) room->bWarningLight = true;
    s.OnLoop();
    for (int room = 0; room < 10; ++room) {
        EXPECT_EQ(s.ship.vRoomList[room]->bWarningLight, room == 4 || room == 5) << "room " << room;
    }
}

TEST_F(ShipFrame, PlayerRoomsDarkWithoutWorkingSensorsExceptWhereCrewStand)
{
    struct Case {
        const char *name;
        bool sensors;
        int hackEffect;
        bool dark;
    };
    const Case cases[] = {
        {"no sensors", false, 0, true},
        {"working sensors", true, 0, false},
        {"sensors hacked lightly", true, 1, false},
        {"sensors hacked hard", true, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        std::vector<SystemAt> systems = {{SYSTEM_PILOT, 6, 2}};
        if (c.sensors) systems.push_back({SYSTEM_SENSORS, 7, 2});
        ShipManager &s = Make(0, systems);
        s.AddCrewMember(Crew("human", "Lookout"), -1, false, 6, false);
        // The hack is written directly into the sensors' fields, the effect level together with
        // the under-attack flag. Effect 1 must leave the rooms visible and effect 2 must darken
        // them.
        if (c.hackEffect > 0) {
            ShipSystem *sensors = s.GetSystem(SYSTEM_SENSORS);
            sensors->iHackEffect = c.hackEffect;
            sensors->bUnderAttack = true;
        }
        s.OnLoop();
        for (int room = 0; room < 10; ++room) {
            // The lookout stands in room 6, which is lit in every case. Without sensors the other
            // nine rooms are dark; with working ones all ten are lit.
            EXPECT_EQ(s.ship.GetRoomBlackout(room), c.dark && room != 6) << "room " << room;
        }
    }
}

TEST_F(ShipFrame, EnemyInteriorShowsFromPlayerSensorsLevelTwo)
{
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        ResetWorld(false, 7);
        ShipManager &player = Make(0, {{SYSTEM_SENSORS, 7, level}});
        ShipManager &enemy = Make(1, {{SYSTEM_PILOT, 6, 1}});
        // The enemy's rooms depend on the player's sensors, so the enemy needs the player as its
        // target before its frame runs.
        enemy.SetTarget(&player);
        // Makes sure the sensors really are powered to the level under test; otherwise a dark
        // interior at level 1 could come from missing power.
        ASSERT_EQ(player.GetSystemPower(SYSTEM_SENSORS), level);
        enemy.OnLoop();
        for (int room = 0; room < 10; ++room) EXPECT_EQ(enemy.ship.GetRoomBlackout(room), level < 2) << room;
    }
}

TEST_F(ShipFrame, TemporaryVisionLightsOneFrameOnly)
{
    ShipManager &player = Make(0, {});
    ShipManager &enemy = Make(1, {});
    enemy.SetTarget(&player);
    enemy.tempVision[3] = true;
    enemy.OnLoop();
    for (int room = 0; room < 10; ++room) EXPECT_EQ(enemy.ship.GetRoomBlackout(room), room != 3) << room;
    // Nothing sets the flag again, so room 3 must be dark after this second frame: the first one
    // used the vision up.
    enemy.OnLoop();
    EXPECT_TRUE(enemy.ship.GetRoomBlackout(3));
}

/*------------------------------ Power taken back --------------------------*/

int BarsHeld(ShipManager &s)
{
    int bars = 0;
    // Systems that need no reactor power add nothing, so the sum can be compared with the
    // reactor's own count of bars in use.
    for (ShipSystem *sys : s.vSystemList) bars += sys->GetNeedsPower() ? sys->powerState.first : 0;
    return bars;
}

TEST_F(ShipFrame, OverdrawnReactorLosesRandomBarsUntilWithinItsMaximum)
{
    struct Case {
        const char *name;
        int cap;
        int loss;
        int inUse;
    };
    // Engines 3 and oxygen 2 hold 5 bars of a reactor of 8.
    const Case cases[] = {
        {"capped at 3", 3, 0, 3},
        {"capped at 0", 0, 0, 0},
        // Usable bars below zero: everything goes, then the drop ends.
        {"loss beyond the size", 10000, 12, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {{SYSTEM_ENGINES, 1, 3}, {SYSTEM_OXYGEN, 2, 2}}, 8);
        for (ShipSystem *sys : s.vSystemList) {
            // Each call adds one bar and returns false once no more can be added, so the empty
            // loop fills the system: 3 bars for engines and 2 for oxygen.
            while (sys->IncreasePower(1, false)) {
            }
        }
        PowerManager *reactor = PowerManager::GetPowerManager(0);
        ASSERT_EQ(reactor->currentPower.first, 5);
        // With a cap of 3, two of the five bars must go. With a loss of 12 against a reactor of 8,
        // usable power is 8 - 12 = -4, yet the count in use must stop at 0.
        reactor->SetPowerCap(c.cap);
        reactor->SetPowerLoss(c.loss);
        s.UpdateReactor();
        EXPECT_EQ(reactor->currentPower.first, c.inUse);
        // The reactor's count and the bars in the systems must fall together; checking only one
        // would miss a bar taken from one side alone.
        EXPECT_EQ(BarsHeld(s), c.inUse);
    }
}

TEST_F(ShipFrame, ReactorDropEndsWithoutSystemsAndWithoutDraws)
{
    ShipManager &s = Make(0, {}, 4);
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    // Three bars are marked in use although no system holds any, so nothing can be taken back to
    // reach the cap of 1. The call must still return, and without touching the random sequence.
    reactor->currentPower.first = 3;
    reactor->SetPowerCap(1);
    const long long draws = Globals::RNG.DrawCount();
    s.UpdateReactor();
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
}

TEST_F(ShipFrame, BatteryBarsBeyondWhatIsOfferedGoOneDrawPerBar)
{
    struct Case {
        const char *name;
        int shieldsBars;
        std::initializer_list<int> draws;
        int offered;
        // Battery bars left: shields, engines, oxygen.
        int left[3];
        long long drawCount;
    };
    // Engines and oxygen hold one battery bar each, listed after the shields.
    const Case cases[] = {
        {"first bar drawn", 0, {0}, 1, {0, 0, 1}, 2},
        {"second bar drawn", 0, {1, 0}, 1, {0, 1, 0}, 2},
        {"shields lose both bars", 2, {0}, 3, {0, 1, 1}, 3},
        {"shields passed over", 2, {3, 2, 0}, 3, {2, 0, 1}, 4},
        {"nothing beyond the offer", 2, {}, 4, {2, 1, 1}, 0},
    };
    // In "shields passed over", 3 and 2 spare the two shield bars, 0 takes the engines' bar and
    // one more draw covers oxygen: four draws. In "shields lose both bars", 0 on the first shield
    // bar takes both, so the second needs no draw: 1 + 1 + 1 = 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {{SYSTEM_SHIELDS, 0, 4}, {SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 2}}, 8);
        ShipSystem *systems[3] = {s.GetSystem(SYSTEM_SHIELDS), s.GetSystem(SYSTEM_ENGINES),
                                  s.GetSystem(SYSTEM_OXYGEN)};
        const int bars[3] = {c.shieldsBars, 1, 1};
        PowerManager *reactor = PowerManager::GetPowerManager(0);
        for (int i = 0; i < 3; ++i) systems[i]->iBatteryPower = bars[i];
        // The first number is the battery bars in use and must match the sum handed out above; the
        // second is what is offered. Two shield bars with 3 offered give {4, 3}, one bar too many.
        reactor->batteryPower = {c.shieldsBars + 2, c.offered};
        Globals::RNG.QueueForTest(c.draws);
        // Read after queueing, so the difference covers only the draws made by CheckBatteryPower.
        const long long before = Globals::RNG.DrawCount();
        s.CheckBatteryPower();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(systems[i]->iBatteryPower, c.left[i]) << "system " << i;
        EXPECT_EQ(Globals::RNG.DrawCount() - before, c.drawCount);
    }
}

/*-------------------------- Explosions and the end ------------------------*/

TEST_F(ShipFrame, ExplodingSystemCostsOneHullPointWithItsNumberAndAnimation)
{
    AnimationControl::Animations.animations["explosion1"] =
        Animation("effects/explosion1.png", 5, 1.0f, Pointf(0.0f, 0.0f), 64, 64, 0, -1);
    ShipManager &s = Make(0, {{SYSTEM_ENGINES, 1, 2}});
    s.ship.SetHullIntegrity(30);
    s.GetSystem(SYSTEM_ENGINES)->bExploded = true;
    s.OnLoop();
    // The animation table is global, so the entry is removed before the checks: a failing ASSERT
    // leaves the test at once and would otherwise leave it behind for later tests.
    AnimationControl::Animations.animations.erase("explosion1");
    EXPECT_EQ(s.ship.hullIntegrity.first, 29);
    ASSERT_EQ(s.damMessages.size(), 1u);
    ASSERT_EQ(s.explosions.size(), 1u);
    const Pointf centre = s.ship.GetRoomCenter(1);
    // The position is the room centre less 16, cut to a whole pixel: a centre of 70.5 gives 54.
    EXPECT_EQ(s.explosions[0].position.x, static_cast<float>(static_cast<int>(centre.x - 16.0f)));
    EXPECT_EQ(s.explosions[0].position.y, static_cast<float>(static_cast<int>(centre.y - 16.0f)));
    // The flag is answered once.
    s.OnLoop();
    EXPECT_EQ(s.ship.hullIntegrity.first, 29);
}

// Counts what the frame asks of it.
class CountingSystem : public ShipSystem {
public:
    using ShipSystem::ShipSystem;
    // Counts the call and then runs the normal system frame, so the counter does not change how
    // the system behaves.
    void OnLoop() override
    {
        ++loops;
        ShipSystem::OnLoop();
    }
    void ShipDestroyed() override { ++destroyed; }
    int loops = 0;
    int destroyed = 0;
};

TEST_F(ShipFrame, HullAtZeroDestroysTheShipOnceAndOnlyItsExplosionRunsOn)
{
    ShipManager &s = Make(0, {});
    auto *counting = new CountingSystem(SYSTEM_PILOT, 6, 0, 1);
    s.vSystemList.push_back(counting);
    // The system was put into the list by hand, so the ship's lookup by system has to be rebuilt
    // to match.
    s.RemapSystemKeys();
    s.ship.SetHullIntegrity(0);
    for (int frame = 0; frame < 3; ++frame) s.OnLoop();
    EXPECT_TRUE(s.bDestroyed);
    EXPECT_TRUE(s.ship.bDestroyed);
    EXPECT_EQ(counting->destroyed, 1);
    // One loop in three frames: the system still runs in the frame that finds the hull at zero,
    // and in none after it.
    EXPECT_EQ(counting->loops, 1);
}

TEST_F(ShipFrame, JumpDriveFullAtOnceWithoutFuel)
{
    struct Case {
        int fuel;
        float charge;
    };
    // No piloting: the ship cannot fly, so only the empty tank fills it.
    for (const Case &c : {Case{0, 85.0f}, Case{3, 0.0f}}) {
        SCOPED_TRACE(c.fuel);
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {{SYSTEM_ENGINES, 1, 2}});
        s.fuel_count = c.fuel;
        s.OnLoop();
        EXPECT_EQ(s.jump_timer.first, c.charge);
    }
}

TEST_F(ShipFrame, FireInASystemRoomDamagesItOncePerBurningCell)
{
    // The damage one frame of fire does, by the number of burning cells.
    float done[3] = {};
    for (int cells = 0; cells < 3; ++cells) {
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {{SYSTEM_SHIELDS, 0, 4}});
        ShipSystem *shields = s.GetSystem(SYSTEM_SHIELDS);
        const Globals::Rect shape = ShipGraph::GetShipInfo(0)->GetRoomShape(0);
        const Point corner = ShipGraph::TranslateToGrid(shape.x, shape.y);
        // Lights 0, 1 or 2 neighbouring cells, going right from the room's top-left cell. The
        // room's pixel corner is first turned into grid coordinates, because the fire grid is
        // indexed by cell.
        for (int i = 0; i < cells; ++i) s.fireSpreader.grid[corner.x + i][corner.y].Spread();
        const float before = shields->fDamageOverTime;
        s.CheckSpreadDamage();
        EXPECT_EQ(shields->bOnFire, cells > 0);
        done[cells] = shields->fDamageOverTime - before;
    }
    EXPECT_EQ(done[0], 0.0f);
    // Without this check the doubling below would also hold for a fire that does no damage, since
    // 0 is twice 0.
    EXPECT_GT(done[1], 0.0f);
    EXPECT_FLOAT_EQ(done[2], 2.0f * done[1]);
}

}  // namespace

}  // namespace ShipManagerLoop_test
