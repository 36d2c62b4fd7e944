#pragma once

#include "CEvent.h"
#include "UserInterface/Button.h"
#include "UserInterface/GenericButton.h"
#include "UserInterface/TextButton.h"
#include "UserInterface/TextInput.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"

#include <string>

class AugmentBlueprint;
class Blueprint;
class CrewMember;
class Drone;
class DroneSystem;
class InfoBox;
class ProjectileFactory;
class ShipManager;
class WeaponSystem;

// Item kinds shared by the equipment boxes and the windows that hold them.
enum EquipmentKind {
    EQUIP_WEAPON = 0,
    EQUIP_DRONE = 1,
    EQUIP_CREW = 2,
    EQUIP_AUGMENT = 3,
    EQUIP_CARGO = 4,
    EQUIP_NONE = 5,
};

// What a box holds: at most one field is set.  An augment whose blueprint has
// an empty name counts as none.
struct EquipmentBoxItem {
    ProjectileFactory *pWeapon = nullptr;
    Drone *pDrone = nullptr;
    CrewMember *pCrew = nullptr;
    const AugmentBlueprint *augment = nullptr;
};

// One slot of the ship's equipment as the player sees it.  The base class is
// the cargo slot: it keeps a weapon or drone by pointer and changes nothing on
// the ship.  The system kinds mirror a slot of the ship (their item is a cache
// renewed by CheckContents) and change the ship first when an item moves in or
// out.  A box never owns its item, only its images.
class EquipmentBox {
public:
    // Hit box 109 x 76 at the location.
    EquipmentBox(Point location, int slot);
    EquipmentBox(Point location, int slot, Point size);
    virtual ~EquipmentBox();
    EquipmentBox(const EquipmentBox &) = delete;
    EquipmentBox &operator=(const EquipmentBox &) = delete;

    // Moves the box and its hit box's corner; the hit box keeps its size.
    virtual void SetPosition(Point p);
    // dragging: this box's own item is being dragged.
    virtual void OnRender(bool dragging);
    virtual void RenderLabels(bool dragging);
    // At the current drawing origin.
    virtual void RenderIcon();
    virtual void SetShipManager(ShipManager *ship);
    // Strict on all four sides of the hit box.
    virtual void MouseMove(int x, int y);
    virtual void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // Rebuilds the four state images only when the kind word changes.
    virtual void UpdateBoxImage(bool dragging);
    // Forgets the item without touching the ship.
    virtual void Restart();
    virtual void AddItem(EquipmentBoxItem item);
    virtual void RemoveItem();
    virtual bool CanHoldWeapon();
    virtual bool CanHoldDrone();
    virtual bool CanHoldAugment();
    // Renews the cached item from the ship.
    virtual void CheckContents();
    // forcedEmpty: answer as if the box held nothing (its item is dragged).
    virtual int GetType(bool forcedEmpty);
    virtual bool IsCargoBox();
    virtual bool CanHoldCrew();
    // Whether the slot is in service at all.
    virtual bool CanDoJob();

    // Forgets the state images without destroying them and builds the
    // overlay again.
    void InitPrimitives();
    void ForceHitBox(Globals::Rect r) { hitBox = r; }
    void SetBlocked(bool blocked) { bBlocked = blocked; }
    // 0-255 components; white means no overlay.
    void SetColor(GL_Color color) { overlayColor = color; }
    bool IsEmpty() const;
    // The item's price; 0 for a crew member or nothing.
    int GetItemValue() const;
    const Blueprint *GetBlueprint() const;
    // Fills the information box with the item; nothing when empty.
    void SetBlueprint(InfoBox *box, bool detailed);
    EquipmentBoxItem GetItem() const { return item; }
    Point GetPosition() const { return location; }
    Globals::Rect GetHitBox() const { return hitBox; }

    // The kind word of the state images for an item kind.
    static std::string KindWord(int kind);

    GL_Primitive *blocked_overlay = nullptr;
    GL_Color overlayColor{255.0f, 255.0f, 255.0f, 1.0f};
    std::string imageName;
    GL_Primitive *empty = nullptr;
    GL_Primitive *full = nullptr;
    GL_Primitive *selected_empty = nullptr;
    GL_Primitive *selected_full = nullptr;
    WeaponSystem *weaponSys = nullptr;
    DroneSystem *droneSys = nullptr;
    Point location;
    Globals::Rect hitBox;
    EquipmentBoxItem item;
    bool bMouseHovering = false;
    bool bGlow = false;
    bool bBlocked = false;
    int slot;
    bool bLocked = false;
    int value = 0;
    bool bPermanentLock = false;
    bool blockDetailed = false;

protected:
    void DestroyStateImages();
    // The frame and its name drawn at the current origin.
    void RenderFrame(bool dragging);
};

// Slot n of the ship's weapon system.
class WeaponEquipBox : public EquipmentBox {
public:
    WeaponEquipBox(Point location, WeaponSystem *sys, int slot);

    void SetShipManager(ShipManager *ship) override;
    void AddItem(EquipmentBoxItem item) override;
    void RemoveItem() override;
    bool CanHoldWeapon() override;
    bool CanHoldDrone() override;
    bool CanHoldAugment() override;
    void CheckContents() override;
    int GetType(bool forcedEmpty) override;
    bool IsCargoBox() override;
    bool CanDoJob() override;
};

// Slot n of the ship's drone system.
class DroneEquipBox : public EquipmentBox {
public:
    DroneEquipBox(Point location, DroneSystem *sys, int slot);

    void SetShipManager(ShipManager *ship) override;
    void AddItem(EquipmentBoxItem item) override;
    void RemoveItem() override;
    bool CanHoldWeapon() override;
    bool CanHoldDrone() override;
    bool CanHoldAugment() override;
    void CheckContents() override;
    int GetType(bool forcedEmpty) override;
    bool IsCargoBox() override;
    bool CanDoJob() override;
};

// Entry n of the ship's augment list, 235 x 40.  Without a ship it only keeps
// and shows its augment.
class AugmentEquipBox : public EquipmentBox {
public:
    AugmentEquipBox(Point location, ShipManager *ship, int slot);

    // The whole box with its name, at the current origin: how a dragged
    // augment follows the pointer.
    void RenderIcon() override;
    void SetShipManager(ShipManager *ship) override;
    void AddItem(EquipmentBoxItem item) override;
    void RemoveItem() override;
    bool CanHoldWeapon() override;
    bool CanHoldDrone() override;
    bool CanHoldAugment() override;
    void CheckContents() override;
    int GetType(bool forcedEmpty) override;
    bool IsCargoBox() override;
    bool CanDoJob() override;

    ShipManager *ship = nullptr;
};

// A crew slot of the crew window: portrait, name with a quick rename, and a
// dismiss button the window confirms.
class CrewEquipBox : public EquipmentBox {
public:
    CrewEquipBox(Point location, ShipManager *ship, int slot);
    ~CrewEquipBox() override;

    void SetPosition(Point p) override;
    void OnRender(bool dragging) override;
    void RenderLabels(bool dragging) override;
    void SetShipManager(ShipManager *ship) override;
    void MouseMove(int x, int y) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void AddItem(EquipmentBoxItem item) override;
    // Dismisses the crew member.
    void RemoveItem() override;
    bool CanHoldWeapon() override;
    bool CanHoldDrone() override;
    bool CanHoldAugment() override;
    void CheckContents() override;
    int GetType(bool forcedEmpty) override;
    bool IsCargoBox() override;
    bool CanHoldCrew() override;

    void RenderLabels(bool dragging, bool isNew);
    void MouseClick();
    void OnKeyDown(SDLKey key);
    void OnKeyUp(SDLKey key);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // One-shot: a dismiss was asked for.
    bool GetConfirmDelete();
    // Ends a quick rename without applying the name.
    void CloseRename();

    ShipManager *ship = nullptr;
    bool bDead = false;
    TextButton deleteButton;
    TextButton renameButton;
    bool bShowDelete = true;
    bool bShowRename = true;
    bool bQuickRenaming = false;
    TextInput nameInput;
    GL_Primitive *box = nullptr;
    GL_Primitive *box_on = nullptr;
    bool bConfirmDelete = false;

protected:
    // Ends a quick rename and applies the typed name.
    void ApplyRename();
    // The rename part of a click: starts on the name, else ends a running
    // rename with the typed name.
    void RenameClick();
};

// The hangar's crew slot: a customise button opens a panel with renaming and
// the looks.
class CrewCustomizeBox : public CrewEquipBox {
public:
    CrewCustomizeBox(Point location, ShipManager *ship, int slot);
    ~CrewCustomizeBox() override;

    void OnRender(bool dragging) override;
    void MouseMove(int x, int y) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void CheckContents() override;

    void SetCustomizeMode(Point p);
    bool ContainsPoint(int x, int y);
    void MouseClick();

    TextButton customizeButton;
    bool bCustomizing = false;
    Point customizeLocation{0, 0};
    TextButton acceptButton;
    TextButton bigRenameButton;
    Button leftButton;
    Button rightButton;
    bool bRenaming = false;
    bool haveCustomizeTouch = false;
    bool customizeActivated = false;
    GL_Primitive *box = nullptr;
    GL_Primitive *box_on = nullptr;
    GL_Texture *bigBox = nullptr;

private:
    // One press of an arrow: the other sex, then the next or previous look.
    void StepLooks(bool forward);
    // What a panel button does when clicked or tapped.
    void PressPanelButton(const GenericButton *pressed);
};
