/*
 * Supplies the report tests with a shared design, a row filler and two readers of PDF files. A
 * test reads listDesign into a report and fills a report::TableSource with fillRows. It binds that
 * table under the dataset name the design's bands use, prepares the report and exports it. It then
 * checks the resulting file through pdfText or pdfPages. The two readers run the command-line
 * tools pdftotext and pdfinfo as child processes, found by name, so both programs must be
 * installed where a process can start them. Every member is inline, so all test files that include
 * the header share one definition of each.
 */
#pragma once
// Shared pieces of the report engine's tests: a hand-written design in the .FR3 layout (title,
// page header and footer, column header, one group with totals, a highlight, a summary with the
// row count, an OLE object, a dialog page and script), the text of a PDF, and rows for it.

#include "platform/report/TableSource.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace reporttest {

// A raw string with its own delimiter, so quotes and backslashes inside stay exactly as written
// and the XML entities are left for the design reader to decode, not the compiler. The bands name
// the dataset frDB and the fields GRUP, KODU and TUTAR, which are the fields fillRows provides.
inline const char *const listDesign = R"FR3(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.9.72" DotMatrixReport="False" IniFile="\Software\Fast Reports" PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="Default" ReportOptions.Author="Vorlane" ScriptLanguage="PascalScript" ScriptText.Text="procedure OnAfterPrint(s: string);&#13;&#10;begin&#13;&#10;  ShowMessage(s);&#13;&#10;end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.">
  <Datasets>
    <item DataSet="frDB" DataSetName="frDB"/>
  </Datasets>
  <Variables>
    <item Name=" Rapor"/>
    <item Name="Baslik" Value="'Stok Listesi'"/>
  </Variables>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Left="0" Top="18.89765" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="718.1107" Height="22" Font.Charset="162" Font.Color="0" Font.Height="-16" Font.Name="Arial" Font.Style="1" HAlign="haCenter" ParentFont="False" Text="[Baslik]"/>
    </TfrxReportTitle>
    <TfrxPageHeader Name="PageHeader1" Height="20" Left="0" Top="71" Width="718.1107">
      <TfrxMemoView Name="Kosullar" Left="0" Top="0" Width="400" Height="18" Font.Height="-11" Font.Name="Arial" Text="Tarih: [Date]"/>
    </TfrxPageHeader>
    <TfrxHeader Name="Header1" Height="18" Left="0" Top="113" Width="718.1107">
      <TfrxMemoView Name="HKodu" Left="0" Top="1" Width="100" Height="16" Color="128" Font.Color="16777215" Font.Height="-11" Font.Name="Arial" Text="Kodu"/>
      <TfrxMemoView Name="HTutar" Left="300" Top="1" Width="120" Height="16" Color="128" Font.Color="16777215" Font.Height="-11" Font.Name="Arial" HAlign="haRight" Text="Tutar"/>
    </TfrxHeader>
    <TfrxGroupHeader Name="GroupHeader1" Height="20" Left="0" Top="150" Width="718.1107" Condition="frDB.&#34;GRUP&#34;">
      <TfrxMemoView Name="GMemo" Left="0" Top="2" Width="300" Height="16" Font.Height="-11" Font.Name="Arial" Font.Style="1" Text="Grup: [frDB.&#34;GRUP&#34;]"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="17" Left="0" Top="190" Width="718.1107" DataSet="frDB" DataSetName="frDB" RowCount="0">
      <TfrxMemoView Name="Memo4" Left="0" Top="1" Width="100" Height="15" DataField="KODU" DataSet="frDB" DataSetName="frDB" Font.Height="-11" Font.Name="Arial" Highlight.Font.Color="255" Highlight.Font.Height="-11" Highlight.Font.Name="Arial" Highlight.Color="15790320" Highlight.Condition="&#60;Line&#62; mod 2 = 0" Text="[frDB.&#34;KODU&#34;]"/>
      <TfrxMemoView Name="Memo6" Left="300" Top="1" Width="120" Height="15" DisplayFormat.DecimalSeparator="," DisplayFormat.ThousandSeparator="." DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Font.Height="-11" Font.Name="Arial" HAlign="haRight" Text="[frDB.&#34;TUTAR&#34;]"/>
      <TfrxOLEView Name="OleObject1" Left="500" Top="0" Width="50" Height="15"/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="GroupFooter1" Height="20" Left="0" Top="230" Width="718.1107">
      <TfrxMemoView Name="Memo2" Left="0" Top="2" Width="300" Height="16" Font.Height="-11" Font.Name="Arial" Text="[frDB.&#34;GRUP&#34;] toplamı"/>
      <TfrxMemoView Name="Memo7" Left="300" Top="2" Width="120" Height="16" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Font.Height="-11" Font.Name="Arial" Frame.Typ="4" HAlign="haRight" Text="[SUM(&#60;frDB.&#34;TUTAR&#34;&#62;,MasterData1)]"/>
    </TfrxGroupFooter>
    <TfrxFooter Name="Footer1" Height="20" Left="0" Top="270" Width="718.1107">
      <TfrxMemoView Name="Memo3" Left="300" Top="2" Width="120" Height="16" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Font.Height="-11" Font.Name="Arial" Font.Style="1" HAlign="haRight" Text="[SUM(&#60;frDB.&#34;TUTAR&#34;&#62;,MasterData1)]"/>
    </TfrxFooter>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Left="0" Top="310" Width="718.1107">
      <TfrxMemoView Name="Memo8" Left="0" Top="0" Width="300" Height="18" Font.Height="-11" Font.Name="Arial" Text="Listelenen [MasterData1.Dataset.RecordCount]"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="20" Left="0" Top="350" Width="718.1107">
      <TfrxMemoView Name="Memo36" Left="418.1107" Top="0" Width="300" Height="18" Font.Height="-11" Font.Name="Arial" HAlign="haRight" Text="Sayfa : [Page#]/[TotalPages#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
  <TfrxDialogPage Name="DialogPage1" Height="200" Left="0" Top="0" Width="300"/>
</TfrxReport>
)FR3";

// Rows for the design: `a` rows in group "A" then `b` in group "B"; row i (from 1) has KODU
// "K001".. and TUTAR i * 1.5.
inline void fillRows(report::TableSource &source, int a, int b)
{
    // Fields are set before any row, in the order each addRow list follows: group, code, amount.
    source.setFields({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("TUTAR") });
    // Worked example: fillRows(s, 2, 1) gives (A, K001, 1.5), (A, K002, 3.0), (B, K003, 4.5). The
    // code is zero-padded to at least three digits, so row 1000 reads K1000. With a and b both
    // zero the loop adds no row and only the fields are set.
    for (int i = 1; i <= a + b; ++i)
        source.addRow({ i <= a ? QStringLiteral("A") : QStringLiteral("B"),
            QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), i * 1.5 });
}

// The text of a PDF as pdftotext lays it out.
inline QString pdfText(const QString &path)
{
    QProcess p;
    // -layout keeps columns where the page places them, and the output file "-" sends the text to
    // standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // Waits at most 60000 ms; whatever the process wrote by then is what comes back, an empty
    // string when it wrote nothing or never started.
    p.waitForFinished(60000);
    // Read as UTF-8, so letters past ASCII compare equal to the tests' QString::fromUtf8 literals.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page count of a PDF, taken from the "Pages:" line that pdfinfo prints; -1 when no such line
// appears, as when the tool did not run.
inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { path });
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // Worked example: the line "Pages:          3" loses its six-character prefix through mid(6),
    // trims to "3" and gives 3; a value that is not a number gives 0 from toInt.
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace reporttest
