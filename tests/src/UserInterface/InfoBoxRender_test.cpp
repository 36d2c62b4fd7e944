// labels: render
// The information box's level table drawn on Mesa and read back: rows a
// system cannot reach in the dark colour, the others in the light one with
// the scrap mark at their left end, and the panel's pieces drawn over them.
// The pieces are made here: transparent but for one blue stripe.

#include "UserInterface/InfoBox.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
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

namespace InfoBoxRender_test {

namespace {

const int W = 200, H = 240;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba CLEAR{0, 0, 0, 0};
const Rgba WHITE{255, 255, 255};
const Rgba BLUE{20, 40, 240};
const Rgba OFF{53, 43, 45};
const Rgba ON{127, 104, 107};

class InfoBoxRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        // Left 80, centre 30, right 20: one centre piece in a 130-wide panel.
        MakeImage("upgradeUI/details_base_A.png", 80, 232, [](int, int) { return CLEAR; });
        // Texel rows 20-21 of the centre piece, drawn 206 below the anchor.
        MakeImage("upgradeUI/details_base_B.png", 30, 226,
                  [](int, int y) { return y == 20 || y == 21 ? BLUE : CLEAR; });
        MakeImage("upgradeUI/details_base_C.png", 20, 226, [](int, int) { return CLEAR; });
        MakeImage("upgradeUI/details_scrap.png", 24, 24, [](int, int) { return WHITE; });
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
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{0, 6}, {10, 4}});
        render_frame::begin_frame(W, H);
    }
    void TearDown() override
    {
        render_frame::end_frame();
        toolkit_faces::Clear();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::Library.Clear();
    }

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

// Anchored at (0, -200), the rows stand at y 17 + 26i from x 75, each 24
// high and 80 - 65 + 30 = 45 wide (x 75-119).  Sensors at a maximum of 3
// have rows 4-7; rows 0-3 are dark.  The system has no title, so only the
// table is drawn.  Samples keep clear of the texts (costs from x 105 and
// 11 rows down, level texts from x 149).
TEST_F(InfoBoxRender, RowsInTheirTwoColoursUnderThePanel)
{
    InfoBox box;
    box.location = Point(0, -200);
    box.SetSystem(SYSTEM_SENSORS, 3, 1, 0, 0, 130);
    box.OnRender();

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const int top = 17 + 26 * i;
        const Rgba row = i < 4 ? OFF : ON;
        const struct {
            int x, y;
            Rgba want;
        } samples[] = {
            {74, top + 12, BLACK},                 // left of the row
            {100, top + 2, row},                   // past the scrap mark, above the cost
            {119, top + 2, row},                   // last column
            {120, top + 2, BLACK},                 // past the bar
            {100, top + 23, row},                  // last line
            {100, top + 24, BLACK},                // the gap below
            {80, top + 12, i < 4 ? OFF : WHITE},   // the scrap mark on reachable rows
            {98, top + 23, i < 4 ? OFF : WHITE},   // its far corner
        };
        for (const auto &s : samples) {
            EXPECT_EQ(render_frame::pixel_mismatch(s.x, s.y, H, s.want), "") << "(" << s.x << ", " << s.y << ")";
        }
    }
    // The centre piece, from x 80 and y 6, lies over the top row at y 26-27.
    EXPECT_EQ(render_frame::pixel_mismatch(100, 26, H, BLUE), "");
    EXPECT_EQ(render_frame::pixel_mismatch(100, 27, H, BLUE), "");
    EXPECT_EQ(render_frame::pixel_mismatch(100, 28, H, OFF), "");
    EXPECT_EQ(render_frame::pixel_mismatch(78, 26, H, OFF), "") << "left of the centre piece";
}

}  // namespace

}  // namespace InfoBoxRender_test
