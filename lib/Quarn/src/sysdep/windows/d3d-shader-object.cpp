// Caller shader objects of the Direct3D 11 back end: shaders made from HLSL
// or bytecode, uniforms addressed by their offset in the "uniforms" constant
// buffer, pipelines of a vertex and a pixel shader, and the names that
// generic vertex attributes are bound to.

#include <cstring>

#include <quarn/memory.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

// Creating a shader compiles source if necessary, makes the Direct3D shader object, then reflects
// the bytecode to find its constant block and sets up a memory copy and a dynamic buffer for it.
// Uniform setters change the copy and upload it whole. Pipelines join one shader of each stage and
// are linked into lists owned by those shaders, so destroying either side detaches the other.
// Shaders and pipelines carry the device generation they were made in, and most operations ignore
// those of an earlier one. Attribute names live in a separate global table that outlasts
// individual shaders.
uint8_t d3d_shader_objects_enabled;

namespace {

constexpr int MAX_ATTRIBUTES = 32;
// Direct3D 11 gives each shader stage 14 constant buffer slots.
constexpr int MAX_CONSTANT_BUFFERS = 14;

// Consulted while a shader is being created, so changing it does not add or remove binaries of
// existing shaders.
bool save_shader_binaries;
// The pipeline last applied, kept so that destroying it can also unbind its shaders. It is not
// owned.
D3DSysShaderPipeline *current_pipeline;
char *attribute_bindings[MAX_ATTRIBUTES];
// One more than the highest bound index, not the number of names: bindings at 0 and 3 give 4, with
// gaps between.
int num_attribute_bindings;
// Indexed by ShaderAttribute, so the order must match that enumeration.
const char *const standard_attribute_names[] = {"POSITION", "TEXCOORD", "COLOR"};

// The shader-reflection interface differs between compiler versions.
const GUID reflection_iid_47 = {0x8d536ca1, 0x0cca, 0x4956,
                                {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};
const GUID reflection_iid_43 = {0x0a233719, 0x3960, 0x4578,
                                {0x9d, 0x7c, 0x20, 0x3b, 0x8b, 0x1d, 0x9c, 0xc1}};

// Call after the entry at index has been emptied. If it was the last, the count drops past any
// gaps below it: with 0 and 3 bound, clearing 3 takes the count from 4 to 1. Clearing a lower
// entry changes nothing.
void lower_attribute_count(int index)
{
    if (index == num_attribute_bindings - 1) {
        while (num_attribute_bindings > 0 && !attribute_bindings[num_attribute_bindings - 1]) {
            num_attribute_bindings--;
        }
    }
}

bool current(const D3DSysShader *shader)
{
    return shader && shader->generation == d3d_device_generation;
}

// Call only for a shader of the current generation. It leaves uniforms_data and binary_data, which
// are plain memory, to the caller.
void release_shader_objects(D3DSysShader *shader)
{
    d3d_release(shader->uniforms);
    d3d_release(shader->reflect);
    shader->uniforms_reflect = nullptr;  // owned by the reflection
    if (shader->type == SHADER_TYPE_VERTEX) {
        d3d_release(shader->vs);
    } else {
        d3d_release(shader->ps);
    }
}

// Writes `size` bytes of a uniform into the shader's copy of its block and
// uploads the whole block.
void set_uniform(D3DSysShader *shader, int uniform, const void *value, int size)
{
    // Ids are byte offsets plus one, so the 0 returned for an unknown name is ignored here. The
    // last test keeps the write inside the block: 16 bytes in a 64-byte block may start at offset
    // 48 at most, which is id 49.
    if (!current(shader) || !shader->uniforms || uniform < 1
        || uniform - 1 > shader->uniforms_size - size) {
        return;
    }
    memcpy(shader->uniforms_data + uniform - 1, value, size);
    D3D11_MAPPED_SUBRESOURCE mapped;
    // WRITE_DISCARD hands back memory with undefined contents, which is why the whole block is
    // copied and not just the changed bytes. If mapping fails, the new value stays in the copy and
    // goes out with the next successful upload.
    if (FAILED(d3d_context->Map(shader->uniforms, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        return;
    }
    memcpy(mapped.pData, shader->uniforms_data, shader->uniforms_size);
    d3d_context->Unmap(shader->uniforms, 0);
}

// A shader's pipelines form a list through one set of links per stage.
struct Stage {
    D3DSysShader *D3DSysShaderPipeline::*shader;
    D3DSysShaderPipeline *D3DSysShaderPipeline::*next;
    // Holds the address of whichever pointer leads to this pipeline, either the shader's list head
    // or the previous pipeline's next field, so unlinking needs no search and no special case for
    // the head.
    D3DSysShaderPipeline **D3DSysShaderPipeline::*prev_ptr;
};
constexpr Stage kVertexStage = {&D3DSysShaderPipeline::vertex_shader,
                                &D3DSysShaderPipeline::vertex_next,
                                &D3DSysShaderPipeline::vertex_prev_ptr};
constexpr Stage kPixelStage = {&D3DSysShaderPipeline::pixel_shader,
                               &D3DSysShaderPipeline::pixel_next,
                               &D3DSysShaderPipeline::pixel_prev_ptr};

// Inserts the pipeline at the head of the shader's list. The stage must match the shader's type,
// since one list is threaded through the links of one stage.
void link_stage(D3DSysShaderPipeline *pipeline, const Stage &stage, D3DSysShader *shader)
{
    pipeline->*stage.shader = shader;
    D3DSysShaderPipeline *next = shader->pipelines;
    pipeline->*stage.next = next;
    if (next) {
        // The old head is now reached through this pipeline's next field, no longer through the
        // shader.
        next->*stage.prev_ptr = &(pipeline->*stage.next);
    }
    pipeline->*stage.prev_ptr = &shader->pipelines;
    shader->pipelines = pipeline;
}

// Detaches one stage and clears its links and shader pointer. A stage that is already detached has
// a null prev_ptr, so a second call does nothing harmful; this happens when a shader is destroyed
// before its pipeline.
void unlink_stage(D3DSysShaderPipeline *pipeline, const Stage &stage)
{
    D3DSysShaderPipeline **prev_ptr = pipeline->*stage.prev_ptr;
    D3DSysShaderPipeline *next = pipeline->*stage.next;
    if (prev_ptr) {
        *prev_ptr = next;
        if (next) {
            next->*stage.prev_ptr = prev_ptr;
        }
    }
    pipeline->*stage.next = nullptr;
    pipeline->*stage.prev_ptr = nullptr;
    pipeline->*stage.shader = nullptr;
}

}  // namespace

void d3d_shader_objects_init(void)
{
    d3d_shader_objects_enabled = 0;
    save_shader_binaries = false;
    current_pipeline = nullptr;
}

// Drops the remembered pipeline without touching the context or the pipeline itself.
void d3d_shader_forget_pipeline(void)
{
    current_pipeline = nullptr;
}

int d3d_sys_graphics_enable_shader_objects(void)
{
    d3d_shader_objects_enabled = 1;
    return 1;
}

int d3d_sys_graphics_disable_shader_objects(void)
{
    d3d_shader_objects_enabled = 0;
    return 1;
}

int d3d_sys_shader_background_compilation_supported(void)
{
    return 1;
}

void d3d_sys_shader_enable_get_binary(int enable)
{
    save_shader_binaries = enable != 0;
}

int d3d_sys_shader_max_attributes(void)
{
    return MAX_ATTRIBUTES;
}

// Binds a name to a generic attribute, or unbinds it if name is null. Returns 0 for a bad index, a
// refused name or a failed allocation. The old binding is removed first, so a refused name leaves
// the index unbound.
int d3d_sys_shader_set_attribute(int index, const char *name)
{
    if (index < 0 || index >= MAX_ATTRIBUTES) {
        return 0;
    }
    mem_free(attribute_bindings[index]);
    attribute_bindings[index] = nullptr;
    bool refused = false;
    if (name) {
        // System-value semantics and the standard names are refused here; standard ones are bound
        // through d3d_sys_shader_bind_standard_attribute.
        refused = strncmp(name, "SV_", 3) == 0;
        for (const char *standard : standard_attribute_names) {
            refused |= strcmp(name, standard) == 0;
        }
        for (int i = 0; i < MAX_ATTRIBUTES; i++) {
            // A name may belong to one index only. This index was emptied above, so giving it the
            // same name again is not taken for a duplicate.
            refused |= attribute_bindings[i] && strcmp(attribute_bindings[i], name) == 0;
        }
        if (!refused) {
            attribute_bindings[index] = mem_strdup(name, 0);
            refused = !attribute_bindings[index];
        }
    }
    if (!attribute_bindings[index]) {
        lower_attribute_count(index);
        return refused ? 0 : 1;
    }
    if (num_attribute_bindings < index + 1) {
        num_attribute_bindings = index + 1;
    }
    return 1;
}

// Binds one of the standard names that d3d_sys_shader_set_attribute refuses. No duplicate check is
// made, and a failed copy leaves the index unbound.
void d3d_sys_shader_bind_standard_attribute(ShaderAttribute attribute, int index)
{
    if (index < 0 || index >= MAX_ATTRIBUTES || attribute < SHADER_ATTRIBUTE_POSITION
        || attribute > SHADER_ATTRIBUTE_COLOR) {
        return;
    }
    mem_free(attribute_bindings[index]);
    attribute_bindings[index] = mem_strdup(standard_attribute_names[attribute], 0);
    if (!attribute_bindings[index]) {
        lower_attribute_count(index);
    } else if (num_attribute_bindings < index + 1) {
        num_attribute_bindings = index + 1;
    }
}

void d3d_sys_shader_clear_attributes(void)
{
    for (char *&name : attribute_bindings) {
        mem_free(name);
        name = nullptr;
    }
    num_attribute_bindings = 0;
}

// The count is reported even when the index is out of range. An index below the count may still
// give null, because gaps are allowed. The string stays owned by the table and lasts until that
// entry is rebound or cleared.
const char *d3d_shader_attribute_binding(int index, int *count_ret)
{
    if (count_ret) {
        *count_ret = num_attribute_bindings;
    }
    return index >= 0 && index < MAX_ATTRIBUTES ? attribute_bindings[index] : nullptr;
}

void *d3d_sys_shader_compile(ShaderType type, const char *source, int length, int *size_ret)
{
    // The level_9_1 profiles let the compiled code run on feature level 9 hardware too.
    const char *target = type == SHADER_TYPE_FRAGMENT ? "ps_4_0_level_9_1" : "vs_4_0_level_9_1";
    return compile_shader(source, length, target, size_ret);
}

// Returns null if any step fails, with everything made so far undone. Source text is compiled
// first; bytecode is used directly from the caller's memory.
D3DSysShader *d3d_sys_shader_create(ShaderType type, const void *data, int size, int is_binary)
{
    if (!d3d_device || !data || size <= 0
        || (type != SHADER_TYPE_VERTEX && type != SHADER_TYPE_FRAGMENT)) {
        return nullptr;
    }
    const void *code = data;
    int code_size = size;
    void *owned = nullptr;  // a copy or compiled code, freed unless kept
    if (is_binary) {
        // The caller's bytecode is copied only if it has to be kept for d3d_sys_shader_get_binary.
        if (save_shader_binaries) {
            owned = mem_alloc(size, 0, 0);
            if (!owned) {
                return nullptr;
            }
            memcpy(owned, data, size);
        }
    } else {
        owned = d3d_sys_shader_compile(type, static_cast<const char *>(data), size, &code_size);
        if (!owned) {
            return nullptr;
        }
        code = owned;
    }
    D3DSysShader *shader =
        static_cast<D3DSysShader *>(mem_alloc(sizeof(D3DSysShader), 0, MEM_ALLOC_CLEAR));
    if (!shader) {
        mem_free(owned);
        return nullptr;
    }
    shader->generation = d3d_device_generation;
    shader->type = type;
    // Stays at -1 for a shader without a "uniforms" block.
    shader->uniforms_index = -1;
    if (save_shader_binaries) {
        // The shader takes over the memory here, but the failure path below still frees it through
        // owned and must not free binary_data as well.
        shader->binary_data = owned;
        shader->binary_size = code_size;
    }

    bool ok;
    if (type == SHADER_TYPE_VERTEX) {
        ok = SUCCEEDED(d3d_device->CreateVertexShader(code, SIZE_T(code_size), nullptr, &shader->vs))
             && shader->vs;
    } else {
        ok = SUCCEEDED(d3d_device->CreatePixelShader(code, SIZE_T(code_size), nullptr, &shader->ps))
             && shader->ps;
    }
    if (ok) {
        // The interface id passed to D3DReflect has to be the one that the loaded compiler DLL
        // implements.
        const bool is_43 = d3dcompiler_name && strcmp(d3dcompiler_name, "d3dcompiler_43.dll") == 0;
        ok = p_D3DReflect
             && SUCCEEDED(p_D3DReflect(code, SIZE_T(code_size),
                                       is_43 ? reflection_iid_43 : reflection_iid_47,
                                       reinterpret_cast<void **>(&shader->reflect)))
             && shader->reflect;
    }
    for (int i = 0; ok && i < MAX_CONSTANT_BUFFERS; i++) {
        ID3D11ShaderReflectionConstantBuffer *buffer = shader->reflect->GetConstantBufferByIndex(i);
        D3D11_SHADER_BUFFER_DESC desc;
        // Reflection answers an index past the last buffer with an object whose GetDesc fails, so
        // the loop simply passes over it.
        if (!buffer || FAILED(buffer->GetDesc(&desc)) || !desc.Name
            || strcmp(desc.Name, "uniforms") != 0) {
            continue;
        }
        shader->uniforms_reflect = buffer;
        // d3d_sys_shader_pipeline_apply binds the buffer to the slot of this number.
        shader->uniforms_index = i;
        shader->uniforms_size = int(desc.Size);
        shader->uniforms_data =
            static_cast<uint8_t *>(mem_alloc(desc.Size ? desc.Size : 1, 0, MEM_ALLOC_CLEAR));
        D3D11_BUFFER_DESC buffer_desc = {};
        buffer_desc.ByteWidth = desc.Size;
        // Map with WRITE_DISCARD, as used by set_uniform, requires a dynamic buffer with CPU write
        // access.
        buffer_desc.Usage = D3D11_USAGE_DYNAMIC;
        buffer_desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        buffer_desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        ok = shader->uniforms_data
             && SUCCEEDED(d3d_device->CreateBuffer(&buffer_desc, nullptr, &shader->uniforms));
        break;
    }
    if (!ok) {
        release_shader_objects(shader);
        mem_free(shader->uniforms_data);
        mem_free(shader);
        mem_free(owned);
        return nullptr;
    }
    if (!save_shader_binaries) {
        mem_free(owned);
    }
    return shader;
}

void d3d_sys_shader_destroy(D3DSysShader *shader)
{
    if (!shader) {
        return;
    }
    // Unlinking moves the list head on to the next pipeline, so the loop ends. The pipelines
    // themselves stay allocated but lack a shader, and d3d_sys_shader_pipeline_apply then ignores
    // them.
    while (shader->pipelines) {
        D3DSysShaderPipeline *pipeline = shader->pipelines;
        if (pipeline->vertex_shader == shader) {
            unlink_stage(pipeline, kVertexStage);
        } else {
            unlink_stage(pipeline, kPixelStage);
        }
    }
    if (current(shader)) {
        release_shader_objects(shader);
    }
    mem_free(shader->uniforms_data);
    mem_free(shader->binary_data);
    mem_free(shader);
}

// Returns a new copy that the caller must free, or null if the shader is stale or was created
// while saving was off. The size is written only on success.
void *d3d_sys_shader_get_binary(D3DSysShader *shader, int *size_ret)
{
    if (!current(shader) || !shader->binary_data) {
        return nullptr;
    }
    void *copy = mem_alloc(shader->binary_size, 0, 0);
    if (copy) {
        memcpy(copy, shader->binary_data, shader->binary_size);
        *size_ret = shader->binary_size;
    }
    return copy;
}

int d3d_sys_shader_get_uniform_id(D3DSysShader *shader, const char *name)
{
    if (!current(shader) || !shader->uniforms_reflect || !name) {
        return 0;
    }
    ID3D11ShaderReflectionVariable *variable = shader->uniforms_reflect->GetVariableByName(name);
    D3D11_SHADER_VARIABLE_DESC desc;
    if (!variable || FAILED(variable->GetDesc(&desc))) {
        return 0;
    }
    // One is added so that a variable at offset 0 differs from the 0 that means not found. Offset
    // 16 gives id 17, and set_uniform takes the one off again.
    return int(desc.StartOffset) + 1;
}

void d3d_sys_shader_set_uniform_int(D3DSysShader *shader, int uniform, int value)
{
    set_uniform(shader, uniform, &value, 4);
}

void d3d_sys_shader_set_uniform_float(D3DSysShader *shader, int uniform, float value)
{
    set_uniform(shader, uniform, &value, 4);
}

void d3d_sys_shader_set_uniform_vec2(D3DSysShader *shader, int uniform, const Vector2f *value)
{
    set_uniform(shader, uniform, value, 8);
}

void d3d_sys_shader_set_uniform_vec3(D3DSysShader *shader, int uniform, const Vector3f *value)
{
    set_uniform(shader, uniform, value, 12);
}

void d3d_sys_shader_set_uniform_vec4(D3DSysShader *shader, int uniform, const Vector4f *value)
{
    set_uniform(shader, uniform, value, 16);
}

void d3d_sys_shader_set_uniform_mat4(D3DSysShader *shader, int uniform, const Matrix4f *value)
{
    // The 64 bytes are copied in the order they have in memory; the matrix is not transposed.
    set_uniform(shader, uniform, value, 64);
}

// Both shaders must be of the current generation and of the right type. The pipeline does not own
// them: it is entered in each one's list so that destroying a shader can clear the pointer to it.
D3DSysShaderPipeline *d3d_sys_shader_pipeline_create(D3DSysShader *vertex_shader,
                                                     D3DSysShader *pixel_shader)
{
    if (!current(vertex_shader) || !current(pixel_shader)
        || vertex_shader->type != SHADER_TYPE_VERTEX || pixel_shader->type != SHADER_TYPE_FRAGMENT) {
        return nullptr;
    }
    D3DSysShaderPipeline *pipeline = static_cast<D3DSysShaderPipeline *>(
        mem_alloc(sizeof(D3DSysShaderPipeline), 0, MEM_ALLOC_CLEAR));
    if (!pipeline) {
        return nullptr;
    }
    pipeline->generation = d3d_device_generation;
    link_stage(pipeline, kVertexStage, vertex_shader);
    link_stage(pipeline, kPixelStage, pixel_shader);
    return pipeline;
}

void d3d_sys_shader_pipeline_destroy(D3DSysShaderPipeline *pipeline)
{
    if (!pipeline) {
        return;
    }
    if (pipeline == current_pipeline) {
        // The context is touched only if the pipeline belongs to the current device; the
        // remembered pointer is cleared either way, as it would dangle after the free below.
        if (d3d_context && pipeline->generation == d3d_device_generation) {
            d3d_context->VSSetShader(nullptr, nullptr, 0);
            d3d_context->PSSetShader(nullptr, nullptr, 0);
        }
        current_pipeline = nullptr;
    }
    unlink_stage(pipeline, kVertexStage);
    unlink_stage(pipeline, kPixelStage);
    mem_free(pipeline);
}

// Null unbinds both shaders. A pipeline that is stale or has lost a shader is ignored, which
// leaves the previous shaders bound.
void d3d_sys_shader_pipeline_apply(D3DSysShaderPipeline *pipeline)
{
    if (!d3d_context) {
        return;
    }
    if (!pipeline) {
        d3d_context->VSSetShader(nullptr, nullptr, 0);
        d3d_context->PSSetShader(nullptr, nullptr, 0);
        current_pipeline = nullptr;
        return;
    }
    if (pipeline->generation != d3d_device_generation || !pipeline->vertex_shader
        || !pipeline->pixel_shader) {
        return;
    }
    const D3DSysShader *vs = pipeline->vertex_shader, *ps = pipeline->pixel_shader;
    d3d_context->VSSetShader(vs->vs, nullptr, 0);
    // A shader without a uniform block leaves the constant buffer slots of its stage as they were.
    if (vs->uniforms) {
        d3d_context->VSSetConstantBuffers(UINT(vs->uniforms_index), 1, &vs->uniforms);
    }
    d3d_context->PSSetShader(ps->ps, nullptr, 0);
    if (ps->uniforms) {
        d3d_context->PSSetConstantBuffers(UINT(ps->uniforms_index), 1, &ps->uniforms);
    }
    d3d_default_uniforms_unbound();
    current_pipeline = pipeline;
}
