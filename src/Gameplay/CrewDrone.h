#pragma once

#include "Gameplay/Drone.h"
#include "Ship/CrewMember.h"
#include "Utilities/Animation.h"

#include <string>

class CrewAnimation;
class DroneBlueprint;
struct GL_Texture;

// A drone that walks aboard a ship as a crew member: the crew side gives it
// its body (slot, path, health, fights, repairs), the drone side its power,
// deployment and rebuild.  The drone system sees it through its `Drone`
// part, the ship's crew list through its `CrewMember` part; one object
// answers both.  An undeployed crew drone counts as dead to the crew side
// and as destroyed to the drone side.  The crew registry owns it.
class CrewDrone : public CrewMember, public Drone {
public:
    // `anim` is handed over; none gives the ordinary crew animation.
    CrewDrone(const std::string &type, TextString name, int iShipId, const DroneBlueprint *blueprint,
              CrewAnimation *anim);
    ~CrewDrone() override;

    /*------------------------- The crew side -----------------------------*/

    bool IsDrone() override { return true; }
    int GetMaxHealth() override { return 100; }
    float GetMoveSpeedMultipler() override { return 0.5f; }
    bool CanMan() override { return false; }
    bool CanTeleport() override { return false; }
    bool CanSuffocate() override { return false; }
    bool CanBurn() override { return false; }
    bool CanStim() override { return false; }
    bool CountForVictory() override { return false; }
    bool GetControllable() override { return false; }
    bool PermanentDeath() override { return false; }
    bool Functional() override { return deployed && powered; }
    bool ProvidesVision() override;
    bool GetIntruder() override;
    // Only damage counts, halved; the ship's healing is refused.
    bool ShipDamage(float amount) override;
    bool CanRepair() override { return false; }
    bool CanSabotage() override { return false; }
    // Both sides' records are kept by the ship: a crew drone writes none.
    void SaveState(int fd) override {}
    void LoadState(int fd) override {}
    // Serves both bases: the drone-side roll, then the crew update.
    void OnLoop() override;
    void OnRender(bool outlineOnly) override;

    /*------------------------- The drone side ----------------------------*/

    void SetPowered(bool on) override;
    void SetInstantPowered() override;
    void SetDeployed(bool deploy) override;
    bool Destroyed() override { return CrewMember::bDead; }
    void BlowUp(bool silent) override;
    void OnDestoy() override {}
    bool NeedsRoom() override { return !deployed; }
    Point GetWorldLocation() override;
    void SetWorldLocation(Point location) override;
    Slot GetDroneSlot() override { return currentSlot; }
    int GetDroneHealth() override { return static_cast<int>(health.first); }
    void SetCurrentShip(int shipId) override { CrewMember::SetCurrentShip(shipId); }

    // The crew name; the drone side names the blueprint.
    using CrewMember::GetName;
    // The owner, as both bases carry it.
    int OwnerId() const { return CrewMember::iShipId; }

    int droneRoom = -1;
    Animation powerUp;
    Animation powerDown;
    GL_Texture *lightLayer = nullptr;
    GL_Texture *baseLayer = nullptr;

protected:
    // Draws a power animation's current frame: body in white, light in the
    // owner's colour.
    void RenderPowerFrame(Animation &anim);
};

// Walks its own ship repairing systems, breaches and fires.
class RepairDrone : public CrewDrone {
public:
    RepairDrone(int iShipId, const DroneBlueprint *blueprint, CrewAnimation *anim);

    int GetMaxHealth() override { return 25; }
    float GetRepairSpeed() override { return 2.0f; }
    bool CanFight() override { return false; }
    bool ReadyToFight() override { return false; }
    bool CanRepair() override { return powered; }
};

// Fights intruders aboard its own ship.
class BattleDrone : public CrewDrone {
public:
    BattleDrone(int iShipId, const DroneBlueprint *blueprint);

    int GetMaxHealth() override { return 150; }
    float GetDamageMultiplier() override { return 1.2f; }
    bool CanFight() override { return true; }
    bool ReadyToFight() override { return AtFinalGoal(); }
};

// Delivered aboard the enemy ship by a boarding pod: fights its crew and
// sabotages its systems.
class BoarderDrone : public CrewDrone {
public:
    BoarderDrone(int iShipId, const DroneBlueprint *blueprint);

    int GetMaxHealth() override { return 150; }
    float GetDamageMultiplier() override { return 1.2f; }
    bool CanFight() override { return true; }
    bool ReadyToFight() override { return AtFinalGoal(); }
    bool CanSabotage() override { return true; }
    // The enemy's boarders switch off when the ship they are on arrives.
    void Jump() override;

protected:
    // The ion intruder's construction: its own type, name and animation.
    BoarderDrone(const std::string &type, TextString name, int iShipId, const DroneBlueprint *blueprint,
                 CrewAnimation *anim);
};

class IonDroneAnimation;

// A boarder that cannot fight: every few seconds it ionizes the room it
// stands in, which the ship resolves as room damage.
class IonDrone : public BoarderDrone {
public:
    IonDrone(int iShipId, const DroneBlueprint *blueprint);

    int GetMaxHealth() override { return 125; }
    bool CanFight() override { return false; }
    bool ReadyToFight() override { return false; }
    int BlockRoom() override { return lastRoom; }
    Damage GetRoomDamage() override;
    void UpdateRepair() override {}
    void SetDeployed(bool deploy) override;

    IonDroneAnimation *IonAnimation();

    int lastRoom = -1;
};
