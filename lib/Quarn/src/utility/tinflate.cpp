// A resumable deflate decoder.  Every step that needs input saves its
// progress in the state and returns, so a stream can be fed in pieces of any
// size, down to single bytes.  While plenty of input and output room remain,
// literal/length and distance codes are decoded by a fast loop that needs no
// such care; the careful steps take over near either end.

#include "utility/tinflate.h"

#include <climits>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TINFLATE_CLMUL 1
#endif

namespace {

constexpr uint32_t crc_entry(uint32_t n)
{
    for (int bit = 0; bit < 8; bit++) {
        n = (n & 1) ? (n >> 1) ^ 0xEDB88320u : n >> 1;
    }
    return n;
}

}  // namespace

#define CRC_E(n) crc_entry(n)
#define CRC_ROW(b)                                                          \
    CRC_E(b + 0), CRC_E(b + 1), CRC_E(b + 2), CRC_E(b + 3), CRC_E(b + 4),   \
    CRC_E(b + 5), CRC_E(b + 6), CRC_E(b + 7), CRC_E(b + 8), CRC_E(b + 9),   \
    CRC_E(b + 10), CRC_E(b + 11), CRC_E(b + 12), CRC_E(b + 13),             \
    CRC_E(b + 14), CRC_E(b + 15)

extern const uint32_t crc32_table[256] = {
    CRC_ROW(0),   CRC_ROW(16),  CRC_ROW(32),  CRC_ROW(48),
    CRC_ROW(64),  CRC_ROW(80),  CRC_ROW(96),  CRC_ROW(112),
    CRC_ROW(128), CRC_ROW(144), CRC_ROW(160), CRC_ROW(176),
    CRC_ROW(192), CRC_ROW(208), CRC_ROW(224), CRC_ROW(240),
};

#undef CRC_ROW
#undef CRC_E

namespace {

// crc_slices[k][b]: the CRC of byte b followed by k zero bytes, for eight
// bytes a step.
struct CrcSlices {
    uint32_t t[8][256];
};

constexpr CrcSlices make_crc_slices()
{
    CrcSlices slices{};
    for (uint32_t b = 0; b < 256; b++) {
        slices.t[0][b] = crc_entry(b);
    }
    for (int k = 1; k < 8; k++) {
        for (int b = 0; b < 256; b++) {
            const uint32_t prev = slices.t[k - 1][b];
            slices.t[k][b] = (prev >> 8) ^ slices.t[0][prev & 0xFF];
        }
    }
    return slices;
}

constexpr CrcSlices crc_slices = make_crc_slices();

enum DecodeStep : int32_t {
    INITIAL = 0,
    PARTIAL_ZLIB_HEADER,
    HEADER,
    UNCOMPRESSED_LEN,
    UNCOMPRESSED_ILEN,
    UNCOMPRESSED_DATA,
    LITERAL_COUNT,
    DISTANCE_COUNT,
    CODELEN_COUNT,
    READ_CODE_LENGTHS,
    READ_LENGTHS,
    READ_LENGTHS_16,
    READ_LENGTHS_17,
    READ_LENGTHS_18,
    READ_SYMBOL,
    READ_LENGTH,
    READ_DISTANCE,
    READ_DISTANCE_EXTRA,
};

constexpr int LITERAL_SYMBOLS = 288;
constexpr int DISTANCE_SYMBOLS = 32;
constexpr int CODELEN_SYMBOLS = 19;

// Decoding tables: the first 1 << primary entries are indexed by that many
// next input bits.  An entry holds symbol << 16 | code length; a code longer
// than the primary bits finds instead LINK | sub_bits with the start of a
// subtable in the upper half, indexed by the following sub_bits bits.  0
// marks bits that begin no code.
constexpr uint32_t LINK = 0x100;
constexpr int LITERAL_BITS = 10;
constexpr int DISTANCE_BITS = 8;
constexpr int CODELEN_BITS = 7;
// Room for a subtable of the longest codes under every symbol's prefix.
constexpr int LITERAL_TABLE_SIZE = (1 << LITERAL_BITS) + LITERAL_SYMBOLS * (1 << (15 - LITERAL_BITS));
constexpr int DISTANCE_TABLE_SIZE = (1 << DISTANCE_BITS) + DISTANCE_SYMBOLS * (1 << (15 - DISTANCE_BITS));
constexpr int CODELEN_TABLE_SIZE = 1 << CODELEN_BITS;

struct DecompressionState {
    int32_t state;
    const uint8_t *in_ptr;
    const uint8_t *in_top;
    uint8_t *out_base;
    int32_t out_ofs;
    int32_t out_size;
    // Input bits not yet used, the next one lowest; the bits above num_bits
    // are zero.
    uint64_t bit_accum;
    int32_t num_bits;
    uint8_t final;
    uint8_t first_byte;
    uint8_t block_type;
    int32_t counter;
    int32_t symbol;
    int32_t last_value;
    int32_t repeat_length;
    int32_t len;
    int32_t ilen;
    int32_t nread;
    int32_t literal_count;
    int32_t distance_count;
    int32_t codelen_count;
    uint8_t literal_len[LITERAL_SYMBOLS];
    uint8_t distance_len[DISTANCE_SYMBOLS];
    uint8_t codelen_len[CODELEN_SYMBOLS];
    uint32_t literal_table[LITERAL_TABLE_SIZE];
    uint32_t distance_table[DISTANCE_TABLE_SIZE];
    uint32_t codelen_table[CODELEN_TABLE_SIZE];
};

enum Result { RESULT_DONE = 0, RESULT_MORE = 1, RESULT_FAIL = -1 };

constexpr int SYMBOL_NEED_INPUT = -2;
constexpr int SYMBOL_INVALID = -1;

constexpr uint8_t codelen_order[CODELEN_SYMBOLS] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr uint16_t length_base[29] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[29] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[30] = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
    6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[30] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The CRC register (not inverted) after the given bytes, eight at a time.
uint32_t crc_bytes(uint32_t c, const uint8_t *data, size_t size)
{
    while (size >= 8) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + 4, 4);
        low ^= c;
        c = crc_slices.t[7][low & 0xFF] ^ crc_slices.t[6][(low >> 8) & 0xFF]
            ^ crc_slices.t[5][(low >> 16) & 0xFF] ^ crc_slices.t[4][low >> 24]
            ^ crc_slices.t[3][high & 0xFF] ^ crc_slices.t[2][(high >> 8) & 0xFF]
            ^ crc_slices.t[1][(high >> 16) & 0xFF] ^ crc_slices.t[0][high >> 24];
        data += 8;
        size -= 8;
    }
    for (size_t i = 0; i < size; i++) {
        c = crc32_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c;
}

#ifdef TINFLATE_CLMUL

// Carry-less multiplication folds the data 64 bytes a step, an order of
// magnitude faster than tables: a 16-byte block is replaced by its two
// halves times x^k mod P for the distance k it moves forward, which keeps the
// remainder mod P unchanged.  Blocks hold bits in the stream's reflected
// order, so a constant c is stored reflected in 64 bits, and as x^(k-1): the
// reflected product lands one bit low.

// x^n mod P, with P the CRC-32 polynomial in normal order.
constexpr uint64_t x_pow_mod(int n)
{
    uint64_t r = 1;
    for (int i = 0; i < n; i++) {
        r <<= 1;
        if (r & (uint64_t(1) << 32)) {
            r ^= 0x104C11DB7u;
        }
    }
    return r;
}

constexpr uint64_t reflect64(uint64_t v)
{
    uint64_t r = 0;
    for (int i = 0; i < 64; i++) {
        r |= ((v >> i) & 1) << (63 - i);
    }
    return r;
}

// Constants for moving a block forward by `bits`: first for its low half
// (earlier in the stream, so 64 bits further), then its high half.
constexpr uint64_t fold_low(int bits) { return reflect64(x_pow_mod(bits + 64 - 1)); }
constexpr uint64_t fold_high(int bits) { return reflect64(x_pow_mod(bits - 1)); }

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i block, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00),
                         _mm_clmulepi64_si128(block, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) uint32_t crc_folded(uint32_t c, const uint8_t *data,
                                                             size_t size)
{
    const __m128i k512 = _mm_set_epi64x(int64_t(fold_high(512)), int64_t(fold_low(512)));
    const __m128i k128 = _mm_set_epi64x(int64_t(fold_high(128)), int64_t(fold_low(128)));
    auto load = [](const uint8_t *p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    };

    // The register's effect equals that of xoring it into the first bytes.
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(c)));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(data));
        x1 = _mm_xor_si128(fold(x1, k512), load(data + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(data + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(data + 48));
        data += 64;
        size -= 64;
    }
    x1 = _mm_xor_si128(fold(x0, k128), x1);
    x2 = _mm_xor_si128(fold(x1, k128), x2);
    x3 = _mm_xor_si128(fold(x2, k128), x3);
    while (size >= 16) {
        x3 = _mm_xor_si128(fold(x3, k128), load(data));
        data += 16;
        size -= 16;
    }
    // The last block has the same remainder as everything folded into it.
    uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), x3);
    return crc_bytes(crc_bytes(0, last, sizeof(last)), data, size);
}

#endif

uint32_t crc_update(uint32_t crc, const uint8_t *data, size_t size)
{
#ifdef TINFLATE_CLMUL
    // Below a few blocks the set-up costs more than the tables.
    if (size >= 128 && __builtin_cpu_supports("pclmul")) {
        return ~crc_folded(~crc, data, size);
    }
#endif
    return ~crc_bytes(~crc, data, size);
}

// Builds the decoding table of a canonical code.  Codes that leave part of
// the code space unused are accepted: the unused bits decode to nothing.  A
// single code decodes from either value of one bit.
bool gen_huffman_table(int symbols, const uint8_t *lengths, bool allow_no_symbols,
                       uint32_t *table, int primary_bits)
{
    int count[16] = {};
    for (int i = 0; i < symbols; i++) {
        count[lengths[i]]++;
    }
    count[0] = 0;
    const int primary_size = 1 << primary_bits;
    std::memset(table, 0, sizeof(*table) * size_t(primary_size));

    int total = 0;
    int max_len = 0;
    for (int len = 1; len < 16; len++) {
        total += count[len];
        if (count[len]) {
            max_len = len;
        }
    }
    if (total == 0) {
        return allow_no_symbols;
    }
    if (total == 1) {
        int single = 0;
        for (int i = 0; i < symbols; i++) {
            if (lengths[i]) {
                single = i;
            }
        }
        for (int i = 0; i < primary_size; i++) {
            table[i] = uint32_t(single) << 16 | 1;
        }
        return true;
    }

    int left = 1;
    int next_code[16] = {};
    int code = 0;
    for (int len = 1; len < 16; len++) {
        left = (left << 1) - count[len];
        if (left < 0) {
            return false;
        }
        code = (code + count[len - 1]) << 1;
        next_code[len] = code;
    }

    const int sub_bits = max_len > primary_bits ? max_len - primary_bits : 0;
    int next_sub = primary_size;
    for (int sym = 0; sym < symbols; sym++) {
        const int len = lengths[sym];
        if (!len) {
            continue;
        }
        // Codes are sent first bit first, the opposite of their value's order.
        const int sym_code = next_code[len]++;
        int reversed = 0;
        for (int bit = 0; bit < len; bit++) {
            reversed |= ((sym_code >> bit) & 1) << (len - 1 - bit);
        }
        const uint32_t entry = uint32_t(sym) << 16 | uint32_t(len);
        if (len <= primary_bits) {
            for (int i = reversed; i < primary_size; i += 1 << len) {
                table[i] = entry;
            }
            continue;
        }
        uint32_t &link = table[reversed & (primary_size - 1)];
        if (!(link & LINK)) {
            std::memset(table + next_sub, 0, sizeof(*table) << sub_bits);
            link = uint32_t(next_sub) << 16 | LINK | uint32_t(sub_bits);
            next_sub += 1 << sub_bits;
        }
        uint32_t *sub = table + (link >> 16);
        for (int i = reversed >> primary_bits; i < 1 << sub_bits; i += 1 << (len - primary_bits)) {
            sub[i] = entry;
        }
    }
    return true;
}

void gen_fixed_tables(DecompressionState *s)
{
    std::memset(s->literal_len, 8, 144);
    std::memset(s->literal_len + 144, 9, 256 - 144);
    std::memset(s->literal_len + 256, 7, 280 - 256);
    std::memset(s->literal_len + 280, 8, LITERAL_SYMBOLS - 280);
    std::memset(s->distance_len, 5, DISTANCE_SYMBOLS);
    gen_huffman_table(LITERAL_SYMBOLS, s->literal_len, false, s->literal_table, LITERAL_BITS);
    gen_huffman_table(DISTANCE_SYMBOLS, s->distance_len, false, s->distance_table,
                      DISTANCE_BITS);
}

// Makes at least n bits available; false when the input runs out first.
inline bool fill_bits(DecompressionState *s, int n)
{
    while (s->num_bits < n) {
        if (s->in_ptr == s->in_top) {
            return false;
        }
        s->bit_accum |= uint64_t(*s->in_ptr++) << s->num_bits;
        s->num_bits += 8;
    }
    return true;
}

inline uint32_t take_bits(DecompressionState *s, int n)
{
    const uint32_t value = uint32_t(s->bit_accum & ((uint64_t(1) << n) - 1));
    s->bit_accum >>= n;
    s->num_bits -= n;
    return value;
}

// The table entry for the bits at the front of accum.
inline uint32_t lookup(const uint32_t *table, int primary_bits, uint64_t accum)
{
    uint32_t entry = table[accum & ((1u << primary_bits) - 1)];
    if (entry & LINK) {
        entry = table[(entry >> 16) + ((accum >> primary_bits) & ((1u << (entry & 0xFF)) - 1))];
    }
    return entry;
}

// Decodes one symbol from the bits at hand, loading input as it goes.  Bits
// are consumed only once a whole code is there, so a code split across
// calls is simply looked up again.
inline int decode_symbol(DecompressionState *s, const uint32_t *table, int primary_bits)
{
    for (;;) {
        // Missing bits read as zero and may pick a wrong entry, but only
        // one whose code is longer than the bits at hand.
        const uint32_t entry = lookup(table, primary_bits, s->bit_accum);
        const int len = int(entry & 0xFF);
        if (len != 0 && len <= s->num_bits) {
            take_bits(s, len);
            return int(entry >> 16);
        }
        if (len == 0 && s->num_bits >= 15) {
            return SYMBOL_INVALID;
        }
        if (s->in_ptr == s->in_top) {
            return SYMBOL_NEED_INPUT;
        }
        s->bit_accum |= uint64_t(*s->in_ptr++) << s->num_bits;
        s->num_bits += 8;
    }
}

// Counts output past the buffer.  False when the total would no longer fit
// the output counter.
inline bool put_bytes(DecompressionState *s, const uint8_t *data, int count)
{
    if (count > INT32_MAX - s->out_ofs) {
        return false;
    }
    const int room = s->out_size - s->out_ofs;
    const int stored = room <= 0 ? 0 : (count < room ? count : room);
    if (stored > 0) {
        std::memcpy(s->out_base + s->out_ofs, data, size_t(stored));
    }
    s->out_ofs += count;
    return true;
}

inline bool put_byte(DecompressionState *s, uint8_t byte)
{
    return put_bytes(s, &byte, 1);
}

// Copies length (at least W) bytes from distance (at least W) back, W at a
// time; the last word ends exactly at the end and may overlap the one before
// it, whose bytes are written by then.  No word's source overlaps its
// destination.
template <int W>
inline void copy_words(uint8_t *dest, const uint8_t *src, int length)
{
    while (length > W) {
        std::memcpy(dest, src, W);
        dest += W;
        src += W;
        length -= W;
    }
    std::memcpy(dest + length - W, src + length - W, W);
}

// Copies length bytes from distance back, within the room given.  Source
// and destination overlap when distance < length, repeating the pattern.
inline void copy_bytes(uint8_t *dest, int length, int distance)
{
    const uint8_t *src = dest - distance;
    if (distance >= 16 && length >= 16) {
        copy_words<16>(dest, src, length);
    } else if (distance >= 8 && length >= 8) {
        copy_words<8>(dest, src, length);
    } else if (distance >= 4 && length >= 4) {
        copy_words<4>(dest, src, length);
    } else if (distance == 1) {
        std::memset(dest, *src, size_t(length));
    } else {
        for (int i = 0; i < length; i++) {
            dest[i] = src[i];
        }
    }
}

bool copy_match(DecompressionState *s, int length, int distance)
{
    if (distance > s->out_ofs || length > INT32_MAX - s->out_ofs) {
        return false;
    }
    const int room = s->out_size - s->out_ofs;
    const int stored = room <= 0 ? 0 : (length < room ? length : room);
    if (stored > 0) {
        copy_bytes(s->out_base + s->out_ofs, stored, distance);
    }
    s->out_ofs += length;
    return true;
}

// Bytes of input and of output room the fast loop keeps in reserve: one
// longest match with its codes, and a whole word to load.
constexpr ptrdiff_t FAST_INPUT_MARGIN = 16;
constexpr int FAST_OUTPUT_MARGIN = 258;

enum FastResult { FAST_EDGE, FAST_END_OF_BLOCK, FAST_FAIL };

// Decodes literals and matches of a compressed block while the margins
// hold.  Loads eight input bytes at a time; bytes held in the bit buffer at
// the end stay there for the careful steps.
FastResult decode_fast(DecompressionState *s)
{
    const uint8_t *in = s->in_ptr;
    const uint8_t *const in_top = s->in_top;
    uint8_t *const out_base = s->out_base;
    int out_ofs = s->out_ofs;
    const int out_end = s->out_size - FAST_OUTPUT_MARGIN;
    uint64_t accum = s->bit_accum;
    int num_bits = s->num_bits;
    const uint32_t *const literal_table = s->literal_table;
    const uint32_t *const distance_table = s->distance_table;
    FastResult result = FAST_EDGE;

    while (in_top - in >= FAST_INPUT_MARGIN && out_ofs < out_end) {
        // At least 56 bits afterwards; the bits above num_bits are the next
        // input's and are loaded again by the next refill.
        uint64_t word;
        std::memcpy(&word, in, 8);
        accum |= word << num_bits;
        in += (63 - num_bits) >> 3;
        num_bits |= 56;

        uint32_t entry = lookup(literal_table, LITERAL_BITS, accum);
        int len = int(entry & 0xFF);
        if (len == 0) {
            result = FAST_FAIL;
            break;
        }
        accum >>= len;
        num_bits -= len;
        int symbol = int(entry >> 16);
        if (symbol < 256) {
            out_base[out_ofs++] = uint8_t(symbol);
            // A second literal fits the bits left by the first.
            entry = lookup(literal_table, LITERAL_BITS, accum);
            len = int(entry & 0xFF);
            if (len == 0 || (entry >> 16) >= 256) {
                continue;
            }
            accum >>= len;
            num_bits -= len;
            out_base[out_ofs++] = uint8_t(entry >> 16);
            continue;
        }
        if (symbol == 256) {
            result = FAST_END_OF_BLOCK;
            break;
        }
        if (symbol > 285) {
            result = FAST_FAIL;
            break;
        }
        // Length code and extra bits (15 + 5), distance code and extra bits
        // (15 + 13): the 56 bits loaded suffice.
        symbol -= 257;
        const int length_bits = length_extra[symbol];
        const int length = length_base[symbol] + int(accum & ((1u << length_bits) - 1));
        accum >>= length_bits;
        num_bits -= length_bits;

        entry = lookup(distance_table, DISTANCE_BITS, accum);
        len = int(entry & 0xFF);
        symbol = int(entry >> 16);
        if (len == 0 || symbol >= 30) {
            result = FAST_FAIL;
            break;
        }
        accum >>= len;
        num_bits -= len;
        const int distance_bits = distance_extra[symbol];
        const int distance = distance_base[symbol] + int(accum & ((1u << distance_bits) - 1));
        accum >>= distance_bits;
        num_bits -= distance_bits;
        if (distance > out_ofs) {
            result = FAST_FAIL;
            break;
        }
        copy_bytes(out_base + out_ofs, length, distance);
        out_ofs += length;
    }

    s->in_ptr = in;
    s->out_ofs = out_ofs;
    s->bit_accum = accum & ((uint64_t(1) << num_bits) - 1);
    s->num_bits = num_bits;
    return result;
}

// 1 for a zlib header, 0 for bytes that are deflate data, -1 for a header
// that asks for a preset dictionary.
int check_zlib_header(uint8_t b0, uint8_t b1)
{
    if ((b0 & 0x0F) != 8 || (b0 & 0x80) || ((b0 << 8) | b1) % 31 != 0) {
        return 0;
    }
    return (b1 & 0x20) ? -1 : 1;
}

void set_code_length(DecompressionState *s, int index, int value)
{
    if (index < s->literal_count) {
        s->literal_len[index] = static_cast<uint8_t>(value);
    } else {
        s->distance_len[index - s->literal_count] = static_cast<uint8_t>(value);
    }
}

Result run(DecompressionState *s)
{
    for (;;) {
        switch (s->state) {
        case INITIAL: {
            const ptrdiff_t avail = s->in_top - s->in_ptr;
            if (avail == 0) {
                return RESULT_MORE;
            }
            if (avail == 1) {
                s->first_byte = *s->in_ptr++;
                s->state = PARTIAL_ZLIB_HEADER;
                return RESULT_MORE;
            }
            const int header = check_zlib_header(s->in_ptr[0], s->in_ptr[1]);
            if (header < 0) {
                return RESULT_FAIL;
            }
            s->in_ptr += header * 2;
            s->state = HEADER;
            break;
        }

        case PARTIAL_ZLIB_HEADER: {
            if (s->in_ptr == s->in_top) {
                return RESULT_MORE;
            }
            const int header = check_zlib_header(s->first_byte, *s->in_ptr);
            if (header < 0) {
                return RESULT_FAIL;
            }
            if (header) {
                s->in_ptr++;
            } else {
                s->bit_accum = s->first_byte;
                s->num_bits = 8;
            }
            s->state = HEADER;
            break;
        }

        case HEADER: {
            if (s->final) {
                return RESULT_DONE;
            }
            if (!fill_bits(s, 3)) {
                return RESULT_MORE;
            }
            const uint32_t bits = take_bits(s, 3);
            s->final = bits & 1;
            s->block_type = static_cast<uint8_t>(bits >> 1);
            if (s->block_type == 0) {
                take_bits(s, s->num_bits % 8);
                s->state = UNCOMPRESSED_LEN;
            } else if (s->block_type == 1) {
                gen_fixed_tables(s);
                s->state = READ_SYMBOL;
            } else if (s->block_type == 2) {
                s->state = LITERAL_COUNT;
            } else {
                return RESULT_FAIL;
            }
            break;
        }

        case UNCOMPRESSED_LEN:
            if (!fill_bits(s, 16)) {
                return RESULT_MORE;
            }
            s->len = static_cast<int32_t>(take_bits(s, 16));
            s->state = UNCOMPRESSED_ILEN;
            break;

        case UNCOMPRESSED_ILEN:
            if (!fill_bits(s, 16)) {
                return RESULT_MORE;
            }
            s->ilen = static_cast<int32_t>(take_bits(s, 16));
            if ((s->len ^ s->ilen) != 0xFFFF) {
                return RESULT_FAIL;
            }
            s->nread = 0;
            s->state = UNCOMPRESSED_DATA;
            break;

        case UNCOMPRESSED_DATA:
            // Whole bytes may still sit in the bit reader from the length fields.
            while (s->nread < s->len && s->num_bits >= 8) {
                if (!put_byte(s, static_cast<uint8_t>(take_bits(s, 8)))) {
                    return RESULT_FAIL;
                }
                s->nread++;
            }
            if (s->nread < s->len) {
                const ptrdiff_t avail = s->in_top - s->in_ptr;
                const int want = s->len - s->nread;
                const int count = avail < want ? static_cast<int>(avail) : want;
                if (!put_bytes(s, s->in_ptr, count)) {
                    return RESULT_FAIL;
                }
                s->in_ptr += count;
                s->nread += count;
                if (s->nread < s->len) {
                    return RESULT_MORE;
                }
            }
            s->state = HEADER;
            break;

        case LITERAL_COUNT:
            if (!fill_bits(s, 5)) {
                return RESULT_MORE;
            }
            s->literal_count = 257 + static_cast<int32_t>(take_bits(s, 5));
            s->state = DISTANCE_COUNT;
            break;

        case DISTANCE_COUNT:
            if (!fill_bits(s, 5)) {
                return RESULT_MORE;
            }
            s->distance_count = 1 + static_cast<int32_t>(take_bits(s, 5));
            s->state = CODELEN_COUNT;
            break;

        case CODELEN_COUNT:
            if (!fill_bits(s, 4)) {
                return RESULT_MORE;
            }
            s->codelen_count = 4 + static_cast<int32_t>(take_bits(s, 4));
            std::memset(s->codelen_len, 0, sizeof(s->codelen_len));
            s->counter = 0;
            s->state = READ_CODE_LENGTHS;
            break;

        case READ_CODE_LENGTHS:
            while (s->counter < s->codelen_count) {
                if (!fill_bits(s, 3)) {
                    return RESULT_MORE;
                }
                s->codelen_len[codelen_order[s->counter++]] = static_cast<uint8_t>(take_bits(s, 3));
            }
            if (!gen_huffman_table(CODELEN_SYMBOLS, s->codelen_len, false, s->codelen_table,
                                   CODELEN_BITS)) {
                return RESULT_FAIL;
            }
            std::memset(s->literal_len, 0, sizeof(s->literal_len));
            std::memset(s->distance_len, 0, sizeof(s->distance_len));
            s->counter = 0;
            s->last_value = 0;
            s->state = READ_LENGTHS;
            break;

        case READ_LENGTHS: {
            const int total = s->literal_count + s->distance_count;
            while (s->counter < total) {
                const int symbol = decode_symbol(s, s->codelen_table, CODELEN_BITS);
                if (symbol == SYMBOL_NEED_INPUT) {
                    return RESULT_MORE;
                }
                if (symbol < 0) {
                    return RESULT_FAIL;
                }
                if (symbol >= 16) {
                    s->state = READ_LENGTHS_16 + (symbol - 16);
                    break;
                }
                set_code_length(s, s->counter++, symbol);
                s->last_value = symbol;
            }
            if (s->state != READ_LENGTHS) {
                break;
            }
            if (!gen_huffman_table(LITERAL_SYMBOLS, s->literal_len, false, s->literal_table,
                                   LITERAL_BITS)
                || !gen_huffman_table(DISTANCE_SYMBOLS, s->distance_len, true, s->distance_table,
                                      DISTANCE_BITS)) {
                return RESULT_FAIL;
            }
            s->state = READ_SYMBOL;
            break;
        }

        case READ_LENGTHS_16:
        case READ_LENGTHS_17:
        case READ_LENGTHS_18: {
            static constexpr int extra_bits[3] = {2, 3, 7};
            static constexpr int base[3] = {3, 3, 11};
            const int kind = s->state - READ_LENGTHS_16;
            if (!fill_bits(s, extra_bits[kind])) {
                return RESULT_MORE;
            }
            s->repeat_length = base[kind] + static_cast<int32_t>(take_bits(s, extra_bits[kind]));
            if (kind == 0 && s->counter == 0) {
                return RESULT_FAIL;  // nothing to repeat yet
            }
            const int value = kind == 0 ? s->last_value : 0;
            if (s->repeat_length > s->literal_count + s->distance_count - s->counter) {
                return RESULT_FAIL;
            }
            for (int i = 0; i < s->repeat_length; i++) {
                set_code_length(s, s->counter++, value);
            }
            s->last_value = value;
            s->state = READ_LENGTHS;
            break;
        }

        case READ_SYMBOL:
            if (s->num_bits < 64) {
                const FastResult fast = decode_fast(s);
                if (fast == FAST_FAIL) {
                    return RESULT_FAIL;
                }
                if (fast == FAST_END_OF_BLOCK) {
                    s->state = HEADER;
                    break;
                }
            }
            for (;;) {
                const int symbol = decode_symbol(s, s->literal_table, LITERAL_BITS);
                if (symbol == SYMBOL_NEED_INPUT) {
                    return RESULT_MORE;
                }
                if (symbol < 0 || symbol > 285) {
                    return RESULT_FAIL;
                }
                if (symbol < 256) {
                    if (!put_byte(s, static_cast<uint8_t>(symbol))) {
                        return RESULT_FAIL;
                    }
                    continue;
                }
                if (symbol == 256) {
                    s->state = HEADER;
                } else {
                    s->symbol = symbol - 257;
                    s->state = READ_LENGTH;
                }
                break;
            }
            break;

        case READ_LENGTH: {
            const int extra = length_extra[s->symbol];
            if (!fill_bits(s, extra)) {
                return RESULT_MORE;
            }
            s->len = length_base[s->symbol] + static_cast<int32_t>(take_bits(s, extra));
            s->state = READ_DISTANCE;
            break;
        }

        case READ_DISTANCE: {
            const int symbol = decode_symbol(s, s->distance_table, DISTANCE_BITS);
            if (symbol == SYMBOL_NEED_INPUT) {
                return RESULT_MORE;
            }
            if (symbol < 0 || symbol >= 30) {
                return RESULT_FAIL;
            }
            s->symbol = symbol;
            s->state = READ_DISTANCE_EXTRA;
            break;
        }

        case READ_DISTANCE_EXTRA: {
            const int extra = distance_extra[s->symbol];
            if (!fill_bits(s, extra)) {
                return RESULT_MORE;
            }
            const int distance = distance_base[s->symbol] + static_cast<int>(take_bits(s, extra));
            if (!copy_match(s, s->len, distance)) {
                return RESULT_FAIL;
            }
            s->state = READ_SYMBOL;
            break;
        }

        default:
            return RESULT_FAIL;
        }
    }
}

}  // namespace

int tinflate_state_size(void)
{
    return static_cast<int>(sizeof(DecompressionState));
}

int tinflate_partial(const void *compressed_data, int compressed_size,
                     void *output_buffer, int output_size,
                     int *size_ret, uint32_t *crc_ret,
                     void *state_buffer, int state_buffer_size)
{
    // The state holds pointers, so a misaligned buffer cannot be used safely.
    if (!state_buffer || state_buffer_size < tinflate_state_size()
        || reinterpret_cast<uintptr_t>(state_buffer) % alignof(DecompressionState) != 0) {
        return -1;
    }
    if (compressed_size < 0 || (!compressed_data && compressed_size > 0)) {
        return -1;
    }
    if (output_size < 0 || (!output_buffer && output_size > 0)) {
        return -1;
    }

    auto *s = static_cast<DecompressionState *>(state_buffer);
    s->in_ptr = static_cast<const uint8_t *>(compressed_data);
    s->in_top = s->in_ptr + compressed_size;
    s->out_base = static_cast<uint8_t *>(output_buffer);
    s->out_size = output_size;

    const Result result = run(s);
    s->in_ptr = s->in_top = nullptr;
    if (result == RESULT_DONE) {
        if (size_ret) {
            *size_ret = s->out_ofs;
        }
        if (crc_ret) {
            // The stored output lies whole in the buffer: one pass at the end
            // covers every piece.
            const int stored = s->out_ofs < s->out_size ? s->out_ofs : s->out_size;
            *crc_ret = crc_update(0, s->out_base, size_t(stored));
        }
    }
    return result;
}

int tinflate(const void *compressed_data, int compressed_size,
             void *output_buffer, int output_size, uint32_t *crc_ret)
{
    // The tables are written before they are read: only the rest needs
    // clearing.
    DecompressionState state;
    std::memset(&state, 0, offsetof(DecompressionState, literal_table));
    int size = 0;
    const int result = tinflate_partial(compressed_data, compressed_size, output_buffer,
                                        output_size, &size, crc_ret, &state, sizeof(state));
    return result == 0 ? size : -1;
}
