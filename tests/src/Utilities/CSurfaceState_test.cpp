// labels: unit
// CSurface's render state through the recording renderer: the matrix stack
// and transforms, tints, scissor and stencil stacks, blending, targets.

#include "Utilities/CSurface.h"

#include <quarn/framebuffer.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "draw_trace.h"

namespace CSurfaceState_test {

namespace {

// Puts the recorder in place before each test and takes it out after, so a test reads back just
// the engine calls made while it ran. CSurface itself is used through static calls and SetUp does
// not touch it, so the tests pop or remove what they push, and those that depend on the current
// matrix load the identity first.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override { graphics_recorder::install(); }
    void TearDown() override { graphics_recorder::uninstall(); }
};

// Returns every view matrix sent since the last clear(), in recording order: size() counts the
// uploads and back() is the newest. Callers check for an empty result, or know of an upload,
// before they use back().
std::vector<std::vector<double>> view_matrices()
{
    std::vector<std::vector<double>> out;
    for (const RecordedCall &c : graphics_recorder::calls_of("graphics_set_matrix_param")) {
        // The recorder keeps arguments as doubles, so the parameter id is converted for the
        // comparison. Other matrix parameters are skipped, and what follows the id is the matrix
        // itself.
        if (c.args[0] == double(SYS_GRAPHICS_PARAM_VIEW_MATRIX)) {
            out.emplace_back(c.args.begin() + 1, c.args.end());
        }
    }
    return out;
}

// The offsets sit in elements 12 and 13, the fourth row, which matches points taken as row vectors
// multiplied from the left.
std::vector<double> translation(double x, double y)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

// The search resumes one character after the start of a match, not after its end, so overlapping
// matches would count too. The log messages counted here cannot overlap themselves.
size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// The overflowing push is still counted as a level, so pushes and pops stay paired: 17 pushes take
// 17 pops, and only the eighteenth pop is an underflow.
TEST_F(StateTest, MatrixStackHoldsSixteenAndCountsTheRest)
{
    CSurface::GL_LoadIdentity();
    // Level k saves the matrix translated by k.
    for (int k = 0; k < 17; k++) {
        // At k = 16 this is the seventeenth push. It logs the overflow and saves nothing, while
        // the translation after it still applies and brings x to 17.
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(1, 0);
    }
    EXPECT_EQ(count_of(read_game_log(), "Matrix stack overflow!\n"), 1u);
    // Drops the uploads made while building up, so the counts below start from zero.
    graphics_recorder::clear();

    // The overflowed level's pop keeps the current matrix (x 17) and calls
    // nothing; the others restore 15, 14 ... 0.
    CSurface::GL_PopMatrix();
    EXPECT_TRUE(view_matrices().empty());
    for (int k = 15; k >= 0; k--) {
        CSurface::GL_PopMatrix();
        // One upload per restoring pop: k = 15 gives 1 and k = 0 gives 16. The assertion also
        // keeps back() on the next line from reading an empty vector.
        ASSERT_EQ(view_matrices().size(), size_t(16 - k));
        EXPECT_EQ(view_matrices().back(), translation(k, 0)) << k;
    }
    EXPECT_EQ(count_of(read_game_log(), "Matrix stack underflow!\n"), 0u);
    // Nothing is left to restore, so this pop logs once and sends no matrix; the upload count
    // stays at 16.
    CSurface::GL_PopMatrix();
    EXPECT_EQ(count_of(read_game_log(), "Matrix stack underflow!\n"), 1u);
    EXPECT_EQ(view_matrices().size(), 16u);
}

// An upload is skipped when the matrix would stay the same. Loading the identity is the exception:
// it uploads even when the identity is already current, which the last check pins down.
TEST_F(StateTest, TransformsThatChangeNothingCallNothing)
{
    CSurface::GL_LoadIdentity();
    graphics_recorder::clear();
    CSurface::GL_Translate(0, 0, 0);
    CSurface::GL_Scale(1, 1, 1);
    CSurface::GL_Rotate(0, 0, 0, 1);
    CSurface::GL_PushMatrix();
    CSurface::GL_PopMatrix();  // identical matrix
    EXPECT_TRUE(view_matrices().empty());
    CSurface::GL_LoadIdentity();
    EXPECT_EQ(view_matrices().size(), 1u);
}

// Each new transform is multiplied in from the left, so it acts on a point before the earlier ones
// do. With scale (2, 3) and then translate (5, 5), the offset is scaled as well and ends as (10,
// 15).
TEST_F(StateTest, TransformsApplyBeforeWhatIsAlreadyThere)
{
    struct Case {
        const char *name;
        std::function<void()> ops;
        std::vector<double> matrix;
    };
    const std::vector<Case> cases = {
        // v · M: (1, 0) turned by 90 is (0, 1), then moved by (10, 0).
        {"translate then rotate 90", [] { CSurface::GL_Translate(10, 0); CSurface::GL_Rotate(90, 0, 0, 1); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}},
        {"rotate then translate moves along the turned axes",
         [] { CSurface::GL_Rotate(90, 0, 0, 1); CSurface::GL_Translate(10, 0); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1}},
        {"any other axis is normalised", [] { CSurface::GL_Rotate(90, 0, 0, 2); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"about y", [] { CSurface::GL_Rotate(90, 0, 1, 0); },
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"about x", [] { CSurface::GL_Rotate(90, 1, 0, 0); },
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"scale then translate", [] { CSurface::GL_Scale(2, 3); CSurface::GL_Translate(5, 5); },
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 15, 0, 1}},
    };
    for (const Case &c : cases) {
        CSurface::GL_LoadIdentity();
        // Forgets the upload made by loading the identity, so the check for a non-empty list
        // proves that the operations themselves sent a matrix.
        graphics_recorder::clear();
        c.ops();
        ASSERT_FALSE(view_matrices().empty()) << c.name;
        // The comparison is exact, so a quarter turn has to give true zeros and ones. A cosine
        // taken from a rounded pi / 2 would leave a tiny remainder and fail here.
        EXPECT_EQ(view_matrices().back(), c.matrix) << c.name;
    }

    // A zero factor adds no term: row 2 is not a number after this scale,
    // and 0 times it would spoil row 4.
    CSurface::GL_LoadIdentity();
    // Infinity times zero is not a number, which is how row 2 gets spoiled. The translation then
    // forms row 4 as 5 times row 1 plus the old row 4, leaving out the terms for y and z because
    // their factors are 0.
    CSurface::GL_Scale(1, std::numeric_limits<float>::infinity());
    CSurface::GL_Translate(5, 0);
    const std::vector<double> m = view_matrices().back();
    // Only the fourth row is compared. A value that is not a number equals nothing, not even
    // itself, so one leaking in would fail the test.
    EXPECT_EQ(std::vector<double>(m.begin() + 12, m.end()), (std::vector<double>{5, 0, 0, 1}));
}

// The newest tint is the only one applied; removing it uncovers the one below. A drawn colour is
// the given colour times that tint, component by component.
TEST_F(StateTest, TintsReplaceOneAnother)
{
    EXPECT_EQ(CSurface::GetColorTint().a, 1);
    CSurface::GL_RemoveColorTint();  // empty: nothing
    const GL_Color a(0.5f, 0.5f, 0.5f, 1), b(1, 0.25f, 1, 0.5f);
    CSurface::GL_SetColorTint(a);
    CSurface::GL_SetColorTint(b);
    // Under b this gives (1, 0.25, 0.5, 0.5). Were both tints multiplied together, the result
    // would be (0.5, 0.125, 0.25, 0.5), so the values tell the two behaviours apart.
    CSurface::GL_DrawRect(0, 0, 1, 1, GL_Color(1, 1, 0.5f, 1));
    CSurface::GL_RemoveColorTint();
    CSurface::GL_DrawRect(0, 0, 1, 1, GL_Color(1, 1, 0.5f, 1));
    CSurface::GL_RemoveColorTint();
    CSurface::GL_DrawRect(0, 0, 1, 1, GL_Color(1, 1, 0.5f, 1));
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 3u);
    // A vertex begins with its x and y, so the colour is elements 2 to 5. Only the first vertex is
    // looked at.
    const auto colour = [](const TracedDraw &d) { return std::vector<float>(d.floats.begin() + 2, d.floats.begin() + 6); };
    EXPECT_EQ(colour(draws[0]), (std::vector<float>{1, 0.25f, 0.5f, 0.5f}));  // B alone
    EXPECT_EQ(colour(draws[1]), (std::vector<float>{0.5f, 0.5f, 0.25f, 1}));  // A
    EXPECT_EQ(colour(draws[2]), (std::vector<float>{1, 1, 0.5f, 1}));         // as given
    const GL_Color white = CSurface::GetColorTint();
    EXPECT_EQ(std::vector<float>({white.r, white.g, white.b, white.a}), (std::vector<float>{1, 1, 1, 1}));

    // The current colour is not tinted.
    graphics_recorder::clear();
    CSurface::GL_SetColorTint(a);
    CSurface::GL_SetColor(GL_Color(0.2f, 0.4f, 0.6f, 0.8f));
    CSurface::GL_RemoveColorTint();
    const auto fixed = graphics_recorder::calls_of("graphics_set_vec4_param");
    ASSERT_EQ(fixed.size(), 1u);
    // The float literals widen to double just as the recorded values do. Plain 0.2 would be a
    // different double and would not match.
    EXPECT_EQ(fixed[0].args, (std::vector<double>{SYS_GRAPHICS_PARAM_FIXED_COLOR, 0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(CSurface::GL_GetColor().g, 0.4f);
}

// Every change switches clipping on before it sends the region, and a pop sends the region below
// again. Where clipping goes off, only the switch is sent.
TEST_F(StateTest, ScissorStackReplacesAndSwitchesOff)
{
    const std::vector<std::string> ops = {"graphics_set_clip_region", "graphics_set_int_param"};
    // Set on an empty stack leaves an entry behind: the second pop below returns to this region.
    CSurface::GL_SetScissor(10, 20, 30, 40);
    // The region is sent as given and not cut to the outer one, although its right edge at 115
    // lies beyond the outer edge at 40.
    CSurface::GL_PushScissor(15, 25, 100, 5);  // reaches beyond the outer one
    // An entry without area still takes a level, so it needs its own pop, which switches clipping
    // back on for the region below.
    CSurface::GL_PushScissor(1, 1, 0, 5);      // zero width: clipping off
    CSurface::GL_PopScissor();
    CSurface::GL_PopScissor();
    CSurface::GL_PopScissor();  // the last one: off
    CSurface::GL_PopScissor();  // empty: off again
    CSurface::GL_SetScissor(0, 0, 0, 0);
    const std::string on = "graphics_set_int_param " + std::to_string(SYS_GRAPHICS_PARAM_CLIP) + " 1";
    const std::string off = "graphics_set_int_param " + std::to_string(SYS_GRAPHICS_PARAM_CLIP) + " 0";
    EXPECT_EQ(traced_calls(ops),
              (std::vector<std::string>{on, "graphics_set_clip_region 10 20 30 40",
                                        on, "graphics_set_clip_region 15 25 100 5",
                                        off,
                                        on, "graphics_set_clip_region 15 25 100 5",
                                        on, "graphics_set_clip_region 10 20 30 40",
                                        off, off, off}));
}

// The expected lists are compared whole, so a missing, extra or reordered parameter fails a case.
TEST_F(StateTest, StencilSettingsApplyInOrder)
{
    const std::vector<std::string> ops = {"graphics_set_int_param", "graphics_set_float_param"};
    auto p = [](SysGraphicsParam id, int v) {
        return "graphics_set_int_param " + std::to_string(int(id)) + " " + std::to_string(v);
    };
    // The comparison passes everywhere and writes the reference, while colour writes are off, so
    // drawing marks the stencil and shows nothing. The alpha test against 0 keeps fully
    // transparent pixels from leaving a mark.
    const std::vector<std::string> set = {
        p(SYS_GRAPHICS_PARAM_STENCIL_TEST, 1),
        p(SYS_GRAPHICS_PARAM_STENCIL_COMPARISON, GRAPHICS_COMPARISON_TRUE),
        p(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 1), p(SYS_GRAPHICS_PARAM_STENCIL_MASK, 3),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL, GRAPHICS_STENCIL_KEEP),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL, GRAPHICS_STENCIL_KEEP),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS, GRAPHICS_STENCIL_REPLACE),
        p(SYS_GRAPHICS_PARAM_COLOR_WRITE, 0), p(SYS_GRAPHICS_PARAM_ALPHA_TEST, 1),
        p(SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON, GRAPHICS_COMPARISON_GREATER),
        "graphics_set_float_param " + std::to_string(int(SYS_GRAPHICS_PARAM_ALPHA_REFERENCE)) + " 0"};
    // Drawing passes only where the masked stencil equals the reference, and all three operations
    // keep the stencil, so it can be used repeatedly. Colour writes return and the alpha test goes
    // off, undoing what the set mode changed.
    const std::vector<std::string> use = {
        p(SYS_GRAPHICS_PARAM_STENCIL_TEST, 1),
        p(SYS_GRAPHICS_PARAM_STENCIL_COMPARISON, GRAPHICS_COMPARISON_EQUAL),
        p(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 2), p(SYS_GRAPHICS_PARAM_STENCIL_MASK, 1),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL, GRAPHICS_STENCIL_KEEP),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL, GRAPHICS_STENCIL_KEEP),
        p(SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS, GRAPHICS_STENCIL_KEEP),
        p(SYS_GRAPHICS_PARAM_COLOR_WRITE, 15), p(SYS_GRAPHICS_PARAM_ALPHA_TEST, 0)};
    // The reference and mask passed with this mode are not sent. Colour writes and the alpha test
    // still have to be put back, or drawing after the set mode would stay invisible.
    const std::vector<std::string> ignore = {p(SYS_GRAPHICS_PARAM_STENCIL_TEST, 0),
                                             p(SYS_GRAPHICS_PARAM_COLOR_WRITE, 15),
                                             p(SYS_GRAPHICS_PARAM_ALPHA_TEST, 0)};
    struct Case {
        const char *name;
        std::function<void()> ops;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"set", [] { CSurface::GL_SetStencilMode(STENCIL_SET, 1, 3); }, set},
        {"use", [] { CSurface::GL_SetStencilMode(STENCIL_USE, 2, 1); }, use},
        {"ignore sets only the switches", [] { CSurface::GL_SetStencilMode(STENCIL_IGNORE, 5, 5); }, ignore},
        {"a mode outside the three applies nothing",
         [] { CSurface::GL_SetStencilMode(GL_StencilMode(7), 1, 1); }, {}},
        // Push saves {SET, 1, 3} and applies nothing; pop brings it back.
        {"push and pop",
         [] {
             CSurface::GL_SetStencilMode(STENCIL_SET, 1, 3);
             // Clears between setting and pushing, so the list holds only what push and pop send.
             // A push that applied something would show up as extra calls.
             graphics_recorder::clear();
             CSurface::GL_PushStencilMode();
             CSurface::GL_PopStencilMode();
         },
         set},
        {"pop of an empty stack keeps the setting", [] { CSurface::GL_PopStencilMode(); }, {}},
    };
    for (const Case &c : cases) {
        // Only the record is cleared here; the stencil setting itself carries over from one case
        // to the next.
        graphics_recorder::clear();
        c.ops();
        EXPECT_EQ(traced_calls(ops), c.calls) << c.name;
    }
}

// Disabling blending is sent as another blend function, source times one plus destination times
// zero, which simply overwrites the target.
TEST_F(StateTest, BlendViewportProjectionAndClears)
{
    CSurface::GL_EnableBlend();
    CSurface::GL_DisableBlend();
    // The rejected viewport leaves no entry in the list below, which holds a single
    // graphics_set_viewport. Callers therefore cannot learn of the failure from the return value.
    EXPECT_TRUE(CSurface::GL_SetViewPort(0, 0, 0, 0));  // rejected by the engine: still true
    EXPECT_TRUE(CSurface::GL_SetViewPort(10, 20, 300, 400));
    CSurface::GL_ClearAll();
    CSurface::GL_ClearColor();
    EXPECT_EQ(traced_calls({"graphics_set_blend", "graphics_set_viewport", "graphics_clear"}),
              (std::vector<std::string>{
                  "graphics_set_blend " + std::to_string(GRAPHICS_BLEND_ADD) + " "
                      + std::to_string(GRAPHICS_BLEND_SRC_ALPHA) + " "
                      + std::to_string(GRAPHICS_BLEND_INV_SRC_ALPHA),
                  "graphics_set_blend " + std::to_string(GRAPHICS_BLEND_ADD) + " "
                      + std::to_string(GRAPHICS_BLEND_ONE) + " "
                      + std::to_string(GRAPHICS_BLEND_ZERO),
                  "graphics_set_viewport 10 20 300 400",
                  "graphics_clear 0 0 0 0 1 0",  // colour, depth, stencil
                  "graphics_clear 0 0 0 0 0",    // colour only: no depth
              }));
}

TEST_F(StateTest, FrameBuffersAreMadeBoundAndBlittedFlipped)
{
    GL_FrameBuffer *fb = CSurface::GL_CreateFrameBuffer(1280, 720);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(traced_calls({"framebuffer_create"}),
              (std::vector<std::string>{"framebuffer_create 1280 720 " + std::to_string(FBCOLOR_RGB8) + " 0 8"}));
    // Makes the next creation fail, to show that callers get a null pointer and have to check for
    // it.
    graphics_recorder::fail_next_create();
    EXPECT_EQ(CSurface::GL_CreateFrameBuffer(16, 16), nullptr);

    graphics_recorder::clear();
    CSurface::GL_BindFrameBuffer(fb);
    CSurface::GL_BindFrameBuffer(nullptr);
    EXPECT_EQ(traced_calls({"framebuffer_bind"}),
              (std::vector<std::string>{"framebuffer_bind 1", "framebuffer_bind 0"}));

    // White whatever the tint; the image's bottom row at the top.
    graphics_recorder::clear();
    // A tint that would be plain to see if the blit used it; the fixed colour checked below must
    // stay white.
    CSurface::GL_SetColorTint(GL_Color(1, 0, 0, 0.5f));
    CSurface::GL_BlitFrameBuffer(fb, 640, 360, true);
    CSurface::GL_RemoveColorTint();
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].fixed, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(draws[0].textured);
    // Each corner is x, y, u, v. The top corners at y 0 take v 1 and the bottom ones at y 360 take
    // v 0, which turns the image over. The size is the one passed to the blit, not the 1280 by 720
    // of the buffer.
    EXPECT_EQ(draws[0].floats,
              (std::vector<float>{0, 0, 0, 1, 640, 0, 1, 1, 640, 360, 1, 0, 0, 360, 0, 0}));
    EXPECT_EQ(traced_calls({"framebuffer_set_antialias"}),
              (std::vector<std::string>{"framebuffer_set_antialias 1 1"}));
    // The caller owns both the engine's framebuffer and the object around it. The handle is read
    // from the object, so it has to be destroyed before the delete, and while the recorder is
    // still installed.
    framebuffer_destroy(*fb);
    delete fb;
}

}  // namespace

}  // namespace CSurfaceState_test
