// Render state for OpenGL: a shadow copy of everything, GL calls only on
// real changes, and the state only the generated shaders understand sent as
// uniforms just before a draw.

#include <quarn/matrix.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

// Kept with each component in 0 to 1, since the setter clamps it. It starts as opaque white and
// reaches the shader only while opengl_primitive_color_used is set.
Vector4f opengl_primitive_color;
uint8_t opengl_primitive_color_used;
OpenGLSysTexture *opengl_current_texture;
// Name of the texture bound to unit 0. It has to match GL's own binding, because
// opengl_bind_texture skips the call when the name is the same.
GLuint opengl_current_texture_id;
uint8_t opengl_shader_objects_enabled;
uint8_t opengl_framebuffer_changed;

namespace {

int viewport_left, viewport_bottom, viewport_width, viewport_height;
uint8_t clip_enabled;
int clip_left, clip_bottom, clip_width, clip_height;
// Mirrors GL_BLEND itself, not a request from the caller: update_blend works it out from the
// equation and factors.
uint8_t blend_enabled;
// Held as GL enums, already converted, so the shadow can be compared and passed to GL directly.
GLenum blend_op, blend_src, blend_dest, blend_alpha_src, blend_alpha_dest;
uint8_t blend_alpha_enabled;
Vector4f blend_color;
uint8_t color_write_red, color_write_green, color_write_blue, color_write_alpha;
uint8_t depth_test_enabled;
GLenum depth_test_comparison;
uint8_t depth_write_enabled;
uint8_t face_cull_enabled, face_cull_cw;
uint8_t stencil_test_enabled;
GLenum stencil_comparison;
unsigned int stencil_reference, stencil_mask;
GLenum stencil_op_sfail, stencil_op_dfail, stencil_op_dpass;
uint8_t alpha_test_enabled;
GraphicsComparisonType alpha_test_comparison;
float alpha_test_reference;
// The *_changed flags mark values that the GPU has not yet received. Setters raise them and
// opengl_apply_shader lowers them once the uniform is sent without an error.
uint8_t alpha_reference_changed;
uint8_t fog_enabled;
float fog_start, fog_end;
Vector4f fog_color;
Vector2f fog_params;
Vector4f fog_transform;
uint8_t fog_changed, fog_transform_changed;
float point_size;
uint8_t point_size_changed;
// The first three are inputs from the caller; transformation_matrix is their product as last
// computed by opengl_apply_matrices, and is what the shader receives.
Matrix4f projection_matrix, view_matrix, model_matrix, transformation_matrix;
uint8_t projection_matrix_changed, view_matrix_changed, model_matrix_changed,
    transformation_matrix_changed, model_matrix_is_identity;
Vector2f texture_offset;
uint8_t texture_offset_changed, texture_offset_is_zero;
uint8_t primitive_color_changed;

float clamp_unit(float value)
{
    // Written as a negated test so that NaN, for which every comparison is false, also becomes 0.
    // For example -0.5 gives 0, 0.25 stays 0.25 and 1.5 gives 1.
    if (!(value > 0)) {
        return 0;
    }
    return value >= 1 ? 1 : value;
}

Vector4f clamp_color(const Vector4f &c)
{
    return {clamp_unit(c.x), clamp_unit(c.y), clamp_unit(c.z), clamp_unit(c.w)};
}

bool vec4_differs(const Vector4f &a, const Vector4f &b)
{
    // Compares as floats, so 0 and -0 count as equal, while a NaN component always counts as
    // different.
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

GLenum convert_blend_op(int op)
{
    switch (op) {
    case GRAPHICS_BLEND_ADD: return GL_FUNC_ADD;
    case GRAPHICS_BLEND_SUB: return GL_FUNC_SUBTRACT;
    case GRAPHICS_BLEND_RSUB: return GL_FUNC_REVERSE_SUBTRACT;
    default: return 0;
    }
}

// Does no range check: the factor indexes the table directly, so callers must first make sure it
// is 0 to 9. The table order must follow the numbering of the library's blend factors; factor 3,
// for instance, gives GL_SRC_ALPHA.
GLenum convert_blend_factor(int factor)
{
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_COLOR,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_CONSTANT_COLOR,
                                   GL_ONE_MINUS_CONSTANT_COLOR};
    return table[factor];
}

GLenum convert_depth_comparison(int type)
{
    static const GLenum table[] = {GL_NEVER, GL_ALWAYS, GL_EQUAL,  GL_NOTEQUAL,
                                   GL_LESS,  GL_LEQUAL, GL_GEQUAL, GL_GREATER};
    // Anything outside 0 to 7 yields an enum that is not a comparison, so GL refuses it instead of
    // the table being read out of bounds.
    return type >= 0 && type <= 7 ? table[type] : GL_INVALID_ENUM;
}

// Mirrored: the reference stands on the left of GL's comparison.
GLenum convert_stencil_comparison(int type)
{
    // The ordered entries are swapped compared with the depth table. Type 4 is "less": with
    // reference 5 and stored value 3, GL_GREATER tests 5 > 3 and passes, which is 3 < 5 seen from
    // the stencil buffer.
    static const GLenum table[] = {GL_NEVER,   GL_ALWAYS, GL_EQUAL,  GL_NOTEQUAL,
                                   GL_GREATER, GL_GEQUAL, GL_LEQUAL, GL_LESS};
    return type >= 0 && type <= 7 ? table[type] : GL_INVALID_ENUM;
}

GLenum convert_stencil_op(int op)
{
    static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    // Operations count from 1, so 1 maps to GL_KEEP at index 0 and 6 to GL_INVERT at index 5; 0 is
    // out of range.
    return op >= 1 && op <= 6 ? table[op - 1] : GL_INVALID_ENUM;
}

// Switches a GL capability only when the shadow disagrees. This relies on the shadow matching GL
// beforehand, which opengl_state_init establishes for each capability passed here.
void set_enabled(GLenum cap, uint8_t *shadow, int value)
{
    // Reduced to 0 or 1 before comparing, so a value of 4 after a value of 1 is not taken for a
    // change.
    const uint8_t on = value != 0;
    if (on != *shadow) {
        *shadow = on;
        if (on) {
            quarn::glEnable(cap);
        } else {
            quarn::glDisable(cap);
        }
    }
}

// Common end of both blend setters. They pass the complete set of five values, filling in from the
// shadow whatever they are not changing.
void update_blend(GLenum op, GLenum src, GLenum dest, GLenum alpha_src, GLenum alpha_dest)
{
    // With these factors the result is source * 1 plus or minus destination * 0, which is the
    // source itself, so blending can be switched off. Reverse subtract is excluded because it
    // would give destination * 0 - source, a negated colour.
    const bool is_noop = (op == GL_FUNC_ADD || op == GL_FUNC_SUBTRACT) && src == GL_ONE
        && alpha_src == GL_ONE && dest == GL_ZERO && alpha_dest == GL_ZERO;
    set_enabled(GL_BLEND, &blend_enabled, !is_noop);
    // The equation and factors are kept up to date even while GL_BLEND is off, so the shadow stays
    // true when blending comes back on.
    if (op != blend_op) {
        quarn::glBlendEquation(op);
        blend_op = op;
    }
    if (src != blend_src || dest != blend_dest || alpha_src != blend_alpha_src
        || alpha_dest != blend_alpha_dest) {
        quarn::glBlendFuncSeparate(src, dest, alpha_src, alpha_dest);
        blend_src = src;
        blend_dest = dest;
        blend_alpha_src = alpha_src;
        blend_alpha_dest = alpha_dest;
    }
}

bool check_error(void)
{
    // glGetError also clears the flag it returns, so older errors must be drained before the calls
    // being checked or they would be blamed on them.
    return quarn::glGetError() == GL_NO_ERROR;
}

}  // namespace

// Sets the shadow and GL side by side so that they start out equal. Most setters skip the GL call
// when the shadow already matches, so a default changed on one side only would leave GL wrong
// until a different value is set. Needs a current context and the window size already stored.
void opengl_state_init(void)
{
    opengl_primitive_color_used = 0;
    opengl_primitive_color = {1, 1, 1, 1};
    // White is not sent at first: the uniform is needed only after a colour other than white has
    // been set, and that setter raises both flags.
    primitive_color_changed = 0;
    texture_offset = {0, 0};
    texture_offset_is_zero = 1;
    texture_offset_changed = 1;

    projection_matrix = view_matrix = model_matrix = transformation_matrix = mat4_identity;
    // Raised so that the first opengl_apply_matrices call does its work instead of returning
    // early.
    projection_matrix_changed = view_matrix_changed = model_matrix_changed = 1;
    model_matrix_is_identity = 1;
    transformation_matrix_changed = 1;
    opengl_framebuffer_changed = 0;
    opengl_shader_objects_enabled = 0;

    // Makes GL take the point size from the vertex shader, which is why point_size travels as a
    // uniform and not through glPointSize.
    quarn::glEnable(GL_PROGRAM_POINT_SIZE);

    alpha_test_enabled = 0;
    alpha_test_comparison = GRAPHICS_COMPARISON_GREATER_EQUAL;
    alpha_test_reference = 0;
    alpha_reference_changed = 0;

    blend_enabled = 1;
    blend_op = GL_FUNC_ADD;
    blend_src = blend_alpha_src = GL_SRC_ALPHA;
    blend_dest = blend_alpha_dest = GL_ONE_MINUS_SRC_ALPHA;
    blend_alpha_enabled = 0;
    blend_color = {0, 0, 0, 0};
    quarn::glEnable(GL_BLEND);
    quarn::glBlendEquation(blend_op);
    // glBlendFunc sets the colour and alpha factors together, matching the alpha shadows assigned
    // the same values above.
    quarn::glBlendFunc(blend_src, blend_dest);
    quarn::glBlendColor(0, 0, 0, 0);

    clip_enabled = 0;
    quarn::glDisable(GL_SCISSOR_TEST);
    // The rectangle has no effect while the scissor test is off; it starts to count once
    // SYS_GRAPHICS_PARAM_CLIP is turned on.
    quarn::glScissor(clip_left, clip_bottom, clip_width, clip_height);

    color_write_red = color_write_green = color_write_blue = color_write_alpha = 1;
    quarn::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    depth_test_enabled = 0;
    depth_test_comparison = GL_LESS;
    depth_write_enabled = 1;
    quarn::glDepthRange(0, 1);
    quarn::glDisable(GL_DEPTH_TEST);
    quarn::glDepthFunc(GL_LESS);
    quarn::glDepthMask(GL_TRUE);

    quarn::glDisable(GL_DITHER);

    face_cull_enabled = 0;
    face_cull_cw = 1;
    quarn::glDisable(GL_CULL_FACE);
    // Back faces are the ones culled throughout; the culled winding is chosen by changing which
    // side glFrontFace calls the front.
    quarn::glCullFace(GL_BACK);
    quarn::glFrontFace(GL_CCW);

    fog_enabled = 0;
    fog_start = 0;
    fog_end = 1;
    fog_color = {1, 1, 1, 1};
    fog_changed = fog_transform_changed = 0;
    point_size = 1;
    point_size_changed = 0;

    stencil_test_enabled = 0;
    stencil_comparison = GL_ALWAYS;
    stencil_reference = 0;
    stencil_mask = 0xFFFFFFFFu;
    stencil_op_sfail = stencil_op_dfail = stencil_op_dpass = GL_KEEP;
    quarn::glDisable(GL_STENCIL_TEST);
    quarn::glStencilFunc(stencil_comparison, GLint(stencil_reference), stencil_mask);
    quarn::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    opengl_current_texture = nullptr;
    opengl_current_texture_id = 0;
    // Unit 0 is the one opengl_bind_texture binds to and the one the sampler uniform names;
    // texture 0 leaves it empty.
    quarn::glBindTextureUnit(0, 0);

    viewport_left = viewport_bottom = 0;
    viewport_width = opengl_window_width;
    viewport_height = opengl_window_height;
    quarn::glViewport(0, 0, viewport_width, viewport_height);
}

// Targets other than GL_TEXTURE_2D are ignored and leave the shadow alone. Passing id 0 unbinds.
void opengl_bind_texture(GLenum target, GLuint id)
{
    if (target == GL_TEXTURE_2D && id != opengl_current_texture_id) {
        quarn::glBindTextureUnit(0, id);
        opengl_current_texture_id = id;
    }
}

// Sends the stored rectangle without comparing, so it can put the viewport back after GL's own
// value was changed elsewhere.
void opengl_apply_viewport(void)
{
    quarn::glViewport(viewport_left, viewport_bottom, viewport_width, viewport_height);
}

void opengl_apply_clip_region(void)
{
    quarn::glScissor(clip_left, clip_bottom, clip_width, clip_height);
}

void opengl_sys_graphics_set_viewport(int left, int bottom, int width, int height)
{
    viewport_left = left;
    viewport_bottom = bottom;
    viewport_width = width;
    viewport_height = height;
    opengl_apply_viewport();
}

void opengl_sys_graphics_set_clip_region(int left, int bottom, int width, int height)
{
    clip_left = left;
    clip_bottom = bottom;
    clip_width = width;
    clip_height = height;
    opengl_apply_clip_region();
}

void opengl_sys_graphics_set_depth_range(float near_, float far_)
{
    // Not shadowed, so each call goes straight to GL.
    quarn::glDepthRange(near_, far_);
}

int opengl_sys_graphics_set_blend(int operation, int src_factor, int dest_factor)
{
    // Checked before any conversion, because convert_blend_factor does not check its index. On
    // failure nothing has been changed.
    if (operation < 1 || operation > 3 || src_factor < 0 || src_factor > 9 || dest_factor < 0
        || dest_factor > 9) {
        return 0;
    }
    const GLenum src = convert_blend_factor(src_factor);
    const GLenum dest = convert_blend_factor(dest_factor);
    // With separate alpha blending on, the alpha factors stay as
    // opengl_sys_graphics_set_blend_alpha left them; otherwise they follow the colour factors.
    if (blend_alpha_enabled) {
        update_blend(convert_blend_op(operation), src, dest, blend_alpha_src, blend_alpha_dest);
    } else {
        update_blend(convert_blend_op(operation), src, dest, src, dest);
    }
    return 1;
}

int opengl_sys_graphics_set_blend_alpha(int enable, int src_factor, int dest_factor)
{
    // The factors are checked even when disabling, where they are otherwise unused, so a caller
    // turning this off must still pass values from 0 to 9.
    if (src_factor < 0 || src_factor > 9 || dest_factor < 0 || dest_factor > 9) {
        return 0;
    }
    const GLenum src = convert_blend_factor(src_factor);
    const GLenum dest = convert_blend_factor(dest_factor);
    blend_alpha_enabled = uint8_t(enable);
    if (enable) {
        update_blend(blend_op, blend_src, blend_dest, src, dest);
    } else {
        // Turning separate alpha off copies the colour factors back to the alpha side, so the pair
        // is in step again at once without waiting for the next set_blend.
        update_blend(blend_op, blend_src, blend_dest, blend_src, blend_dest);
    }
    return 1;
}

void opengl_sys_graphics_set_int_param(SysGraphicsParam id, int value)
{
    switch (id) {
    // Alpha test and fog have no GL call here: the flags are handed to opengl_select_shader, so
    // they take effect by choosing a different shader at the next draw.
    case SYS_GRAPHICS_PARAM_ALPHA_TEST: alpha_test_enabled = value != 0; break;
    case SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON:
        alpha_test_comparison = GraphicsComparisonType(value);
        break;
    case SYS_GRAPHICS_PARAM_CLIP: set_enabled(GL_SCISSOR_TEST, &clip_enabled, value); break;
    case SYS_GRAPHICS_PARAM_COLOR_WRITE: {
        // One bit per channel, red lowest: a value of 7 writes red, green and blue and leaves
        // alpha untouched, and 8 writes alpha alone.
        const uint8_t r = value & 1 ? 1 : 0, g = value & 2 ? 1 : 0;
        const uint8_t b = value & 4 ? 1 : 0, a = value & 8 ? 1 : 0;
        if (r != color_write_red || g != color_write_green || b != color_write_blue
            || a != color_write_alpha) {
            color_write_red = r;
            color_write_green = g;
            color_write_blue = b;
            color_write_alpha = a;
            quarn::glColorMask(r, g, b, a);
        }
        break;
    }
    case SYS_GRAPHICS_PARAM_DEPTH_TEST:
        set_enabled(GL_DEPTH_TEST, &depth_test_enabled, value);
        break;
    case SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON: {
        const GLenum func = convert_depth_comparison(value);
        if (func != depth_test_comparison) {
            depth_test_comparison = func;
            quarn::glDepthFunc(func);
        }
        break;
    }
    case SYS_GRAPHICS_PARAM_DEPTH_WRITE:
        if ((value != 0) != depth_write_enabled) {
            depth_write_enabled = value != 0;
            quarn::glDepthMask(depth_write_enabled ? GL_TRUE : GL_FALSE);
        }
        break;
    case SYS_GRAPHICS_PARAM_FACE_CULL: set_enabled(GL_CULL_FACE, &face_cull_enabled, value); break;
    case SYS_GRAPHICS_PARAM_FACE_CULL_CW:
        if ((value != 0) != face_cull_cw) {
            face_cull_cw = value != 0;
            // The flag names the winding to cull. Since back faces are culled, culling clockwise
            // faces means declaring counterclockwise ones the front.
            quarn::glFrontFace(face_cull_cw ? GL_CCW : GL_CW);
        }
        break;
    case SYS_GRAPHICS_PARAM_FOG: fog_enabled = value != 0; break;
    case SYS_GRAPHICS_PARAM_STENCIL_TEST:
        set_enabled(GL_STENCIL_TEST, &stencil_test_enabled, value);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_COMPARISON:
        // Comparison and reference are only stored; glStencilFunc takes all three values at once
        // and is called when the mask is set. Set the mask last, even if it is unchanged, or the
        // new values do not reach GL.
        stencil_comparison = convert_stencil_comparison(value);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_REFERENCE: stencil_reference = unsigned(value); break;
    case SYS_GRAPHICS_PARAM_STENCIL_MASK:
        stencil_mask = unsigned(value);
        quarn::glStencilFunc(stencil_comparison, GLint(stencil_reference), stencil_mask);
        break;
    // The same scheme as for the stencil function: the sfail and dfail operations wait until dpass
    // is set, which sends all three, so dpass must come last.
    case SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL: stencil_op_sfail = convert_stencil_op(value); break;
    case SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL: stencil_op_dfail = convert_stencil_op(value); break;
    case SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS:
        stencil_op_dpass = convert_stencil_op(value);
        quarn::glStencilOp(stencil_op_sfail, stencil_op_dfail, stencil_op_dpass);
        break;
    default: break;
    }
}

void opengl_sys_graphics_set_float_param(SysGraphicsParam id, float value)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_ALPHA_REFERENCE: {
        // Clamped before the comparison, so going from 1 to 1.5 is no change and sends nothing.
        const float ref = clamp_unit(value);
        if (ref != alpha_test_reference) {
            alpha_test_reference = ref;
            alpha_reference_changed = 1;
        }
        break;
    }
    case SYS_GRAPHICS_PARAM_FOG_START:
        if (value != fog_start) {
            fog_start = value;
            fog_changed = 1;
        }
        break;
    case SYS_GRAPHICS_PARAM_FOG_END:
        if (value != fog_end) {
            fog_end = value;
            fog_changed = 1;
        }
        break;
    case SYS_GRAPHICS_PARAM_POINT_SIZE:
        if (value != point_size) {
            point_size = value;
            point_size_changed = 1;
        }
        break;
    default: break;
    }
}

void opengl_sys_graphics_set_vec2_param(SysGraphicsParam id, const Vector2f *value)
{
    // The id is tested first, so the pointer is not read for other parameters.
    if (id == SYS_GRAPHICS_PARAM_TEXTURE_OFFSET
        && (value->x != texture_offset.x || value->y != texture_offset.y)) {
        texture_offset = *value;
        texture_offset_changed = 1;
        texture_offset_is_zero = 0;
    }
}

void opengl_sys_graphics_set_vec4_param(SysGraphicsParam id, const Vector4f *value)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_BLEND_COLOR:
        if (vec4_differs(*value, blend_color)) {
            blend_color = clamp_color(*value);
            quarn::glBlendColor(blend_color.x, blend_color.y, blend_color.z, blend_color.w);
        }
        break;
    case SYS_GRAPHICS_PARAM_FIXED_COLOR:
        if (vec4_differs(*value, opengl_primitive_color)) {
            opengl_primitive_color = clamp_color(*value);
            // Once set, this stays on even if the colour returns to white; from then on shaders
            // are selected with a fixed colour and white is sent like other colours.
            opengl_primitive_color_used = 1;
            primitive_color_changed = 1;
        }
        break;
    case SYS_GRAPHICS_PARAM_FOG_COLOR:
        if (vec4_differs(*value, fog_color)) {
            fog_color = clamp_color(*value);
            fog_changed = 1;
        }
        break;
    default: break;
    }
}

// Stores the matrix without comparing it. Whether anything really changed is decided in
// opengl_apply_matrices, after the multiplication, so several sets between two draws cost one
// product.
void opengl_sys_graphics_set_matrix_param(SysGraphicsParam id, const Matrix4f *value)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_PROJECTION_MATRIX:
        projection_matrix = *value;
        projection_matrix_changed = 1;
        break;
    case SYS_GRAPHICS_PARAM_VIEW_MATRIX:
        view_matrix = *value;
        view_matrix_changed = 1;
        fog_changed = 1;
        break;
    case SYS_GRAPHICS_PARAM_MODEL_MATRIX:
        model_matrix = *value;
        model_matrix_changed = 1;
        // A bytewise test: a matrix holding -0 where the identity has 0 is treated as not
        // identity, which costs one extra multiplication but gives an equivalent transform.
        model_matrix_is_identity = std::memcmp(value, &mat4_identity, sizeof(Matrix4f)) == 0;
        fog_changed = 1;
        break;
    default: break;
    }
}

// Returns the matrices as they were set, not the combined transform. For other ids the output is
// left untouched.
void opengl_sys_graphics_get_matrix_param(SysGraphicsParam id, Matrix4f *value_ret)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_PROJECTION_MATRIX: *value_ret = projection_matrix; break;
    case SYS_GRAPHICS_PARAM_VIEW_MATRIX: *value_ret = view_matrix; break;
    case SYS_GRAPHICS_PARAM_MODEL_MATRIX: *value_ret = model_matrix; break;
    default: break;
    }
}

float opengl_sys_graphics_max_point_size(void)
{
    // Preset so that a query that fails and writes nothing still gives a maximum of 1.
    GLfloat range[2] = {1, 1};
    quarn::glGetFloatv(GL_POINT_SIZE_RANGE, range);
    return range[1];
}

int opengl_sys_graphics_enable_shader_objects(void)
{
    // The generated shader is dropped before the mode flag changes over to shader objects.
    opengl_deselect_shader();
    opengl_shader_objects_enabled = 1;
    return 1;
}

int opengl_sys_graphics_disable_shader_objects(void)
{
    opengl_sys_shader_pipeline_apply(nullptr);
    opengl_shader_objects_enabled = 0;
    return 1;
}

// Turns the three matrices into the two values the shaders use, the full transform and the fog
// vector, and flags what differs. It sends nothing itself: opengl_apply_shader does, so this has
// to run before it for a matrix change to show in the draw. A nonzero force flags both even if
// they are equal.
void opengl_apply_matrices(int force)
{
    if (!force && !opengl_framebuffer_changed && !projection_matrix_changed
        && !view_matrix_changed && !model_matrix_changed) {
        return;
    }
    Matrix4f transform;
    Vector4f fog;
    if (model_matrix_is_identity) {
        // An identity model matrix saves one of the two multiplications. The order is model, then
        // view, then projection, as for row vectors.
        mat4_mul(&transform, &view_matrix, &projection_matrix);
        // The third column of the model-view matrix. Its dot product with (x, y, z, 1) is the
        // view-space z of a vertex, so fog depth needs one vector and not a whole matrix.
        fog = {view_matrix._13, view_matrix._23, view_matrix._33, view_matrix._43};
    } else {
        Matrix4f modelview;
        mat4_mul(&modelview, &model_matrix, &view_matrix);
        mat4_mul(&transform, &modelview, &projection_matrix);
        fog = {modelview._13, modelview._23, modelview._33, modelview._43};
    }
    // A matrix moved and moved back between two draws (a translation pushed
    // and popped) leaves the uniform as it was: sending it again would cost
    // the driver a new render state for nothing.
    if (force || std::memcmp(&transform, &transformation_matrix, sizeof(transform)) != 0) {
        transformation_matrix = transform;
        transformation_matrix_changed = 1;
    }
    // Checked apart from the transform because a new projection alone changes the transform but
    // not the fog vector.
    if (force || std::memcmp(&fog, &fog_transform, sizeof(fog)) != 0) {
        fog_transform = fog;
        fog_transform_changed = 1;
    }
    opengl_framebuffer_changed = 0;
    projection_matrix_changed = view_matrix_changed = model_matrix_changed = 0;
}

// Picks the shader that fits the primitive and current state, then sends the uniforms it needs.
// Returns 0 if no shader could be selected or GL reported an error. Each flag is cleared only
// after its own upload succeeded, so a value that failed stays marked for a later draw.
int opengl_apply_shader(OpenGLSysPrimitive *primitive)
{
    const bool has_texcoord = primitive->texcoord_size > 0;
    // The offset matters only to primitives with texture coordinates; without them, or with no
    // offset set, a shader without that uniform is enough.
    const int tex_offset = has_texcoord && !texture_offset_is_zero;
    const int selected =
        opengl_select_shader(primitive, opengl_current_texture, tex_offset,
                             opengl_primitive_color_used, fog_enabled, alpha_test_enabled,
                             alpha_test_comparison);
    if (selected < 0) {
        return 0;
    }
    // A result of 1 means that every uniform this draw uses must be sent, whatever the flags say;
    // 0 means that the changed ones suffice.
    const bool all = selected == 1;
    // Discards errors left by earlier calls so that check_error below reports only on the
    // uniforms.
    opengl_clear_errors();

    if (all || transformation_matrix_changed) {
        opengl_set_uniform_mat4(UNIFORM_TRANSFORM, &transformation_matrix);
        if (!check_error()) {
            return 0;
        }
        transformation_matrix_changed = 0;
    }
    if (all && has_texcoord) {
        // The sampler always reads unit 0, so this value never changes and needs no flag; it goes
        // out only with a full upload.
        opengl_set_uniform_int(UNIFORM_TEXTURE, 0);
        if (!check_error()) {
            return 0;
        }
    }
    if (has_texcoord && !texture_offset_is_zero && (all || texture_offset_changed)) {
        opengl_set_uniform_vec2(UNIFORM_TEX_OFFSET, &texture_offset);
        if (!check_error()) {
            return 0;
        }
        texture_offset_changed = 0;
    }
    if (opengl_primitive_color_used && (all || primitive_color_changed)) {
        opengl_set_uniform_vec4(UNIFORM_FIXED_COLOR, &opengl_primitive_color);
        if (!check_error()) {
            return 0;
        }
        primitive_color_changed = 0;
    }
    // While fog is off its flags are left standing, so changes made in the meantime are sent once
    // it is turned on.
    if (fog_enabled) {
        if (all || fog_changed) {
            // Prepared so that distance * x - y equals (distance - start) / (end - start). With
            // start 10 and end 30 this is {0.05, 0.5}, and distance 20 gives 1 - 0.5 = 0.5. Start
            // and end must differ, as their difference is the divisor.
            fog_params = {1 / (fog_end - fog_start), fog_start / (fog_end - fog_start)};
            opengl_set_uniform_vec2(UNIFORM_FOG_PARAMS, &fog_params);
            opengl_set_uniform_vec4(UNIFORM_FOG_COLOR, &fog_color);
            if (!check_error()) {
                return 0;
            }
            fog_changed = 0;
        }
        if (all || fog_transform_changed) {
            opengl_set_uniform_vec4(UNIFORM_FOG_TRANSFORM, &fog_transform);
            if (!check_error()) {
                return 0;
            }
            fog_transform_changed = 0;
        }
    }
    if (alpha_test_enabled && (all || alpha_reference_changed)) {
        opengl_set_uniform_float(UNIFORM_ALPHA_REF, alpha_test_reference);
        if (!check_error()) {
            return 0;
        }
        alpha_reference_changed = 0;
    }
    // Only point primitives use the size, so a change made while drawing other types stays flagged
    // until the next points.
    if (primitive->type == GL_POINTS && (all || point_size_changed)) {
        opengl_set_uniform_float(UNIFORM_POINT_SIZE, point_size);
        if (!check_error()) {
            return 0;
        }
        point_size_changed = 0;
    }
    return 1;
}
