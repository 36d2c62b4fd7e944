// labels: ui long
// A store in a real window, every click, key and drag made with xdotool.  A
// store beacon is brought by its named event at the command prompt; the
// store it generated is opened by its top-bar button.  Too little scrap buys
// nothing; a weapon bought is paid for and mounted (or carried in cargo when
// the slots are full), then dragged onto the sell panel for half its price;
// fuel, one hull point and then the whole hull are bought, and the last
// powered system through its question.  Closing the store saves the run; the save loaded
// again holds the same offers and stocks, and every purchase on the ship.
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "UserInterface/WeaponBox.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui_game.h"
#include "ui_run.h"
#include "xdotool.h"

namespace Store_ui_test {

namespace {

// A run whose store, drawn from the seed, holds every kind of offer the test
// buys (the first sectors' content moves the draws: 15 no longer sells a weapon).
constexpr unsigned kSeed = 16;

Point Centre(const Globals::Rect &r) { return Point(r.x + r.w / 2, r.y + r.h / 2); }

Store *Shown(CommandGui &gui) { return static_cast<Store *>(gui.storeScreens.GetWindow(0)); }

int Mounted(ShipManager &ship, const std::string &name)
{
    int count = 0;
    for (ProjectileFactory *weapon : ship.weaponSystem->weapons) count += weapon->blueprint->name == name;
    return count;
}

int InCargo(CommandGui &gui, const std::string &name)
{
    const std::vector<std::string> hold = gui.equipScreen.GetCargoHold();
    return static_cast<int>(std::count(hold.begin(), hold.end(), name));
}

// What a store offers, box by box, and its item stocks: what a saved store
// must give back.  Crew offers keep their species, not their names.
struct Offer {
    std::string kind;
    std::string name;
    int count;
    int cost;
    int extra;
    bool operator==(const Offer &o) const
    {
        return kind == o.kind && name == o.name && count == o.count && cost == o.cost && extra == o.extra;
    }
};

std::ostream &operator<<(std::ostream &out, const Offer &o)
{
    return out << o.kind << ":" << o.name << " x" << o.count << " $" << o.cost << " e" << o.extra;
}

std::vector<Offer> Offers(Store &store)
{
    std::vector<Offer> offers;
    for (StoreBox *box : store.vStoreBoxes) {
        const std::string kind = dynamic_cast<WeaponStoreBox *>(box)    ? "weapon"
                                 : dynamic_cast<DroneStoreBox *>(box)   ? "drone"
                                 : dynamic_cast<AugmentStoreBox *>(box) ? "augment"
                                 : dynamic_cast<CrewStoreBox *>(box)    ? "crew"
                                 : dynamic_cast<SystemStoreBox *>(box)  ? "system"
                                 : dynamic_cast<ItemStoreBox *>(box)    ? "item"
                                                                        : "repair";
        std::string name = box->pBlueprint ? box->pBlueprint->name : "";
        if (dynamic_cast<ItemStoreBox *>(box)) name = box->buttonImage;
        // A repair offer's count and price follow the hull, not the stock.
        const bool repair = kind == "repair";
        offers.push_back({kind, name, repair ? 0 : box->count, repair ? 0 : box->desc.cost, box->GetExtraData()});
    }
    return offers;
}

template <class Box> Box *Find(Store &store, const std::function<bool(Box &)> &fits = [](Box &) { return true; })
{
    for (StoreBox *box : store.vStoreBoxes) {
        if (auto *kind = dynamic_cast<Box *>(box); kind && fits(*kind)) return kind;
    }
    return nullptr;
}

ItemStoreBox *Item(Store &store, const std::string &name)
{
    return Find<ItemStoreBox>(store, [&](ItemStoreBox &b) { return b.buttonImage == "storeUI/store_items_" + name; });
}

RepairStoreBox *Repair(Store &store, bool all)
{
    return Find<RepairStoreBox>(store, [&](RepairStoreBox &b) { return b.repairAll == all; });
}

int Hull(ShipManager &ship) { return ship.ship.hullIntegrity.first; }
int HullMax(ShipManager &ship) { return ship.ship.hullIntegrity.second; }

class StoreUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui_run::Start(game, kSeed));
        // With the extra content the last powered system bought asks first.
        Settings::SetDlcEnabled(true);
        // A few hull points down, for the repair offers.
        ASSERT_TRUE(ui_run::Prompt(game, "hull -5"));
        ASSERT_EQ(Hull(game.Player()), HullMax(game.Player()) - 5);
        // The prompt inverts the case of letters typed: this reads ZV_STORE.
        ASSERT_TRUE(ui_run::Prompt(game, "event zv_store"));
        ASSERT_TRUE(game.FramesUntil([&] { return Shown(Gui()) != nullptr; })) << "the event brought no store";
        ui_run::AnswerDialogs(game);
        // The beacon shows its store at once; closed, it waits behind the
        // top-bar button.
        if (Gui().storeScreens.bOpen) {
            game.Key("Escape");
            ASSERT_TRUE(game.FramesUntil([&] { return !Gui().storeScreens.bOpen; }));
        }
    }

    // Scrap set at the prompt to exactly `amount`.
    ::testing::AssertionResult SetScrap(int amount)
    {
        const std::string line = "scrap " + std::to_string(amount - game.Player().currentScrap);
        if (auto typed = ui_run::Prompt(game, line); !typed) return typed;
        if (game.Player().currentScrap != amount) {
            return ::testing::AssertionFailure() << "scrap " << game.Player().currentScrap << " after " << line;
        }
        return ::testing::AssertionSuccess();
    }

    // The top-bar button opens the store on its buy tab.
    ::testing::AssertionResult OpenByButton()
    {
        game.Frame(true);
        if (!Gui().storeButton.GetActive()) return ::testing::AssertionFailure() << "the store button is inactive";
        ui_run::ClickArriving(game, Centre(Gui().storeButton.GetHitBox()));
        if (!game.FramesUntil([&] { return Gui().storeScreens.bOpen; })) {
            return ::testing::AssertionFailure() << "the store button opened nothing";
        }
        game.Frame(true);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult CloseByKey()
    {
        game.Key("Escape");
        if (!game.FramesUntil([&] { return !Gui().storeScreens.bOpen; })) {
            return ::testing::AssertionFailure() << "Escape left the store open";
        }
        return ::testing::AssertionSuccess();
    }

    // Shows the page of `box` and clicks it.
    bool ClickBox(StoreBox &box)
    {
        Store &store = *Shown(Gui());
        const auto at = std::find(store.vStoreBoxes.begin(), store.vStoreBoxes.end(), &box);
        const int index = static_cast<int>(at - store.vStoreBoxes.begin());
        // Two sections a page; the fixed boxes follow them and show on both.
        const bool second = index >= 6 && index < store.sectionCount * 3;
        if (second != store.bShowPage2) {
            game.Key(second ? "2" : "1");
            if (!game.FramesUntil([&] { return store.bShowPage2 == second; })) return false;
        }
        game.Frame(true);
        return ui_run::ClickArriving(game, Centre(box.button.GetHitBox()));
    }

    void ClickTab(int tab)
    {
        game.Frame(true);
        ui_run::ClickArriving(game, Centre(Gui().storeScreens.buttons.at(tab)->GetHitBox()));
        game.FramesUntil([&] { return Gui().storeScreens.currentTab == static_cast<unsigned>(tab); });
        game.Frame(true);
    }

    ui_game::Game game;
    CommandGui &Gui() { return game.Gui(); }
};

TEST_F(StoreUi, PurchasesSalesAndRepairsReachTheShipAndTheSave)
{
    Store *store = Shown(Gui());
    ASSERT_NE(store, nullptr);
    ShipManager &ship = game.Player();
    std::vector<Offer> offered = Offers(*store);

    WeaponStoreBox *weapon = Find<WeaponStoreBox>(*store, [](WeaponStoreBox &b) { return b.count > 0; });
    ASSERT_NE(weapon, nullptr) << "the store of seed " << kSeed << " sells no weapon";
    const std::string weaponName = weapon->blueprint->name;
    const int weaponPrice = weapon->desc.cost;

    // Too little scrap: the click buys nothing.
    ASSERT_TRUE(SetScrap(weaponPrice - 1));
    ASSERT_TRUE(OpenByButton());
    ASSERT_EQ(Shown(Gui()), store) << "the button opens the beacon's own store";
    const int mountedBefore = Mounted(ship, weaponName);
    const int slotsUsed = ship.GetWeaponTotal();
    ASSERT_TRUE(ClickBox(*weapon));
    ui_run::Frames(game, 5);
    EXPECT_EQ(ship.currentScrap, weaponPrice - 1);
    EXPECT_EQ(weapon->count, 1);
    EXPECT_EQ(Mounted(ship, weaponName), mountedBefore);
    EXPECT_EQ(InCargo(Gui(), weaponName), 0);
    ASSERT_TRUE(CloseByKey());

    // Enough: the price is paid, the offer sells out and the weapon sits in
    // the first free slot and its bar box.
    const int scrap = 400;
    ASSERT_TRUE(SetScrap(scrap));
    ASSERT_TRUE(OpenByButton());
    ASSERT_TRUE(ClickBox(*weapon));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.currentScrap == scrap - weaponPrice; }))
        << "scrap " << ship.currentScrap;
    EXPECT_EQ(weapon->count, 0);
    EXPECT_FALSE(weapon->button.GetActive()) << "sold out at once";
    const bool slotFree = slotsUsed < ship.myBlueprint.weaponSlots;
    if (slotFree) {
        EXPECT_EQ(Mounted(ship, weaponName), mountedBefore + 1);
        WeaponControl &bar = Gui().combatControl.weapControl;
        EXPECT_TRUE(game.FramesUntil([&] {
            const auto *box = static_cast<WeaponBox *>(bar.boxes.at(slotsUsed));
            return box->pWeapon != nullptr && box->pWeapon->blueprint->name == weaponName;
        })) << "the weapon bar shows the bought weapon";
    } else {
        EXPECT_EQ(InCargo(Gui(), weaponName), 1);
    }
    int expected = scrap - weaponPrice;

    // The sell tab: the weapon dragged onto the sell panel brings half back.
    ClickTab(1);
    ASSERT_EQ(Gui().storeScreens.currentTab, 1u);
    Equipment &equip = Gui().equipScreen;
    ASSERT_TRUE(equip.bOpen);
    EquipmentBox *held = nullptr;
    for (EquipmentBox *box : equip.vEquipmentBoxes) {
        const ProjectileFactory *w = box->GetItem().pWeapon;
        if (w && w->blueprint->name == weaponName) held = box;
    }
    ASSERT_NE(held, nullptr) << "the equipment window shows the bought weapon";
    ASSERT_TRUE(game.MoveTo(Centre(held->hitBox)));
    Xdotool("mousedown 1");
    ASSERT_TRUE(game.FramesUntil([&] { return equip.bDragging; }));
    const Point sell(equip.sellBox.position.x + 20, equip.sellBox.position.y + equip.sellBox.GetHeight() / 2);
    ASSERT_TRUE(game.MoveTo(Point((Centre(held->hitBox).x + sell.x) / 2, sell.y)));
    ASSERT_TRUE(game.MoveTo(sell));
    Xdotool("mouseup 1");
    ASSERT_TRUE(game.FramesUntil([&] { return !equip.bDragging; }));
    expected += weaponPrice / 2;
    EXPECT_EQ(ship.currentScrap, expected) << "half of " << weaponPrice << " back";
    EXPECT_EQ(Mounted(ship, weaponName), mountedBefore);
    EXPECT_EQ(InCargo(Gui(), weaponName), 0);
    ClickTab(0);
    ASSERT_EQ(Gui().storeScreens.currentTab, 0u);

    // Fuel: one unit for its price, one fewer in stock.
    ItemStoreBox *fuel = Item(*store, "fuel");
    ASSERT_NE(fuel, nullptr);
    const int fuelBefore = ship.fuel_count;
    const int fuelStock = fuel->count;
    ASSERT_TRUE(ClickBox(*fuel));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.fuel_count == fuelBefore + 1; }));
    expected -= fuel->desc.cost;
    EXPECT_EQ(ship.currentScrap, expected);
    EXPECT_EQ(fuel->count, fuelStock - 1);

    // One hull point, then the other four at once.
    RepairStoreBox *one = Repair(*store, false);
    RepairStoreBox *all = Repair(*store, true);
    ASSERT_TRUE(one && all);
    const int perPoint = RepairStoreBox::PricePerPoint(store->worldLevel);
    ASSERT_TRUE(ClickBox(*one));
    ASSERT_TRUE(game.FramesUntil([&] { return Hull(ship) == HullMax(ship) - 4; }));
    expected -= perPoint;
    EXPECT_EQ(ship.currentScrap, expected);
    ui_run::Frames(game, 2);
    EXPECT_EQ(all->desc.cost, 4 * perPoint);
    ASSERT_TRUE(ClickBox(*all));
    ASSERT_TRUE(game.FramesUntil([&] { return Hull(ship) == HullMax(ship); }));
    expected -= 4 * perPoint;
    EXPECT_EQ(ship.currentScrap, expected);
    ui_run::Frames(game, 2);
    EXPECT_FALSE(one->button.GetActive()) << "nothing to repair on a whole hull";
    EXPECT_FALSE(all->button.GetActive());

    // A system through its question: the last powered system asks first.
    SystemStoreBox *system = Find<SystemStoreBox>(*store, [&](SystemStoreBox &b) { return b.count > 0; });
    ASSERT_NE(system, nullptr);
    const int systemId = system->type;
    ASSERT_FALSE(ship.HasSystem(systemId));
    ASSERT_FALSE(ShipSystem::IsSubsystem(systemId));
    // Systems installed at the prompt until this one would be the last.
    ASSERT_TRUE(CloseByKey());
    for (const char *other : {"drones", "teleporter", "cloaking"}) {
        const int id = ShipSystem::NameToSystemId(other);
        if (id == systemId || ship.HasSystem(id) || ship.GetSystemCount() >= ShipManager::MAX_POWERED_SYSTEMS - 1) {
            continue;
        }
        std::string upper = other;
        for (char &c : upper) c = static_cast<char>(c - 'a' + 'A');
        ASSERT_TRUE(ui_run::Prompt(game, "sys " + upper));
        ASSERT_TRUE(ship.HasSystem(id)) << other;
    }
    ASSERT_EQ(ship.GetSystemCount(), ShipManager::MAX_POWERED_SYSTEMS - 1);
    const int scrapBeforeSystem = ship.currentScrap;
    ASSERT_TRUE(OpenByButton());
    ASSERT_TRUE(system->button.GetActive()) << "system " << systemId << " can't be bought";
    ASSERT_TRUE(ClickBox(*system));
    ASSERT_TRUE(game.FramesUntil([&] { return store->confirmDialog.bOpen; })) << "no question for system " << systemId;
    EXPECT_FALSE(ship.HasSystem(systemId)) << "nothing bought before the answer";
    EXPECT_EQ(ship.currentScrap, scrapBeforeSystem);
    game.Frame(true);
    ASSERT_TRUE(ui_run::ClickArriving(game, Centre(store->confirmDialog.yesButton.GetHitBox())));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.HasSystem(systemId); })) << "system " << systemId;
    EXPECT_FALSE(store->confirmDialog.bOpen);
    expected = scrapBeforeSystem - system->desc.cost;
    EXPECT_EQ(ship.currentScrap, expected);
    EXPECT_EQ(system->count, 0);

    // Closing saves the run: the save on disk is the one loaded below.
    offered = Offers(*store);
    const std::string save = FileHelper::getSaveFile();
    std::remove(save.c_str());
    ASSERT_TRUE(CloseByKey());
    struct stat written {};
    ASSERT_TRUE(game.FramesUntil([&] { return stat(save.c_str(), &written) == 0; })) << "no save after closing";

    WorldManager &world = game.Run().World();
    ASSERT_TRUE(world.LoadGame(save));
    game.Frame();
    ShipManager &loaded = game.Player();
    Store *again = Shown(Gui());
    ASSERT_NE(again, nullptr) << "the loaded beacon has its store";
    EXPECT_EQ(Offers(*again), offered);
    EXPECT_EQ(loaded.currentScrap, expected);
    EXPECT_EQ(loaded.fuel_count, fuelBefore + 1);
    EXPECT_EQ(Hull(loaded), HullMax(loaded));
    EXPECT_TRUE(loaded.HasSystem(systemId));
    EXPECT_EQ(Mounted(loaded, weaponName), mountedBefore);
    EXPECT_EQ(InCargo(Gui(), weaponName), 0);
}

}  // namespace

}  // namespace Store_ui_test
