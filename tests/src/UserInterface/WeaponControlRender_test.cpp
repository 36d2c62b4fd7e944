// labels: render
// A weapon box and the aiming display drawn on Mesa and read back.  The
// images are made here, flat, so every expected pixel follows from the
// geometry: white pips, crosshairs of one colour per slot and kind, a beam
// piece of one colour (the red one four columns wide, drawn a slice a
// column; the yellow one a single column, drawn as one quad).  The box stands at (0, 0); its face is the
// translucent grey (100, 100, 100) at a quarter over black, (25, 25, 25).

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "UserInterface/WeaponBox.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"

namespace WeaponControlRender_test {

namespace {

const int W = 240, H = 120;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba FACE{25, 25, 25};
const Rgba READY{120, 255, 120};
const Rgba CHARGING{243, 255, 230};
const Rgba BONUS{255, 250, 90};
const Rgba CROSS1{200, 40, 40};
const Rgba CROSS1_YELLOW{40, 200, 40};
const Rgba CROSS2{40, 40, 200};
const Rgba CROSS2_YELLOW{220, 220, 30};
const Rgba BEAM{230, 60, 60};
const Rgba BEAM_YELLOW{230, 230, 60};

class WeaponRender : public ::testing::Test {
protected:
    // The boxes and the bar keep the images they first find for the program's
    // life; this suite's own images (and those an earlier suite freed) must not
    // outlive it there.
    static void ForgetKeptImages()
    {
        for (GL_Texture **kept : {&WeaponBox::arrow_off, &WeaponBox::arrow_on, &WeaponBox::clock_off,
                                  &WeaponBox::clock_on, &WeaponBox::charge_off, &WeaponBox::charge_use,
                                  &WeaponBox::charge_on, &WeaponControl::beam_piece_red,
                                  &WeaponControl::beam_piece_yellow}) {
            *kept = nullptr;
        }
    }

    static void SetUpTestSuite()
    {
        ForgetKeptImages();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        auto flat = [](Rgba c) { return [c](int, int) { return c; }; };
        MakeImage("combatUI/icon_chain_on.png", 5, 5, flat(Rgba{255, 255, 255}));
        MakeImage("misc/crosshairs_placed1.png", 52, 52, flat(CROSS1));
        MakeImage("misc/crosshairs_placed1_yellow.png", 52, 52, flat(CROSS1_YELLOW));
        MakeImage("misc/crosshairs_placed2.png", 52, 52, flat(CROSS2));
        MakeImage("misc/crosshairs_placed2_yellow.png", 52, 52, flat(CROSS2_YELLOW));
        MakeImage("misc/beam_center.png", 4, 18, flat(BEAM));
        MakeImage("misc/beam_center_yellow.png", 1, 18, flat(BEAM_YELLOW));
    }

    static void TearDownTestSuite()
    {
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        ForgetKeptImages();
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        blueprint.name = "TEST_LASER";
        blueprint.type = ProjectileFactory::FACTORY_LASER_BLAST;
        blueprint.cooldown = 10.0f;
        blueprint.power = 3;
        blueprint.shots = 1;
        render_frame::begin_frame(W, H);
    }

    void TearDown() override { render_frame::end_frame(); }

    static void MakeImage(const std::string &name, int w, int h, const std::function<Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        made.push_back(std::make_unique<GL_Texture>(id, w, h));
        names.push_back("img/" + name);
        ResourceControl::GlobalResources.images[names.back()] = made.back().get();
    }

    static void Expect(int x, int y, Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    static inline std::vector<std::unique_ptr<GL_Texture>> made;
    static inline std::vector<std::string> names;
    WeaponBlueprint blueprint;
};

// A charged weapon needing 3 bars, 1 of them bonus: bars of 16 x 7 from
// (12, 28) upwards, 8 pixels apart; the lowest in the bonus yellow, the two
// above it filled in the ready green.
TEST_F(WeaponRender, AReadyBoxShowsItsBonusBarAndItsPoweredBars)
{
    ProjectileFactory weapon(&blueprint, 0);
    weapon.powered = true;
    weapon.iBonusPower = 1;
    weapon.chargeLevel = 1;
    weapon.cooldown = {10.0f, 10.0f};
    WeaponBox box(Point(0, 0));
    box.SetWeapon(&weapon);
    box.cooldownMax = 10.0f;
    box.OnRender(false, false);

    Expect(19, 31, BONUS, "bar 1");
    Expect(19, 23, READY, "bar 2");
    Expect(19, 15, READY, "bar 3");
    Expect(19, 7, FACE, "no fourth bar");
    // The bars' own columns only.
    Expect(30, 31, FACE, "right of the bars");
}

// The gauge's bar is 4 wide at x 3 and, for the slowest weapon, 33 high; half
// charged it fills 16.5 pixels up from y 36 in the charging colour.
TEST_F(WeaponRender, TheChargeBarFillsUpFromY36)
{
    ProjectileFactory weapon(&blueprint, 0);
    weapon.powered = true;
    weapon.requiredPower = 0;
    weapon.cooldown = {5.0f, 10.0f};
    WeaponBox box(Point(0, 0));
    box.SetWeapon(&weapon);
    box.cooldownMax = 10.0f;
    box.OnRender(false, false);

    for (int x : {3, 6}) {
        Expect(x, 35, CHARGING, "the bar's foot");
        Expect(x, 21, CHARGING, "the bar's top");
        Expect(x, 18, BLACK, "above the charge");
    }
    Expect(2, 18, BLACK, "left of the bar, inside the frame");
    Expect(7, 21, BLACK, "right of the bar, inside the frame");
    // The frame, 2 wide on the left, 39 high.
    Expect(0, 18, CHARGING, "the frame");
}

// Charge pips stand 11 pixels apart from x 34 + 3 (4 - n), at y 25.
TEST_F(WeaponRender, ChargePipsStandByTheirCount)
{
    struct Row {
        int levels;
        std::vector<int> xs;
    } rows[] = {{2, {40, 51}}, {4, {34, 45, 56, 67}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.levels);
        render_frame::end_frame();
        render_frame::begin_frame(W, H);
        blueprint.chargeLevels = row.levels;
        ProjectileFactory weapon(&blueprint, 0);
        weapon.powered = true;
        weapon.requiredPower = 0;
        weapon.chargeLevel = 0;
        weapon.cooldown = {0.0f, 10.0f};
        WeaponBox box(Point(0, 0));
        box.SetWeapon(&weapon);
        box.cooldownMax = 10.0f;
        box.OnRender(false, false);
        for (int x : row.xs) {
            Expect(x, 25, CHARGING, "a pip's corner");
            Expect(x + 4, 29, CHARGING, "a pip's far corner");
            Expect(x + 5, 27, FACE, "between pips");
        }
        Expect(row.xs.front() - 1, 27, FACE, "before the first pip");
    }
}

// Slot 1 aims plainly, slot 2 on autofire: the second crosshair is yellow.
// Each 52 x 52 image is centred on its aim point.
TEST_F(WeaponRender, EachAimShowsTheCrosshairOfItsSlot)
{
    WeaponControl bar;
    ProjectileFactory first(&blueprint, 0), second(&blueprint, 0);
    const Pointf p1(40.0f, 40.0f), p2(150.0f, 60.0f);
    first.targets = {p1};
    first.targetId = 1;
    second.targets = {p2};
    second.targetId = 1;
    second.autoFiring = true;
    for (ProjectileFactory *weapon : {&first, &second}) {
        auto *box = new WeaponBox(Point(0, 0));
        box->SetWeapon(weapon);
        bar.boxes.push_back(box);
    }
    bar.RenderAiming();

    Expect(14, 14, CROSS1, "crosshair 1, top left");
    Expect(65, 65, CROSS1, "crosshair 1, bottom right");
    Expect(66, 40, BLACK, "right of crosshair 1");
    Expect(124, 34, CROSS2_YELLOW, "crosshair 2, top left");
    Expect(175, 85, CROSS2_YELLOW, "crosshair 2, bottom right");
    Expect(123, 60, BLACK, "left of crosshair 2");
    // Aims at the player's own ship are drawn by the other pass only.
    render_frame::end_frame();
    render_frame::begin_frame(W, H);
    second.targetId = 0;
    bar.RenderAiming();
    Expect(150, 60, BLACK, "no enemy mark for an aim at the own ship");
    bar.RenderSelfAiming();
    Expect(150, 60, CROSS2_YELLOW, "the own-ship pass");
    Expect(40, 40, CROSS1, "the enemy mark from before");
}

// A weapon with a blast radius shows a red disc at a quarter under its
// crosshair; the fifth slot has no crosshair and draws none (nor reads past
// the four it has).
TEST_F(WeaponRender, ABlastRadiusShowsADiscAndSlotsPastFourNoCrosshair)
{
    WeaponControl bar;
    std::vector<std::unique_ptr<ProjectileFactory>> weapons;
    for (int i = 0; i < 5; ++i) {
        weapons.push_back(std::make_unique<ProjectileFactory>(&blueprint, 0));
        auto *box = new WeaponBox(Point(0, 0));
        bar.boxes.push_back(box);
    }
    ProjectileFactory &blast = *weapons[0], &fifth = *weapons[4];
    blast.targets = {Pointf(60.0f, 60.0f)};
    blast.targetId = 1;
    blast.radius = 40;
    fifth.targets = {Pointf(180.0f, 60.0f)};
    fifth.targetId = 1;
    static_cast<WeaponBox *>(bar.boxes[0])->SetWeapon(&blast);
    static_cast<WeaponBox *>(bar.boxes[4])->SetWeapon(&fifth);
    bar.RenderAiming();

    Expect(60, 60, CROSS1, "the crosshair over the disc");
    Expect(95, 60, Rgba{64, 0, 0}, "the disc beyond the crosshair");
    Expect(60, 97, Rgba{64, 0, 0}, "the disc below the crosshair");
    Expect(103, 60, BLACK, "outside the disc");
    Expect(180, 60, BLACK, "no crosshair for slot 5");
}

// A 100-pixel beam is 100 one-pixel columns of the whole 18-pixel image,
// from x one.x - 1, centred on the line; turned 90 degrees it runs down.
TEST_F(WeaponRender, ABeamLineIs18PixelsThickAndAsLongAsTheBeam)
{
    WeaponControl::RenderBeamAiming(Pointf(20.0f, 60.0f), Pointf(120.0f, 60.0f), false);
    for (int x : {19, 60, 118}) {
        Expect(x, 51, BEAM, "the line's top row");
        Expect(x, 68, BEAM, "the line's bottom row");
        Expect(x, 50, BLACK, "above the line");
        Expect(x, 69, BLACK, "below the line");
    }
    Expect(18, 60, BLACK, "before the start");
    Expect(119, 60, BLACK, "past the end");

    WeaponControl::RenderBeamAiming(Pointf(200.0f, 20.0f), Pointf(200.0f, 70.0f), true);
    Expect(191, 40, BEAM_YELLOW, "the autofire line's left column");
    Expect(208, 40, BEAM_YELLOW, "the autofire line's right column");
    Expect(190, 40, BLACK, "left of the line");
    Expect(209, 40, BLACK, "right of the line");
    Expect(200, 68, BEAM_YELLOW, "the line's last row");
    Expect(200, 70, BLACK, "past the end");

    // Coinciding points draw nothing.
    render_frame::end_frame();
    render_frame::begin_frame(W, H);
    WeaponControl::RenderBeamAiming(Pointf(50.0f, 50.0f), Pointf(50.0f, 50.0f), false);
    Expect(50, 50, BLACK, "no line");
    Expect(49, 50, BLACK, "no line");
}

// A column of rows of their own colours, at an angle: one quad over a
// single-column image leaves what a slice per column of an image of the same
// columns, three wide, leaves.
TEST_F(WeaponRender, AOneColumnBeamDrawsWhatItsSlicesDraw)
{
    auto rows = [](int, int y) { return Rgba{uint8_t(y * 14), uint8_t(255 - y * 14), uint8_t(40 + y * 5)}; };
    const int wide = render_frame::make_texture(3, 18, rows);
    const int narrow = render_frame::make_texture(1, 18, rows);
    ASSERT_NE(wide, 0);
    ASSERT_NE(narrow, 0);
    made.push_back(std::make_unique<GL_Texture>(wide, 3, 18));
    WeaponControl::beam_piece_red = made.back().get();
    made.push_back(std::make_unique<GL_Texture>(narrow, 1, 18));
    WeaponControl::beam_piece_yellow = made.back().get();

    auto draw = [](bool narrowPiece) {
        render_frame::end_frame();
        render_frame::begin_frame(W, H);
        WeaponControl::RenderBeamAiming(Pointf(40.0f, 30.0f), Pointf(190.0f, 95.0f), narrowPiece);
        std::vector<unsigned char> pixels(W * H * 4);
        EXPECT_EQ(graphics_read_pixels(0, 0, W, H, pixels.data()), 1);
        return pixels;
    };
    const std::vector<unsigned char> sliced = draw(false);
    const std::vector<unsigned char> single = draw(true);
    ForgetKeptImages();

    int lit = 0, differing = 0;
    for (size_t i = 0; i < sliced.size(); i += 4) {
        lit += sliced[i] + sliced[i + 1] + sliced[i + 2] > 0;
        for (size_t c = 0; c < 3; c++) differing += std::abs(sliced[i + c] - single[i + c]) > 2;
    }
    // 163 columns of 18 rows.
    EXPECT_GT(lit, 2500);
    EXPECT_EQ(differing, 0);
}

}  // namespace

}  // namespace WeaponControlRender_test
