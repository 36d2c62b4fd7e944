// labels: unit
// The space's block of the run save: every field at its place (written out
// here by hand, since a round trip alone passes two swapped fields), the
// hazards, flash and asteroid field a load restores, shots given back their
// weapon's sprite and moving target, a re-save that writes the same bytes,
// and damaged blocks.

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Ship/ShipManager.h"
#include "Utilities/FileHelper.h"

#include <gtest/gtest.h>

#include "space_world.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace SpaceManagerSave_test {

namespace {

using Bytes = std::vector<unsigned char>;
using drone_kinds::Tick;

// Returns the bytes SaveSpace writes, held in memory. LoadInto later overwrites the same
// space.sav, so a test can save, load and save again and still compare both results.
Bytes Saved(SpaceManager &space)
{
    return drone_kinds::Saved([&](int file) { space.SaveSpace(file); }, "space.sav");
}

// The block read as little-endian ints.
std::vector<int> Ints(const Bytes &bytes)
{
    std::vector<int> out;
    // A tail of fewer than four bytes is dropped: 38 bytes would give nine ints, just as 36 do.
    // Tests that care about the exact length must check the byte count itself.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        // Each byte is widened to unsigned before its shift, since a plain byte promotes to int
        // and a high one shifted by 24 would run into the sign bit. FF FF FF FF comes out as -1.
        out.push_back(static_cast<int>(static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                                       static_cast<uint32_t>(bytes[i + 2]) << 16 |
                                       static_cast<uint32_t>(bytes[i + 3]) << 24));
    }
    return out;
}

// The inverse of Ints, lowest byte first. Going through unsigned keeps the bit pattern of negative
// values: -3 becomes FD FF FF FF.
Bytes FromInts(const std::vector<int> &ints)
{
    Bytes out;
    for (int v : ints) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(u >> shift));
    }
    return out;
}

// Loads the bytes into the space; the file's damage flag afterwards.
bool LoadInto(SpaceManager &space, const Bytes &bytes)
{
    {
        // The stream lives in its own scope so that it is flushed and closed before the file is
        // opened again for reading.
        std::ofstream out("space.sav", std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int file = FileHelper::readBinaryFile("space.sav");
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; the load is still tried after a failed open.
    EXPECT_GE(file, 0);
    space.LoadSpace(file);
    // Taken before the close, so the answer cannot depend on what closing does to the flag.
    const bool damaged = FileHelper::fileDamaged();
    FileHelper::closeBinaryFile(file);
    return damaged;
}

// One shot's record as the block holds it: its kind, then its own record.
Bytes ShotRecord(Projectile &shot)
{
    // Written to a file of its own, so taking a record leaves space.sav alone.
    return drone_kinds::Saved([&](int file) { ProjectileFactory::SaveProjectile(&shot, file); }, "shot.sav");
}

// A laser shot from the player's ship at the enemy, just fired.
LaserBlast *NewLaser()
{
    // Returned as a bare pointer: the caller either hands it to a space with AddProjectile or
    // deletes it.
    auto *laser = new LaserBlast(Pointf(10.0f, 20.0f), 0, 1, Pointf(300.0f, 200.0f));
    laser->heading = 0.0f;
    laser->OnInit();
    return laser;
}

// Saves the fixture's space and loads the bytes into a second one over the same two ships. Sharing
// the ships matters: weapons and targets can be compared by address, and what a test sets on a
// weapon is still there at the load.
class SpaceSave : public space_world::SpaceWorld {
protected:
    // A second space over the same two ships, as the world rebuilds it
    // before reading the block.
    std::unique_ptr<SpaceManager> Reloaded(const Bytes &bytes)
    {
        // The ships must be listed before the block is read: the asteroid field takes its number
        // of ships from the list, and a beam finds its moving target there. A damage flag fails
        // the test here, so blocks expected to be damaged go through LoadInto directly.
        auto loaded = std::make_unique<SpaceManager>();
        loaded->AddShip(&Ship(0));
        loaded->AddShip(&Ship(1));
        EXPECT_FALSE(LoadInto(*loaded, bytes));
        return loaded;
    }

    // The order counts, as the asteroid field refers to ships by their index in this list. A newly
    // made space starts with no ships and needs this call again.
    void ListShips()
    {
        space->AddShip(&Ship(0));
        space->AddShip(&Ship(1));
    }
};

TEST_F(SpaceSave, WithoutHazardsOrShotsTheBlockIsNineInts)
{
    ListShips();
    const Bytes bytes = Saved(*space);
    // Checked in bytes, 9 ints of 4, because Ints would not notice a few stray bytes at the end.
    ASSERT_EQ(bytes.size(), 36u);
    // sun, pulsar, defence, target, field running, flash, strike timer,
    // defence timer, shot count.
    EXPECT_EQ(Ints(bytes), (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 0, 0}));
}

// One state put into a fresh space, and the whole block it must produce.
struct FieldCase {
    const char *what;
    std::function<void(SpaceManager &)> set;
    std::vector<int> ints;
};

// Times are stored as whole milliseconds. The seconds used here are exact binary fractions, so
// 0.375 gives exactly 375 with no rounding to allow for. A running asteroid field puts five more
// ints between its running flag and the flash, which makes the block 14 ints long instead of nine.
TEST_F(SpaceSave, EveryFieldIsWrittenAtItsPlace)
{
    const std::vector<FieldCase> cases = {
        {"sun with a flash under way and a defence timer",
         [](SpaceManager &s) {
             s.sunLevel = true;
             // Start makes the tracker run; the time is then set by hand, and 0.75 s lands in the
             // sixth int as 750.
             s.flashTracker.Start(0.0f);
             s.flashTracker.current_time = 0.75f;
             s.flashTimer.SetCurrentTime(0.25f);
             s.randomPDSTimer = 1.5f;
         },
         {1, 0, 0, 2, 0, 750, 250, 1500, 0}},
        {"a flash that is not running counts as no progress",
         [](SpaceManager &s) {
             // The tracker is given a time but never started, so its 0.5 s must be written as 0,
             // while the strike timer beside it still gives 12125.
             s.pulsarLevel = true;
             s.flashTracker.current_time = 0.5f;
             s.flashTimer.SetCurrentTime(12.125f);
         },
         {0, 1, 0, 2, 0, 0, 12125, 0, 0}},
        {"defence at the player's ship",
         [](SpaceManager &s) {
             s.bPDS = true;
             s.envTarget = 0;
             s.randomPDSTimer = 3.25f;
         },
         {0, 0, 1, 0, 0, 0, 0, 3250, 0}},
        {"an asteroid field: shields, then phase timer, phase, spawn timer, next ship",
         [](SpaceManager &s) {
             // Set field by field rather than through StartAsteroids, so that each number in the
             // block is known in advance.
             s.asteroidGenerator.bRunning = true;
             s.asteroidGenerator.initShields = 4;
             s.asteroidGenerator.fStateTimer = 7.5f;
             s.asteroidGenerator.iState = AsteroidGenerator::STATE_BARRAGE;
             s.asteroidGenerator.timer = 0.375f;
             s.asteroidGenerator.currentSpace = 1;
             // The target is written even with the defence off; a load then ignores it, as the
             // out-of-range test below shows.
             s.envTarget = 1;
         },
         {0, 0, 0, 1, 1, 4, 7500, 2, 375, 1, 0, 0, 0, 0}},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new space for each case, so no setting leaks into the next one. It has no shots, hence
        // the closing 0.
        space = std::make_unique<SpaceManager>();
        c.set(*space);
        EXPECT_EQ(Ints(Saved(*space)), c.ints);
    }
}

TEST_F(SpaceSave, ShotsFollowTheCountInListOrderEachAsItsKindAndRecord)
{
    ListShips();
    LaserBlast *laser = NewLaser();
    auto *asteroid = new Asteroid(Pointf(-50.0f, 400.0f), 1);
    space->AddProjectile(laser);
    space->AddProjectile(asteroid);

    // The usual nine ints with a shot count of 2; the records follow directly, with no length or
    // separator between them.
    Bytes expected = FromInts({0, 0, 0, 2, 0, 0, 0, 0, 2});
    for (Projectile *shot : {static_cast<Projectile *>(laser), static_cast<Projectile *>(asteroid)}) {
        const Bytes record = ShotRecord(*shot);
        // The first four bytes of a record are the shot's kind, which tells the loader how to read
        // the rest.
        ASSERT_EQ(Ints(Bytes(record.begin(), record.begin() + 4)).front(), shot->GetType());
        expected.insert(expected.end(), record.begin(), record.end());
    }
    const Bytes bytes = Saved(*space);
    EXPECT_EQ(bytes, expected);

    // Loaded back in the same order, of the same kinds, at the same places.
    auto loaded = Reloaded(bytes);
    ASSERT_EQ(loaded->projectiles.size(), 2u);
    EXPECT_EQ(loaded->projectiles[0]->GetType(), Projectile::KIND_LASER);
    EXPECT_EQ(loaded->projectiles[1]->GetType(), Projectile::KIND_ASTEROID);
    EXPECT_EQ(loaded->projectiles[1]->position.x, -50.0f);
    EXPECT_EQ(loaded->projectiles[1]->position.y, 400.0f);
    EXPECT_EQ(Saved(*loaded), bytes);
}

TEST_F(SpaceSave, ABeamInFlightGetsItsWeaponsSpriteAndItsMovingTargetBack)
{
    ListShips();
    // The player's weapons, since the beam below has owner 0.
    std::vector<ProjectileFactory *> weapons = Ship(0).GetWeaponList();
    ASSERT_GE(weapons.size(), 2u);
    auto *beam = new BeamWeapon(Pointf(300.0f, 200.0f), 0, 1, Pointf(250.0f, 180.0f), Pointf(280.0f, 220.0f), 40,
                                &Ship(1), 0.0f);
    space->AddProjectile(beam);
    // The second weapon fired it; the first fired something else.
    weapons[1]->lastProjectileId = static_cast<int>(beam->selfId);
    // An id that cannot match the beam's, so a load that simply took the first weapon would fail.
    weapons[0]->lastProjectileId = static_cast<int>(beam->selfId) + 1000;

    auto loaded = Reloaded(Saved(*space));
    ASSERT_EQ(loaded->projectiles.size(), 1u);
    auto *back = dynamic_cast<BeamWeapon *>(loaded->projectiles[0]);
    ASSERT_NE(back, nullptr);
    // Compared by address: the sprite must be the very one of the weapon whose last shot id equals
    // the beam's.
    EXPECT_EQ(back->weapAnimation, &weapons[1]->weaponVisual);
    // Offered both ships; only the one it was aimed at is taken.
    EXPECT_EQ(back->movingTarget, static_cast<Targetable *>(&Ship(1)));
}

TEST_F(SpaceSave, ASunSavedJustAfterAStrikeComesBackMidFlashWithTheWarningCountedAsPlayed)
{
    ListShips();
    space->SetFireLevel(true);
    // A 30 s goal: the strike comes in the first frame after 1800 frames.
    space->flashTimer.currGoal = 30.0f;
    int frames = 0;
    float before = 0.0f;
    // The timer falling back marks the strike. The cap of 2000 frames ends the loop if none comes,
    // and the upper bound below then fails.
    do {
        before = space->flashTimer.CurrentTime();
        Tick();
        space->OnLoop();
        ++frames;
    } while (space->flashTimer.CurrentTime() >= before && frames < 2000);
    ASSERT_GE(frames, 1800);
    ASSERT_LE(frames, 1802);
    // 0.3 s on.
    for (int i = 0; i < 18; ++i) {
        // 18 frames at 1/60 s. The flash runs for half a second after the strike, 30 frames, so it
        // is still under way when saved.
        Tick();
        space->OnLoop();
    }
    ASSERT_FALSE(space->flashSound);
    ASSERT_TRUE(space->flashTracker.Running());

    const Bytes bytes = Saved(*space);
    const std::vector<int> ints = Ints(bytes);
    ASSERT_EQ(ints.size(), 9u);
    EXPECT_EQ(ints[0], 1);
    // Flash from 0.5 s before the strike: 0.8 of its second; timer at 0.3 s
    // (a frame's rounding either way).
    EXPECT_NEAR(ints[5], 800, 17);
    EXPECT_NEAR(ints[6], 300, 17);

    auto loaded = Reloaded(bytes);
    EXPECT_TRUE(loaded->sunLevel);
    EXPECT_TRUE(loaded->flashTracker.Running());
    // Compared with the saved milliseconds and not with the first space's timer, whose fraction of
    // a millisecond is lost in the save.
    EXPECT_FLOAT_EQ(loaded->flashTracker.CurrentTime(), ints[5] / 1000.0f);
    EXPECT_FLOAT_EQ(loaded->flashTimer.CurrentTime(), ints[6] / 1000.0f);
    // Past the middle of the flash, its light falls as the cube.
    const float a = 2.0f * (1.0f - ints[5] / 1000.0f);
    // With 800 saved, a is 0.4 and the opacity 0.064.
    EXPECT_NEAR(loaded->GetFlashOpacity(), a * a * a, 1e-4f);
    // The warning counts as played until the next strike.
    EXPECT_TRUE(loaded->flashSound);
    // One second to go lies inside the last 1.2 s, where the warning is due, yet is far enough off
    // that the next frame does not strike and clear the flag.
    loaded->flashTimer.currGoal = loaded->flashTimer.CurrentTime() + 1.0f;
    Tick();
    loaded->OnLoop();
    EXPECT_TRUE(loaded->flashSound);
}

TEST_F(SpaceSave, AnAsteroidFieldComesBackForTheListedShipsWithItsStartingShields)
{
    ListShips();
    space->StartAsteroids(4, false);
    // 200 frames, about 3.3 s, move the field's timers away from their starting values.
    for (int i = 0; i < 200; ++i) {
        Tick();
        space->OnLoop();
    }
    const AsteroidGenerator &field = space->asteroidGenerator;
    const Bytes bytes = Saved(*space);
    const std::vector<int> ints = Ints(bytes);
    // At least ten, not an exact count: asteroids launched by now add their records at the end.
    ASSERT_GE(ints.size(), 10u);
    EXPECT_EQ(ints[4], 1);
    EXPECT_EQ(ints[5], 4);
    // The cast cuts rather than rounds: 7.5439 s is stored as 7543.
    EXPECT_EQ(ints[6], static_cast<int>(field.fStateTimer * 1000.0f));
    EXPECT_EQ(ints[7], field.iState);
    EXPECT_EQ(ints[8], static_cast<int>(field.timer * 1000.0f));
    EXPECT_EQ(ints[9], field.currentSpace);

    auto loaded = Reloaded(bytes);
    const AsteroidGenerator &back = loaded->asteroidGenerator;
    EXPECT_TRUE(back.bRunning);
    EXPECT_EQ(back.initShields, 4);
    // Neither the number of ships nor the spawn rates are in the block; the load has to work them
    // out again from the listed ships and the saved shields.
    EXPECT_EQ(back.numberOfShips, 2);
    // Shields 4 without defence: normal every 1.0 to 1.8 s, barrage 0.9 to 1.3 s.
    EXPECT_EQ(back.spawnRate[AsteroidGenerator::STATE_NORMAL].min, 1000);
    EXPECT_EQ(back.spawnRate[AsteroidGenerator::STATE_NORMAL].max, 1800);
    EXPECT_EQ(back.spawnRate[AsteroidGenerator::STATE_BARRAGE].min, 900);
    EXPECT_EQ(back.spawnRate[AsteroidGenerator::STATE_BARRAGE].max, 1300);
    EXPECT_EQ(back.iState, field.iState);
    EXPECT_EQ(back.currentSpace, field.currentSpace);
    EXPECT_FLOAT_EQ(back.fStateTimer, ints[6] / 1000.0f);
    EXPECT_FLOAT_EQ(back.timer, ints[8] / 1000.0f);
}

// Mixes a pulsar, defence, asteroids and shots from both sides, then plays 1.5 s so the timers
// hold uneven values.
TEST_F(SpaceSave, AReSaveAfterLoadingWritesTheSameBytes)
{
    ListShips();
    space->SetPulsarLevel(true);
    space->SetPlanetaryDefense(true, 1);
    space->StartAsteroids(6, false);
    LaserBlast *laser = NewLaser();
    space->AddProjectile(laser);
    space->AddProjectile(new BeamWeapon(Pointf(300.0f, 200.0f), 1, 0, Pointf(250.0f, 180.0f),
                                        Pointf(280.0f, 220.0f), 40, &Ship(0), 0.0f));
    for (int i = 0; i < 90; ++i) {
        Tick();
        space->OnLoop();
    }
    // Without a shot left in flight the comparison would cover the hazard fields alone.
    ASSERT_FALSE(space->projectiles.empty());

    const Bytes bytes = Saved(*space);
    auto loaded = Reloaded(bytes);
    EXPECT_TRUE(loaded->pulsarLevel);
    EXPECT_TRUE(loaded->bPDS);
    EXPECT_EQ(loaded->envTarget, 1);
    // The first save cuts times to milliseconds; the second must arrive at the same numbers, so
    // turning them into seconds and back may not lose one.
    EXPECT_EQ(Saved(*loaded), bytes);
}

// A block as it stands in the file, and the target, defence switch and next asteroid ship the
// space must hold after reading it.
struct MendCase {
    const char *what;
    std::vector<int> ints;
    int envTarget;
    bool pds;
    int nextShip;
};

// Targets 0 to 2 are known, and others become 2. The next ship must be an index into the two
// listed ships, so 2 is the first value out of range and falls back to 0.
TEST_F(SpaceSave, OutOfRangeTargetsFromAFileBecomeOnesTheSpaceKnows)
{
    const std::vector<MendCase> cases = {
        {"defence at the player", {0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, true, 0},
        {"defence at the enemy", {0, 0, 1, 1, 0, 0, 0, 0, 0}, 1, true, 0},
        {"defence target 7 fires at both", {0, 0, 1, 7, 0, 0, 0, 0, 0}, 2, true, 0},
        {"defence target -1 fires at both", {0, 0, 1, -1, 0, 0, 0, 0, 0}, 2, true, 0},
        {"a target without defence is not read into the space", {0, 0, 0, 1, 0, 0, 0, 0, 0}, 2, false, 0},
        {"asteroids for the second ship", {0, 0, 0, 2, 1, 4, 5000, 1, 500, 1, 0, 0, 0, 0}, 2, false, 1},
        {"asteroids for a third ship go to the first", {0, 0, 0, 2, 1, 4, 5000, 1, 500, 2, 0, 0, 0, 0}, 2, false, 0},
        {"asteroids for ship -3 go to the first", {0, 0, 0, 2, 1, 4, 5000, 1, 500, -3, 0, 0, 0, 0}, 2, false, 0},
    };
    for (const MendCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Reloaded also expects no damage flag: a value out of range is mended, not treated as a
        // damaged file.
        auto loaded = Reloaded(FromInts(c.ints));
        EXPECT_EQ(loaded->bPDS, c.pds);
        EXPECT_EQ(loaded->envTarget, c.envTarget);
        EXPECT_EQ(loaded->asteroidGenerator.currentSpace, c.nextShip);
    }
}

// The bytes to load, whether the file must then be flagged as damaged, and how many shots the
// space keeps.
struct DamagedCase {
    const char *what;
    Bytes bytes;
    bool damaged;
    size_t shots;
};

TEST_F(SpaceSave, DamagedBlocksStopReadingAndKeepNothingHalfRead)
{
    ListShips();
    LaserBlast *laser = NewLaser();
    const Bytes laserRecord = ShotRecord(*laser);
    // This laser was never given to a space, so the test frees it once its record is copied.
    delete laser;
    // The eight ints before the shot count; each case that uses it supplies its own count, or
    // none.
    const Bytes head = FromInts({0, 0, 0, 2, 0, 0, 0, 0});
    auto block = [&](std::vector<Bytes> parts) {
        Bytes out = head;
        for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Bytes halfRecord(laserRecord.begin(), laserRecord.begin() + static_cast<long>(laserRecord.size() / 2));

    // A count beyond what the bytes left could hold is refused outright, though a whole laser
    // follows; a count of 2 with one record still keeps that one. Kind 9 ends the reading, as the
    // length of its record is unknown. Kind 0 has no further data, so the next int is already the
    // laser's kind and one shot is kept without damage.
    const std::vector<DamagedCase> cases = {
        {"cut inside the hazard fields", FromInts({0, 0, 0}), true, 0},
        {"cut before the shot count", head, true, 0},
        {"a count far beyond the bytes left", block({FromInts({0x7FFFFFFF}), laserRecord}), true, 0},
        {"one more shot counted than written", block({FromInts({2}), laserRecord}), true, 1},
        {"a record cut in half is not kept", block({FromInts({1}), halfRecord}), true, 0},
        {"an unknown kind stops the reading", block({FromInts({2, 9}), laserRecord}), true, 0},
        {"a negative count reads nothing", block({FromInts({-4})}), false, 0},
        {"a shot of the base kind is skipped, the next read", block({FromInts({2, 0}), laserRecord}), false, 1},
    };
    for (const DamagedCase &c : cases) {
        SCOPED_TRACE(c.what);
        space = std::make_unique<SpaceManager>();
        ListShips();
        EXPECT_EQ(LoadInto(*space, c.bytes), c.damaged);
        EXPECT_EQ(space->projectiles.size(), c.shots);
        // A shot that was kept must be the laser, not something made from misaligned bytes.
        for (Projectile *shot : space->projectiles) EXPECT_EQ(shot->GetType(), Projectile::KIND_LASER);
    }
}

}  // namespace

}  // namespace SpaceManagerSave_test
