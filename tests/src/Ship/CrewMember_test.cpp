// labels: unit
// Crew members: construction (human skill rescaling, colour choices, the
// species table, enemy crystals), side answers, health per frame, fights,
// death, cloning, mind control, teleport and the crystal and energy powers.

#include "Ship/CrewMember.h"

#include <gtest/gtest.h>

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/AnaerobicAlien.h"
#include "Ship/CrystalAlien.h"
#include "Ship/EnergyAlien.h"
#include "Ship/EngiAlien.h"
#include "Ship/Ghost.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "Ship/SlugAlien.h"
#include "crew_world.h"

#include <cmath>
#include <functional>
#include <limits>

namespace CrewMember_test {

namespace {

using crew_world::Blueprint;
using crew_world::CrewWorld;
using crew_world::TestDrone;

using Crews = CrewWorld;

// Both crew members start from the same six skill pairs, so the engi is the control: its pairs
// must come back unchanged while the human's are rewritten in the constructor. For example 15 of
// 30 becomes 13 of 26 for the human and stays 15 of 30 for the engi.
TEST_F(Crews, HumansRescaleTheirSkillMaximaOthersKeepThem)
{
    // (progress, maximum) before and after, per skill: a mastered skill stays
    // mastered, a half stays half, anything else loses a tenth.
    struct Case {
        std::pair<int, int> before;
        std::pair<int, int> human;
    };
    // Rows are in skill index order, 0 to 5, because the loops below use the row number as the
    // index into skillLevel. The combat row shows that the loss of a tenth goes with a change of
    // maximum: 7 of 14 is not cut to 6.
    const Case cases[6] = {
        {{30, 30}, {26, 26}},   // pilot mastered
        {{15, 30}, {13, 26}},   // engines at half
        {{20, 110}, {18, 100}}, // shields: 20 × 0.9
        {{65, 130}, {58, 116}}, // weapons at half
        {{0, 36}, {0, 32}},     // repair untouched
        {{7, 14}, {7, 14}},     // combat already at the human maximum
    };
    CrewBlueprint bp = Blueprint("human");
    CrewBlueprint engiBp = Blueprint("engi");
    for (int i = 0; i < 6; ++i) bp.skillLevel[i] = engiBp.skillLevel[i] = cases[i].before;

    CrewMember human(bp, 0, false, nullptr);
    EngiAlien engi(engiBp, 0, false);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(human.blueprint.skillLevel[i], cases[i].human);
        EXPECT_EQ(engi.blueprint.skillLevel[i], cases[i].before);
    }

    // Default pairs become the human maxima with no progress.
    CrewMember fresh(Blueprint("human"), 0, false, nullptr);
    // The untouched blueprint gives the expected maxima straight from HUMAN_SKILL_MAX, so this
    // half follows that table if it changes, whereas the cases above hold fixed numbers.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fresh.blueprint.skillLevel[i], std::make_pair(0, CrewMember::HUMAN_SKILL_MAX[i]));
    }
}

// A choice of -1 means that no colour has been picked yet. The constructor draws for such a layer,
// reduces the number modulo the layer's colour count and writes the index back into the blueprint,
// so the same look is kept from then on.
TEST_F(Crews, UnchosenColourLayersDrawAnIndexAndKeepIt)
{
    CrewBlueprint bp = Blueprint("engi");
    const GL_Color a(1, 0, 0, 1), b(0, 1, 0, 1), c(0, 0, 1, 1);
    // The three layers cover three paths: a layer with colours but no choice, which draws; an
    // empty layer, which has nothing to draw from and keeps -1; and a layer already chosen, whose
    // index 1 picks a, the red one.
    bp.colorLayers = {{a, b, c}, {}, {c, a}};
    bp.colorChoices = {-1, -1, 1};
    // The animation draws its own numbers first.
    auto *anim = new EngiAnimation(0, Pointf(0.0f, 0.0f), false);
    // The reset has to come after the animation is built. Otherwise the queued 7 could go to the
    // animation, and the draw count checked at the end would include its draws.
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({7});  // 7 mod 3

    CrewMember crew(bp, 0, false, anim);
    EXPECT_EQ(crew.blueprint.colorChoices, (std::vector<int>{1, -1, 1}));
    // The empty layer adds no entry, so three blueprint layers give two colours and the third
    // layer lands at index 1. The assertion stops the test here because the next lines index into
    // the vector.
    ASSERT_EQ(crew.crewAnim->layerColors.size(), 2u);
    EXPECT_EQ(crew.crewAnim->layerColors[0].g, 1.0f);
    EXPECT_EQ(crew.crewAnim->layerColors[1].r, 1.0f);
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
}

TEST_F(Crews, SpeciesTable)
{
    // One row holds the full set of answers for a species. The flags are positional, in the order
    // burns, suffocates, anaerobic, power, telepathic, special, so a new flag must be added at the
    // same place in each row.
    struct Row {
        const char *name;
        // A factory rather than an object, so each member is built inside the loop after the
        // fixture is ready and is owned by that pass alone.
        std::function<CrewMember *()> make;
        int maxHealth;
        float move, repair, damage, fireRepair, suffocation;
        bool burns, suffocates, anaerobic, power, telepathic, special;
        const char *repairLoop;
    };
    auto bp = [](const char *n) { return Blueprint(n); };
    const Row rows[] = {
        {"human", [&] { return new CrewMember(bp("human"), 0, false, nullptr); }, 100, 1, 1, 1, 1.2f, 1, true, true,
         false, false, false, false, "repair"},
        {"engi", [&] { return new EngiAlien(bp("engi"), 0, false); }, 100, 1, 2, 0.5f, 1.2f, 1, true, true, false,
         false, false, false, "repair"},
        {"ghost", [&] { return new Ghost(bp("ghost"), 0, false); }, 50, 1, 1, 1, 1.2f, 1, true, false, false, false,
         false, false, "repair"},
        {"energy", [&] { return new EnergyAlien(bp("energy"), 0, false); }, 70, 1, 1, 1, 1.2f, 1, true, true, false,
         true, false, false, "repair"},
        {"rock", [&] { return new RockAlien(bp("rock"), 0, false); }, 150, 0.5f, 1, 1, 2, 1, false, true, false,
         false, false, false, ""},
        {"mantis", [&] { return new MantisAlien(bp("mantis"), 0, false); }, 100, 1.2f, 0.5f, 1.5f, 1.2f, 1, true,
         true, false, false, false, false, "repair"},
        {"slug", [&] { return new SlugAlien(bp("slug"), 0, false); }, 100, 1, 1, 1, 1.2f, 1, true, true, false,
         false, true, false, "repair"},
        {"anaerobic", [&] { return new AnaerobicAlien(bp("anaerobic"), 0, false); }, 100, 0.85f, 1, 1, 1.2f, 1,
         true, false, true, false, false, false, "shrikeRepair"},
        {"crystal", [&] { return new CrystalAlien(bp("crystal"), 0, false); }, 125, 0.8f, 1, 1, 1, 0.5f, true,
         true, false, false, false, true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The subclass is held through a base pointer, so the calls below go through CrewMember's
        // interface, as they would for code that does not know the species.
        std::unique_ptr<CrewMember> crew(row.make());
        EXPECT_EQ(crew->GetSpecies(), row.name);
        EXPECT_EQ(crew->GetMaxHealth(), row.maxHealth);
        // Health is a pair of current and maximum, and a new member starts full. The rock, for
        // example, reads 150 of 150.
        EXPECT_EQ(crew->health, std::make_pair(float(row.maxHealth), float(row.maxHealth)));
        EXPECT_FLOAT_EQ(crew->GetMoveSpeedMultipler(), row.move);
        EXPECT_FLOAT_EQ(crew->GetRepairSpeed(), row.repair);
        EXPECT_FLOAT_EQ(crew->GetDamageMultiplier(), row.damage);
        EXPECT_FLOAT_EQ(crew->GetFireRepairMultiplier(), row.fireRepair);
        EXPECT_FLOAT_EQ(crew->GetSuffocationModifier(), row.suffocation);
        EXPECT_EQ(crew->CanBurn(), row.burns);
        EXPECT_EQ(crew->CanSuffocate(), row.suffocates);
        EXPECT_EQ(crew->IsAnaerobic(), row.anaerobic);
        EXPECT_EQ(crew->ProvidesPower(), row.power);
        EXPECT_EQ(crew->IsTelepathic(), row.telepathic);
        EXPECT_EQ(crew->HasSpecialPower(), row.special);
        EXPECT_EQ(crew->GetUniqueRepairing(), row.repairLoop);
        // Each member registers its type with its side.
        EXPECT_EQ(crew->HasEquipment(row.name), 1);
    }
}

// The species table gives this crew 0.85 with air around it. Setting the suffocating flag alone is
// enough to lift the multiplier to 1, with no frame run in between, so the value is worked out
// when asked for.
TEST_F(Crews, AnaerobicWalksFasterWithoutAir)
{
    AnaerobicAlien crew(Blueprint("anaerobic"), 0, false);
    crew.SetSuffocating(true);
    EXPECT_FLOAT_EQ(crew.GetMoveSpeedMultipler(), 1.0f);
}

TEST_F(Crews, CrystalCharges)
{
    // Enemy crystals start at 10 s; an even draw means a need never reached.
    struct Case {
        // The cooldown pair is the charge so far and the charge needed. Side 0 ignores the parity
        // of the draw: its even 2 still gives a need of 50, while the same 2 on side 1 gives the
        // largest float.
        int side;
        int draw;
        std::pair<float, float> cooldown;
    };
    const Case cases[] = {
        {0, 2, {0.0f, 50.0f}},
        {1, 3, {10.0f, 50.0f}},
        {1, 2, {10.0f, std::numeric_limits<float>::max()}},
    };
    for (const Case &c : cases) {
        // Every draw, the animation's too, answers the case's number.
        Globals::RNG.ResetForTest();
        // The queue is filled well beyond one number because the animation draws before the power
        // does, and the test should not depend on how many draws that takes. The reset after
        // construction drops what is left over.
        for (int i = 0; i < 32; ++i) Globals::RNG.QueueForTest({c.draw});
        CrystalAlien crew(Blueprint("crystal"), c.side, false);
        Globals::RNG.ResetForTest();
        EXPECT_EQ(crew.GetPowerCooldown(), c.cooldown);
        // Holds for each case, also for the enemy that starts at 10, since 10 is below both
        // possible needs.
        EXPECT_FALSE(crew.PowerReady());
    }

    // Charging runs with the frame clock up to the need; a jump readies it.
    auto crystal = Place<CrystalAlien>("crystal", 0, 0);
    crystal->powerCooldown = {49.0f, 50.0f};
    // Eight frames add half a second, so one frame at this speed is 1/16 s: 49 + 8 × 0.0625 =
    // 49.5.
    ship_fixtures::RunFrames(8, 1.0f, [&] { crystal->OnLoop(); });
    EXPECT_FLOAT_EQ(crystal->powerCooldown.first, 49.5f);
    // Twenty more frames would bring 1.25 s and a charge of 50.75. The charge must stop at the
    // need instead, which the check for exactly 50 shows.
    ship_fixtures::RunFrames(20, 1.0f, [&] { crystal->OnLoop(); });
    EXPECT_TRUE(crystal->PowerReady());
    EXPECT_FLOAT_EQ(crystal->powerCooldown.first, 50.0f);
    crystal->powerCooldown.first = 3.0f;
    // The charge is set back to 3 first, so readiness afterwards can only come from the jump. The
    // same call also counts towards the member's jump statistic.
    crystal->Jump();
    EXPECT_TRUE(crystal->PowerReady());
    EXPECT_EQ(crystal->GetStat(CrewMember::STAT_JUMPS), 1);
}

TEST_F(Crews, CrystalLocksDownItsRoomOnlyWhenCharged)
{
    auto crystal = Place<CrystalAlien>("crystal", 0, 1);
    crystal->powerCooldown = {49.0f, 50.0f};
    // An order given one second short of the need is ignored completely: the room stays open and
    // the 49 seconds already gathered are not spent.
    crystal->ActivatePower();
    EXPECT_FALSE(ship.RoomLocked(1));
    EXPECT_FLOAT_EQ(crystal->powerCooldown.first, 49.0f);

    // Despite its name this fills the charge rather than emptying it. The activation that follows
    // succeeds, and it is that activation which takes the charge to 0.
    crystal->ResetPower();
    crystal->ActivatePower();
    EXPECT_TRUE(ship.RoomLocked(1));
    EXPECT_FALSE(ship.RoomLocked(0));
    EXPECT_FLOAT_EQ(crystal->powerCooldown.first, 0.0f);

    // Enemy crystals use it in a fight while above half their health.
    for (float health : {60.0f, 125.0f}) {
        SCOPED_TRACE(health);
        // The boarder is fully charged in both passes, so only its health decides. Half of 125 is
        // 62.5: at 60 it holds the power back, at 125 it uses it. The lower value has to come
        // first, because nothing in the loop unlocks room 2 again.
        auto boarder = Place<CrystalAlien>("crystal", 1, 2);
        auto defender = Place("human", 0, 2);
        boarder->powerCooldown = {50.0f, 50.0f};
        boarder->health.first = health;
        boarder->SetCurrentTarget(defender.get(), false);
        boarder->OnLoop();
        EXPECT_EQ(ship.RoomLocked(2), health > 62.5f);
        // Both members give up their slots so that the next pass can place a fresh pair in room 2.
        boarder->EmptySlot();
        defender->EmptySlot();
    }
}

// Control, vision and intruder status are separate answers. Mind control swaps the intruder answer
// for either side, but it makes nobody directly controllable: an enemy under control gives the
// player vision and still takes no orders, and a controlled player member stops taking them.
TEST_F(Crews, SideAnswers)
{
    auto player = Place("human", 0, 0);
    auto enemy = Place("human", 1, 1);
    EXPECT_TRUE(player->GetControllable());
    EXPECT_TRUE(player->ProvidesVision());
    EXPECT_FALSE(player->GetIntruder());
    EXPECT_TRUE(enemy->GetIntruder());
    EXPECT_FALSE(enemy->GetControllable());
    EXPECT_FALSE(enemy->ProvidesVision());

    enemy->ForceMindControl(true);
    EXPECT_FALSE(enemy->GetControllable());
    EXPECT_TRUE(enemy->ProvidesVision());
    EXPECT_FALSE(enemy->GetIntruder());
    player->ForceMindControl(true);
    EXPECT_FALSE(player->GetControllable());
    EXPECT_TRUE(player->GetIntruder());

    // Dead crew count for victory only while the clone bay can bring them back.
    player->Kill(true);
    EXPECT_FALSE(player->CountForVictory());
    // The member is still dead here. Only the clone flag changes, and that alone turns the victory
    // answer round.
    player->SetCloneReady(true);
    EXPECT_TRUE(player->CountForVictory());
    EXPECT_TRUE(enemy->CountForVictory());
}

/*------------------------------- Health ---------------------------------*/

TEST_F(Crews, HealthPerFrame)
{
    // Each row sets the inputs of UpdateHealth by hand and gives the change one call must make.
    // The rates can be read off the rows: 0.133 for each fire, 0.4 for missing air, 0.4 for each
    // unit of medbay rate.
    struct Row {
        const char *what;
        std::function<CrewMember *()> make;
        int fires;
        bool suffocating;
        float masks;  // 0: none
        float medbay;
        float start;
        // The change includes clamping. From 99.5 a rate of 3 would add 1.2, but only 0.5 fits
        // below the maximum of 100. At 0 health the same rate adds nothing, so a medbay cannot
        // revive anyone.
        float change;
    };
    auto human = [] { return new CrewMember(Blueprint("human"), 0, false, nullptr); };
    // Modifiers multiply the base loss: the crystal's 0.5 turns 0.4 into 0.2, and masks of value
    // 0.5 do the same for a human. A drone gets a fifth of the healing, 0.08 instead of 0.4.
    const Row rows[] = {
        {"three fires", human, 3, false, 0, 0, 100, -0.399f},
        {"rock in fire", [] { return new RockAlien(Blueprint("rock"), 0, false); }, 3, false, 0, 0, 150, 0},
        {"no air", human, 0, true, 0, 0, 100, -0.4f},
        {"crystal without air", [] { return new CrystalAlien(Blueprint("crystal"), 0, false); }, 0, true, 0, 0, 125,
         -0.2f},
        {"masks", human, 0, true, 0.5f, 0, 100, -0.2f},
        {"anaerobic", [] { return new AnaerobicAlien(Blueprint("anaerobic"), 0, false); }, 0, true, 0, 0, 100, 0},
        {"medbay 1", human, 0, false, 0, 1, 50, 0.4f},
        {"medbay 3", human, 0, false, 0, 3, 50, 1.2f},
        {"drone medbay 1", [] { return new TestDrone(0); }, 0, false, 0, 1, 50, 0.08f},
        {"harmful room", human, 0, false, 0, -1, 50, -0.4f},
        {"capped at maximum", human, 0, false, 0, 3, 99.5f, 0.5f},
        {"dead stay dead", human, 0, false, 0, 3, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Tables are reset for each row, or the masks given to one row would also protect the crew
        // of the rows after it.
        ship_fixtures::ResetShipTables();
        if (row.masks > 0) {
            BlueprintManager::Blueprints.augmentBlueprints["O2_MASKS"].value = row.masks;
            ShipObject(0).AddAugmentation("O2_MASKS");
            ShipObject(0).AddEquipment("O2_MASKS");
        }
        std::unique_ptr<CrewMember> crew(row.make());
        crew->health.first = row.start;
        crew->iOnFire = row.fires;
        crew->bSuffocating = row.suffocating;
        crew->fMedbay = row.medbay;
        // Called once and directly, not through OnLoop, so the result is one step of health and
        // the member needs neither ship nor slot.
        crew->UpdateHealth();
        EXPECT_NEAR(crew->health.first - row.start, row.change, 1e-4f);
    }
}

// A healing rate is refused, stored as 0, when there is nothing to heal. A harmful, negative rate
// is taken even at full health. A burning member accepts healing too, although its health is still
// full here because no frame has run.
TEST_F(Crews, MedbayRateOnlyForThoseWhoCanHeal)
{
    auto crew = Place("human", 0, 0);
    crew->SetMedbay(2.0f);
    EXPECT_EQ(crew->fMedbay, 0.0f);
    crew->SetMedbay(-1.0f);
    EXPECT_EQ(crew->fMedbay, -1.0f);
    crew->iOnFire = 1;
    crew->SetMedbay(2.0f);
    EXPECT_EQ(crew->fMedbay, 2.0f);
}

TEST_F(Crews, HealthChangesAndBoosts)
{
    auto crew = Place("human", 0, 0);
    // The result tells whether this change killed the member, not whether it was applied: losing
    // 30 of 100 answers false.
    EXPECT_FALSE(crew->DirectModifyHealth(-30.0f));
    EXPECT_FLOAT_EQ(crew->lastHealthChange, 2.0f);
    EXPECT_EQ(crew->GetIntegerHealth(), 70);
    // A remainder below one point still reads as 1, so a living member is not shown with 0 health.
    crew->health.first = 0.4f;
    EXPECT_EQ(crew->GetIntegerHealth(), 1);
    EXPECT_TRUE(crew->ApplyDamage(-1.0f));
    EXPECT_FALSE(crew->ApplyDamage(-1.0f));  // no second kill
    // Healing after death must have no effect, so a late heal cannot leave a member with health
    // who has already been reported as killed.
    EXPECT_FALSE(crew->DirectModifyHealth(50.0f));
    EXPECT_EQ(crew->health.first, 0.0f);

    // Mind-control boosts raise the maximum and the health with it; they go
    // again on the first frame without control.
    auto boosted = Place("human", 0, 1);
    boosted->health.first = 80.0f;
    boosted->ForceMindControl(true);
    boosted->SetHealthBoost(15);
    boosted->SetDamageBoost(2.0f);
    EXPECT_EQ(boosted->health, std::make_pair(95.0f, 115.0f));
    boosted->OnLoop();
    EXPECT_EQ(boosted->health.second, 115.0f);
    EXPECT_EQ(boosted->fMindDamageBoost, 2.0f);
    boosted->ForceMindControl(false);
    // Dropping the boost lowers only the maximum, from 115 to 100. The 15 points of current health
    // gained with it are kept, since 95 still fits. The boosts go in OnLoop, not in the call that
    // ends the control.
    boosted->OnLoop();
    EXPECT_EQ(boosted->health, std::make_pair(95.0f, 100.0f));
    EXPECT_EQ(boosted->fMindDamageBoost, 1.0f);
}

/*-------------------------------- Fights --------------------------------*/

TEST_F(Crews, FightDamageAndKills)
{
    // Animation damage 2 × mantis 1.5 × boost 2 × combat level 3 (1.2).
    auto mantis = Place<MantisAlien>("mantis", 0, 1);
    auto victim = Place("human", 1, 1);
    mantis->MasterSkill(5);
    // Control has to be on before the boost is set and while the frame runs, because OnLoop clears
    // the damage boost of a member who is not controlled, and the factor of 2 would be lost.
    mantis->ForceMindControl(true);
    mantis->SetDamageBoost(2.0f);
    mantis->SetCurrentTarget(victim.get(), false);
    // A blow is handed over through this animation field. Setting it by hand spares the test from
    // playing the attack strip; the next OnLoop scales it and applies it to the target: 2 × 1.5 ×
    // 2 × 1.2 = 7.2.
    mantis->crewAnim->fDamageDone = 2.0f;
    mantis->OnLoop();
    EXPECT_NEAR(victim->health.first, 100.0f - 7.2f, 1e-4f);
    // Crew take one hit per target choice.
    EXPECT_EQ(mantis->crewTarget, nullptr);
    EXPECT_EQ(mantis->currentTarget, Pointf(float(victim->GetPosition().x), victim->GetPosition().y + 3.0f - 3.0f));
}

// A cloned victim gives neither a kill on the record nor combat experience, so repeated kills of
// the same member cannot train a fighter. The boarding goal still counts the victim as destroyed
// in both passes.
TEST_F(Crews, KillsCountUnlessTheVictimIsAClone)
{
    for (bool cloned : {false, true}) {
        SCOPED_TRACE(cloned);
        auto fighter = Place<EngiAlien>("engi", 0, 1);
        auto victim = Place("human", 1, 1);
        victim->bCloned = cloned;
        // Half a point is little enough for one blow to kill even at the engi's damage multiplier
        // of 0.5, which makes about 1 of the 2.
        victim->health.first = 0.5f;
        fighter->SetCurrentTarget(victim.get(), false);
        fighter->crewAnim->fDamageDone = 2.0f;
        fighter->OnLoop();
        EXPECT_LE(victim->health.first, 0.0f);
        EXPECT_EQ(fighter->crewTarget, nullptr);
        EXPECT_EQ(fighter->GetStat(CrewMember::STAT_KILLS), cloned ? 0 : 1);
        EXPECT_EQ(fighter->blueprint.skillLevel[5].first, cloned ? 0 : 1);
        EXPECT_EQ(fighter->boardingGoal.targetsDestroyed, 1);
    }
}

TEST_F(Crews, TargetsChangeOnlyForHigherPriority)
{
    // A target with a chosen priority and harmless fixed answers for the rest. SetCurrentTarget
    // can then be tested on priority alone, without doors, systems or real crew.
    struct Dummy : CrewTarget {
        Dummy(int priority) : CrewTarget(1), priority(priority) {}
        Point GetPosition() override { return Point(0, 0); }
        float PositionShift() override { return 0; }
        bool InsideRoom(int) override { return true; }
        bool ApplyDamage(float) override { return false; }
        int GetPriority() override { return priority; }
        bool ValidTarget(int) override { return true; }
        bool MultiShots() override { return true; }
        bool IsCrew() override { return false; }
        int priority;
    };
    Dummy low(50), same(50), high(51);
    auto crew = Place("human", 0, 0);
    crew->SetCurrentTarget(&low, false);
    // An equal priority is not enough to switch, so a fighter does not swing back and forth
    // between two similar targets. It takes 51 against 50, or the force flag, which lets even a
    // lower priority in.
    crew->SetCurrentTarget(&same, false);
    EXPECT_EQ(crew->crewTarget, &low);
    crew->SetCurrentTarget(&high, false);
    EXPECT_EQ(crew->crewTarget, &high);
    crew->SetCurrentTarget(&low, true);
    EXPECT_EQ(crew->crewTarget, &low);
    // Clearing works without the force flag, so the priority rule applies only between two real
    // targets.
    crew->SetCurrentTarget(nullptr, false);
    EXPECT_EQ(crew->crewTarget, nullptr);
}

TEST_F(Crews, MembersWithoutASlotStopAfterTheClocks)
{
    CrewMember crew(Blueprint("human"), 0, false, nullptr);
    crew.SetShip(&ship);
    // The member has a ship but SetRoom is not called, so it holds no slot. OnLoop still runs the
    // stun timer down by one frame, 1/16 s, but does not reach the fire damage that three fires
    // would cause.
    crew.SetCurrentShip(0);
    crew.iOnFire = 3;
    crew.fStunTime = 1.0f;
    crew.OnLoop();
    EXPECT_EQ(crew.health.first, 100.0f);
    EXPECT_FLOAT_EQ(crew.fStunTime, 0.9375f);
}

TEST_F(Crews, KillingBurningCrewAboardTheEnemyEarnsTheAchievement)
{
    ship_fixtures::TestShip enemyLayout{1};
    ship_fixtures::BuildThreeRooms(enemyLayout);
    Ship enemyShip{1};
    // The ship's list takes plain pointers while the layout keeps ownership, so the layout is
    // declared first and outlives the ship.
    for (auto &room : enemyLayout.rooms) enemyShip.vRoomList.push_back(room.get());

    for (int fires : {0, 2}) {
        SCOPED_TRACE(fires);
        ResetAchievementLog();
        // Passing nullptr still leaves the member with an animation of its own, which the blow
        // below relies on.
        CrewMember boarder(Blueprint("human"), 0, true, nullptr);
        CrewMember victim(Blueprint("human"), 1, false, nullptr);
        for (CrewMember *crew : {&boarder, &victim}) {
            crew->SetShip(&enemyShip);
            crew->SetCurrentShip(1);
            crew->SetRoom(2);
        }
        victim.iOnFire = fires;
        victim.health.first = 1.0f;
        boarder.SetCurrentTarget(&victim, false);
        boarder.crewAnim->fDamageDone = 5.0f;
        boarder.OnLoop();
        EXPECT_TRUE(victim.health.first <= 0.0f);
        // Being on fire when killed is what matters, not the attacker's species: the boarder here
        // is human. The pass without fires has the same kill and must award nothing.
        EXPECT_EQ(awardedAchievements, fires ? std::vector<std::string>{"ACH_ROCK_FIRE"} : std::vector<std::string>{});
        boarder.EmptySlot();
        victim.EmptySlot();
    }
    // The rooms belong to the layout, so the list is emptied before the ship goes out of scope.
    enemyShip.vRoomList.clear();
}

TEST_F(Crews, EnemiesDyingWithoutAirSetTheRunFlag)
{
    auto enemy = Place("human", 1, 0);
    // One frame without air costs a human 0.4, so a health of 0.1 is used up by the single OnLoop
    // below.
    enemy->health.first = 0.1f;
    enemy->SetSuffocating(true);
    enemy->OnLoop();
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("suffocated_crew"), 1u);

    auto player = Place("human", 0, 1);
    // The enemy's death has just set the flag, so it must be cleared for the player's half to show
    // anything.
    AchievementTracker::Tracker.gameFlags.clear();
    player->health.first = 0.1f;
    player->SetSuffocating(true);
    player->OnLoop();
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("suffocated_crew"), 0u);
}

TEST_F(Crews, PlayerCrewReportTheirRecords)
{
    auto crew = Place<EngiAlien>("engi", 0, 0);
    crew->SetName(TextString("Ada", true), true);
    // Each skill has two earned marks and the record adds them up over the skills: two for skill 1
    // and one for skill 4 make the 3 expected below.
    crew->skillsEarned[1] = {true, true};
    crew->skillsEarned[4] = {true, false};
    crew->SetStat(CrewMember::STAT_REPAIRS, 4);
    crew->OnLoop();
    // This points at the live table, not a copy, so the checks after the enemy's frame see any
    // later change.
    const CrewStatTracker *records = ScoreKeeper::Keeper.crewStats;
    EXPECT_EQ(records[CREW_STAT_MASTERIES].max, 3);
    EXPECT_EQ(records[CREW_STAT_REPAIRS].max, 4);
    EXPECT_EQ(records[CREW_STAT_REPAIRS].species, "engi");
    EXPECT_EQ(records[CREW_STAT_REPAIRS].name, "Ada");

    // An enemy's counters are never records.
    auto enemy = Place("human", 1, 1);
    // Nine is above the record of 4 on purpose. If enemies were reported, both the number and the
    // name would change.
    enemy->SetStat(CrewMember::STAT_REPAIRS, 9);
    enemy->OnLoop();
    EXPECT_EQ(records[CREW_STAT_REPAIRS].max, 4);
    EXPECT_EQ(records[CREW_STAT_REPAIRS].name, "Ada");
}

TEST_F(Crews, DyingThroughTheAnimation)
{
    for (bool cloneBay : {false, true}) {
        SCOPED_TRACE(cloneBay);
        // The bay is added only in the second pass and is not removed, so the pass without it must
        // come first.
        if (cloneBay) ShipObject(0).AddEquipment("clonebay");
        auto crew = Place("human", 0, 0);
        const int registered = crew->HasEquipment("human");
        // Slot and registration count are read while the member lives. After death its own slot
        // reads -1, and the old id is needed to ask the ship whether the place is free.
        const int slot = crew->GetCurrentSlot().slotId;
        crew->health.first = 0.0f;
        int frames = 0;
        while (!crew->IsDead() && frames++ < 400) crew->OnLoop();
        ASSERT_TRUE(crew->IsDead());
        // Zero health does not mean dead at once: OnLoop plays the death animation and sets the
        // dead state when that ends. The limit of 400 frames keeps a strip that does not finish
        // from hanging the test.
        EXPECT_GT(frames, 1);
        EXPECT_FALSE(ship.IsSlotFilled(slot, 0, false));
        EXPECT_EQ(crew->GetCurrentSlot().slotId, -1);
        EXPECT_EQ(crew->GetCloneReady(), cloneBay);
        EXPECT_EQ(crew->CountForVictory(), cloneBay);
        // With a clone bay the member stays registered while waiting to be cloned. Without one its
        // species entry is given up.
        EXPECT_EQ(crew->HasEquipment("human"), registered - (cloneBay ? 0 : 1));
    }
}

/*------------------------- Death, clones, control -----------------------*/

TEST_F(Crews, KillKeepsOrDropsTheCloneBaysClaim)
{
    for (bool noClone : {false, true}) {
        SCOPED_TRACE(noClone);
        auto crew = Place("human", 0, 0);
        const int slot = crew->GetCurrentSlot().slotId;
        const int registered = crew->HasEquipment("human");
        // The member is marked as ready for cloning in both passes, so the second one shows that
        // Kill(true) withdraws an existing claim. Unlike death through the animation, Kill takes
        // effect at once, without a frame.
        crew->SetCloneReady(true);
        crew->Kill(noClone);
        EXPECT_TRUE(crew->IsDead());
        EXPECT_EQ(crew->health.first, 0.0f);
        EXPECT_EQ(crew->GetCurrentSlot().slotId, -1);
        EXPECT_FALSE(ship.IsSlotFilled(slot, 0, false));
        EXPECT_EQ(crew->GetCloneReady(), !noClone);
        EXPECT_EQ(crew->HasEquipment("human"), registered - (noClone ? 1 : 0));
    }
}

TEST_F(Crews, DeathNumbers)
{
    // The counter is static and shared by the whole crew, so it is set to a known value instead of
    // relying on what earlier tests left.
    CrewMember::iDeathCount = 4;
    auto crew = Place("human", 0, 0);
    // Taking over number 9 moves the counter past it, to 10, so later deaths do not reuse it. A
    // number below the counter, such as 2, is stored without turning the counter back.
    crew->SetDeathNumber(9);
    EXPECT_EQ(CrewMember::iDeathCount, 10);
    crew->SetDeathNumber(2);
    EXPECT_EQ(CrewMember::iDeathCount, 10);
    EXPECT_EQ(crew->GetDeathNumber(), 2);
    crew->SetOutOfGame();
    // Leaving the game raises the counter first and then takes its value: 10 becomes 11 for both.
    EXPECT_EQ(crew->GetDeathNumber(), 11);
    EXPECT_EQ(CrewMember::iDeathCount, 11);
    EXPECT_TRUE(crew->OutOfGame());
    EXPECT_TRUE(crew->IsDead());
}

TEST_F(Crews, CloningCostsATenthOfEachSkill)
{
    auto crew = Place("human", 0, 0);
    // Human maxima 26, 26, 100, 116, 32, 14: losses 2, 2, 10, 11, 3, 1.
    const int before[6] = {13, 1, 0, 116, 32, 1};
    // The loss is a tenth of the skill's maximum, rounded down, not of the progress: 13 of 26
    // loses 2 and gives 11. Progress stops at 0, so 1 minus 2 gives 0.
    const int after[6] = {11, 0, 0, 105, 29, 0};
    for (int i = 0; i < 6; ++i) crew->SetSkillProgress(i, before[i]);
    // An off-centre position, to make the snap visible. With cells of 35, both 50 and 60 fall in
    // cell 1, whose middle is 35 + 17 = 52.
    crew->x = 50.0f;
    crew->y = 60.0f;
    crew->Kill(false);
    crew->Clone();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crew->blueprint.skillLevel[i].first, after[i]);
        // The skill timer runs only where progress really fell. Skill 2 started at 0 and lost
        // nothing, so it must stay still.
        EXPECT_EQ(crew->skillUp[1][i].Running(), before[i] != after[i]);
    }
    EXPECT_FALSE(crew->IsDead());
    EXPECT_EQ(crew->health.first, 100.0f);
    EXPECT_TRUE(crew->IsCloned());
    EXPECT_TRUE(crew->crewAnim->Teleporting());
    // Restart snaps to the middle of the grid cell.
    EXPECT_EQ(crew->x, 52.0f);
    EXPECT_EQ(crew->y, 52.0f);
    // A plain restart, without cloning, takes the clone mark off again.
    crew->Restart();
    EXPECT_FALSE(crew->IsCloned());
}

TEST_F(Crews, MindControlReseatsInTheOtherSlotMap)
{
    auto crew = Place("human", 0, 0);
    const int slot = crew->GetCurrentSlot().slotId;
    ASSERT_TRUE(ship.IsSlotFilled(slot, 0, false));
    // Player crew and intruders fill separate slot maps of the same room, told apart by the last
    // argument of IsSlotFilled. Changing control frees the place in one map and takes one in the
    // other, and the member stays in room 0.
    crew->SetMindControl(true);
    EXPECT_TRUE(crew->IsMindControlled());
    EXPECT_FALSE(ship.IsSlotFilled(slot, 0, false));
    EXPECT_EQ(crew->GetCurrentSlot().roomId, 0);
    EXPECT_TRUE(ship.IsSlotFilled(crew->GetCurrentSlot().slotId, 0, true));

    crew->SetMindControl(false);
    EXPECT_TRUE(ship.IsSlotFilled(crew->GetCurrentSlot().slotId, 0, false));
    // Changing sides also drops the medbay rate and the system being worked on, since both
    // belonged to the place the member has just given up.
    EXPECT_EQ(crew->fMedbay, 0.0f);
    EXPECT_EQ(crew->currentSystem, nullptr);
}

// Reading the flag clears it. A caller that needs the answer twice has to keep it, and a second
// reader in the same frame gets false.
TEST_F(Crews, GetResistedAnswersOnce)
{
    auto crew = Place("human", 0, 0);
    crew->SetResisted(true);
    EXPECT_TRUE(crew->GetResisted());
    EXPECT_FALSE(crew->GetResisted());
}

TEST_F(Crews, FinishedDepartureLeavesTheShip)
{
    auto crew = Place("human", 0, 0);
    auto enemy = Place("human", 1, 0);
    crew->SetCurrentTarget(enemy.get(), false);
    crew->StartTeleport();
    // The strip is advanced by hand and OnLoop is left out, so it is CheckForTeleport alone that
    // notices the end of the strip and takes the member off the ship.
    Animation &strip = crew->crewAnim->anims[0][CrewAnimation::ANIM_TELE];
    int frames = 0;
    while (crew->GetCurrentShip() == 0 && frames++ < 200) {
        strip.Update();
        crew->CheckForTeleport();
    }
    EXPECT_EQ(crew->GetCurrentShip(), -1);
    EXPECT_EQ(crew->GetCurrentSlot().slotId, -1);
    EXPECT_EQ(crew->crewTarget, nullptr);
    // The strip is left running backwards, which shows that departure and arrival share one strip
    // played in opposite directions.
    EXPECT_TRUE(strip.GetReverse());
}

TEST_F(Crews, EnergyCrewExplodesOnce)
{
    auto energy = Place<EnergyAlien>("energy", 0, 0);
    // A living member does no room damage, so a caller may ask every frame and act only on a
    // non-zero answer.
    EXPECT_EQ(energy->GetRoomDamage().iPersDamage, 0);
    energy->health.first = 0.0f;
    int explosions = 0;
    for (int i = 0; i < 100; ++i) {
        energy->OnLoop();
        // Asked after each frame because the damage shows up in just one answer. A hundred frames
        // leave room for the death animation and for a second explosion, which must not come.
        const Damage d = energy->GetRoomDamage();
        if (d.iPersDamage != 0) {
            ++explosions;
            EXPECT_EQ(d.iPersDamage, 1);
            EXPECT_EQ(d.ownerId, 0);
            EXPECT_FALSE(d.bFriendlyFire);
        }
    }
    EXPECT_EQ(explosions, 1);
}

}  // namespace

}  // namespace CrewMember_test
