// labels: unit
// The built-in shader generator: keys, generated text, and the version and
// point-size parsing of the OpenGL core, none of which touch GL.

#include <gtest/gtest.h>

#include <quarn/memory.h>

#include <cstring>
#include <string>

#include "sysdep/opengl/opengl.h"

// Checks the shader generator's pure logic by comparing returned keys, shader text and parsed
// values with exact expectations, so no GL context is needed. The key tests fix how a draw's
// attributes pack into one number, and the text tests feed the same argument list to the vertex
// and fragment generators. Further tests cover version strings and the search for a point-size
// word in shader source. The last tests drive the shader table, which is process-wide state: it
// must be initialised before a lookup, and the tests that change it end by initialising it as an
// empty dynamic table again.
bool opengl_source_uses_point_size(const char *source, int length);

namespace shader_gen_test {

namespace {

// Forwards its arguments unchanged and in the same order; the short name keeps each expectation on
// one line, so a row can be read as a list of digits.
uint32_t key(GraphicsPrimitiveType type, int pos, int tex, GraphicsTextureColorType texcolor,
             int tex_offset, int color, int color_uniform, int fog, int alpha_test,
             GraphicsComparisonType cmp)
{
    return generate_shader_key(type, pos, tex, texcolor, tex_offset, color, color_uniform, fog,
                               alpha_test, cmp);
}

// Takes ownership of the generated string: the text is copied first and the buffer is then
// released with mem_free, so callers must not free it or use it afterwards. A null result becomes
// "(null)", because building a std::string from a null pointer is undefined, and the comparison
// then fails with readable output.
std::string text(char *source)
{
    std::string s = source ? source : "(null)";
    mem_free(source);
    return s;
}

const auto T = GRAPHICS_PRIMITIVE_TRIANGLES;
const auto P = GRAPHICS_PRIMITIVE_POINTS;
const auto NONE = GRAPHICS_TEXCOLOR_NONE;
const auto GE = GRAPHICS_COMPARISON_GREATER_EQUAL;

// Each expectation up to the combined one moves a single attribute away from the zero key, which
// exposes that digit's weight. The alpha test has five states (0 for off, 1 to 4 for the
// comparison), so fog weighs 5; the two-state digits then give 10, 20, 40 and 80. Texture colour
// has four states at weight 80, so L, digit 3, gives 240. Changing the order or size of a digit
// shifts the weights above it.
TEST(ShaderKeyTest, MixedRadixDigits)
{
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 0, 0, 0, GE), 0u);
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 0, 0, 1, GRAPHICS_COMPARISON_GREATER), 4u);
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 0, 1, 0, GE), 5u);
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 1, 0, 0, GE), 10u);
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 4, 0, 0, 0, GE), 20u);
    EXPECT_EQ(key(T, 2, 0, NONE, 1, 0, 0, 0, 0, GE), 40u);
    EXPECT_EQ(key(T, 2, 0, GRAPHICS_TEXCOLOR_L, 0, 0, 0, 0, 0, GE), 240u);
    EXPECT_EQ(key(T, 2, 2, NONE, 0, 0, 0, 0, 0, GE), 320u);
    EXPECT_EQ(key(T, 4, 0, NONE, 0, 0, 0, 0, 0, GE), 1280u);
    // The largest key, with each digit at its maximum: 1920 for points + 1280 + 320 + 240 + 40 +
    // 20 + 10 + 5 + 4 = 3839. Valid keys therefore lie in 0 to 3839, well away from the all-ones
    // value used for rejected input.
    EXPECT_EQ(key(P, 4, 2, GRAPHICS_TEXCOLOR_L, 1, 4, 1, 1, 1, GRAPHICS_COMPARISON_GREATER),
              3839u);
    // Any non-zero flag counts as 1; the comparison is ignored without a test.
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 9, 0, 0, GRAPHICS_COMPARISON_EQUAL), 10u);
}

// Out-of-set input has to be rejected before packing, or it would alias a valid key. Texture
// colour 4, for example, would add 4 * 80 = 320, the key of a draw with two texture coordinates.
// An equality comparison is refused here because the alpha test is on; with the test off it is
// ignored.
TEST(ShaderKeyTest, InputsOutsideTheirSetsCannotBeDrawn)
{
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 3, 0, 0, 0, GE), 0xFFFFFFFFu);
    EXPECT_EQ(key(T, 1, 0, NONE, 0, 0, 0, 0, 0, GE), 0xFFFFFFFFu);
    EXPECT_EQ(key(T, 2, 1, NONE, 0, 0, 0, 0, 0, GE), 0xFFFFFFFFu);
    EXPECT_EQ(key(T, 2, 0, GraphicsTextureColorType(4), 0, 0, 0, 0, 0, GE), 0xFFFFFFFFu);
    EXPECT_EQ(key(T, 2, 0, NONE, 0, 0, 0, 0, 1, GRAPHICS_COMPARISON_EQUAL), 0xFFFFFFFFu);
}

// The smallest shader pair: two position components are padded with z = 0 and w = 1, and with
// neither vertex colour, fixed colour nor texture the fragment colour falls back to opaque white.
// The whole text is compared, so a changed space or line order fails too.
TEST(ShaderTextTest, PlainTwoDimensionalDraw)
{
    EXPECT_EQ(text(generate_vertex_shader_source(T, 2, 0, NONE, 0, 0, 0, 0, 0, GE)),
              "uniform highp mat4 transform;\n"
              "in highp vec2 position;\n"
              "void main() {\n"
              "    gl_Position = vec4(position, 0.0, 1.0) * transform;\n"
              "}\n");
    EXPECT_EQ(text(generate_fragment_shader_source(T, 2, 0, NONE, 0, 0, 0, 0, 0, GE)),
              "void main() {\n"
              "    lowp vec4 color =\n"
              "        vec4(1.0, 1.0, 1.0, 1.0);\n"
              "    color_out = color;\n"
              "}\n");
}

// With both colours present, the vertex shader multiplies them and the fragment shader sees only
// color_varying, so fixed_color is declared in the vertex text alone. Declaration order and
// statement order are part of the expectation.
TEST(ShaderTextTest, EverythingAtOnce)
{
    EXPECT_EQ(text(generate_vertex_shader_source(P, 3, 2, GRAPHICS_TEXCOLOR_RGBA, 1, 4, 1, 1, 1,
                                                 GRAPHICS_COMPARISON_LESS)),
              "uniform highp mat4 transform;\n"
              "uniform texp vec2 tex_offset;\n"
              "uniform lowp vec4 fixed_color;\n"
              "uniform mediump float point_size;\n"
              "in highp vec3 position;\n"
              "in texp vec2 texcoord;\n"
              "out texp vec2 texcoord_varying;\n"
              "in lowp vec4 color;\n"
              "out lowp vec4 color_varying;\n"
              "uniform highp vec4 fog_transform;\n"
              "out texp float fog_varying;\n"
              "void main() {\n"
              "    gl_Position = vec4(position, 1.0) * transform;\n"
              "    texcoord_varying = texcoord + tex_offset;\n"
              "    color_varying = color * fixed_color;\n"
              "    fog_varying = dot(fog_transform, vec4(position, 1.0));\n"
              "    gl_PointSize = point_size;\n"
              "}\n");
    // Alpha is tested before fog, and fog mixes only the rgb part, so the alpha value survives
    // unchanged. The factor uses the absolute distance: with fog_params (0.1, 1.0), a fog_varying
    // of 15 or -15 gives 15 * 0.1 - 1.0 = 0.5, an even mix of colour and fog.
    EXPECT_EQ(text(generate_fragment_shader_source(P, 3, 2, GRAPHICS_TEXCOLOR_RGBA, 1, 4, 1, 1,
                                                   1, GRAPHICS_COMPARISON_LESS)),
              "uniform lowp sampler2D tex;\n"
              "in texp vec2 texcoord_varying;\n"
              "in lowp vec4 color_varying;\n"
              "in texp float fog_varying;\n"
              "uniform texp vec2 fog_params;\n"
              "uniform lowp vec4 fog_color;\n"
              "uniform lowp float alpha_ref;\n"
              "void main() {\n"
              "    lowp vec4 sampleval = texture2D(tex, texcoord_varying);\n"
              "    lowp vec4 color =\n"
              "        sampleval * color_varying;\n"
              "    if (color.a >= alpha_ref) discard;\n"
              "    texp float fog_factor = abs(fog_varying) * fog_params.x - fog_params.y;\n"
              "    color_out = mix(color, vec4(fog_color.rgb, color.a), "
              "clamp(fog_factor, 0.0, 1.0));\n"
              "}\n");
}

// A one-channel texture is sampled as a scalar, which scales only alpha for the A type and only
// rgb for the L type. Without another colour source the untouched channels are 1.0.
TEST(ShaderTextTest, TextureColourColumns)
{
    struct Case {
        GraphicsTextureColorType texcolor;
        int color, color_uniform;
        const char *value;
    } cases[] = {
        {GRAPHICS_TEXCOLOR_A, 4, 0, "        vec4(color_varying.rgb, color_varying.a * sampleval);"},
        {GRAPHICS_TEXCOLOR_A, 0, 1, "        vec4(fixed_color.rgb, fixed_color.a * sampleval);"},
        {GRAPHICS_TEXCOLOR_A, 0, 0, "        vec4(1.0, 1.0, 1.0, sampleval);"},
        {GRAPHICS_TEXCOLOR_L, 4, 1, "        vec4(color_varying.rgb * sampleval, color_varying.a);"},
        {GRAPHICS_TEXCOLOR_L, 0, 1, "        vec4(fixed_color.rgb * sampleval, fixed_color.a);"},
        {GRAPHICS_TEXCOLOR_L, 0, 0, "        vec4(sampleval, sampleval, sampleval, 1.0);"},
        {GRAPHICS_TEXCOLOR_RGBA, 0, 1, "        sampleval * fixed_color;"},
        {NONE, 0, 1, "        fixed_color;"},
    };
    for (const Case &c : cases) {
        const std::string s = text(generate_fragment_shader_source(
            T, 2, 2, c.texcolor, 0, c.color, c.color_uniform, 0, 0, GE));
        // The surrounding newlines force a match of the complete line, so an expression that
        // merely contains the expected one is not accepted.
        EXPECT_NE(s.find(std::string("\n") + c.value + "\n"), std::string::npos) << s;
        const bool declares_fixed = s.find("uniform lowp vec4 fixed_color;") != std::string::npos;
        // The fixed colour belongs in the fragment text only when there is no vertex colour;
        // otherwise it has already been multiplied into color_varying. The L row with color 4 and
        // color_uniform 1 covers that case.
        EXPECT_EQ(declares_fixed, c.color_uniform && !c.color) << s;
    }
}

// The generated condition is the negation of the requested comparison, since it selects the
// fragments to throw away: "less" discards on >=. The rows follow the enum order, which the cast
// from LESS + i depends on, so reordering the enum breaks this table.
TEST(ShaderTextTest, AlphaComparisonsDiscardTheFailingSide)
{
    const char *lines[4] = {"    if (color.a >= alpha_ref) discard;",
                            "    if (color.a > alpha_ref) discard;",
                            "    if (color.a < alpha_ref) discard;",
                            "    if (color.a <= alpha_ref) discard;"};
    for (int i = 0; i < 4; i++) {
        const std::string s = text(generate_fragment_shader_source(
            T, 2, 0, NONE, 0, 0, 0, 0, 1, GraphicsComparisonType(GRAPHICS_COMPARISON_LESS + i)));
        EXPECT_NE(s.find(lines[i]), std::string::npos) << i;
    }
}

// The pair 1, 0 is answered for a null string and the pair 2, 0 for text that cannot be used. A
// usable version starts the string and has digits on both sides of the dot, so "3", "3." and
// "OpenGL 3.0" fall back, as does "0.9" with its zero major number. Text after the minor number is
// ignored.
TEST(VersionParseTest, Forms)
{
    struct Case {
        const char *text;
        int major, minor;
    } cases[] = {{"2.1 Mesa 8.0.4", 2, 1}, {"3", 2, 0},   {nullptr, 1, 0},
                 {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
                 {"0.9", 2, 0},           {"3.", 2, 0}, {"OpenGL 3.0", 2, 0}};
    for (const Case &c : cases) {
        // Starting at -1 shows up an output that the parser leaves unwritten, since no row expects
        // a negative number.
        int major = -1, minor = -1;
        opengl_parse_version(c.text, 1, 0, 2, 0, &major, &minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

// The characters next to the word decide: an underscore before it or a digit after it makes it
// part of a longer identifier, while spaces do not.
TEST(PointSizeTest, OnlyTheWholeWordCounts)
{
    struct Case {
        const char *source;
        bool uses;
    } cases[] = {
        {"void main() {\n    gl_PointSize = 1.0;\n}\n", true},
        {"void main() {\n    my_gl_PointSize = 1.0;\n}\n", false},
        {"void main() {\n    gl_PointSize2 = 1.0;\n}\n", false},
        {"void main() { x = 1; }\n", false},
        // At the very start there is no character before it.
        {"gl_PointSize = 1.0;;;;", false},
        {"x gl_PointSize;", false},  // too short to hold the word with a neighbour each side
    };
    for (const Case &c : cases) {
        EXPECT_EQ(opengl_source_uses_point_size(c.source, int(std::strlen(c.source))), c.uses)
            << c.source;
    }
}

// With one fixed slot, looking up key 7 displaces key 5. The new entry must come back with program
// 0, so that the old program is not taken for the new key's, and the flag tells the caller that it
// was rebuilt. Asking for key 5 again raises the flag once more, which proves that it was really
// displaced.
TEST(ShaderTableTest, SingleSlotEvictsAndReportsTheRebuild)
{
    ASSERT_EQ(shader_table_init(1, 0), 1);
    int invalidate = -1;
    ShaderInfo *first = shader_table_lookup(5, &invalidate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(invalidate, 0);
    EXPECT_EQ(shader_table_lookup(5, &invalidate), first);
    EXPECT_EQ(invalidate, 0);
    ShaderInfo *second = shader_table_lookup(7, &invalidate);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(invalidate, 1);
    EXPECT_EQ(second->program, 0u);
    EXPECT_EQ(shader_table_used(), 1);
    shader_table_lookup(5, &invalidate);
    EXPECT_EQ(invalidate, 1);
    shader_table_init(0, 1);
}

TEST(ShaderTableTest, DynamicTableGrowsOnDemand)
{
    ASSERT_EQ(shader_table_init(0, 1), 1);
    int invalidate = -1;
    ShaderInfo *first = shader_table_lookup(3, &invalidate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(invalidate, 1);  // the table was made for this lookup
    // Each entry carries its key, so that a key lost in a resize would come
    // back as a fresh entry without it.
    first->num_user_uniforms = 3;
    // These 150 keys plus key 3 make the 151 entries expected below. The entries are then fetched
    // by key again instead of through kept pointers, so the check does not depend on where growth
    // places them.
    for (uint32_t key = 100; key < 250; key++) {
        ShaderInfo *info = shader_table_lookup(key, &invalidate);
        ASSERT_NE(info, nullptr) << key;
        info->num_user_uniforms = int(key);
    }
    EXPECT_EQ(shader_table_used(), 151);
    for (const uint32_t key : {3u, 100u, 101u, 180u, 249u}) {
        const ShaderInfo *info = shader_table_lookup(key, &invalidate);
        ASSERT_NE(info, nullptr) << key;
        EXPECT_EQ(info->num_user_uniforms, int(key)) << key;
        EXPECT_EQ(invalidate, 0) << key;
    }
    EXPECT_EQ(shader_table_used(), 151);
    shader_table_clear();
    EXPECT_EQ(shader_table_used(), 0);
    shader_table_init(0, 1);
}

}  // namespace

}  // namespace shader_gen_test
