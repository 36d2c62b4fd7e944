// labels: render
// The clone pod drawn on Mesa with SDL's offscreen driver: its floor, the
// growing body and the gas over it while the bay works, and its lid over
// all.  The images are flat opaque patches made here, each overlapping the
// others in a different place, so the order they are drawn in shows in the
// pixels where they meet.

#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "render_frame.h"
#include "ship_fixtures.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CloneRender_test {

namespace {

constexpr int W = 200, H = 120;

using render_frame::Rgba;

const Rgba RED{200, 0, 0}, GREEN{0, 200, 0}, BLUE{0, 0, 200}, YELLOW{200, 200, 0}, CLEAR{0, 0, 0, 0};

class CloneRender : public ::testing::Test {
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
        ship_fixtures::SetSpeedFactor(1.0f);
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        ship_fixtures::BuildThreeRooms(ship);
        // The floor: all red; the gas: blue in its left 10 columns; the lid:
        // yellow in its top 5 rows; the body: a green 20 x 20 frame.
        AddImage("ship/interior/clone_bottom.png", 35, 35, [](int, int) { return RED; });
        AddImage("ship/interior/clone_gas.png", 35, 35, [](int x, int) { return x < 10 ? BLUE : CLEAR; });
        AddImage("ship/interior/clone_top.png", 35, 35, [](int, int y) { return y < 5 ? YELLOW : CLEAR; });
        GL_Texture *body = AddImage("people/body_test.png", 20, 20, [](int, int) { return GREEN; });
        AnimationDescriptor frame;
        frame.numFrames = 1;
        frame.imageWidth = frame.imageHeight = frame.frameWidth = frame.frameHeight = 20;
        AnimationControl::Animations.animations["human_clone"] = Animation(body, 1.0f, frame, Pointf(0.0f, 0.0f));
    }
    void TearDown() override
    {
        CrewMemberFactory::Factory.Restart();
        AnimationControl::Animations.animations.erase("human_clone");
        ResourceControl &rc = ResourceControl::GlobalResources;
        for (auto &[name, record] : added) {
            rc.images.erase(name);
            texture_destroy(record->id_);
            delete record;
        }
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    GL_Texture *AddImage(const std::string &name, int w, int h, const std::function<Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        EXPECT_NE(id, 0);
        auto *record = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = record;
        added.emplace_back("img/" + name, record);
        return record;
    }

    static void Expect(int x, int y, Rgba want, const std::string &label)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << label << " at " << x << ", " << y;
    }

    ship_fixtures::TestShip ship{0};
    std::vector<std::pair<std::string, GL_Texture *>> added;
};

TEST_F(CloneRender, FloorThenBodyAndGasThenLid)
{
    CloneSystem bay(SYSTEM_CLONEBAY, 1, 0, 3);
    while (bay.GetPowerLevel() < 1 && bay.IncreasePower(1, true)) {
    }
    ASSERT_TRUE(bay.Powered());
    CrewBlueprint bp;
    bp.name = "human";
    auto *dead = new CrewMember(bp, 0, false, nullptr);
    CrewMemberFactory::Factory.crewMembers.push_back(dead);
    dead->SetCloneReady(true);
    dead->SetOutOfGame();

    bay.slot = 0;
    bay.OnLoop();

    // Without a place for the pod nothing is drawn.
    bay.slot = -1;
    render_frame::begin_frame(W, H);
    bay.OnRenderFloor();
    Expect(120, 50, Rgba{0, 0, 0}, "no slot");
    render_frame::end_frame();
    bay.slot = 0;

    // Room 1's first square has its corner at (105, 35): the floor, gas and
    // lid cover x 105..139, y 35..69; the body sits 8 pixels lower, x
    // 105..124, y 43..62.
    struct Case {
        const char *label;
        bool powered;
        Rgba body;       // (120, 50): body only
        Rgba gasOnBody;  // (110, 50)
    } cases[] = {{"cloning", true, GREEN, BLUE}, {"unpowered", false, RED, RED}};
    for (const Case &c : cases) {
        if (!c.powered) {
            while (bay.GetPowerLevel() > 0 && bay.DecreasePower(true)) {
            }
            ASSERT_FALSE(bay.Powered());
        }
        render_frame::begin_frame(W, H);
        bay.OnRenderFloor();
        Expect(120, 50, c.body, c.label);
        Expect(110, 50, c.gasOnBody, c.label);
        Expect(110, 66, c.powered ? BLUE : RED, c.label);  // gas on the floor
        Expect(120, 66, RED, c.label);                      // below the body
        Expect(130, 50, RED, c.label);                      // floor alone
        Expect(110, 37, YELLOW, c.label);                   // lid over the gas
        Expect(130, 37, YELLOW, c.label);
        Expect(150, 50, Rgba{0, 0, 0}, c.label);
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace CloneRender_test
