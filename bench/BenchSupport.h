#pragma once
// What the benchmark programs share: every timed run kept by name, so a program can print
// p50/p99 and ratios at the end beside what Google Benchmark prints, and raw sqlite3 set-up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace bench {

inline std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// Times `work` once per iteration as the manual time and keeps each run under `name`.
template <class F> void measure(benchmark::State &state, const std::string &name, F &&work)
{
    std::vector<double> &kept = samples()[name];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        kept.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

// The p-th fraction of the runs (0.5 the median); 0 with no runs.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// p50 and p99 of each named run, one line each.
inline void printTimes(std::initializer_list<const char *> names, int width = 30)
{
    std::printf("\n%-*s %10s %10s\n", width, "", "p50 ms", "p99 ms");
    for (const char *name : names) {
        const std::vector<double> &v = samples()[name];
        std::printf("%-*s %10.3f %10.3f\n", width, name, percentile(v, 0.5), percentile(v, 0.99));
    }
}

// One ratio line: the station's runs over the raw side's, at p50 and p99, with its target.
struct Ratio
{
    const char *mine;
    const char *raw;
    const char *target;
};

inline void printRatios(std::initializer_list<Ratio> ratios)
{
    std::printf("\n%-46s %8s %8s   %s\n", "ratio", "p50", "p99", "target");
    for (const Ratio &r : ratios) {
        const auto ratio = [&](double at) {
            const double base = percentile(samples()[r.raw], at);
            return base > 0 ? percentile(samples()[r.mine], at) / base : 0.0;
        };
        std::printf("%-46s %7.2fx %7.2fx   %s\n", (std::string(r.mine) + " / " + r.raw).c_str(),
            ratio(0.5), ratio(0.99), r.target);
    }
}

// Runs a statement on the raw side; a failure ends the program, since the figures would lie.
inline void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

} // namespace bench
