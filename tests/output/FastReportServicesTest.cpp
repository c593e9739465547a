// Running designs for the station: the standard objects filled, design SQL kept to one SELECT,
// the design gate, and a design exported straight to PDF or HTML.
#include "output/FastReportServices.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "support/FtpServer.h"
#include "support/HotelFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/net/FtpClient.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/Prepared.h"
#include "platform/report/TableSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The design most tests here read: a title band with two picture views and six named memos whose
// designed text shows whether a fill replaced it, and a master band over frDB that prints each
// KODU value followed by the word satırı. A line in the PDF therefore proves that one row was
// printed.
const char *const design = R"FR3(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <Datasets><item DataSetName="frDB"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="140" Left="0" Top="0" Width="718">
      <TfrxPictureView Name="Picture1" Left="600" Top="0" Width="50" Height="50"/>
      <TfrxPictureView Name="Logo" Left="660" Top="0" Width="50" Height="50"/>
      <TfrxMemoView Name="Unvan1" Left="0" Top="0" Width="500" Height="18" Text="eski unvan"/>
      <TfrxMemoView Name="Unvan2" Left="0" Top="20" Width="500" Height="18" Text="eski satir"/>
      <TfrxMemoView Name="Baslik" Left="0" Top="40" Width="500" Height="18" Text="Tasarım Başlığı"/>
      <TfrxMemoView Name="Kosullar" Left="0" Top="60" Width="500" Height="18" Text="Koşulsuz"/>
      <TfrxMemoView Name="YetkiliAdi" Left="0" Top="80" Width="300" Height="18" Text="imza"/>
      <TfrxMemoView Name="Yetkili" Left="0" Top="100" Width="300" Height="18" Text="imza2"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="18" Left="0" Top="160" Width="718" DataSet="frDB" DataSetName="frDB">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="16" Text="[frDB.&#34;KODU&#34;] satırı"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)FR3";

// Runs pdftotext with -layout, writing to standard output, and waits up to 60 seconds. Whatever
// was read is returned, so a missing tool or a timeout gives an empty string and the contains
// checks fail rather than crash.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString memoText(const report::Report &r, const char *name)
{
    auto *memo = dynamic_cast<report::Memo *>(r.findObject(QLatin1String(name)));
    return memo ? memo->text : QStringLiteral("<none>");
}

// Same lookup as memoText, but for a picture view's fileLink.
QString pictureFile(const report::Report &r, const char *name)
{
    auto *picture = dynamic_cast<report::Picture *>(r.findObject(QLatin1String(name)));
    return picture ? picture->fileLink : QStringLiteral("<none>");
}

} // namespace

// Every case expects Unvan1 to take the fill's second value. Unvan2 always takes the third value,
// even when it is empty, unlike the other four memos, which keep their designed text when their
// value is empty or their scope does not fill them.
TEST(FastReportFill, EachScopeFillsItsObjectsAndEmptyValuesKeepTheDesignText)
{
    QTemporaryDir dir;
    // A real 4x4 JPEG is saved so the fill finds an existing logo file. The last case points at a
    // name that is never created.
    const QString logo = dir.filePath(QStringLiteral("LOGO.JPG"));
    QImage(4, 4, QImage::Format_RGB32).save(logo, "JPG");
    // The List case shows the mapping: the fourth fill value goes to Kosullar, the fifth to
    // Baslik, and the sixth to both YetkiliAdi and Yetkili. Export fills only YetkiliAdi from the
    // sixth value and leaves the Logo picture alone; Datasets fills only the title lines and
    // Picture1.
    const struct
    {
        output::FillScope scope;
        output::ReportFill fill;
        const char *baslik, *kosullar, *yetkiliAdi, *yetkili;
        bool picture1, logoPicture;
    } cases[] = {
        { output::FillScope::List, { logo, "Otel AŞ", "Satır 2", "Tarih > 1", "Stoklar", "Ayşe" },
            "Stoklar", "Tarih > 1", "Ayşe", "Ayşe", true, true },
        { output::FillScope::Datasets, { logo, "Otel AŞ", "", "", "", "" }, "Tasarım Başlığı",
            "Koşulsuz", "imza", "imza2", true, false },
        { output::FillScope::Export, { logo, "Otel AŞ", "", "", "", "Ayşe" }, "Tasarım Başlığı",
            "Koşulsuz", "Ayşe", "imza2", true, false },
        // A logo that is not there leaves the pictures as designed.
        { output::FillScope::List, { dir.filePath("YOK.JPG"), "Otel AŞ", "", "", "", "" },
            "Tasarım Başlığı", "Koşulsuz", "imza", "imza2", false, false },
    };
    for (const auto &c : cases) {
        // A fresh report is read for every case, so one case's fill cannot leak into the next.
        report::Report r = report::readDesign(design);
        output::FillNamedObjects(r, c.fill, c.scope);
        // The scope is traced as its integer value, so a failure names its case.
        SCOPED_TRACE(static_cast<int>(c.scope));
        EXPECT_EQ(memoText(r, "Unvan1"), "Otel AŞ");
        EXPECT_EQ(memoText(r, "Unvan2"), c.fill.titleLine2);
        EXPECT_EQ(memoText(r, "Baslik"), QString::fromUtf8(c.baslik));
        EXPECT_EQ(memoText(r, "Kosullar"), QString::fromUtf8(c.kosullar));
        EXPECT_EQ(memoText(r, "YetkiliAdi"), QString::fromUtf8(c.yetkiliAdi));
        EXPECT_EQ(memoText(r, "Yetkili"), QString::fromUtf8(c.yetkili));
        EXPECT_EQ(pictureFile(r, "Picture1") == logo, c.picture1);
        EXPECT_EQ(pictureFile(r, "Logo") == logo, c.logoPicture);
    }
}

// Accepted: one SELECT, possibly led by WITH or parentheses, with a trailing semicolon, or with a
// semicolon inside quotes or after a -- comment. Refused: a second statement after a semicolon,
// any statement that is not a SELECT, SELECT INTO, a WITH ending in DELETE, and the empty text.
TEST(FastReportSql, OnlyOneSelectStatementPasses)
{
    const struct
    {
        const char *sql;
        bool ok;
    } cases[] = {
        { "SELECT * FROM STOKD WHERE STOKID=:STOKID", true },
        { "  select a from t;  ", true },
        { "WITH x AS (SELECT 1 AS a) SELECT a FROM x", true },
        { "(SELECT a FROM t) UNION (SELECT b FROM u)", true },
        { "SELECT 'DELETE; DROP' AS a FROM t", true }, // quoted text is no statement
        { "SELECT a FROM t -- ; DELETE FROM t", true },
        { "SELECT a FROM t; DELETE FROM t", false },
        { "DELETE FROM t", false },
        { "UPDATE t SET a=1", false },
        { "SELECT a INTO kopya FROM t", false },
        { "WITH x AS (SELECT 1) DELETE FROM t", false },
        { "EXEC sp_who", false },
        { "", false },
        { "PRAGMA writable_schema=1", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(output::IsSingleSelect(QString::fromUtf8(c.sql)), c.ok) << c.sql;
}

// At level 5 the password callback is never called and designing is refused. At levels 6 and 9 it
// is always called and its answer decides.
TEST(FastReportGate, DesigningNeedsTheLevelAndThePassword)
{
    const struct
    {
        int level;
        bool password, allowed, asked;
    } cases[] = {
        { 5, true, false, false },
        { 6, true, true, true },
        { 6, false, false, true },
        { 9, false, false, true },
    };
    for (const auto &c : cases) {
        // Records whether MayDesignReport called the callback at all, apart from what the callback
        // returned.
        bool asked = false;
        const bool allowed = output::MayDesignReport(c.level, [&] {
            asked = true;
            return c.password;
        });
        EXPECT_EQ(allowed, c.allowed) << c.level;
        EXPECT_EQ(asked, c.asked) << c.level;
    }
}

// Writes the design to disk, binds two rows as frDB and exports the design once as PDF and once as
// HTML into a folder the test never creates. It then checks that bad inputs throw before anything
// is written.
TEST(FastReportExport, DesignIsWrittenAsPdfOrHtmlIntoTheExportFolder)
{
    QTemporaryDir dir;
    const QString designPath = dir.filePath(QStringLiteral("STOK.FR3"));
    {
        QFile f(designPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(design);
    }
    // Each row should print as its code followed by satırı through the master band's memo, e.g.
    // "K001 satırı".
    report::TableSource rows({ QStringLiteral("KODU") });
    rows.addRow({ QStringLiteral("K001") });
    rows.addRow({ QStringLiteral("K002") });
    // In field order: no logo, the two title lines, then the values for Kosullar, Baslik and the
    // user. Under the export scope the user reaches YetkiliAdi only.
    const output::ReportFill fill { {}, QStringLiteral("Otel Anadolu"), QStringLiteral("İzmir"),
        QStringLiteral("Ocak ayı"), QStringLiteral("Stok Raporu"), QStringLiteral("Ayşe Çelik") };
    const QString folder = dir.filePath(QStringLiteral("Export"));

    // Lower-case html and upper-case PDF both map to their type, and an empty text falls back to
    // Pdf.
    EXPECT_EQ(output::ExportTypeFromText(QStringLiteral("html")), output::ExportType::Html);
    EXPECT_EQ(output::ExportTypeFromText(QStringLiteral("PDF")), output::ExportType::Pdf);
    EXPECT_EQ(output::ExportTypeFromText(QString()), output::ExportType::Pdf);

    // The returned path is the folder, a slash, then the name as given.
    const QString pdf = output::ExportDesign(designPath, folder, QStringLiteral("stok.pdf"),
        output::ExportType::Pdf, { { QStringLiteral("frDB"), &rows } }, fill);
    EXPECT_EQ(pdf, folder + QStringLiteral("/stok.pdf"));
    const QString text = pdfText(pdf);
    for (const char *expected : { "Otel Anadolu", "İzmir", "Stok Raporu", "Ocak ayı", "Ayşe Çelik",
             "K001 satırı", "K002 satırı" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // Only YetkiliAdi carries the user in an export.
    EXPECT_TRUE(text.contains(QStringLiteral("imza2")));

    // The same design and rows are exported as HTML, and the page is read back as UTF-8 to find a
    // row and the title.
    const QString html = output::ExportDesign(designPath, folder, QStringLiteral("stok.html"),
        output::ExportType::Html, { { QStringLiteral("frDB"), &rows } }, fill);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("K002 satırı")));
    EXPECT_TRUE(page.contains(QStringLiteral("Stok Raporu")));

    // A name leaving the folder and a missing design are errors; nothing is written.
    EXPECT_THROW(output::ExportDesign(designPath, folder, QStringLiteral("..\\x.pdf"),
                     output::ExportType::Pdf, {}, fill),
        std::exception);
    // A design path that does not exist must throw.
    EXPECT_THROW(output::ExportDesign(dir.filePath(QStringLiteral("YOK.FR3")), folder,
                     QStringLiteral("y.pdf"), output::ExportType::Pdf, {}, fill),
        std::exception);
    // y.pdf must not exist after the missing-design call threw.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/y.pdf")));
}

namespace {

// Master-detail design: frDB prints each ADI, and frDB2 prints each ODA in a detail band. %VARS%
// is replaced by run() with the Variables items that set SQLD, MFIELD and DFIELD.
const char *const masterDetail = R"FR3(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <Datasets><item DataSetName="frDB"/><item DataSetName="frDB2"/></Datasets>
  <Variables>%VARS%</Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="18" Left="0" Top="0" Width="718" DataSet="frDB" DataSetName="frDB">
      <TfrxMemoView Name="M1" Left="0" Top="0" Width="300" Height="16" Text="Konuk [frDB.&#34;ADI&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="DetailData1" Height="18" Left="0" Top="40" Width="718" DataSet="frDB2" DataSetName="frDB2">
      <TfrxMemoView Name="D1" Left="40" Top="0" Width="300" Height="16" Text="oda [frDB2.&#34;ODA&#34;]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>
)FR3";

// Each test gets a database file in a fresh temporary folder. KONUK holds two rows; KONAK holds
// three, two for KNO 1 and one for KNO 2. master is opened over KONUK ordered by KNO.
class FastReportDetail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lets open() create the database file in the empty temporary folder.
        conn.setCreateIfMissing(true);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                     .arg(dir.filePath(QStringLiteral("data.sqlite"))));
        conn.open();
        conn.execute(QStringLiteral("CREATE TABLE KONUK (KNO INTEGER, ADI VARCHAR(20))"));
        conn.execute(QStringLiteral("CREATE TABLE KONAK (KNO INTEGER, ODA VARCHAR(5))"));
        conn.execute(QStringLiteral("INSERT INTO KONUK VALUES (1, 'Ayşe'), (2, 'Can')"));
        conn.execute(QStringLiteral("INSERT INTO KONAK VALUES (1, '101'), (1, '102'), (2, '201')"));
        master.setConnection(&conn);
        master.setCommandText(QStringLiteral("SELECT * FROM KONUK ORDER BY KNO"));
        master.open();
    }

    // Builds the design with the given variables and binds frDB to the open master dataset.
    // DetailQueries then binds the design's detail query to the engine, and the report is prepared
    // and exported to PDF. Returns the PDF's text, and hands back the messages from bind when a
    // list is given.
    QString run(const QString &variables, QStringList *messages = nullptr)
    {
        QString xml = QString::fromUtf8(masterDetail);
        xml.replace(QStringLiteral("%VARS%"), variables);
        const report::Report r = report::readDesign(xml.toUtf8());
        report::Engine engine(r);
        report::DbDataSource source(&master);
        engine.setDataSource(QStringLiteral("frDB"), &source);
        output::DetailQueries details(&conn);
        const QStringList shown = details.bind(r, engine);
        if (messages)
            *messages = shown;
        const QString pdf = dir.filePath(QStringLiteral("md.pdf"));
        // Every call overwrites the same md.pdf.
        report::exportPdf(engine.prepare(), pdf);
        return pdfText(pdf);
    }

    // Members are destroyed in reverse order: master, then conn, and the folder last.
    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet master;
};

} // namespace

// With MFIELD and DFIELD both KNO, each guest's detail holds only the KONAK rows with that guest's
// KNO.
TEST_F(FastReportDetail, SqldRunsAgainForEachMasterRow)
{
    const QString text = run(QStringLiteral(
        R"(<item Name="SQLD" Value="'SELECT KNO, ODA FROM KONAK ORDER BY ODA'"/>)"
        R"(<item Name="MFIELD" Value="'KNO'"/><item Name="DFIELD" Value="'KNO'"/>)"));
    const qsizetype ayse = text.indexOf(QStringLiteral("Konuk Ayşe"));
    const qsizetype can = text.indexOf(QStringLiteral("Konuk Can"));
    ASSERT_GE(ayse, 0) << text.toStdString();
    // Ayşe (KNO 1) must print before Can (KNO 2) for the slicing below to split the text into the
    // two guests' sections.
    ASSERT_GT(can, ayse);
    const QString first = text.mid(ayse, can - ayse);
    const QString second = text.mid(can);
    EXPECT_TRUE(
        first.contains(QStringLiteral("oda 101")) && first.contains(QStringLiteral("oda 102")));
    EXPECT_FALSE(first.contains(QStringLiteral("oda 201")));
    EXPECT_TRUE(second.contains(QStringLiteral("oda 201")));
    // "oda 10" covers both 101 and 102 in one check.
    EXPECT_FALSE(second.contains(QStringLiteral("oda 10")));
}

// With no link fields, bind names each missing one in its own message, and the detail runs
// unfiltered.
TEST_F(FastReportDetail, MissingLinkFieldsAreNamedAndTheDetailRunsUnlinked)
{
    QStringList messages;
    const QString text
        = run(QStringLiteral(R"(<item Name="SQLD" Value="'SELECT ODA FROM KONAK'"/>)"), &messages);
    EXPECT_EQ(messages,
        QStringList({ QStringLiteral("Detay SQL İçin Master Field Tanımlayınız : MFIELD ?"),
            QStringLiteral("Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?") }));
    // KONAK has one 201 row, printed once under each of the two guests, hence 2.
    EXPECT_EQ(text.count(QStringLiteral("oda 201")), 2) << text.toStdString();
}

// Both a lone DELETE and a SELECT followed by a DELETE must make run throw errors::InvalidInput.
TEST_F(FastReportDetail, ADetailThatWritesIsRefusedAndChangesNothing)
{
    for (const char *sql :
        { "'DELETE FROM KONAK'", "'SELECT ODA FROM KONAK; DELETE FROM KONAK'" }) {
        EXPECT_THROW(
            run(QStringLiteral(R"(<item Name="SQLD" Value="%1"/>)").arg(QString::fromUtf8(sql))),
            errors::InvalidInput)
            << sql;
    }
    // KONAK still has its 3 rows, so neither refused statement ran.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM KONAK")).toInt(), 3);
}

TEST(FastReportDesignFile, NamesStayInTheFolderAndAMissingDesignIsCreatedOnce)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name, *file; // file empty: refused
    } cases[] = {
        { "STOK.FR3", "STOK.FR3" },
        { "Etiket", "Etiket" }, // used as given, without an extension
        { " KZarf.fr3 ", "KZarf.fr3" },
        { "..\\..\\etc\\passwd", "" },
        { "../STOK.FR3", "" },
        { "alt/STOK.FR3", "" },
        { "", "" },
        { "..", "" },
    };
    for (const auto &c : cases) {
        // An empty expected file means the name must throw errors::FileError. Otherwise the result
        // is the folder joined with the trimmed name: " KZarf.fr3 " gives KZarf.fr3.
        if (*c.file)
            EXPECT_EQ(output::ReportDesignPath(dir.path(), QString::fromUtf8(c.name)),
                dir.filePath(QString::fromUtf8(c.file)))
                << c.name;
        else
            EXPECT_THROW(
                output::ReportDesignPath(dir.path(), QString::fromUtf8(c.name)), errors::FileError)
                << c.name;
    }

    // A design created in an empty spot loads with one page and a frDB dataset.
    const QString path = output::ReportDesignPath(dir.path(), QStringLiteral("YENI.FR3"));
    output::CreateEmptyDesign(path);
    const report::Report created = report::loadDesign(path);
    ASSERT_EQ(created.pages.size(), 1u);
    EXPECT_TRUE(created.dataSets.contains(QStringLiteral("frDB")));

    // A design already there is kept as it is.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(design);
    f.close();
    // Calling again on an existing file leaves it as it is. Unvan1 exists only in the test design,
    // so finding it proves the file was not overwritten.
    output::CreateEmptyDesign(path);
    EXPECT_NE(report::loadDesign(path).findObject(QStringLiteral("Unvan1")), nullptr);
}

// dataSet(n) reads the nth of the six slots, so 1, 5 and 6 read the first, fifth and sixth. An
// empty sixth slot falls back to the branch table, while an empty second slot gives nullptr.
TEST_F(FastReportDetail, TheSixthReportDatasetFallsBackToTheBranchTable)
{
    // Both sets query KONUK. Only sixth is opened here, so branches starts out closed.
    db::DataSet branches, sixth;
    for (db::DataSet *set : { &branches, &sixth }) {
        set->setConnection(&conn);
        set->setCommandText(QStringLiteral("SELECT * FROM KONUK"));
    }
    sixth.open();
    const struct
    {
        bool withSixth;
        db::DataSet *expected;
    } cases[] = { { false, &branches }, { true, &sixth } };
    for (const auto &c : cases) {
        const output::DatasetBinding binding(
            { &master, nullptr, nullptr, &master, &master, c.withSixth ? &sixth : nullptr },
            &branches);
        EXPECT_EQ(binding.dataSet(6), c.expected) << c.withSixth;
        EXPECT_TRUE(c.expected->active()); // the closed branch table is opened first
        EXPECT_EQ(binding.dataSet(1), &master);
        EXPECT_EQ(binding.dataSet(2), nullptr);
        EXPECT_EQ(binding.dataSet(5), &master);
    }
}

// Codes 11 to 15 give Preview, Cancel, Design, Print and Mail in that order. The codes 0 and 2,
// outside that range, give Preview.
TEST(FastReportChoice, AnswersOfTheOutputChoice)
{
    using enum output::ReportAction;
    const struct
    {
        int code;
        output::ReportAction action;
    } cases[] = { { 11, Preview }, { 12, Cancel }, { 13, Design }, { 14, Print }, { 15, Mail },
        { 0, Preview }, { 2, Preview } };
    for (const auto &c : cases)
        EXPECT_EQ(output::ReportActionFromChoice(c.code), c.action) << c.code;
}

class FastReportModuleExport : public HotelFixture
{
};

// Puts the design in the module's Fr3 folder and sets the user name and the global ReportTitle.
// The PDF must land in the program's Export folder with the row, the title and the user printed.
TEST_F(FastReportModuleExport, TheModuleExportsADesignOfItsFr3FolderIntoExport)
{
    QFile f(QDir(sdm().GetFr3Folder()).filePath(QStringLiteral("STOK.FR3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(design);
    f.close();
    db::DataSet rows;
    rows.setConnection(sdm().DB);
    rows.setCommandText(QStringLiteral("SELECT 'K009' AS KODU"));
    rows.open();
    sdm().UserName = QStringLiteral("Ayşe Çelik");
    // ReportTitle is global, so it is cleared right after the export.
    ReportTitle = QStringLiteral("Stok Raporu");
    const QString pdf = output::FRExport(sdm(), QStringLiteral("STOK.FR3"),
        QStringLiteral("stok.pdf"), QStringLiteral("PDF"), &rows);
    ReportTitle.clear();
    // The expected path appends the name directly to GetProgramFolder's result, so that result
    // must end in a separator. canonicalFilePath gives an empty string for a missing file.
    EXPECT_EQ(QFileInfo(pdf).canonicalFilePath(),
        QFileInfo(sdm().GetProgramFolder(QStringLiteral("Export")) + QStringLiteral("stok.pdf"))
            .canonicalFilePath());
    const QString text = pdfText(pdf);
    for (const char *expected : { "K009 satırı", "Stok Raporu", "Ayşe Çelik" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << text.toStdString();
}

// Designs refreshed from a real local FTP site (pyftpdlib) by their stored version.
class FastReportFtpUpdate : public HotelFixture
{
protected:
    // The site serves STOK.FR3 with short content and kesik.FR3 of 200000 repeats of a 12-byte
    // text (2,400,000 bytes), a file the failure test below expects not to arrive.
    void SetUp() override
    {
        HotelFixture::SetUp();
        server.put(QStringLiteral("FR3/STOK.FR3"), "yeni tasarim");
        server.put(QStringLiteral("FR3/kesik.FR3"), QByteArray("yarim kalan ").repeated(200000));
        // The server must be started before port() is read into the client settings.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        net::FtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.tls = false;
        s.timeoutSeconds = 20;
        client.setSettings(s);
    }
    // The local FR3 program folder that updates write into.
    QString folder() { return sdm().GetProgramFolder(QStringLiteral("FR3")); }
    QString local(const QString &name) { return QDir(folder()).filePath(name); }
    // A missing file reads as "(yok)", so a comparison with real content fails visibly.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(yok)");
    }
    // The ASSERT returns only from this helper, not from the calling test.
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    output::ReportUpdate update(const QString &file, const QString &version)
    {
        return output::UpdateReportFromFtp(sdm(), client, file, QStringLiteral("FR3"), version);
    }
    // The version stored for a design, or "?" when none is recorded.
    QString stored(const QString &name)
    {
        return sdm().ReadConfig(QStringLiteral("Rapor Versiyon"), name, QStringLiteral("?"));
    }

    FtpServer server;
    net::FtpClient client;
};

TEST_F(FastReportFtpUpdate, ANewerVersionReplacesTheDesignAndTheSameVersionFetchesNothing)
{
    write(local(QStringLiteral("STOK.FR3")), "eski tasarim");
    sdm().WriteConfig(
        QStringLiteral("Rapor Versiyon"), QStringLiteral("STOK.FR3"), QStringLiteral("1.0"));

    // On disk at the version asked: nothing is fetched.
    auto r = update(QStringLiteral("STOK.FR3"), QStringLiteral("1.0"));
    EXPECT_FALSE(r.needed);
    EXPECT_EQ(read(local(QStringLiteral("STOK.FR3"))), "eski tasarim");

    // 2.0 differs from the stored 1.0, so the download replaces the file, stores 2.0 and leaves
    // the message empty.
    r = update(QStringLiteral("STOK.FR3"), QStringLiteral("2.0"));
    EXPECT_TRUE(r.needed);
    EXPECT_TRUE(r.replaced) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(QFileInfo(r.localFile).canonicalFilePath(),
        QFileInfo(local(QStringLiteral("STOK.FR3"))).canonicalFilePath());
    EXPECT_EQ(read(local(QStringLiteral("STOK.FR3"))), "yeni tasarim");
    EXPECT_EQ(stored(QStringLiteral("STOK.FR3")), QStringLiteral("2.0"));
    // The replaced design stays as a dated copy beside it.
    const QStringList copies
        = QDir(folder()).entryList({ QStringLiteral("STOK.FR3_*") }, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(read(local(copies.first())), "eski tasarim");

    // The site changes, the version asked does not: no download.
    server.put(QStringLiteral("FR3/STOK.FR3"), "daha yeni");
    r = update(QStringLiteral("STOK.FR3"), QStringLiteral("2.0"));
    EXPECT_FALSE(r.needed);
    EXPECT_EQ(read(local(QStringLiteral("STOK.FR3"))), "yeni tasarim");

    // Only the part before ";" names the file; a missing design is fetched whatever the version.
    QFile::remove(local(QStringLiteral("STOK.FR3")));
    r = update(QStringLiteral("STOK.FR3;FR3\\BASKA.FR3"), QStringLiteral("2.0"));
    EXPECT_TRUE(r.replaced) << r.message.toStdString();
    // The content fetched is the one put on the site after the earlier update.
    EXPECT_EQ(read(local(QStringLiteral("STOK.FR3"))), "daha yeni");

    // Switched off: never fetched, even when the design is missing.
    QFile::remove(local(QStringLiteral("STOK.FR3")));
    sdm().WriteConfig(QStringLiteral("ftp"),
        QStringLiteral("Raporlari Otomatik ftp sitesinden guncelle"), QStringLiteral("0"));
    r = update(QStringLiteral("STOK.FR3"), QStringLiteral("3.0"));
    EXPECT_FALSE(r.needed);
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("STOK.FR3"))));
}

TEST_F(FastReportFtpUpdate, AFailedDownloadKeepsTheOldDesignAndSaysWhy)
{
    struct Case
    {
        const char *file;
        const char *reason;
    };
    // In each case the local design is at 1.0 and 2.0 is asked for, so an update is needed. The
    // download fails, and the message must contain the case's reason text.
    for (const Case &c : { Case { "YOK.FR3", "FTP sitesinde bu dosya yok" },
             Case { "kesik.FR3", "alınamadı..Nedeni: " } }) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.file);
        write(local(name), "eski tasarim");
        sdm().WriteConfig(QStringLiteral("Rapor Versiyon"), name, QStringLiteral("1.0"));
        const auto r = update(name, QStringLiteral("2.0"));
        EXPECT_TRUE(r.needed);
        EXPECT_FALSE(r.replaced);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.reason))) << r.message.toStdString();
        EXPECT_EQ(read(local(name)), "eski tasarim");
        EXPECT_EQ(stored(name), QStringLiteral("1.0"));
        // Nothing half-written is left beside it.
        EXPECT_EQ(QDir(folder()).entryList({ name + QStringLiteral("*") }, QDir::Files),
            QStringList { name });
    }
}

// The local STOK.FR3 does not exist here, so it is fetched whatever the version. The ../ parts are
// dropped, the file lands inside the FR3 folder, and a name of only ".." gives a message.
TEST_F(FastReportFtpUpdate, ARemoteNameIsOneFileOfTheFr3Folder)
{
    server.put(QStringLiteral("FR3/STOK.FR3"), "yeni tasarim");
    const auto r = update(QStringLiteral("../../STOK.FR3"), QStringLiteral("1.0"));
    EXPECT_TRUE(r.replaced) << r.message.toStdString();
    EXPECT_EQ(QFileInfo(r.localFile).canonicalFilePath(),
        QFileInfo(local(QStringLiteral("STOK.FR3"))).canonicalFilePath());
    EXPECT_FALSE(update(QStringLiteral(".."), QStringLiteral("1.0")).message.isEmpty());
}
