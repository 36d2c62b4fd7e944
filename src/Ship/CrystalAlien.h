#pragma once

#include "Ship/CrewMember.h"

// Slow and tough, half hurt by a lack of air; seals its room with crystal
// once its power has charged.
class CrystalAlien : public CrewMember {
public:
    CrystalAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    void SaveState(int fd) override;
    void LoadState(int fd) override;
    void OnLoop() override;
    int GetMaxHealth() override { return 125; }
    float GetMoveSpeedMultipler() override { return 0.8f; }
    float GetFireRepairMultiplier() override { return 1.0f; }
    float GetSuffocationModifier() override { return 0.5f; }
    bool FireFightingSoundEffect() override { return false; }
    std::string GetUniqueRepairing() override { return std::string(); }
    std::pair<float, float> GetPowerCooldown() override { return powerCooldown; }
    bool PowerReady() override { return powerCooldown.first >= powerCooldown.second; }
    void ActivatePower() override;
    bool HasSpecialPower() override { return true; }
    void ResetPower() override { powerCooldown.first = powerCooldown.second; }

    // (seconds charged, seconds needed).
    std::pair<float, float> powerCooldown{0.0f, 50.0f};
};
