// labels: unit
// Cached images, rectangles and outlines through the recording renderer:
// rebuilds are counted by the primitives the engine is asked to create.

#include "Utilities/CachedPrimitive.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "draw_trace.h"

namespace CachedPrimitive_test {

namespace {

// Counts since the last clear(), so within a test the numbers are running totals and not per-step
// figures.
size_t created()
{
    return graphics_recorder::calls_of("graphics_create_primitive").size();
}

// Read together with created(), this shows that a rebuild releases the primitive it replaces.
size_t destroyed()
{
    return graphics_recorder::calls_of("graphics_destroy_primitive").size();
}

// When this rises and created() does not, a draw has reused its cached primitive.
size_t drawn()
{
    return graphics_recorder::calls_of("graphics_draw_primitive").size();
}

// Gives each test a real 16 by 32 texture, the size that the expected corner positions and texture
// coordinates are worked out from.
class CachedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        // The recorder has to be installed first, since this already calls the engine.
        tex = GL_Texture(texture_create(16, 32, 0, 0), 16, 32);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a texture.
        ASSERT_NE(tex.id_, 0);
        graphics_recorder::clear();
    }
    void TearDown() override
    {
        // Must come before the recorder is removed, as it is one more engine call.
        texture_destroy(tex.id_);
        graphics_recorder::uninstall();
    }
    GL_Texture tex;
    const GL_Color white{1, 1, 1, 1};
};

// Setters compare with the current value. Only a real change drops the primitive, and the next
// render builds a new one.
TEST_F(CachedTest, RebuildsOnlyWhenASettingChanges)
{
    CachedRect r(0, 0, 10, 10);
    r.OnRender(white);
    r.OnRender(white);
    EXPECT_EQ(created(), 1u);
    r.SetPosition(5, 5);
    // Of these three setter calls only the first changes anything, so the render after them makes
    // one new primitive and releases one. The new corners run from 5 to 5 + 10 = 15.
    r.SetPosition(5, 5);
    r.SetSize(10, 10);  // unchanged
    r.OnRender(white);
    EXPECT_EQ(created(), 2u);
    EXPECT_EQ(destroyed(), 1u);
    EXPECT_EQ(traced_draws().back().floats, (std::vector<float>{5, 5, 15, 5, 15, 15, 5, 15}));
    EXPECT_EQ(drawn(), 3u);

    CachedImage image(&tex, 0, 0);
    // Each entry pairs a call that repeats the current value with one that changes it. All entries
    // share one image, so the one that takes the texture away has to come last: after it nothing
    // can be built.
    const struct {
        const char *name;
        std::function<void()> same, changed;
    } setters[] = {
        {"position", [&] { image.SetPosition(0, 0); }, [&] { image.SetPosition(1, 0); }},
        {"scale", [&] { image.SetScale(1, 1); }, [&] { image.SetScale(1, 2); }},
        {"partial", [&] { image.SetPartial(0, 0, 1, 1); }, [&] { image.SetPartial(0, 0, 1, 0.5f); }},
        {"rotation", [&] { image.SetRotation(0); }, [&] { image.SetRotation(45); }},
        {"mirroring", [&] { image.SetMirrored(false); }, [&] { image.SetMirrored(true); }},
        {"image", [&] { image.SetImage(&tex); }, [&] { image.SetImage(nullptr); }},
    };
    for (const auto &s : setters) {
        // Rebuilds what the previous entry dropped, so that the count taken next already includes
        // it.
        image.OnRender(white);
        const size_t before = created();
        s.same();
        image.OnRender(white);
        EXPECT_EQ(created(), before) << s.name;
        s.changed();
        // The primitive goes away inside the setter, not at the next render.
        EXPECT_EQ(image.primitive, nullptr) << s.name;
    }
    // Without an image nothing is built or drawn.
    const size_t before = drawn();
    image.OnRender(white);
    EXPECT_EQ(drawn(), before);
    EXPECT_TRUE(image.IsEmpty());
}

// Every object owns its primitive alone. Copying takes the settings and leaves the pointer null,
// since two owners of one primitive would both release it.
TEST_F(CachedTest, CopiesBuildTheirOwnPrimitive)
{
    auto a = std::make_unique<CachedImage>(&tex, 3, 4);
    a->OnRender(white);
    CachedImage b(*a);
    EXPECT_EQ(b.primitive, nullptr);
    b.OnRender(white);
    EXPECT_EQ(created(), 2u);
    EXPECT_NE(a->primitive, b.primitive);
    a.reset();
    EXPECT_EQ(destroyed(), 1u);
    // The first image is gone by now, yet this draws without building, so the copy never leaned on
    // the original's primitive. With one draw from the original and two from the copy the total is
    // 3.
    b.OnRender(white);
    EXPECT_EQ(created(), 2u);
    EXPECT_EQ(drawn(), 3u);

    // Assignment drops the target's own primitive and copies the settings.
    CachedImage c(&tex, 0, 0);
    // A scale that differs from that of b, so finding 1 after the assignment proves the settings
    // were overwritten.
    c.SetScale(2, 2);
    c.OnRender(white);
    c = b;
    EXPECT_EQ(destroyed(), 2u);
    EXPECT_EQ(c.primitive, nullptr);
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.wScale, 1);
    c.OnRender(white);
    EXPECT_EQ(traced_draws().back().floats[0], 3);

    CachedRect r1(0, 0, 1, 1), r2(r1);
    CachedRectOutline o1(0, 0, 4, 4, 1), o2(o1);
    // All four are rendered first so that they hold primitives; otherwise the null checks after
    // the assignments would prove nothing.
    r1.OnRender(white);
    r2.OnRender(white);
    o1.OnRender(white);
    o2.OnRender(white);
    r2 = r1;
    o2 = o1;
    EXPECT_EQ(r2.primitive, nullptr);
    EXPECT_EQ(o2.primitive, nullptr);
    EXPECT_EQ(o2.thickness, 1);
    // Clear resets the position as well as the image, so x goes from 3 back to 0.
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.x, 0);
}

TEST_F(CachedTest, ImagePlacementPartsAndTurns)
{
    // Borrows the texture id under an odd width. Half of 31 is cut to a whole 15, so the image
    // starts at -15 and not at -15.5 or -16.
    GL_Texture odd(tex.id_, 31, 20);
    const CachedImage centred(&odd, CachedImage::CENTERED);
    EXPECT_EQ(centred.x, -15);
    EXPECT_EQ(centred.y, -10);
    // Centring without an image is allowed and gives position 0.
    const CachedImage negative(nullptr, CachedImage::CENTERED);
    EXPECT_EQ(negative.x, 0);

    // No image lookup yet: a name that resolves to nothing is emptied at the
    // first build and never looked up again.
    CachedImage named("ui/missing.png", 7, 8);
    EXPECT_FALSE(named.IsEmpty());
    named.OnRender(white);
    EXPECT_TRUE(named.IsEmpty());
    EXPECT_EQ(CachedImage("ui/missing.png", CachedImage::CENTERED).x, 0);

    struct Case {
        const char *name;
        std::function<void(CachedImage &)> set;
        std::vector<float> floats;
    };
    // Corners are x, y, u, v, clockwise from the top left. In the rounding case the start 0.03125
    // * 16 = 0.5 becomes pixel 1 and the width 7.5 becomes 8, so u runs from 1/16 to 9/16. In the
    // turned case the centre is (6, 19); the corner (2, 3) lies at (-4, -16) from it, turns to
    // (16, -4) and lands on (22, 15).
    const std::vector<Case> cases = {
        {"whole image at its pixel size", [](CachedImage &) {},
         {2, 3, 0, 0, 18, 3, 1, 0, 18, 35, 1, 1, 2, 35, 0, 1}},
        {"lower half of a 32-high image at 16 high",
         [](CachedImage &i) { i.SetPartial(0, 0.5f, 1, 0.5f); },
         {2, 3, 0, 0.5f, 18, 3, 1, 0.5f, 18, 19, 1, 1, 2, 19, 0, 1}},
        {"left half mirrored in place",
         [](CachedImage &i) { i.SetPartial(0, 0, 0.5f, 1); i.SetMirrored(true); },
         {2, 3, 0.5f, 0, 10, 3, 0, 0, 10, 35, 0, 1, 2, 35, 0.5f, 1}},
        {"parts round to whole pixels, halves away from zero",
         [](CachedImage &i) { i.SetPartial(0.03125f, 0, 0.46875f, 1); },  // 0.5 and 7.5 pixels
         {2, 3, 0.0625f, 0, 10, 3, 0.5625f, 0, 10, 35, 0.5625f, 1, 2, 35, 0.0625f, 1}},
        {"scaled", [](CachedImage &i) { i.SetScale(2, 0.5f); },
         {2, 3, 0, 0, 34, 3, 1, 0, 34, 19, 1, 1, 2, 19, 0, 1}},
        // Turned by 90 about (2 + 4, 3 + 16): the whole image squeezed to 8
        // wide; the start of the part is not used.
        {"turned images ignore the partial start",
         [](CachedImage &i) { i.SetPartial(0.25f, 0, 0.5f, 1); i.SetRotation(90); },
         {22, 15, 0, 0, 22, 23, 1, 0, -10, 23, 1, 1, -10, 15, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        graphics_recorder::clear();
        // A new image for each case, so no setting carries over to the next.
        CachedImage image(&tex, 2, 3);
        c.set(image);
        image.OnRender(GL_Color(1, 0, 0, 1));
        const std::vector<TracedDraw> draws = traced_draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].floats, c.floats);
        // Pixel-exact, in the caller's colour.
        EXPECT_EQ(graphics_recorder::calls_of("texture_set_antialias").back().args[1], 0);
        EXPECT_EQ(graphics_recorder::calls_of("graphics_set_vec4_param").back().args,
                  (std::vector<double>{SYS_GRAPHICS_PARAM_FIXED_COLOR, 1, 0, 0, 1}));
    }
}

// A shape without area or thickness builds and draws nothing, but it stays usable: once its
// settings allow it, the next render builds it.
TEST_F(CachedTest, EmptyRectanglesAndOutlinesWaitForASize)
{
    CachedRect r(0, 0, 0, 10);
    r.OnRender(white);
    r.OnRender(white);
    EXPECT_EQ(created(), 0u);
    r.SetSize(10, 10);
    r.OnRender(GL_Color(0, 1, 0, 1));
    EXPECT_EQ(created(), 1u);
    EXPECT_EQ(drawn(), 1u);

    CachedRectOutline thin(2);
    thin.SetSize(4, 4);
    thin.SetThickness(0);
    thin.OnRender(white);
    // A negative thickness is treated like zero, and so is the missing height of the next outline;
    // the count stays at the rectangle's single primitive.
    CachedRectOutline negative(0, 0, 4, 4, -1);
    negative.OnRender(white);
    CachedRectOutline flat(0, 0, 4, 0, 1);
    flat.OnRender(white);
    EXPECT_EQ(created(), 1u);
    thin.SetThickness(1);
    thin.SetPosition(1, 1);
    // The outline is four 3 by 1 strips, each starting where the one before ends. No corner is
    // covered twice, so a translucent colour would not darken there.
    thin.OnRender(white);
    ASSERT_EQ(created(), 2u);
    // Inside the rectangle from (1, 1) to (5, 5), one pixel wide.
    EXPECT_EQ(traced_draws().back().floats,
              (std::vector<float>{1, 1, 4, 1, 4, 2, 1, 2, 4, 1, 5, 1, 5, 4, 4, 4,
                                  2, 4, 5, 4, 5, 5, 2, 5, 1, 2, 2, 2, 2, 5, 1, 5}));
}

}  // namespace

}  // namespace CachedPrimitive_test
