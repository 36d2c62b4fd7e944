#pragma once

#include "Gameplay/World/Blueprint.h"
#include "UserInterface/Button.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <string>
#include <vector>

class Equipment;
class ShipManager;
class StoreBox;

// The store window of one beacon: up to four sections of three offers, two
// sections a page, beside a fixed column of resource items and hull repair.
// A store is stocked once and kept for the rest of the run; the star map
// owns the stores it rebuilds from a saved run and hands them to their
// events, the interface owns the ones it creates.
class Store : public FocusWindow {
public:
    // Section kinds.
    static constexpr int STORE_WEAPONS = 0;
    static constexpr int STORE_DRONES = 1;
    static constexpr int STORE_AUGMENTS = 2;
    static constexpr int STORE_CREW = 3;
    static constexpr int STORE_SYSTEMS = 4;
    static constexpr int STORE_TOTAL = 5;
    static constexpr int STORE_ITEMS = 6;
    static constexpr int STORE_NONE = 7;

    Store();
    ~Store() override;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    void Open() override;
    // Answers a pending question no and raises the event after which the
    // world saves the run.
    void Close() override;
    void SetPosition(Point p) override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int x, int y) override;
    void MouseClick(int x, int y) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    bool KeyDown(SDLKey key) override;
    // The yes/no dialog stands above the store window's tabs.
    bool PriorityPopup() override;

    // Stocks the store for the sector level; purchases go to the ship and the
    // equipment window.
    void OnInit(ShipManager *ship, Equipment *equip, int sectorLevel);
    // Appends the three offers of one section.
    void CreateStoreBoxes(int kind, Equipment *equip);
    // The store's stock block inside the star map's block of the run save.
    void SaveStore(int fd);
    // False on a block no store writes (section count or kind out of range,
    // or cut short); the store is then empty and must not be shown.
    bool LoadStore(int fd, int worldLevel);
    void Clear();
    // The sector level; the repair prices keep the level they were made with.
    void SetWorldLevel(int level);
    void RelinkShip(ShipManager *ship, Equipment *equip);
    // Lays the window out at its position; adds the items and repair offers
    // to a freshly stocked store.
    void SetPositions();
    void InitHeading(int index, Point unused);
    bool HasType(int kind) const;

    // The labels of the buy and sell tabs, shared with the equipment window.
    static void DrawBuySellTabText();

    GL_Texture *box = nullptr;
    TextString headingTitle[4];
    Button page1;
    Button page2;
    ConfirmWindow confirmDialog;
    // The tab shown: page1 on page 1, page2 on page 2.
    Button *currentButton = nullptr;
    Description currentDescription;
    std::string unavailable;
    // Three offers a section in section order, then fuel, missiles, drone
    // parts, repair one point and repair all.  Owned.
    std::vector<StoreBox *> vStoreBoxes;
    std::vector<StoreBox *> vItemBoxes;
    ShipManager *shopper = nullptr;
    int selectedWeapon = 0;
    int selectedDrone = 0;
    InfoBox infoBox;
    Point infoBoxLoc{0, 0};
    Button exitButton;
    int worldLevel = 0;
    int sectionCount = 0;
    int types[4] = {STORE_NONE, STORE_NONE, STORE_NONE, STORE_NONE};
    bool bShowPage2 = false;
    // The offer whose purchase waits for the dialog's answer.
    StoreBox *confirmBuy = nullptr;
    // Width of the system detail texts, set by the interface for the language.
    int forceSystemInfoWidth = 0;

private:
    void ShowPage(bool second);
    // Index range [first, last) of the offers on the shown page.
    int FirstShown() const;
    int LastShown() const;
    void FillInfoBox();
};
