#include "Ship/ShipSystems/Shields.h"

#include "Ship/ShipGraph.h"
#include "Utilities/DamageMessage.h"

GL_Primitive *Shields::shieldsDownPrimitive = nullptr;

Shields::Shields(int roomId, int shipId, int startingPower, const std::string &shieldImageBase)
    : ShipSystem(SYSTEM_SHIELDS, roomId, shipId, startingPower), ellipseRatio(0.55f)
{
    shieldImageName = shipId == 0 ? "ship/" + shieldImageBase + "_shields1.png" : "ship/enemy_shields.png";
}

Shields::~Shields()
{
    for (DamageMessage *m : damMessages) delete m;
}

void Shields::SetBaseEllipse(Globals::Ellipse e) { baseShield = e; }

CollisionResponse Shields::CollisionTest(float, float, Damage) { return CollisionResponse(); }
CollisionResponse Shields::CollisionReal(float, float, Damage, bool) { return CollisionResponse(); }
CollisionResponse Shields::Collision(float, float, Damage, bool, bool) { return CollisionResponse(); }
bool Shields::SingleCollisionCheck(float, float) const { return false; }
bool Shields::InnerCollisionCheck(float, float) const { return false; }
float Shields::GetAngleFromX(float, float) { return 0.0f; }
void Shields::AddSuperShield(Point) {}
void Shields::DrainSuperShield() {}
void Shields::PowerSuperShields() {}
void Shields::InstantCharge() {}
int Shields::PulsarDamage() { return 0; }
void Shields::ActivateBarrierMode() {}
void Shields::SetHackingLevel(int level) { ShipSystem::SetHackingLevel(level); }
void Shields::AddDamage(int amount) { ShipSystem::AddDamage(amount); }
bool Shields::ForceDecreasePower(int powerLoss) { return ShipSystem::ForceDecreasePower(powerLoss); }
bool Shields::ForceIncreasePower(int power) { return ShipSystem::ForceIncreasePower(power); }
void Shields::Jump() { ShipSystem::Jump(); }
void Shields::OnLoop() { ShipSystem::OnLoop(); }
void Shields::Restart() { ShipSystem::Restart(); }
void Shields::ShipDestroyed() {}
void Shields::Save(int) {}
void Shields::Load(int) {}
void Shields::OnRenderBaseShield(float) {}
void Shields::RenderBase(float, float) {}
void Shields::OnRenderShields() {}
void Shields::RenderShield(const ShieldAnimation &) {}
void Shields::OnRenderDamageMessages() {}
void Shields::LoadImages() {}
bool Shields::EvenPower(bool) { return true; }
