// labels: unit
// Save records of every shot kind: the bytes are read back field by field in
// the order the record defines, then loaded into the placeholder the load
// dispatch makes and written again byte for byte; the bomb's version gate.

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/BombProjectile.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"
#include "shot_driver.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ShotRecord_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Save and Load share the single file shot.sav, so Load reads whatever was saved last. Here the
// record is written through FileHelper but read back with a plain stream, so the bytes checked do
// not depend on the game's own reading code.
Bytes Save(Projectile &shot)
{
    const int fd = FileHelper::createBinaryFile("shot.sav");
    EXPECT_EQ(fd, FileHelper::MAGIC_FD);
    shot.SaveProjectile(fd);
    // Closing comes before the file is opened again for reading, so that the whole record is on
    // disk by then.
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    std::ifstream in("shot.sav", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With ZARVEL_WRITE_SEEDS set to a folder, each checked record is also
// written there, after its kind byte, as a seed of the shot record fuzz
// target.
void WriteSeed(int kind, const Bytes &bytes)
{
    // Indexed by kind, which starts at 1, hence the empty first name. The byte put in front of the
    // record starts at 0 instead: kind 4 gives bomb.bin with a first byte of 3.
    static const char *const names[] = {"", "laser", "asteroid", "missile", "bomb", "beam", "pds"};
    const char *dir = std::getenv("ZARVEL_WRITE_SEEDS");
    if (!dir) return;
    std::ofstream out(std::string(dir) + "/" + names[kind] + ".bin", std::ios::binary);
    out.put(static_cast<char>(kind - 1));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads the last saved record into `shot`; answers whether the whole file
// was read.
bool Load(Projectile &shot)
{
    const int fd = FileHelper::readBinaryFile("shot.sav");
    EXPECT_EQ(fd, FileHelper::MAGIC_FD);
    shot.LoadProjectile(fd);
    // The position has to be taken while the file is still open. A loader that reads fewer fields
    // than were saved stops short of the length and gives false, which the bomb's version test
    // relies on.
    const bool all = FileHelper::getPosition(fd) == FileHelper::fileLength(fd);
    FileHelper::closeBinaryFile(fd);
    return all;
}

// Reads the record's little-endian fields back.
class Fields {
public:
    // Only a reference is kept, so the byte vector must outlive the reader.
    explicit Fields(const Bytes &b) : bytes(b) {}
    int Int()
    {
        EXPECT_LE(at + 4, bytes.size());
        // An EXPECT does not stop the test, so a record that is too short has to leave here before
        // the bytes are indexed. The position stays where it was.
        if (at + 4 > bytes.size()) return 0;
        // The top byte is widened to unsigned first, since shifting it as an int could reach the
        // sign bit. Bytes E3 EF FF FF give 0xFFFFEFE3, which the final cast turns into -4125.
        const uint32_t v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return static_cast<int>(v);
    }
    std::string Str()
    {
        // A string is its length as an int followed by that many characters, with no terminator:
        // "solid" takes 4 + 5 bytes, and an empty string just the 4 of its length.
        const int n = Int();
        std::string s(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + n);
        at += static_cast<size_t>(n);
        return s;
    }
    // An animation state block: running, loop, frame, progress, scale, x, y.
    std::vector<int> Anim()
    {
        // The checks below pick values out of this block by index: 0 running, 1 loop, 3 progress,
        // 4 scale, 5 and 6 the place.
        std::vector<int> v;
        for (int i = 0; i < 7; ++i) v.push_back(Int());
        return v;
    }
    bool End() const { return at == bytes.size(); }

private:
    const Bytes &bytes;
    size_t at = 0;
};

// Fixture for all the shot kinds. A test sets the fields its kind adds, then FillBase sets the
// common ones, and CheckBase and a kind-specific tail read the saved bytes in order through one
// Fields reader, so a field too many or too few shifts all the checks after it.
class ShotRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::SeedRandom(false, 13);
        ship_fixtures::SetSpeedFactor(1.0f);
        shot_driver::LoadShotAnimations();
        // Version 9 is above the bomb's gate, so records load in full. The setting is global; the
        // bomb test lowers it, and the next test gets it back here.
        Settings::SetLoadingSaveVersion(9);
    }
    void TearDown() override { Globals::RNG.ResetForTest(); }

    // Every base field gets a value of its own, so a field out of place shows.
    static void FillBase(Projectile &s)
    {
        // Where the type allows it, a value carries its field's number in the record: position is
        // fields 1 and 2, iDamage is field 11 and targetId field 28. A wrong value in a failure
        // then hints at which field was read in its place.
        s.position = Pointf(1.5f, 2.25f);
        s.last_position = Pointf(3.0f, -4.125f);
        s.speed_magnitude = 5.5f;
        s.target = Pointf(6.0f, 7.0f);
        s.heading = 8.75f;
        s.ownerId = 1;
        s.selfId = 510;
        s.damage = Damage();
        s.damage.iDamage = 11;
        s.damage.iShieldPiercing = 12;
        s.damage.fireChance = 13;
        s.damage.breachChance = 14;
        s.damage.iIonDamage = 15;
        s.damage.iSystemDamage = 16;
        s.damage.iPersDamage = 17;
        s.damage.bHullBuster = true;
        s.damage.ownerId = 19;
        s.damage.selfId = 20;
        s.damage.bLockdown = false;
        s.damage.crystalShard = true;
        s.damage.stunChance = 23;
        s.damage.iStun = 24;
        s.damage.bFriendlyFire = false;  // not saved
        s.lifespan = 25.5f;
        s.destinationSpace = 0;
        s.currentSpace = 1;
        s.targetId = 28;
        s.dead = false;
        s.death_animation = AnimationControl::Animations.GetAnimation("explosion1");
        s.death_animation.Start(true);
        s.death_animation.SetScale(0.5f);
        s.flight_animation = AnimationControl::Animations.GetAnimation("shot_strip");
        s.flight_animation.Start(true);
        s.flight_animation.SetLoop(true, 0.0f);
        // One step at speed factor 1 lasts 1/16 s, which moves the half-second strip to 0.125,
        // saved as 125. Without it the progress would be 0 and prove little.
        s.flight_animation.Update();
        s.speed = Pointf(34.0f, 35.0f);
        s.missed = true;
        s.hitTarget = false;
        s.hitSolidSound = "solid";
        s.hitShieldSound = "shield";
        s.missSound = "";
        // The fraction is there to show that saving cuts it off: 123 is expected, where rounding
        // would give 124.
        s.entryAngle = 123.7f;
        s.startedDeath = true;
        s.passedTarget = false;
        // Set for every kind, so that a loaded asteroid or bomb shows this type came from the
        // record and not from its constructor.
        s.type = Targetable::TYPE_LASER;
        s.bBroadcastTarget = true;
    }

    static void CheckBase(Fields &f, int flightProgress = 125)
    {
        // Floats are stored as ints times 1000 (-4.125 becomes -4125) and bools as 0 or 1. These
        // are the 29 fields before the first string.
        const int expected[] = {1500, 2250, 3000, -4125, 5500, 6000, 7000, 8750, 1, 510,
                                11, 12, 13, 14, 15, 16, 17, 1, 19, 20, 0, 1, 23, 24, 25500, 0, 1, 28, 0};
        for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(f.Int(), expected[i]) << "field " << i + 1;
        // Both animation names come first, then both state blocks; name and state of one animation
        // are not side by side.
        EXPECT_EQ(f.Str(), "explosion1");
        EXPECT_EQ(f.Str(), "shot_strip");
        const std::vector<int> death = f.Anim();
        EXPECT_EQ(death[0], 1);     // running
        EXPECT_EQ(death[4], 500);   // scale 0.5
        const std::vector<int> flight = f.Anim();
        EXPECT_EQ(flight[1], 1);    // looping
        EXPECT_EQ(flight[3], flightProgress);  // 1000 x 1/16 s of 0.5 s
        EXPECT_EQ(f.Int(), 34000);
        EXPECT_EQ(f.Int(), 35000);
        EXPECT_EQ(f.Int(), 1);  // missed
        EXPECT_EQ(f.Int(), 0);
        EXPECT_EQ(f.Str(), "solid");
        EXPECT_EQ(f.Str(), "shield");
        EXPECT_EQ(f.Str(), "");
        EXPECT_EQ(f.Int(), 123);  // whole degrees
        EXPECT_EQ(f.Int(), 1);
        EXPECT_EQ(f.Int(), 0);
        EXPECT_EQ(f.Int(), Targetable::TYPE_LASER);
        EXPECT_EQ(f.Int(), 1);
    }

    // Saves, checks the fields, loads into the placeholder and saves again.
    template <typename Kind>
    void RoundTrip(Kind &shot, Kind &placeholder, const std::function<void(Fields &)> &tail)
    {
        // This runs after the test has set its own values, so a base field set by the test is
        // overwritten here. Only fields the kind adds keep what the test gave them.
        FillBase(shot);
        const Bytes bytes = Save(shot);
        Fields f(bytes);
        CheckBase(f);
        tail(f);
        EXPECT_TRUE(f.End()) << "nothing after the kind's fields";
        WriteSeed(shot.GetType(), bytes);
        EXPECT_TRUE(Load(placeholder));
        // Load has to come before this, as saving the placeholder replaces shot.sav. The bytes can
        // match although the angle lost its fraction: 123.7 was stored as 123, which loads and
        // saves as 123 again.
        EXPECT_EQ(Save(placeholder), bytes);
        EXPECT_EQ(placeholder.entryAngle, 123.0f);
        EXPECT_EQ(placeholder.GetSelfId(), 510);
        EXPECT_EQ(placeholder.damage.stunChance, 23);
        // The shot had false here, but the flag is not in the record, so loading must leave the
        // placeholder's own value alone.
        EXPECT_TRUE(placeholder.damage.bFriendlyFire) << "kept from the constructor";
        EXPECT_EQ(placeholder.death_animation.GetAnimationName(), "explosion1");
        EXPECT_TRUE(placeholder.death_animation.Running());
        EXPECT_EQ(placeholder.flight_animation.GetAnimationName(), "shot_strip");
        // The qualified call asks for the stored target type; the plain GetType above gives the
        // shot kind used to name the seed.
        EXPECT_EQ(placeholder.Targetable::GetType(), Targetable::TYPE_LASER);
    }
};

TEST_F(ShotRecords, Laser)
{
    LaserBlast shot(Pointf(0.0f, 0.0f), 0, 1, Pointf(10.0f, 10.0f));
    shot.spinAngle = 45.5f;
    shot.spinSpeed = 90.0f;
    LaserBlast placeholder{Pointf(Point()), 0, 1, Pointf()};
    // A heading unlike the saved 8.75, so the byte comparison fails if loading does not replace
    // it.
    placeholder.heading = -1.0f;
    placeholder.OnInit();
    RoundTrip<LaserBlast>(shot, placeholder, [](Fields &f) {
        EXPECT_EQ(f.Int(), 45500);
        EXPECT_EQ(f.Int(), 90000);
    });
    EXPECT_EQ(placeholder.spinSpeed, 90.0f);
}

TEST_F(ShotRecords, AsteroidAndMissileUseTheBaseRecord)
{
    Asteroid rock(Pointf(0.0f, 0.0f), 1);
    Asteroid rockHolder(Pointf(), 1);
    // The empty tail makes the end check apply straight after the base fields: these kinds may add
    // nothing of their own.
    RoundTrip<Asteroid>(rock, rockHolder, [](Fields &) {});
    Missile missile(Pointf(0.0f, 0.0f), 0, 1, Pointf(5.0f, 5.0f), 0.0f);
    Missile missileHolder(Pointf(), 0, 1, Pointf(), 0.0f);
    RoundTrip<Missile>(missile, missileHolder, [](Fields &) {});
    EXPECT_EQ(missileHolder.position, Pointf(1.5f, 2.25f));
}

// A stored entry angle is whole degrees, but nothing in the file keeps it
// within a turn: one beyond a float's exact ints once rounded past INT_MAX
// and overflowed when the shot was saved again.  It loads as the same
// direction within one turn; -1 stays "not chosen yet", and no other
// angle becomes it.
TEST_F(ShotRecords, EntryAngleOffTheTurnLoadsAsTheSameDirection)
{
    // Whole turns are dropped: 720 gives 0, while -90 is already within a turn and stays. -361
    // would leave -1, the reserved value, so it moves on a turn to 359. 2147483647 leaves 127 only
    // when reduced as an int; as a float it would first become 2147483648 and leave 128.
    const struct {
        int32_t stored;
        float loaded;
    } cases[] = {
        {123, 123.0f}, {-1, -1.0f}, {720, 0.0f}, {-90, -90.0f}, {-361, 359.0f},
        {2147483647, 127.0f}, {-2147483647 - 1, -128.0f},
    };
    Asteroid rock(Pointf(0.0f, 0.0f), 1);
    FillBase(rock);
    const Bytes bytes = Save(rock);
    // The base record ends with the angle and four ints after it.
    const size_t angleAt = bytes.size() - 20;
    for (const auto &c : cases) {
        Bytes patched = bytes;
        for (int i = 0; i < 4; ++i) patched[angleAt + i] = uint8_t(uint32_t(c.stored) >> (8 * i));
        // The temporary stream closes at the end of this statement, so Load sees a complete file.
        // It is written afresh on each pass because Save below replaces it.
        std::ofstream("shot.sav", std::ios::binary)
            .write(reinterpret_cast<const char *>(patched.data()), std::streamsize(patched.size()));
        Asteroid holder(Pointf(), 1);
        EXPECT_TRUE(Load(holder)) << c.stored;
        EXPECT_EQ(holder.entryAngle, c.loaded) << c.stored;
        const Bytes again = Save(holder);
        // An ASSERT, since the slice taken next is only valid if the record kept its size.
        ASSERT_EQ(again.size(), bytes.size());
        const Bytes angle(again.begin() + long(angleAt), again.begin() + long(angleAt) + 4);
        EXPECT_EQ(Fields(angle).Int(), int(c.loaded)) << c.stored;
    }
}

TEST_F(ShotRecords, PointDefence)
{
    PDSFire shot(Point(0, 0), 1, Pointf(100.0f, 100.0f));
    shot.startPoint = Pointf(-12.0f, 13.5f);
    // This and missed below are expected in the tail with these values, while the base record
    // holds the opposite ones from FillBase. The record therefore carries both names twice, and
    // the two must not be merged.
    shot.passedTarget = true;
    shot.currentScale = 4.25f;
    shot.missed = false;
    shot.explosionAnimation.Start(true);
    shot.explosionAnimation.position = Pointf(40.0f, 41.0f);
    PDSFire placeholder(Point(), 0, Projectile::RandomSidePoint(Projectile::DIR_LEFT));
    RoundTrip<PDSFire>(shot, placeholder, [](Fields &f) {
        EXPECT_EQ(f.Int(), -12000);
        EXPECT_EQ(f.Int(), 13500);
        EXPECT_EQ(f.Int(), 1);
        EXPECT_EQ(f.Int(), 4250);
        EXPECT_EQ(f.Int(), 0);
        const std::vector<int> explosion = f.Anim();
        EXPECT_EQ(explosion[0], 1);
        EXPECT_EQ(explosion[5], 40000);
        EXPECT_EQ(explosion[6], 41000);
    });
    EXPECT_TRUE(placeholder.passedTarget);
    EXPECT_EQ(placeholder.ForceRenderLayer(), 1);
    EXPECT_TRUE(placeholder.explosionAnimation.Running());
}

TEST_F(ShotRecords, Beam)
{
    shot_driver::TestTarget enemy(1);
    BeamWeapon shot(Pointf(0.0f, 0.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f), 60, &enemy, 0.0f);
    shot.sub_end = Pointf(1.0f, 2.0f);
    shot.sub_start = Pointf(3.0f, 4.0f);
    shot.shield_end = Pointf(5.0f, 6.0f);
    shot.final_end = Pointf(7.0f, 8.0f);
    shot.target2 = Pointf(9.0f, 10.0f);
    shot.target1 = Pointf(11.0f, 12.0f);
    // Saved in the tail as 1000, apart from the base lifespan, which FillBase sets to 25.5 and the
    // base record holds as 25500.
    shot.lifespan = 1.0f;
    shot.length = 60.0f;
    shot.dh = -0.125f;
    shot.last_collision.point = Pointf(13.0f, 14.0f);
    shot.animationTimer = 0.25f;
    shot.lastDamage = 2;
    shot.start_heading = 270.0f;
    shot.timer = 0.0f;
    shot.piercedShield = false;
    shot.oneSpace = false;
    shot.bDamageSuperShield = true;
    BeamWeapon placeholder(Pointf(), 0, 1, Pointf(), Pointf(), 10, nullptr, 0.0f);
    RoundTrip<BeamWeapon>(shot, placeholder, [](Fields &f) {
        const int expected[] = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000,
                                1000, 60000, -125, 13000, 14000, 250, 2, 270000, 0, 0, 0, 1, 1};
        for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(f.Int(), expected[i]) << "beam field " << i;
    });
    EXPECT_TRUE(placeholder.checkedCollision) << "a loaded beam resumes at once";
    // The pointer is not restored by loading, so whoever loads a beam has to hand it its target
    // again through SetMovingTarget.
    EXPECT_EQ(placeholder.movingTarget, nullptr);
    placeholder.SetMovingTarget(&enemy);
    EXPECT_EQ(placeholder.movingTarget, &enemy);
    EXPECT_TRUE(placeholder.contactAnimations.empty());
}

TEST_F(ShotRecords, BombAndItsVersionGate)
{
    BombProjectile shot(Pointf(0.0f, 0.0f), 0, 1, Pointf(140.0f, 70.0f));
    shot.bMissed = false;
    shot.explosiveDelay = 0.3f;
    shot.bSuperShield = true;
    shot.superShieldBypass = true;
    BombProjectile placeholder(Pointf(), 0, 1, Pointf());
    auto tail = [](Fields &f) {
        EXPECT_EQ(f.Int(), 0);
        EXPECT_EQ(f.Int(), 300);
        EXPECT_EQ(f.Int(), 1);
        EXPECT_EQ(f.Int(), 1);
        EXPECT_EQ(f.Int(), 1);  // materialised: plays in reverse
    };
    // RoundTrip is spelled out here because the flight animation must be turned round after
    // FillBase, which would otherwise start it forwards again, and before the save.
    FillBase(shot);
    shot.flight_animation.Stop();
    shot.flight_animation.StartReverse(true);
    shot.flight_animation.Update();  // 7/8 of the strip left
    const Bytes bytes = Save(shot);
    Fields f(bytes);
    CheckBase(f, 875);
    tail(f);
    EXPECT_TRUE(f.End());
    WriteSeed(Projectile::KIND_BOMB, bytes);
    EXPECT_TRUE(Load(placeholder));
    EXPECT_TRUE(placeholder.flight_animation.GetReverse());
    EXPECT_FLOAT_EQ(placeholder.flight_animation.GetProgress(), 0.875f);
    // This rewrites shot.sav with the same bytes, so the old-version load further down still reads
    // the full five-field record.
    EXPECT_EQ(Save(placeholder), bytes);
    EXPECT_TRUE(placeholder.superShieldBypass);
    EXPECT_FLOAT_EQ(placeholder.explosiveDelay, 0.3f);

    // Version 4 and older: the fifth field is not read and the reverse play
    // is lost, so the bomb arrives again at its next test.
    Settings::SetLoadingSaveVersion(4);
    BombProjectile old(Pointf(), 0, 1, Pointf());
    // False because the last int stays unread, leaving the position 4 bytes short of the end.
    EXPECT_FALSE(Load(old));
    EXPECT_FALSE(old.flight_animation.GetReverse());
    ship_fixtures::ResetShipTables();
    shot_driver::TestTarget enemy(28);  // the saved target id
    // Moved off the saved place, so that the jump to the saved target (6, 7) can be seen after the
    // collision check.
    old.position = Pointf(0.0f, 0.0f);
    old.death_animation.Stop();  // the filled record had it exploding
    old.CollisionCheck(&enemy);
    EXPECT_TRUE(old.flight_animation.GetReverse());
    EXPECT_EQ(old.position, Pointf(6.0f, 7.0f));
    ship_fixtures::ResetShipTables();
}

}  // namespace

}  // namespace ShotRecord_test
