// labels: render
// A drop box drawn on Mesa and read back: its frame image, every row in its
// own colour, cut into five bands, the title and body rows stretched to the
// heights the texts need, so each screen row shows the image row worked out
// below.

#include "UserInterface/DropBox.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "render_frame.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace DropBoxRender_test {

namespace {

constexpr int W = 120, H = 170;
// The frame: 60 x 100, row r coloured (2r, 255 - 2r, 90); the highlighted
// frame one flat colour.
constexpr int FRAME_W = 60, FRAME_H = 100;

render_frame::Rgba RowColour(int r) { return {2 * r, 255 - 2 * r, 90}; }
const render_frame::Rgba LIT{250, 200, 40};

class DropBoxRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        normal = MakeImage("img/dropbox_on.png", [](int, int y) { return RowColour(y); });
        lit = MakeImage("img/dropbox_select2.png", [](int, int) { return LIT; });
    }
    static void TearDownTestSuite()
    {
        ResourceControl::GlobalResources.images.erase("img/dropbox_on.png");
        ResourceControl::GlobalResources.images.erase("img/dropbox_select2.png");
        normal.reset();
        lit.reset();
        render_frame::close_display();
    }

    static std::unique_ptr<GL_Texture> MakeImage(const std::string &name,
                                                 const std::function<render_frame::Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(FRAME_W, FRAME_H, texel, false);
        EXPECT_NE(id, 0);
        auto tex = std::make_unique<GL_Texture>(id, FRAME_W, FRAME_H);
        ResourceControl::GlobalResources.images[name] = tex.get();
        return tex;
    }

    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        // Body lines are 8 high; the texts are short and centred, clear of
        // the sampled column.
        toolkit_faces::Install({{52, 4}, {63, 4}});
    }
    void TearDown() override { toolkit_faces::Clear(); }

    static inline std::unique_ptr<GL_Texture> normal, lit;
};

TEST_F(DropBoxRender, BandsStandAtTheirRows)
{
    // At (10, 10): a two-line title adds 24; a body of one line and 30 px of
    // room give 8 + 30 - 20 = 18 more.
    DropBox box;
    box.OnInit(Point(10, 10), false, TextString("A\nB", true), TextString("c", true), 30, TextString("", true));
    render_frame::begin_frame(W, H);
    box.OnRender();
    ASSERT_EQ(box.titleInsert, 24);
    ASSERT_EQ(box.insertHeight, 18);

    struct Row {
        int screenY, imageRow;
    };
    const Row rows[] = {
        // Top: rows 0-31 at y 10-41.
        {10, 0}, {25, 15}, {41, 31},
        // Row 32 stretched over 24 + 1 rows, y 42-66.
        {42, 32}, {54, 32}, {66, 32},
        // Rows 33-63 at y 67-97.
        {67, 33}, {80, 46}, {97, 63},
        // Row 64 stretched over 18 + 1 rows, y 98-116.
        {98, 64}, {107, 64}, {116, 64},
        // Rows 65-99 at y 117-151.
        {117, 65}, {130, 78}, {151, 99},
    };
    // Column 2 of the frame: no text reaches it.
    for (const Row &row : rows) {
        EXPECT_EQ(render_frame::pixel_mismatch(12, row.screenY, H, RowColour(row.imageRow)), "")
            << "screen row " << row.screenY;
    }
    EXPECT_EQ(render_frame::pixel_mismatch(12, 152, H, {0, 0, 0}), "") << "below the panel";
    EXPECT_EQ(render_frame::pixel_mismatch(12, 9, H, {0, 0, 0}), "") << "above the panel";
    EXPECT_EQ(render_frame::pixel_mismatch(9, 50, H, {0, 0, 0}), "") << "left of the panel";
    EXPECT_EQ(render_frame::pixel_mismatch(70, 50, H, {0, 0, 0}), "") << "right of the panel";
    render_frame::end_frame();
}

TEST_F(DropBoxRender, HighlightDrawsTheSecondFrame)
{
    DropBox box;
    box.OnInit(Point(10, 10), false, TextString("A", true), TextString("c", true), 30, TextString("", true));
    box.selectedImage = 1;
    render_frame::begin_frame(W, H);
    box.OnRender();
    for (int y : {10, 60, 10 + FRAME_H + box.insertHeight - 1}) {
        EXPECT_EQ(render_frame::pixel_mismatch(12, y, H, LIT), "") << "screen row " << y;
    }
    render_frame::end_frame();
}

}  // namespace

}  // namespace DropBoxRender_test
