/*
 * Sets up a crew member from its blueprint and gives the base answers to the class's queries. Of
 * the methods here, only SetCurrentShip and SetFrozen change the member afterwards, each by a
 * single assignment. GetPosition and Speed read live values, the coordinates and the shared
 * CFPS::FPSControl; the other queries return constants whatever their arguments. Inline methods of
 * the class such as ReadyToFight, ShipDamage and SlotSide pass these answers on, so changing one
 * here changes theirs too.
 */
#include "Ship/CrewMember.h"

#include "Utilities/CFPS.h"

// Shared by all members. It starts at 0 while a member's iDeathNumber starts at -1, so the first
// number cannot be mistaken for an unset one.
int CrewMember::iDeathCount = 0;

// The blueprint is copied, and its name fills both type and species. The animation pointer is kept
// as passed, so a null one stays null; position and health keep their in-class defaults, (0, 0)
// and 100 of 100.
CrewMember::CrewMember(const CrewBlueprint &myBlueprint, int shipId, bool intruder, CrewAnimation *anim)
    : CrewTarget(shipId), intruder(intruder), crewAnim(anim), currentShipId(shipId), type(myBlueprint.name),
      species(myBlueprint.name), blueprint(myBlueprint)
{
}

// Raw pointers such as crewAnim and ship are not deleted here; members held by value clean up
// after themselves.
CrewMember::~CrewMember() {}

float CrewMember::Speed() { return CFPS::FPSControl.GetSpeedFactor(); }

// The casts cut toward zero rather than round: x = 17.9 gives 17, and -0.5 gives 0.
Point CrewMember::GetPosition() { return Point(static_cast<int>(x), static_cast<int>(y)); }
float CrewMember::PositionShift() { return 3.0f; }
bool CrewMember::ApplyDamage(float amount) { return false; }
bool CrewMember::ValidTarget(int shipId) { return false; }
void CrewMember::Jump() {}
// Does not read the intruder field, which CanSabotage() uses directly; SlotSide() takes its answer
// from here.
bool CrewMember::GetIntruder() { return false; }
void CrewMember::OnLoop() {}
void CrewMember::SetOutOfGame() {}
bool CrewMember::CountForVictory() { return false; }
bool CrewMember::GetControllable() { return false; }
bool CrewMember::CanRepair() { return false; }
bool CrewMember::CanMan() { return false; }
bool CrewMember::CanTeleport() { return false; }
bool CrewMember::CanHeal() { return false; }
bool CrewMember::FireFightingSoundEffect() { return false; }
bool CrewMember::ProvidesVision() { return false; }
Damage CrewMember::GetRoomDamage() { return Damage(); }
void CrewMember::UpdateRepair() {}

bool CrewMember::SetPath(Path newPath) { return false; }
void CrewMember::SetRoomPath(int slotId, int roomId) {}
bool CrewMember::MoveToRoom(int roomId, int slotId, bool bForceMove) { return false; }
bool CrewMember::CheckRoomPath(int roomId) { return false; }
void CrewMember::ClearPath() {}
bool CrewMember::GetNewGoal() { return false; }
Point CrewMember::GetNextGoal() const { return Point(-1, -1); }
Point CrewMember::GetFinalGoal() const { return Point(-1, -1); }
bool CrewMember::AtGoal() { return false; }
// ReadyToFight() returns this unless a subclass overrides it.
bool CrewMember::AtFinalGoal() const { return false; }
Slot CrewMember::FindSlot(int roomId, int slotId, bool closeEnough) { return Slot(); }
bool CrewMember::NeedSlot() { return false; }
void CrewMember::EmptySlot() {}
void CrewMember::SetRoom(int roomId) {}
void CrewMember::SetPosition(Point p) {}
// Changes the member's own id only; the animation keeps a separate currentShip with its own
// setter.
void CrewMember::SetCurrentShip(int shipId) { currentShipId = shipId; }
void CrewMember::UpdateMovement() {}
float CrewMember::GetMoveSpeed() { return 0.0f; }
// Leaves bFrozenLocation and the animation's own frozen flag as they were.
void CrewMember::SetFrozen(bool frozen) { bFrozen = frozen; }
bool CrewMember::NeedFrozenLocation() const { return false; }
void CrewMember::ClearPosition() {}
bool CrewMember::RestorePosition() { return false; }
Point CrewMember::GetLocation() const { return Point(-1, -1); }
bool CrewMember::WithinRect(int rx, int ry, int rw, int rh) const { return false; }
bool CrewMember::ContainsPoint(int mX, int mY) const { return false; }

void CrewMember::ClearTask() {}
bool CrewMember::IsBusy() const { return false; }
void CrewMember::StartRepair(Repairable *repair) {}
void CrewMember::StopRepairing() {}
bool CrewMember::RepairingSystem() { return false; }
bool CrewMember::RepairingFire() const { return false; }
bool CrewMember::Sabotaging() { return false; }
Pointf CrewMember::SelectSabotageTarget() { return Pointf(0.0f, 0.0f); }
int CrewMember::GetRepairingId() { return -1; }
void CrewMember::SetCurrentSystem(ShipSystem *sys) {}
void CrewMember::CheckSkills() {}
void CrewMember::IncreaseSkill(int skill) {}
void CrewMember::MasterSkill(int skill) {}
int CrewMember::GetSkillFromSystem(int systemId) { return -1; }
int CrewMember::GetSkillLevel(int skill) const { return 1; }
// The second number is zero too, so a caller must not divide by it unchecked.
std::pair<int, int> CrewMember::GetSkillProgress(int skill) const { return {0, 0}; }
void CrewMember::SetSkillProgress(int skill, int level) {}
// 1.0 is neutral as a factor.
float CrewMember::GetSkillModifier(int skill) const { return 1.0f; }
void CrewMember::InitializeSkills() {}
bool CrewMember::BadAtCombat() { return false; }

bool CrewMember::DirectModifyHealth(float amount) { return false; }
void CrewMember::ModifyHealth(float amount) {}
void CrewMember::UpdateHealth() {}
void CrewMember::SetMedbay(float medbay) {}
void CrewMember::SetHealthBoost(int val) {}
int CrewMember::GetIntegerHealth() { return 0; }
void CrewMember::SetCurrentTarget(CrewTarget *target, bool force) {}
void CrewMember::Stun(float length) {}

void CrewMember::Kill(bool noClone) {}
void CrewMember::SetCloneReady(bool val) {}
void CrewMember::SetDeathNumber(int val) {}
void CrewMember::Clone() {}
void CrewMember::Restart() {}
bool CrewMember::OnInit() { return true; }
void CrewMember::SetMindControl(bool val) {}
bool CrewMember::GetResisted() { return false; }
void CrewMember::StartTeleport() {}
void CrewMember::StartTeleportArrive() {}
void CrewMember::CheckForTeleport() {}
