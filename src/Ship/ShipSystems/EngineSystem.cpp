/*
 * Turns effective power, manning and augmentations into jump charge and evasion, both worked out
 * afresh on each call. With no boosts, power 1 gives 1.25 * 0.0625 = 0.078 and power 3 gives 1.95
 * * 0.0625 = 0.122 per unit of speed.
 */
#include "Ship/ShipSystems/EngineSystem.h"

#include "Gameplay/World/Blueprint.h"
#include "Utilities/CFPS.h"

EngineSystem::EngineSystem(int roomId, int shipId, int startingPower)
    : ShipSystem(SYSTEM_ENGINES, roomId, shipId, startingPower)
{
}

float EngineSystem::GetEngineSpeed()
{
    const float booster = GetAugmentationValue("ZARVEL_BOOSTER");
    const float power = static_cast<float>(GetEffectivePower());
    float rate = (booster + 1.0f) * ((power - 1.0f) * 0.35f + 1.25f) * 0.0625f;
    if (bBoostZarvel) rate *= 3.0f;
    switch (IsMannedBoost()) {
    case 1: rate *= 1.1f; break;
    case 2: rate *= 1.17f; break;
    case 3: rate *= 1.25f; break;
    default: break;
    }
    // The cap comes before the frame factor, so it limits the rate itself and not the step of a
    // long frame.
    if (rate > 1.2f) rate = 1.2f;
    return rate * CFPS::FPSControl.GetSpeedFactor();
}

int EngineSystem::GetDodgeFactor()
{
    return static_cast<int>(getSkillBonus(1, IsMannedBoost())) + GetEngineDodgeFactor(GetEffectivePower());
}
