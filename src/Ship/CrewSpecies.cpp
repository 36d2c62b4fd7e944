/*
 * Builds eight crew species on top of CrewMember. Each constructor passes its blueprint, ship and
 * intruder flag straight on, with a null fourth argument, and adds no setup of its own. The OnLoop
 * and GetRoomDamage overrides here hand over to the base class, so a change to the base reaches
 * these species too.
 */
#include "Ship/AnaerobicAlien.h"
#include "Ship/CrystalAlien.h"
#include "Ship/EnergyAlien.h"
#include "Ship/EngiAlien.h"
#include "Ship/Ghost.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "Ship/SlugAlien.h"

EngiAlien::EngiAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
Ghost::Ghost(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
EnergyAlien::EnergyAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
RockAlien::RockAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
MantisAlien::MantisAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
SlugAlien::SlugAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
AnaerobicAlien::AnaerobicAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}
// The charge is set by the member's initialiser in the class, so a new crystal starts at 0 of 50
// seconds.
CrystalAlien::CrystalAlien(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr) {}

void EnergyAlien::OnLoop() { CrewMember::OnLoop(); }
Damage EnergyAlien::GetRoomDamage() { return CrewMember::GetRoomDamage(); }
void CrystalAlien::OnLoop() { CrewMember::OnLoop(); }
void CrystalAlien::ActivatePower() {}
