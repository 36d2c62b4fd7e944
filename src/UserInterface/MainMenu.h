#pragma once

#include "CEvent.h"
#include "UserInterface/Button.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/CreditScreen.h"
#include "UserInterface/OptionsScreen.h"
#include "UserInterface/ShipBuilder.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"

#include <string>
#include <vector>

class ShipManager;
struct GL_Texture;

// The title screen: background, pulsing glow, seven buttons, the banner and
// the version line.  On top of it, one at a time, it hosts the hangar, the
// options screen, the statistics screen, the credits, the new-game
// confirmation and a message box shown when it opens.  The application
// drives it every frame while it is open and reads the outcome from Choice.
class MainMenu {
public:
    // Outcomes of Choice.
    static constexpr int CHOICE_NONE = -1;
    static constexpr int CHOICE_TUTORIAL = 1;
    static constexpr int CHOICE_QUIT = 2;
    static constexpr int CHOICE_CONTINUE = 9;
    static constexpr int CHOICE_HANGAR_SHIP = 100;

    // Builds every hosted screen; loads no image.
    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu &) = delete;
    MainMenu &operator=(const MainMenu &) = delete;

    void Open();
    // Closes the title and everything on it; the choice stays readable.
    void Close();
    void OnLoop();
    void OnRender();

    // Game pixels.
    void MouseClick(int mX, int mY);
    void MouseUp(int mX, int mY);
    void MouseRClick(int mX, int mY);
    void OnKeyDown(int sym, bool bShift);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // Places the buttons for the language's images and renews the texts.
    void OnLanguageChange();

    // -1 none yet, 1 tutorial, 2 quit, 9 continue the saved run, 100 start
    // with the hangar's ship.
    int Choice() const { return finalChoice; }
    // The caller owns the ship: the tutorial's for choice 1, otherwise the
    // hangar's finished one (null while there is none).
    ShipManager *GetShip();
    ShipManager *GetTutorialShip();
    void OpenShipBuilder();
    // Shown at every opening from now on.
    void SetOpeningError(const std::string &text);
    // The application could not act on the choice: the title stays open
    // with no choice, and the continue button stays off while the saved run
    // is known to be unusable (until the next Open).
    void RefuseChoice(bool saveUnusable);

    // Hover; the frame's own call, with the cursor's position.
    void MouseMove(int mX, int mY);
    void UpdateButtonLanguage(Button *button, const std::string &name);

    // Seconds of one glow cycle.
    static constexpr float glowytimer = 3.0f;

    bool bOpen = false;
    // Owned by the resource cache.
    GL_Texture *background = nullptr;
    GL_Texture *glowy = nullptr;
    AnimationTracker glowTracker;
    Button continueButton;
    Button startButton;
    Button helpButton;
    Button statButton;
    Button optionsButton;
    Button creditsButton;
    Button quitButton;
    bool pelmButtonActive = false;
    Button pelmButton;
    // Owned; lives from Open to Close.
    Animation *pelmAnim = nullptr;
    // Drawing and hover order; not owned.
    std::vector<Button *> buttons;
    int finalChoice = -1;
    ShipBuilder shipBuilder;
    bool bScoreScreen = false;
    OptionsScreen optionScreen;
    bool bSelectSave = false;
    ConfirmWindow confirmNewGame;
    // The message box of the opening.
    ChoiceBox changelog;
    bool bCreditScreen = false;
    CreditScreen credits;
    // The message box asks whether to keep the native full-screen mode.
    bool bChangedScreen = false;
    std::string error;
    // Set by RefuseChoice; cleared by Open.
    bool bSaveRefused = false;

private:
    // Whether a saved run is on disk, as last looked: looked again on opening,
    // each frame the cursor is on the continue button, and otherwise every
    // SAVE_CHECK_FRAMES frames (a few times a second), not every frame.
    bool SavedRunKnown();
    bool savedRun = false;
    int framesSinceSaveCheck = 0;

    // The version line, ending at x 1265.
    void RenderVersion();
    // The opening error as it follows a message: empty, or after a blank line.
    std::string ErrorTail() const;
    // The screen-mode question's text for the box's open time.
    std::string ScreenChangedText() const;
};
