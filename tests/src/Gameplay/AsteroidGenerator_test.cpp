// labels: unit
// The asteroid field on a clock of the test's own at 1/60 s a frame: its
// speed tiers, the phase order, which ship each rock is for, the edges rocks
// come from, their sounds and the generator's record.

#include "Gameplay/AsteroidGenerator.h"
#include "Gameplay/Projectile.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "shot_driver.h"

namespace AsteroidGenerator_test {

namespace {

// Checks an asteroid generator by stepping it frame by frame on a hand-moved clock and comparing
// what it makes with tables of expected values. A frame passes time one way: the shared
// millisecond counter moves, the frame control reads it, the generator steps, and one waiting rock
// is taken. Some tests count frames over simulated minutes, so their bounds allow for frame steps.
// Others write the generator's timers, phase or saved record directly and look at the result of
// the next step.
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float FRAME_S = 1.0f / 60.0f;
// Kept outside the fixture because the clock source is a plain function with no object to read
// from. SetUp puts it back to a known time for each test.
double now_ms = 0.0;

double test_clock()
{
    return now_ms;
}

using Gen = AsteroidGenerator;

class AsteroidField : public shot_driver::ShotTest {
protected:
    // LastTime gets the same value as the clock, so the first Frame() measures one step of 1000/60
    // ms and not a jump from some earlier time.
    void SetUp() override
    {
        ShotTest::SetUp();
        CFPS::SetClockSource(test_clock);
        now_ms = 100000.0;
        CFPS::FPSControl.speedLevel = 0;
        CFPS::FPSControl.LastTime = now_ms;
    }
    // Undoes the process-wide settings, which would otherwise reach later tests. Removing
    // field.sav in a test that wrote none merely returns an error that is ignored.
    void TearDown() override
    {
        CFPS::SetClockSource(nullptr);
        ship_fixtures::SetSpeedFactor(1.0f);
        std::remove("field.sav");
        ShotTest::TearDown();
    }

    // One frame: the clock moves 1/60 s, the field steps and the one rock
    // the space would collect is taken (null when none).
    std::unique_ptr<Projectile> Frame() { return Frame(gen); }
    // Static and given its generator, so a test can also drive one of its own. The clock must move
    // before the frame control runs, and that before the field, or the field would step on an old
    // frame time. The returned pointer owns the rock, so a caller that ignores it still frees it.
    static std::unique_ptr<Projectile> Frame(Gen &field)
    {
        now_ms += FRAME_MS;
        CFPS::FPSControl.OnLoop();
        field.OnLoop();
        return std::unique_ptr<Projectile>(field.GetNextAsteroid());
    }

    Gen gen;
};

TEST_F(AsteroidField, TierFollowsHalfTheShieldsAndDefenceShortensTheIntervals)
{
    struct Range {
        int min, max;
    };
    // Rows with the same shields / 2 share a tier: 4 and 5 both give 2. Defence takes a fixed
    // amount off both ends of the intervals and leaves the phase lengths alone, for example 1000
    // to 1800 ms becomes 750 to 1550 ms in the tier of 4 and 5. In the last row -3 / 2 is -1,
    // which must act as the lowest tier.
    struct Case {
        int shields;
        bool defense;
        Range calm, normal, barrage, normalMs, barrageMs;
    } cases[] = {
        {0, false, {5, 10}, {8, 16}, {5, 8}, {1800, 2200}, {1400, 1600}},
        {3, false, {5, 10}, {8, 16}, {5, 8}, {1800, 2200}, {1400, 1600}},  // 3 / 2 = 1
        {3, true, {5, 10}, {8, 16}, {5, 8}, {1600, 2000}, {1200, 1400}},
        {4, false, {5, 10}, {10, 20}, {5, 10}, {1000, 1800}, {900, 1300}},
        {5, true, {5, 10}, {10, 20}, {5, 10}, {750, 1550}, {650, 1050}},
        {6, false, {12, 15}, {16, 28}, {8, 13}, {900, 1400}, {900, 1300}},
        {7, true, {12, 15}, {16, 28}, {8, 13}, {800, 1300}, {800, 1200}},
        {8, false, {12, 15}, {16, 30}, {8, 11}, {720, 1350}, {540, 950}},
        {9, true, {12, 15}, {16, 30}, {8, 11}, {670, 1300}, {490, 900}},
        {-3, false, {5, 10}, {8, 16}, {5, 8}, {1800, 2200}, {1400, 1600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "shields " << c.shields << " defence " << c.defense);
        Gen g;
        g.Initialize(2, c.shields, c.defense);
        EXPECT_EQ(g.initShields, c.shields);
        // Indexed by phase number, so the order calm, normal, barrage has to match the generator's
        // constants.
        const Range lengths[] = {c.calm, c.normal, c.barrage};
        for (int s = 0; s < Gen::STATE_COUNT; ++s) {
            EXPECT_EQ(g.stateLength[s].min, lengths[s].min) << s;
            EXPECT_EQ(g.stateLength[s].max, lengths[s].max) << s;
        }
        EXPECT_EQ(g.spawnRate[Gen::STATE_CALM].min, 0);
        EXPECT_EQ(g.spawnRate[Gen::STATE_CALM].max, 0);
        EXPECT_EQ(g.spawnRate[Gen::STATE_NORMAL].min, c.normalMs.min);
        EXPECT_EQ(g.spawnRate[Gen::STATE_NORMAL].max, c.normalMs.max);
        EXPECT_EQ(g.spawnRate[Gen::STATE_BARRAGE].min, c.barrageMs.min);
        EXPECT_EQ(g.spawnRate[Gen::STATE_BARRAGE].max, c.barrageMs.max);
    }
}

// The gaps between rocks made within one phase, seen through the frames:
// a gap lasts the drawn interval plus one or two frames.
TEST_F(AsteroidField, GapsBetweenRocksSpanTheTierIntervals)
{
    // The intervals of two tiers in seconds: for 4 shields 1000 to 1800 ms appears as 1.0 to 1.8.
    struct Case {
        int shields;
        bool defense;
        float normalMin, normalMax, barrageMin, barrageMax;
    } cases[] = {
        {4, false, 1.0f, 1.8f, 0.9f, 1.3f},
        {9, true, 0.67f, 1.3f, 0.49f, 0.9f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "shields " << c.shields);
        gen.Initialize(1, c.shields, c.defense);
        // Smallest and largest gap seen, by phase number. The start values lie outside the
        // possible gaps, so the first gap replaces both. Slot 0, the calm, stays unused.
        float lo[3] = {1e9f, 1e9f, 1e9f};
        float hi[3] = {0.0f, 0.0f, 0.0f};
        int lastFrame = -1;
        int lastState = -1;
        // Numbers the phases, because the state alone can't tell two barrages apart when a calm
        // lies between them.
        int phase = 0;
        int lastPhase = -1;
        int previousState = gen.iState;
        // 72000 frames, twenty minutes of field time, to collect enough gaps for the checks near
        // both ends.
        for (int f = 0; f < 60 * 60 * 20; ++f) {
            std::unique_ptr<Projectile> rock = Frame();
            if (gen.iState != previousState) ++phase;
            previousState = gen.iState;
            if (!rock) continue;
            ASSERT_NE(gen.iState, Gen::STATE_CALM) << "a rock in the calm, frame " << f;
            // Only two rocks of one phase give a gap. Across a phase change the calm would be
            // counted in and break the upper bound.
            if (lastPhase == phase) {
                const float gap = static_cast<float>(f - lastFrame) * FRAME_S;
                lo[lastState] = std::min(lo[lastState], gap);
                hi[lastState] = std::max(hi[lastState], gap);
            }
            lastFrame = f;
            lastState = gen.iState;
            lastPhase = phase;
        }
        const float eps = 1e-3f;
        const float mins[] = {0.0f, c.normalMin, c.barrageMin};
        const float maxs[] = {0.0f, c.normalMax, c.barrageMax};
        for (int s : {Gen::STATE_NORMAL, Gen::STATE_BARRAGE}) {
            // For a normal interval of 1.0 to 1.8 s this accepts gaps from about 1.016 to 1.834 s.
            // The eps absorbs float rounding.
            EXPECT_GE(lo[s], mins[s] + FRAME_S - eps) << s;
            EXPECT_LE(hi[s], maxs[s] + 2 * FRAME_S + eps) << s;
            // Enough rocks that both ends of the range were drawn near.
            EXPECT_LE(lo[s], mins[s] + 0.1f) << s;
            EXPECT_GE(hi[s], maxs[s] - 0.1f) << s;
        }
    }
}

TEST_F(AsteroidField, PhasesAlternateCalmAndRocksNeverOpeningCalm)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        ship_fixtures::SeedRandom(false, seed);
        gen.Initialize(2, 4, false);
        ASSERT_NE(gen.iState, Gen::STATE_CALM);
        // The first rock comes in the field's first frame.
        EXPECT_NE(Frame(), nullptr);

        // order[i] is the phase whose frame count ends up in lengths[i]. The last phase is still
        // running when the loop ends, so it has an order entry but no length.
        std::vector<int> order{gen.iState};
        std::vector<int> lengths;  // frames per finished phase
        int start = 0;
        for (int f = 1; f < 60 * 60 * 10; ++f) {
            Frame();
            if (gen.iState == order.back()) continue;
            lengths.push_back(f - start);
            start = f;
            order.push_back(gen.iState);
        }
        // Ten minutes hold at least this many phases: even the longest calm and normal, 10 + 20 s,
        // would fit twenty times.
        ASSERT_GE(order.size(), 20u);
        int afterCalm[3] = {0, 0, 0};
        for (size_t i = 1; i < order.size(); ++i) {
            if (order[i - 1] == Gen::STATE_CALM) {
                EXPECT_NE(order[i], Gen::STATE_CALM);
                afterCalm[order[i]]++;
            } else {
                EXPECT_EQ(order[i], Gen::STATE_CALM) << i;
            }
        }
        EXPECT_GT(afterCalm[Gen::STATE_NORMAL], 0);
        EXPECT_GT(afterCalm[Gen::STATE_BARRAGE], 0);
        // Each phase lasts its drawn length in seconds, plus up to two frames.
        const int minLen[] = {5, 10, 5};
        const int maxLen[] = {10, 20, 10};
        for (size_t i = 1; i < lengths.size(); ++i) {
            const int s = order[i];
            // A normal phase at this tier may take 10 * 60 - 1 = 599 up to 20 * 60 + 2 = 1202
            // frames.
            EXPECT_GE(lengths[i], minLen[s] * 60 - 1) << i;
            EXPECT_LE(lengths[i], maxLen[s] * 60 + 2) << i;
        }
    }
}

TEST_F(AsteroidField, RocksTakeTheShipsInTurn)
{
    // In the row that grows from one ship to two, the fifth rock still goes to ship 0, since that
    // turn was settled under the old count; the second ship joins from the sixth. Zero ships must
    // behave like one.
    struct Case {
        int ships;
        int grownTo;  // SetNumShips after the fourth rock; 0 for none
        std::vector<int> expected;
    } cases[] = {
        {2, 0, {0, 1, 0, 1, 0, 1, 0, 1}},
        {1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 2, {0, 0, 0, 0, 0, 1, 0, 1}},
        {3, 0, {0, 1, 2, 0, 1, 2, 0, 1}},
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ships);
        gen.Initialize(c.ships, 8, false);
        std::vector<int> got;
        // The frame limit ends the loop if rocks stop coming, and the comparison below then fails
        // on a short list instead of hanging.
        for (int f = 0; f < 60 * 600 && got.size() < c.expected.size(); ++f) {
            std::unique_ptr<Projectile> rock = Frame();
            if (!rock) continue;
            got.push_back(rock->destinationSpace);
            EXPECT_EQ(rock->GetSpaceId(), rock->destinationSpace);
            EXPECT_EQ(rock->GetType(), Projectile::KIND_ASTEROID);
            if (got.size() == 4 && c.grownTo) gen.SetNumShips(c.grownTo);
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Rocks for the first ship come from each of the four edges about equally
// often; rocks for any other ship only from the upper half of the right edge.
TEST_F(AsteroidField, EdgesRocksComeFrom)
{
    gen.Initialize(2, 8, false);
    // The two ships take turns, so 2 * N steps give N rocks for the first ship, about 1000 from
    // each edge.
    constexpr int N = 4000;
    int sides[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2 * N; ++i) {
        // Keep the phase running and the interval spent: one rock a step.
        gen.fStateTimer = 100.0f;
        gen.timer = 0.0f;
        gen.OnLoop();
        std::unique_ptr<Projectile> rock(gen.GetNextAsteroid());
        ASSERT_NE(rock, nullptr);
        const Pointf p = rock->position;
        int side = -1;
        if (p.x == -400.0f && p.y >= 0.0f && p.y < 800.0f) side = Projectile::DIR_LEFT;
        // The right edge is limited to y below 400 for the first ship too. The four ranges exclude
        // each other, corners included, so a position matches one side at most.
        if (p.x == 800.0f && p.y >= 0.0f && p.y < 400.0f) side = Projectile::DIR_RIGHT;
        if (p.y == -400.0f && p.x >= 0.0f && p.x < 800.0f) side = Projectile::DIR_TOP;
        if (p.y == 800.0f && p.x >= 0.0f && p.x < 800.0f) side = Projectile::DIR_BOTTOM;
        ASSERT_NE(side, -1) << p.x << "," << p.y;
        if (rock->destinationSpace == 1) {
            EXPECT_EQ(side, Projectile::DIR_RIGHT) << i;
        } else {
            sides[side]++;
        }
    }
    for (int s = 0; s < 4; ++s) {
        // Allows 880 to 1120 around the expected 1000, more than four standard deviations each
        // way.
        EXPECT_GT(sides[s], N * 22 / 100) << s;
        EXPECT_LT(sides[s], N * 28 / 100) << s;
    }
}

TEST_F(AsteroidField, HandedOutRockDrawsItsShieldSoundBeforeItsHullSound)
{
    EXPECT_EQ(gen.GetNextAsteroid(), nullptr);
    gen.Initialize(1, 4, false);
    gen.OnLoop();
    ASSERT_EQ(gen.asteroidQueue.size(), 1u);
    // Queued after OnLoop, so that making the rock can't use these values up. The first, 4, must
    // give hitShield2 and the second, 2, hitHull3, which shows the order of the draws.
    Globals::RNG.QueueForTest({4, 2});
    std::unique_ptr<Projectile> rock(gen.GetNextAsteroid());
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->hitShieldSound, "hitShield2");
    EXPECT_EQ(rock->hitSolidSound, "hitHull3");
    EXPECT_EQ(rock->missSound, "miss");
    EXPECT_EQ(gen.GetNextAsteroid(), nullptr);
}

// The generator is deliberately left without Initialize. The draw count must also stand still,
// since a stray draw would shift the random numbers everything else gets.
TEST_F(AsteroidField, StoppedFieldDoesNothing)
{
    const long long draws = Globals::RNG.DrawCount();
    for (int f = 0; f < 600; ++f) EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_EQ(gen.iNextDirection, Projectile::DIR_ALL);
}

// Spells out 32-bit words lowest byte first, so 12345 (0x3039) becomes 39 30 00 00. The unsigned
// cast gives negative words such as -1 well-defined bytes, FF FF FF FF.
std::vector<uint8_t> Le(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> out;
    for (int32_t w : words) {
        const auto u = static_cast<uint32_t>(w);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    return out;
}

TEST_F(AsteroidField, RecordKeepsPhaseNextShipAndTimersToAThousandth)
{
    gen.Initialize(2, 4, false);
    // Both timers have digits beyond a thousandth to show that saving cuts off and doesn't round:
    // 12.3456 is stored as 12345 and 0.7519 as 751.
    gen.fStateTimer = 12.3456f;
    gen.iState = Gen::STATE_BARRAGE;
    gen.timer = 0.7519f;
    gen.currentSpace = 1;
    int fd = FileHelper::createBinaryFile("field.sav");
    gen.SaveAsteroids(fd);
    FileHelper::closeBinaryFile(fd);
    std::ifstream in("field.sav", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The record is four words in this order: phase timer, phase, rock timer, next ship.
    EXPECT_EQ(bytes, Le({12345, 2, 751, 1}));

    Gen back;
    back.Initialize(2, 4, false);
    fd = FileHelper::readBinaryFile("field.sav");
    back.LoadAsteroids(fd);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(fd);
    EXPECT_FLOAT_EQ(back.fStateTimer, 12.345f);
    EXPECT_EQ(back.iState, Gen::STATE_BARRAGE);
    EXPECT_FLOAT_EQ(back.timer, 0.751f);
    EXPECT_EQ(back.currentSpace, 1);
}

// A damaged record's phase outside the tables becomes calm.
TEST_F(AsteroidField, DamagedRecordStaysInsideTheTables)
{
    // Valid phases are 0 to 2, so 3 is the first number past the tables and 2 the last that must
    // survive loading. The ship number is kept even when the phase is replaced.
    struct Case {
        int state, space;
        int wantState, wantSpace;
    } cases[] = {
        {7, 1, Gen::STATE_CALM, 1},
        {-1, 0, Gen::STATE_CALM, 0},
        {3, 1, Gen::STATE_CALM, 1},
        {2, 1, Gen::STATE_BARRAGE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.space);
        // The phase has 3 s left, and the 400 frames run below last about 6.7 s, so the field also
        // has to pick a following phase from the loaded state.
        const std::vector<uint8_t> bytes = Le({3000, c.state, 100, c.space});
        // The stream is a temporary that closes at the end of the statement, so the whole record
        // is in the file before it is read.
        std::ofstream("field.sav", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Gen g;
        g.Initialize(2, 4, false);
        const int fd = FileHelper::readBinaryFile("field.sav");
        g.LoadAsteroids(fd);
        FileHelper::closeBinaryFile(fd);
        EXPECT_EQ(g.iState, c.wantState);
        EXPECT_EQ(g.currentSpace, c.wantSpace);
        // The field runs on from there without reading past its tables.
        for (int f = 0; f < 400; ++f) Frame(g);
    }
}

}  // namespace

}  // namespace AsteroidGenerator_test
