// labels: unit
// Argument checks of the shader generator hooks and shader objects, seen
// through a recording renderer.

#include <quarn/shader.h>

#include <gtest/gtest.h>

#include "graphics_recorder.h"

namespace shader_test {

namespace {

using graphics_recorder::calls_of;

// Stands in for either source callback in the generator tests. It returns null because those tests
// only look at which pointers are given and never inspect generated text.
char *no_source(GraphicsPrimitiveType, int, int, GraphicsTextureColorType, int, int, int, int,
                int, GraphicsComparisonType)
{
    return nullptr;
}

uint32_t no_key(GraphicsPrimitiveType, int, int, GraphicsTextureColorType, int, int, int, int,
                int, GraphicsComparisonType)
{
    return 0;
}

// Installs the recorder afresh around each case, so the call counts below start from zero.
class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override { graphics_recorder::install(); }
    void TearDown() override { graphics_recorder::uninstall(); }
};

TEST_F(ShaderTest, GeneratorNeedsAllThreeCallbacksAndATable)
{
    // The last two arguments decide together: a zero size is refused with a final 0 but accepted
    // with a final 1 further down, while -1 is refused even with 1.
    EXPECT_EQ(graphics_set_shader_generator(no_source, no_source, no_key, 0, 0), 0);
    EXPECT_EQ(graphics_set_shader_generator(no_source, no_source, no_key, -1, 1), 0);
    EXPECT_EQ(graphics_set_shader_generator(no_source, nullptr, no_key, 10, 0), 0);
    // A partly null set is refused, unlike the fully null set below, which passes despite its zero
    // size and reaches the renderer. That makes two recorded calls.
    EXPECT_EQ(graphics_set_shader_generator(nullptr, no_source, nullptr, 0, 0), 0);
    EXPECT_TRUE(calls_of("graphics_set_shader_generator").empty());
    EXPECT_EQ(graphics_set_shader_generator(no_source, no_source, no_key, 0, 1), 1);
    EXPECT_EQ(graphics_set_shader_generator(nullptr, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(calls_of("graphics_set_shader_generator").size(), 2u);
}

TEST_F(ShaderTest, ReservedAndBadNamesAreRefused)
{
    // The reserved name is matched with its case: "color" stops here, while "Color" goes on to the
    // renderer.
    EXPECT_EQ(graphics_add_shader_uniform("color"), 0);
    EXPECT_EQ(graphics_add_shader_uniform(""), 0);
    EXPECT_EQ(graphics_add_shader_uniform(nullptr), 0);
    EXPECT_TRUE(calls_of("graphics_add_shader_uniform").empty());
    graphics_add_shader_uniform("Color");
    EXPECT_EQ(calls_of("graphics_add_shader_uniform").size(), 1u);
    // Sizes 1 to 4 are the valid range, tested just outside both ends and at 4. The reserved
    // "texcoord" fails although its size of 2 is fine.
    EXPECT_EQ(graphics_add_shader_attribute("weight", 5), 0);
    EXPECT_EQ(graphics_add_shader_attribute("weight", 0), 0);
    EXPECT_EQ(graphics_add_shader_attribute("texcoord", 2), 0);
    EXPECT_EQ(graphics_add_shader_attribute("weight", 4), 1);
    // Id 0 is what a refused add returns, so setting it must be dropped, as must a null vector for
    // a nonzero id.
    graphics_set_shader_uniform_float(0, 1);
    graphics_set_shader_uniform_vec4(3, nullptr);
    EXPECT_TRUE(calls_of("graphics_set_shader_uniform_float").empty());
    EXPECT_TRUE(calls_of("graphics_set_shader_uniform_vec4").empty());
}

TEST_F(ShaderTest, ShaderObjectChecks)
{
    // Slots run from 0 to 255 whatever the renderer reports, so 256 is refused although it is
    // below 1000.
    EXPECT_EQ(shader_set_attribute(256, "x"), 0);  // the renderer reports 1000 slots
    EXPECT_EQ(shader_set_attribute(-1, "x"), 0);
    shader_set_attribute(255, "x");
    EXPECT_EQ(calls_of("shader_set_attribute").size(), 1u);
    // A negative length means the text is measured, so an empty string comes out as length 0 and
    // is refused like an explicit 0.
    EXPECT_EQ(shader_create_from_source(SHADER_TYPE_VERTEX, "", -1), 0);
    EXPECT_EQ(shader_create_from_source(SHADER_TYPE_VERTEX, "x", 0), 0);
    EXPECT_EQ(shader_create_from_source(ShaderType(2), "x", -1), 0);
    EXPECT_EQ(shader_create_from_binary(SHADER_TYPE_FRAGMENT, "x", 0), 0);
    int size;
    EXPECT_EQ(shader_compile_to_binary(SHADER_TYPE_VERTEX, "x", 1, nullptr), nullptr);
    EXPECT_EQ(shader_get_binary(99, &size), nullptr);

    const int vs = shader_create_from_source(SHADER_TYPE_VERTEX, "void main() {}", -1);
    const int fs = shader_create_from_source(SHADER_TYPE_FRAGMENT, "void main() {}", 5);
    ASSERT_NE(vs, 0);
    ASSERT_NE(fs, 0);
    // The text's own length for a negative length.
    EXPECT_EQ(calls_of("shader_create")[0].args, (std::vector<double>{0, 14, 0}));
    EXPECT_EQ(shader_pipeline_create(vs, 99), 0);
    const int pipeline = shader_pipeline_create(vs, fs);
    ASSERT_NE(pipeline, 0);
    // An unknown pipeline is dropped, but 0 is passed on, so exactly one call with argument 0 is
    // recorded.
    shader_pipeline_apply(pipeline + 1);
    shader_pipeline_apply(0);
    const auto applies = calls_of("shader_pipeline_apply");
    ASSERT_EQ(applies.size(), 1u);
    EXPECT_EQ(applies[0].args, (std::vector<double>{0}));
    EXPECT_EQ(shader_get_uniform_id(vs, ""), 0);
    // Each call has one bad half: a live shader with uniform 0, then an unknown shader with a
    // nonzero uniform.
    shader_set_uniform_float(vs, 0, 1);
    shader_set_uniform_float(99, 1, 1);
    EXPECT_TRUE(calls_of("shader_set_uniform_float").empty());
    shader_pipeline_destroy(pipeline);
    shader_destroy(vs);
    shader_destroy(fs);
    // The second destroy of the same id must not reach the renderer again, hence two recorded
    // calls for three requests.
    shader_destroy(fs);
    EXPECT_EQ(calls_of("shader_destroy").size(), 2u);
}

}  // namespace

}  // namespace shader_test
