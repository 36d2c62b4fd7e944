// Stored primitives, one-shot draws of caller memory, and the immediate-mode
// builder that collects vertices one at a time.

#include <quarn/graphics.h>
#include <quarn/memory.h>

#include <cstring>

#include "graphics/graphics-internal.h"
#include "utility/id-array.h"

// Turns vertex data into back-end primitives in three ways: stored ones that callers hold by
// integer id, one-shot draws that create, draw and destroy within a single call, and a builder
// that packs vertices one at a time. Arguments are checked first, and a refused call returns 0 or
// does nothing. The builder lives in one set of file-level variables, so a single primitive can be
// open at a time; the order is begin, add vertices, then one of the two end calls. Both end calls
// close the builder whatever the outcome.
IDArray primitives = ID_ARRAY_INITIALIZER(100, 0);

namespace {

bool in_primitive;
// Once set, this holds until the next successful begin: further vertices are refused and both end
// calls yield 0, so a caller may check the final result alone.
bool primitive_error;
GraphicsPrimitiveType primitive_type;
int primitive_count;
// Bytes from one vertex to the next, fixed by the first vertex: 12 for a position alone, 20 with a
// texcoord, 28 with a color, 36 with both.
int primitive_size;
bool primitive_has_texcoord;
bool primitive_has_color;
// Room for three attributes and the 0 that ends the list.
uint32_t primitive_format[4];
// Points at the static buffer or at a heap block; close_builder() tells them apart by address.
uint8_t *primitive_data;
int primitive_data_bufsize;
alignas(16) uint8_t primitive_data_static_buffer[1024];

bool valid_type(int type)
{
    return type >= GRAPHICS_PRIMITIVE_POINTS && type <= GRAPHICS_PRIMITIVE_QUAD_STRIP;
}

bool valid_vertices(GraphicsPrimitiveType type, const void *data, const uint32_t *format,
                    int size, int count)
{
    return valid_type(type) && data && format && size != 0 && count != 0;
}

bool valid_indices(const void *index_data, int index_size)
{
    return index_data && (index_size == 1 || index_size == 2 || index_size == 4);
}

// Takes over a new back-end primitive: if no id can be had it is destroyed here, since nobody
// could name it later. A null from a failed creation comes out as 0, so callers can pass the
// create call's result straight in.
int register_primitive(SysPrimitive *primitive)
{
    if (!primitive) {
        return 0;
    }
    const int id = id_array_register(&primitives, primitive);
    if (!id) {
        sys_graphics_destroy_primitive(primitive);
    }
    return id;
}

void close_builder(void)
{
    // The static buffer did not come from mem_alloc() and must not reach mem_free().
    if (primitive_data != primitive_data_static_buffer) {
        mem_free(primitive_data);
    }
    primitive_data = nullptr;
    primitive_data_bufsize = 0;
    in_primitive = false;
}

}  // namespace

int graphics_create_primitive(GraphicsPrimitiveType type, const void *data,
                              const uint32_t *format, int size, int count)
{
    if (!valid_vertices(type, data, format, size, count)) {
        return 0;
    }
    return register_primitive(
        sys_graphics_create_primitive(type, data, format, size, count, nullptr, 0, 0, 0));
}

int graphics_create_indexed_primitive(GraphicsPrimitiveType type, const void *vertex_data,
                                      const uint32_t *vertex_format, int vertex_size,
                                      int vertex_count, const void *index_data,
                                      int index_size, int index_count)
{
    if (!valid_vertices(type, vertex_data, vertex_format, vertex_size, vertex_count)
        || !valid_indices(index_data, index_size) || index_count == 0) {
        return 0;
    }
    return register_primitive(sys_graphics_create_primitive(
        type, vertex_data, vertex_format, vertex_size, vertex_count, index_data, index_size,
        index_count, 0));
}

void graphics_draw_primitive(int primitive)
{
    graphics_draw_primitive_partial(primitive, 0, -1);
}

void graphics_draw_primitive_partial(int primitive, int start, int count)
{
    SysPrimitive *p = static_cast<SysPrimitive *>(id_array_get(&primitives, primitive));
    if (!p || start < 0) {
        return;
    }
    // Any negative count becomes -1, the value graphics_draw_primitive() passes, so -5 and -1
    // reach the back end alike.
    sys_graphics_draw_primitive(p, start, count < 0 ? -1 : count);
}

void graphics_draw_vertices(GraphicsPrimitiveType type, const void *data,
                            const uint32_t *format, int size, int count)
{
    if (!valid_vertices(type, data, format, size, count)) {
        return;
    }
    // The final 1, where stored primitives pass 0, goes with data that is drawn once and dropped;
    // no id is registered.
    SysPrimitive *p =
        sys_graphics_create_primitive(type, data, format, size, count, nullptr, 0, 0, 1);
    if (p) {
        sys_graphics_draw_primitive(p, 0, -1);
        sys_graphics_destroy_primitive(p);
    }
}

void graphics_draw_indexed_vertices(GraphicsPrimitiveType type, const void *vertex_data,
                                    const uint32_t *vertex_format, int vertex_size,
                                    int vertex_count, const void *index_data, int index_size,
                                    int index_count)
{
    if (!valid_vertices(type, vertex_data, vertex_format, vertex_size, vertex_count)
        || !valid_indices(index_data, index_size) || index_count == 0) {
        return;
    }
    SysPrimitive *p =
        sys_graphics_create_primitive(type, vertex_data, vertex_format, vertex_size,
                                      vertex_count, index_data, index_size, index_count, 1);
    if (p) {
        sys_graphics_draw_primitive(p, 0, -1);
        sys_graphics_destroy_primitive(p);
    }
}

void graphics_destroy_primitive(int primitive)
{
    SysPrimitive *p = static_cast<SysPrimitive *>(id_array_get(&primitives, primitive));
    if (p) {
        sys_graphics_destroy_primitive(p);
        id_array_release(&primitives, primitive);
    }
}

int graphics_begin_primitive(GraphicsPrimitiveType type)
{
    if (in_primitive) {
        // A second begin spoils the primitive already open instead of replacing it: that one's end
        // call will return 0.
        primitive_error = true;
        return 0;
    }
    if (!valid_type(type)) {
        return 0;
    }
    in_primitive = true;
    primitive_error = false;
    primitive_type = type;
    primitive_count = 0;
    primitive_size = 0;
    primitive_data = primitive_data_static_buffer;
    primitive_data_bufsize = sizeof(primitive_data_static_buffer);
    return 1;
}

int graphics_add_vertex(const Vector3f *position, const Vector2f *texcoord,
                        const Vector4f *color)
{
    if (!in_primitive || primitive_error) {
        return 0;
    }
    if (!position) {
        primitive_error = true;
        return 0;
    }
    // The first vertex decides the layout for all that follow. Attributes are packed in the order
    // position, texcoord, color without gaps, so with a color and no texcoord the color sits at
    // offset 12 and the vertex takes 28 bytes.
    if (primitive_count == 0) {
        primitive_has_texcoord = texcoord != nullptr;
        primitive_has_color = color != nullptr;
        int n = 0;
        int offset = 12;
        primitive_format[n++] = graphics_vertex_format(GRAPHICS_VERTEX_POSITION_3F, 0);
        if (texcoord) {
            primitive_format[n++] = graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, offset);
            offset += 8;
        }
        if (color) {
            primitive_format[n++] = graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, offset);
            offset += 16;
        }
        primitive_format[n] = 0;
        primitive_size = offset;
    } else if ((texcoord != nullptr) != primitive_has_texcoord
               || (color != nullptr) != primitive_has_color) {
        // All vertices share one stride and one format list, so a vertex with other attributes
        // than the first cannot be stored.
        primitive_error = true;
        return 0;
    }

    const int needed = primitive_size * (primitive_count + 1);
    if (primitive_data_bufsize < needed) {
        // The spare 1024 bytes avoid a reallocation for each vertex. At 36 bytes a vertex, 28 fill
        // 1008 of the static 1024; the 29th needs 1044 and gets a block of 2068, which lasts
        // through the 57th.
        const int new_size = needed + 1024;
        uint8_t *new_data;
        if (primitive_data == primitive_data_static_buffer) {
            new_data = static_cast<uint8_t *>(mem_alloc(new_size, 0, 0));
            if (new_data) {
                std::memcpy(new_data, primitive_data_static_buffer,
                            sizeof(primitive_data_static_buffer));
            }
        } else {
            new_data = static_cast<uint8_t *>(mem_realloc(primitive_data, new_size, 0));
        }
        // primitive_data is replaced only after this test, so on failure it still names the old
        // buffer for close_builder().
        if (!new_data) {
            primitive_error = true;
            return 0;
        }
        primitive_data = new_data;
        primitive_data_bufsize = new_size;
    }

    uint8_t *out = primitive_data + primitive_size * primitive_count;
    std::memcpy(out, position, 12);
    out += 12;
    if (texcoord) {
        std::memcpy(out, texcoord, 8);
        out += 8;
    }
    if (color) {
        std::memcpy(out, color, 16);
    }
    primitive_count++;
    return 1;
}

int graphics_end_primitive(void)
{
    int id = 0;
    if (in_primitive && !primitive_error && primitive_count > 0) {
        id = register_primitive(sys_graphics_create_primitive(
            primitive_type, primitive_data, primitive_format, primitive_size, primitive_count,
            nullptr, 0, 0, 0));
    }
    // Runs after a failure too, so the next begin finds the builder closed and starts with a clear
    // error flag.
    close_builder();
    return id;
}

int graphics_end_and_draw_primitive(void)
{
    int drawn = 0;
    if (in_primitive && !primitive_error && primitive_count > 0) {
        SysPrimitive *p = sys_graphics_create_primitive(primitive_type, primitive_data,
                                                        primitive_format, primitive_size,
                                                        primitive_count, nullptr, 0, 0, 1);
        if (p) {
            sys_graphics_draw_primitive(p, 0, -1);
            sys_graphics_destroy_primitive(p);
            drawn = 1;
        }
    }
    close_builder();
    return drawn;
}

void primitive_cleanup(void)
{
    // Starts at 1 because 0 is the failure value, not an id. Slots without a primitive are
    // skipped.
    for (int id = 1; id < id_array_size(&primitives); id++) {
        SysPrimitive *p = static_cast<SysPrimitive *>(id_array_get(&primitives, id));
        if (p) {
            sys_graphics_destroy_primitive(p);
            id_array_release(&primitives, id);
        }
    }
}
