/*
 * Runs the store window: it rolls or loads two to four sections of offers, lays them out over two
 * pages, and passes input to the boxes that do the selling. One vector, vStoreBoxes, holds three
 * boxes for each section in order, then five fixed ones for supplies and repairs, and most methods
 * find their boxes by that arithmetic. OnInit and LoadStore both fill the sections and then call
 * SetPositions, which adds the fixed boxes. A purchase that needs a question parks its box in
 * confirmBuy, and mouse and touch input goes to the dialog until it is answered.
 */
#include "UserInterface/Store.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/Storebox.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <string>

namespace {

const GL_Color STORE_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const GL_Color TINT(0.5f, 0.5f, 0.5f, 1.0f);

// Section s owns the boxes from s * 3 to s * 3 + 2, so each section must hold exactly three,
// padded with empty slots where needed.
constexpr int SECTION_SIZE = 3;
// Fuel, missiles, drone parts, repair one point, repair all.
constexpr int FIXED_BOXES = 5;
constexpr int EVENT_STORE_CLOSED = 13;
constexpr int KEY_PAGE1 = 49;
constexpr int KEY_PAGE2 = 50;
constexpr int KEY_CLOSE = 120;

constexpr int LAST_SYSTEM_ID = 15;
// Ids above this come with the extra content only.
constexpr int LAST_BASE_SYSTEM_ID = 10;

// Scales the three colour channels from 0..255 to 0..1; alpha is in that range already and passes
// unchanged.
GL_Color Unit(GL_Color color) { return GL_Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a); }

// Null for a section without a kind; InitHeading turns that into an empty title, which OnRender
// skips together with its band.
const char *HeadingId(int kind)
{
    switch (kind) {
        case Store::STORE_WEAPONS: return "store_title_weapons";
        case Store::STORE_DRONES: return "store_title_drones";
        case Store::STORE_AUGMENTS: return "store_title_augments";
        case Store::STORE_CREW: return "store_title_crew";
        case Store::STORE_SYSTEMS: return "store_title_systems";
        default: return nullptr;
    }
}

// Steps with the sector level: level 2 gives 2, level 3 gives 3, level 6 gives 4.
int RepairPrice(int worldLevel)
{
    if (worldLevel <= 2) return 2;
    if (worldLevel <= 5) return 3;
    return 4;
}

bool SideBySide(int kind)
{
    return kind == Store::STORE_WEAPONS || kind == Store::STORE_DRONES || kind == Store::STORE_CREW;
}

// The placeholder for a slot with nothing to sell, of the type that matches its section. It has to
// be a real box, since the other methods dereference every entry of vStoreBoxes.
StoreBox *EmptySlot(int kind)
{
    switch (kind) {
        case Store::STORE_WEAPONS: return new WeaponStoreBox();
        case Store::STORE_DRONES: return new DroneStoreBox();
        case Store::STORE_CREW: return new CrewStoreBox();
        default: return new StoreBox("storeUI/store_weapons", nullptr, nullptr);
    }
}

template <typename Map>
bool Known(const Map &blueprints, const std::string &name)
{
    return blueprints.find(name) != blueprints.end();
}

// The offer a saved name stands for, without ship or equipment window; null
// when the name is no blueprint of the section's kind.
StoreBox *SavedOffer(int kind, const std::string &name, int worldLevel)
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    switch (kind) {
        case Store::STORE_WEAPONS:
            if (!Known(bm.weaponBlueprints, name)) return nullptr;
            return new WeaponStoreBox(nullptr, nullptr, bm.GetWeaponBlueprint(name));
        case Store::STORE_DRONES:
            if (!Known(bm.droneBlueprints, name)) return nullptr;
            return new DroneStoreBox(nullptr, nullptr, bm.GetDroneBlueprint(name));
        case Store::STORE_AUGMENTS:
            if (!Known(bm.augmentBlueprints, name)) return nullptr;
            return new AugmentStoreBox(nullptr, bm.GetAugmentBlueprint(name));
        case Store::STORE_CREW:
            if (!Known(bm.crewBlueprints, name)) return nullptr;
            return new CrewStoreBox(nullptr, worldLevel, name);
        default: {
            // The id is checked against its range before the map is asked, because a saved name
            // can be anything.
            const int id = ShipSystem::NameToSystemId(name);
            if (id < 0 || id > LAST_SYSTEM_ID || !Known(bm.systemBlueprints, name)) return nullptr;
            return new SystemStoreBox(nullptr, nullptr, id);
        }
    }
}

}  // namespace

Store::Store()
{
    for (TextString &heading : headingTitle) heading = TextString("", true);
}

Store::~Store() { Clear(); }

// Owns the boxes, so the pending purchase, which points at one of them, has to be dropped along
// with them.
void Store::Clear()
{
    for (StoreBox *storeBox : vStoreBoxes) delete storeBox;
    vStoreBoxes.clear();
    confirmBuy = nullptr;
}

void Store::SetWorldLevel(int level) { worldLevel = level; }

// A loaded store has boxes without a ship or equipment window; this call supplies both. It covers
// the fixed boxes as well.
void Store::RelinkShip(ShipManager *ship, Equipment *equip)
{
    shopper = ship;
    for (StoreBox *storeBox : vStoreBoxes) storeBox->RelinkShip(ship, equip);
}

bool Store::HasType(int kind) const { return std::find(std::begin(types), std::end(types), kind) != std::end(types); }

void Store::InitHeading(int index, Point)
{
    const char *id = HeadingId(types[index]);
    headingTitle[index] = id ? TextString(id) : TextString("", true);
}

void Store::Open() { bOpen = true; }

// A pending question counts as answered with no, so the box hears of the outcome before the
// pointer is dropped.
void Store::Close()
{
    bOpen = false;
    if (confirmBuy) {
        confirmBuy->Confirm(false);
        confirmBuy = nullptr;
    }
    EventSystem::EventManager.AddEvent(EVENT_STORE_CLOSED);
}

bool Store::PriorityPopup() { return confirmBuy != nullptr; }

void Store::SetPosition(Point p)
{
    FocusWindow::SetPosition(p);
    SetPositions();
}

int Store::FirstShown() const { return bShowPage2 ? 2 * SECTION_SIZE : 0; }

// One past the last offer shown. With three sections page one covers 0 to 5 and page two 6 to 8;
// with two sections page one ends at 6. The fixed boxes are never part of this range.
int Store::LastShown() const
{
    const int sections = std::min<int>(sectionCount * SECTION_SIZE, int(vStoreBoxes.size()));
    return bShowPage2 ? sections : std::min(2 * SECTION_SIZE, sections);
}

// Lays out everything from the current position and returns to page one. The sections must be
// filled before the first call, because the fixed boxes are appended behind them.
void Store::SetPositions()
{
    const int x = position.x;
    const int y = position.y;
    bFullFocus = true;
    for (int i = 0; i < 4; ++i) InitHeading(i, Point(0, 0));
    box = ResourceControl::GlobalResources.GetImageId("storeUI/store_buy_main.png");
    infoBoxLoc = Point(x + 600, y);
    infoBox.location = infoBoxLoc;

    // Both tab images cover the same strip, but each reacts only on the half of the other page:
    // page one on the right half (x + 470), page two on the left (x + 352). Pressing the current
    // tab therefore always means switching.
    page1.OnInit("upgradeUI/Equipment/tabButtons/store_page1", Globals::Rect(x + 352, y + 11, 237, 31),
                 Globals::Rect(x + 470, y + 11, 118, 32), false);
    page2.OnInit("upgradeUI/Equipment/tabButtons/store_page2", Globals::Rect(x + 352, y + 11, 237, 31),
                 Globals::Rect(x + 352, y + 11, 118, 32), false);
    bShowPage2 = false;
    currentButton = &page1;
    // Two sections fit one page: the tab stays dead.
    page1.SetActive(sectionCount > 2);

    for (int s = 0; s < sectionCount; ++s) {
        // Even sections take the upper half and odd ones the lower. Sections 0 and 2 share a
        // place, as do 1 and 3, since they are on different pages.
        const int base = s % 2 == 0 ? 83 : 292;
        for (int k = 0; k < SECTION_SIZE; ++k) {
            const size_t index = size_t(s * SECTION_SIZE + k);
            if (index >= vStoreBoxes.size()) break;
            if (SideBySide(types[s])) {
                vStoreBoxes[index]->SetPosition(Point(x + 208 + 125 * k, y + base + 20));
            } else {
                vStoreBoxes[index]->SetPosition(Point(x + 203, y + base + 53 * k));
            }
        }
    }

    // Holds only while the vector contains nothing but section boxes. Three sections give 9 boxes,
    // which become 14 here; a later call after a move finds 14 and adds none. The order of the
    // first three is also the order in which their counts are saved.
    if (int(vStoreBoxes.size()) == sectionCount * SECTION_SIZE) {
        vStoreBoxes.push_back(new ItemStoreBox(shopper, "fuel"));
        vStoreBoxes.push_back(new ItemStoreBox(shopper, "missiles"));
        vStoreBoxes.push_back(new ItemStoreBox(shopper, "drones"));
        vStoreBoxes.push_back(new RepairStoreBox(shopper, false, RepairPrice(worldLevel)));
        vStoreBoxes.push_back(new RepairStoreBox(shopper, true, RepairPrice(worldLevel)));
    }
    if (vStoreBoxes.size() >= size_t(FIXED_BOXES)) {
        static const int FIXED_Y[FIXED_BOXES] = {83, 133, 182, 291, 346};
        // The fixed boxes are always the last five, so they are found from the end whatever the
        // number of sections.
        const size_t first = vStoreBoxes.size() - FIXED_BOXES;
        for (int i = 0; i < FIXED_BOXES; ++i) vStoreBoxes[first + i]->SetPosition(Point(x + 18, y + FIXED_Y[i]));
    }
}

void Store::ShowPage(bool second)
{
    // Moves the mouse off the outgoing tab, so it does not still count as hovered when its page
    // comes back.
    currentButton->MouseMove(0, 0, true);
    bShowPage2 = second;
    currentButton = second ? &page2 : &page1;
}

void Store::OnLoop()
{
    for (StoreBox *storeBox : vStoreBoxes) storeBox->OnLoop();
}

void Store::OnRender()
{
    const bool confirming = confirmBuy != nullptr;
    // Dims the whole window behind the question. The tint is removed again just before the dialog
    // is drawn, which keeps the dialog at full brightness.
    if (confirming) CSurface::GL_SetColorTint(TINT);

    CSurface::GL_PushMatrix();
    // Up to the matching pop, coordinates are relative to the window. The tabs and boxes drawn
    // afterwards carry screen positions already and would be shifted twice inside it.
    CSurface::GL_Translate(float(position.x), float(position.y));
    ResourceControl::GlobalResources.RenderImage(box, 0, 0, 0, STORE_WHITE, 1.0f, false);
    CSurface::GL_SetColor(Unit(COLOR_BUTTON_TEXT));
    DrawBuySellTabText();
    // Headings on the light bands of their sections.
    const auto heading = [](float x, float y, float bandX, float bandWidth, const std::string &text) {
        const text_fit::Box band(bandX, y - 5.0f, bandWidth, 30.0f);
        freetype::easy_print(62, x, y, text);
    };
    heading(18.0f, 45.0f, 16.0f, 120.0f, Globals::Library.GetText("store_title_items"));
    heading(18.0f, 254.0f, 16.0f, 120.0f, Globals::Library.GetText("store_title_repair"));
    CSurface::GL_SetColor(Unit(COLOR_BUTTON_ON));
    const std::string hullLabel = Globals::Library.GetText("store_current_hull");
    // A label of two lines starts 8 pixels higher to make room for the second.
    const float hullLabelY = hullLabel.find('\n') != std::string::npos ? 419.0f : 427.0f;
    freetype::easy_printCenter(59, 73.0f, hullLabelY, hullLabel);
    CSurface::GL_SetColor(STORE_WHITE);

    // The first of the two headings on this page: 0 and 1 on page one, 2 and 3 on page two.
    const int upper = bShowPage2 ? 2 : 0;
    for (int i = 0; i < 2; ++i) {
        const std::string title = headingTitle[upper + i].GetText();
        if (title.empty()) continue;
        // A section's light band comes with its heading: a page with one
        // section shows no empty band over the free half.
        const float y = i == 0 ? 45.0f : 254.0f;
        ResourceControl::GlobalResources.RenderImage("storeUI/store_heading.png", 204, int(y) - 5, 0, STORE_WHITE,
                                                     1.0f, false);
        CSurface::GL_SetColor(Unit(COLOR_BUTTON_TEXT));
        heading(205.0f, y, 204.0f, 180.0f, title);
        CSurface::GL_SetColor(STORE_WHITE);
    }
    CSurface::GL_PopMatrix();

    if (sectionCount > 2) {
        currentButton->OnRender();
        const Point tab = currentButton->GetLocation();
        CSurface::GL_SetColor(Unit(COLOR_BUTTON_TEXT));
        // Each label on its tab's light strip.
        {
            const text_fit::Box strip(float(tab.x + 8), float(tab.y + 4), 104.0f, 26.0f);
            freetype::easy_printCenter(62, float(tab.x + 65), float(tab.y + 7),
                                       Globals::Library.GetText("store_tab_page1"));
        }
        {
            const text_fit::Box strip(float(tab.x + 124), float(tab.y + 4), 106.0f, 26.0f);
            freetype::easy_printCenter(62, float(tab.x + 171), float(tab.y + 7),
                                       Globals::Library.GetText("store_tab_page2"));
        }
        CSurface::GL_SetColor(STORE_WHITE);
    }

    for (int i = FirstShown(); i < LastShown(); ++i) vStoreBoxes[i]->OnRender();
    // Everything from this index on is a fixed box and is drawn on both pages.
    const int sections = std::min<int>(sectionCount * SECTION_SIZE, int(vStoreBoxes.size()));
    for (size_t i = size_t(sections); i < vStoreBoxes.size(); ++i) vStoreBoxes[i]->OnRender();

    // There is no ship between loading a store and relinking it, and then the hull number is left
    // out.
    if (shopper) {
        CSurface::GL_SetColor(Unit(COLOR_BUTTON_ON));
        freetype::easy_print(0, float(position.x + 143), float(position.y + 432),
                             std::to_string(shopper->ship.hullIntegrity.first));
        CSurface::GL_SetColor(STORE_WHITE);
    }

    infoBox.OnRender();

    if (confirming) {
        CSurface::GL_RemoveColorTint();
        confirmDialog.OnRender();
    }
    FocusWindow::OnRender();
}

// Looks at hovered and selected boxes alike; if several match, the last one in the vector fills
// the panel. A sold-out box describes nothing.
void Store::FillInfoBox()
{
    for (StoreBox *storeBox : vStoreBoxes) {
        if ((storeBox->button.ContainsMouse() || storeBox->button.GetSelected()) && storeBox->count > 0) {
            storeBox->SetInfoBox(&infoBox, forceSystemInfoWidth);
        }
    }
}

void Store::MouseMove(int x, int y)
{
    FocusWindow::MouseMove(x, y);
    // While a question is open the boxes behind it receive no movement, so their hover state stays
    // as it was.
    if (confirmBuy) {
        confirmDialog.MouseMove(x, y);
        return;
    }
    infoBox.Clear();
    if (sectionCount > 2) {
        currentButton->MouseMove(x, y, false);
        if (currentButton->Hovering()) {
            // Names the key of the page the tab leads to: 1 while page two is shown, 2 while page
            // one is.
            MouseControl::Mouse.SetTooltip(Globals::Library.FormatText("hotkey", bShowPage2 ? 1 : 2));
        }
    }
    const int sections = std::min<int>(sectionCount * SECTION_SIZE, int(vStoreBoxes.size()));
    for (int i = 0; i < int(vStoreBoxes.size()); ++i) {
        const bool shown = i >= sections || (i >= FirstShown() && i < LastShown());
        if (shown) {
            vStoreBoxes[i]->MouseMove(x, y);
        } else {
            // Boxes of the hidden page share screen places with the shown ones. Sending them the
            // corner instead of the real position keeps them from being hovered, which matters
            // because FillInfoBox and MouseClick go through all boxes.
            vStoreBoxes[i]->MouseMove(0, 0);
        }
    }
    FillInfoBox();
}

void Store::MouseClick(int x, int y)
{
    FocusWindow::MouseClick(x, y);
    if (confirmBuy) {
        confirmDialog.MouseClick(x, y);
        // The dialog closes itself once it has an answer; until then clicks keep going to it
        // alone.
        if (!confirmDialog.bOpen) {
            confirmBuy->Confirm(confirmDialog.GetResult());
            confirmBuy = nullptr;
        }
        return;
    }
    for (StoreBox *storeBox : vStoreBoxes) {
        // Hidden boxes get the click too, and rely on MouseMove having taken the hover away from
        // them.
        storeBox->MouseClick(x, y);
        if (storeBox->RequiresConfirm()) {
            confirmBuy = storeBox;
            confirmDialog.SetText(storeBox->GetConfirmText(), 300, true, TextString("", true),
                                  TextString("", true));
            confirmDialog.Open();
        }
    }
    if (currentButton && currentButton->Hovering()) ShowPage(!bShowPage2);
}

void Store::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
    if (confirmBuy) {
        confirmDialog.OnTouch(action, id, x, y, initialX, initialY);
        if (!confirmDialog.bOpen) {
            // The pending pointer is cleared before the box is told, so the store is already out
            // of its question while the purchase runs. The local copy is still needed to see
            // whether the offer sold out, in which case its description goes too.
            StoreBox *answered = confirmBuy;
            const bool yes = confirmDialog.GetResult();
            confirmBuy = nullptr;
            answered->Confirm(yes);
            if (yes && answered->count <= 0) infoBox.Clear();
        }
        return;
    }
    if (sectionCount > 2) {
        currentButton->OnTouch(action, id, x, y, initialX, initialY);
        if (currentButton->GetActivated()) ShowPage(!bShowPage2);
    }
    const int sections = std::min<int>(sectionCount * SECTION_SIZE, int(vStoreBoxes.size()));
    for (int i = 0; i < int(vStoreBoxes.size()); ++i) {
        // Touches carry their own position, so boxes of the hidden page must be left out here
        // rather than moved away as the mouse path does.
        if (i >= sections || (i >= FirstShown() && i < LastShown())) {
            vStoreBoxes[i]->OnTouch(action, id, x, y, initialX, initialY);
        }
    }
    infoBox.Clear();
    FillInfoBox();
}

// Returns true only for the closing key. The page keys count only when there is a second page, and
// choose a page outright where the tab toggles.
bool Store::KeyDown(SDLKey key)
{
    if (sectionCount > 2) {
        if (int(key) == KEY_PAGE1) {
            ShowPage(false);
            return false;
        }
        if (int(key) == KEY_PAGE2) {
            if (!bShowPage2) ShowPage(true);
            return false;
        }
    }
    if (int(key) == KEY_CLOSE) {
        // Only the open flag: a pending question stays and no save follows.
        bOpen = false;
        return true;
    }
    return false;
}

// Rolls a new store. All section kinds are settled before any box is made, since the system offers
// depend on whether a drone section exists.
void Store::OnInit(ShipManager *ship, Equipment *equip, int sectorLevel)
{
    Clear();
    // Two to four sections: a roll of 7 leaves remainder 1 and gives three.
    sectionCount = Globals::RNG.Get() % 3 + 2;
    worldLevel = sectorLevel;
    shopper = ship;
    std::fill(std::begin(types), std::end(types), STORE_NONE);

    const bool extra = Settings::GetDlcEnabled();
    const int installed = ship ? ship->GetSystemCount() + ship->GetSubSystemCount() : 0;
    // Used as the modulus of the kind rolls, so STORE_SYSTEMS admits only the kinds numbered below
    // it. That drops the system section for a ship with exactly 11 systems when the extra content
    // is off.
    const int kinds = (extra || installed != 11) ? STORE_TOTAL : STORE_SYSTEMS;

    bool systemsFirst = false;
    // With ten systems or fewer, an odd roll makes the first section systems. An even roll still
    // leaves them possible through the ordinary draw.
    if (installed <= 10) systemsFirst = Globals::RNG.Get() % 2 == 1;
    types[0] = systemsFirst ? STORE_SYSTEMS : Globals::RNG.Get() % kinds;
    for (int s = 1; s < sectionCount; ++s) {
        // Rolls again until the kind is new to this store. This ends only because there are at
        // least as many kinds to draw from as sections, so a higher section limit needs more
        // kinds.
        int kind = Globals::RNG.Get() % kinds;
        while (HasType(kind)) kind = Globals::RNG.Get() % kinds;
        types[s] = kind;
    }

    // Drones are of no use without a drone system, so when no systems are sold either, the drone
    // section becomes the first kind in the list that is not yet present. A store of weapons and
    // drones turns into weapons and augments. If only systems are left and they are ruled out, the
    // drones stay.
    const bool hasDrones = ship && ship->HasSystem(SYSTEM_DRONES);
    if (!hasDrones && !HasType(STORE_SYSTEMS)) {
        for (int s = 0; s < sectionCount; ++s) {
            if (types[s] != STORE_DRONES) continue;
            for (int kind : {STORE_WEAPONS, STORE_AUGMENTS, STORE_CREW, STORE_SYSTEMS}) {
                if (kind == STORE_SYSTEMS && kinds != STORE_TOTAL) break;
                if (!HasType(kind)) {
                    types[s] = kind;
                    break;
                }
            }
        }
    }

    for (int s = 0; s < sectionCount; ++s) CreateStoreBoxes(types[s], equip);
    SetPositions();
}

// Appends exactly three boxes for one section. The types array must be final, as the system branch
// asks it about drones.
void Store::CreateStoreBoxes(int kind, Equipment *equip)
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    const bool extra = Settings::GetDlcEnabled();
    // Where this section starts; the padding counts from here, not from the start of the vector.
    const size_t first = vStoreBoxes.size();
    auto fill = [&](auto makeEmpty) {
        while (vStoreBoxes.size() < first + SECTION_SIZE) vStoreBoxes.push_back(makeEmpty());
    };

    if (kind != STORE_SYSTEMS) {
        // Drawn even when the extra content fixes the number at three, so the generator advances
        // either way. Otherwise an even roll gives two offers and an odd one three.
        const int r = Globals::RNG.Get();
        const int n = extra ? SECTION_SIZE : r % 2 + 2;
        switch (kind) {
            case STORE_WEAPONS:
                for (const WeaponBlueprint *bp : bm.GetRandomWeapon(n))
                    vStoreBoxes.push_back(new WeaponStoreBox(shopper, equip, bp));
                break;
            case STORE_DRONES:
                for (const DroneBlueprint *bp : bm.GetRandomDrone(n))
                    vStoreBoxes.push_back(new DroneStoreBox(shopper, equip, bp));
                break;
            case STORE_AUGMENTS:
                for (const AugmentBlueprint *bp : bm.GetRandomAugment(n))
                    vStoreBoxes.push_back(new AugmentStoreBox(shopper, bp));
                break;
            case STORE_CREW:
                for (int i = 0; i < n; ++i) vStoreBoxes.push_back(new CrewStoreBox(shopper, worldLevel, ""));
                break;
            default: break;
        }
        fill([kind] { return EmptySlot(kind); });
        return;
    }

    // Without a ship every system counts as missing.
    auto has = [this](int id) { return shopper && shopper->HasSystem(id); };
    const bool droneSection = HasType(STORE_DRONES);
    const bool noDrones = !has(SYSTEM_DRONES);
    const bool noMedbay = !has(SYSTEM_MEDBAY);
    // True when the extra content is on and the ship has a clone bay, which then counts as its
    // medical system: no medical offer is forced, though a medbay can still turn up among the
    // ordinary candidates.
    const bool cloneOnly = extra && has(SYSTEM_CLONEBAY);
    const bool noShields = !has(SYSTEM_SHIELDS);

    // Collects the systems open to the random draw. Those offered for certain further down are
    // left out so they cannot appear twice, as are systems the ship has and those of rarity 0.
    std::vector<int> candidates;
    for (int id = 0; id <= LAST_SYSTEM_ID; ++id) {
        if (!extra && id > LAST_BASE_SYSTEM_ID) continue;
        if (droneSection && noDrones && id == SYSTEM_DRONES) continue;
        if (noMedbay && (id == SYSTEM_MEDBAY || id == SYSTEM_CLONEBAY) && !cloneOnly) continue;
        if (noShields && id == SYSTEM_SHIELDS) continue;
        if (has(id)) continue;
        if (bm.GetSystemBlueprint(ShipSystem::SystemIdToName(id))->desc.rarity == 0) continue;
        candidates.push_back(id);
    }

    // Free slots, never more than there are candidates. Each offer takes one, the certain ones
    // included.
    int remaining = std::min<int>(int(candidates.size()), SECTION_SIZE);
    auto offer = [&](int id) {
        vStoreBoxes.push_back(new SystemStoreBox(shopper, equip, id));
        --remaining;
    };
    // The certain offers come first: a drone system to go with a drone section, then shields, then
    // one medical system. That is three at most, so they always fit the section.
    if (droneSection && noDrones) offer(SYSTEM_DRONES);
    if (noShields) offer(SYSTEM_SHIELDS);
    if (noMedbay && !cloneOnly) {
        int id = SYSTEM_MEDBAY;
        // With the extra content on, an even roll swaps the medbay for the clone bay; the two are
        // never both offered for certain.
        if (extra && Globals::RNG.Get() % 2 == 0) id = SYSTEM_CLONEBAY;
        offer(id);
    }
    const int n = int(candidates.size());
    for (int i = 0; i < n && remaining > 0; ++i) {
        // Picks without repeats in one pass: each candidate is taken with a chance of free slots
        // over candidates left. With 2 slots and 5 candidates the first is taken on a roll of 1 or
        // 2 out of 5. Once slots equal candidates the test always holds, so no slot is missed.
        // Offers keep the order of their ids.
        if (remaining >= Globals::RNG.Get() % (n - i) + 1) offer(candidates[i]);
    }
    fill([] { return new StoreBox("storeUI/store_weapons", nullptr, nullptr); });
}

// Writes the section count, then for each section its kind and three slots, then three supply
// counts. LoadStore reads the same sequence, so a change to one needs the same change in the
// other.
void Store::SaveStore(int fd)
{
    FileHelper::writeInt(fd, sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        FileHelper::writeInt(fd, types[s]);
        for (int k = 0; k < SECTION_SIZE; ++k) {
            const size_t index = size_t(s * SECTION_SIZE + k);
            StoreBox *offer = index < vStoreBoxes.size() ? vStoreBoxes[index] : nullptr;
            if (!offer || !offer->pBlueprint) {
                // Stands in for a whole empty slot: no name or extra value follows, and LoadStore
                // skips those reads on a negative count.
                FileHelper::writeInt(fd, -1);
                continue;
            }
            FileHelper::writeInt(fd, offer->count);
            FileHelper::writeString(fd, offer->pBlueprint->name);
            FileHelper::writeInt(fd, offer->GetExtraData());
        }
    }
    const size_t items = size_t(sectionCount * SECTION_SIZE);
    // Fuel, missiles and drone parts only. The repair boxes have no saved count; SetPositions
    // makes them anew from the sector level.
    for (size_t i = 0; i < 3; ++i) {
        FileHelper::writeInt(fd, items + i < vStoreBoxes.size() ? vStoreBoxes[items + i]->count : 0);
    }
}

// Rebuilds a store from a save and reports whether it is usable. Every failure leaves it with no
// boxes and no sections. On success the boxes still lack a ship until RelinkShip is called.
bool Store::LoadStore(int fd, int level)
{
    Clear();
    shopper = nullptr;
    worldLevel = level;
    sectionCount = 0;
    std::fill(std::begin(types), std::end(types), STORE_NONE);

    const int version = Settings::settings.loadingSaveVersion;
    // Saves up to version 2 hold no section count and always have two sections.
    const int sections = version > 2 ? FileHelper::readInteger(fd) : 2;
    if (FileHelper::fileDamaged()) return false;
    // The same limits OnInit rolls within. Checking first keeps a bad number from running past the
    // arrays sized for the sections.
    if (sections < 2 || sections > 4) {
        zarvel_log("Store block holds %d sections\n", sections);
        return false;
    }
    for (int s = 0; s < sections; ++s) {
        const int kind = FileHelper::readInteger(fd);
        if (FileHelper::fileDamaged()) break;
        if (kind < STORE_WEAPONS || kind > STORE_SYSTEMS) {
            zarvel_log("Store block section %d has kind %d\n", s, kind);
            Clear();
            sectionCount = 0;
            std::fill(std::begin(types), std::end(types), STORE_NONE);
            return false;
        }
        types[s] = kind;
        // Raised section by section, so it covers only the kinds read so far.
        sectionCount = s + 1;
        for (int k = 0; k < SECTION_SIZE; ++k) {
            const int count = FileHelper::readInteger(fd);
            if (FileHelper::fileDamaged()) break;
            if (count < 0) {
                vStoreBoxes.push_back(EmptySlot(kind));
                continue;
            }
            const std::string name = FileHelper::readString(fd);
            // The extra value exists from version 8 on; for older saves nothing is read and 0 is
            // used.
            const int extra = version > 7 ? FileHelper::readInteger(fd) : 0;
            if (FileHelper::fileDamaged()) break;
            StoreBox *offer = SavedOffer(kind, name, level);
            if (!offer) {
                zarvel_log("Store offer \"%s\" is no blueprint of its section; left empty\n", name.c_str());
                // An unknown name costs only its own slot. The empty box keeps the later offers at
                // their places, and reading goes on since the slot's data has been consumed.
                vStoreBoxes.push_back(EmptySlot(kind));
                continue;
            }
            offer->count = count;
            offer->SetExtraData(extra);
            vStoreBoxes.push_back(offer);
        }
        if (FileHelper::fileDamaged()) break;
    }
    if (!FileHelper::fileDamaged()) {
        // Has to come before the counts are read, because it appends the fixed boxes those counts
        // belong to.
        SetPositions();
        const size_t items = size_t(sectionCount * SECTION_SIZE);
        for (size_t i = 0; i < 3; ++i) {
            // Read even if no box takes it, so the file position ends up behind the store's data
            // in any case.
            const int count = FileHelper::readInteger(fd);
            if (items + i < vStoreBoxes.size()) vStoreBoxes[items + i]->count = count;
        }
    }
    // Tested once more because the supply counts just read may also have run into damage.
    if (FileHelper::fileDamaged()) {
        // Half a store is never offered.
        Clear();
        sectionCount = 0;
        std::fill(std::begin(types), std::end(types), STORE_NONE);
        return false;
    }
    return true;
}
