// The in-game interface: its members, the focus-window list, linking, the
// interface frame, the language change and the cargo block of the run save.
#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/Store.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Raised when the event dialog opens or closes; the world saves the run on it.
constexpr int AUTOSAVE_EVENT = 13;

// The widest the system details may make the windows move left.
constexpr int DETAILS_RIGHT_EDGE = 682;
// The usual x of both tabbed windows, followed by how far left the ship and the store window may
// go to make room for the details.
constexpr int WINDOW_X = 340;
constexpr int SHIP_WINDOW_MIN_X = 150;
constexpr int STORE_WINDOW_MIN_X = 283;

// Centres the banner on (640, 558) from its image size: one 200 wide starts at x = 540. A missing
// image puts the corner itself on that point.
GL_Primitive *PauseBanner(const std::string &name)
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
    const int x = tex ? 640 - tex->width_ / 2 : 640;
    const int y = tex ? 558 - tex->height_ / 2 : 558;
    return ResourceControl::GlobalResources.CreateImagePrimitive(tex, x, y, 0, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                                                 1.0f, false);
}

}  // namespace

CommandGui::CommandGui() : shipScreens(0, Point(340, 85)), storeScreens(1, Point(340, 85))
{
    menuBox.bFullFocus = true;
    optionsBox.bFullFocus = true;
    gameOverScreen.bFullFocus = true;
    inputBox.SetInvertCaps(true);
    // The order is the priority: FocusedWindow returns the first open entry, so the game-over
    // screen comes before the menu, and the menu before the event dialog. Null entries are
    // skipped, which lets the map's place stay empty until LinkMap fills it.
    focusWindows = {&gameOverScreen, &menuBox, &optionsBox, nullptr, &choiceBox, &inputBox, &storeScreens, &shipScreens};
    mapId = FOCUS_MAP;
    leaveCrewDialog.SetText(TextString("confirm_leave_crew"), 300, true, TextString("", true), TextString("", true));
    flareImage = CSurface::GL_CreateImagePrimitive(
        ResourceControl::GlobalResources.GetImageId("stars/planet_sun_flare.png"), 0.0f, 0.0f, 500.0f, 500.0f, 0.0f,
        GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Loads the pause banners and sets the window positions, so it needs the members above to be
    // in place.
    OnLanguageChange();
}

CommandGui::~CommandGui()
{
    // The tutorial lets go of this object and the map first, while both are still whole.
    TutorialManager::Tutorial.Unlink(this, starMap);
    OnCleanup();
    for (GL_Primitive *p : {pauseImage, pauseImage2, pauseImageAuto, pauseCrewImage, pauseDoorsImage,
                            pauseHackingImage, pauseMindImage, pauseRoomImage, pauseTargetImage,
                            pauseTargetBeamImage, pauseTeleportLeaveImage, pauseTeleportArriveImage, flareImage}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

// Null until a ship is linked, so callers test the result.
ShipManager *CommandGui::PlayerShip() const { return shipComplete ? shipComplete->shipManager : nullptr; }

bool CommandGui::PlayerJumping() const
{
    ShipManager *ship = PlayerShip();
    return ship && ship->GetIsJumping();
}

void CommandGui::OnInit()
{
    // Placed by its own height so that its lower edge sits at y = 710.
    sysControl.OnInit(Point(0, 710 - sysControl.GetHeight()));
    crewControl.OnInit();
    zarvelButton.OnInit(Point(521, 10));
    upgradeButton.OnInit("statusUI/top_ship", Globals::Rect(625, 22, 74, 55), Globals::Rect(631, 25, 62, 49), false);
    upgradeWarning.InitText(TextString("warning_in_danger"), Point(662, 6), 2.0f, COLOR_RED_WARNING, true, false);
    storeButton.OnInit(Globals::Rect(714, 34, 78, 31), 3, TextString("button_store"), 62);
    storeButton.SetHitBox(Globals::Rect(707, 26, 87, 50));
    storeButton.SetAutoWidth(true, false, 3, 0);
    storeButton.SetBaseImage("statusUI/top_store_base.png", Point(-12, -12), 78);
    optionsButton.OnInit("statusUI/top_optionswrench", Point(0, 22));
}

void CommandGui::LinkMap(StarMap *map)
{
    starMap = map;
    TutorialManager::Tutorial.LinkMap(map);
    // Stored even when null, so that unlinking a map also takes it out of the focus list.
    focusWindows[mapId] = map;
    if (!map) return;
    map->visual_size = 533.3333f;
    map->SetPosition(Point(340, 83));
}

void CommandGui::LinkSpace(SpaceManager *linkedSpace)
{
    space = linkedSpace;
    combatControl.space = linkedSpace;
    spaceStatus.OnInit(linkedSpace, Point(690, 72));
}

// Points every part of the interface at the new ship and builds the window tabs anew. A null ship
// passes a null manager on to all of them.
void CommandGui::LinkShip(CompleteShip *ship)
{
    gameover = false;
    alreadyWon = false;
    shipComplete = ship;
    ShipManager *manager = PlayerShip();

    crewControl.LinkShip(manager);
    crewControl.combatControl = &combatControl;
    combatControl.LinkShip(manager);
    sysControl.LinkShip(manager);
    sysControl.LinkCombat(&combatControl);
    shipStatus.OnInit(Point(0, 0), 18.0f);
    shipStatus.LinkShip(manager);
    shipStatus.LinkCombat(&combatControl);
    zarvelButton.ship = manager;
    combatControl.OnInit(Point(747, 0));
    combatControl.LinkGui(this);
    choiceBox.OnInit();
    inputBox.OnInit();

    struct Tab {
        const char *name;
        FocusWindow *window;
        const char *image;
        Globals::Rect imageRect;
        Globals::Rect hitRect;
    };
    const auto addTabs = [](TabbedWindow &tabs, std::initializer_list<Tab> list) {
        // Linking can happen more than once, so the old tabs go before new ones are added.
        tabs.ClearWindows();
        for (const Tab &tab : list) {
            Button *button = new Button();
            button->OnInit(tab.image, tab.imageRect, tab.hitRect, false);
            tabs.AddWindow(tab.name, button, tab.window);
        }
    };
    addTabs(shipScreens,
            {{"upgrades", &upgradeScreen, "upgradeUI/Equipment/tabButtons/upgrades_equipment",
              Globals::Rect(0, -7, 109, 48), Globals::Rect(5, 0, 89, 38)},
             {"crew", &crewScreen, "upgradeUI/Equipment/tabButtons/upgrades_crew", Globals::Rect(82, -7, 127, 48),
              Globals::Rect(97, 0, 97, 38)},
             {"equipment", &equipScreen, "upgradeUI/Equipment/tabButtons/equipment_upgrades",
              Globals::Rect(182, -7, 123, 48), Globals::Rect(197, 0, 103, 38)}});
    upgradeScreen.OnInit(manager);
    crewScreen.OnInit(manager);
    equipScreen.OnInit(manager);
    // The buy tab starts without a window and is filled when there is a store. Its index 0 is what
    // the rest of the class uses to reach the store. The sell tab shares equipScreen with the ship
    // window.
    addTabs(storeScreens, {{"buy", nullptr, "upgradeUI/Equipment/tabButtons/sell_buy", Globals::Rect(0, 0, 170, 46),
                            Globals::Rect(5, 7, 150, 36)},
                           {"sell", &equipScreen, "upgradeUI/Equipment/tabButtons/buy_sell",
                            Globals::Rect(163, 0, 179, 46), Globals::Rect(168, 7, 159, 36)}});

    TutorialManager::Tutorial.OnInit(manager, this, &crewControl, &upgradeScreen, &combatControl, &sysControl,
                                     &shipScreens);
    ClearLocation();
}

FocusWindow *CommandGui::FocusedWindow()
{
    for (FocusWindow *window : focusWindows) {
        if (window && window->bOpen) return window;
    }
    return nullptr;
}

// One tick of the interface: it refreshes buttons and pause flags, runs the open windows, then the
// controls, and last carries out orders and checks for the end of the game. The order matters,
// since later steps read the pause flags set earlier.
void CommandGui::OnLoop()
{
    // While the write error is up, nothing else in the interface advances.
    if (writeErrorDialog.bOpen) {
        // The dialog closes itself on the choice it reports.
        writeErrorDialog.MouseMove(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y);
        writeErrorDialog.GetChoice();
        return;
    }

    ShipManager *player = PlayerShip();
    ShipManager *enemy = enemyShip ? enemyShip->shipManager : nullptr;
    TutorialManager &tutorial = TutorialManager::Tutorial;

    // Hands the network view on to the enemy ship, where CombatControl::RenderTarget reads it.
    if (enemy && player) enemy->SetShowHacking(player->GetShowHacking());
    if (storeScreens.bOpen && player && player->ship.hullIntegrity.first <= 0) storeScreens.Close();
    tutorial.OnLoop();
    if (starMap) starMap->bEnemyShip = enemy && enemy->GetHostile();

    // The equipment window serves as the store's sell tab too.
    if (storeScreens.bOpen) {
        // Switches mode and place unless the window is already open as the sell tab; the other
        // branch does the same for the ship window.
        if (!(equipScreen.bOpen && equipScreen.bStoreMode)) {
            equipScreen.bStoreMode = true;
            equipScreen.SetPosition(storeScreens.position);
        }
    } else if (!(equipScreen.bOpen && !equipScreen.bStoreMode)) {
        equipScreen.bStoreMode = false;
        equipScreen.SetPosition(shipScreens.position);
    }

    // A jump cannot be paused, so a pause is lifted on each tick of it.
    if (PlayerJumping()) bPaused = false;

    upgradeButton.SetActive(!dangerLocation && tutorial.AllowUpgrades());
    storeButton.UpdateAutoWidth();
    storeButton.SetActive(storeScreens.GetWindow(0) != nullptr && !dangerLocation);
    const Point storeSize = storeButton.GetSize();
    // Six pixels of margin at the sides and nine above and below. A 78 by 31 button at (714, 34)
    // gets the box (708, 25, 90, 49).
    storeButton.SetHitBox(Globals::Rect(storeButton.position.x - 6, storeButton.position.y - 9, storeSize.x + 12,
                                        storeSize.y + 18));
    // Sits 15 pixels right of the store button, or moves into its place while that button is
    // inactive.
    const int optionsX =
        storeButton.GetActive() ? storeButton.position.x + storeSize.x + 15 : storeButton.position.x - 12;
    optionsButton.SetLocation(Point(optionsX, optionsButton.position.y));
    menuBox.SetSaveEnabled(!tutorial.Running());

    const int fuel = player ? player->fuel_count : 0;
    // Outside combat the button stays active with an empty tank; in combat it needs fuel.
    zarvelButton.SetActive(tutorial.AllowJumping() && (!combatControl.IsInCombat() || fuel > 0));
    zarvelButton.bOutOfFuel = fuel == 0;
    // Comes after the line above because it overrides it: no jumping after a victory or while the
    // ship is dying.
    if (ScoreKeeper::Keeper.currentScore.victory || (player && player->GetIsDying())) zarvelButton.SetActive(false);

    CheckCommandPrompt();

    shipStatus.OnLoop();
    sysControl.OnLoop();
    spaceStatus.OnLoop();
    if (gameOverScreen.bOpen) gameOverScreen.OnLoop();
    spaceStatus.SetIncomingFire(enemyShip && enemyShip->IncomingFire());

    // Both flags are worked out afresh on each tick from the windows that are open.
    menu_pause = false;
    event_pause = false;
    if (!storeScreens.bOpen) shipScreens.OnLoop();
    for (FocusWindow *window : focusWindows) {
        if (!window || !window->bOpen) continue;
        menu_pause = true;
        // Overwritten for each open window, so the last open one in list order decides.
        event_pause = window == &choiceBox;
        window->OnLoop();
    }
    if (leaveCrewDialog.bOpen) menu_pause = true;
    // An automatic pause lasts as long as the event does. A pause without bAutoPaused set is left
    // alone.
    if (!event_pause && bAutoPaused) {
        bPaused = false;
        bAutoPaused = false;
        tutorial.bGamePaused = false;
    }

    crewControl.OnLoop();
    combatControl.OnLoop();
    upgradeWarning.OnLoop();

    if (player) {
        const int damage = player->GetLastDamage();
        // Shake grows with the damage up to a limit: 2 points give 0.4, and 5 or more give 1.
        if (damage != 0) fShakeTimer = std::min(static_cast<float>(damage) / 5.0f, 1.0f);
    }
    if (space && space->GetScreenShake()) fShakeTimer = std::clamp(1.0f, 0.05f, 1.0f);

    CheckNewLocation();

    // Teleport orders wait until neither a pause nor an open window holds the game. A second value
    // of 0 or a room of -1 means there is no order.
    if (!bPaused && !menu_pause) {
        const std::pair<int, int> order = combatControl.GetTeleportationCommand();
        if (order.second != 0 && order.first != -1 && enemyShip && shipComplete) {
            shipComplete->InitiateTeleport(order.first, order.second);
        }
    }

    // During a jump the steps below are put off, the autosave check among them. A dialog change is
    // still noticed afterwards, because choiceBoxOpen keeps its old value.
    if (PlayerJumping()) return;

    if (!menu_pause && !alreadyWon) RunGameoverCheck();
    // Opens the crew window by itself when there is more crew than fits, and does so again if it
    // is closed with the crew still over the limit.
    if (player && player->IsCrewOverFull() && !crewScreen.bOpen) crewScreen.Open();
    UpdateMouse(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y);

    // Compares with the last tick, so one opening or closing raises one event.
    if (choiceBox.bOpen != choiceBoxOpen) EventSystem::EventManager.AddEvent(AUTOSAVE_EVENT);
    choiceBoxOpen = choiceBox.bOpen;
}

void CommandGui::OnLanguageChange()
{
    combatControl.OnLanguageChange();
    menuBox.OnLanguageChange();
    optionsBox.OnLanguageChange();
    if (starMap) starMap->OnLanguageChange();
    sysControl.OnLanguageChange();

    pauseTextLoc = Point(640, 580);
    const std::pair<GL_Primitive **, const char *> banners[] = {
        {&pauseImage, "Text_pause1.png"},
        {&pauseImage2, "Text_pause2.png"},
        {&pauseImageAuto, "autopause.png"},
        {&pauseCrewImage, "pause_crewselection.png"},
        {&pauseDoorsImage, "pause_doors.png"},
        {&pauseHackingImage, "pause_hacking.png"},
        {&pauseMindImage, "pause_mind.png"},
        {&pauseRoomImage, "pause_roomselection.png"},
        {&pauseTargetImage, "pause_target.png"},
        {&pauseTargetBeamImage, "pause_target_beam.png"},
        {&pauseTeleportLeaveImage, "pause_teleport_leave.png"},
        {&pauseTeleportArriveImage, "pause_teleport_arrive.png"},
    };
    for (const auto &banner : banners) {
        // The old banner is released before its pointer is overwritten, or each language change
        // would leak twelve of them.
        CSurface::GL_DestroyPrimitive(*banner.first);
        *banner.first = PauseBanner(banner.second);
    }

    // Starts from 0 so that a language with shorter texts can narrow the width again.
    systemDetailsWidth = 0;
    for (int id = 0; id <= 15; id++) {
        // Finds the widest details box over system ids 0 to 15. A system without a blueprint is
        // measured with a power of 0.
        const SystemBlueprint *bp = BlueprintManager::Blueprints.GetSystemBlueprint(ShipSystem::SystemIdToName(id));
        systemDetailsWidth = std::max(systemDetailsWidth, InfoBox::CalcWidthForSystem(id, bp ? bp->maxPower : 0));
    }
    MakeRoomForDetails();
}

void CommandGui::MakeRoomForDetails()
{
    upgradeScreen.forceSystemInfoWidth = systemDetailsWidth;
    // The cast relies on tab 0 of the store window holding nothing but a Store or null.
    if (Store *store = static_cast<Store *>(storeScreens.GetWindow(0))) {
        store->forceSystemInfoWidth = systemDetailsWidth;
    }

    // The x at which the details still end at the right edge. A width of 300 gives 382, so both
    // windows keep 340. A width of 400 gives 282: the ship window moves there, while the store
    // window stops at 283 and logs the overflow.
    const int requiredX = DETAILS_RIGHT_EDGE - systemDetailsWidth;
    int shipX = SHIP_WINDOW_MIN_X;
    if (requiredX >= SHIP_WINDOW_MIN_X) {
        shipX = std::min(requiredX, WINDOW_X);
    } else {
        zarvel_log("System details strings too long for ship window, some will overflow\n");
    }
    int storeX = STORE_WINDOW_MIN_X;
    if (requiredX >= STORE_WINDOW_MIN_X) {
        storeX = std::min(requiredX, WINDOW_X);
    } else {
        zarvel_log("System details strings too long for store window, some will overflow\n");
    }
    shipScreens.SetPosition(Point(shipX, shipScreens.position.y));
    storeScreens.SetPosition(Point(storeX, storeScreens.position.y));
}

void CommandGui::OnCleanup()
{
    // The buy tab must not keep a store about to be freed.
    storeScreens.SetNewWindow(nullptr, 0);
    // The stores in this list are owned here. Clearing it afterwards matters because the
    // destructor calls this method again.
    for (Store *store : storeTrash) delete store;
    storeTrash.clear();
    crewControl.Restart();
    sysControl.OnCleanup();
    shipStatus.OnCleanup();
    equipScreen.OnCleanup();
}

// Puts the interface back for a new run on the ship that is already linked; the ship, map and
// space links stay.
void CommandGui::Restart()
{
    gameover = false;
    alreadyWon = false;
    crewControl.Restart();
    sysControl.Restart();
    equipScreen.Restart();
    combatControl.Restart();
    ShipManager *player = PlayerShip();
    upgradeScreen.OnInit(player);
    shipStatus.LinkShip(player);
    equipScreen.OnInit(player);
    if (storeScreens.bOpen) storeScreens.Close();
    // Empties the buy tab, which also turns the store button off on the next tick.
    storeScreens.SetNewWindow(nullptr, 0);
    shipScreens.Close();
    if (starMap) starMap->Close();
    ClearLocation();
    if (player) player->SetShowHacking(false);
}

void CommandGui::Close() { Restart(); }

// Writes the number of items and then their names. ImportData reads in this same order, so the two
// must change together.
void CommandGui::ExportData(int fd)
{
    const std::vector<std::string> cargo = equipScreen.GetCargoHold();
    FileHelper::writeInt(fd, static_cast<int>(cargo.size()));
    for (const std::string &name : cargo) FileHelper::writeString(fd, name);
}

// Adds to the cargo as it reads. If the file breaks off in the third of three names, the first two
// stay in the hold and the result is false.
bool CommandGui::ImportData(int fd)
{
    const int count = FileHelper::readInteger(fd);
    // A cut or damaged file ends the block at once, whatever count it claims.
    for (int i = 0; i < count && !FileHelper::fileDamaged(); i++) {
        const std::string name = FileHelper::readString(fd);
        // Tested again after the read, so that a name cut short never reaches the cargo.
        if (FileHelper::fileDamaged()) break;
        equipScreen.AddToCargo(name);
    }
    return !FileHelper::fileDamaged();
}
