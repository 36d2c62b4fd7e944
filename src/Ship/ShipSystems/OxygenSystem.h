#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

#include <vector>

// The air of the whole ship: one level per room from 0 to 100.  Each frame
// it refills or drains every room by its power, lets rooms joined by open
// doors even out, and keeps the ship's fill.  The ship manager feeds it the
// losses from breaches, airlocks and fire.
class OxygenSystem : public ShipSystem {
public:
    static constexpr int MOD_REFILL = 0;
    static constexpr int MOD_MAX_OXYGEN = 1;
    static constexpr int MOD_LEAKING_OXYGEN = 2;
    static constexpr int MOD_SHUTDOWN = 3;
    static constexpr int MOD_EMPTY_ROOM = 4;
    static constexpr int MOD_TOTAL = 5;

    OxygenSystem(int numRooms, int roomId, int shipId, int startingPower);

    bool Functioning() override { return ShipSystem::Functioning(); }
    void OnRender() override { ShipSystem::OnRender(); }
    void OnLoop() override;
    void Restart() override;

    // 0 for a room outside the list.
    float GetOxygenLevel(int room) const;
    // Room ids outside the list are ignored.  Levels are clamped only by the
    // next frame.
    void ModifyRoomOxygen(int room, float amount);
    void SetRoomOxygen(int room, float amount);
    void EmptyOxygen(int room);
    void RemoveRoom();
    // `count` breaches and air-draining crew; a silent loss plays no leak.
    void UpdateBreach(int room, int count, bool silent);
    // An open outer airlock empties a well-filled room at once.
    void UpdateAirlock(int room, int count);
    // The room loses baseLoss per unit of speed, rooms n open doors away
    // 0.75^n of it; empty rooms lose nothing.
    void ComputeAirLoss(int room, float baseLoss, bool silent);
    void RedistributeOxygen();
    float GetRefillSpeed();

    float max_oxygen = 100.0f;
    std::vector<float> oxygenLevels;
    float fTotalOxygen = 1.0f;
    bool bLeakingO2 = false;

private:
    bool ValidRoom(int room) const { return room >= 0 && room < static_cast<int>(oxygenLevels.size()); }
};
