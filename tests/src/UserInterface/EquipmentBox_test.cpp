// labels: unit
// The equipment boxes over a ship of the package (a burst laser and a missile
// launcher in a four-slot weapon system, no drone system): what each kind
// may hold, moving items in and out against the real systems and the augment
// list, the hover test, the state images built per kind word, and the price,
// blueprint and emptiness rules (an augment with an empty name is none).
// Drawing goes to the recording renderer.

#include "UserInterface/EquipmentBox.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace EquipmentBox_test {

namespace {

class EquipmentBoxTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 3);
        Settings::settings = SettingValues();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        player->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0);
        BlueprintManager &bps = BlueprintManager::Blueprints;
        heavy = std::make_unique<ProjectileFactory>(bps.GetWeaponBlueprint("LASER_HEAVY_1"), 0);
        drone = Ship().CreateDrone(bps.GetDroneBlueprint("COMBAT_1"));
    }

    void TearDown() override
    {
        player.reset();
        heavy.reset();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::FreeAnimationQuads();
        real_package::forget_game_tables();
        real_package::close();
    }

    ShipManager &Ship() { return *player->shipManager; }
    WeaponSystem &Weapons() { return *Ship().weaponSystem; }
    std::vector<std::string> Mounted()
    {
        std::vector<std::string> names;
        for (ProjectileFactory *w : Weapons().weapons) names.push_back(w->blueprint->name);
        return names;
    }

    EquipmentBoxItem WeaponItem(ProjectileFactory *w)
    {
        EquipmentBoxItem item;
        item.pWeapon = w;
        return item;
    }
    EquipmentBoxItem DroneItem()
    {
        EquipmentBoxItem item;
        item.pDrone = drone;
        return item;
    }
    EquipmentBoxItem AugmentItem(const AugmentBlueprint *bp)
    {
        EquipmentBoxItem item;
        item.augment = bp;
        return item;
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<ProjectileFactory> heavy;
    Drone *drone = nullptr;  // the ship's
};

TEST_F(EquipmentBoxTest, EachKindHoldsWhatItsSlotTakes)
{
    EquipmentBox cargo(Point(0, 0), 0);
    EquipmentBox cargoWeapon(Point(0, 0), 1);
    cargoWeapon.AddItem(WeaponItem(heavy.get()));
    EquipmentBox cargoDrone(Point(0, 0), 2);
    cargoDrone.AddItem(DroneItem());
    WeaponEquipBox weapon(Point(0, 0), &Weapons(), 0);
    WeaponEquipBox weaponless(Point(0, 0), nullptr, 0);
    DroneEquipBox droneSlot(Point(0, 0), Ship().droneSystem, 0);  // the ship has none
    AugmentEquipBox augment(Point(0, 0), &Ship(), 0);

    const struct {
        const char *what;
        EquipmentBox *box;
        bool weapon, drone, augment, cargo, job;
        int type;
    } rows[] = {
        {"empty cargo", &cargo, true, true, false, true, true, EQUIP_CARGO},
        {"cargo with a weapon", &cargoWeapon, true, false, false, true, true, EQUIP_WEAPON},
        {"cargo with a drone", &cargoDrone, false, true, false, true, true, EQUIP_DRONE},
        {"weapon slot", &weapon, true, false, false, false, true, EQUIP_WEAPON},
        {"weapon slot without a system", &weaponless, false, false, false, false, false, EQUIP_WEAPON},
        {"drone slot without a system", &droneSlot, false, false, false, false, false, EQUIP_DRONE},
        {"augment slot", &augment, false, false, true, false, true, EQUIP_AUGMENT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.box->CanHoldWeapon(), row.weapon);
        EXPECT_EQ(row.box->CanHoldDrone(), row.drone);
        EXPECT_EQ(row.box->CanHoldAugment(), row.augment);
        EXPECT_FALSE(row.box->CanHoldCrew());
        EXPECT_EQ(row.box->IsCargoBox(), row.cargo);
        EXPECT_EQ(row.box->CanDoJob(), row.job);
        EXPECT_EQ(row.box->GetType(false), row.type);
    }
    // A cargo box whose item is dragged answers as the plain cargo kind; the
    // slot kinds keep theirs.
    EXPECT_EQ(cargoWeapon.GetType(true), EQUIP_CARGO);
    EXPECT_EQ(weapon.GetType(true), EQUIP_WEAPON);
}

TEST_F(EquipmentBoxTest, WeaponSlotsChangeTheWeaponSystem)
{
    WeaponEquipBox slot3(Point(0, 0), &Weapons(), 3);
    slot3.CheckContents();
    EXPECT_TRUE(slot3.IsEmpty());

    // Past the last weapon the system appends.
    slot3.AddItem(WeaponItem(heavy.get()));
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"LASER_BURST_1", "MISSILES_1", "LASER_HEAVY_1"}));
    EXPECT_EQ(slot3.item.pWeapon, heavy.get());
    slot3.CheckContents();
    EXPECT_TRUE(slot3.IsEmpty());

    // On a held weapon it replaces; removal closes the gap and deletes nothing.
    WeaponEquipBox slot0(Point(0, 0), &Weapons(), 0);
    ProjectileFactory *burst = Weapons().GetWeapon(0);
    slot0.AddItem(WeaponItem(heavy.get()));
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"LASER_HEAVY_1", "MISSILES_1", "LASER_HEAVY_1"}));
    slot0.RemoveItem();
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"MISSILES_1", "LASER_HEAVY_1"}));
    EXPECT_TRUE(slot0.IsEmpty());
    slot0.CheckContents();
    EXPECT_EQ(slot0.GetBlueprint()->name, "MISSILES_1");
    EXPECT_EQ(burst->blueprint->name, "LASER_BURST_1");
    // Put the weapons back as the ship owns them, so nothing of ours stays.
    slot0.AddItem(WeaponItem(burst));
    Weapons().RemoveWeapon(1);

    // Without a system: no change, and the cached item stays.
    WeaponEquipBox none(Point(0, 0), nullptr, 0);
    none.item.pWeapon = heavy.get();
    none.AddItem(WeaponItem(burst));
    none.RemoveItem();
    none.CheckContents();
    EXPECT_EQ(none.item.pWeapon, heavy.get());
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"LASER_BURST_1"}));

    // Linked to the ship, the slot takes the ship's weapon system.
    none.SetShipManager(&Ship());
    EXPECT_EQ(none.weaponSys, &Weapons());
    // The ship has no drone system: a drone slot linked to it forgets its item.
    DroneEquipBox droneSlot(Point(0, 0), nullptr, 0);
    droneSlot.item.pDrone = drone;
    droneSlot.SetShipManager(&Ship());
    EXPECT_TRUE(droneSlot.IsEmpty());
}

TEST_F(EquipmentBoxTest, AugmentSlotsInstallAndUninstall)
{
    BlueprintManager &bps = BlueprintManager::Blueprints;
    AugmentEquipBox slot(Point(0, 0), &Ship(), 0);
    slot.AddItem(AugmentItem(bps.GetAugmentBlueprint("REPAIR_ARM")));
    EXPECT_EQ(Ship().HasAugmentation("REPAIR_ARM"), 1);
    slot.CheckContents();
    EXPECT_EQ(slot.GetBlueprint()->name, "REPAIR_ARM");
    slot.RemoveItem();
    EXPECT_EQ(Ship().HasAugmentation("REPAIR_ARM"), 0);
    EXPECT_TRUE(slot.IsEmpty());

    // Slot 1 of a list of one is empty.
    Ship().AddAugmentation("SCRAP_COLLECTOR");
    AugmentEquipBox second(Point(0, 0), &Ship(), 1);
    second.CheckContents();
    EXPECT_TRUE(second.IsEmpty());

    // Without a ship the box only keeps its augment.
    AugmentEquipBox loose(Point(0, 0), nullptr, 4);
    loose.AddItem(AugmentItem(bps.GetAugmentBlueprint("REPAIR_ARM")));
    EXPECT_EQ(Ship().HasAugmentation("REPAIR_ARM"), 0);
    loose.RemoveItem();
    EXPECT_TRUE(loose.IsEmpty());
    EXPECT_EQ(Ship().GetAugmentationList(), std::vector<std::string>{"SCRAP_COLLECTOR"});
}

TEST_F(EquipmentBoxTest, PriceAndBlueprintFollowTheItemAndAnUnnamedAugmentIsNone)
{
    AugmentBlueprint unnamed;
    unnamed.desc.cost = 70;
    const AugmentBlueprint *repair = BlueprintManager::Blueprints.GetAugmentBlueprint("REPAIR_ARM");
    const struct {
        const char *what;
        EquipmentBoxItem item;
        bool empty;
        int value;
        const char *blueprint;
    } rows[] = {
        {"nothing", EquipmentBoxItem(), true, 0, nullptr},
        {"a weapon", WeaponItem(heavy.get()), false, 55, "LASER_HEAVY_1"},
        {"a drone", DroneItem(), false, 50, "COMBAT_1"},
        {"an augment", AugmentItem(repair), false, 85, "REPAIR_ARM"},
        {"an augment with an empty name", AugmentItem(&unnamed), true, 0, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EquipmentBox box(Point(0, 0), 0);
        box.AddItem(row.item);
        EXPECT_EQ(box.IsEmpty(), row.empty);
        EXPECT_EQ(box.GetItemValue(), row.value);
        if (row.blueprint == nullptr) {
            EXPECT_EQ(box.GetBlueprint(), nullptr);
        } else {
            ASSERT_NE(box.GetBlueprint(), nullptr);
            EXPECT_EQ(box.GetBlueprint()->name, row.blueprint);
        }
        // An empty box leaves the information box as it was.
        InfoBox info;
        box.SetBlueprint(&info, false);
        EXPECT_EQ(info.IsEmpty(), row.empty);
    }
}

TEST_F(EquipmentBoxTest, HoverIsStrictlyInsideTheHitBox)
{
    EquipmentBox box(Point(100, 50), 0);
    const struct {
        int x, y;
        bool inside;
    } rows[] = {
        {101, 51, true},  {208, 125, true}, {100, 60, false}, {209, 60, false},
        {150, 50, false}, {150, 126, false}, {150, 90, true},
    };
    for (const auto &row : rows) {
        box.MouseMove(row.x, row.y);
        EXPECT_EQ(box.bMouseHovering, row.inside) << row.x << ", " << row.y;
        box.OnTouch(TOUCH_DOWN, 1, row.x, row.y, row.x, row.y);
        EXPECT_EQ(box.bMouseHovering, row.inside) << row.x << ", " << row.y;
    }
    box.OnTouch(TOUCH_CANCEL, 1, 150, 90, 150, 90);
    EXPECT_FALSE(box.bMouseHovering);

    // Moving keeps the size; a forced hit box replaces it.
    box.SetPosition(Point(0, 0));
    box.MouseMove(108, 75);
    EXPECT_TRUE(box.bMouseHovering);
    box.ForceHitBox(Globals::Rect{-10, -10, 20, 20});
    box.MouseMove(50, 50);
    EXPECT_FALSE(box.bMouseHovering);
    box.MouseMove(-5, -5);
    EXPECT_TRUE(box.bMouseHovering);
    AugmentEquipBox augment(Point(0, 0), nullptr, 0);
    augment.MouseMove(234, 39);
    EXPECT_TRUE(augment.bMouseHovering);
    augment.MouseMove(235, 20);
    EXPECT_FALSE(augment.bMouseHovering);
}

TEST_F(EquipmentBoxTest, StateImagesAreBuiltOncePerKindWord)
{
    EquipmentBox cargo(Point(0, 0), 0);
    EXPECT_EQ(cargo.imageName, "");
    EXPECT_NE(cargo.blocked_overlay, nullptr);
    cargo.OnRender(false);
    EXPECT_EQ(cargo.imageName, "base");
    ASSERT_NE(cargo.empty, nullptr);
    const GL_Primitive *baseEmpty = cargo.empty;

    cargo.AddItem(WeaponItem(heavy.get()));
    cargo.OnRender(false);
    EXPECT_EQ(cargo.imageName, "weapons");
    const GL_Primitive *weaponsFull = cargo.full;
    cargo.OnRender(false);
    cargo.UpdateBoxImage(false);
    EXPECT_EQ(cargo.full, weaponsFull);  // nothing rebuilt for the same word
    // Dragged away, the cargo box shows the plain frame again.
    cargo.OnRender(true);
    EXPECT_EQ(cargo.imageName, "base");
    EXPECT_NE(baseEmpty, nullptr);

    const struct {
        const char *what;
        std::unique_ptr<EquipmentBox> box;
        const char *word;
    } rows[] = {
        {"weapon slot", std::make_unique<WeaponEquipBox>(Point(0, 0), &Weapons(), 0), "weapons"},
        {"drone slot", std::make_unique<DroneEquipBox>(Point(0, 0), nullptr, 0), "drones"},
        {"augment slot", std::make_unique<AugmentEquipBox>(Point(0, 0), nullptr, 0), "augment"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        row.box->UpdateBoxImage(true);
        EXPECT_EQ(row.box->imageName, row.word);
    }
    EXPECT_EQ(EquipmentBox::KindWord(EQUIP_CREW), "crew");
    EXPECT_EQ(EquipmentBox::KindWord(EQUIP_NONE), "base");
}

}  // namespace

}  // namespace EquipmentBox_test
