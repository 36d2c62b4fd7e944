// labels: unit
#include "utility/compress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <quarn/memory.h>

#include "utility/zlib-layer.h"

namespace compress_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes everywhere and a
// failure can be repeated. About one byte in eight is noise.
Bytes sample_data(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(size);
    for (size_t i = 0; i < size; i++) {
        // Mostly a short repeating pattern with noise, so it compresses well.
        out[i] = rng() % 8 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("quarn\n"[i % 6]);
    }
    return out;
}

// Bytes without a pattern, which deflate cannot shrink, for the case where the packed form is
// larger than the input.
Bytes random_data(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto &b : out) {
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

// Reference output made by zlib itself, so the engine's functions are not tested only against each
// other.
Bytes zlib_compress2(const Bytes &data, int level)
{
    // compressBound() gives the worst case. compress2() takes size as the room available and
    // replaces it with the length written, to which the vector is then cut.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}

// Owns an engine buffer for the length of a test.
struct EngineBuffer {
    void *ptr;
    explicit EngineBuffer(void *p) : ptr(p) {}
    // Runs on every way out of a test, including the early return of a failed ASSERT.
    ~EngineBuffer() { mem_free(ptr); }
    const uint8_t *bytes() const { return static_cast<const uint8_t *>(ptr); }
};

Bytes engine_compress(const Bytes &data, int level)
{
    // Starts at -1, which is no valid length, so a call that forgot to set it would be noticed.
    int size = -1;
    const uint8_t none = 0;  // an empty input still needs a pointer
    EngineBuffer buf(quarn::compress(data.empty() ? &none : data.data(), static_cast<int>(data.size()),
                                     &size, 0, level));
    EXPECT_NE(buf.ptr, nullptr);
    // EXPECT_NE records the failure but goes on, so a null buffer must be kept from the copy
    // below.
    if (!buf.ptr) {
        return {};
    }
    // The bytes are copied out before buf frees the engine's buffer at the end of the function.
    return Bytes(buf.bytes(), buf.bytes() + size);
}

TEST(Compress, RoundTripsThroughZlib)
{
    // Covers an empty input, a single byte, data that shrink and data that do not.
    for (const Bytes &data : {Bytes{}, Bytes{42}, sample_data(100000, 1), random_data(70000, 2)}) {
        const Bytes packed = engine_compress(data, 6);
        // Incompressible data make the output grow past the input's size.
        Bytes unpacked(data.size() + 1);
        // Room on entry, real length on return. The extra byte in the vector gives even the empty
        // case a valid pointer.
        uLongf size = unpacked.size();
        // Plain zlib reads the engine's output, so it is a standard zlib stream and not a private
        // format.
        ASSERT_EQ(uncompress(unpacked.data(), &size, packed.data(), packed.size()), Z_OK);
        unpacked.resize(size);
        EXPECT_EQ(unpacked, data);

        int out_size = -1;
        EngineBuffer back(decompress(packed.data(), static_cast<int>(packed.size()), &out_size, 0));
        ASSERT_NE(back.ptr, nullptr);
        // Fatal because the comparison below reads data.size() bytes from the engine's buffer and
        // would overrun a shorter one.
        ASSERT_EQ(out_size, static_cast<int>(data.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.bytes()));
    }
}

TEST(Compress, LevelIsClampedIntoRange)
{
    const Bytes data = sample_data(50000, 3);
    // Too high a level becomes 9, while a negative one becomes zlib's default and not the lowest
    // level. Equal bytes show which level was really used.
    EXPECT_EQ(engine_compress(data, 12), zlib_compress2(data, 9));
    EXPECT_EQ(engine_compress(data, -5), zlib_compress2(data, Z_DEFAULT_COMPRESSION));
    EXPECT_EQ(engine_compress(data, 1), zlib_compress2(data, 1));
    // Guards the checks above: if levels gave identical output, equality would say nothing about
    // the level chosen.
    EXPECT_NE(zlib_compress2(data, 9), zlib_compress2(data, 1));
}

TEST(Decompress, EmptyResultIsOneByteBufferOfLengthZero)
{
    const Bytes packed = zlib_compress2({}, 6);
    int size = -1;
    EngineBuffer buf(decompress(packed.data(), static_cast<int>(packed.size()), &size, MEM_ALLOC_CLEAR));
    // Null is the sign of failure, so an empty but valid stream has to deliver a real buffer along
    // with length 0.
    ASSERT_NE(buf.ptr, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(Decompress, GrowsFarBeyondTheInputSize)
{
    // A megabyte of zeros packs to about a kilobyte, so the buffer grows many times.
    const Bytes data(1 << 20, 0);
    const Bytes packed = zlib_compress2(data, 9);
    // Checks the premise of the test: under 2000 bytes unpack to 1048576, more than 500 times as
    // much.
    ASSERT_LT(packed.size(), 2000u);
    int size = -1;
    EngineBuffer buf(decompress(packed.data(), static_cast<int>(packed.size()), &size, 0));
    ASSERT_NE(buf.ptr, nullptr);
    ASSERT_EQ(size, static_cast<int>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.bytes()));
}

TEST(Decompress, DamagedStreamsFail)
{
    const Bytes data = sample_data(20000, 4);
    const Bytes packed = zlib_compress2(data, 6);

    // Removes the four checksum bytes and the last six of the compressed data, so the stream never
    // reaches its end.
    Bytes truncated(packed.begin(), packed.end() - 10);
    Bytes corrupted = packed;
    // The last byte belongs to the checksum. All data decode properly first, and only the final
    // comparison can reveal the damage.
    corrupted[corrupted.size() - 1] ^= 0x55;  // checksum
    // The low half of the first byte names the compression method and must be 8; here it is 15, so
    // the header is already rejected.
    Bytes garbage(100, 0xFF);

    z_stream z{};
    // compress2() cannot use a preset dictionary, so this stream is built by hand. It is intact,
    // but unpacking needs the dictionary, and decompress() has no parameter for one.
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    const Bytes dictionary(50, 'q');
    // zlib takes the dictionary for this format only between deflateInit() and the first deflate()
    // call.
    ASSERT_EQ(deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())), Z_OK);
    Bytes with_dictionary(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = with_dictionary.data();
    z.avail_out = static_cast<uInt>(with_dictionary.size());
    // With the room from deflateBound(), one call with Z_FINISH completes the stream; otherwise it
    // would return Z_OK and need more calls.
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    with_dictionary.resize(z.total_out);
    deflateEnd(&z);

    for (const Bytes *bad : {&truncated, &corrupted, &garbage, &with_dictionary}) {
        int size = -1;
        EXPECT_EQ(decompress(bad->data(), static_cast<int>(bad->size()), &size, 0), nullptr);
        // Large enough for the full data, so lack of room cannot be the reason for the failure.
        Bytes out(data.size());
        EXPECT_EQ(decompress_to(bad->data(), static_cast<int>(bad->size()), out.data(),
                                static_cast<int>(out.size()), &size),
                  0);
    }
}

TEST(DecompressTo, ExactBufferSucceedsOneByteShortFails)
{
    const Bytes data = sample_data(10000, 5);
    const Bytes packed = zlib_compress2(data, 6);
    const int n = static_cast<int>(packed.size());

    Bytes out(data.size());
    int size = -1;
    ASSERT_EQ(decompress_to(packed.data(), n, out.data(), static_cast<int>(out.size()), &size), 1);
    EXPECT_EQ(size, static_cast<int>(data.size()));
    EXPECT_EQ(out, data);
    // The length output is optional.
    EXPECT_EQ(decompress_to(packed.data(), n, out.data(), static_cast<int>(out.size()), nullptr), 1);

    // Room for 9999 of 10000 bytes. A result that does not fit is a failure, not a shortened
    // success.
    EXPECT_EQ(decompress_to(packed.data(), n, out.data(), static_cast<int>(out.size()) - 1, &size), 0);

    // An empty stream needs no buffer at all.
    const Bytes empty = zlib_compress2({}, 6);
    // Null is accepted here because the room given is 0; with a room of 200 it is refused.
    EXPECT_EQ(decompress_to(empty.data(), static_cast<int>(empty.size()), nullptr, 0, &size), 1);
    EXPECT_EQ(size, 0);
}

TEST(DecompressPartial, OneBytePiecesNeedMoreUntilTheLast)
{
    const Bytes data = sample_data(30000, 6);
    const Bytes packed = zlib_compress2(data, 9);
    DecompressState *state = decompress_create_state();
    ASSERT_NE(state, nullptr);
    Bytes out(data.size());
    int size = -1;
    // Stops before the last byte. Until then the answer is -1, meaning more input is needed, even
    // once all data are out and only checksum bytes are missing.
    for (size_t i = 0; i + 1 < packed.size(); i++) {
        ASSERT_EQ(decompress_partial(state, &packed[i], 1, out.data(), static_cast<int>(out.size()), &size), -1)
            << "piece " << i;
        ASSERT_LE(size, static_cast<int>(data.size()));
    }
    // The same buffer start and full size are passed each time; the state remembers how far it
    // got. The size reported is the total so far, since this one-byte piece ends with all 30000.
    EXPECT_EQ(decompress_partial(state, &packed.back(), 1, out.data(), static_cast<int>(out.size()), &size), 1);
    EXPECT_EQ(size, static_cast<int>(data.size()));
    EXPECT_EQ(out, data);
    decompress_destroy_state(state);
}

TEST(DecompressPartial, BytesAfterTheStreamAreIgnored)
{
    const Bytes data = sample_data(5000, 7);
    Bytes packed = zlib_compress2(data, 6);
    packed.insert(packed.end(), 20, 0xAB);
    DecompressState *state = decompress_create_state();
    Bytes out(data.size());
    int size = -1;
    // The end of the stream decides success; the 20 bytes left over neither fail the call nor
    // reach the output.
    EXPECT_EQ(decompress_partial(state, packed.data(), static_cast<int>(packed.size()), out.data(),
                                 static_cast<int>(out.size()), &size),
              1);
    EXPECT_EQ(size, static_cast<int>(data.size()));
    EXPECT_EQ(out, data);
    decompress_destroy_state(state);
}

TEST(DecompressPartial, BufferTooSmallFails)
{
    const Bytes data = sample_data(20000, 8);
    const Bytes packed = zlib_compress2(data, 6);
    const int half = static_cast<int>(packed.size() / 2);
    Bytes out(data.size());

    // Output full while input is left over.
    DecompressState *state = decompress_create_state();
    // Room for 1000 of 20000 bytes. The answer is 0 and not -1, because more input could not help.
    EXPECT_EQ(decompress_partial(state, packed.data(), static_cast<int>(packed.size()), out.data(), 1000, nullptr), 0);
    decompress_destroy_state(state);

    // A buffer smaller than what the earlier pieces already produced.
    state = decompress_create_state();
    int size = -1;
    ASSERT_EQ(decompress_partial(state, packed.data(), half, out.data(), static_cast<int>(out.size()), &size), -1);
    ASSERT_GT(size, 0);
    // The first half already produced size bytes, so room for size - 1 contradicts what the state
    // has written.
    EXPECT_EQ(decompress_partial(state, packed.data() + half, static_cast<int>(packed.size()) - half,
                                 out.data(), size - 1, nullptr),
              0);
    decompress_destroy_state(state);
}

TEST(CompressionFrontEnd, InvalidArgumentsAreRefused)
{
    const Bytes packed = zlib_compress2(sample_data(100, 9), 6);
    const int n = static_cast<int>(packed.size());
    // Twice what the 100 bytes need, so that each refusal below comes from its one bad argument.
    Bytes out(200);
    int size = 0;

    EXPECT_EQ(quarn::compress(nullptr, 10, &size, 0, 6), nullptr);
    EXPECT_EQ(quarn::compress(out.data(), -1, &size, 0, 6), nullptr);
    EXPECT_EQ(quarn::compress(out.data(), 10, nullptr, 0, 6), nullptr);

    EXPECT_EQ(decompress(nullptr, n, &size, 0), nullptr);
    EXPECT_EQ(decompress(packed.data(), -1, &size, 0), nullptr);
    EXPECT_EQ(decompress(packed.data(), n, nullptr, 0), nullptr);

    EXPECT_EQ(decompress_to(nullptr, n, out.data(), 200, &size), 0);
    EXPECT_EQ(decompress_to(packed.data(), -1, out.data(), 200, &size), 0);
    EXPECT_EQ(decompress_to(packed.data(), n, nullptr, 200, &size), 0);
    EXPECT_EQ(decompress_to(packed.data(), n, out.data(), -1, &size), 0);

    // One state serves all the refused calls, so that the decoding at the end can show whether any
    // of them changed it.
    DecompressState *state = decompress_create_state();
    EXPECT_EQ(decompress_partial(nullptr, packed.data(), n, out.data(), 200, &size), 0);
    EXPECT_EQ(decompress_partial(state, nullptr, n, out.data(), 200, &size), 0);
    EXPECT_EQ(decompress_partial(state, packed.data(), -1, out.data(), 200, &size), 0);
    EXPECT_EQ(decompress_partial(state, packed.data(), n, nullptr, 200, &size), 0);
    // The refusals left the stream untouched: it still decodes in full.
    EXPECT_EQ(decompress_partial(state, packed.data(), n, out.data(), 200, &size), 1);
    EXPECT_EQ(size, 100);
    decompress_destroy_state(state);
    // Destroying a null state is allowed, so cleanup code needs no check.
    decompress_destroy_state(nullptr);
}

TEST(ZlibLayer, AllocationHooksServeZlibStreams)
{
    // Item count and size as zlib passes them: 7 times 9 is 63 bytes, an odd length that would
    // show an allocator that aligns only by size.
    void *block = zalloc(nullptr, 7, 9);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    // Writes all 63 bytes, so a block of just 7 or 9 could be caught by a memory checker.
    std::memset(block, 0, 63);
    zfree(nullptr, block);

    void *state = zlib_create_state();
    ASSERT_NE(state, nullptr);
    zlib_destroy_state(state);
    zlib_destroy_state(nullptr);
}

}  // namespace

}  // namespace compress_test
