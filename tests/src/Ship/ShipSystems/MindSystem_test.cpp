// labels: unit
// Mind control: who a picked room gives up (sides, drones, the dead and
// dying, telepaths, super shields and the bypass, and all of it turned
// round while hacked), how long a hold lasts and what it gives by level,
// release and the lock after it, arming, jumps, and the saved record with
// the held crew found again.

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/MindSystem.h"

#include "systems_fixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MindSystem_test {

namespace {

using ship_fixtures::RunFrames;

constexpr int SECOND = 16;

CrewBlueprint Human()
{
    CrewBlueprint bp;
    bp.name = "human";
    return bp;
}

class Telepath : public CrewMember {
public:
    explicit Telepath(int side) : CrewMember(Human(), side, side != 0, nullptr) {}
    bool IsTelepathic() override { return true; }
};

class DroneCrew : public CrewMember {
public:
    explicit DroneCrew(int side) : CrewMember(Human(), side, side != 0, nullptr) {}
    bool IsDrone() override { return true; }
};

class MindControl : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        Fresh();
    }
    // A new system on a reactor with all its bars free again: the bars an
    // old system drew are not handed back when it goes.
    void Fresh(bool canUse = true)
    {
        mind.reset();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        mind = std::make_unique<MindSystem>(SYSTEM_MIND, 1, 0, 3);
        mind->SetCanUse(canUse);
    }
    void TearDown() override
    {
        mind.reset();
        crew.clear();
        CrewMemberFactory::Factory.Restart();
        SystemsTest::TearDown();
    }

    // A crew member of `side` standing aboard ship `aboard`.
    template <typename Kind = CrewMember>
    CrewMember *Add(int side, int aboard)
    {
        if constexpr (std::is_same_v<Kind, CrewMember>) {
            crew.push_back(std::make_unique<CrewMember>(Human(), side, side != 0, nullptr));
        } else {
            crew.push_back(std::make_unique<Kind>(side));
        }
        crew.back()->SetCurrentShip(aboard);
        return crew.back().get();
    }
    void Frames(int n) { RunFrames(n, 1.0f, [&] { mind->OnLoop(); }); }
    void Pick(const std::vector<CrewMember *> &room) { mind->QueueMindControl(room, 2, 1); }
    void Hack(int level)
    {
        mind->bUnderAttack = level > 0;
        mind->SetHackingLevel(level);
    }

    std::unique_ptr<MindSystem> mind;
    std::vector<std::unique_ptr<CrewMember>> crew;
};

TEST_F(MindControl, WhoAPickedRoomGivesUp)
{
    enum Result { KEPT, TAKEN, FREED };
    struct Case {
        const char *label;
        int side;
        int aboard;
        bool controlled;  // already under mind control
        bool hacked;
        bool superShields;
        bool bypass;
        Result result;
    } cases[] = {
        {"enemy boarder", 1, 0, false, false, false, false, TAKEN},
        {"enemy at home", 1, 1, false, false, false, false, TAKEN},
        {"enemy already held", 1, 0, true, false, false, false, KEPT},
        {"our crew held by them", 0, 1, true, false, false, false, FREED},
        {"our free crew", 0, 0, false, false, false, false, KEPT},
        {"hacked: our free crew", 0, 0, false, true, false, false, TAKEN},
        {"hacked: enemy", 1, 0, false, true, false, false, KEPT},
        {"hacked: enemy held", 1, 0, true, true, false, false, FREED},
        {"super shield: enemy at home", 1, 1, false, false, true, false, KEPT},
        {"super shield, bypass: enemy at home", 1, 1, false, false, true, true, TAKEN},
        {"super shield: enemy boarder", 1, 0, false, false, true, false, TAKEN},
    };
    for (const Case &c : cases) {
        ShipObject(0).ClearShipInfo();
        if (c.bypass) ShipObject(0).AddEquipment("ZOLTAN_BYPASS");
        Fresh();
        SetPower(*mind, 1);
        if (c.hacked) Hack(2);
        mind->SetSuperShields(c.superShields);
        CrewMember *target = Add(c.side, c.aboard);
        target->ForceMindControl(c.controlled);
        Pick({target});
        Frames(1);
        EXPECT_EQ(mind->iQueuedTarget, -1) << c.label;
        EXPECT_TRUE(mind->queuedCrew.empty()) << c.label;
        switch (c.result) {
        case KEPT:
            EXPECT_EQ(target->IsMindControlled(), c.controlled) << c.label;
            EXPECT_FALSE(mind->InUse()) << c.label;
            EXPECT_EQ(mind->GetLockCount(), 0) << c.label;
            break;
        case TAKEN:
            EXPECT_TRUE(target->IsMindControlled()) << c.label;
            EXPECT_EQ(mind->controlledCrew, std::vector<CrewMember *>{target}) << c.label;
            EXPECT_TRUE(mind->InUse()) << c.label;
            EXPECT_EQ(mind->GetLockCount(), -1) << c.label;
            break;
        case FREED:
            // Nobody is held afterwards, so the control ends at once.
            EXPECT_FALSE(target->IsMindControlled()) << c.label;
            EXPECT_TRUE(mind->controlledCrew.empty()) << c.label;
            EXPECT_FALSE(mind->InUse()) << c.label;
            EXPECT_EQ(mind->GetLockCount(), 4) << c.label;
            break;
        }
    }
}

TEST_F(MindControl, DronesTheDeadAndTheDyingAreNeverTaken)
{
    SetPower(*mind, 1);
    CrewMember *drone = Add<DroneCrew>(1, 0);
    CrewMember *dead = Add(1, 0);
    dead->Kill(true);
    CrewMember *dying = Add(1, 0);
    dying->crewAnim->status = CrewAnimation::ANIM_DYING;
    Pick({drone, dead, dying});
    Frames(1);
    for (CrewMember *c : {drone, dead, dying}) EXPECT_FALSE(c->IsMindControlled());
    EXPECT_FALSE(mind->InUse());
    EXPECT_EQ(mind->GetLockCount(), 0);
}

TEST_F(MindControl, TelepathsResistAndAreDropped)
{
    SetPower(*mind, 3);
    CrewMember *a = Add(1, 1);
    CrewMember *b = Add(1, 1);
    CrewMember *telepath = Add<Telepath>(1, 1);
    Pick({telepath, a, b});
    Frames(1);
    EXPECT_TRUE(telepath->GetResisted());
    EXPECT_FALSE(telepath->IsMindControlled());
    EXPECT_NE(a->IsMindControlled(), b->IsMindControlled()) << "exactly one of the two is taken";
    ASSERT_EQ(mind->controlledCrew.size(), 1u);
    EXPECT_EQ(mind->controlledCrew[0]->IsMindControlled(), true);

    // A room of telepaths only: nothing happens, nobody is marked.
    Fresh();
    SetPower(*mind, 1);
    CrewMember *alone = Add<Telepath>(1, 1);
    Pick({alone});
    Frames(1);
    EXPECT_FALSE(alone->GetResisted());
    EXPECT_FALSE(alone->IsMindControlled());
    EXPECT_FALSE(mind->InUse());
    EXPECT_EQ(mind->GetLockCount(), 0);
}

TEST_F(MindControl, HoldLengthAndBoostsByLevel)
{
    struct Case {
        int power;
        int frames;
        int healthBoost;
        float damageBoost;
    } cases[] = {{1, 14 * SECOND, 0, 1.0f}, {2, 20 * SECOND, 15, 1.25f}, {3, 28 * SECOND, 30, 2.0f}};
    for (const Case &c : cases) {
        Fresh();
        SetPower(*mind, c.power);
        CrewMember *enemy = Add(1, 1);
        const float health = enemy->health.second;
        Pick({enemy});
        Frames(1);
        EXPECT_EQ(mind->GetControlLimit(), 1);
        EXPECT_EQ(enemy->healthBoost, c.healthBoost) << c.power;
        EXPECT_FLOAT_EQ(enemy->health.second, health + static_cast<float>(c.healthBoost)) << c.power;
        EXPECT_FLOAT_EQ(enemy->fMindDamageBoost, c.damageBoost) << c.power;
        EXPECT_FLOAT_EQ(mind->GetControlProgress(), 1.0f - 1.0f / static_cast<float>(c.frames)) << c.power;

        Frames(c.frames - 2);
        EXPECT_TRUE(enemy->IsMindControlled()) << c.power;
        Frames(1);
        EXPECT_FALSE(enemy->IsMindControlled()) << c.power;
        EXPECT_TRUE(mind->controlledCrew.empty());
        EXPECT_FALSE(mind->InUse());
        EXPECT_EQ(mind->GetLockCount(), 4) << c.power;
        EXPECT_FALSE(mind->Charged());
    }
}

TEST_F(MindControl, LosingPowerOrTheHeldCrewEndsTheControl)
{
    SetPower(*mind, 1);
    CrewMember *enemy = Add(1, 1);
    Pick({enemy});
    Frames(1);
    ASSERT_TRUE(enemy->IsMindControlled());
    // No bars left: nobody may be held, and the system locks.
    ASSERT_TRUE(mind->ForceDecreasePower(1));
    Frames(1);
    EXPECT_FALSE(enemy->IsMindControlled());
    EXPECT_FALSE(mind->InUse());
    EXPECT_EQ(mind->GetLockCount(), 4);

    // A held crew member who dies ends the control too.
    mind->ForceReady();
    SetPower(*mind, 2);
    CrewMember *other = Add(1, 1);
    Pick({other});
    Frames(1);
    ASSERT_TRUE(mind->InUse());
    other->Kill(true);
    Frames(1);
    EXPECT_TRUE(mind->controlledCrew.empty());
    EXPECT_FALSE(mind->InUse());
    EXPECT_EQ(mind->GetLockCount(), 4);
}

TEST_F(MindControl, ArmingNeedsAUsableUnlockedSystem)
{
    struct Case {
        const char *label;
        bool canUse;
        int power;
        bool hacked;
        bool locked;
        int armed;
    } cases[] = {
        {"ready", true, 1, false, false, MindSystem::MIND_CONTROL},
        {"not allowed", false, 1, false, false, MindSystem::MIND_NONE},
        {"unpowered", true, 0, false, false, MindSystem::MIND_NONE},
        {"locked", true, 1, false, true, MindSystem::MIND_NONE},
        // A pulse locks the system, so a hacked one cannot be armed either.
        {"hacked", true, 0, true, false, MindSystem::MIND_NONE},
    };
    for (const Case &c : cases) {
        Fresh(c.canUse);
        SetPower(*mind, c.power);
        if (c.hacked) Hack(2);
        if (c.locked) mind->LockSystem(2);
        mind->iQueuedTarget = 3;
        mind->SetArmed(MindSystem::MIND_CONTROL);
        EXPECT_EQ(mind->GetArmed(), c.armed) << c.label;
        EXPECT_EQ(mind->iQueuedTarget, c.armed ? -1 : 3) << c.label;
        EXPECT_EQ(mind->CanUse(), c.canUse && (c.power > 0 || c.hacked)) << c.label;
        mind->SetArmed(MindSystem::MIND_NONE);
        EXPECT_EQ(mind->GetArmed(), MindSystem::MIND_NONE);
    }
    // Picking a room disarms.
    mind->SetArmed(MindSystem::MIND_CONTROL);
    Pick({});
    EXPECT_EQ(mind->GetArmed(), MindSystem::MIND_NONE);
}

TEST_F(MindControl, HackingStartAndEndFreeTheHeldAndJumpsUnlock)
{
    SetPower(*mind, 2);
    CrewMember *enemy = Add(1, 1);
    CrewMember *ours = Add(0, 0);
    Pick({enemy});
    Frames(1);
    ASSERT_TRUE(enemy->IsMindControlled());

    // A pulse frees the enemy and leaves the system unlocked; then our own
    // crew are the ones it takes, for the time of its healthy bars.
    Hack(2);
    EXPECT_FALSE(enemy->IsMindControlled());
    EXPECT_EQ(mind->GetLockCount(), 0);
    mind->AddDamage(1);
    EXPECT_EQ(mind->GetMindPowerLevel(), 2);
    Pick({ours, enemy});
    Frames(1);
    EXPECT_TRUE(ours->IsMindControlled());
    EXPECT_FALSE(enemy->IsMindControlled());
    EXPECT_FLOAT_EQ(mind->controlTimer.second, 20.0f);

    // The pulse ends: our crew member is ours again and the system locks.
    Hack(0);
    EXPECT_FALSE(ours->IsMindControlled());
    EXPECT_EQ(mind->GetLockCount(), 4);

    // A jump frees whoever is held and ends the lock.
    mind->ForceReady();
    Pick({enemy});
    Frames(1);
    ASSERT_TRUE(enemy->IsMindControlled());
    mind->bUnderAttack = true;
    mind->Jump();
    EXPECT_FALSE(enemy->IsMindControlled());
    EXPECT_FALSE(mind->bUnderAttack);
    EXPECT_EQ(mind->GetLockCount(), 0);
    EXPECT_FALSE(mind->InUse());
}

TEST_F(MindControl, RecordHoldsTheTimerAndLoadFindsTheHeldCrew)
{
    RecordFile file("mind_record.bin");
    SetPower(*mind, 3);
    Frames(1);
    mind->controlTimer.first = 2.5f;
    const std::vector<uint8_t> expected = {
        0xC4, 0x09, 0x00, 0x00,  // elapsed 2.5 s: 2500
        0x60, 0x6D, 0x00, 0x00,  // goal 28 s: 28000
    };
    EXPECT_EQ(file.Write([&](int f) { mind->Save(f); }), expected);

    // In the registry: a held enemy, one of ours held by the enemy, and a
    // free enemy.
    CrewMemberFactory &registry = CrewMemberFactory::Factory;
    for (int side : {1, 0, 1}) registry.crewMembers.push_back(new CrewMember(Human(), side, side != 0, nullptr));
    registry.crewMembers[0]->ForceMindControl(true);
    registry.crewMembers[1]->ForceMindControl(true);

    MindSystem loaded(SYSTEM_MIND, 1, 0, 3);
    file.Read([&](int f) { loaded.Load(f); });
    EXPECT_FLOAT_EQ(loaded.controlTimer.first, 2.5f);
    EXPECT_FLOAT_EQ(loaded.controlTimer.second, 28.0f);
    EXPECT_EQ(loaded.controlledCrew, std::vector<CrewMember *>{registry.crewMembers[0]});

    // A hacked system holds the mind-controlled of either side.
    MindSystem hacked(SYSTEM_MIND, 1, 0, 3);
    hacked.bUnderAttack = true;
    hacked.SetHackingLevel(2);
    file.Read([&](int f) { hacked.Load(f); });
    EXPECT_EQ(hacked.controlledCrew,
              (std::vector<CrewMember *>{registry.crewMembers[0], registry.crewMembers[1]}));
}

}  // namespace

}  // namespace MindSystem_test
