/*
 * Heals by effective power in the bay's own room and by the augmentation's value elsewhere; a
 * hacking pulse makes the first -2 and the second 0.
 */
#include "Ship/ShipSystems/MedbaySystem.h"

MedbaySystem::MedbaySystem(int roomId, int shipId, int startingPower)
    : ShipSystem(SYSTEM_MEDBAY, roomId, shipId, startingPower)
{
}

float MedbaySystem::GetHealingSpeed(int room)
{
    const bool pulse = iHackEffect > 1 && bUnderAttack;
    if (room == GetRoomId()) return pulse ? -2.0f : static_cast<float>(GetEffectivePower());
    if (HasAugmentation("NANO_MEDBAY") && !pulse) return GetAugmentationValue("NANO_MEDBAY");
    return 0.0f;
}
