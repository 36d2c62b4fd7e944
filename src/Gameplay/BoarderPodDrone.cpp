/*
 * Flies a pod out of its own ship's space and into the target's, where it turns into a boarder
 * inside the hull. SetMovementTarget aims it at the edge of its own space, PickDestination moves
 * it over to the target's, and OnLoop flies it and calls Deliver when it arrives. Before delivery
 * the pod itself is drawn, hit and blown up; once bDeliveredDrone is set it is hidden, and power,
 * hacking and destruction go to boarderDrone. A pod lost on the way sets diedInSpace and counts as
 * destroyed when its explosion ends.
 */
#include "Gameplay/BoarderPodDrone.h"

#include "Gameplay/CrewDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplied to turn radians into degrees, and divided by in PickDestination for the other way.
constexpr float DEG_PER_RAD = 180.0f / 3.1415927f;
// Boarders fight to the end.
constexpr int BOARDING_INVADE = 2;

// Direction of a displacement in whole degrees.
int Heading(Pointf v)
{
    const Pointf dir = v.Normalize();
    const int angle = static_cast<int>(std::acos(dir.x) * DEG_PER_RAD);
    // acos only gives 0 to 180, so the sign of y chooses the half: a vector of (0, -5) comes out
    // at about -90.
    return dir.y < 0.0f ? -angle : angle;
}

// Strictly inside the shield ellipse.
bool InsideEllipse(const Globals::Ellipse &e, Pointf p)
{
    const float dx = p.x - static_cast<float>(e.center.x);
    const float dy = p.y - static_cast<float>(e.center.y);
    // With half axes 100 and 50, an offset of (60, 30) gives 0.36 + 0.36 = 0.72, which is inside.
    // A point exactly on the edge gives 1 and counts as outside.
    return dx * dx / (e.a * e.a) + dy * dy / (e.b * e.b) < 1.0f;
}

// The invade goal, keeping the kind of damage the boarder deals.
BoardingGoal InvadeGoal(const CrewMember &boarder)
{
    BoardingGoal goal(BOARDING_INVADE);
    // A new goal would lose the boarder's own damage type, so it is copied across.
    goal.damageType = boarder.GetBoardingGoal().damageType;
    return goal;
}

}  // namespace

BoarderPodDrone::BoarderPodDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : SpaceDrone(iShipId, selfId, blueprint)
{
    // A missing blueprint falls back to the battle sheets.
    const std::string race = blueprint && blueprint->name == "BOARDER_ION" ? "boarder_ion" : "battle";
    ResourceControl &rc = ResourceControl::GlobalResources;
    baseSheet = rc.GetImageId("people/" + race + "_base.png");
    colorSheet = rc.GetImageId("people/" + race + "_layer1.png");
    droneImage = AnimationControl::Animations.GetAnimation(race + "_walk_down");
    droneImage.Start(true);
    if (race == "boarder_ion") {
        // The ion boarder swaps the walk for one frame of its power-down animation, which is not
        // started here.
        droneImage = AnimationControl::Animations.GetAnimation("boarder_ion_power_down");
        droneImage.SetCurrentFrame(4);
    }
    droneImage.SetAnimationId(baseSheet);
    flame = CachedImage("ship/drones/boarder_engine.png", 0, 0);
    Targetable::type = Targetable::TYPE_MISSILE_DRONE;
    boarderDrone = CrewMemberFactory::Factory.CreateBoarderDrone(iShipId, blueprint);
    if (boarderDrone != nullptr) {
        boarderDrone->SetBoardingGoal(InvadeGoal(*boarderDrone));
        // On no ship until it is delivered; RestoreBoarder relies on the negative value to know it
        // must look elsewhere.
        boarderDrone->SetCurrentShip(-1);
    }
}

CrewMember *BoarderPodDrone::GetBoardingDrone()
{
    return boarderDrone;
}

void BoarderPodDrone::SetCurrentLocation(Pointf location)
{
    currentLocation = location;
    // Kept so that SetDeployed can launch the pod again from the same place.
    startingPosition = location;
}

void BoarderPodDrone::SetMovementTarget(Targetable *target)
{
    if (target == nullptr) {
        movementTarget = nullptr;
        return;
    }
    movementTarget = target;
    destinationSpace = target->GetSpaceId();
    // Setting a target puts the pod back in its own space, so its flight begins again with the
    // first leg.
    currentSpace = iShipId;
    // Straight ahead to the edge of its own space.
    destinationLocation = Pointf(800.0f, currentLocation.y);
}

bool BoarderPodDrone::CanBeDeployed()
{
    if (movementTarget == nullptr) return false;
    // Without a super shield on the target, a pod may launch from either side; against one, only a
    // pod of ship 0 may.
    if (movementTarget->GetShieldPower().super.first <= 0) return true;
    return iShipId == 0;
}

void BoarderPodDrone::SetPowered(bool on)
{
    powered = on;
    // The boarder stays without power while it is still inside the pod.
    if (boarderDrone != nullptr) boarderDrone->SetPowered(on && bDeliveredDrone);
}

void BoarderPodDrone::SetHacked(int level)
{
    Drone::SetHacked(level);
    if (boarderDrone != nullptr && boarderDrone->GetDeployed()) boarderDrone->SetHacked(level);
}

bool BoarderPodDrone::Destroyed()
{
    // After delivery the boarder's death also ends the drone, although the pod itself is not
    // marked dead.
    return bDead || (bDeliveredDrone && boarderDrone != nullptr && boarderDrone->Destroyed());
}

void BoarderPodDrone::SetDestroyed(bool dead, bool rebuildRequired)
{
    Drone::SetDestroyed(dead, rebuildRequired);
    if (bDeliveredDrone && boarderDrone != nullptr) boarderDrone->EmptySlot();
    // Cleared last, because the line before needs it to know whether the boarder holds a slot to
    // give up.
    bDeliveredDrone = false;
}

CollisionResponse BoarderPodDrone::CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace)
{
    // A delivered pod is no longer in space, so shots pass through it.
    if (bDeliveredDrone) return CollisionResponse();
    return SpaceDrone::CollisionMoving(start, finish, damage, raytrace);
}

std::string BoarderPodDrone::GetTooltip()
{
    if (bDeliveredDrone) return std::string();
    return Globals::Library.GetText("boarding_tooltip");
}

void BoarderPodDrone::SetDeployed(bool on)
{
    // Must be tested before deployed is overwritten below. A pod that is already out keeps its
    // position, id and delivery state when this is called again.
    if (!GetDeployed()) {
        currentSpace = iShipId;
        currentLocation = startingPosition;
        // Aims again after the position is reset, because the first destination takes its y from
        // currentLocation.
        if (movementTarget != nullptr) SetMovementTarget(movementTarget);
        bDeliveredDrone = false;
        selfId = Globals::GetNextSpaceId();
        diedInSpace = false;
    }
    // A new launch has just cleared bDeliveredDrone, so the boarder stays undeployed until Deliver
    // runs.
    if (boarderDrone != nullptr) boarderDrone->SetDeployed(on && bDeliveredDrone);
    deployed = on;
}

void BoarderPodDrone::PickDestination()
{
    // Once currentSpace matches the destination this does nothing, so the entry point is chosen
    // once for each crossing.
    if (destinationSpace == currentSpace || movementTarget == nullptr) return;
    currentSpace = destinationSpace;
    destinationLocation = movementTarget->GetRandomTargettingPoint(true);
    // Enters on the circle of radius 600 around the middle of the space.
    const float alpha = static_cast<float>(Globals::RNG.Get() % 360) / DEG_PER_RAD;
    // An angle of 0 gives (800, 200) and one of 90 degrees about (200, 800).
    currentLocation = Pointf(std::cos(alpha) * 0.75f * 800.0f + 200.0f, std::sin(alpha) * 0.75f * 800.0f + 200.0f);
}

void BoarderPodDrone::BlowUp(bool silent)
{
    if (bDeliveredDrone) {
        if (boarderDrone != nullptr) boarderDrone->BlowUp(false);
        return;
    }
    // A pod already exploding is left alone, so a second hit does not restart the explosion.
    if (!GetDeployed() || BlowingUp()) return;
    diedInSpace = true;
    if (!silent) explosion.Start(true);
    SoundControl::Sounds.PlaySoundMix("smallExplosion", -1.0f, false);
}

void BoarderPodDrone::OnLoop()
{
    const float s = CFPS::FPSControl.GetSpeedFactor();
    Drone::OnLoop();
    if (ionStun > 0.0f) ionStun -= s * 0.0625f;
    // A dodge's message lives its second and goes, as for the other kinds.
    if (message) {
        message->OnLoop();
        if (!message->tracker.Running()) message.reset();
    }
    if (BlowingUp()) {
        explosion.Update();
        if (explosion.Done()) {
            explosion.Stop();
            // Deliver plays this same explosion, so diedInSpace tells a lost pod from one that
            // arrived. Without the test, a successful delivery would destroy the drone.
            if (diedInSpace) SetDestroyed(true, true);
        }
    }
    // A lost pod stops here: it neither moves nor delivers while its explosion plays.
    if (diedInSpace) return;
    poweredLastFrame = powered;
    if (!powered) {
        Targetable::type = Targetable::TYPE_OTHER;
        UpdatePoweredDown();
        return;
    }
    const bool cloaked = movementTarget != nullptr && movementTarget->IsCloaked();
    // Counts as a missile drone only while it is powered, still carrying its boarder and not
    // facing a cloaked target.
    Targetable::type = cloaked || bDeliveredDrone ? Targetable::TYPE_OTHER : Targetable::TYPE_MISSILE_DRONE;
    // A target that is cloaked or jumping, or a stun, holds the pod back: the return skips both
    // the flight and the delivery below.
    if (cloaked || (movementTarget != nullptr && movementTarget->GetIsJumping()) || GetStunned()) {
        UpdatePoweredDown();
        return;
    }
    UpdateLocation();
    // Taken after UpdateLocation, so any move made there is not mistaken for flight by speedVector
    // or by the shield test.
    const Pointf before = currentLocation;
    const float speed = blueprint ? static_cast<float>(blueprint->speed) : 0.0f;
    currentLocation = Globals::GetNextPoint(currentLocation, speed * s, destinationLocation);
    // On the frame of arrival the old vector is kept, since the last step may be very short or
    // zero and give no usable direction.
    if (!(currentLocation == destinationLocation)) speedVector = currentLocation - before;

    if (movementTarget == nullptr) return;
    const bool inTargetSpace = currentSpace == movementTarget->GetSpaceId();
    if (!bDeliveredDrone && inTargetSpace && movementTarget->GetShieldPower().super.first > 0) {
        // Only crossing into the ellipse kills: a pod already inside when
        // the super shield rose is spared.
        const Globals::Ellipse shape = movementTarget->GetShieldShape();
        if (!InsideEllipse(shape, before) && InsideEllipse(shape, currentLocation)) {
            BlowUp(false);
            return;
        }
    }
    if (!(currentLocation == destinationLocation) || bDeliveredDrone || !inTargetSpace) return;
    Deliver();
}

// Needs a movementTarget, which OnLoop has checked. The landing point chooses the room, or -1 when
// the ship has no graph.
void BoarderPodDrone::Deliver()
{
    SoundControl::Sounds.PlaySoundMix("smallExplosion", -1.0f, false);
    explosion.Start(true);
    const ShipGraph *graph = ShipGraph::GetShipInfo(movementTarget->GetSelfId());
    const int room = graph ? graph->GetSelectedRoom(static_cast<int>(currentLocation.x),
                                                     static_cast<int>(currentLocation.y), false)
                           : -1;
    if (boarderDrone != nullptr) {
        boarderDrone->droneRoom = room;
        boarderDrone->SetInstantPowered();
        boarderDrone->SetDeployed(true);
        boarderDrone->SetBoardingGoal(InvadeGoal(*boarderDrone));
    }
    // A hull breach where the pod went in.
    Damage breach;
    breach.breachChance = 10;
    breach.ownerId = -1;
    breach.selfId = -1;
    breach.bFriendlyFire = true;
    movementTarget->DamageTarget(currentLocation, breach);
    // From here on the pod is neither drawn nor hit, and OnLoop will not deliver a second time.
    bDeliveredDrone = true;
}

void BoarderPodDrone::RenderDrone()
{
    if (bDeliveredDrone || diedInSpace) return;
    int heading = GetStunned() ? static_cast<int>(hackAngle) : Heading(speedVector);
    // An unpowered pod keeps facing the way it last flew.
    if (poweredLastFrame) {
        lastAimingAngle = static_cast<float>(heading);
    } else {
        heading = static_cast<int>(lastAimingAngle);
    }
    aimingAngle = static_cast<float>(heading);
    const float scale = droneImage.fScale;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(currentLocation.x, currentLocation.y);
    CSurface::GL_Rotate(static_cast<float>(heading) + 90.0f);
    // Moves back by half the scaled frame, in whole pixels: a width of 35 at scale 1 gives 17.
    CSurface::GL_Translate(static_cast<float>(-(static_cast<int>(droneImage.GetFrameWidth() * scale) / 2)),
                           static_cast<float>(-(static_cast<int>(droneImage.GetFrameHeight() * scale) / 2)));
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // The engine flame goes out when power is lost or the target cloaks.
    if (powered && movementTarget != nullptr && !movementTarget->IsCloaked()) flame.OnRender(white);
    droneImage.SetAnimationId(baseSheet);
    droneImage.OnRender(1.0f, white, false);
    if (powered) {
        const GL_Color tint = iShipId == 0 ? COLOR_GREEN : COLOR_RED;
        // The second pass lays the side's colour over the white base, green for ship 0 and red
        // otherwise. The base sheet is put back afterwards, so the animation does not keep the
        // colour layer.
        droneImage.SetAnimationId(colorSheet);
        droneImage.OnRender(1.0f, GL_Color(tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, 1.0f), false);
        droneImage.SetAnimationId(baseSheet);
    }
    CSurface::GL_PopMatrix();
}

void BoarderPodDrone::SaveState(int file)
{
    SpaceDrone::SaveState(file);
    FileHelper::writeInt(file, diedInSpace ? 1 : 0);
    FileHelper::writeInt(file, bDeliveredDrone ? 1 : 0);
    FileHelper::writeFloat(file, startingPosition.x);
    FileHelper::writeFloat(file, startingPosition.y);
    // Without a boarder, default values are written, so the record has the same fields either way
    // and LoadState can read it without knowing.
    const Point position = boarderDrone ? boarderDrone->GetLocation() : Point(0, 0);
    const Slot slot = boarderDrone ? boarderDrone->GetCurrentSlot() : Slot();
    FileHelper::writeInt(file, boarderDrone ? boarderDrone->GetIntegerHealth() : 0);
    FileHelper::writeInt(file, position.x);
    FileHelper::writeInt(file, position.y);
    FileHelper::writeInt(file, slot.roomId);
    FileHelper::writeInt(file, slot.slotId);
}

void BoarderPodDrone::LoadState(int file)
{
    SpaceDrone::LoadState(file);
    diedInSpace = FileHelper::readInteger(file) != 0;
    bDeliveredDrone = FileHelper::readInteger(file) != 0;
    startingPosition.x = FileHelper::readFloat(file);
    startingPosition.y = FileHelper::readFloat(file);
    // Read even when nothing was delivered, because whatever follows in the file starts after
    // these five values.
    const int health = FileHelper::readInteger(file);
    Point position;
    position.x = FileHelper::readInteger(file);
    position.y = FileHelper::readInteger(file);
    const int roomId = FileHelper::readInteger(file);
    const int slotId = FileHelper::readInteger(file);
    // A damaged read stops here, before its values can reach the boarder.
    if (FileHelper::fileDamaged()) return;
    if (bDeliveredDrone && boarderDrone != nullptr) {
        // The boarder's health as it was written: 0 when dead, else at least
        // 1 and at most its full health.
        if (health < 0 || static_cast<float>(health) > std::max(boarderDrone->health.second, 1.0f)) {
            FileHelper::noteDamage("Damaged file: boarding pod's boarder at health " + std::to_string(health) + "\n");
            return;
        }
        RestoreBoarder(roomId, slotId, position, health);
    }
}

bool BoarderPodDrone::RestoreBoarder(int roomId, int slotId, Point position, int health)
{
    int shipId = boarderDrone->GetCurrentShip();
    // The constructor leaves the boarder on ship -1, so the target's ship is used instead. The
    // target therefore has to be set before loading, or the boarder is not placed.
    if (shipId < 0 && movementTarget != nullptr) shipId = movementTarget->GetSelfId();
    const ShipGraph *graph = shipId >= 0 ? ShipGraph::GetShipInfo(shipId) : nullptr;
    // The room and slot are checked before anything is changed, so a refused boarder keeps the
    // state it had.
    if (graph == nullptr || roomId < 0 || roomId >= graph->RoomCount() || slotId < 0 ||
        slotId >= graph->GetNumSlots(roomId)) {
        zarvel_log("boarding pod: saved boarder slot %d of room %d is not on ship %d; boarder not placed\n", slotId,
                   roomId, shipId);
        return false;
    }
    boarderDrone->droneRoom = roomId;
    boarderDrone->iRoomId = roomId;
    boarderDrone->SetDeployed(true);
    boarderDrone->SetPosition(position);
    boarderDrone->MoveToRoom(roomId, slotId, true);
    // Written after deployment and placement, so the saved health is the value that stands.
    boarderDrone->health.first = static_cast<float>(health);
    boarderDrone->SetPowered(GetPowered());
    // A boarder that was saved with power is powered at once, as in Deliver.
    if (GetPowered()) boarderDrone->SetInstantPowered();
    return true;
}
