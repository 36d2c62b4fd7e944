#pragma once

#include "Ship/CrewMember.h"

// Powers the system it mans; explodes once when it dies, hurting its room.
class EnergyAlien : public CrewMember {
public:
    EnergyAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    void OnLoop() override;
    int GetMaxHealth() override { return 70; }
    bool ProvidesPower() override { return true; }
    Damage GetRoomDamage() override;

    bool bTriggerExplosion = false;
    bool bExploded = false;
};
