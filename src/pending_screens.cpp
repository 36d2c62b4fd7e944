// The ship screens until they exist: the windows open and close; upgrade
// confirmations are counted.
#include "Gameplay/World/Blueprint.h"
#include "UserInterface/Upgrades.h"
#include "pending_calls.h"
#include "pending_screens.h"

int pendingUpgradeConfirms = 0;

void Upgrades::OnInit(ShipManager *ship) { shipManager = ship; }
void Upgrades::ConfirmUpgrades() { pendingUpgradeConfirms++; }
