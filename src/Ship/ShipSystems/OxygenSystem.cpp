/*
 * Keeps one air level per room and moves it by refill, leaks and mixing. OnLoop adds the refill,
 * clamps, totals the ship's fill and then evens out connected rooms. Losses arrive through
 * UpdateBreach and UpdateAirlock, which share ComputeAirLoss; they may push a level below 0 until
 * the next OnLoop clamps it. Leaks and mixing both take their room connections from the ship
 * graph.
 */
#include "Ship/ShipSystems/OxygenSystem.h"

#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>

OxygenSystem::OxygenSystem(int numRooms, int roomId, int shipId, int startingPower)
    : ShipSystem(SYSTEM_OXYGEN, roomId, shipId, startingPower),
      oxygenLevels(static_cast<size_t>(numRooms > 0 ? numRooms : 0), 100.0f)
{
}

float OxygenSystem::GetOxygenLevel(int room) const
{
    return ValidRoom(room) ? oxygenLevels[static_cast<size_t>(room)] : 0.0f;
}

void OxygenSystem::ModifyRoomOxygen(int room, float amount)
{
    if (ValidRoom(room)) oxygenLevels[static_cast<size_t>(room)] += amount;
}

void OxygenSystem::SetRoomOxygen(int room, float amount)
{
    if (ValidRoom(room)) oxygenLevels[static_cast<size_t>(room)] = amount;
}

void OxygenSystem::EmptyOxygen(int room)
{
    SetRoomOxygen(room, 0.0f);
}

void OxygenSystem::RemoveRoom()
{
    if (!oxygenLevels.empty()) oxygenLevels.pop_back();
}

// Power 1 gives 0.075, power 2 gives 4 * 0.075 = 0.3 and power 3 gives 0.525. Without power rooms
// lose 0.075, and under a hacking pulse five times that.
float OxygenSystem::GetRefillSpeed()
{
    float rate = -0.075f;
    if (iHackEffect > 1 && bUnderAttack) {
        rate = -0.375f;
    } else if (Functioning()) {
        rate = (static_cast<float>(GetEffectivePower() - 1) * 3.0f + 1.0f) * 0.075f;
    }
    return rate * CFPS::FPSControl.GetSpeedFactor();
}

void OxygenSystem::OnLoop()
{
    ShipSystem::OnLoop();
    const float refill = GetRefillSpeed();
    float sum = 0.0f;
    for (float &level : oxygenLevels) {
        level += refill;
        if (level < 0.0f) level = 0.0f;
        if (level > 100.0f) level = 100.0f;
        // Summed after the clamp, so the fill stays within 0 to 1: rooms at 100 and 50 give 150 /
        // 200 = 0.75.
        sum += level;
    }
    // A ship without rooms holds no air rather than 0 / 0.
    fTotalOxygen = oxygenLevels.empty() ? 0.0f : sum / (100.0f * static_cast<float>(oxygenLevels.size()));
    RedistributeOxygen();
    if (iShipId == 0) SoundControl::Sounds.UpdateSoundLoop("airLeak", bLeakingO2 ? 1.0f : 0.0f);
    // The flag gathers leaks reported since the last frame, so it is cleared only after the sound
    // loop has read it.
    bLeakingO2 = false;
}

void OxygenSystem::Restart()
{
    ShipSystem::Restart();
    fTotalOxygen = 1.0f;
    max_oxygen = 100.0f;
    for (float &level : oxygenLevels) level = 100.0f;
}

void OxygenSystem::ComputeAirLoss(int room, float baseLoss, bool silent)
{
    const std::vector<int> hops = ShipGraph::GetShipInfo(iShipId)->ConnectivityDFS(room);
    const float speed = CFPS::FPSControl.GetSpeedFactor();
    const size_t n = std::min(hops.size(), oxygenLevels.size());
    for (size_t k = 0; k < n; ++k) {
        float &level = oxygenLevels[k];
        // A negative hop count marks a room that open doors do not connect to this one. The room
        // itself has 0 hops and takes the full loss; two doors away it is 0.75 * 0.75 = 0.5625 of
        // it.
        if (hops[k] < 0 || level <= 0.0f) continue;
        if (level > 1.0f && !silent) bLeakingO2 = true;
        level -= std::pow(0.75f, static_cast<float>(hops[k])) * baseLoss * speed;
    }
}

void OxygenSystem::UpdateBreach(int room, int count, bool silent)
{
    // Each breach counts half as much as an open airlock, so three breaches give a base loss of
    // 1.5.
    if (count > 0) ComputeAirLoss(room, static_cast<float>(count) * 0.5f, silent);
}

void OxygenSystem::UpdateAirlock(int room, int count)
{
    if (count <= 0) return;
    // The threshold keeps the sound from repeating each frame while the airlock stays open. Once
    // emptied, the room is skipped by ComputeAirLoss, which goes on draining the rooms connected
    // to it.
    if (GetOxygenLevel(room) > 10.0f) {
        EmptyOxygen(room);
        SoundControl::Sounds.PlaySoundMix("airLoss", -1.0f, false);
    }
    ComputeAirLoss(room, static_cast<float>(count), false);
}

void OxygenSystem::RedistributeOxygen()
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const float speed = CFPS::FPSControl.GetSpeedFactor();
    std::vector<bool> grouped(oxygenLevels.size(), false);
    for (size_t i = 0; i < oxygenLevels.size(); ++i) {
        // A room is handled once, with the first member of its group, so no group is evened out
        // twice in a frame.
        if (grouped[i]) continue;
        const std::vector<int> hops = graph->ConnectivityDFS(static_cast<int>(i));
        std::vector<size_t> group;
        for (size_t k = 0; k < oxygenLevels.size() && k < hops.size(); ++k) {
            if (hops[k] >= 0 && !grouped[k]) group.push_back(k);
        }
        // A room the graph does not know still forms a group of its own.
        if (group.empty()) group.push_back(i);
        float sum = 0.0f;
        for (size_t k : group) {
            grouped[k] = true;
            sum += oxygenLevels[k];
        }
        const float avg = sum / static_cast<float>(group.size());
        // The average is fixed before any level changes, so the group's total is kept: at speed 1,
        // rooms at 100 and 0 move to 99.75 and 0.25.
        for (size_t k : group) oxygenLevels[k] += 0.005f * speed * (avg - oxygenLevels[k]);
    }
}
