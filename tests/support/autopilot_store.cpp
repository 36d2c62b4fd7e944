// What a player does at a beacon with a store: opens it (it opens by itself
// on arrival, or through its hotkey after a wait there), pays for a few
// jumps of fuel when nearly out, then for the hull, then for more fuel and
// missiles when short of them, through the offers'
// own purchase path, a gun for an empty mount and a hand for a short crew
// when the scrap allows, and closes it again so that the jump can be chosen.
#include "autopilot.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <sstream>

namespace autopilot {

namespace {

// Enough for two sectors' crossings: stores are few.
constexpr int FUEL_WANTED = 15;
// Fuel bought even before repairs.
constexpr int FUEL_FIRST = 8;
constexpr int MISSILES_WANTED = 8;
// Parts for a few launches.
constexpr int DRONE_PARTS_WANTED = 5;

// Hull damage a minute through no shield, per reactor bar drawn; ion damage
// counts half, as it only holds a system down.
float Firepower(const WeaponBlueprint &bp)
{
    const float damage = float(bp.damage.iDamage) + 0.5f * float(bp.damage.iIonDamage);
    const float shots = float(std::max(bp.shots, 1));
    return damage * shots * 60.0f / std::max(bp.cooldown, 1.0f) / float(std::max(bp.power, 1));
}

// Scrap a purchase of gear must leave: a crossing's fuel and a few repairs.
constexpr int GEAR_RESERVE = 35;
// What the second gun must leave: a few jumps' fuel.
constexpr int GUN_RESERVE = 10;
// Hands enough for the stations, the repairs and a fire at once.
constexpr int CREW_WANTED = 5;

// The offer a click would buy now: shown active and paid for.
bool Affordable(StoreBox *box, ShipManager &ship)
{
    return box && box->button.GetActive() && box->count > 0 && box->desc.cost <= ship.currentScrap;
}

// An offer bought now that the ship has room for, with `reserve` scrap left.
bool Buyable(StoreBox *box, ShipManager &ship, int reserve = GEAR_RESERVE)
{
    return Affordable(box, ship) && box->CanHold() && ship.currentScrap - box->desc.cost >= reserve;
}

}  // namespace

void Autopilot::Shop()
{
    CommandGui &gui = *world.commandGui;
    ShipManager &ship = *world.playerShip->shipManager;
    auto *store = static_cast<Store *>(gui.storeScreens.GetWindow(0));
    if (!store || DialogPending() || move != Move::None || ship.GetIsJumping() || ship.bDestroyed) return;
    if (!gui.storeScreens.bOpen) {
        // Once an arrival: a wait at the beacon leaves the store shut.
        if (shoppedAt == arrivals) return;
        CompleteShip *enemy = Enemy();
        if (enemy && enemy->shipManager->GetHostile()) return;
        gui.KeyDown(Settings::GetHotkey("store"), false);
        if (!gui.storeScreens.bOpen) shoppedAt = arrivals;
        return;
    }
    // Another window stands above the store: it is answered first.
    if (gui.FocusedWindow() != &gui.storeScreens) return;
    if (shoppedAt != arrivals) {
        shoppedAt = arrivals;
        ShopAt(*store);
    }
    gui.KeyDown(KEY_ESCAPE, false);
}

void Autopilot::ShopAt(Store &store)
{
    ShipManager &ship = *world.playerShip->shipManager;
    RepairStoreBox *repairOne = nullptr;
    RepairStoreBox *repairAll = nullptr;
    ItemStoreBox *fuel = nullptr;
    ItemStoreBox *missiles = nullptr;
    for (StoreBox *box : store.vStoreBoxes) {
        if (auto *repair = dynamic_cast<RepairStoreBox *>(box)) (repair->repairAll ? repairAll : repairOne) = repair;
        if (auto *item = dynamic_cast<ItemStoreBox *>(box); item && item->blueprint) {
            if (item->blueprint->name == "fuel") fuel = item;
            if (item->blueprint->name == "missiles") missiles = item;
        }
    }
    RecordOffers(store);
    const auto note = [&](const std::string &what) {
        std::ostringstream line;
        line << "store " << what << " hull " << ship.ship.hullIntegrity.first << " fuel " << ship.fuel_count
             << " missiles " << ship.GetMissileCount() << " scrap " << ship.currentScrap;
        Line(line.str());
    };
    int bought = 0;
    const auto buyFuel = [&](int upTo) {
        for (store.OnLoop(); ship.fuel_count < upTo && Affordable(fuel, ship); store.OnLoop()) {
            fuel->Activate();
            ++bought;
            ++fuelJustBought;
        }
    };
    // A ship about to be stranded buys the jumps to the next stores before
    // its hull: the fleet ends a stranded ship whatever its hull.
    buyFuel(FUEL_FIRST);
    // The window's frame sets what each offer shows before every click.
    store.OnLoop();
    if (Affordable(repairAll, ship)) {
        const int missing = ship.ship.hullIntegrity.second - ship.ship.hullIntegrity.first;
        NoteBought("repair*" + std::to_string(missing), repairAll->desc.cost);
        repairAll->Activate();
        ++repairsBought;
        note("repair all");
    } else {
        int points = 0;
        for (store.OnLoop(); Affordable(repairOne, ship); store.OnLoop()) {
            repairOne->Activate();
            ++points;
        }
        repairsBought += points;
        if (points > 0) NoteBought("repair*" + std::to_string(points), points * (repairOne ? repairOne->desc.cost : 0));
        if (points > 0) note("repair " + std::to_string(points));
    }
    buyFuel(FUEL_WANTED);
    if (bought > 0) NoteBought("fuel*" + std::to_string(bought), bought * fuel->desc.cost);
    if (bought > 0) note("fuel " + std::to_string(bought));
    bought = 0;
    if (UsesMissiles(ship)) {
        for (store.OnLoop(); ship.GetMissileCount() < MISSILES_WANTED && Affordable(missiles, ship);
             store.OnLoop()) {
            missiles->Activate();
            ++bought;
            ++missilesJustBought;
        }
    }
    if (bought > 0) NoteBought("missiles*" + std::to_string(bought), bought * missiles->desc.cost);
    if (bought > 0) note("missiles " + std::to_string(bought));
    BuyGear(store);
}

// A gun for an empty mount (the strongest on offer that needs no missiles;
// the levels to power it follow), then a
// crew member while the ship is short-handed, each only with the
// scrap for the fuel and repairs of a crossing left over.
void Autopilot::BuyGear(Store &store)
{
    ShipManager &ship = *world.playerShip->shipManager;
    WeaponStoreBox *gun = nullptr;
    CrewStoreBox *hand = nullptr;
    store.OnLoop();
    for (StoreBox *box : store.vStoreBoxes) {
        if (auto *weapon = dynamic_cast<WeaponStoreBox *>(box); weapon && weapon->blueprint) {
            const WeaponBlueprint &bp = *weapon->blueprint;
            if (bp.missiles > 0 || Firepower(bp) <= 0.0f) continue;
            if (!gun || Firepower(bp) > Firepower(*gun->blueprint)) gun = weapon;
        }
        if (auto *crew = dynamic_cast<CrewStoreBox *>(box); crew && (!hand || crew->desc.cost < hand->desc.cost)) {
            hand = crew;
        }
    }
    // The gun that gets shots through a second shield layer is worth the
    // scrap kept for repairs: without it such fights are lost anyway.
    const int gunReserve = GunShots(ship) <= 2 ? GUN_RESERVE : GEAR_RESERVE;
    if (gun && ship.HasSystem(SYSTEM_WEAPONS) && ship.GetWeaponTotal() < ship.myBlueprint.weaponSlots &&
        Buyable(gun, ship, gunReserve)) {
        const std::string name = gun->blueprint->name;
        NoteBought(name, gun->desc.cost);
        gun->Activate();
        std::ostringstream line;
        line << "store weapon " << name << " scrap " << ship.currentScrap;
        Line(line.str());
        store.OnLoop();
    }
    BuyDrones(store);
    int alive = 0;
    for (CrewMember *crew : ship.vCrewList) alive += crew && !crew->IsDead() && !crew->intruder ? 1 : 0;
    if (hand && alive < CREW_WANTED && Buyable(hand, ship)) {
        NoteBought("crew", hand->desc.cost);
        hand->Activate();
        Line("store crew scrap " + std::to_string(ship.currentScrap));
    }
}

// Once the shields hold two layers: the drone bay when it comes with a
// drone that fights (a defence drone takes missiles out of the air, a
// combat drone is a gun that needs no mount), a defence or combat drone for
// an empty slot, and parts to build them; each with the crossing's scrap
// left over.  The cloak after the bay, with scrap to spare.
void Autopilot::BuyDrones(Store &store)
{
    ShipManager &ship = *world.playerShip->shipManager;
    if (LevelOf(SYSTEM_SHIELDS) < 4) return;
    store.OnLoop();
    for (StoreBox *box : store.vStoreBoxes) {
        auto *system = dynamic_cast<SystemStoreBox *>(box);
        if (!system || ship.HasSystem(system->type)) continue;
        const bool bay = system->type == SYSTEM_DRONES && system->freeBlueprint != "REPAIR";
        const bool cloak = system->type == SYSTEM_CLOAKING && ship.HasSystem(SYSTEM_DRONES);
        if ((!bay && !cloak) || !Buyable(system, ship)) continue;
        NoteBought(ShipSystem::SystemIdToName(system->type), system->desc.cost);
        system->Activate();
        // A question the store asks is answered yes.
        if (system->RequiresConfirm()) system->Confirm(true);
        Line(std::string("store system ") + ShipSystem::SystemIdToName(system->type) + " scrap " +
             std::to_string(ship.currentScrap));
        store.OnLoop();
    }
    if (!ship.HasSystem(SYSTEM_DRONES)) return;
    bool defence = false;
    for (Drone *drone : ship.GetDroneList()) {
        defence = defence || (drone && drone->blueprint && drone->blueprint->name.rfind("DEFENSE", 0) == 0);
    }
    for (StoreBox *box : store.vStoreBoxes) {
        auto *offer = dynamic_cast<DroneStoreBox *>(box);
        if (!offer || !offer->blueprint || int(ship.GetDroneList().size()) >= ship.myBlueprint.droneSlots) continue;
        const std::string &name = offer->blueprint->name;
        const bool wanted = (!defence && name.rfind("DEFENSE", 0) == 0) || name.rfind("COMBAT", 0) == 0;
        if (!wanted || !Buyable(offer, ship)) continue;
        NoteBought(name, offer->desc.cost);
        offer->Activate();
        Line("store drone " + name + " scrap " + std::to_string(ship.currentScrap));
        defence = defence || name.rfind("DEFENSE", 0) == 0;
        store.OnLoop();
    }
    ItemStoreBox *parts = nullptr;
    for (StoreBox *box : store.vStoreBoxes) {
        if (auto *item = dynamic_cast<ItemStoreBox *>(box); item && item->blueprint && item->blueprint->name == "drones")
            parts = item;
    }
    int bought = 0;
    for (store.OnLoop(); ship.GetDroneCount() < DRONE_PARTS_WANTED && Buyable(parts, ship); store.OnLoop()) {
        parts->Activate();
        ++bought;
    }
    if (bought > 0) NoteBought("drones*" + std::to_string(bought), bought * parts->desc.cost);
}

// The offers of a store as a player reads them: kind and price.
void Autopilot::RecordOffers(Store &store)
{
    store.OnLoop();
    std::ostringstream line;
    for (StoreBox *box : store.vStoreBoxes) {
        if (!box || box->count <= 0) continue;
        std::string kind;
        if (auto *weapon = dynamic_cast<WeaponStoreBox *>(box); weapon && weapon->blueprint) {
            kind = weapon->blueprint->name;
        } else if (auto *drone = dynamic_cast<DroneStoreBox *>(box); drone && drone->blueprint) {
            kind = drone->blueprint->name;
        } else if (auto *augment = dynamic_cast<AugmentStoreBox *>(box); augment && augment->blueprint) {
            kind = augment->blueprint->name;
        } else if (auto *item = dynamic_cast<ItemStoreBox *>(box); item && item->blueprint) {
            kind = item->blueprint->name;
        } else if (dynamic_cast<CrewStoreBox *>(box)) {
            kind = "crew";
        } else if (auto *system = dynamic_cast<SystemStoreBox *>(box)) {
            kind = "system" + std::to_string(system->type);
        } else {
            continue;
        }
        line << " " << kind << ":" << box->desc.cost;
    }
    ++Ledger().stores;
    Ledger().offers.push_back(line.str());
    Line("store offers" + line.str());
}

}  // namespace autopilot
