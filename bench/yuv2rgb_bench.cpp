// The SSE2 row converters against the plain ones on a 1280x720 picture.
// Each is repeated, the repetitions shuffled so that the two take turns.
#include "utility/yuv2rgb-internal.h"

#include "bench_compare_gbench.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Both are even, so the half-size chroma planes, 640 by 360, cover the picture with nothing left
// over.
constexpr int WIDTH = 1280, HEIGHT = 720;

// One picture of random planes, with u and v halved in both directions, and the buffer it is
// converted into. y_row0 and dest point into the struct's own vectors, so a copied Frame would
// still refer to the original's storage; pass it by reference.
struct Frame {
    std::vector<uint8_t> y, u, v;
    uint8_t *y_row0;
    uint8_t *dest;
    std::vector<uint8_t> dest_storage;

    Frame()
        : y(WIDTH * HEIGHT + 16), u(WIDTH / 2 * HEIGHT / 2), v(WIDTH / 2 * HEIGHT / 2),
          dest_storage(WIDTH * HEIGHT * 4 + 16)
    {
        // The fixed seed gives every run the same picture.
        std::mt19937 rng(42);
        for (auto *plane : {&y, &u, &v}) {
            for (uint8_t &b : *plane) {
                b = static_cast<uint8_t>(rng());
            }
        }
        // Steps up to the next 16-byte boundary: an address 5 past one moves by 11, and an aligned
        // one by (16 - 0) % 16 = 0. The 16 spare bytes in each vector leave room for that step.
        // Rows of 1280 and 5120 bytes are multiples of 16, so every later row is aligned too.
        y_row0 = y.data() + (16 - reinterpret_cast<uintptr_t>(y.data()) % 16) % 16;
        dest = dest_storage.data() + (16 - reinterpret_cast<uintptr_t>(dest_storage.data()) % 16) % 16;
    }
};

using RowFunc = void (*)(const uint8_t *, const uint8_t *, const uint8_t *, uint8_t *, int);
using SmoothRowFunc = void (*)(const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *,
                               const uint8_t *, uint8_t *, int);

void run_frame(const Frame &f, RowFunc convert)
{
    for (int row = 0; row < HEIGHT; row++) {
        // Two picture rows share a chroma row: rows 6 and 7 both start at 3 * 640 = 1920. Dividing
        // before multiplying is what makes them meet.
        const int c = row / 2 * (WIDTH / 2);
        convert(f.y_row0 + row * WIDTH, f.u.data() + c, f.v.data() + c, f.dest + row * WIDTH * 4, WIDTH);
    }
}

void run_frame_smooth(const Frame &f, SmoothRowFunc convert)
{
    for (int row = 0; row < HEIGHT; row++) {
        const int own = row / 2;
        // The second chroma row is the neighbour nearer to this picture row: row 4 takes chroma
        // rows 2 and 1, row 5 takes 2 and 3. Rows 0 and 719 have no such neighbour and pass their
        // own row twice, which keeps the reads inside the planes.
        const int other = (row & 1) ? (row == HEIGHT - 1 ? own : own + 1) : (row == 0 ? own : own - 1);
        const int c = own * (WIDTH / 2), c2 = other * (WIDTH / 2);
        convert(f.y_row0 + row * WIDTH, f.u.data() + c, f.v.data() + c, f.u.data() + c2, f.v.data() + c2,
                f.dest + row * WIDTH * 4, WIDTH);
    }
}

// Built at the first call and then shared, so every converter reads the same planes and writes to
// the same buffer.
Frame &frame()
{
    static Frame f;
    return f;
}

void BM_plain(benchmark::State &state)
{
    for (auto _ : state) {
        run_frame(frame(), convert_c);
        // Makes the compiler treat the written pixels as observed, so it cannot drop the
        // conversion.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_plain_smooth(benchmark::State &state)
{
    for (auto _ : state) {
        run_frame_smooth(frame(), convert_smooth_c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

#if defined(QUARN_YUV2RGB_SSE2)
void BM_sse2(benchmark::State &state)
{
    for (auto _ : state) {
        run_frame(frame(), convert_sse2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_sse2_smooth(benchmark::State &state)
{
    for (auto _ : state) {
        run_frame_smooth(frame(), convert_smooth_sse2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
#endif

BENCHMARK(BM_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plain_smooth)->Unit(benchmark::kMicrosecond);
#if defined(QUARN_YUV2RGB_SSE2)
BENCHMARK(BM_sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sse2_smooth)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char **argv)
{
    bench_compare::RepetitionReporter reporter;
    bench_compare::run_repeated(argc, argv, reporter, 5);
    const std::vector<double> &sse2 = reporter.of("BM_sse2"), &sse2_smooth = reporter.of("BM_sse2_smooth");
    // The SSE2 benchmarks are registered only under QUARN_YUV2RGB_SSE2; with no figures for them
    // there is nothing to divide by, and the ratio is left out.
    if (!sse2_smooth.empty()) {
        bench_compare::print_ratio("smooth ratio",
                                   bench_compare::quotients(reporter.of("BM_plain_smooth"), sse2_smooth));
    }
    if (!sse2.empty()) {
        const double ratio =
            bench_compare::print_ratio("plain over SSE2", bench_compare::quotients(reporter.of("BM_plain"), sse2));
        std::printf("ratio: %.2f\n", ratio);
    }
    return 0;
}
