// labels: render
// Crew drones drawn through the whole stack on Mesa and read back: the power
// pictures (body as drawn, light in the owner's colour), nothing for a stored
// drone, and the ion intruder's glow and blast.  The sheets are flat
// fixtures entered under the names the drones ask for, so every expected
// colour follows from the tints and the blending.

#include "Gameplay/CrewDrone.h"
#include "Gameplay/CrewDroneAnimations.h"

#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMemberFactory.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "render_frame.h"

namespace CrewDroneRender_test {

namespace {

const int W = 120, H = 80;

struct Rgb {
    int r, g, b;
};

// Frame pixels 9..25 hold the body, 14..20 the light.
bool InBody(int x, int y) { return x >= 9 && x <= 25 && y >= 9 && y <= 25; }
bool InLight(int x, int y) { return x >= 14 && x <= 20 && y >= 14 && y <= 20; }

// The body grey of each strip by texel row from the top: a strip's row counts
// up from the sheet's bottom edge, so switching on (row 0) is the lower half,
// 255, and switching off (row 1) the upper half, 128.
int BodyGrey(int texelRow) { return texelRow == 1 ? 255 : 128; }

class CrewDroneRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        // Power strips of three frames: on in row 0, off in row 1.
        std::string xml = "<Zarvel><animSheet name=\"drone_fx\" w=\"105\" h=\"70\" fw=\"35\" fh=\"35\">none.png</animSheet>"
                          "<anim name=\"battle_power_up\"><sheet>drone_fx</sheet><desc length=\"3\" x=\"0\" y=\"0\"/>"
                          "<time>0.3</time></anim>"
                          "<anim name=\"battle_power_down\"><sheet>drone_fx</sheet><desc length=\"3\" x=\"0\" y=\"1\"/>"
                          "<time>0.3</time></anim>"
                          "<animSheet name=\"blast_fx\" w=\"40\" h=\"20\" fw=\"20\" fh=\"20\">blast.png</animSheet>"
                          "<anim name=\"explosion_big1_ion\"><sheet>blast_fx</sheet><desc length=\"2\" x=\"0\" y=\"0\"/>"
                          "<time>0.5</time></anim>"
                          "<animSheet name=\"glow_fx\" w=\"35\" h=\"35\" fw=\"35\" fh=\"35\">glow.png</animSheet>"
                          "<anim name=\"boarder_ion_glow\"><sheet>glow_fx</sheet><desc length=\"1\" x=\"0\" y=\"0\"/>"
                          "<time>1</time></anim>"
                          "<anim name=\"boarder_ion_ion\"><sheet>glow_fx</sheet><desc length=\"1\" x=\"0\" y=\"0\"/>"
                          "<time>0.5</time></anim></Zarvel>";
        const auto clear = [](int, int) { return render_frame::Rgba{0, 0, 0, 0}; };
        SetImage("people/battle_base.png", 105, 70, [](int x, int y) {
            const int g = BodyGrey(y / 35);
            return render_frame::Rgba{g, g, g, InBody(x % 35, y % 35) ? 255 : 0};
        });
        SetImage("people/battle_layer1.png", 105, 70, [](int x, int y) {
            return render_frame::Rgba{255, 255, 255, InLight(x % 35, y % 35) ? 255 : 0};
        });
        SetImage("people/battle_color.png", 105, 70, clear);
        for (const char *name : {"people/boarder_ion_base.png", "people/boarder_ion_color.png",
                                 "people/boarder_ion_layer1.png"}) {
            SetImage(name, 35, 35, clear);
        }
        SetImage("blast.png", 40, 20, [](int, int) { return render_frame::Rgba{255, 255, 255, 255}; });
        SetImage("glow.png", 35, 35, [](int, int) { return render_frame::Rgba{255, 255, 255, 255}; });
        // The sheets exist before the animations are read from them.
        AnimationControl::Animations.ReadAnimations(xml, "crew_drone_render.xml");
    }
    static void TearDownTestSuite()
    {
        texture_apply(0, 0);
        for (auto &[name, texture] : Images()) {
            ResourceControl::GlobalResources.images.erase("img/" + name);
            texture_destroy(texture->id_);
            delete texture;
        }
        Images().clear();
        CrewMemberFactory::Factory.Restart();
        render_frame::close_display();
    }

    void SetUp() override
    {
        render_frame::begin_frame(W, H);
        CFPS::FPSControl.SpeedFactor = 1.0f;
        ShipObject::shipInfoList.assign(2, ShipInfo());
        bp.name = "BATTLE";
        bp.type = DRONE_BATTLE;
    }
    void TearDown() override
    {
        CrewMemberFactory::Factory.Restart();
        render_frame::end_frame();
    }

    static std::vector<std::pair<std::string, GL_Texture *>> &Images()
    {
        static std::vector<std::pair<std::string, GL_Texture *>> images;
        return images;
    }

    static void SetImage(const std::string &name, int w, int h, const std::function<render_frame::Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        GL_Texture *texture = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = texture;
        Images().emplace_back(name, texture);
    }

    // A drone of that side standing on its slot at (60, 40).
    BattleDrone *Standing(int side)
    {
        BattleDrone *drone = CrewMemberFactory::Factory.CreateBattleDrone(side, &bp);
        drone->SetDeployed(true);
        drone->x = 60.0f;
        drone->y = 40.0f;
        drone->currentSlot.worldLocation = Point(60, 40);
        return drone;
    }

    static void ExpectAt(int x, int y, Rgb want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, {want.r, want.g, want.b}), "") << what;
    }

    DroneBlueprint bp;
};

// The picture's corner is the position - (17, 17), 3 lower for the crew
// member's shift: frame pixel (fx, fy) lands on (43 + fx, 26 + fy).
constexpr int LEFT = 60 - 17, TOP = 40 - 17 + 3;

TEST_F(CrewDroneRender, PowerPicturesShowTheBodyAndTheOwnersLight)
{
    struct Case {
        const char *what;
        int side;
        bool switchingOn;  // the power-up running, else unpowered on its slot
        int grey;
        Rgb light;
    } cases[] = {
        {"player's, off", 0, false, 128, {100, 255, 100}},
        {"enemy's, off", 1, false, 128, {255, 50, 50}},
        {"player's, switching on", 0, true, 255, {100, 255, 100}},
        {"enemy's, switching on", 1, true, 255, {255, 50, 50}},
    };
    for (const Case &c : cases) {
        graphics_clear(0, 0, 0, 1, 1, 0);
        BattleDrone *drone = Standing(c.side);
        if (c.switchingOn) drone->SetPowered(true);
        ASSERT_EQ(drone->PositionShift(), 3.0f);
        drone->OnRender(false);
        ExpectAt(LEFT + 17, TOP + 17, c.light, std::string(c.what) + ", light");
        ExpectAt(LEFT + 10, TOP + 10, {c.grey, c.grey, c.grey}, std::string(c.what) + ", body");
        ExpectAt(LEFT + 3, TOP + 17, {0, 0, 0}, std::string(c.what) + ", beside the body");
    }
}

TEST_F(CrewDroneRender, StoredDronesAndOutlinePassesDrawNothing)
{
    BattleDrone *drone = Standing(0);
    drone->OnRender(true);
    ExpectAt(LEFT + 17, TOP + 17, {0, 0, 0}, "outline pass");
    drone->SetDeployed(false);
    drone->OnRender(false);
    ExpectAt(LEFT + 17, TOP + 17, {0, 0, 0}, "stored");
    ExpectAt(LEFT + 10, TOP + 10, {0, 0, 0}, "stored");
}

TEST_F(CrewDroneRender, IonBlastIsCentredInTheIonColourAndTheGlowFadesIn)
{
    IonDroneAnimation anim(1, Pointf(60.0f, 40.0f), true);
    ASSERT_EQ(anim.ionExplosion.GetFrameWidth(), 20);

    // Half a second into the charge's glow: white at half opacity over the
    // drone's (empty) sprite, on the sprite's 35 x 35 square.
    anim.ionAnimation.Start(true);
    anim.ionEffect = 0.5f;
    anim.OnRender(1.0f, 0, false);
    ExpectAt(60, 40, {128, 128, 128}, "glow at half");
    ExpectAt(60 - 17, 40 - 17, {128, 128, 128}, "glow's corner");
    ExpectAt(60 - 18, 40, {0, 0, 0}, "left of the glow");

    graphics_clear(0, 0, 0, 1, 1, 0);
    anim.ionEffect = 1.25f;
    ASSERT_TRUE(anim.FireShot());
    anim.OnRenderProps();
    // A 20 x 20 blast about (60, 40): columns and rows 50..69.
    ExpectAt(60, 40, {133, 231, 237}, "blast centre");
    ExpectAt(50, 30, {133, 231, 237}, "blast's first pixel");
    ExpectAt(69, 49, {133, 231, 237}, "blast's last pixel");
    ExpectAt(49, 40, {0, 0, 0}, "left of the blast");
    ExpectAt(70, 40, {0, 0, 0}, "right of the blast");
    ExpectAt(60, 50, {0, 0, 0}, "below the blast");
}

}  // namespace

}  // namespace CrewDroneRender_test
