// The engine allocator against the system allocator it sits on: one block
// allocated and freed per iteration, and a batch of mixed sizes held at once.
#include <quarn/memory.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

void BM_MemAlloc(benchmark::State &state)
{
    const int64_t size = state.range(0);
    const int align = int(state.range(1));
    for (auto _ : state) {
        void *p = mem_alloc(size, align, 0);
        benchmark::DoNotOptimize(p);
        mem_free(p);
    }
}

void BM_Malloc(benchmark::State &state)
{
    const size_t size = size_t(state.range(0));
    const size_t align = size_t(state.range(1));
    for (auto _ : state) {
        void *p = align ? std::aligned_alloc(align, (size + align - 1) / align * align)
                        : std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

constexpr int BATCH = 256;

int64_t batch_size(int i)
{
    return 16 + (i * 37) % 1000;
}

void BM_MemAllocBatch(benchmark::State &state)
{
    const int align = int(state.range(0));
    std::vector<void *> blocks(BATCH);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            blocks[i] = mem_alloc(batch_size(i), align, 0);
        }
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < BATCH; i++) {
            mem_free(blocks[i]);
        }
    }
}

void BM_MallocBatch(benchmark::State &state)
{
    const size_t align = size_t(state.range(0));
    std::vector<void *> blocks(BATCH);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            const size_t size = size_t(batch_size(i));
            blocks[i] = align ? std::aligned_alloc(align, (size + align - 1) / align * align)
                              : std::malloc(size);
        }
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < BATCH; i++) {
            std::free(blocks[i]);
        }
    }
}

void single_args(benchmark::internal::Benchmark *b)
{
    for (int align : {0, 64}) {
        for (int size : {16, 256, 4096, 65536}) {
            b->Args({size, align});
        }
    }
}

BENCHMARK(BM_MemAlloc)->Apply(single_args);
BENCHMARK(BM_Malloc)->Apply(single_args);
BENCHMARK(BM_MemAllocBatch)->Arg(0)->Arg(64);
BENCHMARK(BM_MallocBatch)->Arg(0)->Arg(64);

// Keeps each run's time so that the engine's figures can be set against the peer's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Geometric means over matching pairs of the peer's time over ours, by
    // alignment (the last argument) and overall.
    const std::string ours = "BM_MemAlloc", peer = "BM_Malloc";
    double log_sum[2] = {0, 0};
    int pairs[2] = {0, 0};
    for (const auto &[name, time] : reporter.times) {
        if (name.compare(0, ours.size(), ours) != 0) {
            continue;
        }
        const auto other = reporter.times.find(peer + name.substr(ours.size()));
        if (other != reporter.times.end() && time > 0) {
            const int aligned = name.substr(name.rfind('/')) != "/0";
            log_sum[aligned] += std::log(other->second / time);
            pairs[aligned]++;
        }
    }
    auto mean = [](double sum, int n) { return n ? std::exp(sum / n) : 0.0; };
    std::printf("default alignment against malloc: %.3f\n", mean(log_sum[0], pairs[0]));
    std::printf("64-byte alignment against aligned_alloc: %.3f\n", mean(log_sum[1], pairs[1]));
    std::printf("ratio: %.3f\n", mean(log_sum[0] + log_sum[1], pairs[0] + pairs[1]));
    benchmark::Shutdown();
    return 0;
}
