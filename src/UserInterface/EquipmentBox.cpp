/*
 * Draws and updates the boxes that show a ship's weapons, drones and augments, and carries item
 * moves through to the ship. The base box only stores pointers, while the weapon, drone and
 * augment boxes pass each add or remove on to the ship and keep a cached copy of what their slot
 * holds. That cache is reread only by CheckContents, so it has to run after the ship or its
 * systems change by another route. Drawing starts in OnRender, which picks the frame images
 * through the virtual GetType and then draws the icon; RenderLabels is a separate pass that
 * positions text from the box's own location.
 */
#include "UserInterface/EquipmentBox.h"

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

namespace {

constexpr GL_Color EQUIPMENT_BOX_WHITE(1, 1, 1, 1);
// Written in 0-255 components like overlayColor, so it goes through ScaledColor before drawing,
// unlike the white above, which is already in the 0-1 range.
constexpr GL_Color COLOR_HIGHLIGHT(245, 238, 163, 1);
constexpr const char *OVERLAY_IMAGE = "upgradeUI/Equipment/box_overlay_red.png";

GL_Primitive *CreateImage(const std::string &name)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(name, 0, 0, 0, EQUIPMENT_BOX_WHITE, 1.0f, false);
}

// The one test for a real augment, shared by the emptiness, price, label and blueprint code so
// that they agree. The null check comes first because the name is read through the pointer.
bool AugmentNamed(const AugmentBlueprint *augment) { return augment != nullptr && !augment->name.empty(); }

}  // namespace

/*------------------------------- Cargo box -------------------------------*/

EquipmentBox::EquipmentBox(Point loc, int s) : EquipmentBox(loc, s, Point(109, 76)) {}

// Only the overlay is created here. The four state images stay null until the first
// UpdateBoxImage, which builds them because the empty imageName matches no kind word.
EquipmentBox::EquipmentBox(Point loc, int s, Point size)
    : blocked_overlay(CreateImage(OVERLAY_IMAGE)), location(loc), hitBox{loc.x, loc.y, size.x, size.y}, slot(s)
{
}

EquipmentBox::~EquipmentBox()
{
    CSurface::GL_DestroyPrimitive(blocked_overlay);
    DestroyStateImages();
}

// Walks the addresses of the members so that each can be set to null, which keeps the destructor
// or a later rebuild from destroying an image twice. imageName is left as it was, so a caller must
// also change it and build new images, as UpdateBoxImage does; otherwise the early return there
// would leave the box without a frame.
void EquipmentBox::DestroyStateImages()
{
    for (GL_Primitive **image : {&empty, &full, &selected_empty, &selected_full}) {
        CSurface::GL_DestroyPrimitive(*image);
        *image = nullptr;
    }
}

void EquipmentBox::InitPrimitives()
{
    empty = full = selected_empty = selected_full = nullptr;
    blocked_overlay = CreateImage(OVERLAY_IMAGE);
}

void EquipmentBox::SetPosition(Point p)
{
    location = p;
    hitBox.x = p.x;
    hitBox.y = p.y;
}

std::string EquipmentBox::KindWord(int kind)
{
    switch (kind) {
    case EQUIP_AUGMENT:
        return "augment";
    case EQUIP_WEAPON:
        return "weapons";
    case EQUIP_DRONE:
        return "drones";
    case EQUIP_CREW:
        return "crew";
    default:
        return "base";
    }
}

void EquipmentBox::UpdateBoxImage(bool dragging)
{
    const std::string word = KindWord(GetType(dragging));
    // The kind word doubles as the cache key. A cargo box holding a weapon uses "weapons" and
    // box_weapons_on.png; once that weapon is dragged, GetType(true) answers cargo, the word
    // becomes "base" and the images are rebuilt. Weapon, drone and augment slots ignore the flag,
    // so their word stays the same and they build once.
    if (word == imageName) return;
    DestroyStateImages();
    imageName = word;
    const std::string base = "upgradeUI/Equipment/box_" + word;
    empty = CreateImage(base + "_off.png");
    full = CreateImage(base + "_on.png");
    selected_empty = CreateImage(base + "_off_selected.png");
    selected_full = CreateImage(base + "_selected.png");
}

void EquipmentBox::RenderFrame(bool dragging)
{
    UpdateBoxImage(dragging);
    GL_Primitive *image = nullptr;
    // A box whose item is being dragged shows its empty frame although the item is still stored in
    // it.
    if (dragging || IsEmpty()) {
        image = bGlow ? selected_empty : empty;
    } else {
        image = bGlow ? selected_full : full;
    }
    CSurface::GL_RenderPrimitive(image);
}

void EquipmentBox::OnRender(bool dragging)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(location.x), static_cast<float>(location.y), 0.0f);
    RenderFrame(dragging);
    if (item.pCrew) CSurface::GL_Translate(-10.0f, -10.0f, 0.0f);
    CSurface::GL_SetColor(ScaledColor(bGlow ? COLOR_HIGHLIGHT : COLOR_BUTTON_ON));
    // Augment boxes get neither icon nor overlay here. Their RenderIcon draws the whole frame and
    // name, so calling it would paint the frame a second time.
    const bool augment = GetType(false) == EQUIP_AUGMENT;
    if (!dragging && !augment) {
        // Icon origin inside the box by item kind. For crew the earlier shift of -10 still
        // applies, so the icon lands at 60 - 10 = 50 across and 37 - 10 = 27 down.
        const Point shift = item.pWeapon ? Point(63, 35) : item.pCrew ? Point(60, 37) : Point(60, 32);
        CSurface::GL_Translate(static_cast<float>(shift.x), static_cast<float>(shift.y), 0.0f);
        RenderIcon();
        CSurface::GL_Translate(static_cast<float>(-shift.x), static_cast<float>(-shift.y), 0.0f);
    }
    const bool tinted = overlayColor.r != COLOR_WHITE.r || overlayColor.g != COLOR_WHITE.g ||
                        overlayColor.b != COLOR_WHITE.b;
    if (!augment && tinted) {
        CSurface::GL_RenderPrimitiveWithColor(blocked_overlay, ScaledColor(overlayColor, 0.5f));
    }
    CSurface::GL_PopMatrix();
}

// Uses absolute coordinates built from location, so it must run outside the translation that
// OnRender sets up, or the offset would count twice. While dragging, the text stays empty.
void EquipmentBox::RenderLabels(bool dragging)
{
    std::string text;
    if (!dragging) {
        if (item.pWeapon) {
            text = item.pWeapon->blueprint->desc.shortTitle.GetText();
        } else if (item.pDrone) {
            text = item.pDrone->blueprint->desc.shortTitle.GetText();
        } else if (AugmentNamed(item.augment)) {
            text = item.augment->desc.title.GetText();
        } else if (item.pCrew) {
            text = item.pCrew->GetName();
        }
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
    if (AugmentNamed(item.augment)) {
        // 117 is half of the augment box's width of 235, rounded down, which centres the title.
        freetype::easy_printCenter(13, static_cast<float>(location.x + 117), static_cast<float>(location.y + 14), text);
    } else if (item.pCrew) {
        freetype::easy_printCenter(6, static_cast<float>(location.x + 50), static_cast<float>(location.y + 49), text);
    } else {
        freetype::easy_printCenter(6, static_cast<float>(location.x + 60), static_cast<float>(location.y + 58), text);
    }
}

void EquipmentBox::RenderIcon()
{
    if (item.pWeapon) {
        // The item exposes its blueprint as const, but the blueprint's RenderIcon is not a const
        // method, hence the cast.
        const_cast<WeaponBlueprint *>(item.pWeapon->blueprint)->RenderIcon(1.0f);
    } else if (item.pDrone) {
        // Added to the slot offset of 32 in OnRender, this puts a drone at 35 down, level with a
        // weapon.
        CSurface::GL_Translate(0.0f, 3.0f, 0.0f);
        item.pDrone->RenderIcon();
    } else if (item.pCrew && item.pCrew->crewAnim) {
        CSurface::GL_Scale(2.0f, 2.0f, 1.0f);
        item.pCrew->crewAnim->RenderIcon(false);
    }
}

void EquipmentBox::SetShipManager(ShipManager *) {}

void EquipmentBox::MouseMove(int x, int y)
{
    // The edges themselves do not count: a box at x = 100 with width 109 is hovered from 101 to
    // 208.
    bMouseHovering = x > hitBox.x && x < hitBox.x + hitBox.w && y > hitBox.y && y < hitBox.y + hitBox.h;
}

void EquipmentBox::OnTouch(TouchAction action, int, int x, int y, int, int)
{
    if (action == TOUCH_CANCEL) {
        bMouseHovering = false;
        return;
    }
    // The qualified call bypasses virtual dispatch, so a derived class's MouseMove does not run
    // from here.
    EquipmentBox::MouseMove(x, y);
}

void EquipmentBox::Restart() { item = EquipmentBoxItem(); }
// Replaces the whole item, so whatever the box held is forgotten; a caller making a swap must take
// the old item with GetItem first.
void EquipmentBox::AddItem(EquipmentBoxItem newItem) { item = newItem; }
void EquipmentBox::RemoveItem() { item = EquipmentBoxItem(); }
// Also true when a weapon is already here, which allows a swap. A caller looking for a free box
// must test IsEmpty as well.
bool EquipmentBox::CanHoldWeapon() { return item.pWeapon != nullptr || IsEmpty(); }
bool EquipmentBox::CanHoldDrone() { return item.pDrone != nullptr || IsEmpty(); }
bool EquipmentBox::CanHoldAugment() { return false; }
void EquipmentBox::CheckContents() {}

// Augments and crew have no case of their own here, so a base box holding one still answers cargo.
int EquipmentBox::GetType(bool forcedEmpty)
{
    if (!forcedEmpty && item.pWeapon) return EQUIP_WEAPON;
    if (!forcedEmpty && item.pDrone) return EQUIP_DRONE;
    return EQUIP_CARGO;
}

bool EquipmentBox::IsCargoBox() { return true; }
bool EquipmentBox::CanHoldCrew() { return false; }
bool EquipmentBox::CanDoJob() { return true; }

bool EquipmentBox::IsEmpty() const
{
    return item.pWeapon == nullptr && item.pDrone == nullptr && !AugmentNamed(item.augment) && item.pCrew == nullptr;
}

int EquipmentBox::GetItemValue() const
{
    if (item.pWeapon) return item.pWeapon->blueprint->desc.cost;
    if (item.pDrone) return item.pDrone->blueprint->desc.cost;
    if (AugmentNamed(item.augment)) return item.augment->desc.cost;
    return 0;
}

const Blueprint *EquipmentBox::GetBlueprint() const
{
    if (item.pDrone) return item.pDrone->blueprint;
    if (item.pWeapon) return item.pWeapon->blueprint;
    if (item.pCrew) return &item.pCrew->blueprint;
    if (AugmentNamed(item.augment)) return item.augment;
    return nullptr;
}

void EquipmentBox::SetBlueprint(InfoBox *box, bool detailed)
{
    // Status passed on for weapons and drones: 0 when details are blocked, otherwise 1 for a cargo
    // box and 2 for a system slot. The detailed argument matters only for crew.
    const int status = blockDetailed ? 0 : IsCargoBox() ? 1 : 2;
    if (item.pDrone) {
        // The third argument is true when this box has a drone system attached; a plain cargo box
        // sets none up itself and passes false.
        box->SetBlueprint(item.pDrone->blueprint, status, droneSys != nullptr, 0);
    } else if (item.pWeapon) {
        box->SetBlueprint(item.pWeapon->blueprint, status, weaponSys != nullptr, 0);
    } else if (AugmentNamed(item.augment)) {
        box->SetBlueprint(item.augment);
    } else if (item.pCrew) {
        box->SetBlueprint(&item.pCrew->blueprint, 0, detailed);
    }
}

/*------------------------------ Weapon slot ------------------------------*/

WeaponEquipBox::WeaponEquipBox(Point loc, WeaponSystem *sys, int s) : EquipmentBox(loc, s) { weaponSys = sys; }

void WeaponEquipBox::SetShipManager(ShipManager *ship)
{
    weaponSys = ship ? ship->GetWeaponSystem() : nullptr;
    // With no system there is nothing left to mirror, so the cached pointer is dropped. When there
    // is one, the old item stays until CheckContents rereads the slot.
    if (!weaponSys) item = EquipmentBoxItem();
}

void WeaponEquipBox::AddItem(EquipmentBoxItem newItem)
{
    // Without a system the item is silently not taken, so callers should ask CanHoldWeapon before
    // letting go of it elsewhere.
    if (!weaponSys) return;
    weaponSys->AddWeapon(newItem.pWeapon, slot);
    item.pWeapon = newItem.pWeapon;
}

void WeaponEquipBox::RemoveItem()
{
    if (!weaponSys) return;
    // The system is told first, then the cache is cleared. The pointer is gone from the box
    // afterwards, so a caller moving the weapon must copy it with GetItem beforehand.
    weaponSys->RemoveWeapon(slot);
    item = EquipmentBoxItem();
}

bool WeaponEquipBox::CanHoldWeapon() { return weaponSys != nullptr; }
bool WeaponEquipBox::CanHoldDrone() { return false; }
bool WeaponEquipBox::CanHoldAugment() { return false; }

void WeaponEquipBox::CheckContents()
{
    if (weaponSys) item.pWeapon = weaponSys->GetWeapon(slot);
}

int WeaponEquipBox::GetType(bool) { return EQUIP_WEAPON; }
bool WeaponEquipBox::IsCargoBox() { return false; }
bool WeaponEquipBox::CanDoJob() { return weaponSys != nullptr; }

/*------------------------------- Drone slot ------------------------------*/

DroneEquipBox::DroneEquipBox(Point loc, DroneSystem *sys, int s) : EquipmentBox(loc, s) { droneSys = sys; }

void DroneEquipBox::SetShipManager(ShipManager *ship)
{
    droneSys = ship ? ship->GetDroneSystem() : nullptr;
    if (!droneSys) item = EquipmentBoxItem();
}

void DroneEquipBox::AddItem(EquipmentBoxItem newItem)
{
    if (!droneSys) return;
    droneSys->AddDrone(newItem.pDrone, slot);
    item = newItem;
}

void DroneEquipBox::RemoveItem()
{
    if (!droneSys) return;
    droneSys->RemoveDrone(slot);
    item = EquipmentBoxItem();
}

bool DroneEquipBox::CanHoldWeapon() { return false; }
// Depends only on the system being present, not on the slot being free, so an occupied slot still
// accepts a drone for a swap.
bool DroneEquipBox::CanHoldDrone() { return droneSys != nullptr; }
bool DroneEquipBox::CanHoldAugment() { return false; }

void DroneEquipBox::CheckContents()
{
    // Without a system the cached item is left untouched; SetShipManager is what clears it.
    if (droneSys) item.pDrone = droneSys->GetDrone(slot);
}

int DroneEquipBox::GetType(bool) { return EQUIP_DRONE; }
bool DroneEquipBox::IsCargoBox() { return false; }
bool DroneEquipBox::CanDoJob() { return droneSys != nullptr; }

/*------------------------------ Augment slot -----------------------------*/

AugmentEquipBox::AugmentEquipBox(Point loc, ShipManager *s, int n) : EquipmentBox(loc, n, Point(235, 40)), ship(s)
{
}

void AugmentEquipBox::RenderIcon()
{
    // Drawn where the caller stands, not at `location`: the dragged augment
    // follows the pointer.
    RenderFrame(false);
    // RenderLabels adds location to its text position, but the drawing origin is already where the
    // box should appear. Zeroing location for the call keeps the name on the frame, and restoring
    // it keeps the box in its place.
    const Point kept = location;
    location = Point(0, 0);
    RenderLabels(false);
    location = kept;
}

void AugmentEquipBox::SetShipManager(ShipManager *s) { ship = s; }

void AugmentEquipBox::AddItem(EquipmentBoxItem newItem)
{
    item = newItem;
    // The ship receives only the name, not the slot. Which box shows the augment is settled by the
    // list order at the next CheckContents, so it can turn up in a different box from the one it
    // was dropped on.
    if (ship && newItem.augment) ship->AddAugmentation(newItem.augment->name);
}

void AugmentEquipBox::RemoveItem()
{
    // Removal is by name too, so with two copies of an augment the ship is not told which box gave
    // one up.
    if (ship && AugmentNamed(item.augment)) ship->RemoveAugmentation(item.augment->name);
    item = EquipmentBoxItem();
}

bool AugmentEquipBox::CanHoldWeapon() { return false; }
bool AugmentEquipBox::CanHoldDrone() { return false; }
// True even when occupied or without a ship; test IsEmpty to find a free box.
bool AugmentEquipBox::CanHoldAugment() { return true; }

void AugmentEquipBox::CheckContents()
{
    // Without a ship the box keeps the augment it was given instead of being cleared.
    if (!ship) return;
    const std::vector<std::string> list = ship->GetAugmentationList();
    // The slot is an index into the ship's list. With two augments, slots 0 and 1 get blueprints
    // and slot 2 becomes empty; a negative slot is empty as well.
    item.augment = slot >= 0 && slot < static_cast<int>(list.size())
                       ? BlueprintManager::Blueprints.GetAugmentBlueprint(list[slot])
                       : nullptr;
}

int AugmentEquipBox::GetType(bool) { return EQUIP_AUGMENT; }
bool AugmentEquipBox::IsCargoBox() { return false; }
bool AugmentEquipBox::CanDoJob() { return true; }
