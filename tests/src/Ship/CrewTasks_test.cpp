// labels: unit
// Crew tasks: manning with skill gains from the frame's events, repair rates
// by species, skill and fire, stopping rules, sabotage and skill levels.

#include "Ship/CrewMember.h"

#include <gtest/gtest.h>

#include "Ship/CrystalAlien.h"
#include "Ship/EngiAlien.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "crew_world.h"

#include <functional>
#include <vector>

namespace CrewTasks_test {

namespace {

using crew_world::Blueprint;
using crew_world::CrewWorld;
using crew_world::TestDrone;

// A repair target that records the rates it is given.
class Target : public Repairable {
public:
    // The name is part of the test input: in RepairRates a human in a room with one fire works on
    // a target called "Fire" but stops on one called "System".
    Target(int roomId, const std::string &targetName) : Repairable(100.0f, roomId, 0) { name = targetName; }
    // Only records the speed and returns a preset answer. No progress builds up, so the target
    // never finishes by itself; a test has to change the fields below.
    bool PartialRepair(float speed, bool) override
    {
        rates.push_back(speed);
        return completes;
    }
    bool PartialDamage(float amount) override
    {
        damages.push_back(amount);
        return completes;
    }
    bool NeedsRepairing() override { return needs; }
    bool CanBeSabatoged() override { return sabotageable; }
    bool CompletelyDestroyed() override { return destroyed; }

    std::vector<float> rates;
    std::vector<float> damages;
    // The answer of each repair or damage step. When true, a step earns credit: a repair in the
    // stats and a skill point for a repairer, caused damage for a boarder.
    bool completes = false;
    // Independent of completes: a repairer whose steps all complete keeps working until the test
    // clears this.
    bool needs = true;
    bool sabotageable = false;
    bool destroyed = false;
};

class CrewTasks : public CrewWorld {
protected:
    void SetUp() override
    {
        CrewWorld::SetUp();
        // Makes slot 0 the console of room 1. The first member placed there takes it and can man
        // actively; a second one in the same room cannot.
        layout.room(1).SetPrimarySlot(0);
    }

    // A powered, healthy system of the given type in room 1.
    std::unique_ptr<ShipSystem> System(int type)
    {
        // The test owns the system and crew keep a bare pointer to it, so declare it before the
        // crew that use it; it then outlives them.
        auto sys = std::make_unique<ShipSystem>(type, 1, 0, 2);
        sys->powerState = {2, 2};
        sys->healthState = {2, 2};
        return sys;
    }

    // One frame's events, readable in the next.
    static void Events(std::initializer_list<int> ids)
    {
        for (int id : ids) EventSystem::EventManager.AddEvent(id);
        // The loop makes the queued events readable and retires the batch before, so each call
        // stands for one frame. An id given twice counts as two events.
        EventSystem::EventManager.OnLoop();
    }
};

TEST_F(CrewTasks, ManningTheConsoleBoostsTheSystemBySkillLevel)
{
    auto sys = System(SYSTEM_ENGINES);
    auto crew = Place<EngiAlien>("engi", 0, 1);
    ASSERT_EQ(crew->GetCurrentSlot().slotId, 0);
    crew->SetCurrentSystem(sys.get());
    EXPECT_TRUE(crew->bActiveManning);
    EXPECT_TRUE(sys->bManned);
    EXPECT_EQ(sys->iActiveManned, 1);
    EXPECT_EQ(crew->GetManningId(), SYSTEM_ENGINES);
    crew->MasterSkill(1);
    // Set again after mastering so that the system takes the new level: 3 instead of 1.
    crew->SetCurrentSystem(sys.get());
    EXPECT_EQ(sys->iActiveManned, 3);

    // Off the console slot, or stunned, there is no active manning.
    auto second = Place<EngiAlien>("engi", 0, 1);
    // The first member left 3 here. Clearing it shows that the second one adds nothing, rather
    // than that an old value survived.
    sys->iActiveManned = 0;
    second->SetCurrentSystem(sys.get());
    EXPECT_FALSE(second->bActiveManning);
    EXPECT_EQ(sys->iActiveManned, 0);
    crew->Stun(2.0f);
    crew->SetCurrentSystem(sys.get());
    EXPECT_FALSE(crew->bActiveManning);
    // Stun ends only the active manning; the member stays assigned to the system.
    EXPECT_EQ(crew->currentSystem, sys.get());
}

TEST_F(CrewTasks, EngineDodgesRaiseTheSkillThroughItsLevels)
{
    auto sys = System(SYSTEM_ENGINES);
    CrewBlueprint bp = Blueprint("engi");
    // The pair is progress and maximum. Starting at 14 of 30 puts the first dodge right on the
    // level 2 threshold. The member is built by hand because this has to be in the blueprint
    // before construction.
    bp.skillLevel[1] = {14, 30};
    auto crew = std::make_unique<EngiAlien>(bp, 0, false);
    crew->SetShip(&ship);
    crew->SetCurrentShip(0);
    crew->SetRoom(1);
    crew->SetCurrentSystem(sys.get());

    struct Step {
        int progress;
        bool levelTwo, levelThree, levelUp;
    };
    // 15 is half of 30: level 2; 30: level 3; beyond, nothing changes.
    const Step steps[] = {{15, true, false, true}, {16, true, false, false}};
    for (const Step &s : steps) {
        // Stops the animation left from the step before, so that Running() below tells whether
        // this event raised the level.
        crew->levelUp.Stop(false);
        Events({7});
        crew->CheckSkills();
        EXPECT_EQ(crew->usingSkill, 1);
        EXPECT_EQ(crew->blueprint.skillLevel[1].first, s.progress);
        EXPECT_EQ(crew->skillsEarned[1].first, s.levelTwo);
        EXPECT_EQ(crew->skillsEarned[1].second, s.levelThree);
        EXPECT_EQ(crew->levelUp.Running(), s.levelUp);
        // Runs on every point gained, unlike levelUp, which needs a new level.
        EXPECT_TRUE(crew->skillUp[0][1].Running());
    }
    // Thirteen dodges, for i from 16 to 28, take the progress from 16 to 29, so the single event
    // after the loop is the one that reaches 30.
    for (int i = 16; i < 29; ++i) {
        Events({7});
        crew->CheckSkills();
    }
    crew->levelUp.Stop(false);
    Events({7});
    crew->CheckSkills();
    EXPECT_EQ(crew->blueprint.skillLevel[1].first, 30);
    EXPECT_TRUE(crew->skillsEarned[1].second);
    EXPECT_TRUE(crew->levelUp.Running());
    EXPECT_EQ(crew->lastLevelUp, 1);
    Events({7});
    crew->CheckSkills();
    EXPECT_EQ(crew->blueprint.skillLevel[1].first, 30);
    // Evasions count only for piloting.
    EXPECT_EQ(crew->GetStat(CrewMember::STAT_EVASIONS), 0);
}

TEST_F(CrewTasks, GainsByEventAndSide)
{
    struct Case {
        const char *what;
        int system;
        int skill;
        std::initializer_list<int> events;
        int side;
        bool drone;
        int gain;
    };
    // Weapons gain a point for each shot, so two 9s give 2, but two 8s in one frame give shields
    // only 1. The cases with no gain still expect the skill to be in use.
    const Case cases[] = {
        {"two shots", SYSTEM_WEAPONS, 3, {9, 9}, 0, false, 2},
        {"absorbed hits", SYSTEM_SHIELDS, 2, {8, 8}, 0, false, 1},
        {"dodge at the helm", SYSTEM_PILOT, 0, {7}, 0, false, 1},
        {"shots at the helm", SYSTEM_PILOT, 0, {9}, 0, false, 0},
        {"enemy crew", SYSTEM_WEAPONS, 3, {9}, 1, false, 0},
        {"drone", SYSTEM_WEAPONS, 3, {9}, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto sys = System(c.system);
        std::unique_ptr<CrewMember> crew;
        if (c.drone) {
            crew = std::make_unique<TestDrone>(0);
        } else {
            crew = std::make_unique<EngiAlien>(Blueprint("engi"), c.side, false);
        }
        crew->SetShip(&ship);
        crew->SetCurrentShip(0);
        crew->SetRoom(1);
        // An enemy member at the console of its own ship.
        crew->intruder = false;
        // Set directly instead of through SetCurrentSystem, so that each case enters CheckSkills
        // manning. A gain of 0 then comes from the event, the side or the drone, not from a
        // failure to man.
        crew->currentSystem = sys.get();
        crew->bActiveManning = true;
        Events(c.events);
        crew->CheckSkills();
        EXPECT_EQ(crew->usingSkill, c.skill);
        EXPECT_EQ(crew->blueprint.skillLevel[c.skill].first, c.gain);
        // The ship outlives this pass and the next case uses the same room, so the slot is given
        // back before the member is destroyed.
        crew->EmptySlot();
    }
}

TEST_F(CrewTasks, PilotDodgesCountTwoEvasionsWhileTheSkillGrows)
{
    auto sys = System(SYSTEM_PILOT);
    auto crew = Place("human", 0, 1);
    crew->SetCurrentSystem(sys.get());
    crew->OnLoop();  // takes the helm: skill 0 in use from now on
    Events({7});
    crew->SetCurrentSystem(sys.get());
    crew->OnLoop();
    EXPECT_EQ(crew->GetStat(CrewMember::STAT_EVASIONS), 2);
    EXPECT_EQ(crew->blueprint.skillLevel[0].first, 1);
    // With the skill full, the same dodge counts once: 2 + 1 = 3.
    crew->MasterSkill(0);
    Events({7});
    crew->OnLoop();
    EXPECT_EQ(crew->GetStat(CrewMember::STAT_EVASIONS), 3);
}

TEST_F(CrewTasks, SkillLevelsAndProgress)
{
    auto crew = Place<EngiAlien>("engi", 0, 0);
    struct Case {
        int progress, maximum, level, within, half;
    };
    // Level 2 starts at half the maximum, rounded down, and progress is counted from there: 29 of
    // 30 is 14 of 15 in level 2, and for a maximum of 15 the half is 7, so 7 gives 0 of 7. At the
    // maximum the level is 3 and the progress shows a full half.
    const Case cases[] = {{0, 30, 1, 0, 15}, {14, 30, 1, 14, 15}, {15, 30, 2, 0, 15},
                          {29, 30, 2, 14, 15}, {30, 30, 3, 15, 15}, {7, 15, 2, 0, 7}};
    for (const Case &c : cases) {
        crew->blueprint.skillLevel[4] = {c.progress, c.maximum};
        EXPECT_EQ(crew->GetSkillLevel(4), c.level);
        EXPECT_EQ(crew->GetSkillProgress(4), std::make_pair(c.within, c.half));
    }
    // Numbers outside the skills give level 1. This covers the -1 that GetSkillFromSystem returns
    // for a system without a skill, as for oxygen below.
    EXPECT_EQ(crew->GetSkillLevel(6), 1);
    EXPECT_EQ(crew->GetSkillLevel(-1), 1);
    EXPECT_EQ(CrewMember::GetSkillFromSystem(SYSTEM_PILOT), 0);
    EXPECT_EQ(CrewMember::GetSkillFromSystem(SYSTEM_SHIELDS), 2);
    EXPECT_EQ(CrewMember::GetSkillFromSystem(SYSTEM_OXYGEN), -1);
}

TEST_F(CrewTasks, RepairRates)
{
    struct Case {
        const char *what;
        // A factory, so that every case gets a fresh member, made inside the loop and owned there
        // by a unique_ptr.
        std::function<CrewMember *()> make;
        bool mastered;
        int fires;
        const char *target;
        float rate;  // < 0: it stops
    };
    auto human = [] { return new CrewMember(Blueprint("human"), 0, false, nullptr); };
    // Level 3 multiplies the engi's 2.0 by 1.2, giving 2.4. An unskilled human repairs systems at
    // 1.0 but fights fire at 1.2.
    const Case cases[] = {
        {"human", human, false, 0, "System", 1.0f},
        {"engi", [] { return new EngiAlien(Blueprint("engi"), 0, false); }, false, 0, "System", 2.0f},
        {"engi, level 3", [] { return new EngiAlien(Blueprint("engi"), 0, false); }, true, 0, "System", 2.4f},
        {"mantis", [] { return new MantisAlien(Blueprint("mantis"), 0, false); }, false, 0, "System", 0.5f},
        {"human on fire", human, false, 1, "Fire", 1.2f},
        {"rock on fire", [] { return new RockAlien(Blueprint("rock"), 0, false); }, false, 2, "Fire", 2.0f},
        {"crystal on fire", [] { return new CrystalAlien(Blueprint("crystal"), 0, false); }, false, 1, "Fire",
         1.0f},
        {"system in a burning room", human, false, 1, "System", -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CrewMember> crew(c.make());
        crew->SetShip(&ship);
        crew->SetCurrentShip(0);
        crew->SetRoom(1);
        // Must match the target's room, or the repair is dropped as for the target in room 2 in
        // RepairStepsAndStops.
        crew->iRoomId = 1;
        if (c.mastered) crew->MasterSkill(4);
        // Skill and fires have to be set before StartRepair, which takes the first step itself.
        crew->iOnFire = c.fires;
        Target target(1, c.target);
        crew->StartRepair(&target);
        if (c.rate < 0) {
            EXPECT_TRUE(target.rates.empty());
            EXPECT_EQ(crew->currentRepair, nullptr);
            EXPECT_EQ(target.iRepairCount, 0);
        } else {
            // Exactly one rate: the step made by StartRepair, with no loop run in between.
            ASSERT_EQ(target.rates.size(), 1u);
            EXPECT_NEAR(target.rates[0], c.rate, 1e-5f);
            EXPECT_EQ(crew->currentRepair, &target);
            EXPECT_EQ(target.iRepairCount, 1);
            crew->StopRepairing();
            EXPECT_EQ(target.iRepairCount, 0);
        }
        crew->EmptySlot();
    }
}

TEST_F(CrewTasks, RepairStepsAndStops)
{
    auto crew = Place("human", 0, 1);
    crew->iRoomId = 1;
    Target target(1, "System");
    // The first step completes, which earns one repair and one point in skill 4, yet the member
    // goes on because the target still needs repairing.
    target.completes = true;
    crew->StartRepair(&target);
    EXPECT_EQ(crew->GetStat(CrewMember::STAT_REPAIRS), 1);
    EXPECT_EQ(crew->blueprint.skillLevel[4].first, 1);
    EXPECT_TRUE(crew->Repairing());
    EXPECT_TRUE(crew->RepairingSystem());
    EXPECT_TRUE(crew->IsBusy());

    // Done: it stops by itself.
    target.needs = false;
    crew->UpdateRepair();
    EXPECT_FALSE(crew->Repairing());
    EXPECT_FALSE(crew->IsBusy());

    // A target in another room is left.
    Target elsewhere(2, "System");
    crew->StartRepair(&elsewhere);
    EXPECT_FALSE(crew->Repairing());
    EXPECT_EQ(elsewhere.iRepairCount, 0);

    // Walking away ends the repair.
    Target again(1, "System");
    crew->StartRepair(&again);
    // Asserted because the checks after the loops mean nothing if the move was refused.
    ASSERT_TRUE(crew->MoveToRoom(0, -1, false));
    crew->OnLoop();
    crew->OnLoop();
    EXPECT_FALSE(crew->Repairing());
    EXPECT_EQ(again.iRepairCount, 0);

    // Nothing starts away from the slot; a frozen member stays busy.
    Target far(0, "System");
    crew->StartRepair(&far);
    EXPECT_FALSE(crew->Repairing());
    auto idle = Place("human", 0, 2);
    EXPECT_FALSE(idle->IsBusy());
    idle->SetFrozen(true);
    EXPECT_TRUE(idle->IsBusy());
}

TEST_F(CrewTasks, SaboteursDamageUntilTheTargetIsDestroyed)
{
    auto boarder = Place("human", 1, 1);
    boarder->iRoomId = 1;
    Target target(1, "System");
    target.sabotageable = true;
    target.completes = true;
    // A boarder cannot repair, so the same StartRepair call sabotages: it deals damage, 0.5 a step
    // for a human, and leaves the target's repair count alone.
    EXPECT_FALSE(boarder->CanRepair());
    boarder->StartRepair(&target);
    EXPECT_TRUE(boarder->Sabotaging());
    EXPECT_EQ(target.damages, std::vector<float>{0.5f});
    EXPECT_EQ(target.iRepairCount, 0);
    EXPECT_EQ(boarder->boardingGoal.causedDamage, 1);
    EXPECT_EQ(boarder->SelectSabotageTarget(), Pointf(140.0f, 70.0f));
    // Enemy crew gain no skill.
    EXPECT_EQ(boarder->blueprint.skillLevel[5].first, 0);

    // The step that finds the target destroyed still counts as damage, raising it from 1 to 2,
    // then adds one destroyed target and ends the sabotage.
    target.destroyed = true;
    boarder->UpdateRepair();
    EXPECT_EQ(boarder->boardingGoal.causedDamage, 2);
    EXPECT_EQ(boarder->boardingGoal.targetsDestroyed, 1);
    EXPECT_FALSE(boarder->Repairing());

    // A repairer keeps working on a destroyed system.
    auto crew = Place("human", 0, 1);
    crew->iRoomId = 1;
    Target wreck(1, "System");
    wreck.destroyed = true;
    crew->StartRepair(&wreck);
    EXPECT_TRUE(crew->Repairing());
    // The wreck was declared after the crew and is destroyed first, so the member has to let go of
    // it here.
    crew->StopRepairing();
}

}  // namespace

}  // namespace CrewTasks_test
