// VorlaneGirisCikis: the hotel's guest entry/exit station.
// Start-up order: the system data module (its company connection connects while it is built,
// then its start-up sequence runs), the entry/exit window as the main window, the empty data
// module, then the message loop, whose first event is the login; the window shows after it.
// Without a usable company database, or without a login, the station ends with a failure and
// leaves no window.

#include "core/SDM.h"
#include "forms/ConfirmMsgForm.h"
#include "forms/FormsOpeners.h"
#include "messaging/MessagingOpeners.h"
#include "output/OutputOpeners.h"
#include "platform/sys/SystemLocale.h"
#include "platform/ui/Application.h"
#include "reporting/ReportingOpeners.h"
#include "station/DYSec.h"
#include "station/Main.h"
#include "station/StationOpeners.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

// Fontconfig reads its configuration files and font cache, some milliseconds, when the first
// text is laid out: the login's, after the station has connected to its databases. They are
// read on a thread of their own meanwhile, waited for before the message loop shows the login.
// Its set-up is safe to run twice at once (a message shown sooner): the second caller keeps the
// first one's.
class FontConfigReader
{
public:
    FontConfigReader()
        : m_thread([] { FcInit(); })
    {
    }
    ~FontConfigReader() { wait(); }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    // Started without a locale (LANG unset), the station reads as a Turkish desk.
    sys::adoptSystemLocale();
    sys::keepLocalTimeZoneLoaded();
    QApplication::setApplicationName(QStringLiteral("VorlaneGirisCikis"));
    // Every message and question of the station appears in its own message window.
    ui::setPresenter(ConfirmMsgPresenter());
    // The module opens the windows of the layers above it through what they register here.
    RegisterFormsOpeners();
    RegisterMessagingOpeners();
    RegisterOutputOpeners();
    RegisterReportingOpeners();
    RegisterStationOpeners();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption programFolder(QStringLiteral("program-folder"),
        QStringLiteral("Folder holding Database.Ini and the station's files (default: the "
                       "executable's folder)."),
        QStringLiteral("DIR"));
    parser.addOption(programFolder);
    parser.process(app);
    if (parser.isSet(programFolder)) {
        const QString folder = parser.value(programFolder);
        if (!QFileInfo(folder).isDir()) {
            std::fprintf(stderr, "VorlaneGirisCikis: no such folder: %s\n", qPrintable(folder));
            return 2;
        }
        TFSDM::SetProgramFolderPath(folder);
    }
    // After the application has set the locale, which fontconfig reads, and after the options,
    // which may end the program.
    FontConfigReader fonts;

    TFDYSec::InstallAsDatabaseSelection();
    StationParts station;
    if (!StartStation(station))
        return 1;
    fonts.wait();
    return app.exec();
}
