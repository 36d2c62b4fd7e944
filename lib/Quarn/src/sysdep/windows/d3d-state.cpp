// Render state of the Direct3D 11 back end: shadow copies of the state
// descriptions and the default shaders' uniform blocks, brought to the
// device just before each draw, and clearing by drawing where a plain clear
// would ignore the clip rectangle or the colour mask.

#include <cmath>
#include <cstring>
#include <initializer_list>

#include <quarn/matrix.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// The values here are what the next draw should see, not necessarily what the device has now.
// Setters change them and raise the matching dirty flag, and d3d_state_apply() or
// d3d_state_set_shader() sends them on. Code that writes one directly must raise the flag itself,
// or the device keeps the old state.
D3D11_VIEWPORT viewport;
bool viewport_dirty;
D3D11_RECT clip_region;
bool clip_region_dirty;
// Height of the window's own target, used to flip rectangles only while no frame buffer is bound.
int default_rt_height;
// Both rectangles as the engine gave them (left, bottom, width, height):
// where they lie from the top depends on the target bound at the draw.
int viewport_rect[4], clip_rect[4];

D3D11_RASTERIZER_DESC raster;
bool raster_dirty;

// blend_color is not part of the description: it is handed over when the blend state is bound, so
// a change to it must raise blend_dirty too.
D3D11_BLEND_DESC blend;
Vector4f blend_color;
bool blend_separate_alpha;
bool blend_dirty;

D3D11_DEPTH_STENCIL_DESC depthstencil;
// The caller's wish for depth writes, kept apart from the description because the real write mask
// also depends on whether the depth test is on. stencil_ref is likewise outside the description
// and passed at binding.
bool depth_write;
uint8_t stencil_ref;
bool depthstencil_dirty;

Matrix4f projection_matrix, view_matrix, model_matrix;
// Lets d3d_state_set_shader() skip the model x view product. It has to be updated together with
// model_matrix, or a real model matrix would be ignored.
bool model_matrix_is_identity;
bool transform_matrix_dirty;

D3DVertexUniformBlock vs_data;
bool vs_data_dirty;
D3DPixelUniformBlock ps_data;
bool ps_data_dirty;

// The alpha test switch, its comparison, the fog switch and the two "used" flags have no dirty
// flag: they are passed to d3d_apply_default_shader() at each call of d3d_state_set_shader() and
// take part in choosing the shader.
bool alpha_test_enabled;
GraphicsComparisonType alpha_comparison;
bool fog_enabled;
float fog_start, fog_end;
bool fog_range_dirty;
bool fixed_color_used;
bool tex_offset_used;

D3DSysShader *safe_clear_vs, *safe_clear_ps;
D3DSysShaderPipeline *safe_clear_pipeline;
// Id of the "color" uniform in safe_clear_ps; 0 means there is none, which make_safe_clear()
// treats as failure.
int safe_clear_color_uniform;
// One element, a four-float position at offset 0, closed by a 0 entry because the primitive call
// takes no element count.
const uint32_t vertex_format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_4F, 0), 0};

D3D11_RENDER_TARGET_BLEND_DESC &rt_blend(void)
{
    return blend.RenderTarget[0];
}

// Clamps to 0..1; NaN and anything not above 0 become 0.
float clamp01(float value)
{
    if (!(value > 0)) {
        return 0;
    }
    return value < 1 ? value : 1;
}

Vector4f clamp_color(const Vector4f &color)
{
    return {clamp01(color.x), clamp01(color.y), clamp01(color.z), clamp01(color.w)};
}

bool same_color(const Vector4f &a, const Vector4f &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Raises the flag only on a real change, so repeating a setting costs no new state object. It
// never lowers the flag, as an earlier change may still be waiting. Both values must have the very
// same type T, which is why callers cast.
template <typename T>
void set_value(T &stored, T value, bool &dirty)
{
    if (stored != value) {
        stored = value;
        dirty = true;
    }
}

// An unknown value gives 0, which is not a member of the Direct3D enumeration. Creating a state
// from it fails, and d3d_state_apply() then leaves the previous state bound.
D3D11_COMPARISON_FUNC convert_comparison(int comparison)
{
    switch (comparison) {
    case GRAPHICS_COMPARISON_FALSE: return D3D11_COMPARISON_NEVER;
    case GRAPHICS_COMPARISON_TRUE: return D3D11_COMPARISON_ALWAYS;
    case GRAPHICS_COMPARISON_EQUAL: return D3D11_COMPARISON_EQUAL;
    case GRAPHICS_COMPARISON_NOT_EQUAL: return D3D11_COMPARISON_NOT_EQUAL;
    case GRAPHICS_COMPARISON_LESS: return D3D11_COMPARISON_LESS;
    case GRAPHICS_COMPARISON_LESS_EQUAL: return D3D11_COMPARISON_LESS_EQUAL;
    case GRAPHICS_COMPARISON_GREATER_EQUAL: return D3D11_COMPARISON_GREATER_EQUAL;
    case GRAPHICS_COMPARISON_GREATER: return D3D11_COMPARISON_GREATER;
    default: return static_cast<D3D11_COMPARISON_FUNC>(0);
    }
}

// The stencil test compares the reference with the stored value, the
// other way round from the engine's reading, so the ordered ones mirror.
D3D11_COMPARISON_FUNC convert_stencil_comparison(int comparison)
{
    switch (comparison) {
    case GRAPHICS_COMPARISON_LESS: return D3D11_COMPARISON_GREATER;
    case GRAPHICS_COMPARISON_LESS_EQUAL: return D3D11_COMPARISON_GREATER_EQUAL;
    case GRAPHICS_COMPARISON_GREATER_EQUAL: return D3D11_COMPARISON_LESS_EQUAL;
    case GRAPHICS_COMPARISON_GREATER: return D3D11_COMPARISON_LESS;
    default: return convert_comparison(comparison);
    }
}

// Increment and decrement map to the saturating forms: a stored 255 stays 255 and a stored 0 stays
// 0 instead of wrapping round.
D3D11_STENCIL_OP convert_stencil_op(int operation)
{
    switch (operation) {
    case GRAPHICS_STENCIL_KEEP: return D3D11_STENCIL_OP_KEEP;
    case GRAPHICS_STENCIL_CLEAR: return D3D11_STENCIL_OP_ZERO;
    case GRAPHICS_STENCIL_REPLACE: return D3D11_STENCIL_OP_REPLACE;
    case GRAPHICS_STENCIL_INCR: return D3D11_STENCIL_OP_INCR_SAT;
    case GRAPHICS_STENCIL_DECR: return D3D11_STENCIL_OP_DECR_SAT;
    case GRAPHICS_STENCIL_INVERT: return D3D11_STENCIL_OP_INVERT;
    default: return static_cast<D3D11_STENCIL_OP>(0);
    }
}

// Direct3D refuses colour factors in the alpha fields of a blend description, so with alpha set
// SRC_COLOR and DEST_COLOR turn into their alpha counterparts. The constant factors refer to
// blend_color, bound along with the state.
D3D11_BLEND convert_blend_factor(int factor, bool alpha)
{
    switch (factor) {
    case GRAPHICS_BLEND_ZERO: return D3D11_BLEND_ZERO;
    case GRAPHICS_BLEND_ONE: return D3D11_BLEND_ONE;
    case GRAPHICS_BLEND_SRC_COLOR: return alpha ? D3D11_BLEND_SRC_ALPHA : D3D11_BLEND_SRC_COLOR;
    case GRAPHICS_BLEND_SRC_ALPHA: return D3D11_BLEND_SRC_ALPHA;
    case GRAPHICS_BLEND_INV_SRC_ALPHA: return D3D11_BLEND_INV_SRC_ALPHA;
    case GRAPHICS_BLEND_DEST_COLOR:
        return alpha ? D3D11_BLEND_DEST_ALPHA : D3D11_BLEND_DEST_COLOR;
    case GRAPHICS_BLEND_DEST_ALPHA: return D3D11_BLEND_DEST_ALPHA;
    case GRAPHICS_BLEND_INV_DEST_ALPHA: return D3D11_BLEND_INV_DEST_ALPHA;
    case GRAPHICS_BLEND_CONSTANT: return D3D11_BLEND_BLEND_FACTOR;
    case GRAPHICS_BLEND_INV_CONSTANT: return D3D11_BLEND_INV_BLEND_FACTOR;
    default: return static_cast<D3D11_BLEND>(0);
    }
}

// The alpha form of a colour-form factor.
D3D11_BLEND alpha_form(D3D11_BLEND factor)
{
    switch (factor) {
    case D3D11_BLEND_SRC_COLOR: return D3D11_BLEND_SRC_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return D3D11_BLEND_DEST_ALPHA;
    default: return factor;
    }
}

// Engine rectangles count from the lower left; Direct3D's from the top.  A
// frame buffer's contents stand the window's way up (the projection is the
// same for both), so both flip with the height of the bound target.
int rect_top(const int rect[4])
{
    const D3DSysFramebuffer *framebuffer = d3d_get_current_framebuffer();
    const int target_height = framebuffer ? framebuffer->height : default_rt_height;
    return target_height - rect[3] - rect[1];
}

// Recomputes the viewport from the engine's rectangle, leaving the depth range alone. It has to
// run again whenever the bound target or its height changes, since TopLeftY depends on both.
void update_viewport(void)
{
    set_value(viewport.TopLeftX, static_cast<float>(viewport_rect[0]), viewport_dirty);
    set_value(viewport.TopLeftY, static_cast<float>(rect_top(viewport_rect)), viewport_dirty);
    set_value(viewport.Width, static_cast<float>(viewport_rect[2]), viewport_dirty);
    set_value(viewport.Height, static_cast<float>(viewport_rect[3]), viewport_dirty);
}

// Direct3D wants edges rather than a size. In a target 480 high, the rectangle 10, 20, 100, 50
// becomes left 10, top 410, right 110, bottom 460.
void update_clip_region(void)
{
    const LONG top = rect_top(clip_rect);
    set_value(clip_region.left, static_cast<LONG>(clip_rect[0]), clip_region_dirty);
    set_value(clip_region.top, top, clip_region_dirty);
    set_value(clip_region.right, static_cast<LONG>(clip_rect[0] + clip_rect[2]),
              clip_region_dirty);
    set_value(clip_region.bottom, static_cast<LONG>(top + clip_rect[3]), clip_region_dirty);
}

// Copes with a half-built set, as make_safe_clear() calls it after a failure at any step. The
// pipeline goes first because it refers to both shaders. Clearing the pointers and the id lets a
// later clear build everything anew.
void destroy_safe_clear(void)
{
    if (safe_clear_pipeline) {
        d3d_sys_shader_pipeline_destroy(safe_clear_pipeline);
        safe_clear_pipeline = nullptr;
    }
    if (safe_clear_vs) {
        d3d_sys_shader_destroy(safe_clear_vs);
        safe_clear_vs = nullptr;
    }
    if (safe_clear_ps) {
        d3d_sys_shader_destroy(safe_clear_ps);
        safe_clear_ps = nullptr;
    }
    safe_clear_color_uniform = 0;
}

// Builds the shaders and pipeline on first use and keeps them until d3d_state_cleanup(). An
// existing pipeline implies that the shaders and the uniform id are valid too.
bool make_safe_clear(void)
{
    if (safe_clear_pipeline) {
        return true;
    }
    safe_clear_vs = d3d_sys_shader_create(SHADER_TYPE_VERTEX, safe_clear_vs_bytecode.data,
                                          safe_clear_vs_bytecode.size, 1);
    safe_clear_ps = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, safe_clear_ps_bytecode.data,
                                          safe_clear_ps_bytecode.size, 1);
    if (safe_clear_vs && safe_clear_ps) {
        safe_clear_pipeline = d3d_sys_shader_pipeline_create(safe_clear_vs, safe_clear_ps);
    }
    if (safe_clear_pipeline) {
        safe_clear_color_uniform = d3d_sys_shader_get_uniform_id(safe_clear_ps, "color");
    }
    // This one test covers every failure above: without a pipeline the id is never looked up and
    // is still 0. Releasing the parts keeps the next attempt from overwriting live pointers.
    if (!safe_clear_color_uniform) {
        destroy_safe_clear();
        return false;
    }
    return true;
}

}  // namespace

/*--------------------------- Within the back end ------------------------*/

void d3d_state_init(int width, int height)
{
    viewport = D3D11_VIEWPORT{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    viewport_dirty = true;
    // A new device's scissor rectangle is empty, not this one: it must be
    // given even when the first clip region set equals it.
    clip_region = D3D11_RECT{0, 0, width, height};
    clip_region_dirty = true;
    default_rt_height = height;
    // The engine's rectangles must match the viewport and clip region set above, or the next
    // target change would recompute both from old numbers.
    for (int *rect : {viewport_rect, clip_rect}) {
        rect[0] = rect[1] = 0;
        rect[2] = width;
        rect[3] = height;
    }

    raster = D3D11_RASTERIZER_DESC{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.FrontCounterClockwise = TRUE;
    raster.DepthClipEnable = TRUE;
    raster.MultisampleEnable = TRUE;
    raster_dirty = true;

    blend = D3D11_BLEND_DESC{};
    rt_blend().BlendEnable = TRUE;
    rt_blend().SrcBlend = rt_blend().SrcBlendAlpha = D3D11_BLEND_SRC_ALPHA;
    rt_blend().DestBlend = rt_blend().DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    rt_blend().BlendOp = rt_blend().BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt_blend().RenderTargetWriteMask = 0x0F;
    blend_color = Vector4f{0, 0, 0, 0};
    blend_separate_alpha = false;
    blend_dirty = true;

    depthstencil = D3D11_DEPTH_STENCIL_DESC{};
    depthstencil.DepthEnable = FALSE;
    depthstencil.DepthFunc = D3D11_COMPARISON_LESS;
    // Writes are wanted by default but have no effect until the depth test is turned on, as
    // d3d_state_apply() combines the two.
    depth_write = true;
    depthstencil.StencilEnable = FALSE;
    depthstencil.StencilReadMask = depthstencil.StencilWriteMask = 0xFF;
    for (D3D11_DEPTH_STENCILOP_DESC *face : {&depthstencil.FrontFace, &depthstencil.BackFace}) {
        *face = D3D11_DEPTH_STENCILOP_DESC{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                           D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    }
    stencil_ref = 0;
    depthstencil_dirty = true;

    d3d_state_apply();

    projection_matrix = view_matrix = model_matrix = mat4_identity;
    model_matrix_is_identity = true;
    // The products of three identity matrices are filled in by hand below, so nothing needs
    // recomputing yet.
    transform_matrix_dirty = false;
    vs_data = D3DVertexUniformBlock{};
    vs_data.transform = mat4_identity;
    vs_data.fixed_color = Vector4f{1, 1, 1, 1};
    ps_data = D3DPixelUniformBlock{};
    ps_data.fixed_color = ps_data.fog_color = Vector4f{1, 1, 1, 1};
    fog_start = 0;
    fog_end = 1;
    // Matches start 0 and end 1: 1 / (1 - 0) = 1 and 0 / (1 - 0) = 0.
    ps_data.fog_params = Vector2f{1, 0};
    fog_range_dirty = false;
    fog_enabled = false;
    alpha_test_enabled = false;
    alpha_comparison = GRAPHICS_COMPARISON_GREATER_EQUAL;
    fixed_color_used = tex_offset_used = false;
    // The flags may start clear although nothing has been uploaded: d3d_state_set_shader() uploads
    // both blocks whenever a shader was applied successfully.
    vs_data_dirty = ps_data_dirty = false;
}

void d3d_state_cleanup(void)
{
    destroy_safe_clear();
}

// Only the height matters, because only the vertical flip depends on the target's size. While a
// frame buffer is bound the new height has no effect until the window's target is bound again.
void d3d_state_handle_resize(int width, int height)
{
    (void)width;
    default_rt_height = height;
    d3d_state_handle_target_change();
}

// Call this after the new target is bound, since rect_top() asks for the current frame buffer.
// Targets of equal height produce equal rectangles and raise no flag.
void d3d_state_handle_target_change(void)
{
    update_viewport();
    update_clip_region();
}

// Sends the groups whose flag is up and leaves the others untouched. A state object that can't be
// created leaves its flag up and the old state bound, so the next call tries again.
void d3d_state_apply(void)
{
    if (viewport_dirty) {
        d3d_context->RSSetViewports(1, &viewport);
        viewport_dirty = false;
    }
    if (clip_region_dirty) {
        d3d_context->RSSetScissorRects(1, &clip_region);
        clip_region_dirty = false;
    }
    if (raster_dirty) {
        ID3D11RasterizerState *state;
        if (SUCCEEDED(d3d_device->CreateRasterizerState(&raster, &state))) {
            d3d_context->RSSetState(state);
            // The context holds its own reference to a bound state, so ours can go at once. The
            // blend and depth-stencil states below follow the same pattern.
            state->Release();
            raster_dirty = false;
        }
    }
    if (blend_dirty) {
        ID3D11BlendState *state;
        if (SUCCEEDED(d3d_device->CreateBlendState(&blend, &state))) {
            const FLOAT factor[4] = {blend_color.x, blend_color.y, blend_color.z,
                                     blend_color.w};
            d3d_context->OMSetBlendState(state, factor, 0xFFFFFFFF);
            state->Release();
            blend_dirty = false;
        }
    }
    if (depthstencil_dirty) {
        // Worked out here rather than in the setters, so the depth test and depth write parameters
        // can arrive in either order.
        depthstencil.DepthWriteMask = depthstencil.DepthEnable && depth_write
                                          ? D3D11_DEPTH_WRITE_MASK_ALL
                                          : D3D11_DEPTH_WRITE_MASK_ZERO;
        ID3D11DepthStencilState *state;
        if (SUCCEEDED(d3d_device->CreateDepthStencilState(&depthstencil, &state))) {
            d3d_context->OMSetDepthStencilState(state, stencil_ref);
            state->Release();
            depthstencil_dirty = false;
        }
    }
}

// Brings the derived uniform values up to date, picks the default shader for the primitive and
// uploads the blocks. The products wait until here so that setting several matrices in a row costs
// one computation.
void d3d_state_set_shader(const D3DSysPrimitive *primitive)
{
    if (transform_matrix_dirty) {
        const Matrix4f *eye = &view_matrix;
        Matrix4f modelview;
        if (!model_matrix_is_identity) {
            // Vertices are row vectors here, so the matrix applied first stands on the left:
            // model, then view, then projection.
            mat4_mul(&modelview, &model_matrix, &view_matrix);
            eye = &modelview;
        }
        mat4_mul(&vs_data.transform, eye, &projection_matrix);
        // The third column of the eye matrix: its dot product with (x, y, z, 1) is the eye-space
        // z. For an identity matrix it is (0, 0, 1, 0), which yields z itself. The projection must
        // stay out of it.
        vs_data.fog_transform = Vector4f{eye->_13, eye->_23, eye->_33, eye->_43};
        transform_matrix_dirty = false;
        vs_data_dirty = true;
    }
    if (fog_range_dirty) {
        const float range = fog_end - fog_start;
        // Chosen so that depth * x - y runs from 0 at fog_start to 1 at fog_end. Start 10 and end
        // 30 give 0.05 and 0.5, so depth 20 yields 1 - 0.5 = 0.5.
        ps_data.fog_params = Vector2f{1 / range, fog_start / range};
        fog_range_dirty = false;
        ps_data_dirty = true;
    }
    const int ok = d3d_apply_default_shader(primitive, tex_offset_used, fixed_color_used,
                                            fog_enabled, alpha_test_enabled, alpha_comparison);
    // After a successful selection the blocks go up even when unchanged. Uploads do nothing while
    // a buffer doesn't exist, so a flag lowered after a failed selection loses no data: the next
    // success sends the block again.
    if (ok || vs_data_dirty) {
        d3d_set_default_vs_uniforms(&vs_data);
        vs_data_dirty = false;
    }
    if (ok || ps_data_dirty) {
        d3d_set_default_ps_uniforms(&ps_data);
        ps_data_dirty = false;
    }
}

// True only when a plain clear would give the right result: no clip rectangle in force and all
// four colour channels writable. A mask of 0x07, for instance, calls for d3d_state_safe_clear().
int d3d_state_can_clear(void)
{
    return !raster.ScissorEnable && (rt_blend().RenderTargetWriteMask & 0x0F) == 0x0F;
}

// Clears by drawing a quad over the target. A null color leaves the colour buffer alone; a null
// depth leaves both depth and stencil alone, so stencil counts only together with depth. The
// scissor switch, the clip region and, when a color is given, the write mask stay as the caller
// set them, which is what confines the clear.
void d3d_state_safe_clear(const Vector4f *color, const float *depth, uint8_t stencil)
{
    if (!make_safe_clear()) {
        return;
    }
    if (color) {
        d3d_sys_shader_set_uniform_vec4(safe_clear_ps, safe_clear_color_uniform, color);
    }

    // Every shadow value changed below must be saved here and put back at the end; a new override
    // needs both.
    const D3D11_VIEWPORT saved_viewport = viewport;
    const D3D11_RASTERIZER_DESC saved_raster = raster;
    const D3D11_DEPTH_STENCIL_DESC saved_depthstencil = depthstencil;
    const bool saved_depth_write = depth_write;
    const UINT8 saved_write_mask = rt_blend().RenderTargetWriteMask;
    const uint8_t saved_stencil_ref = stencil_ref;
    const BOOL saved_blend_enable = rt_blend().BlendEnable;

    // A plain clear covers the whole target whatever the viewport, and lands
    // the requested depth as it is: the quad spans the target with the
    // viewport's full depth range and lies at z = depth (0 near, 1 far).
    ID3D11Texture2D *target = d3d_get_render_target();
    if (target) {
        D3D11_TEXTURE2D_DESC desc;
        target->GetDesc(&desc);
        viewport = D3D11_VIEWPORT{0, 0, static_cast<float>(desc.Width),
                                  static_cast<float>(desc.Height), 0, 1};
    } else {
        // Without a target to measure, the current rectangle stays and only the depth range is
        // widened, so z still lands unscaled.
        viewport.MinDepth = 0;
        viewport.MaxDepth = 1;
    }
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    // With ALWAYS the old depth can't reject the quad. The depth test still has to be enabled when
    // depth is given, because Direct3D writes no depth with it off.
    depthstencil.DepthFunc = D3D11_COMPARISON_ALWAYS;
    stencil_ref = stencil;
    rt_blend().BlendEnable = FALSE;
    const BOOL with_depth = depth ? TRUE : FALSE;
    depthstencil.DepthEnable = with_depth;
    depth_write = depth != nullptr;
    depthstencil.StencilEnable = with_depth;
    if (depth) {
        depthstencil.StencilReadMask = depthstencil.StencilWriteMask = 0xFF;
        // REPLACE for every outcome writes stencil_ref, here the requested value, into each
        // covered pixel, and the 0xFF masks let all eight bits through.
        for (D3D11_DEPTH_STENCILOP_DESC *face :
             {&depthstencil.FrontFace, &depthstencil.BackFace}) {
            *face = D3D11_DEPTH_STENCILOP_DESC{D3D11_STENCIL_OP_REPLACE, D3D11_STENCIL_OP_REPLACE,
                                               D3D11_STENCIL_OP_REPLACE, D3D11_COMPARISON_ALWAYS};
        }
    }
    if (!color) {
        rt_blend().RenderTargetWriteMask = 0;
    }
    viewport_dirty = raster_dirty = blend_dirty = depthstencil_dirty = true;
    d3d_state_apply();
    d3d_sys_shader_pipeline_apply(safe_clear_pipeline);

    float z = 1;
    if (depth) {
        // Depth clipping is on, so a z outside 0..1 would cut the whole quad away. A depth of 1.5
        // becomes 1, and -0.5 or NaN becomes 0.
        z = *depth > 0 ? (*depth < 1 ? *depth : 1) : 0;
    }
    // Two triangles covering clip space from -1 to 1 on both axes. With w = 1 the division leaves
    // z unchanged, and as culling is off their winding doesn't matter.
    const float quad[6][4] = {{-1, -1, z, 1}, {1, -1, z, 1}, {-1, 1, z, 1},
                              {-1, 1, z, 1},  {1, -1, z, 1}, {1, 1, z, 1}};
    D3DSysPrimitive *primitive = d3d_sys_graphics_create_primitive(
        GRAPHICS_PRIMITIVE_TRIANGLES, quad, vertex_format, sizeof(quad[0]), 6, nullptr, 0, 0, 1);
    if (primitive) {
        // Shader objects must be on for the draw to use the clear pipeline instead of a default
        // shader. They are turned off again only if they were off before.
        const uint8_t saved_shader_objects = d3d_shader_objects_enabled;
        d3d_sys_graphics_enable_shader_objects();
        d3d_sys_graphics_draw_primitive(primitive, 0, -1);
        if (!saved_shader_objects) {
            d3d_sys_graphics_disable_shader_objects();
        }
        d3d_sys_graphics_destroy_primitive(primitive);
    }

    // Runs even when the primitive could not be made, since the overrides have already reached the
    // device. All four flags are raised without comparing, as the device now holds the clear's
    // state.
    viewport = saved_viewport;
    raster = saved_raster;
    depthstencil = saved_depthstencil;
    depth_write = saved_depth_write;
    rt_blend().RenderTargetWriteMask = saved_write_mask;
    stencil_ref = saved_stencil_ref;
    rt_blend().BlendEnable = saved_blend_enable;
    viewport_dirty = raster_dirty = blend_dirty = depthstencil_dirty = true;
    d3d_state_apply();
    d3d_sys_shader_pipeline_apply(nullptr);
}

/*------------------------------ Operations ------------------------------*/

void d3d_sys_graphics_set_viewport(int left, int bottom, int width, int height)
{
    viewport_rect[0] = left;
    viewport_rect[1] = bottom;
    viewport_rect[2] = width;
    viewport_rect[3] = height;
    update_viewport();
}

void d3d_sys_graphics_set_clip_region(int left, int bottom, int width, int height)
{
    clip_rect[0] = left;
    clip_rect[1] = bottom;
    clip_rect[2] = width;
    clip_rect[3] = height;
    update_clip_region();
}

// Written straight into the viewport, as the range doesn't depend on the target; update_viewport()
// never touches these two fields.
void d3d_sys_graphics_set_depth_range(float near_, float far_)
{
    set_value(viewport.MinDepth, near_, viewport_dirty);
    set_value(viewport.MaxDepth, far_, viewport_dirty);
}

int d3d_sys_graphics_set_blend(int operation, int src_factor, int dest_factor)
{
    D3D11_RENDER_TARGET_BLEND_DESC &rt = rt_blend();
    // Source * 1 + destination * 0 is the source itself, so blending is switched off. The old
    // factors stay in the description, which is why the comparison further down also checks
    // BlendEnable.
    if (operation == GRAPHICS_BLEND_ADD && src_factor == GRAPHICS_BLEND_ONE
        && dest_factor == GRAPHICS_BLEND_ZERO) {
        set_value(rt.BlendEnable, FALSE, blend_dirty);
        return 1;
    }
    D3D11_BLEND_OP op;
    switch (operation) {
    case GRAPHICS_BLEND_ADD: op = D3D11_BLEND_OP_ADD; break;
    case GRAPHICS_BLEND_SUB: op = D3D11_BLEND_OP_SUBTRACT; break;
    case GRAPHICS_BLEND_RSUB: op = D3D11_BLEND_OP_REV_SUBTRACT; break;
    // An unknown operation is refused before anything is changed.
    default: return 0;
    }
    const D3D11_BLEND src = convert_blend_factor(src_factor, false);
    const D3D11_BLEND dest = convert_blend_factor(dest_factor, false);
    // The alpha factors need no check: without separate alpha they always are the alpha form of
    // the colour factors, and with it they are not this function's business.
    if (rt.BlendEnable && rt.BlendOp == op && rt.SrcBlend == src && rt.DestBlend == dest) {
        return 1;
    }
    rt.BlendEnable = TRUE;
    rt.BlendOp = rt.BlendOpAlpha = op;
    rt.SrcBlend = src;
    rt.DestBlend = dest;
    // With separate alpha on, the factors from d3d_sys_graphics_set_blend_alpha() must survive a
    // change of the colour factors. The operation is shared by both in either case.
    if (!blend_separate_alpha) {
        rt.SrcBlendAlpha = alpha_form(src);
        rt.DestBlendAlpha = alpha_form(dest);
    }
    blend_dirty = true;
    return 1;
}

// Turning separate alpha off ignores the two factor arguments and derives the alpha factors from
// the current colour ones. With a colour source factor of SRC_COLOR, for example, the alpha source
// factor returns to SRC_ALPHA.
int d3d_sys_graphics_set_blend_alpha(int enable, int src_factor, int dest_factor)
{
    D3D11_RENDER_TARGET_BLEND_DESC &rt = rt_blend();
    blend_separate_alpha = enable != 0;
    const D3D11_BLEND src =
        enable ? convert_blend_factor(src_factor, true) : alpha_form(rt.SrcBlend);
    const D3D11_BLEND dest =
        enable ? convert_blend_factor(dest_factor, true) : alpha_form(rt.DestBlend);
    set_value(rt.SrcBlendAlpha, src, blend_dirty);
    set_value(rt.DestBlendAlpha, dest, blend_dirty);
    return 1;
}

// Switches treat any nonzero value as on. Alpha test and fog are only noted here, since they are
// done by the default shaders and not by device state. Unknown parameters are ignored.
void d3d_sys_graphics_set_int_param(SysGraphicsParam id, int value)
{
    const BOOL on = value != 0 ? TRUE : FALSE;
    D3D11_DEPTH_STENCIL_DESC &ds = depthstencil;
    switch (id) {
    case SYS_GRAPHICS_PARAM_ALPHA_TEST: alpha_test_enabled = value != 0; break;
    case SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON:
        alpha_comparison = static_cast<GraphicsComparisonType>(value);
        break;
    case SYS_GRAPHICS_PARAM_CLIP: set_value(raster.ScissorEnable, on, raster_dirty); break;
    case SYS_GRAPHICS_PARAM_COLOR_WRITE:
        // Only the low four bits, one per colour channel, are kept: 0x17 is stored as 0x07.
        set_value(rt_blend().RenderTargetWriteMask, static_cast<UINT8>(value & 0x0F),
                  blend_dirty);
        break;
    case SYS_GRAPHICS_PARAM_DEPTH_TEST: set_value(ds.DepthEnable, on, depthstencil_dirty); break;
    case SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON:
        set_value(ds.DepthFunc, convert_comparison(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_DEPTH_WRITE: set_value(depth_write, value != 0, depthstencil_dirty); break;
    case SYS_GRAPHICS_PARAM_FACE_CULL:
        set_value(raster.CullMode, value ? D3D11_CULL_BACK : D3D11_CULL_NONE, raster_dirty);
        break;
    case SYS_GRAPHICS_PARAM_FACE_CULL_CW:
        // Culling removes back faces, so this decides which winding goes: with counterclockwise as
        // front the clockwise triangles are dropped, otherwise the counterclockwise ones.
        set_value(raster.FrontCounterClockwise, on, raster_dirty);
        break;
    case SYS_GRAPHICS_PARAM_FOG: fog_enabled = value != 0; break;
    case SYS_GRAPHICS_PARAM_STENCIL_TEST: set_value(ds.StencilEnable, on, depthstencil_dirty); break;
    case SYS_GRAPHICS_PARAM_STENCIL_COMPARISON:
        // Stencil settings go to both faces alike, so the winding of a triangle never changes its
        // stencil behaviour.
        set_value(ds.FrontFace.StencilFunc, convert_stencil_comparison(value), depthstencil_dirty);
        set_value(ds.BackFace.StencilFunc, convert_stencil_comparison(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_REFERENCE:
        // Keeps the low eight bits, so 256 becomes 0.
        set_value(stencil_ref, static_cast<uint8_t>(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_MASK:
        set_value(ds.StencilReadMask, static_cast<UINT8>(value), depthstencil_dirty);
        set_value(ds.StencilWriteMask, static_cast<UINT8>(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL:
        set_value(ds.FrontFace.StencilFailOp, convert_stencil_op(value), depthstencil_dirty);
        set_value(ds.BackFace.StencilFailOp, convert_stencil_op(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL:
        set_value(ds.FrontFace.StencilDepthFailOp, convert_stencil_op(value), depthstencil_dirty);
        set_value(ds.BackFace.StencilDepthFailOp, convert_stencil_op(value), depthstencil_dirty);
        break;
    case SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS:
        set_value(ds.FrontFace.StencilPassOp, convert_stencil_op(value), depthstencil_dirty);
        set_value(ds.BackFace.StencilPassOp, convert_stencil_op(value), depthstencil_dirty);
        break;
    default: break;
    }
}

void d3d_sys_graphics_set_float_param(SysGraphicsParam id, float value)
{
    switch (id) {
    // Only the limits are stored; d3d_state_set_shader() derives the shader's parameters once both
    // have been set.
    case SYS_GRAPHICS_PARAM_FOG_START: set_value(fog_start, value, fog_range_dirty); break;
    case SYS_GRAPHICS_PARAM_FOG_END: set_value(fog_end, value, fog_range_dirty); break;
    case SYS_GRAPHICS_PARAM_ALPHA_REFERENCE:
        set_value(ps_data.alpha_ref, clamp01(value), ps_data_dirty);
        break;
    default: break;
    }
}

void d3d_sys_graphics_set_vec2_param(SysGraphicsParam id, const Vector2f *value)
{
    if (id != SYS_GRAPHICS_PARAM_TEXTURE_OFFSET) {
        return;
    }
    if (vs_data.tex_offset.x != value->x || vs_data.tex_offset.y != value->y) {
        vs_data.tex_offset = *value;
        vs_data_dirty = true;
    }
    // A zero offset asks for a shader without the offset step. The flag takes effect at the next
    // shader selection.
    tex_offset_used = value->x != 0 || value->y != 0;
}

void d3d_sys_graphics_set_vec4_param(SysGraphicsParam id, const Vector4f *value)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_FIXED_COLOR: {
        if (same_color(*value, vs_data.fixed_color)) {
            break;
        }
        const Vector4f color = clamp_color(*value);
        // Both stages get the colour, because each default shader block has a field for it.
        vs_data.fixed_color = ps_data.fixed_color = color;
        vs_data_dirty = ps_data_dirty = true;
        // After clamping no component exceeds 1, so this is false only for 1, 1, 1, 1, where
        // multiplying by the colour would change nothing.
        fixed_color_used = color.x < 1 || color.y < 1 || color.z < 1 || color.w < 1;
        break;
    }
    case SYS_GRAPHICS_PARAM_FOG_COLOR: {
        const Vector4f color = clamp_color(*value);
        // Compared after clamping, so a component of 2 over a stored 1 counts as no change. The
        // blend colour below works the same way but belongs to the blend state, not to a uniform
        // block.
        if (!same_color(color, ps_data.fog_color)) {
            ps_data.fog_color = color;
            ps_data_dirty = true;
        }
        break;
    }
    case SYS_GRAPHICS_PARAM_BLEND_COLOR: {
        const Vector4f color = clamp_color(*value);
        if (!same_color(color, blend_color)) {
            blend_color = color;
            blend_dirty = true;
        }
        break;
    }
    default: break;
    }
}

void d3d_sys_graphics_set_matrix_param(SysGraphicsParam id, const Matrix4f *value)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_PROJECTION_MATRIX: projection_matrix = *value; break;
    case SYS_GRAPHICS_PARAM_VIEW_MATRIX:
        view_matrix = *value;
        fog_range_dirty = true;
        break;
    case SYS_GRAPHICS_PARAM_MODEL_MATRIX:
        model_matrix = *value;
        // A byte comparison can miss an identity matrix holding a negative zero; that merely costs
        // one needless multiplication.
        model_matrix_is_identity = std::memcmp(value, &mat4_identity, sizeof(Matrix4f)) == 0;
        fog_range_dirty = true;
        break;
    // Leaves before the flag is raised, so an unknown parameter triggers no recomputation.
    default: return;
    }
    transform_matrix_dirty = true;
}

// Returns the matrix as it was last set, never a product. For any other parameter *value_ret is
// left unwritten.
void d3d_sys_graphics_get_matrix_param(SysGraphicsParam id, Matrix4f *value_ret)
{
    switch (id) {
    case SYS_GRAPHICS_PARAM_PROJECTION_MATRIX: *value_ret = projection_matrix; break;
    case SYS_GRAPHICS_PARAM_VIEW_MATRIX: *value_ret = view_matrix; break;
    case SYS_GRAPHICS_PARAM_MODEL_MATRIX: *value_ret = model_matrix; break;
    default: break;
    }
}

float d3d_sys_graphics_max_point_size(void)
{
    // Direct3D 11 has no point size state; a point is drawn one pixel large.
    return 1;
}
