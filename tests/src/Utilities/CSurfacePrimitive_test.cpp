// labels: unit
// Primitives built once and drawn many times, through the recording
// renderer: their records, vertex data, indices, and the colour and
// filtering they are drawn with.

#include "Utilities/CSurface.h"

#include <quarn/dtrig.h>
#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "draw_trace.h"

namespace CSurfacePrimitive_test {

namespace {

// Checks what CSurface hands to the graphics engine when it builds a primitive and when it later
// draws one. Both go through a recorder: traced_draws gives the vertex data of what was built,
// traced_calls the parameter and draw calls in order. Where building and drawing must not mix, the
// recorder is cleared between them. The list tests then check which neighbours
// GL_RenderPrimitivesWithColors joins into one immediate draw and what colours the joined vertices
// carry. Floats are compared for exact equality.
const uint32_t kPos = graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0);
const uint32_t kTex = graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8);

using PrimitiveTest = RecordedDrawTest;

TEST_F(PrimitiveTest, UntexturedPrimitivesStorePositionsOnly)
{
    // Red of 0.5 keeps this from being plain white, because a white primitive reports hasColor as
    // false.
    const GL_Color c(0.5f, 1, 1, 1);
    struct Row {
        const char *name;
        // A callable, so that the primitive is built inside the loop, after the recorder is
        // cleared, and not while the table is being filled.
        std::function<GL_Primitive *()> make;
        GraphicsPrimitiveType type;
        std::vector<float> floats;
    };
    // Rectangles are given as x, y, width, height and stored as corners: 1, 2, 3, 4 has its right
    // edge at 1 + 3 = 4 and its bottom at 2 + 4 = 6. The outline is four quads in the order top,
    // right, bottom, left; its top band ends at -10 - 2 = -12. A line of thickness 4 is widened by
    // 2 to either side, so a horizontal one at y = 0 reaches from -2 to 2.
    const std::vector<Row> rows = {
        {"triangle", [&] { return CSurface::GL_CreateTrianglePrimitive(Point(0, 0), Point(4, 0), Point(0, 3), c); },
         GRAPHICS_PRIMITIVE_TRIANGLES, {0, 0, 4, 0, 0, 3}},
        {"triangles from points, count not checked",
         [&] { return CSurface::GL_CreateMultiTrianglePrimitive({Pointf(1, 2), Pointf(3, 4)}, c); },
         GRAPHICS_PRIMITIVE_TRIANGLES, {1, 2, 3, 4}},
        {"rectangle", [&] { return CSurface::GL_CreateRectPrimitive(1, 2, 3, 4, c); },
         GRAPHICS_PRIMITIVE_QUADS, {1, 2, 4, 2, 4, 6, 1, 6}},
        {"rectangles", [&] { return CSurface::GL_CreateMultiRectPrimitive({Globals::Rect(1, 2, 3, 4), Globals::Rect(0, 0, -1, 1)}, c); },
         GRAPHICS_PRIMITIVE_QUADS, {1, 2, 4, 2, 4, 6, 1, 6, 0, 0, -1, 0, -1, 1, 0, 1}},
        {"outline keeps a negative width as given",
         [&] { return CSurface::GL_CreateRectOutlinePrimitive(10, 10, -20, 5, c, 2); },
         GRAPHICS_PRIMITIVE_QUADS,
         // left 10, right -10, top 10, bottom 15
         {10, 10, -12, 10, -12, 12, 10, 12,
          -12, 10, -10, 10, -10, 13, -12, 13,
          12, 13, -10, 13, -10, 15, 12, 15,
          10, 12, 12, 12, 12, 15, 10, 15}},
        {"lines of thickness 1", [&] { return CSurface::GL_CreateMultiLinePrimitive({GL_Line(Pointf(0, 0), Pointf(10, 0))}, c, 1); },
         GRAPHICS_PRIMITIVE_LINES, {0, 0, 10, 0}},
        {"thick lines are bands", [&] { return CSurface::GL_CreateMultiLinePrimitive({GL_Line(Pointf(0, 0), Pointf(10, 0)), GL_Line(Pointf(0, 0), Pointf(0, 10))}, c, 4); },
         GRAPHICS_PRIMITIVE_QUADS, {0, -2, 0, 2, 10, 2, 10, -2, 2, 0, -2, 0, -2, 10, 2, 10}},
        {"ring segment starts at deg1 as given",
         [&] { return CSurface::GL_CreatePiePartialPrimitive(0, 0, 10, 5.7f, 30, 2, c); },
         GRAPHICS_PRIMITIVE_TRIANGLE_STRIP,
         [] {
             // The angles run in steps of 10 from 5.7, and 35.7 would pass the end at 30, so three
             // pairs are expected and none lies at 30 itself.
             std::vector<float> v;
             for (float d : {5.7f, 15.7f, 25.7f}) {
                 // Each angle gives an outer point at radius 10 and an inner one at 10 - 2 = 8, in
                 // the alternating order a triangle strip needs.
                 v.insert(v.end(), {0 + std::cos(radians_of(d)) * 10, 0 + std::sin(radians_of(d)) * 10,
                                    0 + std::cos(radians_of(d)) * 8, 0 + std::sin(radians_of(d)) * 8});
             }
             return v;
         }()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's build and destroy calls, so the single traced draw below
        // belongs to this row.
        graphics_recorder::clear();
        GL_Primitive *p = row.make();
        ASSERT_NE(p, nullptr);
        const std::vector<TracedDraw> draws = traced_draws();
        // Nothing has been drawn yet: building alone adds the entry, and it is not immediate
        // because the primitive is kept for later drawing.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_FALSE(draws[0].immediate);
        EXPECT_EQ(draws[0].type, row.type);
        EXPECT_EQ(draws[0].format, std::vector<uint32_t>{kPos});
        EXPECT_EQ(draws[0].floats, row.floats);
        EXPECT_EQ(p->type, row.type);
        EXPECT_FALSE(p->hasTexture);
        EXPECT_TRUE(p->hasColor);
        EXPECT_EQ(p->color.r, 0.5f);
        EXPECT_NE(p->id, 0);
        CSurface::GL_DestroyPrimitive(p);
    }
}

// Steps of 10 degrees up to 1000 would give about a hundred pairs; the cap of 37 ends at 360
// degrees, where the last pair meets the first and the ring closes.
TEST_F(PrimitiveTest, RingSegmentStopsAtThirtySevenPairs)
{
    GL_Primitive *p = CSurface::GL_CreatePiePartialPrimitive(0, 0, 10, 0, 1000, 2, GL_Color(1, 1, 1, 1));
    // Start equals end, so no angle lies below the end and not even one pair is made.
    GL_Primitive *empty = CSurface::GL_CreatePiePartialPrimitive(0, 0, 10, 30, 30, 2, GL_Color(1, 1, 1, 1));
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 74);
    EXPECT_FALSE(p->hasColor);
    ASSERT_NE(empty, nullptr);  // built with no vertices: the engine has none
    EXPECT_EQ(empty->id, 0);
    CSurface::GL_RenderPrimitive(empty);  // draws nothing
    CSurface::GL_DestroyPrimitive(p);
    CSurface::GL_DestroyPrimitive(empty);
}

// Vertex 0 is the centre and 1 to 36 lie on the rim, so the 36 triangles share 37 vertices instead
// of storing 108.
TEST_F(PrimitiveTest, CirclePrimitiveIsIndexedAndClosed)
{
    GL_Primitive *p = CSurface::GL_CreateCirclePrimitive(0, 0, 10, GL_Color(1, 1, 1, 1));
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, GRAPHICS_PRIMITIVE_TRIANGLES);
    ASSERT_EQ(draws[0].count, 37);
    std::vector<float> floats = {0, 0};
    for (int i = 1; i <= 36; i++) {
        floats.push_back(0 + dcosf(float(10 * (i - 1))) * 10);
        floats.push_back(0 + dsinf(float(10 * (i - 1))) * 10);
    }
    EXPECT_EQ(draws[0].floats, floats);
    std::vector<uint32_t> indices;
    for (uint32_t i = 1; i <= 36; i++) {
        // Triangle i joins the centre to rim vertices i and i + 1. The last one is 0, 36, 1, since
        // an index of 37 would be past the end of the vertices.
        indices.insert(indices.end(), {0, i, i == 36 ? 1 : i + 1});
    }
    EXPECT_EQ(draws[0].indices, indices);
    const RecordedCall call = graphics_recorder::calls_of("graphics_create_primitive")[0];
    EXPECT_EQ(call.args[3], 2);    // 16-bit indices
    EXPECT_EQ(call.args[4], 108);
    CSurface::GL_DestroyPrimitive(p);
}

// Corners and texture coordinates are worked out at building time, so position, size, turn,
// mirroring and atlas region all end up in the stored floats. Each vertex is x, y, u, v, starting
// at the top left and going on to the top right.
TEST_F(PrimitiveTest, ImagePrimitivesBakeTheirQuad)
{
    GL_Texture tex(tex_id, 10, 8);
    GL_Texture atlas(tex_id, 10, 8, 0.25f, 0.5f, 0.5f, 0.25f);

    // The 255 rule, filtered; a turn of 90 about the centre (15, 30).
    GL_Primitive *a = CSurface::GL_CreateImagePrimitive(&tex, 10, 20, 10, 20, 90, GL_Color(255, 51, 0, 0.5f));
    // Pixel-exact and mirrored, in an atlas.
    GL_Primitive *b = CSurface::GL_CreatePixelImagePrimitive(&atlas, 0, 0, 10, 8, 0, GL_Color(1, 1, 1, 1), true);
    // At the image's own size.
    GL_Primitive *c = CSurface::GL_CreatePixelImagePrimitive(&tex, 3, 4);
    // With no texture there is no size to take, and the quad becomes 1 by 1.
    GL_Primitive *d = CSurface::GL_CreatePixelImagePrimitive(nullptr, 3, 4);
    // Partial: own alpha replaced, mirrored swaps the edges.
    GL_Primitive *e = CSurface::GL_CreateImagePartialPrimitive(&tex, 0, 0, 5, 8, 0, 0.5f, 0.25f, 1, 0.5f, GL_Color(255, 1, 1, 1), true);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 5u);
    for (const TracedDraw &draw : draws) {
        EXPECT_EQ(draw.format, (std::vector<uint32_t>{kPos, kTex}));
    }
    // Corner (dx, dy) goes to (cx - dy, cy + dx).
    EXPECT_EQ(draws[0].floats, (std::vector<float>{25, 25, 0, 0, 25, 35, 1, 0, 5, 35, 1, 1, 5, 25, 0, 1}));
    // Colours on the byte scale are divided by 255: 255 becomes 1 and 51 becomes 0.2, while alpha
    // stays at 0.5.
    EXPECT_EQ(a->color.r, 1);
    EXPECT_EQ(a->color.g, 0.2f);
    EXPECT_EQ(a->color.a, 0.5f);
    EXPECT_TRUE(a->textureAntialias);
    EXPECT_TRUE(a->hasTexture);
    // The primitive points at the caller's GL_Texture, so that object has to outlive the drawing.
    EXPECT_EQ(a->texture, &tex);

    // Mirroring swaps u within the region: the left corners get 0.25 + 0.5 = 0.75 and the right
    // ones 0.25, while v is untouched.
    EXPECT_EQ(draws[1].floats, (std::vector<float>{0, 0, 0.75f, 0.5f, 10, 0, 0.25f, 0.5f, 10, 8, 0.25f, 0.75f, 0, 8, 0.75f, 0.75f}));
    EXPECT_FALSE(b->textureAntialias);
    EXPECT_FALSE(b->hasColor);

    EXPECT_EQ(draws[2].floats, (std::vector<float>{3, 4, 0, 0, 13, 4, 1, 0, 13, 12, 1, 1, 3, 12, 0, 1}));
    EXPECT_EQ(draws[3].floats, (std::vector<float>{3, 4, 0, 0, 4, 4, 1, 0, 4, 5, 1, 1, 3, 5, 0, 1}));
    EXPECT_FALSE(d->hasTexture);

    // The part asked for is u from 0 to 0.5 and v from 0.25 to 1; mirrored, the left edge takes
    // 0.5 and the right edge 0.
    EXPECT_EQ(draws[4].floats, (std::vector<float>{0, 0, 0.5f, 0.25f, 5, 0, 0, 0.25f, 5, 8, 0, 1, 0, 8, 0.5f, 1}));
    // The partial form does not scale the byte range down, so 255 is kept as it is.
    EXPECT_EQ(e->color.r, 255);
    EXPECT_EQ(e->color.a, 0.5f);
    EXPECT_FALSE(e->textureAntialias);
    for (GL_Primitive *p : {a, b, c, d, e}) {
        CSurface::GL_DestroyPrimitive(p);
    }
    EXPECT_EQ(graphics_recorder::calls_of("graphics_destroy_primitive").size(), 5u);
}

// Four vertices make a quad, so a list has to hold a multiple of 4. An empty list gives null
// quietly, while counts of 6 and 5 give null and a log line.
TEST_F(PrimitiveTest, MultiImagePrimitivesWantWholeQuads)
{
    GL_Texture atlas(tex_id, 10, 8, 0.25f, 0.5f, 0.5f, 0.25f);
    std::vector<GL_TexVertex> v;
    std::vector<GL_ColorTexVertex> cv;
    EXPECT_EQ(CSurface::GL_CreateMultiImagePrimitive(&atlas, v, GL_Color(1, 1, 1, 1)), nullptr);
    EXPECT_EQ(CSurface::GL_CreateMultiImageColorPrimitive(&atlas, cv), nullptr);
    EXPECT_EQ(read_game_log().find("Bad vertex count"), std::string::npos);

    v.resize(6, GL_TexVertex{0, 0, 0, 0});
    cv.resize(5, GL_ColorTexVertex{0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(CSurface::GL_CreateMultiImagePrimitive(&atlas, v, GL_Color(1, 1, 1, 1)), nullptr);
    EXPECT_EQ(CSurface::GL_CreateMultiImageColorPrimitive(&atlas, cv), nullptr);
    // Both lines are searched for as one string, so they must follow each other directly and in
    // the order of the calls.
    EXPECT_NE(read_game_log().find("Bad vertex count 6 for MultiImage\nBad vertex count 5 for MultiImageColor\n"),
              std::string::npos);
    EXPECT_TRUE(traced_draws().empty());

    v.clear();
    CSurface::AddTexVertices(v, 0, 0, 2, 2, 0, 1, 0, 1);
    CSurface::AddTexVertices(v, 2, 0, 2, 2, 1, 0, 0, 1);
    cv.clear();
    CSurface::AddColorTexVertices(cv, 0, 0, 2, 2, 0, 1, 0, 1, GL_Color(0.5f, 0.5f, 0.5f, 0.5f));
    GL_Primitive *p = CSurface::GL_CreateMultiImagePrimitive(&atlas, v, GL_Color(0.5f, 1, 1, 1));
    GL_Primitive *q = CSurface::GL_CreateMultiImageColorPrimitive(&atlas, cv);
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 8);
    EXPECT_EQ(draws[0].floats[2], 0.25f);   // atlas mapped
    // The first quad takes 4 vertices of 4 floats, so this is u of the fifth vertex: 1 maps to
    // 0.25 + 1 * 0.5 = 0.75.
    EXPECT_EQ(draws[0].floats[16 + 2], 0.75f);
    EXPECT_EQ(p->color.r, 0.5f);
    EXPECT_TRUE(p->hasColor);
    EXPECT_FALSE(p->textureAntialias);
    EXPECT_EQ(draws[1].vertex_size, 32);
    EXPECT_EQ(draws[1].floats[4], 0.5f);    // each vertex keeps its colour
    // The colours are in the vertices, so the primitive itself stays white and does not tint them
    // a second time.
    EXPECT_FALSE(q->hasColor);
    EXPECT_EQ(q->color.r, 1);
    CSurface::GL_DestroyPrimitive(p);
    CSurface::GL_DestroyPrimitive(q);
}

// The colour set for a draw is the product of the caller's colour, the current tint and the
// primitive's own colour, channel by channel. It is worked out at drawing time, so one stored
// primitive can give different parameters.
TEST_F(PrimitiveTest, DrawingComposesCallerTintAndOwnColour)
{
    GL_Texture tex(tex_id, 10, 8);
    GL_Primitive *p = CSurface::GL_CreatePixelImagePrimitive(&tex, 0, 0, 10, 8, 0, GL_Color(0.5f, 0.5f, 0.5f, 0.5f), false);
    GL_Primitive *rect = CSurface::GL_CreateRectPrimitive(0, 0, 1, 1, GL_Color(1, 1, 1, 1));
    graphics_recorder::clear();
    CSurface::GL_SetColorTint(GL_Color(1, 0.5f, 1, 1));
    CSurface::GL_RenderPrimitiveWithColor(p, GL_Color(0.5f, 1, 1, 1));
    // Green is 0.5 * 0.5 = 0.25 and alpha is 0.5 * 1 * 0.5 = 0.25; red and blue are not touched by
    // the caller and stay at 0.5.
    CSurface::GL_RenderPrimitiveWithAlpha(p, 0.5f);
    CSurface::GL_RenderPrimitive(rect);
    CSurface::GL_RemoveColorTint();
    CSurface::GL_SetPrimitiveAntialias(p, true);
    CSurface::GL_RenderPrimitive(p);
    CSurface::GL_ForceAntialias(true);
    // Turned off while forcing is on; the next draw must still be filtered, so forcing outweighs
    // the primitive's own setting.
    CSurface::GL_SetPrimitiveAntialias(p, false);
    CSurface::GL_RenderPrimitive(p);
    CSurface::GL_ForceAntialias(false);
    CSurface::GL_SetPrimitiveAntialias(nullptr, true);
    CSurface::GL_RenderPrimitive(nullptr);
    CSurface::GL_DestroyPrimitive(nullptr);
    EXPECT_EQ(traced_calls({"graphics_set_vec4_param", "texture_set_antialias", "texture_apply", "graphics_draw_primitive"}),
              (std::vector<std::string>{
                  // caller × tint × own
                  "graphics_set_vec4_param 112 0.25 0.25 0.5 0.5", "texture_set_antialias 1 0",
                  "texture_apply 0 1", "graphics_draw_primitive 1 0 -1",
                  // tint × own, alpha × tint alpha × own alpha
                  "graphics_set_vec4_param 112 0.5 0.25 0.5 0.25", "texture_set_antialias 1 0",
                  "texture_apply 0 1", "graphics_draw_primitive 1 0 -1",
                  // white rectangle: the tint alone, no texture
                  "graphics_set_vec4_param 112 1 0.5 1 1", "texture_apply 0 0",
                  "graphics_draw_primitive 1 0 -1",
                  "graphics_set_vec4_param 112 0.5 0.5 0.5 0.5", "texture_set_antialias 1 1",
                  "texture_apply 0 1", "graphics_draw_primitive 1 0 -1",
                  "graphics_set_vec4_param 112 0.5 0.5 0.5 0.5", "texture_set_antialias 1 1",
                  "texture_apply 0 1", "graphics_draw_primitive 1 0 -1"}));
    CSurface::GL_DestroyPrimitive(p);
    CSurface::GL_DestroyPrimitive(rect);
}

// Draws of a list, as "stored" (a built primitive drawn) or "merged N"
// (one immediate draw of N vertices), in order.
std::vector<std::string> DrawsOf(const std::vector<GL_PrimitiveDraw> &list)
{
    graphics_recorder::clear();
    CSurface::GL_RenderPrimitivesWithColors(list);
    std::vector<std::string> out;
    bool immediate = false;  // an immediate primitive is built, then drawn
    for (const RecordedCall &c : graphics_recorder::calls()) {
        if (c.op == "graphics_draw_primitive") {
            // A merged run yields a create call and then a draw call. The flag ties that draw to
            // the run already noted, so two merged images and a stored one give "merged 8",
            // "stored" and no third entry.
            if (!immediate) out.push_back("stored");
            immediate = false;
        } else if (c.op == "graphics_create_primitive" && c.args[5] != 0) {
            out.push_back("merged " + std::to_string(int(c.args[2])));
            immediate = true;
        }
    }
    return out;
}

// Neighbours in a list share one draw if they are single images or untextured quad shapes, agree
// on the texture or on having none, and are filtered alike. Order is kept: a run ends at the first
// primitive that does not fit and is not taken up again after it.
TEST_F(PrimitiveTest, ListsMergeRunsOfQuadsOnOneTextureOrNone)
{
    GL_Texture tex(tex_id, 10, 8);
    const int other_id = texture_create(4, 4, 0, 0);
    GL_Texture other(other_id, 4, 4);
    const GL_Color white(1, 1, 1, 1);
    GL_Primitive *a = CSurface::GL_CreatePixelImagePrimitive(&tex, 0, 0);
    GL_Primitive *b = CSurface::GL_CreatePixelImagePrimitive(&tex, 0, 10);
    GL_Primitive *filtered = CSurface::GL_CreateImagePrimitive(&tex, 0, 20, 10, 8, 0, white);
    GL_Primitive *elsewhere = CSurface::GL_CreatePixelImagePrimitive(&other, 0, 30);
    // This one also holds a single quad, yet it is not merged, so the vertex count alone does not
    // decide.
    GL_Primitive *multi = nullptr;
    {
        std::vector<GL_TexVertex> v;
        CSurface::AddTexVertices(v, 0, 0, 2, 2, 0, 1, 0, 1);
        multi = CSurface::GL_CreateMultiImagePrimitive(&tex, v, white);
    }
    GL_Primitive *rect = CSurface::GL_CreateRectPrimitive(0, 0, 4, 4, white);
    GL_Primitive *outline = CSurface::GL_CreateRectOutlinePrimitive(0, 0, 4, 4, white, 1);
    GL_Primitive *triangle = CSurface::GL_CreateTrianglePrimitive(Point(0, 0), Point(4, 0), Point(0, 4), white);
    GL_Primitive *circle = CSurface::GL_CreateCirclePrimitive(0, 0, 4, white);
    using S = std::vector<std::string>;
    struct Row {
        const char *name;
        std::vector<GL_PrimitiveDraw> list;
        S draws;
    };
    // Counts are 4 vertices per quad: three images give 12, and rectangle, outline, rectangle give
    // 4 + 16 + 4 = 24. A run of one uses its stored primitive, as there is nothing to join it
    // with. Nulls neither count nor end a run.
    const std::vector<Row> rows = {
        {"one image keeps its own draw", {{a, white}}, S{"stored"}},
        {"images on one texture", {{a, white}, {b, white}, {a, white}}, S{"merged 12"}},
        {"nulls skipped, inside a run too", {{nullptr, white}, {a, white}, {nullptr, white}, {b, white}}, S{"merged 8"}},
        {"a run of one after nulls", {{a, white}, {nullptr, white}}, S{"stored"}},
        {"another texture ends a run", {{a, white}, {b, white}, {elsewhere, white}, {a, white}},
         S{"merged 8", "stored", "stored"}},
        {"other filtering ends a run", {{a, white}, {filtered, white}, {b, white}}, S{"stored", "stored", "stored"}},
        {"a multi-quad image is drawn as built", {{a, white}, {multi, white}, {b, white}},
         S{"stored", "stored", "stored"}},
        {"untextured quads", {{rect, white}, {outline, white}, {rect, white}}, S{"merged 24"}},
        {"untextured quads and images apart", {{rect, white}, {a, white}, {b, white}, {outline, white}},
         S{"stored", "merged 8", "stored"}},
        {"shapes not of quads break a run", {{rect, white}, {triangle, white}, {rect, white}, {circle, white}, {outline, white}},
         S{"stored", "stored", "stored", "stored", "stored"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawsOf(row.list), row.draws);
    }
    // Filtering changed after building decides at drawing time.
    CSurface::GL_SetPrimitiveAntialias(b, true);
    EXPECT_EQ(DrawsOf({{a, white}, {b, white}}), (S{"stored", "stored"}));
    EXPECT_EQ(DrawsOf({{filtered, white}, {b, white}}), (S{"merged 8"}));
    CSurface::GL_ForceAntialias(true);
    // Forcing makes a filtered like the other two, so the three quads fit in one run.
    EXPECT_EQ(DrawsOf({{a, white}, {b, white}, {filtered, white}}), (S{"merged 12"}));
    CSurface::GL_ForceAntialias(false);
    for (GL_Primitive *p : {a, b, filtered, elsewhere, multi, rect, outline, triangle, circle}) {
        CSurface::GL_DestroyPrimitive(p);
    }
    texture_destroy(other_id);
}

// A merged draw has one fixed colour for several primitives, so the colour of each has to go into
// its vertices.
TEST_F(PrimitiveTest, MergedQuadsCarryTheColoursTheirOwnDrawsWouldSet)
{
    GL_Texture atlas(tex_id, 10, 8, 0.25f, 0.5f, 0.5f, 0.25f);
    GL_Primitive *own = CSurface::GL_CreatePixelImagePrimitive(&atlas, 0, 0, 10, 8, 0, GL_Color(0.5f, 0.5f, 0.5f, 0.5f), false);
    GL_Primitive *plain = CSurface::GL_CreatePixelImagePrimitive(&atlas, 20, 0, 10, 8, 0, GL_Color(1, 1, 1, 1), true);
    GL_Primitive *rect = CSurface::GL_CreateRectPrimitive(1, 2, 3, 4, GL_Color(1, 0.5f, 1, 1));
    GL_Primitive *bar = CSurface::GL_CreateRectPrimitive(0, 0, 1, 1, GL_Color(1, 1, 1, 1));
    CSurface::GL_SetColorTint(GL_Color(1, 0.5f, 1, 1));
    graphics_recorder::clear();
    // Caller × tint × own; a channel above 1 or below 0 is clamped as the
    // fixed colour is.
    CSurface::GL_RenderPrimitivesWithColors({{own, GL_Color(0.5f, 1, 1, 1)}, {plain, GL_Color(3, 1, -1, 0.5f)}});
    // For the rectangle green is 1 * 0.5 * 0.5 = 0.25 and alpha 0.5; the bar has red 0.25 from the
    // caller and green 0.5 from the tint.
    CSurface::GL_RenderPrimitivesWithColors({{rect, GL_Color(1, 1, 1, 0.5f)}, {bar, GL_Color(0.25f, 1, 1, 1)}});
    CSurface::GL_RemoveColorTint();
    const std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 2u);
    // White, because tint and own colour are already in the vertices and would otherwise be
    // applied twice.
    EXPECT_EQ(draws[0].fixed, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(draws[0].textured);
    EXPECT_EQ(draws[0].antialias, 0);
    EXPECT_EQ(draws[0].vertex_size, 32);
    // The quads as built (atlas-mapped, the second mirrored), each vertex in
    // its primitive's colour.
    const std::vector<float> first = {0.25f, 0.25f, 0.5f, 0.5f}, second = {1, 0.5f, 0, 0.5f};
    const float quads[8][4] = {{0, 0, 0.25f, 0.5f},  {10, 0, 0.75f, 0.5f},  {10, 8, 0.75f, 0.75f}, {0, 8, 0.25f, 0.75f},
                               {20, 0, 0.75f, 0.5f}, {30, 0, 0.25f, 0.5f}, {30, 8, 0.25f, 0.75f}, {20, 8, 0.75f, 0.75f}};
    std::vector<float> want;
    for (int i = 0; i < 8; i++) {
        want.insert(want.end(), quads[i], quads[i] + 4);
        const std::vector<float> &c = i < 4 ? first : second;
        want.insert(want.end(), c.begin(), c.end());
    }
    EXPECT_EQ(draws[0].floats, want);
    // Untextured: positions and colours only, no texture bound.
    EXPECT_FALSE(draws[1].textured);
    EXPECT_EQ(draws[1].fixed, (std::vector<float>{1, 1, 1, 1}));
    // Six floats of 4 bytes, as the texture coordinates are left out.
    EXPECT_EQ(draws[1].vertex_size, 24);
    EXPECT_EQ(draws[1].floats,
              (std::vector<float>{1, 2, 1, 0.25f, 1, 0.5f, 4, 2, 1, 0.25f, 1, 0.5f, 4, 6, 1, 0.25f, 1, 0.5f, 1, 6, 1, 0.25f, 1, 0.5f,
                                  0, 0, 0.25f, 0.5f, 1, 1, 1, 0, 0.25f, 0.5f, 1, 1, 1, 1, 0.25f, 0.5f, 1, 1, 0, 1, 0.25f, 0.5f, 1, 1}));
    for (GL_Primitive *p : {own, plain, rect, bar}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

}  // namespace

}  // namespace CSurfacePrimitive_test
