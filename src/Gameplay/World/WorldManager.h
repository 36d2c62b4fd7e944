#pragma once

#include <string>

class CommandGui;
class ShipManager;

// The game world: the run's flow from a new game through jumps, events and
// fights to its end, and its saving and loading.
class WorldManager {
public:
    WorldManager();

    void OnInit();
    // The interface OnInit created; it creates nothing.
    CommandGui *CreateCommandGui();
    void OnLoop();
    void PauseLoop();
    void KeyDown(int key);
    void StartGame(ShipManager *ship);
    void LoadGame(const std::string &fileName);
    void SaveGame();
    void Restart();
    void OnCleanup();

    // A run has been started.
    bool bStartedGame;
};
