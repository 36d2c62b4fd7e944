// The default shaders of the Direct3D 11 back end: a vertex and a pixel
// shader per combination of vertex contents, texture colour type, fixed
// colour, fog and alpha test, taken from the tables built into the program.
// Also the HLSL compile helper and the generator that writes those tables.

#include <cstring>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

constexpr UINT COMPILE_DEBUG = 0x1;
constexpr UINT COMPILE_SKIP_OPTIMIZATION = 0x4;
constexpr UINT COMPILE_OPTIMIZATION_LEVEL0 = 0x4000;
constexpr UINT COMPILE_OPTIMIZATION_LEVEL2 = 0xC000;
constexpr UINT COMPILE_OPTIMIZATION_LEVEL3 = 0x8000;
// Row-major packing, strictness, IEEE strictness, warnings as errors.
constexpr UINT COMPILE_FIXED_FLAGS = 0x42808;

ID3D11VertexShader *default_vs_cache[3][5][3][2];
ID3D11PixelShader *default_ps_cache[5][3][2][5];
ID3D11Buffer *default_vs_uniforms;
ID3D11Buffer *default_ps_uniforms;
bool gen_shaders_installed;
UINT debug_flag;
UINT opt_flag;

// Every element of a four-dimensional table, in index order.
template <typename T, size_t A, size_t B, size_t C, size_t D, typename F>
void for_each_entry(T (&table)[A][B][C][D], F function)
{
    T *flat = &table[0][0][0][0];
    for (size_t i = 0; i < A * B * C * D; i++) {
        function(flat[i]);
    }
}

ID3D11Buffer *create_uniform_buffer(int size)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = static_cast<UINT>(size);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer *buffer = nullptr;
    if (FAILED(d3d_device->CreateBuffer(&desc, nullptr, &buffer))) {
        return nullptr;
    }
    return buffer;
}

void upload_block(ID3D11Buffer *buffer, const void *data, size_t size)
{
    if (!buffer) {
        return;
    }
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(d3d_context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        return;
    }
    memcpy(mapped.pData, data, size);
    d3d_context->Unmap(buffer, 0);
}

// Compiles with the current flags and answers the compiler's own blob.
ID3DBlob *compile_blob(const void *source, int source_size, const char *target)
{
    if (!p_D3DCompile || !source || source_size < 0) {
        return nullptr;
    }
    ID3DBlob *code = nullptr, *errors = nullptr;
    const HRESULT result =
        p_D3DCompile(source, static_cast<SIZE_T>(source_size), nullptr, nullptr, nullptr, "main",
                     target, debug_flag | opt_flag | COMPILE_FIXED_FLAGS, 0, &code, &errors);
    if (errors) {
        // Tidied as a developer would read it, then dropped: a failed compile
        // is reported by the null result alone.
        char *text = static_cast<char *>(errors->GetBufferPointer());
        const size_t size = errors->GetBufferSize();
        if (text && size > 0) {
            size_t out = 0;
            for (size_t in = 0; in < size && text[in]; in++) {
                if (text[in] != '\r') {
                    text[out++] = text[in];
                }
            }
            if (out > 0 && text[out - 1] == '\n') {
                out--;
            }
            text[out < size ? out : size - 1] = 0;
        }
        errors->Release();
    }
    if (FAILED(result)) {
        d3d_release(code);
        return nullptr;
    }
    return code;
}

// Shader text, one line at a time, in a fixed buffer.
class SourceWriter {
public:
    void line(const char *text)
    {
        const int length = static_cast<int>(strlen(text));
        if (overflow_ || used_ + length + 1 >= static_cast<int>(sizeof(buffer_))) {
            overflow_ = true;
            return;
        }
        memcpy(buffer_ + used_, text, length);
        used_ += length;
        buffer_[used_++] = '\n';
        buffer_[used_] = 0;
    }
    ID3DBlob *compile(const char *target) const
    {
        return overflow_ ? nullptr : compile_blob(buffer_, used_, target);
    }
    const char *text(void) const { return buffer_; }

private:
    char buffer_[10000] = {};
    int used_ = 0;
    bool overflow_ = false;
};

void write_varying(SourceWriter &out, int has_texcoord, int has_color, int fog)
{
    out.line("struct VARYING {");
    out.line("    float4 position: SV_Position;");
    if (has_texcoord) {
        out.line("    float2 texcoord: V_TEXCOORD;");
    }
    if (has_color) {
        out.line("    float4 color: V_COLOR;");
    }
    if (fog) {
        out.line("    float fog: V_FOG;");
    }
    out.line("};");
}

void write_default_ps(SourceWriter &out, int has_texcoord, int has_color, int texcolor_type,
                      int color_uniform, int fog, int alpha_test,
                      GraphicsComparisonType alpha_comparison)
{
    out.line("cbuffer uniforms: register(b0) {");
    out.line("    float4 fixed_color;");
    out.line("    float4 fog_color;");
    out.line("    float2 fog_params;");
    out.line("    float alpha_ref;");
    out.line("};");
    if (has_texcoord) {
        out.line("Texture2D tex: register(t0);");
        out.line("SamplerState texSampler: register(s0);");
    }
    write_varying(out, has_texcoord, has_color, fog);
    out.line("float4 main(VARYING input): SV_Target");
    out.line("{");
    const bool scalar_sample = texcolor_type == TEXCOLOR_A || texcolor_type == TEXCOLOR_L;
    if (has_texcoord) {
        if (texcolor_type == TEXCOLOR_RGB) {
            out.line("    float4 sampleval = float4(tex.Sample(texSampler, input.texcoord).rgb, "
                     "1.0f);");
        } else if (scalar_sample) {
            out.line("    float sampleval = tex.Sample(texSampler, input.texcoord).r;");
        } else {
            out.line("    float4 sampleval = tex.Sample(texSampler, input.texcoord);");
        }
    }
    out.line("    float4 color_out =");
    if (has_texcoord) {
        // Rows: vertex colour, fixed colour only, none.  Columns: RGBA or
        // RGB, A, L.
        static const char *const textured[3][3] = {
            {"        sampleval * input.color;",
             "        float4(input.color.rgb, input.color.a * sampleval);",
             "        float4(input.color.rgb * sampleval, input.color.a);"},
            {"        sampleval * fixed_color;",
             "        float4(fixed_color.rgb, fixed_color.a * sampleval);",
             "        float4(fixed_color.rgb * sampleval, fixed_color.a);"},
            {"        sampleval;", "        float4(1.0f, 1.0f, 1.0f, sampleval);",
             "        float4(sampleval, sampleval, sampleval, 1.0f);"},
        };
        const int row = has_color ? 0 : color_uniform ? 1 : 2;
        const int column = texcolor_type == TEXCOLOR_A ? 1 : texcolor_type == TEXCOLOR_L ? 2 : 0;
        out.line(textured[row][column]);
    } else if (has_color) {
        out.line("        input.color;");
    } else if (color_uniform) {
        out.line("        fixed_color;");
    } else {
        out.line("        float4(1.0f, 1.0f, 1.0f, 1.0f);");
    }
    if (alpha_test) {
        switch (alpha_comparison) {
        case GRAPHICS_COMPARISON_GREATER_EQUAL:
            out.line("    if (color_out.a < alpha_ref) discard;");
            break;
        case GRAPHICS_COMPARISON_GREATER:
            out.line("    if (color_out.a <= alpha_ref) discard;");
            break;
        case GRAPHICS_COMPARISON_LESS_EQUAL:
            out.line("    if (color_out.a > alpha_ref) discard;");
            break;
        default:
            out.line("    if (color_out.a >= alpha_ref) discard;");
            break;
        }
    }
    if (fog) {
        out.line("    float fog_factor = abs(input.fog) * fog_params.x - fog_params.y;");
        out.line("    return lerp(color_out, float4(fog_color.rgb, color_out.a), "
                 "clamp(fog_factor, 0.0, 1.0));");
    } else {
        out.line("    return color_out;");
    }
    out.line("}");
}

/*------------------------------ The generator -----------------------------*/

struct GeneratedEntry {
    ID3DBlob *blob;  // the compiler's output, or
    void *patched;   // an engine allocation holding the patched form
    int size;
    const void *data(void) const { return patched ? patched : blob->GetBufferPointer(); }
    void reset(void)
    {
        d3d_release(blob);
        mem_free(patched);
        patched = nullptr;
        size = 0;
    }
};

struct Generated {
    GeneratedEntry vs[3][5][3][2];
    GeneratedEntry ps[5][3][2][5];
    GeneratedEntry clear_vs, clear_ps;
    char patched_list[4096];
    int patched_count;
    const char *failure;
};

bool take_blob(GeneratedEntry &entry, ID3DBlob *blob)
{
    if (!blob) {
        return false;
    }
    entry.blob = blob;
    entry.size = static_cast<int>(blob->GetBufferSize());
    return true;
}

bool compile_all(Generated &out)
{
    for (int pos = 2; pos <= 4; pos++) {
        for (int tex = 0; tex <= 1; tex++) {
            for (int fb = 0; fb <= 1; fb++) {
                for (int offset = 0; offset <= 1; offset++) {
                    for (int color = 0; color <= 1; color++) {
                        for (int fixed = 0; fixed <= 1; fixed++) {
                            for (int fog = 0; fog <= 1; fog++) {
                                const int t = tex ? 1 + offset + 2 * fb : 0;
                                const int c = color ? 1 + fixed : 0;
                                GeneratedEntry &entry = out.vs[pos - 2][t][c][fog];
                                if (entry.size) {
                                    continue;
                                }
                                if (!take_blob(entry, compile_default_vs(pos, tex, color, fb,
                                                                         offset, fixed, fog))) {
                                    out.failure = "a vertex shader did not compile";
                                    return false;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    static const GraphicsComparisonType comparisons[] = {
        GRAPHICS_COMPARISON_LESS, GRAPHICS_COMPARISON_LESS_EQUAL,
        GRAPHICS_COMPARISON_GREATER_EQUAL, GRAPHICS_COMPARISON_GREATER};
    for (int tex = 0; tex <= 1; tex++) {
        for (int color = 0; color <= 1; color++) {
            for (int type = 1; type <= 4; type++) {
                for (int fixed = 0; fixed <= 1; fixed++) {
                    for (int fog = 0; fog <= 1; fog++) {
                        for (int alpha = 0; alpha <= 4; alpha++) {
                            const GraphicsComparisonType comparison =
                                alpha ? comparisons[alpha - 1] : GRAPHICS_COMPARISON_LESS;
                            const int a = alpha ? comparison - 3 : 0;
                            const int t = tex ? type : 0;
                            const int c = color ? 2 : fixed;
                            GeneratedEntry &entry = out.ps[t][c][fog][a];
                            if (entry.size) {
                                continue;
                            }
                            if (take_blob(entry, compile_default_ps(tex, color, type, fixed, fog,
                                                                    alpha != 0, comparison))) {
                                continue;
                            }
                            if (!alpha) {
                                out.failure = "a pixel shader did not compile";
                                return false;
                            }
                            // A compiler without discard: the test goes into
                            // the compiled form of the text without it.
                            ID3DBlob *plain =
                                compile_default_ps(tex, color, type, fixed, fog, 0, comparison);
                            if (!plain) {
                                out.failure = "a pixel shader did not compile";
                                return false;
                            }
                            entry.patched = d3d_insert_alpha_test(
                                plain->GetBufferPointer(), static_cast<int>(plain->GetBufferSize()),
                                comparison, &entry.size, &out.failure);
                            plain->Release();
                            if (!entry.patched) {
                                entry.size = 0;
                                return false;
                            }
                            // Four names to a comment line.
                            const size_t used = strlen(out.patched_list);
                            strformat(out.patched_list + used,
                                      static_cast<int>(sizeof(out.patched_list) - used),
                                      "%s ps[%d][%d][%d][%d]",
                                      out.patched_count % 4 ? "" : "\n//  ", t, c, fog, a);
                            out.patched_count++;
                        }
                    }
                }
            }
        }
    }
    static const char clear_vs_text[] =
        "float4 main(float4 position: POSITION): SV_Position {\n"
        "    return position;\n"
        "}\n";
    static const char clear_ps_text[] =
        "cbuffer uniforms: register(b0) {\n"
        "    float4 color;\n"
        "};\n"
        "float4 main(float4 position: SV_Position): SV_Target {\n"
        "    return color;\n"
        "}\n";
    if (!take_blob(out.clear_vs,
                   compile_blob(clear_vs_text, sizeof(clear_vs_text) - 1, "vs_4_0_level_9_1"))
        || !take_blob(out.clear_ps, compile_blob(clear_ps_text, sizeof(clear_ps_text) - 1,
                                                 "ps_4_0_level_9_1"))) {
        out.failure = "a clear shader did not compile";
        return false;
    }
    return true;
}

bool append_entry(char **text, int *length, const GeneratedEntry &entry)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(entry.data());
    for (int i = 0; i < entry.size; i++) {
        if (!strformat_append(text, length, 0, "%s\\x%02X", i % 16 ? "" : "\n     \"",
                              bytes[i])) {
            return false;
        }
        if (i % 16 == 15 || i == entry.size - 1) {
            if (!strformat_append(text, length, 0, "\"")) {
                return false;
            }
        }
    }
    return strformat_append(text, length, 0, "},");
}

// The file version of the compiler library, from its version resource.
void compiler_version(char *buffer, int size)
{
    strformat(buffer, size, "unknown");
    if (!d3dcompiler_handle) {
        return;
    }
    HRSRC resource = FindResourceW(d3dcompiler_handle, MAKEINTRESOURCEW(1),
                                   MAKEINTRESOURCEW(16));  // the version resource
    HGLOBAL loaded = resource ? LoadResource(d3dcompiler_handle, resource) : nullptr;
    const uint8_t *data = loaded ? static_cast<const uint8_t *>(LockResource(loaded)) : nullptr;
    const DWORD length = resource ? SizeofResource(d3dcompiler_handle, resource) : 0;
    for (DWORD i = 0; data && i + 16 <= length; i += 4) {
        uint32_t words[4];
        memcpy(words, data + i, sizeof(words));
        if (words[0] == 0xFEEF04BDu) {  // the fixed file information
            strformat(buffer, size, "%u.%u.%u.%u", words[2] >> 16, words[2] & 0xFFFF,
                      words[3] >> 16, words[3] & 0xFFFF);
            return;
        }
    }
}

char *write_source(const Generated &gen)
{
    char version[64];
    compiler_version(version, sizeof(version));
    char *text = nullptr;
    int length = 0;
    bool ok = strformat_append(
        &text, &length, 0,
        "// Generated by d3d-shadergen at build time; do not edit.\n"
        "// Compiler: %s, file version %s; flags 0x%X (optimisation level 3, row-major\n"
        "// matrices, strictness, IEEE strictness, warnings as errors).\n"
        "// Alpha test inserted after compiling (%d entries):%s\n\n"
        "#include \"sysdep/windows/d3d-shader.h\"\n\n"
        "extern const D3DPrecompiledShader default_vs_bytecode[3][5][3][2] = {",
        d3dcompiler_name ? d3dcompiler_name : "(none)", version,
        COMPILE_FIXED_FLAGS | COMPILE_OPTIMIZATION_LEVEL3, gen.patched_count,
        gen.patched_count ? gen.patched_list : " none");
    for (int p = 0; ok && p < 3; p++) {
        ok = strformat_append(&text, &length, 0, "{");
        for (int t = 0; ok && t < 5; t++) {
            ok = strformat_append(&text, &length, 0, "{");
            for (int c = 0; ok && c < 3; c++) {
                ok = strformat_append(&text, &length, 0, "{");
                for (int f = 0; ok && f < 2; f++) {
                    ok = strformat_append(&text, &length, 0, "\n    // vs[%d][%d][%d][%d]\n    {%d,",
                                          p, t, c, f, gen.vs[p][t][c][f].size)
                         && append_entry(&text, &length, gen.vs[p][t][c][f]);
                }
                ok = ok && strformat_append(&text, &length, 0, "},");
            }
            ok = ok && strformat_append(&text, &length, 0, "},");
        }
        ok = ok && strformat_append(&text, &length, 0, "},");
    }
    ok = ok
         && strformat_append(&text, &length, 0,
                             "};\n\nextern const D3DPrecompiledShader "
                             "default_ps_bytecode[5][3][2][5] = {");
    for (int t = 0; ok && t < 5; t++) {
        ok = strformat_append(&text, &length, 0, "{");
        for (int c = 0; ok && c < 3; c++) {
            ok = strformat_append(&text, &length, 0, "{");
            for (int f = 0; ok && f < 2; f++) {
                ok = strformat_append(&text, &length, 0, "{");
                for (int a = 0; ok && a < 5; a++) {
                    ok = strformat_append(&text, &length, 0, "\n    // ps[%d][%d][%d][%d]\n    {%d,",
                                          t, c, f, a, gen.ps[t][c][f][a].size)
                         && append_entry(&text, &length, gen.ps[t][c][f][a]);
                }
                ok = ok && strformat_append(&text, &length, 0, "},");
            }
            ok = ok && strformat_append(&text, &length, 0, "},");
        }
        ok = ok && strformat_append(&text, &length, 0, "},");
    }
    ok = ok
         && strformat_append(&text, &length, 0,
                             "};\n\nextern const D3DPrecompiledShader safe_clear_vs_bytecode =\n    {%d,",
                             gen.clear_vs.size)
         && append_entry(&text, &length, gen.clear_vs);
    if (ok) {
        text[length - 1] = ';';  // a definition of its own, not a list item
    }
    ok = ok
         && strformat_append(&text, &length, 0,
                             "\n\nextern const D3DPrecompiledShader safe_clear_ps_bytecode =\n    {%d,",
                             gen.clear_ps.size)
         && append_entry(&text, &length, gen.clear_ps);
    if (ok) {
        text[length - 1] = ';';
        ok = strformat_append(&text, &length, 0, "\n");
    }
    if (!ok) {
        mem_free(text);
        return nullptr;
    }
    return text;
}

void free_generated(Generated &gen)
{
    for_each_entry(gen.vs, [](GeneratedEntry &entry) { entry.reset(); });
    for_each_entry(gen.ps, [](GeneratedEntry &entry) { entry.reset(); });
    gen.clear_vs.reset();
    gen.clear_ps.reset();
}

const char *generator_failure;

}  // namespace

/*----------------------------- Default shaders ----------------------------*/

int d3d_apply_default_shader(const D3DSysPrimitive *primitive, int tex_offset,
                             int color_uniform, int fog, int alpha_test,
                             GraphicsComparisonType alpha_comparison)
{
    if (!default_vs_uniforms) {
        default_vs_uniforms = create_uniform_buffer(sizeof(D3DVertexUniformBlock));
    }
    if (!default_ps_uniforms) {
        default_ps_uniforms = create_uniform_buffer(sizeof(D3DPixelUniformBlock));
    }
    if (!default_vs_uniforms || !default_ps_uniforms) {
        return 0;
    }
    const D3DSysTexture *texture = d3d_get_current_texture();
    fog = fog ? 1 : 0;
    tex_offset = tex_offset ? 1 : 0;
    color_uniform = color_uniform ? 1 : 0;

    const int vs_pos = primitive->position_count - 2;
    const int vs_tex = !primitive->has_texcoord
                           ? 0
                           : 1 + tex_offset + 2 * (texture && texture->is_framebuffer ? 1 : 0);
    const int vs_color = primitive->has_color ? 1 + color_uniform : 0;
    if (vs_pos < 0 || vs_pos > 2) {
        return 0;
    }
    ID3D11VertexShader *&vs = default_vs_cache[vs_pos][vs_tex][vs_color][fog];
    if (!vs) {
        const D3DPrecompiledShader &entry = default_vs_bytecode[vs_pos][vs_tex][vs_color][fog];
        if (FAILED(d3d_device->CreateVertexShader(entry.data, static_cast<SIZE_T>(entry.size),
                                                  nullptr, &vs))
            || !vs) {
            vs = nullptr;
            return 0;
        }
    }

    if (alpha_comparison < GRAPHICS_COMPARISON_LESS
        || alpha_comparison > GRAPHICS_COMPARISON_GREATER) {
        alpha_test = 0;
    }
    const int ps_tex = primitive->has_texcoord && texture ? texture->color_type : 0;
    const int ps_color = primitive->has_color ? 2 : color_uniform;
    const int ps_alpha = alpha_test ? alpha_comparison - 3 : 0;
    if (ps_tex < 0 || ps_tex > 4) {
        return 0;
    }
    ID3D11PixelShader *&ps = default_ps_cache[ps_tex][ps_color][fog][ps_alpha];
    if (!ps) {
        const D3DPrecompiledShader &entry = default_ps_bytecode[ps_tex][ps_color][fog][ps_alpha];
        if (FAILED(d3d_device->CreatePixelShader(entry.data, static_cast<SIZE_T>(entry.size),
                                                 nullptr, &ps))
            || !ps) {
            ps = nullptr;
            return 0;
        }
    }

    d3d_context->VSSetShader(vs, nullptr, 0);
    d3d_context->PSSetShader(ps, nullptr, 0);
    d3d_shader_forget_pipeline();
    if (!gen_shaders_installed) {
        d3d_context->VSSetConstantBuffers(0, 1, &default_vs_uniforms);
        d3d_context->PSSetConstantBuffers(0, 1, &default_ps_uniforms);
        gen_shaders_installed = true;
    }
    return 1;
}

void d3d_set_default_vs_uniforms(const D3DVertexUniformBlock *vs_data)
{
    upload_block(default_vs_uniforms, vs_data, sizeof(*vs_data));
}

void d3d_set_default_ps_uniforms(const D3DPixelUniformBlock *ps_data)
{
    upload_block(default_ps_uniforms, ps_data, sizeof(*ps_data));
}

void d3d_default_uniforms_unbound(void)
{
    gen_shaders_installed = false;
}

void d3d_shader_init(void)
{
    d3d_shader_objects_init();
    gen_shaders_installed = false;
    debug_flag = 0;
    opt_flag = 0;
}

void d3d_shader_cleanup(void)
{
    d3d_sys_shader_clear_attributes();
    d3d_release(default_vs_uniforms);
    d3d_release(default_ps_uniforms);
    for_each_entry(default_vs_cache, [](ID3D11VertexShader *&shader) { d3d_release(shader); });
    for_each_entry(default_ps_cache, [](ID3D11PixelShader *&shader) { d3d_release(shader); });
}

void d3d_shader_set_debug_info(int enable)
{
    debug_flag = enable ? COMPILE_DEBUG : 0;
}

void d3d_shader_set_opt_level(int level)
{
    switch (level) {
    case 0:
        opt_flag = COMPILE_SKIP_OPTIMIZATION | COMPILE_OPTIMIZATION_LEVEL0;
        break;
    case 1:
        opt_flag = 0;
        break;
    case 2:
        opt_flag = COMPILE_OPTIMIZATION_LEVEL2;
        break;
    case 3:
        opt_flag = COMPILE_OPTIMIZATION_LEVEL3;
        break;
    default:
        break;
    }
}

/*-------------------------------- Compiling -------------------------------*/

void *compile_shader(const void *source, int source_size, const char *target,
                     int *data_size_ret)
{
    ID3DBlob *code = compile_blob(source, source_size, target);
    if (!code) {
        return nullptr;
    }
    void *copy = nullptr;
    if (data_size_ret) {
        const int size = static_cast<int>(code->GetBufferSize());
        copy = mem_alloc(size, 0, 0);
        if (copy) {
            memcpy(copy, code->GetBufferPointer(), size);
            *data_size_ret = size;
        }
    }
    code->Release();
    return copy;
}

ID3DBlob *compile_default_vs(int position_count, int has_texcoord, int has_color,
                             int tex_is_fb, int tex_offset, int color_uniform, int fog)
{
    if (position_count < 2 || position_count > 4) {
        return nullptr;
    }
    static const char *const position_param[] = {"    float2 position: POSITION",
                                                 "    float3 position: POSITION",
                                                 "    float4 position: POSITION"};
    static const char *const position_line[] = {
        "    output.position = mul(float4(position, 0.0f, 1.0f), transform);",
        "    output.position = mul(float4(position, 1.0f), transform);",
        "    output.position = mul(position, transform);"};
    static const char *const fog_line[] = {
        "    output.fog = dot(fog_transform, float4(position, 0.0f, 1.0f));",
        "    output.fog = dot(fog_transform, float4(position, 1.0f));",
        "    output.fog = dot(fog_transform, position);"};
    const int p = position_count - 2;

    SourceWriter out;
    out.line("cbuffer uniforms: register(b0) {");
    // row_major in the text: not every compiler honours the packing flag.
    out.line("    row_major float4x4 transform;");
    out.line("    float4 fixed_color;");
    out.line("    float4 fog_transform;");
    out.line("    float2 tex_offset;");
    out.line("};");
    write_varying(out, has_texcoord, has_color, fog);
    out.line("VARYING main(");
    out.line(position_param[p]);
    if (has_texcoord) {
        out.line("    , float2 texcoord: TEXCOORD");
    }
    if (has_color) {
        out.line("    , float4 color: COLOR");
    }
    out.line(") {");
    out.line("    VARYING output;");
    out.line(position_line[p]);
    if (has_texcoord) {
        out.line(tex_offset ? "    output.texcoord = texcoord + tex_offset;"
                            : "    output.texcoord = texcoord;");
        if (tex_is_fb) {
            out.line("    output.texcoord.y = 1.0f - output.texcoord.y;");
        }
    }
    if (has_color) {
        out.line(color_uniform ? "    output.color = color * fixed_color;"
                               : "    output.color = color;");
    }
    if (fog) {
        out.line(fog_line[p]);
    }
    out.line("    float adjusted_z = (output.position.z * 0.5f) + 0.5f;");
    out.line("    precise float nonzero_z = adjusted_z;");
    out.line("    nonzero_z += 1.1754944e-38f;");
    out.line("    output.position.z = nonzero_z;");
    out.line("    return output;");
    out.line("}");
    return out.compile("vs_4_0_level_9_1");
}

ID3DBlob *compile_default_ps(int has_texcoord, int has_color, int texcolor_type,
                             int color_uniform, int fog, int alpha_test,
                             GraphicsComparisonType alpha_comparison)
{
    SourceWriter out;
    write_default_ps(out, has_texcoord, has_color, texcolor_type, color_uniform, fog, alpha_test,
                     alpha_comparison);
    return out.compile("ps_4_0_level_9_1");
}

char *d3d_compile_default_shaders(void)
{
    generator_failure = nullptr;
    if (!p_D3DCompile) {
        generator_failure = "no shader compiler is loaded";
        return nullptr;
    }
    const UINT saved_debug = debug_flag, saved_opt = opt_flag;
    debug_flag = 0;
    opt_flag = COMPILE_OPTIMIZATION_LEVEL3;
    Generated *gen = static_cast<Generated *>(mem_alloc(sizeof(Generated), 0, MEM_ALLOC_CLEAR));
    char *text = nullptr;
    if (!gen) {
        generator_failure = "out of memory";
    } else if (compile_all(*gen)) {
        text = write_source(*gen);
        if (!text) {
            generator_failure = "out of memory";
        }
    } else {
        generator_failure = gen->failure;
    }
    if (gen) {
        free_generated(*gen);
        mem_free(gen);
    }
    debug_flag = saved_debug;
    opt_flag = saved_opt;
    return text;
}

const char *d3d_compile_default_shaders_failure(void)
{
    return generator_failure;
}
