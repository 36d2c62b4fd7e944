#pragma once

#include "UserInterface/ArmamentControl.h"
#include "Utilities/WarningMessage.h"

class Drone;

// The player's drone bar: a box per drone slot.  A click or the slot's key
// powers (and so deploys) the drone, a right click or shift with the key
// depowers it, a drag swaps two slots; a drone that cannot be powered says
// why in one of three warnings above the bar.
class DroneControl : public ArmamentControl {
public:
    DroneControl();
    ~DroneControl() override = default;

    void OnLoop() override;
    void OnRender(bool front) override;
    void RenderWarnings() override;
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    ArmamentBox *CreateArmamentBox(Point loc) override;
    int NumArmamentSlots() override;
    TextString HolderLabel() override { return TextString("drones_label"); }
    SDLKey ArmamentHotkey(unsigned i) override;
    void SelectArmament(unsigned i) override;
    void DeselectArmament(unsigned i) override;
    void SwapArmaments(unsigned a, unsigned b) override;

    // Hands box i the i-th drone of the ship, or none.
    void CheckDrones();

    WarningMessage droneMessage;
    WarningMessage noTargetMessage;
    WarningMessage systemMessage;

private:
    bool HasDroneSystem();
    // The drone of box i, null for an empty slot or a bad index.
    Drone *DroneAt(unsigned i);
};
