// The ship screens until they exist: the windows open and close; the
// equipment window has room unless a test says otherwise and keeps its cargo
// and the rewards given to it by name; upgrade confirmations are counted, and
// text typed into the crew window is kept.
#include "Gameplay/World/Blueprint.h"
#include "UserInterface/CrewManifest.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/Upgrades.h"
#include "pending_calls.h"
#include "pending_screens.h"

#include <map>

std::set<int> pendingFullEquipment;
int pendingUpgradeConfirms = 0;

PendingEquipment &PendingEquipmentOf(const Equipment *window)
{
    static std::map<const Equipment *, PendingEquipment> kept;
    return kept[window];
}

void Upgrades::OnInit(ShipManager *ship) { shipManager = ship; }
void Upgrades::ConfirmUpgrades() { pendingUpgradeConfirms++; }

void CrewManifest::OnInit(ShipManager *ship) { shipManager = ship; }
void CrewManifest::OnKeyUp(SDLKey key) {}
void CrewManifest::OnTextInput(int ch) { KeepPendingCall("CrewManifest::OnTextInput", {ch}); }
void CrewManifest::OnTextEvent(CEvent::TextEvent event) { KeepPendingCall("CrewManifest::OnTextEvent", {int(event)}); }
