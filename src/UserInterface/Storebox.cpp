// The offers of a store: weapons, drones, augments, resource items, crew,
// systems and hull repair.
#include "UserInterface/Storebox.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <cmath>

namespace {

// The not-enough-scrap event.
constexpr int EVENT_NO_SCRAP = 6;
// Inactive image of a system offer once bought. SystemStoreBox::Purchase sets it at once, and
// OnLoop sets it again whenever the count is zero.
const char *const SOLD_OUT_IMAGE = "storeUI/store_weapons_off.png";
// The free drone of a drone system offer, by its drawn choice.
const char *const FREE_DRONES[3] = {"DEFENSE_1", "REPAIR", "COMBAT_1"};

const GL_Color TEXT_HOVER(245, 238, 163, 1);

void SetTextTooltip(const std::string &id) { MouseControl::Mouse.SetTooltip(Globals::Library.GetText(id)); }

// Shared refusal of the Activate methods and the repair purchase. It neither takes scrap nor stops
// the purchase, so a caller must leave its buying path itself.
void RefuseForScrap()
{
    EventSystem::EventManager.AddEvent(EVENT_NO_SCRAP);
    SoundControl::Sounds.PlaySoundMix("powerUpFail", -1.0f, false);
}

// Font 59 text centred on x, its block centred on y = 21 of a repair button.
void DrawRepairLabel(const std::string &text, Point origin, int centreX)
{
    // The height is measured first because the text is placed by its top edge. A block 20 high
    // starts at origin.y + 11, one 30 high at origin.y + 6.
    const int h = int(std::lround(freetype::easy_measurePrintLines(59, 0, 0, 999, text).y));
    freetype::easy_printNewlinesCentered(59, float(origin.x + centreX), float(origin.y + 21 - h / 2), 999, text);
}

}  // namespace

/*------------------------------- StoreBox -------------------------------*/

StoreBox::StoreBox(const std::string &image, ShipManager *ship, Equipment *equip)
    : buttonImage(image), shopper(ship), equipScreen(equip)
{
    desc.title = TextString("", true);
    desc.description = TextString("", true);
    // A cost of -1 means no price: OnRender then leaves out both title and price in the plain
    // layout. InitBlueprint or a derived constructor replaces it.
    desc.cost = -1;
    button.OnInit(buttonImage, Point(0, 0));
    // The button starts inactive; OnLoop turns it on once stock and room are known.
    button.SetActive(false);
    button.SetAllowAnyTouch(true);
    button.SetTouchSelectable(true);
}

StoreBox::~StoreBox()
{
    // The offer owns its symbol primitive, which the system offer creates in its constructor.
    if (symbol) CSurface::GL_DestroyPrimitive(symbol);
}

// Copies the description but keeps a bare pointer to the blueprint. A price changed in desc
// therefore leaves the blueprint alone, while the blueprint itself must outlive the offer.
void StoreBox::InitBlueprint(const Blueprint *bp)
{
    itemId = bp->type;
    desc = bp->desc;
    pBlueprint = bp;
}

void StoreBox::SetPosition(Point p) { button.SetLocation(p); }

// Ship and equipment window are borrowed pointers. Both must be replaced when those objects are,
// or the next CanHold or Purchase works on the old ones.
void StoreBox::RelinkShip(ShipManager *ship, Equipment *equip)
{
    shopper = ship;
    equipScreen = equip;
}

void StoreBox::SetShopper(ShipManager *ship) { shopper = ship; }

// Evaluated anew on each call, so an offer blocked by a full ship becomes available as soon as
// room is made, and the other way round.
void StoreBox::OnLoop() { button.SetActive(count > 0 && CanHold()); }

// Draws the button, then one of two layouts. Equipment boxes add the button's position to each
// text coordinate; the others translate the matrix to the button first and use local coordinates.
// With no stock left just the button image appears.
void StoreBox::OnRender()
{
    const GL_Color text = (button.Hovering() || button.GetSelected()) ? TEXT_HOVER : COLOR_BUTTON_ON;
    const Point at = button.GetLocation();
    button.OnRender();
    if (bEquipmentBox) {
        if (count < 1 || !pBlueprint) return;
        CSurface::GL_SetColor(ScaledColor(text));
        freetype::easy_printCenter(6, float(at.x + 59), float(at.y + 58), pBlueprint->GetNameShort());
        freetype::easy_print(0, float(at.x + 42), float(at.y + 86), std::to_string(desc.cost));
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
        CSurface::GL_PushMatrix();
        // pushIcon corrects single icons: the (0, 5) of most crew offers moves the icon from 34 to
        // 39 below the button's top.
        CSurface::GL_Translate(float(at.x + 60 + pushIcon.x), float(at.y + 34 + pushIcon.y));
        // Drawing an icon may build its cached images; the blueprint's data stays as it is.
        const_cast<Blueprint *>(pBlueprint)->RenderIcon(fIconScale);
        CSurface::GL_PopMatrix();
        return;
    }
    if (count < 1) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(at.x), float(at.y));
    if (symbol) CSurface::GL_RenderPrimitive(symbol);
    CSurface::GL_SetColor(ScaledColor(text));
    // Value 0 shows title and price, 1 the units left and the unit price, 2 the price alone, since
    // RepairStoreBox::OnRender writes its own label.
    if (itemBox == 0) {
        if (desc.cost != -1) {
            freetype::easy_print(14, 48, 2, desc.title.GetText());
            freetype::easy_print(0, 345, 14, std::to_string(desc.cost));
        }
    } else if (itemBox == 1) {
        freetype::easy_print(0, 70, 0, std::to_string(count));
        freetype::easy_print(0, 130, 0, std::to_string(desc.cost));
    } else if (itemBox == 2) {
        freetype::easy_print(0, 130, 16, std::to_string(desc.cost));
    }
    // Back to white, or the text colour would tint whatever is drawn next.
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
    CSurface::GL_PopMatrix();
}

void StoreBox::MouseMove(int x, int y) { button.MouseMove(x, y, false); }

void StoreBox::MouseClick(int x, int y)
{
    // The coordinates are not looked at: the click counts if the last MouseMove left the button
    // hovered.
    if (button.Hovering()) Activate();
}

void StoreBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    button.OnTouch(action, id, x, y, initialX, initialY);
    if (button.GetActivated()) Activate();
}

// Compares the price alone; stock and room are left to the active state OnLoop gives the button.
// The ship must be set. A price equal to the scrap at hand passes: 50 scrap buys an offer of 50.
void StoreBox::Activate()
{
    if (desc.cost > shopper->currentScrap) {
        RefuseForScrap();
        return;
    }
    Purchase();
}

// The common half of a purchase: payment, statistics and stock. It checks nothing. Overrides call
// it first and then hand over the goods.
void StoreBox::Purchase()
{
    SoundControl::Sounds.PlaySoundMix("buy", -1.0f, false);
    AchievementTracker::Tracker.SetFlag("store_purchase");
    shopper->ModifyScrapCount(-desc.cost, false);
    count -= 1;
    // Switches off a sold-out offer right away instead of leaving it active until the next OnLoop.
    button.SetActive(count > 0);
}

void StoreBox::SetInfoBox(InfoBox *, int) {}
bool StoreBox::CanHold() { return true; }
bool StoreBox::RequiresConfirm() { return false; }
void StoreBox::Confirm(bool) {}
TextString StoreBox::GetConfirmText() { return TextString("", true); }
int StoreBox::GetExtraData() { return 0; }
void StoreBox::SetExtraData(int) {}

/*------------------------------- Weapons --------------------------------*/

WeaponStoreBox::WeaponStoreBox() : StoreBox("storeUI/store_buy_weapons", nullptr, nullptr)
{
    // Set even without a blueprint, so that OnRender takes the equipment layout, which stops after
    // the button when there is nothing to show.
    bEquipmentBox = true;
}

WeaponStoreBox::WeaponStoreBox(ShipManager *ship, Equipment *equip, const WeaponBlueprint *bp)
    : StoreBox("storeUI/store_buy_weapons", ship, equip), blueprint(bp)
{
    InitBlueprint(bp);
    count = 1;
    bEquipmentBox = true;
}

void WeaponStoreBox::MouseMove(int x, int y)
{
    StoreBox::MouseMove(x, y);
    if (equipScreen && button.ContainsMouse() && !equipScreen->CanHoldWeapon()) SetTextTooltip("max_weapons");
}

void WeaponStoreBox::Purchase()
{
    StoreBox::Purchase();
    // equipScreen is used unchecked here: CanHold is false without it, which keeps the button
    // inactive.
    equipScreen->AddWeapon(blueprint, true, false);
}

void WeaponStoreBox::SetInfoBox(InfoBox *box, int)
{
    // A missing ship counts as one without the weapon system.
    box->SetBlueprint(blueprint, 2, shopper && shopper->HasSystem(SYSTEM_WEAPONS), 0);
}

bool WeaponStoreBox::CanHold() { return equipScreen && equipScreen->CanHoldWeapon(); }

/*-------------------------------- Drones --------------------------------*/

DroneStoreBox::DroneStoreBox() : StoreBox("storeUI/store_buy_drones", nullptr, nullptr) { bEquipmentBox = true; }

DroneStoreBox::DroneStoreBox(ShipManager *ship, Equipment *equip, const DroneBlueprint *bp)
    : StoreBox("storeUI/store_buy_drones", ship, equip), blueprint(bp)
{
    InitBlueprint(bp);
    count = 1;
    bEquipmentBox = true;
}

void DroneStoreBox::MouseMove(int x, int y)
{
    StoreBox::MouseMove(x, y);
    // Names the reason for the inactive button, using the same test as CanHold.
    if (equipScreen && button.ContainsMouse() && !equipScreen->CanHoldDrone()) SetTextTooltip("max_drones");
}

void DroneStoreBox::Purchase()
{
    StoreBox::Purchase();
    equipScreen->AddDrone(blueprint, true, false);
}

void DroneStoreBox::SetInfoBox(InfoBox *box, int)
{
    box->SetBlueprint(blueprint, 2, shopper && shopper->HasSystem(SYSTEM_DRONES), 0);
}

bool DroneStoreBox::CanHold() { return equipScreen && equipScreen->CanHoldDrone(); }

/*------------------------------- Augments -------------------------------*/

AugmentStoreBox::AugmentStoreBox() : StoreBox("storeUI/store_weapons", nullptr, nullptr) {}

AugmentStoreBox::AugmentStoreBox(ShipManager *ship, const AugmentBlueprint *bp)
    : StoreBox("storeUI/store_weapons", ship, nullptr), blueprint(bp)
{
    InitBlueprint(bp);
    count = 1;
    cost_position = 50;
}

// Explains why CanHold refuses. Owning a copy that does not stack is reported before a full
// augment list, so when both hold the player reads about the copy. With no obstacle the method
// returns before InstantTooltip.
void AugmentStoreBox::MouseMove(int x, int y)
{
    StoreBox::MouseMove(x, y);
    if (count < 1 || !button.ContainsMouse() || !shopper) return;
    if (shopper->HasAugmentation(blueprint->name) && !blueprint->stacking) {
        SetTextTooltip("have_augment");
    } else if (shopper->GetAugmentationCount() >= ShipInfo::MAX_AUGMENTS) {
        SetTextTooltip("max_augments");
    } else {
        return;
    }
    MouseControl::Mouse.InstantTooltip();
}

void AugmentStoreBox::Purchase()
{
    StoreBox::Purchase();
    shopper->AddAugmentation(blueprint->name);
}

void AugmentStoreBox::SetInfoBox(InfoBox *box, int) { box->SetBlueprint(blueprint); }

// Needs a free place and, unless the augment stacks, no copy aboard. A ship with one place left
// and one copy can buy a second copy of a stacking augment but not of another kind. The blueprint
// check covers an offer made by the default constructor.
bool AugmentStoreBox::CanHold()
{
    return shopper && blueprint && shopper->GetAugmentationCount() < ShipInfo::MAX_AUGMENTS &&
           (!shopper->HasAugmentation(blueprint->name) || blueprint->stacking);
}

/*--------------------------------- Items --------------------------------*/

ItemStoreBox::ItemStoreBox(ShipManager *ship, const std::string &name)
    : StoreBox("storeUI/store_items_" + name, ship, nullptr),
      blueprint(BlueprintManager::Blueprints.GetItemBlueprint(name))
{
    // Dereferences the blueprint at once, so the name given must be one the blueprint manager
    // knows.
    InitBlueprint(blueprint);
    itemBox = 1;
    cost_position = 20;
    // Drawn once before the switch, so the number of draws does not depend on the item type. A
    // draw of 13 gives 3 + 2 = 5 units for type 0, 3 + 3 = 6 for type 1 and 1 + 2 = 3 for type 2.
    const int r = Globals::RNG.Get();
    switch (blueprint->type) {
    case 0: count = r % 5 + 2; break;
    case 1: count = r % 5 + 3; break;
    case 2: count = r % 3 + 2; break;
    default: break;
    }
}

// Sells one unit per call; the button stays active while units remain.
void ItemStoreBox::Purchase()
{
    StoreBox::Purchase();
    shopper->AddItem(blueprint);
}

void ItemStoreBox::SetInfoBox(InfoBox *box, int) { box->SetBlueprint(blueprint); }

/*--------------------------------- Crew ---------------------------------*/

CrewStoreBox::CrewStoreBox() : StoreBox("storeUI/store_buy_crew", nullptr, nullptr)
{
    bEquipmentBox = true;
    fIconScale = 2.0f;
}

CrewStoreBox::CrewStoreBox(ShipManager *ship, int worldLevel, const std::string &species)
    : StoreBox("storeUI/store_buy_crew", ship, nullptr)
{
    // A given species is used as it is; an empty one asks for a random blueprint.
    if (!species.empty()) {
        blueprint = BlueprintManager::Blueprints.GetCrewBlueprint(species);
    } else {
        const std::vector<const CrewBlueprint *> drawn = BlueprintManager::Blueprints.GetRandomCrew(1);
        // Copied, because name, sex, colours and skills are changed below and must not reach the
        // shared blueprint. If nothing was drawn, the member keeps its initial state.
        if (!drawn.empty() && drawn[0]) blueprint = *drawn[0];
    }
    // pBlueprint now points into this very object, so the changes below show through it. Copying
    // or moving the offer would leave the pointer aimed at the old one.
    InitBlueprint(&blueprint);
    bool male = true;
    // The call can change male through the pointer, so the flag is stored only afterwards and
    // matches the name.
    const std::string drawnName = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
    blueprint.male = male;
    blueprint.crewName = TextString(drawnName, true);
    blueprint.crewNameLong = TextString(drawnName, true);
    blueprint.ChooseColors();
    blueprint.RandomSkills(worldLevel);
    count = 1;
    bEquipmentBox = true;
    fIconScale = 2.0f;
    // These species fill their icon frame already.
    const std::string &kind = blueprint.name;
    if (kind != "rock" && kind != "crystal" && kind != "mantis") pushIcon = Point(0, 5);
}

void CrewStoreBox::MouseMove(int x, int y)
{
    StoreBox::MouseMove(x, y);
    if (button.ContainsMouse() && shopper && shopper->IsCrewFull()) SetTextTooltip("max_crew");
}

void CrewStoreBox::Purchase()
{
    StoreBox::Purchase();
    ScoreKeeper::Keeper.AddCrew();
    // Slot 10 lies past every crew member: the new one joins at the end.
    CrewMember *crew = shopper->AddCrewMember(blueprint, 10, false, -1, false);
    // AddCrewMember may return null, in which case there is nobody to beam in.
    if (crew) crew->StartTeleportArrive();
}

void CrewStoreBox::SetInfoBox(InfoBox *box, int) { box->SetBlueprint(&blueprint, 0, true); }

bool CrewStoreBox::CanHold() { return shopper && !shopper->IsCrewFull(); }

/*-------------------------------- Systems -------------------------------*/

namespace {

std::string SystemButtonImage(int systemId)
{
    return ShipSystem::IsSubsystem(systemId) ? "storeUI/store_subsystems" : "storeUI/store_systems";
}

// Integer division rounds down: a drone priced 55 adds 27.
int HalfDronePrice(const std::string &name)
{
    return BlueprintManager::Blueprints.GetDroneBlueprint(name)->desc.cost / 2;
}

}  // namespace

SystemStoreBox::SystemStoreBox(ShipManager *ship, Equipment *equip, int systemId)
    : StoreBox(SystemButtonImage(systemId), ship, equip)
{
    const std::string systemName = ShipSystem::SystemIdToName(systemId);
    blueprint = BlueprintManager::Blueprints.GetSystemBlueprint(systemName);
    type = systemId;
    // A copy, so the drone's share added below stays out of the blueprint, whose plain price
    // SetExtraData starts from again.
    desc = blueprint->desc;
    pBlueprint = blueprint;
    symbol = ResourceControl::GlobalResources.CreateImagePrimitive("icons/s_" + systemName + "_green1.png", -13, -12,
                                                                   0, GL_Color(1, 1, 1, 1), 1.0f, false);
    count = 1;
    cost_position = 50;
    // Holds the system id here, where InitBlueprint would have stored the blueprint's type.
    itemId = systemId;
    // Every system offer draws, so a store's draws do not depend on which systems it offers.
    droneChoice = Globals::RNG.Get() % 3;
    if (systemId == SYSTEM_DRONES) freeBlueprint = FREE_DRONES[droneChoice];
    desc.cost += HalfDronePrice(freeBlueprint);
}

// Swaps the free drone and prices the offer anew. Starting from the blueprint's price keeps the
// former drone's share from piling up: with a system at 60, changing from a drone of 55 to one of
// 50 turns 87 into 85. A choice outside 0 to 2 keeps the former drone, though GetExtraData still
// returns the number.
void SystemStoreBox::SetExtraData(int data)
{
    droneChoice = data;
    if (type != SYSTEM_DRONES) return;
    desc.cost = blueprint->desc.cost;
    if (data >= 0 && data < 3) freeBlueprint = FREE_DRONES[data];
    desc.cost += HalfDronePrice(freeBlueprint);
}

int SystemStoreBox::GetExtraData() { return droneChoice; }

bool SystemStoreBox::CanHold()
{
    if (!shopper) return false;
    // A ship whose blueprint has no place for the system could pay for it and
    // receive nothing.
    if (!shopper->myBlueprint.systemInfo.count(type)) return false;
    // Subsystems and powered systems have separate limits.
    return ShipSystem::IsSubsystem(type) ? shopper->CanFitSubsystem() : shopper->CanFitSystem(type);
}

// True from the moment Activate raises a question until Confirm receives the answer.
bool SystemStoreBox::RequiresConfirm() { return bConfirming; }

TextString SystemStoreBox::GetConfirmText() { return TextString(confirmString); }

void SystemStoreBox::SetInfoBox(InfoBox *box, int forceSystemInfoWidth)
{
    // Must come first: for a drone system the description is then replaced, and the free drone's
    // icon is added last. Without a ship the maximum level is passed as 0.
    box->SetSystem(type, shopper ? shopper->GetMaxSystemLevel(type) : 0, blueprint->startPower, 0, 0,
                   forceSystemInfoWidth);
    if (type == SYSTEM_DRONES) {
        Description drones = blueprint->desc;
        drones.description = TextString(Globals::Library.GetText("system_drones"), true);
        box->SetDescription(drones, -1, -1, InfoBox::EXPAND_NONE);
    }
    if (!freeBlueprint.empty()) box->AddDroneIcon(freeBlueprint);
}

void SystemStoreBox::MouseMove(int x, int y)
{
    // The position is passed explicitly because the button learns of it only in the base call
    // below.
    if (count > 0 && shopper && !ShipSystem::IsSubsystem(type) && !shopper->CanFitSystem(type) &&
        button.ContainsMouse(x, y)) {
        SetTextTooltip("sys_full");
    }
    StoreBox::MouseMove(x, y);
}

// Puts a question between click and purchase where one is needed. Price comes first, so nobody is
// asked about an offer they cannot pay for. The medbay and clone bay question takes precedence
// over the last-system one, so at most one is pending.
void SystemStoreBox::Activate()
{
    if (desc.cost > shopper->currentScrap) {
        RefuseForScrap();
        return;
    }
    const bool hasClone = shopper->HasSystem(SYSTEM_CLONEBAY);
    if ((type == SYSTEM_MEDBAY && hasClone) || (type == SYSTEM_CLONEBAY && shopper->HasSystem(SYSTEM_MEDBAY))) {
        bConfirming = true;
        confirmString = hasClone ? "confirm_buy_medbay" : "confirm_buy_clonebay";
    } else if (!ShipSystem::IsSubsystem(type) && shopper->GetSystemCount() == ShipManager::MAX_POWERED_SYSTEMS - 1 &&
               (Settings::GetDlcEnabled() || shopper->HasSystem(SYSTEM_ARTILLERY))) {
        // Reached when this purchase would fill the last powered place: were the limit 8, at 7
        // systems but not at 6.
        bConfirming = true;
        confirmString = "confirm_buy_last_system";
    }
    // A pending question is the store's to ask.
    if (bConfirming) return;
    Confirm(true);
}

// Ends both paths, asked or not. A no costs nothing. The flag must be cleared either way, or the
// next Activate would stop at it even without a question.
void SystemStoreBox::Confirm(bool yes)
{
    if (yes) Purchase();
    bConfirming = false;
}

void SystemStoreBox::Purchase()
{
    StoreBox::Purchase();
    shopper->AddSystem(type);
    // The drone given is the one whose half price was charged and whose icon the info box shows.
    if (type == SYSTEM_DRONES && equipScreen) {
        equipScreen->AddDrone(BlueprintManager::Blueprints.GetDroneBlueprint(freeBlueprint), true, false);
    }
    button.SetInactiveImage(ResourceControl::GlobalResources.GetImageId(SOLD_OUT_IMAGE));
}

void SystemStoreBox::OnLoop()
{
    StoreBox::OnLoop();
    // Also covers an offer whose count is zero without Purchase having run on this object.
    if (count <= 0) {
        button.SetInactiveImage(ResourceControl::GlobalResources.GetImageId(SOLD_OUT_IMAGE));
        button.SetActive(false);
    }
}

/*-------------------------------- Repair --------------------------------*/

RepairStoreBox::RepairStoreBox(ShipManager *ship, bool all, int cost)
    : StoreBox("storeUI/store_repair", ship, nullptr), repairAll(all), repairCost(cost),
      buttonText(all ? "repair_all_button" : "repair_one_button")
{
    desc.title = TextString(Globals::Library.GetText(all ? "repair_all_title" : "repair_one_title"), true);
    desc.description = TextString(Globals::Library.GetText(all ? "repair_all_desc" : "repair_one_desc"), true);
    itemBox = 2;
    desc.cost = cost;
}

// Levels up to 2 cost 2 scrap a point, 3 to 5 cost 3, and 6 upwards 4.
int RepairStoreBox::PricePerPoint(int worldLevel)
{
    if (worldLevel <= 2) return 2;
    return worldLevel <= 5 ? 3 : 4;
}

// Replaces the base rule: hull damage, not stock, decides availability. With hull 22 of 30 and a
// price of 3, repairing all costs 8 * 3 = 24 and one point 3. Without a ship both values are 0,
// which reads as undamaged. The count follows the button so that the base OnRender shows a price
// just while there is something to repair.
void RepairStoreBox::OnLoop()
{
    const std::pair<int, int> hull = shopper ? shopper->ship.hullIntegrity : std::pair<int, int>(0, 0);
    button.SetActive(hull.first < hull.second);
    desc.cost = repairAll ? (hull.second - hull.first) * repairCost : repairCost;
    count = button.GetActive() ? 1 : 0;
}

// Does not call the base purchase: sound and flag differ, and the count comes from OnLoop. The
// price is tested here too, so a direct call cannot overspend.
void RepairStoreBox::Purchase()
{
    if (desc.cost > shopper->currentScrap) {
        RefuseForScrap();
    } else {
        shopper->ModifyScrapCount(-desc.cost, false);
        const std::pair<int, int> hull = shopper->ship.hullIntegrity;
        // Negative damage restores hull: 22 of 30 gives 22 - 30 = -8, thus 8 points back.
        shopper->ship.DamageHull(repairAll ? hull.first - hull.second : -1);
        SoundControl::Sounds.PlaySoundMix("repairShip", -1.0f, false);
        AchievementTracker::Tracker.SetFlag("store_repair");
    }
    // Brings price, count and button in line with the new hull at once, so a second click cannot
    // use the old price.
    OnLoop();
}

void RepairStoreBox::OnRender()
{
    StoreBox::OnRender();
    GL_Color colour = COLOR_BUTTON_ON;
    // Inactive is tested before hovering, so an unavailable offer is not highlighted.
    if (!button.GetActive()) {
        colour = COLOR_BUTTON_OFF;
    } else if (button.Hovering()) {
        colour = COLOR_BUTTON_SELECT;
    }
    const Point at = button.GetLocation();
    CSurface::GL_SetColor(ScaledColor(colour));
    {
        // The label is centred at 52 and "full" at 133, across the price plate:
        // each keeps to its side of x 103.
        const text_fit::Box label(float(at.x + 2), float(at.y + 4), 100.0f, 32.0f);
        DrawRepairLabel(buttonText.GetText(), at, 52);
    }
    // Takes the place of the price, which the base class leaves out while the count is 0.
    if (!button.GetActive()) {
        const text_fit::Box full(float(at.x + 104), float(at.y + 4), 62.0f, 32.0f);
        DrawRepairLabel(Globals::Library.GetText("repair_max"), at, 133);
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
}

void RepairStoreBox::SetInfoBox(InfoBox *, int) {}
