#pragma once
// The station on the scripted SQL Server: a TDS server of the test (tests/support/TdsServer),
// a program folder whose Database.Ini names it ("Server Name=127.0.0.1,<port>"), the clock fixed
// at 2024-05-17 10:30, the message recorder installed and a TFSDM on that folder as FSDM. Every
// test ends by checking that no session SET went through an RPC.
//
//   class MyTest : public WireFixture {};
//   TEST_F(MyTest, Something) { server.rule("^SELECT", R"([...])"); sdm().RunSql("SELECT ..."); }

#include "core/SDM.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ClockGuard.h"
#include "tests/support/MessageRecorderGuard.h"
#include "tests/support/TdsServer.h"
#include "tests/support/TempProgramFolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace wire {

// A SET of session state inside an RPC: the server may undo it when the call returns (a prepared
// call or sp_executesql does; what a cursor call does is the server's own), so the station
// sends those as plain batches.
inline void expectNoSessionSetInCalls(const TdsServer &server)
{
    static const QRegularExpression sessionSet(
        QStringLiteral("\\bSET\\s+(NOCOUNT|DATEFORMAT|DATEFIRST|LANGUAGE|QUOTED_IDENTIFIER|"
                       "ANSI_\\w+|FMTONLY|NOEXEC|IDENTITY_INSERT|XACT_ABORT|LOCK_TIMEOUT|"
                       "TRANSACTION|TEXTSIZE|ROWCOUNT|ARITHABORT|CONCAT_NULL_YIELDS_NULL|"
                       "IMPLICIT_TRANSACTIONS|CONTEXT_INFO|NUMERIC_ROUNDABORT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<TdsServer::Request> sent = server.statements();
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const TdsServer::Request &r = sent.at(i);
        // Qt's ODBC driver sends this one itself, in a cursor call, as it opens; the station's
        // plain session batch right after it sets the same.
        if (r.text == QLatin1String("SET QUOTED_IDENTIFIER ON") && i + 1 < sent.size()
            && sent.at(i + 1).isPlainBatch()
            && sent.at(i + 1).text.contains(r.text, Qt::CaseInsensitive))
            continue;
        if (r.kind == QLatin1String("rpc")) {
            EXPECT_FALSE(sessionSet.match(r.text).hasMatch())
                << "a session SET went through " << r.rpc.toStdString() << ": "
                << r.text.toStdString();
        }
    }
}

} // namespace wire

class WireFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "the scripted TDS server did not start: "
                                    << server.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        ini::IniFile ini(folder.filePath(QStringLiteral("Database.Ini")));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
            QStringLiteral("1"));
        const QString params = QStringLiteral("SQL Server Params");
        ini.writeString(params, QStringLiteral("Server Name"), server.serverName());
        ini.writeString(params, QStringLiteral("Login Name"), QStringLiteral("otel"));
        ini.writeString(params, QStringLiteral("Numeric Pswd Encrypted"), QStringLiteral("gizli"));
        ini.writeString(params, QStringLiteral("Database Name"), QStringLiteral("OTEL"));
        TFSDM::SetProgramFolderPath(folder.path());
        SqlServerMode = true;
        CacheSettingsOn = false;
        ConnDatabase.clear();
        DatabaseOverride.clear();
        LoginBranchId.clear();
        UserBranchCodes.clear();
        FSDM = nullptr;
        m_sdm = std::make_unique<TFSDM>();
        FSDM = m_sdm.get();
    }
    void TearDown() override
    {
        // What went on the wire, for the reader of a failure.
        if (HasFailure())
            for (const auto &r : server.requests())
                qInfo().noquote() << r.kind << r.rpc << r.text << r.transaction << r.args;
        m_sdm.reset();
        FSDM = nullptr;
        TFSDM::SetProgramFolderPath({});
        wire::expectNoSessionSetInCalls(server);
        server.stop();
    }

    TFSDM &sdm() { return *m_sdm; }
    ui::MessageRecorder &recorder() { return m_messages.recorder; }
    // The one statement sent whose text holds `needle`.
    TdsServer::Request only(const QString &needle)
    {
        const auto found = server.statementsWith(needle);
        EXPECT_EQ(found.size(), 1) << needle.toStdString();
        return found.value(0);
    }

    TdsServer server;
    TempProgramFolder folder;
    MessageRecorderGuard m_messages;
    ClockGuard m_clock { QDateTime(QDate(2024, 5, 17), QTime(10, 30)) };
    std::unique_ptr<TFSDM> m_sdm;
};
