// labels: render
// A whole ship drawn by ShipManager::OnRender on Mesa and read back.  The
// test package holds flat-coloured images under the names the ship asks
// for, and a clear stand-in for every other image, so that each expected
// pixel follows from which layer lies on top and the blend arithmetic.

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/WeaponAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Fire.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-files.h"
#include "utility/png.h"

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace ShipManagerDraw_test {

namespace {

const int W = 240, H = 160;

struct Rgb {
    int r, g, b;
};

// Colour a over b at alpha t.
Rgb Mix(Rgb a, Rgb b, float t)
{
    auto one = [t](int x, int y) { return static_cast<int>(std::lround(x * t + y * (1.0f - t))); };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

const Rgb BLACK{0, 0, 0};
const Rgb HULL{200, 120, 40};
const Rgb ROOM_FLOOR{230, 226, 219};
const Rgb DARK_ROOM{55, 55, 55};
const Rgb CREW{255, 255, 0};
const Rgb FIRE{240, 60, 0};
const Rgb ARTILLERY{0, 200, 120};
// The player's shield image is white at two of two layers: alpha
// 0.4 + 0.6 x 2 / 3.5 over black.
const Rgb SHIELD = Mix({255, 255, 255}, BLACK, 0.4f + 0.6f * 2.0f / 3.5f);
// Sensed crew: the body tinted (255, 50, 50) at alpha 0.75.
const Rgb SENSED = Mix({CREW.r, CREW.g * 50 / 255, CREW.b * 50 / 255}, DARK_ROOM, 0.75f);

std::string Flat(int w, int h, Rgb c)
{
    return render_frame::png_file(w, h, [c](int, int) { return render_frame::Rgba{c.r, c.g, c.b}; });
}

// Four 35 x 35 frames; the body fills frame pixels 9..25, the rest is clear.
std::string CrewSheet()
{
    return render_frame::png_file(140, 35, [](int x, int y) {
        const int fx = x % 35;
        const bool body = fx >= 9 && fx <= 25 && y >= 9 && y <= 25;
        return render_frame::Rgba{CREW.r, CREW.g, CREW.b, body ? 255 : 0};
    });
}

std::string ClearPng(int w, int h)
{
    return render_frame::png_file(w, h, [](int, int) { return render_frame::Rgba{0, 0, 0, 0}; });
}

// Room 0 is 2 x 2 squares at grid (1, 1), pixels (35..105, 35..105); room 1
// the same to its right, (105..175, 35..105), joined by a door.  The ship
// box is (35, 35, 140, 70).
const char *const LAYOUT_TXT =
    "ROOM\r\n0\r\n1\r\n1\r\n2\r\n2\r\n"
    "ROOM\r\n1\r\n3\r\n1\r\n2\r\n2\r\n"
    "DOOR\r\n3\r\n1\r\n0\r\n1\r\n1\r\n";

// The hull, 180 x 110, from (15, 15).  Mount i lies 40 i right of mount 0,
// below the hull: its 20 x 12 sprite from (35 + 40 i, 130).
const char *const LAYOUT_XML =
    "<Zarvel><img x=\"-20\" y=\"-20\" w=\"180\" h=\"110\"/><weaponMounts>"
    "<mount x=\"20\" y=\"115\" rotate=\"false\" mirror=\"false\"/>"
    "<mount x=\"60\" y=\"115\" rotate=\"false\" mirror=\"false\"/>"
    "<mount x=\"100\" y=\"115\" rotate=\"false\" mirror=\"false\"/>"
    "<mount x=\"140\" y=\"115\" rotate=\"false\" mirror=\"false\"/>"
    "<mount x=\"180\" y=\"115\" rotate=\"false\" mirror=\"false\"/>"
    "</weaponMounts><explosion/></Zarvel>";

// A crew drone: never drawn in a dark room, whatever senses it.
class TestDrone : public CrewMember {
public:
    explicit TestDrone(const CrewBlueprint &bp) : CrewMember(bp, 1, false, nullptr) {}
    bool IsDrone() override { return true; }
};

class ShipManagerDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat", testpkg::build({
                           testpkg::plain("data/draw.txt", LAYOUT_TXT),
                           testpkg::plain("data/draw.xml", LAYOUT_XML),
                           testpkg::plain("img/nullResource.png", ClearPng(1, 1)),
                           testpkg::plain("img/ship/draw_base.png", Flat(180, 110, HULL)),
                           testpkg::plain("img/ship/draw_shields1.png", Flat(220, 150, {255, 255, 255})),
                           testpkg::plain("img/people/human_base.png", CrewSheet()),
                           testpkg::plain("img/people/female_base.png", CrewSheet()),
                           testpkg::plain("img/people/human_color.png", ClearPng(140, 35)),
                           testpkg::plain("img/people/female_color.png", ClearPng(140, 35)),
                           testpkg::plain("img/effects/largeFire.png", Flat(256, 32, FIRE)),
                           testpkg::plain("img/weapons/test_artillery.png", Flat(40, 12, ARTILLERY)),
                           testpkg::plain("img/combatUI/box_hostiles_weapon_charge.png", Flat(10, 20, {255, 255, 255})),
                       })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);

        std::string xml = "<Zarvel><animSheet name=\"crew_fx\" w=\"140\" h=\"35\" fw=\"35\" fh=\"35\">none.png</animSheet>";
        for (const char *name : {"human_walk_down", "human_walk_right", "human_walk_up", "human_walk_left"}) {
            xml += std::string("<anim name=\"") + name +
                   "\"><sheet>crew_fx</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>";
        }
        xml += "</Zarvel>";
        AnimationControl::Animations.ReadAnimations(xml, "ship_draw.xml");
        AnimationDescriptor d{};
        d.numFrames = 2;
        d.frameWidth = 20;
        d.frameHeight = 12;
        d.imageWidth = 40;
        d.imageHeight = 12;
        AnimationControl::Animations.weapAnimations.insert_or_assign(
            "test_artillery", WeaponAnimation(rc.GetImageId("weapons/test_artillery.png"), d, 1, 1, Point(0, 0),
                                              Point(0, 0)));
    }

    static void TearDownTestSuite()
    {
        AnimationControl::Animations.weapAnimations.erase("test_artillery");
        for (const char *name : {"human_walk_down", "human_walk_right", "human_walk_up", "human_walk_left"})
            AnimationControl::Animations.animations.erase(name);
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        ship_fixtures::SetSpeedFactor(1.0f);
        artillery.name = "TEST_ARTILLERY";
        artillery.weaponArt = "test_artillery";
        render_frame::begin_frame(W, H);
    }

    void TearDown() override
    {
        render_frame::end_frame();
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    // A ship of the layout, assembled by hand as set-up would.
    ShipManager &Make(int shipId)
    {
        PowerManager *reactor = PowerManager::GetPowerManager(shipId);
        reactor->currentPower.second = 10;
        reactor->Restart();
        ships.push_back(std::make_unique<ShipManager>(shipId));
        ShipManager &s = *ships.back();
        ShipBlueprint &bp = s.myBlueprint;
        bp.layoutFile = bp.imgFile = bp.floorFile = bp.cloakFile = bp.shieldFile = "draw";
        bp.health = 30;
        EXPECT_TRUE(s.ship.OnInit(&bp));
        s.fireSpreader.OnInit();
        const int rooms = static_cast<int>(s.ship.vRoomList.size());
        s.tempVision.assign(rooms, false);
        s.hitByBeam.assign(rooms, -10000.0f);
        s.crewCounts.assign(2, std::vector<int>(rooms, 0));
        return s;
    }

    static void Install(ShipManager &s, ShipSystem *system)
    {
        s.vSystemList.push_back(system);
        s.RemapSystemKeys();
    }

    static CrewMember *AddHuman(ShipManager &s, int room)
    {
        CrewBlueprint bp;
        bp.name = "human";
        bp.crewName = TextString("Crew", true);
        return s.AddCrewMember(bp, -1, false, room, false);
    }

    static void Clear() { graphics_clear(0, 0, 0, 1, 1, 0); }

    static void ExpectAt(int x, int y, Rgb want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, {want.r, want.g, want.b}), "") << what << " at " << x << ","
                                                                                         << y;
    }

    WeaponBlueprint artillery;
    std::unique_ptr<TestDrone> drone;
    std::vector<std::unique_ptr<ShipManager>> ships;
};

// The player's ship: the base shield under the hull, the floors over the
// hull, a fire and a crew member over the floor, and the artillery weapon
// on mount 4 after the weapon list padded to four, not on mount 3 after
// the weapon system's three slots.
TEST_F(ShipManagerDraw, PlayerShipLayers)
{
    ShipManager &s = Make(0);
    s.shieldSystem = new Shields(1, 0, 4, "draw");
    Install(s, s.shieldSystem);
    s.shieldSystem->SetBaseEllipse({Point(105, 70), 110.0f, 75.0f});
    s.shieldSystem->shields.power.first = s.shieldSystem->shields.power.second = 2;
    s.weaponSystem = new WeaponSystem(1, 0, 1, 3);
    Install(s, s.weaponSystem);
    auto *arty = new ArtillerySystem(&artillery, 1, 0, 1);
    s.artillerySystems.push_back(arty);
    Install(s, arty);

    CrewMember *crew = AddHuman(s, 0);
    ASSERT_NE(crew, nullptr);
    const Point at = crew->GetLocation();
    ASSERT_EQ(at.x, 52);
    ASSERT_EQ(at.y, 52);

    // The fire in room 0's top-right square, (70..105, 35..70).
    Fire *fire = nullptr;
    for (auto &column : s.fireSpreader.grid)
        for (Fire &cell : column)
            if (cell.GetLocation() == Point(70, 35)) fire = &cell;
    ASSERT_NE(fire, nullptr);
    fire->SetDamage(100.0f);

    Clear();
    s.OnRender(true, false);

    ExpectAt(230, 70, BLACK, "outside the shield");
    ExpectAt(8, 70, SHIELD, "shield beyond the hull");
    ExpectAt(20, 70, HULL, "hull over the shield");
    ExpectAt(190, 120, HULL, "hull corner");
    ExpectAt(50, 90, ROOM_FLOOR, "floor over the hull, room 0");
    ExpectAt(140, 90, ROOM_FLOOR, "floor over the hull, room 1");
    ExpectAt(52, 52, CREW, "crew over the floor");
    ExpectAt(40, 40, ROOM_FLOOR, "floor beside the crew");
    // The flames' 32 x 32 frame from the square's corner.
    ExpectAt(86, 51, FIRE, "fire over the floor");
    ExpectAt(86, 68, ROOM_FLOOR, "floor below the flames");
    ExpectAt(205, 136, ARTILLERY, "artillery on mount 4");
    ExpectAt(165, 136, SHIELD, "nothing on mount 3");
    ExpectAt(45, 136, SHIELD, "nothing on mount 0");
}

// An enemy's blacked-out room is drawn dark grey.  Its crew member shows as
// a red outline only when the player's ship carries a life scanner (or the
// slug's); a crew drone there never shows.
TEST_F(ShipManagerDraw, EnemyDarkRoomShowsSensedCrewOnly)
{
    struct Case {
        const char *equipment;
        Rgb crew;
    } cases[] = {
        {"", DARK_ROOM},
        {"LIFE_SCANNER", SENSED},
        {"slug", SENSED},
    };
    for (const Case &c : cases) {
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::ResetShipTables();
        ShipManager &player = Make(0);
        ShipManager &enemy = Make(1);
        enemy.current_target = &player;
        if (*c.equipment) player.AddEquipment(c.equipment);
        enemy.ship.vRoomList[1]->SetBlackout(true);
        ASSERT_TRUE(ShipGraph::GetShipInfo(1)->GetRoomBlackedOut(1));

        CrewMember *crew = AddHuman(enemy, 1);
        ASSERT_NE(crew, nullptr);
        CrewBlueprint bp;
        bp.name = "human";
        drone = std::make_unique<TestDrone>(bp);
        enemy.AddCrewMember(drone.get(), 1);
        const Point seen = crew->GetLocation();
        const Point unseen = drone->GetLocation();
        ASSERT_NE(seen, unseen);

        Clear();
        enemy.OnRender(true, false);
        const std::string what = *c.equipment ? c.equipment : "no scanner";
        ExpectAt(seen.x, seen.y, c.crew, what + ": crew member");
        ExpectAt(seen.x - 12, seen.y, DARK_ROOM, what + ": beside the crew member");
        ExpectAt(unseen.x, unseen.y, DARK_ROOM, what + ": crew drone");
        ExpectAt(50, 90, ROOM_FLOOR, what + ": the lit room");
        enemy.vCrewList.clear();
    }
}

// The charge box of a powered enemy weapon showing its charge, yellow
// (255, 255, 50), 10 right of its 20-pixel sprite on mount 4: from (225,
// 130).  None on the player's ship, while the enemy jumps away or once it
// is destroyed.
TEST_F(ShipManagerDraw, EnemyChargeBarsOnlyWhileInPlay)
{
    struct Case {
        const char *what;
        int shipId;
        bool jumping, destroyed;
        Rgb box;
    } cases[] = {
        {"enemy", 1, false, false, {255, 255, 50}},
        {"player", 0, false, false, BLACK},
        {"enemy jumping away", 1, true, false, BLACK},
        {"enemy destroyed", 1, false, true, BLACK},
    };
    for (const Case &c : cases) {
        ships.clear();
        ship_fixtures::ResetShipTables();
        ShipManager &s = Make(c.shipId);
        auto *arty = new ArtillerySystem(&artillery, 1, c.shipId, 1);
        s.artillerySystems.push_back(arty);
        Install(s, arty);
        arty->GetWeapon()->weaponVisual.bPowered = true;
        arty->GetWeapon()->weaponVisual.bShowCharge = true;
        s.RenderWeapons();  // places the weapon on its mount
        if (c.jumping) s.jumpAnimation.Start(0.0f);
        s.bDestroyed = c.destroyed;
        Clear();
        s.RenderChargeBars();
        ExpectAt(230, 140, c.box, c.what);
        ExpectAt(222, 140, BLACK, std::string(c.what) + ", left of the box");
    }
}

}  // namespace

}  // namespace ShipManagerDraw_test
