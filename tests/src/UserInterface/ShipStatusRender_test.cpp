// labels: render
// The hull row of the ship status block drawn on Mesa and read back, with
// images made here: a flat white hull-bar mask, so the bar shows its tint
// and width, and a label tab whose columns are coloured by the piece they
// belong to, so the four pieces show where each lands.  Font 62 is a
// hand-made face with glyphs 10 pixels wide.

#include "Ship/ShipManager.h"
#include "UserInterface/ShipStatus.h"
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

namespace ShipStatusRender_test {

namespace {

const int W = 384, H = 72;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba WHITE{255, 255, 255};
// The label tab's columns: 0-15 the left cap, 16 the first stretched column,
// 17-50 the centre piece, 51 the last stretched column.
const Rgba CAP{200, 40, 40};
const Rgba STRETCH1{40, 200, 40};
const Rgba CENTRE{40, 40, 200};
const Rgba STRETCH2{200, 200, 40};

class ShipStatusRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        MakeImage("statusUI/top_hull_bar_mask.png", 360, 65, [](int, int) { return WHITE; });
        MakeImage("statusUI/top_hull_label.png", 52, 24, [](int x, int) {
            if (x < 16) return CAP;
            if (x == 16) return STRETCH1;
            if (x < 51) return CENTRE;
            return STRETCH2;
        });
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
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary["status_hull"] = "HULL";
        toolkit_faces::Install({{62, 10}});
        ship = std::make_unique<ShipManager>(0);
        status.OnInit(Point(0, 0), 18.0f);
        status.LinkShip(ship.get());
        render_frame::begin_frame(W, H);
    }

    void TearDown() override
    {
        render_frame::end_frame();
        status.OnCleanup();
        ship.reset();
        toolkit_faces::Clear();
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
    std::unique_ptr<ShipManager> ship;
    ShipStatus status;
};

// "HULL" is 40 wide: the cap covers x 0-15, the first stretch 16-40
// (w - 15 = 25), the centre 41-74, the last stretch 75-120 (121 - 75 = 46).
// The title's glyphs stand at x 9-48, rows 13-18, in the button text colour.
TEST_F(ShipStatusRender, TheLabelTabStretchesAroundTheTitle)
{
    ship->ship.hullIntegrity = {0, 30};  // an empty bar
    status.RenderHealth(false);
    status.RenderHealth(true);
    for (int y = 0; y < 30; ++y) {
        if (y >= 13 && y <= 18) continue;
        for (int x = 0; x < W; ++x) {
            Rgba want = BLACK;
            if (y < 24) {
                if (x < 16) {
                    want = CAP;
                } else if (x < 41) {
                    want = STRETCH1;
                } else if (x < 75) {
                    want = CENTRE;
                } else if (x < 121) {
                    want = STRETCH2;
                }
            }
            const std::string bad = render_frame::pixel_mismatch(x, y, H, want);
            ASSERT_TRUE(bad.empty()) << "(" << x << ", " << y << "): " << bad;
        }
    }
    EXPECT_EQ(render_frame::pixel_mismatch(12, 15, H, Rgba{25, 49, 51}), "");
}

TEST_F(ShipStatusRender, TheHullBarShowsItsShareInItsTint)
{
    struct Row {
        int hull;
        Rgba tint;
        int lastX;  // the bar's last column; 10 for none
    };
    // 360 × h / 30 wide from x 11.
    const Row rows[] = {
        {15, {255, 230, 92}, 190},
        {9, {255, 92, 92}, 118},
        {30, {120, 255, 120}, 370},
        {-3, BLACK, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hull);
        render_frame::end_frame();
        render_frame::begin_frame(W, H);
        ship->ship.hullIntegrity = {row.hull, 30};
        status.RenderHealth(false);
        // Below the label tab only the bar is drawn, 65 rows high.
        for (int y : {30, 64, 65}) {
            for (int x : {10, 11, row.lastX, row.lastX + 1}) {
                const bool inBar = y < 65 && x >= 11 && x <= row.lastX;
                EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, inBar ? row.tint : BLACK), "")
                    << "(" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace

}  // namespace ShipStatusRender_test
