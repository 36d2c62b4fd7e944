#pragma once

// The turns of bench_compare.h for benchmarks written on Google Benchmark:
// every benchmark repeated, all the repetitions run in a shuffled order (so
// ours and the peer's take turns), and each repetition's time kept, so that
// a ratio can be read repetition by repetition with its spread.

#include "bench_compare.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_compare {

// Keeps every repetition's time an iteration by benchmark name, in the
// benchmark's own time unit; shows only the median and the coefficient of
// variation of the repetitions on the console.
class RepetitionReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration) {
                times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
            } else if (r.aggregate_name == "median" || r.aggregate_name == "cv") {
                shown.push_back(r);
            }
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    // The times of a benchmark, or none.
    const std::vector<double> &of(const std::string &name) const
    {
        static const std::vector<double> none;
        const auto it = times.find(name);
        return it == times.end() ? none : it->second;
    }
};

// Runs the registered benchmarks `repetitions` times each (two, and briefly,
// when brief), shuffled; flags given on the command line still win.  Each
// repetition runs for at least 0.1 s, so five take about as long as one
// run at the library's default.
inline void run_repeated(int argc, char **argv, RepetitionReporter &reporter, int repetitions)
{
    std::vector<std::string> args = {argc > 0 ? argv[0] : "bench",
                                     "--benchmark_repetitions=" + std::to_string(rounds(repetitions)),
                                     "--benchmark_enable_random_interleaving=true",
                                     brief() ? "--benchmark_min_time=0.01" : "--benchmark_min_time=0.1"};
    for (int i = 1; i < argc; i++) args.push_back(argv[i]);
    std::vector<char *> pointers;
    for (std::string &a : args) pointers.push_back(a.data());
    int count = static_cast<int>(pointers.size());
    benchmark::Initialize(&count, pointers.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace bench_compare
