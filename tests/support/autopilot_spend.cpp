// What a careful player does with the ship between jumps: scrap buys system
// levels and reactor power in the upgrades window, clicked (some of it kept
// for the hull's repair while the hull is low), the levels bought
// get their power, and an event's choices are weighed by what they lead to,
// with repairs, fuel and the crew's lives counting for more when the ship is
// short of them.
#include "autopilot.h"

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Storebox.h"
#include "UserInterface/Upgrades.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

namespace autopilot {

namespace {

constexpr int KEY_ESCAPE = 27;

// The levels bought, in order: each step is bought whole before the next
// is considered, so scrap is saved up for it.  Shields first: a second
// layer stops most of what the early sectors fire; then power for a gun
// that has none (the weapons' steps are skipped while every gun carried is
// powered), the engines' dodging, and the air supply, which refills a ship
// vented or breached in half the time.
struct Step {
    int system;
    int level;
};
constexpr Step PLAN[] = {
    {SYSTEM_SHIELDS, 4}, {SYSTEM_WEAPONS, 4}, {SYSTEM_ENGINES, 3}, {SYSTEM_OXYGEN, 2},  {SYSTEM_ENGINES, 4},
    {SYSTEM_PILOT, 2},   {SYSTEM_WEAPONS, 6}, {SYSTEM_SHIELDS, 6}, {SYSTEM_ENGINES, 5}, {SYSTEM_MEDBAY, 2},
    {SYSTEM_ENGINES, 6}, {SYSTEM_PILOT, 3},   {SYSTEM_DOORS, 2},   {SYSTEM_SHIELDS, 8}, {SYSTEM_MEDBAY, 3},
    {SYSTEM_WEAPONS, 8}, {SYSTEM_ENGINES, 8}, {SYSTEM_SENSORS, 2},
};

// Systems whose every level is powered, in the order power is handed out
// (the air first: a crew without it is lost whatever else holds);
// the weapons take theirs when they are armed, and the reactor is grown to
// power every weapon carried before any level is bought.  The medical bay
// gives its bar to the guns in a fight, so it asks for none of its own.
constexpr int POWERED_FULLY[] = {SYSTEM_OXYGEN, SYSTEM_SHIELDS, SYSTEM_ENGINES};

// Scrap kept back from levels while the hull is badly hurt, for the next
// store's repairs.
int RepairReserve(ShipManager &ship, int worldLevel)
{
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    if (hull.first * 5 > hull.second * 3) return 0;
    return std::min((hull.second - hull.first) * RepairStoreBox::PricePerPoint(worldLevel), 40);
}

}  // namespace

Upgrades *Autopilot::OpenUpgrades()
{
    CommandGui &gui = *world.commandGui;
    if (gui.upgradeScreen.bOpen) return &gui.upgradeScreen;
    if (gui.FocusedWindow()) return nullptr;
    gui.KeyDown(Settings::GetHotkey("ship_info"), false);
    if (!gui.upgradeScreen.bOpen) return nullptr;
    // The frame sets which columns take a click.
    gui.upgradeScreen.OnLoop();
    return &gui.upgradeScreen;
}

void Autopilot::CloseUpgrades()
{
    CommandGui &gui = *world.commandGui;
    // Closing applies what was bought.
    if (gui.upgradeScreen.bOpen) gui.KeyDown(KEY_ESCAPE, false);
}

void Autopilot::ClickInShipWindow(const GenericButton &button)
{
    CommandGui &gui = *world.commandGui;
    const Globals::Rect box = button.GetHitBox();
    const Point at(box.x + box.w / 2 + gui.shipScreens.move.x, box.y + box.h / 2 + gui.shipScreens.move.y);
    gui.MouseMove(at.x, at.y);
    gui.LButtonDown(at.x, at.y, false);
    gui.LButtonUp(at.x, at.y, false);
    gui.upgradeScreen.OnLoop();
}

int Autopilot::LevelOf(int id)
{
    ShipManager &ship = *world.playerShip->shipManager;
    ShipSystem *system = ship.GetSystem(id);
    if (!system) return 0;
    const Upgrades &window = world.commandGui->upgradeScreen;
    int pending = 0;
    for (UpgradeBox *column : window.vUpgradeBoxes) {
        if (window.bOpen && column->system == system) pending = column->tempUpgrade;
    }
    return system->powerState.second + pending;
}

int Autopilot::ReactorSize()
{
    CommandGui &gui = *world.commandGui;
    ShipManager &ship = *world.playerShip->shipManager;
    const int pending = gui.upgradeScreen.bOpen ? gui.upgradeScreen.reactorButton.tempUpgrade : 0;
    return PowerManager::GetPowerManager(ship.iShipId)->currentPower.second + pending;
}

// The reactor bars the ship would draw with every system of POWERED_FULLY
// at its level, the weapons powering what they carry, the rest as they are.
int Autopilot::PowerWanted()
{
    ShipManager &ship = *world.playerShip->shipManager;
    int wanted = 0;
    for (ShipSystem *system : ship.vSystemList) {
        if (!system || !system->GetNeedsPower()) continue;
        const int id = system->iSystemType;
        const bool full = std::find(std::begin(POWERED_FULLY), std::end(POWERED_FULLY), id) != std::end(POWERED_FULLY);
        if (full) {
            wanted += LevelOf(id);
        } else if (id == SYSTEM_WEAPONS) {
            wanted += std::min(CarriedPower(), LevelOf(id));
        } else if (id != SYSTEM_MEDBAY) {
            wanted += system->powerState.first;
        }
    }
    return wanted;
}

// One level of system `id` clicked in the window; false when none is
// sold, the scrap is short or the click was not taken.
int Autopilot::CarriedPower()
{
    int carried = 0;
    for (ProjectileFactory *weapon : world.playerShip->shipManager->GetWeaponList()) {
        if (weapon && weapon->blueprint) carried += weapon->blueprint->power;
    }
    return carried;
}

bool Autopilot::BuyLevel(int id)
{
    Upgrades *window = OpenUpgrades();
    if (!window) return false;
    for (UpgradeBox *column : window->vUpgradeBoxes) {
        if (!column->system || column->GetSystemId() != id) continue;
        const int price = column->NextPrice();
        if (price < 0 || price > world.playerShip->shipManager->currentScrap) return false;
        const int before = column->tempUpgrade;
        ClickInShipWindow(*column->currentButton);
        if (column->tempUpgrade == before) Line("upgrade click missed");
        return column->tempUpgrade > before;
    }
    return false;
}

bool Autopilot::BuyReactorBar()
{
    ShipManager &ship = *world.playerShip->shipManager;
    if (ReactorSize() >= ReactorButton::MAX_REACTOR || ReactorPrice() > ship.currentScrap) return false;
    Upgrades *window = OpenUpgrades();
    if (!window) return false;
    const int before = window->reactorButton.tempUpgrade;
    ClickInShipWindow(window->reactorButton);
    if (window->reactorButton.tempUpgrade == before) Line("reactor click missed");
    return window->reactorButton.tempUpgrade > before;
}

// The price of the next reactor bar, as the window's reactor panel shows it
// (with the bars already clicked while the window is open).
int Autopilot::ReactorPrice() { return world.commandGui->upgradeScreen.reactorButton.GetReactorCost(); }

void Autopilot::PowerSystems()
{
    ShipManager &ship = *world.playerShip->shipManager;
    for (int id : POWERED_FULLY) {
        ShipSystem *system = ship.GetSystem(id);
        if (!system) continue;
        while (system->powerState.first < system->powerState.second && ship.IncreaseSystemPower(id)) {
        }
    }
    // Short of power out of a fight (a storm halves the reactor), the guns
    // give theirs to the engines, without which the ship cannot leave.
    CompleteShip *foe = Enemy();
    ShipSystem *engines = ship.GetSystem(SYSTEM_ENGINES);
    if (engines && !(foe && foe->shipManager->GetHostile()) && engines->powerState.first == 0 &&
        engines->healthState.first > 0) {
        std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
        for (auto it = weapons.rbegin(); it != weapons.rend() && engines->powerState.first == 0; ++it) {
            if (*it && (*it)->powered && ship.DePowerWeapon(*it, true)) ship.IncreaseSystemPower(SYSTEM_ENGINES);
        }
    }
    bool hurt = false;
    bool badlyHurt = false;
    for (CrewMember *crew : ship.vCrewList) {
        if (!crew || crew->IsDead() || crew->intruder) continue;
        const std::pair<float, float> health = crew->GetHealth();
        hurt = hurt || health.first < health.second;
        badlyHurt = badlyHurt || health.first < health.second * 0.5f;
    }
    // Short of power, the medical bay gives way to the guns in a fight
    // unless someone is badly hurt, and the guns to it afterwards.
    ShipSystem *medbay = ship.GetSystem(SYSTEM_MEDBAY);
    if (!medbay) return;
    CompleteShip *enemy = Enemy();
    const bool fighting = enemy && enemy->shipManager->GetHostile();
    bool armed = true;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) armed = armed && (!weapon || weapon->powered);
    if (fighting && !badlyHurt && !armed && medbay->powerState.first > 0) {
        medbay->DecreasePower(true);
    } else if (fighting && badlyHurt && medbay->powerState.first == 0) {
        // A bar left over (the guns wrecked, say) heals the crew meanwhile.
        ship.IncreaseSystemPower(SYSTEM_MEDBAY);
    } else if (!fighting && medbay->powerState.first == 0) {
        if (!ship.IncreaseSystemPower(SYSTEM_MEDBAY) && hurt) {
            std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
            for (auto it = weapons.rbegin(); it != weapons.rend(); ++it) {
                if (*it && (*it)->powered && ship.DePowerWeapon(*it, true)) break;
            }
            ship.IncreaseSystemPower(SYSTEM_MEDBAY);
        }
    }
}

void Autopilot::SpendScrap()
{
    ShipManager &ship = *world.playerShip->shipManager;
    if (ship.bDestroyed) return;
    CompleteShip *enemy = Enemy();
    // Between fights and jumps, with no other window up.
    if (!ship.GetIsJumping() && !(enemy && enemy->shipManager->GetHostile()) && !world.commandGui->FocusedWindow()) {
        // Power for every weapon carried comes before any level.
        bool bars = false;
        while (PowerWanted() > ReactorSize() && BuyReactorBar()) bars = true;
        if (bars) Line("upgrade reactor to " + std::to_string(ReactorSize()) + " scrap " + std::to_string(ship.currentScrap));
        BuyPlan();
        CloseUpgrades();
    }
    PowerSystems();
}

void Autopilot::BuyPlan()
{
    ShipManager &ship = *world.playerShip->shipManager;
    for (const Step &step : PLAN) {
        ShipSystem *system = ship.GetSystem(step.system);
        if (!system) continue;
        // Weapon levels only for a gun carried without power.
        const int upTo = step.system == SYSTEM_WEAPONS ? std::min(step.level, CarriedPower()) : step.level;
        while (LevelOf(step.system) < std::min(upTo, system->GetMaxLevel())) {
            const int level = LevelOf(step.system);
            const SystemBlueprint *bp =
                BlueprintManager::Blueprints.GetSystemBlueprint(ShipSystem::SystemIdToName(step.system));
            if (!bp || level < 1 || level - 1 >= int(bp->upgradeCosts.size())) break;
            const int price = bp->upgradeCosts[size_t(level - 1)];
            // A powered level needs a reactor bar free to take.
            const bool needsBar = system->GetNeedsPower() && step.system != SYSTEM_WEAPONS &&
                                  PowerWanted() + 1 > ReactorSize();
            if (needsBar && ReactorSize() >= ReactorButton::MAX_REACTOR) break;
            const int barPrice = needsBar ? ReactorPrice() : 0;
            // Saved up for: nothing later in the plan is bought first.
            if (ship.currentScrap - RepairReserve(ship, world.starMap.worldLevel) < price + barPrice) return;
            if (needsBar && !BuyReactorBar()) return;
            if (!BuyLevel(step.system)) return;
            ++upgradesBought;
            std::ostringstream line;
            line << "upgrade " << ShipSystem::SystemIdToName(step.system) << " to " << LevelOf(step.system)
                 << (needsBar ? " with a reactor bar" : "") << " scrap " << ship.currentScrap;
            Line(line.str());
        }
    }
}

namespace {

// How much a follow-up event is worth to a ship in this state; a choice
// that only closes the dialog is worth nothing.
int Worth(const LocationEvent *event, ShipManager &ship)
{
    if (!event) return 0;
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    const bool hurt = hull.first * 2 < hull.second;
    const bool lowFuel = ship.fuel_count < 4;
    const ResourceEvent &r = event->stuff;
    int worth = r.scrap / 3 + r.missiles + r.drones;
    worth += r.fuel * (lowFuel ? 8 : 2);
    // A negative hull damage is a repair.
    worth -= r.hullDamage * (r.hullDamage < 0 && hurt ? 6 : 3);
    if (event->repair) worth += hurt ? 60 : 10;
    // Crew are the ship's life: losing one costs more than any reward.
    worth += r.crew * (r.crew < 0 ? 40 : 15);
    if (r.weapon || r.drone || r.augment || r.upgradeAmount > 0) worth += 10;
    for (const EventDamage &damage : event->damage) worth -= 3 * std::max(damage.amount, 0);
    if (event->boarders.amount > 0 || event->boarders.max > 0) worth -= hurt ? 25 : 10;
    if (event->ship.present && event->ship.hostile) worth += hurt ? -40 : 5;
    return worth;
}

}  // namespace

int Autopilot::AimRoom(ShipManager &target, int rooms, bool missile)
{
    const int drawn = int(picks() % unsigned(rooms));
    // The guns that hurt the ship first, then the shields so that later
    // shots get through; a missile, which no shield stops, goes for the
    // shields to open the way for the guns.  A system already wrecked is
    // not shot again.
    const std::initializer_list<int> guns{SYSTEM_WEAPONS, SYSTEM_SHIELDS, SYSTEM_PILOT};
    const std::initializer_list<int> missiles{SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_PILOT};
    for (int id : missile ? missiles : guns) {
        const int room = target.GetSystemRoom(id);
        if (room >= 0 && room < rooms && target.GetSystemHealth(id) > 0) return room;
    }
    return drawn;
}

int Autopilot::PickChoice() const
{
    const CommandGui &gui = *world.commandGui;
    int pick = -1;
    for (size_t i = 0; i < gui.choiceBox.choices.size() && pick < 0; ++i) {
        if (gui.choiceBox.choices[i].type != ChoiceText::CHOICE_INVALID) pick = int(i);
    }
    if (pick < 0) return 0;
    const LocationEvent *event = world.lastLocationEvent;
    // The choices shown are the event's own only while the lists agree.
    if (!event || event->choices.size() != gui.choiceBox.choices.size()) return pick;
    ShipManager &ship = *world.playerShip->shipManager;
    int best = Worth(event->choices[size_t(pick)].event, ship);
    for (size_t i = size_t(pick) + 1; i < gui.choiceBox.choices.size(); ++i) {
        if (gui.choiceBox.choices[i].type == ChoiceText::CHOICE_INVALID) continue;
        const int worth = Worth(event->choices[i].event, ship);
        if (worth > best) {
            best = worth;
            pick = int(i);
        }
    }
    return pick;
}

}  // namespace autopilot
