#pragma once

// The combat part of the in-game interface: the enemy window, targeting and
// the weapon and drone bars.
class CombatControl {
public:
    // The auto-fire block of the run save.
    void SaveState(int fd);
    // False, with the file marked damaged, when the block runs past the file.
    bool LoadState(int fd);

    // The weapon bar fires by itself.
    bool autoFiring = false;
};
