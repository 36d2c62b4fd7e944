// labels: unit
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics_recorder.h"

namespace ParticleEmitter_test {

namespace {

// The seeded runtime generator; the tests replay its sequence.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        // Routes Globals::RNG through the crt generator seeded on the next line, so each test can
        // predict the exact numbers an emitter will draw.
        Globals::RNG.SetUseSysRand(true);
        crt::srand(21);
        SetFactor(1.0f);
    }
    void TearDown() override
    {
        Globals::RNG.SetUseSysRand(false);
        CFPS::FPSControl = CFPS{};
        graphics_recorder::uninstall();
    }

    static void SetFactor(float f)
    {
        // Starting from a fresh CFPS drops everything else an earlier test left in the shared
        // object; only the speed factor then differs from the defaults.
        CFPS::FPSControl = CFPS{};
        CFPS::FPSControl.SpeedFactor = f;
    }

    // The next n draws of a generator seeded like the emitter's.
    static std::vector<int> Draws(unsigned seed, int n)
    {
        crt::srand(seed);
        std::vector<int> out;
        for (int i = 0; i < n; i++) out.push_back(crt::rand());
        // Seeding again rewinds the sequence, so the emitter's first draw after this call equals
        // out[0].
        crt::srand(seed);
        return out;
    }
};

TEST_F(ParticleTest, BirthDrawsInOrder)
{
    ParticleEmitter e("people/firefight_cloud.png", 24, 24);
    e.position_x = 100.0f;
    e.position_y = 50.0f;
    e.min_dx = -3.0f;
    e.max_dx = 4.9f;  // truncated to 4: eight whole positions
    e.min_dy = 2.0f;
    e.max_dy = 1.0f;  // below the minimum: one position
    e.emitAngle = 10.0f;
    e.speedMag = 2.0f;
    e.lifespan = 0.8f;
    // Five draws belong to the birth; the sixth is only there to show where the sequence stands
    // afterwards.
    const std::vector<int> r = Draws(4, 6);
    e.Birth(0.5f);
    const Particle &p = e.particles[0];
    ASSERT_TRUE(p.alive);
    // The jitter is drawn before the position: r[0] gives -0.5 to 1.48 before scaling, then r[1] %
    // 8 picks a whole offset from -3 to 4.
    EXPECT_FLOAT_EQ(p.position_x, float(-3 + r[1] % 8) + ((float(r[0] % 100) / 50.0f - 0.5f) * 2.0f + 100.0f));
    // r[3] % 1 is 0, so the offset stays at 2, yet the draw is still consumed. Skipping it would
    // shift the angle from r[4] to r[3].
    EXPECT_FLOAT_EQ(p.position_y, float(2 + r[3] % 1) + ((float(r[2] % 100) / 50.0f - 0.5f) * 2.0f + 50.0f));
    // The cone spans 90 whole degrees starting 45 below emitAngle, here -35 to 54, and negative
    // angles are wrapped by adding 360.
    float angle = 10.0f - 45.0f + float(r[4] % 90);
    if (angle < 0.0f) angle += 360.0f;
    EXPECT_FLOAT_EQ(p.speed_x, std::cos(angle * 3.1415927f / 180.0f) * 2.0f);
    EXPECT_FLOAT_EQ(p.speed_y, std::sin(angle * 3.1415927f / 180.0f) * 2.0f);
    // Birth's argument scales the lifespan: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(p.lifespan, 0.4f);
    EXPECT_EQ(crt::rand(), r[5]) << "five draws without randAngle";

    // With randAngle the cone draw still happens, then the angle is drawn anew.
    e.randAngle = true;
    // Four position draws, the unused cone draw, the new angle in q[5], and q[6] as the check on
    // the count.
    const std::vector<int> q = Draws(9, 7);
    e.Birth(1.0f);
    const Particle &p2 = e.particles[1];
    EXPECT_FLOAT_EQ(p2.speed_x, std::cos(float(q[5] % 360) * 3.1415927f / 180.0f) * 2.0f);
    EXPECT_EQ(crt::rand(), q[6]);
}

TEST_F(ParticleTest, DefaultsBirthEveryUpdateAndDieOnTheNinth)
{
    ParticleEmitter e("people/firefight_cloud.png", 24, 24);
    auto alive = [&] {
        int n = 0;
        for (const Particle &p : e.particles) n += p.alive;
        return n;
    };
    for (int i = 1; i <= 9; i++) {
        e.OnUpdate();
        EXPECT_EQ(alive(), i) << "one birth per update";
    }
    // The first, born in update 1, reaches 0.5 - 8 * 0.0625 = 0 in update 9
    // and dies in update 10.
    EXPECT_TRUE(e.particles[0].alive);
    // Exact comparison works because 0.5 and 0.0625 are powers of two, so the subtractions leave
    // no rounding error. A lifespan of exactly zero still counts as alive.
    EXPECT_EQ(e.particles[0].lifespan, 0.0f);
    // Stopping births keeps the next update from putting a new particle into slot 0 before it is
    // checked.
    e.Stop();
    e.OnUpdate();
    EXPECT_FALSE(e.particles[0].alive);
    EXPECT_EQ(e.particles[0].lifespan, -1.0f);
    EXPECT_TRUE(e.particles[1].alive);
    EXPECT_EQ(e.currentCount, 9);  // the dying one still counts
}

TEST_F(ParticleTest, SeedDrawsALifeForEveryRequest)
{
    ParticleEmitter e("people/firefight_cloud.png", 24, 24);
    const std::vector<int> r = Draws(13, 64 * 6 + 6 + 1);
    e.Seed(70);
    for (const Particle &p : e.particles) EXPECT_TRUE(p.alive);
    // Each seeded particle draws its life fraction first and the five birth draws after it, so the
    // next particle's fraction is at r[6]. Modulo 1001 lets the fraction reach both 0 and 1.
    EXPECT_FLOAT_EQ(e.particles[0].lifespan, float(r[0] % 1001) / 1000.0f * 0.5f);
    EXPECT_FLOAT_EQ(e.particles[1].lifespan, float(r[6] % 1001) / 1000.0f * 0.5f);
    // 64 particles of six draws each, then six life draws for a full pool.
    EXPECT_EQ(crt::rand(), r[64 * 6 + 6]);
}

TEST_F(ParticleTest, DrawsEachParticleFromThePreviousCorner)
{
    ParticleEmitter e("people/firefight_cloud.png", 25, 24);
    e.particles[0] = Particle{100.0f, 50.0f, 0, 0, 0, 0, 0.1f, true};
    // Slot 1 stays dead between two live ones, so the draw count of two shows that rendering skips
    // gaps instead of stopping at them.
    e.particles[2] = Particle{10.0f, 20.0f, 0, 0, 0, 0, 0.5f, true};
    // Discards whatever was recorded while the emitter was set up, leaving only the calls made by
    // OnRender.
    graphics_recorder::clear();
    e.OnRender();
    std::vector<double> alphas;
    for (const RecordedCall &c : graphics_recorder::calls_of("graphics_set_vec4_param")) {
        alphas.push_back(c.args.back());
    }
    ASSERT_GE(alphas.size(), 2u);
    EXPECT_NEAR(alphas[0], 0.4, 1e-6);
    // Alpha is four times the remaining life and is passed on without a clamp: 0.1 gives 0.4, 0.5
    // gives 2.0.
    EXPECT_NEAR(alphas[1], 2.0, 1e-6);
    EXPECT_EQ(graphics_recorder::calls_of("graphics_draw_primitive").size(), 2u);
}

TEST_F(ParticleTest, ScrollerWrapsToTheTileWidth)
{
    Scroller s;
    s.OnInit("stars/asteroids.png", 100, 50, 1280, 720);
    s.SetSpeed(2.0f);
    s.SetCurrentX(2.5f);
    s.OnLoop();
    EXPECT_FLOAT_EQ(s.current_x, 1.5f);
    s.SetCurrentX(0.5f);
    s.OnLoop();
    // One step of 1.0 takes 0.5 below zero, and the position restarts at exactly the tile width;
    // the overshoot is not carried over, which would give 99.5.
    EXPECT_EQ(s.current_x, 100.0f);
}

}  // namespace

}  // namespace ParticleEmitter_test
