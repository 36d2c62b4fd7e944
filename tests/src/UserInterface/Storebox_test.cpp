// labels: unit
// Store offers: the price check and the common purchase step for every kind,
// sold-out boxes, what each kind refuses and the tooltips it shows, item
// stocks and the free drone drawn at construction, the system questions,
// hull repair and the crew offer's looks.

#include "../Ship/ship_manager_world.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ScoreKeeper.h"
#include "Ship/CrewAnimation.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/Storebox.h"
#include "Utilities/EventSystem.h"
#include "Utilities/SoundControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Storebox_test {

namespace {

using ship_world::SystemAt;

// Index into the event manager's newEvents counters. NoScrapEvents reads this slot, and a purchase
// refused for lack of scrap is expected to raise it by one.
constexpr int NO_SCRAP_EVENT = 6;

// Every text has its own wording, so a failed tooltip check shows which reason the box gave. SetUp
// loads the texts before any box is made, because the boxes turn some of these keys into finished
// text when they are built.
const char *const TEXTS = "<Zarvel>"
                          "<text name=\"max_weapons\">T weapons</text>"
                          "<text name=\"max_drones\">T drones</text>"
                          "<text name=\"have_augment\">T have</text>"
                          "<text name=\"max_augments\">T augments</text>"
                          "<text name=\"max_crew\">T crew</text>"
                          "<text name=\"sys_full\">T full</text>"
                          "<text name=\"system_drones\">T needs control</text>"
                          "<text name=\"repair_one_title\">One point</text>"
                          "<text name=\"repair_all_title\">All points</text>"
                          "</Zarvel>";

// Fixture for all store tests. Prices, events, sounds, tooltip, settings and statistics live in
// global objects, so SetUp and TearDown both put them into a known state and no test depends on
// the one that ran before it.
class StoreBoxes : public ship_world::ShipWorld {
protected:
    void SetUp() override
    {
        ShipWorld::SetUp();
        Globals::Library.LoadText(TEXTS, "test");
        // From here on every played sound is appended to this fixture's own vector. TearDown has
        // to clear the pointer, since the vector dies with the fixture.
        SoundControl::playedSounds = &sounds;
        EventSystem::EventManager = EventSystem();
        MouseControl::Mouse.tooltip.clear();
        // Starts the crew statistic at zero so that the crew purchase test can expect exactly 1
        // afterwards.
        ScoreKeeper::Keeper.stats[STAT_CREW].current = 0;
        AchievementTracker::Tracker.ResetFlags();
        // The extra content is off by default; the question cases that depend on it switch it on
        // for themselves.
        Settings::settings.bDlcEnabled = false;

        BlueprintManager &bm = BlueprintManager::Blueprints;
        // The copy is taken before any test blueprint is added, so assigning it back in TearDown
        // removes all of them at once.
        saved = bm;
        Weapon("TEST_GUN", 30);
        DroneBp("TEST_DRONE", 40, DRONE_COMBAT);
        // This drone, REPAIR and COMBAT_1 are the ones a drone system offer can include, as
        // choices 0, 1 and 2. Half of the drone's cost is added to the price of the system: 50
        // gives 25 and 30 gives 15.
        DroneBp("DEFENSE_1", 50, DRONE_DEFENSE);
        DroneBp("REPAIR", 30, DRONE_REPAIR);
        // Odd: half of it rounds down.
        DroneBp("COMBAT_1", 45, DRONE_COMBAT);
        Augment("TEST_AUG", 25, false);
        // The one augment that may be bought while another of its kind is aboard.
        Augment("TEST_STACK", 20, true);
        Augment("TEST_OTHER", 10, false);
        Item("missiles", Globals::ITEM_MISSILES, 6);
        Item("fuel", Globals::ITEM_FUEL, 3);
        Item("drones", Globals::ITEM_DRONES, 8);
        for (int id = 0; id <= SYSTEM_HACKING; ++id) {
            SystemBlueprint &sys = bm.systemBlueprints[ShipSystem::SystemIdToName(id)];
            sys.name = ShipSystem::SystemIdToName(id);
            // Every system gets its own price, so a wrong id shows up as a wrong cost. The drone
            // system comes to 64, the teleporter to 69 and cloaking to 70, the figures written out
            // in the tests below.
            sys.desc.cost = 60 + id;
            sys.startPower = 1;
            sys.maxPower = 3;
        }
        for (const char *species : {"human", "engi", "mantis", "rock", "crystal"}) {
            CrewBlueprint crew;
            crew.name = species;
            crew.desc.cost = 45;
            // The first number of each pair is the skill's current value. All of them start at 0,
            // so the crew offer test can tell that skills were raised just by adding them up.
            crew.skillLevel.assign(SKILL_TOTAL, {0, 10});
            bm.crewBlueprints[species] = crew;
        }
        // Maps each name to whether it belongs to a male crew member. The crew offer test compares
        // the offer's own flag with this table.
        bm.nameList = {{"Ada", false}, {"Bo", true}, {"Cy", true}};
        bm.currentNames.clear();
    }

    void TearDown() override
    {
        // The equipment window was initialised with a pointer to the ship, so it has to go before
        // the base class takes the world down.
        DropEquipment();
        BlueprintManager::Blueprints = saved;
        SoundControl::playedSounds = nullptr;
        EventSystem::EventManager = EventSystem();
        MouseControl::Mouse.tooltip.clear();
        Settings::settings.bDlcEnabled = false;
        ScoreKeeper::Keeper.stats[STAT_CREW].current = 0;
        AchievementTracker::Tracker.ResetFlags();
        ShipWorld::TearDown();
    }

    static void Weapon(const std::string &name, int cost)
    {
        WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints[name];
        bp.name = name;
        bp.desc.cost = cost;
        bp.type = 0;
        bp.power = 1;
    }
    static void DroneBp(const std::string &name, int cost, int kind)
    {
        DroneBlueprint &bp = BlueprintManager::Blueprints.droneBlueprints[name];
        bp.name = name;
        bp.desc.cost = cost;
        bp.type = kind;
        bp.power = 1;
    }
    // Runs the window's cleanup before destroying it. Calling this with no window does nothing,
    // which lets both Player and TearDown call it without checking.
    void DropEquipment()
    {
        if (equip) equip->OnCleanup();
        equip.reset();
    }
    static void Augment(const std::string &name, int cost, bool stacking)
    {
        AugmentBlueprint &bp = BlueprintManager::Blueprints.augmentBlueprints[name];
        bp.name = name;
        bp.desc.cost = cost;
        bp.stacking = stacking;
    }
    static void Item(const std::string &name, int type, int cost)
    {
        ItemBlueprint &bp = BlueprintManager::Blueprints.itemBlueprints[name];
        bp.name = name;
        bp.type = type;
        bp.desc.cost = cost;
    }

    // The player's ship with the systems given, room for every other system
    // in its blueprint, and the equipment window over it.
    ShipManager &Player(const std::vector<SystemAt> &systems, int scrap)
    {
        ShipManager &s = Make(0, systems);
        // Gives every system a place in the ship's blueprint. An offer for a system without such
        // an entry is never sold, so without this loop the system tests would fail for a reason
        // they are not about.
        for (int id = 0; id <= SYSTEM_HACKING; ++id) {
            ShipBlueprint::SystemTemplate t;
            t.systemId = id;
            t.powerLevel = 1;
            // The remainder keeps the room number between 0 and 9 whatever the id: the teleporter,
            // id 9, gets room 9 and cloaking, id 10, gets room 0.
            t.location = {id % 10};
            s.myBlueprint.systemInfo[id] = t;
        }
        s.currentScrap = scrap;
        // The fuel offer counts as delivered when the ship holds exactly 1 unit, so the ship must
        // start with none.
        s.fuel_count = 0;
        // A window left from an earlier round was set up for an earlier ship, so it is cleaned up
        // before a new one is made for this ship.
        DropEquipment();
        equip = std::make_unique<Equipment>();
        equip->OnInit(&s);
        return s;
    }

    int Flag(const std::string &name) { return AchievementTracker::Tracker.GetFlagValue(name); }
    int NoScrapEvents()
    {
        // The list can still be empty after the event manager was replaced by a fresh one, so that
        // case is answered with 0 instead of indexing into it.
        return EventSystem::EventManager.newEvents.empty() ? 0 : EventSystem::EventManager.newEvents[NO_SCRAP_EVENT];
    }
    // The tooltip a mouse over the box's button leaves.  The test package
    // has no button images, so the hit box is given the offer's size.
    std::string HoverTooltip(StoreBox &box)
    {
        // Cleared first, so whatever is returned was set by this one mouse move and an empty
        // result means the box said nothing.
        MouseControl::Mouse.tooltip.clear();
        box.button.SetHitBox(Globals::Rect(box.button.position.x, box.button.position.y, 118, 48));
        const Globals::Rect hit = box.button.GetHitBox();
        // Aims at the middle of the button, because a point on the edge of the hit box does not
        // count as hovering.
        box.MouseMove(hit.x + hit.w / 2, hit.y + hit.h / 2);
        return MouseControl::Mouse.tooltip;
    }

    BlueprintManager saved;
    std::vector<std::string> sounds;
    std::unique_ptr<Equipment> equip;
};

// Leaves out the weapon and drone systems on purpose: a bought weapon or drone then has to land in
// the cargo hold, which is where the offer table looks for it.
const std::vector<SystemAt> BASIC = {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1},
                                     {SYSTEM_PILOT, 6, 1}};

/*------------------------- purchase by price ----------------------------*/

// One kind of offer: how to make it for the ship and what a purchase left.
struct Offer {
    const char *name;
    // Must match the cost given in SetUp. The tests use it both as the ship's scrap and as the
    // expected cost of the box.
    int price;
    // Returns a newly allocated box that the caller owns; both price tests put it straight into a
    // unique_ptr.
    std::function<StoreBox *(ShipManager &, Equipment *)> make;
    // Has to be false on the fresh ship and true after one purchase, since the refusal test uses
    // the same check to show that nothing was handed over.
    std::function<bool(ShipManager &, Equipment &)> delivered;
};

bool Holds(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The table is built once, on the first call, and shared by the price tests. Its makers look
// blueprints up by name each time they run, so they find the entries SetUp has put in for the
// current test.
const std::vector<Offer> &Offers()
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    static const std::vector<Offer> offers = {
        {"weapon", 30,
         [&](ShipManager &s, Equipment *e) { return new WeaponStoreBox(&s, e, bm.GetWeaponBlueprint("TEST_GUN")); },
         [](ShipManager &s, Equipment &e) { return Holds(e.GetCargoHold(), "TEST_GUN"); }},
        {"drone", 40,
         [&](ShipManager &s, Equipment *e) { return new DroneStoreBox(&s, e, bm.GetDroneBlueprint("TEST_DRONE")); },
         [](ShipManager &s, Equipment &e) { return Holds(e.GetCargoHold(), "TEST_DRONE"); }},
        {"augment", 25,
         [&](ShipManager &s, Equipment *) { return new AugmentStoreBox(&s, bm.GetAugmentBlueprint("TEST_AUG")); },
         [](ShipManager &s, Equipment &) { return s.HasAugmentation("TEST_AUG") == 1; }},
        {"fuel", 3, [](ShipManager &s, Equipment *) { return new ItemStoreBox(&s, "fuel"); },
         [](ShipManager &s, Equipment &) { return s.GetItemCount(Globals::ITEM_FUEL) == 1; }},
        {"missiles", 6, [](ShipManager &s, Equipment *) { return new ItemStoreBox(&s, "missiles"); },
         [](ShipManager &s, Equipment &) { return s.GetItemCount(Globals::ITEM_MISSILES) == 1; }},
        {"drone parts", 8, [](ShipManager &s, Equipment *) { return new ItemStoreBox(&s, "drones"); },
         [](ShipManager &s, Equipment &) { return s.GetItemCount(Globals::ITEM_DRONES) == 1; }},
        {"crew", 45, [](ShipManager &s, Equipment *) { return new CrewStoreBox(&s, 1, "engi"); },
         [](ShipManager &s, Equipment &) { return s.vCrewList.size() == 1 && s.vCrewList[0]->species == "engi"; }},
        {"system", 60 + SYSTEM_TELEPORTER,
         [](ShipManager &s, Equipment *e) { return new SystemStoreBox(&s, e, SYSTEM_TELEPORTER); },
         [](ShipManager &s, Equipment &) { return s.HasSystem(SYSTEM_TELEPORTER); }},
    };
    return offers;
}

// Covers the boundary of the price check: scrap equal to the cost is enough. With fuel the ship
// has 3 scrap, pays 3 and ends with 0, and the single unit in stock is gone too.
TEST_F(StoreBoxes, APriceEqualToTheScrapBuysTheLastUnitAndLeavesNothing)
{
    for (const Offer &offer : Offers()) {
        SCOPED_TRACE(offer.name);
        // Every kind gets a fresh world, so goods bought in one round cannot make the next round's
        // delivery check pass.
        ResetWorld(false, 7);
        sounds.clear();
        ShipManager &ship = Player(BASIC, offer.price);
        std::unique_ptr<StoreBox> box(offer.make(ship, equip.get()));
        ASSERT_EQ(box->desc.cost, offer.price);
        // Item boxes draw a random stock when they are built, so the count is fixed at 1 to make
        // this purchase the one that sells out the box.
        box->count = 1;
        // A box is inactive until its first frame, which is when it works out whether the offer
        // can be bought.
        box->OnLoop();
        ASSERT_TRUE(box->button.GetActive());

        box->Activate();
        EXPECT_EQ(ship.currentScrap, 0);
        EXPECT_EQ(box->count, 0);
        // Sold out at once, before any frame.
        EXPECT_FALSE(box->button.GetActive());
        EXPECT_TRUE(offer.delivered(ship, *equip));
        EXPECT_EQ(sounds, std::vector<std::string>{"buy"});
        EXPECT_EQ(Flag("store_purchase"), 1);
        EXPECT_EQ(NoScrapEvents(), 0);
    }
}

// One scrap short is already a refusal: fuel costs 3 and the ship has 2. Scrap, stock and cargo
// must stay as they were, with only the sound and the event to show for it.
TEST_F(StoreBoxes, APriceAboveTheScrapChangesNothingButTheRefusal)
{
    for (const Offer &offer : Offers()) {
        SCOPED_TRACE(offer.name);
        ResetWorld(false, 7);
        sounds.clear();
        // Replaced in every round, because the event count would otherwise add up over the offers
        // and the check for exactly 1 would fail from the second one on.
        EventSystem::EventManager = EventSystem();
        ShipManager &ship = Player(BASIC, offer.price - 1);
        std::unique_ptr<StoreBox> box(offer.make(ship, equip.get()));
        box->count = 2;

        // Called without a frame before it, so the refusal comes from the price check inside
        // Activate and not from the state of the button.
        box->Activate();
        EXPECT_EQ(ship.currentScrap, offer.price - 1);
        EXPECT_EQ(box->count, 2);
        EXPECT_FALSE(offer.delivered(ship, *equip));
        EXPECT_EQ(sounds, std::vector<std::string>{"powerUpFail"});
        EXPECT_EQ(NoScrapEvents(), 1);
        EXPECT_EQ(Flag("store_purchase"), 0);
    }
}

// Three conditions are taken one at a time: hovered but inactive, active but not hovered, then
// both. Only the last one buys, and it costs one unit of fuel, 100 - 3 = 97.
TEST_F(StoreBoxes, AClickBuysOnlyThroughAnActiveHoveredButton)
{
    ShipManager &ship = Player(BASIC, 100);
    ItemStoreBox box(&ship, "fuel");
    box.button.SetHitBox(Globals::Rect(0, 0, 170, 45));
    // The hit box was set at the origin, so finding it at 50, 60 afterwards shows that moving the
    // box moves its button along.
    box.SetPosition(Point(50, 60));
    box.count = 2;
    const Globals::Rect hit = box.button.GetHitBox();
    ASSERT_EQ(hit.x, 50);
    ASSERT_EQ(hit.y, 60);

    box.MouseMove(hit.x + 5, hit.y + 5);
    // The hover remembered from the last mouse move is what counts, so the coordinates passed to
    // the click do not matter here.
    box.MouseClick(0, 0);
    EXPECT_EQ(box.count, 2) << "inactive until its frame";

    box.OnLoop();
    box.MouseMove(hit.x - 5, hit.y + 5);
    box.MouseClick(hit.x + 5, hit.y + 5);
    EXPECT_EQ(box.count, 2) << "not hovered: the click's own point is not consulted";

    box.MouseMove(hit.x + 5, hit.y + 5);
    // The click lies far outside the button and still buys, because the move before it left the
    // button hovered.
    box.MouseClick(-100, -100);
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(ship.currentScrap, 97);
}

// On a touch screen a first tap must not spend anything. It only selects the offer; the second one
// buys a missile for 6, which takes the scrap from 100 to 94 and the stock from 3 to 2.
TEST_F(StoreBoxes, ATapSelectsTheOfferAndASecondTapBuysIt)
{
    ShipManager &ship = Player(BASIC, 100);
    ItemStoreBox box(&ship, "missiles");
    box.button.SetHitBox(Globals::Rect(0, 0, 170, 45));
    box.count = 3;
    box.OnLoop();
    // A full tap is a press and a release at the same point under one touch id. Each tap below
    // uses a new id, as separate touches would.
    auto tap = [&box](int id) {
        box.OnTouch(TOUCH_DOWN, id, 20, 20, 20, 20);
        box.OnTouch(TOUCH_UP, id, 20, 20, 20, 20);
    };
    tap(1);
    EXPECT_TRUE(box.button.GetSelected());
    EXPECT_EQ(box.count, 3);
    tap(2);
    EXPECT_EQ(box.count, 2);
    EXPECT_EQ(ship.currentScrap, 94);
    // A tap that ends outside buys nothing.
    box.OnTouch(TOUCH_DOWN, 3, 20, 20, 20, 20);
    // The release at x 400 is well outside the 170 wide button, so this touch does not count as a
    // tap although the offer was pressed.
    box.OnTouch(TOUCH_UP, 3, 400, 20, 20, 20);
    EXPECT_EQ(box.count, 2);
}

// Boxes built without a blueprint stand for empty places in the store. A price of -1 marks them as
// having none, which keeps them apart from an offer that costs 0.
TEST_F(StoreBoxes, EmptySlotsStayInactiveAndUnpriced)
{
    ShipManager &ship = Player(BASIC, 500);
    std::vector<std::unique_ptr<StoreBox>> slots;
    slots.emplace_back(new WeaponStoreBox());
    slots.emplace_back(new DroneStoreBox());
    slots.emplace_back(new AugmentStoreBox());
    slots.emplace_back(new CrewStoreBox());
    slots.emplace_back(new StoreBox("storeUI/store_weapons", nullptr, nullptr));
    for (auto &slot : slots) {
        // Ship, scrap and window are all supplied, so the missing offer is the only thing left
        // that can keep the button inactive.
        slot->RelinkShip(&ship, equip.get());
        slot->OnLoop();
        EXPECT_EQ(slot->count, 0);
        EXPECT_EQ(slot->pBlueprint, nullptr);
        EXPECT_EQ(slot->desc.cost, -1);
        EXPECT_FALSE(slot->button.GetActive());
    }
}

/*------------------------------ item stocks -----------------------------*/

TEST_F(StoreBoxes, ItemStocksComeFromOneDrawByItemType)
{
    // The expected stocks fit a base plus a remainder of the draw: missiles 2 + draw % 5, fuel 3 +
    // draw % 5, drone parts 2 + draw % 3. Draw 12 gives 2 + 2 = 4 missiles and draw 7 gives 2 + 1
    // = 3 drone parts.
    struct Case {
        const char *item;
        int draw;
        int stock;
    };
    const Case cases[] = {
        {"missiles", 0, 2}, {"missiles", 9, 6}, {"missiles", 12, 4}, {"fuel", 0, 3},
        {"fuel", 4, 7},     {"fuel", 10, 3},    {"drones", 0, 2},    {"drones", 2, 4},
        {"drones", 7, 3},
    };
    ShipManager &ship = Player(BASIC, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.draw));
        // Resetting sets the draw counter back, so the count checked below belongs to this one
        // box.
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({c.draw});
        ItemStoreBox box(&ship, c.item);
        EXPECT_EQ(box.count, c.stock);
        EXPECT_EQ(Globals::RNG.DrawCount(), 1);
        EXPECT_EQ(box.itemBox, 1);
        EXPECT_EQ(box.buttonImage, std::string("storeUI/store_items_") + c.item);
    }
}

/*------------------------- refusals and tooltips ------------------------*/

TEST_F(StoreBoxes, AugmentsRefuseAHeldOneUnlessItStacksAndAFourth)
{
    // Each row lists what is aboard before the offer is shown. Three augments fill the ship, so
    // even a stacking one is refused as a fourth.
    struct Case {
        const char *offered;
        std::vector<std::string> aboard;
        bool active;
        const char *tooltip;
    };
    const Case cases[] = {
        {"TEST_AUG", {}, true, ""},
        {"TEST_AUG", {"TEST_AUG"}, false, "T have"},
        {"TEST_STACK", {"TEST_STACK"}, true, ""},
        {"TEST_STACK", {"TEST_STACK", "TEST_OTHER", "TEST_AUG"}, false, "T augments"},
        // Held and full: the held one is named first.
        {"TEST_AUG", {"TEST_AUG", "TEST_OTHER", "TEST_STACK"}, false, "T have"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offered + std::string(" over ") + std::to_string(c.aboard.size()));
        ResetWorld(false, 7);
        ShipManager &ship = Player(BASIC, 500);
        for (const std::string &aug : c.aboard) ship.AddAugmentation(aug);
        AugmentStoreBox box(&ship, BlueprintManager::Blueprints.GetAugmentBlueprint(c.offered));
        box.OnLoop();
        EXPECT_EQ(box.button.GetActive(), c.active);
        EXPECT_EQ(HoverTooltip(box), c.tooltip);
    }
}

TEST_F(StoreBoxes, WeaponsAndDronesNeedAFreeSlotOfTheEquipmentWindow)
{
    // No weapon or drone system: only the cargo hold can take them.
    ShipManager &ship = Player(BASIC, 500);
    BlueprintManager &bm = BlueprintManager::Blueprints;
    WeaponStoreBox weapon(&ship, equip.get(), bm.GetWeaponBlueprint("TEST_GUN"));
    DroneStoreBox drone(&ship, equip.get(), bm.GetDroneBlueprint("TEST_DRONE"));
    weapon.OnLoop();
    drone.OnLoop();
    EXPECT_TRUE(weapon.button.GetActive());
    EXPECT_TRUE(drone.button.GetActive());
    EXPECT_EQ(HoverTooltip(weapon), "");

    // The limit of 10 keeps the loop finite if the window never reports itself full; the assertion
    // after it then fails instead of the test hanging.
    for (int i = 0; i < 10 && equip->CanHoldWeapon(); ++i) equip->AddToCargo("TEST_GUN");
    ASSERT_FALSE(equip->CanHoldWeapon());
    // The button only follows the filled cargo hold after another frame. Weapons fill the hold
    // here, yet the drone offer is refused as well, because both need the same free places.
    weapon.OnLoop();
    drone.OnLoop();
    EXPECT_FALSE(weapon.button.GetActive());
    EXPECT_FALSE(drone.button.GetActive());
    EXPECT_EQ(HoverTooltip(weapon), "T weapons");
    EXPECT_EQ(HoverTooltip(drone), "T drones");

    // Without the window nothing can be held, and nothing is said.
    weapon.RelinkShip(&ship, nullptr);
    // With no window linked the button must go inactive without the tooltip about full weapon
    // slots, since that reason would not be true.
    weapon.OnLoop();
    EXPECT_FALSE(weapon.button.GetActive());
    EXPECT_EQ(HoverTooltip(weapon), "");
}

// The same box is checked before and after the crew reaches the limit, so the only change between
// the two frames is the number of people aboard.
TEST_F(StoreBoxes, AFullCrewRefusesCrewOffersWithItsTooltip)
{
    ShipManager &ship = Player(BASIC, 500);
    CrewStoreBox box(&ship, 1, "human");
    box.OnLoop();
    EXPECT_TRUE(box.button.GetActive());
    EXPECT_EQ(HoverTooltip(box), "");

    for (int i = 0; i < ShipManager::PLAYER_CREW_LIMIT; ++i) {
        ship.AddCrewMember(ship_world::Crew("human", "C" + std::to_string(i)), 10, false, -1, false);
    }
    box.OnLoop();
    EXPECT_FALSE(box.button.GetActive());
    EXPECT_EQ(HoverTooltip(box), "T crew");
}

TEST_F(StoreBoxes, SystemsThatNoLongerFitStayInactiveAndOnlyPoweredOnesSaySo)
{
    // Eight powered systems and four sub-systems: nothing more fits.
    const std::vector<SystemAt> full = {
        {SYSTEM_SHIELDS, 0, 1},   {SYSTEM_ENGINES, 1, 1},  {SYSTEM_OXYGEN, 2, 1},     {SYSTEM_WEAPONS, 3, 1},
        {SYSTEM_DRONES, 4, 1},    {SYSTEM_MEDBAY, 5, 1},   {SYSTEM_TELEPORTER, 9, 1}, {SYSTEM_CLOAKING, 1, 1},
        {SYSTEM_PILOT, 6, 1},     {SYSTEM_SENSORS, 7, 1},  {SYSTEM_DOORS, 8, 1},      {SYSTEM_BATTERY, 7, 1},
    };
    ShipManager &ship = Player(full, 500);
    // Both kinds of place must be used up, or the two offers below would be inactive for a
    // different reason than the one tested.
    ASSERT_FALSE(ship.CanFitSystem(SYSTEM_HACKING));
    ASSERT_FALSE(ship.CanFitSubsystem());

    SystemStoreBox powered(&ship, equip.get(), SYSTEM_HACKING);
    powered.OnLoop();
    EXPECT_FALSE(powered.button.GetActive());
    EXPECT_EQ(HoverTooltip(powered), "T full");
    // Only strictly inside the hit box.
    const Globals::Rect hit = powered.button.GetHitBox();
    MouseControl::Mouse.tooltip.clear();
    ASSERT_GT(hit.w, 2);
    // The x coordinate lies exactly on the left edge while y is inside, so only the edge can be
    // what prevents the tooltip.
    powered.MouseMove(hit.x, hit.y + 1);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");

    // A sub-system that does not fit is just as inactive as a powered system, but it shows no
    // tooltip to explain it.
    SystemStoreBox sensors(&ship, equip.get(), SYSTEM_SENSORS);
    sensors.OnLoop();
    EXPECT_FALSE(sensors.button.GetActive());
    EXPECT_EQ(HoverTooltip(sensors), "");
    EXPECT_EQ(sensors.buttonImage, "storeUI/store_subsystems");
    EXPECT_EQ(powered.buttonImage, "storeUI/store_systems");
}

TEST_F(StoreBoxes, ASystemTheShipHasNoPlaceForIsNeverSold)
{
    ShipManager &ship = Player(BASIC, 500);
    ship.myBlueprint.systemInfo.erase(SYSTEM_CLOAKING);
    // There is still a free slot for one more system, so the refusal can only come from the entry
    // just removed from the ship's blueprint.
    ASSERT_TRUE(ship.CanFitSystem(SYSTEM_CLOAKING));

    SystemStoreBox box(&ship, equip.get(), SYSTEM_CLOAKING);
    box.OnLoop();
    EXPECT_FALSE(box.button.GetActive());
    const Globals::Rect hit = box.button.GetHitBox();
    box.MouseMove(hit.x + hit.w / 2, hit.y + hit.h / 2);
    box.MouseClick(hit.x + hit.w / 2, hit.y + hit.h / 2);
    EXPECT_EQ(ship.currentScrap, 500);
    EXPECT_FALSE(ship.HasSystem(SYSTEM_CLOAKING));
}

/*------------------------------- systems --------------------------------*/

TEST_F(StoreBoxes, EverySystemOfferDrawsItsFreeDroneAndOnlyTheDroneSystemUsesIt)
{
    // The draw is reduced to a choice by draw % 3, so 3, 4 and 5 give 0, 1 and 2. The price is the
    // system's cost plus half the drone's, rounded down: COMBAT_1 costs 45, which adds 22 to 64.
    struct Case {
        int system;
        int draw;
        const char *drone;
        int price;
    };
    const Case cases[] = {
        {SYSTEM_DRONES, 3, "DEFENSE_1", 64 + 25},
        {SYSTEM_DRONES, 4, "REPAIR", 64 + 15},
        {SYSTEM_DRONES, 5, "COMBAT_1", 64 + 22},
        {SYSTEM_TELEPORTER, 5, "", 69},
    };
    ShipManager &ship = Player(BASIC, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drone);
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({c.draw});
        SystemStoreBox box(&ship, equip.get(), c.system);
        // The teleporter offer makes the draw too, although it has no use for it. The number of
        // draws is therefore the same whichever system is offered, and later random results do not
        // shift.
        EXPECT_EQ(Globals::RNG.DrawCount(), 1);
        EXPECT_EQ(box.GetExtraData(), c.draw % 3);
        EXPECT_EQ(box.freeBlueprint, c.drone);
        EXPECT_EQ(box.desc.cost, c.price);
        EXPECT_EQ(box.itemId, c.system);
        EXPECT_EQ(box.count, 1);
    }
}

TEST_F(StoreBoxes, SavedDroneChoiceSetsThePriceAgain)
{
    ShipManager &ship = Player(BASIC, 500);
    Globals::RNG.QueueForTest({0});
    SystemStoreBox drones(&ship, equip.get(), SYSTEM_DRONES);
    ASSERT_EQ(drones.desc.cost, 64 + 25);

    // The price is worked out from the system's own cost, not added to the old one: 64 + 22 = 86,
    // where adding to the earlier 89 would give 111.
    drones.SetExtraData(2);
    EXPECT_EQ(drones.freeBlueprint, "COMBAT_1");
    EXPECT_EQ(drones.desc.cost, 64 + 22);
    // Out of range: the drone stays, the price is worked out afresh.
    drones.SetExtraData(7);
    // The odd value is kept as it was given and read back unchanged, while the drone chosen before
    // stays in place.
    EXPECT_EQ(drones.GetExtraData(), 7);
    EXPECT_EQ(drones.freeBlueprint, "COMBAT_1");
    EXPECT_EQ(drones.desc.cost, 64 + 22);

    Globals::RNG.QueueForTest({1});
    SystemStoreBox other(&ship, equip.get(), SYSTEM_CLOAKING);
    // For a system other than the drone system the choice is stored, but it brings neither a drone
    // nor a change of price.
    other.SetExtraData(0);
    EXPECT_EQ(other.GetExtraData(), 0);
    EXPECT_EQ(other.freeBlueprint, "");
    EXPECT_EQ(other.desc.cost, 70);
}

TEST_F(StoreBoxes, BuyingTheDroneSystemInstallsItAndHandsOverItsDrone)
{
    ShipManager &ship = Player(BASIC, 200);
    Globals::RNG.QueueForTest({0});
    SystemStoreBox box(&ship, equip.get(), SYSTEM_DRONES);
    box.Activate();
    EXPECT_TRUE(ship.HasSystem(SYSTEM_DRONES));
    // The free drone is paid for as part of the price: 64 + 25 = 89, which leaves 111 scrap.
    EXPECT_EQ(ship.currentScrap, 200 - (64 + 25));
    EXPECT_EQ(box.count, 0);
    const GL_Texture *soldOut = ResourceControl::GlobalResources.GetImageId("storeUI/store_weapons_off.png");
    // The purchase itself swaps the picture. It is checked again after a frame, because the
    // refresh must not put the picture for sale back.
    EXPECT_EQ(box.button.images[0], soldOut);
    box.OnLoop();
    EXPECT_FALSE(box.button.GetActive());
    EXPECT_EQ(box.button.images[0], soldOut);
    // The drone goes where the equipment window puts a new drone.
    const std::vector<std::string> cargo = equip->GetCargoHold();
    // The tests of each pointer run from left to right and stop at the first missing one, so a
    // ship whose drone slots are empty simply gives false and the cargo hold decides.
    const bool inSystem = ship.droneSystem && !ship.droneSystem->drones.empty() &&
                          ship.droneSystem->drones[0] && ship.droneSystem->drones[0]->blueprint &&
                          ship.droneSystem->drones[0]->blueprint->name == "DEFENSE_1";
    EXPECT_TRUE(inSystem || Holds(cargo, "DEFENSE_1"));
}

// One situation in which a system is bought, with the key of the question the store has to ask
// first, if there is one.
struct Question {
    const char *name;
    std::vector<SystemAt> systems;
    bool dlc;
    int offered;
    // Empty: bought at once.
    const char *question;
};

// Seven powered systems; the eighth slot is the last.
const std::vector<SystemAt> SEVEN = {
    {SYSTEM_SHIELDS, 0, 1}, {SYSTEM_ENGINES, 1, 1}, {SYSTEM_OXYGEN, 2, 1},     {SYSTEM_WEAPONS, 3, 1},
    {SYSTEM_DRONES, 4, 1},  {SYSTEM_MEDBAY, 5, 1},  {SYSTEM_TELEPORTER, 9, 1}, {SYSTEM_PILOT, 6, 1},
};
std::vector<SystemAt> SevenWith(SystemAt replacing)
{
    std::vector<SystemAt> systems = SEVEN;
    // Place 6 holds the teleporter, a powered system, so the ship still has seven powered ones.
    // Reordering SEVEN would make this replace something else.
    systems[6] = replacing;
    return systems;
}

// The last free slot is only asked about when extra content is on or artillery is aboard. A
// battery takes no powered slot and so raises no question. The table copies SEVEN while it is
// being built, so it has to stay below it.
const Question QUESTIONS[] = {
    {"medical bay over a clone bay", {{SYSTEM_SHIELDS, 0, 1}, {SYSTEM_CLONEBAY, 5, 1}}, false, SYSTEM_MEDBAY,
     "confirm_buy_medbay"},
    {"clone bay over a medical bay", {{SYSTEM_SHIELDS, 0, 1}, {SYSTEM_MEDBAY, 5, 1}}, true, SYSTEM_CLONEBAY,
     "confirm_buy_clonebay"},
    {"last slot, extra content", SEVEN, true, SYSTEM_CLOAKING, "confirm_buy_last_system"},
    {"last slot, artillery aboard", SevenWith({SYSTEM_ARTILLERY, 9, 1}), false, SYSTEM_CLOAKING,
     "confirm_buy_last_system"},
    {"last slot, neither", SEVEN, false, SYSTEM_CLOAKING, ""},
    {"sub-system with seven powered", SEVEN, true, SYSTEM_BATTERY, ""},
    {"six powered, extra content", {{SYSTEM_SHIELDS, 0, 1}, {SYSTEM_ENGINES, 1, 1}}, true, SYSTEM_CLOAKING, ""},
};

TEST_F(StoreBoxes, QuestionsWaitForTheAnswerAndNoLeavesTheOfferForSale)
{
    for (const Question &q : QUESTIONS) {
        SCOPED_TRACE(q.name);
        ResetWorld(false, 7);
        sounds.clear();
        Settings::settings.bDlcEnabled = q.dlc;
        ShipManager &ship = Player(q.systems, 300);
        SystemStoreBox box(&ship, equip.get(), q.offered);
        const int price = box.desc.cost;
        box.OnLoop();
        ASSERT_TRUE(box.button.GetActive());

        box.Activate();
        // Cases without a question must complete within the single Activate call: the system is
        // installed and paid for, and there is nothing to confirm.
        if (std::string(q.question).empty()) {
            EXPECT_FALSE(box.RequiresConfirm());
            EXPECT_TRUE(ship.HasSystem(q.offered));
            EXPECT_EQ(ship.currentScrap, 300 - price);
            continue;
        }
        EXPECT_TRUE(box.RequiresConfirm());
        const TextString text = box.GetConfirmText();
        EXPECT_EQ(text.data, q.question);
        // The box hands out a key to be looked up in the text library, not finished wording.
        EXPECT_FALSE(text.isLiteral);
        EXPECT_EQ(ship.currentScrap, 300);
        EXPECT_TRUE(sounds.empty());

        // Declining only withdraws the question. Nothing was charged while it was open, so there
        // is nothing to give back and the offer keeps its stock of 1.
        box.Confirm(false);
        EXPECT_FALSE(box.RequiresConfirm());
        EXPECT_EQ(ship.currentScrap, 300);
        EXPECT_EQ(box.count, 1);
        EXPECT_FALSE(ship.HasSystem(q.offered));

        box.Activate();
        ASSERT_TRUE(box.RequiresConfirm()) << "asked again";
        // The purchase happens here, after the answer. The sound list was empty until now, so a
        // single sound shows that the system was bought once.
        box.Confirm(true);
        EXPECT_FALSE(box.RequiresConfirm());
        EXPECT_TRUE(ship.HasSystem(q.offered));
        EXPECT_EQ(ship.currentScrap, 300 - price);
        EXPECT_EQ(box.count, 0);
        EXPECT_EQ(sounds, std::vector<std::string>{"buy"});
    }
}

// A clone bay aboard would normally bring up the question about replacing it, but 10 scrap is
// below every system price, which starts at 60. The player is refused right away instead of being
// asked first.
TEST_F(StoreBoxes, TheScrapIsCheckedBeforeAnyQuestion)
{
    ShipManager &ship = Player({{SYSTEM_SHIELDS, 0, 1}, {SYSTEM_CLONEBAY, 5, 1}}, 10);
    SystemStoreBox box(&ship, equip.get(), SYSTEM_MEDBAY);
    box.Activate();
    EXPECT_FALSE(box.RequiresConfirm());
    EXPECT_EQ(NoScrapEvents(), 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"powerUpFail"});
}

TEST_F(StoreBoxes, TheInformationPanelShowsTheOfferedSystemAndTheFreeDrone)
{
    ShipManager &ship = Player(BASIC, 500);
    // One value for each of the two boxes, in the order they are built: 2 selects COMBAT_1 for the
    // drone system and 0 goes to the cloaking offer, which ignores it.
    Globals::RNG.QueueForTest({2, 0});
    SystemStoreBox drones(&ship, equip.get(), SYSTEM_DRONES);
    SystemStoreBox cloak(&ship, equip.get(), SYSTEM_CLOAKING);

    InfoBox panel;
    drones.SetInfoBox(&panel, 250);
    EXPECT_EQ(panel.systemId, SYSTEM_DRONES);
    EXPECT_EQ(panel.droneBlueprint, "COMBAT_1");
    EXPECT_EQ(panel.desc.description.GetText(), "T needs control");
    // The panel receives text that has already been looked up, and the literal flag keeps it from
    // being treated as a key again.
    EXPECT_TRUE(panel.desc.description.isLiteral);

    InfoBox other;
    cloak.SetInfoBox(&other, 250);
    EXPECT_EQ(other.systemId, SYSTEM_CLOAKING);
    EXPECT_EQ(other.droneBlueprint, "");

    InfoBox none;
    RepairStoreBox repair(&ship, true, 2);
    repair.SetInfoBox(&none, 250);
    // A repair offer has no blueprint to describe, so it leaves the panel as it found it.
    EXPECT_TRUE(none.IsEmpty());
}

/*-------------------------------- repair --------------------------------*/

TEST_F(StoreBoxes, RepairPricePerPointFollowsTheWorldLevel)
{
    // The price is 2 plus a third of the world level, rounded down: levels 0 to 2 cost 2, level 5
    // gives 2 + 1 = 3 and level 8 gives 2 + 2 = 4. The pairs sit on both sides of each step.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {8, 4}};
    for (auto [level, price] : cases) EXPECT_EQ(RepairStoreBox::PricePerPoint(level), price) << level;
}

TEST_F(StoreBoxes, RepairSellsOnePointOrEveryMissingOneNeverPastTheMaximum)
{
    // A full repair is all or nothing. From hull 20 it costs 10 * 3 = 30, so 29 scrap buys no
    // points at all, not the nine it could pay for.
    struct Case {
        const char *name;
        int hull;
        bool all;
        int scrap;
        int price;
        int hullAfter;
        bool bought;
    };
    // Maximum 30, 3 scrap a point.
    const Case cases[] = {
        {"one of many", 20, false, 50, 3, 21, true},
        {"all of many", 20, true, 50, 30, 30, true},
        {"all of one", 29, true, 3, 3, 30, true},
        {"one of one", 29, false, 3, 3, 30, true},
        {"all, short of scrap", 20, true, 29, 30, 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld(false, 7);
        sounds.clear();
        EventSystem::EventManager = EventSystem();
        ShipManager &ship = Player(BASIC, c.scrap);
        // The pair holds the current hull and its maximum. It is set before the box is made,
        // because the cost of a full repair depends on the difference.
        ship.ship.hullIntegrity = {c.hull, 30};
        RepairStoreBox box(&ship, c.all, 3);
        box.OnLoop();
        ASSERT_TRUE(box.button.GetActive());
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.desc.cost, c.price);

        box.Activate();
        EXPECT_EQ(ship.ship.hullIntegrity.first, c.hullAfter);
        if (c.bought) {
            EXPECT_EQ(ship.currentScrap, c.scrap - c.price);
            EXPECT_EQ(sounds, std::vector<std::string>{"repairShip"});
            EXPECT_EQ(Flag("store_repair"), 1);
        } else {
            EXPECT_EQ(ship.currentScrap, c.scrap);
            EXPECT_EQ(sounds, std::vector<std::string>{"powerUpFail"});
            EXPECT_EQ(NoScrapEvents(), 1);
        }
        // Repairs have a flag of their own and must not count as a store purchase.
        EXPECT_EQ(Flag("store_purchase"), 0);
        // The frame's refresh ran at once.
        const bool full = c.hullAfter == 30;
        EXPECT_EQ(box.button.GetActive(), !full);
        EXPECT_EQ(box.count, full ? 0 : 1);
        // With the hull full, the box for one point still shows 3 while the one for all points
        // drops to 0. After the refused repair the hull is still 20, so the price stays (30 - 20)
        // * 3 = 30.
        EXPECT_EQ(box.desc.cost, full ? (c.all ? 0 : 3) : (c.all ? (30 - c.hullAfter) * 3 : 3));
    }
}

TEST_F(StoreBoxes, RepairOffersCarryTheirTextsAndNoBlueprint)
{
    ShipManager &ship = Player(BASIC, 0);
    RepairStoreBox one(&ship, false, 4);
    RepairStoreBox all(&ship, true, 4);
    EXPECT_EQ(one.desc.title.GetText(), "One point");
    // Titles are looked up when the box is made and stored as finished text, whereas the button
    // texts checked below stay keys.
    EXPECT_TRUE(one.desc.title.isLiteral);
    EXPECT_EQ(all.desc.title.GetText(), "All points");
    EXPECT_EQ(one.buttonText.data, "repair_one_button");
    EXPECT_EQ(all.buttonText.data, "repair_all_button");
    EXPECT_EQ(one.itemBox, 2);
    EXPECT_EQ(one.desc.cost, 4);
    EXPECT_EQ(one.pBlueprint, nullptr);
}

/*--------------------------------- crew ---------------------------------*/

TEST_F(StoreBoxes, CrewOffersDrawANameAndSkillsAndShiftMostIcons)
{
    // How far the crew picture is moved within the box: human and engi down by 5, the other three
    // not at all.
    const std::pair<const char *, Point> cases[] = {
        {"human", Point(0, 5)}, {"engi", Point(0, 5)},   {"mantis", Point(0, 0)},
        {"rock", Point(0, 0)},  {"crystal", Point(0, 0)},
    };
    ShipManager &ship = Player(BASIC, 0);
    for (auto [species, push] : cases) {
        SCOPED_TRACE(species);
        // Drawn names are appended to this list. Emptying it first means the last entry, checked
        // below, can only come from this box.
        BlueprintManager::Blueprints.currentNames.clear();
        CrewStoreBox box(&ship, 4, species);
        EXPECT_EQ(box.blueprint.name, species);
        EXPECT_EQ(box.pushIcon, push);
        EXPECT_EQ(box.fIconScale, 2.0f);
        EXPECT_EQ(box.count, 1);
        EXPECT_TRUE(box.bEquipmentBox);
        // The pointer leads to a member of the box itself, and the panel below receives the same
        // address, so neither may be used once the box is gone.
        EXPECT_EQ(box.pBlueprint, &box.blueprint);
        EXPECT_EQ(box.desc.cost, 45);
        InfoBox panel;
        box.SetInfoBox(&panel, 0);
        EXPECT_EQ(panel.pCrewBlueprint, &box.blueprint);
        EXPECT_TRUE(panel.bDetailed);
        // The name drawn last is the offer's, the same in both name fields.
        const std::string name = box.blueprint.crewName.GetText();
        EXPECT_TRUE(box.blueprint.crewName.isLiteral);
        EXPECT_EQ(box.blueprint.crewNameLong.GetText(), name);
        EXPECT_EQ(BlueprintManager::Blueprints.currentNames.back(), name);
        EXPECT_EQ(box.blueprint.male, BlueprintManager::Blueprints.nameList[name]);
        // World level 4 raises skills.
        int raised = 0;
        // Adds up the current values, which were all 0 in the blueprint. Any positive sum means
        // this offer's skills were raised, whichever ones the draw picked.
        for (auto level : box.blueprint.skillLevel) raised += level.first;
        EXPECT_GT(raised, 0);
    }
}

TEST_F(StoreBoxes, ABoughtCrewMemberJoinsAtTheEndBeamingIn)
{
    ShipManager &ship = Player(BASIC, 100);
    // Somebody is already aboard, so the order of the list can show that the new member is put at
    // the end.
    ship.AddCrewMember(ship_world::Crew("human", "First"), 10, false, -1, false);
    CrewStoreBox box(&ship, 1, "engi");
    const std::string name = box.blueprint.crewName.GetText();
    box.Activate();
    ASSERT_EQ(ship.vCrewList.size(), 2u);
    EXPECT_EQ(ship.vCrewList[0]->GetLongName(), "First");
    EXPECT_EQ(ship.vCrewList[1]->GetLongName(), name);
    EXPECT_EQ(ship.vCrewList[1]->species, "engi");
    EXPECT_TRUE(ship.vCrewList[1]->crewAnim->Teleporting());
    // There are two people aboard but only the bought one is counted; the member added directly
    // above left the statistic at 0.
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_CREW].current, 1);
    EXPECT_EQ(ship.currentScrap, 55);
}

}  // namespace

}  // namespace Storebox_test
