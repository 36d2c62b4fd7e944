// The in-game interface: its members, the focus-window list, linking, the
// interface frame, the language change and the cargo block of the run save.
#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "UserInterface/Store.h"
#include "Utilities/FileHelper.h"

CommandGui::CommandGui() : shipScreens(0, Point(340, 85)), storeScreens(1, Point(340, 85))
{
    menuBox.bFullFocus = true;
    optionsBox.bFullFocus = true;
    gameOverScreen.bFullFocus = true;
    inputBox.SetInvertCaps(true);
    focusWindows = {&gameOverScreen, &menuBox,     &optionsBox,    nullptr,
                    &choiceBox,      &inputBox,    &storeScreens,  &shipScreens};
    mapId = FOCUS_MAP;
}

CommandGui::~CommandGui()
{
    for (Store *store : storeTrash) delete store;
}

void CommandGui::OnInit() {}
void CommandGui::LinkMap(StarMap *map)
{
    starMap = map;
    focusWindows[mapId] = map;
}
void CommandGui::LinkSpace(SpaceManager *linkedSpace) { space = linkedSpace; }
void CommandGui::LinkShip(CompleteShip *ship)
{
    gameover = false;
    alreadyWon = false;
    shipComplete = ship;
    ShipManager *manager = ship ? ship->shipManager : nullptr;

    struct Tab {
        const char *name;
        FocusWindow *window;
        const char *image;
        Globals::Rect imageRect;
        Globals::Rect hitRect;
    };
    const auto addTabs = [](TabbedWindow &tabs, std::initializer_list<Tab> list) {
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
    addTabs(storeScreens, {{"buy", nullptr, "upgradeUI/Equipment/tabButtons/sell_buy", Globals::Rect(0, 0, 170, 46),
                            Globals::Rect(5, 7, 150, 36)},
                           {"sell", &equipScreen, "upgradeUI/Equipment/tabButtons/buy_sell",
                            Globals::Rect(163, 0, 179, 46), Globals::Rect(168, 7, 159, 36)}});
}
void CommandGui::OnLoop() {}
void CommandGui::OnLanguageChange() {}
void CommandGui::OnCleanup()
{
    for (Store *store : storeTrash) delete store;
    storeTrash.clear();
}
void CommandGui::Restart()
{
    gameover = false;
    alreadyWon = false;
}
void CommandGui::Close() { Restart(); }

FocusWindow *CommandGui::FocusedWindow()
{
    for (FocusWindow *window : focusWindows) {
        if (window && window->bOpen) return window;
    }
    return nullptr;
}

void CommandGui::ExportData(int fd) { FileHelper::writeInt(fd, 0); }
bool CommandGui::ImportData(int fd)
{
    const int count = FileHelper::readInteger(fd);
    for (int i = 0; i < count && !FileHelper::fileDamaged(); i++) {
        const std::string name = FileHelper::readString(fd);
        if (!FileHelper::fileDamaged()) equipScreen.AddToCargo(name);
    }
    return !FileHelper::fileDamaged();
}
