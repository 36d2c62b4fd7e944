/*
 * Joins a crew member's body to a drone's power and deployment, and builds the repair, battle,
 * boarder and ion kinds on top. SetDeployed keeps deployed and the crew side's bDead opposite, so
 * OnLoop can read both being true as a death in action and turn it into a drone destruction.
 * OnLoop passes stun and freezing to the crew side before it runs the crew update. SetPowered
 * chooses between powerUp and powerDown, which OnLoop advances and OnRender draws.
 */
#include "Gameplay/CrewDrone.h"

#include "Gameplay/CrewDroneAnimations.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewAnimation.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

namespace {

// Shows a power animation at its end with no visible switching.
void ShowLastFrame(Animation &anim)
{
    anim.Start(true);
    anim.SetCurrentFrame(1000);
    // With the tracker stopped, OnLoop leaves the frame alone, while OnRender still draws
    // powerDown's frame for a drone standing unpowered.
    anim.tracker.Stop(false);
}

void LoadPowerImages(CrewDrone &drone, const std::string &name)
{
    AnimationControl &control = AnimationControl::Animations;
    drone.powerUp = control.GetAnimation(name + "_power_up");
    drone.powerDown = control.GetAnimation(name + "_power_down");
    ResourceControl &resources = ResourceControl::GlobalResources;
    drone.lightLayer = resources.GetImageId("people/" + name + "_layer1.png");
    drone.baseLayer = resources.GetImageId("people/" + name + "_base.png");
}

}  // namespace

/*------------------------------- CrewDrone -------------------------------*/

CrewDrone::CrewDrone(const std::string &type, TextString name, int iShipId, const DroneBlueprint *blueprint,
                     CrewAnimation *anim)
    : CrewMember(BlueprintManager::Blueprints.GetCrewBlueprint(type), iShipId, iShipId != 0, anim),
      Drone(iShipId, -1, blueprint)
{
    // Stored until the drone system or a pod deploys it.
    CrewMember::bDead = true;
    SetName(name, true);
    LoadPowerImages(*this, type);
}

CrewDrone::~CrewDrone() = default;

bool CrewDrone::ProvidesVision()
{
    return deployed && (OwnerId() == 0 || bMindControlled);
}

bool CrewDrone::GetIntruder()
{
    return CrewMember::GetIntruder() && deployed && !CrewMember::bDead;
}

bool CrewDrone::ShipDamage(float amount)
{
    if (amount >= 0.0f) return false;
    return DirectModifyHealth(amount * 0.5f);
}

void CrewDrone::OnLoop()
{
    Drone::OnLoop();
    if (CrewMember::bDead && deployed) {
        SetDestroyed(true, true);
        EmptySlot();
        return;
    }
    if (!powered) ClearTask();
    if (iHackLevel > 1) {
        // Renewed on each update while the hack level is above 1, so the stun cannot run out
        // before the hack ends.
        fStunTime = 0.5f;
    } else if (fStunTime < 0.0f) {
        fStunTime = 0.0f;
    }
    SetFrozen(!powered || !deployed);
    // This is how a deployed drone gets aboard: having no slot yet, it is put into droneRoom.
    if (deployed && currentSlot.slotId == -1) SetRoom(droneRoom);
    if (NeedFrozenLocation()) {
        const ShipGraph *graph = Graph();
        if (graph) {
            const Slot slot = graph->GetClosestSlot(CrewMember::GetPosition(), OwnerId(), GetIntruder());
            // The frozen location is confirmed only when the move is accepted; otherwise the flag
            // is not set and a later update can try again.
            if (slot.roomId >= 0 && slot.slotId >= 0 && MoveToRoom(slot.roomId, slot.slotId, false)) {
                SetFrozenLocation(true);
            }
        }
    }
    if (powerUp.Running()) {
        powerUp.Update();
        if (powerUp.Done()) powerUp.tracker.Stop(false);
    } else if (!powered && AtFinalGoal() && powerDown.Running()) {
        // Waits for AtFinalGoal, so a drone cut off while walking finishes its way before the
        // animation advances.
        powerDown.Update();
        if (powerDown.Done()) powerDown.tracker.Stop(false);
    }
    CrewMember::OnLoop();
}

void CrewDrone::RenderPowerFrame(Animation &anim)
{
    const GL_Color light = OwnerId() == 0 ? CrewAnimation::COLOR_GREEN : CrewAnimation::COLOR_RED;
    // Works on a copy, so swapping the texture for each layer leaves the caller's animation
    // untouched and both layers show the same frame.
    Animation frame = anim;
    frame.SetAnimationId(baseLayer);
    frame.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    frame.SetAnimationId(lightLayer);
    frame.OnRender(1.0f, GL_Color(light.r / 255.0f, light.g / 255.0f, light.b / 255.0f, 1.0f), false);
}

void CrewDrone::OnRender(bool outlineOnly)
{
    if (outlineOnly || !deployed) return;
    if (crewAnim && crewAnim->GetStatus() == CrewAnimation::ANIM_DYING) {
        CrewMember::OnRender(false);
        return;
    }
    const Point at = CrewMember::GetPosition();
    const float dx = static_cast<float>(at.x - 17);
    const float dy = static_cast<float>(at.y - 17) + PositionShift();
    if (powerUp.Running()) {
        CSurface::GL_Translate(dx, dy);
        RenderPowerFrame(powerUp);
        CSurface::GL_Translate(-dx, -dy);
    } else if (!powered && AtFinalGoal()) {
        CSurface::GL_Translate(dx, dy);
        RenderPowerFrame(powerDown);
        CSurface::GL_Translate(-dx, -dy);
    } else {
        CrewMember::OnRender(false);
    }
}

void CrewDrone::SetPowered(bool on)
{
    if (on) {
        if (powered) {
            // Repeating the present state is not a no-op: it cuts a running power animation to its
            // last frame.
            ShowLastFrame(powerUp);
        } else if (powerDown.Running()) {
            powerDown.StartReverse(false);
            powerUp.tracker.Stop(false);
        } else {
            powerUp.Start(!powerUp.Running());
        }
    } else {
        if (!powered) {
            ShowLastFrame(powerDown);
        } else if (powerUp.Running()) {
            // Switching off midway turns powerUp round instead of starting powerDown; OnLoop goes
            // on advancing it because it tests powerUp before powered.
            powerUp.StartReverse(false);
            powerDown.tracker.Stop(false);
        } else {
            powerDown.Start(!powerDown.Running());
        }
    }
    // Set last, since the branches above compare the request with the old state.
    powered = on;
}

void CrewDrone::SetInstantPowered()
{
    powerUp.Start(true);
    powerUp.SetCurrentFrame(1000);
    powered = true;
}

void CrewDrone::SetDeployed(bool deploy)
{
    if (deploy && !deployed) {
        Restart();
    } else if (!deploy && deployed) {
        EmptySlot();
        powerUp.tracker.Stop(false);
        powerDown.tracker.Stop(false);
    }
    deployed = deploy;
    CrewMember::bDead = !deploy;
}

void CrewDrone::BlowUp(bool)
{
    // Far beyond the highest maximum health of these kinds, 150, so that the crew side dies and
    // OnLoop turns that into a destruction.
    DirectModifyHealth(-1000.0f);
}

Point CrewDrone::GetWorldLocation()
{
    return Point(static_cast<int>(x), static_cast<int>(y));
}

void CrewDrone::SetWorldLocation(Point location)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(OwnerId());
    if (!graph) return;
    SetRoom(graph->GetSelectedRoom(location.x, location.y, true));
}

/*--------------------------------- Kinds ---------------------------------*/

RepairDrone::RepairDrone(int iShipId, const DroneBlueprint *blueprint, CrewAnimation *anim)
    : CrewDrone("repair", TextString("crew_repair_drone"), iShipId, blueprint, anim)
{
}

BattleDrone::BattleDrone(int iShipId, const DroneBlueprint *blueprint)
    : CrewDrone("battle", TextString("anti_person_drone"), iShipId, blueprint, nullptr)
{
}

BoarderDrone::BoarderDrone(int iShipId, const DroneBlueprint *blueprint)
    : CrewDrone("battle", TextString("boarder_drone"), iShipId, blueprint, nullptr)
{
}

BoarderDrone::BoarderDrone(const std::string &type, TextString name, int iShipId, const DroneBlueprint *blueprint,
                           CrewAnimation *anim)
    : CrewDrone(type, name, iShipId, blueprint, anim)
{
}

void BoarderDrone::Jump()
{
    if (OwnerId() == 0) return;
    SetPowered(false);
}

IonDrone::IonDrone(int iShipId, const DroneBlueprint *blueprint)
    : BoarderDrone("battle", TextString(Globals::Library.GetText("ion_intruder"), true), iShipId, blueprint,
                   new IonDroneAnimation(iShipId, Pointf(0.0f, 0.0f), iShipId != 0))
{
    // The base constructor has already loaded the battle images; this second call replaces them,
    // so it has to come afterwards.
    LoadPowerImages(*this, "boarder_ion");
    boardingGoal.damageType = BoardingGoal::DAMAGE_ION;
}

IonDroneAnimation *IonDrone::IonAnimation()
{
    // Holds because the constructor hands over an IonDroneAnimation; the cast is unchecked, so any
    // other animation here would break it.
    return static_cast<IonDroneAnimation *>(crewAnim);
}

Damage IonDrone::GetRoomDamage()
{
    Damage damage;
    // Without a shot a default Damage is returned and lastRoom keeps its value, so BlockRoom still
    // answers the room of the last shot.
    if (!IonAnimation()->FireShot()) return damage;
    damage.iIonDamage = 3;
    damage.iStun = 6;
    damage.bFriendlyFire = false;
    damage.ownerId = OwnerId() != 0 ? 1 : 0;
    lastRoom = iRoomId;
    return damage;
}

void IonDrone::SetDeployed(bool deploy)
{
    // Read before the base call, which overwrites deployed; afterwards a new deployment could not
    // be told from a repeated one, which must not restart the animation.
    const bool wasDeployed = deployed;
    CrewDrone::SetDeployed(deploy);
    if (deploy && !wasDeployed) IonAnimation()->Restart();
}
