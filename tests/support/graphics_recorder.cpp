// The recording renderer behind graphics_recorder.h.

#include "graphics_recorder.h"

#include <quarn/memory.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "graphics/graphics-internal.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The latter is tested
// in a nested #if because a preprocessor without it could not parse the call.
#define ZARVEL_RECORDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_RECORDER_ASAN 1
#endif
#endif
#ifdef ZARVEL_RECORDER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Never freed: the game's singletons may free their shapes through the
// recorder when the process ends, after this file's objects are gone.
std::vector<RecordedCall> &log = *new std::vector<RecordedCall>;
// Textures from texture_create and texture_grab that are not yet destroyed; a framebuffer's own
// texture is not counted.
int live = 0;
// The latest texture from texture_create, or null once that one is destroyed. Grabbed textures do
// not set it.
RecordedTexture *last = nullptr;
// One-shot: the next texture_create or framebuffer_create, whichever comes first, returns null and
// clears it.
bool fail_next = false;
bool keep_levels = false;
volatile uint8_t row_sink;  // keeps the row reads from being optimised away

void add(std::vector<double> &out, int v) { out.push_back(v); }
void add(std::vector<double> &out, unsigned v) { out.push_back(v); }
void add(std::vector<double> &out, float v) { out.push_back(v); }
// Pointers to floats, vectors and matrices are recorded by the values they point at. A null one
// adds nothing, so the arguments after it move up in the list.
void add(std::vector<double> &out, const float *v)
{
    if (v) out.push_back(*v);
}
void add(std::vector<double> &out, const Vector2f *v)
{
    if (v) out.insert(out.end(), {v->x, v->y});
}
void add(std::vector<double> &out, const Vector3f *v)
{
    if (v) out.insert(out.end(), {v->x, v->y, v->z});
}
void add(std::vector<double> &out, const Vector4f *v)
{
    if (v) out.insert(out.end(), {v->x, v->y, v->z, v->w});
}
// Reads sixteen consecutive floats starting at _11, so the values appear in the matrix's memory
// order.
void add(std::vector<double> &out, const Matrix4f *m)
{
    if (m) {
        const float *f = &m->_11;
        out.insert(out.end(), f, f + 16);
    }
}
// Without this overload a non-const pointer would match the template below better than the const
// version, and only its presence would be recorded.
void add(std::vector<double> &out, Matrix4f *m)
{
    add(out, static_cast<const Matrix4f *>(m));
}
template <typename T>
void add(std::vector<double> &out, T v)
{
    if constexpr (std::is_enum_v<T>) {
        out.push_back(double(v));
    } else if constexpr (std::is_pointer_v<T>) {
        // Other pointers: presence only.
        out.push_back(v ? 1 : 0);
    } else {
        out.push_back(double(v));
    }
}

// Flattens the arguments from left to right into one list of doubles, so a single argument can
// take several places: a Vector3f pointer between two ints gives five entries.
template <typename... Args>
void record(const char *op, std::tuple<Args...> args)
{
    RecordedCall call{op, {}};
    std::apply([&](auto... a) { (add(call.args, a), ...); }, args);
    log.push_back(std::move(call));
}

// Gives null for pointers and 0 for numbers; for void the branch is dropped at compile time.
template <typename R>
R zero(void)
{
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

// The operation list expands this into one recording function per entry. make_backend expands the
// same list again to fill its table, so an operation added to the list gets both its stub and its
// entry.
#define QUARN_RECORDER_STUB(result, name, params, args) \
    result stub_##name params                           \
    {                                                   \
        record(#name, std::make_tuple args);            \
        return zero<result>();                          \
    }
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_RECORDER_STUB)
#undef QUARN_RECORDER_STUB

// Reads the first and last byte of every row of an uncompressed level where
// the real renderer reads it (rows of the level's width, one stride apart), so
// that a level laid out too small for its rows shows under the sanitizers.
uint8_t touch_rows(const uint8_t *level, TextureFormat format, int width, int height, int stride,
                   int index)
{
    if (format >= TEX_FORMAT_S3TC_DXT1) {
        return 0;  // block formats are handed over whole
    }
    // The palette of 256 four-byte colours, 1024 bytes, lies in front of level 0 only; later
    // levels start directly with their pixels.
    if (index == 0 && (format == TEX_FORMAT_PALETTE8_RGBA8888
                       || format == TEX_FORMAT_PSP_PALETTE8_RGBA8888
                       || format == TEX_FORMAT_PSP_PALETTE8_RGBA8888_SWIZZLED)) {
        level += 1024;
    }
    // One row of 32 pixels on level 1 carries no palette and no padding.
    const int64_t pixel_bytes = texture_level_size(format, 64, 1, 1) / 32;
    // Sizes halve per level and stop at 1. With width 100, height 60 and stride 128, level 2 has w
    // 25, h 15 and row_length 32; at 4 bytes a pixel, rows start 128 bytes apart and the last byte
    // read in each is at offset 99.
    const int64_t w = std::max(width >> index, 1), h = std::max(height >> index, 1);
    const int64_t row_length = std::max(stride >> index, 1);
    uint8_t sum = 0;
    for (int64_t y = 0; y < h; y++) {
        const uint8_t *row = level + y * row_length * pixel_bytes;
        sum = uint8_t(sum + row[0] + row[w * pixel_bytes - 1]);
    }
    return sum;
}

// Makes the sanitizer report a level that cannot be read whole, as copying it
// would: the first byte that may not be read is read.
void check_readable(const uint8_t *level, size_t size)
{
#ifdef ZARVEL_RECORDER_ASAN
    if (const void *bad = __asan_region_is_poisoned(const_cast<uint8_t *>(level), size)) {
        row_sink = *static_cast<const volatile uint8_t *>(bad);
    }
#else
    (void)level;
    (void)size;
#endif
}

// The game sees an opaque handle that is really a RecordedTexture pointer, so only handles made by
// this recorder may come in here.
RecordedTexture *rec(SysTexture *t)
{
    return reinterpret_cast<RecordedTexture *>(t);
}

SysTexture *texture_create(int width, int height, TextureFormat format, int num_levels,
                           void *data, int stride, const int32_t *level_offsets,
                           const int32_t *level_sizes, int mipmaps, int mem_flags, int reuse)
{
    // The data pointer and the level tables are left out of the log; reuse is the last argument,
    // at index 7.
    record("texture_create", std::make_tuple(width, height, format, num_levels, stride, mipmaps,
                                             mem_flags, reuse));
    RecordedTexture *t = nullptr;
    if (!fail_next) {
        t = new RecordedTexture{width, height, format, num_levels, {}, mipmaps, false, {}};
        for (int i = 0; i < num_levels; i++) {
            const uint8_t *p = static_cast<const uint8_t *>(data) + level_offsets[i];
            // Copying a level reads every byte of it, so the sanitizer sees an overrun by itself.
            // When no copy is kept, check_readable has to cover the whole size, since touch_rows
            // looks only at the row ends.
            if (keep_levels) {
                t->levels.emplace_back(p, p + level_sizes[i]);
            } else {
                check_readable(p, size_t(level_sizes[i]));
            }
            row_sink = touch_rows(p, format, width, height, stride, i);
        }
        live++;
        last = t;
    }
    fail_next = false;
    // With reuse set the data is freed here even when the creation was made to fail, so the caller
    // must not touch it afterwards. This has to come after the level loop, which still reads from
    // it.
    if (reuse) {
        mem_free(data);
    }
    return reinterpret_cast<SysTexture *>(t);
}

SysTexture *texture_grab(int x, int y, int w, int h, int readable, int mipmaps, int mem_flags)
{
    // Grabbing ignores fail_next and stores no pixels: the texture has its size but zero levels.
    record("texture_grab", std::make_tuple(x, y, w, h, readable, mipmaps, mem_flags));
    live++;
    return reinterpret_cast<SysTexture *>(
        new RecordedTexture{w, h, TEX_FORMAT_RGBA8888, 0, {}, mipmaps, false, {}});
}

void texture_destroy(SysTexture *texture)
{
    record("texture_destroy", std::make_tuple());
    if (texture) {
        // Keeps last_texture from handing out a freed object. It does not fall back to an earlier
        // texture.
        if (rec(texture) == last) {
            last = nullptr;
        }
        delete rec(texture);
        live--;
    }
}

int texture_width(SysTexture *texture)
{
    return rec(texture)->width;
}

int texture_height(SysTexture *texture)
{
    return rec(texture)->height;
}

void *texture_lock(SysTexture *texture, SysTextureLockMode mode, int x, int y, int w, int h)
{
    record("texture_lock", std::make_tuple(mode, x, y, w, h));
    RecordedTexture *t = rec(texture);
    t->locked = true;
    // Four bytes a pixel whatever the texture's format, so a 16 by 8 lock gives 512 bytes. Bytes
    // the caller leaves unwritten keep the value 0x5A. The buffer belongs to the texture, and the
    // next lock refills it and may move it.
    t->lock_buf.assign(size_t(w) * h * 4, 0x5A);
    return t->lock_buf.data();
}

void texture_unlock(SysTexture *texture, int update)
{
    record("texture_unlock", std::make_tuple(update));
    // lock_buf is kept, so what was written under the lock can still be read from the
    // RecordedTexture.
    rec(texture)->locked = false;
}

// The texture is a member, not an allocation of its own: it goes with the framebuffer and must not
// be passed to texture_destroy.
struct FakeFramebuffer {
    RecordedTexture texture;
};

SysFramebuffer *framebuffer_create(int width, int height, FramebufferColorType color_type,
                                   int depth_bits, int stencil_bits)
{
    record("framebuffer_create",
           std::make_tuple(width, height, color_type, depth_bits, stencil_bits));
    // The call is already in the log at this point, so a failed creation is recorded too.
    if (fail_next) {
        fail_next = false;
        return nullptr;
    }
    return reinterpret_cast<SysFramebuffer *>(new FakeFramebuffer{
        {width, height, TEX_FORMAT_RGBA8888, 0, {}, 0, false, {}}});
}

void framebuffer_destroy(SysFramebuffer *framebuffer)
{
    record("framebuffer_destroy", std::make_tuple());
    delete reinterpret_cast<FakeFramebuffer *>(framebuffer);
}

SysTexture *framebuffer_get_texture(SysFramebuffer *framebuffer)
{
    return reinterpret_cast<SysTexture *>(&reinterpret_cast<FakeFramebuffer *>(framebuffer)->texture);
}

struct FakePrimitive {
    int id;
};
int next_primitive = 1;

SysPrimitive *graphics_create_primitive(GraphicsPrimitiveType type, const void *data,
                                        const uint32_t *format, int size, int count,
                                        const void *index_data, int index_size,
                                        int index_count, int immediate)
{
    // The argument list holds these six numbers, then the format words without their closing zero,
    // then the vertex floats. With two format words the vertices start at index 8.
    RecordedCall call{"graphics_create_primitive",
                      {double(type), double(size), double(count), double(index_size),
                       double(index_count), double(immediate)}};
    for (const uint32_t *f = format; *f; f++) {
        call.args.push_back(*f);
    }
    // The vertex data as floats, so that builder tests can check them.
    const float *floats = static_cast<const float *>(data);
    // All vertex bytes are taken as floats, four at a time, whatever the format says: 3 vertices
    // of 12 bytes give 9 values. A packed field shows up as the float with the same bits.
    for (int i = 0; i < size * count / 4; i++) {
        call.args.push_back(floats[i]);
    }
    for (int i = 0; i < index_count; i++) {
        // Indices of 1, 2 or 4 bytes are widened to 32 bits. memcpy is used because the address
        // need not be aligned for the wider types. With index_count 0 the index data is not
        // touched.
        const uint8_t *index = static_cast<const uint8_t *>(index_data) + i * index_size;
        uint32_t value = index[0];
        if (index_size == 2) {
            uint16_t v16;
            std::memcpy(&v16, index, 2);
            value = v16;
        } else if (index_size == 4) {
            std::memcpy(&value, index, 4);
        }
        call.indices.push_back(value);
    }
    log.push_back(std::move(call));
    return reinterpret_cast<SysPrimitive *>(new FakePrimitive{next_primitive++});
}

void graphics_destroy_primitive(SysPrimitive *primitive)
{
    record("graphics_destroy_primitive", std::make_tuple());
    delete reinterpret_cast<FakePrimitive *>(primitive);
}

// Stands for shaders and pipelines alike, so both destroy functions delete the same type.
struct FakeShader {
    int type;
};

SysShader *shader_create(ShaderType type, const void *data, int size, int is_binary)
{
    record("shader_create", std::make_tuple(type, size, is_binary));
    return reinterpret_cast<SysShader *>(new FakeShader{type});
}

void shader_destroy(SysShader *shader)
{
    record("shader_destroy", std::make_tuple());
    delete reinterpret_cast<FakeShader *>(shader);
}

SysShaderPipeline *shader_pipeline_create(SysShader *vertex_shader, SysShader *fragment_shader)
{
    record("shader_pipeline_create", std::make_tuple());
    // The pipeline keeps no reference to its two shaders, so they may be destroyed before or after
    // it.
    return reinterpret_cast<SysShaderPipeline *>(new FakeShader{2});
}

void shader_pipeline_destroy(SysShaderPipeline *pipeline)
{
    record("shader_pipeline_destroy", std::make_tuple());
    delete reinterpret_cast<FakeShader *>(pipeline);
}

// Not recorded, like the texture size queries and framebuffer_get_texture, so these calls do not
// appear in the log.
int shader_max_attributes(void)
{
    return 1000;
}

// Written by hand because the generated stub would answer 0; the four functions that follow answer
// 1 for the same reason.
int graphics_set_blend(int operation, int src, int dest)
{
    record("graphics_set_blend", std::make_tuple(operation, src, dest));
    return 1;
}

int graphics_set_blend_alpha(int enable, int src, int dest)
{
    record("graphics_set_blend_alpha", std::make_tuple(enable, src, dest));
    return 1;
}

int graphics_add_shader_attribute(const char *name, int size)
{
    // Only the size is logged; the attribute's name is not.
    record("graphics_add_shader_attribute", std::make_tuple(size));
    return 1;
}

int graphics_set_shader_generator(ShaderSourceCallback *vertex, ShaderSourceCallback *fragment,
                                  ShaderKeyCallback *key, int size, int dynamic)
{
    record("graphics_set_shader_generator", std::make_tuple(vertex, fragment, key, size, dynamic));
    return 1;
}

// The buffer is left untouched, so after the call it holds whatever the caller put there.
int graphics_read_pixels(int x, int y, int w, int h, int stride, void *buffer)
{
    record("graphics_read_pixels", std::make_tuple(x, y, w, h, stride));
    return 1;
}

// Sets only the answer of the support query; framebuffer_create does not look at it.
bool framebuffers = false;

int recorder_framebuffer_supported(void)
{
    record("framebuffer_supported", std::make_tuple());
    return framebuffers ? 1 : 0;
}

SysGraphicsBackend make_backend(void)
{
    // The table is filled by position, so the operation list must keep the order of the members of
    // SysGraphicsBackend. The assignments below then replace stubs by name; a handwritten function
    // that is not assigned here leaves its stub in use.
    SysGraphicsBackend b = {
#define QUARN_RECORDER_ENTRY(result, name, params, args) stub_##name,
        QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_RECORDER_ENTRY)
#undef QUARN_RECORDER_ENTRY
    };
    b.texture_create = texture_create;
    b.texture_grab = texture_grab;
    b.texture_destroy = texture_destroy;
    b.texture_width = texture_width;
    b.texture_height = texture_height;
    b.texture_lock = texture_lock;
    b.texture_unlock = texture_unlock;
    b.framebuffer_supported = recorder_framebuffer_supported;
    b.framebuffer_create = framebuffer_create;
    b.framebuffer_destroy = framebuffer_destroy;
    b.framebuffer_get_texture = framebuffer_get_texture;
    b.graphics_create_primitive = graphics_create_primitive;
    b.graphics_destroy_primitive = graphics_destroy_primitive;
    b.shader_create = shader_create;
    b.shader_destroy = shader_destroy;
    b.shader_pipeline_create = shader_pipeline_create;
    b.shader_pipeline_destroy = shader_pipeline_destroy;
    b.shader_max_attributes = shader_max_attributes;
    b.graphics_set_blend = graphics_set_blend;
    b.graphics_set_blend_alpha = graphics_set_blend_alpha;
    b.graphics_add_shader_attribute = graphics_add_shader_attribute;
    b.graphics_set_shader_generator = graphics_set_shader_generator;
    b.graphics_read_pixels = graphics_read_pixels;
    return b;
}

const SysGraphicsBackend recorder_backend = make_backend();

}  // namespace

namespace graphics_recorder {

// Clears the log and the switches but not live or last, so textures that survive from an earlier
// installation are still counted.
void install(void)
{
    log.clear();
    fail_next = false;
    framebuffers = false;
    keep_levels = false;
    sys_graphics_set_backend_override(&recorder_backend);
}

void keep_texture_levels(bool keep)
{
    keep_levels = keep;
}

// The log is kept, so recorded calls can still be examined afterwards.
void uninstall(void)
{
    sys_graphics_set_backend_override(nullptr);
}

// This is the log itself, not a copy: later graphics calls append to it and may move its entries,
// so references into it do not last.
std::vector<RecordedCall> &calls(void)
{
    return log;
}

// Returns copies in call order, which stay valid when the log grows or is cleared. The name must
// match exactly and carries no stub_ prefix.
std::vector<RecordedCall> calls_of(const std::string &op)
{
    std::vector<RecordedCall> out;
    for (const RecordedCall &c : log) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

void clear(void)
{
    log.clear();
}

int live_textures(void)
{
    return live;
}

// Also works for the texture of a framebuffer made here. The result is valid until that texture or
// its framebuffer is destroyed.
RecordedTexture *texture(SysTexture *texture)
{
    return rec(texture);
}

RecordedTexture *last_texture(void)
{
    return last;
}

void fail_next_create(void)
{
    fail_next = true;
}

void set_framebuffer_supported(bool supported)
{
    framebuffers = supported;
}

}  // namespace graphics_recorder
