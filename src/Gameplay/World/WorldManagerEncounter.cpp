// Deciding each frame how the encounter with an enemy ship ends.
#include "Gameplay/World/WorldManager.h"

void WorldManager::ResolveEncounter(CompleteShip *enemy, EncounterFlags &flags) {}
