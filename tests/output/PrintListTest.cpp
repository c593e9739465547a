// The print dispatcher: output kinds, the design mode, SQL lines, templates and the outputs.
#include "output/PrintDispatcher.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/Cikti.h"
#include "platform/db/DataSet.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "support/CupsServer.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"
#include "support/OpenCommandRecorder.h"

#include "support/QtPrinters.h"
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using output::TextOutput;

// Each row reads: template name, output kind and folio setting give the output. The extension
// picks the table: .SBL prints only for kind 9, .RPF has no kind 3, and .RPR kind 5 is XML where
// .LST kind 5 is FastReport. Folio and invoice names ignore the kind and follow the folio value.
// For example, TCIN.RPF with kind 9 and folio 0 gives Viewer, not TextPrinter.
TEST(PrintListMatrix, EachKindReachesItsOutput)
{
    using enum TextOutput;
    const struct
    {
        const char *name;
        int kind, folio;
        TextOutput out;
    } cases[] = {
        { "KONUK.LST", 0, 0, Viewer },
        { "KONUK.LST", 1, 0, FastReportOfDesign },
        { "KONUK.LST", 2, 0, ExcelCsv },
        { "KONUK.LST", 3, 0, TextFile },
        { "KONUK.LST", 4, 0, None }, // design refused
        { "KONUK.LST", 5, 0, FastReportForList },
        { "KONUK.LST", 7, 0, None },
        { "KONUK.LST", 9, 0, None },
        { "rapor.rpr", 0, 0, Viewer },
        { "RAPOR.RPR", 1, 0, FastReportOfDesign },
        { "RAPOR.RPR", 2, 0, ExcelCsv },
        { "RAPOR.RPR", 3, 0, TextFile },
        { "RAPOR.RPR", 5, 0, XmlFile },
        { "SABLON.SBL", 6, 0, None },
        { "SABLON.SBL", 9, 0, TextPrinter },
        { "KONUK.RPF", 0, 0, Viewer },
        { "KONUK.RPF", 9, 0, TextPrinter },
        { "KONUK.RPF", 3, 0, None },
        { "TCIN.RPF", 9, 0, Viewer }, // folio and invoice: the computer's setting decides
        { "FFATURA.RPF", 0, 1, TextPrinter },
        { "OZFAT.RPF", 0, 2, Viewer },
        { "DTCIN.RPF", 0, 3, ExcelCsv },
        { "TCIN.RPF", 0, 4, TextFile },
        { "TCIN.RPF", 0, 5, None },
    };
    for (const auto &c : cases)
        EXPECT_EQ(output::ChooseTextOutput(c.name, c.kind, c.folio), c.out)
            << c.name << " " << c.kind << " " << c.folio;
}

// PrepareTemplateSql replaces every BUGUN with the given date literal. It puts the extra condition
// right after the top-level WHERE as "(extra) AND (rest)", where the rest ends before a top-level
// ORDER BY, GROUP BY, HAVING, UNION or semicolon. For example, "WHERE TARIH<BUGUN AND X=1" with
// "SUBE='A'" becomes "WHERE (SUBE='A') AND (TARIH<'20240517' AND X=1)". An empty extra condition
// leaves the WHERE as it is.
TEST(PrintListSql, MarkerLineStatementGetsDateAndExtraConditionOnce)
{
    const struct
    {
        const char *sql, *extra, *out;
    } cases[] = {
        { "SELECT * FROM T WHERE TARIH=BUGUN", "", "SELECT * FROM T WHERE TARIH='20240517'" },
        { "SELECT * FROM T WHERE TARIH<BUGUN AND X=1", "SUBE='A'",
            "SELECT * FROM T WHERE (SUBE='A') AND (TARIH<'20240517' AND X=1)" },
        // an OR of the statement or of the extra condition stays inside its own brackets
        { "SELECT * FROM T WHERE A=1 OR B=2", "C=3",
            "SELECT * FROM T WHERE (C=3) AND (A=1 OR B=2)" },
        { "SELECT * FROM T WHERE A=1", "C=3 OR D=4",
            "SELECT * FROM T WHERE (C=3 OR D=4) AND (A=1)" },
        // the clauses after the condition stay outside the brackets, in any case of letters
        { "SELECT * FROM T WHERE A=1 OR B=2 ORDER BY A", "C=3",
            "SELECT * FROM T WHERE (C=3) AND (A=1 OR B=2) ORDER BY A" },
        { "SELECT A, COUNT(*) FROM T WHERE A=1 OR B=2\ngroup by A HAVING COUNT(*)>1 order by A",
            "C=3",
            "SELECT A, COUNT(*) FROM T WHERE (C=3) AND (A=1 OR B=2)\ngroup by A HAVING "
            "COUNT(*)>1 order by A" },
        { "SELECT * FROM T WHERE [ORDER]=1 AND ORDER_NO=2 ORDER BY 1", "C=3",
            "SELECT * FROM T WHERE (C=3) AND ([ORDER]=1 AND ORDER_NO=2) ORDER BY 1" },
        { "SELECT * FROM T WHERE A=1;", "C=3", "SELECT * FROM T WHERE (C=3) AND (A=1);" },
        // every BUGUN, even inside a name, is the date
        { "SELECT BUGUNKU FROM T", "", "SELECT '20240517'KU FROM T" },
        // a sub-query's WHERE and a quoted one stay as they are
        { "SELECT * FROM T WHERE ID IN (SELECT ID FROM U WHERE A=1 ORDER BY A) AND B='WHERE '",
            "C=2",
            "SELECT * FROM T WHERE (C=2) AND (ID IN (SELECT ID FROM U WHERE A=1 ORDER BY A) AND "
            "B='WHERE ')" },
        { "SELECT * FROM (SELECT * FROM U WHERE A=1) X WHERE\tB=2", "C=2",
            "SELECT * FROM (SELECT * FROM U WHERE A=1) X WHERE\t(C=2) AND (B=2)" },
        { "SELECT * FROM T WHERE(B=2)", "C=2", "SELECT * FROM T WHERE (C=2) AND ((B=2))" },
        { "SELECT * FROM T", "", "SELECT * FROM T" }, // no condition: no WHERE needed
        { "SELECT * FROM T ORDER BY A", "", "SELECT * FROM T ORDER BY A" },
        { "SELECT * FROM T WHERE A=1 OR B=1 UNION SELECT * FROM U WHERE B=1",
            "C IN (SELECT C FROM V WHERE D=1)",
            "SELECT * FROM T WHERE (C IN (SELECT C FROM V WHERE D=1)) AND (A=1 OR B=1) UNION "
            "SELECT * FROM U WHERE B=1" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(output::PrepareTemplateSql(c.sql, "'20240517'", c.extra).toStdString(), c.out)
            << c.sql;
}

// The error names the cause and then ends with the full statement. A lower-case where, a
// bracketed, quoted or sub-query WHERE, and a WHERE after an unclosed quote are not counted as
// top-level.
TEST(PrintListSql, ExtraConditionWithoutATopLevelWhereIsAnError)
{
    // Each would otherwise print every row the report window filtered out.
    for (const char *sql : {
             "SELECT * FROM T",
             "SELECT * FROM T WHERE_NOT=1",
             "SELECT * FROM T JOIN (SELECT ID FROM U WHERE A=1) X ON X.ID=T.ID",
             "SELECT [WHERE] FROM NOWHERE where A=1", // only the upper-case word counts
             "SELECT 'WHERE' FROM T",
             "SELECT 'unclosed FROM T WHERE A=1",
         }) {
        try {
            output::PrepareTemplateSql(sql, "'20240517'", "C=2");
            // Reached only when no exception came; the loop then goes on to the next statement.
            ADD_FAILURE() << "no error for " << sql;
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains("WHERE bulunamadı")) << text.toStdString();
            EXPECT_TRUE(text.endsWith(sql)) << text.toStdString();
        }
    }
}

// Returns the index of the item equal to the target, or else the last item that contains it, with
// case counting; -1 when none does. "Epson" is in items 2, 3 and 4, so 4 is chosen; "hp" and ""
// give -1.
TEST(PrintListPrinter, TargetPrinterPreselectsEqualElseLastContaining)
{
    QComboBox box;
    box.addItems({ "HP", "HP LaserJet", "Epson LX-300", "Epson LQ", "Ofis Epson" });
    const struct
    {
        const char *target;
        int index;
    } cases[] = {
        { "HP", 0 },
        { "HP LaserJet", 1 },
        { "Epson", 4 },
        { "LX", 2 },
        { "Canon", -1 },
        { "", -1 },
        { "hp", -1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(output::PreselectPrinter(box, c.target), c.index) << c.target;
}

// Each byte string must decode to the text beside it. The byte-order mark is removed before
// comparing, so a decoder that keeps U+FEFF still passes.
TEST(PrintListTemplate, TextIsReadInItsEncoding)
{
    const struct
    {
        QByteArray bytes;
        const char *text;
    } cases[] = {
        { QByteArray("\xC7\x61\x6C\xFD\xFE\x61\x6E"), "Çalışan" }, // Windows-1254
        { QByteArray("\xC3\x87\x61l\xC4\xB1\xC5\x9F\x61n"), "Çalışan" }, // UTF-8
        { QByteArray("\xEF\xBB\xBF\xC3\x87\x61"), "Ça" },
        { QByteArray("\xFF\xFE\xC7\x00\x61\x00", 6), "Ça" }, // UTF-16 with its mark
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            output::DecodeTemplateText(c.bytes).remove(QChar(0xFEFF)), QString::fromUtf8(c.text))
            << c.text;
}

// A name is joined to the folder as it is. Parent steps with either slash, an absolute path, or an
// empty name throw FileError, even when "A/../../x" starts inside the folder.
TEST(PrintListTemplate, NamesStayInsideTheTemplateFolder)
{
    EXPECT_EQ(output::TemplatePath("/p/TSR/", "KONUK.LST"), "/p/TSR/KONUK.LST");
    for (const char *name : { "../Database.Ini", "..\\x.LST", "/etc/passwd", "", "A/../../x" })
        EXPECT_THROW(output::TemplatePath("/p/TSR/", name), errors::FileError) << name;
}

// Names match ignoring case, and an exact match wins. With several case-only matches, the first by
// ordinal name order wins: "FREZERV.LST" sorts before "FRezerv.Lst", so "frezerv.lst" finds it.
// Longer, prefixed or shorter names never match.
TEST(PrintListTemplate, NamesOfTheWindowsStationMatchIgnoringCaseExactFirst)
{
    const struct
    {
        QStringList files;
        const char *asked;
        const char *found; // null: missing
    } cases[] = {
        { { "FRezerv.Lst" }, "FREZERV.LST", "FRezerv.Lst" },
        { { "frezerv.lst" }, "FRezerv.Lst", "frezerv.lst" },
        { { "FREZERV.LST", "FRezerv.Lst" }, "FRezerv.Lst", "FRezerv.Lst" },
        { { "FREZERV.LST", "FRezerv.Lst" }, "FREZERV.LST", "FREZERV.LST" },
        { { "FREZERV.LST", "FRezerv.Lst" }, "frezerv.lst", "FREZERV.LST" }, // first by name
        { { "FREZERV.LST.bak", "XFREZERV.LST", "FREZERV.LS" }, "frezerv.lst", nullptr },
    };
    for (const auto &c : cases) {
        // A fresh folder per case keeps the files of one case from matching another.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : c.files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Each file holds its own name, so the loaded lines show which file was read.
            f.write(name.toUtf8() + "\n");
        }
        const QString folder = dir.path() + "/";
        output::TextPrintJob job;
        job.TemplateName = c.asked;
        if (!c.found) {
            // When nothing matches, TemplatePath gives back the asked name unchanged and loading
            // throws FileError.
            EXPECT_EQ(output::TemplatePath(folder, c.asked), folder + c.asked);
            EXPECT_THROW(output::LoadTemplateFile(job, folder), errors::FileError) << c.asked;
            continue;
        }
        EXPECT_EQ(output::TemplatePath(folder, c.asked), folder + c.found) << c.asked;
        output::LoadTemplateFile(job, folder);
        EXPECT_EQ(job.Lines, QStringList { c.found }) << c.asked;
    }
}

namespace {

// A list of three stays on the demo hotel's connection, and the templates that print it.
class PrintListTest : public HotelFixture
{
protected:
    // Turkish formats give the comma decimals and day.month.year dates the expected lines hold.
    // KONP has two rows dated 17 May 2024 and one the day before, and the header data set supplies
    // SUBE for the template's header fields.
    void SetUp() override
    {
        HotelFixture::SetUp();
        sys::FormatSettings::setTurkish();
        savedKind = OutputKind;
        CompanyTitle = "Vorlane Otel";
        sdm().DB->execute("CREATE TABLE KONP (ADI VARCHAR(10), TUTAR FLOAT, TARIH DATETIME)");
        sdm().DB->execute("INSERT INTO KONP VALUES ('Ali', 10.5, '2024-05-17'), "
                          "('Banu', 20, '2024-05-17'), ('Cem', 99, '2024-05-16')");
        header = std::make_unique<db::DataSet>();
        header->setConnection(sdm().DB);
        header->setCommandText("SELECT 'Şişli' AS SUBE");
        header->open();
    }

    // OutputKind, CompanyTitle and the extra-condition hook are globals; they are restored so the
    // next test sees the defaults.
    void TearDown() override
    {
        OutputKind = savedKind;
        CompanyTitle.clear();
        TFSDM::ReportWindowExtraSql = nullptr;
        HotelFixture::TearDown();
    }

    void writeTemplate(const QString &name, const QString &text)
    {
        QFile f(sdm().GetTsrFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Templates are written in CP1254, so each read goes through the code-page decoding.
        f.write(sys::encode(text, "CP1254")); // as the Windows station wrote them
    }

    // The lines the viewer shows for the call, or nothing when no viewer opened.
    QStringList viewerLines(const std::function<void()> &call, QString *caption = nullptr)
    {
        QStringList lines;
        bool shown = false;
        // The handler captures the viewer's lines and caption, then rejects it so the call
        // returns.
        whenDialogShows("FCikti", [&](QDialog *d) {
            shown = true;
            lines = static_cast<TFCikti *>(d)->lines();
            if (caption)
                *caption = d->windowTitle();
            d->reject();
        });
        call();
        if (shown)
            return lines;
        // No viewer came: one of our own takes the waiting driver, so no later test meets it.
        TFCikti drain;
        drain.show();
        // Events run until the waiting handler has taken the throwaway viewer.
        while (!shown)
            QApplication::processEvents();
        return { "(no viewer)" };
    }

    // Saves the text-file output through the save dialog as `file` and gives its text.
    QString savedText(const std::function<void()> &call, const QString &file)
    {
        QString folder;
        whenDialogShows("SD", [&](QDialog *d) {
            auto *dialog = static_cast<QFileDialog *>(d);
            folder = dialog->directory().absolutePath();
            dialog->selectFile(file);
            d->accept(); // QFileDialog::accept checks the chosen name
        });
        call();
        EXPECT_EQ(folder + "/", sdm().GetProgramFolder("Text"));
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(no file)");
    }

    // Fields before the >>>>> line fill the header, and the line after it is the SQL statement.
    // The braced line is the detail block, repeated per row. Going by the expected lines, the ~2
    // field prints with two decimals and is summed under the block, followed by a row count.
    const QString listTemplate = "[UNVAN1     ] [SUBE ] [BUGUN     ]\n"
                                 ">>>>>>>>>>>>>>>\n"
                                 "SELECT ADI, TUTAR FROM KONP WHERE TARIH = BUGUN ORDER BY ADI\n"
                                 "Ad     Tutar\n"
                                 "------ -------\n"
                                 "{[ADI  ][~2TUTAR]}\n"
                                 "Son\n";
    int savedKind = 0;
    std::unique_ptr<db::DataSet> header;
};

// The text shown when a design password is refused.
const QString NoRight = QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !");

} // namespace

// BUGUN keeps only the two 17 May rows: Ali 10,50 plus Banu 20,00 give the 30,50 total and the
// count 2. Cem's row from the 16th is left out.
TEST_F(PrintListTest, SqlLineRowsFillTheDetailBlock)
{
    writeTemplate("KONP.LST", listTemplate);
    const QStringList expected = {
        "Vorlane Otel  Şişli   17.05.2024  ",
        "Ad     Tutar",
        "------ -------",
        " Ali        10,50 ",
        " Banu       20,00 ",
        " =================",
        "            30,50 ",
        " ",
        " _______________",
        " Listelenen    2",
        " ",
        "Son",
    };
    OutputKind = 0;
    QString caption;
    EXPECT_EQ(
        viewerLines([&] { EXPECT_TRUE(sdm().PrintList("KONP.LST", header.get())); }, &caption),
        expected);
    // The viewer's caption is the template name.
    EXPECT_EQ(caption, "KONP.LST");

    // The report window's extra condition narrows the statement's rows.
    TFSDM::ReportWindowExtraSql = [] { return QStringLiteral("ADI <> 'Banu'"); };
    // Kind 3 sends the same list to a text file. With Banu excluded, the total and the count drop
    // to 10,50 and 1.
    OutputKind = 3;
    const QString file = path("out.txt");
    const QString text
        = savedText([&] { EXPECT_TRUE(sdm().PrintList("KONP.LST", header.get())); }, file);
    // Lines end as the viewer's own file output ends them.
    EXPECT_EQ(text,
        "Vorlane Otel  Şişli   17.05.2024  \r\nAd     Tutar\r\n------ -------\r\n"
        " Ali        10,50 \r\n =================\r\n            10,50 \r\n \r\n"
        " _______________\r\n Listelenen    1\r\n \r\nSon\r\n");
    // A text-file output leaves OutputKind as it was.
    EXPECT_EQ(OutputKind, 3);
}

// Without brackets, AND binds before OR, so Cem's row, whose TUTAR of 99 is over 50, would return.
// The brackets keep only Ali and Banu.
TEST_F(PrintListTest, ExtraConditionNarrowsAStatementWithAnOr)
{
    // Unbracketed, "ADI <> 'Cem' AND TARIH = ... OR TUTAR > 50" would let Cem's row back in.
    const QString sql = output::PrepareTemplateSql(
        "SELECT ADI FROM KONP WHERE TARIH = BUGUN OR TUTAR > 50 ORDER BY ADI", "'2024-05-17'",
        "ADI <> 'Cem'");
    EXPECT_EQ(
        sdm().DB->scalar("SELECT GROUP_CONCAT(ADI) FROM (" + sql + ")").toString(), "Ali,Banu");
}

// A <NNN> code in a header line becomes the character with that number, so 027 and 069 give
// characters 27 and 69. Inside the braced detail line, the same form stays as literal text.
TEST_F(PrintListTest, PrinterCodesTurnIntoBytesInOrdinaryLinesOnly)
{
    writeTemplate("KODLU.RPR",
        "<027069>[SUBE ]\n"
        ">>>>>>>>>>>>>>>\n"
        "SELECT ADI FROM KONP WHERE ADI = 'Ali'\n"
        "{[ADI ]<027070>}\n");
    OutputKind = 0;
    const QStringList lines
        = viewerLines([&] { EXPECT_TRUE(sdm().PrintList("KODLU.RPR", header.get())); });
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QString(QChar(27)) + QChar(69) + "        Şişli  ");
    EXPECT_EQ(lines.at(1), " Ali   <027070> ");
}

// For a record print, kinds 2, 4 and 0 all open the viewer. Kind 9 opens the text printer dialog
// instead, and cancelling it ends the output with no viewer. The kind is never changed by the
// call.
TEST_F(PrintListTest, RecordPrintsGoToTheViewerOrTheTextPrinter)
{
    writeTemplate("KONP.RPF", "Şube: [SUBE    ]\n");
    const struct
    {
        int kind, after;
        bool viewer;
    } cases[] = { { 2, 0, true }, { 4, 0, true }, { 0, 0, true }, { 9, 9, false } };
    for (const auto &c : cases) {
        OutputKind = c.kind;
        bool printerDialog = false;
        if (!c.viewer)
            whenDialogShows("FDosCikti", [&](QDialog *d) {
                printerDialog = true;
                d->reject(); // cancel ends the output
            });
        const QStringList lines
            = viewerLines([&] { EXPECT_TRUE(sdm().PrintList("KONP.RPF", header.get())); });
        EXPECT_EQ(
            lines, c.viewer ? QStringList { "Şube: Şişli     " } : QStringList { "(no viewer)" })
            << c.kind;
        EXPECT_EQ(printerDialog, !c.viewer) << c.kind;
        EXPECT_EQ(OutputKind, c.after) << c.kind;
    }
}

// The design password comes from the Sistem section. A wrong one shows the no-right message,
// launches no editor and still returns true. The right one opens the template path in the editor,
// even for YENI.LST that does not exist yet, and returns false.
TEST_F(PrintListTest, DesignModeNeedsTheOperationPassword)
{
    writeTemplate("KONP.LST", listTemplate);
    sdm().WriteConfig("Sistem", "Liste Çıktı Tasarımı", "tasarim");
    const OpenCommandRecorder opener(folder());
    const QString log = opener.logPath();
    // The handler is set before each call, since each design attempt asks for the password again.
    const auto typePassword = [](const QString &text) {
        whenDialogShows("FSifreGir", [=](QDialog *d) {
            d->findChild<QLineEdit *>("ESifre")->setText(text);
            d->findChild<QPushButton *>("BtnPost")->click();
        });
    };

    // Refused: nothing is produced, the call still counts as done.
    OutputKind = 4;
    typePassword("yanlis");
    EXPECT_EQ(viewerLines([&] { EXPECT_TRUE(sdm().PrintList("KONP.LST", header.get())); }),
        QStringList { "(no viewer)" });
    EXPECT_EQ(recorder().texts(), QStringList { NoRight });
    EXPECT_FALSE(QFile::exists(log));

    // Accepted: the template opens in the editor, a new one as an empty file.
    for (const char *name : { "KONP.LST", "YENI.LST" }) {
        typePassword("tasarim");
        EXPECT_FALSE(sdm().PrintList(name, header.get())) << name;
        // The recorder's log holds the path it was opened with, followed by a newline.
        EXPECT_EQ(opener.waitForArguments(), (sdm().GetTsrFolder() + name + "\n").toUtf8());
        opener.clear();
    }
    EXPECT_EQ(OutputKind, 4);
}

// A template not found throws a runtime_error naming the full path.
TEST_F(PrintListTest, MissingTemplateAndMissingOutputsAreErrors)
{
    OutputKind = 0;
    try {
        sdm().PrintList("YOK.LST", header.get());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()), sdm().GetTsrFolder() + "YOK.LST Form Dosyasi Bulunamadi");
    }

    // A banded report needs fields before the SQL line; a list report without its design is
    // offered to be made, which needs the design right.
    writeTemplate("KONP.LST", listTemplate);
    writeTemplate("KONP.RPR", listTemplate);
    // Level 0 takes away the design right, which the kind-5 list case needs.
    UserLevel = 0;
    const struct
    {
        const char *name;
        int kind;
        const char *message;
    } cases[] = { { "KONP.RPR", 1, "KONP.RPR dizaynında alan tanımı yok; rapor oluşturulamadı." },
        { "KONP.LST", 1, "KONP.LST dizaynında alan tanımı yok; rapor oluşturulamadı." },
        { "KONP.LST", 5, "Tasarım Degistirme Yetkiniz Sistemde Bulunamadı." } };
    for (const auto &c : cases) {
        OutputKind = c.kind;
        recorder().clear();
        // Each case shows its message and then aborts silently; value() gives an empty string when
        // nothing was recorded, so the check fails instead of crashing.
        EXPECT_THROW(sdm().PrintList(c.name, header.get()), ui::SilentAbort)
            << c.name << " " << c.kind;
        EXPECT_EQ(recorder().texts().value(recorder().texts().size() - 1),
            QString::fromUtf8(c.message))
            << c.name << " " << c.kind;
    }
    // No FastReport design was created by any refused case.
    EXPECT_FALSE(QFile::exists(sdm().GetFr3Folder() + "KONP.FR3"));
}

// XML goes to EXPORT under the user's folder when one is set, otherwise under the program folder.
// Only the two 17 May rows are written, as attributes of row elements in the rowset namespace; a
// TUTAR of 20 is written as "20".
TEST_F(PrintListTest, XmlOutputGoesToTheUsersExportFolder)
{
    writeTemplate("KONP.RPR", listTemplate);
    OutputKind = 5;
    for (const bool loggedIn : { false, true }) {
        UserFolder = loggedIn ? sdm().GetProgramFolder("Users/DEMO") : QString();
        const QString expected
            = loggedIn ? path("Users/DEMO/EXPORT/XMLDosya.XML") : path("EXPORT/XMLDosya.XML");
        recorder().clear();
        EXPECT_TRUE(sdm().PrintList("KONP.RPR", header.get()));
        ASSERT_TRUE(QFile::exists(expected)) << expected.toStdString();
        EXPECT_EQ(recorder().texts(), QStringList { "XML dosyası kaydedildi: " + expected });
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&file, true));
        const QDomNodeList rows = doc.elementsByTagNameNS("#RowsetSchema", "row");
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(0).toElement().attribute("ADI"), "Ali");
        EXPECT_EQ(rows.at(1).toElement().attribute("TUTAR"), "20");
    }
    UserFolder.clear();
}

TEST_F(PrintListTest, FolioSettingSendsTheInvoiceToAFile)
{
    writeTemplate("FFATURA.RPF", "Fatura [SUBE ]\n");
    // The computer's folio setting of 4 sends the invoice to a file, even though OutputKind asks
    // for the text printer.
    sdm().WriteComputerConfig(
        "Printer", "Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 :Dosya)", "4");
    OutputKind = 9;
    EXPECT_EQ(savedText([&] { sdm().PrintList("FFATURA.RPF", header.get()); }, path("f.txt")),
        "Fatura Şişli  \r\n");
}

// Runs against a local CUPS server and is skipped where cupsd cannot start.
TEST_F(PrintListTest, TextPrinterGetsTheLinesInItsCodePage)
{
    CupsServer cups;
    if (!cups.start())
        GTEST_SKIP() << "cupsd cannot start here: " << cups.error().toStdString();
    // With the narrow-print and page-end commands off, the job holds only the encoded line and its
    // CR LF.
    sdm().WriteComputerConfig("Printer", "DOS Çıktısında Dar Yazı Komutu Gönder", "0");
    sdm().WriteComputerConfig("Printer", "Sayfa Sonu Komutu Gonder", "0");
    writeTemplate("ETIKET.SBL", "Şube: [SUBE ]\n");
    OutputKind = 9;
    EXPECT_TRUE(sdm().PrintList("ETIKET.SBL", header.get(), nullptr, "RAW1"));
    const auto jobs = cups.waitForJobs("RAW1", 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0], QByteArray("\x9Eube: \x9Ei\x9Fli  \r\n"));
}

// The template on disk is upper case while the asked name is mixed case, and it is still found.
TEST_F(PrintListTest, TemplatesSavedByTheWindowsStationAreFoundIgnoringCase)
{
    writeTemplate("FREZERV.LST", "Liste [SUBE ]\n");
    OutputKind = 0;
    EXPECT_EQ(viewerLines([&] { EXPECT_TRUE(sdm().PrintList("FRezerv.Lst", header.get())); }),
        QStringList { "Liste Şişli  " });

    // The field list is not written a second time beside the user's own.
    writeTemplate("FKONAKLA.RPF", "kendi");
    db::DataSet data;
    data.setConnection(sdm().DB);
    data.setCommandText("SELECT ADI FROM KONP");
    data.open();
    // Writing the field list finds FKONAKLA.RPF ignoring case and keeps the user's text. No second
    // file differing only in case appears, and no message is shown.
    sdm().CreateRpfFieldList(&data, "FKonaklamaKarti");
    QStringList all;
    for (const QString &name : QDir(sdm().GetTsrFolder()).entryList(QDir::Files))
        if (name.compare("FKonakla.Rpf", Qt::CaseInsensitive) == 0)
            all << name;
    EXPECT_EQ(all, QStringList { "FKONAKLA.RPF" });
    EXPECT_EQ(folder().readFile("TSR/FKONAKLA.RPF"), QByteArray("kendi"));
    EXPECT_TRUE(recorder().texts().isEmpty());
}

// The printer name YOK is typed into the dialog. Opening it fails, and the error is shown once as
// an Error message before PrintList aborts silently. No job reaches RAW1.
TEST_F(PrintListTest, AFailedTextPrintReachesTheCallerShownOnce)
{
    CupsServer cups;
    if (!cups.start())
        GTEST_SKIP() << "cupsd cannot start here: " << cups.error().toStdString();
    writeTemplate("ETIKET.SBL", "Şube: [SUBE ]\n");
    OutputKind = 9;
    whenDialogShows("FDosCikti", [](QDialog *d) {
        auto *box = d->findChild<QComboBox *>("PCB");
        box->setEditable(true);
        box->setEditText("YOK");
        d->findChild<QPushButton *>("btnYazdir")->click();
    });
    EXPECT_THROW(sdm().PrintList("ETIKET.SBL", header.get(), nullptr, "YOK"), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages[0].kind, ui::MsgKind::Error);
    EXPECT_TRUE(recorder().messages[0].text.contains("Error:OpenPrinter!"));
    EXPECT_TRUE(cups.jobs("RAW1").isEmpty());
}

TEST_F(PrintListTest, RecordTemplateListsTheFieldsOnce)
{
    db::DataSet data;
    data.setConnection(sdm().DB);
    data.setCommandText("SELECT ADI, TUTAR FROM KONP");
    data.open();
    // The file name is the form name cut to its first eight characters: FKonaklamaKarti gives
    // FKonakla.Rpf. It holds one "NAME : [NAME]" line per column, ending in CR LF.
    sdm().CreateRpfFieldList(&data, "FKonaklamaKarti");
    const QString file = sdm().GetTsrFolder() + "FKonakla.Rpf";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(), QByteArray("ADI       :        [ADI]\r\nTUTAR       :        [TUTAR]\r\n"));
    f.close();

    // An existing template is the user's work: it is never replaced.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kendi");
    f.close();
    sdm().CreateRpfFieldList(&data, "FKonaklamaKarti");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kendi"));
    EXPECT_TRUE(recorder().texts().isEmpty());
}

// The report window's Excel output: the workbook is titled with the report's title, not with
// the name of its file (a user's menu names it by the user's folder).
TEST_F(PrintListTest, AReportsWorkbookIsTitledWithTheReportTitle)
{
    // The Excel hook is replaced by one that records titles, and restored at the end so other
    // tests get the real exporter.
    const auto saved = openers::Printing().exportToExcelOrCsv;
    QStringList titles;
    openers::Printing().exportToExcelOrCsv = [&titles](db::DataSet *, const QString &title) {
        titles << title;
        return QString();
    };
    OutputKind = 2;
    ReportTitle = QString::fromUtf8("KONUK LİSTESİ");
    EXPECT_TRUE(sdm().PrintList("DEMO\\KONUK.RPR", header.get(), header.get()));
    ReportTitle.clear();
    // With ReportTitle empty, the title falls back to the template's file name.
    EXPECT_TRUE(sdm().PrintList("KONUK.RPR", header.get(), header.get()));
    openers::Printing().exportToExcelOrCsv = saved;
    EXPECT_EQ(titles, QStringList({ QString::fromUtf8("KONUK LİSTESİ"), "KONUK.RPR" }));
}

// A memo of several lines in a list row stays in that row, its lines one after the other, and
// the rows after it stay whole.
TEST_F(PrintListTest, AMemoOfSeveralLinesStaysInItsRow)
{
    // Ali's memo mixes CR LF and a bare LF, so both kinds of line break are tested.
    sdm().DB->execute("CREATE TABLE NOTLAR (ADI VARCHAR(10), METIN TEXT)");
    sdm().DB->execute("INSERT INTO NOTLAR VALUES (?, ?), (?, ?)",
        { "Ali", QString::fromUtf8("ilk satır\r\nikinci\nüçüncü"), "Banu", "tek" });
    writeTemplate("NOTLAR.LST",
        ">>>>>>>>>>>>>>>\n"
        "SELECT ADI, METIN FROM NOTLAR ORDER BY ADI\n"
        "{[ADI  ] [METIN                      ]}\n"
        "Son\n");
    OutputKind = 0;
    const QStringList lines = viewerLines([&] { sdm().PrintList("NOTLAR.LST", header.get()); });
    ASSERT_GE(lines.size(), 3) << lines.join('|').toStdString();
    // An expected row is a space, the name padded to 7, a space, the memo padded to 29, and a
    // closing space. These are the widths of the bracket fields with their spaces.
    const auto row = [](const char *name, const char *text) {
        return QLatin1Char(' ') + QString::fromUtf8(name).leftJustified(7) + QLatin1Char(' ')
            + QString::fromUtf8(text).leftJustified(29) + QLatin1Char(' ');
    };
    // The memo's three lines are joined by single spaces in one row, and Banu's row follows whole.
    EXPECT_EQ(lines.at(0), row("Ali", "ilk satır ikinci üçüncü"));
    EXPECT_EQ(lines.at(1), row("Banu", "tek"));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << line.toStdString();
}
