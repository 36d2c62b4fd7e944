#pragma once

#include "Ship/Repairable.h"
#include "Utilities/Animation.h"

// One breachable square of a room's hull.  Ship damage breaches it, crew
// repair it, and while it is damaged the room loses air.  The ship layout
// places it and sets its maximum damage.
class OuterHull : public Repairable {
public:
    explicit OuterHull(int shipId);

    void SetDamage(float d) override { Repairable::SetDamage(d); }
    // A slug-gel ship seals its breaches slowly by itself.
    void OnLoop();
    // The breach frame grows with the damage.
    void OnRender();

    Animation breach;
    Animation heal;
};
