// labels: unit
// The shader side of the Direct3D 11 back end on one device: the built-in
// shader tables and their inserted alpha tests, the container checksum,
// input layouts, primitives, shader objects and pipelines, and the choice
// of the shader compiler.

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <quarn/memory.h>

namespace {

// Runs most tests on a single device: the D3DShader fixture opens the library and makes one 64 x
// 64 window and context for the whole suite, reached through the globals d3d_device and
// d3d_context. State set by one test is therefore still there for the next. Results are taken from
// what Direct3D holds: buffers come back through a staging copy, pixels from the render target and
// shader code as disassembled text. One test replaces the context midway and leaves the new one to
// the suite. The compiler choice test stays outside the fixture, because it opens and closes the
// library itself.
constexpr int WIDTH = 64, HEIGHT = 64;

HWND make_window(void)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZarvelD3DShaderTest";
    // On a second call the registration fails because the class exists already; the window is then
    // made from the class registered first. That is why the result is not looked at.
    RegisterClassW(&wc);
    RECT rect = {0, 0, WIDTH, HEIGHT};
    // Grows the rectangle by whatever frame the style has, so that the client area, and not the
    // outer window, is 64 x 64.
    AdjustWindowRect(&rect, WS_POPUP, FALSE);
    return CreateWindowW(L"ZarvelD3DShaderTest", L"d3d-shader test", WS_POPUP, 0, 0,
                         rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// Holds the window shared by the tests, along with helpers that read buffers back. Setup and
// teardown are static, so they run once around the suite and not around each test.
class D3DShader : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library has to be open before a context can be made, and the context needs the
        // window. Teardown goes the opposite way.
        ASSERT_TRUE(d3d_open_library());
        window = make_window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(d3d_create_context(window, WIDTH, HEIGHT, 0, 0, 0));
    }
    static void TearDownTestSuite()
    {
        d3d_destroy_context();
        if (window) {
            DestroyWindow(window);
        }
        d3d_close_library();
    }

    // The bytes of a buffer, through a staging copy.
    static std::vector<uint8_t> read_buffer(ID3D11Buffer *buffer)
    {
        D3D11_BUFFER_DESC desc;
        buffer->GetDesc(&desc);
        // Only a staging buffer can be mapped for reading whatever the usage of the source.
        // Direct3D accepts no bind flags on one, so the copied description is stripped of them;
        // its size stays, as CopyResource needs equal sizes.
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Buffer *staging = nullptr;
        EXPECT_TRUE(SUCCEEDED(d3d_device->CreateBuffer(&desc, nullptr, &staging)));
        if (!staging) {
            return {};
        }
        d3d_context->CopyResource(staging, buffer);
        D3D11_MAPPED_SUBRESOURCE mapped;
        std::vector<uint8_t> bytes;
        // Mapping for reading waits until the GPU has carried out the copy, so no separate flush
        // is needed.
        if (SUCCEEDED(d3d_context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
            const uint8_t *data = static_cast<const uint8_t *>(mapped.pData);
            bytes.assign(data, data + desc.ByteWidth);
            d3d_context->Unmap(staging, 0);
        }
        staging->Release();
        return bytes;
    }

    // Returns the whole index buffer widened to 32 bits, whichever of the two formats it has. The
    // primitive must have an index buffer.
    static std::vector<uint32_t> read_indices(const D3DSysPrimitive *primitive)
    {
        const std::vector<uint8_t> bytes = read_buffer(primitive->index_buffer);
        const int size = primitive->index_type == DXGI_FORMAT_R16_UINT ? 2 : 4;
        std::vector<uint32_t> indices(bytes.size() / size);
        for (size_t i = 0; i < indices.size(); i++) {
            uint32_t value = 0;
            // Copies two or four bytes into a zeroed value; on a little-endian machine a 16-bit
            // index lands in the low half.
            memcpy(&value, &bytes[i * size], size);
            indices[i] = value;
        }
        return indices;
    }

    static HWND window;
};
HWND D3DShader::window;

/*------------------------------ Shader tables -----------------------------*/

uint32_t word_at(const void *data, int offset)
{
    uint32_t value;
    // memcpy reads the word whatever the alignment of the data.
    memcpy(&value, static_cast<const uint8_t *>(data) + offset, 4);
    return value;
}

// Returns the shader's assembly text, or an empty string if the compiler library, the function or
// the disassembly is missing. The caller treats an empty string as a failure.
std::string disassemble(const D3DPrecompiledShader &entry)
{
    typedef HRESULT(WINAPI * Disassemble)(const void *, SIZE_T, UINT, const char *, ID3DBlob **);
    // Loaded by its own name here, independent of the compiler that d3d_open_library has picked.
    HMODULE compiler = LoadLibraryA("d3dcompiler_47.dll");
    Disassemble function =
        compiler ? reinterpret_cast<Disassemble>(
                       reinterpret_cast<void (*)(void)>(GetProcAddress(compiler, "D3DDisassemble")))
                 : nullptr;
    ID3DBlob *text = nullptr;
    std::string result;
    if (function && SUCCEEDED(function(entry.data, entry.size, 0, nullptr, &text)) && text) {
        // The blob holds zero-terminated text, so the pointer alone is enough. The string is
        // copied before the blob is released.
        result.assign(static_cast<const char *>(text->GetBufferPointer()));
        text->Release();
    }
    if (compiler) {
        FreeLibrary(compiler);
    }
    return result;
}

TEST_F(D3DShader, TablesHoldValidContainersWithTheirChecksums)
{
    // The order matters further down: the clear vertex shader is entry 0, its pixel shader entry
    // 1, then come the vertex table and the pixel table.
    std::vector<const D3DPrecompiledShader *> entries = {&safe_clear_vs_bytecode,
                                                         &safe_clear_ps_bytecode};
    for (const auto &a : default_vs_bytecode)
        for (const auto &b : a)
            for (const auto &c : b)
                for (const auto &entry : c)
                    entries.push_back(&entry);
    for (const auto &a : default_ps_bytecode)
        for (const auto &b : a)
            for (const auto &c : b)
                for (const auto &entry : c)
                    entries.push_back(&entry);
    bool two_block_ending = false;
    for (const D3DPrecompiledShader *entry : entries) {
        ASSERT_GT(entry->size, 32);
        ASSERT_EQ(memcmp(entry->data, "DXBC", 4), 0);
        // The container stores its own total size at byte 24, after the four-byte mark, the
        // 16-byte checksum and one more word.
        EXPECT_EQ(word_at(entry->data, 24), uint32_t(entry->size));
        uint32_t checksum[4] = {};
        // The checksum covers everything from byte 20 on, which leaves out the mark and the
        // checksum itself.
        hlsl_checksum(static_cast<const uint8_t *>(entry->data) + 20, entry->size - 20, checksum);
        EXPECT_EQ(memcmp(checksum, static_cast<const uint8_t *>(entry->data) + 4, 16), 0)
            << "entry of " << entry->size << " bytes";
        // Counts in 64-byte blocks from byte 20. A container of 140 bytes has 120 to sum, and 120
        // % 64 = 56 is the shortest ending that counts.
        two_block_ending |= (entry->size - 20) % 64 >= 56;
    }
    // At least one container ends with 56 to 63 bytes in its last block.
    EXPECT_TRUE(two_block_ending);

    // Every entry is accepted by the device.
    for (size_t i = 0; i < entries.size(); i++) {
        // Entry 0 and entries 2 to 91 are vertex shaders, which relies on the vertex table having
        // 90 entries. If the table changes size, this number must follow.
        const bool vertex = i == 0 || (i >= 2 && i < 2 + 90);
        IUnknown *shader = nullptr;
        const HRESULT result =
            vertex ? d3d_device->CreateVertexShader(entries[i]->data, entries[i]->size, nullptr,
                                                    reinterpret_cast<ID3D11VertexShader **>(&shader))
                   : d3d_device->CreatePixelShader(entries[i]->data, entries[i]->size, nullptr,
                                                   reinterpret_cast<ID3D11PixelShader **>(&shader));
        EXPECT_TRUE(SUCCEEDED(result)) << "entry " << i;
        if (shader) {
            shader->Release();
        }
    }
}

// Reads the disassembly of all 5 x 3 x 2 x 5 = 150 pixel shaders. The last index picks the
// comparison and matches the positions in compare; index 0 is the plain shader without a test.
TEST_F(D3DShader, EveryAlphaTestEntryHoldsTheTestBeforeItsOutput)
{
    // Per comparison (LESS..GREATER): the instruction that sets the discard
    // flag, with a = the output's alpha and ref = cb0[2].z.
    static const char *const compare[5] = {
        nullptr,
        R"(ge r(\d+)\.x, r\d+\.w, cb0\[2\]\.z)",  // LESS: discard a >= ref
        R"(lt r(\d+)\.x, cb0\[2\]\.z, r\d+\.w)",  // LESS_EQUAL: discard ref < a
        R"(lt r(\d+)\.x, r\d+\.w, cb0\[2\]\.z)",  // GREATER_EQUAL: discard a < ref
        R"(ge r(\d+)\.x, cb0\[2\]\.z, r\d+\.w)",  // GREATER: discard ref >= a
    };
    for (int t = 0; t < 5; t++) {
        for (int c = 0; c < 3; c++) {
            for (int f = 0; f < 2; f++) {
                for (int a = 0; a < 5; a++) {
                    const std::string text = disassemble(default_ps_bytecode[t][c][f][a]);
                    ASSERT_FALSE(text.empty());
                    SCOPED_TRACE(testing::Message() << "ps[" << t << "][" << c << "][" << f
                                                    << "][" << a << "]\n" << text);
                    // Wine's disassembler calls discard_nz texkill_nz.
                    const std::regex discard_nz(R"((discard|texkill)_nz r(\d+)\.x)");
                    std::smatch discard;
                    if (a == 0) {
                        // The plain variant must not discard at all, and there is nothing more to
                        // check in it.
                        EXPECT_FALSE(std::regex_search(text, discard, discard_nz));
                        continue;
                    }
                    std::smatch test;
                    ASSERT_TRUE(std::regex_search(text, test, std::regex(compare[a])));
                    // The number of the register that receives the result of the comparison; the
                    // discard and the register count are checked against it.
                    const std::string temp = test[1];
                    // The test reads cb0[2], so the constant buffer must be declared with at least
                    // three registers.
                    EXPECT_NE(text.find("dcl_constantBuffer cb0[3]"), std::string::npos);
                    ASSERT_TRUE(std::regex_search(text, discard, discard_nz));
                    // The discard has to read the very register that the comparison wrote.
                    EXPECT_EQ(discard[2], temp);
                    // The test is the last thing before the colour leaves.
                    const size_t at = size_t(discard.position(0));
                    // The first write to o0 after the discard is also the last one in the shader.
                    // If none followed the discard, find would give npos and the check would fail.
                    EXPECT_EQ(text.find("mov o0", at), text.rfind("mov o0"));
                    EXPECT_LT(size_t(test.position(0)), at);
                    std::smatch temps;
                    ASSERT_TRUE(std::regex_search(text, temps, std::regex(R"(dcl_temps (\d+))")));
                    // The flag sits in the highest register, and the declaration counts it: a flag
                    // in r2 needs dcl_temps 3.
                    EXPECT_EQ(std::stoi(temps[1]), std::stoi(temp) + 1);
                }
            }
        }
    }
}

// Each refusal must return null and set the error text. The pointer is reset to null in between,
// so that a message from the call before cannot pass for a new one.
TEST_F(D3DShader, InsertingTheAlphaTestRefusesOtherShapes)
{
    const D3DPrecompiledShader &plain = default_ps_bytecode[1][1][0][0];  // declares cb0
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(plain.data),
                               static_cast<const uint8_t *>(plain.data) + plain.size);
    int size = 0;
    const char *error = nullptr;
    // A comparison outside LESS..GREATER, a vertex shader, a container that
    // lies about its size.
    EXPECT_EQ(d3d_insert_alpha_test(bytes.data(), plain.size, GRAPHICS_COMPARISON_EQUAL, &size,
                                    &error),
              nullptr);
    EXPECT_NE(error, nullptr);
    const D3DPrecompiledShader &vertex = default_vs_bytecode[0][0][0][0];
    error = nullptr;
    EXPECT_EQ(d3d_insert_alpha_test(vertex.data, vertex.size, GRAPHICS_COMPARISON_LESS, &size,
                                    &error),
              nullptr);
    EXPECT_NE(error, nullptr);
    error = nullptr;
    // The stored size is now four bytes more than the size passed in.
    EXPECT_EQ(d3d_insert_alpha_test(bytes.data(), plain.size - 4, GRAPHICS_COMPARISON_LESS, &size,
                                    &error),
              nullptr);
    EXPECT_NE(error, nullptr);
    // An already patched program no longer ends in move and ret.
    void *once = d3d_insert_alpha_test(bytes.data(), plain.size, GRAPHICS_COMPARISON_LESS, &size,
                                       &error);
    ASSERT_NE(once, nullptr);
    // The inserted code adds 44 bytes, or eleven 32-bit words, to a shader that declares cb0
    // already.
    EXPECT_EQ(size, plain.size + 44);
    // The caller owns the patched copy and frees it with mem_free.
    mem_free(once);
}

// Draws a full-window quad in red with the given alpha through the default
// shaders and answers the red of the result over black.
int draw_alpha(bool vertex_color, float alpha, GraphicsComparisonType comparison)
{
    // The red result tells both outcomes apart: a discarded pixel keeps the black of the clear,
    // while a passing one is blended and gives alpha x 255.
    d3d_start_frame();
    const Vector4f black = {0, 0, 0, 1};
    d3d_sys_graphics_clear(&black, nullptr, 0);
    d3d_sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_ALPHA_TEST, 1);
    d3d_sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON, comparison);
    d3d_sys_graphics_set_float_param(SYS_GRAPHICS_PARAM_ALPHA_REFERENCE, 0.5f);
    // The alpha comes from either the vertices or the fixed colour. With vertex colours the fixed
    // colour is white, so it does not change them.
    const Vector4f fixed = vertex_color ? Vector4f{1, 1, 1, 1} : Vector4f{1, 0, 0, alpha};
    d3d_sys_graphics_set_vec4_param(SYS_GRAPHICS_PARAM_FIXED_COLOR, &fixed);
    struct Vertex {
        float x, y;
        float r, g, b, a;
    } vertices[4] = {{-1, -1, 1, 0, 0, alpha},
                     {1, -1, 1, 0, 0, alpha},
                     {1, 1, 1, 0, 0, alpha},
                     {-1, 1, 1, 0, 0, alpha}};
    // A zero ends the list. Without vertex colour the second entry is already zero, so the colours
    // in the vertex data are skipped although the stride still counts them.
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                               vertex_color ? graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 8)
                                            : 0,
                               0};
    D3DSysPrimitive *quad = d3d_sys_graphics_create_primitive(
        GRAPHICS_PRIMITIVE_QUADS, vertices, format, sizeof(Vertex), 4, nullptr, 0, 0, 1);
    if (!quad) {
        return -1;
    }
    // Start 0 with count -1 draws the whole primitive.
    d3d_sys_graphics_draw_primitive(quad, 0, -1);
    d3d_sys_graphics_destroy_primitive(quad);
    uint8_t pixel[4] = {};
    // One pixel from the middle is enough, since the quad covers the window in a single colour.
    d3d_sys_graphics_read_pixels(WIDTH / 2, HEIGHT / 2, 1, 1, 1, pixel);
    // The device is shared by the suite, so the alpha test is switched off again.
    d3d_sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_ALPHA_TEST, 0);
    return pixel[0];
}

// The reference is fixed at 0.5 in draw_alpha. Alpha 0.5 is the case that separates the strict
// comparisons from the others: LESS discards it while LESS_EQUAL keeps it and gives 128. The
// tolerance of 2 allows for rounding in the blend.
TEST_F(D3DShader, InsertedAlphaTestsDiscardExactlyTheFailingPixels)
{
    // Blending is on: a passing pixel keeps red = alpha x 255.
    static const struct {
        bool vertex_color;  // vertex colour: a shader that declared no constants
        float alpha;
        GraphicsComparisonType comparison;
        int red;  // 0 when discarded
    } cases[] = {
        {false, 0.25f, GRAPHICS_COMPARISON_LESS, 64},
        {false, 0.5f, GRAPHICS_COMPARISON_LESS, 0},
        {false, 0.5f, GRAPHICS_COMPARISON_LESS_EQUAL, 128},
        {false, 0.75f, GRAPHICS_COMPARISON_LESS_EQUAL, 0},
        {false, 0.25f, GRAPHICS_COMPARISON_GREATER_EQUAL, 0},
        {false, 0.5f, GRAPHICS_COMPARISON_GREATER_EQUAL, 128},
        {false, 0.5f, GRAPHICS_COMPARISON_GREATER, 0},
        {false, 0.75f, GRAPHICS_COMPARISON_GREATER, 191},
        {true, 0.25f, GRAPHICS_COMPARISON_GREATER_EQUAL, 0},
        {true, 0.75f, GRAPHICS_COMPARISON_GREATER_EQUAL, 191},
        {true, 0.25f, GRAPHICS_COMPARISON_LESS, 64},
        {true, 0.75f, GRAPHICS_COMPARISON_LESS, 0},
        // Outside LESS..GREATER there is no test at all.
        {false, 0.25f, GRAPHICS_COMPARISON_EQUAL, 64},
        {false, 0.25f, GRAPHICS_COMPARISON_FALSE, 64},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(draw_alpha(c.vertex_color, c.alpha, c.comparison), c.red, 2)
            << "vertex colour " << c.vertex_color << ", alpha " << c.alpha << ", comparison "
            << c.comparison;
    }
}

/*------------------------------ Input layouts -----------------------------*/

D3D11_INPUT_ELEMENT_DESC element(const char *name, DXGI_FORMAT format, UINT offset)
{
    // Semantic index and input slot are zero for all elements, so they differ only in name, format
    // and offset.
    return {name, 0, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

// Release returns the count that is left, so raising and lowering it once reads the current count
// without changing it.
ULONG references(IUnknown *object)
{
    object->AddRef();
    return object->Release();
}

// Equal lists must give the same layout object, and any difference in content another one. The
// references are counted because the cache and each caller hold their own.
TEST_F(D3DShader, InputLayoutsAreSharedByContent)
{
    const D3D11_INPUT_ELEMENT_DESC list[] = {element("POSITION", DXGI_FORMAT_R32G32_FLOAT, 0),
                                             element("COLOR", DXGI_FORMAT_R8G8B8A8_UNORM, 8)};
    ID3D11InputLayout *first = d3d_inputlayout_get(list, 2);
    ASSERT_NE(first, nullptr);
    const ULONG count = references(first);
    ID3D11InputLayout *again = d3d_inputlayout_get(list, 2);
    EXPECT_EQ(again, first);
    // Each successful call hands the caller a reference of its own, which is why first and again
    // are both released later although they are the same object.
    EXPECT_EQ(references(first), count + 1);

    D3D11_INPUT_ELEMENT_DESC moved[2] = {list[0], list[1]};
    // Only the offset of the second element changes, which is enough to need another layout.
    moved[1].AlignedByteOffset = 12;
    ID3D11InputLayout *other = d3d_inputlayout_get(moved, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);

    // Integer and normalised inputs of every width get layouts.
    const D3D11_INPUT_ELEMENT_DESC generic[] = {
        element("POSITION", DXGI_FORMAT_R32G32B32A32_FLOAT, 0),
        element("ATTRIBUTE0", DXGI_FORMAT_R32G32B32A32_SINT, 16),
        element("ATTRIBUTE1", DXGI_FORMAT_R8G8B8A8_UINT, 32),
        element("ATTRIBUTE2", DXGI_FORMAT_R16G16_SNORM, 36),
        element("ATTRIBUTE3", DXGI_FORMAT_R8_UINT, 40),
        element("ATTRIBUTE4", DXGI_FORMAT_R32_SINT, 44)};
    ID3D11InputLayout *mixed = d3d_inputlayout_get(generic, 6);
    EXPECT_NE(mixed, nullptr);

    // Refused: no list, no elements, 33 elements, a format without layout,
    // a name too long for the cache.
    std::vector<D3D11_INPUT_ELEMENT_DESC> many;
    // The descriptions keep only pointers to the names, so the text has to live somewhere that
    // outlasts the loop.
    static char names[33][16];
    for (int i = 0; i < 33; i++) {
        snprintf(names[i], sizeof(names[i]), "ATTRIBUTE%d", i);
        many.push_back(element(names[i], DXGI_FORMAT_R32_FLOAT, UINT(4 * i)));
    }
    EXPECT_EQ(d3d_inputlayout_get(nullptr, 1), nullptr);
    EXPECT_EQ(d3d_inputlayout_get(list, 0), nullptr);
    EXPECT_EQ(d3d_inputlayout_get(many.data(), 33), nullptr);
    // The same list cut to 16 elements is accepted, so the refusal above is due to the number and
    // not to the elements.
    ID3D11InputLayout *sixteen = d3d_inputlayout_get(many.data(), 16);
    EXPECT_NE(sixteen, nullptr);
    const D3D11_INPUT_ELEMENT_DESC odd[] = {element("POSITION", DXGI_FORMAT_R10G10B10A2_UNORM, 0)};
    EXPECT_EQ(d3d_inputlayout_get(odd, 1), nullptr);
    const D3D11_INPUT_ELEMENT_DESC long_name[] = {
        element("A_NAME_OF_SIXTEEN", DXGI_FORMAT_R32_FLOAT, 0)};
    EXPECT_EQ(d3d_inputlayout_get(long_name, 1), nullptr);

    // Gives back the reference from each successful call, including the second one on the shared
    // layout.
    for (ID3D11InputLayout *layout : {first, again, other, mixed, sixteen}) {
        if (layout) {
            layout->Release();
        }
    }
    // The cache lets go of its references; ours were the only others.
    first->AddRef();
    d3d_inputlayout_free_all();
    EXPECT_EQ(first->Release(), 0u);
}

TEST_F(D3DShader, ChecksumEndsInOneOrTwoBlocks)
{
    // Containers of the compiler whose last block holds fewer than 56, and
    // 56 to 63 bytes, both reproduce their stored checksum.
    bool short_end = false, long_end = false;
    std::string sizes;
    // Each further step adds one multiplication to the shader and so changes the size of the
    // compiled container, until both kinds of ending have turned up.
    for (int steps = 0; steps < 16; steps++) {
        std::string source = "float4 main(float4 p: POSITION): SV_Position {";
        for (int i = 0; i < steps; i++) {
            source += " p = p * p.yzwx;";
        }
        source += " return p; }";
        int size = 0;
        void *code = compile_shader(source.data(), int(source.size()), "vs_4_0", &size);
        ASSERT_NE(code, nullptr) << source;
        uint32_t checksum[4];
        // Same layout as in the tables: the stored checksum is at byte 4 and covers the container
        // from byte 20.
        hlsl_checksum(static_cast<uint8_t *>(code) + 20, size - 20, checksum);
        EXPECT_EQ(memcmp(checksum, static_cast<uint8_t *>(code) + 4, 16), 0) << source;
        ((size - 20) % 64 >= 56 ? long_end : short_end) = true;
        sizes += " " + std::to_string(size);
        // compile_shader hands over the buffer, which is freed once the checksum has been
        // compared.
        mem_free(code);
    }
    SCOPED_TRACE("sizes:" + sizes);
    EXPECT_TRUE(short_end);
    EXPECT_TRUE(long_end);
    // Nothing is written for no data.
    uint32_t untouched[4] = {1, 2, 3, 4};
    // The length says 10 bytes, but the null pointer decides, and the output keeps its values.
    hlsl_checksum(nullptr, 10, untouched);
    EXPECT_EQ(untouched[0], 1u);
}

/*-------------------------------- Primitives ------------------------------*/

TEST_F(D3DShader, PrimitivesConvertQuadsAndWidenIndices)
{
    // Two floats per vertex for the largest case of 65,536 vertices. The contents do not matter,
    // as only the indices and counts are checked.
    std::vector<float> vertices(2 * 65536 + 8, 0.0f);
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
    const uint8_t bytes[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // 0xFFFF is the value that cuts a strip in a 16-bit index buffer. A real vertex with this
    // number can therefore only be addressed with 32-bit indices.
    const uint16_t shorts[] = {0, 1, 2, 0xFFFF};
    // The second quad comes first, so that the conversion has to use these indices and not just
    // number the vertices.
    const uint16_t quad_shorts[] = {4, 5, 6, 7, 0, 1, 2, 3};
    // A quad a, b, c, d becomes the triangles a, b, d and d, b, c, six indices for four vertices:
    // 80 vertices give 120. The last vertex of 16,383 quads is 65,531, which fits 16 bits; 16,384
    // quads reach 65,535, or 0xFFFF, and switch to 32 bits. An odd vertex at the end of a quad
    // strip is dropped, so 7 become 6.
    static const struct {
        const char *name;
        GraphicsPrimitiveType type;
        int count;
        const void *indices;
        // The index size is in bytes. One-byte indices are widened to 16 bits, as Direct3D 11 has
        // no index buffers of bytes.
        int index_size, index_count;
        int render_count;
        bool single_quad;
        DXGI_FORMAT index_type;  // DXGI_FORMAT_UNKNOWN: no index buffer
        // Only the start of the buffer is compared, which keeps the large cases short; the full
        // length is checked against render_count.
        std::vector<uint32_t> first_indices;
    } cases[] = {
        {"one quad", GRAPHICS_PRIMITIVE_QUADS, 4, nullptr, 0, 0, 6, true, DXGI_FORMAT_R16_UINT,
         {0, 1, 3, 3, 1, 2}},
        {"twenty quads", GRAPHICS_PRIMITIVE_QUADS, 80, nullptr, 0, 0, 120, false,
         DXGI_FORMAT_R16_UINT, {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}},
        {"16383 quads", GRAPHICS_PRIMITIVE_QUADS, 65532, nullptr, 0, 0, 98298, false,
         DXGI_FORMAT_R16_UINT, {0, 1, 3}},
        {"16384 quads", GRAPHICS_PRIMITIVE_QUADS, 65536, nullptr, 0, 0, 98304, false,
         DXGI_FORMAT_R32_UINT, {0, 1, 3}},
        {"indexed quads", GRAPHICS_PRIMITIVE_QUADS, 8, quad_shorts, 2, 8, 12, false,
         DXGI_FORMAT_R16_UINT, {4, 5, 7, 7, 5, 6, 0, 1, 3, 3, 1, 2}},
        {"three quad vertices", GRAPHICS_PRIMITIVE_QUADS, 3, nullptr, 0, 0, 1, false,
         DXGI_FORMAT_UNKNOWN, {}},
        {"quad strip of 7", GRAPHICS_PRIMITIVE_QUAD_STRIP, 7, nullptr, 0, 0, 6, false,
         DXGI_FORMAT_UNKNOWN, {}},
        {"byte indices", GRAPHICS_PRIMITIVE_TRIANGLES, 8, bytes, 1, 6, 6, false,
         DXGI_FORMAT_R16_UINT, {0, 1, 2, 3, 4, 5}},
        {"short indices with 0xFFFF", GRAPHICS_PRIMITIVE_LINE_STRIP, 65536, shorts, 2, 4, 4,
         false, DXGI_FORMAT_R32_UINT, {0, 1, 2, 0xFFFF}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        D3DSysPrimitive *p = d3d_sys_graphics_create_primitive(
            c.type, vertices.data(), format, 8, c.count, c.indices, c.index_size, c.index_count, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->render_count, c.render_count);
        EXPECT_EQ(p->is_single_quad, c.single_quad);
        if (c.index_type == DXGI_FORMAT_UNKNOWN) {
            EXPECT_EQ(p->index_buffer, nullptr);
        } else {
            ASSERT_NE(p->index_buffer, nullptr);
            EXPECT_EQ(p->index_type, c.index_type);
            const std::vector<uint32_t> indices = read_indices(p);
            EXPECT_EQ(int(indices.size()), c.render_count);
            // Stops before the range below could run past the end of the buffer.
            ASSERT_GE(indices.size(), c.first_indices.size());
            EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + c.first_indices.size()),
                      c.first_indices);
        }
        d3d_sys_graphics_destroy_primitive(p);
    }
    // Unknown types and formats make nothing.
    EXPECT_EQ(d3d_sys_graphics_create_primitive(GraphicsPrimitiveType(9), vertices.data(), format,
                                                8, 4, nullptr, 0, 0, 0),
              nullptr);
    const uint32_t registered[] = {graphics_vertex_format_attrib(0, 0), 0};
    EXPECT_EQ(d3d_sys_graphics_create_primitive(GRAPHICS_PRIMITIVE_TRIANGLES, vertices.data(),
                                                registered, 8, 3, nullptr, 0, 0, 0),
              nullptr);
    // Attribute 32 is refused here, just as d3d_sys_shader_set_attribute refuses that index.
    const uint32_t index_32[] = {graphics_vertex_format_generic(32, 1, GRAPHICS_VERTEXDATA_F, 0), 0};
    EXPECT_EQ(d3d_sys_graphics_create_primitive(GRAPHICS_PRIMITIVE_TRIANGLES, vertices.data(),
                                                index_32, 8, 3, nullptr, 0, 0, 0),
              nullptr);
}

// Callers give start and count in vertices of the original quads, while a converted primitive is
// drawn by indices, six for every four vertices. The primitives are filled in by hand, since only
// their type, quad flag and render count are set.
TEST_F(D3DShader, DrawRangesFollowTheConvertedPrimitive)
{
    D3DSysPrimitive quads = {};
    quads.type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    quads.converted_quads = 1;
    quads.render_count = 30;  // five quads
    D3DSysPrimitive strip = quads;
    strip.type = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    strip.render_count = 6;
    D3DSysPrimitive lines = {};
    lines.type = D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
    lines.render_count = 10;
    // Start 8 lies after two quads, so drawing begins at index 8 / 4 x 6 = 12. With a negative
    // count the rest is drawn: 30 - 12 = 18 indices. A count of 5 holds one whole quad, hence 6.
    // Start 20 would be index 30, where nothing is left. The lines were not converted, so 3 stays
    // 3 and 10 - 3 = 7 remain.
    static const struct {
        const D3DSysPrimitive *primitive;
        int start, count;
        int first, number;
    } cases[] = {
        {&quads, 8, 8, 12, 12},   // quads 2 and 3
        {&quads, 8, -1, 12, 18},  // to the end
        {&quads, 4, 5, 6, 6},     // a partial quad is dropped
        {&quads, 20, 4, 0, 0},    // past the end
        {&strip, 0, 5, 0, 4},     // whole quads of the strip
        {&lines, 3, -7, 3, 7},
        {&lines, 10, 1, 0, 0},
    };
    for (const auto &c : cases) {
        int first = 0;
        const int number = d3d_primitive_draw_range(c.primitive, c.start, c.count, &first);
        EXPECT_EQ(number, c.number) << c.start << " " << c.count;
        // With nothing to draw, the first index has no meaning and is not compared.
        if (number) {
            EXPECT_EQ(first, c.first) << c.start << " " << c.count;
        }
    }
}

TEST_F(D3DShader, VerticesAreRepackedWhereDirect3DCannotReadThem)
{
    // Position as two shorts at 0, three normalised shorts at 4, three
    // normalised bytes at 10 (an offset not a multiple of 4) and, where the
    // device reads three 32-bit integers (wine's does not), three bytes at 13.
    const bool int3 =
        d3d_check_format_support(DXGI_FORMAT_R32G32B32_SINT, D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER);
    // The members fill 16 bytes without padding: shorts at 0 and 4, bytes at 10 and 13. The format
    // offsets below depend on this, which the static_assert guards in part.
    struct Vertex {
        int16_t x, y;
        int16_t n[3];
        uint8_t nb[3];
        uint8_t b[3];
    } vertices[3] = {{-3, 7, {-32768, 0, 32767}, {0, 51, 255}, {0, 128, 255}},
                     {1, 2, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}},
                     {4, 5, {0, 0, 0}, {0, 0, 0}, {4, 5, 6}}};
    static_assert(sizeof(Vertex) == 16);
    const uint32_t format[] = {
        graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2S, 0),
        graphics_vertex_format_generic(0, 3, GRAPHICS_VERTEXDATA_NS, 4),
        graphics_vertex_format_generic(1, 3, GRAPHICS_VERTEXDATA_NUB, 10),
        int3 ? graphics_vertex_format_generic(2, 3, GRAPHICS_VERTEXDATA_UB, 13) : 0, 0};
    D3DSysPrimitive *p = d3d_sys_graphics_create_primitive(
        GRAPHICS_PRIMITIVE_TRIANGLES, vertices, format, sizeof(Vertex), 3, nullptr, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    // After repacking each component takes four bytes: two for the position make 8, and each group
    // of three makes 12. The vertex grows from 16 to 32 bytes, or to 44 with the integer group.
    const int size = int3 ? 8 + 12 + 12 + 12 : 8 + 12 + 12;
    EXPECT_EQ(p->vertex_size, size);
    EXPECT_EQ(p->position_count, 2);
    const std::vector<uint8_t> bytes = read_buffer(p->vertex_buffer);
    ASSERT_EQ(bytes.size(), 3u * size);
    // The first 32 bytes are the first vertex: two position values, three from the shorts and
    // three from the bytes.
    float f[8];
    memcpy(f, bytes.data(), sizeof(f));
    // Normalised shorts follow the formula below: -32768 gives -65535 / 65535 = -1, 0 gives 1 /
    // 65535 and 32767 gives 1. The position shorts keep their values, and the byte 51 becomes 51 /
    // 255 = 0.2.
    static const float expected[8] = {-3, 7, -1, 1 / 65535.0f, 1, 0, 0.2f, 1};
    for (int i = 0; i < 8; i++) {
        EXPECT_FLOAT_EQ(f[i], expected[i]) << i;  // shorts s as (2s + 1) / 65535
    }
    if (int3) {
        int32_t n[3];
        // The integer group follows at 8 + 12 + 12 = 32 and is widened without being scaled to the
        // range 0 to 1.
        memcpy(n, bytes.data() + 32, sizeof(n));
        EXPECT_EQ(n[0], 0);
        EXPECT_EQ(n[1], 128);
        EXPECT_EQ(n[2], 255);
    }
    d3d_sys_graphics_destroy_primitive(p);

    // Float data at an offset of 2 is moved too.
    const uint32_t odd[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 2), 0};
    float data[3][3] = {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
    p = d3d_sys_graphics_create_primitive(GRAPHICS_PRIMITIVE_TRIANGLES, data, odd, 12, 3, nullptr,
                                          0, 0, 0);
    ASSERT_NE(p, nullptr);
    // Only the two position floats are copied, so the stride drops from 12 to 8 bytes.
    EXPECT_EQ(p->vertex_size, 8);
    d3d_sys_graphics_destroy_primitive(p);
}

/*------------------------ Shader objects and pipelines --------------------*/

TEST_F(D3DShader, AttributeNamesAreRefusedOrBound)
{
    // The attribute table is shared by the whole back end, so the test begins and ends with an
    // empty one.
    d3d_sys_shader_clear_attributes();
    int count = -1;
    // The steps build on each other and must stay in order. The count is the highest bound index
    // plus one: a name at 5 makes it 6, and clearing that one brings it back to 3 for the name at
    // 2.
    static const struct {
        int index;
        const char *name;
        int result;
        const char *bound;  // at `index` afterwards
        int count;
    } steps[] = {
        {2, "NORMAL", 1, "NORMAL", 3},
        {5, "WEIGHT", 1, "WEIGHT", 6},
        {5, nullptr, 1, nullptr, 3},  // back to the highest remaining
        {4, "SV_Position", 0, nullptr, 3},
        {4, "POSITION", 0, nullptr, 3},
        {4, "NORMAL", 0, nullptr, 3},  // bound at 2 already
        {2, "TANGENT", 1, "TANGENT", 3},
        {2, "COLOR", 0, nullptr, 0},  // the refusal also unbinds
        {32, "NORMAL", 0, nullptr, 0},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(d3d_sys_shader_set_attribute(s.index, s.name), s.result) << s.index;
        // Looks up the binding after each step, refused ones included, because a refusal can also
        // remove the name that was there.
        const char *bound = d3d_shader_attribute_binding(s.index, &count);
        EXPECT_STREQ(bound, s.bound) << s.index;
        EXPECT_EQ(count, s.count) << s.index;
    }
    d3d_sys_shader_bind_standard_attribute(SHADER_ATTRIBUTE_TEXCOORD, 7);
    EXPECT_STREQ(d3d_shader_attribute_binding(7, &count), "TEXCOORD");
    EXPECT_EQ(count, 8);
    d3d_sys_shader_bind_standard_attribute(SHADER_ATTRIBUTE_COLOR, 40);
    d3d_sys_shader_clear_attributes();
    EXPECT_EQ(d3d_shader_attribute_binding(7, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// The offset fills bytes 0 to 15 of the block, so the matrix starts at 16.
const char vertex_source[] =
    "cbuffer uniforms: register(b0) { float4 offset; row_major float4x4 m; };\n"
    "float4 main(float4 p: POSITION): SV_Position { return mul(p, m) + offset; }\n";
const char pixel_source[] =
    "cbuffer uniforms: register(b0) { float4 color; float scale; int mode; };\n"
    "float4 main(float4 p: SV_Position): SV_Target { return color * scale + mode; }\n";
const char plain_pixel_source[] =
    "float4 main(float4 p: SV_Position): SV_Target { return float4(1, 0, 0, 1); }\n";

TEST_F(D3DShader, UniformsKeepEveryValueOfTheirBlock)
{
    D3DSysShader *ps = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, pixel_source,
                                             int(strlen(pixel_source)), 0);
    ASSERT_NE(ps, nullptr);
    const int color = d3d_sys_shader_get_uniform_id(ps, "color");
    const int scale = d3d_sys_shader_get_uniform_id(ps, "scale");
    const int mode = d3d_sys_shader_get_uniform_id(ps, "mode");
    // An id is the byte offset in the block plus one, which keeps 0 free for an unknown name:
    // color is at 0, scale at 16 and mode at 20.
    EXPECT_EQ(color, 1);
    EXPECT_EQ(scale, 17);
    EXPECT_EQ(mode, 21);
    EXPECT_EQ(d3d_sys_shader_get_uniform_id(ps, "missing"), 0);
    const Vector4f value = {0.25f, 0.5f, 0.75f, 1};
    d3d_sys_shader_set_uniform_vec4(ps, color, &value);
    d3d_sys_shader_set_uniform_float(ps, scale, 2.0f);
    d3d_sys_shader_set_uniform_int(ps, mode, -3);
    d3d_sys_shader_set_uniform_vec4(ps, 0, &value);    // unknown: nothing
    d3d_sys_shader_set_uniform_vec4(ps, 1000, &value);  // past the block: nothing
    // Read from the GPU buffer after three separate calls, so each call must have kept what the
    // others had written.
    const std::vector<uint8_t> block = read_buffer(ps->uniforms);
    // Four floats, one float and one integer take 24 bytes; the buffer may be larger.
    ASSERT_GE(block.size(), 24u);
    float floats[5];
    int32_t integer;
    memcpy(floats, block.data(), sizeof(floats));
    memcpy(&integer, block.data() + 20, 4);
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(floats[3], 1.0f);
    EXPECT_EQ(floats[4], 2.0f);
    EXPECT_EQ(integer, -3);

    D3DSysShader *plain = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, plain_pixel_source,
                                                int(strlen(plain_pixel_source)), 0);
    ASSERT_NE(plain, nullptr);
    // None of these names is a uniform of this shader; main exists in it, but as a function.
    for (const char *name : {"color", "uniforms", "main"}) {
        EXPECT_EQ(d3d_sys_shader_get_uniform_id(plain, name), 0) << name;
    }
    d3d_sys_shader_set_uniform_float(plain, 1, 1.0f);  // no block: nothing
    d3d_sys_shader_destroy(plain);
    d3d_sys_shader_destroy(ps);

    // Failed compiles make nothing.
    EXPECT_EQ(d3d_sys_shader_create(SHADER_TYPE_VERTEX, "float4 main(", 12, 0), nullptr);
    int size = 0;
    // Compiling without creating an object must fail in the same way.
    EXPECT_EQ(d3d_sys_shader_compile(SHADER_TYPE_FRAGMENT, "nonsense", 8, &size), nullptr);
}

TEST_F(D3DShader, PipelinesLoseDestroyedShaders)
{
    // The switch has to be on while a shader is created for its binary to be kept. It goes off
    // before the copy is made, which is why the copy has none.
    d3d_sys_shader_enable_get_binary(1);
    D3DSysShader *vs = d3d_sys_shader_create(SHADER_TYPE_VERTEX, vertex_source,
                                             int(strlen(vertex_source)), 0);
    D3DSysShader *ps = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, plain_pixel_source,
                                             int(strlen(plain_pixel_source)), 0);
    d3d_sys_shader_enable_get_binary(0);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    // The kept binary makes the same shader again.
    int size = 0;
    // The binary belongs to the caller and can be freed as soon as the copy exists.
    void *binary = d3d_sys_shader_get_binary(vs, &size);
    ASSERT_NE(binary, nullptr);
    D3DSysShader *copy = d3d_sys_shader_create(SHADER_TYPE_VERTEX, binary, size, 1);
    mem_free(binary);
    ASSERT_NE(copy, nullptr);
    // The matrix is found at offset 16 again, so uniform names survive the way through the binary.
    EXPECT_EQ(d3d_sys_shader_get_uniform_id(copy, "m"), 17);
    EXPECT_EQ(d3d_sys_shader_get_binary(copy, &size), nullptr);  // not kept any more

    // The vertex shader comes first. Swapped stages are refused, and so are two vertex shaders.
    EXPECT_EQ(d3d_sys_shader_pipeline_create(ps, vs), nullptr);
    EXPECT_EQ(d3d_sys_shader_pipeline_create(vs, copy), nullptr);
    // Three pipelines share their shaders in different ways, so that destroying one shader has to
    // reach some of them and spare another.
    D3DSysShaderPipeline *first = d3d_sys_shader_pipeline_create(vs, ps);
    D3DSysShaderPipeline *second = d3d_sys_shader_pipeline_create(copy, ps);
    D3DSysShaderPipeline *third = d3d_sys_shader_pipeline_create(vs, ps);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    d3d_sys_shader_pipeline_apply(first);
    ID3D11VertexShader *bound = nullptr;
    // VSGetShader adds a reference to the shader it returns, which has to be released or the
    // shader would stay alive after its destruction.
    d3d_context->VSGetShader(&bound, nullptr, nullptr);
    EXPECT_EQ(bound, vs->vs);
    if (bound) {
        bound->Release();
    }

    // vs goes: the first and third pipelines lose it, the second keeps both.
    d3d_sys_shader_destroy(vs);
    EXPECT_EQ(first->vertex_shader, nullptr);
    EXPECT_EQ(third->vertex_shader, nullptr);
    // Only the destroyed stage is cleared; the pixel shader remains but does not make the pipeline
    // usable.
    EXPECT_EQ(first->pixel_shader, ps);
    EXPECT_EQ(second->vertex_shader, copy);
    d3d_sys_shader_pipeline_apply(second);
    d3d_sys_shader_pipeline_apply(first);  // inert: the second stays applied
    d3d_context->VSGetShader(&bound, nullptr, nullptr);
    EXPECT_EQ(bound, copy->vs);
    if (bound) {
        bound->Release();
    }
    // This pipeline is not the applied one, so destroying it does not have to touch the device.
    d3d_sys_shader_pipeline_destroy(first);
    d3d_sys_shader_pipeline_destroy(second);
    // Destroying the applied pipeline empties both stages.
    d3d_context->VSGetShader(&bound, nullptr, nullptr);
    EXPECT_EQ(bound, nullptr);
    d3d_sys_shader_destroy(ps);
    // The third pipeline has now lost both shaders and can still be destroyed.
    EXPECT_EQ(third->pixel_shader, nullptr);
    d3d_sys_shader_pipeline_destroy(third);
    d3d_sys_shader_destroy(copy);
}

// Objects made on one device cannot be used on another. The calls below must notice this by
// themselves, since the old pointers are still in the caller's hands.
TEST_F(D3DShader, ObjectsOfAnOlderDeviceAreInert)
{
    float vertices[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
    D3DSysPrimitive *quad = d3d_sys_graphics_create_primitive(
        GRAPHICS_PRIMITIVE_QUADS, vertices, format, 8, 4, nullptr, 0, 0, 0);
    D3DSysShader *vs = d3d_sys_shader_create(SHADER_TYPE_VERTEX, vertex_source,
                                             int(strlen(vertex_source)), 0);
    D3DSysShader *ps = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, pixel_source,
                                             int(strlen(pixel_source)), 0);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    D3DSysShaderPipeline *pipeline = d3d_sys_shader_pipeline_create(vs, ps);
    ASSERT_NE(pipeline, nullptr);

    // A new device: every old object answers nothing and is only freed.
    d3d_destroy_context();
    // Also leaves the suite with a working context for the tests and the teardown that follow.
    ASSERT_TRUE(d3d_create_context(window, WIDTH, HEIGHT, 0, 0, 0));
    d3d_sys_graphics_draw_primitive(quad, 0, -1);
    EXPECT_EQ(d3d_sys_shader_get_uniform_id(ps, "scale"), 0);
    // 17 is the id that scale has in this shader, so the call is refused for the device and not
    // for the id.
    d3d_sys_shader_set_uniform_float(ps, 17, 1.0f);
    d3d_sys_shader_pipeline_apply(pipeline);
    ID3D11PixelShader *bound = nullptr;
    d3d_context->PSGetShader(&bound, nullptr, nullptr);
    // A new context has no shader bound, and applying the old pipeline must leave it that way.
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(d3d_sys_shader_pipeline_create(vs, ps), nullptr);
    // Destroying is still required: the objects own memory that the new device knows nothing
    // about.
    d3d_sys_shader_pipeline_destroy(pipeline);
    d3d_sys_shader_destroy(vs);
    d3d_sys_shader_destroy(ps);
    d3d_sys_graphics_destroy_primitive(quad);
}

/*-------------------------------- Compilers -------------------------------*/

const char *const *offered_compilers;

// Stands in for LoadLibraryA. A name that starts with the 12 characters of d3dcompiler_ is loaded
// only if it is on the offered list; other libraries pass through untouched.
HMODULE offer_some(const char *name)
{
    if (strncmp(name, "d3dcompiler_", 12) == 0) {
        bool offered = false;
        for (const char *const *n = offered_compilers; *n; n++) {
            offered |= strcmp(*n, name) == 0;
        }
        if (!offered) {
            return nullptr;
        }
    }
    return LoadLibraryA(name);
}

TEST(D3DCompilerChoice, NewestCompilerFirstAndItsReflection)
{
    // The lists end with a null pointer, where the loop in offer_some stops.
    static const char *const all[] = {"d3dcompiler_47.dll", "d3dcompiler_46.dll",
                                      "d3dcompiler_43.dll", nullptr};
    static const char *const no_47[] = {"d3dcompiler_46.dll", "d3dcompiler_43.dll", nullptr};
    static const char *const only_43[] = {"d3dcompiler_43.dll", nullptr};
    static const char *const none[] = {nullptr};
    // Each row takes away the newest compiler of the row before, and the choice must fall to the
    // next older one. The compilers on offer have to be installed for their rows to pass.
    static const struct {
        const char *const *offered;
        const char *chosen;
    } cases[] = {{all, "d3dcompiler_47.dll"},
                 {no_47, "d3dcompiler_46.dll"},
                 {only_43, "d3dcompiler_43.dll"},
                 {none, nullptr}};
    // Set before the library is opened, because the choice is made while opening.
    d3d_set_library_loader_for_test(offer_some);
    for (const auto &c : cases) {
        offered_compilers = c.offered;
        // Without a compiler the library does not open at all.
        EXPECT_EQ(d3d_open_library(), c.chosen ? 1 : 0);
        // Two null pointers count as equal here, which covers the last row.
        EXPECT_STREQ(d3dcompiler_name, c.chosen);
        if (c.chosen && strcmp(c.chosen, "d3dcompiler_43.dll") == 0) {
            // The older compiler's reflection interface finds the uniforms.
            HWND window = make_window();
            // Needs its own window and context, as the fixture's are not available outside its
            // suite.
            ASSERT_TRUE(d3d_create_context(window, WIDTH, HEIGHT, 0, 0, 0));
            D3DSysShader *ps = d3d_sys_shader_create(SHADER_TYPE_FRAGMENT, pixel_source,
                                                     int(strlen(pixel_source)), 0);
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(d3d_sys_shader_get_uniform_id(ps, "scale"), 17);
            d3d_sys_shader_destroy(ps);
            d3d_destroy_context();
            DestroyWindow(window);
        }
        // Closed after every row, the failed one included, so that the next opening makes its
        // choice anew.
        d3d_close_library();
    }
    // Puts the normal loader back, since the setting is global and would outlast this test.
    d3d_set_library_loader_for_test(nullptr);
}

}  // namespace
