// The station never runs without a usable company database or a passed login: it says once what
// is wrong and ends with a failure. No message for the desk user shows an SQL statement.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "station/DM.h"
#include "station/DYSec.h"
#include "station/Login.h"
#include "station/Main.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/WindowWatch.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A statement's own words, as they would stand in a message that quotes one.
bool quotesSql(const QString &text)
{
    static const QRegularExpression sql(
        QStringLiteral(
            "\\b(SELECT|INSERT|UPDATE|DELETE|ALTER|CREATE)\\b.*\\b(FROM|INTO|SET|TABLE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return sql.match(text).hasMatch();
}

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
        : QByteArray();
}

bool mainWindowShows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return true;
    return false;
}

// The program's own start on the fixture's folder: the fixture's module is stopped first, so
// the station builds its parts as the main block does.
class StationStartFail : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        stopStation();
        LoginSucceeded = false;
    }
    void TearDown() override
    {
        station.dm.reset();
        station.mainWindow.reset();
        station.sdm.reset();
        FSDM = nullptr;
        TFSDM::ShowDatabaseSelection = nullptr;
        QGuiApplication::setQuitOnLastWindowClosed(true);
        HotelFixture::TearDown();
    }

    bool start()
    {
        TFSDM::SetProgramFolderPath(folder().path());
        SqlServerMode = true;
        CacheSettingsOn = false;
        ConnDatabase.clear();
        DatabaseOverride.clear();
        return StartStation(station);
    }

    void setIni(const QString &key, const QString &value)
    {
        ini::IniFile(path(QStringLiteral("Database.Ini")))
            .writeString(QStringLiteral("SQL Server Params"), key, value);
    }

    void expectOneMessageNaming(const QStringList &parts)
    {
        ASSERT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().texts().join("\n---\n"));
        const ui::MessageRequest &m = recorder().messages.first();
        EXPECT_EQ(m.kind, ui::MsgKind::Error);
        for (const QString &part : parts)
            EXPECT_TRUE(m.text.contains(part)) << qPrintable(part) << " in " << qPrintable(m.text);
        EXPECT_FALSE(quotesSql(m.text)) << qPrintable(m.text);
    }

    void expectNoMainWindow()
    {
        EXPECT_EQ(station.mainWindow, nullptr);
        EXPECT_EQ(FMain, nullptr);
        EXPECT_FALSE(mainWindowShows());
    }

    StationParts station;
};

} // namespace

TEST_F(StationStartFail, AConnectionSettingThatCannotWorkIsNamedOnceAndTheStationEnds)
{
    const struct
    {
        const char *key;
        const char *value;
    } cases[] = {
        { "Server Name", "sqlite:NOPE" }, // the server folder is missing
        { "Database Name", "NOPE" }, // the folder is there, the database is not
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        ini::IniFile(path(QStringLiteral("Database.Ini")))
            .writeString(QStringLiteral("SQL Server Params"), QStringLiteral("Server Name"),
                QStringLiteral("sqlite:DB"));
        setIni(QStringLiteral("Database Name"), QStringLiteral("OTEL"));
        setIni(key, QString::fromLatin1(c.value));
        recorder().clear();

        EXPECT_FALSE(start());
        expectOneMessageNaming(
            { QStringLiteral("Database.Ini"), QStringLiteral("[SQL Server Params]"),
                QLatin1Char('"') + key + QLatin1Char('"'), path(QStringLiteral("Database.Ini")) });
        expectNoMainWindow();
        station.sdm.reset();
    }
}

TEST_F(StationStartFail, ACancelledFirstDatabaseSelectionIsAskedOnceAndTheStationEnds)
{
    QFile::remove(path(QStringLiteral("Database.Ini")));
    // The selection window itself, closed with "Vazgeç" when it shows; should it be asked again
    // (its own windows read settings, which opens DB), the later asks are only counted.
    TFDYSec::InstallAsDatabaseSelection();
    const auto window = TFSDM::ShowDatabaseSelection;
    int asked = 0;
    TFSDM::ShowDatabaseSelection = [&](db::Connection &c) {
        if (++asked == 1)
            window(c);
    };
    WindowWatch selection(QStringLiteral("FDYSec"));

    EXPECT_FALSE(start());
    EXPECT_EQ(selection.shown, 1);
    EXPECT_EQ(asked, 1);
    expectOneMessageNaming({ QStringLiteral("Database.Ini"), QStringLiteral("\"Server Name\""),
        QStringLiteral("\"Database Name\"") });
    expectNoMainWindow();
}

// As root the system lets the station write any file: the check reads the file's own write
// permissions too, so a file or folder marked read-only is refused whoever runs the station.
TEST_F(StationStartFail, AReadOnlyCompanyDatabaseIsNamedOnceAndLeftUntouched)
{
    const QString file = path(QStringLiteral("DB/OTEL.sqlite"));
    const QString folder = path(QStringLiteral("DB"));
    const struct
    {
        QString locked;
        QFileDevice::Permissions permissions;
    } cases[] = {
        { file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther },
        { folder,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locked.toStdString());
        const QFileDevice::Permissions before = QFile::permissions(c.locked);
        const QByteArray contents = fileHash(file);
        ASSERT_TRUE(QFile::setPermissions(c.locked, c.permissions));
        recorder().clear();

        EXPECT_FALSE(start());
        expectOneMessageNaming({ c.locked });
        expectNoMainWindow();
        station.sdm.reset();
        EXPECT_EQ(fileHash(file), contents) << "the database was written";
        ASSERT_TRUE(QFile::setPermissions(c.locked, before));
    }
    // Writable again, the same folder starts.
    recorder().clear();
    EXPECT_TRUE(start()) << qPrintable(recorder().texts().join("\n"));
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("\n"));
    ASSERT_NE(station.mainWindow, nullptr);
    station.mainWindow->close();
}

// Every login keeps files under the program folder: a folder the station cannot write is named
// once at the start, and the station ends before any login is tried.
TEST_F(StationStartFail, AReadOnlyProgramFolderIsNamedOnceAndTheStationEnds)
{
    const QString program = QDir(folder().path()).absolutePath();
    const QString users = QDir(program).filePath(QStringLiteral("Users"));
    ASSERT_TRUE(QDir().mkpath(users));
    QDir(QDir(program).filePath(QStringLiteral("Actions"))).removeRecursively();
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    for (const QString &locked : { program, users }) {
        SCOPED_TRACE(locked.toStdString());
        const QFileDevice::Permissions before = QFile::permissions(locked);
        ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
        recorder().clear();
        EXPECT_FALSE(start());
        expectOneMessageNaming({ QStringLiteral("Program klasörüne yazılamıyor"),
            QDir::toNativeSeparators(locked), QStringLiteral("Program kapanıyor.") });
        expectNoMainWindow();
        station.sdm.reset();
        FSDM = nullptr;
        ASSERT_TRUE(QFile::setPermissions(locked, before));
    }
    recorder().clear();
    EXPECT_TRUE(start()) << qPrintable(recorder().texts().join("\n"));
    ASSERT_NE(station.mainWindow, nullptr);
    station.mainWindow->close();
}

TEST_F(StationStartFail, ALoginWindowThatCannotBeMadeEndsTheStationWithAFailure)
{
    ASSERT_TRUE(start()) << qPrintable(recorder().texts().join("\n"));
    ASSERT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("\n"));
    // The login's creation updates USER once per database; without the table it fails.
    FSDM->WriteConfig(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu CokluCalisma"),
        QStringLiteral("0"));
    FSDM->DB->execute(QStringLiteral("DROP TABLE [USER]"));
    // Should a login window show after all, it is cancelled, and a main window left on screen
    // after the message ends the loop with 2: the loop always ends.
    WindowWatch login(QStringLiteral("FLogin"));
    QTimer leftOpen;
    leftOpen.setInterval(10);
    QObject::connect(&leftOpen, &QTimer::timeout, [&] {
        if (!recorder().messages.isEmpty() && !QApplication::activeModalWidget()
            && mainWindowShows())
            QCoreApplication::exit(2);
    });
    leftOpen.start();

    // The login opens once the window is on screen, inside the message loop.
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_EQ(login.shown, 0);
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_FALSE(mainWindowShows());
    ASSERT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().texts().join("\n"));
    EXPECT_FALSE(quotesSql(recorder().messages.first().text))
        << qPrintable(recorder().messages.first().text);
    EXPECT_TRUE(quotesSql(recorder().messages.first().details))
        << qPrintable(recorder().messages.first().details);
}

TEST_F(StationStartFail, AServerThatRefusesNamesTheSettingOfWhatItRefused)
{
    ASSERT_TRUE(start());
    station.mainWindow->close();
    FSDM->DB->close();
    FSDM->DB->setConnectionString(QStringLiteral(
        "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
        "Source=SRV"));
    const struct
    {
        const char *code;
        const char *setting;
    } cases[] = {
        { "18456", "\"Login Name\" ve \"Pswd Encrypted\" ayarlarını" }, // login refused
        { "4060", "\"Database Name\" ayarını" }, // no such database on the server
        { "08001", "\"Server Name\" ayarını" }, // no server there
    };
    for (const auto &c : cases) {
        const QString text = FSDM->CompanyDatabaseFailureText(
            db::Error(db::Engine::SqlServer, QString::fromLatin1(c.code),
                QStringLiteral("Bağlantı kurulamadı"), {}, QStringLiteral("SRV")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.setting)))
            << c.code << ": " << qPrintable(text);
        EXPECT_TRUE(text.contains(path(QStringLiteral("Database.Ini")))) << qPrintable(text);
    }
}

namespace {

class StatementsStayOutOfMessages : public HotelFixture
{
};

} // namespace

TEST_F(StatementsStayOutOfMessages, AFailedStatementIsADetailAndGoesToTheErrorLog)
{
    const QString update = QStringLiteral("UPDATE YOKTABLO SET A=1");
    const struct
    {
        const char *service;
        ui::MsgKind kind;
        bool statementInDetails;
        std::function<void(TFSDM &)> run;
    } cases[] = {
        { "RunSql", ui::MsgKind::Error, true, [&](TFSDM &s) { s.RunSql(update); } },
        { "OpenLookupQuery", ui::MsgKind::Error, true,
            [&](TFSDM &s) { s.OpenLookupQuery(update); } },
        { "SqlLookupText", ui::MsgKind::Error, true,
            [](TFSDM &s) { s.SqlLookupText(QStringLiteral("SELECT A FROM YOKTABLO")); } },
        { "an escaped database error", ui::MsgKind::Error, true,
            [&](TFSDM &s) { s.DB->execute(update); } },
        // The post goes on; the audit's own statement is not worth a detail.
        { "the dataset audit", ui::MsgKind::Information, false,
            [](TFSDM &s) {
                s.DB->setEUserCode(QStringLiteral("DEMO"));
                s.DB->execute(QStringLiteral("ALTER TABLE LOG RENAME TO YOKTABLO"));
                TDDSet stays;
                stays.setConnection(s.DB);
                stays.seteTableName(QStringLiteral("RES"));
                stays.open();
                stays.edit();
                stays.fieldByName(QStringLiteral("ODANO"))->setAsString(QStringLiteral("199"));
                stays.post();
                s.DB->execute(QStringLiteral("ALTER TABLE YOKTABLO RENAME TO LOG"));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.service);
        recorder().clear();
        ui::guarded([&] { c.run(sdm()); });
        ASSERT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().texts().join("\n"));
        const ui::MessageRequest &m = recorder().messages.first();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_FALSE(quotesSql(m.text)) << qPrintable(m.text);
        if (c.statementInDetails) {
            EXPECT_TRUE(quotesSql(m.details)) << qPrintable(m.details);
        }
    }
    // The services keep the statement that the message leaves out.
    recorder().clear();
    EXPECT_THROW(sdm().RunSql(update), ui::SilentAbort);
    QFile log(path(QStringLiteral("Errors/ErrorLog.Txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(update));
}

// The start as the main block makes it: the login comes first, inside the message loop; only after
// it the window shows, with its menu bar and the card field ready for the first card.
TEST_F(StationStartFail, AfterTheLoginTheWindowShowsWithItsMenuAndTheCardFieldReady)
{
    ASSERT_TRUE(start()) << qPrintable(recorder().texts().join("\n"));
    TFMain *window = station.mainWindow.get();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->findChild<QMenuBar *>(QStringLiteral("MainMenu1")), nullptr);
    bool windowHiddenAtLogin = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FLogin || !FLogin->isVisible())
            return;
        answer.stop();
        windowHiddenAtLogin = !window->isVisible();
        FLogin->EUserKodu->setText(QStringLiteral("DEMO"));
        FLogin->ESifre->setText(QStringLiteral("1234"));
        FLogin->ESifre->setFocus();
        FLogin->BtnOkClick();
    });
    answer.start();
    QElapsedTimer waited;
    waited.start();
    while (!(LoginSucceeded && window->isVisible()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(LoginSucceeded) << qPrintable(recorder().texts().join("\n"));
    EXPECT_TRUE(windowHiddenAtLogin);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(window->findChild<QMenuBar *>(QStringLiteral("MainMenu1")), nullptr);
    EXPECT_NE(window->findChild<QAction *>(QStringLiteral("GirikListesi1")), nullptr);
    // The window manager (or the offscreen platform) activates the window after it shows.
    waited.restart();
    while (
        QApplication::focusWidget() != window->findChild<QLineEdit *>(QStringLiteral("txtKartNo"))
        && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QApplication::focusWidget(),
        static_cast<QWidget *>(window->findChild<QLineEdit *>(QStringLiteral("txtKartNo"))));
    window->close();
}
