// The alpha test for a compiler that knows no `discard`: the pixel shader is
// compiled without it and the test is written into its shader model 4
// program, in front of the final move into the colour output.

#include <cstring>

#include <quarn/memory.h>

#include "sysdep/windows/d3d-shader.h"

namespace {

// Shader model 4 opcodes and operand fields used here.
constexpr uint32_t OP_DISCARD = 13;
constexpr uint32_t OP_GE = 29;
constexpr uint32_t OP_LT = 49;
constexpr uint32_t OP_CUSTOMDATA = 53;
constexpr uint32_t OP_MOV = 54;
constexpr uint32_t OP_RET = 62;
constexpr uint32_t OP_DCL_CONSTANT_BUFFER = 89;
constexpr uint32_t OP_DCL_GLOBAL_FLAGS = 106;
constexpr uint32_t OP_DCL_TEMPS = 104;
// With this bit set in the opcode token, discard fires when its operand is non-zero, which fits
// the all-ones result of a true comparison.
constexpr uint32_t TEST_NONZERO = 1u << 18;

constexpr uint32_t OPERAND_TEMP = 0;
constexpr uint32_t OPERAND_INPUT = 1;
constexpr uint32_t OPERAND_OUTPUT = 2;
constexpr uint32_t OPERAND_CONSTANT_BUFFER = 8;

constexpr uint32_t opcode_of(uint32_t token) { return token & 0x7FF; }
// Counts 32-bit words, the opcode token included.
constexpr uint32_t length_of(uint32_t token) { return (token >> 24) & 0x7F; }
constexpr uint32_t operand_type(uint32_t token) { return (token >> 12) & 0xFF; }

// A four-component operand with one index: mask, swizzle or one component.
constexpr uint32_t operand(uint32_t type, uint32_t mode, uint32_t select, uint32_t dims)
{
    // The leading 2 marks four components. For o0.xyzw this gives 2 | 0xF << 4 | 2 << 12 | 1 << 20
    // = 0x1020F2.
    return 2u | mode << 2 | select << 4 | type << 12 | dims << 20;
}
constexpr uint32_t MODE_MASK = 0, MODE_SWIZZLE = 1, MODE_SELECT1 = 2;

// alpha_ref: the third component of the third vector of cb0.
constexpr uint32_t REF_TOKEN = operand(OPERAND_CONSTANT_BUFFER, MODE_SELECT1, 2, 2);
// Vector index 2 is read, so the declaration must cover at least three vectors.
constexpr uint32_t CB_DECL_VECTORS = 3;

// Going through memcpy keeps the read valid at any alignment.
uint32_t word(const uint8_t *p)
{
    uint32_t value;
    memcpy(&value, p, 4);
    return value;
}

void put_word(uint8_t *p, uint32_t value)
{
    memcpy(p, &value, 4);
}

}  // namespace

// Returns a new mem_alloc block that the caller frees with mem_free; the input is left untouched.
// On failure the result is null, the reason goes to error_ret if given, and size_ret is not
// written. The comparison names the pixels to keep, so the inserted code discards on its opposite.
void *d3d_insert_alpha_test(const void *data, int size, GraphicsComparisonType comparison,
                            int *size_ret, const char **error_ret)
{
    const char *unused;
    // Binding to a local when the caller passes no error_ret lets each failure path assign without
    // a check.
    const char *&error = error_ret ? *error_ret : unused;
    const uint8_t *in = static_cast<const uint8_t *>(data);
    if (comparison < GRAPHICS_COMPARISON_LESS || comparison > GRAPHICS_COMPARISON_GREATER) {
        error = "alpha test: no comparison to insert";
        return nullptr;
    }
    // The size check comes first because the words at 24 (total size) and 28 (chunk count) are
    // read from the 32-byte header.
    if (!in || size < 32 || memcmp(in, "DXBC", 4) != 0 || word(in + 24) != uint32_t(size)) {
        error = "alpha test: not a shader container";
        return nullptr;
    }
    const uint32_t chunk_count = word(in + 28);
    // The cap of 64 also keeps the multiplication beside it from wrapping.
    if (chunk_count > 64 || 32 + 4 * chunk_count > uint32_t(size)) {
        error = "alpha test: bad chunk table";
        return nullptr;
    }
    uint32_t shdr = 0, shdr_size = 0;
    for (uint32_t i = 0; i < chunk_count; i++) {
        const uint32_t offset = word(in + 32 + 4 * i);
        // Subtracting from the size, known to be at least 32, avoids the wrap that adding to a
        // large offset could cause. The chunk's length is read only once its 8-byte header is
        // known to fit.
        if (offset > uint32_t(size) - 8 || word(in + offset + 4) > uint32_t(size) - 8 - offset) {
            error = "alpha test: chunk outside the container";
            return nullptr;
        }
        if (memcmp(in + offset, "SHDR", 4) == 0) {
            shdr = offset + 8;
            shdr_size = word(in + offset + 4);
        }
    }
    // The upper half of the version word is the program type, and zero means a pixel shader.
    if (!shdr || shdr_size < 8 || shdr_size % 4 || (word(in + shdr) >> 16) != 0) {
        error = "alpha test: no pixel shader program";
        return nullptr;
    }
    const uint32_t program_words = word(in + shdr + 4);
    if (program_words * 4 != shdr_size) {
        error = "alpha test: program length differs from its chunk";
        return nullptr;
    }

    // Walk the program: find the declarations to change and the final
    // `mov o0.xyzw, <register>` just before the closing `ret`.
    uint32_t cb_decl = 0, temps_decl = 0, insert_cb_at = 8, last = 0, before_last = 0;
    // Positions are byte offsets from the version word. Instructions start at 8, after the version
    // and length words, so 0 can stand for "not found".
    for (uint32_t pos = 8; pos < shdr_size;) {
        const uint32_t token = word(in + shdr + pos);
        uint32_t length = length_of(token);
        // Custom data blocks keep their length in the second word, since the seven-bit field is
        // too small for them.
        if (opcode_of(token) == OP_CUSTOMDATA && pos + 8 <= shdr_size) {
            length = word(in + shdr + pos + 4);
        }
        // A zero length would keep the loop in place forever, and an overlong one would carry it
        // past the program.
        if (length == 0 || length > (shdr_size - pos) / 4) {
            error = "alpha test: bad instruction length";
            return nullptr;
        }
        const uint32_t op = opcode_of(token);
        if (op == OP_DCL_CONSTANT_BUFFER && length == 4 && word(in + shdr + pos + 8) == 0) {
            cb_decl = pos;
        } else if (op == OP_DCL_TEMPS && length == 2) {
            temps_decl = pos;
        } else if (op == OP_DCL_GLOBAL_FLAGS && pos == insert_cb_at) {
            // Global flags at the head stay ahead of an inserted buffer declaration: a one-word
            // flags instruction moves the insertion point from 8 to 12.
            insert_cb_at = pos + 4 * length;
        }
        before_last = last;
        last = pos;
        pos += 4 * length;
    }
    // The test needs a scratch register, obtained by raising an existing count; no temporaries
    // declaration is ever inserted.
    if (!temps_decl) {
        error = "alpha test: the program declares no temporaries";
        return nullptr;
    }
    if (!last || word(in + shdr + last) != (OP_RET | 1u << 24) || !before_last) {
        error = "alpha test: the program does not end with a move and ret";
        return nullptr;
    }
    const uint8_t *mov = in + shdr + before_last;
    const uint32_t out_token = operand(OPERAND_OUTPUT, MODE_MASK, 0xF, 1);
    if (word(mov) != (OP_MOV | 5u << 24) || word(mov + 4) != out_token || word(mov + 8) != 0) {
        error = "alpha test: the last instruction is not a move into o0.xyzw";
        return nullptr;
    }
    const uint32_t source = word(mov + 12);
    const uint32_t source_type = operand_type(source);
    // Comparing all bits from 20 up with 1 demands a single immediate index and also rejects
    // extended operands, which carry modifiers such as negation.
    if ((source & 0x3) != 2 || ((source >> 2) & 3) != MODE_SWIZZLE || (source >> 20) != 1
        || (source_type != OPERAND_TEMP && source_type != OPERAND_INPUT)) {
        error = "alpha test: the colour does not come from a register";
        return nullptr;
    }
    // Swizzle .xyzw (0xE4) gives component 3, while .xyzx (0x24) gives 0.
    const uint32_t alpha_component = (source >> 10) & 3;  // the w of the swizzle
    // Alpha is read from the move's source because the test runs before o0 is written.
    const uint32_t alpha_token = operand(source_type, MODE_SELECT1, alpha_component, 1);
    const uint32_t alpha_index = word(mov + 16);

    // The declared count is also the first free index: with 2 temporaries, r0 and r1 are taken,
    // the test uses r2 and the count becomes 3.
    const uint32_t temp = word(in + shdr + temps_decl + 4);
    const uint32_t test_temp_dest = operand(OPERAND_TEMP, MODE_MASK, 0x1, 1);
    const uint32_t test_temp_src = operand(OPERAND_TEMP, MODE_SELECT1, 0, 1);
    uint32_t compare[8];
    // Discard conditions: GREATER_EQUAL gives alpha < ref, LESS gives alpha >= ref, LESS_EQUAL
    // gives ref < alpha, GREATER gives ref >= alpha. Only "lt" and "ge" are used, so the operand
    // order supplies the other two.
    const bool alpha_first =
        comparison == GRAPHICS_COMPARISON_GREATER_EQUAL || comparison == GRAPHICS_COMPARISON_LESS;
    const bool less_than =
        comparison == GRAPHICS_COMPARISON_GREATER_EQUAL || comparison == GRAPHICS_COMPARISON_LESS_EQUAL;
    compare[0] = (less_than ? OP_LT : OP_GE) | 8u << 24;
    compare[1] = test_temp_dest;
    compare[2] = temp;
    if (alpha_first) {
        compare[3] = alpha_token;
        compare[4] = alpha_index;
        compare[5] = REF_TOKEN;
        compare[6] = 0;
        compare[7] = 2;
    } else {
        compare[3] = REF_TOKEN;
        compare[4] = 0;
        compare[5] = 2;
        compare[6] = alpha_token;
        compare[7] = alpha_index;
    }
    const uint32_t discard[3] = {OP_DISCARD | TEST_NONZERO | 3u << 24, test_temp_src, temp};
    const uint32_t cb_declaration[4] = {OP_DCL_CONSTANT_BUFFER | 4u << 24,
                                        operand(OPERAND_CONSTANT_BUFFER, MODE_SWIZZLE, 0xE4, 2), 0,
                                        CB_DECL_VECTORS};
    // 32 + 12 = 44 bytes, or 60 with the buffer declaration; both are whole words, as the program
    // length requires.
    const uint32_t added = sizeof(compare) + sizeof(discard) + (cb_decl ? 0 : sizeof(cb_declaration));

    uint8_t *out = static_cast<uint8_t *>(mem_alloc(size + added, 0, 0));
    if (!out) {
        error = "alpha test: out of memory";
        return nullptr;
    }
    // Copy with the insertions, in order of position within the program.
    uint32_t from = 0, to = 0;
    // Takes an input offset. Calls must go in ascending order, or end - from wraps.
    auto copy_to = [&](uint32_t end) {
        memcpy(out + to, in + from, end - from);
        to += end - from;
        from = end;
    };
    if (!cb_decl) {
        copy_to(shdr + insert_cb_at);
        memcpy(out + to, cb_declaration, sizeof(cb_declaration));
        to += sizeof(cb_declaration);
    }
    copy_to(shdr + before_last);
    memcpy(out + to, compare, sizeof(compare));
    to += sizeof(compare);
    memcpy(out + to, discard, sizeof(discard));
    to += sizeof(discard);
    copy_to(uint32_t(size));

    // Sizes, offsets, the two declarations and the checksum.
    put_word(out + 24, size + added);
    for (uint32_t i = 0; i < chunk_count; i++) {
        const uint32_t offset = word(in + 32 + 4 * i);
        if (offset > shdr) {  // chunks behind the program move
            put_word(out + 32 + 4 * i, offset + added);
        }
    }
    // The chunk header counts bytes and the program header counts words, so 44 added bytes become
    // 11 words. Both fields lie ahead of the insertions and keep their input offsets.
    put_word(out + shdr - 4, shdr_size + added);
    put_word(out + shdr + 4, program_words + added / 4);
    if (cb_decl) {
        uint8_t *vectors = out + shdr + cb_decl + 12;
        // Only ever raised, so a shader that already declares more vectors keeps its count.
        if (word(vectors) < CB_DECL_VECTORS) {
            put_word(vectors, CB_DECL_VECTORS);
        }
    }
    // A declaration inserted at or before this one pushes it back by its 16 bytes.
    const uint32_t temps_at = shdr + temps_decl + (!cb_decl && temps_decl >= insert_cb_at ? 16 : 0);
    put_word(out + temps_at + 4, temp + 1);
    uint32_t checksum[4];
    // Must follow all other writes: it covers everything from byte 20, after the magic and the
    // checksum itself.
    hlsl_checksum(out + 20, size + added - 20, checksum);
    memcpy(out + 4, checksum, sizeof(checksum));
    *size_ret = int(size + added);
    return out;
}
