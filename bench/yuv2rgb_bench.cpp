// The SSE2 row converters against the plain ones on a 1280x720 picture.
#include "utility/yuv2rgb-internal.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

struct Frame {
    std::vector<uint8_t> y, u, v;
    uint8_t *y_row0;
    uint8_t *dest;
    std::vector<uint8_t> dest_storage;

    Frame()
        : y(WIDTH * HEIGHT + 16), u(WIDTH / 2 * HEIGHT / 2), v(WIDTH / 2 * HEIGHT / 2),
          dest_storage(WIDTH * HEIGHT * 4 + 16)
    {
        std::mt19937 rng(42);
        for (auto *plane : {&y, &u, &v}) {
            for (uint8_t &b : *plane) {
                b = static_cast<uint8_t>(rng());
            }
        }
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
        const int c = row / 2 * (WIDTH / 2);
        convert(f.y_row0 + row * WIDTH, f.u.data() + c, f.v.data() + c, f.dest + row * WIDTH * 4, WIDTH);
    }
}

void run_frame_smooth(const Frame &f, SmoothRowFunc convert)
{
    for (int row = 0; row < HEIGHT; row++) {
        const int own = row / 2;
        const int other = (row & 1) ? (row == HEIGHT - 1 ? own : own + 1) : (row == 0 ? own : own - 1);
        const int c = own * (WIDTH / 2), c2 = other * (WIDTH / 2);
        convert(f.y_row0 + row * WIDTH, f.u.data() + c, f.v.data() + c, f.u.data() + c2, f.v.data() + c2,
                f.dest + row * WIDTH * 4, WIDTH);
    }
}

Frame &frame()
{
    static Frame f;
    return f;
}

void BM_plain(benchmark::State &state)
{
    for (auto _ : state) {
        run_frame(frame(), convert_c);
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

// Keeps each run's time per iteration for the ratio.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    const auto &t = recorder.times;
    if (t.count("BM_sse2_smooth") && t.count("BM_plain_smooth")) {
        std::printf("smooth ratio: %.2f\n", t.at("BM_plain_smooth") / t.at("BM_sse2_smooth"));
    }
    if (t.count("BM_sse2") && t.count("BM_plain")) {
        std::printf("ratio: %.2f\n", t.at("BM_plain") / t.at("BM_sse2"));
    }
    return 0;
}
