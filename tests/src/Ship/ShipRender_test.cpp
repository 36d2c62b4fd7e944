// labels: render
// Room floors, the low-oxygen stripes and door frames drawn through the
// whole stack on Mesa and read back.  The images are flat-coloured
// fixtures entered under the package names the rooms and doors ask for, so
// every expected colour follows from the tint and blend arithmetic.

#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "render_frame.h"

namespace ShipRender_test {

namespace {

const int W = 140, H = 140;

struct Rgb {
    int r, g, b;
};

// Door sheet cell colours: red by row from the top, green by column.
Rgb SheetCell(int column, int row)
{
    return {40 + 50 * row, 40 + 50 * column, 200};
}

class ShipRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        AddImage("effects/low_o2_stripes_2x2.png", 70, 70, [](int, int) { return Rgb{255, 255, 255}; });
        AddImage("effects/door_sheet.png", 175, 175, [](int x, int y) { return SheetCell(x / 35, y / 35); });
    }
    static void TearDownTestSuite()
    {
        texture_apply(0, 0);
        for (Image &image : Images()) {
            ResourceControl::GlobalResources.images.erase("img/" + image.name);
            texture_destroy(image.texture->id_);
            delete image.texture;
        }
        Images().clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        render_frame::begin_frame(W, H);
        CFPS::FPSControl.SpeedFactor = 1.0f;
    }
    void TearDown() override { render_frame::end_frame(); }

    struct Image {
        std::string name;
        GL_Texture *texture;
    };
    static std::vector<Image> &Images()
    {
        static std::vector<Image> images;
        return images;
    }

    static void AddImage(const std::string &name, int w, int h, const std::function<Rgb(int, int)> &colour)
    {
        const int id = render_frame::make_texture(w, h, [&colour](int x, int y) {
            const Rgb c = colour(x, y);
            return render_frame::Rgba{c.r, c.g, c.b};
        });
        ASSERT_NE(id, 0);
        GL_Texture *texture = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = texture;
        Images().push_back({name, texture});
    }

    static Rgb At(int x, int y)
    {
        const render_frame::Rgba p = render_frame::pixel_at(x, y, H);
        return {p.r, p.g, p.b};
    }
    static void ExpectAt(int x, int y, Rgb want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, {want.r, want.g, want.b}), "") << what;
    }
};

// Floor tint a = (int)((100 - O2) / 4): red 230 + a, green 226 - 2a, blue
// 219 - 2a.  The stripes are white at half alpha over the floor.
TEST_F(ShipRenderTest, FloorReddensAsOxygenFallsAndStripesShowAtFivePercent)
{
    struct Case {
        float oxygen;
        Rgb floor;
        bool stripes;
    } cases[] = {
        {100.0f, {230, 226, 219}, false},
        {50.0f, {242, 202, 195}, false},
        {0.0f, {255, 176, 169}, true},
        {5.01f, {253, 180, 173}, false},  // a = (int)23.7475 = 23
        {5.0f, {253, 180, 173}, true},
    };
    for (const Case &c : cases) {
        graphics_clear(0, 0, 0, 1, 1, 0);
        Room room(0, 1, 1, 2, 2, 0);  // pixels 35 to 105
        room.lastO2 = c.oxygen;
        room.OnRenderFloor(1.0f, false);
        room.OnRenderO2Low(1.0f);
        const Rgb f = c.floor;
        const Rgb want = c.stripes ? Rgb{(f.r + 255 + 1) / 2, (f.g + 255 + 1) / 2, (f.b + 255 + 1) / 2} : f;
        const std::string what = "oxygen " + std::to_string(c.oxygen);
        for (const auto &[x, y] : {std::pair{36, 36}, std::pair{70, 70}, std::pair{104, 104}}) {
            ExpectAt(x, y, want, what);
        }
        ExpectAt(34, 70, {0, 0, 0}, what + ", left of the room");
        ExpectAt(70, 105, {0, 0, 0}, what + ", below the room");
    }
}

// A door at grid corner (1, 1) draws its 35-pixel frame from (18, 35) when
// vertical and from (35, 18) when horizontal (turned a quarter about its
// corner).  Level 0 tints the door (1, 0.6, 0.6).
TEST_F(ShipRenderTest, DoorShowsItsStatesCellOfTheSheet)
{
    struct Case {
        const char *what;
        bool vertical;
        int level, hacked;
        bool open, broken;
        Rgb want;
    } cases[] = {
        {"level 1 closed", true, 1, 0, false, false, SheetCell(0, 0)},
        {"level 0 closed, tinted", true, 0, 0, false, false, {40, 24, 120}},
        {"level 2 closed", true, 2, 0, false, false, SheetCell(0, 1)},
        {"level 3 closed", true, 3, 0, false, false, SheetCell(0, 2)},
        {"level 4 closed", true, 4, 0, false, false, SheetCell(0, 3)},
        {"hacked", true, 2, 1, false, false, SheetCell(0, 4)},
        {"level 3 open", true, 3, 0, true, false, SheetCell(4, 2)},
        {"level 2 broken open", true, 2, 0, false, true, SheetCell(3, 1)},
        {"horizontal level 4 open", false, 4, 0, true, false, SheetCell(4, 3)},
    };
    for (const Case &c : cases) {
        graphics_clear(0, 0, 0, 1, 1, 0);
        Door door(0, 1, 35, 35, c.vertical, 0, 1);
        door.iHacked = c.hacked;
        door.SetBlastDoor(c.level);
        if (c.open) door.Open();
        if (c.broken) {
            while (!door.IsBrokenOpen()) door.ApplyDamage(1.0f);
            for (int i = 0; i < 16; i++) door.OnLoop();  // past the red of the last hit
        } else {
            door.OnLoop();
            door.AccelerateAnimation();
        }
        door.OnRender(1.0f, false, false);
        const int left = c.vertical ? 18 : 35;
        const int top = c.vertical ? 35 : 18;
        for (const auto &[dx, dy] : {std::pair{2, 2}, std::pair{17, 17}, std::pair{32, 32}, std::pair{2, 32}}) {
            ExpectAt(left + dx, top + dy, c.want, c.what);
        }
        ExpectAt(left - 2, top + 17, {0, 0, 0}, std::string(c.what) + ", left of the frame");
        ExpectAt(left + 17, top + 37, {0, 0, 0}, std::string(c.what) + ", below the frame");
    }
}

}  // namespace

}  // namespace ShipRender_test
