#pragma once

#include "UserInterface/Button.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/TextButton.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class ShipManager;
class ShipSystem;
struct GL_Primitive;
struct GL_Texture;
class SystemBlueprint;

// One column of the upgrades window: a system's symbol, its level bars with
// the levels bought but not yet applied, and the price of the next level.
// A left click buys a level, a right click takes the last one back; scrap
// moves at once, the level itself waits for Accept.  A placeholder column
// (no system) only draws an empty frame.
class UpgradeBox {
public:
    UpgradeBox(ShipManager *ship, ShipSystem *system, Point location, bool subsystem);
    // A placeholder.
    UpgradeBox(Point location, bool subsystem);
    ~UpgradeBox();
    UpgradeBox(const UpgradeBox &) = delete;
    UpgradeBox &operator=(const UpgradeBox &) = delete;

    // 0 for a placeholder.
    int GetSystemId();
    void OnLoop();
    void OnRender();
    void MouseMove(int x, int y);
    void MouseClick(int x, int y);
    void MouseRightClick(int x, int y);
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // Refunds every pending level, most recent first.
    void Undo();
    // Makes the pending levels real; scrap was paid already.
    void Accept();

    // The price of the next level, or -1 when there is none to buy.
    int NextPrice();
    // What the last pending level cost, 0 when none or not in the list.
    int LastRefund();

    ShipSystem *system = nullptr;
    ShipManager *ship = nullptr;
    const SystemBlueprint *blueprint = nullptr;
    Point location;
    int tempUpgrade = 0;
    Button *currentButton = nullptr;
    std::string buttonBaseName;
    Button maxButton;
    Button boxButton;
    bool subsystem = false;
    bool isDummy = false;
    GL_Primitive *dummyBox = nullptr;

private:
    // Pays for one level when the ship has the scrap; no button test.
    void Buy();
    int Level() const;
};

// The reactor panel of the upgrades window: buys reactor power as the
// columns buy levels, and draws the price, the power label and the grid of
// 25 bars.
class ReactorButton : public Button {
public:
    static constexpr int MAX_REACTOR = 25;

    void OnRender() override;
    void OnClick() override;
    void OnRightClick() override;
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;

    // The price of the next reactor level.
    int GetReactorCost();
    // What the last pending level cost.
    int GetReactorRefund();
    void Undo();
    void Accept();

    // The reactor's power as applied, and with the pending levels.
    int Total();
    int Pending() { return Total() + tempUpgrade; }

    int tempUpgrade = 0;
    ShipManager *ship = nullptr;
    bool selected = false;

private:
    static int CostAt(int n);
    void Buy();
};

// The upgrades tab of the ship window: one column per ship system in two
// rows, the reactor panel, an undo button and a description panel.
class Upgrades : public FocusWindow {
public:
    ~Upgrades() override;

    void OnInit(ShipManager *ship);
    void Open() override;
    // Applies the pending levels, then closes.
    void Close() override;
    // Rebuilds the columns while open.
    void SetPosition(Point p) override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    void MouseRightClick(int mX, int mY) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    bool KeyDown(SDLKey sym) override;

    // Applies the pending levels without closing.
    void ConfirmUpgrades();
    int GetTempUpgrade(int systemId);
    void ClearUpgradeBoxes();

    GL_Texture *box = nullptr;
    std::vector<UpgradeBox *> vUpgradeBoxes;
    ShipManager *shipManager = nullptr;
    TextButton undoButton;
    ReactorButton reactorButton;
    InfoBox infoBox;
    Point infoBoxLoc;
    int systemCount = 0;
    // Width forced on the description panel, 0 for none; the interface sets
    // it for the language.
    int forceSystemInfoWidth = 0;

private:
    // Refunds everything pending, columns and reactor.
    void UndoAll();
    // Columns, then the reactor; nothing stays pending.
    void ApplyAll();
};
