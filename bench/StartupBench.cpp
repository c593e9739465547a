// The time from starting the station to its login window on screen, beside the start of a Qt
// program that shows one window with a label and a line edit in the same font. Both are real
// processes; a probe library preloaded into each ends the process when the window is first
// painted, and the time is taken from the start request to the probe's marker. The station
// starts on a demo program folder.
//
// Both programs run on the offscreen platform and, when a display is there (xvfb-run), on xcb
// too; each iteration starts both, in turn the station or the yardstick first, so both see the
// same load. The first start of each is not timed: it is the one that registers the settings and
// runs the checks made once for a version, as on a station's first day. Prints p50 and p99 of
// each, and the ratios last.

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
double startUntilShown(const QString &platform, const QString &program,
    const QStringList &arguments, const QString &window)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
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

double startStation(const QString &platform)
{
    return startUntilShown(platform, QStringLiteral(STATION_PROGRAM),
        { QStringLiteral("--program-folder"), programFolder() }, QStringLiteral("FLogin"));
}

double startYardstick(const QString &platform)
{
    return startUntilShown(platform, QStringLiteral(EMPTY_WINDOW_PROGRAM), {}, QString());
}

std::vector<std::string> &platforms()
{
    static std::vector<std::string> list = [] {
        std::vector<std::string> l { "offscreen" };
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            l.push_back("xcb");
        return l;
    }();
    return list;
}

std::string stationName(const std::string &platform)
{
    return "station to login (" + platform + ")";
}

std::string yardstickName(const std::string &platform)
{
    return "label and line edit (" + platform + ")";
}

void BM_Start(benchmark::State &state, const std::string &platform)
{
    const QString qpa = QString::fromStdString(platform);
    startStation(qpa);
    startYardstick(qpa);
    std::vector<double> &station = bench::samples()[stationName(platform)];
    std::vector<double> &yardstick = bench::samples()[yardstickName(platform)];
    bool stationFirst = true;
    for (auto _ : state) {
        // Which program starts first changes every time, so neither side always follows the
        // other's exit.
        double ms = 0;
        if (stationFirst) {
            ms = startStation(qpa);
            yardstick.push_back(startYardstick(qpa));
        } else {
            yardstick.push_back(startYardstick(qpa));
            ms = startStation(qpa);
        }
        station.push_back(ms);
        stationFirst = !stationFirst;
        state.SetIterationTime(ms / 1000.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const std::string &platform : platforms())
        benchmark::RegisterBenchmark(("BM_Start/" + platform).c_str(), BM_Start, platform)
            ->UseManualTime()
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto p = [](const std::string &name, double at) {
        return bench::percentile(bench::samples()[name], at);
    };
    std::printf("\n%-36s %10s %10s\n", "", "p50 ms", "p99 ms");
    for (const std::string &platform : platforms())
        for (const std::string &name : { stationName(platform), yardstickName(platform) })
            std::printf("%-36s %10.1f %10.1f\n", name.c_str(), p(name, 0.5), p(name, 0.99));

    // The ratios last.
    std::vector<bench::Ratio> ratios;
    for (const std::string &platform : platforms())
        ratios.push_back({ stationName(platform), yardstickName(platform), "<= 1.5x" });
    bench::printRatios(ratios);
    return 0;
}
