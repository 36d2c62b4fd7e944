#pragma once

#include "Ship/Selectable.h"
#include "Ship/ShipObject.h"
#include "Utilities/Point.h"

#include <string>

// Anything on a ship that takes damage and that crew repair: systems,
// breaches, fire cells.  It sits on one grid square of one room.
class Repairable : public Selectable, public ShipObject {
public:
    explicit Repairable(int shipId);
    Repairable(float maxDamage, int shipId);
    Repairable(float maxDamage, int roomId, int shipId);
    Repairable(float maxDamage, int x, int y, int shipId);

    virtual bool CompletelyDestroyed() { return false; }
    virtual std::string GetName() { return name; }
    virtual void SetName(std::string newName) { name = std::move(newName); }
    virtual void Repair() { fDamage = 0.0f; }
    // Completes only when the damage lands on exactly 0; an overshoot below 0
    // completes on the next call.
    virtual bool PartialRepair(float speed, bool unused);
    virtual bool PartialDamage(float) { return false; }
    virtual bool NeedsRepairing() { return fDamage > 0.0f; }
    virtual bool Functioning() { return !NeedsRepairing(); }
    virtual bool CanBeSabatoged() { return false; }
    virtual float GetDamage() { return fDamage; }
    virtual Point GetLocation() { return pLoc; }
    virtual Point GetGridLocation();
    // Capped above only.
    virtual void SetDamage(float d) { fDamage = d < fMaxDamage ? d : fMaxDamage; }
    virtual void SetMaxDamage(float d) { fMaxDamage = d; }
    virtual void SetLocation(Point p);
    virtual void OnRenderHighlight() {}
    virtual int GetId() { return -1; }
    virtual bool IsRoomBased() { return true; }
    virtual int GetRoomId() { return roomId; }
    virtual bool Ioned(int) { return false; }
    virtual void SetRoomId();

    float fDamage = 0.0f;
    Point pLoc = Point(-1, -1);
    float fMaxDamage = 0.0f;
    std::string name;
    int roomId = -1;
    int iRepairCount = 0;
};
