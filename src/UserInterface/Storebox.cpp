// The offers of a store.
#include "UserInterface/Storebox.h"

StoreBox::StoreBox(const std::string &image, ShipManager *ship, Equipment *equip)
    : buttonImage(image), shopper(ship), equipScreen(equip)
{
}
StoreBox::~StoreBox() {}
void StoreBox::OnLoop() {}
void StoreBox::OnRender() {}
void StoreBox::MouseMove(int x, int y) {}
void StoreBox::MouseClick(int x, int y) {}
void StoreBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
void StoreBox::Activate() {}
void StoreBox::Purchase() {}
void StoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool StoreBox::CanHold() { return true; }
bool StoreBox::RequiresConfirm() { return false; }
void StoreBox::Confirm(bool yes) {}
TextString StoreBox::GetConfirmText() { return TextString("", true); }
int StoreBox::GetExtraData() { return 0; }
void StoreBox::SetExtraData(int data) {}
void StoreBox::InitBlueprint(const Blueprint *bp) {}
void StoreBox::SetPosition(Point p) {}
void StoreBox::RelinkShip(ShipManager *ship, Equipment *equip) {}
void StoreBox::SetShopper(ShipManager *ship) {}

WeaponStoreBox::WeaponStoreBox() : StoreBox("storeUI/store_buy_weapons", nullptr, nullptr) {}
WeaponStoreBox::WeaponStoreBox(ShipManager *ship, Equipment *equip, const WeaponBlueprint *bp)
    : StoreBox("storeUI/store_buy_weapons", ship, equip), blueprint(bp)
{
}
void WeaponStoreBox::MouseMove(int x, int y) {}
void WeaponStoreBox::Purchase() {}
void WeaponStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool WeaponStoreBox::CanHold() { return false; }

DroneStoreBox::DroneStoreBox() : StoreBox("storeUI/store_buy_drones", nullptr, nullptr) {}
DroneStoreBox::DroneStoreBox(ShipManager *ship, Equipment *equip, const DroneBlueprint *bp)
    : StoreBox("storeUI/store_buy_drones", ship, equip), blueprint(bp)
{
}
void DroneStoreBox::MouseMove(int x, int y) {}
void DroneStoreBox::Purchase() {}
void DroneStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool DroneStoreBox::CanHold() { return false; }

AugmentStoreBox::AugmentStoreBox() : StoreBox("storeUI/store_weapons", nullptr, nullptr) {}
AugmentStoreBox::AugmentStoreBox(ShipManager *ship, const AugmentBlueprint *bp)
    : StoreBox("storeUI/store_weapons", ship, nullptr), blueprint(bp)
{
}
void AugmentStoreBox::MouseMove(int x, int y) {}
void AugmentStoreBox::Purchase() {}
void AugmentStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool AugmentStoreBox::CanHold() { return false; }

ItemStoreBox::ItemStoreBox(ShipManager *ship, const std::string &name) : StoreBox("storeUI/store_items_" + name, ship, nullptr)
{
}
void ItemStoreBox::Purchase() {}
void ItemStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}

CrewStoreBox::CrewStoreBox() : StoreBox("storeUI/store_buy_crew", nullptr, nullptr) {}
CrewStoreBox::CrewStoreBox(ShipManager *ship, int worldLevel, const std::string &species)
    : StoreBox("storeUI/store_buy_crew", ship, nullptr)
{
}
void CrewStoreBox::MouseMove(int x, int y) {}
void CrewStoreBox::Purchase() {}
void CrewStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool CrewStoreBox::CanHold() { return false; }

SystemStoreBox::SystemStoreBox(ShipManager *ship, Equipment *equip, int systemId)
    : StoreBox("storeUI/store_systems", ship, equip), type(systemId)
{
}
void SystemStoreBox::OnLoop() {}
void SystemStoreBox::MouseMove(int x, int y) {}
void SystemStoreBox::Activate() {}
void SystemStoreBox::Purchase() {}
void SystemStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
bool SystemStoreBox::CanHold() { return false; }
bool SystemStoreBox::RequiresConfirm() { return bConfirming; }
void SystemStoreBox::Confirm(bool yes) {}
TextString SystemStoreBox::GetConfirmText() { return TextString(confirmString); }
int SystemStoreBox::GetExtraData() { return droneChoice; }
void SystemStoreBox::SetExtraData(int data) {}

RepairStoreBox::RepairStoreBox(ShipManager *ship, bool all, int cost)
    : StoreBox("storeUI/store_repair", ship, nullptr), repairAll(all), repairCost(cost)
{
}
void RepairStoreBox::OnLoop() {}
void RepairStoreBox::OnRender() {}
void RepairStoreBox::Purchase() {}
void RepairStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth) {}
