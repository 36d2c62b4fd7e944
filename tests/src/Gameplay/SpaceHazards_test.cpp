// labels: unit
// The beacon's hazards on the space's whole frame, with two ships from the
// package's blueprints and a clock of the test's own at 1/60 s a frame: the
// sun's and pulsar's warning, flash and strike; planetary defence's batches,
// volleys and stop; which environments count as dangerous; the fleet
// backdrop; and the run flags the switches raise.  Sounds are seen through
// the log: the sound library is marked ready with no sound loaded, so each
// one played is logged by name.

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"

namespace SpaceHazards_test {

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;
double now_ms = 0.0;

double test_clock()
{
    return now_ms;
}

std::vector<std::string> sounds;

void collect_sounds(const char *message)
{
    const std::string prefix = "Sound name not found: ";
    std::string m(message);
    if (m.rfind(prefix, 0) != 0) return;
    m = m.substr(prefix.size());
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
    sounds.push_back(m);
}

int Count(const std::vector<std::string> &names, const std::string &name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

int Fires(ShipManager &ship)
{
    int fires = 0;
    for (int room = 0; room < ShipGraph::GetShipInfo(ship.iShipId)->RoomCount(); ++room) {
        fires += ship.fireSpreader.CountInRoom(room);
    }
    return fires;
}

class SpaceHazards : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        AnimationControl::Animations = AnimationControl();
        AnimationControl::Animations.ImportAnimations("data/animations.xml");
        ship_fixtures::SeedRandom(false, 5);
        player = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        enemy = *BlueprintManager::Blueprints.GetShipBlueprint("ZV_RAIDER");
        battle = std::make_unique<ship_battle::Battle>(player, enemy, 1);
        space = std::make_unique<SpaceManager>();
        space->AddShip(battle->ships[0].get());
        space->AddShip(battle->ships[1].get());
        // The interface's write each frame: where the player's ship is drawn.
        space->shipPosition = Point(100, 50);

        CFPS::SetClockSource(test_clock);
        now_ms = 100000.0;
        CFPS::FPSControl.speedLevel = 0;
        CFPS::FPSControl.LastTime = now_ms;
        sounds.clear();
        SoundControl::Sounds.library_initialized = true;
        SetLogSink(collect_sounds);
        AchievementTracker::Tracker.gameFlags.clear();
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        SoundControl::Sounds.library_initialized = false;
        CFPS::SetClockSource(nullptr);
        CFPS::FPSControl = CFPS{};
        space.reset();
        battle.reset();
        EventGenerator::Generator.imageLists.clear();
        AchievementTracker::Tracker.gameFlags.clear();
        // The package's blueprints and animations stay out of later cases.
        real_package::forget_game_tables();
        real_package::close();
    }

    void Frame()
    {
        now_ms += FRAME_MS;
        CFPS::FPSControl.OnLoop();
        space->OnLoop();
    }

    ShipManager &Ship(int id) { return *battle->ships[id]; }

    ship_fixtures::RecordedGraphics graphics;
    ShipBlueprint player;
    ShipBlueprint enemy;
    std::unique_ptr<ship_battle::Battle> battle;
    std::unique_ptr<SpaceManager> space;
};

// The sun with a 30-second goal: the warning once at 28.8 s, the flash from
// 29.5 s, both ships set alight in the first frame past 30 s, and the next
// warning only after that strike.  Frame times add up in floats, so each
// moment may fall one frame late.
TEST_F(SpaceHazards, SunWarnsFlashesAndStrikesOnItsGoal)
{
    Globals::RNG.QueueForTest({2000});  // 28000 + 2000 ms
    space->SetFireLevel(true);
    ASSERT_FLOAT_EQ(space->flashTimer.CurrentGoal(), 30.0f);

    int warned = -1, flashed = -1, struck = -1;
    float peak = 0.0f;
    for (int f = 1; f <= 1830; ++f) {
        const float before = space->flashTimer.CurrentTime();
        Frame();
        if (warned < 0 && space->flashSound) warned = f;
        if (flashed < 0 && space->flashTracker.Running()) flashed = f;
        if (struck < 0 && space->flashTimer.CurrentTime() < before) {
            struck = f;
            EXPECT_GT(Fires(Ship(0)), 0);
            EXPECT_GT(Fires(Ship(1)), 0);
            EXPECT_FALSE(space->flashSound);
            EXPECT_GE(space->flashTimer.CurrentGoal(), 28.0f);
            EXPECT_LT(space->flashTimer.CurrentGoal(), 34.0f);
            peak = space->GetFlashOpacity();
        }
        if (struck < 0) {
            EXPECT_EQ(Fires(Ship(0)), 0) << f;
            EXPECT_EQ(Fires(Ship(1)), 0) << f;
        }
    }
    EXPECT_GE(warned, 1728);
    EXPECT_LE(warned, 1729);
    EXPECT_GE(flashed, 1770);
    EXPECT_LE(flashed, 1771);
    EXPECT_GE(struck, 1800);
    EXPECT_LE(struck, 1801);
    EXPECT_GT(peak, 0.9f);
    EXPECT_EQ(Count(sounds, "solarFlare"), 1);
    EXPECT_EQ(Count(sounds, "pulsar"), 0);
    // The flash runs out half a second after the strike.
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_FALSE(space->flashTracker.Running());
    EXPECT_EQ(space->GetFlashOpacity(), 0.0f);
    // The next cycle warns again, once, 1.2 s before its own goal.
    const int next = static_cast<int>((space->flashTimer.CurrentGoal() - space->flashTimer.CurrentTime()) * 60.0f);
    for (int f = 0; f < next - 74; ++f) Frame();
    EXPECT_EQ(Count(sounds, "solarFlare"), 1);
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(Count(sounds, "solarFlare"), 2);
}

// Sun, pulsar or both: the warning sound is the sun's whenever it shines,
// the strike the pulsar's whenever it pulses (ion on the shields, no fire).
TEST_F(SpaceHazards, WarningAndStrikeOfSunPulsarAndBoth)
{
    struct Case {
        bool sun, pulsar;
        const char *warning;
        bool fire;
    } cases[] = {
        {true, false, "solarFlare", true},
        {false, true, "pulsar", false},
        {true, true, "solarFlare", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning + std::string(c.fire ? " fire" : " ion"));
        TearDown();
        SetUp();
        if (c.sun) space->SetFireLevel(true);
        if (c.pulsar) space->SetPulsarLevel(true);
        ShipSystem *shields = Ship(0).GetSystem(SYSTEM_SHIELDS);
        ASSERT_NE(shields, nullptr);
        ASSERT_GT(shields->GetEffectivePower(), 0);
        int strikes = 0;
        for (int f = 0; f < 60 * 40 && strikes == 0; ++f) {
            const float before = space->flashTimer.CurrentTime();
            Frame();
            if (space->flashTimer.CurrentTime() < before) ++strikes;
        }
        ASSERT_EQ(strikes, 1);
        EXPECT_EQ(Count(sounds, "solarFlare") + Count(sounds, "pulsar"), 1);
        EXPECT_EQ(Count(sounds, c.warning), 1);
        EXPECT_EQ(Fires(Ship(0)) > 0, c.fire);
        EXPECT_EQ(Fires(Ship(1)) > 0, c.fire);
        EXPECT_EQ(shields->GetLockCount() > 0, !c.fire);
    }
}

TEST_F(SpaceHazards, FlashOpacityIsTheCubeOfTheFlashAlpha)
{
    struct Case {
        bool sun, pulsar, running;
        float at;
        float opacity;
    } cases[] = {
        {true, false, true, 0.0f, 0.0f},    {true, false, true, 0.25f, 0.125f}, {true, false, true, 0.5f, 1.0f},
        {false, true, true, 0.75f, 0.125f}, {false, true, true, 1.0f, 0.0f},    {false, false, true, 0.5f, 0.0f},
        {true, false, false, 0.5f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sun << c.pulsar << c.running << " at " << c.at);
        space->sunLevel = c.sun;
        space->pulsarLevel = c.pulsar;
        space->flashTracker.Stop(false);
        if (c.running) space->flashTracker.Start(0.0f);
        space->flashTracker.SetCurrentTime(c.at);
        EXPECT_NEAR(space->GetFlashOpacity(), c.opacity, 1e-5f);
    }
}

// What planetary defence launched, in launch order.
struct Launch {
    int frame;
    int destination;
    bool aimed;  // at a room; otherwise a decoy off the left edge
    bool missMarker;
};

class Defence : public SpaceHazards {
protected:
    // Frames while recording every defence shot the space takes over.
    std::vector<Launch> Run(int frames)
    {
        std::vector<Launch> out;
        // By the shot's own id: a freed shot's memory may hold the next one.
        std::set<int> seen;
        for (Projectile *shot : space->projectiles) seen.insert(shot->GetSelfId());
        for (int f = 0; f < frames; ++f) {
            ++frame;
            Frame();
            for (Projectile *shot : space->projectiles) {
                if (!seen.insert(shot->GetSelfId()).second || shot->GetType() != Projectile::KIND_PDS) continue;
                auto *pds = static_cast<PDSFire *>(shot);
                const bool decoy = pds->target.x == -400.0f;
                out.push_back({frame, pds->destinationSpace, !decoy, pds->missed});
            }
        }
        return out;
    }

    // Ships that never dodge (hostile with the helm unpowered: no evasion
    // to draw against), or always (not hostile).
    void Dodging(bool dodge)
    {
        for (int id = 0; id < 2; ++id) {
            Ship(id).SetHostile(!dodge);
            if (dodge) continue;
            ShipSystem *helm = Ship(id).GetSystem(SYSTEM_PILOT);
            ASSERT_NE(helm, nullptr);
            helm->ForceDecreasePower(helm->GetEffectivePower());
            ASSERT_EQ(Ship(id).GetNetDodgeFactor(), 0);
        }
    }

    int frame = 0;
};

// One minute of defence fire at each target: a batch holds one shot per
// targeted ship, the last made leaving first and the next half a second
// later; batches come 2 to 5 s apart; the batch after each 20 to 25 s is a
// volley aimed at rooms, all others decoys.
TEST_F(Defence, TargetsBatchesAndVolleys)
{
    struct Case {
        int target;
        std::vector<int> perBatch;  // destinations in launch order, volley batches
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {2, {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        TearDown();
        SetUp();
        frame = 0;
        Dodging(false);
        space->SetPlanetaryDefense(true, c.target);
        const std::vector<Launch> shots = Run(65 * 60);
        ASSERT_FALSE(shots.empty());
        const size_t batch = c.perBatch.size();
        ASSERT_EQ(shots.size() % batch, 0u);
        std::vector<int> volleys;
        int lastBatchEnd = -1;
        for (size_t b = 0; b < shots.size(); b += batch) {
            const bool aimed = shots[b].aimed;
            for (size_t k = 0; k < batch; ++k) {
                const Launch &s = shots[b + k];
                EXPECT_EQ(s.aimed, aimed) << "a batch is all volley or all decoys";
                EXPECT_FALSE(s.missMarker);
                EXPECT_EQ(s.destination, aimed ? c.perBatch[k] : 0);
                // Shots of one batch leave half a second apart.
                if (k > 0) {
                    EXPECT_NEAR(s.frame - shots[b + k - 1].frame, 30, 1);
                }
            }
            if (lastBatchEnd >= 0) {
                const int gap = shots[b].frame - lastBatchEnd;
                EXPECT_GE(gap, 2 * 60) << b;
                EXPECT_LE(gap, 5 * 60 + 2) << b;
            }
            lastBatchEnd = shots[b + batch - 1].frame;
            if (aimed) volleys.push_back(shots[b].frame);
        }
        // The first batch once 20 to 25 s have passed since the last volley
        // (or the switch); batches start up to 5 s after the last shot of
        // the one before.
        ASSERT_GE(volleys.size(), 2u);
        const int longest = (25 + 5) * 60 + static_cast<int>(batch - 1) * 30 + 2;
        for (size_t v = 0; v < volleys.size(); ++v) {
            const int since = volleys[v] - (v == 0 ? 0 : volleys[v - 1]);
            EXPECT_GE(since, 20 * 60) << v;
            EXPECT_LE(since, longest) << v;
        }
        const int heavy = static_cast<int>(volleys.size() * batch);
        EXPECT_EQ(Count(sounds, "fleetFireHeavy"), heavy);
        EXPECT_EQ(Count(sounds, "fleetFireLight"), static_cast<int>(shots.size()) - heavy);
    }
}

TEST_F(Defence, DodgedVolleyShotsAreDecoysWithTheMissMarker)
{
    Dodging(true);
    space->SetPlanetaryDefense(true, 2);
    const std::vector<Launch> shots = Run(60 * 30);
    int marked = 0;
    for (const Launch &s : shots) {
        EXPECT_FALSE(s.aimed);
        EXPECT_EQ(s.destination, 0);
        marked += s.missMarker;
    }
    EXPECT_EQ(marked, 2);  // the one volley, both ships dodging
    EXPECT_EQ(Count(sounds, "fleetFireHeavy"), 0);
}

// The gun is the planet's centre (integer halves) relative to the player's
// ship; the smoke puff sits 8.5 pixels up and left of it, truncated.
TEST_F(Defence, ShotsAndSmokeLeaveFromThePlanetOrTheFleetShip)
{
    struct Case {
        bool fleet;
        Point gunStart;
        Point smoke;
    } cases[] = {
        {false, Point(500, 197), Point(491, 188)},
        {true, Point(361, 513), Point(352, 504)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fleet);
        TearDown();
        SetUp();
        Dodging(false);
        space->SetPlanetaryDefense(true, 2);
        space->currentPlanet = ImageDesc(nullptr, 201, 101);
        space->currentPlanet.x = 600;
        space->currentPlanet.y = 247;
        space->fleetShip = ImageDesc(nullptr, 23, 333);
        space->fleetShip.x = 550;
        space->fleetShip.y = 447;
        space->dangerZone = c.fleet;
        space->shipPosition = Point(200, 100);
        space->randomPDSTimer = 0.0f;
        Frame();
        ASSERT_EQ(space->projectiles.size(), 1u);
        auto *shot = static_cast<PDSFire *>(space->projectiles.back());
        EXPECT_EQ(shot->startPoint, Pointf(c.gunStart));
        ASSERT_EQ(space->pdsSmokeAnims.size(), 1u);
        EXPECT_EQ(space->pdsSmokeAnims[0].position, Pointf(c.smoke));
        EXPECT_EQ(space->pdsSmokeAnims[0].fScale, 0.5f);
        EXPECT_EQ(space->pdsQueue.size(), 1u);
        EXPECT_FLOAT_EQ(space->randomPDSTimer, 0.5f);
        EXPECT_TRUE(space->GetScreenShake());
        // Each puff plays for a second and is then removed.
        for (int f = 0; f < 25; ++f) Frame();
        EXPECT_EQ(space->pdsSmokeAnims.size(), 1u);
        EXPECT_EQ(space->pdsQueue.size(), 1u);
        for (int f = 0; f < 40; ++f) Frame();
        EXPECT_TRUE(space->pdsQueue.empty());
        EXPECT_EQ(space->pdsSmokeAnims.size(), 1u);  // the second shot's
        for (int f = 0; f < 40; ++f) Frame();
        EXPECT_TRUE(space->pdsSmokeAnims.empty());
    }
}

// Guns helping the player fall silent for good once the enemy has left the
// list or finished blowing up; guns at the player or both keep firing.
TEST_F(Defence, HelpingGunsStopForGoodWithTheEnemy)
{
    struct Case {
        int target;
        bool removed;  // the enemy leaves the list rather than finishing its explosion
        bool stops;
    } cases[] = {
        {1, true, true},
        {1, false, true},
        {2, true, false},
        {0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << c.removed);
        TearDown();
        SetUp();
        space->SetPlanetaryDefense(true, c.target);
        for (int f = 0; f < 10; ++f) Frame();
        ASSERT_TRUE(space->bPDS);
        if (c.removed) {
            space->ships.pop_back();
        } else {
            Ship(1).bDestroyed = true;
            Ship(1).ship.bDestroyed = true;
            Ship(1).ship.explosion.done = true;
        }
        Frame();
        Frame();
        EXPECT_EQ(space->bPDS, !c.stops);
        if (!c.stops) continue;
        // Another enemy arriving does not wake them.
        Ship(1).bDestroyed = false;
        Ship(1).ship.bDestroyed = false;
        if (space->ships.size() < 2) space->AddShip(battle->ships[1].get());
        const size_t shots = space->projectiles.size();
        for (int f = 0; f < 60 * 30; ++f) Frame();
        EXPECT_FALSE(space->bPDS);
        EXPECT_TRUE(space->pdsSmokeAnims.empty());
        EXPECT_LE(space->projectiles.size(), shots);
    }
}

TEST_F(SpaceHazards, DefenceSwitchPlacesAPlanetOnlyWhenNewAndNoFleetShows)
{
    EventGenerator::Generator.imageLists["PLANET_POPULATED"] = {"stars/planet_test.png"};
    // Goal draw, list draw, rotation draw, first step draw.
    Globals::RNG.QueueForTest({1234, 0, 7, 199});
    space->SetPlanetaryDefense(true, 0);
    EXPECT_TRUE(space->bPDS);
    EXPECT_EQ(space->envTarget, 0);
    EXPECT_FLOAT_EQ(space->flashTimer.CurrentGoal(), 21.234f);
    EXPECT_EQ(space->currentPlanet.x, 600);
    EXPECT_EQ(space->currentPlanet.y, 247);
    EXPECT_EQ(space->currentPlanet.rot, 180);
    EXPECT_FLOAT_EQ(space->randomPDSTimer, 3.99f);

    // Already on: the planet stays; only the target, timer and step change.
    space->currentPlanet.x = 5;
    Globals::RNG.QueueForTest({0, 0});
    space->SetPlanetaryDefense(true, 1);
    EXPECT_EQ(space->envTarget, 1);
    EXPECT_EQ(space->currentPlanet.x, 5);
    EXPECT_FLOAT_EQ(space->flashTimer.CurrentGoal(), 20.0f);
    EXPECT_FLOAT_EQ(space->randomPDSTimer, 2.0f);

    // Off, but the fleet shows: its big ship is the gun, no planet is drawn.
    space->bPDS = false;
    space->dangerZone = true;
    const long long draws = Globals::RNG.DrawCount();
    space->SetPlanetaryDefense(true, 2);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws + 2);
    EXPECT_EQ(space->currentPlanet.x, 5);
}

TEST_F(SpaceHazards, DangerousEnvironmentAndClearing)
{
    struct Case {
        bool sun, pulsar, asteroids, pds;
        int target;
        bool dangerous;
    } cases[] = {
        {false, false, false, false, 2, false}, {true, false, false, false, 2, true},
        {false, true, false, false, 2, true},   {false, false, true, false, 2, true},
        {false, false, false, true, 2, true},   {false, false, false, true, 0, true},
        {false, false, false, true, 1, false},  {true, true, true, true, 1, false},
        {true, false, false, false, 1, true},  // the target alone, guns off
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sun << c.pulsar << c.asteroids << c.pds << " target " << c.target);
        space->sunLevel = c.sun;
        space->pulsarLevel = c.pulsar;
        space->asteroidGenerator.bRunning = c.asteroids;
        space->bPDS = c.pds;
        space->envTarget = c.target;
        space->bNebula = space->bStorm = true;
        EXPECT_EQ(space->DangerousEnvironment(), c.dangerous);
        space->ClearEnvironment();
        EXPECT_FALSE(space->sunLevel || space->pulsarLevel || space->bPDS || space->bNebula || space->bStorm);
        EXPECT_EQ(space->envTarget, 2);
        EXPECT_EQ(space->asteroidGenerator.bRunning, c.asteroids);
    }
}

// Level 3: rebel ships of the first four images in the left column, the
// federation's last four in the right, either in the middle by a fourth draw.
TEST_F(SpaceHazards, FleetBackdropSlotsByLevel)
{
    GL_Texture *ids[8];
    for (int i = 0; i < 8; ++i) {
        ids[i] = reinterpret_cast<GL_Texture *>(static_cast<uintptr_t>(0x1000 + 0x10 * i));
        space->shipIds[i] = ids[i];
    }
    const auto indexOf = [&](GL_Texture *t) { return static_cast<int>(std::find(ids, ids + 8, t) - ids); };

    struct Case {
        int level;
        long long draws;
    } cases[] = {{0, 0}, {1, 27}, {2, 27}, {3, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            ship_fixtures::SeedRandom(false, seed);
            for (auto &slot : space->fleetShips) slot = SpaceManager::FleetShip{};
            space->SetDangerZone(c.level);
            EXPECT_EQ(space->dangerZone, c.level != 0);
            EXPECT_EQ(Globals::RNG.DrawCount(), c.draws);
            if (c.level == 0) {
                for (const auto &slot : space->fleetShips) EXPECT_EQ(slot.image, nullptr);
                continue;
            }
            for (int i = 0; i < 9; ++i) {
                const auto &slot = space->fleetShips[i];
                const int col = i / 3, row = i % 3;
                EXPECT_GE(slot.location.x, col * 1280 / 3);
                EXPECT_LT(slot.location.x, col * 1280 / 3 + 427);
                EXPECT_GE(slot.location.y, row * 240);
                EXPECT_LT(slot.location.y, row * 240 + 240);
                const int index = indexOf(slot.image);
                ASSERT_LT(index, 8);
                const bool fed = index >= 4;
                // -1: either kind may stand there.
                const int wantFed = c.level == 1 ? 0 : c.level == 2 ? 1 : col == 0 ? 0 : col == 2 ? 1 : -1;
                if (wantFed != -1) EXPECT_EQ(fed, wantFed == 1) << i;
            }
        }
    }

    // Scripted draws: slot 0 from r1..r3, slot 3 from r1..r4.
    std::vector<int> draws;
    for (int i = 0; i < 9; ++i) {
        draws.insert(draws.end(), {1279 + 1280 * i, 719, 6});
        if (i >= 3 && i < 6) draws.push_back(i == 3 ? 1 : 2);
    }
    Globals::RNG.ResetForTest();
    for (int v : draws) Globals::RNG.QueueForTest({v});
    space->SetDangerZone(3);
    EXPECT_EQ(space->fleetShips[0].location, Point(426, 239));
    EXPECT_EQ(indexOf(space->fleetShips[0].image), 2);
    EXPECT_EQ(space->fleetShips[3].location, Point(852, 239));
    EXPECT_EQ(indexOf(space->fleetShips[3].image), 6);
    EXPECT_EQ(indexOf(space->fleetShips[4].image), 2);
    EXPECT_EQ(space->fleetShips[8].location, Point(853 + 426, 719));
    EXPECT_EQ(indexOf(space->fleetShips[8].image), 6);
}

// Every hazard switch but the defence's raises the danger run flag once.
TEST_F(SpaceHazards, SwitchesCountTheDangerFlag)
{
    AchievementTracker &tracker = AchievementTracker::Tracker;
    EXPECT_FALSE(tracker.GetFlag("env_danger"));
    EXPECT_EQ(tracker.GetFlagValue("env_danger"), 0);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("env_danger"), 0u);  // asking adds nothing

    space->SetFireLevel(true);
    EXPECT_EQ(tracker.GetFlagValue("env_danger"), 1);
    space->SetPulsarLevel(true);
    space->StartAsteroids(4, false);
    EXPECT_EQ(tracker.GetFlagValue("env_danger"), 3);
    space->SetPlanetaryDefense(true, 2);
    EXPECT_EQ(tracker.GetFlagValue("env_danger"), 3);
    space->SetStorm(false);
    EXPECT_TRUE(space->bStorm);
    EXPECT_TRUE(tracker.GetFlag("env_danger"));
    EXPECT_EQ(tracker.GetFlagValue("env_danger"), 4);

    // The field starts for the ships listed.
    EXPECT_TRUE(space->asteroidGenerator.bRunning);
    EXPECT_EQ(space->asteroidGenerator.numberOfShips, 2);
    EXPECT_EQ(space->asteroidGenerator.initShields, 4);
}

}  // namespace

}  // namespace SpaceHazards_test
