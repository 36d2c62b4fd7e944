#pragma once

#include "UserInterface/Button.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/TextButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class CAchievement;
struct GL_Primitive;
struct GL_Texture;

// Display order of the player ships on the ship list: slot k shows ship
// SHIP_BLUEPRINT_ORDER[k].  Unlocks by victory follow the same order.
inline constexpr int SHIP_BLUEPRINT_ORDER[10] = {0, 3, 4, 7, 2, 5, 6, 1, 9, 8};

// An arrow between two ship buttons telling how the next ship unlocks.
struct UnlockArrow {
    enum { STATUS_LOCKED = 0, STATUS_OPEN = 1, STATUS_FIRST = 2, STATUS_HIDDEN = 3 };

    // direction: 0 down, 1 right, anything else (3) left.
    UnlockArrow(Point corner, int status, int direction);

    void OnRender();
    // Strictly inside the shape and not hidden.
    bool MouseMove(int x, int y) const;

    int direction = 0;
    int status = STATUS_LOCKED;
    Globals::Rect shape;

    // [direction is not 0][status]; owned by the resource cache.
    static GL_Texture *arrows[2][2];
    static bool arrowImagesLoaded;
};

// One ship in one layout on the ship list: its miniature (a black silhouette
// with a lock while locked), and under an unlocked ship a strip with the
// ship's achievement icons.
class ShipButton : public Button {
public:
    ShipButton(int ship, int layout);

    // Locked or missing ships sit 20 pixels lower; unlocked ones get a hit
    // box reaching over the achievement strip.
    void OnInit(const std::string &imageBase, Point pos) override;
    void OnRender() override;
    using Button::MouseMove;
    // Hover and the achievement icon under the cursor.
    void MouseMove(int x, int y);

    // Owned by the resource cache.
    GL_Texture *iShipImage = nullptr;
    bool bShipLocked = true;
    bool bLayoutLocked = true;
    bool bNoExist = false;
    // Not owned.
    std::vector<CAchievement *> achievements;
    int iSelectedAch = -1;
    // This button's ship is the page's selection; set by the page each frame.
    bool bSelected = false;

    static GL_Texture *achievementBox;
    static GL_Texture *achievementBoxSelected;
    static GL_Texture *lockImage;
    static GL_Texture *lockImageSelected;
};

// The ship list page: ten ships of one layout, the unlock arrows between
// them, the layout tabs, the description of the ship under the cursor and a
// two-page introduction shown once per profile.  Held by value by the
// hangar and the statistics screen, which route input and drawing to it
// while bOpen is set and read the picked ship with GetSelection.
class ShipSelect {
public:
    ShipSelect();
    ~ShipSelect();
    ShipSelect(const ShipSelect &) = delete;
    ShipSelect &operator=(const ShipSelect &) = delete;

    // Rebuilds and opens the page on the layout shown last; the holder's ship
    // and layout are accepted but the page starts with nothing selected.
    void Open(int ship, int layout);
    void Close();
    // The ship under the cursor if it is unlocked in the layout shown, else -1.
    int GetSelection() const { return selectedShip; }
    // An id outside 0 to 9, or ship 8 or 9 on layout C, clears the selection.
    void SelectShip(int ship);
    void MouseMove(int x, int y);
    void MouseClick();
    void KeyDown(int key);
    void OnLoop();
    void OnRender();

    Point position{112, 110};
    Point titlePos{0, 0};
    // Owned: the page image and the tab frame.
    std::vector<GL_Primitive *> shipListBase;
    // Owned; index = layout * 10 + slot.
    std::vector<ShipButton *> shipButtons;
    std::vector<UnlockArrow> arrows;
    bool bOpen = false;
    int selectedShip = -1;
    InfoBox infoBox;
    int currentType = 0;
    TextButton typeA;
    TextButton typeB;
    TextButton typeC;
    ChoiceBox tutorial;
    int tutorialPage = 0;

private:
    void ClearButtons();
    void ClearBase();
    void BuildButtons();
    void BuildHeader();
    void ShowTutorialPage(const char *textId);
};
