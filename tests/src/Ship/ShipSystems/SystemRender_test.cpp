// labels: render
// A system's floor, console glow and room icon drawn on Mesa with SDL's
// offscreen driver and read back as pixels.  The images are flat colours
// made here: the floor one colour, the glow green on its left half and blue
// on its right, so that every turn of the glow shows where its halves land.

#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "render_frame.h"
#include "ship_fixtures.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace SystemRender_test {

namespace {

constexpr int W = 200, H = 120;

struct RGB {
    int r, g, b;
};

struct Frame {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(W) * H * 4);

    static Frame read()
    {
        Frame f;
        EXPECT_EQ(graphics_read_pixels(0, 0, W, H, f.rgba.data()), 1);
        return f;
    }
    RGB at(int x, int y) const
    {
        const uint8_t *p = &rgba[(size_t(H - 1 - y) * W + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

void ExpectPixel(const Frame &f, int x, int y, RGB want, const std::string &label)
{
    const RGB got = f.at(x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2)
        << label << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << "," << got.b << " want "
        << want.r << "," << want.g << "," << want.b;
}

// Opaque flat pixels, the left `split` columns in one colour, the rest in
// the other.
int MakeTexture(int w, int h, int split, RGB left, RGB right)
{
    return render_frame::make_texture(w, h, [=](int x, int) {
        const RGB c = x < split ? left : right;
        return render_frame::Rgba{c.r, c.g, c.b};
    });
}

class SystemRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        ship_fixtures::BuildThreeRooms(ship);
        ShipSystem::glowInfo.clear();
    }
    void TearDown() override
    {
        ResourceControl &rc = ResourceControl::GlobalResources;
        for (auto &[name, record] : added) {
            rc.images.erase(name);
            texture_destroy(record->id_);
            delete record;
        }
        ShipSystem::glowInfo.clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    void AddImage(const std::string &name, int w, int h, int split, RGB left, RGB right)
    {
        const int id = MakeTexture(w, h, split, left, right);
        ASSERT_NE(id, 0);
        GL_Texture *record = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = record;
        added.emplace_back("img/" + name, record);
    }

    static void StartDrawing() { render_frame::begin_frame(W, H); }

    std::vector<std::pair<std::string, GL_Texture *>> added;
    ship_fixtures::TestShip ship{0};
};

TEST_F(SystemRender, FloorAtThreeQuartersAndGlowTurnedByDirection)
{
    const RGB red{200, 40, 40}, green{40, 200, 40}, blue{40, 40, 200};
    AddImage("ship/interior/room_test.png", 70, 35, 70, red, red);
    for (const char *n : {"1", "2", "3"}) AddImage(std::string("ship/interior/gtest") + n + ".png", 20, 10, 10, green, blue);

    // Over black at 0.75: the floor (150, 30, 30); a glow colour over the
    // floor 0.75 of it plus 0.25 of the floor.
    const RGB floor{150, 30, 30};
    const RGB greenOnFloor{68, 158, 38}, blueOnFloor{68, 38, 158};
    // Room 1 has its corner at (105, 35); the glow square's corner is 10, 5
    // into it.  Upright the glow covers x 115..135, y 40..50; a quarter turn
    // about its centre stands it in x 115..125, y 40..60, its left half on
    // top for a clockwise turn.
    struct Case {
        int direction;
        RGB upperLeft;   // (119, 44)
        RGB upperRight;  // (131, 44)
        RGB lowerLeft;   // (119, 56)
    } cases[] = {
        {2, greenOnFloor, blueOnFloor, floor},
        {0, blueOnFloor, greenOnFloor, floor},
        {1, greenOnFloor, floor, blueOnFloor},
        {3, blueOnFloor, floor, greenOnFloor},
    };
    for (const Case &c : cases) {
        ShipSystem::glowInfo["room_test"] = ComputerGlowInfo{"gtest", 10, 5, c.direction};
        ShipSystem engines(SYSTEM_ENGINES, 1, 0, 2);
        engines.SetFloorImage("room_test");
        StartDrawing();
        engines.OnRenderFloor();
        ASSERT_EQ(engines.computerLevel, 1);
        const Frame f = Frame::read();
        CSurface::FinishFrame();
        const std::string label = "direction " + std::to_string(c.direction);
        ExpectPixel(f, 119, 44, c.upperLeft, label);
        ExpectPixel(f, 131, 44, c.upperRight, label);
        ExpectPixel(f, 119, 56, c.lowerLeft, label);
        ExpectPixel(f, 170, 65, floor, label);
        // The floor image is one square tall: the rest of the room stays bare.
        ExpectPixel(f, 140, 90, RGB{0, 0, 0}, label);
    }

    // An unboostable system gets no glow.
    ShipSystem::glowInfo["room_test"] = ComputerGlowInfo{"gtest", 10, 5, 2};
    ShipSystem oxygen(SYSTEM_OXYGEN, 1, 0, 2);
    oxygen.SetFloorImage("room_test");
    StartDrawing();
    oxygen.OnRenderFloor();
    const Frame f = Frame::read();
    CSurface::FinishFrame();
    ExpectPixel(f, 119, 44, floor, "oxygen");
}

TEST_F(SystemRender, RoomIconColourByStatus)
{
    AddImage("icons/s_engines_overlay.png", 16, 16, 16, RGB{255, 255, 255}, RGB{255, 255, 255});
    AddImage("icons/s_engines_overlay2.png", 20, 20, 20, RGB{255, 255, 255}, RGB{255, 255, 255});
    // The icon is centred on the room's centre (140, 70): x 132..148; its
    // border two pixels further out.
    struct Case {
        int damage;
        bool selected;
        RGB centre;
        RGB rim;  // (131, 70)
    } cases[] = {
        {0, false, {125, 125, 125}, {0, 0, 0}},
        {1, false, {255, 153, 76}, {0, 0, 0}},
        {3, false, {255, 0, 0}, {0, 0, 0}},
        {0, true, {255, 255, 50}, {255, 255, 50}},
    };
    for (const Case &c : cases) {
        ShipSystem engines(SYSTEM_ENGINES, 1, 0, 3);
        engines.AddDamage(c.damage);
        if (c.selected) engines.SetSelected(Selectable::STATE_SELECTED);
        StartDrawing();
        engines.OnRender();
        const Frame f = Frame::read();
        CSurface::FinishFrame();
        const std::string label = "damage " + std::to_string(c.damage) + (c.selected ? " selected" : "");
        ExpectPixel(f, 140, 70, c.centre, label);
        ExpectPixel(f, 131, 70, c.rim, label);
        ExpectPixel(f, 127, 70, RGB{0, 0, 0}, label);
    }
}

}  // namespace

}  // namespace SystemRender_test
