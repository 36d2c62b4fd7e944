#pragma once

#include "Ship/CrewAnimation.h"
#include "Utilities/Animation.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <array>

// The repair drone's sprite: it never fires a crew laser; a door that blocks
// its way is attacked with sparks, one damage amount per cycle of the strip.
class RepairAnimation : public CrewAnimation {
public:
    RepairAnimation(int iShipId, Pointf position, bool enemy);

    bool FireShot() override;
    int GetFiringFrame() override { return -1; }

    // Starts set, so the first cycle records no spark.
    bool sparked = true;
};

// The ion intruder's sprite: instead of shooting it charges an ion blast
// (6 s wait, the charge strip, 1.25 s of glow) that the drone reports to the
// ship as room damage; against a door it plays a directional attack and the
// charge stays at its start.
class IonDroneAnimation : public CrewAnimation {
public:
    IonDroneAnimation(int iShipId, Pointf position, bool enemy);

    void OnRender(float scale, int selectedState, bool outlineOnly) override;
    void OnRenderProps() override;
    void OnUpdateEffects() override;
    void UpdateShooting() override;
    bool FireShot() override;
    int GetFiringFrame() override { return -1; }
    void Restart() override;

    Animation ionExplosion;
    Animation ionAnimation;
    // By direction: down, right, up, left.
    std::array<Animation, 4> doorAnimations;
    Animation ionGlow;
    // Seconds of charge after the charge strip ended; the glow's opacity.
    float ionEffect = 0.0f;
    bool damagedDoor = false;
};
