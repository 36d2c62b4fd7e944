#pragma once

// Common ground of the defence, super-shield and boarding-pod tests: the
// game's own package opened with its blueprints, texts and animations,
// drawing recorded, the shared random source seeded, and a frame clock of
// the test's own that advances 1/60 s per frame.  Also a targetable whose
// every answer the test sets, standing for shots, drones and ships.

#include <gtest/gtest.h>

#include <quarn/time.h>

#include "Gameplay/Targetable.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "real_package.h"
#include "ship_fixtures.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace drone_kinds {

// Milliseconds on the test's clock.
inline double clockMs = 0.0;
inline double TestClock()
{
    return clockMs;
}

// One frame of 1/60 s: the speed factor becomes 16/60.
inline void Tick()
{
    clockMs += 1000.0 / 60.0;
    CFPS::FPSControl.OnLoop();
}

// Anything to aim at or fly around, answering what the test sets.
class Marker : public Targetable {
public:
    Marker(int type, int self, int owner, int space) : Targetable(type), self(self), owner(owner), space(space) {}

    Pointf GetWorldCenterPoint() override { return at; }
    Pointf GetSpeed() override { return speed; }
    int GetSpaceId() override { return space; }
    int GetOwnerId() override { return owner; }
    int GetSelfId() override { return self; }
    bool ValidTarget() override { return valid; }
    Globals::Ellipse GetShieldShape() override { return shape; }
    ShieldPower GetShieldPower() override { return power; }
    bool IsCloaked() override { return cloaked; }
    bool GetIsJumping() override { return jumping; }
    Pointf GetRandomTargettingPoint(bool) override { return at; }

    int self;
    int owner;
    int space;
    Pointf at{0.0f, 0.0f};
    Pointf speed{0.0f, 0.0f};
    bool valid = true;
    bool cloaked = false;
    bool jumping = false;
    Globals::Ellipse shape;
    ShieldPower power;
};

class DroneWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 29);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        clockMs = 0.0;
        CFPS::FPSControl = CFPS{};
        CFPS::SetClockSource(TestClock);
        Tick();
    }

    void TearDown() override
    {
        CFPS::SetClockSource(nullptr);
        CFPS::FPSControl = CFPS{};
        CrewMemberFactory::Factory.Restart();
        BlueprintManager::Blueprints = BlueprintManager();
        AnimationControl::Animations = AnimationControl();
        Globals::Library.Clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        real_package::close();
    }

    // The package's defence drone with the fields a test changes.
    static DroneBlueprint DefenceBlueprint(int targetType)
    {
        DroneBlueprint bp = *BlueprintManager::Blueprints.GetDroneBlueprint("DEFENSE_1");
        bp.targetType = targetType;
        return bp;
    }

    ship_fixtures::RecordedGraphics graphics;
};

// What SaveState wrote, byte by byte.
template <typename Saver>
std::vector<unsigned char> Saved(Saver save, const std::string &path = "drone.sav")
{
    const int file = FileHelper::createBinaryFile(path);
    EXPECT_GE(file, 0);
    save(file);
    EXPECT_TRUE(FileHelper::closeBinaryFile(file));
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename Loader>
void Load(const std::vector<unsigned char> &bytes, Loader load, const std::string &path = "drone.sav")
{
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int file = FileHelper::readBinaryFile(path);
    ASSERT_GE(file, 0);
    load(file);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(file);
}

}  // namespace drone_kinds
