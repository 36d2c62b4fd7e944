// The ship screens until they exist: a store holds no stock, so its block in
// the run save is empty both ways; the windows open and close; upgrade
// confirmations are counted.
#include "Gameplay/World/Blueprint.h"
#include "UserInterface/Store.h"
#include "UserInterface/Upgrades.h"
#include "pending_calls.h"
#include "pending_screens.h"

int pendingUpgradeConfirms = 0;

Store::Store() {}
void Store::OnInit(ShipManager *ship, Equipment *equip, int level)
{
    shipManager = ship;
    equipScreen = equip;
    worldLevel = level;
}
void Store::RelinkShip(ShipManager *ship, Equipment *equip)
{
    shipManager = ship;
    equipScreen = equip;
}
void Store::SaveStore(int fd) {}
void Store::LoadStore(int fd, int level) { worldLevel = level; }
void Store::SetWorldLevel(int level) { worldLevel = level; }

void Upgrades::OnInit(ShipManager *ship) { shipManager = ship; }
void Upgrades::ConfirmUpgrades() { pendingUpgradeConfirms++; }

