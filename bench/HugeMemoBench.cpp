// One huge memo: a 50 MB text (words, so it wraps) on each of 30 rows, in a wrapped memo and in a
// right-aligned one-line memo beside it. The report engine prepares it (the text cut at its 1 MB
// bound for the layout), then writes the prepared report as PDF, as text and as PNG pages; each
// output should take no more than twice the preparation.
// Prints the times, then the ratios last.

#include "BenchSupport.h"

#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/TableSource.h"
#include "platform/sys/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 30;
constexpr qsizetype kTextChars = 50 * 1024 * 1024;

const char *const design = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
 <TfrxReportPage Name="Page1">
  <TfrxMasterData Name="MasterData1" Height="40" Top="20" Width="718" DataSet="frDB" DataSetName="frDB">
   <TfrxMemoView Name="Uzun" Left="0" Top="0" Width="400" Height="36" Font.Name="Arial" Font.Height="-11" Text="[frDB.&#34;M&#34;]"/>
   <TfrxMemoView Name="Son" Left="420" Top="0" Width="290" Height="18" Font.Name="Arial" Font.Height="-11" HAlign="haRight" WordWrap="False" Text="[frDB.&#34;M&#34;]"/>
  </TfrxMasterData>
 </TfrxReportPage>
</TfrxReport>)";

struct Fixture
{
    report::Report report = report::readDesign(QByteArray(design));
    report::TableSource rows { { QStringLiteral("M") } };
    report::PreparedReport prepared;
    QTemporaryDir folder;

    Fixture()
    {
        QString text;
        text.reserve(kTextChars);
        for (int i = 0; text.size() < kTextChars; ++i)
            text += QStringLiteral("kelime%1 ").arg(i % 100000);
        for (int i = 0; i < kRows; ++i)
            rows.addRow({ text });
    }
};

Fixture *fixture = nullptr;

void BM_Prepare(benchmark::State &state)
{
    bench::measure(state, "prepare", [] {
        report::Engine engine(fixture->report);
        engine.setDataSource(QStringLiteral("frDB"), &fixture->rows);
        fixture->prepared = engine.prepare();
    });
}
BENCHMARK(BM_Prepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pdf(benchmark::State &state)
{
    bench::measure(state, "PDF", [] {
        report::exportPdf(fixture->prepared, fixture->folder.filePath(QStringLiteral("uzun.pdf")));
    });
}
BENCHMARK(BM_Pdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Text(benchmark::State &state)
{
    bench::measure(state, "text", [] {
        report::exportText(fixture->prepared, fixture->folder.filePath(QStringLiteral("uzun.txt")));
    });
}
BENCHMARK(BM_Text)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Png(benchmark::State &state)
{
    bench::measure(state, "PNG", [] {
        report::exportImages(
            fixture->prepared, fixture->folder.filePath(QStringLiteral("uzun.png")), "PNG", 96);
    });
}
BENCHMARK(BM_Png)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    sys::FormatSettings::setTurkish();
    benchmark::Initialize(&argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    bench::printTimes({ "prepare", "PDF", "text", "PNG" });
    std::printf("\n%d rows of a %lld-character text, %d pages, prepared report %.1f MB\n", kRows,
        static_cast<long long>(kTextChars), f.prepared.pageCount(),
        double(f.prepared.memoryBytes()) / (1024.0 * 1024.0));
    bench::printRatios({ { "PDF", "prepare", "<= 2x" }, { "text", "prepare", "<= 2x" },
        { "PNG", "prepare", "<= 2x" } });
    return 0;
}
