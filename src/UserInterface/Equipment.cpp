/*
 * Manages the ship's weapons, drones, augments and cargo as one list of boxes between which items
 * are dragged. The list has a fixed order that the index arithmetic depends on: weapon slots,
 * drone slots, three augments, four cargo boxes, then the two over-capacity boxes. Mouse and touch
 * input both choose a selected box, start a drag from it, and end by selling the item or by moving
 * or swapping it through DropOnSelected. New items go to the ship if it has room, then to a free
 * box, and at last to an over-capacity box, which opens the window. OnInit must build the boxes
 * before items can be added, and the window keeps ownership of the boxes and of the weapons it
 * creates.
 */
#include "UserInterface/Equipment.h"

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/Store.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>

namespace {

constexpr GL_Color WHITE(1, 1, 1, 1);
constexpr int SYSTEM_WEAPONS_ID = 3;
constexpr int SYSTEM_DRONES_ID = 4;
// Where both over-capacity panels stand, relative to the window.
const Point OVER_PANEL(-275, 100);
constexpr int OVER_PANEL_WIDTH = 272;

// An augment blueprint without a name counts as no augment, just like a null pointer.
bool Named(const AugmentBlueprint *augment) { return augment != nullptr && !augment->name.empty(); }

}  // namespace

Equipment::Equipment() {}

/*-------------------------------- Building --------------------------------*/

void Equipment::DeleteOwned()
{
    // The two over-capacity boxes are in this list as well, so they are freed here and their own
    // pointers are merely cleared.
    for (EquipmentBox *equipBox : vEquipmentBoxes) delete equipBox;
    vEquipmentBoxes.clear();
    overcapacityBox = nullptr;
    overAugBox = nullptr;
    // Frees the weapons that AddWeapon created, so a weapon still in use must be taken off this
    // list first, as OnInit does.
    for (ProjectileFactory *weapon : weaponsTrashList) delete weapon;
    weaponsTrashList.clear();
}

void Equipment::OnInit(ShipManager *ship)
{
    // Built again for the same ship: a weapon created here and since mounted
    // lives on in the weapon system, so it must outlive the rebuild.
    std::vector<ProjectileFactory *> kept;
    if (ship != nullptr && ship == shipManager && ship->GetWeaponSystem() != nullptr) {
        const std::vector<ProjectileFactory *> mounted = ship->GetWeaponSystem()->weapons;
        for (ProjectileFactory *weapon : weaponsTrashList) {
            if (std::find(mounted.begin(), mounted.end(), weapon) != mounted.end()) kept.push_back(weapon);
        }
        // The kept weapons leave the list so that DeleteOwned does not free them. They are put
        // back right after it, so that they are still freed at a later cleanup.
        weaponsTrashList.erase(std::remove_if(weaponsTrashList.begin(), weaponsTrashList.end(),
                                              [&](ProjectileFactory *w) {
                                                  return std::find(kept.begin(), kept.end(), w) != kept.end();
                                              }),
                               weaponsTrashList.end());
    }
    DeleteOwned();
    weaponsTrashList = kept;

    shipManager = ship;
    bOverCapacity = false;
    bOverAugCapacity = false;
    selectedEquipBox = -1;
    draggingEquipBox = -1;
    potentialDraggingBox = -1;
    bDragging = false;
    bSellingItem = false;

    ResourceControl &resources = ResourceControl::GlobalResources;
    box = resources.GetImageId("upgradeUI/Equipment/equipment_main.png");
    storeBox = resources.GetImageId("storeUI/store_sell_main.png");

    overBox.OnInit(OVER_PANEL, false, TextString("overcapacity_item_title"), TextString("overcapacity_item_text1"),
                   100, TextString("overcapacity_item_text2"));
    overAugImage.OnInit(OVER_PANEL, false, TextString("overcapacity_aug_title"), TextString("overcapacity_aug_text1"),
                        65, TextString("overcapacity_aug_text2"));
    sellBox.OnInit(Point(0, 0), true, TextString("sell_box_title"), TextString("sell_box_text"), 0,
                   TextString("", true));

    // Without a ship the box list stays empty; the methods that add items test for that and
    // return.
    if (ship == nullptr) return;
    const int weaponSlots = ship->myBlueprint.weaponSlots;
    const int droneSlots = ship->myBlueprint.droneSlots;
    // The order in which boxes are added fixes their indices. With four weapon and two drone
    // slots, weapons are 0 to 3, drones 4 and 5, augments 6 to 8, cargo 9 to 12 (cargoId is 9),
    // and the over-capacity boxes 13 and 14. SetPosition, ValidBox and GetCargoHold rely on this
    // order.
    for (int i = 0; i < weaponSlots; i++) {
        vEquipmentBoxes.push_back(new WeaponEquipBox(Point(0, 0), ship->GetWeaponSystem(), i));
    }
    for (int i = 0; i < droneSlots; i++) {
        vEquipmentBoxes.push_back(new DroneEquipBox(Point(0, 0), ship->GetDroneSystem(), i));
    }
    for (int i = 0; i < 3; i++) vEquipmentBoxes.push_back(new AugmentEquipBox(Point(0, 0), ship, i));
    cargoId = static_cast<int>(vEquipmentBoxes.size());
    for (int i = 0; i < 4; i++) vEquipmentBoxes.push_back(new EquipmentBox(Point(0, 0), i));
    overcapacityBox = new EquipmentBox(Point(0, 0), 4);
    vEquipmentBoxes.push_back(overcapacityBox);
    overAugBox = new AugmentEquipBox(Point(0, 0), nullptr, 4);
    vEquipmentBoxes.push_back(overAugBox);

    // New boxes start at (0, 0), so a window that already has its place must lay them out again.
    SetPosition(position);
    for (EquipmentBox *equipBox : vEquipmentBoxes) equipBox->CheckContents();
}

// The ship pointer is dropped along with the boxes, so ValidBox and the adding methods refuse to
// work until the next OnInit.
void Equipment::OnCleanup()
{
    DeleteOwned();
    shipManager = nullptr;
    selectedEquipBox = -1;
    draggingEquipBox = -1;
    potentialDraggingBox = -1;
    bDragging = false;
}

void Equipment::Restart()
{
    for (EquipmentBox *equipBox : vEquipmentBoxes) equipBox->Restart();
}

void Equipment::Open()
{
    FocusWindow::Open();
    // A drag left over from the last time would point at a selection that is reset here.
    EndDrag();
    selectedEquipBox = -1;
    infoBox.Clear();
    for (EquipmentBox *equipBox : vEquipmentBoxes) {
        equipBox->CheckContents();
        equipBox->bGlow = false;
    }
}

void Equipment::Close() { FocusWindow::Close(); }

void Equipment::SetPosition(Point p)
{
    FocusWindow::SetPosition(p);
    // A window not placed yet (the unset point) keeps its boxes where they are.
    if (shipManager == nullptr || vEquipmentBoxes.empty() || p == Point()) return;
    // The slot counts come from the boxes, not the ship: the command
    // interface places its windows while relinking, when the ship they were
    // built for may already be gone.
    int weaponSlots = 0;
    while (vEquipmentBoxes[weaponSlots]->GetType(false) == EQUIP_WEAPON) weaponSlots++;
    // Of the boxes before cargo, what remains after the three augments and the weapons are drones:
    // 9 - 3 - 4 gives 2.
    const int droneSlots = cargoId - 3 - weaponSlots;
    int index = 0;
    for (int i = 0; i < weaponSlots; i++) {
        // Each slot short of four shifts the row right by 58, about half the 117 spacing, so a
        // shorter row stays centred. Four slots start at offsets 63, 180, 297 and 414, three at
        // 121, 238 and 355.
        vEquipmentBoxes[index++]->SetPosition(Point(p.x + 63 + 58 * (4 - weaponSlots) + 117 * i, p.y + 70));
    }
    for (int i = 0; i < droneSlots; i++) {
        vEquipmentBoxes[index++]->SetPosition(Point(p.x + 63 + 58 * (4 - droneSlots) + 117 * i, p.y + 180));
    }
    for (int i = 0; i < 3; i++) vEquipmentBoxes[index++]->SetPosition(Point(p.x + 330, p.y + 293 + 60 * i));
    const Point cargo[4] = {Point(30, 293), Point(160, 293), Point(30, 373), Point(160, 373)};
    for (const Point &c : cargo) vEquipmentBoxes[index++]->SetPosition(Point(p.x + c.x, p.y + c.y));

    const Point o = overBox.position;
    // The box sits in the room that the panel leaves below its body text. Its hit area is then
    // widened to the whole panel, so an item can be dropped anywhere on it.
    overcapacityBox->SetPosition(Point(p.x + o.x + 80, p.y + o.y + overBox.GetBodySpaceOffset()));
    overcapacityBox->ForceHitBox(Globals::Rect{p.x + o.x, p.y + o.y, OVER_PANEL_WIDTH, overBox.GetHeight()});
    const Point a = overAugImage.position;
    overAugBox->SetPosition(Point(p.x + a.x + 19, p.y + a.y + overAugImage.GetBodySpaceOffset() + 4));
    overAugBox->ForceHitBox(Globals::Rect{p.x + a.x, p.y + a.y, OVER_PANEL_WIDTH, overAugImage.GetHeight()});

    // Unlike the two over-capacity panels, whose positions stay relative to the window, this one
    // is stored in screen coordinates. OnRender and the hit tests depend on that difference.
    sellBox.position = Point(p.x - 275, p.y + 100);
    infoBox.location = Point(p.x + 600, p.y - 25);
    infoBoxLoc = Point(p.x + 600, p.y);
}

/*------------------------------- Which boxes -------------------------------*/

bool Equipment::ValidBox(int index)
{
    // Tells whether a box is in play at all: a box that fails is neither drawn nor given input,
    // and it cannot be selected. Any index is accepted, including -1 for none.
    if (shipManager == nullptr || index < 0 || index >= static_cast<int>(vEquipmentBoxes.size())) return false;
    const int weaponSlots = shipManager->myBlueprint.weaponSlots;
    const int droneSlots = shipManager->myBlueprint.droneSlots;
    const int last = static_cast<int>(vEquipmentBoxes.size()) - 1;
    // Slots of a system that the ship does not have stay in the list but are left out; OnRender
    // prints a notice in their place.
    if (index < weaponSlots && !shipManager->HasSystem(SYSTEM_WEAPONS_ID)) return false;
    if (index >= weaponSlots && index < weaponSlots + droneSlots && !shipManager->HasSystem(SYSTEM_DRONES_ID)) {
        return false;
    }
    // The last two entries are the over-capacity boxes, in play only while an item has overflowed
    // into them.
    if (index == last - 1 && !bOverCapacity) return false;
    if (index == last && !bOverAugCapacity) return false;
    return true;
}

void Equipment::CheckContents()
{
    if (shipManager == nullptr) return;
    for (EquipmentBox *equipBox : vEquipmentBoxes) {
        // The system pointers are handed over anew on each call, so a box follows the ship when a
        // system appears after the boxes were built.
        equipBox->weaponSys = shipManager->GetWeaponSystem();
        equipBox->droneSys = shipManager->GetDroneSystem();
        equipBox->CheckContents();
    }
}

// The drag flag is tested first because draggingEquipBox is -1 outside a drag and must not be used
// as an index.
bool Equipment::DraggingCargoBox() { return bDragging && vEquipmentBoxes[draggingEquipBox]->IsCargoBox(); }
bool Equipment::DraggingWeapon() { return bDragging && vEquipmentBoxes[draggingEquipBox]->item.pWeapon != nullptr; }
bool Equipment::DraggingDrone() { return bDragging && vEquipmentBoxes[draggingEquipBox]->item.pDrone != nullptr; }
bool Equipment::DraggingAugment() { return bDragging && Named(vEquipmentBoxes[draggingEquipBox]->item.augment); }

/*------------------------------ Frame and drop -----------------------------*/

void Equipment::OnLoop()
{
    // The contents are refreshed first, since the tests below judge the items in the boxes.
    CheckContents();
    EquipmentBox *dragged = bDragging ? vEquipmentBoxes[draggingEquipBox] : nullptr;
    for (EquipmentBox *target : vEquipmentBoxes) {
        // With nothing dragged, marks from the last drag are wiped.
        if (dragged == nullptr) {
            target->SetBlocked(false);
            target->SetColor(COLOR_WHITE);
            continue;
        }
        const EquipmentBoxItem &d = dragged->item;
        // Weapons and drones may be dropped on a filled box, which makes a swap. An augment needs
        // an empty box, unless the over-capacity augment box is one of the two ends. Two cargo
        // boxes can exchange whatever they hold. Blocked boxes are then passed over by
        // SelectHovered, so this test decides where a drop can land.
        const bool accepts = (d.pWeapon && target->CanHoldWeapon()) || (d.pDrone && target->CanHoldDrone()) ||
                             (Named(d.augment) && target->CanHoldAugment() && target->IsEmpty()) ||
                             (dragged->IsCargoBox() && target->IsCargoBox()) ||
                             (dragged == overAugBox && target->CanHoldAugment()) ||
                             (target == overAugBox && dragged->CanHoldAugment());
        if (accepts) {
            target->SetBlocked(false);
            target->SetColor(COLOR_WHITE);
            // Green marks the possible targets for a weapon or drone; for an augment they stay
            // white.
            if (d.pWeapon || d.pDrone) target->SetColor(COLOR_GREEN);
        } else {
            target->SetBlocked(true);
            target->SetColor(COLOR_RED);
        }
    }
}

// Selects a box from the hover flags, which the caller must have updated first. The box with index
// skip is never chosen, and -1 skips none. If no box fits, selectedEquipBox keeps its value, so
// callers reset it beforehand.
void Equipment::SelectHovered(int skip)
{
    for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
        const int index = static_cast<int>(i);
        EquipmentBox *equipBox = vEquipmentBoxes[i];
        if (index == skip || !ValidBox(index) || !equipBox->bMouseHovering) continue;
        // During a drag an empty box is a good target and only blocked ones are passed over;
        // otherwise an empty box has nothing to show.
        if (bDragging) {
            if (equipBox->bBlocked) continue;
        } else if (equipBox->IsEmpty()) {
            continue;
        }
        // A later hovered box wins over an earlier one.
        for (EquipmentBox *other : vEquipmentBoxes) other->bGlow = false;
        selectedEquipBox = index;
        equipBox->bGlow = true;
    }
}

void Equipment::ShowPrice(int x, int y)
{
    infoBox.Clear();
    sellCostText.clear();
    if (selectedEquipBox != -1) vEquipmentBoxes[selectedEquipBox]->SetBlueprint(&infoBox, false);
    const bool nothingPriced =
        selectedEquipBox == -1 || (vEquipmentBoxes[selectedEquipBox]->IsEmpty() && !bDragging);
    // Nothing under the pointer and no drag: the sale state is reset too, so a later release
    // cannot sell.
    if (nothingPriced && !bDragging) {
        bSellingItem = false;
        sellBox.selectedImage = 0;
        return;
    }
    // While dragging, the price is that of the dragged item, even though the information shown
    // belongs to the box under the pointer.
    const EquipmentBox *priced = vEquipmentBoxes[bDragging ? draggingEquipBox : selectedEquipBox];
    // Items sell for half their value, rounded down: 45 gives 22. SellDragged uses the same sum,
    // so the two must change together.
    sellCostText = std::to_string(priced->GetItemValue() / 2);
    // MouseUp acts on this flag, so whether a release sells was settled by the last move.
    bSellingItem = bDragging && bStoreMode && sellBox.Contains(x, y);
    sellBox.selectedImage = bSellingItem ? 1 : 0;
}

void Equipment::MouseMove(int x, int y)
{
    // The base window gets no pointer moves during a drag.
    if (!bDragging) FocusWindow::MouseMove(x, y);
    currentMouse = Point(x, y);
    // The selection is rebuilt from nothing on each move, so leaving a box also deselects it.
    selectedEquipBox = -1;
    for (EquipmentBox *equipBox : vEquipmentBoxes) equipBox->bGlow = false;
    for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
        if (ValidBox(static_cast<int>(i))) vEquipmentBoxes[i]->MouseMove(x, y);
    }
    SelectHovered(-1);
    ShowPrice(x, y);
}

void Equipment::MouseClick(int x, int y)
{
    FocusWindow::MouseClick(x, y);
    // Uses the selection made by the last MouseMove rather than the click position. The item stays
    // in its box during the drag; only the state of the drag is recorded.
    if (selectedEquipBox == -1 || vEquipmentBoxes[selectedEquipBox]->IsEmpty()) return;
    bDragging = true;
    draggingEquipBox = selectedEquipBox;
    firstMouse = currentMouse;
}

void Equipment::SellDragged()
{
    EquipmentBox *dragged = vEquipmentBoxes[draggingEquipBox];
    // The value must be read before RemoveItem empties the box.
    shipManager->ModifyScrapCount(dragged->GetItemValue() / 2, false);
    SoundControl::Sounds.PlaySoundMix("buy", -1.0f, false);
    dragged->RemoveItem();
    sellBox.selectedImage = 0;
}

void Equipment::DropOnSelected()
{
    EquipmentBox *from = vEquipmentBoxes[draggingEquipBox];
    EquipmentBox *to = vEquipmentBoxes[selectedEquipBox];
    // Both items are read before either box changes the ship.
    const EquipmentBoxItem d = from->item;
    // Copies are needed, because the calls below change the boxes that these items came from.
    const EquipmentBoxItem t = to->item;
    // Into an empty box the item simply moves and its source is cleared. Otherwise the source
    // takes the target's old item, and the target then receives the dragged one.
    if (to->IsEmpty()) {
        from->RemoveItem();
    } else {
        // Augments leave before they arrive: the ship holds three at most.
        if (Named(d.augment)) from->RemoveItem();
        from->AddItem(t);
    }
    // The same rule for the other side: an augment in the target is removed before the new item
    // goes in.
    if (Named(t.augment)) to->RemoveItem();
    to->AddItem(d);
}

void Equipment::EndDrag()
{
    bDragging = false;
    draggingEquipBox = -1;
}

void Equipment::MouseUp(int x, int y)
{
    // A release over no box, or over the box where the drag began, changes nothing, since the item
    // never left its box.
    if (!bDragging) return;
    if (bSellingItem) {
        SellDragged();
    } else if (selectedEquipBox != -1 && selectedEquipBox != draggingEquipBox) {
        DropOnSelected();
    }
    EndDrag();
}

/*--------------------------------- Drawing --------------------------------*/

void Equipment::OnRender()
{
    ResourceControl &resources = ResourceControl::GlobalResources;
    CSurface::GL_PushMatrix();
    if (bStoreMode) {
        // Drawn before the translation below, as its position is already in screen coordinates.
        // The over-capacity panels are drawn after it, as theirs are relative to the window.
        sellBox.sellCostText = sellCostText;
        sellBox.OnRender();
    }
    CSurface::GL_Translate(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
    if (bStoreMode) {
        resources.RenderImage(storeBox, 0, 0, 0, WHITE, 1.0f, false);
    } else {
        resources.RenderImage(box, 0, -7, 0, WHITE, 1.0f, false);
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    if (bStoreMode) Store::DrawBuySellTabText();
    // Each heading on its section's light band.
    const struct {
        const char *id;
        int x, y;
    } headings[] = {{"equipment_frame_weapons", 18, 44},
                    {"equipment_frame_drones", 18, 154},
                    {"equipment_frame_cargo", 18, 264},
                    {"equipment_frame_augments", 307, 264}};
    for (const auto &heading : headings) {
        const text_fit::Box band(float(heading.x - 4), float(heading.y - 4), 170.0f, 26.0f);
        freetype::easy_print(62, heading.x, heading.y, TextString(heading.id).GetText());
    }
    CSurface::GL_SetColor(WHITE);
    if (bOverCapacity) overBox.OnRender();
    if (bOverAugCapacity) overAugImage.OnRender();
    CSurface::GL_PopMatrix();

    for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
        const int index = static_cast<int>(i);
        if (ValidBox(index)) vEquipmentBoxes[i]->OnRender(bDragging && index == draggingEquipBox);
    }
    // Labels get a pass of their own after all boxes are drawn, so that a neighbouring box cannot
    // cover them.
    for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
        const int index = static_cast<int>(i);
        if (ValidBox(index)) vEquipmentBoxes[i]->RenderLabels(bDragging && index == draggingEquipBox);
    }
    infoBox.OnRender();

    if (shipManager != nullptr) {
        CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_ON));
        const std::string none = TextString("equipment_no_system").GetText();
        if (!shipManager->HasSystem(SYSTEM_WEAPONS_ID)) {
            freetype::easy_printCenter(63, static_cast<float>(position.x + 301), static_cast<float>(position.y + 93),
                                       none);
        }
        if (!shipManager->HasSystem(SYSTEM_DRONES_ID)) {
            freetype::easy_printCenter(63, static_cast<float>(position.x + 301),
                                       static_cast<float>(position.y + 203), none);
        }
        CSurface::GL_SetColor(WHITE);
    }
    FocusWindow::OnRender();

    // The dragged icon is drawn last and at the pointer, so it lies over everything else in the
    // window.
    if (bDragging) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(currentMouse.x), static_cast<float>(currentMouse.y), 0.0f);
        vEquipmentBoxes[draggingEquipBox]->RenderIcon();
        CSurface::GL_PopMatrix();
    }
}

/*---------------------------------- Touch ---------------------------------*/

void Equipment::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!bDragging) FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
    currentMouse = Point(x, y);
    // During a drag the boxes are tested against the middle of the dragged box, not the finger.
    // For a box at (100, 200) with centre offset (50, 33), touched at (110, 210), the drag offset
    // is (-40, -23); a finger at (300, 300) then tests the point (340, 323).
    const Point touch = bDragging ? Point(x - dragBoxOffset.x, y - dragBoxOffset.y) : Point(x, y);
    for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
        if (ValidBox(static_cast<int>(i))) {
            vEquipmentBoxes[i]->OnTouch(action, id, touch.x, touch.y, initialX, initialY);
        }
        vEquipmentBoxes[i]->bGlow = false;
    }
    infoBox.Clear();

    // A cancelled touch keeps the earlier selection, which the cancel case below still needs.
    if (action != TOUCH_CANCEL) {
        selectedEquipBox = -1;
        // The dragged box is skipped, so during a drag -1 means that the item is over no other
        // usable box.
        SelectHovered(bDragging ? draggingEquipBox : -1);
    }

    switch (action) {
    case TOUCH_DOWN:
        // A touch only marks a candidate; the drag begins once the finger has moved far enough, so
        // a tap merely selects.
        potentialDraggingBox =
            selectedEquipBox != -1 && !vEquipmentBoxes[selectedEquipBox]->IsEmpty() ? selectedEquipBox : -1;
        break;
    case TOUCH_MOVE:
        if (!bDragging && potentialDraggingBox != -1) {
            const int dx = x - initialX;
            const int dy = y - initialY;
            // Compares squared distances, so the finger must travel more than 9 pixels. A move of
            // (9, 0) gives 81 and is not enough; (7, 6) gives 85 and starts the drag.
            if (dx * dx + dy * dy > 81) {
                EquipmentBox *picked = vEquipmentBoxes[potentialDraggingBox];
                bDragging = true;
                draggingEquipBox = potentialDraggingBox;
                potentialDraggingBox = -1;
                firstMouse = Point(initialX, initialY);
                // The centre depends on the kind of box picked up, as augment boxes have a
                // different shape.
                dragBoxCenter = picked->CanHoldAugment() ? Point(117, 20) : Point(50, 33);
                dragBoxOffset = Point(initialX - (picked->location.x + dragBoxCenter.x),
                                      initialY - (picked->location.y + dragBoxCenter.y));
            }
        }
        break;
    case TOUCH_UP:
        if (bDragging) {
            // This flag was set at the end of the previous touch event, so the last move decides
            // the sale rather than the point of release.
            if (bSellingItem) {
                SellDragged();
                infoBox.Clear();
                sellCostText.clear();
                bSellingItem = false;
            } else if (selectedEquipBox == -1) {
                // Dropped outside the other boxes, the item stays where it was and its own box is
                // selected again.
                selectedEquipBox = draggingEquipBox;
                vEquipmentBoxes[selectedEquipBox]->bGlow = true;
            } else if (selectedEquipBox != draggingEquipBox) {
                // Remembered before the drop so that the item can be found again afterwards by its
                // pointers.
                const EquipmentBoxItem moved = vEquipmentBoxes[draggingEquipBox]->item;
                DropOnSelected();
                // Refreshes the box contents from the ship before the search below reads them.
                OnLoop();
                // The box that now holds the moved item is the one shown.
                for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
                    const EquipmentBoxItem &now = vEquipmentBoxes[i]->item;
                    if (ValidBox(static_cast<int>(i)) && !vEquipmentBoxes[i]->IsEmpty() &&
                        now.pWeapon == moved.pWeapon && now.pDrone == moved.pDrone &&
                        now.augment == moved.augment) {
                        selectedEquipBox = static_cast<int>(i);
                    }
                }
                vEquipmentBoxes[selectedEquipBox]->bGlow = true;
            }
            EndDrag();
        }
        potentialDraggingBox = -1;
        break;
    case TOUCH_CANCEL:
        // Selection returns to the box the item came from; as nothing was moved yet, there is
        // nothing to undo.
        if (bDragging) selectedEquipBox = draggingEquipBox;
        for (size_t i = 0; i < vEquipmentBoxes.size(); i++) {
            vEquipmentBoxes[i]->bGlow =
                static_cast<int>(i) == selectedEquipBox && !vEquipmentBoxes[i]->IsEmpty();
        }
        EndDrag();
        bSellingItem = false;
        potentialDraggingBox = -1;
        break;
    }

    // Information and price for the selected box, or the dragged one.
    infoBox.Clear();
    sellCostText.clear();
    // While the item is dragged over no other box, its own box supplies the text and price. After
    // a release the drag has ended, so only the selection counts.
    const int shown = selectedEquipBox != -1 ? selectedEquipBox : draggingEquipBox;
    if (shown != -1 && !vEquipmentBoxes[shown]->IsEmpty()) {
        vEquipmentBoxes[shown]->SetBlueprint(&infoBox, false);
        sellCostText = std::to_string(vEquipmentBoxes[shown]->GetItemValue() / 2);
    }
    // Prepares the sale for the next event. A release has already ended the drag by now, so this
    // runs for a touch that is still going on.
    if (bDragging && bStoreMode) {
        bSellingItem = sellBox.Contains(x, y);
        sellBox.selectedImage = bSellingItem ? 1 : 0;
    }
}

/*------------------------------ Adding items ------------------------------*/

bool Equipment::GiveToFirstEmpty(EquipmentBoxItem item, int start, bool weapon)
{
    // Starting at cargoId leaves out the ship's own slots; starting at 0 tries them first.
    for (size_t i = std::max(start, 0); i < vEquipmentBoxes.size(); i++) {
        EquipmentBox *equipBox = vEquipmentBoxes[i];
        // The over-capacity box is not a normal place; a false result tells the caller to use it
        // and to open the window.
        if (equipBox == overcapacityBox || !equipBox->IsEmpty()) continue;
        if (weapon ? !equipBox->CanHoldWeapon() : !equipBox->CanHoldDrone()) continue;
        equipBox->AddItem(item);
        return true;
    }
    return false;
}

void Equipment::AddWeapon(const WeaponBlueprint *bp, bool, bool forceCargo)
{
    if (shipManager == nullptr || bp == nullptr || vEquipmentBoxes.empty()) return;
    const int weaponSlots = shipManager->myBlueprint.weaponSlots;
    const bool hasSystem = shipManager->HasSystem(SYSTEM_WEAPONS_ID);
    // The direct way: the ship creates and mounts the weapon itself, and the boxes then pick it up
    // through CheckContents.
    if (!forceCargo && hasSystem && shipManager->GetWeaponTotal() < weaponSlots) {
        shipManager->AddWeapon(bp, -1);
        CheckContents();
        return;
    }
    auto *weapon = new ProjectileFactory(bp, shipManager->GetShipId());
    // This list owns the new weapon from here on, wherever it is moved later.
    weaponsTrashList.push_back(weapon);
    EquipmentBoxItem item;
    item.pWeapon = weapon;
    // Forced cargo or full slots start the search at the cargo boxes. Otherwise, as when the
    // weapon system is lacking, it starts at box 0 and each box's CanHoldWeapon decides.
    const int start = forceCargo || shipManager->GetWeaponTotal() == weaponSlots ? cargoId : 0;
    if (GiveToFirstEmpty(item, start, true)) return;
    Open();
    overcapacityBox->AddItem(item);
    // Until this flag is set, ValidBox keeps the over-capacity box hidden and out of reach.
    bOverCapacity = true;
}

void Equipment::AddDrone(const DroneBlueprint *bp, bool, bool forceCargo)
{
    if (shipManager == nullptr || bp == nullptr || vEquipmentBoxes.empty()) return;
    const int droneSlots = shipManager->myBlueprint.droneSlots;
    const bool hasSystem = shipManager->HasSystem(SYSTEM_DRONES_ID);
    if (!forceCargo && hasSystem && shipManager->GetDroneTotal() < droneSlots) {
        shipManager->AddDrone(bp, -1);
        CheckContents();
        return;
    }
    EquipmentBoxItem item;
    // The ship makes the drone, so unlike a weapon it is not entered in a list for this window to
    // free. Null means that none was made, and nothing is added.
    item.pDrone = shipManager->CreateDrone(bp);
    if (item.pDrone == nullptr) return;
    // Same choice of starting box as in AddWeapon, here by the number of drones.
    const int start = forceCargo || shipManager->GetDroneTotal() == droneSlots ? cargoId : 0;
    if (GiveToFirstEmpty(item, start, false)) return;
    Open();
    overcapacityBox->AddItem(item);
    bOverCapacity = true;
}

void Equipment::AddAugment(const AugmentBlueprint *bp, bool, bool)
{
    if (shipManager == nullptr || bp == nullptr || vEquipmentBoxes.empty()) return;
    // Augments have no place in cargo: both flags are ignored, and one that the ship refuses goes
    // straight to its own over-capacity box.
    if (shipManager->AddAugmentation(bp->name)) {
        CheckContents();
        return;
    }
    Open();
    EquipmentBoxItem item;
    item.augment = bp;
    overAugBox->AddItem(item);
    bOverAugCapacity = true;
}

void Equipment::AddToCargo(const std::string &name)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    // The name is looked up as a weapon, a drone and an augment in turn, and each match is added.
    // A weapon or drone blueprint with zero power is passed over, as is an augment without a name.
    // Weapons and drones are forced into cargo even when the ship has a free slot.
    const WeaponBlueprint *weapon = blueprints.GetWeaponBlueprint(name);
    if (weapon != nullptr && weapon->power != 0) AddWeapon(weapon, true, true);
    const DroneBlueprint *drone = blueprints.GetDroneBlueprint(name);
    if (drone != nullptr && drone->power != 0) AddDrone(drone, true, true);
    const AugmentBlueprint *augment = blueprints.GetAugmentBlueprint(name);
    if (Named(augment)) AddAugment(augment, true, true);
}

std::vector<std::string> Equipment::GetCargoHold()
{
    std::vector<std::string> names;
    if (vEquipmentBoxes.empty()) return names;
    // Lists the four cargo boxes first, then the over-capacity boxes, so items still waiting there
    // are counted too. Empty boxes add no name.
    for (int i = cargoId; i < cargoId + 4; i++) {
        const Blueprint *bp = vEquipmentBoxes[i]->GetBlueprint();
        if (bp != nullptr) names.push_back(bp->name);
    }
    for (EquipmentBox *over : {overcapacityBox, static_cast<EquipmentBox *>(overAugBox)}) {
        const Blueprint *bp = over->GetBlueprint();
        if (bp != nullptr) names.push_back(bp->name);
    }
    return names;
}

bool Equipment::IsCompletelyFull(int type)
{
    // One empty box that can hold the given type is enough for false. The over-capacity boxes are
    // asked as well, unlike in CanHoldWeapon and CanHoldDrone. With no boxes built the answer is
    // true.
    for (EquipmentBox *equipBox : vEquipmentBoxes) {
        if (!equipBox->IsEmpty()) continue;
        if (type == EQUIP_WEAPON && equipBox->CanHoldWeapon()) return false;
        if (type == EQUIP_DRONE && equipBox->CanHoldDrone()) return false;
        if (type == EQUIP_AUGMENT && equipBox->CanHoldAugment()) return false;
    }
    return true;
}

bool Equipment::CanHoldWeapon()
{
    for (EquipmentBox *equipBox : vEquipmentBoxes) {
        // The over-capacity box is left out, so true means that there is regular room, in a slot
        // or in cargo.
        if (equipBox != overcapacityBox && equipBox->IsEmpty() && equipBox->CanHoldWeapon()) return true;
    }
    return false;
}

bool Equipment::CanHoldDrone()
{
    for (EquipmentBox *equipBox : vEquipmentBoxes) {
        if (equipBox != overcapacityBox && equipBox->IsEmpty() && equipBox->CanHoldDrone()) return true;
    }
    return false;
}

void Equipment::Jump()
{
    // Whatever still sits in the over-capacity boxes is given up on a jump. A weapon created here
    // remains in weaponsTrashList until DeleteOwned. The null tests cover a call made before the
    // boxes are built or after cleanup.
    if (overcapacityBox != nullptr) overcapacityBox->RemoveItem();
    if (overAugBox != nullptr) overAugBox->RemoveItem();
    // With the flags down, ValidBox hides both boxes again and their panels are no longer drawn.
    bOverCapacity = false;
    bOverAugCapacity = false;
}
