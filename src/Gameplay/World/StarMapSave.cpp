// The star map's block of the run save: neutral until written.
#include "Gameplay/World/StarMap.h"

void StarMap::SaveGame(int fd) {}
Location *StarMap::LoadGame(int fd) { return nullptr; }
// No store is made before loading exists.
void StarMap::ClearStoreTrash() { storeTrash.clear(); }
