// Showing an event's choices and applying what a picked choice gives.
#include "Gameplay/World/WorldManager.h"

void WorldManager::CreateChoiceBox(LocationEvent *event) {}
bool WorldManager::CheckRequirements(LocationEvent *event, bool hidden) { return true; }
LocationEvent *WorldManager::ModifyResources(LocationEvent *event) { return nullptr; }
void WorldManager::UpdateLocation(LocationEvent *event) { lastLocationEvent = event; }
