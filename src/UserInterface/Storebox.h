#pragma once

#include "Gameplay/World/Blueprint.h"
#include "UserInterface/Button.h"
#include "UserInterface/GenericButton.h"
#include "Utilities/Animation.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <string>

class Equipment;
class InfoBox;
class ShipManager;

// One offer of a store: a button with the offer drawn on it, a copy of the
// offered blueprint's description (price in `desc.cost`), the number still
// for sale and the purchase.  The store owns its boxes through base pointers;
// the ship and the equipment window are only pointed at and relinked.
class StoreBox {
public:
    StoreBox(const std::string &buttonImage, ShipManager *shopper, Equipment *equip);
    virtual ~StoreBox();
    StoreBox(const StoreBox &) = delete;
    StoreBox &operator=(const StoreBox &) = delete;

    // Active exactly while something is left and the ship can take it.
    virtual void OnLoop();
    virtual void OnRender();
    virtual void MouseMove(int x, int y);
    // Activates when the button is active and hovered.
    virtual void MouseClick(int x, int y);
    virtual void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // The price check, then Purchase.
    virtual void Activate();
    // Sound, run flag, scrap and stock.
    virtual void Purchase();
    virtual void SetInfoBox(InfoBox *box, int forceSystemInfoWidth);
    virtual bool CanHold();
    virtual bool RequiresConfirm();
    virtual void Confirm(bool yes);
    virtual TextString GetConfirmText();
    // The value a kind keeps in the store's save block.
    virtual int GetExtraData();
    virtual void SetExtraData(int data);

    void InitBlueprint(const Blueprint *bp);
    void SetPosition(Point p);
    void RelinkShip(ShipManager *ship, Equipment *equip);
    void SetShopper(ShipManager *ship);

    // The blueprint's type, the system id or the item type; -1 without one.
    int itemId = -1;
    // Layout: 0 an equipment, augment or system offer; 1 a resource item;
    // 2 a repair offer.
    int itemBox = 0;
    std::string buttonImage;
    Button button;
    // Drawn on the button at (0, 0); owned.
    GL_Primitive *symbol = nullptr;
    Description desc;
    int count = 0;
    int cost_position = 0;
    ShipManager *shopper = nullptr;
    Equipment *equipScreen = nullptr;
    const Blueprint *pBlueprint = nullptr;
    // Drawn as equipment: short name, price and icon.
    bool bEquipmentBox = false;
    float fIconScale = 1.0f;
    Point pushIcon{0, 0};
};

class WeaponStoreBox : public StoreBox {
public:
    // An empty slot.
    WeaponStoreBox();
    WeaponStoreBox(ShipManager *shopper, Equipment *equip, const WeaponBlueprint *bp);

    void MouseMove(int x, int y) override;
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;
    bool CanHold() override;

    const WeaponBlueprint *blueprint = nullptr;
};

class DroneStoreBox : public StoreBox {
public:
    // An empty slot.
    DroneStoreBox();
    DroneStoreBox(ShipManager *shopper, Equipment *equip, const DroneBlueprint *bp);

    void MouseMove(int x, int y) override;
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;
    bool CanHold() override;

    const DroneBlueprint *blueprint = nullptr;
};

class AugmentStoreBox : public StoreBox {
public:
    // An empty slot.
    AugmentStoreBox();
    AugmentStoreBox(ShipManager *shopper, const AugmentBlueprint *bp);

    void MouseMove(int x, int y) override;
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;
    bool CanHold() override;

    const AugmentBlueprint *blueprint = nullptr;
};

// Missiles, fuel or drone parts, sold one unit at a time from a random stock.
class ItemStoreBox : public StoreBox {
public:
    // name: "missiles", "fuel" or "drones".
    ItemStoreBox(ShipManager *shopper, const std::string &name);

    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;

    const ItemBlueprint *blueprint = nullptr;
};

// A new crew member with a drawn name, looks and skills.
class CrewStoreBox : public StoreBox {
public:
    // An empty slot.
    CrewStoreBox();
    // An empty species draws one at random.
    CrewStoreBox(ShipManager *shopper, int worldLevel, const std::string &species);

    void MouseMove(int x, int y) override;
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;
    bool CanHold() override;

    std::string name;
    Animation crewPortrait;
    // The box's own copy; pBlueprint points here.
    CrewBlueprint blueprint;
};

// A ship system; the drone system comes with a free drone.  Purchases that
// replace a bay or fill the last system slot wait for a confirmation.
class SystemStoreBox : public StoreBox {
public:
    SystemStoreBox(ShipManager *shopper, Equipment *equip, int systemId);

    void OnLoop() override;
    void MouseMove(int x, int y) override;
    void Activate() override;
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;
    bool CanHold() override;
    bool RequiresConfirm() override;
    void Confirm(bool yes) override;
    TextString GetConfirmText() override;
    // The free drone's choice: 0 "DEFENSE_1", 1 "REPAIR", 2 "COMBAT_1".
    int GetExtraData() override;
    void SetExtraData(int data) override;

    const SystemBlueprint *blueprint = nullptr;
    int type = -1;
    bool bConfirming = false;
    std::string confirmString;
    std::string freeBlueprint;
    int droneChoice = 0;
};

// Hull repair: one point or every missing point, at a price per point.
class RepairStoreBox : public StoreBox {
public:
    RepairStoreBox(ShipManager *shopper, bool repairAll, int repairCost);

    // Scrap per hull point for a sector's world level: 2 up to level 2, 3 for
    // levels 3 to 5, 4 from level 6.
    static int PricePerPoint(int worldLevel);

    // Active while the hull is below its maximum; price and count follow.
    void OnLoop() override;
    void OnRender() override;
    // Takes the place of the common step: no "buy" and no purchase flag.
    void Purchase() override;
    void SetInfoBox(InfoBox *box, int forceSystemInfoWidth) override;

    bool repairAll = false;
    int repairCost = 0;
    TextString buttonText;
};
