// labels: unit
// The store window headless: the stock a new store draws, checked against
// the draw order written out by hand for ships with and without shields,
// medical bay and drone system, with and without the extra content; the
// layout, the pages and their keys, the offer under the mouse, the question a
// system offer asks and what closing does to it; the save block byte by byte,
// older versions, and blocks no store writes.

#include "../Ship/ship_manager_world.h"

#include "UserInterface/Equipment.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/SoundControl.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Store_test {

namespace {

using ship_world::SystemAt;

constexpr int STORE_CLOSED_EVENT = 13;
constexpr int CURRENT_VERSION = 11;

const char *const TEXTS = "<Zarvel>"
                          "<text name=\"hotkey\">Key \\1 or \\1</text>"
                          "<text name=\"store_title_weapons\">Weapons</text>"
                          "<text name=\"confirm_buy_medbay\">Replace the clone bay?</text>"
                          "</Zarvel>";

// The store's block as the save writes it: little-endian ints, strings as
// their length and bytes.
struct Block {
    std::vector<char> bytes;
    Block &Int(int value)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(char((unsigned(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    Block &Str(const std::string &text)
    {
        Int(int(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // One offer; a version above 7 carries its extra value.
    Block &Offer(int count, const std::string &name, int extra, int version)
    {
        Int(count).Str(name);
        return version > 7 ? Int(extra) : *this;
    }
};

std::vector<char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string &path, const std::vector<char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class StoreWindow : public ship_world::ShipWorld {
protected:
    void SetUp() override
    {
        ShipWorld::SetUp();
        Globals::Library.LoadText(TEXTS, "test");
        SoundControl::playedSounds = &sounds;
        EventSystem::EventManager = EventSystem();
        MouseControl::Mouse.tooltip.clear();
        Settings::settings.bDlcEnabled = false;

        BlueprintManager &bm = BlueprintManager::Blueprints;
        saved = bm;
        // Three of each kind that stores draw, one weight each, so that
        // draws of 0 pick them in name order.
        for (const char *name : {"ION_1", "LASER_BURST_1", "MISSILES_1"}) {
            WeaponBlueprint &bp = bm.weaponBlueprints[name];
            bp.name = name;
            bp.desc.title = TextString(name, true);
            bp.desc.cost = 30;
            bp.desc.rarity = 5;
        }
        for (const char *name : {"ANTI_DRONE", "COMBAT_BEAM", "DEFENSE_2"}) Drone(name, 40, 5);
        // The free drones of a drone system offer are never drawn.
        Drone("DEFENSE_1", 50, 0);
        Drone("REPAIR", 30, 0);
        Drone("COMBAT_1", 45, 0);
        for (const char *name : {"AUTO_COOLDOWN", "REPAIR_ARM", "SCRAP_COLLECTOR"}) {
            AugmentBlueprint &bp = bm.augmentBlueprints[name];
            bp.name = name;
            bp.desc.cost = 25;
            bp.desc.rarity = 5;
        }
        Item("missiles", Globals::ITEM_MISSILES, 6);
        Item("fuel", Globals::ITEM_FUEL, 3);
        Item("drones", Globals::ITEM_DRONES, 8);
        for (int id = 0; id <= SYSTEM_HACKING; ++id) {
            SystemBlueprint &sys = bm.systemBlueprints[ShipSystem::SystemIdToName(id)];
            sys.name = ShipSystem::SystemIdToName(id);
            sys.desc.cost = 60 + id;
            // Hacking is never offered.
            sys.desc.rarity = id == SYSTEM_HACKING ? 0 : 2;
            sys.startPower = 1;
            sys.maxPower = 3;
        }
        for (const char *species : {"human", "engi"}) {
            CrewBlueprint crew;
            crew.name = species;
            crew.desc.cost = 45;
            crew.desc.rarity = 1;
            crew.skillLevel.assign(SKILL_TOTAL, {0, 10});
            bm.crewBlueprints[species] = crew;
        }
        bm.nameList = {{"Ada", false}, {"Bo", true}, {"Cy", true}, {"Di", false}};
        bm.currentNames.clear();
    }

    void TearDown() override
    {
        store.reset();
        if (equip) equip->OnCleanup();
        equip.reset();
        BlueprintManager::Blueprints = saved;
        SoundControl::playedSounds = nullptr;
        EventSystem::EventManager = EventSystem();
        MouseControl::Mouse.tooltip.clear();
        Settings::settings.bDlcEnabled = false;
        Settings::settings.loadingSaveVersion = 0;
        ShipWorld::TearDown();
    }

    static void Drone(const std::string &name, int cost, int rarity)
    {
        DroneBlueprint &bp = BlueprintManager::Blueprints.droneBlueprints[name];
        bp.name = name;
        bp.desc.cost = cost;
        bp.desc.rarity = rarity;
    }
    static void Item(const std::string &name, int type, int cost)
    {
        ItemBlueprint &bp = BlueprintManager::Blueprints.itemBlueprints[name];
        bp.name = name;
        bp.type = type;
        bp.desc.cost = cost;
    }

    // The player's ship with the systems given and room for every other one,
    // and the equipment window over it.
    ShipManager &Player(const std::vector<SystemAt> &systems, int scrap = 100)
    {
        ShipManager &s = Make(0, systems);
        for (int id = 0; id <= SYSTEM_HACKING; ++id) {
            ShipBlueprint::SystemTemplate t;
            t.systemId = id;
            t.powerLevel = 1;
            t.location = {id % 10};
            s.myBlueprint.systemInfo[id] = t;
        }
        s.currentScrap = scrap;
        // The window owns the boxes it makes for a ship until cleaned up.
        if (equip) equip->OnCleanup();
        equip = std::make_unique<Equipment>();
        equip->OnInit(&s);
        return s;
    }

    // A new store for the ship drawn from exactly the values given.
    Store &Generate(ShipManager &ship, std::initializer_list<int> draws, int worldLevel = 1)
    {
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest(draws);
        store = std::make_unique<Store>();
        store->OnInit(&ship, equip.get(), worldLevel);
        EXPECT_EQ(Globals::RNG.DrawCount(), (long long)draws.size()) << "draws made";
        return *store;
    }

    std::vector<char> Save(Store &s)
    {
        const int fd = FileHelper::createBinaryFile("store.sav");
        s.SaveStore(fd);
        EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
        return ReadAll("store.sav");
    }

    // Loads the bytes as a store block of the version into a new store.
    bool Load(const std::vector<char> &bytes, int version, int worldLevel = 1)
    {
        WriteAll("store.sav", bytes);
        Settings::settings.loadingSaveVersion = version;
        store = std::make_unique<Store>();
        const int fd = FileHelper::readBinaryFile("store.sav");
        const bool ok = store->LoadStore(fd, worldLevel);
        FileHelper::closeBinaryFile(fd);
        return ok;
    }

    // Blueprint name of every section offer, "" for an empty slot.
    static std::vector<std::string> Offers(const Store &s)
    {
        std::vector<std::string> names;
        for (int i = 0; i < 3 * s.sectionCount; ++i) {
            const Blueprint *bp = s.vStoreBoxes[i]->pBlueprint;
            names.push_back(bp ? bp->name : "");
        }
        return names;
    }
    static std::vector<int> Types(const Store &s) { return {s.types[0], s.types[1], s.types[2], s.types[3]}; }
    // Fuel, missiles and drone parts in stock.
    static std::vector<int> Stocks(const Store &s)
    {
        const size_t first = size_t(3 * s.sectionCount);
        return {s.vStoreBoxes[first]->count, s.vStoreBoxes[first + 1]->count, s.vStoreBoxes[first + 2]->count};
    }
    // The test package holds no art: every offer gets the hit box its
    // button image would give it.
    static void GiveArtSizes(Store &s)
    {
        for (size_t i = 0; i < s.vStoreBoxes.size(); ++i) {
            StoreBox &box = *s.vStoreBoxes[i];
            const Point at = box.button.GetLocation();
            const Point size = box.bEquipmentBox ? Point(118, 100) : box.itemBox == 0 ? Point(375, 48) : Point(170, 45);
            box.button.SetHitBox(Globals::Rect(at.x, at.y, size.x, size.y));
        }
    }
    static Point Centre(const StoreBox &box)
    {
        const Globals::Rect hit = box.button.GetHitBox();
        return Point(hit.x + hit.w / 2, hit.y + hit.h / 2);
    }
    int ClosedEvents() const
    {
        const auto &events = EventSystem::EventManager.newEvents;
        return events.empty() ? 0 : events[STORE_CLOSED_EVENT];
    }

    BlueprintManager saved;
    std::vector<std::string> sounds;
    std::unique_ptr<Equipment> equip;
    std::unique_ptr<Store> store;
};

const std::vector<SystemAt> BASIC = {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1},
                                     {SYSTEM_PILOT, 6, 1}};
const std::vector<SystemAt> NO_SHIELDS = {{SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1}, {SYSTEM_DRONES, 4, 2},
                                          {SYSTEM_MEDBAY, 5, 1}, {SYSTEM_PILOT, 6, 1}};
const std::vector<SystemAt> NO_DRONES = {{SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1}, {SYSTEM_MEDBAY, 5, 1},
                                         {SYSTEM_PILOT, 6, 1}};
// Seven systems and four sub-systems.
const std::vector<SystemAt> ELEVEN(ship_world::EVERY_SYSTEM.begin(), ship_world::EVERY_SYSTEM.begin() + 11);

constexpr int W = Store::STORE_WEAPONS, D = Store::STORE_DRONES, A = Store::STORE_AUGMENTS,
              S = Store::STORE_SYSTEMS, NONE = Store::STORE_NONE;

/*---------------------------- generation ---------------------------------*/

struct Generation {
    const char *name;
    const std::vector<SystemAt> *systems;
    bool extra;
    std::vector<int> draws;
    std::vector<int> types;
    std::vector<std::string> offers;
    std::vector<int> stocks;
};

// Each case's draws, in order, with what each one decides.
const Generation GENERATIONS[] = {
    {"basic ship: a drones section forces the drone system, no medical bay forces one",
     &BASIC,
     false,
     {
         1,           // 3 sections
         0,           // 4 systems and sub-systems: the systems-first draw, even
         0,           // first section: weapons (of 5 kinds)
         0, 1,        // second: weapons again, redrawn: drones
         4,           // third: systems
         0, 0, 0,     // weapons: 2 offers, two picks
         1, 0, 0, 0,  // drones: 3 offers, three picks
         1,           // systems: the forced drone system's free drone, REPAIR
         0,           // the forced medical bay's own draw (no clone bay draw without the extra content)
         3, 0, 0,     // sampling of weapons, sensors, doors, teleporter, cloaking: 4 > 1 no, 1 <= 1 sensors, its draw
         2, 4, 1,     // fuel 2 % 5 + 3, missiles 4 % 5 + 2, drone parts 1 % 3 + 2
     },
     {W, D, S, NONE},
     {"ION_1", "LASER_BURST_1", "", "ANTI_DRONE", "COMBAT_BEAM", "DEFENSE_2", "drones", "medbay", "sensors"},
     {5, 6, 3}},
    {"eleven systems without the extra content: four kinds, no systems-first draw",
     &ELEVEN,
     false,
     {
         0,           // 2 sections
         4,           // first: 4 % 4 weapons (4 % 5 would be systems)
         5,           // second: 5 % 4 drones (5 % 5 would be weapons, taken)
         1, 0, 0, 0,  // weapons: 3 offers
         0, 0, 0,     // drones: 2 offers
         0, 0, 0,     // fuel 3, missiles 2, drone parts 2
     },
     {W, D, NONE, NONE},
     {"ION_1", "LASER_BURST_1", "MISSILES_1", "ANTI_DRONE", "COMBAT_BEAM", ""},
     {3, 2, 2}},
    {"extra content: systems first, clone bay on an even draw, every other section 3 offers",
     &BASIC,
     true,
     {
         0,              // 2 sections
         1,              // systems first
         2,              // second: augments
         0, 0,           // clone bay on the even draw, then its own draw
         8, 0, 2,        // sampling (9 candidates, 2 left): 9 > 2 no; 1 <= 2 drone system, its drone COMBAT_1
         5, 5, 4, 0, 0,  // sensors 6, doors 6, teleporter 5: no; cloaking 1 <= 1, its draw
         0, 0, 0, 0,     // augments: the count draw (2 without the extra content), three picks
         0, 0, 0,        // stocks
     },
     {S, A, NONE, NONE},
     {"clonebay", "drones", "cloaking", "AUTO_COOLDOWN", "REPAIR_ARM", "SCRAP_COLLECTOR"},
     {3, 2, 2}},
    {"no drone system and no systems section: drones become the first kind not taken",
     &NO_DRONES,
     false,
     {
         0,           // 2 sections
         0,           // systems-first draw, even
         1,           // first: drones
         2,           // second: augments; the drones section becomes weapons
         0, 0, 0,     // weapons: 2 offers
         1, 0, 0, 0,  // augments: 3 offers
         0, 0, 0,     // stocks
     },
     {W, A, NONE, NONE},
     {"ION_1", "LASER_BURST_1", "", "AUTO_COOLDOWN", "REPAIR_ARM", "SCRAP_COLLECTOR"},
     {3, 2, 2}},
    {"no shields: shields are offered first",
     &NO_SHIELDS,
     false,
     {
         0,           // 2 sections
         1,           // systems first
         0,           // second: weapons
         0,           // the forced shields' draw
         0, 0,        // sampling (5 candidates, 2 left): 1 <= 2 weapons, its draw
         3, 2, 1,     // sensors 4, doors 3, teleporter 2: no (1 left)
         0, 0,        // cloaking 1 <= 1, its draw
         1, 0, 0, 0,  // weapons: 3 offers
         0, 0, 0,     // stocks
     },
     {S, W, NONE, NONE},
     {"shields", "weapons", "cloaking", "ION_1", "LASER_BURST_1", "MISSILES_1"},
     {3, 2, 2}},
};

TEST_F(StoreWindow, GenerationDrawsInItsOrder)
{
    for (const Generation &g : GENERATIONS) {
        SCOPED_TRACE(g.name);
        ResetWorld(false, 7);
        Settings::settings.bDlcEnabled = g.extra;
        ShipManager &ship = Player(*g.systems);
        Globals::RNG.ResetForTest();
        for (int value : g.draws) Globals::RNG.QueueForTest({value});
        store = std::make_unique<Store>();
        store->OnInit(&ship, equip.get(), 1);
        EXPECT_EQ(Globals::RNG.DrawCount(), (long long)g.draws.size());
        EXPECT_EQ(Types(*store), g.types);
        EXPECT_EQ(Offers(*store), g.offers);
        EXPECT_EQ(Stocks(*store), g.stocks);
        ASSERT_EQ(store->vStoreBoxes.size(), 3 * size_t(store->sectionCount) + 5);
        EXPECT_EQ(store->shopper, &ship);
        store.reset();
    }
}

TEST_F(StoreWindow, FreeDroneOfTheDroneSystemOfferFollowsItsDraw)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    auto *drones = dynamic_cast<SystemStoreBox *>(s.vStoreBoxes[6]);
    ASSERT_NE(drones, nullptr);
    EXPECT_EQ(drones->freeBlueprint, "REPAIR");
    // The system's price and half the free drone's.
    EXPECT_EQ(drones->desc.cost, 60 + SYSTEM_DRONES + 30 / 2);
}

/*------------------------------ layout -----------------------------------*/

TEST_F(StoreWindow, LayoutPlacesSectionsRowsColumnsAndTheFixedColumn)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    s.SetPosition(Point(100, 50));
    const std::vector<Point> expected = {
        {308, 153}, {433, 153}, {558, 153},  // weapons side by side, base line 83
        {308, 362}, {433, 362}, {558, 362},  // drones, base line 292
        {303, 133}, {303, 186}, {303, 239},  // systems one below the other, base line 83 again
        {118, 133}, {118, 183}, {118, 232}, {118, 341}, {118, 396},
    };
    ASSERT_EQ(s.vStoreBoxes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.vStoreBoxes[i]->button.GetLocation(), expected[i]);
    }
    // A second layout adds no second set of fixed boxes.
    s.SetPosition(Point(0, 0));
    EXPECT_EQ(s.vStoreBoxes.size(), expected.size());
    EXPECT_EQ(s.infoBox.location, Point(600, 0));
    EXPECT_TRUE(s.bFullFocus);
    EXPECT_EQ(s.headingTitle[2].GetData(), "store_title_systems");
    EXPECT_TRUE(s.headingTitle[3].empty());
}

TEST_F(StoreWindow, PagesTurnByKeyAndTabOnlyAboveTwoSections)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    s.SetPosition(Point(100, 50));
    ASSERT_TRUE(s.page1.GetActive());

    struct Step {
        int key;
        bool page2;
    };
    // 1 on page 1 stays, 2 turns, 2 again stays, 1 turns back.
    for (const Step &step : {Step{49, false}, Step{50, true}, Step{50, true}, Step{49, false}}) {
        SCOPED_TRACE(step.key);
        EXPECT_FALSE(s.KeyDown(SDLKey(step.key)));
        EXPECT_EQ(s.bShowPage2, step.page2);
        EXPECT_EQ(s.currentButton, step.page2 ? &s.page2 : &s.page1);
    }

    // The tab of page 1 covers page 2's tab; hovering it names the other page.
    const Point tab(100 + 470 + 50, 50 + 11 + 10);
    s.MouseMove(tab.x, tab.y);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "Key 2 or 2");
    s.MouseClick(tab.x, tab.y);
    EXPECT_TRUE(s.bShowPage2);
    EXPECT_EQ(s.currentButton, &s.page2);
    // Page 2's tab lies where page 1's is drawn.
    MouseControl::Mouse.tooltip.clear();
    s.MouseMove(100 + 352 + 50, 50 + 20);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "Key 1 or 1");
    s.MouseClick(100 + 352 + 50, 50 + 20);
    EXPECT_FALSE(s.bShowPage2);

    // Every layout shows page 1 again.
    s.KeyDown(SDLKey(50));
    s.SetPosition(Point(100, 50));
    EXPECT_FALSE(s.bShowPage2);

    // Two sections: the tab is dead and the keys do nothing.
    Store &two = Generate(ship, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(two.sectionCount, 2);
    two.SetPosition(Point(100, 50));
    EXPECT_FALSE(two.page1.GetActive());
    EXPECT_FALSE(two.KeyDown(SDLKey(50)));
    EXPECT_FALSE(two.bShowPage2);
    MouseControl::Mouse.tooltip.clear();
    two.MouseMove(tab.x, tab.y);
    two.MouseClick(tab.x, tab.y);
    EXPECT_FALSE(two.bShowPage2);
    EXPECT_TRUE(MouseControl::Mouse.tooltip.empty());
}

TEST_F(StoreWindow, OnlyTheShownPageHoversAndFillsThePanel)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    s.SetPosition(Point(100, 50));
    GiveArtSizes(s);
    s.OnLoop();
    // The first weapon (page 1) and the first system (page 2) overlap here.
    const Point both(320, 160);
    ASSERT_TRUE(s.vStoreBoxes[0]->button.ContainsMouse(both.x, both.y));
    ASSERT_TRUE(s.vStoreBoxes[6]->button.ContainsMouse(both.x, both.y));

    s.MouseMove(both.x, both.y);
    EXPECT_TRUE(s.vStoreBoxes[0]->button.ContainsMouse());
    EXPECT_FALSE(s.vStoreBoxes[6]->button.ContainsMouse());
    EXPECT_FALSE(s.infoBox.IsEmpty());

    s.KeyDown(SDLKey(50));
    s.MouseMove(both.x, both.y);
    EXPECT_FALSE(s.vStoreBoxes[0]->button.ContainsMouse());
    EXPECT_TRUE(s.vStoreBoxes[6]->button.ContainsMouse());
    EXPECT_EQ(s.infoBox.systemId, SYSTEM_DRONES);

    // Away from every offer the panel empties.
    s.MouseMove(5, 5);
    EXPECT_TRUE(s.infoBox.IsEmpty());
    // A sold-out offer fills nothing.
    s.vStoreBoxes[6]->count = 0;
    s.MouseMove(both.x, both.y);
    EXPECT_TRUE(s.infoBox.IsEmpty());
}

/*--------------------------- confirmation --------------------------------*/

// A saved store of one systems section offering the medical bay, and a
// weapons section, loaded for a ship with a clone bay.
std::vector<char> MedbayBlock()
{
    Block b;
    b.Int(2).Int(Store::STORE_SYSTEMS).Offer(1, "medbay", 0, CURRENT_VERSION).Int(-1).Int(-1);
    b.Int(Store::STORE_WEAPONS).Offer(1, "ION_1", 0, CURRENT_VERSION).Int(-1).Int(-1);
    b.Int(4).Int(5).Int(3);
    return b.bytes;
}

TEST_F(StoreWindow, AQuestionTakesAllInputUntilAnsweredOrClosed)
{
    ShipManager &ship = Player({{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_CLONEBAY, 5, 1}, {SYSTEM_PILOT, 6, 1}});
    ASSERT_TRUE(Load(MedbayBlock(), CURRENT_VERSION));
    Store &s = *store;
    s.RelinkShip(&ship, equip.get());
    s.SetPosition(Point(0, 0));
    GiveArtSizes(s);
    s.OnLoop();
    StoreBox &medbay = *s.vStoreBoxes[0];
    StoreBox &fuel = *s.vStoreBoxes[6];
    const Point at = Centre(medbay);

    auto ask = [&] {
        s.MouseMove(at.x, at.y);
        s.MouseClick(at.x, at.y);
    };
    ask();
    ASSERT_EQ(s.confirmBuy, &medbay);
    EXPECT_TRUE(s.PriorityPopup());
    EXPECT_TRUE(s.confirmDialog.bOpen);
    EXPECT_EQ(s.confirmDialog.text.GetText(), "Replace the clone bay?");

    // Elsewhere, a click reaches only the dialog: no fuel is bought.
    const Point fuelAt = Centre(fuel);
    s.MouseMove(fuelAt.x, fuelAt.y);
    s.MouseClick(fuelAt.x, fuelAt.y);
    EXPECT_EQ(fuel.count, 4);
    EXPECT_EQ(ship.currentScrap, 100);
    EXPECT_EQ(s.confirmBuy, &medbay);

    // The close key only hides the window: the question stays, no save.
    EXPECT_TRUE(s.KeyDown(SDLKey(120)));
    EXPECT_FALSE(s.bOpen);
    EXPECT_EQ(s.confirmBuy, &medbay);
    EXPECT_EQ(ClosedEvents(), 0);

    // Closing answers no and raises the event after which the run saves.
    s.Open();
    s.Close();
    EXPECT_EQ(s.confirmBuy, nullptr);
    EXPECT_FALSE(static_cast<SystemStoreBox &>(medbay).bConfirming);
    EXPECT_EQ(medbay.count, 1);
    EXPECT_EQ(ship.currentScrap, 100);
    EXPECT_EQ(ClosedEvents(), 1);

    // Asked again, the dialog's yes buys it.
    s.Open();
    s.OnLoop();
    ask();
    ASSERT_EQ(s.confirmBuy, &medbay);
    const Globals::Rect yesHit = s.confirmDialog.yesButton.GetHitBox();
    s.MouseMove(yesHit.x + yesHit.w / 2, yesHit.y + yesHit.h / 2);
    s.MouseClick(yesHit.x + yesHit.w / 2, yesHit.y + yesHit.h / 2);
    EXPECT_EQ(s.confirmBuy, nullptr);
    EXPECT_EQ(medbay.count, 0);
    EXPECT_EQ(ship.currentScrap, 100 - (60 + SYSTEM_MEDBAY));
    EXPECT_TRUE(ship.HasSystem(SYSTEM_MEDBAY));
}

/*---------------------------- save block ---------------------------------*/

// The basic ship's three-section store, saved.
TEST_F(StoreWindow, BlockIsWrittenFieldByField)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    s.vStoreBoxes[1]->count = 0;
    s.vStoreBoxes[9]->count = 2;

    Block expected;
    expected.Int(3);
    expected.Int(W).Offer(1, "ION_1", 0, CURRENT_VERSION).Offer(0, "LASER_BURST_1", 0, CURRENT_VERSION).Int(-1);
    expected.Int(D).Offer(1, "ANTI_DRONE", 0, CURRENT_VERSION).Offer(1, "COMBAT_BEAM", 0, CURRENT_VERSION);
    expected.Offer(1, "DEFENSE_2", 0, CURRENT_VERSION);
    // The drone system keeps its free drone's choice; the others their own draw.
    expected.Int(S).Offer(1, "drones", 1, CURRENT_VERSION).Offer(1, "medbay", 0, CURRENT_VERSION);
    expected.Offer(1, "sensors", 0, CURRENT_VERSION);
    expected.Int(2).Int(6).Int(3);
    EXPECT_EQ(Save(s), expected.bytes);
}

TEST_F(StoreWindow, SavedStoreLoadsTheSameStock)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    s.vStoreBoxes[4]->count = 0;
    const std::vector<char> bytes = Save(s);
    const std::vector<std::string> offers = Offers(s);
    const std::vector<int> types = Types(s);
    const std::vector<int> stocks = Stocks(s);
    store.reset();

    // Whatever the loading draws, the saved values stand.
    Globals::RNG.ResetForTest();
    ASSERT_TRUE(Load(bytes, CURRENT_VERSION, 7));
    EXPECT_EQ(Offers(*store), offers);
    EXPECT_EQ(Types(*store), types);
    EXPECT_EQ(Stocks(*store), stocks);
    EXPECT_EQ(store->vStoreBoxes[4]->count, 0);
    EXPECT_EQ(store->shopper, nullptr);
    EXPECT_EQ(static_cast<SystemStoreBox *>(store->vStoreBoxes[6])->freeBlueprint, "REPAIR");
    // Repairs are priced from the level given to the load.
    EXPECT_EQ(static_cast<RepairStoreBox *>(store->vStoreBoxes[12])->repairCost, 4);
    // And it saves the same bytes again.
    EXPECT_EQ(Save(*store), bytes);
}

TEST_F(StoreWindow, OlderVersionsLackSectionCountOrExtras)
{
    struct Case {
        int version;
        std::string freeDrone;
    };
    for (const Case &c : {Case{2, "DEFENSE_1"}, Case{7, "DEFENSE_1"}, Case{8, "COMBAT_1"}}) {
        SCOPED_TRACE(c.version);
        Block b;
        if (c.version > 2) b.Int(2);
        b.Int(S).Offer(1, "drones", 2, c.version).Offer(1, "teleporter", 2, c.version).Int(-1);
        b.Int(A).Offer(1, "REPAIR_ARM", 0, c.version).Int(-1).Int(-1);
        b.Int(5).Int(4).Int(2);
        // The draws of loading ask for the REPAIR drone; the saved choice wins.
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({1, 1});
        ASSERT_TRUE(Load(b.bytes, c.version));
        EXPECT_EQ(Types(*store), (std::vector<int>{S, A, NONE, NONE}));
        EXPECT_EQ(Offers(*store), (std::vector<std::string>{"drones", "teleporter", "", "REPAIR_ARM", "", ""}));
        EXPECT_EQ(Stocks(*store), (std::vector<int>{5, 4, 2}));
        EXPECT_EQ(static_cast<SystemStoreBox *>(store->vStoreBoxes[0])->freeBlueprint, c.freeDrone);
    }
}

TEST_F(StoreWindow, BlocksNoStoreWritesAreRefusedAndUnknownNamesEmptied)
{
    struct Case {
        const char *name;
        Block block;
        bool loads;
    };
    auto tail = [](Block b) { return b.Int(-1).Int(-1).Int(-1).Int(1).Int(1).Int(1); };
    const Case cases[] = {
        {"five sections", tail(Block().Int(5).Int(0).Int(-1).Int(-1).Int(-1).Int(1)), false},
        {"one section", Block().Int(1).Int(0).Int(-1).Int(-1).Int(-1).Int(1).Int(1).Int(1), false},
        {"kind 9", tail(Block().Int(2).Int(9).Int(-1).Int(-1).Int(-1).Int(0)), false},
        {"kind 7", tail(Block().Int(2).Int(0).Int(-1).Int(-1).Int(-1).Int(7)), false},
        {"huge name length", Block().Int(2).Int(0).Int(1).Int(0x7fffffff), false},
        {"unknown weapon", tail(Block().Int(2).Int(W).Offer(1, "NO_SUCH_GUN", 0, 11).Int(-1).Int(-1).Int(A)), true},
        {"weapon in the drones section",
         tail(Block().Int(2).Int(D).Offer(1, "ION_1", 0, 11).Int(-1).Int(-1).Int(A)), true},
        {"unknown system", tail(Block().Int(2).Int(S).Offer(1, "all", 0, 11).Int(-1).Int(-1).Int(A)), true},
        {"unknown species", tail(Block().Int(2).Int(Store::STORE_CREW).Offer(1, "nobody", 0, 11).Int(-1).Int(-1).Int(A)),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.block.bytes, CURRENT_VERSION), c.loads);
        if (c.loads) {
            // The unknown name is an empty slot, never an offer of nothing.
            EXPECT_EQ(store->vStoreBoxes[0]->pBlueprint, nullptr);
            EXPECT_EQ(store->vStoreBoxes[0]->count, 0);
            EXPECT_EQ(store->vStoreBoxes.size(), 11u);
        } else {
            EXPECT_TRUE(store->vStoreBoxes.empty());
        }
    }
}

TEST_F(StoreWindow, BlockCutAtAnyByteIsRefused)
{
    ShipManager &ship = Player(BASIC);
    Store &s = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    const std::vector<char> bytes = Save(s);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Load(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)), CURRENT_VERSION));
        // Half a store is never offered.
        EXPECT_TRUE(store->vStoreBoxes.empty());
        EXPECT_EQ(store->sectionCount, 0);
    }
    EXPECT_TRUE(Load(bytes, CURRENT_VERSION));
}

/*----------------------------- fuzz seeds --------------------------------*/

// Writes the seed corpus of the `store_block` fuzz target into the folder
// named by ZARVEL_STORE_BLOCK_SEEDS (skipped without it): each seed is a
// version byte (version - 2) and a block of that version.
TEST_F(StoreWindow, WritesFuzzSeeds)
{
    const char *folder = std::getenv("ZARVEL_STORE_BLOCK_SEEDS");
    if (!folder) GTEST_SKIP() << "ZARVEL_STORE_BLOCK_SEEDS names no folder";
    auto seed = [folder](const std::string &name, int version, const std::vector<char> &bytes) {
        std::vector<char> out{char(version - 2)};
        out.insert(out.end(), bytes.begin(), bytes.end());
        WriteAll(std::string(folder) + "/" + name, out);
    };
    ShipManager &ship = Player(BASIC);
    Store &three = Generate(ship, {1, 0, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 2, 4, 1});
    seed("three-sections", CURRENT_VERSION, Save(three));
    Settings::settings.bDlcEnabled = true;
    Store &extra = Generate(ship, {0, 1, 2, 0, 0, 8, 0, 2, 5, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    seed("systems-augments", CURRENT_VERSION, Save(extra));
    Block v2;
    v2.Int(S).Offer(1, "drones", 0, 2).Offer(0, "teleporter", 0, 2).Int(-1);
    v2.Int(Store::STORE_CREW).Offer(1, "engi", 0, 2).Int(-1).Int(-1).Int(5).Int(4).Int(2);
    seed("version2-crew", 2, v2.bytes);
    seed("medbay", CURRENT_VERSION, MedbayBlock());
}

}  // namespace

}  // namespace Store_test
