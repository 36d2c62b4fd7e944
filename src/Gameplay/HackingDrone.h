#pragma once

#include "Gameplay/SpaceDrone.h"
#include "Utilities/Point.h"

// The drone a hacking system launches at the other ship: it flies to the
// room of the system to hack and attaches to the hull there.  The hacking
// system holds it and drives its power, launch and target room.
class HackingDrone : public SpaceDrone {
public:
    HackingDrone(int iShipId, int selfId);

    // The launch point, the centre of the hacking system's room.
    void SetCurrentLocation(Pointf location) override;
    // Launching (or taking back) restarts the flight from the launch point.
    void SetDeployed(bool on) override;
    void SaveState(int file) override;
    void LoadState(int file) override;

    Pointf startingPosition{-1.0f, -1.0f};
    Pointf finalDestination{0.0f, 0.0f};
    // It has touched a room of the target ship.
    bool arrived = false;
    bool finishedSetup = false;
    // The room of the system to hack.
    int prefRoom = -1;
};
