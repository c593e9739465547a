// Exports and transfers that fail tell the desk user which file and what failed in words; the
// folders, libcurl's and the system's texts are the message's details.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/ExcelExport.h"
#include "output/ReportFtp.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "support/HotelFixture.h"
#include "support/LocalServer.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Points the FTP settings at a loopback port that was free when picked, with TLS off, so every
// transfer fails at connect time. It also leaves a design file on disk, so the upload case has
// something to send and fails only on the connection.
class OutputFailures : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // Host, port and TLS go under one settings section, which the FTP calls in the cases read
        // back through sdm().
        const QString params = QStringLiteral("ftp params");
        sdm().WriteConfig(params, QStringLiteral("host II"), QStringLiteral("127.0.0.1"));
        // freeLoopbackPort gives a port nothing listens on, which the cases expect as curl's code
        // 7 in the details.
        sdm().WriteConfig(params, QStringLiteral("port II"), QString::number(testserver::freeLoopbackPort()));
        sdm().WriteConfig(params, QStringLiteral("TLS Kullan"), QStringLiteral("0"));
        // The design sits at the same relative path the download and upload cases name, under the
        // fixture's folder.
        QDir().mkpath(path("RPRTSR/FKartlar"));
        QFile design(path("RPRTSR/FKartlar/Liste.fr3"));
        design.open(QIODevice::WriteOnly);
        design.write("<TfrxReport/>");
    }
    // Gives an empty string when the log does not exist, so a check against it fails instead of
    // throwing.
    QString errorLog()
    {
        QFile f(path("Errors/ErrorLog.Txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(OutputFailures, TheMessageSaysWhatFailedAndTheDetailsHowItFailed)
{
    // A folder that exists but takes no file, even for root.
    const QString unwritable = QStringLiteral("/proc/self/Liste.xlsx");
    // Each case runs one failing call; `shown` must be in the message text, and each `hidden`
    // string must be only in its details.
    const struct
    {
        const char *name;
        std::function<void()> run;
        const char *shown; // in the text
        QStringList hidden; // in the details, never in the text
    } cases[] = {
        { "design fetched from a closed FTP port",
            [&] { output::DownloadReportFile(sdm(), QStringLiteral("RPRTSR/FKartlar/Liste.fr3")); },
            "FTP ye bağlanılamadı....Nedeni: sunucuya bağlanılamadı", { "(curl 7)" } },
        { "design sent to a closed FTP port",
            [&] { output::UploadReportFile(sdm(), QStringLiteral("RPRTSR/FKartlar/Liste.fr3")); },
            "FTP ye bağlanılamadı....Nedeni: sunucuya bağlanılamadı", { "(curl 7)" } },
        { "workbook into a folder that takes no file",
            [&] {
                db::Query q;
                q.setConnection(sdm().DB);
                q.setSql(QStringLiteral("SELECT 1 AS A"));
                q.open();
                // The query is opened first, so the only failure left is creating the file under
                // /proc/self.
                output::WriteExcelWorkbook(unwritable, q, {});
            },
            "Liste.xlsx oluşturulamadı.", { "/proc/self" } },
        { "CSV into a folder that takes no file",
            [&] {
                db::Query q;
                q.setConnection(sdm().DB);
                q.setSql(QStringLiteral("SELECT 1 AS A"));
                q.open();
                output::WriteCsv(QStringLiteral("/proc/self/Liste.csv"), q);
            },
            "Liste.csv oluşturulamadı.", { "/proc/self" } },
    };
    // The recorder and the error log are emptied per case, so a message or log line from an
    // earlier case cannot satisfy a later one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        QFile::remove(path("Errors/ErrorLog.Txt"));
        // ui::guarded runs the call and turns what it throws into the recorded message checked
        // below.
        ui::guarded(c.run);
        // Exactly one message: an error shown twice, or not at all, fails here, and the output
        // lists every text that was recorded.
        ASSERT_EQ(recorder().messages.size(), 1) << recorder().texts().join('\n').toStdString();
        const ui::MessageRequest &m = recorder().messages.front();
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.shown))) << m.text.toStdString();
        // No case may put libcurl's name into the text, not even the file cases.
        EXPECT_FALSE(m.text.contains("curl")) << m.text.toStdString();
        for (const QString &detail : c.hidden) {
            EXPECT_FALSE(m.text.contains(detail)) << m.text.toStdString();
            EXPECT_TRUE(m.details.contains(detail)) << m.details.toStdString();
        }
        // Unhandled messages skip the log check; each case has one hidden string, so first() is
        // the one that must be logged.
        if (!m.unhandled) { // shown where it was caught: the error log has it too
            EXPECT_TRUE(errorLog().contains(c.hidden.first())) << errorLog().toStdString();
        }
    }
}

} // namespace
