// labels: render
// The armament bar's label tab and a drone box drawn on Mesa and read back.
// The tab image made here colours each of its five pieces differently, so
// where each quad lands shows; font 62 is a hand-made face whose glyphs are
// 10 pixels wide, so a label of n letters measures 10 n.

#include "Gameplay/Drone.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/ArmamentControl.h"
#include "UserInterface/DroneBox.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"
#include "toolkit_faces.h"

namespace ArmamentControlRender_test {

namespace {

const int W = 160, H = 100;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
// The tab's columns: 0-2 the left cap, 3 stretched under the label, 4-38
// the middle, 39 stretched to the right, 40-52 the right cap.
const Rgba LEFT_CAP{200, 40, 40};
const Rgba UNDER_LABEL{40, 200, 40};
const Rgba MIDDLE{40, 40, 200};
const Rgba TO_THE_RIGHT{200, 200, 40};
const Rgba RIGHT_CAP{200, 40, 200};

// A bar with the given label over two slots.
class LabelBar : public ArmamentControl {
public:
    explicit LabelBar(std::string label) : ArmamentControl(3), label(std::move(label)) {}
    int NumArmamentSlots() override { return 2; }
    TextString HolderLabel() override { return TextString(label, true); }
    std::string label;
};

class ArmamentControlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        MakeImage("box_weapons_bottom_label.png", 53, 27, [](int x, int) {
            if (x < 3) return LEFT_CAP;
            if (x == 3) return UNDER_LABEL;
            if (x < 39) return MIDDLE;
            if (x == 39) return TO_THE_RIGHT;
            return RIGHT_CAP;
        });
        // Only its width matters: the tab ends at its right edge, x 120.
        MakeImage("box_weapons_bottom2.png", 120, 89, [](int, int) { return Rgba{0, 0, 0, 0}; });
    }

    static void TearDownTestSuite()
    {
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        toolkit_faces::Install({{62, 10}});
    }

    void TearDown() override { toolkit_faces::Clear(); }

    static void MakeImage(const std::string &name, int w, int h, const std::function<Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        made.push_back(std::make_unique<GL_Texture>(id, w, h));
        names.push_back("img/" + name);
        ResourceControl::GlobalResources.images[names.back()] = made.back().get();
    }

    static inline std::vector<std::unique_ptr<GL_Texture>> made;
    static inline std::vector<std::string> names;
};

// The tab's five quads at y 61, 27 high: the left cap at 18, the stretched
// column from 21 under the label (tw - 11 wide), the middle at tw + 10, the
// second stretched column from tw + 45 and the right cap ending at x 120.
// Pieces drawn later cover earlier ones.  A stretched column that would get
// a negative width (a label under 11 px, or wider than the holder leaves
// room for) is left out rather than drawn backwards over its neighbours.
TEST_F(ArmamentControlRender, TheTabStretchesAroundTheLabelAndNeverFoldsBack)
{
    const struct {
        const char *label;
        std::function<Rgba(int)> column;
    } rows[] = {
        {"ABCD",  // tw 40
         [](int x) {
             if (x < 18) return BLACK;
             if (x < 21) return LEFT_CAP;
             if (x < 50) return UNDER_LABEL;
             if (x < 85) return MIDDLE;
             if (x < 107) return TO_THE_RIGHT;
             if (x < 120) return RIGHT_CAP;
             return BLACK;
         }},
        {"ABCDEFGHIJ",  // tw 100: the right column would span 145 back to 107
         [](int x) {
             if (x < 18) return BLACK;
             if (x < 21) return LEFT_CAP;
             if (x < 107) return UNDER_LABEL;
             if (x < 120) return RIGHT_CAP;
             if (x < 145) return MIDDLE;
             return BLACK;
         }},
        {"",  // tw 0: the middle starts at 10, over the left cap
         [](int x) {
             if (x < 10) return BLACK;
             if (x < 45) return MIDDLE;
             if (x < 107) return TO_THE_RIGHT;
             if (x < 120) return RIGHT_CAP;
             return BLACK;
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        render_frame::begin_frame(W, H);
        LabelBar bar(row.label);
        bar.LinkShip(nullptr);
        CSurface::GL_RenderPrimitive(bar.holderTab);
        render_frame::expect_frame(W, H, [&](int x, int y) { return y >= 61 && y < 88 ? row.column(x) : BLACK; });
        render_frame::end_frame();
    }
}

// A rebuilding drone half way (5 of 10 s) raises a red quarter-opaque bar
// of trunc(0.5 x 39) = 19 rows from the box's bottom, under the face of grey
// (100, 100, 100) at a quarter: black + face = 25; red 64 + face = 73.  The
// outline takes the rebuilding red (255, 100, 100).
TEST_F(ArmamentControlRender, ARebuildingDroneRisesRedFromTheBottom)
{
    Drone drone(0, 0, nullptr);
    drone.destroyedTimer = 5.0f;
    DroneBox box(Point(0, 0));
    box.SetDrone(&drone);
    render_frame::begin_frame(W, H);
    box.OnRender(false, false);
    for (int y = 3; y <= 36; ++y) {
        const Rgba want = y >= 20 ? Rgba{73, 25, 25} : Rgba{25, 25, 25};
        EXPECT_EQ(render_frame::pixel_mismatch(50, y, H, want), "") << "row " << y;
    }
    EXPECT_EQ(render_frame::pixel_mismatch(50, 38, H, Rgba{255, 100, 100}), "");
    EXPECT_EQ(render_frame::pixel_mismatch(50, 45, H, BLACK), "");
    render_frame::end_frame();
}

}  // namespace

}  // namespace ArmamentControlRender_test
