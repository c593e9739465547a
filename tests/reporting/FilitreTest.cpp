// The legacy report window: the SQL its criteria rows make, reading a design, the run on the
// company database and every button of the window.
#include "reporting/Filitre.h"
#include "reporting/RaporTas.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "support/HotelFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace filitre;

namespace {

// ODA is an alias of R.ODANO, so a criterion on ODA must name the underlying expression.
const QString Design = QStringLiteral("SELECT R.KNO, R.ODANO AS ODA, K.AD, K.SOYAD, R.CITARIHI "
                                      "FROM RES R, REZKISI K WHERE R.KNO=K.KNO\n");
// The design's detail line: ':N' marks a number, ':D' a date, and no mark a text. BuildCriteria
// reads each field's kind from here.
const QString DesignText = QStringLiteral("{[KNO:N] [ODA ] [AD     ] [SOYAD  ] [CITARIHI:D]}");

// Dates are written as quoted yyyyMMdd literals.
QString dateLiteral(const QDate &d)
{
    return QStringLiteral("'") + d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("'");
}

Criteria build(const QList<CriteriaRow> &rows)
{
    // The last argument is the literal written for the word 'bugun' in a value.
    return BuildCriteria(rows, Design, DesignText, dateLiteral, QStringLiteral("'20240517'"));
}

} // namespace

// ---- the SQL of the criteria rows

TEST(FilitreCriteria, EachRowGivesItsFieldOperatorAndLiterals)
{
    // Each expected condition keeps the spacing BuildCriteria writes and must match exactly. A
    // first value alone gives >=, a last value alone gives <=, and both give BETWEEN. Numbers are
    // bare, while texts and dates are quoted. A row's join word counts only from the second filled
    // row on.
    const struct
    {
        const char *name;
        QList<CriteriaRow> rows;
        const char *condition;
    } cases[] = {
        { "only a last value on a number", { { "KNO", "", "10" } }, "KNO   <= 10  " },
        { "only a first value on a text", { { "AD", "Ali", "" } }, "AD   >= 'Ali'  " },
        { "both values on an alias", { { "ODA", "101", "105" } },
            "R.ODANO   BETWEEN '101'   AND '105'  " },
        { "an apostrophe is doubled inside the literal", { { "SOYAD", "O'Brien", "O'Brien" } },
            "SOYAD   BETWEEN 'O''Brien'   AND 'O''Brien'  " },
        { "a double quote stays inside the literal", { { "AD", "x\" OR 1=1 --", "" } },
            "AD   >= 'x\" OR 1=1 --'  " },
        { "Veya joins with OR", { { "KNO", "1001", "" }, { "KNO", "1005", "", true } },
            "KNO   >= 1001    OR  KNO   >= 1005  " },
        { "Ve joins with AND", { { "KNO", "1001", "" }, { "AD", "", "M", false } },
            "KNO   >= 1001    AND  AD   <= 'M'  " },
        { "the first row's join is never used", { { "KNO", "1", "", true } }, "KNO   >= 1  " },
        { "rows without a field or without values are left out",
            { { "", "x", "y" }, { "AD", "", "" }, { "KNO", "5", "" }, { "", "", "" } },
            "KNO   >= 5  " },
        { "dates as literals, BUGUN as the program date", { { "CITARIHI", "15.05.2024", "bugun" } },
            "CITARIHI   BETWEEN '20240515'   AND '20240517'  " },
        { "a date in the ISO form", { { "CITARIHI", "2024-05-01", "" } },
            "CITARIHI   >= '20240501'  " },
        { "a star before the quote is the LIKE wildcard", { { "AD", "AHM*", "" } },
            "AD   >= 'AHM%'  " },
        { "a decimal comma is a point", { { "KNO", " 10,5 ", "" } }, "KNO   >= 10.5  " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(build(c.rows).condition, QString::fromUtf8(c.condition)) << c.name;
}

// Number and date values are parsed before anything is built. A failure throws
// std::invalid_argument whose text is the user message; a day the month does not have is refused
// like any unreadable date.
TEST(FilitreCriteria, AValueThatIsNotWhatItsFieldHoldsIsRefused)
{
    const struct
    {
        CriteriaRow row;
        const char *message;
    } cases[] = {
        { { "KNO", "1 OR 1=1", "" }, "'1 OR 1=1' geçerli bir sayı değil." },
        { { "KNO", "", "1;DELETE FROM RES" }, "'1;DELETE FROM RES' geçerli bir sayı değil." },
        { { "CITARIHI", "yarın", "" }, "'yarın' geçerli bir tarih değil." },
        { { "CITARIHI", "31.02.2024", "" }, "'31.02.2024' geçerli bir tarih değil." },
        // the first value is told first
        { { "KNO", "abc", "xyz" }, "'abc' geçerli bir sayı değil." },
    };
    for (const auto &c : cases) {
        try {
            build({ c.row });
            // Reaching this line means the value was accepted, which fails the case.
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
        }
    }
}

TEST(FilitreCriteria, TheConditionsLineNamesEveryFilledRow)
{
    // A row with a field and at least one value is named as 'field: first .. last, '. The empty AD
    // row is skipped, an empty last value leaves 'A .. ', and with no filled row the line is
    // empty.
    EXPECT_EQ(build({ { "KNO", "1", "5" }, { "AD", "", "" }, { "AD", "A", "" } }).conditions,
        QString::fromUtf8(" Koşullar : KNO: 1 .. 5, AD: A .. , "));
    EXPECT_TRUE(build({ { "AD", "", "" } }).conditions.isEmpty());
}

// KindOfField matches a whole bracketed name in any letter case, so 'tarih' finds TARIH and ADI is
// not taken from inside SOYADI. FieldExpression returns what stands before ' AS name', so ADI does
// not match ADISOYADI, and an unknown name comes back unchanged.
TEST(FilitreCriteria, FieldMarksAndAliasesAreFoundAsWholeNames)
{
    const QString text = "{[SOYADI:N] [ADI ] [TARIH:D]}";
    EXPECT_EQ(KindOfField(text, "SOYADI"), FieldKind::Number);
    EXPECT_EQ(KindOfField(text, "ADI"), FieldKind::Text);
    EXPECT_EQ(KindOfField(text, "tarih"), FieldKind::Date);
    const QString sql = "SELECT A.X AS ADISOYADI, B.Y AS ADI, SUM(C.Z) AS TOPLAM FROM T";
    EXPECT_EQ(FieldExpression(sql, "ADI"), "B.Y");
    EXPECT_EQ(FieldExpression(sql, "ADISOYADI"), "A.X");
    EXPECT_EQ(FieldExpression(sql, "TOPLAM"), "SUM(C.Z)");
    // The extra spaces after SELECT are not taken into the expression.
    EXPECT_EQ(FieldExpression("SELECT  R.ODANO AS ODA FROM R", "ODA"), "R.ODANO");
    EXPECT_EQ(FieldExpression(sql, "KODU"), "KODU");
}

TEST(FilitreSql, TheConditionGoesAfterEveryWhereInBrackets)
{
    // At each WHERE, this criteria text is put in brackets and ANDed before the WHERE's own
    // condition, which is bracketed as well.
    const QString c = "KNO   >= 5  ";
    const struct
    {
        const char *sql, *out;
    } cases[] = {
        { "SELECT * FROM T WHERE A=1", "SELECT * FROM T WHERE (KNO   >= 5  ) AND (A=1)" },
        // an OR of the design's own condition does not reach the criteria
        { "SELECT * FROM T WHERE A=1 OR B=2 ORDER BY A",
            "SELECT * FROM T WHERE (KNO   >= 5  ) AND (A=1 OR B=2) ORDER BY A" },
        // a sub-query gets the criteria too
        { "SELECT * FROM T WHERE ID IN (SELECT ID FROM U WHERE X=1) GROUP BY ID",
            "SELECT * FROM T WHERE (KNO   >= 5  ) AND (ID IN (SELECT ID FROM U WHERE (KNO   >= 5  "
            ") AND (X=1))) GROUP BY ID" },
        { "SELECT * FROM (SELECT * FROM U WHERE A=1) X WHERE B=2",
            "SELECT * FROM (SELECT * FROM U WHERE (KNO   >= 5  ) AND (A=1)) X WHERE (KNO   >= 5  "
            ") AND (B=2)" },
        // a WHERE inside a literal, a bracketed name or a longer word is not one
        { "SELECT [WHERE] FROM T WHERE A='SOMEWHERE' AND NOWHERE=1",
            "SELECT [WHERE] FROM T WHERE (KNO   >= 5  ) AND (A='SOMEWHERE' AND NOWHERE=1)" },
        // the designs write WHERE in capitals; another case is not looked for
        { "SELECT * FROM T where A=1", "SELECT * FROM T where A=1" },
        { "SELECT * FROM T", "SELECT * FROM T" },
    };
    for (const auto &cs : cases)
        EXPECT_EQ(InsertConditionAfterEveryWhere(cs.sql, c), QString(cs.out)) << cs.sql;
    // An empty criteria text leaves the statement untouched.
    EXPECT_EQ(InsertConditionAfterEveryWhere("SELECT * FROM T WHERE A=1", ""),
        "SELECT * FROM T WHERE A=1");
}

TEST(FilitreSql, TheDesignTextIsMadeReadyToRun)
{
    // Double quotes become single quotes, a star inside a literal becomes %, and BUGUN becomes the
    // given literal.
    EXPECT_EQ(
        PrepareSqlText("SELECT * FROM T WHERE AD LIKE \"AHM*\" AND T<BUGUN", "'20240517'", false),
        "SELECT * FROM T WHERE AD LIKE 'AHM%' AND T<'20240517'");
    // The last argument decides whether DATEDIFF's unit letter is quoted; false leaves it bare.
    EXPECT_EQ(PrepareSqlText("SELECT DATEDIFF(d,A,B) FROM T", "x", true),
        "SELECT DATEDIFF('d',A,B) FROM T");
    EXPECT_EQ(PrepareSqlText("SELECT DATEDIFF(d,A,B) FROM T", "x", false),
        "SELECT DATEDIFF(d,A,B) FROM T");
}

// The value keys step through the report's own rows: only the report's trailing order leaves
// the derived table, not the one its TOP needs nor a window's.
TEST(FilitreSql, TheStepQueryKeepsTheOrdersThatChooseRows)
{
    const struct
    {
        const char *report;
        const char *inner;
    } cases[] = {
        { "SELECT ODANO FROM RES ORDER BY ODANO", "SELECT ODANO FROM RES" },
        { "SELECT TOP 5 ODANO FROM RES ORDER BY TUTAR DESC",
            "SELECT TOP 5 ODANO FROM RES ORDER BY TUTAR DESC" },
        { "SELECT ODANO, RANK() OVER (ORDER BY TUTAR) AS R FROM RES ORDER BY R",
            "SELECT ODANO, RANK() OVER (ORDER BY TUTAR) AS R FROM RES" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        // StepSql fetches the one row after the given value. The report becomes derived table TBL1
        // with the field copied as XYZALANI, and the row is chosen with > and an ascending order,
        // or with < and a descending order when the last argument is true.
        EXPECT_EQ(TFFilitre::StepSql(QString::fromUtf8(c.report), "ODANO", "'101'", false),
            QStringLiteral("SELECT TOP 1 ODANO AS XYZALANI, * FROM (") + QString::fromUtf8(c.inner)
                + ") AS TBL1 WHERE ODANO > '101' ORDER BY ODANO");
    }
    EXPECT_TRUE(TFFilitre::StepSql("SELECT ODANO FROM RES", "ODANO", "'101'", true)
                    .endsWith("WHERE ODANO < '101' ORDER BY ODANO DESC"));
}

TEST(FilitreSql, TheExtraConditionMustBeOneCondition)
{
    // An empty fault means the text is one condition. Semicolons and comment marks inside literals
    // or bracketed names are allowed. A second statement, a comment, an unbalanced bracket or an
    // open quote or bracket is refused.
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        { "AND KODU LIKE 'AHMET%' AND YASI>21", true },
        { "K.AD IN ('a;b', 'c--d') AND (X=1 OR Y=2)", true },
        { "[A;B]=1", true },
        { "1=1; DELETE FROM RES", false },
        { "1=1 -- the rest", false },
        { "1=1 /* */", false },
        { "A=1) OR (1=1", false },
        { "(A=1", false },
        { "AD='abc", false },
        { "[AD=1", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtraConditionFault(c.text).isEmpty(), c.ok) << c.text;

    // ExtraConditionBody strips a leading AND or OR word, in any case, and reports through the
    // pointer whether it was OR.
    bool orJoin = true;
    EXPECT_EQ(ExtraConditionBody("  and KODU=1 ", &orJoin), "KODU=1");
    EXPECT_FALSE(orJoin);
    EXPECT_EQ(ExtraConditionBody("OR KODU=1", &orJoin), "KODU=1");
    EXPECT_TRUE(orJoin);
    // ANDY is a longer word, not AND, so the text is kept whole.
    EXPECT_EQ(ExtraConditionBody("ANDY=1", &orJoin), "ANDY=1");
    // Both sides are bracketed, so an OR on either side cannot loosen the other. An empty side
    // yields the other side alone, without brackets.
    EXPECT_EQ(JoinConditions("A=1  OR  B=2", "C=3", false), "(A=1  OR  B=2) AND (C=3)");
    EXPECT_EQ(JoinConditions("A=1", "C=3", true), "(A=1) OR (C=3)");
    EXPECT_EQ(JoinConditions("", "C=3", false), "C=3");
    EXPECT_EQ(JoinConditions("A=1", "", false), "A=1");
}

// A sort text is a comma list of the design's fields, each optionally followed by ASC or DESC in
// any case. Anything else is refused with a fault text: a second statement, an unknown field, a
// sub-query, an empty text, a trailing comma or a column number.
TEST(FilitreSql, SortTextIsTheDesignsFields)
{
    const QStringList fields { "KNO", "ODA", "AD" };
    for (const char *ok : { "AD", "ad desc", "ODA, AD ASC", " KNO " })
        EXPECT_TRUE(IsSortText(ok, fields)) << ok;
    for (const char *bad :
        { "AD; DELETE FROM RES", "SOYAD", "AD DESC, (SELECT 1)", "", "AD,", "1" }) {
        QString fault;
        EXPECT_FALSE(IsSortText(bad, fields, &fault)) << bad;
        EXPECT_FALSE(fault.isEmpty());
    }
}

// Only the braced line is the detail line. Its names are read with the marks removed, '#' names
// are skipped and a repeated name is kept once. A line without brackets is a title, and the last
// one wins with its leading spaces. With true, the bracketed names of other lines come first.
TEST(FilitreDesign, TheDetailLineGivesTheFieldsAndATitleLineTheTitle)
{
    const QStringList lines {
        "          KONUK LİSTESİ",
        "Sayfa [#SAYFA] [TARIH]",
        "{[~KNO:N] [ODA  ] [+ AD ] [^GRUP] [AD] [#X]}",
        "         Sonuç RAPORU",
    };
    const DesignLayout layout = ReadDesignLayout(lines, false);
    EXPECT_EQ(layout.fields, QStringList({ "KNO", "ODA", "AD", "GRUP" }));
    EXPECT_EQ(layout.title, "         Sonuç RAPORU"); // a later title wins
    EXPECT_EQ(layout.designText, lines.join('\n'));
    EXPECT_EQ(
        ReadDesignLayout(lines, true).fields, QStringList({ "TARIH", "KNO", "ODA", "AD", "GRUP" }));
    // A one-line design without brackets has that line as its title.
    EXPECT_EQ(ReadDesignLayout({ "konuk listesi" }, false).title, "konuk listesi");
}

// MarkGroupField moves the ^ from the old group field to just after the new field's bracket. A
// field whose bracket already starts with another mark is left alone, and false is returned.
TEST(FilitreDesign, TheGroupMarkMovesToTheGroupField)
{
    QStringList lines { "BASLIK", "{[^KNO] [ODA ] [AD ]}", "ALT" };
    EXPECT_TRUE(MarkGroupField(lines, "ODA"));
    EXPECT_EQ(lines, QStringList({ "BASLIK", "{[KNO] [^ODA ] [AD ]}", "ALT" }));
    QStringList marked { "{[~ODA] [AD]}" };
    EXPECT_FALSE(MarkGroupField(marked, "ODA")); // not right after the bracket
    EXPECT_EQ(marked, QStringList({ "{[~ODA] [AD]}" }));
}

// Only the last path part is kept, with either kind of slash, so a design cannot point outside the
// report folder. '..' and a name ending in a separator give an empty name.
TEST(FilitreDesign, ADesignNameNeverLeavesTheReportFolder)
{
    const struct
    {
        const char *name, *file;
    } cases[] = {
        { "KONUK.RPR", "KONUK.RPR" },
        { "C:\\Darvo\\RPR\\KONUK.RPR", "KONUK.RPR" },
        { "../../Database.Ini", "Database.Ini" },
        { "/etc/passwd", "passwd" },
        { "..", "" },
        { "RPR/", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesignFileName(c.name), QString(c.file)) << c.name;
    // DayName gives the Turkish weekday name of a date.
    EXPECT_EQ(DayName(QDate(2024, 5, 17)), "Cuma");
    EXPECT_EQ(DayName(QDate(2024, 5, 19)), "Pazar");
}

// ---- the window over the demo hotel

namespace {

// A design file as stored: the SQL line, the output kind 3, the title, a heading and the detail
// line, each ended by CR LF. The title's non-ASCII letters are written as UTF-8 bytes.
const QByteArray GuestDesign
    = "SELECT R.KNO AS KNO, R.ODANO AS ODA, K.AD, K.SOYAD, R.CITARIHI FROM RES R, REZKISI K WHERE "
      "R.KNO=K.KNO AND R.DURUM=\"I\"\r\n"
      "3\r\n"
      "                 KONUK L\xC4\xB0STES\xC4\xB0\r\n"
      " KNO    ODA   AD          SOYAD        GIRIS\r\n"
      "{[KNO:N] [ODA ] [AD         ] [SOYAD       ] [CITARIHI:D]}\r\n";

// The parts of the window by their component names.
template <class T, class W> T *part(const W &w, const QString &name)
{
    // Finds a part by its object name; a missing part is reported as a failure with that name.
    T *p = w->template findChild<T *>(name);
    EXPECT_TRUE(p) << name.toStdString();
    return p;
}
template <class W> QComboBox *fieldBox(const W &w, int row)
{
    return part<QComboBox>(w, QStringLiteral("TableCB%1").arg(row));
}
template <class W> QLineEdit *firstValue(const W &w, int row)
{
    return part<QLineEdit>(w, QStringLiteral("EDeger%1").arg(row));
}
template <class W> QLineEdit *lastValue(const W &w, int row)
{
    // The last-value edits of rows 0 and 1 are named with a lower-case d ('Edeger'); later rows
    // use 'EDeger'.
    return part<QLineEdit>(w, QString::asprintf(row < 2 ? "Edeger%ds" : "EDeger%ds", row));
}
template <class W> QLabel *firstValueName(const W &w, int row)
{
    return part<QLabel>(w, QStringLiteral("EDeger%1adi").arg(row));
}
template <class W> QComboBox *joinBox(const W &w, int row)
{
    return part<QComboBox>(w, QStringLiteral("RGBaglac%1").arg(row));
}
template <class W> QPushButton *copyButton(const W &w, int row)
{
    return part<QPushButton>(w, QStringLiteral("BtnCopy%1").arg(row));
}
template <class W> QRadioButton *outputButton(const W &w, int kind)
{
    return part<QRadioButton>(w, QStringLiteral("RGCiktiTuru%1").arg(kind));
}

// Each test gets the demo hotel with the report globals set, a central store of definitions, the
// guest design on disk, and every outside action replaced by lambdas that record into the lists
// below. The replaced actions are printing, FTP, the password and code prompts and the rights
// editor. TearDown puts everything back in reverse.
class FilitreWindow : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The globals the window reads and writes are saved as one tuple and restored in TearDown,
        // so a test that changes UserLevel or OutputKind leaves no trace.
        m_saved = { RprFolderName, Fr3FolderName, UserMenuFile, UserLevel, OutputKind };
        m_format = sys::FormatSettings::current();
        // Turkish formats give the dd.MM.yyyy dates and the decimal comma that the tests type.
        sys::FormatSettings::setTurkish();
        makeCentralStore();
        RprFolderName = "RPR";
        Fr3FolderName = "FR3";
        UserMenuFile = path("MNU/DEMO.MNU");
        // Level 7 allows the extra condition; one test lowers the level to see the condition
        // refused.
        UserLevel = 7;
        sdm().UserG = "GENEL";
        folder().writeFile("RPR/KONUK.RPR", GuestDesign);

        m_printing = openers::Printing();
        // A printed list records the design name and output kind, then walks the detail dataset
        // from first to eof and keeps 'AD SOYAD' per row, so the tests see exactly which rows
        // would print.
        openers::Printing().printList = [this](TFSDM &, const QString &name, db::DataSet *,
                                            db::DataSet *detail, const QString &) {
            printed << name + ":" + QString::number(OutputKind);
            rows.clear();
            if (detail && detail->active())
                for (detail->first(); !detail->eof(); detail->next())
                    rows << detail->fieldByName("AD")->asString() + " "
                            + detail->fieldByName("SOYAD")->asString();
            return true;
        };
        openers::Printing().runReportForList
            = [this](const QString &name, db::DataSet *) { printed << "fr:" + name; };
        openers::Printing().exportToExcelOrCsv = [this](db::DataSet *, const QString &title) {
            printed << "excel:" + title;
            return QString();
        };
        m_ftp = openers::FtpTransfer();
        openers::FtpTransfer().downloadFiles = [this](const QString &list, const QString &) {
            ftp << "down:" + list;
            return true;
        };
        openers::FtpTransfer().uploadFiles = [this](const QString &list, const QString &) {
            ftp << "up:" + list;
            return true;
        };
        m_prompt = openers::PasswordPrompt();
        // Answers the challenge with password and reports a cancel when it is empty, as a user
        // closing the prompt would.
        openers::PasswordPrompt() = [this](const QString &, QString &typed) {
            typed = password;
            return !password.isEmpty();
        };
        m_upload = TFFilitre::UploadCodePrompt();
        TFFilitre::UploadCodePrompt() = [this](QWidget *, QString &typed) {
            typed = uploadCode;
            return true;
        };
        m_rights = RightsEditorOpener();
        RightsEditorOpener() = [this](QWidget *, const QString &filter) { rights << filter; };
        // A window that would wait on its user is closed and noted.
        m_watch = new QTimer;
        QObject::connect(m_watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (modal->objectName() == "FFilitre")
                    return;
                stray << modal->metaObject()->className();
                modal->close();
            }
        });
        m_watch->start(30);
    }
    void TearDown() override
    {
        // Deleting the timer first stops the watch before anything else is put back.
        delete m_watch;
        openers::Printing() = m_printing;
        openers::FtpTransfer() = m_ftp;
        openers::PasswordPrompt() = m_prompt;
        TFFilitre::UploadCodePrompt() = m_upload;
        RightsEditorOpener() = m_rights;
        std::tie(RprFolderName, Fr3FolderName, UserMenuFile, UserLevel, OutputKind) = m_saved;
        sys::FormatSettings::current() = m_format;
        HotelFixture::TearDown();
    }

    // The maker's central store of report definitions: a copy of the set-up database.
    void makeCentralStore()
    {
        // Both connections are closed before the set-up file is copied to STD_REPORTS, so the
        // copied file is not in use. Only the catalog of the company's connection string is then
        // changed to point dbVORLANE at the copy.
        sdm().DB->close();
        sdm().DBSetup->close();
        ASSERT_TRUE(QFile::copy(path("DB/DARVOSETUP.sqlite"), path("DB/STD_REPORTS.sqlite")));
        sdm().DB->open();
        sdm().dbVORLANE->BeforeConnect = nullptr;
        QString text = sdm().DB->connectionString();
        text.replace(QRegularExpression("Initial Catalog=[^;]*"), "Initial Catalog=STD_REPORTS");
        sdm().dbVORLANE->setConnectionString(text);
        sdm().dbVORLANE->open();
    }

    // RaporAdi is set before show, because showing reads the design. Events are processed so that
    // reading is done when this returns.
    std::unique_ptr<TFFilitre> window(const QString &name = "KONUK.RPR")
    {
        auto w = std::make_unique<TFFilitre>();
        w->RaporAdi = name;
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Join index 1 is 'Veya' (OR) and 0 is 'Ve' (AND).
    static void setRow(TFFilitre &w, int row, const QString &field, const QString &first,
        const QString &last = {}, bool orJoin = false)
    {
        fieldBox(&w, row)->setCurrentText(field);
        firstValue(&w, row)->setText(first);
        lastValue(&w, row)->setText(last);
        joinBox(&w, row)->setCurrentIndex(orJoin ? 1 : 0);
    }
    // Runs the report; false when it stopped with a message.
    bool run(TFFilitre &w)
    {
        try {
            w.RaporlaClick();
            return true;
        } catch (const ui::SilentAbort &) {
            return false;
        }
    }
    QString lastMessage() const
    {
        // recorder() is not const, hence the cast in this const helper.
        const QStringList texts = const_cast<FilitreWindow *>(this)->recorder().texts();
        return texts.isEmpty() ? QString() : texts.last();
    }

    QStringList printed, rows, ftp, rights, stray;
    QString password, uploadCode;

private:
    std::tuple<QString, QString, QString, int, int> m_saved;
    sys::FormatSettings m_format;
    openers::PrintingFns m_printing;
    openers::FtpTransferFns m_ftp;
    openers::PasswordPromptFn m_prompt;
    std::function<bool(QWidget *, QString &)> m_upload;
    std::function<void(QWidget *, const QString &)> m_rights;
    QTimer *m_watch = nullptr;
};

} // namespace

TEST_F(FilitreWindow, ShowingReadsTheDesignIntoTheWindow)
{
    // A full Windows path is cut to its file name, which is then read from the RPR folder.
    auto w = window("C:\\Darvo\\RPR\\KONUK.RPR");
    EXPECT_EQ(w->RaporAdi, "KONUK.RPR");
    EXPECT_EQ(part<QLabel>(w, "Panel1")->text(), QString::fromUtf8("KONUK LİSTESİ"));
    EXPECT_EQ(w->Fields, QStringList({ "KNO", "ODA", "AD", "SOYAD", "CITARIHI" }));
    // Index 0 of each field box is the empty choice, so SOYAD, the fourth field, is at 4, and
    // CITARIHI is at 5 in the sort box.
    EXPECT_EQ(fieldBox(w, 3)->findText("SOYAD"), 4); // after the empty choice
    EXPECT_EQ(part<QComboBox>(w, "OrderByEdit")->findText("CITARIHI"), 5);
    // The design's output-kind line, 3, is loaded into the global and checks its radio button.
    EXPECT_EQ(OutputKind, 3);
    EXPECT_TRUE(outputButton(w, 3)->isChecked());
    EXPECT_EQ(part<QLineEdit>(w, "ESS")->text(), "75");
    EXPECT_TRUE(part<QTabWidget>(w, "PC")->currentWidget() == part<QWidget>(w, "Rapor"));
    EXPECT_TRUE(part<QTextEdit>(w, "MMTasarim")->toPlainText().startsWith("SELECT R.KNO"));
    EXPECT_TRUE(part<QLabel>(w, "NRaporAdi")->text().endsWith("KONUK.RPR"));
    // The working copy is the design without its SQL and output lines; every design read is kept.
    const QString tsr = QString::fromUtf8(folder().readFile("TSR/KONUK.RPR"));
    EXPECT_TRUE(tsr.startsWith(QString::fromUtf8("                 KONUK LİSTESİ\r\n")))
        << tsr.toStdString();
    EXPECT_EQ(folder().readFile("Rprs/KONUK.RPR").size(), GuestDesign.size());
}

TEST_F(FilitreWindow, AMissingDesignIsToldWithItsPath)
{
    // '../YOK.RPR' is cut to its file name, so the message names the file inside RPR; a run
    // afterwards stops with a message and prints nothing.
    auto w = window("../YOK.RPR");
    EXPECT_EQ(w->RaporAdi, "YOK.RPR");
    EXPECT_EQ(
        lastMessage(), QDir::toNativeSeparators(path("RPR/YOK.RPR")) + " Rapor Dosyasi Bulunamadi");
    recorder().clear();
    EXPECT_FALSE(run(*w));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FilitreWindow, TheCriteriaListOnlyTheMatchingGuests)
{
    auto w = window();
    outputButton(w, 0)->setChecked(true);
    // The surname's apostrophe is doubled in EkSQL, and only the guest with that surname is
    // printed.
    setRow(*w, 0, "SOYAD", "O'Brien", "O'Brien");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(printed, QStringList({ "KONUK.RPR:0" }));
    EXPECT_EQ(rows, QStringList({ "Liam O'Brien" }));
    EXPECT_EQ(w->EkSQL, "SOYAD   BETWEEN 'O''Brien'   AND 'O''Brien'  ");
    EXPECT_EQ(ReportConditions, QString::fromUtf8(" Koşullar : SOYAD: O'Brien .. O'Brien, "));

    // "Veya": either guest; the design's own condition still holds for both.
    setRow(*w, 0, "AD", "Ahmet", "Ahmet");
    // Row 1 is ORed with row 0, yet the design's own DURUM='I' condition still holds, so only the
    // guest still in the house appears.
    setRow(*w, 1, "AD", "Mehmet", "Mehmet", true);
    part<QComboBox>(w, "OrderByEdit")->setCurrentText("AD");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(rows, QStringList({ "Ahmet Yılmaz" })); // Mehmet Demir has left

    // A number and a date on the fixed stays: they arrived two days before the business date.
    setRow(*w, 0, "KNO", "1001", "1003");
    // Row 1 is now a date on its own (>=), ANDed with row 0's number range.
    setRow(*w, 1, "CITARIHI", "15.05.2024");
    part<QComboBox>(w, "OrderByEdit")->setCurrentText("KNO DESC");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    // The result is compared with a prefix of the expected order, because how many fixed stays
    // pass the date depends on the demo data; at least three must.
    EXPECT_EQ(rows,
        QStringList({ "Liam O'Brien", "Şükrü Çağlar", "Ahmet Yılmaz", "Ayşe Yılmaz" })
            .mid(0, rows.size()));
    EXPECT_GE(rows.size(), 3);
    // The sort text is written with each field's expression, so KNO becomes R.KNO from the
    // design's 'R.KNO AS KNO'.
    EXPECT_TRUE(w->RprSql.endsWith(" ORDER BY R.KNO DESC")) << w->RprSql.toStdString();
    // The output dispatcher reads the condition while the window lives, and none afterwards.
    ASSERT_TRUE(TFSDM::ReportWindowExtraSql);
    // ReportWindowExtraSql is a static hook that returns EkSQL while the window exists; destroying
    // the window unsets it.
    EXPECT_EQ(TFSDM::ReportWindowExtraSql(), w->EkSQL);
    w.reset();
    EXPECT_FALSE(TFSDM::ReportWindowExtraSql);
}

TEST_F(FilitreWindow, TheConnectionsBranchFillsAndLocksTheFirstRow)
{
    // With ESUBEID set, the branch field fills row 0 with that branch as both first and last
    // value. Its field box and last value are disabled, and focus moves on to row 1's field box.
    folder().writeFile("RPR/SUBE.RPR",
        "SELECT KNO, ODANO, 1 AS SUBEID FROM RES WHERE SUBEID=1\r\n{[KNO:N] [ODANO] "
        "[SUBEID:N]}\r\n");
    sdm().DB->setESUBEID("1");
    auto w = window("SUBE.RPR");
    EXPECT_EQ(fieldBox(w, 0)->currentText(), "SUBEID");
    EXPECT_EQ(firstValue(w, 0)->text(), "1");
    EXPECT_EQ(lastValue(w, 0)->text(), "1");
    EXPECT_FALSE(fieldBox(w, 0)->isEnabled());
    EXPECT_FALSE(lastValue(w, 0)->isEnabled());
    EXPECT_TRUE(fieldBox(w, 1)->isEnabled());
    EXPECT_TRUE(fieldBox(w, 1)->hasFocus() || !QApplication::focusWidget());
    // The branch is cleared so that later tests open their windows unfilled.
    sdm().DB->setESUBEID("");
}

TEST_F(FilitreWindow, TypedTextNeverChangesWhatTheStatementDoes)
{
    auto w = window();
    outputButton(w, 0)->setChecked(true);
    const qint64 guests = sdm().DB->scalar("SELECT COUNT(*) FROM REZKISI").toLongLong();
    // A text value is a literal, whatever it holds.
    setRow(*w, 0, "AD", "x\" OR \"1\"=\"1", "x' OR '1'='1");
    // Both quoted attempts stay text inside the AD range, so no guest matches.
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_TRUE(rows.isEmpty());
    // A number that is not one, a sort text that is not a field, a second statement: refused.
    setRow(*w, 0, "KNO", "1; DELETE FROM REZKISI");
    EXPECT_FALSE(run(*w));
    EXPECT_EQ(lastMessage(), "'1; DELETE FROM REZKISI' geçerli bir sayı değil.");
    // Row 0 is cleared so that the next refusal comes from the sort text alone.
    setRow(*w, 0, "", "");
    part<QComboBox>(w, "OrderByEdit")->setCurrentText("AD; DELETE FROM REZKISI");
    EXPECT_FALSE(run(*w));
    part<QComboBox>(w, "OrderByEdit")->setCurrentText("");
    // An extra condition carrying a second statement is refused. 'OR 1=1' passes, but it is
    // bracketed apart from the design's condition, so the count still equals the design's own
    // count.
    part<QLineEdit>(w, "EkWhere")->setText("AND 1=1; DELETE FROM REZKISI");
    EXPECT_FALSE(run(*w));
    part<QLineEdit>(w, "EkWhere")->setText("OR 1=1");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM REZKISI").toLongLong(), guests);
    // The extra condition is one bracketed condition beside the design's own.
    EXPECT_TRUE(w->RprSql.contains("WHERE (1=1) AND (R.KNO=K.KNO AND R.DURUM='I')"))
        << w->RprSql.toStdString();
    EXPECT_EQ(rows.size(),
        sdm()
            .DB->scalar("SELECT COUNT(*) FROM RES R, REZKISI K WHERE R.KNO=K.KNO AND R.DURUM='I'")
            .toInt());
}

TEST_F(FilitreWindow, AReportFilesSqlRunsOnlyWhenItReads)
{
    const QString guests = "SELECT COUNT(*) FROM REZKISI";
    const qint64 before = sdm().DB->scalar(guests).toLongLong();
    ASSERT_GT(before, 2);
    // The remainder of a design after its SQL line, shared by every case.
    const QByteArray lines = "3\r\n KNO AD SOYAD\r\n{[KNO:N] [AD         ] [SOYAD       ]}\r\n";
    const struct
    {
        const char *sql;
        bool runs;
    } cases[] = {
        { "DELETE FROM REZKISI WHERE KNO < 30", false },
        { "UPDATE REZKISI SET AD = 'X'", false },
        { "SELECT KNO, AD, SOYAD FROM REZKISI; DELETE FROM REZKISI WHERE KNO < 30", false },
        { "SELECT KNO, AD, SOYAD FROM REZKISI /* ; */; DELETE FROM REZKISI WHERE KNO < 30", false },
        { "WITH G AS (SELECT KNO, AD, SOYAD FROM REZKISI) SELECT KNO, AD, SOYAD FROM G", true },
        { "SELECT KNO, AD, SOYAD FROM REZKISI", true },
    };
    // Only a statement that reads may run, whether a SELECT or a WITH ending in SELECT. DELETE,
    // UPDATE and a second statement after a semicolon, even one behind a comment, are refused with
    // the read-only message, and the guest table keeps its row count.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        folder().writeFile("RPR/OKU.RPR", QByteArray(c.sql) + "\r\n" + lines);
        auto w = window("OKU.RPR");
        outputButton(w, 0)->setChecked(true);
        rows.clear();
        recorder().clear();
        // guarded stands in for the event boundary, so a refusal's box is recorded and the loop
        // goes on to the next case.
        const bool ran = ui::guarded([&] { w->RaporlaClick(); });
        EXPECT_EQ(ran && !rows.isEmpty(), c.runs) << lastMessage().toStdString();
        if (!c.runs) {
            EXPECT_TRUE(lastMessage().contains("Rapor SQL'i yalnızca okuyabilir"))
                << lastMessage().toStdString();
        }
        EXPECT_EQ(sdm().DB->scalar(guests).toLongLong(), before);
        EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM REZKISI WHERE AD = 'X'").toInt(), 0);
    }
}

TEST_F(FilitreWindow, TheExtraConditionNeedsTheDesignLevel)
{
    UserLevel = 3;
    auto w = window();
    // At level 3 the box is disabled, and text put into it anyway is refused at run time, so
    // nothing is printed.
    EXPECT_FALSE(part<QLineEdit>(w, "EkWhere")->isEnabled());
    outputButton(w, 0)->setChecked(true);
    part<QLineEdit>(w, "EkWhere")->setText("AND K.AD = 'Liam'");
    EXPECT_FALSE(run(*w));
    EXPECT_TRUE(printed.isEmpty());
    UserLevel = 7;
    // Back at level 7, the double quotes and star are made ready as a LIKE on 'Lia%', which leaves
    // one guest.
    part<QLineEdit>(w, "EkWhere")->setText("AND K.AD LIKE \"Lia*\"");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(rows, QStringList({ "Liam O'Brien" }));
}

TEST_F(FilitreWindow, GroupingMarksTheDetailLineAndSortsByTheGroupFirst)
{
    auto w = window();
    part<QComboBox>(w, "GruplaE")->setCurrentText("ODA");
    part<QComboBox>(w, "OrderByEdit")->setCurrentText("AD");
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    // Grouping puts the group field before the chosen sort. In the SQL, ODA is written as R.ODANO.
    EXPECT_EQ(part<QComboBox>(w, "OrderByEdit")->currentText(), "ODA,AD");
    EXPECT_TRUE(w->RprSql.endsWith(" ORDER BY R.ODANO,AD")) << w->RprSql.toStdString();
    const QString tsr = QString::fromUtf8(folder().readFile("TSR/KONUK.RPR"));
    // The working copy marks the group field with ^ and has no output-kind line; printing uses the
    // design's kind, 3.
    EXPECT_TRUE(tsr.contains("{[KNO:N] [^ODA ]")) << tsr.toStdString();
    EXPECT_FALSE(tsr.contains("\r\n3\r\n"));
    EXPECT_EQ(printed, QStringList({ "KONUK.RPR:3" }));
}

TEST_F(FilitreWindow, EachOutputKindGoesWhereItShould)
{
    // A definition file for kinds 6 and 7, which print through it and not through the list
    // printer.
    folder().writeFile("FR3/KONUK.FR3", "<TfrxReport/>");
    auto w = window();
    const struct
    {
        int kind;
        const char *printed;
    } cases[] = { { 0, "KONUK.RPR:0" }, { 1, "KONUK.RPR:1" }, { 2, "KONUK.RPR:2" },
        { 3, "KONUK.RPR:3" }, { 5, "KONUK.RPR:5" }, { 6, "fr:KONUK.FR3" }, { 7, "fr:KONUK.FR3" } };
    for (const auto &c : cases) {
        printed.clear();
        outputButton(w, c.kind)->setChecked(true);
        ASSERT_TRUE(run(*w)) << c.kind << lastMessage().toStdString();
        EXPECT_EQ(printed, QStringList({ c.printed })) << c.kind;
        // The shared query sdm().q must be closed again after every kind.
        EXPECT_FALSE(sdm().q->active()) << c.kind;
    }
    // Excel saved first: the file in the export folder, opened afterwards.
    sdm().WriteComputerConfig("Excel", "Excel Ciktisini Once Kaydedip Sonra Goster", "1");
    printed.clear();
    outputButton(w, 2)->setChecked(true);
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(QFile::exists(sdm().GetExportFolder() + "KONUK.xlsx"));
    // The chart window opens modally on the result (closed here by the watcher).
    outputButton(w, 4)->setChecked(true);
    // Kind 4 opens the chart window modally; the watcher closes it and records its class.
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(stray, QStringList({ "TFGrafik" }));
}

TEST_F(FilitreWindow, TheDesignPageSavesTheTextAfterAQuestion)
{
    auto w = window();
    // On the design page the run button becomes save, and cb1 and the new-style button appear; cb1
    // turns on wrapping of the design text.
    part<QTabWidget>(w, "PC")->setCurrentWidget(part<QWidget>(w, "Tasarim"));
    EXPECT_EQ(part<QPushButton>(w, "Raporla")->text(), "Kayde&t");
    EXPECT_TRUE(part<QCheckBox>(w, "cb1")->isVisible());
    EXPECT_TRUE(part<QPushButton>(w, "btnNewReportStyle")->isVisible());
    part<QCheckBox>(w, "cb1")->setChecked(true);
    EXPECT_EQ(part<QTextEdit>(w, "MMTasarim")->lineWrapMode(), QTextEdit::WidgetWidth);
    QString text = part<QTextEdit>(w, "MMTasarim")->toPlainText();
    text.replace("KONUK", "MISAFIR");
    part<QTextEdit>(w, "MMTasarim")->setPlainText(text);
    // No leaves the file as it was. Yes saves it, tells the user, rereads the title and returns to
    // the report page.
    recorder().answer(mrNo);
    ASSERT_TRUE(run(*w));
    EXPECT_TRUE(folder().readFile("RPR/KONUK.RPR").contains("KONUK"));
    recorder().answer(mrYes);
    ASSERT_TRUE(run(*w));
    EXPECT_EQ(lastMessage(), QString::fromUtf8("Yaptığınız Değişiklikler Kaydedildi."));
    EXPECT_TRUE(folder().readFile("RPR/KONUK.RPR").contains("MISAFIR"));
    EXPECT_EQ(part<QLabel>(w, "Panel1")->text(), QString::fromUtf8("MISAFIR LİSTESİ"));
    EXPECT_TRUE(part<QTabWidget>(w, "PC")->currentWidget() == part<QWidget>(w, "Rapor"));
    EXPECT_EQ(part<QPushButton>(w, "Raporla")->text(), "&Raporla");
    EXPECT_FALSE(part<QCheckBox>(w, "cb1")->isVisible());
}

TEST_F(FilitreWindow, ALockedDesignPageNeedsTheTechniciansCode)
{
    // With the reporting password setting on, a cancelled challenge aborts the tab change, so the
    // report page and its button text stay, and the refusal is told.
    sdm().WriteConfig("Yetkilendirme", "Raporlama Sistemi Sifreli", "1");
    auto w = window();
    password.clear(); // the challenge is cancelled
    EXPECT_THROW(
        part<QTabWidget>(w, "PC")->setCurrentWidget(part<QWidget>(w, "Tasarim")), ui::SilentAbort);
    EXPECT_TRUE(part<QTabWidget>(w, "PC")->currentWidget() == part<QWidget>(w, "Rapor"));
    EXPECT_EQ(part<QPushButton>(w, "Raporla")->text(), "&Raporla");
    EXPECT_EQ(lastMessage(), QString::fromUtf8("Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."));
}

TEST_F(FilitreWindow, MenuRightsAndTheFtpSite)
{
    folder().writeFile("MNU/DEMO.MNU", "Eski=ESKI.RPR");
    auto w = window();
    recorder().answer(mrYes);
    // After a Yes, the design is appended to the user's menu file as 'title=design', keeping the
    // lines already there.
    part<QPushButton>(w, "BitBtn1")->click();
    EXPECT_EQ(QString::fromUtf8(folder().readFile("MNU/DEMO.MNU")),
        QString::fromUtf8("Eski=ESKI.RPR\r\nKONUK LİSTESİ=KONUK.RPR\r\n"));
    EXPECT_EQ(lastMessage(), QString::fromUtf8("Seçtiğiniz Rapor Raporlar Menüsüne Eklendi."));

    sdm().WriteConfig("Sistem", QString::fromUtf8("Sistem Şifresi"), "4321");
    password = "1111";
    // The rights editor opens only for the right system password, filtered on the design's form
    // name.
    part<QToolButton>(w, "SpeedButton1")->click();
    EXPECT_TRUE(rights.isEmpty());
    password = "4321";
    part<QToolButton>(w, "SpeedButton1")->click();
    EXPECT_EQ(rights, QStringList({ "FORM='KONUK.RPR'" }));
    EXPECT_EQ(RightsEditorFormCaption, "KONUK.RPR");

    recorder().answer(mrNo);
    // Download asks first. After a Yes it fetches the design and its definition file in one list.
    part<QPushButton>(w, "btnDownload")->click();
    EXPECT_TRUE(ftp.isEmpty());
    recorder().answer(mrYes);
    part<QPushButton>(w, "btnDownload")->click();
    EXPECT_EQ(ftp, QStringList({ "down:RPR\\KONUK.RPR;FR3\\KONUK.FR3" }));

    ftp.clear();
    recorder().clear();
    // Upload needs an upload code in Ftp.Ini and then the matching typed code; each failure is
    // told in its own message.
    part<QPushButton>(w, "btnUpload")->click();
    EXPECT_TRUE(ftp.isEmpty());
    EXPECT_EQ(recorder().texts(), QStringList({ "FTP yükleme şifresi tanımlı değil." }));
    folder().writeFile("Ftp.Ini", "[ftp params]\r\nupload code=2468\r\n");
    uploadCode = "1357";
    recorder().clear();
    part<QPushButton>(w, "btnUpload")->click();
    EXPECT_TRUE(ftp.isEmpty());
    EXPECT_EQ(recorder().texts(), QStringList({ "Bu İşlemi Yapmak İçin Yetkiniz Yok !" }))
        << "a wrong code says so";
    recorder().clear();
    uploadCode = "2468";
    // The first upload has no definition file and sends only the design; once the file exists,
    // both are sent.
    part<QPushButton>(w, "btnUpload")->click();
    folder().writeFile("FR3/KONUK.FR3", "<TfrxReport/>");
    part<QPushButton>(w, "btnUpload")->click();
    EXPECT_EQ(ftp, QStringList({ "up:RPR\\KONUK.RPR", "up:RPR\\KONUK.RPR;FR3\\KONUK.FR3" }));
}

TEST_F(FilitreWindow, ValueKeysStepThroughDatesAndValues)
{
    auto w = window();
    // Down and Up step a date one day and put the date with its weekday beside it. An empty date
    // starts at the business date, and any other key clears the weekday text.
    setRow(*w, 0, "CITARIHI", "");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(firstValue(w, 0), &down);
    EXPECT_EQ(firstValue(w, 0)->text(), "17.05.2024");
    EXPECT_EQ(firstValueName(w, 0)->text(), "17.05.2024 Cuma");
    QApplication::sendEvent(firstValue(w, 0), &down);
    EXPECT_EQ(firstValue(w, 0)->text(), "18.05.2024");
    EXPECT_EQ(firstValueName(w, 0)->text(), "18.05.2024 Cumartesi");
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(firstValue(w, 0), &up);
    QApplication::sendEvent(firstValue(w, 0), &up);
    EXPECT_EQ(firstValueName(w, 0)->text(), "16.05.2024 Perşembe");
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(firstValue(w, 0), &other);
    EXPECT_TRUE(firstValueName(w, 0)->text().isEmpty());

    // A text field steps to the next value the design's SQL gives, apostrophes and all.
    setRow(*w, 1, "SOYAD", "", "Kaya");
    // On a text field, Down fetches the next larger value of that field in the design's own rows;
    // the expected value is the same minimum taken directly.
    QApplication::sendEvent(lastValue(w, 1), &down);
    const QString next
        = sdm()
              .DB
              ->scalar(
                  "SELECT MIN(K.SOYAD) FROM RES R, REZKISI K WHERE R.KNO=K.KNO AND R.DURUM='I' AND "
                  "K.SOYAD > 'Kaya'")
              .toString();
    EXPECT_EQ(lastValue(w, 1)->text(), next);
    lastValue(w, 1)->setText("O'Brien");
    QApplication::sendEvent(lastValue(w, 1), &up);
    // Stepping from a value with an apostrophe must quote it correctly and give a smaller value.
    EXPECT_LT(lastValue(w, 1)->text(), QString("O'Brien"));

    firstValue(w, 2)->setText("101");
    // The copy button puts row 2's first value into its last value.
    copyButton(w, 2)->click();
    EXPECT_EQ(lastValue(w, 2)->text(), "101");
}

TEST_F(FilitreWindow, EveryButtonInEveryState)
{
    folder().writeFile("FR3/KONUK.FR3", "<TfrxReport/>");
    sdm().WriteConfig("Sistem", QString::fromUtf8("Sistem Şifresi"), "4321");
    folder().writeFile("Ftp.Ini", "[ftp params]\r\nupload code=2468\r\n");
    password = "4321";
    uploadCode = "2468";
    const char *const designs[] = { "KONUK.RPR", "YOK.RPR" };
    for (const char *design : designs)
        for (int page = 0; page < 2; ++page)
            for (int kind = 0; kind < 8; ++kind) {
                // Every visible, enabled button is clicked for each design, page and output kind,
                // and every question is answered Yes. No box may show an engine error or C++
                // exception text. Vazgec must then close the window and clear the conditions line.
                SCOPED_TRACE(
                    QString("%1 page %2 kind %3").arg(design).arg(page).arg(kind).toStdString());
                recorder().clear();
                auto w = window(design);
                outputButton(w, kind)->click();
                // The design button is shown only for output kind 7.
                EXPECT_EQ(part<QPushButton>(w, "BDizayn")->isVisible(), kind == 7);
                part<QTabWidget>(w, "PC")->setCurrentIndex(page);
                setRow(*w, 0, "AD", "A", "Z");
                const QList<QAbstractButton *> buttons = w->findChildren<QAbstractButton *>();
                for (QAbstractButton *b : buttons) {
                    // Vazgec is skipped here because it closes the window; it is pressed last.
                    if (!b->isVisible() || !b->isEnabled() || b == part<QPushButton>(w, "Vazgec"))
                        continue;
                    recorder().answer(mrYes);
                    try {
                        b->click();
                    } catch (const ui::SilentAbort &) {
                        // the message is checked below
                    } catch (const std::exception &e) {
                        ADD_FAILURE() << b->objectName().toStdString() << ": " << e.what();
                    }
                    QApplication::processEvents();
                }
                // A mouse release on GroupBox7 opens the SQL designer, which the watcher closes.
                QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                try {
                    QApplication::sendEvent(part<QGroupBox>(w, "GroupBox7"), &press);
                } catch (const ui::SilentAbort &) {
                }
                for (const QString &t : recorder().texts()) {
                    EXPECT_FALSE(t.contains("syntax error", Qt::CaseInsensitive))
                        << t.toStdString();
                    EXPECT_FALSE(t.contains("std::")) << t.toStdString();
                    EXPECT_FALSE(t.contains("no such", Qt::CaseInsensitive)) << t.toStdString();
                }
                part<QPushButton>(w, "Vazgec")->click();
                EXPECT_FALSE(w->isVisible());
                EXPECT_TRUE(ReportConditions.isEmpty());
                stray.clear();
            }
    // The guest row is still there after all the clicks, so no button deleted or renamed it.
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM REZKISI WHERE AD='Liam'").toInt(), 1);
}

TEST_F(FilitreWindow, TheExtraConditionsBoxOpensTheDesignInTheSqlDesigner)
{
    auto w = window();
    QStringList shown;
    // The release opens TFRaporTas modally. This timer, queued before, reads its memo lines and
    // closes it, and the lines are the five lines of the design file.
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<TFRaporTas *>(QApplication::activeModalWidget())) {
            shown = d->memoLines();
            d->close();
        }
    });
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(part<QGroupBox>(w, "GroupBox7"), &click);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown.at(0).startsWith("SELECT R.KNO AS KNO"));
    EXPECT_EQ(shown.at(4), "{[KNO:N] [ODA ] [AD         ] [SOYAD       ] [CITARIHI:D]}");
}

TEST_F(FilitreWindow, ANewReportFormatIsMadeFromTheDesignWhenNoneExists)
{
    auto w = window();
    part<QTabWidget>(w, "PC")->setCurrentWidget(part<QWidget>(w, "Tasarim"));
    ASSERT_TRUE(part<QPushButton>(w, "btnNewReportStyle")->isVisible());
    // With no definition of KONUK.RPR locally or centrally, the button opens the designer on a new
    // definition.
    part<QPushButton>(w, "btnNewReportStyle")->click();
    // No definition of that RPR name here or centrally: the design window opened on a new one.
    EXPECT_EQ(stray, QStringList({ "TFReportingToolMain" }));
    // The maker's store out of reach: the definition is still made from the design.
    stray.clear();
    sdm().dbVORLANE->close();
    // An empty data source makes the central store unreachable. The designer still opens, and the
    // set-up database's RT_REPORTS still has no row for the design.
    sdm().dbVORLANE->setConnectionString("Provider=SQLOLEDB.1;Data Source=;Initial Catalog=YOK");
    part<QPushButton>(w, "btnNewReportStyle")->click();
    EXPECT_EQ(stray, QStringList({ "TFReportingToolMain" }));
    EXPECT_EQ(sdm()
                  .DB
                  ->scalar("SELECT COUNT(*) FROM DARVOSETUP..RT_REPORTS WHERE RPRNAME = ?",
                      { "KONUK.RPR" })
                  .toInt(),
        0);
}

TEST_F(FilitreWindow, ATemplateDesignPrintsOncePerRecordOnItsPrinter)
{
    // A template design has no braced line, so each of its lines is read as fields. It prints once
    // per record on the printer configured for templates.
    folder().writeFile("RPR/ETIKET.SBL",
        "SELECT KNO, ODANO FROM RES WHERE KNO IN (1001, 1002, 1003)\r\n"
        "Oda [ODANO] [KNO:N]\r\n");
    sdm().WriteComputerConfig("Printer", QString::fromUtf8("Şablon Standart Printer"), "Etiket");
    QStringList printers;
    openers::Printing().printList = [&](TFSDM &, const QString &name, db::DataSet *header,
                                        db::DataSet *detail, const QString &printer) {
        // Each call receives the record as its header dataset; no detail is passed, since the
        // expected lines lack ':detail'.
        printers << name + ":" + header->fieldByName("KNO")->asString() + ":" + printer
                + (detail ? ":detail" : "");
        return true;
    };
    auto w = window("ETIKET.SBL");
    // Every line of a template design is a line of fields.
    EXPECT_EQ(w->Fields, QStringList({ "ODANO", "KNO" }));
    setRow(*w, 0, "KNO", "1002");
    outputButton(w, 0)->setChecked(true);
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    // KNO >= 1002 leaves two of the three records.
    EXPECT_EQ(printers, QStringList({ "ETIKET.SBL:1002:Etiket", "ETIKET.SBL:1003:Etiket" }));
}

// A design whose SQL has no WHERE takes no criteria: the report's conditions line and a message
// before the output say they were not applied, and every row is reported.
TEST_F(FilitreWindow, CriteriaADesignCannotTakeAreSaidNotToBeApplied)
{
    // The SQL has no WHERE, so the SOYAD criterion has nowhere to go.
    folder().writeFile("RPR/HEPSI.RPR",
        "SELECT K.AD, K.SOYAD FROM REZKISI K\r\n"
        "3\r\n"
        "                 KONUKLAR\r\n"
        " AD          SOYAD\r\n"
        "{[AD         ] [SOYAD       ]}\r\n");
    auto w = window("HEPSI.RPR");
    outputButton(w, 0)->setChecked(true);
    setRow(*w, 0, "SOYAD", "O'Brien", "O'Brien");
    recorder().clear();
    ASSERT_TRUE(run(*w)) << lastMessage().toStdString();
    EXPECT_EQ(printed, QStringList({ "HEPSI.RPR:0" }));
    EXPECT_GT(rows.size(), 1); // every guest, as the line now says
    // The conditions line marks the criteria as not applied, and one box says so before the
    // output.
    EXPECT_EQ(ReportConditions,
        QString::fromUtf8(" Koşullar (uygulanmadı) : SOYAD: O'Brien .. O'Brien, "));
    ASSERT_EQ(recorder().messages.size(), 1) << recorder().texts().join('\n').toStdString();
    EXPECT_TRUE(recorder().texts().first().contains(QString::fromUtf8("uygulanmadı")));

    // With a WHERE the same row is applied and named as before.
    auto guests = window();
    // The same row on the guest design, which has a WHERE, is applied silently and named as usual.
    outputButton(guests, 0)->setChecked(true);
    setRow(*guests, 0, "SOYAD", "O'Brien", "O'Brien");
    recorder().clear();
    ASSERT_TRUE(run(*guests));
    EXPECT_TRUE(recorder().messages.isEmpty());
    EXPECT_EQ(ReportConditions, QString::fromUtf8(" Koşullar : SOYAD: O'Brien .. O'Brien, "));
}
