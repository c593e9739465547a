// The report host: text designs turned into banded list reports, the station's report functions
// and values, the mail route through the desktop's mail program, the two report services with
// their gates and output choice, and the windows the host opens, every button pressed.
#include "output/FastReport3.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "output/FastReportServices.h"
#include "output/PrintDispatcher.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"

#include "platform/db/DataSet.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Engine.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The visible top-level windows of one name.
QList<QWidget *> windows(const QString &name)
{
    // Only visible windows count, so a closed window that has not yet been deleted is no longer
    // found.
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            out << w;
    return out;
}

void closeAll(const QString &name)
{
    for (QWidget *w : windows(name)) {
        // DeleteOnClose, followed by the DeferredDelete flush, deletes the windows before this
        // returns, so QPointers watching them are already null.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `act` on the window named `name` once it shows (a modal designer, say).
void whenWindowShows(const QString &name, std::function<void(QWidget *)> act)
{
    // The shared function holds a pointer to itself so that each timer copy can schedule the next
    // check. It checks every 10 ms inside whatever event loop runs, including a modal one the code
    // under test enters, and acts once on the first window found.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, act, poll] {
        const QList<QWidget *> found = windows(name);
        if (!found.isEmpty()) {
            act(found.constFirst());
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    // The first check runs on the next turn of the event loop, after the caller has started what
    // opens the window.
    QTimer::singleShot(0, *poll);
}

// The texts of all pages, in page order, in one list.
QStringList allTexts(const report::PreparedReport &r)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i)
        out << r.pageTexts(i);
    return out;
}

// A list design: the rows of frDB with the user, a detail of frDB2 when the design asks for it,
// and the page count.
const char *const listDesign = R"FR3(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72" ScriptText.Text="procedure OnAfterPrint(s: string);&#13;&#10;begin&#13;&#10;  ShowMessage(s);&#13;&#10;end;">
  <Datasets><item DataSetName="frDB"/><item DataSetName="frDB2"/><item DataSetName="frDB6"/><item DataSetName="Subeler"/></Datasets>
  <Variables>%VARS%</Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="0" Width="718">
      <TfrxMemoView Name="Unvan1" Left="0" Top="0" Width="400" Height="18" Text="x"/>
      <TfrxMemoView Name="Kullanici" Left="400" Top="0" Width="300" Height="18" Text="Kullanıcı [USER]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="18" Left="0" Top="60" Width="718" DataSet="frDB" DataSetName="frDB">
      <TfrxMemoView Name="M1" Left="0" Top="0" Width="300" Height="16" Text="Stok [frDB.&#34;KODU&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="DetailData1" Height="18" Left="0" Top="100" Width="718" DataSet="frDB2" DataSetName="frDB2">
      <TfrxMemoView Name="D1" Left="40" Top="0" Width="300" Height="16" Text="hareket [frDB2.&#34;MIKTAR&#34;]"/>
    </TfrxDetailData>
    <TfrxMasterData Name="SubeMaster" Height="18" Left="0" Top="140" Width="718" DataSet="frDB6" DataSetName="frDB6">
      <TfrxMemoView Name="S1" Left="0" Top="0" Width="300" Height="16" Text="Şube [frDB6.&#34;%BRANCHFIELD%&#34;]"/>
    </TfrxMasterData>
    <TfrxMasterData Name="Bolgeler" Height="18" Left="0" Top="180" Width="718" DataSet="Subeler" DataSetName="Subeler">
      <TfrxMemoView Name="B1" Left="0" Top="0" Width="300" Height="16" Text="Bölge [Subeler.&#34;%BRANCHFIELD%&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)FR3";

class FastReport3Test : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The branch table tSube must exist for branchField() and for the frDB6 band.
        sdm().CreateModuleDataSets(); // the branch table
        sys::FormatSettings::setTurkish();
        // The level and the password prompt are global; TearDown restores both.
        savedLevel = UserLevel;
        savedPrompt = openers::PasswordPrompt();
        // At level 5 the list reports go straight to the preview and design is refused; the tests
        // raise the level to 6 for the output choice and the design gate.
        UserLevel = 5;
        sdm().User = QStringLiteral("DEMO");
        sdm().UserName = QStringLiteral("Demo Kullanıcı");
        // Only K1 has addresses, in both EMAIL and EMAIL2, and the mail tests rely on it.
        sdm().DB->execute(QStringLiteral(
            "CREATE TABLE STOK (KODU VARCHAR(10), ADI VARCHAR(20), GRUP VARCHAR(5), TUTAR FLOAT, "
            "EMAIL VARCHAR(40), EMAIL2 VARCHAR(40))"));
        sdm().DB->execute(QStringLiteral(
            "INSERT INTO STOK VALUES ('K1', 'Çay', 'A', 10.5, 'alici@ornek.com', "
            "'ikinci@ornek.com'),"
            " ('K2', 'Şeker', 'A', 20, NULL, NULL), ('K3', 'Un', 'B', 99, NULL, NULL)"));
        // K1 has two movements, K3 has one and K2 has none, so K2 disappears from a list report
        // that runs its detail.
        sdm().DB->execute(
            QStringLiteral("CREATE TABLE HAREKET (KODU VARCHAR(10), MIKTAR INTEGER)"));
        sdm().DB->execute(
            QStringLiteral("INSERT INTO HAREKET VALUES ('K1', 7), ('K1', 8), ('K3', 9)"));
        // The list opens on K1, the current record for mail addresses.
        list.setConnection(sdm().DB);
        list.setCommandText(QStringLiteral("SELECT * FROM STOK ORDER BY KODU"));
        list.open();
    }

    void TearDown() override
    {
        // Windows left open by a failing test are deleted here, so they cannot leak into the next
        // test's window counts.
        closeAll(QStringLiteral("ReportDesigner"));
        closeAll(QStringLiteral("ReportPreview"));
        // Deletes the global host if one exists; QPointer data() is null otherwise, and deleting
        // null does nothing.
        delete FFastReport3.data();
        UserLevel = savedLevel;
        openers::PasswordPrompt() = savedPrompt;
        HotelFixture::TearDown();
    }

    QString writeDesign(const QString &name, const QString &variables = {})
    {
        // The placeholders are filled in: %VARS% with report variables, and %BRANCHFIELD% with the
        // branch table's first column, so the frDB6 and Subeler bands print that column.
        QString xml = QString::fromUtf8(listDesign);
        xml.replace(QStringLiteral("%VARS%"), variables);
        xml.replace(QStringLiteral("%BRANCHFIELD%"), branchField());
        const QString file = QDir(sdm().GetFr3Folder()).filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        return file;
    }
    QString branchField()
    {
        // The table is opened only if it is closed, since its first field's name is needed.
        if (!sdm().tSube->active())
            sdm().tSube->open();
        return sdm().tSube->field(0)->fieldName();
    }
    QStringList previewTexts()
    {
        QStringList out;
        // Texts of every visible preview, in the order QApplication lists them.
        for (QWidget *w : windows(QStringLiteral("ReportPreview")))
            out << allTexts(static_cast<report::PreviewWindow *>(w)->report());
        return out;
    }
    void writeTsr(const QString &name, const QString &text)
    {
        QFile f(sdm().GetTsrFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The design password "1234"; the prompt answers `typed` (empty: cancelled).
    void designPassword(const QString &typed)
    {
        // The design password is stored in the company settings under this key.
        sdm().WriteConfig(QStringLiteral("Sistem"), QString::fromUtf8("FR Rapor Tasarım"),
            QStringLiteral("1234"));
        // An empty answer returns false, the same as a cancelled prompt.
        openers::PasswordPrompt() = [typed](const QString &, QString &text) {
            text = typed;
            return !typed.isEmpty();
        };
    }

    // These hold the level and the prompt as they were, for TearDown.
    int savedLevel = 0;
    openers::PasswordPromptFn savedPrompt;
    // Opened in SetUp on STOK ordered by KODU.
    db::DataSet list;
};

// A recording xdg-email first on PATH while it lives; it exits with `exitCode`.
class MailProgramStub
{
public:
    // The script writes each argument on its own line to the log and exits with the given code.
    // Putting its folder first on PATH makes the mail route run it in place of any real program,
    // until the destructor puts PATH back.
    MailProgramStub(const TempProgramFolder &folder, int exitCode)
        : m_log(folder.filePath(QStringLiteral("xdg-email.args")))
        , m_path(qgetenv("PATH"))
    {
        const QString bin = folder.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString script = bin + QStringLiteral("/xdg-email");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                    .arg(m_log)
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        // The owner needs execute permission for the script to run from PATH.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);
    }
    ~MailProgramStub() { qputenv("PATH", m_path); }
    // "(not run)" stands in when the log does not exist, so a comparison fails with a readable
    // value. The printf's final newline leaves an empty last element, which is removed.
    QStringList arguments() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return { QStringLiteral("(not run)") };
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private:
    QString m_log;
    QByteArray m_path;
};

} // namespace

// ---- the text design's columns ----

TEST(TsrLayout, MarkersGiveColumnsWithAlignmentFormatSumAndName)
{
    // The expectations show the prefixes. ">" is right-aligned with an integer format. "~N" is
    // right-aligned with N decimals and a sum. "|N" has N decimals and no sum. "+" is a summed
    // integer. "^" marks the group field, still a column. ".NN" asks the callback for field NN.
    // Width counts the whole marker, brackets included.
    const struct
    {
        const char *marker, *caption, *name;
        bool right;
        const char *format;
        bool sum;
    } cases[] = {
        { "[KODU ]", "Kodu", "KODU", false, "", false },
        { "[>TUTAR   ]", "Tutar", "TUTAR", true, "###,###", false },
        { "[~2BAKIYE ]", "Bakiye", "BAKIYE", true, "###,###.##", true },
        { "[|4ORAN   ]", "Dört", "ORAN", true, "###,###.####", false },
        { "[~1PAY ]", "Pay", "PAY", true, "###,###.#", true },
        { "[+ADET]", "Adet", "ADET", true, "###,###", true },
        { "[^GRP]", "Grup", "GRP", false, "", false },
        { "[.03   ]", "Dördüncü", "DORDUNCU", false, "", false },
    };
    // The captions stand above their markers, as the designs are drawn.
    QString fieldLine = QStringLiteral("{");
    // The leading space matches the "{" of the field line, so each caption starts at its marker's
    // column.
    QString captionLine = QStringLiteral(" ");
    for (const auto &c : cases) {
        const QString marker = QString::fromUtf8(c.marker);
        fieldLine += marker;
        captionLine += QString::fromUtf8(c.caption).leftJustified(marker.size());
    }
    fieldLine += QLatin1Char('}');
    // The lines are: title, blank line, captions, dashes, field line, the ">>>>" line that ends
    // the layout, and a field line that must be ignored.
    const QStringList lines = { QString::fromUtf8("       STOK LİSTESİ"), QString(), captionLine,
        QStringLiteral("-------"), fieldLine, QStringLiteral(">>>>>>>>>"),
        QStringLiteral("{[SONRA]}") };
    // ".03" asks the callback for index 3, and only that index has a name.
    const output::TsrLayout layout = output::ReadTsrLayout(
        lines, [](int index) { return index == 3 ? QStringLiteral("DORDUNCU") : QString(); });
    EXPECT_EQ(layout.title, QString::fromUtf8("STOK LİSTESİ"));
    // The "^" column is also the group field.
    EXPECT_EQ(layout.groupField, QStringLiteral("GRP"));
    ASSERT_EQ(layout.columns.size(), std::size(cases)); // nothing after the ">>>" line
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = layout.columns[i];
        const auto &e = cases[i];
        EXPECT_EQ(c.caption, QString::fromUtf8(e.caption)) << e.marker;
        EXPECT_EQ(c.fieldName, QString::fromUtf8(e.name)) << e.marker;
        EXPECT_EQ(c.alignRight, e.right) << e.marker;
        EXPECT_EQ(c.displayFormat, QString::fromUtf8(e.format)) << e.marker;
        EXPECT_EQ(c.width, QString::fromUtf8(e.marker).size()) << e.marker;
        EXPECT_EQ(c.sum, e.sum) << e.marker;
    }
}

TEST(TsrLayout, TitlesAndMarkerNamesAsTheDesignsWriteThem)
{
    const struct
    {
        const char *line;
        const char *title;
    } titles[] = {
        { "   MÜŞTERİ LİSTESİ  ", "MÜŞTERİ LİSTESİ" },
        { "  satis raporu", "satis raporu" },
        { "  Satış Analizi", "" }, // "İ" is not raised: no match
        { "  SATIŞ ANALİZİ {x}", "SATIŞ ANALİZİ {x}" },
        { "  gün sonu", "" },
    };
    // These cases fix which first lines are taken as the title: mixed-case "Satış Analizi" and
    // "gün sonu" are not, while "satis raporu" and "SATIŞ ANALİZİ {x}" are.
    for (const auto &t : titles)
        EXPECT_EQ(
            output::ReadTsrLayout({ QString::fromUtf8(t.line) }).title, QString::fromUtf8(t.title))
            << t.line;

    const struct
    {
        const char *marker;
        const char *name;
    } names[] = {
        { "{[_ADI   ]}", "ADI" }, { "{[$TUTAR:X]}", "TUTAR" }, { "{[€ FIYAT ]}", "FIYAT" },
        { "{[+ADET]}", "ADET" }, { "{[.07 ]}", "" }, // no such field
    };
    // "_", "$" and "€ " before a name and ":X" after it are dropped. ".07" gets no name, because
    // without a callback nothing answers for index 7.
    for (const auto &n : names) {
        const output::TsrLayout layout = output::ReadTsrLayout({ QString::fromUtf8(n.marker) });
        ASSERT_EQ(layout.columns.size(), 1u) << n.marker;
        EXPECT_EQ(layout.columns[0].fieldName, QString::fromUtf8(n.name)) << n.marker;
    }
}

TEST(TsrLayout, MoreThanFiftyOneMarkersAreAllKept)
{
    QString line = QStringLiteral("{");
    // Zero-padded by arg(), the markers run from "[F00]" to "[F59]".
    for (int i = 0; i < 60; ++i)
        line += QStringLiteral("[F%1]").arg(i, 2, 10, QLatin1Char('0'));
    line += QLatin1Char('}');
    const output::TsrLayout layout = output::ReadTsrLayout({ line });
    ASSERT_EQ(layout.columns.size(), 60u);
    EXPECT_EQ(layout.columns.back().fieldName, QStringLiteral("F59"));
}

// ---- the banded report made from it ----

TEST(ListReportLayout, WidthsScaleToThePageAndWideDesignsTurnLandscape)
{
    const struct
    {
        int widths[2];
        bool landscape;
        double base;
    } cases[] = { { { 60, 79 }, false, 718 }, { { 60, 80 }, true, 1060 } };
    // Marker widths 60+79 = 139 stay portrait and 60+80 = 140 turn landscape. The columns scale so
    // that the last one ends at 718 on portrait and 1060 on landscape.
    for (const auto &c : cases) {
        output::TsrLayout layout;
        // Only B is right-aligned and summed.
        layout.columns = { { "A", "A", false, "", c.widths[0], false },
            { "B", "B", true, "###,###", c.widths[1], true } };
        report::Report design = TFFastReport3::BuiltInTemplate();
        output::BuildListReport(design, layout, nullptr, "U", "Ad", "Firma", {}, "X.LST");
        const report::Page &page = *design.pages.at(0);
        EXPECT_EQ(page.landscape, c.landscape) << c.widths[1];
        const report::Band *master = design.findBand(QStringLiteral("MasterData1"));
        double right = 0;
        for (const auto &o : master->objects)
            right = std::max(right, o->geometry.right());
        // The last column ends at the scale's base (one gap of 3 between the two columns).
        EXPECT_NEAR(right, c.base, 1.0) << c.widths[1];
        // Without a group field the group bands go; the total goes to the footer.
        EXPECT_EQ(design.findBand(QStringLiteral("GroupHeader1")), nullptr);
        // The footer gets two objects when there is no group field.
        EXPECT_EQ(design.findBand(QStringLiteral("Footer1"))->objects.size(), 2u);
    }
}

TEST(ListReportLayout, ADesignWithoutColumnsIsRefusedWithAMessage)
{
    output::TsrLayout layout;
    // A marker whose field name is empty does not count as a column, so the design has none.
    layout.columns = { { "A", "", false, "", 12, false } }; // a marker that names nothing
    report::Report design = TFFastReport3::BuiltInTemplate();
    try {
        output::BuildListReport(design, layout, nullptr, "U", "Ad", "Firma", {}, "BOS.LST");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        // The message names the design, "BOS.LST", passed as the last argument.
        EXPECT_EQ(QString::fromUtf8(e.what()),
            QString::fromUtf8("BOS.LST dizaynında alan tanımı yok; rapor oluşturulamadı."));
    }
}

TEST_F(FastReport3Test, ATextDesignBecomesAListReportWithGroupsTotalsAndItsDesignFile)
{
    // The title, the captions, and the markers for KODU, the group field GRUP, TUTAR with two
    // decimals summed, and "#".
    writeTsr(QStringLiteral("STOK.LST"),
        QString::fromUtf8("     STOK LİSTESİ\n"
                          "\n"
                          " Kodu  Grup   Tutar      No\n"
                          "----- ----- ----------\n"
                          "{[KODU][^GRUP][~2TUTAR  ][#]}\n"));
    // ReportConditions is printed under the title and then cleared.
    ReportConditions = QStringLiteral("Grup A ve B");
    output::TextPrintJob job;
    job.TemplateName = QStringLiteral("STOK.LST");
    job.HeaderDataset = &list;
    // Group A totals 10,50 + 20,00 = 30,50, group B totals 99,00, and the grand total is 129,50.
    // "Listelenen : 3" counts the rows and "Yetkili:DEMO" names the user.
    output::ConvertTsrToFastReport(job);
    // The shared report texts are used once.
    EXPECT_TRUE(ReportConditions.isEmpty());
    const QStringList texts = previewTexts();
    for (const char *expected : { "STOK LİSTESİ", "Grup A ve B", "Kodu", "Tutar", "K1", "K3",
             "30,50", "99,00", "129,50", "Listelenen : 3", "Sayfa : 1/1", "Yetkili:DEMO" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join('|').toStdString();
    // The made design is kept, and the template the first time.
    const QString made = QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("STOK.FR3"));
    ASSERT_TRUE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("Sablon.FR3"))));
    const report::Report loaded = report::loadDesign(made);
    // The group header of the made design breaks on GRUP of frDB.
    EXPECT_EQ(loaded.findBand(QStringLiteral("GroupHeader1"))->condition,
        QStringLiteral("frDB.\"GRUP\""));

    // An existing design is never overwritten.
    QFile::remove(made);
    // An empty file takes the design's place; the second conversion must leave it at size 0.
    QFile(made).open(QIODevice::WriteOnly);
    output::ConvertTsrToFastReport(job);
    EXPECT_EQ(QFileInfo(made).size(), 0);
}

TEST_F(FastReport3Test, MissingOrEmptyTextDesignsStopWithTheirMessage)
{
    output::TextPrintJob job;
    job.HeaderDataset = &list;
    job.TemplateName = QStringLiteral("YOK.LST");
    // The missing file and the file without markers each show their message, then stop with
    // SilentAbort.
    EXPECT_THROW(output::ConvertTsrToFastReport(job), ui::SilentAbort);
    writeTsr(QStringLiteral("BOS.LST"), QStringLiteral("Sadece metin\n"));
    job.TemplateName = QStringLiteral("BOS.LST");
    EXPECT_THROW(output::ConvertTsrToFastReport(job), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(),
        QStringList({ sdm().GetTsrFolder() + QStringLiteral("YOK.LST Form Dosyasi Bulunamadi"),
            QString::fromUtf8("BOS.LST dizaynında alan tanımı yok; rapor oluşturulamadı.") }));
    // Neither failure opens a preview.
    EXPECT_TRUE(windows(QStringLiteral("ReportPreview")).isEmpty());
}

// ---- the station's functions and values ----

TEST_F(FastReport3Test, TheStationsFunctionsAndUserReachTheReport)
{
    // The first call creates the global host; a second call returns the same host and only changes
    // its record id.
    TFFastReport3 *host = TFFastReport3::PrepareForm(4711);
    EXPECT_EQ(TFFastReport3::PrepareForm(12), host); // one global host
    EXPECT_EQ(host->currentRecordId(), 12);
    // Eight functions are listed in this category. YAZIYLA is found by its upper-case name but
    // declared as Yaziyla.
    EXPECT_EQ(host->functions().functions(QStringLiteral("Vorlane")).size(), 8);
    EXPECT_EQ(host->functions().find(QStringLiteral("YAZIYLA"))->declaration,
        QStringLiteral("function Yaziyla(Sayi:Extended):string"));

    // Printed by [AktifUserID].
    sdm().UserID = 33;
    report::Report &r = host->fr;
    // The host's design is replaced by an empty one, with a title band holding six memos placed 20
    // apart.
    r = report::emptyDesign();
    report::Band *title = r.pages[0]->addBand(report::BandKind::ReportTitle, "T", 0, 200);
    // SetMailExportInfo prints nothing, so its memo shows only "son", and it stores the address,
    // subject and text on the host.
    const char *texts[] = { "[USER]", "[GetRecordId]", "[AktifUserID]", "[Yaziyla(12)]",
        "[AktifDonemYil]-[AktifDonemAy]",
        "[SetMailExportInfo('kime@ornek.com','Konu','Metin','yok')]son" };
    int y = 0;
    for (const char *t : texts) {
        auto *m = title->add<report::Memo>(r.uniqueName("Memo"));
        m->text = QString::fromUtf8(t);
        m->geometry = QRectF(0, y += 20, 600, 18);
    }
    // One text per memo, in their top-to-bottom order.
    const QStringList shown = allTexts(host->PrepareReport());
    EXPECT_EQ(
        shown, QStringList({ "DEMO", "12", "33", TFSDM::AmountInWords(12), "2024-5", "son" }));
    EXPECT_EQ(host->mailExport.address, QStringLiteral("kime@ornek.com"));
    EXPECT_EQ(host->mailExport.subject, QStringLiteral("Konu"));
    EXPECT_EQ(host->mailExport.text, QStringLiteral("Metin"));
}

TEST_F(FastReport3Test, SettingsChooseThePreviewButtonsAndHideTheBranchBands)
{
    // A local host; the global one is not involved.
    TFFastReport3 host;
    host.LoadFromFile(writeDesign(QStringLiteral("S.FR3")));
    host.bindDataSet(QStringLiteral("frDB"), &list);
    host.bindDataSet(QStringLiteral("frDB6"), sdm().tSube);
    const int all = report::PreviewWindow::AllButtons;
    for (const bool on : { false, true }) {
        const QString v = on ? QStringLiteral("1") : QStringLiteral("0");
        // Both settings get the same value in each pass. Off removes the design button; on hides
        // the frDB6 branch band.
        sdm().WriteConfig(QStringLiteral("Rapor"),
            QString::fromUtf8("FR Rapor Görüntüleri Değiştirilebilsin"), v);
        sdm().WriteConfig(QStringLiteral("Raporlar"),
            QStringLiteral("Raporlarda Sube Grup/Master/Footer Gorunmesin"), v);
        EXPECT_EQ(host.previewButtons(), on ? all : all & ~report::PreviewWindow::DesignButton);
        const QStringList texts = allTexts(host.PrepareReport());
        EXPECT_EQ(texts.filter(QString::fromUtf8("Şube ")).isEmpty(), on) << on;
        EXPECT_TRUE(texts.contains(QStringLiteral("Stok K2")));
        // "Subeler" is the branch table without being bound.
        EXPECT_FALSE(texts.filter(QString::fromUtf8("Bölge ")).isEmpty());
    }
    // The design's script is kept, named once as not run, and never run.
    EXPECT_TRUE(host.fr.scriptText.contains(QStringLiteral("OnAfterPrint")));
    // The script's message comes once across both PrepareReport calls.
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(
        recorder().texts().constFirst().contains(QStringLiteral("script"), Qt::CaseInsensitive))
        << recorder().texts().constFirst().toStdString();
}

// ---- the mail route ----

TEST_F(FastReport3Test, MailGoesToTheMailProgramWithTheRecordsAddressesAndThePdf)
{
    TFFastReport3 host;
    host.LoadFromFile(writeDesign(QStringLiteral("STOK.FR3")));
    host.bindDataSet(QStringLiteral("frDB"), &list);
    // Names the report in the mail subject.
    CurrentReportFile = QStringLiteral("STOK.FR3");
    recorder().clear(); // the design's script, named as not run
    {
        // Exit code 0 makes MailReport return true.
        const MailProgramStub stub(folder(), 0);
        ASSERT_TRUE(host.MailReport());
        const QStringList args = stub.arguments();
        // The arguments are: subject flag and text, attach flag and the PDF path under the Export
        // folder, then EMAIL and EMAIL2 of the current row K1.
        ASSERT_EQ(args.size(), 6) << args.join('|').toStdString();
        EXPECT_EQ(args.mid(0, 2),
            QStringList({ "--subject", QString::fromUtf8("Vorlane STOK.FR3 Çıktısı") }));
        EXPECT_EQ(args.at(2), QStringLiteral("--attach"));
        EXPECT_TRUE(QFileInfo(args.at(3)).isFile());
        EXPECT_TRUE(args.at(3).startsWith(sdm().GetProgramFolder(QStringLiteral("Export"))));
        EXPECT_EQ(args.mid(4), QStringList({ "alici@ornek.com", "ikinci@ornek.com" }));
    }
    {
        // The design's own recipient, subject and text, and the installation's standard subject;
        // used once.
        sdm().WriteConfig(QStringLiteral("EMail Export"), QStringLiteral("Standart Konu Bilgisi"),
            QStringLiteral("Otel Raporu"));
        // The host's address replaces the record's first address, and EMAIL2 stays as the second.
        host.mailExport.address = QStringLiteral("muhasebe@ornek.com");
        host.mailExport.subject = QStringLiteral("Konu");
        host.mailExport.text = QStringLiteral("Ekte");
        // Exit code 3 makes MailReport return false and puts the code in the message.
        const MailProgramStub stub(folder(), 3);
        EXPECT_FALSE(host.MailReport());
        const QStringList args = stub.arguments();
        EXPECT_EQ(args.mid(0, 4), QStringList({ "--subject", "Otel Raporu", "--body", "Ekte" }));
        // The two arguments skipped between the body and the addresses are the attach flag and its
        // path.
        EXPECT_EQ(args.mid(6), QStringList({ "muhasebe@ornek.com", "ikinci@ornek.com" }));
        EXPECT_EQ(recorder().texts(), QStringList { "Error sending mail (3)." });
        // After one use the mail fields are reset to ".".
        EXPECT_EQ(host.mailExport.address, QStringLiteral("."));
        EXPECT_EQ(host.mailExport.subject, QStringLiteral("."));
    }
}

// ---- the services ----

TEST_F(FastReport3Test, AListReportRunsItsDetailPerRowAndLeavesTheCallersHostAlone)
{
    // SQLD is the detail query, and MFIELD and DFIELD link the master's KODU to the detail's KODU.
    // The values are quoted as report expressions.
    writeDesign(QStringLiteral("STOK.FR3"),
        QStringLiteral(
            R"(<item Name="SQLD" Value="'SELECT KODU, MIKTAR FROM HAREKET ORDER BY MIKTAR'"/>)"
            R"(<item Name="MFIELD" Value="'KODU'"/><item Name="DFIELD" Value="'KODU'"/>)"));
    // A caller has bound frDB on the global host; the service must not touch it.
    TFFastReport3 *callers = TFFastReport3::PrepareForm(1);
    callers->bindDataSet(QStringLiteral("frDB"), &list);
    // One disable/enable pair beforehand. The service must leave the controls enabled, as checked
    // below.
    list.disableControls();
    list.enableControls();
    output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list);
    // Level 5: straight to the preview, no output choice.
    // A row without detail rows is left out, as the master band's default says.
    const QStringList texts = previewTexts();
    // The first text is skipped, and the five that follow are the master and detail rows in order.
    EXPECT_EQ(texts.mid(1, 5),
        QStringList({ "Stok K1", "hareket 7", "hareket 8", "Stok K3", "hareket 9" }))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Kullanıcı DEMO")));
    // The service records the design as the current report file.
    EXPECT_EQ(CurrentReportFile, QStringLiteral("STOK.FR3"));
    EXPECT_FALSE(list.controlsDisabled());
    // The global host the caller bound stays as it was.
    ASSERT_TRUE(FFastReport3);
    EXPECT_EQ(FFastReport3.data(), callers);
    EXPECT_EQ(callers->dataSet(QStringLiteral("frDB")), &list);
}

TEST_F(FastReport3Test, TheOutputChoiceAndTheDesignGateOfAListReport)
{
    writeDesign(QStringLiteral("STOK.FR3"));
    // Level 6 brings the FRSor output choice. The wrong password makes its design button fail.
    UserLevel = 6;
    designPassword(QStringLiteral("yanlis"));
    const struct
    {
        const char *button;
        int previews;
        bool abort;
    } cases[] = { { "BtnVazgec", 0, false }, { "btnEkran", 1, false }, { "SBYazdir", 1, false },
        { "BtnDizayn", 0, true } };
    for (const auto &c : cases) {
        recorder().clear();
        // The dialog's button is pressed as soon as it shows.
        whenDialogShows(QStringLiteral("FRSor"),
            [&c](QDialog *d) { d->findChild<QPushButton *>(QLatin1String(c.button))->click(); });
        if (c.abort)
            EXPECT_THROW(output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list),
                ui::SilentAbort);
        else
            output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list);
        EXPECT_EQ(windows(QStringLiteral("ReportPreview")).size(), c.previews) << c.button;
        if (c.abort) {
            EXPECT_EQ(recorder().texts().last(),
                QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
        }
        // Previews are closed between cases so that each count starts at zero.
        closeAll(QStringLiteral("ReportPreview"));
    }

    // The right password opens the designer on the design.
    designPassword(QStringLiteral("1234"));
    QString designed;
    whenDialogShows(QStringLiteral("FRSor"),
        [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("BtnDizayn"))->click(); });
    whenWindowShows(QStringLiteral("ReportDesigner"), [&designed](QWidget *w) {
        designed = static_cast<report::DesignerWindow *>(w)->path();
        w->close();
    });
    // The designer opens on the full path of the design in the Fr3 folder.
    output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list);
    EXPECT_EQ(designed, QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("STOK.FR3")));
}

TEST_F(FastReport3Test, AMissingDesignIsMadeOnlyForWhomMayDesign)
{
    const QString path = QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("YENI.FR3"));
    // No: nothing happens. Yes below level 6: refused.
    recorder().answer(mrNo);
    output::RunFastReportForList(sdm(), QStringLiteral("YENI.FR3"), &list);
    // "Yes" at level 5: both services refuse, stop with SilentAbort and create no file.
    recorder().answer(mrYes);
    EXPECT_THROW(
        output::RunFastReportForList(sdm(), QStringLiteral("YENI.FR3"), &list), ui::SilentAbort);
    EXPECT_THROW(output::RunFastReportOnDatasets(sdm(), QStringLiteral("YENI.FR3"), { &list }),
        ui::SilentAbort);
    EXPECT_FALSE(QFile::exists(path));
    const QString refused = QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    EXPECT_EQ(recorder().texts().filter(refused).size(), 2);

    // Level 6 with the password: made, said, and opened in the designer.
    UserLevel = 6;
    designPassword(QStringLiteral("1234"));
    recorder().clear();
    recorder().answer(mrYes);
    bool designerShown = false;
    whenWindowShows(QStringLiteral("ReportDesigner"), [&designerShown](QWidget *w) {
        designerShown = true;
        w->close();
    });
    output::RunFastReportForList(sdm(), QStringLiteral("YENI.FR3"), &list);
    EXPECT_TRUE(designerShown);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(recorder().texts().last(),
        QString::fromUtf8("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
}

TEST_F(FastReport3Test, TheListRightGuardsReportsWhenTheSettingAsks)
{
    writeDesign(QStringLiteral("STOK.FR3"));
    // With this setting, reports need the list right.
    sdm().WriteConfig(QStringLiteral("Raporlar"),
        QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("1"));
    // A group without a rights row and a user without a level hold no right.
    sdm().UserG = QStringLiteral("YOKGRUP");
    UserLevel = 0;
    EXPECT_THROW(
        output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list), ui::SilentAbort);
    EXPECT_THROW(output::RunFastReportOnDatasets(sdm(), QStringLiteral("STOK.FR3"), { &list }),
        ui::SilentAbort);
    EXPECT_EQ(recorder().texts(),
        QStringList(2, QStringLiteral("STOK.FR3 raporunu almaya yetkili degilsiniz.")));
    EXPECT_TRUE(windows(QStringLiteral("ReportPreview")).isEmpty());
}

TEST_F(FastReport3Test, ARecordReportBindsTheBranchesAsSixthAndFreesOnlyItsOwnHost)
{
    writeDesign(QStringLiteral("KAYIT.FR3"));
    db::DataSet sixth;
    sixth.setConnection(sdm().DB);
    // One row whose column has the branch field's name, so frDB6 prints "Şube altinci" only when
    // this dataset is bound.
    sixth.setCommandText(QStringLiteral("SELECT 'altinci' AS %1").arg(branchField()));
    sixth.open();
    // Five datasets: the branch table is the sixth; a host of the call's own goes with it.
    output::RunFastReportOnDatasets(sdm(), QStringLiteral("KAYIT.FR3"), { &list });
    EXPECT_FALSE(FFastReport3);
    QStringList texts = previewTexts();
    EXPECT_FALSE(texts.filter(QString::fromUtf8("Şube ")).isEmpty());
    EXPECT_FALSE(texts.contains(QString::fromUtf8("Şube altinci")));
    closeAll(QStringLiteral("ReportPreview"));

    // Six: the sixth is used; the global host is used and stays valid for its caller.
    TFFastReport3 *host = TFFastReport3::PrepareForm(7);
    output::RunFastReportOnDatasets(
        sdm(), QStringLiteral("KAYIT.FR3"), { &list, nullptr, nullptr, nullptr, nullptr, &sixth });
    EXPECT_EQ(FFastReport3.data(), host);
    EXPECT_EQ(host->dataSet(QStringLiteral("frDB6")), &sixth);
    texts = previewTexts();
    EXPECT_EQ(texts.filter(QString::fromUtf8("Şube ")),
        QStringList { QString::fromUtf8("Şube altinci") });
}

TEST_F(FastReport3Test, ARecordReportPrintsOrMailsAsChosen)
{
    writeDesign(QStringLiteral("KAYIT.FR3"));
    // Level 6 brings the output choice for the record report.
    UserLevel = 6;
    // Print: the print dialog is asked, cancelled here, so nothing prints and nothing is shown.
    bool printDialog = false;
    whenDialogShows(QStringLiteral("FRSor"),
        [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("SBYazdir"))->click(); });
    // The print dialog is rejected, so nothing prints and no preview opens.
    whenDialogShows(QStringLiteral("PrintDialog"), [&printDialog](QDialog *d) {
        printDialog = true;
        d->reject();
    });
    output::RunFastReportOnDatasets(sdm(), QStringLiteral("KAYIT.FR3"), { &list });
    EXPECT_TRUE(printDialog);
    EXPECT_TRUE(windows(QStringLiteral("ReportPreview")).isEmpty());

    const MailProgramStub stub(folder(), 0);
    whenDialogShows(QStringLiteral("FRSor"),
        [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("SBMail"))->click(); });
    output::RunFastReportOnDatasets(sdm(), QStringLiteral("KAYIT.FR3"), { &list });
    // The mail choice sends K1's address to the mail program without showing a preview.
    EXPECT_TRUE(stub.arguments().contains(QStringLiteral("alici@ornek.com")));
    EXPECT_TRUE(windows(QStringLiteral("ReportPreview")).isEmpty());
}

TEST_F(FastReport3Test, TheModulesServicesReachTheHostThroughTheOpeners)
{
    writeDesign(QStringLiteral("STOK.FR3"));
    // The sdm methods route to the output services; each opens one more preview, since none is
    // closed in between.
    sdm().RunFastReportForList(QStringLiteral("STOK.FR3"), &list);
    EXPECT_EQ(windows(QStringLiteral("ReportPreview")).size(), 1);
    sdm().RunFastReportOnDatasets(QStringLiteral("STOK.FR3"), &list);
    EXPECT_EQ(windows(QStringLiteral("ReportPreview")).size(), 2);
}

// ---- the windows, every button ----

TEST_F(FastReport3Test, EveryButtonOfThePreviewWorksWhileTheHostLivesAndAfterItWent)
{
    sdm().WriteConfig(QStringLiteral("Rapor"),
        QString::fromUtf8("FR Rapor Görüntüleri Değiştirilebilsin"), QStringLiteral("1"));
    auto host = std::make_unique<TFFastReport3>();
    host->LoadFromFile(writeDesign(QStringLiteral("STOK.FR3")));
    host->bindDataSet(QStringLiteral("frDB"), &list);
    QPointer<report::PreviewWindow> preview = host->ShowReport();
    ASSERT_TRUE(preview);
    // Visible because the setting above allows changing the report views.
    EXPECT_TRUE(preview->findChild<QToolButton *>(QStringLiteral("btnDesign"))->isVisible());
    // Dialogs of the window answer "cancel".
    preview->chooseSaveFile
        = [](const QString &, const QString &, const QString &) { return QString(); };
    preview->choosePrinter = [](QPrinter &) { return false; };
    const MailProgramStub stub(folder(), 0);

    // Clicks each visible, enabled plain button except close, then triggers each enabled "act"
    // action. After each one it asserts that the window still exists.
    const auto pressAll = [&](const char *state) {
        for (QToolButton *b : preview->findChildren<QToolButton *>()) {
            // The export button only opens its menu; its entries are triggered below.
            if (!b->isVisible() || !b->isEnabled() || b->menu()
                || b->objectName() == QLatin1String("btnClose"))
                continue;
            b->click();
            ASSERT_TRUE(preview) << state << " " << b->objectName().toStdString();
        }
        for (QAction *a : preview->findChildren<QAction *>())
            if (a->isEnabled() && a->objectName().startsWith(QLatin1String("act")))
                a->trigger();
        ASSERT_TRUE(preview) << state;
    };
    // Level 5: the design button is refused with the message; the mail action mails.
    pressAll("host alive");
    EXPECT_TRUE(recorder().texts().contains(
        QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.")));
    EXPECT_TRUE(stub.arguments().contains(QStringLiteral("alici@ornek.com")));
    // The host knows this window as its only preview.
    EXPECT_EQ(host->previews(), QList<report::PreviewWindow *> { preview.data() });

    // The host goes; the window keeps its pages and its buttons answer.
    host.reset();
    recorder().clear();
    pressAll("host gone");
    EXPECT_TRUE(recorder().texts().contains(
        QString::fromUtf8("Rapor kapandı; tasarım için raporu yeniden açınız.")));
    EXPECT_GT(preview->report().pageCount(), 0);

    // Closing frees the window.
    preview->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview);
}

TEST_F(FastReport3Test, TheDesignerOpensOnTheBoundFieldsAndEveryButtonWorks)
{
    TFFastReport3 host;
    host.LoadFromFile(writeDesign(QStringLiteral("STOK.FR3")));
    host.bindDataSet(QStringLiteral("frDB"), &list);
    // The designer's save choice returns this path.
    const QString savedPath = QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("KOPYA.FR3"));
    QStringList fields;
    QStringList previewed;
    int bandActions = 0;
    bool freedOnClose = false;
    // DesignReport opens the designer modally, so this runs inside its event loop.
    whenWindowShows(QStringLiteral("ReportDesigner"), [&](QWidget *w) {
        auto *designer = static_cast<report::DesignerWindow *>(w);
        // The field list shows the fields of the bound datasets.
        auto *fieldList = designer->findChild<QListWidget *>(QStringLiteral("lstFields"));
        for (int i = 0; fieldList && i < fieldList->count(); ++i)
            fields << fieldList->item(i)->text();
        // Its preview runs over the host's datasets.
        designer->findChild<QToolButton *>(QStringLiteral("btnPreview"))->click();
        for (QWidget *p : windows(QStringLiteral("ReportPreview")))
            previewed << allTexts(static_cast<report::PreviewWindow *>(p)->report());

        // Every button in order (new, open cancelled, save into a file, ... preview), then
        // every band of the menu, then save again.
        designer->chooseOpenFile = [](const QString &, const QString &) { return QString(); };
        designer->chooseSaveFile
            = [savedPath](const QString &, const QString &, const QString &) { return savedPath; };
        // If a button deletes the designer, this pointer turns null and the remaining buttons are
        // skipped.
        QPointer<QWidget> watched(w);
        closeAll(QStringLiteral("ReportPreview"));
        for (QToolButton *b :
            designer->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            // Kapat ends the designer; its close is the band designer's own test.
            if (b->isVisible() && b->isEnabled() && !b->menu() && watched
                && b->objectName() != QLatin1String("btnClose"))
                b->click();
        ASSERT_TRUE(watched);
        closeAll(QStringLiteral("ReportPreview"));
        // Each enabled action of the band menu is counted as one added band.
        for (QAction *a : designer->findChild<QMenu *>(QStringLiteral("mnuAddBand"))->actions())
            if (a->isEnabled()) {
                a->trigger();
                ++bandActions;
            }
        designer->findChild<QToolButton *>(QStringLiteral("btnSave"))->click();
        // Closing and flushing deleted events must delete the designer.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        freedOnClose = !watched;
    });
    // Returns after the designer closes.
    host.DesignReport();
    EXPECT_TRUE(freedOnClose);
    EXPECT_FALSE(host.designer());
    EXPECT_TRUE(host.previews().isEmpty()); // the designer's previews went with it
    EXPECT_FALSE(fields.filter(QStringLiteral("KODU")).isEmpty()) << fields.join('|').toStdString();
    EXPECT_TRUE(previewed.contains(QStringLiteral("Stok K3"))) << previewed.join('|').toStdString();
    // What the designer saved is the host's design now.
    ASSERT_GT(bandActions, 0);
    EXPECT_EQ(host.designPath, savedPath);
    ASSERT_FALSE(host.fr.pages.empty());
    // The count holds only if the button loop leaves the page without bands and each menu action
    // adds one.
    EXPECT_EQ(int(host.fr.pages[0]->bands.size()), bandActions);
    EXPECT_EQ(int(report::loadDesign(savedPath).pages[0]->bands.size()), bandActions);
}

TEST_F(FastReport3Test, APreviewStillPreparingAnswersItsButtonsAndStopsWithThePagesMade)
{
    db::DataSet many;
    many.setConnection(sdm().DB);
    // 30000 rows keep the preview busy long enough to be caught while it prepares.
    many.setCommandText(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < 30000) SELECT 'K' || i AS KODU FROM n"));
    many.open();
    TFFastReport3 host;
    host.LoadFromFile(writeDesign(QStringLiteral("UZUN.FR3")));
    host.bindDataSet(QStringLiteral("frDB"), &many);
    QStringList pressed;
    bool stillBusy = false;
    whenWindowShows(QStringLiteral("ReportPreview"), [&](QWidget *w) {
        auto *preview = static_cast<report::PreviewWindow *>(w);
        // A preview that has already finished returns here without acting, and the pressed list
        // stays empty.
        if (!preview->isBusy())
            return;
        preview->choosePrinter = [](QPrinter &) { return false; };
        QToolButton *stop = nullptr;
        // The stop button is set aside while every other visible, enabled plain button is pressed.
        for (QToolButton *b : preview->findChildren<QToolButton *>()) {
            if (b->objectName() == QLatin1String("btnStop"))
                stop = b;
            else if (b->isVisible() && b->isEnabled() && !b->menu()) {
                b->click();
                pressed << b->objectName();
            }
        }
        ASSERT_TRUE(stop && stop->isEnabled());
        // Closing while preparing stops it and waits for the end; "Durdur" does the same.
        w->close();
        // Closing while busy does not hide the window at once; it stays visible and busy until
        // preparation stops.
        stillBusy = preview->isBusy() && w->isVisible();
        stop->click();
    });
    QPointer<report::PreviewWindow> preview = host.ShowReport();
    ASSERT_TRUE(preview);
    ASSERT_FALSE(pressed.isEmpty()) << "the preview was not seen while preparing";
    EXPECT_TRUE(stillBusy);
    // The report is marked stopped, keeps the pages made so far and reports no error.
    EXPECT_TRUE(preview->report().stopped);
    EXPECT_GT(preview->report().pageCount(), 0);
    EXPECT_FALSE(preview->isBusy());
    EXPECT_TRUE(recorder().texts().filter(QStringLiteral("Error")).isEmpty());
}

// A preview opened from a modal window (the report window's "Ekran II", "Fast Report" and
// "Fast Report3") belongs to that window and is the one that takes the input while it shows; a
// parentless preview stood behind the modal window and took none.
TEST_F(FastReport3Test, APreviewOpenedFromAModalWindowTakesTheInput)
{
    writeDesign(QStringLiteral("STOK.FR3"));
    writeTsr(QStringLiteral("STOK.LST"),
        QString::fromUtf8("     STOK LİSTESİ\n Kodu\n-----\n{[KODU]}\n"));
    const struct
    {
        const char *route;
        std::function<void()> run;
    } routes[] = {
        { "Ekran II",
            [this] {
                output::TextPrintJob job;
                job.TemplateName = QStringLiteral("STOK.LST");
                job.HeaderDataset = &list;
                output::ConvertTsrToFastReport(job);
            } },
        { "Fast Report",
            [this] { output::RunFastReportForList(sdm(), QStringLiteral("STOK.FR3"), &list); } },
        { "Fast Report3",
            [this] {
                // All six slots are passed, with the middle four null.
                output::RunFastReportOnDatasets(sdm(), QStringLiteral("STOK.FR3"),
                    { &list, nullptr, nullptr, nullptr, nullptr, nullptr });
            } },
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        // exec() runs the dialog's modal loop; the timer with the dialog as context runs the route
        // inside it.
        QDialog opener;
        opener.setObjectName(QStringLiteral("FFilitre"));
        QWidget *preview = nullptr;
        QWidget *takingInput = nullptr;
        QTimer::singleShot(0, &opener, [&] {
            r.run();
            const QList<QWidget *> shown = windows(QStringLiteral("ReportPreview"));
            preview = shown.isEmpty() ? nullptr : shown.last();
            // Processing events lets activation settle, so that the active modal widget can be
            // read.
            QApplication::processEvents();
            takingInput = QApplication::activeModalWidget();
            // Closing the preview and rejecting the dialog ends exec().
            if (preview)
                preview->close();
            opener.reject();
        });
        opener.exec();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(takingInput, preview);
        // Deletes the preview before the next route counts windows.
        closeAll(QStringLiteral("ReportPreview"));
    }
}
