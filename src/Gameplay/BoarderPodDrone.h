#pragma once

#include "Gameplay/SpaceDrone.h"
#include "Utilities/Animation.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"

#include <string>

class BoarderDrone;
struct GL_Texture;

// A pod that carries a boarder crew drone from its own ship's drone room
// out of its own space, into the enemy's, onto a room holding a system,
// breaches the hull there and puts the boarder aboard.  Afterwards it stays
// deployed but unseen and unhittable as the boarder's carrier: power,
// hacking, death and explosions of the boarder go through it.  In flight it
// can be shot down, and an enemy super shield destroys it on contact.
class BoarderPodDrone : public SpaceDrone {
public:
    static constexpr GL_Color COLOR_GREEN{100.0f, 255.0f, 100.0f, 1.0f};
    static constexpr GL_Color COLOR_RED{255.0f, 50.0f, 50.0f, 1.0f};

    BoarderPodDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);

    void OnLoop() override;
    // The boarder is powered only once aboard.
    void SetPowered(bool on) override;
    // A launch restarts the flight from the drone room; ion stun stays.
    void SetDeployed(bool on) override;
    void SetDestroyed(bool dead, bool rebuildRequired) override;
    void SetHacked(int level) override;
    // Dead, or its delivered boarder is.
    bool Destroyed() override;
    // The enemy may not launch into the player's super shield.
    bool CanBeDeployed() override;
    bool RecallOnJump() override { return true; }
    bool CanBeRecovered() override { return false; }
    // The space drone record, then the pod's and its boarder's state.
    void SaveState(int file) override;
    void LoadState(int file) override;
    // Once delivered, the boarder blows up instead.
    void BlowUp(bool silent) override;
    // Crosses into the enemy's space when the edge of its own is reached.
    void PickDestination() override;
    void RandomizeStartingPosition() override {}
    bool HideUnderOwner() override { return true; }
    void SetMovementTarget(Targetable *target) override;
    void RenderDrone() override;
    std::string GetTooltip() override;
    // Sets the start of every flight as well.
    void SetCurrentLocation(Pointf location) override;
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    CrewMember *GetBoardingDrone() override;

    GL_Texture *baseSheet = nullptr;
    GL_Texture *colorSheet = nullptr;
    Pointf startingPosition{-1.0f, -1.0f};
    Animation droneImage;
    CachedImage flame;
    // Belongs to the crew registry.
    BoarderDrone *boarderDrone = nullptr;
    bool bDeliveredDrone = false;
    bool diedInSpace = false;

private:
    // The breach at the pod's position and the boarder put into the room there.
    void Deliver();
    // Puts a saved boarder back aboard; false (and a log line) when the
    // saved room or slot is not one of the ship it boards.
    bool RestoreBoarder(int roomId, int slotId, Point position, int health);
};
