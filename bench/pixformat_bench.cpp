// The pixel converters against straightforward one-pixel-at-a-time loops over
// a 1024x1024 image.  Each is repeated, the repetitions shuffled so that the
// two take turns.
#include <quarn/pixformat.h>

#include "bench_compare_gbench.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times each library converter and its plain counterpart on the same random bytes, then prints how
// many times longer the plain loop takes. PAIRS ties the two functions to a shared name, and main
// registers both under the prefixes "engine/" and "plain/". Each benchmark goes through run, which
// takes its input from source() and sets up its buffers before the timed loop. After the
// repetitions, main looks the times up by those same names, so the prefixes must match in both
// places.
constexpr size_t PIXELS = 1024 * 1024;

// One-pixel loops as the reference; memcpy keeps the accesses well defined
// for any alignment, the same way the engine's converters read.
template <typename F>
void loop16(void *dest, const void *src, size_t len, F f)
{
    // Each pixel is read whole before its result is stored at the same offset and width, so dest
    // may be the same buffer as src.
    auto *d = static_cast<uint8_t *>(dest);
    auto *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < len; i++) {
        uint16_t p;
        std::memcpy(&p, s + i * 2, 2);
        const uint16_t q = f(p);
        std::memcpy(d + i * 2, &q, 2);
    }
}

// Writes four bytes for every two read, so dest must not be src: storing pixel 0 would fill bytes
// 0 to 3 and destroy pixel 1 at bytes 2 and 3 before it is read.
template <typename F>
void loop16_32(void *dest, const void *src, size_t len, F f)
{
    auto *d = static_cast<uint8_t *>(dest);
    auto *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < len; i++) {
        uint16_t p;
        std::memcpy(&p, s + i * 2, 2);
        const uint32_t q = f(p);
        std::memcpy(d + i * 4, &q, 4);
    }
}

// Widens by repeating the top bits in the freed low ones, so that full scale stays full scale: 31
// gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
unsigned w5(unsigned x) { return (x << 3) | (x >> 2); }
unsigned w6(unsigned x) { return (x << 2) | (x >> 4); }

void plain_bgra8888_rgba8888(void *dest, const void *src, size_t len)
{
    auto *d = static_cast<uint8_t *>(dest);
    auto *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < len; i++) {
        // All four bytes are loaded before the first store, which lets the swap run in place.
        const uint8_t b = s[i * 4], g = s[i * 4 + 1], r = s[i * 4 + 2], a = s[i * 4 + 3];
        d[i * 4] = r;
        d[i * 4 + 1] = g;
        d[i * 4 + 2] = b;
        d[i * 4 + 3] = a;
    }
}

void plain_rgb565_bgr565(void *dest, const void *src, size_t len)
{
    // The cast drops what p << 11 pushes past bit 15, so only the low five bits arrive at the top:
    // 0xF800 becomes 0x001F.
    loop16(dest, src, len, [](unsigned p) { return uint16_t((p >> 11) | (p & 0x07E0) | (p << 11)); });
}

void plain_rgba5551_abgr1555(void *dest, const void *src, size_t len)
{
    loop16(dest, src, len, [](unsigned p) {
        // Bit 15 drops to bit 0 and the three five-bit fields swap ends above it: 0x8000 becomes
        // 0x0001, and 0x7C00 becomes 0x003E.
        return uint16_t((p << 11) | (p >> 15) | ((p >> 9) & 0x003E) | ((p << 1) & 0x07C0));
    });
}

void plain_rgba4444_abgr4444(void *dest, const void *src, size_t len)
{
    loop16(dest, src, len, [](unsigned p) {
        // Reverses the four nibbles: 0x1234 becomes 0x4321.
        return uint16_t((p << 12) | (p >> 12) | ((p >> 4) & 0x00F0) | ((p << 4) & 0x0F00));
    });
}

void plain_rgb565_rgba8888(void *dest, const void *src, size_t len)
{
    loop16_32(dest, src, len, [](unsigned p) {
        return uint32_t(w5(p & 31) | w6((p >> 5) & 63) << 8 | w5(p >> 11) << 16 | 0xFF000000u);
    });
}

void plain_rgba5551_rgba8888(void *dest, const void *src, size_t len)
{
    loop16_32(dest, src, len, [](unsigned p) {
        return uint32_t(w5(p & 31) | w5((p >> 5) & 31) << 8 | w5((p >> 10) & 31) << 16
                        | ((p & 0x8000) ? 0xFF000000u : 0));
    });
}

void plain_rgba4444_rgba8888(void *dest, const void *src, size_t len)
{
    loop16_32(dest, src, len, [](unsigned p) {
        // Times 17 repeats a nibble in both halves of a byte: 10 gives 170, or 0xAA, and 15 gives
        // 255.
        return uint32_t((p & 15) * 17 | ((p >> 4) & 15) * 17 << 8 | ((p >> 8) & 15) * 17 << 16
                        | (p >> 12) * 17 << 24);
    });
}

void plain_l8_rgba8888(void *dest, const void *src, size_t len)
{
    auto *d = static_cast<uint8_t *>(dest);
    auto *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < len; i++) {
        d[i * 4] = d[i * 4 + 1] = d[i * 4 + 2] = s[i];
        d[i * 4 + 3] = 255;
    }
}

struct Pair {
    const char *name;
    PixelConvertFunc engine, plain;
    // True only where source and result pixels have the same size.
    bool in_place;
};

const Pair PAIRS[] = {
    {"bgra8888_rgba8888", pixel_convert_bgra8888_rgba8888, plain_bgra8888_rgba8888, true},
    {"rgb565_bgr565", pixel_convert_rgb565_bgr565, plain_rgb565_bgr565, true},
    {"rgba5551_abgr1555", pixel_convert_rgba5551_abgr1555, plain_rgba5551_abgr1555, true},
    {"rgba4444_abgr4444", pixel_convert_rgba4444_abgr4444, plain_rgba4444_abgr4444, true},
    {"rgb565_rgba8888", pixel_convert_rgb565_rgba8888, plain_rgb565_rgba8888, false},
    {"rgba5551_rgba8888", pixel_convert_rgba5551_rgba8888, plain_rgba5551_rgba8888, false},
    {"rgba4444_rgba8888", pixel_convert_rgba4444_rgba8888, plain_rgba4444_rgba8888, false},
    {"l8_rgba8888", pixel_convert_l8_rgba8888, plain_l8_rgba8888, false},
};

std::vector<uint8_t> &source()
{
    // Built once, on the first call, from a fixed seed. Four bytes a pixel suit the widest input;
    // narrower formats read just the front.
    static std::vector<uint8_t> s = [] {
        std::vector<uint8_t> v(PIXELS * 4);
        std::mt19937 rng(5);
        for (uint8_t &b : v) {
            b = static_cast<uint8_t>(rng());
        }
        return v;
    }();
    return s;
}

void run(benchmark::State &state, PixelConvertFunc f, bool in_place)
{
    std::vector<uint8_t> dest(PIXELS * 4);
    if (in_place) {
        dest = source();
    }
    // In place, every iteration after the first converts the previous one's output.
    const void *src = in_place ? static_cast<const void *>(dest.data()) : source().data();
    for (auto _ : state) {
        f(dest.data(), src, PIXELS);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PIXELS);
}

}  // namespace

int main(int argc, char **argv)
{
    for (const Pair &p : PAIRS) {
        benchmark::RegisterBenchmark((std::string("engine/") + p.name).c_str(),
                                     [p](benchmark::State &s) { run(s, p.engine, p.in_place); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("plain/") + p.name).c_str(),
                                     [p](benchmark::State &s) { run(s, p.plain, p.in_place); })
            ->Unit(benchmark::kMicrosecond);
    }
    bench_compare::RepetitionReporter reporter;
    bench_compare::run_repeated(argc, argv, reporter, 5);

    // Whole-set figure, repetition by repetition: time of all plain loops
    // over time of all converters.
    std::vector<double> engine, plain;
    for (const Pair &p : PAIRS) {
        const std::vector<double> &e = reporter.of(std::string("engine/") + p.name);
        const std::vector<double> &q = reporter.of(std::string("plain/") + p.name);
        // A pair lacking times on either side is left out of the total too.
        if (e.empty() || q.empty()) continue;
        bench_compare::print_ratio(std::string(p.name) + " ratio", bench_compare::quotients(q, e));
        const size_t n = std::min(e.size(), q.size());
        engine.resize(std::max(engine.size(), n));
        plain.resize(std::max(plain.size(), n));
        for (size_t r = 0; r < n; r++) {
            // Summing times before dividing weights slow converters more: plain 4 and 10 over
            // engine 1 and 10 give 14 / 11 = 1.27, not the 2.5 that averaging the ratios would.
            engine[r] += e[r];
            plain[r] += q[r];
        }
    }
    if (!engine.empty()) {
        const double ratio =
            bench_compare::print_ratio("all, plain over engine", bench_compare::quotients(plain, engine));
        std::printf("ratio: %.2f\n", ratio);
    }
    return 0;
}
