// labels: unit
// The drawing operations through the recording renderer: what each one hands
// the engine (primitive kind, vertex format, vertex floats, fixed colour and
// filtering), with every expected value worked out here from the shapes'
// definitions.  Centres sit at the origin so that a wrong trigonometry shows.

#include "Utilities/CSurface.h"

#include <quarn/dtrig.h>
#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "draw_trace.h"

namespace CSurfaceDraw_test {

namespace {

// The second argument is the byte offset within a vertex. Two position floats take 8 bytes, so the
// next attribute starts at 8, and after two texture floats the colour starts at 16.
const uint32_t kPlain[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0)};
const uint32_t kColored[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                             graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 8)};
const uint32_t kTextured[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                              graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8)};
const uint32_t kColorTextured[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                                   graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8),
                                   graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 16)};

enum Format { PLAIN, COLORED, TEXTURED, COLOR_TEXTURED };

std::vector<uint32_t> format_words(Format f)
{
    switch (f) {
    case PLAIN:
        return {std::begin(kPlain), std::end(kPlain)};
    case COLORED:
        return {std::begin(kColored), std::end(kColored)};
    case TEXTURED:
        return {std::begin(kTextured), std::end(kTextured)};
    case COLOR_TEXTURED:
        return {std::begin(kColorTextured), std::end(kColorTextured)};
    }
    // Reached only for a value outside the four enumerators; the empty list would match no real
    // format.
    return {};
}

// The four components all differ, so exchanged channels show up in a comparison, and the alpha
// below 1 tells a kept alpha from a default one.
const GL_Color C(0.5f, 0.25f, 1.0f, 0.75f);

// Coloured vertices: position then colour.
struct CV {
    float x, y;
    GL_Color c;
};
// Flattens the vertices into six floats each, in the order the coloured format lays them out. The
// tests below index with the same stride: float 0 is x, float 5 is alpha.
std::vector<float> colored(const std::vector<CV> &v)
{
    std::vector<float> out;
    for (const CV &p : v) {
        out.insert(out.end(), {p.x, p.y, p.c.r, p.c.g, p.c.b, p.c.a});
    }
    return out;
}

// The expected floats are a function, so they are worked out only when the row is compared. The
// last field is the fixed colour that applies to the whole draw, beside any colour in the
// vertices.
struct Row {
    const char *name;
    std::function<void()> draw;
    GraphicsPrimitiveType type;
    Format format;
    std::function<std::vector<float>()> floats;
    std::vector<float> fixed;
};

using DrawTest = RecordedDrawTest;

// Floats are compared for exact equality, so the expected values have to be computed with the same
// float operations in the same order; a rearranged formula could round differently and fail.
void expect_draw(const TracedDraw &d, const Row &row)
{
    SCOPED_TRACE(row.name);
    EXPECT_EQ(d.type, row.type);
    EXPECT_EQ(d.format, format_words(row.format));
    EXPECT_EQ(d.floats, row.floats());
    EXPECT_EQ(d.fixed, row.fixed);
}

TEST_F(DrawTest, ImmediateShapesHandTheEngineTheirVertices)
{
    // These shapes carry their colour in the vertices, so the fixed colour has to stay at white.
    const std::vector<float> white = {1, 1, 1, 1};
    // A thickness is split evenly about the line, so 4 reaches from -2 to 2. In the outline each
    // band leaves one of its corners to its neighbour: the top one stops at x = 8, where the right
    // one begins. With a translucent colour, a corner covered twice would be blended twice and
    // show.
    const std::vector<Row> rows = {
        {"line of thickness 1 is an engine line", [] { CSurface::GL_DrawLine(0, 0, 10, 0, 1, C); },
         GRAPHICS_PRIMITIVE_LINES, COLORED, [] { return colored({{0, 0, C}, {10, 0, C}}); }, white},
        {"line of thickness 4 is a band of 4 centred on it",
         [] { CSurface::GL_DrawLine(0, 0, 10, 0, 4, C); }, GRAPHICS_PRIMITIVE_QUADS, COLORED,
         [] { return colored({{0, -2, C}, {0, 2, C}, {10, 2, C}, {10, -2, C}}); }, white},
        {"zero-length thick line collapses to its point",
         [] { CSurface::GL_DrawLine(3, 3, 3, 3, 4, C); }, GRAPHICS_PRIMITIVE_QUADS, COLORED,
         [] { return colored({{3, 3, C}, {3, 3, C}, {3, 3, C}, {3, 3, C}}); }, white},
        {"triangle", [] { CSurface::GL_DrawTriangle(Point(0, 0), Point(4, 0), Point(0, 3), C); },
         GRAPHICS_PRIMITIVE_TRIANGLES, COLORED,
         [] { return colored({{0, 0, C}, {4, 0, C}, {0, 3, C}}); }, white},
        {"rectangle", [] { CSurface::GL_DrawRect(1, 2, 3, 4, C); }, GRAPHICS_PRIMITIVE_QUADS,
         COLORED, [] { return colored({{1, 2, C}, {4, 2, C}, {4, 6, C}, {1, 6, C}}); }, white},
        {"outline normalises a negative width; corners belong to one band each",
         [] { CSurface::GL_DrawRectOutline(10, 10, -20, 5, C, 2); }, GRAPHICS_PRIMITIVE_QUADS,
         COLORED,
         [] {
             // Rectangle (-10, 10) to (10, 15).
             return colored({{-10, 10, C}, {8, 10, C}, {8, 12, C}, {-10, 12, C},    // top
                             {8, 10, C}, {10, 10, C}, {10, 13, C}, {8, 13, C},       // right
                             {-8, 13, C}, {10, 13, C}, {10, 15, C}, {-8, 15, C},     // bottom
                             {-10, 12, C}, {-8, 12, C}, {-8, 15, C}, {-10, 15, C}}); // left
         },
         white},
        {"circle: rim then centre every 10 degrees, ordinary sine and cosine",
         [] { CSurface::GL_DrawCircle(0, 0, 10, C); }, GRAPHICS_PRIMITIVE_TRIANGLE_STRIP, COLORED,
         [] {
             // The angles 0 to 360 in steps of 10 include both ends, which gives 37 pairs or 74
             // vertices. The rim point at 360 is what closes the circle, and the centre is
             // repeated after each rim point to make the strip fill the disc.
             std::vector<CV> v;
             for (int a = 0; a <= 360; a += 10) {
                 v.push_back({0 + std::cos(radians_of(float(a))) * 10, 0 + std::sin(radians_of(float(a))) * 10, C});
                 v.push_back({0, 0, C});
             }
             return colored(v);
         },
         white},
        {"ellipse: a fan of 358 triangles from the point at 0 degrees",
         [] { CSurface::GL_DrawEllipse(0, 0, 20, 10, C); }, GRAPHICS_PRIMITIVE_TRIANGLES, COLORED,
         [] {
             // Unlike the circle, the ellipse uses the degree functions. Its triangles all share
             // the point at 0 degrees and run up to 359, so the edge from 359 back to 0 is already
             // a side of the last triangle and no point at 360 is needed.
             auto p = [](int d) { return CV{0 + 20 * dcosf(float(d)), 0 + 10 * dsinf(float(d)), C}; };
             std::vector<CV> v;
             for (int i = 2; i < 360; i++) {
                 v.insert(v.end(), {p(0), p(i - 1), p(i)});
             }
             return colored(v);
         },
         white},
        {"ring segment from 5.7 to 30 draws 5, 15 and 25",
         [] { CSurface::GL_DrawPiePartial(0, 0, 10, 5.7f, 30, 2, C); },
         GRAPHICS_PRIMITIVE_TRIANGLE_STRIP, COLORED,
         [] {
             // The start angle is cut to a whole degree, 5, and then grows by 10. The next angle,
             // 35, lies beyond the end of 30, so the segment stops at 25. The inner edge is the
             // radius less the thickness, 10 - 2 = 8.
             std::vector<CV> v;
             for (float d : {5.0f, 15.0f, 25.0f}) {
                 v.push_back({0 + std::cos(radians_of(d)) * 10, 0 + std::sin(radians_of(d)) * 10, C});
                 v.push_back({0 + std::cos(radians_of(d)) * 8, 0 + std::sin(radians_of(d)) * 8, C});
             }
             return colored(v);
         },
         white},
        {"laser: two halves fading out from the centre line",
         [] { CSurface::GL_DrawLaser(10, 20, 7, 5, C); }, GRAPHICS_PRIMITIVE_QUADS, COLORED,
         [] {
             // Only the upper half is described here: 7 and 5 are halved to 3 and 2 as whole
             // numbers, and the alpha runs from 0 at the outer edge to full on the centre line.
             // The colour itself is the same on both, so only the opacity fades.
             const GL_Color clear(C.r, C.g, C.b, 0);
             return colored({{-3, -2, clear}, {3, -2, clear}, {3, 0, C}, {-3, 0, C}});
         },
         white},
    };
    for (const Row &row : rows) {
        // Without this, the first traced draw would be one from an earlier row.
        graphics_recorder::clear();
        row.draw();
        const std::vector<TracedDraw> draws = traced_draws();
        // At least one, not exactly one, because the laser is made of two draws. Only the first is
        // compared here.
        ASSERT_GE(draws.size(), 1u) << row.name;
        expect_draw(draws[0], row);
        EXPECT_TRUE(draws[0].immediate) << row.name;
        EXPECT_FALSE(draws[0].textured) << row.name;
    }
}

TEST_F(DrawTest, CircleTrigonometriesDiffer)
{
    // The immediate circle's rim at 90 degrees is off by the float error of
    // the radian conversion; the primitive's, through degree sines, is exact.
    CSurface::GL_DrawCircle(0, 0, 10, C);
    GL_Primitive *p = CSurface::GL_CreateCirclePrimitive(0, 0, 10, C);
    // Creating the primitive is traced like a draw, so there are two entries although the
    // primitive is not drawn.
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    // Two vertices per pair and six floats per vertex put the rim's x at 90 degrees at index 9 x
    // 12 = 108.
    EXPECT_NE(draws[0].floats[9 * 2 * 6], 0.0f);  // pair 9 is 90 degrees
    // The primitive has only two floats per vertex and begins with the centre, so the rim point at
    // 90 degrees is vertex 10, with x at index 20 and y at 21.
    EXPECT_EQ(draws[1].floats[(1 + 9) * 2], 0.0f);
    EXPECT_EQ(draws[1].floats[(1 + 9) * 2 + 1], 10.0f);
    CSurface::GL_DestroyPrimitive(p);
}

TEST_F(DrawTest, LaserDrawsItsLowerHalfAndRestoresTheMatrix)
{
    // Starting from the identity gives the restored matrix a known value to compare with; the
    // clear after it drops this call from the record.
    CSurface::GL_LoadIdentity();
    graphics_recorder::clear();
    CSurface::GL_DrawLaser(10, 20, 7, 5, C);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    const GL_Color clear(C.r, C.g, C.b, 0);
    // The lower half mirrors the upper one: full alpha on the centre line at y = 0, fading to 0 at
    // y = 2.
    EXPECT_EQ(draws[1].floats, colored({{-3, 0, C}, {3, 0, C}, {3, 2, clear}, {-3, 2, clear}}));
    // Translated to (10 + 7 / 2, 20) with the half truncated, then back.
    const auto matrices = graphics_recorder::calls_of("graphics_set_matrix_param");
    ASSERT_EQ(matrices.size(), 2u);
    // One argument comes before the sixteen matrix values, hence the 1. Within the matrix, the
    // translation in x is element 12 and in y element 13.
    EXPECT_EQ(matrices[0].args[1 + 12], 13);
    EXPECT_EQ(matrices[0].args[1 + 13], 20);
    EXPECT_EQ(matrices[1].args[1 + 12], 0);
}

TEST_F(DrawTest, ShieldFadesAlongItsArcAndInward)
{
    // Equal start and end angles make an empty arc, for which nothing at all is handed over.
    CSurface::GL_DrawShield(0, 0, 20, 10, 0, 0, C, 4);
    EXPECT_TRUE(traced_draws().empty());

    CSurface::GL_DrawShield(0, 0, 20, 10, 0, 10, C, 4);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, GRAPHICS_PRIMITIVE_TRIANGLE_STRIP);
    // The end angle is left out: the degrees 0 to 9 with an outer and an inner vertex each make
    // 20.
    ASSERT_EQ(draws[0].count, 20);
    // The level is the square of the distance to the nearer end of the arc divided by half its
    // length. At degree 3 that is (3 / 5)^2 = 0.36, and degree 7, which is 3 from the end, gives
    // the same.
    const float levels[10] = {0, 0.04f, 0.16f, 0.36f, 0.64f, 1, 0.64f, 0.36f, 0.16f, 0.04f};
    // The inner ellipse: a2 = 20 - 4, b2 = 10 / 20 * 16; its points sit
    // 0.001 radians further on.
    for (int d = 0; d < 10; d++) {
        // Outer and inner vertices alternate, so degree d has its outer point at vertex 2d and its
        // inner one right after it.
        const float *outer = &draws[0].floats[(2 * d) * 6];
        const float *inner = &draws[0].floats[(2 * d + 1) * 6];
        EXPECT_EQ(outer[0], std::cos(radians_of(float(d))) * 20) << d;
        EXPECT_EQ(outer[1], std::sin(radians_of(float(d))) * 10) << d;
        // A tolerance is allowed here, unlike for the positions, since the table's rounded levels
        // need not match the computed squares to the last bit.
        EXPECT_NEAR(outer[5], C.a * levels[d], 1e-6) << d;
        EXPECT_EQ(inner[0], std::cos(radians_of(float(d)) + 0.001f) * 16) << d;
        EXPECT_EQ(inner[1], std::sin(radians_of(float(d)) + 0.001f) * 8) << d;
        // The inner edge is transparent along the whole arc, so the shield fades inward from its
        // rim.
        EXPECT_EQ(inner[5], 0) << d;
    }
}

TEST_F(DrawTest, CompleteShieldIsAClosedRingInItsOwnColour)
{
    CSurface::GL_SetColorTint(GL_Color(1, 1, 1, 0.5f));
    CSurface::GL_DrawCompleteShield(0, 0, 20, 10);
    CSurface::GL_RemoveColorTint();
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    // Here the end is included: the 361 degrees from 0 to 360 with two vertices each make 722, and
    // the pair at 360 closes the ring.
    ASSERT_EQ(draws[0].count, 722);
    const float *first = &draws[0].floats[0];
    EXPECT_EQ(first[0], 20);
    EXPECT_FLOAT_EQ(first[2], 67 / 255.0f);
    EXPECT_FLOAT_EQ(first[3], 187 / 255.0f);
    EXPECT_FLOAT_EQ(first[4], 247 / 255.0f);
    // The alpha expected in the vertices is 0.1 with the tint's alpha of 0.5 in force. The tint's
    // other components are 1 and so could not change the colour.
    EXPECT_FLOAT_EQ(first[5], 0.1f);
    // Inner ellipse 0.4 × 20 = 8 by 4, 0.01 radians further on.
    const float *inner = &draws[0].floats[6];
    EXPECT_EQ(inner[0], std::cos(0.01f) * 8.0f);
    EXPECT_EQ(inner[1], std::sin(0.01f) * 4.0f);
    EXPECT_EQ(inner[5], 0);
    // Vertex 720 is the outer point at 360 degrees. It is compared with the cosine of that angle
    // in radians, since the float result need not equal the point at 0 bit for bit.
    const float *last = &draws[0].floats[720 * 6];
    EXPECT_EQ(last[0], std::cos(radians_of(360)) * 20);
}

TEST_F(DrawTest, DottedLinesAlternateGapsAndDashes)
{
    // 20 long: gap 0-5, dash 5-10, gap 10-15, dash 15-20; alphas at the
    // dashes' midpoints 7.5 / 20 and 17.5 / 20; colours divided by 255.
    CSurface::GL_DrawFadingDottedLine(0, 0, 20, 0, 1, 255, 51, 0, 0, 1);
    std::vector<TracedDraw> draws = traced_draws();
    // Each thin dash is a draw of its own, and its alpha is the same at both ends: the fade goes
    // in steps from dash to dash.
    ASSERT_EQ(draws.size(), 2u);
    const GL_Color c1(1, 0.2f, 0, 0.375f), c2(1, 0.2f, 0, 0.875f);
    EXPECT_EQ(draws[0].type, GRAPHICS_PRIMITIVE_LINES);
    EXPECT_EQ(draws[0].floats, colored({{5, 0, c1}, {10, 0, c1}}));
    EXPECT_EQ(draws[1].floats, colored({{15, 0, c2}, {20, 0, c2}}));

    // Thick dashes are one batch of quads that the tint does not touch.
    graphics_recorder::clear();
    // An all-zero tint would turn the colour and alpha to 0 if it were applied, so unchanged
    // dashes show that it is ignored.
    CSurface::GL_SetColorTint(GL_Color(0, 0, 0, 0));
    CSurface::GL_DrawDottedLine(0, 0, 20, 0, 2, 255, 51, 0);
    CSurface::GL_RemoveColorTint();
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    const GL_Color c(1, 0.2f, 0, 1);
    EXPECT_EQ(draws[0].type, GRAPHICS_PRIMITIVE_QUADS);
    // The dashes lie at 5 to 10 and 15 to 20 as before, and the thickness of 2 reaches 1 to either
    // side of the line.
    EXPECT_EQ(draws[0].floats, colored({{5, -1, c}, {5, 1, c}, {10, 1, c}, {10, -1, c},
                                        {15, -1, c}, {15, 1, c}, {20, 1, c}, {20, -1, c}}));

    graphics_recorder::clear();
    // A line of no length has no direction and no room for a dash, so it must end without drawing.
    CSurface::GL_DrawDottedLine(4, 4, 4, 4, 1, 255, 255, 255);
    EXPECT_TRUE(traced_draws().empty());
}

// Arguments no screen could show draw a bounded shape, without overflow.
TEST_F(DrawTest, ExtremeArgumentsDrawWhatAScreenCanShow)
{
    // An arc longer than a turn is one turn: 360 degrees, two vertices each.
    CSurface::GL_DrawShield(0, 0, 20, 10, -2147483647, 2147483647, C, 4);
    std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 720);
    graphics_recorder::clear();
    // The end is the largest int, so a loop counting degrees in an int up to it would overflow in
    // its last step. The arc is 2147483647 - 2147483600 = 47 degrees long.
    CSurface::GL_DrawShield(0, 0, 20, 10, 2147483600, 2147483647, C, 4);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 94);  // 47 degrees

    // The widest outline of an int: left at x + w, width |w|, as reals.
    graphics_recorder::clear();
    // The absolute value of INT_MIN does not fit into an int, so the normalising must be done in
    // floating point. The sixteen vertices are the four bands with four corners each.
    CSurface::GL_DrawRectOutline(0, 0, INT_MIN, INT_MIN, C, 1);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 16);
    EXPECT_EQ(draws[0].floats[0], -2147483648.0f);
    EXPECT_EQ(draws[0].floats[1], -2147483648.0f);
    graphics_recorder::clear();
    // With a negative width the left edge is x + w, here 2147483647 - 2147483647 = 0.
    CSurface::GL_DrawRectOutline(2147483647, 0, -2147483647, 10, C, 1);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], 0.0f);

    // A ring segment over more than a turn stops when the ring closes.
    graphics_recorder::clear();
    CSurface::GL_DrawPiePartial(0, 0, 10, 0, 1e30f, 2, C);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    // Steps of 10 degrees from 0 to 360 give 37 angles, each with an outer and an inner vertex, so
    // 74. An end of 1e30 would otherwise keep the loop running practically without end.
    EXPECT_EQ(draws[0].count, 74);

    // A dotted line across 2.8 billion units: the dashes of its first 16380.
    graphics_recorder::clear();
    CSurface::GL_DrawDottedLine(-1400000000, 7, 1400000000, 7, 2, 255, 255, 255);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    // Whole-number division gives 16384 / 5 = 3276 pieces of 5 units, of which every second one is
    // a dash: 1638 dashes with four vertices each, 6552 in all.
    EXPECT_EQ(draws[0].count, 4 * (16384 / 5 / 2));
}

TEST_F(DrawTest, BlitsTheirQuadsColoursAndFiltering)
{
    GL_Texture tex(tex_id, 10, 8);
    // Atlas rectangle at (0.25, 0.5) of size (0.5, 0.25) of its page.
    GL_Texture atlas(tex_id, 10, 8, 0.25f, 0.5f, 0.5f, 0.25f);
    // Lists the four corners in the order the engine receives them, starting at (x, y) and going
    // round, each as x, y, u, v. Passing u0 greater than u1 describes a mirrored image.
    auto quad = [](float x, float y, float w, float h, float u0, float u1, float v0, float v1) {
        return std::vector<float>{x, y, u0, v0, x + w, y, u1, v0, x + w, y + h, u1, v1, x, y + h, u0, v1};
    };
    struct BlitRow {
        const char *name;
        std::function<void()> draw;
        std::vector<float> floats;
        std::vector<float> fixed;
        int antialias;
    };
    // If one of red, green and blue is above 1, all three are taken as 0 to 255 and divided, so
    // (0.5, 255, 0) becomes (0.5 / 255, 1, 0); the alpha is left as it is. Mirroring an atlas
    // image swaps the edges of its own rectangle, 0.25 and 0.25 + 0.5 = 0.75, because swapping 0
    // and 1 of the page would show its neighbours.
    const std::vector<BlitRow> rows = {
        {"whole image, 255 scale divided, filtered",
         [&] { CSurface::GL_BlitImage(&tex, 1, 2, 20, 16, 0, GL_Color(255, 51, 0, 0.5f), false); },
         quad(1, 2, 20, 16, 0, 1, 0, 1), {1, 0.2f, 0, 0.5f}, 1},
        {"pixel blit, 0..1 colour kept, unfiltered",
         [&] { CSurface::GL_BlitPixelImage(&tex, 1, 2, 20, 16, 0, GL_Color(1, 0.5f, 0.5f, 1), false); },
         quad(1, 2, 20, 16, 0, 1, 0, 1), {1, 0.5f, 0.5f, 1}, 0},
        {"one component above 1 divides all three",
         [&] { CSurface::GL_BlitPixelImage(&tex, 0, 0, 1, 1, 0, GL_Color(0.5f, 255, 0, 1), false); },
         quad(0, 0, 1, 1, 0, 1, 0, 1), {0.5f / 255, 1, 0, 1}, 0},
        {"mirrored atlas image stays inside its rectangle",
         [&] { CSurface::GL_BlitPixelImage(&atlas, 0, 0, 10, 8, 0, GL_Color(1, 1, 1, 1), true); },
         quad(0, 0, 10, 8, 0.75f, 0.25f, 0.5f, 0.75f), {1, 1, 1, 1}, 0},
        {"partial blit: own alpha replaced, no 255 rule",
         [&] {
             // The separate alpha argument, 0.25, takes the place of the colour's 1, and the red
             // of 255 is passed on undivided.
             CSurface::GL_BlitImagePartial(&tex, 0, 0, 5, 8, 0, 0.5f, 0, 1, 0.25f,
                                           GL_Color(255, 1, 1, 1), false);
         },
         quad(0, 0, 5, 8, 0, 0.5f, 0, 1), {255, 1, 1, 0.25f}, 0},
        {"partial blit mirrored swaps its edges, atlas mapped",
         [&] {
             // Image coordinates are scaled into the atlas rectangle: u 0.5 becomes 0.25 + 0.5 x
             // 0.5 = 0.5, and v 0.5 becomes 0.5 + 0.5 x 0.25 = 0.625. The mirroring then swaps the
             // two u edges.
             CSurface::GL_BlitImagePartial(&atlas, 0, 0, 5, 8, 0, 0.5f, 0.5f, 1, 1,
                                           GL_Color(1, 1, 1, 0), true);
         },
         quad(0, 0, 5, 8, 0.5f, 0.25f, 0.625f, 0.75f), {1, 1, 1, 1}, 0},
    };
    for (const BlitRow &row : rows) {
        SCOPED_TRACE(row.name);
        graphics_recorder::clear();
        row.draw();
        const std::vector<TracedDraw> draws = traced_draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, GRAPHICS_PRIMITIVE_QUADS);
        EXPECT_EQ(draws[0].format, format_words(TEXTURED));
        EXPECT_EQ(draws[0].floats, row.floats);
        EXPECT_EQ(draws[0].fixed, row.fixed);
        EXPECT_EQ(draws[0].antialias, row.antialias);
        EXPECT_TRUE(draws[0].textured);
    }

    // A forced filter reaches the pixel blits; the tint replaces the colour's
    // factors; a null image draws an untextured quad.
    graphics_recorder::clear();
    // Both settings are global and outlast the blits, so they are taken back before the first
    // assertion, which may leave the test early.
    CSurface::GL_ForceAntialias(true);
    CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 0.5f));
    CSurface::GL_BlitPixelImage(nullptr, 0, 0, 2, 2, 0, GL_Color(1, 1, 1, 1), false);
    CSurface::GL_BlitPixelImage(&tex, 0, 0, 2, 2, 0, GL_Color(1, 1, 1, 1), false);
    CSurface::GL_RemoveColorTint();
    CSurface::GL_ForceAntialias(false);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FALSE(draws[0].textured);
    EXPECT_EQ(draws[1].antialias, 1);
    EXPECT_EQ(draws[1].fixed, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(DrawTest, RotatedBlitTurnsAboutTheImageCentre)
{
    GL_Texture tex(tex_id, 10, 8);
    CSurface::GL_LoadIdentity();
    graphics_recorder::clear();
    CSurface::GL_BlitImage(&tex, 10, 20, 30, 40, 90, GL_Color(1, 1, 1, 1), false);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], -15);
    // The quad is laid out about the origin, from minus half the size: 30 / 2 = 15 and 40 / 2 =
    // 20. The matrix then carries it to the centre of the image.
    EXPECT_EQ(draws[0].floats[1], -20);
    // Translate to the centre (25, 40), then turn by 90: rows 1 and 2 swap
    // into (0, 1) and (-1, 0).
    const auto m = graphics_recorder::calls_of("graphics_set_matrix_param");
    // The three calls are the translation, the rotation on top of it, and the return to the former
    // matrix.
    ASSERT_EQ(m.size(), 3u);
    const std::vector<double> turned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 25, 40, 0, 1};
    // The exact 0 and 1 in the rotation hold only if sine and cosine are taken in degrees; a
    // radian conversion would leave a tiny remainder at 90.
    EXPECT_EQ(std::vector<double>(m[1].args.begin() + 1, m[1].args.end()), turned);
    EXPECT_EQ(m[2].args[1 + 12], 0);
}

TEST_F(DrawTest, WidenedImageStretchesOneColumn)
{
    GL_Texture tex(tex_id, 10, 8);
    // The image is 10 wide and 30 is asked for, so the missing 20 all go to column 4, which
    // becomes 21 wide: 4 + 21 + 5 = 30. The height given here, 4, is not used; the pieces keep the
    // image's own height of 8 and end at y = 58.
    CSurface::GL_BlitPixelImageWide(&tex, 100, 50, 30, 4, 0.5f, GL_Color(1, 0, 0, 1), false);
    std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 3u);
    // Columns 0-3 natural, column 4 stretched to 21, columns 5-9 natural.
    EXPECT_EQ(draws[0].floats, (std::vector<float>{100, 50, 0, 0, 104, 50, 0.4f, 0, 104, 58, 0.4f, 1, 100, 58, 0, 1}));
    EXPECT_EQ(draws[1].floats, (std::vector<float>{104, 50, 0.4f, 0, 125, 50, 0.5f, 0, 125, 58, 0.5f, 1, 104, 58, 0.4f, 1}));
    EXPECT_EQ(draws[2].floats, (std::vector<float>{125, 50, 0.5f, 0, 130, 50, 1, 0, 130, 58, 1, 1, 125, 58, 0.5f, 1}));
    for (const TracedDraw &d : draws) {
        // The alpha argument of 0.5 replaces the alpha of the colour, as in the partial blit.
        EXPECT_EQ(d.fixed, (std::vector<float>{1, 0, 0, 0.5f}));
        EXPECT_EQ(d.antialias, 0);
    }

    // Too narrow: logged and drawn at the image's width; never filtered.
    graphics_recorder::clear();
    // Forcing the filter here shows that, unlike the other pixel blits, the widened one ignores
    // it.
    CSurface::GL_ForceAntialias(true);
    CSurface::GL_BlitPixelImageWide(&tex, 0, 0, 5, 4, 1, GL_Color(1, 1, 1, 1), false);
    CSurface::GL_ForceAntialias(false);
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 3u);
    // Float 4 is the x of the second corner, the right edge of the piece. Column 4 then ends at 4
    // + 1 = 5, and the last piece at the full width of 10.
    EXPECT_EQ(draws[1].floats[4], 5);  // column 4 at its natural width
    EXPECT_EQ(draws[2].floats[4], 10);
    EXPECT_EQ(draws[2].antialias, 0);
    EXPECT_NE(read_game_log().find("width (5) < tex->width(10), rounding up\n"), std::string::npos);

    graphics_recorder::clear();
    CSurface::GL_BlitPixelImageWide(nullptr, 0, 0, 5, 4, 1, GL_Color(1, 1, 1, 1), false);
    EXPECT_TRUE(traced_draws().empty());
}

TEST_F(DrawTest, TilingOverhangsTheArea)
{
    GL_Texture tex(tex_id, 10, 8);
    // The position (7, 7) does not enter the expected coordinates. The offset of 10 moves the
    // tiles to the right, and the extra column from -22 to 10 fills the gap this leaves at the
    // left edge.
    CSurface::GL_TilePixelImage(&tex, 7, 7, 100, 50, 32, 32, 10, GL_Color(1, 1, 1, 1));
    const std::vector<TracedDraw> draws = traced_draws();
    // nx = 3, ny = 2: columns 0..4 from x = 10 - 32, rows -1..3 from y = -32.
    ASSERT_EQ(draws.size(), 25u);
    // The tiles come column by column, so the row index runs fastest and tile (i, j) is draw i x 5
    // + j.
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) {
            const TracedDraw &d = draws[i * 5 + j];
            EXPECT_EQ(d.floats[0], -22.0f + 32 * i);
            EXPECT_EQ(d.floats[1], -32.0f + 32 * j);
            EXPECT_EQ(d.floats[8], 10.0f + 32 * i);  // opposite corner, u 1 v 1
            EXPECT_EQ(d.floats[9], 0.0f + 32 * j);
            EXPECT_EQ(d.antialias, 0);
        }
    }

    // A tile size of 0 draws nothing, as does no image.
    graphics_recorder::clear();
    // The number of tiles comes from dividing the area by the tile size, so a size of 0 has to be
    // caught first. These calls still report success.
    EXPECT_TRUE(CSurface::GL_TilePixelImage(&tex, 0, 0, 100, 50, 0, 32, 0, GL_Color(1, 1, 1, 1)));
    EXPECT_TRUE(CSurface::GL_TilePixelImage(&tex, 0, 0, 0, 0, 0, 0, 0, GL_Color(1, 1, 1, 1)));
    EXPECT_TRUE(CSurface::GL_TilePixelImage(nullptr, 0, 0, 100, 50, 32, 32, 0, GL_Color(1, 1, 1, 1)));
    EXPECT_TRUE(traced_draws().empty());
}

TEST_F(DrawTest, MultiImageBlitsAndVertexLists)
{
    GL_Texture atlas(tex_id, 10, 8, 0.25f, 0.5f, 0.5f, 0.25f);
    std::vector<GL_TexVertex> v;
    // The corners are appended in the same order as in a blit, so the third is the opposite one:
    // (1 + 3, 2 + 4) = (4, 6). The texture coordinates are stored relative to the image, not to
    // its atlas page.
    CSurface::AddTexVertices(v, 1, 2, 3, 4, 0, 1, 0, 1);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2].x, 4);
    EXPECT_EQ(v[2].y, 6);
    std::vector<GL_ColorTexVertex> cv;
    CSurface::AddColorTexVertices(cv, 1, 2, 3, 4, 0, 1, 0, 1, GL_Color(0.5f, 1, 1, 1));
    ASSERT_EQ(cv.size(), 4u);
    // The fourth corner is back at the left edge and at the bottom, hence x 1, y 6 and v 1.
    EXPECT_EQ(cv[3].x, 1);
    EXPECT_EQ(cv[3].y, 6);
    EXPECT_EQ(cv[3].v, 1);
    EXPECT_EQ(cv[3].r, 0.5f);

    CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 1, 1));
    // The last argument chooses the filtering, which is why the two draws are expected to differ
    // in it.
    CSurface::GL_BlitMultiImage(&atlas, v, true);
    CSurface::GL_BlitMultiColorImage(&atlas, cv, false);
    CSurface::GL_RemoveColorTint();
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    // The tint is the fixed colour of the first; multiplied into each vertex
    // of the second.
    EXPECT_EQ(draws[0].fixed, (std::vector<float>{0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(draws[0].antialias, 1);
    // The mapping into the atlas happens during the blit: u 0 and 1 become 0.25 and 0.75, v 0 and
    // 1 become 0.5 and 0.75.
    EXPECT_EQ(draws[0].floats,
              (std::vector<float>{1, 2, 0.25f, 0.5f, 4, 2, 0.75f, 0.5f, 4, 6, 0.75f, 0.75f, 1, 6, 0.25f, 0.75f}));
    EXPECT_EQ(draws[1].fixed, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(draws[1].format, format_words(COLOR_TEXTURED));
    EXPECT_EQ(draws[1].antialias, 0);
    // The first eight floats are one whole vertex: position, texture coordinates, colour. The
    // vertex's red of 0.5 times the tint's 0.5 gives 0.25, and its green of 1 becomes 0.5.
    EXPECT_EQ(std::vector<float>(draws[1].floats.begin(), draws[1].floats.begin() + 8),
              (std::vector<float>{1, 2, 0.25f, 0.5f, 0.25f, 0.5f, 1, 1}));
}

}  // namespace

}  // namespace CSurfaceDraw_test
