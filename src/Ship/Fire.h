#pragma once

#include "Ship/Spreadable.h"
#include "Utilities/Animation.h"

// The fire of one grid square: it catches from burning neighbours, burns at
// damage 100 until crew put it out, and dies by itself in thin air.
class Fire : public Spreadable {
public:
    explicit Fire(int shipId);

    void OnInit() override;
    void Repair() override;
    bool Present() override { return NeedsRepairing(); }
    void Spread() override { SetDamage(100.0f); }
    void ResetStartTimer() override { fStartTimer = 0.0f; }
    // connection: 0 open, 1 closed door, 2, 3 blast door.
    void UpdateStartTimer(int connection) override;
    void UpdateDeathTimer(int burningNeighbours) override;
    void OnLoop() override;
    void SetOxygenLevel(float oxygen) { fOxygen = oxygen; }
    void Reset();
    void OnRender();

    float fDeathTimer = -1.0f;
    float fStartTimer = 0.0f;
    float fOxygen = 100.0f;
    Animation fireAnimation;
    Animation smokeAnimation;
    bool bWasOnFire = false;
};
