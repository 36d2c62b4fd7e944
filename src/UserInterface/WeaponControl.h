#pragma once

#include "UserInterface/ArmamentControl.h"
#include "UserInterface/GenericButton.h"
#include "Utilities/Point.h"

#include <vector>

class ProjectileFactory;
class Targetable;

// The player's weapon bar: arms a weapon, fires it at the aim points it is
// handed and keeps the autofire state.  Nothing of it is drawn yet.
class WeaponControl : public ArmamentControl {
public:
    WeaponControl() : ArmamentControl(3) {}

    void OnLoop() {}
    void OnRender(bool front) {}
    void RenderWarnings() {}
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) { return false; }

    // Arms the weapon in that slot; -1 (or a slot holding none) disarms.
    void ArmWeapon(int slot);
    // A hotkey "weapon"n arms slot n - 1 when that weapon is powered.
    bool KeyDown(int key) override;
    // Hands the points and the ship id to the armed weapon, then disarms.
    void Fire(const std::vector<Pointf> &points, int targetId, bool invertAutofire);
    void SetCurrentTarget(Targetable *target) { currentTarget = target; }
    void SetAutofiring(bool on, bool quiet) { autoFiring = on; }

    void RenderAiming() {}
    void RenderBeamAiming(Pointf start, Pointf end, bool autoFire) {}
    void RenderSelfAiming() {}

    ProjectileFactory *armedWeapon = nullptr;
    int armedSlot = -1;
    bool autoFiring = false;
    Targetable *currentTarget = nullptr;

    // Each Fire call, as it was made.
    struct FireCall {
        std::vector<Pointf> points;
        int targetId;
        bool invertAutofire;
    };
    std::vector<FireCall> fireCalls;
};
