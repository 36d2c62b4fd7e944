// Loads arbitrary bytes as the saved record of the clone bay, the mind
// control or the hacking system (the first byte picks which), then runs them
// for a while with someone to clone, someone held and a target to hack.
// Whatever the record held, their timers stay real numbers and move on.
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/FileHelper.h"

#include "ship_fixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Aborts rather than returning an error, so a broken rule ends the process and the fuzzer records
// the input that caused it.
void require(bool ok)
{
    if (!ok) std::abort();
}

// The new member goes into the global factory's list and is not deleted here; the end of the run
// calls Restart() on that factory.
CrewMember *Member(int side)
{
    CrewBlueprint bp;
    bp.name = "human";
    auto *crew = new CrewMember(bp, side, side != 0, nullptr);
    CrewMemberFactory::Factory.crewMembers.push_back(crew);
    return crew;
}

// Stops at two bars or at the first refusal, so a loaded record that makes the system turn power
// down cannot keep the loop going.
template <typename System>
void PowerUp(System &system)
{
    while (system.GetPowerLevel() < 2 && system.IncreasePower(1, true)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    // An empty input has no selector byte, and size - 1 below would wrap round to a huge length.
    if (size < 1) return 0;
    ship_fixtures::ResetShipTables();
    PowerManager::powerManagers.clear();
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 5);
    ship_fixtures::TestShip ours(0), theirs(1);
    ship_fixtures::BuildThreeRooms(ours);
    ship_fixtures::BuildThreeRooms(theirs);
    PowerManager::GetPowerManager(0)->currentPower.second = 8;

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);

    constexpr int FRAMES = 40;
    // The remainder picks the system: a first byte of 7 gives 1, the mind control.
    switch (data[0] % 3) {
    case 0: {
        CrewMember *dead = Member(0);
        dead->SetCloneReady(true);
        dead->SetOutOfGame();
        CloneSystem bay(SYSTEM_CLONEBAY, 1, 0, 3);
        bay.slot = 0;
        bay.Load(fd);
        PowerUp(bay);
        for (int i = 0; i < FRAMES; ++i) bay.OnLoop();
        require(std::isfinite(bay.GetTimeToClone()) && std::isfinite(bay.fTimeGoal));
        require(bay.fTimeGoal == CloneSystem::CLONE_TIME[2]);
        const float progress = bay.GetProgress();
        // A NaN fails both comparisons, so this refuses it as well as values out of range.
        require(progress >= 0.0f && progress <= 1.0f);
        break;
    }
    case 1: {
        Member(1)->ForceMindControl(true);
        Member(0)->ForceMindControl(true);
        MindSystem mind(SYSTEM_MIND, 1, 0, 3);
        mind.Load(fd);
        PowerUp(mind);
        for (int i = 0; i < FRAMES; ++i) mind.OnLoop();
        require(std::isfinite(mind.controlTimer.first));
        require(mind.controlTimer.second == MindSystem::MIND_CONTROL_TIMER[2]);
        // Two crew members were set up, one on each side, yet at most one may end up held.
        require(mind.controlledCrew.size() <= 1);
        break;
    }
    default: {
        // Declared before the hacking system, which is given its address, so it is destroyed after
        // it.
        ShipSystem target(SYSTEM_ENGINES, 2, 1, 2);
        HackingSystem hacking(SYSTEM_HACKING, 1, 0, 3);
        // Powered first: a record with a running pulse locks the power.
        PowerUp(hacking);
        hacking.LoadState(fd);
        // Target and arrival are set after the load, so they replace whatever the record said
        // about them.
        hacking.ForceSystem(&target);
        hacking.drone.arrived = true;
        for (int i = 0; i < FRAMES; ++i) hacking.OnLoop();
        require(std::isfinite(hacking.effectTimer.first));
        require(hacking.effectTimer.second == HackingSystem::HACKING_EFFECT_TIMER[2]);
        hacking.StopHacking();
        break;
    }
    }
    FileHelper::closeBinaryFile(fd);
    // The crew list and power managers are global and would otherwise carry over into the next
    // input run in this process.
    CrewMemberFactory::Factory.Restart();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    return 0;
}
