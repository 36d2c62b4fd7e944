/*
 * Flies a hacking drone out of its own ship's space, across the target's space and onto the
 * target's hull. SetMovementTarget resets the trip and SetDeployed restarts it from the launch
 * point. PickDestination then chooses a straight line through the target's space, by preference
 * one that first meets prefRoom, and OnLoop follows it until a point just ahead lies in a room.
 * From then on arrived holds the drone in place while the landing and extending strips play, and
 * finishedSetup marks their end.
 */
#include "Gameplay/HackingDrone.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <cmath>
#include <vector>

namespace {

constexpr float NO_HIT = 2147483648.0f;
const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// Truncation toward zero; NaN and values beyond int give the lowest int, as
// the processor's own conversion does.
int Trunc(float v)
{
    // Converting an out-of-range float to int is undefined in C++, so it is tested first. The test
    // is negated because NaN fails both comparisons and so ends up here too. The lowest int is
    // written as a difference because 2147483648 does not fit in an int.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The room of the target ship at p, walls included; -1 when none.
int RoomAt(Targetable *target, Pointf p)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(target->GetSpaceId());
    return graph ? graph->GetSelectedRoom(Trunc(p.x), Trunc(p.y), true) : -1;
}

float SpeedFactor() { return CFPS::FPSControl.GetSpeedFactor(); }

}  // namespace

HackingDrone::HackingDrone(int iShipId, int selfId)
    : SpaceDrone(iShipId, selfId, BlueprintManager::Blueprints.GetDroneBlueprint("DRONE_HACKING"))
{
    const std::string base = "ship/drones/" + (blueprint ? blueprint->droneImage : std::string());
    droneImage_on = ResourceControl::GlobalResources.GetImageId(base + "_on.png");
    droneImage_off = ResourceControl::GlobalResources.GetImageId(base + "_base.png");
    lightImage = ResourceControl::GlobalResources.GetImageId("ship/drones/drone_hack_light1.png");
    flashTracker.time = 1.0f;
    flashTracker.Start(0.0f);
    flashTracker.SetLoop(true, 0.0f);
    flying = AnimationControl::Animations.GetAnimation("drone_hack_land");
    extending = AnimationControl::Animations.GetAnimation("drone_hack_extend");
    // Both are drawn in the drone's own rotated frame.
    flying.position = Pointf(0.0f, 0.0f);
    extending.position = Pointf(0.0f, 0.0f);
    Targetable::type = TYPE_MISSILE_DRONE;
}

HackingDrone::~HackingDrone() = default;

void HackingDrone::SetCurrentLocation(Pointf location)
{
    currentLocation = location;
    startingPosition = location;
}

void HackingDrone::AimAtExit()
{
    // The first leg leaves the screen's ship area in a straight line: ship 0's drone flies level
    // towards x = 800, the other side's flies straight up towards y = -400.
    if (iShipId == 0) {
        destinationLocation = Pointf(800.0f, currentLocation.y);
    } else {
        destinationLocation = Pointf(currentLocation.x, -400.0f);
    }
}

void HackingDrone::SetDeployed(bool deploy)
{
    const bool wasDeployed = GetDeployed();
    SpaceDrone::SetDeployed(deploy);
    // Recalling a drone that is out ends here, so the destroyed flag that OnLoop sets just before
    // its recall is not cleared below.
    if (wasDeployed) return;
    currentSpace = iShipId;
    // Giving the same target again clears the arrival flags and rewinds both strips. It also aims
    // from the old position, which is why AimAtExit is called once more after the launch point is
    // restored.
    SetMovementTarget(movementTarget);
    selfId = Globals::GetNextSpaceId();
    Drone::SetDestroyed(false, false);
    currentLocation = startingPosition;
    AimAtExit();
}

void HackingDrone::SetDestroyed(bool dead, bool)
{
    // Whatever the caller asks for, no rebuild countdown is started for this drone.
    Drone::SetDestroyed(dead, false);
}

void HackingDrone::SetMovementTarget(Targetable *target)
{
    if (!target) {
        movementTarget = nullptr;
        return;
    }
    movementTarget = target;
    // A null target leaves these flags as they were; only a real one starts a new trip.
    arrived = false;
    finishedSetup = false;
    flying.SetCurrentFrame(0);
    flying.Stop();
    extending.SetCurrentFrame(0);
    extending.Stop();
    destinationSpace = target->GetSpaceId();
    currentSpace = iShipId;
    AimAtExit();
}

bool HackingDrone::CanBeDeployed()
{
    if (!movementTarget) return false;
    const ShieldPower power = movementTarget->GetShieldPower();
    if (power.super.first <= 0) return true;
    // The player's drone may launch into a raised super shield; the enemy's
    // may not.
    return iShipId == 0;
}

Pointf HackingDrone::CheckAxis(Pointf from, Pointf to)
{
    if (!movementTarget) return Pointf(NO_HIT, NO_HIT);
    // Samples 50 evenly spaced points, the start included and the end left out. Over a line of 700
    // they lie 14 apart, so something narrower than that can be stepped over. The first point in
    // any room is returned, not just one in prefRoom.
    const Pointf step = (to - from) / 50.0f;
    for (int k = 0; k < 50; ++k) {
        const Pointf p = from + step * static_cast<float>(k);
        if (RoomAt(movementTarget, p) != -1) return p;
    }
    return Pointf(NO_HIT, NO_HIT);
}

void HackingDrone::PickDestination()
{
    if (currentSpace == destinationSpace) return;
    const Globals::Rect shape = movementTarget ? movementTarget->GetShape() : Globals::Rect();

    // Only the fixed coordinate of each edge is used; the drawn one is lost.
    const float top = Projectile::RandomSidePoint(Projectile::DIR_TOP).y;
    const float bottom = Projectile::RandomSidePoint(Projectile::DIR_BOTTOM).y;
    const float right = Projectile::RandomSidePoint(Projectile::DIR_RIGHT).x;
    const float left = Projectile::RandomSidePoint(Projectile::DIR_LEFT).x;

    const ShipGraph *graph = movementTarget ? ShipGraph::GetShipInfo(movementTarget->GetSpaceId()) : nullptr;
    const Pointf centre = graph ? graph->GetRoomCenter(prefRoom) : Pointf(-1.0f, -1.0f);
    float bestDistance = 2147483648.0f;
    Pointf bestStart(-1.0f, -1.0f);
    Pointf bestEnd(-1.0f, -1.0f);

    std::vector<int> sides = {Projectile::DIR_TOP, Projectile::DIR_BOTTOM, Projectile::DIR_LEFT,
                              Projectile::DIR_RIGHT};
    while (!sides.empty()) {
        // Each side is drawn at random and removed, so the four are tried in random order and none
        // twice.
        const int index = Globals::RNG.Get() % static_cast<int>(sides.size());
        const int side = sides[static_cast<size_t>(index)];
        sides.erase(sides.begin() + index);
        const bool vertical = side == Projectile::DIR_TOP || side == Projectile::DIR_BOTTOM;
        // Lines start 17 in from the edge and lie 35 apart: a shape at 0 with a width of 100 is
        // tried at 17, 52 and 87.
        const int first = (vertical ? shape.x : shape.y) + 17;
        const int limit = vertical ? shape.x + shape.w : shape.y + shape.h;
        for (int c = first; c < limit; c += 35) {
            const float at = static_cast<float>(c);
            switch (side) {
            case Projectile::DIR_TOP:
                currentLocation = Pointf(at, top);
                destinationLocation = Pointf(at, bottom);
                break;
            case Projectile::DIR_BOTTOM:
                currentLocation = Pointf(at, bottom);
                destinationLocation = Pointf(at, top);
                break;
            case Projectile::DIR_LEFT:
                currentLocation = Pointf(left, at);
                destinationLocation = Pointf(right, at);
                break;
            default:
                currentLocation = Pointf(right, at);
                destinationLocation = Pointf(left, at);
                break;
            }
            const Pointf hit = CheckAxis(currentLocation, destinationLocation);
            // The first line whose first room is prefRoom is taken at once. The loop has already
            // written its ends to the members, so only the space remains to be switched.
            if (movementTarget && RoomAt(movementTarget, hit) == prefRoom) {
                currentSpace = destinationSpace;
                return;
            }
            // Otherwise the line that hits nearest to the room's centre is remembered. A miss
            // cannot win: NO_HIT in both coordinates is about 3.04 billion away from a centre near
            // the origin, more than the starting bestDistance of about 2.15 billion.
            const float distance = hit.Distance(centre);
            if (distance < bestDistance) {
                bestDistance = distance;
                bestStart = currentLocation;
                bestEnd = destinationLocation;
            }
        }
    }
    // If no line met a room, both ends are still (-1, -1) and the drone changes space all the
    // same.
    currentLocation = bestStart;
    destinationLocation = bestEnd;
    currentSpace = destinationSpace;
}

void HackingDrone::OnLoop()
{
    SpaceDrone::OnLoop();
    flashTracker.Update();
    const bool targetCloaked = movementTarget && movementTarget->IsCloaked();
    // Defence drones choose by this type, so it is refreshed each frame before the early returns.
    // A drone that has landed, lost power or is bound for a cloaked ship stops being offered as a
    // missile drone.
    Targetable::type = (arrived || !powered || targetCloaked) ? TYPE_OTHER : TYPE_MISSILE_DRONE;

    if (UpdateExplosion()) {
        SetDestroyed(true, false);
        SetDeployed(false);
        return;
    }
    if (BlowingUp()) return;
    // A target that is cloaked or jumping halts the drone just as a loss of power or a stun does,
    // and the strips below stand still as well.
    if (!deployed || !powered || (movementTarget && (targetCloaked || movementTarget->GetIsJumping())) ||
        GetStunned()) {
        UpdatePoweredDown();
        return;
    }

    // The strips play one after the other. The extension is started on the frame the landing ends
    // and is first advanced on the next one, as only one branch runs per frame.
    if (arrived && flying.Running()) {
        flying.Update();
        if (flying.Done()) {
            extending.Start(true);
            flying.Stop();
        }
    } else if (extending.Running()) {
        extending.Update();
        if (extending.Done()) {
            finishedSetup = true;
            extending.Stop();
        }
    }

    UpdateLocation();
    const Pointf before = currentLocation;
    currentLocation = Globals::GetNextPoint(currentLocation, SpeedFactor() * static_cast<float>(blueprint->speed),
                                            destinationLocation);
    // On the destination the last heading is kept.
    if (currentLocation != destinationLocation) speedVector = currentLocation - before;
    const Pointf direction = speedVector.Normalize();

    if (!movementTarget) return;
    if (currentSpace == destinationSpace) {
        // The test point is 20 ahead along the heading, so the drone stops with its centre short
        // of the room. Walls count as part of the room in RoomAt.
        const Pointf probe = currentLocation + direction * 20.0f;
        if (RoomAt(movementTarget, probe) != -1) {
            if (!arrived) {
                finalDestination = probe;
                // Making the present position the destination stops the movement, and the heading
                // is kept from then on.
                destinationLocation = currentLocation;
                SoundControl::Sounds.PlaySoundMix("hackLand", -1.0f, false);
                arrived = true;
                flying.Start(true);
            }
            return;
        }
    }
    if (arrived) return;
    const ShieldPower power = movementTarget->GetShieldPower();
    if (power.super.first > 0 && currentSpace == destinationSpace) {
        const Globals::Ellipse e = movementTarget->GetShieldShape();
        // Below 1 inside the ellipse.
        const auto level = [&e](Pointf p) {
            const float dx = p.x - static_cast<float>(e.center.x);
            const float dy = p.y - static_cast<float>(e.center.y);
            return dx * dx / (e.a * e.a) + dy * dy / (e.b * e.b);
        };
        // Only a crossing from outside to inside destroys the drone. With a = 200 on the centre
        // line, a step from 210 to 195 takes the level from about 1.10 to 0.95. A super shield
        // raised when the drone is already within the ellipse does nothing to it.
        if (level(before) >= 1.0f && level(currentLocation) < 1.0f) BlowUp(false);
    }
}

CollisionResponse HackingDrone::CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace)
{
    // Attached to the hull it is out of reach.
    if (!GetDeployed() || arrived) return CollisionResponse();
    return SpaceDrone::CollisionMoving(start, finish, damage, raytrace);
}

void HackingDrone::RenderDrone()
{
    GL_Texture *body = powered ? droneImage_on : droneImage_off;
    int heading;
    const Pointf n = speedVector.Normalize();
    // A standing drone has no direction to compute, so the last heading drawn is used again.
    if (arrived || (speedVector.x == 0.0f && speedVector.y == 0.0f)) {
        heading = Trunc(lastAimingAngle);
    } else {
        // acos gives 0 to 180 and the sign comes from y. Flying straight up gives -90, and the 90
        // added when drawing leaves the picture unturned.
        heading = Trunc(std::acos(n.x) * 180.0f / 3.1415927f);
        if (n.y < 0.0f) heading = -heading;
        lastAimingAngle = static_cast<float>(heading);
    }
    const bool stunned = GetStunned();
    // A stunned drone in flight is drawn at hackAngle; one that has landed keeps its place on the
    // hull.
    if (stunned && !arrived) heading = Trunc(hackAngle);

    const int halfW = body ? body->width_ / 2 : 0;
    const int halfH = body ? body->height_ / 2 : 0;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(currentLocation.x, currentLocation.y);
    CSurface::GL_Rotate(static_cast<float>(heading + 90));
    // Shifting by half the picture after the rotation makes it turn about its centre instead of
    // its corner.
    CSurface::GL_Translate(static_cast<float>(-halfW), static_cast<float>(-halfH));
    if (!arrived || !flying.Done()) {
        flying.OnRender(1.0f, WHITE, false);
    } else if (extending.Running()) {
        extending.OnRender(1.0f, WHITE, false);
    } else {
        ResourceControl::GlobalResources.RenderImage(body, 0, 0, 0, WHITE, 1.0f, false);
        if (powered) {
            ResourceControl::GlobalResources.RenderImage(lightImage, 0, 0, 0, WHITE, flashTracker.GetAlphaLevel(false),
                                                         false);
        }
    }
    CSurface::GL_PopMatrix();

    // The matrix has been popped, so the sparks take a full position and do not turn with the
    // drone.
    if (stunned) RenderSparks(currentLocation - Pointf(16.0f, 16.0f));
}

std::string HackingDrone::GetTooltip()
{
    if (GetDeployed() && !Destroyed()) return Globals::Library.GetText("hacking_tooltip");
    return std::string();
}

void HackingDrone::SaveState(int file)
{
    // LoadState must read these values in the same order, the base's first, or the later ones are
    // taken from the wrong place.
    SpaceDrone::SaveState(file);
    FileHelper::writeFloat(file, finalDestination.x);
    FileHelper::writeFloat(file, finalDestination.y);
    FileHelper::writeInt(file, arrived ? 1 : 0);
    FileHelper::writeInt(file, finishedSetup ? 1 : 0);
    flying.SaveState(file);
    extending.SaveState(file);
}

void HackingDrone::LoadState(int file)
{
    SpaceDrone::LoadState(file);
    finalDestination.x = FileHelper::readFloat(file);
    finalDestination.y = FileHelper::readFloat(file);
    arrived = FileHelper::readInteger(file) != 0;
    finishedSetup = FileHelper::readInteger(file) != 0;
    flying.LoadState(file);
    extending.LoadState(file);
}
