#pragma once

#include "UserInterface/ArmamentBox.h"

#include <string>

class Drone;

// One slot of the drone bar: the drone of that slot of the drone system, or
// an empty slot.  Colours follow the drone's state; a rebuilding drone gets a
// rising red overlay and a deployed one the drone symbol.
class DroneBox : public ArmamentBox {
public:
    static constexpr int NAME_OFFSET_X = 26;
    static constexpr int NAME_OFFSET_Y = 3;

    explicit DroneBox(Point loc);
    ~DroneBox() override = default;

    // The same drone again keeps the icon primitives.
    void SetDrone(Drone *drone);
    Drone *GetDrone() const { return pDrone; }

    bool Empty() override { return pDrone == nullptr; }
    std::string Name() override;
    bool Powered() override;
    int RealRequiredPower() override;
    int GetBonusPower() override;
    std::string GetType() override { return "drone"; }
    GL_Color StatusColor() override;
    std::string GenerateTooltip() override;
    void RenderBox(bool dragging, bool flashPowerBox) override;
    void RenderIcon(const Point &p) override;
    bool GetHacked() override;

    // Whole pixels of a rebuild overlay of that full height.
    static int RebuildOverlayHeight(float progress, int fullHeight);

    Drone *pDrone = nullptr;
    // Shared by every drone box, kept for the rest of the run.
    static GL_Primitive *droneIcon;
};
