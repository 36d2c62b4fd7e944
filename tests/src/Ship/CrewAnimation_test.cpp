// labels: unit
// The crew sprite's logic, headless: aiming, strips and layer colours by
// side, the order in which actions win, punch and shot damage, the walking
// cycle under stims, dying, and the teleport part of the saved state.
// Strips come from definitions read in the test; the frame clock runs at
// speed factor 1 (0.0625 s a frame) and queued draws fix the random ones.

#include "Ship/CrewAnimation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Gameplay/AchievementTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace CrewAnimation_test {

namespace {

using ship_fixtures::RecordedGraphics;

// Frame counts and lengths of the strips every test race gets.
std::string RaceDefinitions(const std::string &race, int shootFrames)
{
    // One row of the strip table: the suffix that follows the race's name, the number of frames
    // and the seconds one pass lasts.
    struct Strip {
        const char *suffix;
        int frames;
        float time;
    };
    // Tests count frames against these lengths, so changing a time moves their expected numbers.
    // At 0.0625 s a frame a 1 s strip has used exactly its length after 16 frames and passes its
    // end on the next, which is where the 17s below come from.
    const Strip strips[] = {
        {"_walk_down", 4, 1.0f},   {"_walk_right", 4, 1.0f}, {"_walk_up", 4, 1.0f},   {"_walk_left", 4, 1.0f},
        {"_punch_down", 4, 0.6f},  {"_punch_up", 4, 0.6f},   {"_repair", 6, 1.0f},    {"_death_right", 8, 1.0f},
        {"_fire_down", 10, 1.0f},  {"_fire_right", 4, 1.0f}, {"_fire_up", 4, 1.0f},   {"_fire_left", 4, 1.0f},
        {"_teleport", 6, 1.0f},    {"_type_down", 2, 0.5f},  {"_type_right", 2, 0.5f}, {"_type_up", 2, 0.5f},
        {"_type_left", 2, 0.5f},   {"_portrait", 1, 1.0f},
    };
    std::string xml;
    // Counts the rows handed out so far. It starts again at 0 in each call, so the races share the
    // same sheet rows; that does no harm because the tests look at frame counts, times and
    // progress, not at pixels.
    int row = 0;
    // Writes one strip definition and takes the next sheet row for it, so the order of the calls
    // fixes the row numbers.
    auto add = [&](const std::string &name, int frames, float time) {
        xml += "<anim name=\"" + name + "\"><sheet>crew</sheet><desc length=\"" + std::to_string(frames) +
               "\" x=\"0\" y=\"" + std::to_string(row++) + "\"/><time>" + std::to_string(time) + "</time></anim>";
    };
    for (const Strip &s : strips) add(race + s.suffix, s.frames, s.time);
    // Added after the 18 strips of the table, these four take rows 18 to 21. Their frame count is
    // a parameter because races that throw need a fourth frame.
    for (const char *dir : {"_shoot_down", "_shoot_right", "_shoot_up", "_shoot_left"}) add(race + dir, shootFrames, 0.8f);
    return xml;
}

// The strips are read once for the whole suite, while whatever a test can change in shared state
// is put back before each test.
class CrewAnimationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The sheet must hold every strip defined on it: 350 / 35 gives 10 columns, enough for the
        // ten frames of "_fire_down", and 805 / 35 gives 23 rows, 0 to 21 for a race and 22 for
        // the laser.
        std::string xml = "<Zarvel><animSheet name=\"crew\" w=\"350\" h=\"805\" fw=\"35\" fh=\"35\">people/x.png</animSheet>";
        // Three shooting frames cover the firing frames 0, 1 and 2 that aiming can choose between.
        for (const char *race : {"human", "engi", "slug", "battle", "repair"}) xml += RaceDefinitions(race, 3);
        // Four frames, since the rock and the mantis let go of their shot on frame 3.
        for (const char *race : {"rock", "mantis", "crystal"}) xml += RaceDefinitions(race, 4);
        // The ghost gets only a death strip of its own; it is absent from the race lists above
        // because it is turned into a human with a ghost mark.
        xml += "<anim name=\"ghost_death\"><sheet>crew</sheet><desc length=\"5\" x=\"0\" y=\"0\"/><time>1</time></anim>";
        xml += "<anim name=\"crewLaser\"><sheet>crew</sheet><desc length=\"4\" x=\"0\" y=\"22\"/><time>0.2</time></anim>";
        xml += "</Zarvel>";
        AnimationControl::Animations.ReadAnimations(xml, "crew_test.xml");
    }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        // The tracker is global, and the dying test counts its flags, so none may be left from an
        // earlier test.
        AchievementTracker::Tracker.gameFlags.clear();
    }

    // A member rather than a local of SetUp, so that it lasts from before SetUp until the test has
    // ended.
    RecordedGraphics graphics;
};

// Every draw the animation makes from here on is one of these values.
void Queue(std::initializer_list<int> values)
{
    // The reset has to come first: a case may draw fewer values than it queued, and the leftovers
    // would otherwise be served to the next case.
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest(values);
}

TEST_F(CrewAnimationTest, AimingPicksFacingSecondaryDirectionAndFiringFrame)
{
    // An offset from shooter to goal and what it must give. Screen y grows downwards, so a
    // negative dy is up; a secondary of -1 means the goal lies straight ahead.
    struct Case {
        float dx, dy;
        int facing, secondary, frame;
    };
    // The larger offset picks the facing and the sign of the smaller one the secondary direction:
    // (10, -3) faces right with up as secondary. Frame 0 aims straight. Facing sideways, 1 aims
    // down and 2 up; facing up, 1 aims right and 2 left; facing down, 1 aims left and 2 right.
    const Case cases[] = {
        {10, 0, DIR_RIGHT, -1, 0}, {10, -3, DIR_RIGHT, DIR_UP, 2}, {10, 3, DIR_RIGHT, DIR_DOWN, 1},
        {-10, -3, DIR_LEFT, DIR_UP, 2}, {-10, 3, DIR_LEFT, DIR_DOWN, 1}, {3, -10, DIR_UP, DIR_RIGHT, 1},
        {-3, -10, DIR_UP, DIR_LEFT, 2}, {3, 10, DIR_DOWN, DIR_RIGHT, 2}, {-3, 10, DIR_DOWN, DIR_LEFT, 1},
        {0, 10, DIR_DOWN, -1, 0}, {0, -10, DIR_UP, -1, 0},
        // A diagonal counts as vertical.
        {5, 5, DIR_DOWN, DIR_RIGHT, 2}, {-5, -5, DIR_UP, DIR_LEFT, 2},
    };
    // Both sprites are reused for all cases, so an old secondary direction must be cleared: (0,
    // 10) comes right after (-3, 10) and still has to give -1.
    CrewAnimation anim(0, "human", Pointf(), false);
    RockAnimation rock(0, "rock", Pointf(), false);
    for (const Case &c : cases) {
        const Pointf from(100, 100), goal(100 + c.dx, 100 + c.dy);
        anim.SetDirection(from, goal);
        rock.SetDirection(from, goal);
        EXPECT_EQ(anim.moveDirection, c.facing) << c.dx << "," << c.dy;
        EXPECT_EQ(anim.sub_direction, c.secondary) << c.dx << "," << c.dy;
        EXPECT_EQ(anim.GetFiringFrame(), c.frame) << c.dx << "," << c.dy;
        // The rock has no aimed still frame, whatever the direction: it plays its whole shooting
        // strip and throws near the end, as the FireShot test shows.
        EXPECT_EQ(rock.GetFiringFrame(), -1);
        // Aiming stores the goal unchanged; scatter is added only when a shot is fired.
        EXPECT_FLOAT_EQ(anim.target.x, goal.x);
        EXPECT_FLOAT_EQ(anim.target.y, goal.y);
    }
    // Facings run from 0 to 3. The values 4 and -1 lie just outside either end, and such a number
    // must give DIR_DOWN, since the facing is used as an index into the strips.
    for (int dir : {4, -1, 99}) {
        anim.SetDirection(3);
        anim.SetDirection(dir);
        EXPECT_EQ(anim.moveDirection, DIR_DOWN) << dir;
    }
}

TEST_F(CrewAnimationTest, LayersAndLaserTintFollowRaceAndSide)
{
    const GL_Color blue(0.2f, 0.3f, 0.9f, 1.0f), skin(0.9f, 0.7f, 0.5f, 0.8f);
    const GL_Color white(1, 1, 1, 1), green(100 / 255.0f, 1, 100 / 255.0f, 1), red(1, 50 / 255.0f, 50 / 255.0f, 1);
    struct Case {
        const char *race;
        bool enemy;
        std::vector<GL_Color> expectedLayers;
        GL_Color laser;
    };
    // The side changes the first layer only for humans, and so for ghosts, whose enemies turn it
    // white; other crew keep the colours they were given. Drones ignore the given layers and get a
    // single one, green for the player and red for the enemy. The laser goes by side for races
    // that shoot one and is white for the rest.
    const Case cases[] = {
        {"human", false, {blue, skin}, CrewAnimation::COLOR_GREEN},
        {"human", true, {white, skin}, CrewAnimation::COLOR_RED},
        {"ghost", true, {white, skin}, CrewAnimation::COLOR_RED},
        {"slug", true, {blue, skin}, CrewAnimation::COLOR_RED},
        {"engi", false, {blue, skin}, CrewAnimation::COLOR_GREEN},
        {"rock", false, {blue, skin}, CrewAnimation::COLOR_WHITE},
        {"mantis", true, {blue, skin}, CrewAnimation::COLOR_WHITE},
        {"crystal", true, {blue, skin}, CrewAnimation::COLOR_WHITE},
        {"battle", false, {green}, CrewAnimation::COLOR_WHITE},
        {"repair", true, {red}, CrewAnimation::COLOR_WHITE},
    };
    for (const Case &c : cases) {
        CrewAnimation anim(c.enemy ? 1 : 0, c.race, Pointf(), c.enemy);
        // Two layers are handed to drones as well, to show that their single side colour replaces
        // both.
        anim.SetLayers({blue, skin});
        // Stops here on a wrong count, because the loop below indexes both vectors by the expected
        // size.
        ASSERT_EQ(anim.layerColors.size(), c.expectedLayers.size()) << c.race;
        // Strips and colours are parallel lists, one strip for each colour, so their lengths must
        // agree.
        EXPECT_EQ(anim.layerStrips.size(), anim.layerColors.size()) << c.race;
        for (size_t i = 0; i < c.expectedLayers.size(); ++i) {
            EXPECT_FLOAT_EQ(anim.layerColors[i].r, c.expectedLayers[i].r) << c.race << " layer " << i;
            EXPECT_FLOAT_EQ(anim.layerColors[i].g, c.expectedLayers[i].g) << c.race << " layer " << i;
            EXPECT_FLOAT_EQ(anim.layerColors[i].b, c.expectedLayers[i].b) << c.race << " layer " << i;
            EXPECT_FLOAT_EQ(anim.layerColors[i].a, c.expectedLayers[i].a) << c.race << " layer " << i;
        }
        EXPECT_EQ(anim.projectileColor.r, c.laser.r) << c.race;
        EXPECT_EQ(anim.projectileColor.g, c.laser.g) << c.race;
        EXPECT_EQ(anim.projectileColor.b, c.laser.b) << c.race;
    }
}

TEST_F(CrewAnimationTest, HumanSheetsFollowSexAndGhostsUseThem)
{
    // These live on the stack while the global image table points at them, so the entries must be
    // erased before the test returns. That is why the checks between use EXPECT, which carries on
    // after a failure, and not ASSERT.
    GL_Texture male(1, 350, 805), female(2, 350, 805);
    ResourceControl &resources = ResourceControl::GlobalResources;
    resources.images["img/people/human_base.png"] = &male;
    resources.images["img/people/female_base.png"] = &female;
    CrewAnimation ghost(0, "ghost", Pointf(), false);
    EXPECT_TRUE(ghost.bGhost);
    EXPECT_EQ(ghost.race, "human");
    // Before SetMale is called the sprite wears the female sheet.
    EXPECT_EQ(ghost.baseStrip, &female);
    ghost.SetMale(true);
    EXPECT_EQ(ghost.baseStrip, &male);
    // The shot is drawn from the same sheet as the body, so a change of sex has to switch both.
    EXPECT_EQ(ghost.projectile.GetAnimationId(), &male);
    resources.images.erase("img/people/human_base.png");
    resources.images.erase("img/people/female_base.png");
}

TEST_F(CrewAnimationTest, ActionsWinInOrder)
{
    // The flags given to one sprite and the action and facing that must win. The first three rows
    // also set every flag of lower rank, so they fail if the order of the checks changes.
    struct Case {
        const char *what;
        bool stunned, moving, fighting, shared, repairing, onFire, typing;
        int status, direction;
    };
    const Case cases[] = {
        {"stunned beats moving", true, true, true, true, true, true, true, CrewAnimation::ANIM_WALKING, DIR_DOWN},
        {"moving beats fighting", false, true, true, true, true, true, true, CrewAnimation::ANIM_WALKING, DIR_LEFT},
        {"shared fight punches", false, false, true, true, true, true, true, CrewAnimation::ANIM_PUNCHING, DIR_LEFT},
        {"fight across the room shoots", false, false, true, false, true, false, false, CrewAnimation::ANIM_SHOOTING,
         DIR_LEFT},
        {"repairing a fire", false, false, false, false, true, true, true, CrewAnimation::ANIM_FIRING, DIR_LEFT},
        {"repairing keeps its facing", false, false, false, false, true, false, true, CrewAnimation::ANIM_REPAIRING,
         DIR_UP},
        {"typing", false, false, false, false, false, false, true, CrewAnimation::ANIM_TYPING, DIR_UP},
        {"standing", false, false, false, false, false, false, false, CrewAnimation::ANIM_WALKING, DIR_UP},
    };
    for (const Case &c : cases) {
        CrewAnimation anim(0, "human", Pointf(), false);
        // The two facings differ on purpose: direction is the one shown, and SetDirection changes
        // only the wanted one. Afterwards LEFT means the action turned the sprite, UP that it kept
        // its facing, and DOWN that a stunned sprite was turned to the front.
        anim.direction = DIR_UP;
        anim.SetDirection(DIR_LEFT);
        anim.SetStunned(c.stunned);
        anim.SetShared(c.shared);
        anim.SetTyping(c.typing);
        anim.OnUpdate(Pointf(40, 50), c.moving, c.fighting, c.repairing, false, c.onFire);
        EXPECT_EQ(anim.status, c.status) << c.what;
        EXPECT_EQ(anim.direction, c.direction) << c.what;
    }
    // Drones never punch.
    CrewAnimation drone(0, "battle", Pointf(), false);
    drone.SetShared(true);
    drone.OnUpdate(Pointf(), false, true, false, false, false);
    EXPECT_EQ(drone.status, CrewAnimation::ANIM_SHOOTING);
}

TEST_F(CrewAnimationTest, FrozenCrewChangesActionButNotPositionOrFrame)
{
    CrewAnimation anim(0, "human", Pointf(10, 10), false);
    anim.SetFrozen(true);
    anim.OnUpdate(Pointf(40, 50), true, false, false, false, false);
    EXPECT_EQ(anim.status, CrewAnimation::ANIM_WALKING);
    // The sprite was moved to (40, 50), but while frozen it stays where it was built.
    EXPECT_FLOAT_EQ(anim.lastPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(anim.anims[DIR_DOWN][CrewAnimation::ANIM_WALKING].GetProgress(), 0.0f);
}

TEST_F(CrewAnimationTest, DyingSetsTheRunFlagOnceAndEndsWhenTheStripIsDone)
{
    struct Case {
        const char *race;
        int side;
        const char *flag;
    };
    // The flag depends on the side, lost for 0 and killed for 1. A drone sets none, and the null
    // pointer also marks it below as the case without a fade.
    const Case cases[] = {{"human", 0, "lost_crew"}, {"engi", 1, "killed_crew"}, {"battle", 0, nullptr}};
    for (const Case &c : cases) {
        AchievementTracker::Tracker.gameFlags.clear();
        CrewAnimation anim(c.side, c.race, Pointf(), c.side != 0);
        // Every other action is requested too, so dying must win over all of them.
        anim.OnUpdate(Pointf(), true, true, true, true, true);
        EXPECT_EQ(anim.status, CrewAnimation::ANIM_DYING) << c.race;
        EXPECT_EQ(AchievementTracker::Tracker.gameFlags.size(), c.flag ? 1u : 0u) << c.race;
        if (c.flag) {
            EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count(c.flag), 1u) << c.race;
        }
        // Starts at 1 because the update above was already the first frame of dying. The bound of
        // 200 ends the loop should the sprite never report itself dead.
        int frames = 1;
        while (!anim.Dead() && frames < 200) {
            anim.OnUpdate(Pointf(), false, false, false, true, false);
            ++frames;
        }
        // The 1 s strip passes its end on the seventeenth frame; the 1 s fade
        // of everyone but drones runs out 15 frames later.
        EXPECT_EQ(frames, c.flag ? 32 : 17) << c.race;
        // The same sprite can be used again after death, so the dying strip has to be stopped as
        // well as the status changed.
        anim.Restart();
        EXPECT_EQ(anim.status, CrewAnimation::ANIM_WALKING) << c.race;
        EXPECT_FALSE(anim.Dead()) << c.race;
        EXPECT_FALSE(anim.anims[DIR_DOWN][CrewAnimation::ANIM_DYING].Running()) << c.race;
    }
}

TEST_F(CrewAnimationTest, APunchLandsOncePerCycle)
{
    CrewAnimation anim(0, "human", Pointf(), false);
    anim.SetShared(true);
    // Goals of 0.5 s (the cycle lasts twice that), damage draws 1000 and 2000.
    Queue({0, 1000, 0, 2000});
    std::vector<std::pair<int, float>> hits;
    // Two whole cycles of 17 frames, so a second hit within either cycle would show up in the
    // list.
    for (int frame = 1; frame <= 34; ++frame) {
        anim.OnUpdate(Pointf(), false, true, false, false, false);
        // Kept in a local because reading the damage also clears it. The second read below must
        // give 0, or one punch would be applied again by each caller that asks.
        const float damage = anim.GetDamageDone();
        if (damage != 0.0f) hits.emplace_back(frame, damage);
        EXPECT_EQ(anim.GetDamageDone(), 0.0f);
    }
    // The timer passes 0.5 s on its tenth frame; the strip of 1 s ends on
    // the seventeenth and restarts on the eighteenth.
    const std::vector<std::pair<int, float>> expected = {{10, 4.0f}, {27, 5.0f}};
    // The second cycle begins on frame 18, so its tenth frame is 17 + 10 = 27. The draws of 1000
    // and 2000 become 4 and 5 points of damage.
    EXPECT_EQ(hits, expected);
}

TEST_F(CrewAnimationTest, ShotsAcrossRoomsAndScatter)
{
    // The sprite is told only a ship number, so a ship with id 0 and real rooms must exist for the
    // cases that compare rooms.
    ship_fixtures::TestShip ship(0);
    ship_fixtures::BuildThreeRooms(ship);
    struct Case {
        const char *what;
        int currentShip;
        Pointf from, target;
        bool exact;
        size_t shots;
        float damage;
        Pointf finalTarget;
    };
    // Room 0 spans pixels 35..104, room 1 105..174 (in both axes 35..104).
    const Case cases[] = {
        {"off any ship", -1, Pointf(52, 52), Pointf(80, 60), false, 0, 0.0f, Pointf(80, 60)},
        {"same room, scattered", 0, Pointf(52, 52), Pointf(80, 60), false, 1, 0.0f, Pointf(72, 68)},
        {"same room, exact", 0, Pointf(52, 52), Pointf(80, 60), true, 1, 0.0f, Pointf(80, 60)},
        {"other room far away", 0, Pointf(52, 52), Pointf(140, 52), false, 0, 0.1f, Pointf(140, 52)},
        {"other room within reach", 0, Pointf(100, 52), Pointf(115, 52), false, 1, 0.0f, Pointf(107, 60)},
    };
    for (const Case &c : cases) {
        CrewAnimation anim(0, "human", c.from, false);
        anim.SetCurrentShip(c.currentShip);
        anim.SetExactShooting(c.exact);
        anim.SetDirection(c.from, c.target);
        // Puts the timer well past its goal, so the single update below is the one that fires.
        anim.shootTimer.SetCurrentTime(5.0f);
        // The timer's next goal, then the scatter: 0 is -8, 16 is +8.
        Queue({0, 0, 16, 0});
        anim.UpdateShooting();
        EXPECT_EQ(anim.shots.size(), c.shots) << c.what;
        EXPECT_FLOAT_EQ(anim.GetDamageDone(), c.damage) << c.what;
        EXPECT_FLOAT_EQ(anim.target.x, c.finalTarget.x) << c.what;
        EXPECT_FLOAT_EQ(anim.target.y, c.finalTarget.y) << c.what;
    }
}

TEST_F(CrewAnimationTest, RockAndMantisThrowOnceOnTheFourthFrame)
{
    RockAnimation rock(0, "rock", Pointf(), false);
    MantisAnimation mantis(0, Pointf(), false);
    // Both are driven through the base class, so FireShot is reached as the overriding version of
    // each race.
    for (CrewAnimation *anim : {static_cast<CrewAnimation *>(&rock), static_cast<CrewAnimation *>(&mantis)}) {
        anim->status = CrewAnimation::ANIM_SHOOTING;
        anim->direction = DIR_RIGHT;
        std::vector<int> thrown;
        // Frame 3 is held for several calls, as happens when a strip frame outlasts a game frame.
        // Only the step onto it throws, at index 3; the repeats at 4 and 5 do not. Going back to 0
        // at index 6 allows the next throw, at index 8.
        const int frames[] = {0, 1, 2, 3, 3, 3, 0, 2, 3, 3};
        for (int i = 0; i < 10; ++i) {
            // The frame is set by hand and only on the facing shown, so any change in the other
            // strips comes from FireShot.
            anim->anims[DIR_RIGHT][CrewAnimation::ANIM_SHOOTING].SetCurrentFrame(frames[i]);
            if (anim->FireShot()) thrown.push_back(i);
        }
        EXPECT_EQ(thrown, (std::vector<int>{3, 8})) << anim->race;
        // The other facings are kept in step with the one shown.
        EXPECT_EQ(anim->anims[DIR_UP][CrewAnimation::ANIM_SHOOTING].GetCurrentFrame(), 3) << anim->race;
    }
}

TEST_F(CrewAnimationTest, StimsShortenTheWalkingCycleWhileInstalled)
{
    CrewAnimation player(0, "human", Pointf(), false);
    CrewAnimation enemy(1, "human", Pointf(), true);
    // The cycle is worked out during an update while walking, so a change of augmentation shows
    // only after another step.
    auto step = [](CrewAnimation &a) { a.OnUpdate(Pointf(), true, false, false, false, false); };
    step(player);
    EXPECT_FLOAT_EQ(player.WalkCycle(), 1.0f);
    ASSERT_TRUE(player.AddAugmentation("CREW_STIMS"));
    step(player);
    step(enemy);
    EXPECT_FLOAT_EQ(player.WalkCycle(), 0.7f);
    // The augmentation belongs to ship 0, so a sprite of side 1 keeps its full cycle.
    EXPECT_FLOAT_EQ(enemy.WalkCycle(), 1.0f);
    for (int dir = 0; dir < 4; ++dir) {
        EXPECT_FLOAT_EQ(player.anims[dir][CrewAnimation::ANIM_WALKING].GetLength(), 0.7f) << dir;
    }
    player.RemoveAugmentation("CREW_STIMS");
    step(player);
    // The cycle returns to its full length when the augmentation goes, so the 0.7 must not be
    // worked into the stored base.
    EXPECT_FLOAT_EQ(player.WalkCycle(), 1.0f);
}

TEST_F(CrewAnimationTest, TeleportLeavesTurnsRoundAndArrives)
{
    CrewAnimation anim(0, "human", Pointf(), false);
    anim.direction = DIR_LEFT;
    anim.StartTeleport();
    EXPECT_TRUE(anim.Teleporting());
    // There is a single teleport strip and no version for each facing, so the sprite is turned to
    // the front to play it.
    EXPECT_EQ(anim.direction, DIR_DOWN);
    int frames = 0;
    while (!anim.TeleportArrived() && frames < 100) {
        // Moving and fighting are requested throughout, yet neither may interrupt the teleport.
        anim.OnUpdate(Pointf(5, 6), true, true, false, false, false);
        ++frames;
    }
    // 1 s of strip: done on the seventeenth frame.
    EXPECT_EQ(frames, 17);
    // The arrival is reported once: the call that ended the loop also cleared it, so a caller
    // moves the crew member only one time.
    EXPECT_FALSE(anim.TeleportArrived());
    EXPECT_TRUE(anim.anims[DIR_DOWN][CrewAnimation::ANIM_TELE].GetReverse());
    // The count runs on from the first loop, so the total covers both halves: 17 + 16 = 33.
    while (anim.Teleporting() && frames < 100) {
        anim.OnUpdate(Pointf(5, 6), true, false, false, false, false);
        ++frames;
    }
    // The reversed strip reaches its start after 16 frames, and the same
    // frame walks on.
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(anim.status, CrewAnimation::ANIM_WALKING);
    EXPECT_GT(anim.anims[DIR_DOWN][CrewAnimation::ANIM_WALKING].GetProgress(), 0.0f);
}

TEST_F(CrewAnimationTest, SavedTeleportResumesAtItsProgressAndDirection)
{
    struct Case {
        const char *what;
        bool arriving;
        int frames;
    };
    // A frame count of -1 marks the case in which no teleport is started at all.
    const Case cases[] = {{"leaving", false, 5}, {"arriving", true, 3}, {"not teleporting", false, -1}};
    for (const Case &c : cases) {
        CrewAnimation saved(0, "human", Pointf(), false);
        if (c.frames >= 0) {
            if (c.arriving) saved.StartTeleportArrive(); else saved.StartTeleport();
            for (int i = 0; i < c.frames; ++i) saved.OnUpdate(Pointf(), false, false, false, false, false);
        }
        const Animation &strip = saved.anims[DIR_DOWN][CrewAnimation::ANIM_TELE];
        const float progress = strip.GetProgress();
        int fd = FileHelper::createBinaryFile("crew_anim.sav");
        saved.SaveState(fd);
        // The file must be closed before it is opened for reading, so that everything written has
        // reached it.
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));

        CrewAnimation loaded(0, "human", Pointf(), false);
        // Set to something else first, so that DIR_DOWN afterwards can only come from loading.
        loaded.direction = DIR_RIGHT;
        fd = FileHelper::readBinaryFile("crew_anim.sav");
        loaded.LoadState(fd);
        EXPECT_FALSE(FileHelper::fileDamaged());
        FileHelper::closeBinaryFile(fd);
        const Animation &back = loaded.anims[DIR_DOWN][CrewAnimation::ANIM_TELE];
        EXPECT_EQ(loaded.Teleporting(), c.frames >= 0) << c.what;
        if (c.frames < 0) continue;
        EXPECT_EQ(loaded.direction, DIR_DOWN) << c.what;
        // Saved progress keeps three decimals.
        EXPECT_NEAR(back.GetProgress(), progress, 1e-3) << c.what;
        EXPECT_EQ(back.GetReverse(), c.arriving) << c.what;
        EXPECT_TRUE(back.Running()) << c.what;
        // A looping strip would start over instead of ending, and the resumed teleport would not
        // finish.
        EXPECT_FALSE(back.tracker.loop) << c.what;
        EXPECT_EQ(back.GetCurrentFrame(), strip.GetCurrentFrame()) << c.what;
    }
}

}  // namespace

}  // namespace CrewAnimation_test
