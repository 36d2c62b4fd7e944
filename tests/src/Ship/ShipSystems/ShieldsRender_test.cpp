// labels: render
// The shield image drawn on Mesa and read back over black.  The fixture
// image is flat white, so a pixel inside it is the layer colour times the
// alpha the layers give: 0.4 + 0.6 x layers / 3.5 for the player's ship,
// / 4 for an enemy's, and the super shield's green at its own alpha.

#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include "render_frame.h"
#include "ship_fixtures.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ShieldsRender_test {

namespace {

constexpr int W = 300, H = 200;

class ShieldsRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        PowerManager::powerManagers.clear();
        for (int id : {0, 1}) {
            ships.emplace_back(id);
            PowerManager::GetPowerManager(id)->currentPower.second = 8;
        }
        for (auto &ship : ships) ship_fixtures::BuildThreeRooms(ship);
        render_frame::begin_frame(W, H);
    }
    void TearDown() override
    {
        render_frame::end_frame();
        ResourceControl &rc = ResourceControl::GlobalResources;
        for (auto &[name, record] : added) {
            rc.images.erase(name);
            texture_destroy(record->id_);
            delete record;
        }
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    void AddWhiteImage(const std::string &name, int w, int h)
    {
        const int id = render_frame::make_texture(w, h, [](int, int) { return render_frame::Rgba{255, 255, 255}; },
                                                  false);
        ASSERT_NE(id, 0);
        auto *record = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = record;
        added.emplace_back("img/" + name, record);
    }
    static void Expect(int x, int y, render_frame::Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at " << x << "," << y;
    }

    std::vector<ship_fixtures::TestShip> ships;
    std::vector<std::pair<std::string, GL_Texture *>> added;
};

TEST_F(ShieldsRender, LayersAndSuperShieldOverBlack)
{
    // The player's image at its own size, 100 x 60, centred on (150, 100):
    // x 100..200, y 70..130.
    AddWhiteImage("ship/test_shields1.png", 100, 60);
    Shields player(1, 0, 4, "test");
    player.SetBaseEllipse({Point(150, 100), 110.0f, 70.0f});
    player.shields.power.first = player.shields.power.second = 2;
    player.OnRenderBaseShield(1.0f);
    const int layers2 = static_cast<int>(std::lround(255.0 * (0.4 + 0.6 * 2.0 / 3.5)));  // 189
    for (const auto &[x, y] : {std::pair{150, 100}, std::pair{102, 72}, std::pair{197, 127}}) {
        Expect(x, y, {layers2, layers2, layers2}, "two layers");
    }
    Expect(98, 100, {0, 0, 0}, "left of the image");
    Expect(150, 132, {0, 0, 0}, "below the image");

    // No layer up but a super shield of 3 of 5: the layers draw at alpha 0,
    // the green at 0.6 x 3/5 + 0.4 = 0.76.
    graphics_clear(0, 0, 0, 1, 1, 0);
    player.shields.power.first = 0;
    player.shields.power.super = {3, 5};
    player.OnRenderBaseShield(1.0f);
    Expect(150, 100, {static_cast<int>(std::lround(100 * 0.76)), static_cast<int>(std::lround(255 * 0.76)),
                      static_cast<int>(std::lround(100 * 0.76))},
           "super shield alone");

    // Nothing at all with no layers allowed and no super shield.
    graphics_clear(0, 0, 0, 1, 1, 0);
    player.shields.power = ShieldPower();
    player.OnRenderBaseShield(1.0f);
    Expect(150, 100, {0, 0, 0}, "nothing up");
}

TEST_F(ShieldsRender, EnemyImageStretchedOverItsEllipse)
{
    // 20 x 20 stretched to 2a x 2b = 200 x 120 round (150, 100): x 50..250,
    // y 40..160.  Two layers of an enemy's: 0.4 + 0.6 x 2/4.
    AddWhiteImage("ship/enemy_shields.png", 20, 20);
    Shields enemy(1, 1, 4, "unused");
    enemy.SetBaseEllipse({Point(150, 100), 100.0f, 60.0f});
    enemy.shields.power.first = enemy.shields.power.second = 2;
    enemy.OnRenderBaseShield(1.0f);
    const int v = static_cast<int>(std::lround(255.0 * (0.4 + 0.6 * 2.0 / 4.0)));  // 179
    for (const auto &[x, y] : {std::pair{52, 42}, std::pair{150, 100}, std::pair{247, 157}}) {
        Expect(x, y, {v, v, v}, "two enemy layers");
    }
    Expect(47, 100, {0, 0, 0}, "left of the stretched image");
    Expect(150, 163, {0, 0, 0}, "below it");

    // An enemy shows nothing while no layer is up, even with layers allowed.
    graphics_clear(0, 0, 0, 1, 1, 0);
    enemy.shields.power.first = 0;
    enemy.OnRenderBaseShield(1.0f);
    Expect(150, 100, {0, 0, 0}, "enemy, no layer up");
}

TEST_F(ShieldsRender, LostLayerOpensAHoleWhereTheHitLanded)
{
    // The last layer just lost: the layer still allowed draws at alpha 0, and
    // the lost one (0.4 + 0.6 / 3.5) stays drawn outside a hole of 1000 x
    // the effect's progress round the hit, here 0.02: a 20-pixel radius.
    AddWhiteImage("ship/test_shields1.png", 100, 60);
    AddWhiteImage("ship/enemy_shields.png", 100, 60);
    const int lost = static_cast<int>(std::lround(255.0 * (0.4 + 0.6 / 3.5)));  // 146
    for (const int ship : {0, 1}) {
        graphics_clear(0, 0, 0, 1, 1, 0);
        Shields s(1, ship, 2, "test");
        s.SetBaseEllipse({Point(150, 100), 50.0f, 30.0f});
        s.shields.power.first = 0;
        s.shields.power.second = 1;
        s.shieldsDown.Start(0.0f);
        s.shieldsDown.SetProgress(0.02f);
        s.shieldsDownPoint = Pointf(130.0f, 100.0f);
        s.OnRenderBaseShield(1.0f);
        if (ship == 0) {
            Expect(130, 100, {0, 0, 0}, "inside the hole");
            Expect(145, 100, {0, 0, 0}, "inside the hole, 15 px off");
            Expect(175, 100, {lost, lost, lost}, "outside the hole");
            Expect(130, 125, {lost, lost, lost}, "below the hole");
        } else {
            // An enemy's shield never shows the effect, nor a layer not up.
            Expect(175, 100, {0, 0, 0}, "enemy");
        }
    }
}

}  // namespace

}  // namespace ShieldsRender_test
