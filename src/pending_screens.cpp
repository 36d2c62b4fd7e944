// The ship screens until they exist: a store holds no stock, so its block in
// the run save is empty both ways; the windows open and close; the
// equipment window has room unless a test says otherwise and keeps its cargo
// and the rewards given to it by name; text typed into the crew window is
// kept.
#include "Gameplay/World/Blueprint.h"
#include "UserInterface/CrewManifest.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/Store.h"
#include "pending_calls.h"
#include "pending_screens.h"

#include <map>

std::set<int> pendingFullEquipment;

PendingEquipment &PendingEquipmentOf(const Equipment *window)
{
    static std::map<const Equipment *, PendingEquipment> kept;
    return kept[window];
}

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

// Set up for a ship: the hold starts empty.
void Equipment::OnInit(ShipManager *ship)
{
    shipManager = ship;
    PendingEquipmentOf(this) = PendingEquipment();
}
void Equipment::Restart() { PendingEquipmentOf(this) = PendingEquipment(); }
void Equipment::OnCleanup() {}
void Equipment::Jump() {}
bool Equipment::IsCompletelyFull(int kind) { return pendingFullEquipment.count(kind) != 0; }
std::vector<std::string> Equipment::GetCargoHold() { return PendingEquipmentOf(this).cargo; }
void Equipment::AddToCargo(const std::string &name) { PendingEquipmentOf(this).cargo.push_back(name); }
void Equipment::AddWeapon(const WeaponBlueprint *weapon, bool free, bool forceCargo)
{
    PendingEquipmentOf(this).weapons.push_back(weapon ? weapon->name : "");
}
void Equipment::AddDrone(const DroneBlueprint *drone, bool free, bool forceCargo)
{
    PendingEquipmentOf(this).drones.push_back(drone ? drone->name : "");
}
void Equipment::AddAugment(const AugmentBlueprint *augment, bool free, bool forceCargo)
{
    PendingEquipmentOf(this).augments.push_back(augment ? augment->name : "");
}

void CrewManifest::OnInit(ShipManager *ship) { shipManager = ship; }
void CrewManifest::OnKeyUp(SDLKey key) {}
void CrewManifest::OnTextInput(int ch) { KeepPendingCall("CrewManifest::OnTextInput", {ch}); }
void CrewManifest::OnTextEvent(CEvent::TextEvent event) { KeepPendingCall("CrewManifest::OnTextEvent", {int(event)}); }
