// The enemy's weapon, cloak, hacking and mind-control use comes with the
// space fight: until then the combat AI acts on nothing.
#include "Gameplay/AI/CombatAI.h"

#include "Utilities/Globals.h"

// The combat stance is drawn (and never read) even now, so that making a
// ship uses up the random sequence as it will later.
CombatAI::CombatAI()
{
    Globals::RNG.Get();
}

void CombatAI::LinkShip(ShipManager *) {}

void CombatAI::SetTarget(ShipManager *) {}

void CombatAI::OnLoop() {}

void CombatAI::DeactiveWeapons() {}

void CombatAI::UpdateMindControl(bool) {}
