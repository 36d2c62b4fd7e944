#pragma once

#include "Gameplay/AchievementTracker.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/TextButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <memory>
#include <string>
#include <vector>

// The pause menu of a run: a column of seven buttons beside a panel with the
// run's difficulty, the advanced-content switch and the ship's achievements.
// Restart and hangar ask for a yes first; the controls button shows a
// full-screen help overlay.  The chosen command is handed out once.
class MenuScreen : public FocusWindow {
public:
    // One row of the controls overlay: a text block centred on (x, y).
    struct HelpRow {
        int x, y;
        int width;
        bool header;
        const char *text;
        int gap;
        const char *secondText;  // null for none
    };
    static const HelpRow textList[17];

    MenuScreen();
    ~MenuScreen() override;
    MenuScreen(const MenuScreen &) = delete;
    MenuScreen &operator=(const MenuScreen &) = delete;

    void Open() override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    // True when the key closed the controls overlay; the menu takes no
    // other key.
    bool KeyDown(SDLKey sym) override;

    // Texts, widths and the layout, again.
    void OnLanguageChange();
    // No-op without a save-and-quit button.
    void SetSaveEnabled(bool val);
    // The chosen command, once, closing the menu; -1 for none.  Restart
    // during the tutorial restarts the tutorial.
    int GetCommand();

    GL_Texture *mainImage = nullptr;
    GL_Primitive *menuPrimitive = nullptr;
    int menuWidth = 0;
    std::vector<std::unique_ptr<TextButton>> buttons;
    int command = -1;
    std::vector<int> commands;
    // The menu's own top-left corner; the base's position is unused.
    Point position;
    ConfirmWindow confirmDialog;
    int tempCommand = -1;
    GenericButton *saveQuit = nullptr;
    bool bShowControls = false;
    Point statusPosition;
    GL_Texture *difficultyBox = nullptr;
    int difficultyWidth = 0;
    std::string difficultyLabel;
    std::string difficultyText;
    GL_Texture *dlcBox = nullptr;
    int dlcWidth = 0;
    std::string dlcLabel;
    std::string dlcText;
    GL_Texture *achBox = nullptr;
    GL_Primitive *achBoxPrimitive = nullptr;
    int achWidth = 0;
    std::string achLabel;
    std::vector<ShipAchievementInfo> shipAchievements;
    int selectedAch = -1;
    InfoBox info;

private:
    void RenderControls();
    void RenderStatus();
    // X: what the tile rounding made of the achievement box beyond its
    // image's width.
    void LayOutAchievements(int X);
};
