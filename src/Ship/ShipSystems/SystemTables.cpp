/*
 * Looks up clone, jump-health and hacking-pulse values by system level, giving zero outside levels
 * 0 to 3 so no table is over-read.
 */
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"

float CloneSystem::GetCloneTime(int level)
{
    return level >= 0 && level < 4 ? CLONE_TIME[level] : 0.0f;
}

int CloneSystem::GetJumpHealth(int level)
{
    return level >= 0 && level < 4 ? CLONE_HEALTH[level] : 0;
}

int HackingSystem::GetPulseTimer(int level)
{
    return level >= 0 && level < 4 ? static_cast<int>(HACKING_EFFECT_TIMER[level]) : 0;
}
