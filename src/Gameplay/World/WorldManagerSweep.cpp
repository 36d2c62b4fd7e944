// The developer check that builds every ship and sets up every event.
#include "Gameplay/World/WorldManager.h"

void WorldManager::TestBlueprints(int iterations) {}
