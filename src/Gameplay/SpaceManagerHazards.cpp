// The space's hazards: sun, pulsar, planetary defence, asteroid field start,
// storm switch and the pursuing fleet's backdrop.
#include "Gameplay/SpaceManager.h"

void SpaceManager::SetFireLevel(bool) {}

void SpaceManager::SetPulsarLevel(bool) {}

void SpaceManager::SetPlanetaryDefense(bool, int) {}

void SpaceManager::StartAsteroids(int, bool) {}

void SpaceManager::SetStorm(bool) {}

void SpaceManager::ClearEnvironment() {}

bool SpaceManager::DangerousEnvironment() { return false; }

float SpaceManager::GetFlashOpacity() { return 0.0f; }

void SpaceManager::SetDangerZone(int) {}

void SpaceManager::UpdatePDS() {}

void SpaceManager::UpdateFlash() {}
