// labels: render
// Crew sprites and health bars drawn through the whole stack on Mesa and read
// back.  The sheets are flat fixtures entered under the names the crew asks
// for ("female" sheets: a new crew member is not male), so every expected
// colour follows from the tints and the blending.

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"

namespace CrewRender_test {

namespace {

const int W = 120, H = 80;

struct Rgb {
    int r, g, b;
};

// The body of the fixture sprite fills frame pixels 9..25 in both axes, its
// silhouette 5..29, so an outline ring shows around the body.
bool InBody(int x, int y)
{
    return x >= 9 && x <= 25 && y >= 9 && y <= 25;
}
bool InSilhouette(int x, int y)
{
    return x >= 5 && x <= 29 && y >= 5 && y <= 29;
}

// Walking frames of flat colours, one per frame.
const Rgb kFrameColour[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

class CrewRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        std::string xml = "<Zarvel><animSheet name=\"crew_fx\" w=\"140\" h=\"35\" fw=\"35\" fh=\"35\">none.png</animSheet>";
        for (const char *name : {"human_walk_down", "human_walk_right", "human_walk_up", "human_walk_left"}) {
            xml += std::string("<anim name=\"") + name +
                   "\"><sheet>crew_fx</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>";
        }
        xml += "</Zarvel>";
        AnimationControl::Animations.ReadAnimations(xml, "crew_render.xml");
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
        render_frame::close_display();
    }

    void SetUp() override
    {
        render_frame::begin_frame(W, H);
        CFPS::FPSControl.SpeedFactor = 1.0f;
        ShipObject::shipInfoList.assign(2, ShipInfo());
    }
    void TearDown() override { render_frame::end_frame(); }

    static std::vector<std::pair<std::string, GL_Texture *>> &Images()
    {
        static std::vector<std::pair<std::string, GL_Texture *>> images;
        return images;
    }

    // Enters (or replaces) an unfiltered image under a package name.
    static void SetImage(const std::string &name, int w, int h, const std::function<render_frame::Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        GL_Texture *texture = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = texture;
        Images().emplace_back(name, texture);
    }

    // A sheet of four 35 x 35 frames with the fixture's shapes.
    static void SetSprite(const std::function<render_frame::Rgba(int frame, int x, int y)> &base, bool outline)
    {
        SetImage("people/female_base.png", 140, 35, [&](int x, int y) { return base(x / 35, x % 35, y); });
        SetImage("people/female_color.png", 140, 35, [&](int x, int y) {
            const bool on = outline && InSilhouette(x % 35, y);
            return render_frame::Rgba{255, 255, 255, on ? 255 : 0};
        });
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

render_frame::Rgba WhiteBody(int, int x, int y)
{
    return {255, 255, 255, InBody(x, y) ? 255 : 0};
}

// The sprite's top-left is its position - (17, 17): frame pixel (x, y) lands
// on (px - 17 + x, py - 17 + y).
TEST_F(CrewRenderTest, SelectedPlayerCrewIsTintedGreenWithAGreenOutline)
{
    SetSprite(WhiteBody, true);
    CrewAnimation anim(0, "human", Pointf(60, 40), false);
    anim.OnRender(1.0f, CrewMember::SELECTED, false);
    // Body: white tinted (0.5, 1, 0.5).
    ExpectAt(60, 40, {128, 255, 128}, "slot centre");
    ExpectAt(60 - 17 + 9, 40, {128, 255, 128}, "body's left edge");
    // Outline (100, 255, 100), 1.125 times the silhouette about the frame's
    // centre: frame x 6 is inside it, left of the body.
    ExpectAt(60 - 17 + 6, 40, {100, 255, 100}, "outline left of the body");
    ExpectAt(60 - 17 + 27, 40, {100, 255, 100}, "outline right of the body");
    ExpectAt(60 - 17 + 1, 40, {0, 0, 0}, "outside the outline");
}

TEST_F(CrewRenderTest, GhostIsDrawnAtHalfAlpha)
{
    SetSprite(WhiteBody, true);
    CrewAnimation ghost(0, "ghost", Pointf(60, 40), false);
    ghost.OnRender(1.0f, CrewMember::NOT_SELECTED, false);
    // Yellow (255, 255, 50) outline at half alpha over black, then the white
    // body at half alpha over that.
    ExpectAt(60 - 17 + 6, 40, {128, 128, 25}, "outline");
    ExpectAt(60, 40, {191, 191, 140}, "body");
}

TEST_F(CrewRenderTest, WalkingShowsEachFrameForAQuarterOfItsCycle)
{
    SetSprite(
        [](int frame, int, int) {
            const Rgb c = kFrameColour[frame];
            return render_frame::Rgba{c.r, c.g, c.b, 255};
        },
        false);
    struct Case {
        bool stims;
        std::vector<std::pair<int, int>> updatesToFrame;
    };
    // Each update is 0.0625 s.  Without stims frame k shows from 0.25 k s;
    // with them the cycle is 0.7 s from the second update on (the first
    // advances under the strip's own 1 s), so frame k shows from 0.175 k s,
    // and after 0.7 s the cycle starts again.
    const Case cases[] = {
        {false, {{1, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {12, 3}, {15, 3}, {17, 0}}},
        {true, {{2, 0}, {3, 1}, {5, 1}, {6, 2}, {9, 3}, {12, 3}, {13, 0}}},
    };
    for (const Case &c : cases) {
        ShipObject::shipInfoList.assign(2, ShipInfo());
        CrewAnimation anim(0, "human", Pointf(60, 40), false);
        if (c.stims) ASSERT_TRUE(anim.AddAugmentation("CREW_STIMS"));
        int done = 0;
        for (const auto &[updates, frame] : c.updatesToFrame) {
            for (; done < updates; ++done) anim.OnUpdate(Pointf(60, 40), true, false, false, false, false);
            graphics_clear(0, 0, 0, 1, 1, 0);
            anim.OnRender(1.0f, CrewMember::NOT_SELECTED, false);
            ExpectAt(60, 40, kFrameColour[frame],
                     std::string(c.stims ? "stims, " : "") + "after " + std::to_string(updates) + " updates");
        }
    }
}

// A crew member that draws through an animation the test owns.
class Shown : public CrewMember {
public:
    explicit Shown(int side) : CrewMember(Blank(), side, false, nullptr)
    {
        delete crewAnim;
        crewAnim = anim.get();
    }
    ~Shown() override { crewAnim = nullptr; }

    static CrewBlueprint Blank()
    {
        CrewBlueprint bp;
        bp.name = "human";
        return bp;
    }

    std::unique_ptr<CrewAnimation> anim = std::make_unique<CrewAnimation>(0, "human", Pointf(), false);
};

TEST_F(CrewRenderTest, HealthBarShowsHealthShareOnTheBoxSlot)
{
    const auto clear = [](int, int) { return render_frame::Rgba{0, 0, 0, 0}; };
    SetImage("people/health_box.png", 36, 9, clear);
    SetImage("people/health_box_red.png", 36, 9, clear);
    struct Case {
        const char *what;
        int side;
        float health;
        int selection;
        int width;
        Rgb colour;
    };
    const Case cases[] = {
        {"hurt", 0, 52.0f, CrewMember::NOT_SELECTED, 13, {0, 255, 0}},
        {"full, unselected", 0, 100.0f, CrewMember::NOT_SELECTED, 0, {0, 0, 0}},
        {"full, selected", 0, 100.0f, CrewMember::SELECTED, 25, {0, 255, 0}},
        {"enemy, hurt", 1, 20.0f, CrewMember::NOT_SELECTED, 5, {255, 0, 0}},
    };
    for (const Case &c : cases) {
        graphics_clear(0, 0, 0, 1, 1, 0);
        Shown crew(c.side);
        crew.x = 60.0f;
        crew.y = 40.0f;
        crew.health = {c.health, 100.0f};
        crew.selectionState = c.selection;
        crew.OnRenderHealth();
        // The box's corner is (x - 18, y - 15 - 2), shifted down with the
        // crew; the bar starts 5 right and 3 down of it, 3 high.
        const int left = 60 - 18 + 5;
        const int top = 40 - 17 + 3 + static_cast<int>(crew.PositionShift());
        for (int row = top; row < top + 3; ++row) {
            if (c.width > 0) {
                ExpectAt(left, row, c.colour, std::string(c.what) + ", first column");
                ExpectAt(left + c.width - 1, row, c.colour, std::string(c.what) + ", last column");
            }
            ExpectAt(left + c.width, row, {0, 0, 0}, std::string(c.what) + ", past the bar");
        }
        ExpectAt(left + 1, top - 1, {0, 0, 0}, std::string(c.what) + ", above the bar");
        ExpectAt(left + 1, top + 3, {0, 0, 0}, std::string(c.what) + ", below the bar");
    }
}

}  // namespace

}  // namespace CrewRender_test
