// The time from starting the station to its login window on screen, beside the start of a Qt
// program that shows one empty window. Both are real processes on the offscreen platform; a probe
// library preloaded into each ends the process when the window is first painted, and the time is
// taken from the start request to the probe's marker. The station starts on a demo program folder.

#include "tools/demo/DemoDatabase.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char kMarker[] = "VORLANE_PROBE_SHOWN";

QString programFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        DemoDatabase::create(dir.path());
        return true;
    }();
    (void)made;
    return dir.path();
}

// Milliseconds from the start request to the named window's first paint.
double startUntilShown(const QString &program, const QStringList &arguments, const QString &window)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PROBE_LIBRARY));
    env.insert(QStringLiteral("VORLANE_PROBE_WINDOW"), window);
    QProcess process;
    process.setProcessEnvironment(env);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (!out.contains(kMarker)) {
        if (!process.waitForReadyRead(20000)) {
            process.kill();
            process.waitForFinished();
            std::fprintf(stderr, "bench: %s showed no window \"%s\": %s\n%s\n", qPrintable(program),
                qPrintable(window), qPrintable(process.errorString()),
                process.readAllStandardError().constData());
            std::exit(1);
        }
        out += process.readAllStandardOutput();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished();
    return ms;
}

void measure(benchmark::State &state, const std::string &name, const QString &program,
    const QStringList &arguments, const QString &window)
{
    std::vector<double> &samples = bench::samples()[name];
    for (auto _ : state) {
        const double ms = startUntilShown(program, arguments, window);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_Start_Station(benchmark::State &state)
{
    const QStringList arguments { QStringLiteral("--program-folder"), programFolder() };
    measure(state, "station to login", QStringLiteral(STATION_PROGRAM), arguments,
        QStringLiteral("FLogin"));
}

void BM_Start_EmptyWindow(benchmark::State &state)
{
    measure(state, "empty Qt window", QStringLiteral(EMPTY_WINDOW_PROGRAM), {}, QString());
}

BENCHMARK(BM_Start_Station)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_EmptyWindow)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto &station = bench::samples()["station to login"];
    const auto &empty = bench::samples()["empty Qt window"];
    std::printf("\n%-20s %10s %10s %12s\n", "", "p50 ms", "p99 ms", "p50/empty");
    std::printf("%-20s %10.1f %10.1f %12.1f\n", "station to login", bench::percentile(station, 0.5),
        bench::percentile(station, 0.99),
        bench::percentile(empty, 0.5) > 0
            ? bench::percentile(station, 0.5) / bench::percentile(empty, 0.5)
            : 0.0);
    std::printf("%-20s %10.1f %10.1f\n", "empty Qt window", bench::percentile(empty, 0.5),
        bench::percentile(empty, 0.99));
    return 0;
}
