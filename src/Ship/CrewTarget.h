#pragma once

#include "Ship/ShipObject.h"
#include "Utilities/Point.h"

// Whatever crew members attack: crew, drones and doors.
class CrewTarget : public ShipObject {
public:
    explicit CrewTarget(int shipId) : ShipObject(shipId) {}

    virtual Point GetPosition() = 0;
    virtual float PositionShift() = 0;
    virtual bool InsideRoom(int roomId) = 0;
    // Answers whether the hit killed the target.
    virtual bool ApplyDamage(float amount) = 0;
    virtual int GetPriority() { return -1; }
    virtual bool ValidTarget(int shipId) = 0;
    virtual bool MultiShots() = 0;
    virtual bool ExactTarget() { return true; }
    virtual bool IsCrew() = 0;
    virtual bool IsCloned() { return false; }
    virtual bool IsDrone() { return false; }
};
