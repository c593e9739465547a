// Makes a demo program folder for the station: MakeDemo --program-folder DIR [--guests N]
// [--date YYYY-MM-DD]. --guests N makes a hotel with N in-house guests with cards (and half as
// many departed); a large N makes databases for benchmarks.

#include "tools/demo/DemoDatabase.h"

#include "platform/db/Connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

namespace {

// The demo's system password, which guards the rights, the settings and the form list; without
// one every desk user could open them. README.md names it.
const char *const DemoSystemPassword = "2580";

// Opens the company database of the new program folder and stores the system password as a CONFIG
// row under section 'Sistem'; it must run after the database is created.
void setSystemPassword(const QString &programFolder)
{
    db::Connection company;
    // The base folder is set to the folder's absolute path, and the data source named below is
    // relative to the program folder.
    company.setBaseFolder(QDir(programFolder).absolutePath());
    company.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security "
                                               "Info=False;Initial Catalog=OTEL;Data "
                                               "Source=sqlite:DB"));
    company.open();
    // An empty PROGNAME, with the key name and the password bound as parameters rather than put
    // into the text.
    company.execute(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                   "VALUES ('','Sistem',?,?)"),
        { QStringLiteral("Sistem Şifresi"), QString::fromLatin1(DemoSystemPassword) });
}

} // namespace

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
        QStringLiteral("In-house guests with cards, the demo's four fixed ones among them, each "
                       "stay in a room of its own; half as many more have departed. Without it, "
                       "the small hotel of 60 guests."),
        QStringLiteral("N"));
    const QCommandLineOption date(QStringLiteral("date"),
        QStringLiteral("Business date YYYY-MM-DD (default today)."), QStringLiteral("DATE"));
    parser.addOptions({ folder, guests, date });
    parser.process(app);

    // Usage errors exit with 2, and a failure while building exits with 1.
    if (!parser.isSet(folder)) {
        std::fprintf(stderr, "MakeDemo: --program-folder DIR is required\n");
        return 2;
    }
    DemoOptions options;
    options.frameworkTables = true;
    if (parser.isSet(guests)) {
        bool ok = false;
        const int inHouse = parser.value(guests).toInt(&ok);
        // Anything that isn't an integer, or is below the fixed in-house guests, is refused, since
        // they are counted among the N.
        if (!ok || inHouse < DemoDatabase::FixedInHouseCards) {
            std::fprintf(stderr,
                "MakeDemo: --guests needs a whole number of %d or more (the demo's fixed in-house "
                "guests with cards are among them)\n",
                DemoDatabase::FixedInHouseCards);
            return 2;
        }
        options.inHouseWithCards = inHouse;
        // Departed guests are half, rounded down: --guests 101 gives 50.
        options.guests = inHouse / 2;
    }
    if (parser.isSet(date)) {
        // A malformed or impossible date, e.g. 2024-02-30, gives an invalid QDate and is refused.
        options.businessDate = QDate::fromString(parser.value(date), QStringLiteral("yyyy-MM-dd"));
        if (!options.businessDate.isValid()) {
            std::fprintf(stderr, "MakeDemo: --date needs YYYY-MM-DD\n");
            return 2;
        }
    }
    try {
        DemoDatabase::create(parser.value(folder), options);
        // Any exception from creating the folder or setting the password is printed and ends the
        // run with 1.
        setSystemPassword(parser.value(folder));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "MakeDemo: %s\n", e.what());
        return 1;
    }
    std::printf("Demo program folder ready: %s\n", qPrintable(parser.value(folder)));
    return 0;
}
