#pragma once
// What the benchmark programs share: every timed run kept by name, so a program can print
// p50/p99 and the ratios of both sides, named, at the end beside what Google Benchmark prints,
// raw sqlite3 set-up and reading, the process's memory, and the offscreen platform's notes kept
// out of the output.

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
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

// One side of a comparison: its name and its work, timed; `untimed` runs after it, off the clock
// (putting back what the work changed).
struct Side
{
    std::string name;
    std::function<void()> work;
    std::function<void()> untimed = {};
    // Instead of `work`: a side that times itself (a peer in a subprocess, without its start-up),
    // giving its figure in ms.
    std::function<double()> ownFigure = {};
};

// Each iteration runs every side once, each starting an iteration in its turn, so that a change in
// the machine's load falls on all sides alike rather than on whichever ran then. The iteration's
// manual time is the first side's.
inline void takeTurns(benchmark::State &state, const std::vector<Side> &sides)
{
    size_t first = 0;
    for (auto _ : state) {
        double mine = 0;
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t at = (first + k) % sides.size();
            const Side &side = sides[at];
            double ms = 0;
            if (side.ownFigure) {
                ms = side.ownFigure();
            } else {
                const auto start = std::chrono::steady_clock::now();
                side.work();
                const auto end = std::chrono::steady_clock::now();
                ms = std::chrono::duration<double, std::milli>(end - start).count();
            }
            samples()[side.name].push_back(ms);
            if (at == 0)
                mine = ms;
            if (side.untimed)
                side.untimed();
        }
        first = (first + 1) % sides.size();
        state.SetIterationTime(mine / 1000.0);
    }
}

// Keeps one figure of a side under `name` (a time in ms, a size): what printRatios compares.
inline void record(const std::string &name, double value)
{
    samples()[name].push_back(value);
}

// Keeps each benchmark's time per iteration under its function name ("BM_OpenRaw"), for the
// benchmarks that time with Google Benchmark's own loop: with --benchmark_repetitions, the
// median of the repetitions. CPU time where the machine is shared and waiting on the disk is the
// same for both sides; otherwise the wall time (the manual time where a benchmark sets it).
class SampleReporter : public benchmark::ConsoleReporter
{
public:
    enum Clock { Cpu, Wall };
    // `sides` names the function's side for the ratios ("BM_OpenRaw" → "open (raw sqlite3)").
    explicit SampleReporter(Clock clock, std::map<std::string, std::string> sides = {})
        : m_clock(clock)
        , m_sides(std::move(sides))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto side = m_sides.find(run.run_name.function_name);
            const std::string &name
                = side == m_sides.end() ? run.run_name.function_name : side->second;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median")
                    continue;
                if (!m_medians.count(name))
                    samples()[name].clear();
                m_medians.insert(name);
            } else if (run.iterations <= 0 || m_medians.count(name)) {
                continue;
            }
            // An aggregate's figures are already per iteration.
            const double iterations
                = run.run_type == Run::RT_Aggregate ? 1.0 : double(run.iterations);
            const double seconds = m_clock == Cpu ? run.cpu_accumulated_time / iterations
                                                  : run.real_accumulated_time / iterations;
            samples()[name].push_back(seconds * 1000.0);
        }
    }

private:
    Clock m_clock;
    std::map<std::string, std::string> m_sides;
    std::set<std::string> m_medians;
};

// The p-th fraction of the runs (0.5 the median); 0 with no runs.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// p50 and p99 of each named run, one line each.
inline void printTimes(const std::vector<std::string> &names, int width = 30)
{
    for (const std::string &name : names)
        width = std::max(width, int(name.size()));
    std::printf("\n%-*s %10s %10s\n", width, "", "p50 ms", "p99 ms");
    for (const std::string &name : names) {
        const std::vector<double> &v = samples()[name];
        std::printf(
            "%-*s %10.3f %10.3f\n", width, name.c_str(), percentile(v, 0.5), percentile(v, 0.99));
    }
}

// One ratio line: the station's side over the other (raw, direct or peer), both named, at p50
// and p99 of their kept figures, with its target.
struct Ratio
{
    std::string mine;
    std::string other;
    std::string target;
};

// The ratios, printed last by every benchmark program; a side without figures shows "-".
inline void printRatios(const std::vector<Ratio> &ratios)
{
    size_t width = 46;
    for (const Ratio &r : ratios)
        width = std::max(width, r.mine.size() + 3 + r.other.size());
    std::printf("\n%-*s %8s %8s   %s\n", int(width), "ratio", "p50", "p99", "target");
    for (const Ratio &r : ratios) {
        const std::string name = r.mine + " / " + r.other;
        const std::vector<double> &mine = samples()[r.mine], &other = samples()[r.other];
        if (mine.empty() || other.empty()) {
            std::printf("%-*s %8s %8s   %s\n", int(width), name.c_str(), "-", "-", r.target.c_str());
            continue;
        }
        const auto ratio = [&](double at) {
            const double base = percentile(other, at);
            return base > 0 ? percentile(mine, at) / base : 0.0;
        };
        std::printf("%-*s %7.2fx %7.2fx   %s\n", int(width), name.c_str(), ratio(0.5), ratio(0.99),
            r.target.c_str());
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

// A statement prepared on the raw side; a failure ends the program.
inline sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Steps through up to `limit` rows (all for a negative one), every column read as text, and
// finalizes the statement: the rows stepped.
inline int stepRows(sqlite3_stmt *st, int limit = -1)
{
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// A figure of this process's /proc status in kB ("VmRSS", "VmHWM"); -1 when it has none.
inline long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// How far the resident memory's peak rises above where it was while `work` runs, in kB; -1 where
// the kernel cannot forget the old peak. Freed heap goes back to the system first, so reused
// pages do not hide what the work takes.
template <class F> long peakGrowthKb(F &&work)
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    if (!clear.flush())
        return -1;
    const long before = statusKb("VmRSS");
    work();
    return statusKb("VmHWM") - before;
}

// The program's one `T`, made at its first use; the program frees it (`slot.reset()`) before its
// application goes.
template <class T> T &made(std::unique_ptr<T> &slot)
{
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

// The offscreen platform's notes on what it cannot do (pass on size hints, raise a window, ...)
// come without a logging category; they are no result of the run. Installed by
// keepPlatformNotesOut().
inline QtMessageHandler &passedOnMessages()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void dropPlatformNotes(
    QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    passedOnMessages()(type, context, text);
}

// Offscreen unless the caller chose a platform, its notes silenced (both sides run on the same
// platform, so alike for both); before the application is made.
inline void keepPlatformNotesOut()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    passedOnMessages() = qInstallMessageHandler(dropPlatformNotes);
}

} // namespace bench
