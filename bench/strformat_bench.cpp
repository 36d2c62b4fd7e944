// strformat against the C library's snprintf on formats the engine uses most:
// paths, integers and short fixed-point floats.  Each is repeated, the
// repetitions shuffled so that the two take turns.
#include <quarn/strformat.h>

#include "bench_compare_gbench.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times two formatters on the same three workloads and prints how many times longer snprintf
// takes. Each workload is a template that takes the formatter as an argument, and two wrappers
// with one signature make the loops identical apart from the formatting itself. All of them write
// into this one buffer. The reporter gathers the repetitions, and main looks them up by benchmark
// name to form the ratios.
char out[256];

template <class Formatter>
void run_path(benchmark::State &state, Formatter f)
{
    const char *dirs[] = {"textures", "sound/music", "fonts"};
    const char *files[] = {"title.tex", "stage3_boss.ogg", "mono.font"};
    unsigned i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the returned length alive and ClobberMemory makes the compiler treat
        // the buffer as read; without them the formatting could be optimised away.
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
        // The first pass writes "score 12345 lives 01 id 2703968361". The id product is unsigned,
        // so it wraps modulo 2^32 and usually gives long numbers.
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
        // fmod keeps v below 5000, so the second value stays under 18500 in size and the text
        // remains short. From 0.125 the next v is 0.57225.
        v = std::fmod(v * 1.618 + 0.37, 5000.0);
    }
}

// Takes its arguments through a va_list just as libc_format does, so both sides pay the same call
// overhead.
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

// The function names become the benchmark names, and main rebuilds them as BM_, workload, then
// _quarn or _snprintf. Renaming one without the other drops its row.
BENCHMARK(BM_path_quarn);
BENCHMARK(BM_path_snprintf);
BENCHMARK(BM_ints_quarn);
BENCHMARK(BM_ints_snprintf);
BENCHMARK(BM_floats_quarn);
BENCHMARK(BM_floats_snprintf);

}  // namespace

int main(int argc, char **argv)
{
    bench_compare::RepetitionReporter reporter;
    bench_compare::run_repeated(argc, argv, reporter, 5);

    std::vector<std::vector<double>> ratios;
    for (const char *name : {"path", "ints", "floats"}) {
        const std::vector<double> &ours = reporter.of(std::string("BM_") + name + "_quarn");
        const std::vector<double> &theirs = reporter.of(std::string("BM_") + name + "_snprintf");
        // A workload lacking times for either side, for instance when filtered out on the command
        // line, is left out of the mean too.
        if (ours.empty() || theirs.empty()) continue;
        std::printf("%-7s strformat %8.1f ns  snprintf %8.1f ns  ", name, bench_compare::spread(ours).median,
                    bench_compare::spread(theirs).median);
        ratios.push_back(bench_compare::quotients(theirs, ours));
        bench_compare::print_ratio("snprintf over strformat", ratios.back());
    }
    if (!ratios.empty()) {
        // A geometric mean weighs the workloads equally whatever their length in nanoseconds;
        // ratios of 2 and 0.5 average to 1.
        const double ratio =
            bench_compare::print_ratio("snprintf over strformat, geometric mean", bench_compare::geometric_means(ratios));
        std::printf("ratio: %.2f\n", ratio);
    }
    return 0;
}
