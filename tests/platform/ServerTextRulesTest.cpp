#include "support/ServerTextRules.h"

#include <gtest/gtest.h>

namespace {

QString failures(const QStringList &faults)
{
    return faults.join(QStringLiteral("\n"));
}

} // namespace

// Each rule on the text the station wrote before its fix, and on the text it writes now.
TEST(ServerTextRules, EachRuleCatchesTheTextItWasWrittenFor)
{
    using R = db::ServerRun;
    const struct
    {
        const char *sql;
        R run;
        const char *rule; // nullptr: the text keeps every rule
    } cases[] = {
        // A designed report's detail, wrapped with its order inside.
        { "SELECT * FROM (SELECT KNO, ODA FROM KONAK ORDER BY ODA) D WHERE D.KNO = :MFIELD_1",
            R::Prepared, servertext::OrderInDerivedTable },
        { "SELECT * FROM T WHERE ID IN (SELECT ID FROM U ORDER BY A)", R::Prepared,
            servertext::OrderInDerivedTable },
        { "SELECT * FROM (SELECT KNO, ODA FROM KONAK) D WHERE D.KNO = :MFIELD_1 ORDER BY ODA",
            R::Prepared, nullptr },
        { "SELECT * FROM (SELECT TOP 5 KNO FROM KONAK ORDER BY KNO DESC) D", R::Prepared, nullptr },
        { "SELECT ROW_NUMBER() OVER (ORDER BY ODA) AS N FROM (SELECT ODA FROM K) D", R::Built,
            nullptr },
        { "SELECT * FROM (SELECT A FROM T ORDER BY A OFFSET 0 ROWS) D", R::Built, nullptr },
        // Rights looked up by a Turkish name.
        { "SELECT RIGHTS FROM USERRIGHTS WHERE FORMNAME='Kişi Listesi'", R::Built,
            servertext::LiteralWithoutN },
        { "SELECT RIGHTS FROM USERRIGHTS WHERE FORMNAME=N'Kişi Listesi'", R::Built, nullptr },
        { "SELECT 1 WHERE 'x'='x' -- Kişi", R::Built, nullptr },
        // Dates as the dialect wrote them for DATEFORMAT mdy.
        { "SELECT * FROM GIRIS WHERE TARIH >= '05.17.2024 10:30:00'", R::Built,
            servertext::UnsafeDateLiteral },
        { "SELECT * FROM GIRIS WHERE TARIH = '05.17.2024 10:30'", R::Built,
            servertext::UnsafeDateLiteral },
        { "SELECT * FROM GIRIS WHERE TARIH = '2024-05-17'", R::Built,
            servertext::UnsafeDateLiteral },
        { "SELECT * FROM GIRIS WHERE TARIH = '17.05.2024'", R::Built,
            servertext::UnsafeDateLiteral },
        { "SELECT * FROM GIRIS WHERE TARIH = '20240517' AND SAAT > '2024-05-17T10:30:00'", R::Built,
            nullptr },
        // A fixture's literal in a text the tests ran is SQLite's business.
        { "INSERT INTO T VALUES ('İZMİR', '2024-05-17')", R::Prepared, nullptr },
        { "SELECT * FROM GIRIS WHERE CONVERT(NVARCHAR(10),TARIH,23) LIKE '2024-05-17' "
          "AND SURUM = '6.2.1' AND SAAT = '10:30:00'",
            R::Built, nullptr },
        // Session state and temporary tables ending with sp_prepexec.
        { "SET DATEFORMAT mdy", R::Prepared, servertext::SessionInPrepared },
        { "SELECT * INTO #LD FROM LANGDICT WHERE 1=0", R::Prepared, servertext::SessionInPrepared },
        { "INSERT INTO LANGDICT SELECT * FROM [#LD]", R::Prepared, servertext::SessionInPrepared },
        { "SET DATEFORMAT mdy", R::Direct, nullptr },
        { "SELECT * INTO #LD FROM LANGDICT WHERE 1=0", R::Direct, nullptr },
        { "UPDATE T SET A = 1 WHERE B = '#x'", R::Prepared, nullptr },
        { "DECLARE @N INT SET @N = 1 SELECT @N", R::Prepared, nullptr },
        // A typed "[VIP]" searched for.
        { "SELECT * FROM KONUK WHERE ( ADI  LIKE '[VIP]%')", R::Prepared,
            servertext::LikeBracketOpen },
        { "SELECT * FROM T WHERE (KODLAR LIKE '%,A[1,%')", R::Prepared,
            servertext::LikeBracketOpen },
        { "SELECT * FROM KONUK WHERE ( ADI  LIKE '[[]VIP]%') AND KOD LIKE '[0-9]%' "
          "AND B = '[x'",
            R::Prepared, nullptr },
        // A server-mode page of a report ordered by its key (Msg 169).
        { "SELECT * FROM (SELECT ID, ADI FROM KONAK) T ORDER BY ID DESC, [ID] OFFSET 0 ROWS "
          "FETCH NEXT 200 ROWS ONLY",
            R::Built, servertext::OrderColumnTwice },
        { "SELECT ROW_NUMBER() OVER (ORDER BY T.A, a) N FROM T", R::Built,
            servertext::OrderColumnTwice },
        { "SELECT * FROM (SELECT ID, ADI FROM KONAK) T ORDER BY [ADI], ID DESC OFFSET 0 ROWS "
          "FETCH NEXT 200 ROWS ONLY",
            R::Built, nullptr },
        { "SELECT ROW_NUMBER() OVER (ORDER BY A) N FROM T ORDER BY A, N", R::Built, nullptr },
        // A filter over a report that joins two tables' keys (Msg 8156).
        { "SELECT * FROM (SELECT K.ID, R.ID FROM K JOIN R ON R.KNO = K.ID) T WHERE (1=1)",
            R::Prepared, servertext::DerivedRepeatsName },
        { "SELECT COUNT(*) FROM (SELECT K.ID, R.ID AS RID FROM K, R) AS T", R::Built, nullptr },
        { "SELECT * FROM K WHERE ID IN (SELECT ID FROM R) OR EXISTS (SELECT ID, ID FROM R)",
            R::Built, nullptr },
        // A list with DISTINCT sorted by a column it does not show (Msg 145).
        { "SELECT DISTINCT ADI FROM KONUK ORDER BY SOYADI", R::Prepared,
            servertext::DistinctOrderOutside },
        { "SELECT DISTINCT K.ADI, UPPER(SOYADI) S FROM KONUK K ORDER BY ADI, S DESC, 1",
            R::Prepared, nullptr },
        { "SELECT DISTINCT * FROM KONUK ORDER BY SOYADI", R::Prepared, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QStringList found = servertext::faults(QString::fromUtf8(c.sql), c.run);
        if (!c.rule) {
            EXPECT_TRUE(found.isEmpty()) << failures(found).toStdString();
            continue;
        }
        ASSERT_EQ(found.size(), 1) << failures(found).toStdString();
        EXPECT_TRUE(found.first().startsWith(QLatin1String(c.rule))) << found.first().toStdString();
    }
}

// Runs after every other test (a ctest fixture): the server texts they all built keep the rules.
TEST(ServerTextRules, HoldForEveryCapturedText)
{
    const QString path = qEnvironmentVariable("VORLANE_SQL_CHECK");
    if (path.isEmpty())
        GTEST_SKIP() << "checks the capture of a whole ctest run (VORLANE_SQL_CHECK)";
    const QList<servertext::CapturedText> texts = servertext::readCapture(path);
    ASSERT_FALSE(texts.isEmpty()) << "no server texts captured in " << path.toStdString();
    QStringList broken;
    for (const servertext::CapturedText &t : texts) {
        const QStringList found = servertext::faults(t.sql, t.run);
        if (!found.isEmpty())
            broken << failures(found) + QStringLiteral("\n    in: ") + t.sql;
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.size() << " of " << texts.size() << " texts:\n"
                                  << broken.join(QStringLiteral("\n")).toStdString();
}
