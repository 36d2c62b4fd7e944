#include "Ship/ShipManager.h"

// Hits, beams and hazards.  Neutral bodies until they are written.

Pointf ShipManager::GetSuperShield() { return Pointf(-1.0f, -1.0f); }
Globals::Rect ShipManager::GetShape() { return Globals::Rect{}; }
bool ShipManager::IsCloaked() { return false; }
void ShipManager::SetTempVision(Pointf) {}
CollisionResponse ShipManager::CollisionMoving(Pointf, Pointf, Damage, bool) { return CollisionResponse(); }
bool ShipManager::DamageBeam(Pointf, Pointf, Damage) { return false; }
bool ShipManager::DamageArea(Pointf, Damage, bool) { return false; }
bool ShipManager::DamageShield(Pointf, Damage, bool) { return false; }
void ShipManager::DamageTarget(Pointf location, Damage damage) { DamageArea(location, damage, true); }
bool ShipManager::GetDodged() { return false; }
Pointf ShipManager::GetRandomTargettingPoint(bool) { return Pointf(-1.0f, -1.0f); }
std::vector<Pointf> ShipManager::GetAllTargettingPoints() { return {}; }
ShieldPower ShipManager::GetShieldPower() { return ShieldPower(); }
Globals::Ellipse ShipManager::GetShieldShape() { return ship.GetBaseEllipse(); }
bool ShipManager::DamageCrew(CrewMember *, Damage) { return false; }
void ShipManager::DamageSystem(int, Damage) {}
void ShipManager::DamageHull(int, bool) {}
bool ShipManager::ResistDamage(std::string) { return false; }
int ShipManager::GetDodgeFactor() { return 0; }
int ShipManager::GetNetDodgeFactor() { return 0; }
void ShipManager::CheckCrystalAugment(Pointf) {}
CollisionResponse ShipManager::CollisionShield(Pointf, Pointf, Damage, bool) { return CollisionResponse(); }
bool ShipManager::ValidTargetPosition(Pointf) { return false; }
void ShipManager::LockdownRoom(int, Pointf) {}
void ShipManager::SunDamage() {}
void ShipManager::PulsarDamage() {}
