// Input layouts of the Direct3D 11 back end, cached by content.  A layout
// needs vertex shader bytecode whose input signature matches it: a fixed
// container patched with the element names and types, trusted once it
// agrees with what the compiler makes of the same declaration, else the
// compiler's own container for that declaration.

#include <cstring>
#include <initializer_list>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// Turns arrays of vertex element descriptions into input layouts and remembers them in a hash
// table. d3d_inputlayout_get looks for an equal entry and on a miss calls create_input_layout,
// which patches a copy of the template, compiles an equivalent HLSL declaration and compares the
// two containers. The matching template, or else the compiler's output, then supplies the
// signature for CreateInputLayout. The cache holds one reference to each stored layout and every
// caller receives another, so d3d_inputlayout_free_all drops only the cache's share.
constexpr int MAX_INPUTS = 32;
// Counts the terminator, so names have at most 15 characters; the template's name slots are 16
// bytes apart to agree with it.
constexpr int NAME_SIZE = 16;
constexpr int CACHE_SIZE = 8191;

// The first entry of a bucket lies in the table itself and later ones are chained from the heap. A
// null layout in the first marks the whole bucket empty.
struct ILCacheEntry {
    ILCacheEntry *next;
    ID3D11InputLayout *layout;
    int num_inputs;
    struct {
        char name[NAME_SIZE];
        DXGI_FORMAT format;
        int offset;
    } input_elements[MAX_INPUTS];
};

ILCacheEntry il_cache[CACHE_SIZE];

/*-------------------------------- Checksum --------------------------------*/

const uint32_t initial_state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

uint32_t rotl(uint32_t value, int bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate answer for zero bits.
    return bits ? value << bits | value >> (32 - bits) : value;
}

uint32_t rotr(uint32_t value, int bits)
{
    return rotl(value, (32 - bits) & 31);
}

// The MD5 compression function over one 64-byte block.
void md5_block(uint32_t state[4], const uint8_t *block)
{
    static const uint32_t constants[64] = {
        0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613,
        0xFD469501, 0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193,
        0xA679438E, 0x49B40821, 0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D,
        0x02441453, 0xD8A1E681, 0xE7D3FBC8, 0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED,
        0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A, 0xFFFA3942, 0x8771F681, 0x6D9D6122,
        0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70, 0x289B7EC6, 0xEAA127FA,
        0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665, 0xF4292244,
        0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
        0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB,
        0xEB86D391};
    static const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t x[16];
    for (int i = 0; i < 16; i++) {
        // Words are assembled from single bytes, which gives little-endian order on any host and
        // needs no alignment.
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8
               | uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Four rounds of sixteen steps, each round with its own mixing function, word order and
    // shifts. Step 17, for example, is in round 1 and takes word (5 * 17 + 1) % 16 = 6 with a
    // shift of 9.
    for (int i = 0; i < 64; i++) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const uint32_t next = b + rotl(a + f + constants[i] + x[g], shifts[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the incoming state chains the blocks, so they must be fed in order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void put_le32(uint8_t *p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

/*------------------------------- The template -----------------------------*/

constexpr int TEMPLATE_SIZE = 1632;
constexpr int ISGN_DATA = 100;   // data of the input signature
// The signature data is an 8-byte header, 32 records of 24 bytes and then the names: 8 + 32 * 24 =
// 776 = 0x308. With 32 slots of 16 bytes it ends at 1288, the size written in the chunk header. A
// change to MAX_INPUTS or NAME_SIZE moves all of this and every later chunk.
constexpr int NAMES_AT = 0x308;  // name slots, from the signature data
constexpr int STAT_DATA = 1516;
constexpr int STAT_WORD_19 = STAT_DATA + 19 * 4;

uint8_t bytecode_template[TEMPLATE_SIZE];

void put_words(uint8_t *p, std::initializer_list<uint32_t> words)
{
    for (uint32_t w : words) {
        put_le32(p, w);
        p += 4;
    }
}

void build_template(void)
{
    // The first byte doubles as the "already built" mark, so the work is done once per process.
    if (bytecode_template[0] == 'D') {
        return;
    }
    uint8_t *t = bytecode_template;
    memset(t, 0, TEMPLATE_SIZE);
    memcpy(t, "DXBC", 4);
    // Version, total size, chunk count and the five chunk offsets. Bytes 4 to 19, the checksum,
    // stay zero here because the container is not final until create_input_layout has patched it.
    put_words(t + 20, {1, TEMPLATE_SIZE, 5, 52, 92, 1388, 1440, 1508});
    memcpy(t + 52, "RDEF", 4);
    put_words(t + 56, {32, 0, 0, 0, 28, 0xFEFF0400, 0x4100, 28});
    memcpy(t + 88, "Qrn", 4);
    memcpy(t + 92, "ISGN", 4);
    put_words(t + 96, {1288, 0, 8});
    // All 32 records are prepared with their name offset and register number. Component type, mask
    // and name are filled in per layout, and the count at the start of the data decides how many
    // records are valid.
    for (int i = 0; i < MAX_INPUTS; i++) {
        put_words(t + ISGN_DATA + 8 + 24 * i, {uint32_t(NAMES_AT + 16 * i), 0, 0, 0, uint32_t(i)});
    }
    memcpy(t + 1388, "OSGN", 4);
    put_words(t + 1392, {44, 1, 8, 32, 0, 1, 3, 0, 0x0F});
    // Twelve bytes include the terminator. The name offset 32 in the words above leads here, as
    // the chunk's data starts at 1396.
    memcpy(t + 1428, "SV_Position", 12);
    memcpy(t + 1440, "SHDR", 4);
    // vs_4_0: dcl_output_siv o0.xyzw, position; mov o0.xyzw, l(0,0,0,0); ret
    put_words(t + 1444, {60, 0x00010040, 15, 0x04000067, 0x001020F2, 0, 1, 0x08000036,
                         0x001020F2, 0, 0x00004002, 0, 0, 0, 0, 0x0100003E});
    memcpy(t + 1508, "STAT", 4);
    put_le32(t + 1512, 116);
    put_le32(t + STAT_DATA, 2);
    put_le32(t + STAT_DATA + 12, 1);
    put_le32(t + STAT_DATA + 28, 1);
    put_le32(t + STAT_WORD_19, 1);
}

struct FormatPatch {
    const char *hlsl_type;
    uint32_t component_type;  // 3 float, 2 signed, 1 unsigned integer
    uint8_t mask;
};

// Integer inputs carry the compiler's own component types (signed 2,
// unsigned 1), so that they can match it.
bool format_patch(DXGI_FORMAT format, FormatPatch *patch)
{
    // The labels are DXGI_FORMAT values, grouped by the type the shader sees: 2, 13 and 28 all
    // arrive as float4. The mask has one bit per component, so three components give 0x07. A
    // format not listed makes create_input_layout give up.
    switch (static_cast<int>(format)) {
    case 2: case 13: case 28: *patch = {"float4", 3, 0x0F}; return true;
    case 4: case 14: *patch = {"int4", 2, 0x0F}; return true;
    case 30: *patch = {"uint4", 1, 0x0F}; return true;
    case 6: *patch = {"float3", 3, 0x07}; return true;
    case 8: *patch = {"int3", 2, 0x07}; return true;
    case 16: case 37: case 49: *patch = {"float2", 3, 0x03}; return true;
    case 18: case 38: *patch = {"int2", 2, 0x03}; return true;
    case 50: *patch = {"uint2", 1, 0x03}; return true;
    case 41: case 58: case 61: *patch = {"float", 3, 0x01}; return true;
    case 43: case 59: *patch = {"int", 2, 0x01}; return true;
    case 62: *patch = {"uint", 1, 0x01}; return true;
    default: return false;
    }
}

uint32_t get_le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The data of chunk `index` of a container, with its size; null when the
// container does not hold it.
const uint8_t *chunk_data(const uint8_t *container, size_t size, uint32_t index,
                          uint32_t *size_ret)
{
    // The size test comes first so that the chunk count can be read at all and the subtractions of
    // 8 below cannot wrap.
    if (size < 32 || 32 + 4 * size_t(index) + 4 > size || index >= get_le32(container + 28)) {
        return nullptr;
    }
    const uint32_t offset = get_le32(container + 32 + 4 * index);
    // Compared by subtraction because offset plus size could overflow. In a container of 1632
    // bytes the highest offset accepted is 1624, which leaves room for just the tag and a size of
    // zero.
    if (offset > size - 8 || get_le32(container + offset + 4) > size - 8 - offset) {
        return nullptr;
    }
    *size_ret = get_le32(container + offset + 4);
    return container + offset + 8;
}

bool chunk_is(const uint8_t *data, const char *tag)
{
    // Works only on pointers from chunk_data, where tag and size are the eight bytes before the
    // data.
    return memcmp(data - 8, tag, 4) == 0;
}

// The checks of the patched template against the compiler's container; the
// first failure's text is kept only for a debugger.
char compare_failure[32];

// Always returns false, so that a check can record its text and leave in one statement. The text
// serves as a format only when an index is given.
bool fail(const char *text, int index = -1)
{
    if (index >= 0) {
        strformat(compare_failure, sizeof(compare_failure), text, index);
    } else {
        strformat(compare_failure, sizeof(compare_failure), "%s", text);
    }
    return false;
}

bool same_bytes(const uint8_t *a, uint32_t a_size, const uint8_t *b, uint32_t b_size)
{
    // Sizes are compared first, which keeps memcmp inside both buffers.
    return a_size == b_size && memcmp(a, b, a_size) == 0;
}

bool compare_with_compiler(const uint8_t *work, const uint8_t *compiled, size_t compiled_size,
                           int num_inputs)
{
    compare_failure[0] = 0;
    // The 32-byte minimum covers the header words read directly below.
    if (compiled_size < 32 || memcmp(compiled, "DXBC", 4) != 0) {
        return fail("Header tag mismatch");
    }
    if (get_le32(compiled + 20) != get_le32(work + 20)) {
        return fail("Header version mismatch");
    }
    if (get_le32(compiled + 28) != get_le32(work + 28)) {
        return fail("Header section count mismatch");
    }
    uint32_t size_w, size_c;
    const uint8_t *w = chunk_data(work, TEMPLATE_SIZE, 0, &size_w);
    const uint8_t *c = chunk_data(compiled, compiled_size, 0, &size_c);
    if (!c || !chunk_is(c, "RDEF")) {
        return fail("RDEF tag mismatch");
    }
    // Only the fixed 28 bytes are compared; the creator string that follows them is "Qrn" in the
    // template and differs in a compiler's container.
    if (size_c < 28 || memcmp(w, c, 28) != 0) {
        return fail("RDEF mismatch");
    }
    w = chunk_data(work, TEMPLATE_SIZE, 1, &size_w);
    c = chunk_data(compiled, compiled_size, 1, &size_c);
    if (!c || !chunk_is(c, "ISGN")) {
        return fail("ISGN tag mismatch");
    }
    if (size_c < 8 || memcmp(w, c, 8) != 0) {
        return fail("ISGN header mismatch");
    }
    for (int i = 0; i < num_inputs; i++) {
        const uint32_t record = 8 + 24 * uint32_t(i);
        // The record's first word, the name offset, is left out because two containers may place
        // their names differently. The texts themselves are compared below.
        if (record + 24 > size_c || memcmp(w + record + 4, c + record + 4, 20) != 0) {
            return fail("ISGN input %d data mismatch", i);
        }
        const uint32_t name_w = get_le32(w + record), name_c = get_le32(c + record);
        // The length includes the terminator, so a name that is merely the start of the other does
        // not pass.
        const size_t length = strlen(reinterpret_cast<const char *>(w + name_w)) + 1;
        if (name_c >= size_c || length > size_c - name_c || memcmp(w + name_w, c + name_c, length) != 0) {
            return fail("ISGN input %d name mismatch", i);
        }
    }
    // These chunks do not depend on the inputs, so they have to agree byte for byte.
    static const char *const tags[] = {"OSGN", "SHDR", "STAT"};
    for (uint32_t i = 0; i < 3; i++) {
        w = chunk_data(work, TEMPLATE_SIZE, 2 + i, &size_w);
        c = chunk_data(compiled, compiled_size, 2 + i, &size_c);
        static const char *const texts[] = {"OSGN mismatch", "SHDR mismatch", "STAT mismatch"};
        if (!c || !chunk_is(c, tags[i]) || !same_bytes(w, size_w, c, size_c)) {
            return fail(texts[i]);
        }
    }
    uint32_t checksum[4];
    // The checksum covers everything after itself, from byte 20 on. Recomputing it over the
    // compiler's output also proves hlsl_checksum against a known result.
    hlsl_checksum(compiled + 20, int(compiled_size - 20), checksum);
    return memcmp(checksum, compiled + 4, 16) == 0 || fail("Checksum mismatch");
}

// HLSL reads a semantic's trailing digits as its index: "ATTRIBUTE3" is
// ATTRIBUTE with index 3, in every signature the compiler writes.
const char *split_name(const char *name, char buffer[NAME_SIZE], UINT *index_ret)
{
    const size_t length = strlen(name);
    size_t digits = length;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        digits--;
    }
    // A name without digits, made only of digits, or with more than four of them at the end is
    // passed on whole and the index is left alone. "ATTRIBUTE12" becomes "ATTRIBUTE" with 12 added
    // to the index.
    if (digits == 0 || digits == length || length - digits > 4) {
        return name;
    }
    memcpy(buffer, name, digits);
    buffer[digits] = 0;
    UINT index = 0;
    for (size_t i = digits; i < length; i++) {
        index = index * 10 + UINT(name[i] - '0');
    }
    *index_ret += index;
    return buffer;
}

ID3D11InputLayout *create_input_layout(const D3D11_INPUT_ELEMENT_DESC *elements, int num_inputs)
{
    // The compiler is required even when the template would do, since nothing else can confirm it.
    if (num_inputs > MAX_INPUTS || num_inputs < 1 || !p_D3DCompile || !d3d_device) {
        return nullptr;
    }
    build_template();
    uint8_t work[TEMPLATE_SIZE];
    // Patching a copy keeps the shared template ready for the next layout.
    memcpy(work, bytecode_template, TEMPLATE_SIZE);
    char declaration[4096];
    int length = strformat(declaration, sizeof(declaration), "float4 main(");
    for (int i = 0; i < num_inputs; i++) {
        FormatPatch patch;
        const char *name = elements[i].SemanticName;
        // The length test protects the 16-byte name slot that the name is copied into below.
        if (!format_patch(elements[i].Format, &patch) || !name || strlen(name) >= NAME_SIZE) {
            return nullptr;
        }
        uint8_t *record = work + ISGN_DATA + 8 + 24 * i;
        put_le32(record + 12, patch.component_type);
        record[20] = patch.mask;
        memcpy(work + ISGN_DATA + NAMES_AT + 16 * i, name, strlen(name) + 1);
        // Builds the same inputs as source text. A float3 "POS" and a float2 "TEX" give "float4
        // main(float3 input0: POS,", a line break and "float2 input1: TEX".
        length += strformat(declaration + length, int(sizeof(declaration)) - length,
                            "%s%s input%d: %s", i ? ",\n" : "", patch.hlsl_type, i, name);
        // A full buffer ends the attempt here, before the remaining size passed to the next call
        // can go negative.
        if (length >= int(sizeof(declaration))) {
            return nullptr;
        }
    }
    put_le32(work + ISGN_DATA, uint32_t(num_inputs));
    uint32_t checksum[4];
    // Has to follow the last patch, as any later change to the bytes from 20 on would invalidate
    // it.
    hlsl_checksum(work + 20, TEMPLATE_SIZE - 20, checksum);
    memcpy(work + 4, checksum, 16);
    if (!strformat_check(declaration + length, int(sizeof(declaration)) - length,
                         "): SV_Position {return float4(0.0f,0.0f,0.0f,0.0f);}")) {
        return nullptr;
    }
    length += int(strlen(declaration + length));

    ID3DBlob *compiled = nullptr;
    if (FAILED(p_D3DCompile(declaration, size_t(length), nullptr, nullptr, nullptr, "main",
                            "vs_4_0", 0x4000, 0, &compiled, nullptr))
        || !compiled) {
        // A blob may come back even with a failure code, and it still has to be released.
        if (compiled) {
            compiled->Release();
        }
        return nullptr;
    }
    const uint8_t *code = static_cast<const uint8_t *>(compiled->GetBufferPointer());
    const size_t code_size = compiled->GetBufferSize();
    // One compiler counts a statistic differently from the others.
    if (d3dcompiler_name && strcmp(d3dcompiler_name, "d3dcompiler_46.dll") == 0) {
        put_le32(work + STAT_WORD_19, 2);
    }
    const bool matches = compare_with_compiler(work, code, code_size, num_inputs);
    // Puts back the value that the checksum was computed with. The 2 is there for the comparison
    // alone and must not reach CreateInputLayout.
    put_le32(work + STAT_WORD_19, 1);
    // A compiler whose containers differ from the template (wine's has no
    // statistics chunk) still made a signature for exactly these inputs, in
    // its own reading of the names.
    D3D11_INPUT_ELEMENT_DESC split[MAX_INPUTS];
    // Holds the shortened names that split points to, so it must live until CreateInputLayout has
    // returned.
    char split_names[MAX_INPUTS][NAME_SIZE];
    if (!matches) {
        for (int i = 0; i < num_inputs; i++) {
            split[i] = elements[i];
            split[i].SemanticName = split_name(elements[i].SemanticName, split_names[i],
                                               &split[i].SemanticIndex);
        }
    }
    const void *bytecode = matches ? static_cast<const void *>(work) : code;
    const size_t bytecode_size = matches ? TEMPLATE_SIZE : code_size;
    ID3D11InputLayout *layout = nullptr;
    // Elements must be named as the chosen signature names them: whole for the template, which
    // stores "ATTRIBUTE3" with index 0, and split into name and index for the compiler's
    // container.
    if (FAILED(d3d_device->CreateInputLayout(matches ? elements : split, UINT(num_inputs),
                                             bytecode, bytecode_size, &layout))) {
        layout = nullptr;
    }
    // The bytecode may point into this blob, so it is released only after the layout has been
    // made.
    compiled->Release();
    return layout;
}

// Collisions are allowed, since entry_matches has the last word. A single element "A" with format
// 2 and offset 0 gives 65, rotated to 16640, with the format 16642, rotated again to 4260352,
// which is bucket 1032 of 8191.
uint32_t hash_format(const D3D11_INPUT_ELEMENT_DESC *elements, int num_inputs)
{
    uint32_t hash = 0;
    for (int i = 0; i < num_inputs; i++) {
        uint32_t v = 0;
        const char *name = elements[i].SemanticName ? elements[i].SemanticName : "";
        for (const char *s = name; *s; s++) {
            v = (2 * v) ^ uint32_t(int32_t(static_cast<signed char>(*s)));
        }
        if (*name) {
            v = rotl(v, 8);
        }
        v ^= uint32_t(elements[i].Format);
        // Rotating the running value makes the order of the elements count.
        hash = rotr(hash, 5) ^ elements[i].AlignedByteOffset ^ rotl(v, 8);
    }
    return hash;
}

// The key is the element count with each name, format and offset, in order. The other fields of
// the description take no part, neither here nor in the hash.
bool entry_matches(const ILCacheEntry &entry, const D3D11_INPUT_ELEMENT_DESC *elements,
                   int num_inputs)
{
    if (entry.num_inputs != num_inputs) {
        return false;
    }
    for (int i = 0; i < num_inputs; i++) {
        const auto &stored = entry.input_elements[i];
        if (strcmp(stored.name, elements[i].SemanticName) != 0 || stored.format != elements[i].Format
            || stored.offset != int(elements[i].AlignedByteOffset)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// MD5 with its own padding: the bit count opens the last block instead of closing it, and the last
// word is twice the byte count plus one. The template's 1612 bytes give 25 full blocks and a rest
// of 12, with 12896 in the first word, 0x80 at byte 16 and 3225 in the last word. Null data or a
// negative size leaves checksum_ret untouched.
void hlsl_checksum(const void *data, int size, uint32_t checksum_ret[4])
{
    if (!data || size < 0) {
        return;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    uint32_t state[4];
    memcpy(state, initial_state, sizeof(state));
    const uint32_t length = uint32_t(size);
    const uint32_t full = length & ~63u;
    for (uint32_t pos = 0; pos < full; pos += 64) {
        md5_block(state, bytes + pos);
    }
    const uint32_t rest = length - full;
    uint8_t block[64] = {};
    // A rest of 55 still fits: four bytes of length, the data, and 0x80 at byte 59, just before
    // the final word.
    if (rest < 56) {
        put_le32(block, length * 8);
        memcpy(block + 4, bytes + full, rest);
        block[4 + rest] = 0x80;
        put_le32(block + 60, 2 * length + 1);
        md5_block(state, block);
    } else {
        // From 56 to 63 bytes the data and the 0x80 mark fill a block of their own, and the two
        // length words go into a further, otherwise empty one.
        memcpy(block, bytes + full, rest);
        block[rest] = 0x80;
        md5_block(state, block);
        memset(block, 0, sizeof(block));
        put_le32(block, length * 8);
        put_le32(block + 60, 2 * length + 1);
        md5_block(state, block);
    }
    memcpy(checksum_ret, state, sizeof(state));
}

// The layout returned carries a reference that the caller must release. Null means bad arguments
// or a failed creation; failures are not cached, so the next call tries again.
ID3D11InputLayout *d3d_inputlayout_get(const D3D11_INPUT_ELEMENT_DESC *elements, int num_inputs)
{
    if (!elements || num_inputs < 1 || num_inputs > MAX_INPUTS) {
        return nullptr;
    }
    // Must come before the lookup, because entry_matches passes the names straight to strcmp.
    for (int i = 0; i < num_inputs; i++) {
        if (!elements[i].SemanticName || strlen(elements[i].SemanticName) >= NAME_SIZE) {
            return nullptr;
        }
    }
    ILCacheEntry *bucket = &il_cache[hash_format(elements, num_inputs) % CACHE_SIZE];
    ILCacheEntry *tail = nullptr;
    // When the first entry is empty tail stays null, which tells the code below to fill the bucket
    // itself instead of chaining a new entry.
    if (bucket->layout) {
        for (ILCacheEntry *entry = bucket; entry; entry = entry->next) {
            if (entry_matches(*entry, elements, num_inputs)) {
                entry->layout->AddRef();
                return entry->layout;
            }
            tail = entry;
        }
    }
    ID3D11InputLayout *layout = create_input_layout(elements, num_inputs);
    if (!layout) {
        return nullptr;
    }
    ILCacheEntry *entry = bucket;
    if (tail) {
        entry = static_cast<ILCacheEntry *>(mem_alloc(sizeof(ILCacheEntry), 0, MEM_ALLOC_CLEAR));
        if (!entry) {
            return layout;  // answered uncached
        }
        tail->next = entry;
    }
    // The reference from creation goes to the caller, and this one belongs to the cache.
    layout->AddRef();
    entry->layout = layout;
    entry->num_inputs = num_inputs;
    for (int i = 0; i < num_inputs; i++) {
        strformat(entry->input_elements[i].name, NAME_SIZE, "%s", elements[i].SemanticName);
        entry->input_elements[i].format = elements[i].Format;
        entry->input_elements[i].offset = int(elements[i].AlignedByteOffset);
    }
    return layout;
}

// Layouts belong to the device that made them and the key knows nothing of devices, so the cache
// must be emptied before another device uses it. Layouts still held by callers survive through
// their own references.
void d3d_inputlayout_free_all(void)
{
    for (ILCacheEntry &bucket : il_cache) {
        // Only chained entries came from the heap; the first of each bucket is part of the table
        // and merely gives up its layout.
        ILCacheEntry *entry = bucket.next;
        while (entry) {
            ILCacheEntry *next = entry->next;
            if (entry->layout) {
                entry->layout->Release();
            }
            mem_free(entry);
            entry = next;
        }
        if (bucket.layout) {
            bucket.layout->Release();
        }
    }
    // Clears the released pointers, so that every bucket counts as empty again.
    memset(il_cache, 0, sizeof(il_cache));
}
