// Makes a demo program folder for the station: MakeDemo --program-folder DIR [--guests N]
// [--date YYYY-MM-DD]. A large --guests value makes databases for benchmarks.

#include "tools/demo/DemoDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a program folder with a demo hotel for the station."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("program-folder"),
        QStringLiteral("Folder to make (created when missing)."), QStringLiteral("DIR"));
    const QCommandLineOption guests(QStringLiteral("guests"),
        QStringLiteral("Number of guests (default 60)."), QStringLiteral("N"),
        QStringLiteral("60"));
    const QCommandLineOption date(QStringLiteral("date"),
        QStringLiteral("Business date YYYY-MM-DD (default today)."), QStringLiteral("DATE"));
    parser.addOptions({ folder, guests, date });
    parser.process(app);

    if (!parser.isSet(folder)) {
        std::fprintf(stderr, "MakeDemo: --program-folder DIR is required\n");
        return 2;
    }
    DemoOptions options;
    options.frameworkTables = true;
    bool ok = false;
    options.guests = parser.value(guests).toInt(&ok);
    if (!ok || options.guests < 0) {
        std::fprintf(stderr, "MakeDemo: --guests needs a whole number of 0 or more\n");
        return 2;
    }
    if (parser.isSet(date)) {
        options.businessDate = QDate::fromString(parser.value(date), QStringLiteral("yyyy-MM-dd"));
        if (!options.businessDate.isValid()) {
            std::fprintf(stderr, "MakeDemo: --date needs YYYY-MM-DD\n");
            return 2;
        }
    }
    try {
        DemoDatabase::create(parser.value(folder), options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "MakeDemo: %s\n", e.what());
        return 1;
    }
    std::printf("Demo program folder ready: %s\n", qPrintable(parser.value(folder)));
    return 0;
}
