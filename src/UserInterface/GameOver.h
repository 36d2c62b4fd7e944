#pragma once

#include "UserInterface/CreditScreen.h"
#include "UserInterface/FocusWindow.h"
#include "Utilities/DrawTypes.h"

#include <string>
#include <vector>

class TextButton;

// The window every run ends in: the title, the run's closing text and
// score, and the buttons statistics, restart, hangar, main menu and quit.
// A victory first plays the credits over the whole screen.  The chosen
// command is handed over once through GetCommand; the statistics button is
// handled here, by opening the statistics screen over the window.
class GameOver : public FocusWindow {
public:
    GameOver();
    ~GameOver() override;
    GameOver(const GameOver &) = delete;
    GameOver &operator=(const GameOver &) = delete;

    // Called before OpenText; a victory starts the credits.
    void SetVictory(bool victory, const std::string &shipName, const std::vector<std::string> &crew);
    // Opens with the run's translated closing text, building buttons and frame.
    void OpenText(const std::string &text);
    // The command chosen, once: -1 for none; handing one over closes the window.
    int GetCommand();

    // Called twice a frame by the command interface.
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    bool KeyDown(SDLKey sym) override;

    // Statistics, restart, hangar, main menu, quit; owned.
    std::vector<TextButton *> buttons;
    GL_Primitive *box = nullptr;
    int boxWidth = 0;
    int command = -1;
    // The command of each button.
    std::vector<int> commands;
    bool bShowStats = false;
    // Top-left corner of the frame; OpenText centres it horizontally.
    Point position = Point(400, 199);
    std::string gameoverText;
    bool bVictory = false;
    // Game time since opening, in frame-clock units.
    float openedTimer = 0.0f;
    CreditScreen credits;
    bool bShowingCredits = false;

private:
    void ClearButtons();
    // Frame width from the title and the button labels, and where the
    // buttons go.
    void LayOut();
    void BuildFrame();
};
