// labels: unit
// Vertex-format words, primitive checks and the immediate-mode builder,
// seen through a recording renderer.

#include <quarn/graphics.h>

#include <gtest/gtest.h>

#include "graphics_recorder.h"

namespace primitive_test {

namespace {

using graphics_recorder::calls_of;

// Checks the graphics front end by what it hands to a recording renderer: tests call the public
// functions, then look up the recorded calls by name and read their arguments as numbers. Vertex
// layouts are lists of 32-bit words closed by a zero. Callers either pass such a list with their
// data or let the builder derive it from the pointers given with the first vertex. The builder
// keeps its state between calls, from begin to end.
class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override { graphics_recorder::install(); }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT may leave a primitive open, and the next test's begin
        // would then be refused. This runs before the recorder is removed, since ending a
        // primitive can call the renderer.
        graphics_end_primitive();
        graphics_recorder::uninstall();
    }
};

// Needs no recorder, as the words are computed without the renderer.
TEST(VertexFormatTest, WordsFollowTheEncoding)
{
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_3F, 0),
                               graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 12), 0};
    EXPECT_EQ(format[0], 0x00A30000u);
    // The low bits hold the byte offset, 12 = 0x0C here and 20 = 0x14 below. The digit after A is
    // the number of floats: 3, 2 or 4.
    EXPECT_EQ(format[1], 0x10A2000Cu);
    EXPECT_EQ(graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 20), 0x20A40014u);
    EXPECT_EQ(graphics_vertex_format_attrib(5, 8), 0xB0050008u);
    // 3 components (bits 12-13 = 2), normalised bytes (4), index 7.
    EXPECT_EQ(graphics_vertex_format_generic(7, 3, GRAPHICS_VERTEXDATA_NUB, 16), 0xE4070010u);
}

TEST_F(PrimitiveTest, CreationChecksItsArguments)
{
    const float data[20] = {};
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
    const uint16_t indices[4] = {0, 1, 2, 3};
    // Each of these five calls breaks one rule: no vertices, a type out of range, no data, an
    // index size of 3, no indices.
    EXPECT_EQ(graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, data, format, 20, 0), 0);
    EXPECT_EQ(graphics_create_primitive(GraphicsPrimitiveType(8), data, format, 8, 4), 0);
    EXPECT_EQ(graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, nullptr, format, 8, 4), 0);
    EXPECT_EQ(graphics_create_indexed_primitive(GRAPHICS_PRIMITIVE_QUADS, data, format, 8, 4,
                                                indices, 3, 4), 0);
    EXPECT_EQ(graphics_create_indexed_primitive(GRAPHICS_PRIMITIVE_QUADS, data, format, 8, 4,
                                                indices, 2, 0), 0);
    // The arguments are checked before the renderer is involved, so refused calls leave no trace
    // there.
    EXPECT_TRUE(calls_of("graphics_create_primitive").empty());

    const int id = graphics_create_indexed_primitive(GRAPHICS_PRIMITIVE_QUADS, data, format, 8,
                                                     4, indices, 2, 4);
    ASSERT_NE(id, 0);
    const auto created = calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 1u);
    // type, size, count, index size, index count, immediate, format word
    EXPECT_EQ(std::vector<double>(created[0].args.begin(), created[0].args.begin() + 7),
              (std::vector<double>{6, 8, 4, 2, 4, 0, double(format[0])}));
    graphics_destroy_primitive(id);
}

TEST_F(PrimitiveTest, PartialDrawsPassTheirRange)
{
    const float data[8] = {};
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
    const int id = graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, data, format, 8, 4);
    ASSERT_NE(id, 0);
    // A negative start is dropped by the front end, so this call is missing from the three draws
    // recorded below.
    graphics_draw_primitive_partial(id, -1, 4);
    // A start equal to the vertex count is still passed on. The count of -1 is also what a whole
    // draw sends, together with start 0.
    graphics_draw_primitive_partial(id, 4, -1);
    graphics_draw_primitive_partial(id, 1, 2);
    graphics_draw_primitive(id);
    // This id names no primitive, so nothing reaches the renderer.
    graphics_draw_primitive(id + 1);
    const auto draws = calls_of("graphics_draw_primitive");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{1, 4, -1}));
    EXPECT_EQ(draws[1].args, (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(draws[2].args, (std::vector<double>{1, 0, -1}));
    graphics_destroy_primitive(id);
    // Destroying the same id again must be harmless: the renderer hears of it once.
    graphics_destroy_primitive(id);
    EXPECT_EQ(calls_of("graphics_destroy_primitive").size(), 1u);
}

TEST_F(PrimitiveTest, OneShotDrawsAreImmediateAndLeaveNothing)
{
    const float data[6] = {0, 0, 1, 0, 0, 1};
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_TRIANGLES, data, format, 8, 3);
    const auto created = calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 1u);
    // Argument 5 is the immediate flag, which is 0 for the primitive created with an id above.
    EXPECT_EQ(created[0].args[5], 1);
    EXPECT_EQ(calls_of("graphics_draw_primitive").size(), 1u);
    // The primitive is destroyed within the same call, so the caller has nothing to release.
    EXPECT_EQ(calls_of("graphics_destroy_primitive").size(), 1u);
}

TEST_F(PrimitiveTest, BuilderFixesTheFormatAtTheFirstVertex)
{
    const Vector3f p = {1, 2, 3};
    const Vector2f t = {4, 5};
    const Vector4f c = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(graphics_begin_primitive(GRAPHICS_PRIMITIVE_POINTS), 1);
    // Without a texture coordinate the colour follows the position directly, at byte 12, and a
    // vertex takes 12 + 16 = 28 bytes.
    EXPECT_EQ(graphics_add_vertex(&p, nullptr, &c), 1);
    EXPECT_EQ(graphics_add_vertex(&p, nullptr, &c), 1);
    const int id = graphics_end_primitive();
    ASSERT_NE(id, 0);
    const auto created = calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 1u);
    const std::vector<double> &a = created[0].args;
    // size 28, 2 vertices, format {position at 0, colour at 12}, then data.
    EXPECT_EQ(a[1], 28);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[6], double(0x00A30000u));
    EXPECT_EQ(a[7], double(0x20A4000Cu));
    // Two format words fill places 6 and 7, so the data start at 8 and the first colour value,
    // after three position floats, is at 11.
    EXPECT_FLOAT_EQ(float(a[8]), 1);
    EXPECT_FLOAT_EQ(float(a[11]), 0.1f);
    graphics_destroy_primitive(id);

    ASSERT_EQ(graphics_begin_primitive(GRAPHICS_PRIMITIVE_POINTS), 1);
    EXPECT_EQ(graphics_add_vertex(&p, &t, nullptr), 1);
    // The first vertex had no colour, so one that brings a colour does not match the fixed format
    // and is refused.
    EXPECT_EQ(graphics_add_vertex(&p, &t, &c), 0);
    EXPECT_EQ(graphics_add_vertex(&p, &t, nullptr), 0);  // failed for good
    EXPECT_EQ(graphics_end_and_draw_primitive(), 0);
    // Still the one creation from the first half: the failed primitive never reached the renderer.
    EXPECT_EQ(calls_of("graphics_create_primitive").size(), 1u);
}

TEST_F(PrimitiveTest, BeginningTwiceFailsThePrimitive)
{
    const Vector3f p = {0, 0, 0};
    ASSERT_EQ(graphics_begin_primitive(GRAPHICS_PRIMITIVE_TRIANGLES), 1);
    // The second begin is not just refused, it spoils the primitive already open. Three vertices
    // would make a whole triangle, yet ending it gives 0.
    EXPECT_EQ(graphics_begin_primitive(GRAPHICS_PRIMITIVE_TRIANGLES), 0);
    for (int i = 0; i < 3; i++) {
        graphics_add_vertex(&p, nullptr, nullptr);
    }
    EXPECT_EQ(graphics_end_primitive(), 0);
    EXPECT_TRUE(calls_of("graphics_create_primitive").empty());
    EXPECT_EQ(graphics_begin_primitive(GraphicsPrimitiveType(0)), 0);
    // The refused begin opened nothing, so there is nothing to end or draw.
    EXPECT_EQ(graphics_end_and_draw_primitive(), 0);
}

TEST_F(PrimitiveTest, BuilderGrowsPastItsStaticBuffer)
{
    // 52 vertices of 36 bytes: the 29th no longer fits 1024 bytes.
    ASSERT_EQ(graphics_begin_primitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP), 1);
    // Each vertex carries its own number in position x, texture y and colour alpha, so that one
    // lost or shifted when the buffer grows would show. 28 vertices take 1008 bytes, 29 would take
    // 1044.
    for (int i = 0; i < 52; i++) {
        const Vector3f p = {float(i), 0, 0};
        const Vector2f t = {0, float(i)};
        const Vector4f c = {1, 1, 1, float(i)};
        ASSERT_EQ(graphics_add_vertex(&p, &t, &c), 1) << i;
    }
    EXPECT_EQ(graphics_end_and_draw_primitive(), 1);
    const auto created = calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 1u);
    const std::vector<double> &a = created[0].args;
    ASSERT_EQ(a[1], 36);
    ASSERT_EQ(a[2], 52);
    ASSERT_EQ(a[5], 1);
    const size_t data = 9;  // after the six numbers and three format words
    for (int i = 0; i < 52; i++) {
        // A vertex is 3 + 2 + 4 = 9 numbers, with x at 0, texture y at 4 and alpha at 8. Vertex
        // 28, the first past the buffer, starts at 9 + 28 x 9 = 261.
        EXPECT_EQ(a[data + i * 9], i);
        EXPECT_EQ(a[data + i * 9 + 4], i);
        EXPECT_EQ(a[data + i * 9 + 8], i);
    }
}

}  // namespace

}  // namespace primitive_test
