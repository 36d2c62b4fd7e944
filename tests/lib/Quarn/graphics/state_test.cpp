// labels: unit
// Render-state checks in front of the renderer, clearing and read-back
// arithmetic, seen through a recording renderer.

#include <quarn/graphics.h>

#include <gtest/gtest.h>

#include <cmath>

#include "graphics_recorder.h"

namespace state_test {

namespace {

using graphics_recorder::calls;
using graphics_recorder::calls_of;

class StateTest : public ::testing::Test {
protected:
    void SetUp() override { graphics_recorder::install(); }
    void TearDown() override { graphics_recorder::uninstall(); }
};

// Gathers what was sent for one parameter, in call order and flattened into one list, so a vec4
// would add four entries. Tests can thus check both the values and how often the parameter was
// sent.
std::vector<double> params(int id)
{
    std::vector<double> values;
    for (const RecordedCall &c : calls()) {
        // The operation is checked before args[0], because in other calls the first argument is
        // not a parameter id; a viewport's left edge of 0 could otherwise match one.
        if ((c.op == "graphics_set_int_param" || c.op == "graphics_set_float_param"
             || c.op == "graphics_set_vec2_param" || c.op == "graphics_set_vec4_param")
            && c.args[0] == id) {
            values.insert(values.end(), c.args.begin() + 1, c.args.end());
        }
    }
    return values;
}

TEST_F(StateTest, ViewportRejectsEmptySizeAndKeepsTheLastOne)
{
    graphics_set_viewport(0, 0, 640, 480);
    // A zero width or a negative left edge drops the whole call, so the getters still answer 640 x
    // 480 and not a mix such as 640 x 720.
    graphics_set_viewport(0, 0, 0, 720);
    graphics_set_viewport(-1, 0, 10, 10);
    EXPECT_EQ(graphics_viewport_width(), 640);
    EXPECT_EQ(graphics_viewport_height(), 480);
    ASSERT_EQ(calls_of("graphics_set_viewport").size(), 1u);
    EXPECT_EQ(calls_of("graphics_set_viewport")[0].args, (std::vector<double>{0, 0, 640, 480}));
}

TEST_F(StateTest, ClipRegionSwitchesOffOnEmptyAndIgnoresHalfEmpty)
{
    // Both sizes zero switches clipping off by sending 0 without a region call. One zero size or a
    // negative corner sends nothing. The last call sends its region and a 1, which gives {0, 1}.
    graphics_set_clip_region(10, 10, 0, 0);
    graphics_set_clip_region(10, 10, 0, 5);
    graphics_set_clip_region(-1, 0, 5, 5);
    graphics_set_clip_region(1, 2, 3, 4);
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_CLIP), (std::vector<double>{0, 1}));
    ASSERT_EQ(calls_of("graphics_set_clip_region").size(), 1u);
    EXPECT_EQ(calls_of("graphics_set_clip_region")[0].args, (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(StateTest, DepthRangeNeedsNearBelowFar)
{
    // Equal bounds are refused, as are bounds outside 0 to 1; the ends 0 and 1 themselves are
    // allowed.
    graphics_set_depth_range(0.5f, 0.5f);
    graphics_set_depth_range(-0.1f, 1);
    graphics_set_depth_range(0, 1.5f);
    graphics_set_depth_range(0, 1);
    ASSERT_EQ(calls_of("graphics_set_depth_range").size(), 1u);
}

TEST_F(StateTest, BlendArgumentsOutsideTheirRangesAreRefused)
{
    EXPECT_EQ(graphics_set_blend(GraphicsBlendOperation(0), GRAPHICS_BLEND_ONE,
                                 GRAPHICS_BLEND_ZERO), 0);
    EXPECT_EQ(graphics_set_blend(GRAPHICS_BLEND_ADD, GraphicsBlendFactor(10),
                                 GRAPHICS_BLEND_ZERO), 0);
    EXPECT_EQ(graphics_set_blend_alpha(7, GRAPHICS_BLEND_ONE, GraphicsBlendFactor(-1)), 0);
    EXPECT_EQ(graphics_set_blend(GRAPHICS_BLEND_RSUB, GRAPHICS_BLEND_INV_CONSTANT,
                                 GRAPHICS_BLEND_ZERO), 1);
    // The enable flag 7 arrives as 1. As this is the first recorded alpha call, the refused one
    // above, with factor -1, left no trace.
    EXPECT_EQ(graphics_set_blend_alpha(7, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO), 1);
    EXPECT_EQ(calls_of("graphics_set_blend_alpha")[0].args, (std::vector<double>{1, 1, 0}));
    // Drops the calls recorded so far, so that the two made by graphics_set_no_blend() can be
    // checked by position: add with factors one and zero, then separate alpha blending off.
    graphics_recorder::clear();
    graphics_set_no_blend();
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].args, (std::vector<double>{GRAPHICS_BLEND_ADD, 1, 0}));
    EXPECT_EQ(calls()[1].args, (std::vector<double>{0, 0, 0}));
}

TEST_F(StateTest, FlagsAndMasksAreNormalised)
{
    // The channel flags are packed into one mask with the first channel in the lowest bit. Any
    // nonzero flag counts as set, so 1, 0, 7, 0 gives 1 + 4 = 5.
    graphics_enable_color_write(1, 0, 7, 0);
    graphics_enable_alpha_test(5);
    graphics_enable_depth_write(-3);
    graphics_set_face_cull(GRAPHICS_FACE_CULL_CCW);
    // An unknown mode is not refused: culling is still switched on, with the clockwise flag at 0
    // as for CCW. Only the third call sets that flag, hence {0, 0, 1}.
    graphics_set_face_cull(GraphicsFaceCullMode(5));
    graphics_set_face_cull(GRAPHICS_FACE_CULL_CW);
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_COLOR_WRITE), (std::vector<double>{5}));
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_ALPHA_TEST), (std::vector<double>{1}));
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_DEPTH_WRITE), (std::vector<double>{1}));
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_FACE_CULL), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_FACE_CULL_CW), (std::vector<double>{0, 0, 1}));
}

TEST_F(StateTest, AlphaAndDepthComparisonsTakeOnlyOrderings)
{
    // EQUAL is refused here and TRUE for depth below, so each parameter is sent once, with the
    // value of the ordering that follows.
    graphics_set_alpha_test_comparison(GRAPHICS_COMPARISON_EQUAL);
    graphics_set_alpha_test_comparison(GRAPHICS_COMPARISON_GREATER);
    graphics_set_depth_test_comparison(GRAPHICS_COMPARISON_TRUE);
    graphics_set_depth_test_comparison(GRAPHICS_COMPARISON_LESS);
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON), (std::vector<double>{7}));
    EXPECT_EQ(params(SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON), (std::vector<double>{4}));
}

TEST_F(StateTest, StencilGroupsAreSentWholeOrNotAtAll)
{
    // Only the middle operation is bad, yet the valid ones beside it must not be sent either, or
    // the stencil state would be half updated.
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GraphicsStencilOp(0),
                                    GRAPHICS_STENCIL_KEEP);
    EXPECT_TRUE(calls().empty());
    graphics_set_stencil_operations(GRAPHICS_STENCIL_REPLACE, GRAPHICS_STENCIL_INCR,
                                    GRAPHICS_STENCIL_INVERT);
    graphics_set_stencil_comparison(GraphicsComparisonType(8), 1, 2);
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_EQUAL, 3, 0xFF);
    // Three parameters come from the valid operations and three from the valid comparison;
    // comparison 8 adds none. This must be an ASSERT, since the loop below indexes six entries.
    ASSERT_EQ(calls().size(), 6u);
    const int expected_ids[6] = {SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL,
                                 SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL,
                                 SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS,
                                 SYS_GRAPHICS_PARAM_STENCIL_COMPARISON,
                                 SYS_GRAPHICS_PARAM_STENCIL_REFERENCE,
                                 SYS_GRAPHICS_PARAM_STENCIL_MASK};
    const double expected_values[6] = {3, 4, 6, 2, 3, 255};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(calls()[i].args[0], expected_ids[i]) << i;
        EXPECT_EQ(calls()[i].args[1], expected_values[i]) << i;
    }
}

TEST_F(StateTest, NullPointersAreIgnored)
{
    graphics_set_fixed_color(nullptr);
    graphics_set_fog_color(nullptr);
    graphics_set_blend_color(nullptr);
    graphics_set_texture_offset(nullptr);
    graphics_set_view_matrix(nullptr);
    // A getter, so here the null pointer is the destination: the call must return without writing
    // through it.
    graphics_get_model_matrix(nullptr);
    EXPECT_TRUE(calls().empty());
}

// Pure arithmetic, so no recorder is installed. With bottom 720 and top 0, y is flipped: the point
// (0, 0) maps to (-1, 1) and (1280, 720) to (1, -1). The translation sits in the last row, as for
// row vectors.
TEST(ProjectionTest, ParallelProjectionWithYDown)
{
    Matrix4f m;
    graphics_make_parallel_projection(0, 1280, 720, 0, -1, 1, &m);
    const Matrix4f expected = {2.0f / 1280, 0, 0, 0, 0, -2.0f / 720, 0, 0,
                               0, 0, 1, 0, -1, 1, 0, 1};
    // Reads both matrices as 16 consecutive floats starting at _11, so it relies on the fields
    // lying in row order without gaps.
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ((&m._11)[i], (&expected._11)[i]) << i;
    }
}

// With row vectors, depth is (z * _33 + _43) / (z * _34). For the first matrix z = 1 gives (2 - 3)
// / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
TEST(ProjectionTest, PerspectiveProjectionBothHands)
{
    Matrix4f m;
    // 90 degrees: cotangent 1.
    graphics_make_perspective_projection(90, 2, 1, 3, 0, &m);
    EXPECT_FLOAT_EQ(m._11, 0.5f);
    EXPECT_FLOAT_EQ(m._22, 1);
    EXPECT_FLOAT_EQ(m._33, 2);   // -(1 + 3) / (1 - 3)
    EXPECT_FLOAT_EQ(m._34, 1);
    EXPECT_FLOAT_EQ(m._43, -3);  // 2 * 1 * 3 / (1 - 3)
    EXPECT_FLOAT_EQ(m._44, 0);
    // The other hand looks along negative z, so _33 and _34 change sign: z = -1 again gives (2 -
    // 3) / 1 = -1.
    graphics_make_perspective_projection(90, 2, 1, 3, 1, &m);
    EXPECT_FLOAT_EQ(m._33, -2);
    EXPECT_FLOAT_EQ(m._34, -1);
}

TEST_F(StateTest, ClearClampsEachValue)
{
    // Colors and depth are clamped to 0 to 1, and NaN becomes 0. NaN fails ordered comparisons, so
    // a clamp that only tests for too low or too high would let it through. The stencil value 7 is
    // passed on unclamped.
    graphics_clear(2, -1, std::nanf(""), 0.5f, 3, 7);
    graphics_clear_color(0.25f, 1, 1, 1);
    graphics_clear_depth(-2, 9);
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[0].args, (std::vector<double>{1, 0, 0, 0.5, 1, 7}));
    EXPECT_EQ(calls()[1].args, (std::vector<double>{0.25, 1, 1, 1, 0}));
    EXPECT_EQ(calls()[2].args, (std::vector<double>{0, 9}));
}

TEST_F(StateTest, ReadPixelsClipsAtTheLowerLeft)
{
    uint32_t buf[40] = {};
    // Two columns lie left of the edge, so x becomes 0 and the width 8, while the stride stays at
    // the requested 10 to keep the caller's row layout.
    EXPECT_EQ(graphics_read_pixels(-2, 0, 10, 4, buf), 1);
    // Clipping leaves no columns here: the call still succeeds but never reaches the renderer,
    // which is why only two reads are recorded.
    EXPECT_EQ(graphics_read_pixels(-10, 0, 10, 4, buf), 1);
    // One row lies below the edge, so y becomes 0 and the height 3. The width stays 10, since the
    // right side is not clipped.
    EXPECT_EQ(graphics_read_pixels(3, -1, 10, 4, buf), 1);
    EXPECT_EQ(graphics_read_pixels(0, 0, 1, 1, nullptr), 0);
    const auto reads = calls_of("graphics_read_pixels");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].args, (std::vector<double>{0, 0, 8, 4, 10}));
    EXPECT_EQ(reads[1].args, (std::vector<double>{3, 0, 10, 3, 10}));
}

}  // namespace

}  // namespace state_test
