#include "UserInterface/EquipmentBox.h"

EquipmentBox::EquipmentBox(Point loc, int s) : EquipmentBox(loc, s, Point(109, 76)) {}
EquipmentBox::EquipmentBox(Point loc, int s, Point size) : location(loc), hitBox{loc.x, loc.y, size.x, size.y}, slot(s) {}
EquipmentBox::~EquipmentBox() {}
void EquipmentBox::SetPosition(Point p) { location = p; }
void EquipmentBox::OnRender(bool dragging) {}
void EquipmentBox::RenderLabels(bool dragging) {}
void EquipmentBox::RenderIcon() {}
void EquipmentBox::SetShipManager(ShipManager *ship) {}
void EquipmentBox::MouseMove(int x, int y) {}
void EquipmentBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
void EquipmentBox::UpdateBoxImage(bool dragging) {}
void EquipmentBox::Restart() { item = EquipmentBoxItem(); }
void EquipmentBox::AddItem(EquipmentBoxItem newItem) { item = newItem; }
void EquipmentBox::RemoveItem() { item = EquipmentBoxItem(); }
bool EquipmentBox::CanHoldWeapon() { return false; }
bool EquipmentBox::CanHoldDrone() { return false; }
bool EquipmentBox::CanHoldAugment() { return false; }
void EquipmentBox::CheckContents() {}
int EquipmentBox::GetType(bool forcedEmpty) { return EQUIP_CARGO; }
bool EquipmentBox::IsCargoBox() { return true; }
bool EquipmentBox::CanHoldCrew() { return false; }
bool EquipmentBox::CanDoJob() { return true; }
void EquipmentBox::InitPrimitives() {}
bool EquipmentBox::IsEmpty() const { return true; }
int EquipmentBox::GetItemValue() const { return 0; }
const Blueprint *EquipmentBox::GetBlueprint() const { return nullptr; }
void EquipmentBox::SetBlueprint(InfoBox *box, bool detailed) {}
std::string EquipmentBox::KindWord(int kind) { return "base"; }
void EquipmentBox::DestroyStateImages() {}
void EquipmentBox::RenderFrame(bool dragging) {}

WeaponEquipBox::WeaponEquipBox(Point loc, WeaponSystem *sys, int s) : EquipmentBox(loc, s) { weaponSys = sys; }
void WeaponEquipBox::SetShipManager(ShipManager *ship) {}
void WeaponEquipBox::AddItem(EquipmentBoxItem newItem) {}
void WeaponEquipBox::RemoveItem() {}
bool WeaponEquipBox::CanHoldWeapon() { return weaponSys != nullptr; }
bool WeaponEquipBox::CanHoldDrone() { return false; }
bool WeaponEquipBox::CanHoldAugment() { return false; }
void WeaponEquipBox::CheckContents() {}
int WeaponEquipBox::GetType(bool) { return EQUIP_WEAPON; }
bool WeaponEquipBox::IsCargoBox() { return false; }
bool WeaponEquipBox::CanDoJob() { return weaponSys != nullptr; }

DroneEquipBox::DroneEquipBox(Point loc, DroneSystem *sys, int s) : EquipmentBox(loc, s) { droneSys = sys; }
void DroneEquipBox::SetShipManager(ShipManager *ship) {}
void DroneEquipBox::AddItem(EquipmentBoxItem newItem) {}
void DroneEquipBox::RemoveItem() {}
bool DroneEquipBox::CanHoldWeapon() { return false; }
bool DroneEquipBox::CanHoldDrone() { return droneSys != nullptr; }
bool DroneEquipBox::CanHoldAugment() { return false; }
void DroneEquipBox::CheckContents() {}
int DroneEquipBox::GetType(bool) { return EQUIP_DRONE; }
bool DroneEquipBox::IsCargoBox() { return false; }
bool DroneEquipBox::CanDoJob() { return droneSys != nullptr; }

AugmentEquipBox::AugmentEquipBox(Point loc, ShipManager *s, int n) : EquipmentBox(loc, n, Point(235, 40)), ship(s) {}
void AugmentEquipBox::RenderIcon() {}
void AugmentEquipBox::SetShipManager(ShipManager *s) { ship = s; }
void AugmentEquipBox::AddItem(EquipmentBoxItem newItem) { item = newItem; }
void AugmentEquipBox::RemoveItem() { item = EquipmentBoxItem(); }
bool AugmentEquipBox::CanHoldWeapon() { return false; }
bool AugmentEquipBox::CanHoldDrone() { return false; }
bool AugmentEquipBox::CanHoldAugment() { return true; }
void AugmentEquipBox::CheckContents() {}
int AugmentEquipBox::GetType(bool) { return EQUIP_AUGMENT; }
bool AugmentEquipBox::IsCargoBox() { return false; }
bool AugmentEquipBox::CanDoJob() { return true; }
