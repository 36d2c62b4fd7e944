#pragma once

#include "UserInterface/DropBox.h"
#include "UserInterface/EquipmentBox.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/InfoBox.h"

#include <string>
#include <vector>

class AugmentBlueprint;
class DroneBlueprint;
class ProjectileFactory;
class ShipManager;
class WeaponBlueprint;

// The equipment window of the ship screens: weapon and drone slots, the
// installed augments and four cargo boxes, rearranged by dragging; also the
// sell tab of a store.  It is the single entry through which the game hands
// the player a weapon, drone or augment, and it keeps one extra item and one
// extra augment over capacity until the next jump.
class Equipment : public FocusWindow {
public:
    Equipment();

    // Builds the boxes for a ship.
    void OnInit(ShipManager *ship);
    // Deletes the boxes and the weapons this window created.
    void OnCleanup();
    // Forgets every box's item without touching the ship.
    void Restart();

    void Open() override;
    void Close() override;
    void SetPosition(Point p) override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int x, int y) override;
    void MouseClick(int x, int y) override;
    void MouseUp(int x, int y) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;

    // A jump ends whatever waited in the over-capacity panels.
    void Jump();
    // free is the caller's business; forceCargo puts a weapon or drone in the
    // hold even when a system slot is free.
    void AddWeapon(const WeaponBlueprint *bp, bool free, bool forceCargo);
    void AddDrone(const DroneBlueprint *bp, bool free, bool forceCargo);
    void AddAugment(const AugmentBlueprint *bp, bool free, bool forceCargo);
    // One item by blueprint name, as a saved run's cargo list gives it.
    void AddToCargo(const std::string &name);
    // Blueprint names to save: cargo boxes, then the over-capacity item, then
    // the over-capacity augment.
    std::vector<std::string> GetCargoHold();
    // EQUIP_WEAPON, EQUIP_DRONE or EQUIP_AUGMENT: no box at all, the
    // over-capacity ones included, can take a new item of that kind.
    bool IsCompletelyFull(int type);
    // An empty box other than the over-capacity item box can take the kind.
    bool CanHoldWeapon();
    bool CanHoldDrone();
    // Renews every box from the ship's current systems.
    void CheckContents();
    // Whether box `index` takes part in input and drawing.
    bool ValidBox(int index);
    bool DraggingCargoBox();
    bool DraggingWeapon();
    bool DraggingDrone();
    bool DraggingAugment();
    void UpdateInventory() {}

    GL_Texture *box = nullptr;
    GL_Texture *storeBox = nullptr;
    DropBox overBox;
    DropBox overAugImage;
    DropBox sellBox;
    bool bSellingItem = false;
    ShipManager *shipManager = nullptr;
    std::vector<EquipmentBox *> vEquipmentBoxes;
    std::vector<ProjectileFactory *> weaponsTrashList;
    EquipmentBox *overcapacityBox = nullptr;
    AugmentEquipBox *overAugBox = nullptr;
    int selectedEquipBox = -1;
    int draggingEquipBox = -1;
    int potentialDraggingBox = -1;
    bool bDragging = false;
    Point firstMouse{0, 0};
    Point currentMouse{0, 0};
    Point dragBoxCenter{0, 0};
    Point dragBoxOffset{0, 0};
    InfoBox infoBox;
    std::string sellCostText;
    bool bOverCapacity = false;
    bool bOverAugCapacity = false;
    // Shown as the sell tab of the store window.
    bool bStoreMode = false;
    int cargoId = 0;
    Point infoBoxLoc{0, 0};

private:
    // Gives an item to the first empty box that takes it, from `start`,
    // leaving out the over-capacity item box; false when none does.
    bool GiveToFirstEmpty(EquipmentBoxItem item, int start, bool weapon);
    // Selection of step 3 of MouseMove, optionally leaving one box out.
    void SelectHovered(int skip);
    // Information box and price for the selected or dragged box.
    void ShowPrice(int x, int y);
    // The swap of a drop from the dragged box onto the selected one.
    void DropOnSelected();
    void SellDragged();
    void EndDrag();
    void DeleteOwned();
};
