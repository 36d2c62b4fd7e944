// labels: unit
// The weapon sprite: the charge shown, fire frames of plain and charge
// strips, the stretched fire time, power and the slide, and its record.

#include "Gameplay/WeaponAnimation.h"

#include <gtest/gtest.h>

#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include "ship_fixtures.h"

#include <filesystem>
#include <vector>

namespace WeaponAnimation_test {

namespace {

AnimationDescriptor Strip(int frames, int frameWidth = 24, int frameHeight = 48)
{
    AnimationDescriptor d{};
    d.numFrames = frames;
    d.frameWidth = frameWidth;
    d.frameHeight = frameHeight;
    d.imageWidth = frames * frameWidth;
    d.imageHeight = frameHeight;
    return d;
}

class WeaponSprite : public ::testing::Test {
protected:
    // A frame of 1/64 s: shorter than any strip frame here, so none is skipped.
    void SetUp() override { ship_fixtures::SetSpeedFactor(0.25f); }

    // Plays the fire animation to its end, taking each fire flag as the
    // weapon's release does; answers the frames (after the charged one) at
    // which a flag was taken.
    static std::vector<int> FireOffsets(WeaponAnimation &w)
    {
        std::vector<int> offsets;
        EXPECT_TRUE(w.StartFire());
        for (int i = 0; i < 200 && w.bFiring; ++i) {
            w.Update();
            if (w.FireShot()) offsets.push_back(w.anim.currentFrame - w.iChargedFrame);
        }
        EXPECT_FALSE(w.bFiring);
        return offsets;
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(WeaponSprite, FireTimeStretchesTheFramesAfterTheChargedOne)
{
    WeaponAnimation w(nullptr, Strip(10), 2, 4, Point(12, 2), Point(12, 44));
    EXPECT_FLOAT_EQ(w.anim.GetLength(), 2.0f);
    w.SetFireTime(0.25f);
    EXPECT_FLOAT_EQ(w.anim.GetLength(), 0.3125f);

    // Nothing after the charged frame (or no frames at all): the length stays.
    WeaponAnimation full(nullptr, Strip(3), 3, 3, Point(0, 0), Point(0, 0));
    full.SetFireTime(0.25f);
    EXPECT_FLOAT_EQ(full.anim.GetLength(), 2.0f);
    WeaponAnimation empty(nullptr, Strip(0), 0, 0, Point(0, 0), Point(0, 0));
    empty.SetFireTime(0.25f);
    EXPECT_FLOAT_EQ(empty.anim.GetLength(), 2.0f);
}

TEST_F(WeaponSprite, ChargeShownAfterTheDelay)
{
    WeaponAnimation w(nullptr, Strip(12), 6, 8, Point(12, 2), Point(12, 44));
    w.fDelayChargeTime = 0.5f;
    struct Case {
        float charged, shown;
        int frame;
    } cases[] = {
        {0.0f, 0.0f, 0}, {0.4f, 0.0f, 0}, {0.75f, 0.5f, 3}, {0.99f, 0.98f, 5}, {1.0f, 1.0f, 6}, {1.5f, 2.0f, 6},
    };
    for (const Case &c : cases) {
        w.SetChargedLevel(c.charged);
        EXPECT_FLOAT_EQ(w.fActualChargeLevel, c.charged);
        EXPECT_NEAR(w.fChargeLevel, c.shown, 1e-5) << c.charged;
        EXPECT_EQ(w.anim.currentFrame, c.frame) << c.charged;
    }
    // While firing the strip is the fire animation's.
    w.SetChargedLevel(1.0f);
    ASSERT_TRUE(w.StartFire());
    w.SetChargedLevel(0.0f);
    EXPECT_EQ(w.anim.currentFrame, 6);
}

TEST_F(WeaponSprite, PlainStripFlagsItsFireFrameOnce)
{
    WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    w.SetFireTime(0.25f);
    EXPECT_EQ(FireOffsets(w), std::vector<int>{2});
    EXPECT_EQ(w.anim.currentFrame, 11);

    // A flag left untaken blocks the next fire animation until taken.
    ASSERT_TRUE(w.StartFire());
    for (int i = 0; i < 50 && w.bFiring; ++i) w.Update();
    EXPECT_TRUE(w.bFireShot);
    EXPECT_FALSE(w.StartFire());
    EXPECT_TRUE(w.FireShot());
    EXPECT_FALSE(w.FireShot());
    EXPECT_TRUE(w.StartFire());
    EXPECT_EQ(w.anim.currentFrame, 5);
    EXPECT_FALSE(w.StartFire());
}

TEST_F(WeaponSprite, PlainStripFlagsAFireFrameSteppedOver)
{
    // Frames of 1/16 s over strip frames of 0.25 / 7 s: the strip goes
    // 5, 6, 8, … and never stands on frame 7, yet the shot leaves once.
    ship_fixtures::SetSpeedFactor(1.0f);
    WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    w.SetFireTime(0.25f);
    const std::vector<int> offsets = FireOffsets(w);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_GT(offsets[0], 2);
}

TEST_F(WeaponSprite, ChargeStripFlagsOneShotPerHeldLevel)
{
    // Three levels over 9 frames after the charged frame 3: segments of 3,
    // the shot 2 frames into each.
    struct Case {
        int held;
        std::vector<int> offsets;
    } cases[] = {{3, {2, 5, 8}}, {2, {2, 5}}, {1, {2}}};
    for (const Case &c : cases) {
        WeaponAnimation w(nullptr, Strip(12), 3, 5, Point(12, 2), Point(12, 44));
        w.iChargeLevels = 3;
        w.iChargeOffset = 4;
        w.SetFireTime(1.0f);
        w.SetBoostLevel(c.held - 1);
        std::vector<int> offsets;
        std::vector<int> shift;
        ASSERT_TRUE(w.StartFire());
        int last = w.anim.currentFrame;
        for (int i = 0; i < 200 && w.bFiring; ++i) {
            w.Update();
            if (w.bFiring) last = w.anim.currentFrame;
            if (w.FireShot()) {
                offsets.push_back(w.anim.currentFrame - 3);
                shift.push_back(w.currentOffset);
            }
        }
        EXPECT_EQ(offsets, c.offsets) << c.held;
        EXPECT_EQ(w.anim.currentFrame, 0) << c.held;
        // It stops once the frame passes the held segments.
        if (c.held < 3) EXPECT_EQ(last - 3, 3 * c.held) << c.held;
        // The fire point moves by the charge offset per segment.
        for (size_t k = 0; k < shift.size(); ++k) EXPECT_EQ(shift[k], 4 * static_cast<int>(k));
    }
}

TEST_F(WeaponSprite, ChargeStripWithOneOrNoFramePerSegment)
{
    // Segments of one frame: every change of frame but onto the charged one
    // flags a shot, the return to frame 0 at the end included (3 levels, 3
    // shots).
    WeaponAnimation one(nullptr, Strip(6), 3, 3, Point(0, 0), Point(0, 0));
    one.iChargeLevels = 3;
    one.SetFireTime(1.0f);
    one.SetBoostLevel(2);
    EXPECT_EQ(FireOffsets(one), (std::vector<int>{1, 2, -3}));

    // More levels than frames: segments count as one frame, no division by 0.
    WeaponAnimation none(nullptr, Strip(5), 3, 4, Point(0, 0), Point(0, 0));
    none.iChargeLevels = 4;
    none.SetFireTime(1.0f);
    none.SetBoostLevel(3);
    EXPECT_EQ(FireOffsets(none), (std::vector<int>{1, -3}));
}

TEST_F(WeaponSprite, PowerSlidesAndEndsTheFireAnimation)
{
    WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    w.SetMount(WeaponMount{Point(30, 40), false, false, 2, -1});
    EXPECT_EQ(w.slideDirection, 2);
    // Retracted by half the frame height until powered.
    EXPECT_EQ(w.GetSlide(), Pointf(0.0f, 24.0f));
    w.SetPowered(true);
    for (int i = 0; i < 16; ++i) w.slideTracker.Update();
    EXPECT_EQ(w.GetSlide(), Pointf(0.0f, 12.0f));
    for (int i = 0; i < 16; ++i) w.slideTracker.Update();
    EXPECT_EQ(w.GetSlide(), Pointf(0.0f, 0.0f));

    ASSERT_TRUE(w.StartFire());
    w.Update();
    w.SetPowered(false);
    EXPECT_FALSE(w.bFiring);
    EXPECT_EQ(w.anim.currentFrame, 0);
    for (int i = 0; i < 8; ++i) w.slideTracker.Update();
    EXPECT_TRUE(w.slideTracker.GetReverse());
    EXPECT_EQ(w.GetSlide(), Pointf(0.0f, 6.0f));
}

TEST_F(WeaponSprite, SlideDirections)
{
    // Frame 24 x 48; a turned sprite swaps them.  Half out: d = 0.5.
    struct Case {
        bool mirror, rotate;
        int slide, computed;
        Pointf offset;
    } cases[] = {
        {false, false, 4, 1, Pointf(-6.0f, 0.0f)}, {false, true, 4, 0, Pointf(0.0f, -6.0f)},
        {true, false, 4, 3, Pointf(6.0f, 0.0f)},   {true, true, 4, 2, Pointf(0.0f, 6.0f)},
        {false, false, 0, 0, Pointf(0.0f, -12.0f)}, {false, true, 1, 1, Pointf(-12.0f, 0.0f)},
    };
    for (const Case &c : cases) {
        WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
        w.SetMirror(c.mirror);
        w.SetRotation(c.rotate);
        w.SetDirection(c.slide);
        w.ComputeDirection();
        EXPECT_EQ(w.slideDirection, c.computed);
        w.slideTracker.Start(0.25f);
        EXPECT_EQ(w.GetSlide(), c.offset) << c.mirror << c.rotate << c.slide;
    }
    // A mount without a slide never moves.
    WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    w.SetMount(WeaponMount{});
    EXPECT_EQ(w.GetSlide(), Pointf(0.0f, 0.0f));
}

TEST_F(WeaponSprite, BoostLevelHeldWhileFiring)
{
    WeaponAnimation w(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    w.SetBoostLevel(1);
    EXPECT_EQ(w.boostLevel, 1);
    ASSERT_TRUE(w.StartFire());
    w.SetBoostLevel(2);
    EXPECT_EQ(w.boostLevel, 1);
}

class SpriteRecord : public WeaponSprite {
protected:
    void SetUp() override
    {
        WeaponSprite::SetUp();
        path = (std::filesystem::current_path() / "sprite_record.bin").string();
        saved_version = Settings::settings.loadingSaveVersion;
    }
    void TearDown() override
    {
        Settings::settings.loadingSaveVersion = saved_version;
        std::filesystem::remove(path);
    }
    std::string path;
    int saved_version = 0;
};

TEST_F(SpriteRecord, RoundTripAndVersion8KeepsTheBoostAsBuilt)
{
    WeaponAnimation saved(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
    saved.SetBoostAnimation(Animation(nullptr, 1.0f, Strip(4), Pointf(0.0f, 0.0f)));
    saved.SetBoostLevel(2);
    saved.SetPowered(true);
    saved.slideTracker.Start(0.25f);
    ASSERT_TRUE(saved.StartFire());
    for (int i = 0; i < 3; ++i) saved.Update();
    saved.bFireShot = true;
    const int f = FileHelper::createBinaryFile(path);
    saved.SaveState(f);
    ASSERT_TRUE(FileHelper::closeBinaryFile(f));

    for (int version : {9, 8}) {
        Settings::settings.loadingSaveVersion = version;
        WeaponAnimation loaded(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44));
        loaded.SetBoostAnimation(Animation(nullptr, 1.0f, Strip(4), Pointf(0.0f, 0.0f)));
        const int r = FileHelper::readBinaryFile(path);
        loaded.LoadState(r);
        EXPECT_FALSE(FileHelper::fileDamaged());
        const bool atEnd = FileHelper::getPosition(r) == FileHelper::fileLength(r);
        FileHelper::closeBinaryFile(r);
        EXPECT_EQ(atEnd, version == 9);
        EXPECT_TRUE(loaded.bFiring);
        EXPECT_TRUE(loaded.bFireShot);
        EXPECT_EQ(loaded.anim.currentFrame, saved.anim.currentFrame);
        EXPECT_FLOAT_EQ(loaded.slideTracker.current_time, 0.25f);
        EXPECT_EQ(loaded.boostLevel, version == 9 ? 2 : -1);
        EXPECT_EQ(loaded.boostAnim.currentFrame, version == 9 ? 2 : 0);
    }
}

}  // namespace

}  // namespace WeaponAnimation_test
