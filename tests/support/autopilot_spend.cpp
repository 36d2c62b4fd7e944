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

// The levels bought, in order: each step is bought whole before the next
// is considered, so scrap is saved up for it.  Power for a gun carried
// without it first (the weapons' steps are skipped while every gun carried
// is powered): a third gun gets through the second shield layer the
// enemies raise from the third sector on.  Then the shields' own second
// layer, which stops most of what the early sectors fire, the engines'
// dodging, and the air supply, which refills a ship vented or breached in
// half the time.
struct Step {
    int system;
    int level;
};
constexpr Step PLAN[] = {
    {SYSTEM_WEAPONS, 5}, {SYSTEM_SHIELDS, 4}, {SYSTEM_ENGINES, 3}, {SYSTEM_OXYGEN, 2},  {SYSTEM_ENGINES, 4},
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

// Air (in percent) above which a fight may take the supply's power for
// the guns, and below which the supply takes it back.
constexpr int AIR_SPARED = 50;
constexpr int AIR_LOW = 25;

// Fuel the ship keeps scrap back for: a ship stranded mid-sector cannot
// run from a fight it cannot win.
constexpr int FUEL_KEPT = 10;
// In the last sector, the jumps after the flagship.
constexpr int FUEL_LAST = 4;
// Scrap saved for a second gun: the price of the guns stores sell.
constexpr int GUN_FUND = 60;

// Scrap kept back from levels for the next store: the hull's repair while
// it is badly hurt, and fuel while it runs short.
int Reserve(ShipManager &ship, int worldLevel, bool lastSector)
{
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    // Before the flagship scrap kept is scrap wasted: only the few jumps
    // that follow it are paid for.
    if (lastSector) return std::max(FUEL_LAST - ship.fuel_count, 0) * FUEL_PRICE;
    int kept = std::max(FUEL_KEPT - ship.fuel_count, 0) * FUEL_PRICE;
    // Once the second shield layer is up, a gun for the shots that get
    // through the enemies' second layer is saved up for before more levels.
    const ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    if (shields && shields->powerState.second >= 4 && GunShots(ship) <= 2 &&
        ship.GetWeaponTotal() < ship.myBlueprint.weaponSlots)
        kept += GUN_FUND;
    if (hull.first * 5 <= hull.second * 3)
        kept += std::min((hull.second - hull.first) * RepairStoreBox::PricePerPoint(worldLevel), 40);
    return kept;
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

Point Autopilot::InShipWindow(const GenericButton &button) const
{
    const CommandGui &gui = *world.commandGui;
    const Globals::Rect box = button.GetHitBox();
    return Point(box.x + box.w / 2 + gui.shipScreens.move.x, box.y + box.h / 2 + gui.shipScreens.move.y);
}

void Autopilot::ClickInShipWindow(const GenericButton &button)
{
    CommandGui &gui = *world.commandGui;
    const Point at = InShipWindow(button);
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

// The bars every weapon carried needs, powered or not.
int Autopilot::CarriedPower()
{
    int carried = 0;
    for (ProjectileFactory *weapon : world.playerShip->shipManager->GetWeaponList()) {
        if (weapon && weapon->blueprint) carried += weapon->blueprint->power;
    }
    return carried;
}

// One level of system `id` clicked in the window; false when none is
// sold, the scrap is short or the click was not taken.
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

bool Autopilot::DePowerLastGun()
{
    ShipManager &ship = *world.playerShip->shipManager;
    std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
    for (auto it = weapons.rbegin(); it != weapons.rend(); ++it) {
        if (*it && (*it)->powered && ship.DePowerWeapon(*it, true)) return true;
    }
    return false;
}

void Autopilot::PowerSystems()
{
    ShipManager &ship = *world.playerShip->shipManager;
    bool hurt = false;
    bool badlyHurt = false;
    bool boarded = false;
    for (CrewMember *crew : ship.vCrewList) {
        if (!crew || crew->IsDead()) continue;
        boarded = boarded || crew->iShipId != ship.iShipId;
        if (crew->intruder || crew->iShipId != ship.iShipId) continue;
        const std::pair<float, float> health = crew->GetHealth();
        hurt = hurt || health.first < health.second;
        badlyHurt = badlyHurt || health.first < health.second * 0.5f;
    }
    // Hands fighting boarders come to the medical bay to heal between
    // blows: it keeps its bar as for the badly hurt.
    badlyHurt = badlyHurt || (boarded && hurt);
    CompleteShip *enemy = Enemy();
    const bool fighting = enemy && enemy->shipManager->GetHostile();
    if (fighting) {
        PowerForFight(badlyHurt);
    } else {
        // Out of a fight the guns give back the bars a fight took from the
        // air, the shields and the engines: a supply left unpowered drains
        // the ship of air.
        PowerManager &reactor = *PowerManager::GetPowerManager(ship.iShipId);
        for (int id : POWERED_FULLY) {
            ShipSystem *system = ship.GetSystem(id);
            if (!system) continue;
            while (system->powerState.first < system->powerState.second) {
                if (ship.IncreaseSystemPower(id)) continue;
                if (reactor.GetMaxPower() > reactor.currentPower.first || !DePowerLastGun()) break;
            }
        }
    }
    // Short of power out of a fight (a storm halves the reactor), the
    // engines, without which the ship cannot leave, take a bar from the
    // guns or else the shields.
    ShipSystem *engines = ship.GetSystem(SYSTEM_ENGINES);
    ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    if (engines && !fighting && engines->powerState.first == 0 && engines->healthState.first > 0 &&
        !ship.IncreaseSystemPower(SYSTEM_ENGINES)) {
        if (DePowerLastGun() || (shields && shields->DecreasePower(true))) ship.IncreaseSystemPower(SYSTEM_ENGINES);
    }
    // Short of power, the medical bay gives way to the guns in a fight
    // unless someone is badly hurt, and the guns to it afterwards.
    ShipSystem *medbay = ship.GetSystem(SYSTEM_MEDBAY);
    if (!medbay) return;
    bool armed = true;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) armed = armed && (!weapon || weapon->powered);
    if (fighting && !badlyHurt && !armed && medbay->powerState.first > 0) {
        medbay->DecreasePower(true);
    } else if (fighting && badlyHurt && medbay->powerState.first == 0 && medbay->healthState.first > 0) {
        // The badly hurt are healed before the last gun fires: a crew lost
        // loses the ship however the guns do.
        if (!ship.IncreaseSystemPower(SYSTEM_MEDBAY) && DePowerLastGun()) ship.IncreaseSystemPower(SYSTEM_MEDBAY);
    } else if (!fighting && medbay->powerState.first == 0) {
        if (!ship.IncreaseSystemPower(SYSTEM_MEDBAY) && hurt && DePowerLastGun()) ship.IncreaseSystemPower(SYSTEM_MEDBAY);
    }
}

// The guns worth powering together within the bars the weapons system
// holds: those whose shots bring the enemy's shield layers down and then
// hit, shots through the shields first, a missile while there are missiles
// (it passes the shields), a beam only once the shields are down, fewer
// bars among equals.  A weapon not among them stays unpowered, its bars
// left to the others.
std::vector<ProjectileFactory *> Autopilot::GunsToPower()
{
    ShipManager &ship = *world.playerShip->shipManager;
    std::vector<ProjectileFactory *> weapons;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (weapon && weapon->blueprint) weapons.push_back(weapon);
    }
    const ShipSystem *system = ship.GetSystem(SYSTEM_WEAPONS);
    if (!system || weapons.size() > 8) return weapons;
    const int capacity = std::min(system->powerState.second, system->healthState.first);
    CompleteShip *enemy = Enemy();
    const int layers = enemy ? enemy->shipManager->GetShieldPower().second : 0;
    const bool armed = ship.GetMissileCount() > 0;
    int bestScore = -1;
    int bestPower = 0;
    unsigned bestSet = 0;
    for (unsigned set = 0; set < (1u << weapons.size()); ++set) {
        int power = 0, shots = 0, beams = 0, missiles = 0;
        for (size_t i = 0; i < weapons.size(); ++i) {
            if (!(set & (1u << i))) continue;
            const WeaponBlueprint &bp = *weapons[i]->blueprint;
            power += bp.power;
            if (FiresMissiles(weapons[i])) {
                missiles += armed ? 1 : 0;
            } else if (bp.type == ProjectileFactory::FACTORY_BEAMS) {
                ++beams;
            } else {
                shots += std::max(bp.shots, 1);
            }
        }
        if (power > capacity) continue;
        // In tenths: a shot 10, a missile 20, a beam 15 once the shields
        // are down and nothing before.
        int score = shots * 10 + missiles * 20;
        if (shots + missiles >= layers) score += beams * 15;
        if (score > bestScore || (score == bestScore && power < bestPower)) {
            bestScore = score;
            bestPower = power;
            bestSet = set;
        }
    }
    std::vector<ProjectileFactory *> chosen;
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (bestSet & (1u << i)) chosen.push_back(weapons[i]);
    }
    return chosen;
}

// In a fight the reactor goes first to the shields, then to the guns,
// then to the engines and the air.  The shields short of a layer take the
// bars for it from the medical bay (nobody badly hurt), the air supply
// (while the air lasts), the engines (down to the one bar that keeps the
// drive charging) and then the guns, last gun first; a gun short of bars
// takes them from the same but the guns.  When the air runs low the supply
// takes a bar back from the last gun, until the air is up again; nearly
// out of air, from the medical bay or else a shield layer.
void Autopilot::PowerForFight(bool badlyHurt)
{
    ShipManager &ship = *world.playerShip->shipManager;
    PowerManager &reactor = *PowerManager::GetPowerManager(ship.iShipId);
    const auto raise = [&](int id) {
        ShipSystem *system = ship.GetSystem(id);
        if (!system) return;
        while (system->powerState.first < system->powerState.second && ship.IncreaseSystemPower(id)) {
        }
    };
    const auto power = [&](int id) {
        const ShipSystem *system = ship.GetSystem(id);
        return system ? system->powerState.first : 0;
    };
    const int air = ship.GetOxygenPercentage();
    // A ship vented, or refilling after, wants its air back first.
    if (air < AIR_LOW || venting || airing) airFirst = true;
    else if (air > AIR_SPARED) airFirst = false;
    std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
    // Bars the donors can give, in the order they give them: systems
    // down to a floor, then the guns from the last.
    struct Donor {
        int id;
        int floor;
    };
    CompleteShip *enemy = Enemy();
    const bool leaving = enemy && !FleeReason(*enemy->shipManager).empty();
    std::vector<Donor> donors;
    // The medical bay cannot outheal a want of air: with the air nearly
    // gone it gives its bar to a supply that works, hands hurt or not.
    const ShipSystem *supply = ship.GetSystem(SYSTEM_OXYGEN);
    const bool choking = air < AIR_LOW && supply && supply->healthState.first > 0 && supply->powerState.first == 0;
    if (!badlyHurt || choking) donors.push_back({SYSTEM_MEDBAY, 0});
    if (!airFirst) donors.push_back({SYSTEM_OXYGEN, 0});
    if (!leaving) donors.push_back({SYSTEM_ENGINES, 1});
    const auto spare = [&](bool guns) {
        int bars = 0;
        for (const Donor &donor : donors) bars += std::max(power(donor.id) - donor.floor, 0);
        for (ProjectileFactory *weapon : weapons) {
            if (guns && weapon && weapon->powered && weapon->blueprint) bars += weapon->blueprint->power;
        }
        return bars;
    };
    const auto free = [&] { return reactor.GetMaxPower() - reactor.currentPower.first; };
    // Frees `bars` bars, when the donors have them.
    const auto makeRoom = [&](int bars, bool guns) {
        if (free() >= bars) return true;
        if (free() + spare(guns) < bars) return false;
        for (const Donor &donor : donors) {
            ShipSystem *system = ship.GetSystem(donor.id);
            while (free() < bars && system && system->powerState.first > donor.floor && system->DecreasePower(true)) {
            }
        }
        for (auto it = weapons.rbegin(); guns && it != weapons.rend() && free() < bars; ++it) {
            if (*it && (*it)->powered) ship.DePowerWeapon(*it, true);
        }
        return free() >= bars;
    };
    if (airFirst) {
        ShipSystem *oxygen = ship.GetSystem(SYSTEM_OXYGEN);
        const bool wanted = oxygen && oxygen->powerState.first == 0 && oxygen->healthState.first > 0;
        // Nothing else to give, a crew choking takes a shield layer's bars:
        // the shields keep no one breathing.
        ShipSystem *layers = ship.GetSystem(SYSTEM_SHIELDS);
        if (wanted && choking && free() + spare(true) < 1 && layers && !layers->GetLocked()) {
            for (int bar = 0; bar < 2 && layers->powerState.first > 0 && layers->DecreasePower(true); ++bar) {
            }
        }
        if (wanted && makeRoom(1, true)) ship.IncreaseSystemPower(SYSTEM_OXYGEN);
    }
    ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    if (shields && !shields->GetLocked()) {
        // Two bars a layer: an odd bar raises none.
        const int usable = std::min(shields->powerState.second, shields->healthState.first);
        const int target = usable - usable % 2;
        while (shields->powerState.first < target) {
            const int bars = std::min(2 - shields->powerState.first % 2, target - shields->powerState.first);
            if (!makeRoom(bars, true)) break;
            bool raised = true;
            for (int i = 0; i < bars && raised; ++i) raised = ship.IncreaseSystemPower(SYSTEM_SHIELDS);
            if (!raised) break;
        }
    }
    // A fight to be left powers the engines, which charge the drive,
    // before the guns, and with the guns' bars.
    ShipSystem *engines = ship.GetSystem(SYSTEM_ENGINES);
    while (leaving && engines && engines->powerState.first < std::min(engines->powerState.second, engines->healthState.first) &&
           makeRoom(1, true) && ship.IncreaseSystemPower(SYSTEM_ENGINES)) {
    }
    // Guns left out of the best set give their bars back first.
    const std::vector<ProjectileFactory *> chosen = GunsToPower();
    const auto isChosen = [&](const ProjectileFactory *weapon) {
        return std::find(chosen.begin(), chosen.end(), weapon) != chosen.end();
    };
    for (ProjectileFactory *weapon : weapons) {
        if (weapon && weapon->powered && !isChosen(weapon)) ship.DePowerWeapon(weapon, true);
    }
    for (ProjectileFactory *weapon : weapons) {
        if (!weapon || weapon->powered || !weapon->blueprint || !isChosen(weapon)) continue;
        if (ship.PowerWeapon(weapon, true, false)) continue;
        // Only bars the weapons system can take, whole and unhurt.
        const ShipSystem *system = ship.GetSystem(SYSTEM_WEAPONS);
        const int room = system ? std::min(system->powerState.second, system->healthState.first) - system->powerState.first : 0;
        if (room >= weapon->blueprint->power && makeRoom(weapon->blueprint->power, false))
            ship.PowerWeapon(weapon, true, false);
    }
    raise(SYSTEM_ENGINES);
    raise(SYSTEM_OXYGEN);
}

void Autopilot::SpendScrap()
{
    ShipManager &ship = *world.playerShip->shipManager;
    if (ship.bDestroyed) return;
    CompleteShip *enemy = Enemy();
    // Between fights and jumps, with no other window up.
    if (!ship.GetIsJumping() && !(enemy && enemy->shipManager->GetHostile()) && !world.commandGui->FocusedWindow()) {
        // Power for every weapon carried comes before any level, with the
        // same scrap kept back.
        bool bars = false;
        while (PowerWanted() > ReactorSize() &&
               ship.currentScrap - Reserve(ship, world.starMap.worldLevel, world.starMap.bossLevel) >= ReactorPrice() && BuyReactorBar())
            bars = true;
        if (bars) NoteBought("reactor*" + std::to_string(ReactorSize()), 0);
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
            if (ship.currentScrap - Reserve(ship, world.starMap.worldLevel, world.starMap.bossLevel) < price + barPrice) return;
            if (needsBar && !BuyReactorBar()) return;
            if (!BuyLevel(step.system)) return;
            ++upgradesBought;
            NoteBought(std::string(ShipSystem::SystemIdToName(step.system)) + " to " + std::to_string(LevelOf(step.system)) +
                           (needsBar ? "+bar" : ""),
                       price + barPrice);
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
    // What is handed over (a gun, say) costs more than any trade brings.
    if (!r.removeItem.empty()) worth -= 60;
    for (const EventDamage &damage : event->damage) worth -= 3 * std::max(damage.amount, 0);
    if (event->boarders.amount > 0 || event->boarders.max > 0) worth -= hurt ? 25 : 10;
    if (event->ship.present && event->ship.hostile) worth += hurt ? -40 : 5;
    return worth;
}

}  // namespace

int Autopilot::AimRoom(ShipManager &target, int rooms, int volleyShots)
{
    const int drawn = int(picks() % unsigned(rooms));
    // While the shields can stop the whole volley, everything goes for
    // them: a missile, which no shield stops, brings them down, and the
    // guns that follow keep them down.  Once the guns get through, they go
    // for the guns that hurt the ship, then the drones' control (its drones
    // shoot too), then the shields, then the helm; the missiles too.  A
    // system already wrecked is not shot again.
    const bool shielded = volleyShots <= target.GetShieldPower().second;
    const std::initializer_list<int> open{SYSTEM_WEAPONS, SYSTEM_DRONES, SYSTEM_SHIELDS, SYSTEM_PILOT};
    const std::initializer_list<int> closed{SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_PILOT};
    for (int id : shielded ? closed : open) {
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
