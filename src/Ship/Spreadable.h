#pragma once

#include "Ship/Repairable.h"

#include <string>

// A hazard that spreads square by square through a ship.
class Spreadable : public Repairable {
public:
    explicit Spreadable(int shipId) : Repairable(shipId) {}
    Spreadable(int maxDamage, int shipId) : Repairable(static_cast<float>(maxDamage), shipId) {}

    virtual bool Present() { return false; }
    virtual void UpdateDeathTimer(int) {}
    virtual void UpdateStartTimer(int) {}
    virtual void ResetStartTimer() {}
    virtual void Spread() {}
    virtual void OnLoop() {}
    virtual void OnInit() {}

    // The player ship's "fire" sound loop follows its number of burning squares.
    static void UpdateSound(int count);

    std::string soundName;
};
