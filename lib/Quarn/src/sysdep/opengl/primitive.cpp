// Primitives for OpenGL: engine primitive types to GL types (quads become
// triangles), vertex formats decoded into attribute pointers, data kept in
// buffer objects or client memory as the platform chooses.

#include <quarn/memory.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Names last bound to GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER through the two helpers below,
// which skip the GL call when the name is unchanged. The index name describes the binding made
// while no vertex array object is bound, because GL keeps the element binding inside each vertex
// array.
GLuint current_vertex_buffer, current_index_buffer;
// Enabled state of locations 0 to 2 outside vertex array objects. set_attrib compares against it,
// so it has to match GL; opengl_primitive_reset_bindings brings both back to disabled.
uint8_t vertex_attrib_enabled[3];
// Ring of 128 buffers shared by immediate primitives. A slot may hold vertices on one use and
// indices on the next, and its old contents are overwritten when the ring comes round again, so an
// immediate primitive has to be drawn before then.
GLuint immediate_vertex_buffers[128];
// Bytes last allocated for each ring slot with glBufferData. Smaller uploads leave the value
// alone, since the storage keeps its size.
int immediate_vbo_sizes[128];
bool immediate_ring_created;
int next_immediate_vbo;
// Index buffer shared by all single-quad primitives, created on first need. It belongs to this
// file and not to a primitive, so destroy has to leave it alone and cleanup deletes it.
GLuint single_quad_index_buffer;
// Splits a quad with corners 0 1 2 3 along the diagonal from 1 to 3, giving triangles 0 1 3 and 3
// 1 2 with the same winding. The conversions in create use the same order.
const uint16_t single_quad_indices[6] = {0, 1, 3, 3, 1, 2};

void bind_vertex_buffer(GLuint buffer)
{
    if (buffer != current_vertex_buffer) {
        quarn::glBindBuffer(GL_ARRAY_BUFFER, buffer);
        current_vertex_buffer = buffer;
    }
}

void bind_index_buffer(GLuint buffer)
{
    if (buffer != current_index_buffer) {
        quarn::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        current_index_buffer = buffer;
    }
}

GLenum index_type_for(int size)
{
    return size == 1 ? GL_UNSIGNED_BYTE : size == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

// Copies through memcpy, so the index data needs no particular alignment. A size other than 1 or 2
// is read as four bytes, which matches index_type_for.
uint32_t read_index(const uint8_t *data, int size, int i)
{
    switch (size) {
    case 1: return data[i];
    case 2: {
        uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, data + 4 * i, 4);
        return v;
    }
    }
}

void write_index(uint8_t *data, int size, int i, uint32_t value)
{
    switch (size) {
    case 1: data[i] = uint8_t(value); break;
    case 2: {
        const uint16_t v = uint16_t(value);
        std::memcpy(data + 2 * i, &v, 2);
        break;
    }
    default: std::memcpy(data + 4 * i, &value, 4); break;
    }
}

// Frees memory only; GL objects must already be deleted by the caller. The local flags mark data
// the primitive owns, and without them the pointers are borrowed from the caller or from static
// storage and must not be freed.
void free_primitive(OpenGLSysPrimitive *p)
{
    if (p->vertex_local) {
        mem_free(const_cast<uint8_t *>(p->vertex_data));
    }
    if (p->index_local) {
        mem_free(const_cast<uint8_t *>(p->index_data));
    }
    mem_free(p->user_attribs);
    mem_free(p);
}

// Decodes the format list; false on an unknown kind.
bool decode_format(OpenGLSysPrimitive *p, const uint32_t *format)
{
    // The first pass counts the words that the second pass will store, using the same two tests,
    // so user_attribs is exactly large enough. A zero word ends the list.
    int num_attribs = 0;
    for (const uint32_t *f = format; *f; f++) {
        const uint32_t kind = *f >> 16;
        if ((kind & 0xF000) == 0xB000 || *f >= 0xC0000000u) {
            num_attribs++;
        }
    }
    if (num_attribs) {
        p->user_attribs =
            static_cast<uint32_t *>(mem_alloc(int64_t(num_attribs) * sizeof(uint32_t), 0, 0));
        if (!p->user_attribs) {
            // The caller releases the primitive when this returns false, including a user_attribs
            // array that was already allocated.
            return false;
        }
    }
    for (const uint32_t *f = format; *f; f++) {
        const uint32_t kind = *f >> 16;
        // The low 16 bits of each word are the byte offset within a vertex, so an attribute can
        // start at 65535 at most.
        const GLsizei offset = GLsizei(*f & 0xFFFF);
        // Words with both top bits set describe an attribute by shader location: bits 28-29 hold
        // the component count less one, 24-27 the data type, 16-23 the location and 0-15 the
        // offset. For example 0xE3050010 means three components of data type 3 at location 5,
        // offset 16.
        if (*f >= 0xC0000000u) {
            const uint32_t data_type = (*f >> 24) & 0xF;
            // Types up to GRAPHICS_VERTEXDATA_I are set up with glVertexAttribIPointer, so the
            // whole primitive is refused when the context lacks integer attributes.
            if (data_type <= GRAPHICS_VERTEXDATA_I
                && !opengl_has_features(OPENGL_FEATURE_VERTEX_ATTRIB_INT)) {
                return false;
            }
            p->user_attribs[p->num_user_attribs++] = *f;
        } else if ((kind & 0xF000) == 0xB000) {
            p->user_attribs[p->num_user_attribs++] = *f;
        } else {
            // Standard attributes missing from the list keep the size 0 they got from the cleared
            // allocation, and configure_shader_attributes treats size 0 as absent.
            switch (kind) {
            case GRAPHICS_VERTEX_POSITION_2S:
                p->position_size = 2, p->position_type = GL_SHORT, p->position_offset = offset;
                break;
            case GRAPHICS_VERTEX_POSITION_2F:
            case GRAPHICS_VERTEX_POSITION_3F:
            case GRAPHICS_VERTEX_POSITION_4F:
                // The low digit of the kind is the component count, which lets the three float
                // cases share one body.
                p->position_size = GLint(kind & 0xF);
                p->position_type = GL_FLOAT;
                p->position_offset = offset;
                break;
            case GRAPHICS_VERTEX_TEXCOORD_2F:
                p->texcoord_size = 2, p->texcoord_type = GL_FLOAT, p->texcoord_offset = offset;
                break;
            case GRAPHICS_VERTEX_COLOR_4NUB:
                p->color_size = 4, p->color_type = GL_UNSIGNED_BYTE, p->color_offset = offset;
                break;
            case GRAPHICS_VERTEX_COLOR_4F:
                p->color_size = 4, p->color_type = GL_FLOAT, p->color_offset = offset;
                break;
            default: return false;
            }
        }
    }
    return true;
}

// Switches one attribute array on or off. The cache covers locations 0 to 2 outside vertex array
// objects; with a vertex array the flag belongs to that object, so the GL call is made each time
// and the cache stays untouched.
void set_attrib(GLuint location, bool on, bool has_vao)
{
    if (location < 3 && !has_vao) {
        if (uint8_t(on) == vertex_attrib_enabled[location]) {
            return;
        }
        vertex_attrib_enabled[location] = on;
    }
    if (on) {
        quarn::glEnableVertexAttribArray(location);
    } else {
        quarn::glDisableVertexAttribArray(location);
    }
}

// Points GL's attribute arrays at the primitive's vertices. The vertex buffer must be bound first,
// because glVertexAttribPointer captures the current GL_ARRAY_BUFFER binding. With a buffer, base
// is null and each pointer is really a byte offset; without one, base is the client memory
// address.
void configure_shader_attributes(OpenGLSysPrimitive *p, const uint8_t *base)
{
    const bool has_vao = p->vertex_array != 0;
    // Without shader objects the locations are fixed: position 0, texture coordinate 1, colour 2,
    // and user attributes from 3 upwards.
    if (!opengl_shader_objects_enabled) {
        struct {
            GLint size;
            GLenum type;
            GLsizei offset;
            GLboolean normalise;
        } std_attribs[3] = {
            {p->position_size, p->position_type, p->position_offset, GL_FALSE},
            {p->texcoord_size, p->texcoord_type, p->texcoord_offset, GL_TRUE},
            {p->color_size, p->color_type, p->color_offset, GL_TRUE},
        };
        for (GLuint i = 0; i < 3; i++) {
            if (std_attribs[i].size) {
                set_attrib(i, true, has_vao);
                quarn::glVertexAttribPointer(i, std_attribs[i].size, std_attribs[i].type,
                                             std_attribs[i].normalise, p->vertex_size,
                                             base + std_attribs[i].offset);
            } else {
                set_attrib(i, false, has_vao);
            }
        }
        int num_user = 0;
        const int8_t *sizes = opengl_get_user_attrib_sizes(&num_user);
        if (num_user >= 1 && num_user <= 4096) {
            // Marks the user attributes this primitive supplies, so the loop below can disable
            // those left enabled by an earlier draw. Their arrays would otherwise still refer to
            // another primitive's data.
            uint8_t used[4096] = {};
            for (int i = 0; i < p->num_user_attribs; i++) {
                const uint32_t word = p->user_attribs[i];
                const uint32_t kind = word >> 16;
                if ((kind & 0xF000) != 0xB000 || word >= 0xC0000000u) {
                    continue;
                }
                // Kind 0xB001 is user attribute 0 and goes to location 3, 0xB002 is attribute 1 at
                // location 4, and so on. Kinds that the current shader has no slot for are
                // skipped.
                const int index = int(kind - 0xB001);
                if (index < 0 || index >= num_user) {
                    continue;
                }
                used[index] = 1;
                quarn::glEnableVertexAttribArray(GLuint(3 + index));
                quarn::glVertexAttribPointer(GLuint(3 + index), sizes[index], GL_FLOAT, GL_TRUE,
                                             p->vertex_size, base + (word & 0xFFFF));
            }
            // A new vertex array object starts with its arrays disabled, so only the shared state
            // outside such objects needs clearing.
            if (!has_vao) {
                for (int i = 0; i < num_user; i++) {
                    if (!used[i]) {
                        quarn::glDisableVertexAttribArray(GLuint(3 + i));
                    }
                }
            }
        }
        return;
    }

    // With shader objects the locations of the standard attributes are looked up in the shader,
    // and a negative location means the attribute is not set up.
    const struct {
        ShaderAttribute attribute;
        GLint size;
        GLenum type;
        GLsizei offset;
        GLboolean normalise;
    } std_attribs[3] = {
        {SHADER_ATTRIBUTE_POSITION, p->position_size, p->position_type, p->position_offset,
         GL_FALSE},
        {SHADER_ATTRIBUTE_TEXCOORD, p->texcoord_size, p->texcoord_type, p->texcoord_offset,
         GL_TRUE},
        {SHADER_ATTRIBUTE_COLOR, p->color_size, p->color_type, p->color_offset, GL_TRUE},
    };
    const int num_inputs = opengl_shader_num_attributes();
    uint8_t used[256] = {};
    for (const auto &a : std_attribs) {
        const int location = opengl_shader_standard_attribute_binding(a.attribute);
        if (location < 0 || !a.size) {
            continue;
        }
        if (location < 256) {
            used[location] = 1;
        }
        quarn::glEnableVertexAttribArray(GLuint(location));
        quarn::glVertexAttribPointer(GLuint(location), a.size, a.type, a.normalise,
                                     p->vertex_size, base + a.offset);
    }
    // The bound matches the size of used, which the loops below index by location.
    if (num_inputs >= 1 && num_inputs <= 256) {
        for (int i = 0; i < p->num_user_attribs; i++) {
            const uint32_t word = p->user_attribs[i];
            if (word < 0xC0000000u) {
                continue;
            }
            const int location = int((word >> 16) & 0xFF);
            // The location comes from eight bits of the word and so is at most 255. One beyond the
            // shader's inputs is ignored and does not fail the draw.
            if (location >= num_inputs) {
                continue;
            }
            const GLint count = GLint(((word >> 28) & 3) + 1);
            const uint32_t data_type = (word >> 24) & 0xF;
            const uint8_t *pointer = base + (word & 0xFFFF);
            used[location] = 1;
            quarn::glEnableVertexAttribArray(GLuint(location));
            switch (data_type) {
            case GRAPHICS_VERTEXDATA_UB:
            case GRAPHICS_VERTEXDATA_S:
            case GRAPHICS_VERTEXDATA_I: {
                const GLenum type = data_type == GRAPHICS_VERTEXDATA_UB ? GL_UNSIGNED_BYTE
                    : data_type == GRAPHICS_VERTEXDATA_S               ? GL_SHORT
                                                                       : GL_INT;
                quarn::glVertexAttribIPointer(GLuint(location), count, type, p->vertex_size,
                                              pointer);
                break;
            }
            case GRAPHICS_VERTEXDATA_NUB:
                // Normalised types are scaled on the way to the shader, so an unsigned byte of 255
                // arrives as 1.0.
                quarn::glVertexAttribPointer(GLuint(location), count, GL_UNSIGNED_BYTE, GL_TRUE,
                                             p->vertex_size, pointer);
                break;
            case GRAPHICS_VERTEXDATA_NS:
                quarn::glVertexAttribPointer(GLuint(location), count, GL_SHORT, GL_TRUE,
                                             p->vertex_size, pointer);
                break;
            default:
                quarn::glVertexAttribPointer(GLuint(location), count, GL_FLOAT, GL_FALSE,
                                             p->vertex_size, pointer);
                break;
            }
        }
        if (!has_vao) {
            for (int i = 0; i < num_inputs; i++) {
                if (!used[i]) {
                    quarn::glDisableVertexAttribArray(GLuint(i));
                }
            }
        }
    }
}

// Uploads into buffers; false means the caller falls back to client memory.
bool upload_static(OpenGLSysPrimitive *p, const void *vertices, int64_t vertex_bytes,
                   const void *indices, int64_t index_bytes, bool need_index_buffer)
{
    quarn::glGenBuffers(1, &p->vertex_buffer);
    if (need_index_buffer) {
        quarn::glGenBuffers(1, &p->index_buffer);
        if (!p->index_buffer) {
            opengl_delete_buffer(p->vertex_buffer);
            p->vertex_buffer = 0;
            return false;
        }
    }
    if (!p->vertex_buffer) {
        return false;
    }
    // Drops errors left by earlier calls, so that the check after the uploads reports only these
    // uploads. Running out of buffer memory shows up there.
    opengl_clear_errors();
    bind_vertex_buffer(p->vertex_buffer);
    quarn::glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertex_bytes), vertices, GL_STATIC_DRAW);
    if (need_index_buffer) {
        bind_index_buffer(p->index_buffer);
        quarn::glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(index_bytes), indices,
                            GL_STATIC_DRAW);
    }
    if (quarn::glGetError() != GL_NO_ERROR) {
        // Unbinds through the helpers before deleting. GL may hand out a deleted name again, and a
        // cache still holding it would skip the bind the new buffer needs.
        bind_vertex_buffer(0);
        opengl_delete_buffer(p->vertex_buffer);
        p->vertex_buffer = 0;
        if (need_index_buffer) {
            bind_index_buffer(0);
            opengl_delete_buffer(p->index_buffer);
            p->index_buffer = 0;
        }
        return false;
    }
    return true;
}

// Fills one ring slot. Data that fits reuses the existing storage, while larger data reallocates
// it: after 100 bytes, an upload of 60 goes through glBufferSubData and one of 200 through
// glBufferData.
void upload_immediate(GLenum target, int slot, const void *data, int64_t bytes)
{
    if (target == GL_ARRAY_BUFFER) {
        bind_vertex_buffer(immediate_vertex_buffers[slot]);
    } else {
        bind_index_buffer(immediate_vertex_buffers[slot]);
    }
    if (bytes <= immediate_vbo_sizes[slot]) {
        quarn::glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    } else {
        quarn::glBufferData(target, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
        immediate_vbo_sizes[slot] = int(bytes);
    }
}

}  // namespace

// Builds a primitive in stages: choose the GL type, decode the format, turn quads into triangles
// if GL cannot draw them, then place the data in buffers or client memory. Returns null for an
// unknown type, a refused format or a failed allocation, after releasing what was built so far.
SysPrimitive *opengl_sys_graphics_create_primitive(GraphicsPrimitiveType type, const void *data,
                                                   const uint32_t *format, int size, int count,
                                                   const void *index_data, int index_size,
                                                   int index_count, int immediate)
{
    GLenum gl_type;
    bool quads = false, quad_strip = false;
    switch (type) {
    case GRAPHICS_PRIMITIVE_POINTS: gl_type = GL_POINTS; break;
    case GRAPHICS_PRIMITIVE_LINES: gl_type = GL_LINES; break;
    case GRAPHICS_PRIMITIVE_LINE_STRIP: gl_type = GL_LINE_STRIP; break;
    case GRAPHICS_PRIMITIVE_TRIANGLES: gl_type = GL_TRIANGLES; break;
    case GRAPHICS_PRIMITIVE_TRIANGLE_STRIP: gl_type = GL_TRIANGLE_STRIP; break;
    case GRAPHICS_PRIMITIVE_QUADS:
        if (opengl_has_features(OPENGL_FEATURE_NATIVE_QUADS)) {
            gl_type = GL_QUADS;
        } else {
            gl_type = GL_TRIANGLES;
            quads = true;
        }
        break;
    case GRAPHICS_PRIMITIVE_QUAD_STRIP:
        if (opengl_has_features(OPENGL_FEATURE_NATIVE_QUADS)) {
            gl_type = GL_QUAD_STRIP;
        } else {
            // A quad strip's vertices are already in triangle strip order, so only the count needs
            // adjusting later.
            gl_type = GL_TRIANGLE_STRIP;
            quad_strip = true;
        }
        break;
    default: return nullptr;
    }

    // The cleared allocation matters: null pointers, zero GL names and zero flags let
    // free_primitive run from here on at any stage.
    OpenGLSysPrimitive *p =
        static_cast<OpenGLSysPrimitive *>(mem_alloc(sizeof(OpenGLSysPrimitive), 0, MEM_ALLOC_CLEAR));
    if (!p) {
        return nullptr;
    }
    p->generation = opengl_device_generation;
    p->type = gl_type;
    p->converted_quads = quads || quad_strip;
    // This pointer and index_data start out borrowed from the caller. They are replaced below by a
    // copy, by generated indices or by null once the data is in buffers.
    p->vertex_data = static_cast<const uint8_t *>(data);
    p->vertex_size = size;
    p->vertex_count = count;
    if (index_data) {
        p->has_indices = 1;
        p->index_data = static_cast<const uint8_t *>(index_data);
        p->index_size = index_size;
        p->index_count = index_count;
        p->index_type = index_type_for(index_size);
    }
    if (!decode_format(p, format)) {
        free_primitive(p);
        return nullptr;
    }

    uint8_t *generated = nullptr;
    if (quad_strip) {
        int &n = p->has_indices ? p->index_count : p->vertex_count;
        // Drops an odd last vertex, so 7 becomes 6. Fewer than four cannot form a quad and become
        // 1, which the draw function rounds down to nothing because it draws converted strips in
        // units of 2.
        n = n > 3 ? n & ~1 : 1;
    } else if (quads) {
        // Vertices beyond the last whole quad are dropped by the integer divisions below: 10
        // vertices give 2 quads and 12 indices. Counts of 3 or less become 1, which is below the
        // draw unit of 6 and draws nothing.
        const int n = p->has_indices ? p->index_count : p->vertex_count;
        if (n <= 3) {
            (p->has_indices ? p->index_count : p->vertex_count) = 1;
        } else if (p->has_indices) {
            const int num_quads = n / 4;
            // Indexed quads get a new list with the caller's index size, as no index value
            // changes. Indices 10 11 12 13 become 10 11 13 13 11 12.
            generated = static_cast<uint8_t *>(
                mem_alloc(int64_t(num_quads) * 6 * index_size, 0, 0));
            if (!generated) {
                free_primitive(p);
                return nullptr;
            }
            static const int order[6] = {0, 1, 3, 3, 1, 2};
            for (int q = 0; q < num_quads; q++) {
                for (int k = 0; k < 6; k++) {
                    write_index(generated, index_size, q * 6 + k,
                                read_index(p->index_data, index_size, q * 4 + order[k]));
                }
            }
            p->index_data = generated;
            p->index_count = num_quads * 6;
        } else if (n / 4 == 1) {
            p->is_single_quad = 1;
            p->has_indices = 1;
            p->index_size = 2;
            p->index_type = GL_UNSIGNED_SHORT;
            p->index_count = 6;
            if (opengl_has_features(OPENGL_FEATURE_STATIC_VBO)) {
                if (!single_quad_index_buffer) {
                    quarn::glGenBuffers(1, &single_quad_index_buffer);
                    bind_index_buffer(single_quad_index_buffer);
                    quarn::glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(single_quad_indices),
                                        single_quad_indices, GL_STATIC_DRAW);
                }
                p->index_buffer = single_quad_index_buffer;
                // No client pointer is kept, as the indices are in the shared buffer. The nonzero
                // index_buffer also stops the upload step below from making another one.
                p->index_data = nullptr;
            } else {
                p->index_data = reinterpret_cast<const uint8_t *>(single_quad_indices);
            }
        } else {
            const int num_quads = n / 4;
            int isize = 2;
            // Sixteen-bit indices reach 65535, so 16384 quads with 65536 vertices still fit, and
            // one more quad needs 32-bit indices.
            if (4 * int64_t(num_quads) > 65536) {
                if (!opengl_has_formats(OPENGL_FORMAT_INDEX32)) {
                    free_primitive(p);
                    return nullptr;
                }
                isize = 4;
            }
            // Until index_local is set, free_primitive does not know about this block, so failure
            // paths after this point free generated themselves.
            generated = static_cast<uint8_t *>(mem_alloc(int64_t(num_quads) * 6 * isize, 0, 0));
            if (!generated) {
                free_primitive(p);
                return nullptr;
            }
            for (int q = 0; q < num_quads; q++) {
                const uint32_t b = uint32_t(q) * 4;
                const uint32_t idx[6] = {b, b + 1, b + 3, b + 3, b + 1, b + 2};
                for (int k = 0; k < 6; k++) {
                    write_index(generated, isize, q * 6 + k, idx[k]);
                }
            }
            p->has_indices = 1;
            p->index_data = generated;
            p->index_size = isize;
            p->index_type = index_type_for(isize);
            p->index_count = num_quads * 6;
        }
    }

    // Uses the caller's full vertex count, not the reduced vertex_count, because indices may refer
    // to any vertex. The index size does use the converted count.
    const int64_t vertex_bytes = int64_t(size) * count;
    const int64_t index_bytes = int64_t(p->index_size) * p->index_count;
    const bool use_buffers = opengl_has_features(immediate ? OPENGL_FEATURE_IMMEDIATE_VBO
                                                           : OPENGL_FEATURE_STATIC_VBO);
    bool in_buffers = false;
    if (use_buffers) {
        // Vertex array objects are created only for data meant for buffers. Immediate primitives
        // get one just when the general feature is present; static ones also accept the
        // static-only feature.
        const bool want_vao = opengl_has_features(OPENGL_FEATURE_VERTEX_ARRAYS)
            || (!immediate && opengl_has_features(OPENGL_FEATURE_STATIC_VERTEX_ARRAYS));
        if (want_vao) {
            quarn::glGenVertexArrays(1, &p->vertex_array);
            if (!p->vertex_array) {
                mem_free(generated);
                free_primitive(p);
                return nullptr;
            }
        }
        const bool need_index_buffer = p->has_indices && !p->index_buffer;
        if (immediate) {
            if (!immediate_ring_created) {
                quarn::glGenBuffers(128, immediate_vertex_buffers);
                immediate_ring_created = true;
            }
            opengl_clear_errors();
            // Takes one slot for the vertices and, if needed, the next for the indices. With
            // next_immediate_vbo at 127, the vertices go to slot 127, the indices to slot 0, and
            // the next primitive starts at 1.
            const int vslot = next_immediate_vbo;
            next_immediate_vbo = (next_immediate_vbo + 1) % 128;
            p->vertex_buffer = immediate_vertex_buffers[vslot];
            upload_immediate(GL_ARRAY_BUFFER, vslot, data, vertex_bytes);
            if (need_index_buffer) {
                const int islot = next_immediate_vbo;
                next_immediate_vbo = (next_immediate_vbo + 1) % 128;
                p->index_buffer = immediate_vertex_buffers[islot];
                upload_immediate(GL_ELEMENT_ARRAY_BUFFER, islot, p->index_data, index_bytes);
            }
            opengl_clear_errors();
            p->is_immediate_vbo = 1;
            in_buffers = true;
        } else {
            in_buffers = upload_static(p, data, vertex_bytes, p->index_data, index_bytes,
                                       need_index_buffer);
            // A primitive with a vertex array has no client memory fallback, so a failed upload
            // ends creation here. Without a vertex array the code goes on to the copies below.
            if (!in_buffers && p->vertex_array) {
                opengl_delete_vertex_array(p->vertex_array);
                mem_free(generated);
                free_primitive(p);
                return nullptr;
            }
        }
        if (in_buffers) {
            // The indices now live in GL, so the generated list is no longer needed.
            mem_free(generated);
            generated = nullptr;
            p->vertex_data = nullptr;
            if (p->index_buffer) {
                p->index_data = nullptr;
            }
        }
    }
    if (!in_buffers) {
        // Hands the generated list over to the primitive, which frees it from now on.
        if (generated) {
            p->index_local = 1;
        }
        // Static data is copied because the primitive may outlive the caller's arrays. Immediate
        // data in client memory stays borrowed, so the caller must keep it valid until the draw.
        if (!immediate) {
            uint8_t *copy = static_cast<uint8_t *>(mem_alloc(vertex_bytes, 0, 0));
            if (!copy) {
                if (!generated) {
                    p->index_data = nullptr;
                }
                free_primitive(p);
                return nullptr;
            }
            std::memcpy(copy, data, size_t(vertex_bytes));
            p->vertex_data = copy;
            p->vertex_local = 1;
            // Generated indices are already owned, and a single quad uses either the constant list
            // or the shared buffer, where index_data is null. Only the caller's own indices need a
            // copy.
            if (p->has_indices && !p->index_local && !p->is_single_quad) {
                uint8_t *icopy = static_cast<uint8_t *>(mem_alloc(index_bytes, 0, 0));
                if (!icopy) {
                    free_primitive(p);
                    return nullptr;
                }
                std::memcpy(icopy, p->index_data, size_t(index_bytes));
                p->index_data = icopy;
                p->index_local = 1;
            }
        }
    }
    return reinterpret_cast<SysPrimitive *>(p);
}

// Draws part of a primitive. start and count are in the caller's vertices or indices, before any
// quad conversion. A negative count means everything from start on.
void opengl_sys_graphics_draw_primitive(SysPrimitive *primitive, int start, int count)
{
    OpenGLSysPrimitive *p = gl_primitive(primitive);
    // The GL names in the primitive belong to an earlier device generation and may mean something
    // else now, so nothing is drawn.
    if (p->generation != opengl_device_generation) {
        return;
    }
    opengl_clear_errors();
    if (!opengl_shader_objects_enabled) {
        opengl_apply_matrices(0);
        if (!opengl_apply_shader(p)) {
            return;
        }
    }
    if (p->vertex_array) {
        quarn::glBindVertexArray(p->vertex_array);
        if (!p->vao_configured) {
            // Binds directly and past the cache, since this binding is stored in the vertex array
            // object. The cached index name stays true for the state that returns when the object
            // is unbound.
            quarn::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->index_buffer);
            bind_vertex_buffer(p->vertex_buffer);
        }
    } else {
        bind_vertex_buffer(p->vertex_buffer);
        bind_index_buffer(p->index_buffer);
    }
    // Null when the data is in a buffer, which turns the pointers computed from it into byte
    // offsets.
    const uint8_t *vertex_base = p->vertex_buffer ? nullptr : p->vertex_data;
    const uint8_t *index_base = p->index_buffer ? nullptr : p->index_data;
    // A vertex array object remembers its attribute setup, so that is done on the first draw only.
    // Without one it is repeated for each draw.
    if (!p->vertex_array || !p->vao_configured) {
        configure_shader_attributes(p, vertex_base);
        if (p->vertex_array) {
            p->vao_configured = 1;
        }
    }

    int unit = 1;
    if (p->converted_quads) {
        if (p->type == GL_TRIANGLES) {
            unit = 6;
            // Maps positions in quads to positions in the triangle list, four to six: start 8
            // becomes 12 and count 8 becomes 12. A partial quad in count is dropped, so 7 becomes
            // 6.
            start = start % 4 + (start / 4) * 6;
            if (count > 0) {
                count = (count / 4) * 6;
            }
        } else {
            unit = 2;
        }
    }
    const int total = p->has_indices ? p->index_count : p->vertex_count;
    if (start < total) {
        unsigned n = unsigned(total - start);
        // The unsigned comparison makes a negative count larger than what is left, so the
        // remainder is used. A count past the end is cut the same way.
        if (unsigned(count) < n) {
            n = unsigned(count);
        }
        // Keeps to whole units: 6 indices for a converted quad, 2 vertices for a converted strip.
        // This also turns the count of 1 set by create for degenerate input into 0.
        n -= n % unsigned(unit);
        if (n > 0) {
            if (p->has_indices) {
                quarn::glDrawElements(p->type, GLsizei(n), p->index_type,
                                      index_base + int64_t(start) * p->index_size);
            } else {
                quarn::glDrawArrays(p->type, start, GLsizei(n));
            }
        }
    }
    quarn::glGetError();
    if (p->vertex_array) {
        // Later index buffer binds would otherwise change the element binding stored in this
        // primitive's vertex array.
        quarn::glBindVertexArray(0);
    }
}

void opengl_sys_graphics_destroy_primitive(SysPrimitive *primitive)
{
    OpenGLSysPrimitive *p = gl_primitive(primitive);
    // After a device change the names no longer belong to this primitive, so only its memory is
    // released.
    if (p->generation == opengl_device_generation) {
        // Clears the cached bindings before deletion, because a new buffer could receive the same
        // name and its bind would then be skipped.
        if (p->vertex_buffer && p->vertex_buffer == current_vertex_buffer) {
            bind_vertex_buffer(0);
        }
        if (p->index_buffer && p->index_buffer == current_index_buffer) {
            bind_index_buffer(0);
        }
        // Ring buffers are reused by other immediate primitives and stay alive until cleanup.
        if (!p->is_immediate_vbo) {
            if (p->vertex_buffer) {
                opengl_delete_buffer(p->vertex_buffer);
            }
            if (p->index_buffer && p->index_buffer != single_quad_index_buffer) {
                opengl_delete_buffer(p->index_buffer);
            }
        }
        if (p->vertex_array) {
            opengl_delete_vertex_array(p->vertex_array);
        }
    }
    free_primitive(p);
}

// Puts GL and the cached state into the same known condition: no buffers bound and locations 0 to
// 2 disabled. The GL calls are made without consulting the caches, so this works even when the two
// have drifted apart.
void opengl_primitive_reset_bindings(void)
{
    quarn::glBindBuffer(GL_ARRAY_BUFFER, 0);
    quarn::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    current_vertex_buffer = current_index_buffer = 0;
    for (GLuint i = 0; i < 3; i++) {
        quarn::glDisableVertexAttribArray(i);
    }
    opengl_clear_errors();
    std::memset(vertex_attrib_enabled, 0, sizeof(vertex_attrib_enabled));
}

// Deletes the buffers shared between primitives and resets the ring and the bindings. The ring and
// the single-quad buffer are created again on demand, since the flag and the name are back to
// zero.
void opengl_primitive_cleanup(void)
{
    if (immediate_ring_created) {
        for (int i = 0; i < 128; i++) {
            opengl_delete_buffer(immediate_vertex_buffers[i]);
            immediate_vertex_buffers[i] = 0;
            immediate_vbo_sizes[i] = 0;
        }
        immediate_ring_created = false;
    }
    next_immediate_vbo = 0;
    if (single_quad_index_buffer) {
        opengl_delete_buffer(single_quad_index_buffer);
        single_quad_index_buffer = 0;
    }
    if (current_vertex_buffer) {
        quarn::glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (current_index_buffer) {
        quarn::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    current_vertex_buffer = current_index_buffer = 0;
}
