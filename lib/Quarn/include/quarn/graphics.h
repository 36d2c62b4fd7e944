/*
 * Declares drawing as plain functions over one shared state: no call takes a context, so a matrix,
 * blend mode or colour set by one piece of code stays in force for whatever draws next. Vertices
 * reach a draw in three ways: from a stored primitive named by an int, straight from the caller's
 * arrays, or one at a time between a begin and an end call. The first two describe their vertices
 * with a format array, whose words the constexpr helpers pack.
 */
#pragma once

// The graphics front end: display and frames, render state and primitives.
// Sizes are pixels; colours are floats red, green, blue, alpha in 0..1;
// viewport, clip and read-back coordinates have their origin at the lower
// left of the render target.

#include <cstdint>

#include <quarn/vector.h>

/*------------------------------ Display ---------------------------------*/

// The enums here are of type int: a caller may hand in any number, and the functions
// refuse one outside their list (an enum of its own range could not even hold it).
enum GraphicsError : int {
    GRAPHICS_ERROR_SUCCESS = 0,
    GRAPHICS_ERROR_STATE_LOST = 1,  // mode set, but graphics objects must be re-created
    GRAPHICS_ERROR_UNKNOWN = 2,
    GRAPHICS_ERROR_MODE_NOT_SUPPORTED = 3,
    GRAPHICS_ERROR_BACKEND_NOT_FOUND = 4,
    GRAPHICS_ERROR_BACKEND_TOO_OLD = 5,
};

struct GraphicsDisplayModeEntry {
    int device;               // display device index, 0 = the first
    const char *device_name;  // owned by the back end
    int width, height;
    float refresh;  // Hz; 0 when unknown
};

// A header with its entries directly behind it in the same block. sizeof does not count modes, so
// copying the struct by value loses them; a full copy takes sizeof(GraphicsDisplayModeList) +
// num_modes * sizeof(GraphicsDisplayModeEntry) bytes, and its device_name pointers still refer to
// the back end's strings.
struct GraphicsDisplayModeList {
    int num_modes;
    GraphicsDisplayModeEntry modes[];
};

int graphics_init(void);
// The text benchmark destroys its texts and empties its text cache before this call, and cleans up
// resources, files and threads after it.
void graphics_cleanup(void);

int graphics_num_devices(void);
int graphics_has_windowed_mode(void);
int graphics_device_width(void);
int graphics_device_height(void);
const GraphicsDisplayModeList *graphics_list_display_modes(int include_refresh);

// The names, values and effects of the attributes belong to the window layer.
int graphics_set_display_attr(const char *name, ...);
// A nonzero *error_ret is not by itself a failure: with GRAPHICS_ERROR_STATE_LOST the mode is set,
// and the caller has to make its graphics objects again.
int graphics_set_display_mode(int width, int height, GraphicsError *error_ret);
int graphics_display_width(void);
int graphics_display_height(void);
const char *graphics_renderer_info(void);
int graphics_display_is_window(void);
int graphics_has_focus(void);
double graphics_frame_period(void);

void graphics_set_window_title(const char *title);
void graphics_set_window_icon(int texture);
void graphics_set_window_resize_limits(int min_width, int min_height, int max_width,
                                       int max_height, int min_aspect_x, int min_aspect_y,
                                       int max_aspect_x, int max_aspect_y);
void graphics_show_mouse_pointer(int on);
int graphics_get_mouse_pointer_state(void);

void graphics_start_frame(void);
void graphics_finish_frame(void);
// The text benchmark calls this after finishing each frame and inside the timed span, so its wall
// time a frame includes this call.
void graphics_sync(void);
void graphics_flush_resources(void);
void graphics_enable_debug_sync(int enable);

// Takes colour, depth and stencil together; the two calls below take the colour alone and the
// depth with the stencil.
void graphics_clear(float r, float g, float b, float a, float depth, unsigned int stencil);
void graphics_clear_color(float r, float g, float b, float a);
void graphics_clear_depth(float depth, unsigned int stencil);
// 32-bit RGBA pixels, buffer row k holding render-target row y + k.
int graphics_read_pixels(int x, int y, int w, int h, void *buffer);
int graphics_use_shader_objects(int enable);

/*---------------------------- Render state ------------------------------*/

enum GraphicsBlendOperation : int {
    // Numbered from 1, so a zeroed variable is outside the list and is refused; in
    // GraphicsBlendFactor 0 is a valid factor.
    GRAPHICS_BLEND_ADD = 1,
    GRAPHICS_BLEND_SUB = 2,
    GRAPHICS_BLEND_RSUB = 3,
};

enum GraphicsBlendFactor : int {
    // The alpha factors and the constant have inverses here, the two colour factors do not.
    GRAPHICS_BLEND_ZERO = 0,
    GRAPHICS_BLEND_ONE = 1,
    GRAPHICS_BLEND_SRC_COLOR = 2,
    GRAPHICS_BLEND_SRC_ALPHA = 3,
    GRAPHICS_BLEND_INV_SRC_ALPHA = 4,
    GRAPHICS_BLEND_DEST_COLOR = 5,
    GRAPHICS_BLEND_DEST_ALPHA = 6,
    GRAPHICS_BLEND_INV_DEST_ALPHA = 7,
    GRAPHICS_BLEND_CONSTANT = 8,
    GRAPHICS_BLEND_INV_CONSTANT = 9,
};

enum GraphicsComparisonType : int {
    // The strict and inclusive forms are not in the same order on both sides: LESS comes before
    // LESS_EQUAL, but GREATER after GREATER_EQUAL. The negation of LESS (4) is therefore
    // GREATER_EQUAL (6), and that of LESS_EQUAL (5) is GREATER (7).
    GRAPHICS_COMPARISON_FALSE = 0,
    GRAPHICS_COMPARISON_TRUE = 1,
    GRAPHICS_COMPARISON_EQUAL = 2,
    GRAPHICS_COMPARISON_NOT_EQUAL = 3,
    GRAPHICS_COMPARISON_LESS = 4,
    GRAPHICS_COMPARISON_LESS_EQUAL = 5,
    GRAPHICS_COMPARISON_GREATER_EQUAL = 6,
    GRAPHICS_COMPARISON_GREATER = 7,
};

enum GraphicsFaceCullMode : int {
    GRAPHICS_FACE_CULL_NONE = 0,
    GRAPHICS_FACE_CULL_CW = 1,
    GRAPHICS_FACE_CULL_CCW = 2,
};

enum GraphicsStencilOp : int {
    GRAPHICS_STENCIL_KEEP = 1,
    GRAPHICS_STENCIL_CLEAR = 2,
    GRAPHICS_STENCIL_REPLACE = 3,
    GRAPHICS_STENCIL_INCR = 4,
    GRAPHICS_STENCIL_DECR = 5,
    GRAPHICS_STENCIL_INVERT = 6,
};

void graphics_set_viewport(int left, int bottom, int width, int height);
int graphics_viewport_width(void);
int graphics_viewport_height(void);
// A caller that measures from the top has to convert: a region 100 pixels high that starts 50
// below the top of a 720-pixel target has bottom 720 - 50 - 100 = 570.
void graphics_set_clip_region(int left, int bottom, int width, int height);
// The trailing underscores keep the names clear of the near and far macros in the Windows headers.
void graphics_set_depth_range(float near_, float far_);
int graphics_set_blend(GraphicsBlendOperation operation, GraphicsBlendFactor src_factor,
                       GraphicsBlendFactor dest_factor);
int graphics_set_blend_alpha(int enable, GraphicsBlendFactor src_factor,
                             GraphicsBlendFactor dest_factor);
void graphics_set_no_blend(void);
void graphics_set_projection_matrix(const Matrix4f *matrix);
void graphics_set_view_matrix(const Matrix4f *matrix);
void graphics_set_model_matrix(const Matrix4f *matrix);
void graphics_get_projection_matrix(Matrix4f *matrix_ret);
void graphics_get_view_matrix(Matrix4f *matrix_ret);
void graphics_get_model_matrix(Matrix4f *matrix_ret);
// Writes the matrix to *matrix_ret for the caller; the set form below takes the same bounds and
// returns nothing. The bounds are the coordinates at the edges of the view, so bottom 720 with top
// 0 makes y grow downwards, the case for which texts are created with v_flip nonzero.
void graphics_make_parallel_projection(float left, float right, float bottom, float top,
                                       float near_, float far_, Matrix4f *matrix_ret);
void graphics_set_parallel_projection(float left, float right, float bottom, float top,
                                      float near_, float far_);
void graphics_make_perspective_projection(float y_fov, float aspect, float near_, float far_,
                                          int right_handed, Matrix4f *matrix_ret);
void graphics_set_perspective_projection(float y_fov, float aspect, float near_, float far_,
                                         int right_handed);
void graphics_enable_alpha_test(int on);
void graphics_set_alpha_test_comparison(GraphicsComparisonType type);
void graphics_set_alpha_test_reference(float alpha);
void graphics_set_blend_color(const Vector4f *color);
void graphics_enable_color_write(int red, int green, int blue, int alpha);
void graphics_enable_depth_test(int on);
void graphics_set_depth_test_comparison(GraphicsComparisonType type);
void graphics_enable_depth_write(int on);
void graphics_set_face_cull(GraphicsFaceCullMode mode);
// Multiplies the vertex colour (or stands alone) and the texture sample of
// later draws.
void graphics_set_fixed_color(const Vector4f *color);
void graphics_enable_fog(int on);
void graphics_set_fog_start(float distance);
void graphics_set_fog_end(float distance);
void graphics_set_fog_color(const Vector4f *color);
void graphics_set_point_size(float size);
float graphics_max_point_size(void);
void graphics_enable_stencil_test(int on);
void graphics_set_stencil_comparison(GraphicsComparisonType type, unsigned int reference,
                                     unsigned int mask);
void graphics_set_stencil_operations(GraphicsStencilOp sfail, GraphicsStencilOp dfail,
                                     GraphicsStencilOp dpass);
void graphics_set_texture_offset(const Vector2f *offset);

/*----------------------- Primitives and vertices ------------------------*/

enum GraphicsPrimitiveType : int {
    GRAPHICS_PRIMITIVE_POINTS = 1,
    GRAPHICS_PRIMITIVE_LINES = 2,
    GRAPHICS_PRIMITIVE_LINE_STRIP = 3,
    GRAPHICS_PRIMITIVE_TRIANGLES = 4,
    GRAPHICS_PRIMITIVE_TRIANGLE_STRIP = 5,
    GRAPHICS_PRIMITIVE_QUADS = 6,
    GRAPHICS_PRIMITIVE_QUAD_STRIP = 7,
};

// A vertex format is an array of (type << 16) | byte offset words ending
// with 0.
enum GraphicsVertexFormatType : int {
    // The last hex digit is the number of components and the first tells position (0), texture
    // coordinate (1) and colour (2) apart. The third is the data kind: A for floats and 1 for S,
    // as in GraphicsVertexDataType, but 0 for the NUB colour, where that enum has 4. No value is
    // 0, so an entry at offset 0 cannot be mistaken for the end of the array.
    GRAPHICS_VERTEX_POSITION_2S = 0x0012,
    GRAPHICS_VERTEX_POSITION_2F = 0x00A2,
    GRAPHICS_VERTEX_POSITION_3F = 0x00A3,
    GRAPHICS_VERTEX_POSITION_4F = 0x00A4,
    GRAPHICS_VERTEX_TEXCOORD_2F = 0x10A2,
    GRAPHICS_VERTEX_COLOR_4NUB = 0x2004,
    GRAPHICS_VERTEX_COLOR_4F = 0x20A4,
};

// Data kinds of a generic attribute for caller-managed shader objects.
enum GraphicsVertexDataType : int {
    // Each kind has to fit in four bits, since graphics_vertex_format_generic() puts it in bits 8
    // to 11 of the type. NUB and NS are UB and S plus 4.
    GRAPHICS_VERTEXDATA_UB = 0,
    GRAPHICS_VERTEXDATA_S = 1,
    GRAPHICS_VERTEXDATA_I = 2,
    GRAPHICS_VERTEXDATA_NUB = 4,
    GRAPHICS_VERTEXDATA_NS = 5,
    GRAPHICS_VERTEXDATA_F = 10,
};

constexpr uint32_t graphics_vertex_format(uint32_t type, uint32_t offset)
{
    // GRAPHICS_VERTEX_TEXCOORD_2F at offset 8 gives 0x10A20008. The offset is not masked: from
    // 65536 up it would change the type bits.
    return type << 16 | offset;
}
// An attribute registered with graphics_add_shader_attribute().
constexpr uint32_t graphics_vertex_format_attrib(int attribute_id, uint32_t offset)
{
    // Attribute 3 at offset 12 gives 0xB003000C. The identifier is added, so it must stay below
    // 0x1000; that value would carry into 0xC000, the range of the generic attributes.
    return (0xB000u + static_cast<uint32_t>(attribute_id)) << 16 | offset;
}
// A generic attribute of 1..4 components bound to shader attribute index.
constexpr uint32_t graphics_vertex_format_generic(int index, int count,
                                                  GraphicsVertexDataType type,
                                                  uint32_t offset)
{
    // The count is stored less one, so 1 to 4 fit in two bits. Index 2 with 3 floats at offset 16
    // is 0xC000 | 0x2000 | 0x0A00 | 2 = 0xEA02, giving 0xEA020010. A count of 5 would set only a
    // bit already in 0xC000 and read as 1, and an index above 255 would spill into the data kind.
    return (0xC000u | static_cast<uint32_t>(count - 1) << 12
            | static_cast<uint32_t>(type) << 8 | static_cast<uint32_t>(index)) << 16
        | offset;
}

// The int names the primitive in the draw calls and in graphics_destroy_primitive().
// graphics_draw_vertices() takes the same arguments but returns no identifier, so it leaves the
// caller nothing to destroy.
int graphics_create_primitive(GraphicsPrimitiveType type, const void *data,
                              const uint32_t *format, int size, int count);
int graphics_create_indexed_primitive(GraphicsPrimitiveType type, const void *vertex_data,
                                      const uint32_t *vertex_format, int vertex_size,
                                      int vertex_count, const void *index_data,
                                      int index_size, int index_count);
void graphics_draw_primitive(int primitive);
void graphics_draw_primitive_partial(int primitive, int start, int count);
void graphics_draw_vertices(GraphicsPrimitiveType type, const void *data,
                            const uint32_t *format, int size, int count);
void graphics_draw_indexed_vertices(GraphicsPrimitiveType type, const void *vertex_data,
                                    const uint32_t *vertex_format, int vertex_size,
                                    int vertex_count, const void *index_data, int index_size,
                                    int index_count);
void graphics_destroy_primitive(int primitive);

// No handle passes between this call, graphics_add_vertex() and the end calls, so the primitive
// being built is shared state, and its vertices have to be added before one of the two end calls.
int graphics_begin_primitive(GraphicsPrimitiveType type);
int graphics_add_vertex(const Vector3f *position, const Vector2f *texcoord,
                        const Vector4f *color);
int graphics_end_primitive(void);
int graphics_end_and_draw_primitive(void);
