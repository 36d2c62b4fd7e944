#include "Ship/ShipManager.h"

// The ship's frame.  Neutral bodies until the frame is written.

void ShipManager::OnLoop() {}
void ShipManager::PauseLoop() {}
void ShipManager::UpdateEnvironment() {}
void ShipManager::UpdateReactor() {}
void ShipManager::CheckSpreadDamage() {}
void ShipManager::CheckBatteryPower() {}
void ShipManager::CheckVision() {}
bool ShipManager::CanCloak() { return false; }
void ShipManager::SetCloaked(bool) {}
void ShipManager::HackingStunPulse(int, float) {}
void ShipManager::PowerSuperShields() {}
void ShipManager::DrainSuperShields() {}
void ShipManager::InstantPowerShields() {}
void ShipManager::ChargeAllWeapons() {}
void ShipManager::SetBoostZarvel(bool) {}
void ShipManager::SetDestroyed() { bDestroyed = true; }
void ShipManager::Blowup() {}
void ShipManager::StartSubExplosion() { bDestroyed = true; }
