#pragma once

// Comparing our code with a peer: both run in turns within each round, the
// side that goes first moving on every round, so that neither always meets a
// cold cache, a busy neighbour or a warmed-up clock.  A round's ratio pairs
// figures taken moments apart; the spread of those ratios over the rounds
// says how far one run can be trusted on a shared machine.
//
// ZARVEL_BENCH_BRIEF=1 in the environment asks for few rounds: a run that
// shows the benchmark still works, not one whose figures mean anything.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench_compare {

inline bool brief()
{
    const char *v = std::getenv("ZARVEL_BENCH_BRIEF");
    return v && *v && std::string(v) != "0";
}

// The rounds to run: `full`, or two when brief (so that the order still turns).
inline int rounds(int full) { return brief() ? std::min(full, 2) : full; }

// One side of a comparison: its label in the output and a run answering
// its figure (seconds, or whatever cost the benchmark measures).
struct Side {
    std::string label;
    std::function<double()> run;
};

// Runs every side once a round for `count` rounds; answers each side's
// figures in round order, indexed as `sides`.
inline std::vector<std::vector<double>> interleave(int count, const std::vector<Side> &sides)
{
    const size_t n = sides.size();
    std::vector<std::vector<double>> figures(n);
    for (int r = 0; r < count; r++) {
        for (size_t k = 0; k < n; k++) {
            const size_t s = (static_cast<size_t>(r) + k) % n;
            figures[s].push_back(sides[s].run());
        }
    }
    return figures;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

// "LABEL  MEDIAN UNIT (MIN-MAX over N rounds)", each figure times `scale`.
inline void print_side(const std::string &label, const std::vector<double> &figures, double scale,
                       const char *unit, int width = 40)
{
    const Spread s = spread(figures);
    std::printf("%-*s %10.3f %s  (%.3f-%.3f over %zu rounds)\n", width, label.c_str(), s.median * scale, unit,
                s.min * scale, s.max * scale, figures.size());
}

// The round-by-round quotients numerator / denominator.
inline std::vector<double> quotients(const std::vector<double> &numerator, const std::vector<double> &denominator)
{
    std::vector<double> q;
    for (size_t i = 0; i < numerator.size() && i < denominator.size(); i++) {
        q.push_back(denominator[i] > 0 ? numerator[i] / denominator[i] : 0.0);
    }
    return q;
}

// Round by round, the geometric mean of several series of ratios; as many
// rounds as the shortest series has.
inline std::vector<double> geometric_means(const std::vector<std::vector<double>> &series)
{
    std::vector<double> means;
    if (series.empty()) return means;
    size_t n = series.front().size();
    for (const std::vector<double> &s : series) n = std::min(n, s.size());
    for (size_t r = 0; r < n; r++) {
        double log_sum = 0;
        for (const std::vector<double> &s : series) log_sum += std::log(s[r]);
        means.push_back(std::exp(log_sum / static_cast<double>(series.size())));
    }
    return means;
}

// Prints "NAME: MEDIAN (rounds MIN-MAX)" for the round-by-round ratios and
// answers their median.  Pass the peer's cost over ours (or our rate over
// the peer's) so that above 1 means ours is faster.
inline double print_ratio(const std::string &name, const std::vector<double> &ratios)
{
    const Spread s = spread(ratios);
    std::printf("%s: %.3f (rounds %.3f-%.3f)\n", name.c_str(), s.median, s.min, s.max);
    return s.median;
}

}  // namespace bench_compare
