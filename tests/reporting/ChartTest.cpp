// The chart window of the legacy report window: the field boxes, bars over time, the pie, the
// summary and printing.
#include "reporting/GrafikUi.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/SystemLocale.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "support/HotelFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

// In every case here the result has the form SELECT X,SUM(Y) AS Y FROM (statement) AS TBL1 GROUP
// BY X. The sum keeps the Y field's name, so the chart finds the column under the same name in
// both modes.
TEST(ChartSql, TheSummarySumsYPerXOverTheReportsStatement)
{
    EXPECT_EQ(
        TFGrafik::SummarySql("SELECT ODANO, KNO FROM RES WHERE 1=1 order by ODANO", "ODANO", "KNO"),
        "SELECT ODANO,SUM(KNO) AS KNO FROM (SELECT ODANO, KNO FROM RES WHERE 1=1) AS TBL1 GROUP "
        "BY ODANO");
    // Only the statement's own trailing order goes: the one TOP needs, a window's and a
    // sub-query's stay.
    EXPECT_EQ(TFGrafik::SummarySql(
                  "SELECT TOP 10 ODA, TUTAR FROM RES ORDER BY TUTAR DESC", "ODA", "TUTAR"),
        "SELECT ODA,SUM(TUTAR) AS TUTAR FROM (SELECT TOP 10 ODA, TUTAR FROM RES ORDER BY TUTAR "
        "DESC) AS TBL1 GROUP BY ODA");
    // The ORDER BY inside OVER(...) and the one in the IN sub-query are inside brackets and stay;
    // only the final ORDER BY N, outside every bracket, is cut.
    EXPECT_EQ(TFGrafik::SummarySql("SELECT ODA, ROW_NUMBER() OVER (ORDER BY ODA) AS N FROM RES "
                                   "WHERE KNO IN (SELECT TOP 1 KNO FROM K ORDER BY KNO) ORDER BY N",
                  "ODA", "N"),
        "SELECT ODA,SUM(N) AS N FROM (SELECT ODA, ROW_NUMBER() OVER (ORDER BY ODA) AS N FROM RES "
        "WHERE KNO IN (SELECT TOP 1 KNO FROM K ORDER BY KNO)) AS TBL1 GROUP BY ODA");
    // A statement with no ORDER BY is wrapped unchanged.
    EXPECT_EQ(TFGrafik::SummarySql("SELECT A, B FROM T", "A", "B"),
        "SELECT A,SUM(B) AS B FROM (SELECT A, B FROM T) AS TBL1 GROUP BY A");
    // IsNumericField decides which columns may be Y fields: the integer kinds, float, currency and
    // auto-increment qualify, while BCD is refused along with text, date, boolean and memo.
    for (const db::FieldType t :
        { db::ftSmallint, db::ftInteger, db::ftWord, db::ftFloat, db::ftCurrency, db::ftAutoInc })
        EXPECT_TRUE(TFGrafik::IsNumericField(t)) << t;
    for (const db::FieldType t :
        { db::ftString, db::ftDateTime, db::ftDate, db::ftBoolean, db::ftBCD, db::ftMemo })
        EXPECT_FALSE(TFGrafik::IsNumericField(t)) << t;
}

namespace {

class ChartWindow : public HotelFixture
{
protected:
    // Opens the hotel database and one query on it. chart() reopens that same query for each
    // statement, so the window reads the dataset the test holds.
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().DB->open();
        query = std::make_unique<db::Query>();
        query->setConnection(sdm().DB);
    }
    void TearDown() override
    {
        // PrintFile is static, so the path set by a printing test is cleared before the next test
        // starts.
        TFGrafik::PrintFile().clear();
        query.reset();
        HotelFixture::TearDown();
    }
    // The window is shown and events are processed, so its first draw, with the field boxes filled
    // and the first X and Y chosen, is done before the test looks.
    std::unique_ptr<TFGrafik> chart(const QString &sql)
    {
        query->close();
        query->setSql(sql);
        query->open();
        auto w = std::make_unique<TFGrafik>(query.get());
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    std::unique_ptr<db::Query> query;
};

// Four fixed stays with two numeric columns, KNO and the constant SAYI, which become the Y fields.
// ODANO and CITARIHI become the X fields, in column order.
const char *const Stays = "SELECT R.ODANO, R.KNO, R.CITARIHI, 1 AS SAYI FROM RES R "
                          "WHERE R.KNO IN (1001, 1002, 1003, 1005) ORDER BY R.KNO";

} // namespace

TEST_F(ChartWindow, NumbersAreTheYFieldsAndAPieShowsTheFirstX)
{
    auto w = chart(Stays);
    EXPECT_EQ(items(w->ui->cbXFields), QStringList({ "ODANO", "CITARIHI" }));
    EXPECT_EQ(items(w->ui->cbYFields), QStringList({ "KNO", "SAYI" }));
    EXPECT_TRUE(w->isMaximized());
    ASSERT_TRUE(w->pieShown());
    EXPECT_FALSE(w->barsShown());
    // Slices in ascending order of their values, each with its share.
    EXPECT_EQ(w->values(), QList<double>({ 1001, 1002, 1003, 1005 }));
    EXPECT_TRUE(w->labels().value(0).startsWith("101 ")) << w->labels().value(0).toStdString();
    EXPECT_TRUE(w->labels().value(0).endsWith("%"));
    // Switching Y to the constant SAYI gives four equal slices. Each label is the X value, a space
    // and the share, 1/4 of the whole, printed as '25.0%'.
    w->ui->cbYFields->setCurrentText("SAYI");
    EXPECT_EQ(w->values(), QList<double>({ 1, 1, 1, 1 }));
    EXPECT_EQ(w->labels().value(3), "105 25.0%");
}

TEST_F(ChartWindow, ADateXGivesBarsInDateOrder)
{
    // The rows come in descending KNO order, but bars over a date X are sorted by date, so which
    // value comes first depends on the two arrival dates read below.
    auto w = chart("SELECT R.CITARIHI, R.KNO FROM RES R WHERE R.KNO IN (1001, 1005) ORDER BY R.KNO "
                   "DESC");
    ASSERT_EQ(w->ui->cbXFields->currentText(), "CITARIHI");
    ASSERT_TRUE(w->barsShown());
    EXPECT_FALSE(w->pieShown());
    const QDateTime a = sdm().DB->scalar("SELECT CITARIHI FROM RES WHERE KNO=1001").toDateTime();
    const QDateTime b = sdm().DB->scalar("SELECT CITARIHI FROM RES WHERE KNO=1005").toDateTime();
    ASSERT_TRUE(a.isValid() && b.isValid());
    const bool aFirst = a <= b;
    EXPECT_EQ(w->values(), aFirst ? QList<double>({ 1001, 1005 }) : QList<double>({ 1005, 1001 }));
    // The desk's month names: a Turkish desk reads "Mayıs", not "May".
    EXPECT_EQ(w->labels().value(0), sys::systemLocale().toString(aFirst ? a : b, "dd MMM"));
}

TEST_F(ChartWindow, TheSummarySumsPerXAndDetailComesBack)
{
    // On the detail tab each row is one value. Index 1 switches the chart to qOzet, which runs
    // SummarySql over the same statement.
    auto w = chart("SELECT R.DURUM, 1 AS SAYI FROM RES R");
    const int inHouse = sdm().DB->scalar("SELECT COUNT(*) FROM RES WHERE DURUM='I'").toInt();
    const int all = sdm().DB->scalar("SELECT COUNT(*) FROM RES").toInt();
    EXPECT_EQ(w->values().size(), all);
    w->ui->tcDetayOzet->setCurrentIndex(1);
    EXPECT_EQ(w->qOzet->commandText(),
        "SELECT DURUM,SUM(SAYI) AS SAYI FROM (SELECT R.DURUM, 1 AS SAYI FROM RES R) AS TBL1 GROUP "
        "BY DURUM");
    const QList<double> sums = w->values();
    // Summing the constant 1 per DURUM gives each status's row count, so the in-house count is one
    // of the sums and all the sums add up to the total row count.
    EXPECT_TRUE(sums.contains(inHouse));
    double total = 0;
    for (double v : sums)
        total += v;
    EXPECT_EQ(total, all);
    w->ui->tcDetayOzet->setCurrentIndex(0);
    EXPECT_EQ(w->values().size(), all);
    // Back on the detail tab, the chart's data source is the test's own query again.
    EXPECT_EQ(w->dsGrafik->dataSet(), query.get());
}

TEST_F(ChartWindow, ANewXWhileTheSummaryIsShownSumsByTheNewX)
{
    auto w = chart("SELECT R.DURUM, R.ODANO, 1 AS SAYI FROM RES R");
    ASSERT_EQ(w->ui->cbXFields->currentText(), "DURUM");
    w->ui->tcDetayOzet->setCurrentIndex(1);
    // Changing X while the summary is shown rebuilds qOzet's statement with the new X and draws a
    // pie with one slice per room.
    w->ui->cbXFields->setCurrentText("ODANO");
    EXPECT_EQ(w->qOzet->commandText(),
        "SELECT ODANO,SUM(SAYI) AS SAYI FROM (SELECT R.DURUM, R.ODANO, 1 AS SAYI FROM RES R) AS "
        "TBL1 GROUP BY ODANO");
    const int rooms = sdm().DB->scalar("SELECT COUNT(*) FROM (SELECT ODANO FROM RES GROUP BY ODANO) G").toInt();
    EXPECT_TRUE(w->pieShown());
    EXPECT_EQ(w->values().size(), rooms);
}

TEST_F(ChartWindow, WithoutNumbersNothingIsDrawn)
{
    // Neither column is numeric, so the Y box stays empty; neither the draw button nor the summary
    // tab may draw anything or close the window.
    auto w = chart("SELECT ODANO, DURUM FROM RES");
    EXPECT_EQ(w->ui->cbYFields->count(), 0);
    EXPECT_FALSE(w->pieShown());
    EXPECT_FALSE(w->barsShown());
    w->BtnPost->click();
    w->ui->tcDetayOzet->setCurrentIndex(1); // nothing to sum
    EXPECT_FALSE(w->pieShown());
    EXPECT_TRUE(w->isVisible()); // the draw button does not close the window
}

TEST_F(ChartWindow, PrintingAsksFirstAndPrintsInLandscape)
{
    auto w = chart(Stays);
    // PrintFile redirects printing into a PDF inside the fixture's folder.
    const QString pdf = path("grafik.pdf");
    TFGrafik::PrintFile() = pdf;
    // The first press is answered No, so nothing is written; the second is answered Yes, and the
    // question text is recorded.
    recorder().answer(mrNo);
    w->Report->click();
    EXPECT_FALSE(QFile::exists(pdf));
    recorder().answer(mrYes);
    w->Report->click();
    EXPECT_EQ(
        recorder().texts().value(0), QString::fromUtf8("Grafik Yazdırılacaktır. Emin misiniz ?"));
    EXPECT_TRUE(QFile::exists(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A file of 1000 bytes or fewer fails this check.
    EXPECT_GT(bytes.size(), 1000);
    // A4 lying on its side.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 841.89") || bytes.contains("/MediaBox [0 0 842"))
        << bytes.left(2000).toStdString();
}
