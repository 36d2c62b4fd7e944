// labels: render
// A beam drawn across a shield: the line outside the shield ellipse is the
// full width (6 x 3 = 18 px for damage 3), inside it only what got through
// (6 px for 1 point).  The laser line fades linearly from its centre to its
// edges, so a pixel d px off the centre of a w-px line gets alpha 1 - 2d/w.
// Expected values are worked out from that; tolerance 2 in each channel.

#include "Gameplay/BeamWeapon.h"
#include "Utilities/CSurface.h"

#include <quarn/graphics.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include "render_frame.h"
#include "shot_driver.h"

#include <cstdlib>

namespace BeamRender_test {

namespace {

const int W = 400, H = 200;

int red_at(int x, int y)
{
    uint8_t p[4] = {};
    EXPECT_EQ(graphics_read_pixels(x, H - 1 - y, 1, 1, p), 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    return p[0];
}

class BeamRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }
    void SetUp() override { render_frame::begin_frame(W, H); }
    void TearDown() override { render_frame::end_frame(); }
};

TEST_F(BeamRender, FullWidthOutsideTheShieldOnlyWhatGotThroughInside)
{
    // The enemy's view marks its area with stencil 32 before drawing; the
    // player's space uses none.
    for (int space : {0, 1}) {
        SCOPED_TRACE(space);
        CSurface::GL_ClearAll();
        if (space == 1) {
            CSurface::GL_SetStencilMode(STENCIL_SET, 32, 32);
            CSurface::GL_DrawRect(0, 0, W, H, GL_Color(1, 1, 1, 1));
            CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
        }
        shot_driver::TestTarget target(space);
        target.shield.center = Point(300, 100);
        target.shield.a = target.shield.b = 100.0f;
        BeamWeapon beam(Pointf(300.0f, 300.0f), 1 - space, space, Pointf(300.0f, 100.0f), Pointf(390.0f, 100.0f),
                        60, &target, 0.0f);
        beam.color = GL_Color(255.0f, 0.0f, 0.0f, 1.0f);
        beam.sub_start = Pointf(0.0f, 100.0f);
        beam.final_end = Pointf(300.0f, 100.0f);
        beam.checkedCollision = true;
        beam.damage.iDamage = 3;
        beam.lastDamage = 1;  // two of three points absorbed
        beam.piercedShield = true;
        beam.OnRender(space);
        CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);

        // Row y covers y..y+1: its centre is y + 0.5 - 100 px off the line.
        // Outside the shield: 4.5 px off is half way out of the 18-px line
        // and beyond the 6-px one.
        EXPECT_NEAR(red_at(100, 104), 128, 2);
        EXPECT_NEAR(red_at(100, 95), 128, 2);
        // 1.5 px off: the 6-px line (alpha 0.5) under the 18-px one (5/6):
        // 255 * 5/6 + 127.5 / 6.
        EXPECT_NEAR(red_at(100, 101), 234, 2);
        EXPECT_EQ(red_at(100, 110), 0);  // 10.5 px: beyond both
        // Inside the shield: the 6-px line alone.
        EXPECT_EQ(red_at(260, 104), 0);
        EXPECT_NEAR(red_at(260, 101), 128, 2);
        // The shield ellipse itself only marks the stencil; nothing lies past
        // the end point.
        EXPECT_EQ(red_at(300, 150), 0);
        EXPECT_EQ(red_at(350, 100), 0);
    }
}

}  // namespace

}  // namespace BeamRender_test
