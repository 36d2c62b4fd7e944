// The upgrades window, its system columns and the reactor panel.  Scrap
// moves at the click; levels wait as pending counts until the window applies
// them (closing, or the interface's confirm before a save) or takes them all
// back (undo).
#include "UserInterface/Upgrades.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <cmath>
#include <map>

namespace {

constexpr GL_Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
// On the 0..255 scale, unlike WHITE above, so it has to go through ScaledColor before drawing;
// PENDING_BAR is the same.
constexpr GL_Color HOVER_TEXT{245.0f, 238.0f, 163.0f, 1.0f};
constexpr GL_Color PENDING_BAR{255.0f, 255.0f, 100.0f, 1.0f};

// Game events the world reads one frame later.
constexpr int EVENT_NOT_ENOUGH_SCRAP = 6;
constexpr int EVENT_SAVE_RUN = 13;

// Where the system ids stand in the window: power users fill the upper row,
// the others the lower one, each in this order.
constexpr int COLUMN_ORDER[] = {0, 1, 5, 13, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15};
// OnInit pads with placeholder columns up to this many; it is no upper limit on real systems.
constexpr int WINDOW_COLUMNS = 12;
constexpr int COLUMN_PITCH = 66;

GL_Color OwnedBarColour() { return ScaledColor(Settings::GetColorblind() ? COLOR_CB_WHITE : COLOR_GREEN); }

void PlaySound(const std::string &name) { SoundControl::Sounds.PlaySoundMix(name, -1.0f, false); }

// Entry `index` of the price list, or -1 when the list has none there.
int PriceAt(const SystemBlueprint *blueprint, int index)
{
    // Entry 0 is the price of going from level 1 to level 2, so a system at level L finds its next
    // price at index L - 1. A level of 0 gives index -1 and ends here as "no price".
    if (!blueprint || index < 0 || index >= int(blueprint->upgradeCosts.size())) return -1;
    return blueprint->upgradeCosts[index];
}

}  // namespace

/*------------------------------- Upgrade box -------------------------------*/

UpgradeBox::UpgradeBox(ShipManager *ship, ShipSystem *system, Point location, bool subsystem)
    : system(system), ship(ship), location(location), subsystem(subsystem)
{
    if (!system) return;
    blueprint = BlueprintManager::Blueprints.GetSystemBlueprint(system->GetName());
    // The width equals COLUMN_PITCH, so neighbouring columns touch without overlapping. The
    // rectangle is in screen coordinates fixed at construction, which is why moving the window has
    // to rebuild the columns.
    const Globals::Rect rect(location.x, location.y, 66, subsystem ? 113 : 150);
    buttonBaseName = subsystem ? "upgradeUI/upgrade_subsystem_bar" : "upgradeUI/upgrade_system_bar";
    boxButton.OnInit(buttonBaseName, rect, rect, false);
    // Its inactive look is its on image: at the maximum it still takes the
    // right click that gives a level back.
    maxButton.OnInit(buttonBaseName + "_max", rect, rect, true);
    // Both buttons need the touch settings, because OnLoop may swap one for the other while the
    // column is in use.
    for (Button *button : {&boxButton, &maxButton}) {
        button->SetAllowAnyTouch(true);
        button->SetTouchSelectable(true);
    }
    // Set for real columns only. A placeholder has no button to use, so the input methods test
    // system before they touch currentButton.
    currentButton = &boxButton;
}

UpgradeBox::UpgradeBox(Point location, bool subsystem) : location(location), subsystem(subsystem), isDummy(true)
{
    const std::string image =
        subsystem ? "upgradeUI/upgrade_subsystem_bar_none.png" : "upgradeUI/upgrade_system_bar_none.png";
    dummyBox = ResourceControl::GlobalResources.CreateImagePrimitive(image, location.x, location.y, 0, WHITE, 1.0f,
                                                                     false);
}

UpgradeBox::~UpgradeBox() { CSurface::GL_DestroyPrimitive(dummyBox); }

int UpgradeBox::GetSystemId() { return system ? system->GetId() : 0; }

int UpgradeBox::Level() const { return system ? system->powerState.second : 0; }

int UpgradeBox::NextPrice()
{
    // Pending levels count as owned here, so each further purchase in the same visit is charged at
    // the following price. With level 2 and one pending level, the next price is entry 2 + 1 - 1 =
    // 2.
    if (!system || Level() + tempUpgrade >= system->GetMaxLevel()) return -1;
    return PriceAt(blueprint, Level() + tempUpgrade - 1);
}

int UpgradeBox::LastRefund()
{
    if (tempUpgrade < 1) return 0;
    // One index below NextPrice, because the level being returned is already counted in
    // tempUpgrade. Level 2 with nothing pending buys at index 1; afterwards 2 + 1 - 2 = 1 finds
    // the same entry, so the refund equals the payment.
    const int price = PriceAt(blueprint, Level() + tempUpgrade - 2);
    return price < 0 ? 0 : price;
}

void UpgradeBox::Buy()
{
    const int price = NextPrice();
    // A system at its maximum, or one whose list has run out, ends silently. The failure sound and
    // event are kept for a price the ship cannot pay.
    if (price < 0) return;
    if (ship->currentScrap < price) {
        EventSystem::EventManager.AddEvent(EVENT_NOT_ENOUGH_SCRAP);
        PlaySound("powerUpFail");
        return;
    }
    ship->ModifyScrapCount(-price, false);
    tempUpgrade++;
    PlaySound("upgradeSystem");
}

void UpgradeBox::OnLoop()
{
    if (!system) return;
    const int level = Level();
    const int max = system->GetMaxLevel();
    // The max button stands in only while the maximum is reached through pending levels, since
    // only then is there something to give back. A system whose applied level is already the
    // maximum keeps the normal button, switched off.
    if (level + tempUpgrade == max && tempUpgrade != 0) {
        currentButton = &maxButton;
    } else {
        currentButton = &boxButton;
        boxButton.SetActive(level != max);
    }
}

void UpgradeBox::MouseMove(int x, int y)
{
    if (system) currentButton->MouseMove(x, y, false);
}

void UpgradeBox::MouseClick(int, int)
{
    // The click position is ignored: the hover state left by the last MouseMove decides. This lets
    // the window pass every click to all its columns.
    if (system && currentButton->Hovering()) Buy();
}

void UpgradeBox::MouseRightClick(int, int)
{
    if (!system || !currentButton->Hovering() || tempUpgrade < 1) return;
    // The refund comes before the decrement, because LastRefund finds its price through
    // tempUpgrade. The other way round it would return the price of the level below, or 0 for the
    // last pending one.
    ship->ModifyScrapCount(LastRefund(), false);
    tempUpgrade--;
    PlaySound("downgradeSystem");
}

void UpgradeBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!system) return;
    currentButton->OnTouch(action, id, x, y, initialX, initialY);
    // The button has to see the touch first, as its activated state is the result of that call. A
    // tap on a full column reaches Buy too, where the missing price stops it.
    if (currentButton->GetActivated()) Buy();
}

void UpgradeBox::Undo()
{
    if (!system) return;
    // Levels go back one at a time because each may have had its own price. There is no sound
    // here; the window plays a single one for the whole undo.
    while (tempUpgrade > 0) {
        ship->ModifyScrapCount(LastRefund(), false);
        tempUpgrade--;
    }
}

void UpgradeBox::Accept()
{
    if (system) {
        // The pending count is handed over as the number of levels to add, and no scrap moves
        // because Buy has taken it. The reset below keeps a second Accept from adding the same
        // levels again.
        system->UpgradeSystem(tempUpgrade);
        if (tempUpgrade > 0) {
            AchievementTracker::Tracker.SetFlag("system_upgrade");
            if (system->GetId() == SYSTEM_WEAPONS) AchievementTracker::Tracker.SetFlag("weapon_upgrade");
        }
    }
    tempUpgrade = 0;
}

void UpgradeBox::OnRender()
{
    if (!system) {
        CSurface::GL_RenderPrimitive(dummyBox);
        return;
    }
    currentButton->OnRender();
    const bool lit = currentButton->ContainsMouse() || currentButton->GetSelected();
    CSurface::GL_SetColor(ScaledColor(lit ? HOVER_TEXT : COLOR_BUTTON_ON));

    // Follows the same GetNeedsPower test by which Upgrades::OnInit chooses the tall or the low
    // frame, so the text and symbol offsets match the image behind them.
    const bool usesPower = system->GetNeedsPower();
    const int textY = location.y + (usesPower ? 130 : 93);
    const int level = Level();
    const int max = system->GetMaxLevel();
    const int index = level + tempUpgrade - 1;
    const int price = PriceAt(blueprint, index);
    // The index test is the one in NextPrice, written for index = level + pending - 1. At level 2
    // of 3, index 1 is below 2 and the price shows; with one level pending, index 2 fails and the
    // maximum label is drawn instead.
    if (currentButton->GetActive() && index >= 0 && index < max - 1 && price >= 0) {
        freetype::easy_print(0, float(location.x + 30), float(textY), std::to_string(price));
    } else {
        freetype::easy_printCenter(52, float(location.x + 33), float(textY - 5),
                                   Globals::Library.GetText("upgrade_max"));
    }

    const int symbolY = location.y + (usesPower ? 66 : 30);
    CSurface::GL_PushMatrix();
    // The symbol takes no position of its own, so it is moved by the matrix. The power boxes below
    // take coordinates and must be drawn after the matrix is restored, or they would be shifted
    // twice.
    CSurface::GL_Translate(float(location.x), float(symbolY));
    system->RenderSystemSymbol(false, 0);
    CSurface::GL_PopMatrix();
    ShipSystem::RenderPowerBoxesPlain(location.x, symbolY, 15, 6, 2, level, tempUpgrade, max);
}

/*------------------------------ Reactor button -----------------------------*/

int ReactorButton::Total() { return ship ? ship->GetAvailablePower().second : 0; }

// n is the number of bars already held, pending ones included. The first five bars cost 30 each;
// after that the price rises by 5 with every group of five: n = 5 to 9 gives 1 * 5 + 15 = 20, n =
// 10 to 14 gives 25, and n = 24 gives 35.
int ReactorButton::CostAt(int n) { return n <= 4 ? 30 : (n / 5) * 5 + 15; }

int ReactorButton::GetReactorCost() { return CostAt(Pending()); }

// The last bar was bought when one fewer was held. With 10 bars pending included, the refund is
// CostAt(9) = 20, the sum paid, and not the 25 asked for the next one.
int ReactorButton::GetReactorRefund() { return CostAt(Pending() - 1); }

void ReactorButton::Buy()
{
    // Keeps applied and pending bars together at 25 or fewer. Accept adds the two without a limit
    // of its own and relies on this test.
    if (!ship || Pending() > MAX_REACTOR - 1) return;
    const int price = GetReactorCost();
    if (ship->currentScrap >= price) {
        ship->ModifyScrapCount(-price, false);
        tempUpgrade++;
        PlaySound("upgradeSystem");
    } else {
        EventSystem::EventManager.AddEvent(EVENT_NOT_ENOUGH_SCRAP);
        PlaySound("powerUpFail");
    }
}

void ReactorButton::OnClick()
{
    if (Hovering()) Buy();
}

void ReactorButton::OnRightClick()
{
    // A reactor filled by pending levels is inactive, yet gives them back.
    if (ship && tempUpgrade > 0 && bHover) {
        ship->ModifyScrapCount(GetReactorRefund(), false);
        tempUpgrade--;
        PlaySound("downgradeSystem");
    }
    // Worked out again on every right click, even one that refunded nothing, so a bar given back
    // makes the panel available for buying again.
    bActive = Pending() < MAX_REACTOR;
}

bool ReactorButton::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // Calls the GenericButton version by name and returns its answer unchanged; the purchase does
    // not alter whether the touch was kept.
    const bool kept = GenericButton::OnTouch(action, id, x, y, initialX, initialY);
    if (bActivated) {
        Buy();
        if (Pending() > MAX_REACTOR - 1) SetActive(false);
    }
    return kept;
}

void ReactorButton::Undo()
{
    while (ship && tempUpgrade > 0) {
        // Refund before decrement: the price depends on Pending(), which drops with tempUpgrade.
        ship->ModifyScrapCount(GetReactorRefund(), false);
        tempUpgrade--;
    }
    bActive = Pending() <= MAX_REACTOR - 1;
}

void ReactorButton::Accept()
{
    if (!ship) {
        tempUpgrade = 0;
        return;
    }
    if (tempUpgrade > 0) AchievementTracker::Tracker.SetFlag("reactor_upgrade");
    // Writes the new total rather than a difference: 8 applied bars and 2 pending ones store 10.
    // The pending count must be cleared afterwards, or Pending() would count those bars a second
    // time.
    PowerManager::GetPowerManager(ship->iShipId)->currentPower.second = Total() + tempUpgrade;
    tempUpgrade = 0;
}

void ReactorButton::OnRender()
{
    Button::OnRender();
    const int x = position.x;
    const int y = position.y;
    const int n = Pending();
    CSurface::GL_SetColor(ScaledColor(bHover && bActive ? HOVER_TEXT : COLOR_BUTTON_ON));

    // Three cases: a price while bars can still be bought, dashes when the reactor is full but the
    // button is active, and the maximum label when it is inactive.
    if (n <= MAX_REACTOR - 1) {
        freetype::easy_print(0, float(x + 235), float(y + 93), std::to_string(GetReactorCost()));
    } else if (bActive) {
        freetype::easy_print(52, float(x + 233), float(y + 88), "--");
    } else {
        freetype::easy_printCenter(52, float(x + 238), float(y + 88), Globals::Library.GetText("upgrade_max"));
    }

    // The label "... \1 ..." is centred as if the number were two digits.
    const std::string label = Globals::Library.GetText("upgrade_reactor_power");
    const std::string marker = "\\1";
    // First pass over the label: collects the text without its markers, so that it can be measured
    // in one piece. The second pass below draws the pieces between the markers.
    std::string plain;
    for (size_t at = 0;;) {
        const size_t found = label.find(marker, at);
        plain += label.substr(at, found == std::string::npos ? std::string::npos : found - at);
        if (found == std::string::npos) break;
        at = found + marker.size();
    }
    const int numberWidth = int(std::lround(freetype::easy_measureWidth(0, "88")));
    const int width =
        int(std::lround(freetype::easy_measurePrintLines(52, 0.0f, 0.0f, 999, plain).x)) + numberWidth;
    // Centres the whole label on x + 103. If the text measures 90 and the two digits 20, the width
    // is 110 and drawing starts at x + 48, ending at x + 158.
    int cursor = x + 103 - width / 2;
    for (size_t at = 0;;) {
        const size_t found = label.find(marker, at);
        const std::string piece = label.substr(at, found == std::string::npos ? std::string::npos : found - at);
        if (found == std::string::npos) {
            if (!piece.empty()) freetype::easy_print(52, float(cursor), float(y + 93 - 4), piece);
            break;
        }
        if (!piece.empty()) {
            freetype::easy_print(52, float(cursor), float(y + 93 - 4), piece);
            cursor += int(std::lround(freetype::easy_measureWidth(52, piece)));
        }
        cursor += numberWidth;
        // The cursor has already moved past the two-digit slot and the number is aligned to its
        // right edge. A one-digit number therefore leaves the text after it in the same place.
        freetype::easy_printRightAlign(0, float(cursor), float(y + 93), std::to_string(n));
        at = found + marker.size();
    }

    // A full reactor with pending bars stays active, as these can still be returned; one that is
    // full as applied does not. This runs after the price text, so the text follows a change on
    // the next frame.
    bActive = n <= MAX_REACTOR - 1 || tempUpgrade != 0;

    const int total = Total();
    const GL_Color owned = OwnedBarColour();
    GL_Color empty = ScaledColor(PENDING_BAR);
    empty.a = 0.25f;
    for (int j = 0; j < MAX_REACTOR; ++j) {
        // Five stacks of five bars, each filled from the bottom up. Bar j = 7 is in stack 1, row
        // 2: 44 pixels right of the first stack and 26 above its lowest bar.
        const float barX = float(x + 30 + 44 * (j / 5));
        const float barY = float(y + imageSize.y - 47 - 13 * (j % 5));
        // The order of the tests matters: applied bars come first, then pending ones, then the
        // faint rest. With 8 applied and 2 pending, bars 0 to 7 are owned, 8 and 9 pending, and 10
        // to 24 empty.
        const GL_Color colour = j < total ? owned : j < n ? ScaledColor(PENDING_BAR) : empty;
        CSurface::GL_DrawRect(barX, barY, 32.0f, 8.0f, colour);
    }
}

/*------------------------------ Upgrades window ----------------------------*/

Upgrades::~Upgrades() { ClearUpgradeBoxes(); }

void Upgrades::ClearUpgradeBoxes()
{
    // The window owns its columns through plain pointers. Emptying the list right after the
    // deletes lets OnInit and the destructor both call this without deleting a column twice.
    for (UpgradeBox *column : vUpgradeBoxes) delete column;
    vUpgradeBoxes.clear();
}

// Lays out the whole window from the current position and is run again by Open and SetPosition.
// Columns are made anew and lose their pending counts, so a caller that needs these must save them
// first. The reactor's pending count is not touched.
void Upgrades::OnInit(ShipManager *ship)
{
    bFullFocus = true;
    shipManager = ship;
    const int x = position.x;
    const int y = position.y;
    infoBoxLoc = Point(x + 600, y);
    infoBox.location = infoBoxLoc;

    undoButton.OnInit(Point(x + 33, y + 471), Point(97, 32), 4, TextString("button_undo"), 63);
    undoButton.SetBaseImage("upgradeUI/buttons_undo_base.png", Point(-23, -7), 97);
    undoButton.SetAutoWidth(true, false, 3, 0);

    const Globals::Rect reactorRect(x + 305, y + 327, 272, 113);
    reactorButton.OnInit("upgradeUI/Equipment/equipment_reactor", reactorRect, reactorRect, false);
    reactorButton.SetAllowAnyTouch(true);
    reactorButton.SetTouchSelectable(true);
    reactorButton.ship = ship;

    box = ResourceControl::GlobalResources.GetImageId("upgradeUI/Equipment/upgrades_main.png");

    // Done before the test for a missing ship, so that no column keeps pointing at the systems of
    // an earlier one.
    ClearUpgradeBoxes();
    systemCount = 0;
    if (!ship) return;

    // Counted rather than stepped from a start left of the window, so an
    // unplaced window's corner never overflows.
    int upper = 0;
    int lower = 0;
    // Each call takes the next free place in its row: the third upper column stands at x + 39 + 2
    // * 66 = x + 171. Real columns and placeholders share the counters, so placeholders continue
    // where the systems end.
    const auto upperPlace = [&] { return Point(x + 39 + COLUMN_PITCH * upper++, y + 115); };
    const auto lowerPlace = [&] { return Point(x + 16 + COLUMN_PITCH * lower++, y + 330); };
    int missingSubsystems = 0;
    for (int id : COLUMN_ORDER) {
        ShipSystem *system = ship->GetSystem(id);
        if (!system) {
            if (ShipSystem::IsSubsystem(id)) missingSubsystems++;
            continue;
        }
        UpgradeBox *column;
        if (system->GetNeedsPower()) {
            column = new UpgradeBox(ship, system, upperPlace(), false);
        } else {
            column = new UpgradeBox(ship, system, lowerPlace(), true);
        }
        vUpgradeBoxes.push_back(column);
        systemCount++;
    }
    // Placeholders fill the lower row first, one for each absent subsystem, and the rest go to the
    // upper row. With 7 systems present and 2 subsystems absent, 5 are added: 2 below and 3 above.
    while (int(vUpgradeBoxes.size()) < WINDOW_COLUMNS) {
        if (missingSubsystems > 0) {
            missingSubsystems--;
            vUpgradeBoxes.push_back(new UpgradeBox(lowerPlace(), true));
        } else {
            vUpgradeBoxes.push_back(new UpgradeBox(upperPlace(), false));
        }
    }
}

void Upgrades::Open()
{
    FocusWindow::Open();
    // Builds the columns again on each opening, so they match the systems the ship has now. The
    // ship is the one given to an earlier OnInit.
    OnInit(shipManager);
}

void Upgrades::ApplyAll()
{
    for (UpgradeBox *column : vUpgradeBoxes) column->Accept();
    reactorButton.Accept();
}

void Upgrades::ConfirmUpgrades() { ApplyAll(); }

void Upgrades::Close()
{
    // Without this test, closing a window that is not open would ask for another save. The levels
    // are applied before the save event is queued, so the saved run includes them.
    if (!bOpen) return;
    ApplyAll();
    FocusWindow::Close();
    EventSystem::EventManager.AddEvent(EVENT_SAVE_RUN);
}

void Upgrades::SetPosition(Point p)
{
    if (p == position) return;
    FocusWindow::SetPosition(p);
    // A closed window needs no layout now, as Open runs OnInit with the new position.
    if (!bOpen) return;
    // The levels already paid for stay pending in the new columns of the
    // same systems.
    std::map<int, int> pending;
    for (UpgradeBox *column : vUpgradeBoxes) {
        if (column->system) pending[column->GetSystemId()] = column->tempUpgrade;
    }
    // Deletes the old columns, so the counts had to be copied before this. They are matched by
    // system id afterwards; without that, moving the window would lose levels whose scrap is
    // already spent.
    OnInit(shipManager);
    for (UpgradeBox *column : vUpgradeBoxes) {
        if (!column->system) continue;
        const auto kept = pending.find(column->GetSystemId());
        if (kept != pending.end()) column->tempUpgrade = kept->second;
    }
}

int Upgrades::GetTempUpgrade(int systemId)
{
    // A placeholder also answers to id 0, but its count stays 0 and it comes after the real
    // columns, so asking for system 0 gives the right number either way.
    for (UpgradeBox *column : vUpgradeBoxes) {
        if (column->GetSystemId() == systemId) return column->tempUpgrade;
    }
    return 0;
}

void Upgrades::OnLoop()
{
    if (!bOpen) return;
    bool pending = reactorButton.tempUpgrade > 0;
    for (UpgradeBox *column : vUpgradeBoxes) pending = pending || column->tempUpgrade > 0;
    undoButton.SetActive(pending);

    infoBox.SetSystem(-1, -1, 0, 0, 0, 0);
    for (UpgradeBox *column : vUpgradeBoxes) {
        // Runs before the hover test below because it may change currentButton.
        column->OnLoop();
        if (column->system && (column->currentButton->ContainsMouse() || column->currentButton->GetSelected())) {
            infoBox.SetSystem(column->system, column->tempUpgrade, 0, forceSystemInfoWidth);
        }
    }

    if (reactorButton.Hovering()) {
        TextLibrary &texts = Globals::Library;
        // A forced width of 0 means none and is passed on as -1. A forced width of 300 gives 286
        // for the long text and 282 for the short one below.
        const int width = forceSystemInfoWidth != 0 ? forceSystemInfoWidth - 14 : -1;
        infoBox.SetText(texts.GetText("upgrade_reactor"), texts.GetText("reactor_desc"), width, -1,
                        InfoBox::EXPAND_UP);
        // A small reactor gets the short text and the warning that it is weak.
        if (reactorButton.Pending() <= 4) {
            const int shortWidth = forceSystemInfoWidth != 0 ? forceSystemInfoWidth - 18 : -1;
            infoBox.SetText(texts.GetText("upgrade_reactor"), texts.GetText("reactor_desc_short"), shortWidth, -1,
                            InfoBox::EXPAND_UP);
            infoBox.SetWarning(texts.GetText("weak_warning"));
        }
    }
}

void Upgrades::OnRender()
{
    const int x = position.x;
    const int y = position.y;
    // Drawn first, since everything after it is painted over the frame. The description panel
    // comes last for the same reason and lies on top of the columns.
    if (box) CSurface::GL_BlitPixelImage(box, float(x), float(y - 7), float(box->width_), float(box->height_), 0.0f, WHITE, false);

    if (shipManager) {
        const TextString &name = shipManager->myBlueprint.name;
        CSurface::GL_SetColor(WHITE);
        // On the frame's name plate.
        const text_fit::Box plate(float(x + 170), float(y + 35), 264.0f, 42.0f);
        freetype::easy_printCenter(24, float(x + 302), float(y + 39), name.GetText());
    }

    TextLibrary &texts = Globals::Library;
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    // Each heading on its panel's light strip.
    const struct {
        const char *id;
        int x, y;
    } headings[] = {{"upgrade_frame_systems", 18, 66},
                    {"upgrade_frame_subsystems", 18, 290},
                    {"upgrade_frame_reactor", 296, 290}};
    for (const auto &heading : headings) {
        const text_fit::Box strip(float(x + heading.x - 4), float(y + heading.y - 4), 150.0f, 26.0f);
        freetype::easy_print(62, float(x + heading.x), float(y + heading.y), texts.GetText(heading.id));
    }
    CSurface::GL_SetColor(WHITE);

    for (UpgradeBox *column : vUpgradeBoxes) column->OnRender();
    reactorButton.OnRender();
    undoButton.OnRender();
    infoBox.OnRender();
}

void Upgrades::MouseMove(int mX, int mY)
{
    FocusWindow::MouseMove(mX, mY);
    for (UpgradeBox *column : vUpgradeBoxes) column->MouseMove(mX, mY);
    undoButton.MouseMove(mX, mY, false);
    reactorButton.MouseMove(mX, mY, false);
}

void Upgrades::UndoAll()
{
    PlaySound("undoUpgrades");
    // Each column and the reactor return exactly what was paid for their pending levels; applied
    // levels are untouched.
    for (UpgradeBox *column : vUpgradeBoxes) column->Undo();
    reactorButton.Undo();
    reactorButton.SetActive(reactorButton.Total() < ReactorButton::MAX_REACTOR);
}

void Upgrades::MouseClick(int mX, int mY)
{
    FocusWindow::MouseClick(mX, mY);
    for (UpgradeBox *column : vUpgradeBoxes) column->MouseClick(mX, mY);
    // Like the columns, the undo button and the reactor go by the hover state from the last
    // MouseMove, so the same click can be offered to all of them in turn.
    if (undoButton.Hovering()) UndoAll();
    reactorButton.OnClick();
}

void Upgrades::MouseRightClick(int mX, int mY)
{
    for (UpgradeBox *column : vUpgradeBoxes) column->MouseRightClick(mX, mY);
    reactorButton.OnRightClick();
}

void Upgrades::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
    for (UpgradeBox *column : vUpgradeBoxes) column->OnTouch(action, id, x, y, initialX, initialY);
    reactorButton.OnTouch(action, id, x, y, initialX, initialY);
    undoButton.OnTouch(action, id, x, y, initialX, initialY);
    // Read after the button has handled this touch, as with the columns.
    if (undoButton.GetActivated()) UndoAll();
}

// The window handles no key itself and reports each one as unused.
bool Upgrades::KeyDown(SDLKey) { return false; }
