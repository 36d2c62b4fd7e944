#pragma once

#include "UserInterface/FocusWindow.h"

#include <string>
#include <vector>

// The end-of-run window: the outcome text, the ship and crew of a victory,
// and the choices that follow a run.
class GameOver : public FocusWindow {
public:
    void SetVictory(bool victory, const std::string &shipName, const std::vector<std::string> &crewNames);
    // Opens with the text.
    void OpenText(const std::string &text);
    void OnLoop() override;
    bool KeyDown(SDLKey key) override;
    // The command the player chose, handed over once; having one closes the
    // window.  -1 for none.
    int GetCommand();

    bool bVictory = false;
    std::string shipName;
    std::vector<std::string> crewNames;
    std::string gameoverText;
    int command = -1;
};
