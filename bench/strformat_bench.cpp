// strformat against the C library's snprintf on formats the engine uses most:
// paths, integers and short fixed-point floats.
#include <quarn/strformat.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

char out[256];

template <class Formatter>
void run_path(benchmark::State &state, Formatter f)
{
    const char *dirs[] = {"textures", "sound/music", "fonts"};
    const char *files[] = {"title.tex", "stage3_boss.ogg", "mono.font"};
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(out, sizeof(out), "%s/%s", dirs[i % 3], files[i % 3]));
        benchmark::ClobberMemory();
        i++;
    }
}

template <class Formatter>
void run_ints(benchmark::State &state, Formatter f)
{
    int v = 12345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(out, sizeof(out), "score %d lives %02d id %u", v, v & 7, static_cast<unsigned>(v) * 2654435761u));
        benchmark::ClobberMemory();
        v += 7919;
    }
}

template <class Formatter>
void run_floats(benchmark::State &state, Formatter f)
{
    double v = 0.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(out, sizeof(out), "%.3f %.3f", v, -v * 3.7));
        benchmark::ClobberMemory();
        v = std::fmod(v * 1.618 + 0.37, 5000.0);
    }
}

int quarn_format(char *buf, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vstrformat(buf, size, format, args);
    va_end(args);
    return n;
}

int libc_format(char *buf, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, static_cast<size_t>(size), format, args);
    va_end(args);
    return n;
}

void BM_path_quarn(benchmark::State &s) { run_path(s, quarn_format); }
void BM_path_snprintf(benchmark::State &s) { run_path(s, libc_format); }
void BM_ints_quarn(benchmark::State &s) { run_ints(s, quarn_format); }
void BM_ints_snprintf(benchmark::State &s) { run_ints(s, libc_format); }
void BM_floats_quarn(benchmark::State &s) { run_floats(s, quarn_format); }
void BM_floats_snprintf(benchmark::State &s) { run_floats(s, libc_format); }

BENCHMARK(BM_path_quarn);
BENCHMARK(BM_path_snprintf);
BENCHMARK(BM_ints_quarn);
BENCHMARK(BM_ints_snprintf);
BENCHMARK(BM_floats_quarn);
BENCHMARK(BM_floats_snprintf);

// Keeps each run's time per iteration so main can compare the pairs.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (!r.error_occurred) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    double log_sum = 0.0;
    int pairs = 0;
    for (const char *name : {"path", "ints", "floats"}) {
        const auto ours = collector.ns.find(std::string("BM_") + name + "_quarn");
        const auto theirs = collector.ns.find(std::string("BM_") + name + "_snprintf");
        if (ours == collector.ns.end() || theirs == collector.ns.end() || ours->second <= 0) continue;
        const double ratio = theirs->second / ours->second;
        std::printf("%-7s strformat %8.1f ns  snprintf %8.1f ns  ratio %.2f\n", name, ours->second, theirs->second, ratio);
        log_sum += std::log(ratio);
        pairs++;
    }
    if (pairs > 0) std::printf("ratio: %.2f\n", std::exp(log_sum / pairs));
    return 0;
}
