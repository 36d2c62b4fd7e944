// Primitives of the Direct3D 11 back end: vertex lists turned into an input
// layout and immutable vertex and index buffers.  Quads become indexed
// triangle lists, quad strips triangle strips; vertex data Direct3D cannot
// read is converted, narrow or ambiguous indices are widened.

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// Creating a primitive runs in a fixed order: the topology and drawable count are settled, each
// format word is described, vertices are repacked if needed, the input layout is fetched, indices
// are widened or built from quads, and the two buffers are uploaded. A single ok flag carries
// failure through these steps to one cleanup block. Drawing clips the caller's range, given in
// original vertices, to what was really stored. Primitives record the device generation they were
// made in, and drawing or releasing their Direct3D objects is skipped once that generation has
// passed. One index buffer is shared by the unindexed one-quad primitives, so their own cleanup
// must leave it alone.
constexpr int MAX_ELEMENTS = 32;

ID3D11Buffer *single_quad_index_buffer;
// Filled on the first primitive creation and then kept, because the element descriptions hold
// pointers into this table rather than copies of the names. The longest entry, ATTRIBUTE31, takes
// 12 bytes with its terminator.
char attrib_name[32][16];

enum Conversion : uint8_t {
    COPY,
    SHORT2_TO_FLOAT,      // 16-bit positions
    UBYTE3_TO_INT,        // zero-extended
    SHORT3_TO_INT,        // sign-extended
    UBYTE3_NORM_TO_FLOAT, // value / 255
    SHORT3_NORM_TO_FLOAT, // (2s + 1) / 65535
};

struct Element {
    // Offset inside the caller's vertex. It stays as given when repacking moves the element to
    // another AlignedByteOffset.
    int source_offset;
    // Used by the COPY conversion alone; the other conversions have fixed source sizes.
    int source_size;  // bytes copied as they are
    Conversion conversion;
};

// The element of one format word; false for a word this back end cannot draw.
bool describe_element(uint32_t word, D3D11_INPUT_ELEMENT_DESC *desc, Element *element,
                      D3DSysPrimitive *primitive)
{
    // A format word holds the type in its upper 16 bits and the byte offset within the vertex in
    // its lower 16 bits.
    const uint32_t type = word >> 16;
    *desc = {};
    desc->InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    desc->AlignedByteOffset = word & 0xFFFF;
    element->source_offset = int(word & 0xFFFF);
    // The default for every type; the cases below change it only where the source layout differs
    // from the chosen format.
    element->conversion = COPY;
    // Besides filling the description, this records on the primitive that a position exists and
    // how many components it has.
    auto position = [&](int count, DXGI_FORMAT format) {
        desc->SemanticName = "POSITION";
        desc->Format = format;
        primitive->has_position = 1;
        primitive->position_count = uint8_t(count);
    };
    switch (type) {
    case GRAPHICS_VERTEX_POSITION_2S:
        position(2, DXGI_FORMAT_R32G32_FLOAT);
        // The layout format is two floats, so 4 source bytes become 8 and this element forces a
        // repack.
        element->conversion = SHORT2_TO_FLOAT;
        element->source_size = 4;
        return true;
    case GRAPHICS_VERTEX_POSITION_2F:
        position(2, DXGI_FORMAT_R32G32_FLOAT);
        element->source_size = 8;
        return true;
    case GRAPHICS_VERTEX_POSITION_3F:
        position(3, DXGI_FORMAT_R32G32B32_FLOAT);
        element->source_size = 12;
        return true;
    case GRAPHICS_VERTEX_POSITION_4F:
        position(4, DXGI_FORMAT_R32G32B32A32_FLOAT);
        element->source_size = 16;
        return true;
    case GRAPHICS_VERTEX_TEXCOORD_2F:
        desc->SemanticName = "TEXCOORD";
        desc->Format = DXGI_FORMAT_R32G32_FLOAT;
        element->source_size = 8;
        primitive->has_texcoord = 1;
        return true;
    case GRAPHICS_VERTEX_COLOR_4NUB:
        desc->SemanticName = "COLOR";
        desc->Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        element->source_size = 4;
        primitive->has_color = 1;
        return true;
    case GRAPHICS_VERTEX_COLOR_4F:
        desc->SemanticName = "COLOR";
        desc->Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        element->source_size = 16;
        primitive->has_color = 1;
        return true;
    default:
        break;
    }
    // Generic attributes have both top bits of the type set; anything else that got past the
    // switch is unknown.
    if ((type & 0xC000) != 0xC000) {
        return false;
    }
    // Below the two marker bits lie two bits of component count less one, four bits of data kind
    // and eight bits of attribute index. Type 0xD203, for example, gives count 2, kind 2 and index
    // 3.
    const int index = type & 0xFF;
    const int count = ((type >> 12) & 3) + 1;
    const int kind = (type >> 8) & 0xF;
    // The index field can hold up to 255, but attrib_name has 32 entries.
    if (index > 31) {
        return false;
    }
    // Formats by data kind and component count; three-component bytes and
    // shorts become three 32-bit values.
    static const struct {
        int kind;
        int component_size;
        // Indexed by component count less one, so the third entry is the format after conversion,
        // not the source format.
        DXGI_FORMAT formats[4];
        // Applied when the count is 3. DXGI has no plain three-component 8-bit or 16-bit formats,
        // while 32-bit integers and floats have them and can be copied.
        Conversion three;
    } kinds[] = {
        {GRAPHICS_VERTEXDATA_UB, 1,
         {DXGI_FORMAT_R8_UINT, DXGI_FORMAT_R8G8_UINT, DXGI_FORMAT_R32G32B32_SINT,
          DXGI_FORMAT_R8G8B8A8_UINT},
         UBYTE3_TO_INT},
        {GRAPHICS_VERTEXDATA_S, 2,
         {DXGI_FORMAT_R16_SINT, DXGI_FORMAT_R16G16_SINT, DXGI_FORMAT_R32G32B32_SINT,
          DXGI_FORMAT_R16G16B16A16_SINT},
         SHORT3_TO_INT},
        {GRAPHICS_VERTEXDATA_I, 4,
         {DXGI_FORMAT_R32_SINT, DXGI_FORMAT_R32G32_SINT, DXGI_FORMAT_R32G32B32_SINT,
          DXGI_FORMAT_R32G32B32A32_SINT},
         COPY},
        {GRAPHICS_VERTEXDATA_NUB, 1,
         {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_R32G32B32_FLOAT,
          DXGI_FORMAT_R8G8B8A8_UNORM},
         UBYTE3_NORM_TO_FLOAT},
        {GRAPHICS_VERTEXDATA_NS, 2,
         {DXGI_FORMAT_R16_SNORM, DXGI_FORMAT_R16G16_SNORM, DXGI_FORMAT_R32G32B32_FLOAT,
          DXGI_FORMAT_R16G16B16A16_SNORM},
         SHORT3_NORM_TO_FLOAT},
        {GRAPHICS_VERTEXDATA_F, 4,
         {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT,
          DXGI_FORMAT_R32G32B32A32_FLOAT},
         COPY},
    };
    for (const auto &k : kinds) {
        if (k.kind == kind) {
            desc->SemanticName = attrib_name[index];
            desc->Format = k.formats[count - 1];
            element->source_size = k.component_size * count;
            if (count == 3) {
                element->conversion = k.three;
            }
            return true;
        }
    }
    return false;
}

// Writes one element of one vertex. Values go through memcpy because source offsets need not be
// aligned for shorts. Apart from COPY and SHORT2_TO_FLOAT, each conversion writes three 32-bit
// values, 12 bytes in all.
void convert_element(uint8_t *dest, const uint8_t *src, const Element &element)
{
    switch (element.conversion) {
    case COPY:
        memcpy(dest, src, element.source_size);
        return;
    case SHORT2_TO_FLOAT:
        for (int i = 0; i < 2; i++) {
            int16_t s;
            memcpy(&s, src + 2 * i, 2);
            const float f = s;
            memcpy(dest + 4 * i, &f, 4);
        }
        return;
    default:
        break;
    }
    for (int i = 0; i < 3; i++) {
        int16_t s = 0;
        if (element.conversion == SHORT3_TO_INT || element.conversion == SHORT3_NORM_TO_FLOAT) {
            memcpy(&s, src + 2 * i, 2);
        }
        int32_t value = 0;
        float f = 0;
        switch (element.conversion) {
        case UBYTE3_TO_INT:
            value = src[i];
            memcpy(dest + 4 * i, &value, 4);
            break;
        case SHORT3_TO_INT:
            value = s;
            memcpy(dest + 4 * i, &value, 4);
            break;
        case UBYTE3_NORM_TO_FLOAT:
            f = src[i] / 255.0f;
            memcpy(dest + 4 * i, &f, 4);
            break;
        default:
            // Maps the whole 16-bit range evenly onto -1 to 1: -32768 gives -65535 / 65535 = -1,
            // and 32767 gives 65535 / 65535 = 1. Zero becomes 1 / 65535, not exactly 0.
            f = (2.0f * s + 1.0f) / 65535.0f;
            memcpy(dest + 4 * i, &f, 4);
            break;
        }
    }
}

// Returns null for a size of zero or less as well as for a device failure. An immutable buffer
// takes its contents at creation and cannot be written later, so data must be complete by now.
ID3D11Buffer *create_buffer(UINT bind, const void *data, int size, int stride)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = UINT(size);
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = bind;
    desc.StructureByteStride = UINT(stride);
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = data;
    ID3D11Buffer *buffer = nullptr;
    if (size <= 0 || FAILED(d3d_device->CreateBuffer(&desc, &init, &buffer))) {
        return nullptr;
    }
    return buffer;
}

// Creates the shared buffer on first use and afterwards just reports that it exists. The order
// splits quad 0-1-2-3 along the edge from 1 to 3, and must match the order table in
// d3d_sys_graphics_create_primitive.
bool make_single_quad_buffer(void)
{
    if (!single_quad_index_buffer) {
        static const uint16_t indices[6] = {0, 1, 3, 3, 1, 2};
        single_quad_index_buffer =
            create_buffer(D3D11_BIND_INDEX_BUFFER, indices, sizeof(indices), 2);
    }
    return single_quad_index_buffer != nullptr;
}

// Reads index i zero-extended to 32 bits. Any size other than 1 or 2 is read as 4 bytes, which
// relies on the size check at primitive creation.
uint32_t index_at(const void *data, int size, int i)
{
    if (size == 1) {
        return static_cast<const uint8_t *>(data)[i];
    }
    if (size == 2) {
        uint16_t v;
        memcpy(&v, static_cast<const uint8_t *>(data) + 2 * i, 2);
        return v;
    }
    uint32_t v;
    memcpy(&v, static_cast<const uint8_t *>(data) + 4 * i, 4);
    return v;
}

// There is no one-byte case: byte indices are widened before anything is stored, so size is 2 or 4
// here. With size 2 the upper half of the value is dropped, so the caller must have picked a wide
// enough size.
void store_index(void *data, int size, int i, uint32_t value)
{
    if (size == 2) {
        const uint16_t v = uint16_t(value);
        memcpy(static_cast<uint8_t *>(data) + 2 * i, &v, 2);
    } else {
        memcpy(static_cast<uint8_t *>(data) + 4 * i, &value, 4);
    }
}

}  // namespace

// Turns a range in the caller's vertices into one in stored vertices or indices, clips it to
// render_count and rounds it down to whole units. Returns 0 if nothing is left; *first_ret is left
// unset when start is out of range.
int d3d_primitive_draw_range(const D3DSysPrimitive *primitive, int start, int count,
                             int *first_ret)
{
    int unit = 1;
    if (primitive->converted_quads && primitive->type == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST) {
        // Each quad of four vertices is stored as six indices, so start 8 and count 8 become start
        // 12 and count 12.
        start = (start / 4) * 6 + start % 4;
        // A negative count is kept as it is, since it means everything from start onwards.
        if (count > 0) {
            count = (count / 4) * 6;
        }
        unit = 6;
    } else if (primitive->converted_quads) {
        // A quad strip grows by two vertices per quad, so an odd last vertex is dropped.
        unit = 2;
    }
    if (start < 0 || start >= primitive->render_count) {
        return 0;
    }
    unsigned int number = unsigned(primitive->render_count - start);
    // As unsigned, a negative count is larger than any remaining number, so the rest of the
    // primitive is drawn.
    if (unsigned(count) < number) {
        number = unsigned(count);
    }
    // This also makes the render_count of 1 given to quads that are too short come out as 0, for
    // both units.
    number -= number % unit;
    *first_ret = start;
    return int(number);
}

// Returns null for bad arguments, an unknown type or format word, or any failed allocation or
// Direct3D call. The caller's data is read during the call and not kept, since the buffers are
// filled before it returns.
D3DSysPrimitive *d3d_sys_graphics_create_primitive(
    GraphicsPrimitiveType type, const void *data, const uint32_t *format, int size,
    int count, const void *index_data, int index_size, int index_count, int immediate)
{
    if (!d3d_device || !format || size <= 0 || count < 0
        || (index_data && index_size != 1 && index_size != 2 && index_size != 4)) {
        return nullptr;
    }
    // Must happen before describe_element hands out pointers to these names. An empty first entry
    // shows that the table is still unfilled.
    if (!attrib_name[0][0]) {
        for (int i = 0; i < 32; i++) {
            strformat(attrib_name[i], sizeof(attrib_name[i]), "ATTRIBUTE%d", i);
        }
    }
    // Clearing matters: the cleanup at the end looks at buffer, layout and is_single_quad fields
    // that may not have been set yet.
    const int mem_flags = MEM_ALLOC_CLEAR | (immediate ? MEM_ALLOC_TEMP : 0);
    D3DSysPrimitive *primitive =
        static_cast<D3DSysPrimitive *>(mem_alloc(sizeof(D3DSysPrimitive), 0, mem_flags));
    if (!primitive) {
        return nullptr;
    }
    primitive->generation = d3d_device_generation;
    primitive->vertex_size = size;
    primitive->render_count = index_data ? index_count : count;

    bool quads_to_index = false;
    switch (type) {
    case GRAPHICS_PRIMITIVE_POINTS:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_POINTLIST;
        break;
    case GRAPHICS_PRIMITIVE_LINES:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
        break;
    case GRAPHICS_PRIMITIVE_LINE_STRIP:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
        break;
    case GRAPHICS_PRIMITIVE_TRIANGLES:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        break;
    case GRAPHICS_PRIMITIVE_TRIANGLE_STRIP:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        break;
    case GRAPHICS_PRIMITIVE_QUADS:
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        primitive->converted_quads = 1;
        // Tested before a short count is replaced by 1 below, so fewer than four vertices build no
        // quad indices.
        quads_to_index = primitive->render_count >= 4;
        break;
    case GRAPHICS_PRIMITIVE_QUAD_STRIP:
        // The same vertex order draws the same surface as a triangle strip.
        primitive->type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        primitive->converted_quads = 1;
        // Seven vertices become six, which is two quads.
        primitive->render_count &= ~1;
        break;
    default:
        mem_free(primitive);
        return nullptr;
    }
    if (primitive->converted_quads && primitive->render_count < 4) {
        primitive->render_count = 1;  // draws nothing
    }

    D3D11_INPUT_ELEMENT_DESC elements[MAX_ELEMENTS];
    Element sources[MAX_ELEMENTS];
    int num_elements = 0;
    bool repack = false;
    bool ok = true;
    // A zero word ends the list. The limit is tested before the arrays are written, so a 33rd
    // element makes creation fail rather than overrun them.
    for (const uint32_t *word = format; ok && *word; word++) {
        if (num_elements == MAX_ELEMENTS
            || !describe_element(*word, &elements[num_elements], &sources[num_elements],
                                 primitive)) {
            ok = false;
            break;
        }
        // One converted element, or one offset that is not a multiple of 4, is enough to have the
        // whole vertex rebuilt.
        repack |= sources[num_elements].conversion != COPY
                  || elements[num_elements].AlignedByteOffset % 4 != 0;
        num_elements++;
    }

    void *vertex_copy = nullptr;
    void *index_copy = nullptr;
    const void *vertices = data;
    if (ok && repack) {
        int new_size = 0;
        for (int i = 0; i < num_elements; i++) {
            elements[i].AlignedByteOffset = UINT(new_size);
            // Rounds each element up to 4 bytes: a two-byte R8G8 element takes 4 and a 12-byte
            // R32G32B32 element stays at 12. The running sum is both the next offset and, at the
            // end, the new stride.
            new_size += (d3d_format_bpp(elements[i].Format) / 8 + 3) & ~3;
        }
        vertex_copy = mem_alloc(int64_t(count) * new_size, 0, MEM_ALLOC_TEMP);
        ok = vertex_copy != nullptr || count == 0;
        for (int v = 0; ok && v < count; v++) {
            const uint8_t *src = static_cast<const uint8_t *>(data) + int64_t(v) * size;
            uint8_t *dest = static_cast<uint8_t *>(vertex_copy) + int64_t(v) * new_size;
            for (int i = 0; i < num_elements; i++) {
                convert_element(dest + elements[i].AlignedByteOffset, src + sources[i].source_offset,
                                sources[i]);
            }
        }
        vertices = vertex_copy;
        // The stride used for the buffer and for drawing must follow the repacked layout, not the
        // caller's size.
        primitive->vertex_size = new_size;
    }
    if (ok) {
        // Fetched after repacking, because the element offsets may have been rewritten above.
        primitive->input_layout = d3d_inputlayout_get(elements, num_elements);
        ok = primitive->input_layout != nullptr;
    }

    // Indices: bytes become shorts; 0xFFFF would cut a strip, so a short
    // list holding it becomes 32-bit.
    const void *indices = index_data;
    int stored_index_size = index_size;
    if (ok && index_data) {
        int wide = index_size;
        if (index_size == 1) {
            wide = 2;
        } else if (index_size == 2) {
            // One 0xFFFF is enough to widen the whole list, whatever the topology; as a 32-bit
            // value it is an ordinary index.
            for (int i = 0; i < index_count; i++) {
                if (index_at(index_data, 2, i) == 0xFFFF) {
                    wide = 4;
                    break;
                }
            }
        }
        if (wide != index_size) {
            index_copy = mem_alloc(int64_t(index_count) * wide, 0, MEM_ALLOC_TEMP);
            ok = index_copy != nullptr || index_count == 0;
            for (int i = 0; ok && i < index_count; i++) {
                store_index(index_copy, wide, i, index_at(index_data, index_size, i));
            }
            indices = index_copy;
            stored_index_size = wide;
        }
    }
    int stored_index_count = index_data ? index_count : 0;
    if (ok && quads_to_index) {
        const int quads = primitive->render_count / 4;
        // An unindexed single quad uses vertices 0 to 3 in the shared order, so it needs no index
        // buffer of its own. With caller indices the values differ, and the general path is taken.
        if (quads == 1 && !index_data) {
            ok = make_single_quad_buffer();
            // Set even if the shared buffer could not be made, so that cleanup does not try to
            // release it.
            primitive->is_single_quad = 1;
            primitive->index_type = DXGI_FORMAT_R16_UINT;
            primitive->index_buffer = single_quad_index_buffer;
            primitive->render_count = 6;
            // Keeps the upload step below from replacing the shared buffer.
            stored_index_count = 0;
        } else {
            // Caller indices keep their width, already 2 or 4. Otherwise 16383 quads reach vertex
            // 65531 and fit in 16 bits, while 16384 quads would reach 65535, which is 0xFFFF, and
            // so use 32 bits.
            const int quad_index_size = index_data ? stored_index_size : quads * 4 < 65536 ? 2 : 4;
            void *quad_indices = mem_alloc(int64_t(quads) * 6 * quad_index_size, 0, MEM_ALLOC_TEMP);
            ok = quad_indices != nullptr;
            static const int order[6] = {0, 1, 3, 3, 1, 2};
            for (int q = 0; ok && q < quads; q++) {
                for (int k = 0; k < 6; k++) {
                    // The second quad (q = 1) yields vertices 4, 5, 7, 7, 5, 6. With caller
                    // indices these are positions in their list, looked up in the widened copy if
                    // there is one.
                    const int vertex = 4 * q + order[k];
                    const uint32_t value =
                        indices ? index_at(indices, stored_index_size, vertex) : uint32_t(vertex);
                    store_index(quad_indices, quad_index_size, 6 * q + k, value);
                }
            }
            // The widened copy may be the source of the loop above, so it can be freed only now.
            // Vertices beyond the last whole quad are dropped: ten give two quads and 12 indices.
            mem_free(index_copy);
            index_copy = quad_indices;
            indices = quad_indices;
            stored_index_size = quad_index_size;
            stored_index_count = quads * 6;
            primitive->render_count = quads * 6;
        }
    }
    if (ok) {
        // With a count of 0 the size is 0, create_buffer returns null and the whole creation
        // fails.
        primitive->vertex_buffer = create_buffer(D3D11_BIND_VERTEX_BUFFER, vertices,
                                                 primitive->vertex_size * count,
                                                 primitive->vertex_size);
        ok = primitive->vertex_buffer != nullptr;
    }
    if (ok && stored_index_count > 0) {
        primitive->index_buffer = create_buffer(D3D11_BIND_INDEX_BUFFER, indices,
                                                stored_index_size * stored_index_count,
                                                stored_index_size);
        primitive->index_type = stored_index_size == 2 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT;
        ok = primitive->index_buffer != nullptr;
    }
    // Both temporary copies can go on success and failure alike, since the buffers received their
    // contents at creation.
    mem_free(vertex_copy);
    mem_free(index_copy);
    if (!ok) {
        d3d_release(primitive->vertex_buffer);
        if (!primitive->is_single_quad) {
            d3d_release(primitive->index_buffer);
        }
        d3d_release(primitive->input_layout);
        mem_free(primitive);
        return nullptr;
    }
    return primitive;
}

// Silently does nothing for a primitive from an earlier device generation or for an empty range.
// The built-in shader is chosen only while shader objects are disabled; otherwise the shaders
// already bound are used.
void d3d_sys_graphics_draw_primitive(D3DSysPrimitive *primitive, int start, int count)
{
    if (primitive->generation != d3d_device_generation) {
        return;
    }
    d3d_state_apply();
    if (!d3d_shader_objects_enabled) {
        d3d_state_set_shader(primitive);
    }
    int first;
    const int number = d3d_primitive_draw_range(primitive, start, count, &first);
    // Checked before first is used, since first has no value when the range was rejected.
    if (number <= 0) {
        return;
    }
    d3d_context->IASetPrimitiveTopology(primitive->type);
    d3d_context->IASetInputLayout(primitive->input_layout);
    const UINT stride = UINT(primitive->vertex_size), offset = 0;
    d3d_context->IASetVertexBuffers(0, 1, &primitive->vertex_buffer, &stride, &offset);
    if (primitive->index_buffer) {
        d3d_context->IASetIndexBuffer(primitive->index_buffer, primitive->index_type, 0);
        d3d_context->DrawIndexed(UINT(number), UINT(first), 0);
    } else {
        d3d_context->Draw(UINT(number), UINT(first));
    }
}

// Accepts null. The memory is freed in every case, but the Direct3D objects are released only if
// they belong to the current device generation, and the shared quad buffer is left to
// d3d_primitive_cleanup.
void d3d_sys_graphics_destroy_primitive(D3DSysPrimitive *primitive)
{
    if (!primitive) {
        return;
    }
    if (primitive->generation == d3d_device_generation) {
        d3d_release(primitive->vertex_buffer);
        if (!primitive->is_single_quad) {
            d3d_release(primitive->index_buffer);
        }
        d3d_release(primitive->input_layout);
    }
    mem_free(primitive);
}

// Releases the shared quad index buffer, which no primitive releases itself.
void d3d_primitive_cleanup(void)
{
    d3d_release(single_quad_index_buffer);
}
