// labels: unit
// The GL loader with a resolver of the test's own, and the direct-state-
// access emulation over recording stand-ins for the classic calls.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sysdep/opengl/opengl.h"

namespace dyngl_test {

namespace {

// Runs the GL loader against a resolver that knows glGetString and the names in offered, then
// checks which feature groups it reports for a given version_string. The second half replaces
// classic texture calls with recorders and checks what the direct-state-access emulation asks of
// them. All of this is global state, so a test sets version and names before dyngl_init, and
// recorders go in after it.
const char *version_string = "2.1";
std::set<std::string> offered;

const GLubyte *APIENTRY fake_get_string(GLenum name)
{
    // Read when called, so a test can change version_string and run dyngl_init again.
    return reinterpret_cast<const GLubyte *>(name == GL_VERSION ? version_string : "");
}

// Its address is what counts: a non-null answer makes a lookup succeed.
void APIENTRY fake_function(void) {}

void *resolver(const char *name)
{
    if (std::strcmp(name, "glGetString") == 0) {
        return reinterpret_cast<void *>(fake_get_string);
    }
    return offered.count(name) ? reinterpret_cast<void *>(fake_function) : nullptr;
}

const char *const framebuffer_functions[] = {
    "glBindFramebuffer", "glBindRenderbuffer", "glCheckFramebufferStatus",
    "glDeleteFramebuffers", "glDeleteRenderbuffers", "glFramebufferRenderbuffer",
    "glFramebufferTexture2D", "glGenFramebuffers", "glGenRenderbuffers", "glGenerateMipmap",
    "glGetFramebufferAttachmentParameteriv", "glRenderbufferStorage"};

TEST(DynGLTest, FramebuffersFromExtensionNames)
{
    version_string = "2.1";
    offered.clear();
    for (const char *name : framebuffer_functions) {
        // The plain names stay unknown, so the group can be completed only through the EXT names.
        offered.insert(std::string(name) + "EXT");
    }
    dyngl_init(resolver);
    EXPECT_EQ(dyngl_has_framebuffers(), 1);
    EXPECT_NE(quarn::pglBindFramebuffer, nullptr);
    // A second init with nothing offered must switch the group off again, not keep the earlier
    // pointers.
    offered.clear();
    dyngl_init(resolver);
    EXPECT_EQ(dyngl_has_framebuffers(), 0);
    EXPECT_EQ(dyngl_has_vertex_attrib_int(), 0);
    // GL 3.0 includes the group whatever is found.
    version_string = "Product 3.0 build";
    // The version stands in the middle of the string, so the loader has to search for it.
    dyngl_init(resolver);
    EXPECT_EQ(dyngl_has_framebuffers(), 1);
    EXPECT_EQ(dyngl_has_vertex_attrib_int(), 1);
}

TEST(DynGLTest, GroupsTheBackEndNeverUsesAreOff)
{
    version_string = "4.6";
    offered.clear();
    dyngl_init(resolver);
    EXPECT_EQ(dyngl_has_dsa(), 0);
    EXPECT_EQ(dyngl_has_separate_shaders(), 0);
    EXPECT_EQ(dyngl_has_shader_binaries(), 0);
    EXPECT_EQ(dyngl_has_texture_storage(), 0);
    // Nothing was offered, so this group is on by version alone, while the four above stay off
    // even at 4.6.
    EXPECT_EQ(dyngl_has_debug_output(), 1);
    version_string = "2.1 Mesa 8.0.4";
    offered = {"glDebugMessageCallback", "glDebugMessageControl", "glDebugMessageInsert"};
    // The version must be read as 2.1, not as the 8.0.4 that follows, and having the three
    // functions does not switch the group on.
    dyngl_init(resolver);
    EXPECT_EQ(dyngl_has_debug_output(), 0);
}

/*------------------------------ Emulation -------------------------------*/

struct TexImage {
    GLint level, internal;
    GLsizei w, h;
    GLenum format;
};
std::vector<TexImage> images;
std::vector<GLuint> bound;
// Not zero, so that putting the old binding back can be told from simply unbinding.
GLuint binding = 77;

void APIENTRY rec_bind_texture(GLenum, GLuint id)
{
    binding = id;
    bound.push_back(id);
}
// Answers the current binding whatever is asked, which is how the emulation learns what to
// restore.
void APIENTRY rec_get_integerv(GLenum, GLint *value)
{
    *value = GLint(binding);
}
void APIENTRY rec_tex_image(GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint,
                            GLenum format, GLenum, const void *)
{
    images.push_back({level, internal, w, h, format});
}
void APIENTRY rec_gen_textures(GLsizei n, GLuint *ids)
{
    for (GLsizei i = 0; i < n; i++) {
        ids[i] = GLuint(10 + i);
    }
}

class DsaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        version_string = "2.1";
        offered.clear();
        // Has to come before the recorders, because the loader fills in these same pointers.
        dyngl_init(resolver);
        quarn::pglBindTexture = rec_bind_texture;
        quarn::pglGetIntegerv = rec_get_integerv;
        quarn::pglTexImage2D = rec_tex_image;
        quarn::pglGenTextures = rec_gen_textures;
        images.clear();
        bound.clear();
        binding = 77;
    }
};

TEST_F(DsaTest, WrapAndUnwrapRestoreTheResolvedPointers)
{
    const auto resolved = quarn::pglTextureStorage2D;
    const auto resolved_bind = quarn::pglBindTextureUnit;
    dyngl_wrap_dsa();
    EXPECT_NE(quarn::pglTextureStorage2D, resolved);
    dyngl_unwrap_dsa();
    EXPECT_EQ(quarn::pglTextureStorage2D, resolved);
    EXPECT_EQ(quarn::pglBindTextureUnit, resolved_bind);
}

TEST_F(DsaTest, TextureStorageDefinesEachLevel)
{
    dyngl_wrap_dsa();
    // Below GL 3.0 (no context here reads as 0.0) RGB8 becomes RGB.
    quarn::glTextureStorage2D(5, 3, GL_RGB8, 5, 3);
    // Unwrapped before the checks, since a failing ASSERT returns early and would leave the
    // emulation installed for later tests.
    dyngl_unwrap_dsa();
    ASSERT_EQ(images.size(), 3u);
    // Each size halves, rounding down but not below 1: 5, 2, 1 and 3, 1, 1.
    const GLsizei sizes[3][2] = {{5, 3}, {2, 1}, {1, 1}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(images[i].level, i);
        EXPECT_EQ(images[i].w, sizes[i][0]);
        EXPECT_EQ(images[i].h, sizes[i][1]);
        EXPECT_EQ(images[i].internal, GL_RGB);
        EXPECT_EQ(images[i].format, GLenum(GL_RGB));
    }
    // The texture was bound for the work and the old binding put back.
    EXPECT_EQ(bound.front(), 5u);
    EXPECT_EQ(binding, 77u);
}

TEST_F(DsaTest, CreateTexturesOnlyForTwoDimensions)
{
    dyngl_wrap_dsa();
    GLuint ids[2] = {0, 0};
    quarn::glCreateTextures(GL_TEXTURE_3D, 2, ids);
    // The 3D request is refused before anything is generated or bound.
    EXPECT_EQ(ids[0], 0u);
    EXPECT_TRUE(bound.empty());
    quarn::glCreateTextures(GL_TEXTURE_2D, 2, ids);
    dyngl_unwrap_dsa();
    EXPECT_EQ(ids[0], 10u);
    EXPECT_EQ(ids[1], 11u);
    // Both new textures are bound once, then 77 is put back.
    EXPECT_EQ(bound, (std::vector<GLuint>{10, 11, 77}));
}

}  // namespace

}  // namespace dyngl_test
