/*
 * Holds the repair step and the room lookup for damageable things on a ship, whose room id follows
 * from their pixel position through the ship's graph.
 */
#include "Ship/Repairable.h"

#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"

Repairable::Repairable(int shipId) : ShipObject(shipId) {}

Repairable::Repairable(float maxDamage, int shipId) : ShipObject(shipId), fMaxDamage(maxDamage) {}

Repairable::Repairable(float maxDamage, int room, int shipId) : ShipObject(shipId), fMaxDamage(maxDamage)
{
    const Globals::Rect shape = ShipGraph::GetShipInfo(shipId)->GetRoomShape(room);
    pLoc = Point(shape.x, shape.y);
    Repairable::SetRoomId();
}

Repairable::Repairable(float maxDamage, int x, int y, int shipId)
    : ShipObject(shipId), pLoc(x, y), fMaxDamage(maxDamage)
{
    Repairable::SetRoomId();
}

bool Repairable::PartialRepair(float speed, bool)
{
    if (fDamage <= 0.0f) {
        fDamage = 0.0f;
        return true;
    }
    // With a speed factor of 1, speed 0.75 takes off 0.375, so damage 0.3 ends at -0.075 and this
    // call still returns false.
    fDamage -= CFPS::FPSControl.GetSpeedFactor() * 0.5f * speed;
    return fDamage == 0.0f;
}

Point Repairable::GetGridLocation()
{
    return ShipGraph::TranslateToGrid(pLoc);
}

void Repairable::SetLocation(Point p)
{
    pLoc = p;
    SetRoomId();
}

void Repairable::SetRoomId()
{
    // pLoc is the square's top-left corner, so adding 17 tests a point near its middle, clear of
    // the walls.
    roomId = ShipGraph::GetShipInfo(iShipId)->GetSelectedRoom(pLoc.x + 17, pLoc.y + 17, false);
}
