// VorlaneGirisCikis: the hotel's guest entry/exit station.
// Start-up order: the system data module (its company connection connects while it is built,
// then its start-up sequence runs), the entry/exit window as the main window, the empty data
// module, then the message loop.

#include "core/Main.h"
#include "core/DM.h"
#include "core/DYSec.h"
#include "core/SDM.h"
#include "forms/ConfirmMsgForm.h"
#include "platform/ui/Application.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VorlaneGirisCikis"));
    // Every message and question of the station appears in its own message window.
    ui::setPresenter(ConfirmMsgPresenter());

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

    TFDYSec::InstallAsDatabaseSelection();
    std::unique_ptr<TFSDM> sdm;
    std::unique_ptr<TFMain> mainWindow;
    std::unique_ptr<TFDM> dm;
    const bool started = ui::guarded([&] {
        sdm = std::make_unique<TFSDM>();
        FSDM = sdm.get();
        // An error inside the start-up sequence skips only its remaining steps.
        ui::guarded([] { FSDM->DataModuleCreate(); });
        mainWindow = std::make_unique<TFMain>();
        FMain = mainWindow.get();
        dm = std::make_unique<TFDM>();
        FDM = dm.get();
        FMain->show();
    });
    if (!started || !FMain)
        return 1;
    return app.exec();
}
