#pragma once

#include "UserInterface/Button.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/TextButton.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"
#include "Utilities/TextLibrary.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class WindowFrame;

// The volume slider: a 200 x 20 track and a 15 x 30 marker whose travel of
// 175 pixels maps to 0..1.  Its owner hands it every mouse event; the bar
// does its own hit tests, which exclude the rectangles' edges.
class SlideBar {
public:
    explicit SlideBar(Point pos);

    // No range check: the marker lands where value says, truncated.
    void SetPosition(float value);
    float GetPosition() const;
    void OnRender();
    void MouseMove(int x, int y);
    // Always true.
    bool MouseClick(int x, int y);
    void MouseUp(int x, int y);

    Globals::Rect box;
    bool hovering = false;
    bool holding = false;
    Globals::Rect marker;
    Point mouseStart;
    Point rectStart;
    // The smallest and the largest x of the marker.
    std::pair<int, int> minMax;
};

// The modal list of the game's text languages, each button labelled with
// that language's own name.  A click records the choice; OnLoop applies it.
class LanguageChooser : public FocusWindow {
public:
    LanguageChooser();
    ~LanguageChooser() override;
    LanguageChooser(const LanguageChooser &) = delete;
    LanguageChooser &operator=(const LanguageChooser &) = delete;

    // The language codes in list order; "" is the default texts.
    static const std::vector<std::string> &Languages();

    // Makes the buttons once.
    void OnInit();
    void Open() override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int x, int y) override;
    void MouseClick(int x, int y) override;
    // Index of the language picked since the last Open; -1 for none.
    int GetChoice() const { return iChoice; }

    std::vector<TextButton *> buttons;
    int iChoice = -1;
};

// One rebindable hotkey on the controls page: the key's caption in a small
// box, the hotkey's description right-aligned to its left.
class ControlButton {
public:
    ControlButton(Point pos, const std::string &hotkey);

    void SetDesc(const TextString &text);
    void OnLoop();
    void OnRender();
    void MouseMove(int x, int y);
    // Binds the key while waiting for one.
    void OnKeyDown(int key);
    bool GetHovering() const { return state == 1; }
    void SetSelected(bool selected);
    void OnLanguageChange();

    Globals::Rect rect;
    std::string value;
    TextString desc;
    // Caption of the bound key; "----" when unbound.
    std::string key;
    // 0 idle, 1 hovered, 2 waiting for a key.
    int state = 0;
    int descLength = 0;
};

// The controls page of the options screen: the hotkey table on four tabbed
// pages and a button that restores the default bindings.
class ControlsScreen {
public:
    ControlsScreen();
    ~ControlsScreen();
    ControlsScreen(const ControlsScreen &) = delete;
    ControlsScreen &operator=(const ControlsScreen &) = delete;

    void OnInit();
    // Ends a wait for a key.
    void Close();
    void OnLoop();
    void OnRender();
    void MouseMove(int x, int y);
    void MouseClick(int x, int y);
    // True when the key was consumed.
    bool KeyDown(int key);
    void OnLanguageChange();

    std::vector<ControlButton> buttons[4];
    int selectedButton = -1;
    TextButton defaultButton;
    ConfirmWindow resetDialog;
    Button pageButtons[4];
    int currentPage = 0;
    std::unique_ptr<WindowFrame> customBox;
};

// The settings as a two-column list of rows; a click on a row steps that
// setting and rebuilds the list.  Below sit the volume sliders; the list
// leads to the controls page and the language chooser, and on the title
// screen offers the deletion of the profile.
class OptionsScreen : public ChoiceBox {
public:
    OptionsScreen();
    ~OptionsScreen() override;

    void OnInit();
    using ChoiceBox::Open;
    // Builds the list and opens on it; showWipe offers the profile deletion.
    void Open(bool showWipe);
    // Applies the chosen screen mode, or holds a change to or from native
    // full screen for the next start, and closes.
    void Close() override;
    // Exactly one of the chosen and the current screen mode is native full
    // screen.
    bool IsNativeFullScreenChanged() const;
    // Applies a click on the row under the mouse.
    void CheckSelection();
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int x, int y) override;
    void MouseClick(int x, int y) override;
    void MouseUp(int x, int y) override;
    void MouseRightClick(int x, int y) override;
    bool KeyDown(SDLKey key) override;
    void OnLanguageChange();

    Point position = Point(327, 140);
    SlideBar soundVolume;
    SlideBar musicVolume;
    bool bCustomizeControls = false;
    ControlsScreen controls;
    TextButton closeButton;
    TextButton wipeProfileButton;
    // Row index of each option in the current list; -1 while absent.
    int choiceFullscreen = -1;
    int choiceVSync = -1;
    int choiceFrameLimit = -1;
    int choiceLowend = -1;
    int choiceColorblind = -1;
    int choiceLanguage = -1;
    int choiceDialogKeys = -1;
    int choiceShowPaths = -1;
    int choiceAchievementPopups = -1;
    int choiceAutoPause = -1;
    int choiceControls = -1;
    // The screen mode the list was built for.
    int lastFullScreen = 0;
    LanguageChooser langChooser;
    bool showWipeButton = false;
    ConfirmWindow wipeProfileDialog;
    ChoiceBox restartRequiredDialog;
};
