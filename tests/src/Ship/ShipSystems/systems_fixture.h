#pragma once

// The three-room ship on both sides with an 8-bar reactor each, drawing
// recorded, a seeded random source and speed factor 1: enough to build and
// run any system headless.

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class SystemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        for (int id : {0, 1}) {
            ships.push_back(std::make_unique<ship_fixtures::TestShip>(id));
            ship_fixtures::BuildThreeRooms(*ships.back());
            PowerManager::GetPowerManager(id)->currentPower.second = 8;
        }
    }
    void TearDown() override
    {
        BlueprintManager::Blueprints.augmentBlueprints.clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
    }

    // Reactor bars by player clicks, as far as the system takes them.
    static void SetPower(ShipSystem &system, int bars)
    {
        while (system.GetPowerLevel() < bars && system.IncreasePower(1, true)) {
        }
        while (system.GetPowerLevel() > bars && system.DecreasePower(true)) {
        }
    }

    // Door d of ship 0 open or shut.
    void SetDoor(int d, bool open) { ships[0]->door(d).bOpen = open; }

    ship_fixtures::RecordedGraphics graphics;
    std::vector<std::unique_ptr<ship_fixtures::TestShip>> ships;
};

// A saved record in a file of the temporary folder: the bytes a save call
// writes there, and a load call reading them back.
class RecordFile {
public:
    explicit RecordFile(const std::string &name) : path((std::filesystem::temp_directory_path() / name).string()) {}
    ~RecordFile() { std::filesystem::remove(path); }
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    template <typename Save>
    std::vector<uint8_t> Write(Save save)
    {
        const int f = FileHelper::createBinaryFile(path);
        save(f);
        EXPECT_TRUE(FileHelper::closeBinaryFile(f));
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    template <typename Load>
    void Read(Load load)
    {
        const int f = FileHelper::readBinaryFile(path);
        load(f);
        FileHelper::closeBinaryFile(f);
    }

    std::string path;
};
