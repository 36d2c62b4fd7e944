// labels: unit
#include "utility/tinflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tinflate_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Room for a tinflate_partial() state, checked against its size below.
constexpr int kStateBytes = 1 << 16;

// Deflates with zlib; window_bits 15 gives a zlib stream, -15 raw deflate data.
Bytes zlib_deflate(const Bytes &data, int level, int strategy, int window_bits,
                   const Bytes *dictionary = nullptr)
{
    // Zeroing leaves the allocator hooks null, which makes zlib use its own defaults.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy), Z_OK);
    // zlib takes a dictionary only after the init call and before the first deflate().
    if (dictionary) {
        EXPECT_EQ(deflateSetDictionary(&z, dictionary->data(), static_cast<uInt>(dictionary->size())), Z_OK);
    }
    // deflateBound() covers the worst case, so the single Z_FINISH call below can reach
    // Z_STREAM_END without a loop. It depends on the settings of the stream and so comes after the
    // init.
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // The size has to be read before deflateEnd() takes the stream down.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

uint32_t zlib_crc(const Bytes &data)
{
    // For empty data the result is 0, whether or not the vector hands out a null pointer.
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Text-like data with many repeats and long runs, so that the compressor
// uses matches of every length and overlapping copies.
Bytes sample_data(size_t size, unsigned seed)
{
    static const char *const words[] = {"quarn ", "zarvel ", "package ", "entry ", "the ",
                                        "\n", "0123456789", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    // The standard fixes the output of mt19937 for a given seed, so a failing case can be repeated
    // with the same bytes.
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        // About one piece in sixteen is a single random byte, which breaks up the repeats and
        // brings in values outside the words.
        if (rng() % 16 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
        } else {
            const char *w = words[rng() % std::size(words)];
            out.insert(out.end(), w, w + std::strlen(w));
        }
    }
    // The last word may overshoot; cutting it gives exactly the size asked for.
    out.resize(size);
    return out;
}

Bytes random_data(size_t size, unsigned seed)
{
    // Bytes without repeats hardly compress, which is what makes zlib fall back to stored blocks
    // in the "random" case.
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto &b : out) {
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

// Block type of the first block of raw deflate data.
int first_block_type(const Bytes &raw)
{
    // Bit 0 is the final-block flag and the two bits above it are the type: 0x03 is a final block
    // of type 1, fixed codes.
    return (raw.at(0) >> 1) & 3;
}

// Bit writer for hand-made streams: fields go in LSB first, Huffman codes
// MSB first.
struct BitWriter {
    Bytes bytes;
    // Bits taken in the last byte. Starting at 8, "full", makes the first bit append a byte, so
    // the empty vector needs no special case.
    int used = 8;

    // Lowest bit first, filling each byte from bit 0 upwards: bits(1, 1) then bits(1, 2) gives
    // 0x03. A new byte starts as 0, so bits never written, such as the padding at the end, read as
    // 0.
    void bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; i++) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << used);
            used++;
        }
    }
    // Sends the code from its top bit down, one bit at a time: code(1, 7) writes six zeros and
    // then a one.
    void code(uint32_t value, int length)
    {
        for (int i = length - 1; i >= 0; i--) {
            bits((value >> i) & 1, 1);
        }
    }
};

struct StreamCase {
    const char *name;
    int level;
    int strategy;
    // Asserted before decoding, so that a case cannot quietly end up testing another block type
    // than its name says.
    int expected_block_type;
    size_t size;
    bool random;
};

const StreamCase stream_cases[] = {
    {"stored", 0, Z_DEFAULT_STRATEGY, 0, 150000, false},
    {"stored_empty", 0, Z_DEFAULT_STRATEGY, 0, 0, false},
    {"fixed", 6, Z_FIXED, 1, 70000, false},
    {"fixed_one_byte", 6, Z_FIXED, 1, 1, false},
    {"dynamic", 9, Z_DEFAULT_STRATEGY, 2, 200000, false},
    {"dynamic_huffman_only", 6, Z_HUFFMAN_ONLY, 2, 40000, false},
    {"dynamic_rle", 6, Z_RLE, 2, 40000, false},
    {"random", 6, Z_DEFAULT_STRATEGY, 0, 30000, true},
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of its raw bytes.
void PrintTo(const StreamCase &c, std::ostream *os)
{
    *os << c.name;
}

class TinflateStreams : public ::testing::TestWithParam<StreamCase> {
protected:
    // The seeds are fixed, so both parameterized tests run on the same input for a given case.
    Bytes data() const
    {
        const StreamCase &c = GetParam();
        return c.random ? random_data(c.size, 7) : sample_data(c.size, 3);
    }
};

TEST_P(TinflateStreams, WholeStreamMatchesZlibWithAndWithoutHeader)
{
    const StreamCase &c = GetParam();
    const Bytes input = data();
    const Bytes raw = zlib_deflate(input, c.level, c.strategy, -15);
    const Bytes wrapped = zlib_deflate(input, c.level, c.strategy, 15);
    ASSERT_EQ(first_block_type(raw), c.expected_block_type);
    // The zlib stream is the raw data with a two-byte header and a checksum.
    ASSERT_TRUE(std::equal(raw.begin(), raw.end(), wrapped.begin() + 2));

    for (const Bytes *stream : {&raw, &wrapped}) {
        // One byte more than the data, and the decoder is told about it: it must leave the spare
        // byte alone even though it has the room. It also keeps the buffer from being empty in
        // "stored_empty".
        Bytes out(input.size() + 1, 0xEE);
        // Junk on purpose: the checksum has to be started by the call, not continued from what the
        // caller left there.
        uint32_t crc = 0x12345678;
        const int length = tinflate(stream->data(), static_cast<int>(stream->size()), out.data(),
                                    static_cast<int>(out.size()), &crc);
        ASSERT_EQ(length, static_cast<int>(input.size()));
        EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin()));
        EXPECT_EQ(out.back(), 0xEE);
        EXPECT_EQ(crc, zlib_crc(input));
    }
}

TEST_P(TinflateStreams, ByteByByteMatchesWhole)
{
    const Bytes input = data();
    const Bytes stream = zlib_deflate(input, GetParam().level, GetParam().strategy, 15);

    // The state must lie on a 16-byte boundary, which a byte vector does not promise; the 64 spare
    // bytes leave room to shift the start.
    Bytes state(tinflate_state_size() + 64);
    // The negated address modulo 16 is the distance to the next boundary: an address ending in 3
    // moves up by 13, one ending in 0 stays.
    void *aligned = state.data() + (-reinterpret_cast<uintptr_t>(state.data()) & 15);
    // A new stream starts from an all-zero state.
    std::memset(aligned, 0, tinflate_state_size());
    Bytes out(input.size());
    int size = -1;
    uint32_t crc = 0;
    size_t fed = 0;
    int result = 1;
    // The answer is 1 while more input is wanted, 0 once the last block is done and -1 for a
    // refused stream. The second condition ends the loop if the decoder never finishes.
    while (result == 1 && fed < stream.size()) {
        // Each call gets the start and full size of the output again, not the rest of it: the
        // write position is carried in the state.
        result = tinflate_partial(stream.data() + fed, 1, out.data(), static_cast<int>(out.size()),
                                  &size, &crc, aligned, tinflate_state_size());
        fed++;
    }
    ASSERT_EQ(result, 0);
    // Decoding ends with the last block; the 4-byte checksum is not needed.
    EXPECT_EQ(fed, stream.size() - 4);
    EXPECT_EQ(size, static_cast<int>(input.size()));
    EXPECT_EQ(out, input);
    EXPECT_EQ(crc, zlib_crc(input));

    // Bytes after the end, such as the checksum, are accepted and ignored.
    EXPECT_EQ(tinflate_partial(stream.data() + fed, 4, out.data(), static_cast<int>(out.size()),
                               &size, &crc, aligned, tinflate_state_size()),
              0);
    EXPECT_EQ(size, static_cast<int>(input.size()));
}

// The case name becomes the test name's suffix, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, TinflateStreams, ::testing::ValuesIn(stream_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Tinflate, PiecesOfVaryingSizeGiveTheSameOutput)
{
    const Bytes input = sample_data(100000, 11);
    const Bytes stream = zlib_deflate(input, 6, Z_DEFAULT_STRATEGY, 15);
    // Static, to keep 64 KiB off the stack. It holds old contents if the test is repeated in one
    // process, hence the explicit clearing.
    alignas(16) static uint8_t state[kStateBytes];
    // The other tests with a fixed state array rely on this bound too; if the state outgrows
    // kStateBytes, it fails here by name.
    ASSERT_LE(tinflate_state_size(), static_cast<int>(sizeof(state)));
    std::memset(state, 0, sizeof(state));
    Bytes out(input.size());
    std::mt19937 rng(5);
    size_t fed = 0;
    int result = 1;
    int size = 0;
    while (result == 1 && fed < stream.size()) {
        // A piece has 0 to 299 bytes. An empty one is wanted as well: it must answer 1 and change
        // nothing.
        const size_t piece = std::min<size_t>(stream.size() - fed, rng() % 300);
        result = tinflate_partial(stream.data() + fed, static_cast<int>(piece), out.data(),
                                  static_cast<int>(out.size()), &size, nullptr, state, sizeof(state));
        fed += piece;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(out, input);
}

TEST(Tinflate, HalfSizeBufferGetsFullLengthAndFirstHalf)
{
    const Bytes input = sample_data(50000, 2);
    const Bytes stream = zlib_deflate(input, 9, Z_DEFAULT_STRATEGY, 15);
    const size_t half = input.size() / 2;
    Bytes out(half + 16, 0xA5);
    // The decoder goes on after the buffer is full and answers the whole length, 50000, having
    // stored 25000 bytes. A caller can thus tell a cut result by a length above its buffer size.
    const int length = tinflate(stream.data(), static_cast<int>(stream.size()), out.data(),
                                static_cast<int>(half), nullptr);
    EXPECT_EQ(length, static_cast<int>(input.size()));
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + half, out.begin()));
    // The 16 bytes behind the announced size must keep their fill value.
    for (size_t i = half; i < out.size(); i++) {
        ASSERT_EQ(out[i], 0xA5) << "byte " << i << " written past the buffer";
    }
}

TEST(Tinflate, NoOutputBufferOnlyMeasures)
{
    const Bytes input = sample_data(3000, 4);
    const Bytes stream = zlib_deflate(input, 6, Z_DEFAULT_STRATEGY, 15);
    // A null buffer is accepted only together with size 0; with size 1, as in the next call, it is
    // refused.
    EXPECT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), nullptr, 0, nullptr),
              static_cast<int>(input.size()));
    EXPECT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), nullptr, 1, nullptr), -1);
}

TEST(Tinflate, PresetDictionaryIsRefused)
{
    const Bytes dictionary = sample_data(200, 9);
    const Bytes stream = zlib_deflate(sample_data(1000, 9), 6, Z_DEFAULT_STRATEGY, 15, &dictionary);
    // Bit 0x20 of the second header byte announces a preset dictionary. Without it the refusals
    // below would prove nothing.
    ASSERT_TRUE(stream[1] & 0x20);
    Bytes out(2000);
    EXPECT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), out.data(),
                       static_cast<int>(out.size()), nullptr),
              -1);

    // The same when the header arrives one byte at a time.
    alignas(16) static uint8_t state[kStateBytes];
    std::memset(state, 0, sizeof(state));
    // The first header byte alone cannot be judged, so it is taken with a request for more; the
    // flag arrives with the second byte and turns the answer into -1.
    EXPECT_EQ(tinflate_partial(stream.data(), 1, out.data(), static_cast<int>(out.size()), nullptr,
                               nullptr, state, sizeof(state)),
              1);
    EXPECT_EQ(tinflate_partial(stream.data() + 1, 1, out.data(), static_cast<int>(out.size()),
                               nullptr, nullptr, state, sizeof(state)),
              -1);
}

TEST(Tinflate, FirstByteThatIsNoHeaderIsDecodedAsData)
{
    // A raw stream whose first byte arrives alone: it must not be dropped.
    const Bytes input = sample_data(5000, 12);
    const Bytes raw = zlib_deflate(input, 6, Z_DEFAULT_STRATEGY, -15);
    alignas(16) static uint8_t state[kStateBytes];
    std::memset(state, 0, sizeof(state));
    Bytes out(input.size());
    int size = 0;
    // A zlib header has two bytes, so after one the decoder cannot know whether it sees a header
    // or data. It answers 1 and has to carry the byte over in the state.
    ASSERT_EQ(tinflate_partial(raw.data(), 1, out.data(), static_cast<int>(out.size()), &size,
                               nullptr, state, sizeof(state)),
              1);
    ASSERT_EQ(tinflate_partial(raw.data() + 1, static_cast<int>(raw.size() - 1), out.data(),
                               static_cast<int>(out.size()), &size, nullptr, state, sizeof(state)),
              0);
    EXPECT_EQ(size, static_cast<int>(input.size()));
    EXPECT_EQ(out, input);
}

TEST(Tinflate, TruncatedStreamIsIncomplete)
{
    const Bytes input = sample_data(20000, 6);
    Bytes stream = zlib_deflate(input, 6, Z_DEFAULT_STRATEGY, 15);
    stream.resize(stream.size() / 2);
    Bytes out(input.size());
    // The whole-stream call knows that nothing will follow, so missing input is an error.
    EXPECT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), out.data(),
                       static_cast<int>(out.size()), nullptr),
              -1);
    alignas(16) static uint8_t state[kStateBytes];
    std::memset(state, 0, sizeof(state));
    // The same bytes answer 1 here, because the caller could still bring the rest.
    EXPECT_EQ(tinflate_partial(stream.data(), static_cast<int>(stream.size()), out.data(),
                               static_cast<int>(out.size()), nullptr, nullptr, state, sizeof(state)),
              1);
}

// Hand-made raw streams that must be refused.
Bytes invalid_stream(int which)
{
    BitWriter w;
    // Each stream opens with the final-block flag in one bit and the block type in two.
    switch (which) {
    case 0:  // block type 3
        w.bits(1, 1);
        w.bits(3, 2);
        break;
    case 1:  // stored block whose length check does not match
        w.bits(1, 1);
        w.bits(0, 2);
        w.bits(5, 5);  // pad to the byte boundary
        // The second field should be the complement of the first, 0xFFFA for a length of 5.
        w.bits(5, 16);
        w.bits(5, 16);
        w.bits(0, 32);
        break;
    case 2:  // fixed block, match of 3 at distance 1 before any output
        w.bits(1, 1);
        w.bits(1, 2);
        w.code(1, 7);  // length symbol 257
        w.code(0, 5);  // distance symbol 0
        w.code(0, 7);  // end of block
        break;
    case 3:  // fixed block using distance symbol 30
        w.bits(1, 1);
        w.bits(1, 2);
        // One literal comes first, so there is output to refer back to. Distance symbols 30 and 31
        // have codes in the fixed table, but the format gives them no meaning.
        w.code(0x30 + 'a', 8);  // literal 'a'
        w.code(1, 7);
        w.code(30, 5);
        w.code(0, 7);
        break;
    case 4:  // fixed block using length symbol 286
        w.bits(1, 1);
        w.bits(1, 2);
        // Writes symbol 286; the length symbols in use end at 285.
        w.code(0xC0 + 6, 8);  // symbols 280..287 are 8-bit codes from 0xC0
        w.code(0, 7);
        break;
    case 5:  // dynamic block whose code-length code is oversubscribed
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(15, 4);  // all 19 code-length codes
        for (int i = 0; i < 19; i++) {
            // Nineteen codes of one bit each, where only two can exist.
            w.bits(1, 3);
        }
        w.bits(0, 32);
        break;
    case 6:  // dynamic block starting with a repeat of the previous length
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);  // 4 code-length codes: symbols 16, 17, 18, 0
        for (int i = 0; i < 4; i++) {
            w.bits(2, 3);  // all of length 2
        }
        // Symbol 16 copies the length before it, and at the start of the list there is none.
        w.code(1, 2);  // symbol 16 first (codes: 0 = 00, 16 = 01, 17 = 10, 18 = 11)
        w.bits(0, 2);
        w.bits(0, 32);
        break;
    case 7:  // dynamic block whose zero run passes the last length
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);  // 257 literal/length codes
        w.bits(0, 5);  // 1 distance code
        w.bits(0, 4);
        for (int i = 0; i < 4; i++) {
            w.bits(2, 3);
        }
        // Symbol 18 stands for 11 zeros plus its 7 extra bits, 11 + 127 = 138. Two of them make
        // 276, past the 257 + 1 = 258 lengths announced.
        for (int i = 0; i < 2; i++) {
            w.code(3, 2);    // symbol 18
            w.bits(127, 7);  // 138 zeros
        }
        w.bits(0, 32);
        break;
    }
    return w.bytes;
}

TEST(Tinflate, InvalidStreamsAreRefused)
{
    // The bound has to grow with the cases of invalid_stream(), which gives an empty stream for a
    // number it does not know.
    for (int which = 0; which < 8; which++) {
        const Bytes stream = invalid_stream(which);
        Bytes out(1000);
        EXPECT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), out.data(),
                           static_cast<int>(out.size()), nullptr),
                  -1)
            << "stream " << which;

        // zlib agrees that none of them is a valid stream.
        z_stream z{};
        // Negative window bits select raw deflate, as these streams have no zlib header.
        ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
        z.next_in = const_cast<Bytef *>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // Only Z_STREAM_END would mean a complete, valid stream, so which error zlib picks does
        // not matter.
        EXPECT_NE(inflate(&z, Z_FINISH), Z_STREAM_END) << "stream " << which;
        inflateEnd(&z);
    }
}

TEST(Tinflate, HandMadeFixedBlockWithOverlappingCopy)
{
    // 'a', then a match of length 10 at distance 1: eleven 'a's in all.
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    w.code(0x30 + 'a', 8);
    // Symbols from 256 have 7-bit codes counted from 0, so 264 is code 8. The match is longer than
    // its distance and must read bytes it has just written itself.
    w.code(8, 7);  // length symbol 264: length 10
    w.code(0, 5);  // distance 1
    w.code(0, 7);
    Bytes out(11);
    uint32_t crc = 0;
    ASSERT_EQ(tinflate(w.bytes.data(), static_cast<int>(w.bytes.size()), out.data(), 11, &crc), 11);
    EXPECT_EQ(out, Bytes(11, 'a'));
    EXPECT_EQ(crc, zlib_crc(out));
}

// Writes a back-reference in the fixed code: length 3 to 258, distance 1 to
// 32768.
void write_fixed_match(BitWriter &w, int length, int distance)
{
    static const int length_base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    // Searching down from the top finds the largest base that fits. Length 258 thus gets symbol
    // 285 with no extra bits, not 284 with 227 + 31.
    int l = 28;
    while (length_base[l] > length) {
        l--;
    }
    const int symbol = 257 + l;
    // Symbols 256 to 279 have 7-bit codes, 280 to 287 have 8-bit codes from 0xC0. Length 100 has
    // base 99 and symbol 279, so code 23, then a remainder of 1 in 4 extra bits.
    if (symbol < 280) {
        w.code(static_cast<uint32_t>(symbol - 256), 7);
    } else {
        w.code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
    }
    // Extra bits are a plain number and go in lowest bit first, unlike the code before them.
    w.bits(static_cast<uint32_t>(length - length_base[l]), length_extra[l]);
    static const int distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                          33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int d = 29;
    while (distance_base[d] > distance) {
        d--;
    }
    // From symbol 4 on, every second symbol adds an extra bit. Distance 40 is symbol 10, base 33,
    // with 10 / 2 - 1 = 4 extra bits holding 7.
    const int extra = d < 4 ? 0 : d / 2 - 1;
    const int base = distance_base[d];
    w.code(static_cast<uint32_t>(d), 5);
    w.bits(static_cast<uint32_t>(distance - base), extra);
}

void write_fixed_literal(BitWriter &w, uint8_t byte)
{
    // Values below 144 take 8 bits from 0x30, the rest 9 bits from 0x190: 200 becomes 0x190 + 56 =
    // 0x1C8.
    if (byte < 144) {
        w.code(0x30u + byte, 8);
    } else {
        w.code(0x190u + byte - 144, 9);
    }
}

TEST(Tinflate, MatchesOfEveryShortDistanceAndManyLengths)
{
    // Copies go a word at a time where the distance allows, with the last
    // word ending exactly at the match's end: check each pairing of distance
    // and length against a byte-by-byte copy, and that nothing is written
    // past the output.
    const Bytes prefix = random_data(40, 3);
    // Mostly values on either side of multiples of 8 and 16, up to the longest match, 258.
    const int lengths[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 16, 17,  18,
                           23, 24, 31, 32, 33, 47, 48, 49, 64, 65, 100, 257, 258};
    // The prefix is 40 bytes long, so even the first match at the largest distance stays inside
    // the output.
    for (int distance = 1; distance <= 40; distance++) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        Bytes expected;
        for (uint8_t byte : prefix) {
            write_fixed_literal(w, byte);
            expected.push_back(byte);
        }
        // Twice, so that the matches are decoded both far from the end and
        // near it.
        for (int pass = 0; pass < 2; pass++) {
            for (int length : lengths) {
                write_fixed_match(w, length, distance);
                for (int i = 0; i < length; i++) {
                    // The index is taken again for each byte, so a match longer than its distance
                    // repeats its own output: this is the plain model the decoder is compared
                    // with.
                    expected.push_back(expected[expected.size() - static_cast<size_t>(distance)]);
                }
                // A literal after each match shows a copy that ends at the wrong place. The cast
                // wraps, so length 257 writes the value 1.
                write_fixed_literal(w, static_cast<uint8_t>(length));
                expected.push_back(static_cast<uint8_t>(length));
            }
        }
        w.code(0, 7);
        // The 32 extra bytes are not part of the size passed below, so a copy that runs over the
        // end changes them.
        Bytes out(expected.size() + 32, 0xEE);
        uint32_t crc = 0;
        ASSERT_EQ(tinflate(w.bytes.data(), static_cast<int>(w.bytes.size()), out.data(),
                           static_cast<int>(expected.size()), &crc),
                  static_cast<int>(expected.size()))
            << "distance " << distance;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << "distance " << distance;
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(expected.size()), out.end()), Bytes(32, 0xEE))
            << "distance " << distance;
        EXPECT_EQ(crc, zlib_crc(expected));
    }
}

TEST(Tinflate, BadArgumentsAreRefused)
{
    const Bytes stream = zlib_deflate(sample_data(100, 1), 6, Z_DEFAULT_STRATEGY, 15);
    const int n = static_cast<int>(stream.size());
    Bytes out(100);
    alignas(16) static uint8_t state[kStateBytes];
    std::memset(state, 0, sizeof(state));
    const int state_size = tinflate_state_size();

    // Each of these calls has one bad argument: a state size one short, a null state, a misaligned
    // state, a null output with a size, and negative or null lengths and input.
    EXPECT_EQ(tinflate_partial(stream.data(), n, out.data(), 100, nullptr, nullptr, state, state_size - 1), -1);
    EXPECT_EQ(tinflate_partial(stream.data(), n, out.data(), 100, nullptr, nullptr, nullptr, state_size), -1);
    EXPECT_EQ(tinflate_partial(stream.data(), n, out.data(), 100, nullptr, nullptr, state + 1, state_size), -1);
    EXPECT_EQ(tinflate_partial(stream.data(), n, nullptr, 100, nullptr, nullptr, state, state_size), -1);
    EXPECT_EQ(tinflate_partial(stream.data(), n, out.data(), -1, nullptr, nullptr, state, state_size), -1);
    EXPECT_EQ(tinflate_partial(nullptr, 5, out.data(), 100, nullptr, nullptr, state, state_size), -1);
    EXPECT_EQ(tinflate_partial(stream.data(), -1, out.data(), 100, nullptr, nullptr, state, state_size), -1);
    // No input yet is simply a request for more.
    EXPECT_EQ(tinflate_partial(nullptr, 0, out.data(), 100, nullptr, nullptr, state, state_size), 1);
    // Uses the same state as the refused calls above, so it succeeds only if none of them left a
    // mark in it.
    EXPECT_EQ(tinflate_partial(stream.data(), n, out.data(), 100, nullptr, nullptr, state, state_size), 0);
}

TEST(Tinflate, CrcTableIsTheStandardOne)
{
    const z_crc_t *reference = get_crc_table();
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(crc32_table[i], reference[i]) << i;
    }
    // "123456789" is the customary check value of CRC-32.
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Level 0 stores the bytes as they are, so the nine digits themselves are what gets summed.
    const Bytes stream = zlib_deflate(check, 0, Z_DEFAULT_STRATEGY, 15);
    uint32_t crc = 0;
    // The temporary buffer lives until the end of the full expression, long enough for the call;
    // only the length and the checksum are kept.
    ASSERT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), Bytes(9).data(), 9, &crc), 9);
    EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(Tinflate, CrcMatchesZlibForEveryLengthAndAlignment)
{
    // Lengths around each step of the CRC (bytes, 16- and 64-byte blocks)
    // and output that starts at any offset in a word.
    const Bytes input = random_data(1100, 7);
    Bytes out(input.size() + 16);
    // Every length up to 300, then steps of 61 to reach larger sizes without a run for each.
    for (size_t length = 0; length <= input.size(); length += length < 300 ? 1 : 61) {
        const Bytes piece(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
        // Stored blocks keep matches and Huffman codes out of the picture, leaving length and
        // offset as what varies.
        const Bytes stream = zlib_deflate(piece, 0, Z_DEFAULT_STRATEGY, -15);
        // The largest offset, 15, plus the longest piece fits in the 16 spare bytes of the buffer.
        for (size_t offset : {0, 1, 5, 8, 15}) {
            uint32_t crc = 0;
            ASSERT_EQ(tinflate(stream.data(), static_cast<int>(stream.size()), out.data() + offset,
                               static_cast<int>(length), &crc),
                      static_cast<int>(length));
            ASSERT_EQ(crc, zlib_crc(piece)) << "length " << length << " offset " << offset;
        }
    }
}

}  // namespace

}  // namespace tinflate_test
