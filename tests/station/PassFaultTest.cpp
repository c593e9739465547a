// A pass must never be reported stored unless it is in the file. The file system fails the n-th
// write, sync or lock (an I/O error, a full disk) for n = 1, 2, ... until a run meets no fault;
// after each run the pass is in the file exactly when the station said so, the file is sound and
// the window stores the next pass.

#include "station/Main.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DDTransaction.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "tests/support/DDSetFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace {

struct Fault
{
    FaultVfs::Kind kind;
    int error;
    bool persistent;
};

const Fault faults[] = {
    { FaultVfs::Write, SQLITE_IOERR_WRITE, false },
    { FaultVfs::Write, SQLITE_FULL, true },
    { FaultVfs::Sync, SQLITE_IOERR_FSYNC, false },
    { FaultVfs::Lock, SQLITE_IOERR_LOCK, false },
};

// The file as another program sees it, past the fault VFS.
class FileReader
{
public:
    explicit FileReader(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY,
            FaultVfs::realVfsName());
    }
    ~FileReader() { sqlite3_close(m_db); }
    QString text(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        QString value = QStringLiteral("<%1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return value;
    }
    int number(const char *sql) { return text(sql).toInt(); }

private:
    sqlite3 *m_db = nullptr;
};

// Runs `attempt` under each fault for n = 1, 2, ... until a run meets none; `check` gets
// whether the attempt reported success, and says what the file must then hold.
void underEveryFault(FaultVfs &vfs, const std::function<bool()> &attempt,
    const std::function<void(const std::string &, bool)> &check)
{
    for (const Fault &fault : faults) {
        for (int n = 1; n < 400; ++n) {
            const std::string run = std::string(FaultVfs::kindName(fault.kind)) + " "
                + std::to_string(n) + " of code " + std::to_string(fault.error);
            vfs.arm(fault.kind, n, fault.error, fault.persistent);
            bool reported = false;
            try {
                reported = attempt();
            } catch (...) {
                reported = false;
            }
            const bool fired = vfs.fired();
            vfs.disarm();
            check(run, reported);
            if (!fired)
                break;
            ASSERT_LT(n, 399) << run << ": the fault never stopped firing";
        }
    }
}

void typeCard(QLineEdit *edit, const QString &card)
{
    edit->clear();
    for (const QChar ch : card) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
}

class PassUnderFaults : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The same guest passes again and again here: no question before a repeated pass.
        sdm().WriteConfig(QStringLiteral("Sistem"),
            QStringLiteral("Tekrarlanan Gecis Uyari Suresi (sn)"), QStringLiteral("0"));
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
    }
    void TearDown() override
    {
        window.reset();
        HotelFixture::TearDown();
    }

    QString companyFile() const { return path(QStringLiteral("DB/OTEL.sqlite")); }

    // A card read and GİRİŞ, as the desk does; true when the station stored the pass without a
    // word of failure.
    bool passAtTheDesk()
    {
        const int messagesBefore = recorder().texts().size();
        typeCard(window->findChild<QLineEdit *>(QStringLiteral("txtKartNo")),
            QStringLiteral("100003"));
        if (window->findChild<QLineEdit *>(QStringLiteral("txtOdaNo"))->text().isEmpty())
            return false;
        window->btnGirisClick();
        return recorder().texts().size() == messagesBefore;
    }

    FaultVfs vfs;
    std::unique_ptr<TFMain> window;
};

TEST_F(PassUnderFaults, APassIsReportedStoredOnlyWhenItIsInTheFile)
{
    int stored = FileReader(companyFile()).number("SELECT COUNT(*) FROM RESGIRISCIKIS");
    underEveryFault(vfs, [&] { return passAtTheDesk(); },
        [&](const std::string &run, bool reported) {
            FileReader file(companyFile());
            const int now = file.number("SELECT COUNT(*) FROM RESGIRISCIKIS");
            if (reported)
                EXPECT_EQ(now, stored + 1) << run << ": a pass reported stored is not in the file";
            else
                EXPECT_LE(now, stored + 1) << run;
            EXPECT_EQ(file.text("PRAGMA integrity_check"), QStringLiteral("ok")) << run;
            stored = now;

            // The window goes on: the next pass, with the disk sound again, is stored.
            ASSERT_TRUE(passAtTheDesk()) << run << ": " << recorder().texts().join('|').toStdString();
            EXPECT_EQ(FileReader(companyFile()).number("SELECT COUNT(*) FROM RESGIRISCIKIS"),
                stored + 1)
                << run;
            stored += 1;
            recorder().clear();
        });
}

class DataSetUnderFaults : public DDSetFixture
{
protected:
    void SetUp() override
    {
        DDSetFixture::SetUp();
        db->setEUserID(0);
        for (auto [ds, name] : { std::pair { &single, "tSingle" }, std::pair { &cached, "tCached" } }) {
            ds->setObjectName(name);
            ds->setConnection(db.get());
            ds->seteTableName(QStringLiteral("MUSTERI"));
            ds->seteOrder(QStringLiteral("MUSTERIID"));
        }
        group.SetCachedUpdates(true);
        cached.seteTransaction(&group);
        single.open();
        group.Open();
    }

    int rowsOf(const QString &name)
    {
        const QByteArray sql
            = QStringLiteral("SELECT COUNT(*) FROM MUSTERI WHERE ADI='%1'").arg(name).toUtf8();
        return FileReader(file).number(sql.constData());
    }

    FaultVfs vfs;
    TDDSet single;
    TDDTransaction group;
    TDDSet cached;
};

TEST_F(DataSetUnderFaults, APostIsReportedDoneOnlyWhenItsRowIsInTheFile)
{
    int round = 0;
    QString name;
    const auto post = [&](TDDSet &ds, const std::function<bool()> &write) {
        name = QStringLiteral("Misafir %1").arg(++round);
        ds.append();
        try {
            ds.fieldByName(QStringLiteral("ADI"))->setAsString(name);
            ds.fieldByName(QStringLiteral("FIYAT"))->setAsFloat(round);
            ds.fieldByName(QStringLiteral("SUBEID"))->setAsInteger(1);
            return write();
        } catch (...) {
            if (ds.state() != db::dsBrowse)
                ds.cancel();
            throw;
        }
    };
    const auto expectStored = [&](const std::string &run, bool reported) {
        if (reported)
            EXPECT_EQ(rowsOf(name), 1) << run << ": a post reported done is not in the file";
        else
            EXPECT_LE(rowsOf(name), 1) << run;
        EXPECT_EQ(FileReader(file).text("PRAGMA integrity_check"), QStringLiteral("ok")) << run;
    };

    underEveryFault(vfs, [&] { return post(single, [&] {
        single.post();
        return true;
    }); }, expectStored);
    underEveryFault(vfs,
        [&] {
            return post(cached, [&] {
                cached.post();
                return group.Post();
            });
        },
        [&](const std::string &run, bool reported) {
            expectStored(run, reported);
            // What a failed apply left cached goes with it, as the form's cancel does.
            if (!reported)
                group.Cancel();
        });
}

} // namespace
