// Writing the run to continue.sav and rebuilding it from there.
#include "Gameplay/World/WorldManager.h"

void WorldManager::SaveGame() {}
void WorldManager::PrepareAutoSave() {}
bool WorldManager::LoadGame(const std::string &fileName) { return false; }
