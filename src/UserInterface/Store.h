#pragma once

// The store window of a beacon.  The star map owns the stores it rebuilds
// from a saved run and hands them to their events.
class Store {
public:
    Store();
    virtual ~Store() = default;

    // The store's stock block inside the star map's block of the run save.
    void SaveStore(int fd);
    void LoadStore(int fd, int worldLevel);
    // The sector level the store prices and stocks for.
    void SetWorldLevel(int level);
};
