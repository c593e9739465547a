// The chart module: found and loaded on first use, a clear reason when it cannot be, and the
// canvas it makes.
#include "platform/chart/ChartModule.h"
#include "platform/chart/ChartCanvas.h"

#include <QColor>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ChartModule, AModuleThatCannotBeLoadedGivesNoCanvasAndSaysWhy)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("libvorlane_chart.so");
    const QString garbage = dir.filePath("garbage.so");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
    ASSERT_TRUE(QFile::exists(qtCore));
    const struct
    {
        QStringList candidates;
        QStringList reason;
    } cases[] = {
        { { missing, dir.filePath("other/libvorlane_chart.so") },
            { QString::fromUtf8("bulunamadı"), missing, dir.filePath("other") } },
        { { missing, garbage }, { garbage, QString::fromUtf8("yüklenemedi") } },
        { { qtCore }, { qtCore, "vorlane_chart_create" } },
    };
    for (const auto &c : cases) {
        chart::ChartModule module(c.candidates);
        QWidget parent;
        EXPECT_EQ(module.create(&parent), nullptr) << c.candidates.join(',').toStdString();
        for (const QString &part : c.reason)
            EXPECT_TRUE(module.error().contains(part))
                << module.error().toStdString() << " lacks " << part.toStdString();
        // A second try gives the same answer without loading again.
        EXPECT_EQ(module.create(&parent), nullptr);
    }
}

TEST(ChartModule, TheBuiltModuleDrawsBarsAndPies)
{
    chart::ChartModule &module = chart::ChartModule::instance();
    QWidget parent;
    chart::ChartCanvas *canvas = module.create(&parent);
    ASSERT_NE(canvas, nullptr) << module.error().toStdString();
    EXPECT_EQ(canvas->parent(), &parent);
    EXPECT_FALSE(canvas->barsShown());
    EXPECT_FALSE(canvas->pieShown());

    // Rows of one day each keep their bar, under the label as it was given.
    canvas->showBars(
        "KNO", { "01 Mar", "01 Mar", "02 Mar" }, { 3, 4, 5 }, QColor(255, 128, 0), 0, 6);
    EXPECT_TRUE(canvas->barsShown());
    EXPECT_FALSE(canvas->pieShown());
    EXPECT_EQ(canvas->labels(), QStringList({ "01 Mar", "01 Mar", "02 Mar" }))
        << canvas->labels().join('|').toStdString();
    EXPECT_EQ(canvas->values(), QList<double>({ 3, 4, 5 }));
    EXPECT_EQ(canvas->axisLabels(), canvas->labels());

    // Many bars keep their labels, but the axis names only every few, so none overlaps.
    QStringList days;
    QList<double> counts;
    for (int d = 1; d <= 23; ++d) {
        days << QStringLiteral("%1 Mayıs").arg(d, 2, 10, QLatin1Char('0'));
        counts << d;
    }
    canvas->showBars("KNO", days, counts, QColor(255, 128, 0), 0, 24);
    EXPECT_EQ(canvas->labels(), days);
    EXPECT_EQ(canvas->axisLabels(),
        QStringList({ "01 Mayıs", "03 Mayıs", "05 Mayıs", "07 Mayıs", "09 Mayıs", "11 Mayıs",
            "13 Mayıs", "15 Mayıs", "17 Mayıs", "19 Mayıs", "21 Mayıs", "23 Mayıs" }));

    // The pie takes the bars' place.
    canvas->showPie({ "101 40.0%", "102 60.0%" }, { 2, 3 });
    EXPECT_TRUE(canvas->pieShown());
    EXPECT_FALSE(canvas->barsShown());
    EXPECT_EQ(canvas->labels(), QStringList({ "101 40.0%", "102 60.0%" }));
    EXPECT_EQ(canvas->values(), QList<double>({ 2, 3 }));

    canvas->clear();
    EXPECT_FALSE(canvas->pieShown());
    EXPECT_TRUE(canvas->labels().isEmpty());
    EXPECT_TRUE(canvas->values().isEmpty());
}
