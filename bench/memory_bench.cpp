// The engine allocator against the system allocator it sits on: one block
// allocated and freed per iteration, and a batch of mixed sizes held at once.
// Each is repeated, the repetitions shuffled so that the two take turns.
#include <quarn/memory.h>

#include "bench_compare_gbench.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void BM_MemAlloc(benchmark::State &state)
{
    // The benchmark's two arguments arrive in the order single_args gives them, size first and
    // then alignment, where 0 stands for the default.
    const int64_t size = state.range(0);
    const int align = int(state.range(1));
    for (auto _ : state) {
        void *p = mem_alloc(size, align, 0);
        // Without this the compiler could see an unused block and drop the allocate and free pair,
        // leaving an empty loop to time.
        benchmark::DoNotOptimize(p);
        mem_free(p);
    }
}

void BM_Malloc(benchmark::State &state)
{
    const size_t size = size_t(state.range(0));
    const size_t align = size_t(state.range(1));
    for (auto _ : state) {
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 16
        // bytes at 64 become (16 + 63) / 64 * 64 = 64, while 256 stays 256. Alignment 0 must take
        // the malloc branch, as the rounding would divide by zero.
        void *p = align ? std::aligned_alloc(align, (size + align - 1) / align * align)
                        : std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

constexpr int BATCH = 256;

int64_t batch_size(int i)
{
    // Sizes run from 16 to 1015 in a fixed scattered order: i = 0 gives 16, i = 27 gives 16 + 999
    // = 1015, i = 28 wraps to 52. Both batch benchmarks call this, so they ask for the same
    // sequence.
    return 16 + (i * 37) % 1000;
}

void BM_MemAllocBatch(benchmark::State &state)
{
    const int align = int(state.range(0));
    // Made once outside the timed loop, so the pointer table's own allocation is not measured.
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
            // The alignment has to stay last, because main sorts the results by the last part of
            // the name.
            b->Args({size, align});
        }
    }
}

BENCHMARK(BM_MemAlloc)->Apply(single_args);
BENCHMARK(BM_Malloc)->Apply(single_args);
BENCHMARK(BM_MemAllocBatch)->Arg(0)->Arg(64);
BENCHMARK(BM_MallocBatch)->Arg(0)->Arg(64);

}  // namespace

int main(int argc, char **argv)
{
    bench_compare::RepetitionReporter reporter;
    bench_compare::run_repeated(argc, argv, reporter, 5);

    // Geometric means over matching pairs of the peer's time over ours, by
    // alignment (the last argument) and overall, repetition by repetition.
    const std::string ours = "BM_MemAlloc", peer = "BM_Malloc";
    std::vector<std::vector<double>> ratios[2], all;
    for (const auto &[name, times] : reporter.times) {
        // The prefix also matches the batch runs: BM_MemAllocBatch/64 leaves Batch/64, which leads
        // to BM_MallocBatch/64. Both sides therefore need the same arguments registered.
        if (name.compare(0, ours.size(), ours) != 0) {
            continue;
        }
        const std::vector<double> &other = reporter.of(peer + name.substr(ours.size()));
        if (!other.empty()) {
            // BM_MemAlloc/256/64 ends in /64 and goes to group 1; BM_MemAlloc/256/0 goes to group
            // 0.
            const int aligned = name.substr(name.rfind('/')) != "/0";
            // Peer time over ours, so a value above 1 means mem_alloc was quicker.
            ratios[aligned].push_back(bench_compare::quotients(other, times));
            all.push_back(ratios[aligned].back());
        }
    }
    bench_compare::print_ratio("default alignment against malloc", bench_compare::geometric_means(ratios[0]));
    bench_compare::print_ratio("64-byte alignment against aligned_alloc", bench_compare::geometric_means(ratios[1]));
    const double ratio = bench_compare::print_ratio("all, geometric mean", bench_compare::geometric_means(all));
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
