/*
 * Checks how the station starts, both inside the test process and as a separate program. In
 * process, the module the fixture connected is the global one, its database is open, and it
 * creates its data module without recording a message. Constructing the main window sets FMain by
 * itself, while FDM is assigned by the test. Out of process, the built station program is started
 * once with a folder that does not exist and once with the demo folder, and its exit code and
 * merged output are read. Both process tests skip when the program file is absent.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "station/DM.h"
#include "station/Main.h"
#include "tests/support/HotelFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// An empty subclass that runs HotelFixture's setup and teardown under this suite's own name.
class StationStart : public HotelFixture
{
};

// The path is fixed at compile time from VORLANE_BINARY_DIR, so the program file may not exist;
// each process test checks for it first.
QString stationProgram()
{
    return QStringLiteral(VORLANE_BINARY_DIR "/app/VorlaneGirisCikis");
}

} // namespace

TEST_F(StationStart, ModuleThenMainWindowThenDataModule)
{
    // The order of the main block: the module has connected before the window exists.
    ASSERT_EQ(FSDM, &sdm());
    EXPECT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(ConnDatabase, QStringLiteral("OTEL"));
    // DataModuleCreate must finish without recording any message; on failure the next line prints
    // every recorded text, one per line.
    sdm().DataModuleCreate();
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("\n"));

    auto window = std::make_unique<TFMain>();
    auto dm = std::make_unique<TFDM>();
    FDM = dm.get();
    // FMain is set by TFMain's constructor, unlike FDM, which was just assigned by hand above.
    EXPECT_EQ(FMain, window.get());
    EXPECT_EQ(window->objectName(), QStringLiteral("FMain"));
    EXPECT_EQ(FDM->objectName(), QStringLiteral("FDM"));
    // A freshly constructed data module owns no child objects.
    EXPECT_TRUE(FDM->children().isEmpty());
    // Nothing was written beside the program folder's own files.
    EXPECT_FALSE(QFileInfo::exists(path("Errors/ErrorLog.Txt")));
}

// A plain TEST and not the fixture: this run needs no program folder, only the built program.
TEST(StationProgram, RefusesAProgramFolderThatDoesNotExist)
{
    if (!QFileInfo::exists(stationProgram()))
        GTEST_SKIP() << "the station program is not built in this build folder";
    QProcess station;
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(stationProgram(),
        { QStringLiteral("--program-folder"), QStringLiteral("/nonexistent/vorlane") });
    // Bounded at 30 seconds; the program must exit by itself with code 2 and print "no such
    // folder" on its merged output.
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(station.exitCode(), 2);
    EXPECT_TRUE(station.readAll().contains("no such folder"));
}

TEST_F(StationStart, ProgramStartsOnTheDemoFolderAndKeepsRunning)
{
    if (!QFileInfo::exists(stationProgram()))
        GTEST_SKIP() << "the station program is not built in this build folder";
    // The in-process station is stopped first, so it and the child process never use the demo
    // folder at the same time.
    stopStation();
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen rendering lets the child open its windows without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(stationProgram(), { QStringLiteral("--program-folder"), folder().path() });
    ASSERT_TRUE(station.waitForStarted(30000));
    // The station waits at its login window; a start-up failure would end the process first.
    EXPECT_FALSE(station.waitForFinished(5000))
        << "exit code " << station.exitCode() << ": " << station.readAll().constData();
    // The child is still running here, so it is killed and then waited for, so the process ends
    // before the test does.
    station.kill();
    station.waitForFinished(30000);
}
