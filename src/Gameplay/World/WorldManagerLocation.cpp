// Setting up a beacon from its event and taking it down on leaving.
#include "Gameplay/World/WorldManager.h"

void WorldManager::CreateLocation(Location *loc)
{
    baseLocationEvent = loc == nullptr ? nullptr : loc->event;
    lastLocationEvent = baseLocationEvent;
}
void WorldManager::ClearLocation() { ships.clear(); }
CompleteShip *WorldManager::CreateShip(ShipEvent ship, bool boss) { return nullptr; }
void WorldManager::AddShip(CompleteShip *ship) {}
void WorldManager::CreateStore(LocationEvent *event) {}
void WorldManager::ModifyEnvironment(int envFlag, int envTarget) {}
void WorldManager::CheckStatusEffects(std::vector<StatusEffect> effects) {}
void WorldManager::ModifyStatusEffect(StatusEffect effect, ShipManager *target, int targetType) {}
void WorldManager::ModifyAllStatusEffects(ShipManager *target, int targetType) {}
int WorldManager::PossibleDamage(EventDamage damage) { return 0; }
bool WorldManager::AddBoarders(BoardingEvent boarders) { return false; }
void WorldManager::PrepareNextLocation(LocationEvent *event, bool boss) {}
std::vector<std::string> WorldManager::RetrieveShipList(LocationEvent *event, bool boss) { return {}; }
