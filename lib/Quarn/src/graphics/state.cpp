// Render state: argument checks in front of the renderer, which keeps the
// state itself.  A rejected call changes nothing.

#include <quarn/dtrig.h>
#include <quarn/graphics.h>

#include "graphics/graphics-internal.h"

namespace {

// Checks render-state calls, translates them into back-end parameters and builds projection
// matrices. A value out of range or a null pointer drops the call; the blend setters report this
// with 0, the others silently. The size of the last accepted viewport is the one piece of state
// held here, and the width and height getters return it, while matrices are read back from the
// back end. The two projection setters fill a local matrix with the matching make function and
// pass it on.
int viewport_width, viewport_height;

// Relies on the order of the enum: a factor placed outside ZERO to INV_CONSTANT would be refused.
bool is_factor(int factor)
{
    return factor >= GRAPHICS_BLEND_ZERO && factor <= GRAPHICS_BLEND_INV_CONSTANT;
}

// The comparisons an alpha or depth test can use.
bool is_ordering(int type)
{
    return type >= GRAPHICS_COMPARISON_LESS && type <= GRAPHICS_COMPARISON_GREATER;
}

bool is_stencil_op(int op)
{
    return op >= GRAPHICS_STENCIL_KEEP && op <= GRAPHICS_STENCIL_INVERT;
}

}  // namespace

void graphics_set_viewport(int left, int bottom, int width, int height)
{
    // Empty sizes are refused, so a 0 from the getters means that no viewport has been accepted
    // since the start or since state_cleanup().
    if (left < 0 || bottom < 0 || width <= 0 || height <= 0) {
        return;
    }
    sys_graphics_set_viewport(left, bottom, width, height);
    viewport_width = width;
    viewport_height = height;
}

void state_cleanup(void)
{
    viewport_width = viewport_height = 0;
}

int graphics_viewport_width(void)
{
    return viewport_width;
}

int graphics_viewport_height(void)
{
    return viewport_height;
}

void graphics_set_clip_region(int left, int bottom, int width, int height)
{
    if (left < 0 || bottom < 0 || width < 0 || height < 0) {
        return;
    }
    // A size of 0 by 0 switches clipping off. With just one side 0, as in 100 by 0, neither branch
    // runs and the current clipping stays as it was.
    if (width == 0 && height == 0) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 0);
    } else if (width != 0 && height != 0) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 1);
        sys_graphics_set_clip_region(left, bottom, width, height);
    }
}

void graphics_set_depth_range(float near_, float far_)
{
    // Written as conditions that must hold, so a NaN fails them and is refused. (0, 1) passes;
    // (0.5, 0.5) and (1, 0) do not.
    if (near_ >= 0 && near_ < far_ && far_ <= 1) {
        sys_graphics_set_depth_range(near_, far_);
    }
}

int graphics_set_blend(GraphicsBlendOperation operation, GraphicsBlendFactor src_factor,
                       GraphicsBlendFactor dest_factor)
{
    if (operation < GRAPHICS_BLEND_ADD || operation > GRAPHICS_BLEND_RSUB
        || !is_factor(src_factor) || !is_factor(dest_factor)) {
        return 0;
    }
    return sys_graphics_set_blend(operation, src_factor, dest_factor);
}

int graphics_set_blend_alpha(int enable, GraphicsBlendFactor src_factor,
                             GraphicsBlendFactor dest_factor)
{
    // The factors are checked even when enable is 0, so a caller switching alpha blending off must
    // still pass valid ones. graphics_set_no_blend() avoids this by calling the back end directly.
    if (!is_factor(src_factor) || !is_factor(dest_factor)) {
        return 0;
    }
    return sys_graphics_set_blend_alpha(enable ? 1 : 0, src_factor, dest_factor);
}

void graphics_set_no_blend(void)
{
    // Source times one plus destination times zero leaves the source color unchanged, which is the
    // same as no blending.
    sys_graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO);
    sys_graphics_set_blend_alpha(0, 0, 0);
}

// A null matrix is ignored and the current one stays, here and in the view and model setters.
void graphics_set_projection_matrix(const Matrix4f *matrix)
{
    if (matrix) {
        sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_PROJECTION_MATRIX, matrix);
    }
}

void graphics_set_view_matrix(const Matrix4f *matrix)
{
    if (matrix) {
        sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_VIEW_MATRIX, matrix);
    }
}

void graphics_set_model_matrix(const Matrix4f *matrix)
{
    if (matrix) {
        sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_MODEL_MATRIX, matrix);
    }
}

void graphics_get_projection_matrix(Matrix4f *matrix_ret)
{
    if (matrix_ret) {
        sys_graphics_get_matrix_param(SYS_GRAPHICS_PARAM_PROJECTION_MATRIX, matrix_ret);
    }
}

void graphics_get_view_matrix(Matrix4f *matrix_ret)
{
    if (matrix_ret) {
        sys_graphics_get_matrix_param(SYS_GRAPHICS_PARAM_VIEW_MATRIX, matrix_ret);
    }
}

void graphics_get_model_matrix(Matrix4f *matrix_ret)
{
    if (matrix_ret) {
        sys_graphics_get_matrix_param(SYS_GRAPHICS_PARAM_MODEL_MATRIX, matrix_ret);
    }
}

void graphics_make_parallel_projection(float left, float right, float bottom, float top,
                                       float near_, float far_, Matrix4f *matrix_ret)
{
    if (!matrix_ret) {
        return;
    }
    *matrix_ret = Matrix4f{};
    // Maps each range onto -1 to 1, with points taken as row vectors and the shift in the fourth
    // row. For left 0 and right 640, _11 is 2/640 and _41 is -1, so x = 0 gives -1 and x = 640
    // gives 1. The two ends of each range must differ, or the division is by zero.
    matrix_ret->_11 = 2 / (right - left);
    matrix_ret->_22 = 2 / (top - bottom);
    matrix_ret->_33 = 2 / (far_ - near_);
    matrix_ret->_41 = -(right + left) / (right - left);
    matrix_ret->_42 = -(top + bottom) / (top - bottom);
    matrix_ret->_43 = -(far_ + near_) / (far_ - near_);
    matrix_ret->_44 = 1;
}

void graphics_set_parallel_projection(float left, float right, float bottom, float top,
                                      float near_, float far_)
{
    Matrix4f m;
    graphics_make_parallel_projection(left, right, bottom, top, near_, far_, &m);
    sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_PROJECTION_MATRIX, &m);
}

void graphics_make_perspective_projection(float y_fov, float aspect, float near_, float far_,
                                          int right_handed, Matrix4f *matrix_ret)
{
    if (!matrix_ret) {
        return;
    }
    // The cotangent of half the vertical angle scales y: a right angle gives 1, a narrower view
    // gives more. An aspect of 2 then halves the scale of x. Neither the angle nor the aspect may
    // be 0.
    const float cotangent = dcosf(y_fov / 2) / dsinf(y_fov / 2);
    *matrix_ret = Matrix4f{};
    matrix_ret->_11 = cotangent / aspect;
    matrix_ret->_22 = cotangent;
    // Together with _43 this sends near to -1 and far to 1 after the division by w, which _34
    // makes equal to z. For near 1 and far 3, _33 is 2 and _43 is -3: z = 1 gives -1 / 1 = -1, and
    // z = 3 gives 3 / 3 = 1.
    matrix_ret->_33 = -(near_ + far_) / (near_ - far_);
    matrix_ret->_34 = 1;
    matrix_ret->_43 = 2 * near_ * far_ / (near_ - far_);
    if (right_handed) {
        // The viewer looks along negative z here, so both factors of z change sign and _43 stays.
        // With the same near 1 and far 3, z = -3 gives 6 - 3 = 3 over w = 3, again 1.
        matrix_ret->_34 = -1;
        matrix_ret->_33 = -matrix_ret->_33;
    }
}

void graphics_set_perspective_projection(float y_fov, float aspect, float near_, float far_,
                                         int right_handed)
{
    Matrix4f m;
    graphics_make_perspective_projection(y_fov, aspect, near_, far_, right_handed, &m);
    sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_PROJECTION_MATRIX, &m);
}

void graphics_enable_alpha_test(int on)
{
    // Flags are reduced to 0 or 1, here and in the other enable calls, so an argument of 4 or -1
    // arrives as 1.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_ALPHA_TEST, on ? 1 : 0);
}

void graphics_set_alpha_test_comparison(GraphicsComparisonType type)
{
    if (is_ordering(type)) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON, type);
    }
}

void graphics_set_alpha_test_reference(float alpha)
{
    sys_graphics_set_float_param(SYS_GRAPHICS_PARAM_ALPHA_REFERENCE, alpha);
}

void graphics_set_blend_color(const Vector4f *color)
{
    if (color) {
        sys_graphics_set_vec4_param(SYS_GRAPHICS_PARAM_BLEND_COLOR, color);
    }
}

void graphics_enable_color_write(int red, int green, int blue, int alpha)
{
    // One bit a channel: red 1, green 2, blue 4, alpha 8. Writing color but not alpha gives 7.
    const int mask = (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_COLOR_WRITE, mask);
}

void graphics_enable_depth_test(int on)
{
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_TEST, on ? 1 : 0);
}

void graphics_set_depth_test_comparison(GraphicsComparisonType type)
{
    if (is_ordering(type)) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON, type);
    }
}

void graphics_enable_depth_write(int on)
{
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_WRITE, on ? 1 : 0);
}

void graphics_set_face_cull(GraphicsFaceCullMode mode)
{
    // One mode becomes two parameters: 0 switches culling off, 1 culls with the CW flag set, and
    // another value culls with it clear.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL, mode != 0 ? 1 : 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL_CW, mode == 1 ? 1 : 0);
}

void graphics_set_fixed_color(const Vector4f *color)
{
    if (color) {
        sys_graphics_set_vec4_param(SYS_GRAPHICS_PARAM_FIXED_COLOR, color);
    }
}

void graphics_enable_fog(int on)
{
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FOG, on ? 1 : 0);
}

void graphics_set_fog_start(float distance)
{
    // Start and end are set by separate calls and not compared with each other, so a caller may
    // change them in either order.
    sys_graphics_set_float_param(SYS_GRAPHICS_PARAM_FOG_START, distance);
}

void graphics_set_fog_end(float distance)
{
    sys_graphics_set_float_param(SYS_GRAPHICS_PARAM_FOG_END, distance);
}

void graphics_set_fog_color(const Vector4f *color)
{
    if (color) {
        sys_graphics_set_vec4_param(SYS_GRAPHICS_PARAM_FOG_COLOR, color);
    }
}

void graphics_set_point_size(float size)
{
    // The size goes on as given; graphics_max_point_size() tells callers what the back end can
    // draw.
    sys_graphics_set_float_param(SYS_GRAPHICS_PARAM_POINT_SIZE, size);
}

float graphics_max_point_size(void)
{
    return sys_graphics_max_point_size();
}

void graphics_enable_stencil_test(int on)
{
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_TEST, on ? 1 : 0);
}

void graphics_set_stencil_comparison(GraphicsComparisonType type, unsigned int reference,
                                     unsigned int mask)
{
    // The range begins at FALSE, not at LESS, so the stencil test has its own check in place of
    // is_ordering().
    if (type < GRAPHICS_COMPARISON_FALSE || type > GRAPHICS_COMPARISON_GREATER) {
        return;
    }
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_COMPARISON, type);
    // The casts carry the bits through a signed parameter: a mask of 0xFFFFFFFF arrives as -1,
    // which has all bits set.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, int(reference));
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_MASK, int(mask));
}

void graphics_set_stencil_operations(GraphicsStencilOp sfail, GraphicsStencilOp dfail,
                                     GraphicsStencilOp dpass)
{
    // All three are checked before the first is set; otherwise a bad last argument would leave the
    // operations half changed.
    if (!is_stencil_op(sfail) || !is_stencil_op(dfail) || !is_stencil_op(dpass)) {
        return;
    }
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL, sfail);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL, dfail);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS, dpass);
}

void graphics_set_texture_offset(const Vector2f *offset)
{
    if (offset) {
        sys_graphics_set_vec2_param(SYS_GRAPHICS_PARAM_TEXTURE_OFFSET, offset);
    }
}
