#include "Ship/ShipManager.h"

void ShipManager::JumpLeave() {}
void ShipManager::JumpArrive() {}
void ShipManager::Wait() {}
void ShipManager::SystemJump() {}
void ShipManager::SetSafe() {}
void ShipManager::AccelerateJumpTrack() { jump_timer.first = jump_timer.second; }
bool ShipManager::ShipFlying() { return false; }
void ShipManager::UpdateJumpAnimation() {}
