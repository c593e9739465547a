/*
 * Tests the TFDYSec database choice in the hotel fixture. The choose helper shows the form, goes
 * to the file page, selects a file and presses Select inside ui::guarded, so raised errors become
 * recorded messages, not test failures. It returns the dialog result. An accepted choice rewrites
 * Database.Ini and reopens sdm().DB on the chosen file. Refused or failed choices leave the ini
 * bytes, the connection and SqlServerMode as they were. With Target set, only that connection is
 * given its text.
 */
#include "core/DYSec.h"
#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/HotelFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class DYSec : public HotelFixture
{
protected:
    QString iniValue(const QString &section, const QString &key)
    {
        return ini::IniFile(path(QStringLiteral("Database.Ini")))
            .readString(section, key, QStringLiteral("<none>"));
    }
    QByteArray iniBytes()
    {
        // The raw bytes are compared, so any rewrite of the file shows, even one that keeps every
        // key.
        QFile f(path(QStringLiteral("Database.Ini")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Picks `file` on the file page and presses "&Select".
    int choose(TFDYSec &form, const QString &file)
    {
        form.FormShow();
        form.PC->setCurrentIndex(0);
        const auto items = form.FLB->findItems(file, Qt::MatchExactly);
        if (items.isEmpty()) {
            ADD_FAILURE() << "no file " << qPrintable(file);
            return -1;
        }
        form.FLB->setCurrentItem(items.first());
        ui::guarded([&] { form.BtnPostClick(); });
        return form.result();
    }
};

TEST_F(DYSec, ChoosingAnotherSqliteFileSwitchesDbAndRewritesDatabaseIni)
{
    ASSERT_TRUE(sdm().DB->isOpen());
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    sdm().DB->execute(QStringLiteral("UPDATE RES SET ODANO='999' WHERE KNO=1001"));
    TFDYSec form;
    EXPECT_TRUE(TFDYSec::DatabaseFiles().contains(QStringLiteral("IKINCI.sqlite")));
    ASSERT_EQ(choose(form, QStringLiteral("IKINCI.sqlite")), QDialog::Accepted)
        << qPrintable(recorder().texts().join("\n"));

    // The file choice turns SQL Server mode off and stores the path with a backslash under the XXX
    // section.
    EXPECT_EQ(iniValue("Database", "SQL Server 2000"), QStringLiteral("0"));
    EXPECT_EQ(iniValue("XXX", "Veri Tabanı Dosyası"), QStringLiteral("DB\\IKINCI.sqlite"));
    EXPECT_FALSE(SqlServerMode);
    ASSERT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("IKINCI.sqlite"));
    // The copy was made before the change, so the new DB shows the old room.
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT ODANO FROM RES WHERE KNO=1001")),
        QStringLiteral("101"));
}

TEST_F(DYSec, AChoiceThatDoesNotOpenChangesNothing)
{
    // A file that is no database, and one refused at the question.
    QFile bad(path("DB/BOZUK.sqlite"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A file of repeated 'x' bytes cannot be opened as a database.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    const QByteArray before = iniBytes();
    const QString text = sdm().DB->connectionString();

    struct Case
    {
        const char *file;
        int answer;
    };
    for (const Case &c : { Case { "BOZUK.sqlite", mrYes }, Case { "IKINCI.sqlite", mrNo },
             Case { "IKINCI.sqlite", mrCancel } }) {
        SCOPED_TRACE(c.file);
        recorder().clear();
        recorder().answer(c.answer);
        TFDYSec form;
        EXPECT_NE(choose(form, QString::fromLatin1(c.file)), QDialog::Accepted);
        // The question, and for the broken file its error.
        EXPECT_EQ(recorder().messages.size(), c.answer == mrYes ? 2 : 1)
            << qPrintable(recorder().texts().join("\n"));
        EXPECT_EQ(iniBytes(), before);
        EXPECT_TRUE(sdm().DB->isOpen());
        EXPECT_EQ(sdm().DB->connectionString(), text);
        // The fixture starts in SQL Server mode, so this also shows that no failed choice turned
        // it off.
        EXPECT_TRUE(SqlServerMode);
    }
}

TEST_F(DYSec, AsTheSelectionHookItOnlyGivesTheConnectionItsText)
{
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    db::Connection target;
    TFDYSec form;
    form.Target = &target;
    ASSERT_EQ(choose(form, QStringLiteral("IKINCI.sqlite")), QDialog::Accepted);
    // The target gets its database name but is not opened.
    EXPECT_FALSE(target.isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(&target), QStringLiteral("IKINCI.sqlite"));
    EXPECT_EQ(iniValue("XXX", "Veri Tabanı Dosyası"), QStringLiteral("DB\\IKINCI.sqlite"));
}

TEST_F(DYSec, ServerPageStopsOnMissingInputsAndListsTheSqliteFolder)
{
    TFDYSec form;
    form.FormShow();
    // In the fixture's server mode the form opens on page 1, with the SQLite folder as the server
    // name.
    EXPECT_EQ(form.PC->currentIndex(), 1);
    EXPECT_EQ(form.ESQLServerName->text(), QStringLiteral("sqlite:DB"));
    ui::guarded([&] { form.RServerClick(); });
    ASSERT_GT(form.dbg->rowCount(), 0);
    // RServerClick lists that folder's databases, with OTEL as the current row.
    EXPECT_EQ(form.dbg->item(form.dbg->currentRow(), 0)->text(), QStringLiteral("OTEL"));

    form.ESQLServerUser->clear();
    recorder().clear();
    ui::guarded([&] { form.BtnPostClick(); });
    // An empty user stops the post with that one message.
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Önce User Adını Yazınız") });
    form.ESQLServerName->clear();
    recorder().clear();
    ui::guarded([&] { form.RServerClick(); });
    EXPECT_EQ(recorder().texts().size(), 1);
    // With an empty server name the listing records one message and the dialog is never accepted.
    EXPECT_EQ(form.result(), 0);
}

} // namespace
