// labels: unit
// The equipment window over a ship of the package (four weapon slots holding
// a burst laser and a missile launcher, two drone slots, a drone system
// installed unless a test says otherwise): the layout for two, three and
// four slots, which boxes take part, the drop rules and overlay colours,
// moves and swaps driven by the pointer, selling, the ways an item is given
// (to the ship, to cargo, over capacity), the saved cargo list and the jump.
// Every change is read from the ship, not only from the boxes.  Drawing goes
// to the recording renderer; sounds are heard through the sound control.

#include "UserInterface/Equipment.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace Equipment_test {

namespace {

// Where the window stands on the screen.
const Point WINDOW(200, 100);

constexpr GL_Color WHITE_255(255, 255, 255, 1);

bool SameColor(GL_Color a, GL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class EquipmentTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 7);
        Settings::settings = SettingValues();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        MouseControl::Mouse = MouseControl();
        SoundControl::playedSounds = &sounds;
    }

    void TearDown() override
    {
        SoundControl::playedSounds = nullptr;
        // The ship goes first: it may hold weapons the window owns.
        player.reset();
        if (window) window->OnCleanup();
        window.reset();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::FreeAnimationQuads();
        real_package::forget_game_tables();
        real_package::close();
    }

    // The player's ship from a copy of the package's ship with the slot
    // counts given; a drone system of two bars in room 7 when `drones`.
    void Build(int weaponSlots = 4, int droneSlots = 2, bool drones = true)
    {
        BlueprintManager &bps = BlueprintManager::Blueprints;
        ShipBlueprint bp = *bps.GetShipBlueprint("PLAYER_SHIP_HARD");
        bp.blueprintName = "TEST_HOLD";
        bp.weaponSlots = weaponSlots;
        bp.droneSlots = droneSlots;
        // Only as many starting weapons as there are slots.
        if (static_cast<int>(bp.weapons.size()) > weaponSlots) bp.weapons.resize(weaponSlots);
        if (drones) {
            ShipBlueprint::SystemTemplate t;
            t.systemId = SYSTEM_DRONES;
            t.powerLevel = 2;
            t.location = {7};
            bp.systemInfo[SYSTEM_DRONES] = t;
        }
        bps.shipBlueprints["TEST_HOLD"] = bp;
        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        player->OnInit(&bps.shipBlueprints["TEST_HOLD"], 0);
        if (drones) Ship().AddSystem(SYSTEM_DRONES);
        window = std::make_unique<Equipment>();
        window->OnInit(&Ship());
        window->SetPosition(WINDOW);
        window->Open();
        window->OnLoop();
    }

    ShipManager &Ship() { return *player->shipManager; }
    EquipmentBox &Box(int i) { return *window->vEquipmentBoxes.at(i); }
    int W() { return Ship().myBlueprint.weaponSlots; }
    int D() { return Ship().myBlueprint.droneSlots; }
    int AugBox(int i) { return W() + D() + i; }
    int Cargo(int i) { return window->cargoId + i; }
    int Over() { return window->cargoId + 4; }
    int OverAug() { return window->cargoId + 5; }

    const WeaponBlueprint *Weapon(const char *name) { return BlueprintManager::Blueprints.GetWeaponBlueprint(name); }
    const DroneBlueprint *Drone(const char *name) { return BlueprintManager::Blueprints.GetDroneBlueprint(name); }
    const AugmentBlueprint *Augment(const char *name)
    {
        return BlueprintManager::Blueprints.GetAugmentBlueprint(name);
    }

    std::vector<std::string> MountedWeapons()
    {
        std::vector<std::string> names;
        for (ProjectileFactory *w : Ship().weaponSystem->weapons) names.push_back(w->blueprint->name);
        return names;
    }
    std::vector<std::string> MountedDrones()
    {
        std::vector<std::string> names;
        for (::Drone *d : Ship().droneSystem->drones) names.push_back(d->blueprint->name);
        return names;
    }
    // What box i holds, by blueprint name ("" for nothing).
    std::string Holds(int i)
    {
        const Blueprint *bp = Box(i).GetBlueprint();
        return bp ? bp->name : "";
    }

    // A point well inside box i (the over-capacity boxes: inside their panel).
    Point Inside(int i)
    {
        const Globals::Rect r = Box(i).GetHitBox();
        return Point(r.x + r.w / 2, r.y + r.h / 2);
    }

    // One frame of pointer movement to p.
    void MoveTo(Point p)
    {
        window->OnLoop();
        window->MouseMove(p.x, p.y);
    }
    // Press on box `from`, move over `to`, release there.
    void Drag(int from, Point to)
    {
        MoveTo(Inside(from));
        window->MouseClick(Inside(from).x, Inside(from).y);
        MoveTo(Point(to.x - 1, to.y));
        MoveTo(to);
        window->MouseUp(to.x, to.y);
        window->OnLoop();
    }
    void Drag(int from, int to) { Drag(from, Inside(to)); }

    std::vector<std::string> sounds;
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<Equipment> window;
};

/*--------------------------------- Building -------------------------------*/

TEST_F(EquipmentTest, BoxesComeInTheFixedOrderAndMirrorTheShip)
{
    Build();
    ASSERT_EQ(window->vEquipmentBoxes.size(), size_t(4 + 2 + 3 + 4 + 2));
    EXPECT_EQ(window->cargoId, 9);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Box(i).GetType(false), EQUIP_WEAPON) << i;
    for (int i = 4; i < 6; i++) EXPECT_EQ(Box(i).GetType(false), EQUIP_DRONE) << i;
    for (int i = 6; i < 9; i++) EXPECT_TRUE(Box(i).CanHoldAugment()) << i;
    for (int i = 9; i < 14; i++) EXPECT_TRUE(Box(i).IsCargoBox()) << i;
    EXPECT_EQ(window->overcapacityBox, &Box(Over()));
    EXPECT_EQ(window->overAugBox, &Box(OverAug()));
    EXPECT_EQ(window->overAugBox->ship, nullptr);
    EXPECT_EQ(Holds(0), "LASER_BURST_1");
    EXPECT_EQ(Holds(1), "MISSILES_1");
    EXPECT_TRUE(Box(2).IsEmpty());
}

TEST_F(EquipmentTest, RowsAreCentredForTwoThreeAndFourSlots)
{
    const struct {
        int weapons, drones;
        int firstWeaponX, firstDroneX;
    } rows[] = {{4, 2, 63, 179}, {3, 3, 121, 121}, {2, 4, 179, 63}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.weapons);
        if (window) window->OnCleanup();
        window.reset();
        player.reset();
        Build(row.weapons, row.drones);
        for (int i = 0; i < row.weapons; i++) {
            EXPECT_EQ(Box(i).location, Point(WINDOW.x + row.firstWeaponX + 117 * i, WINDOW.y + 70)) << i;
        }
        for (int i = 0; i < row.drones; i++) {
            EXPECT_EQ(Box(row.weapons + i).location, Point(WINDOW.x + row.firstDroneX + 117 * i, WINDOW.y + 180))
                << i;
        }
    }
    // The rest does not depend on the slot counts.
    for (int i = 0; i < 3; i++) EXPECT_EQ(Box(AugBox(i)).location, Point(WINDOW.x + 330, WINDOW.y + 293 + 60 * i));
    const Point cargo[] = {{30, 293}, {160, 293}, {30, 373}, {160, 373}};
    for (int i = 0; i < 4; i++) EXPECT_EQ(Box(Cargo(i)).location, WINDOW + cargo[i]) << i;
    // Both over-capacity panels stand left of the window; the whole panel is
    // the hit box.
    const DropBox &over = window->overBox;
    EXPECT_EQ(over.position, Point(-275, 100));
    EXPECT_EQ(Box(Over()).location, Point(WINDOW.x - 275 + 80, WINDOW.y + 100 + over.GetBodySpaceOffset()));
    const Globals::Rect overHit = Box(Over()).GetHitBox();
    EXPECT_EQ(Point(overHit.x, overHit.y), Point(WINDOW.x - 275, WINDOW.y + 100));
    EXPECT_EQ(Point(overHit.w, overHit.h), Point(272, over.GetHeight()));
    const DropBox &aug = window->overAugImage;
    EXPECT_EQ(Box(OverAug()).location, Point(WINDOW.x - 275 + 19, WINDOW.y + 100 + aug.GetBodySpaceOffset() + 4));
    EXPECT_EQ(Box(OverAug()).GetHitBox().h, aug.GetHeight());
    EXPECT_EQ(window->sellBox.position, Point(WINDOW.x - 275, WINDOW.y + 100));
}

TEST_F(EquipmentTest, SlotsOfAMissingSystemAndUnusedPanelsTakeNoPart)
{
    Build(4, 2, false);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(window->ValidBox(i)) << i;
    for (int i = 4; i < 6; i++) EXPECT_FALSE(window->ValidBox(i)) << i;
    for (int i = 6; i < 13; i++) EXPECT_TRUE(window->ValidBox(i)) << i;
    EXPECT_FALSE(window->ValidBox(Over()));
    EXPECT_FALSE(window->ValidBox(OverAug()));
    window->bOverCapacity = true;
    EXPECT_TRUE(window->ValidBox(Over()));
    EXPECT_FALSE(window->ValidBox(OverAug()));
    window->bOverAugCapacity = true;
    EXPECT_TRUE(window->ValidBox(OverAug()));
    // A drone slot without its system holds nothing and takes nothing.
    EXPECT_FALSE(Box(4).CanHoldDrone());
}

/*------------------------------ Drag and drop -----------------------------*/

TEST_F(EquipmentTest, DraggedItemsPaintTargetsGreenAndRefusalsRed)
{
    Build();
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);  // cargo 0
    window->AddDrone(Drone("COMBAT_1"), true, true);         // cargo 1
    Ship().AddAugmentation("SCRAP_COLLECTOR");
    window->OnLoop();
    ASSERT_EQ(Holds(Cargo(0)), "LASER_HEAVY_1");
    ASSERT_EQ(Holds(Cargo(1)), "COMBAT_1");
    ASSERT_EQ(Holds(AugBox(0)), "SCRAP_COLLECTOR");

    enum Paint { GREEN, RED, PLAIN };
    const struct {
        const char *what;
        int dragged;
        std::vector<std::pair<int, Paint>> targets;
    } rows[] = {
        {"a cargo weapon",
         Cargo(0),
         {{0, GREEN}, {2, GREEN}, {4, RED}, {AugBox(1), RED}, {Cargo(0), GREEN}, {Cargo(1), GREEN}, {Cargo(2), GREEN}}},
        {"a mounted weapon",
         1,
         {{0, GREEN}, {3, GREEN}, {5, RED}, {Cargo(0), GREEN}, {Cargo(1), RED}, {Cargo(3), GREEN}}},
        {"a cargo drone", Cargo(1), {{0, RED}, {4, GREEN}, {5, GREEN}, {Cargo(0), GREEN}, {Cargo(2), GREEN}}},
        // Augments: only refusals show; a full augment slot refuses.
        {"an installed augment",
         AugBox(0),
         {{AugBox(0), RED}, {AugBox(1), PLAIN}, {0, RED}, {Cargo(2), RED}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        MoveTo(Inside(row.dragged));
        window->MouseClick(Inside(row.dragged).x, Inside(row.dragged).y);
        ASSERT_TRUE(window->bDragging);
        window->OnLoop();
        for (const auto &[target, paint] : row.targets) {
            const EquipmentBox &box = Box(target);
            const GL_Color want = paint == GREEN ? COLOR_GREEN : paint == RED ? COLOR_RED : WHITE_255;
            EXPECT_TRUE(SameColor(box.overlayColor, want)) << "box " << target;
            EXPECT_EQ(box.bBlocked, paint == RED) << "box " << target;
        }
        // Released over nothing: everything stays, the paint goes.
        window->MouseUp(5, 5);
        window->OnLoop();
        EXPECT_FALSE(window->bDragging);
        for (size_t i = 0; i < window->vEquipmentBoxes.size(); i++) {
            EXPECT_TRUE(SameColor(Box(i).overlayColor, WHITE_255)) << i;
        }
    }
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "MISSILES_1"}));
    EXPECT_EQ(Holds(Cargo(0)), "LASER_HEAVY_1");
}

TEST_F(EquipmentTest, DropsMoveOntoEmptyBoxesAndSwapWithFullOnes)
{
    Build();
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);
    window->OnLoop();
    ASSERT_EQ(Holds(Cargo(0)), "LASER_HEAVY_1");

    // Cargo onto an empty slot mounts it: the system appends.
    Drag(Cargo(0), 3);
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "MISSILES_1", "LASER_HEAVY_1"}));
    EXPECT_TRUE(Box(Cargo(0)).IsEmpty());
    EXPECT_EQ(Holds(2), "LASER_HEAVY_1");

    // A mounted weapon onto a cargo box with a weapon swaps the two.
    window->AddWeapon(Weapon("LASER_BURST_1"), true, true);
    window->OnLoop();
    Drag(Cargo(0), 0);
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "MISSILES_1", "LASER_HEAVY_1"}));
    Drag(1, Cargo(0));
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "LASER_BURST_1", "LASER_HEAVY_1"}));
    EXPECT_EQ(Holds(Cargo(0)), "MISSILES_1");

    // A weapon slot onto an empty cargo box takes it off the ship; the
    // system closes the gap.
    Drag(0, Cargo(3));
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "LASER_HEAVY_1"}));
    EXPECT_EQ(Holds(Cargo(3)), "LASER_BURST_1");
    EXPECT_EQ(Holds(0), "LASER_BURST_1");
    EXPECT_EQ(Holds(1), "LASER_HEAVY_1");

    // Cargo to cargo is always allowed: a drone onto a weapon swaps.
    window->AddDrone(Drone("COMBAT_1"), true, true);
    window->OnLoop();
    ASSERT_EQ(Holds(Cargo(1)), "COMBAT_1");
    Drag(Cargo(1), Cargo(3));
    EXPECT_EQ(Holds(Cargo(1)), "LASER_BURST_1");
    EXPECT_EQ(Holds(Cargo(3)), "COMBAT_1");

    // A cargo drone onto an empty drone slot is deployed in the system.
    Drag(Cargo(3), 5);
    EXPECT_EQ(MountedDrones(), std::vector<std::string>{"COMBAT_1"});
    EXPECT_EQ(Holds(4), "COMBAT_1");
    // A red box is never chosen: the drone dropped on a weapon slot stays.
    Drag(4, 0);
    EXPECT_EQ(MountedDrones(), std::vector<std::string>{"COMBAT_1"});
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "LASER_HEAVY_1"}));
}

// The ship keeps its augments in name order; the boxes show them so.
TEST_F(EquipmentTest, AugmentsSwapWithTheOverCapacityPanelOnly)
{
    using Names = std::vector<std::string>;
    Build();
    for (const char *name : {"SCRAP_COLLECTOR", "REPAIR_ARM", "AUTO_COOLDOWN", "SHIELD_RECHARGE"}) {
        window->AddAugment(Augment(name), true, false);
    }
    window->OnLoop();
    EXPECT_EQ(Ship().GetAugmentationList(), (Names{"AUTO_COOLDOWN", "REPAIR_ARM", "SCRAP_COLLECTOR"}));
    EXPECT_TRUE(window->bOverAugCapacity);
    EXPECT_TRUE(window->bOpen);
    EXPECT_EQ(Holds(OverAug()), "SHIELD_RECHARGE");

    // A full augment slot refuses another installed augment.
    Drag(AugBox(0), AugBox(1));
    EXPECT_EQ(Ship().GetAugmentationList(), (Names{"AUTO_COOLDOWN", "REPAIR_ARM", "SCRAP_COLLECTOR"}));

    // The waiting augment swaps with an installed one: the ship never holds
    // four on the way.
    Drag(OverAug(), AugBox(1));
    EXPECT_EQ(Ship().GetAugmentationList(), (Names{"AUTO_COOLDOWN", "SCRAP_COLLECTOR", "SHIELD_RECHARGE"}));
    EXPECT_EQ(Holds(OverAug()), "REPAIR_ARM");
    Drag(OverAug(), Point(5, 5));
    EXPECT_EQ(Holds(OverAug()), "REPAIR_ARM");
    Drag(OverAug(), AugBox(0));
    EXPECT_EQ(Ship().GetAugmentationList(), (Names{"REPAIR_ARM", "SCRAP_COLLECTOR", "SHIELD_RECHARGE"}));
    EXPECT_EQ(Holds(OverAug()), "AUTO_COOLDOWN");

    // The jump loses the waiting augment; while the panel shows empty an
    // installed augment dragged onto it is uninstalled.
    window->Jump();
    EXPECT_TRUE(Box(OverAug()).IsEmpty());
    EXPECT_TRUE(window->GetCargoHold().empty());
    window->bOverAugCapacity = true;
    Drag(AugBox(0), OverAug());
    EXPECT_EQ(Holds(OverAug()), "REPAIR_ARM");
    EXPECT_EQ(Ship().GetAugmentationList(), (Names{"SCRAP_COLLECTOR", "SHIELD_RECHARGE"}));
}

TEST_F(EquipmentTest, SellingInTheStorePaysHalfThePrice)
{
    Build();
    window->bStoreMode = true;
    Ship().currentScrap = 10;
    const Point sell = window->sellBox.position + Point(20, 20);
    ASSERT_TRUE(window->sellBox.Contains(sell.x, sell.y));

    // Hovering shows half the price of the missile launcher (45).
    MoveTo(Inside(1));
    EXPECT_EQ(window->sellCostText, "22");
    window->MouseClick(Inside(1).x, Inside(1).y);
    MoveTo(sell);
    EXPECT_TRUE(window->bSellingItem);
    EXPECT_EQ(window->sellBox.selectedImage, 1);
    EXPECT_EQ(window->sellCostText, "22");
    window->MouseUp(sell.x, sell.y);
    EXPECT_EQ(Ship().currentScrap, 32);
    EXPECT_EQ(sounds, std::vector<std::string>{"buy"});
    EXPECT_EQ(MountedWeapons(), std::vector<std::string>{"LASER_BURST_1"});
    EXPECT_EQ(window->sellBox.selectedImage, 0);

    // Outside a store the panel sells nothing.
    window->bStoreMode = false;
    Drag(0, sell);
    EXPECT_EQ(Ship().currentScrap, 32);
    EXPECT_EQ(MountedWeapons(), std::vector<std::string>{"LASER_BURST_1"});
}

/*------------------------------- Adding items -----------------------------*/

TEST_F(EquipmentTest, WeaponsFillTheShipThenCargoThenTheOverCapacityPanel)
{
    Build();
    window->Close();
    const WeaponBlueprint *laser = Weapon("LASER_HEAVY_1");
    const struct {
        const char *what;
        int box;  // where the new weapon lands
        bool completelyFull, canHold;
    } steps[] = {
        {"slot 2", 2, false, true},          {"slot 3", 3, false, true},
        {"cargo 0", Cargo(0), false, true},  {"cargo 1", Cargo(1), false, true},
        {"cargo 2", Cargo(2), false, true},  {"cargo 3", Cargo(3), false, false},
        {"over capacity", Over(), true, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_FALSE(window->IsCompletelyFull(EQUIP_WEAPON));
        window->AddWeapon(laser, false, false);
        window->CheckContents();
        EXPECT_EQ(Holds(step.box), "LASER_HEAVY_1");
        EXPECT_EQ(window->IsCompletelyFull(EQUIP_WEAPON), step.completelyFull);
        EXPECT_EQ(window->CanHoldWeapon(), step.canHold);
    }
    EXPECT_EQ(Ship().GetWeaponTotal(), 4);
    EXPECT_TRUE(window->bOverCapacity);
    EXPECT_TRUE(window->bOpen);
    // Drones find no cargo box either, but the drone system has room.
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_DRONE));
    EXPECT_FALSE(window->CanHoldWeapon());

    // A further weapon replaces the waiting one.
    window->AddWeapon(Weapon("MISSILES_1"), false, false);
    EXPECT_EQ(Holds(Over()), "MISSILES_1");

    // The jump loses it.
    window->Jump();
    EXPECT_FALSE(window->bOverCapacity);
    EXPECT_TRUE(Box(Over()).IsEmpty());
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_WEAPON));
}

TEST_F(EquipmentTest, ForcedCargoSkipsFreeSlotsAndMissingSystemsSendToCargo)
{
    Build(4, 2, false);
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);
    EXPECT_EQ(Ship().GetWeaponTotal(), 2);
    EXPECT_EQ(Holds(Cargo(0)), "LASER_HEAVY_1");
    // No drone system: a drone goes to cargo even without forcing.
    window->AddDrone(Drone("COMBAT_1"), true, false);
    EXPECT_EQ(Holds(Cargo(1)), "COMBAT_1");
    // Drones ask about drone room only: a cargo box with a weapon is no room.
    EXPECT_TRUE(window->CanHoldDrone());
    window->AddDrone(Drone("COMBAT_1"), true, false);
    window->AddDrone(Drone("COMBAT_1"), true, false);
    EXPECT_FALSE(window->CanHoldDrone());
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_DRONE));
    window->AddDrone(Drone("COMBAT_1"), true, false);
    EXPECT_EQ(Holds(Over()), "COMBAT_1");
    EXPECT_TRUE(window->IsCompletelyFull(EQUIP_DRONE));
    // Weapons still have the two free slots of the weapon system.
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_WEAPON));
    // An unknown kind is always full.
    EXPECT_TRUE(window->IsCompletelyFull(EQUIP_CREW));
}

TEST_F(EquipmentTest, DronesGoToTheDroneSystemWhileItHasRoom)
{
    Build();
    window->AddDrone(Drone("COMBAT_1"), true, false);
    window->AddDrone(Drone("DEFENSE_1"), true, false);
    EXPECT_EQ(MountedDrones(), (std::vector<std::string>{"COMBAT_1", "DEFENSE_1"}));
    EXPECT_EQ(Holds(5), "DEFENSE_1");
    window->AddDrone(Drone("COMBAT_1"), true, false);
    EXPECT_EQ(Holds(Cargo(0)), "COMBAT_1");
    EXPECT_EQ(MountedDrones().size(), 2u);
}

TEST_F(EquipmentTest, AugmentsWaitInTheirPanelWhenTheShipHasThree)
{
    Build();
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_AUGMENT));
    for (const char *name : {"SCRAP_COLLECTOR", "REPAIR_ARM", "AUTO_COOLDOWN"}) {
        window->AddAugment(Augment(name), false, false);
    }
    EXPECT_FALSE(window->bOverAugCapacity);
    EXPECT_EQ(Holds(AugBox(2)), "SCRAP_COLLECTOR");
    // Three installed: only the empty panel has room now.
    EXPECT_FALSE(window->IsCompletelyFull(EQUIP_AUGMENT));
    window->AddAugment(Augment("SHIELD_RECHARGE"), false, false);
    EXPECT_TRUE(window->IsCompletelyFull(EQUIP_AUGMENT));
    EXPECT_EQ(Ship().GetAugmentationCount(), 3);
    EXPECT_EQ(window->GetCargoHold(), std::vector<std::string>{"SHIELD_RECHARGE"});
}

/*--------------------------------- The save -------------------------------*/

TEST_F(EquipmentTest, TheCargoListRebuildsTheSameBoxesInAFreshWindow)
{
    Build();
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);
    window->AddDrone(Drone("COMBAT_1"), true, true);
    window->AddWeapon(Weapon("MISSILES_1"), true, true);
    window->OnLoop();
    Drag(Cargo(1), Cargo(3));  // cargo 1 left empty, then filled again
    window->AddWeapon(Weapon("LASER_BURST_1"), true, true);
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);  // over capacity
    for (const char *name : {"SCRAP_COLLECTOR", "REPAIR_ARM", "AUTO_COOLDOWN", "SHIELD_RECHARGE"}) {
        window->AddAugment(Augment(name), false, false);
    }
    const std::vector<std::string> saved = window->GetCargoHold();
    EXPECT_EQ(saved, (std::vector<std::string>{"LASER_HEAVY_1", "LASER_BURST_1", "MISSILES_1", "COMBAT_1",
                                               "LASER_HEAVY_1", "SHIELD_RECHARGE"}));
    std::vector<std::string> boxes;
    for (int i = Cargo(0); i <= OverAug(); i++) boxes.push_back(Holds(i));

    // Loaded into a fresh window for a ship that holds the three augments.
    window->OnCleanup();
    window = std::make_unique<Equipment>();
    window->OnInit(&Ship());
    window->SetPosition(WINDOW);
    for (const std::string &name : saved) window->AddToCargo(name);
    window->CheckContents();
    EXPECT_EQ(window->GetCargoHold(), saved);
    std::vector<std::string> loaded;
    for (int i = Cargo(0); i <= OverAug(); i++) loaded.push_back(Holds(i));
    EXPECT_EQ(loaded, boxes);
    EXPECT_TRUE(window->bOverCapacity);
    EXPECT_TRUE(window->bOverAugCapacity);
    EXPECT_EQ(Ship().GetAugmentationCount(), 3);

    // Names that are no blueprint add nothing; an augment goes on the ship
    // when it has room.
    window->OnCleanup();
    Ship().RemoveAugmentation("REPAIR_ARM");
    window->OnInit(&Ship());
    window->AddToCargo("NO_SUCH_THING");
    window->AddToCargo("REPAIR_ARM");
    EXPECT_TRUE(window->GetCargoHold().empty());
    EXPECT_EQ(Ship().HasAugmentation("REPAIR_ARM"), 1);
}

// Built again for the same ship, the window keeps the weapons it created
// that the ship still holds; those it does not hold go.
TEST_F(EquipmentTest, RebuildingForTheSameShipKeepsItsMountedWeaponsAlive)
{
    Build();
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);
    window->AddWeapon(Weapon("MISSILES_1"), true, true);
    window->OnLoop();
    ProjectileFactory *mounted = Box(Cargo(0)).item.pWeapon;
    Drag(Cargo(0), 2);
    ASSERT_EQ(Ship().weaponSystem->GetWeapon(2), mounted);
    ASSERT_EQ(window->weaponsTrashList.size(), 2u);

    window->Restart();
    window->OnInit(&Ship());
    EXPECT_EQ(window->weaponsTrashList, std::vector<ProjectileFactory *>{mounted});
    EXPECT_EQ(Ship().weaponSystem->GetWeapon(2)->blueprint->name, "LASER_HEAVY_1");
    window->CheckContents();
    EXPECT_EQ(Holds(2), "LASER_HEAVY_1");
    EXPECT_TRUE(Box(Cargo(0)).IsEmpty());
}

}  // namespace

namespace {

// A loaded run frees the old ship before the command interface builds the
// window again, and it places the window in between: the layout must not
// read the freed ship (the sanitizers of the debug build watch).
TEST_F(EquipmentTest, PlacingTheWindowAfterItsShipIsFreedReadsNothingOfIt)
{
    Build(3, 2);
    player.reset();
    window->SetPosition(Point(40, 60));
    EXPECT_EQ(window->vEquipmentBoxes[0]->location, Point(40 + 121, 60 + 70));
    EXPECT_EQ(window->vEquipmentBoxes[3]->location, Point(40 + 179, 60 + 180));
    window->OnCleanup();
}

}  // namespace

namespace {

// A touch drag starts only once the touch has left the first nine pixels;
// the item is carried by the point where it was taken, and the box that
// receives it is shown selected.
TEST_F(EquipmentTest, ATouchDragBeginsPastNinePixelsAndDropsWhereTheItemIsCarried)
{
    Build();
    window->AddWeapon(Weapon("LASER_HEAVY_1"), true, true);
    window->OnLoop();
    const Point start = Box(Cargo(0)).location + Point(30, 20);
    window->OnTouch(TOUCH_DOWN, 1, start.x, start.y, start.x, start.y);
    EXPECT_EQ(window->potentialDraggingBox, Cargo(0));
    window->OnTouch(TOUCH_MOVE, 1, start.x + 6, start.y + 6, start.x, start.y);
    EXPECT_FALSE(window->bDragging);
    window->OnTouch(TOUCH_MOVE, 1, start.x + 7, start.y + 7, start.x, start.y);
    ASSERT_TRUE(window->bDragging);
    EXPECT_EQ(window->dragBoxOffset, Point(30 - 50, 20 - 33));

    window->OnLoop();
    const Point to = Box(2).location + Point(50, 33) + window->dragBoxOffset;
    window->OnTouch(TOUCH_MOVE, 1, to.x, to.y, start.x, start.y);
    window->OnTouch(TOUCH_UP, 1, to.x, to.y, start.x, start.y);
    EXPECT_FALSE(window->bDragging);
    EXPECT_EQ(MountedWeapons(), (std::vector<std::string>{"LASER_BURST_1", "MISSILES_1", "LASER_HEAVY_1"}));
    EXPECT_TRUE(Box(Cargo(0)).IsEmpty());
    EXPECT_EQ(window->selectedEquipBox, 2);
    EXPECT_TRUE(Box(2).bGlow);
    EXPECT_EQ(window->sellCostText, "27");

    // A cancelled drag leaves everything in place, the taken box selected.
    window->OnTouch(TOUCH_DOWN, 1, to.x, to.y, to.x, to.y);
    window->OnTouch(TOUCH_MOVE, 1, to.x + 20, to.y, to.x, to.y);
    ASSERT_TRUE(window->bDragging);
    window->OnTouch(TOUCH_CANCEL, 1, to.x + 20, to.y, to.x, to.y);
    EXPECT_FALSE(window->bDragging);
    EXPECT_EQ(MountedWeapons().size(), 3u);
}

}  // namespace

}  // namespace Equipment_test
