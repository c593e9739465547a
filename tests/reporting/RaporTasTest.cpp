// The SQL report designer: the first line runs (refused for the station's own tables, BUGUN as
// the program date, statements reported), the template written from the grid's columns, the
// table structure, stored designs and template files, the report window, the English texts,
// and every control in each state of the window.

#include "reporting/RaporTas.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "reporting/Filitre.h"
#include "tests/output/OutputFormFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/OpenCommandRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowWatch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Column = TFRaporTas::TemplateColumn;

// A part of the window by its component name.
template <class T> T *part(const std::unique_ptr<TFRaporTas> &form, const char *name)
{
    // Searches the whole child tree by object name. A missing part is recorded as a failure that
    // names it, and the null pointer is still handed back to the caller.
    T *p = form->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(p) << name;
    return p;
}

// Each test gets the output fixture's database plus a HAREKET table. File dialogs are answered
// from the files queue and logged in asked, and password prompts are always refused. Every
// replaced hook is put back in TearDown so later tests see the real ones.
class RaporTasTest : public OutputFormFixture
{
protected:
    void SetUp() override
    {
        OutputFormFixture::SetUp();
        // The chooser is a static shared by every designer window, so it is saved here and
        // restored in TearDown rather than left pointing at this fixture.
        m_savedChooser = TFRaporTas::fileChooser();
        TFRaporTas::fileChooser()
            = [this](QWidget *, bool save, const QString &folder, const QString &proposed) {
                  asked << QStringLiteral("%1|%2|%3").arg(save ? "save" : "open", folder, proposed);
                  return files.isEmpty() ? QString() : files.takeFirst();
              };
        m_savedPrompt = openers::PasswordPrompt();
        // Always refusing means no test ever waits on a password dialog.
        openers::PasswordPrompt() = [](const QString &, QString &) { return false; };
        // The BUGUN cases below expect one row for TARIH=BUGUN and none for TARIH>BUGUN. The first
        // row's date must therefore be the program date the fixture sets.
        run(QStringLiteral("CREATE TABLE HAREKET (ID INT NOT NULL PRIMARY KEY, TARIH DATETIME, "
                           "TUTAR FLOAT)"));
        run(QStringLiteral("INSERT INTO HAREKET VALUES (1, '2024-05-17', 10.5)"));
        run(QStringLiteral("INSERT INTO HAREKET VALUES (2, '2024-05-16', 3)"));
    }
    void TearDown() override
    {
        // Restored before the base TearDown so the shared hooks are back before the fixture's own
        // cleanup runs.
        TFRaporTas::fileChooser() = m_savedChooser;
        openers::PasswordPrompt() = m_savedPrompt;
        OutputFormFixture::TearDown();
    }

    // The Modal property is set before show(). An empty sql leaves the memo as the form builds it,
    // and any other text becomes its single line.
    std::unique_ptr<TFRaporTas> designer(const QString &sql = {})
    {
        auto form = std::make_unique<TFRaporTas>();
        form->setProperty("Modal", true);
        if (!sql.isEmpty())
            form->setMemoLines({ sql });
        form->show();
        // Letting the window lay out here means headers, focus and shortcuts exist before a test
        // resizes columns or sends keys.
        QApplication::processEvents();
        return form;
    }
    // Runs a command as the event loop would: false when it ended early.
    static bool act(const std::function<void()> &work)
    {
        const bool done = ui::guarded(work);
        // Flushing queued events makes the command's messages, dialogs and grid changes visible
        // before the test asserts on them.
        QApplication::processEvents();
        return done;
    }
    static void setWidth(TFRaporTas &form, const QString &field, int pixels)
    {
        // The template writer takes column widths from the grid's header in pixels, so tests size
        // the header section of the field's column directly.
        QHeaderView *header = form.DBG->tableView()->horizontalHeader();
        header->resizeSection(form.DBG->columnOf(field), pixels);
    }
    QString logged()
    {
        // Only the SQL traces are read: each row becomes "ISLEM|DEGISIKLIK", rows are in TARIH
        // order and joined by newlines. The result is an empty string when no row exists.
        const auto q = sdm().OpenQuery(
            QStringLiteral("SELECT ISLEM, DEGISIKLIK FROM LOG WHERE [TABLE]='SQL' ORDER BY TARIH"));
        QStringList rows;
        for (q->first(); !q->eof(); q->next())
            rows << q->field(0)->asString() + QLatin1Char('|') + q->field(1)->asString();
        return rows.join(QLatin1Char('\n'));
    }

    QStringList files; // answers of the file dialogs, in order
    // One entry per file dialog asked, as "save|folder|proposed" or "open|folder|proposed", in the
    // order they were asked.
    QStringList asked;

private:
    TFRaporTas::FileChooser m_savedChooser;
    openers::PasswordPromptFn m_savedPrompt;
};

// ---- the template's column lines ----

TEST_F(RaporTasTest, ColumnLinesTakeTheirWidthsAndSlotsFromTheColumns)
{
    // A column and the three pieces its template lines must hold.
    struct Case
    {
        Column column;
        QString caption, rule, slot; // each part without the leading blank
    };
    // The expected widths match pixels divided by 8 with integer division (100 gives 12, 96 gives
    // 12, 80 gives 10), capped at 20 (168 would be 21). The slot's marks follow the type: '$' and
    // ":N" for a float, '>' and ":N" for integer, boolean, smallint and autonumber columns, ":D"
    // for a date.
    const Case cases[] = {
        // A wide column is 20 characters whatever its width in pixels.
        { { "ADI", "Adı", db::ftWideString, 200 }, "Adı" + QString(17, ' '), QString(20, '-'),
            "[ADI" + QString(15, ' ') + "]" },
        // 100 pixels: 12 characters, the slot marks a float as an amount.
        { { "TUTAR", "Tutar", db::ftFloat, 100 }, "Tutar       ", QString(12, '-'),
            "[$TUTAR:N  ]" },
        // Too narrow for its slot: widened to the slot and its brackets; the caption is not cut.
        { { "KODNUMARASI", "Kod Numarası Uzun", db::ftInteger, 40 }, "Kod Numarası Uzun",
            QString(16, '-'), "[>KODNUMARASI:N]" },
        { { "TARIH", "Tarih", db::ftDateTime, 96 }, "Tarih       ", QString(12, '-'),
            "[TARIH:D   ]" },
        { { "AKTIF", "Aktif", db::ftBoolean, 80 }, "Aktif     ", QString(10, '-'), "[>AKTIF:N]" },
        { { "ID", "ID", db::ftAutoInc, 168 }, "ID" + QString(18, ' '), QString(20, '-'),
            "[>ID:N" + QString(13, ' ') + "]" },
    };
    // Each column is checked alone so a failure names the field through the trace.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column.fieldName.toStdString());
        // One column always gives exactly three lines: caption, rule and slot line.
        const QStringList lines = TFRaporTas::TemplateColumnLines({ c.column });
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "  " + c.caption);
        EXPECT_EQ(lines[1], "  " + c.rule);
        // The slot line opens with "{ " and closes with "}", while the caption and rule lines open
        // with two blanks, so all three line up.
        EXPECT_EQ(lines[2], "{ " + c.slot + "}");
    }
    // Columns of 7 pixels or less are left out; the others follow in the order given.
    const QStringList two = TFRaporTas::TemplateColumnLines({
        { "A", "A", db::ftString, 40 },
        { "GIZLI", "Gizli", db::ftString, 7 },
        { "B", "B", db::ftSmallint, 40 },
    });
    // A at 40 pixels is 5 characters. B is also 40 pixels, but its slot "[>B:N]" needs 6, so its
    // caption, rule and slot are all widened to 6. One blank separates the columns.
    EXPECT_EQ(two[0], "  A     B     ");
    EXPECT_EQ(two[1], "  ----- ------");
    EXPECT_EQ(two[2], "{ [A  ] [>B:N]}");
}

TEST_F(RaporTasTest, TemplateIsAppendedFromTheGridAndASecondOneAsksFirst)
{
    // KARTLAR is the fixture's card table; other tests here list three rows from it.
    auto form = designer("SELECT KODU, ADI, FIYAT FROM KARTLAR ORDER BY ID");
    // With no query run yet, the template is refused with one message and the command ends early.
    // The memo keeps only its SQL line.
    EXPECT_FALSE(act([&] { form->SablonOlustur(); }));
    EXPECT_EQ(recorder().texts(), QStringList { "Önce SQL i Yazıp, Çalıştırmalısınız." });
    EXPECT_EQ(form->memoLines().size(), 1);

    ASSERT_TRUE(act([&] { form->SQLCalistir(); }));
    // KODU at 48 pixels gives 6 characters. ADI at 200 is capped at 20 and FIYAT at 100 gives 12.
    setWidth(*form, "KODU", 48);
    setWidth(*form, "ADI", 200);
    setWidth(*form, "FIYAT", 100);
    form->DBG->setColumnCaption("FIYAT", "Fiyat");
    form->DBG->setColumnCaption("KODU", "Kodu");
    form->DBG->setColumnCaption("ADI", "Adı Soyadı");
    QHeaderView *header = form->DBG->tableView()->horizontalHeader();
    // Moving FIYAT to the first visual position shows that the template follows the header's
    // visual order and the grid's captions, not the query's field order.
    header->moveSection(header->visualIndex(form->DBG->columnOf("FIYAT")), 0);
    recorder().clear();
    ASSERT_TRUE(act([&] { form->SablonOlustur(); }));
    // A memo holding only the SQL line counts as having no earlier design, so nothing is asked.
    EXPECT_TRUE(recorder().texts().isEmpty()) << "one line only: no question";

    // The 78 blanks push the date, time and taken-on lines far to the right of the page.
    const QString margin(78, ' ');
    const QStringList block {
        "",
        "Vorlane",
        margin + "Tarih       : [BUGUN   ]",
        margin + "Saat        :   [BUSAAT]",
        margin + "Alındığı T. : [GTARIH  ]",
        "",
        "                         ............      LİSTESİ  ",
        "",
        "",
        "  " + QString("Fiyat").leftJustified(12) + " " + QString("Kodu").leftJustified(6) + " "
            + QString("Adı Soyadı").leftJustified(20),
        "  " + QString(12, '-') + " " + QString(6, '-') + " " + QString(20, '-'),
        "{ [$FIYAT:N  ] [KODU] [ADI" + QString(15, ' ') + "]}",
    };
    // The template is appended under the SQL line; the first line itself is never replaced.
    const QStringList once
        = QStringList { "SELECT KODU, ADI, FIYAT FROM KARTLAR ORDER BY ID" } + block;
    EXPECT_EQ(form->memoLines(), once);

    // A second template asks; No keeps the design, Yes appends a second block.
    recorder().answer(mrNo);
    ASSERT_TRUE(act([&] { form->SablonOlustur(); }));
    EXPECT_EQ(recorder().texts(), QStringList { "Önceki Tasarım Silinmemiş ; Emin misiniz ?  " });
    EXPECT_EQ(form->memoLines().size(), once.size());
    recorder().answer(mrYes);
    ASSERT_TRUE(act([&] { form->SablonOlustur(); }));
    // Yes appends a whole second block after the first, starting with the same blank line and
    // heading.
    EXPECT_EQ(form->memoLines().size(), once.size() + block.size());
    EXPECT_EQ(form->memoLines().mid(once.size(), 2), block.mid(0, 2));
}

// ---- running the first line ----

TEST_F(RaporTasTest, FirstLineRunsRefusedOrAsAStatementOrAsAQuery)
{
    // Each line is run in a fresh window so no query stays open from the case before.
    struct Case
    {
        const char *line;
        const char *message; // the one message, or none
        int rows; // rows listed, -1 for none
    };
    // FOLYOISL, PTARIH, USER and CONFIG are refused whatever the case of the letters or the
    // statement kind. No UserLevel is set in this test, so the UPDATE's success relies on the
    // fixture's level being high enough for statements.
    const Case cases[] = {
        { "UPDATE FOLYOISL SET X=1", "Bu tablolarla bu islemler yapilamaz", -1 },
        { "delete from folyoisl", "Bu tablolarla bu islemler yapilamaz", -1 },
        { "SELECT * FROM PTARIH", "Bu tablolarla bu islemler yapilamaz", -1 },
        { "SELECT * FROM [USER]", "Bu tablolarla bu islemler yapilamaz", -1 },
        { "select * from config", "Bu tablolarla bu islemler yapilamaz", -1 },
        { "UPDATE KARTLAR SET ADI='YENİ' WHERE ID=2", "İşlem Başarıyla Tamamlandı", -1 },
        { "SELECT * FROM KARTLAR", nullptr, 3 },
        { "  select KODU from KARTLAR WHERE ID>1", nullptr, 2 },
        // The condition ends the line: the blank after it lets BUGUN become the date.
        { "SELECT * FROM HAREKET WHERE TARIH=BUGUN", nullptr, 1 },
        { "SELECT * FROM HAREKET WHERE TARIH>BUGUN", nullptr, 0 },
        { "SELECT * FROM HAREKET WHERE TARIH = BUGUN AND ID=1", nullptr, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        auto form = designer(QString::fromUtf8(c.line));
        recorder().clear();
        act([&] { form->SQLCalistir(); });
        EXPECT_EQ(recorder().texts(),
            c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList {});
        // A refused line or a statement leaves the window's query closed. Only a query lists rows.
        if (c.rows < 0) {
            EXPECT_FALSE(form->q->active());
        } else {
            ASSERT_TRUE(form->q->active());
            EXPECT_EQ(form->q->recordCount(), c.rows);
            // The row count label is built as " Listelenen  : " followed by the number of rows.
            EXPECT_EQ(
                part<QLabel>(form, "RCLABEL")->text(), " Listelenen  : " + QString::number(c.rows));
        }
    }
    // The UPDATE really reached the database and was not only reported.
    EXPECT_EQ(sdm().DB->scalar("SELECT ADI FROM KARTLAR WHERE ID=2").toString(), "YENİ");
    // Each query and statement leaves its trace; refusals none.
    EXPECT_EQ(logged().split('\n').size(), 6);
    // The trace holds the statement with its quote marks removed: 'YENİ' is stored as YENİ.
    EXPECT_TRUE(logged().contains("UPDDEL|UPDATE KARTLAR SET ADI=YENİ WHERE ID=2"));
    // Queries are traced under UPDDEL too, and BUGUN is already replaced by the date in the stored
    // text.
    EXPECT_TRUE(logged().contains("UPDDEL|SELECT * FROM HAREKET WHERE TARIH="));
}

TEST_F(RaporTasTest, AStatementRunsOnlyAboveLevelSixAndLeavesItsTraceFirst)
{
    // Fifty rows make a deletion countable: ID < 30 removes 29 rows and leaves 21.
    run(QStringLiteral("CREATE TABLE BIG (ID INT NOT NULL PRIMARY KEY)"));
    for (int id = 1; id <= 50; ++id)
        run(QStringLiteral("INSERT INTO BIG VALUES (?)"), { id });
    struct Case
    {
        const char *line;
        int level;
        const char *message; // contained in the one message; none when null
        bool traced; // a LOG row with the text
        int big; // rows of BIG afterwards
        int listed; // rows listed, -1 for none
    };
    // Levels 1 and 6 are both refused, so statements need level 7. A query followed by a statement
    // counts as a statement, even when a ";" inside a comment comes first. Refusals leave no
    // trace. A failing query or statement is still traced, and its message names the missing
    // table.
    const Case cases[] = {
        { "DELETE FROM BIG WHERE ID < 30", 1, "Yetki Seviyeni Yetersiz !", false, 50, -1 },
        { "DELETE FROM BIG WHERE ID < 30", 6, "Yetki Seviyeni Yetersiz !", false, 50, -1 },
        { "SELECT ID FROM BIG; DELETE FROM BIG WHERE ID < 30", 1, "Yetki Seviyeni Yetersiz !",
            false, 50, -1 },
        { "SELECT ID FROM BIG /* ; */; DELETE FROM BIG WHERE ID < 30", 6,
            "Yetki Seviyeni Yetersiz !", false, 50, -1 },
        { "CREATE TABLE YENI (ID INT)", 1, "Yetki Seviyeni Yetersiz !", false, 50, -1 },
        { "UPDATE KARTLAR SET ADI = 'X'", 3, "Yetki Seviyeni Yetersiz !", false, 50, -1 },
        // Queries stay open to every level that reaches the window.
        { "WITH x AS (SELECT ID FROM BIG WHERE ID < 5) SELECT * FROM x", 1, nullptr, true, 50, 4 },
        { "SELECT * FROM BIG WHERE ID < 30", 1, nullptr, true, 50, 29 },
        { "SELECT * FROM YOK_TABLO", 1, "YOK_TABLO", true, 50, -1 },
        // The trace goes in before the statement, so a failing one leaves it too.
        { "DELETE FROM YOK_TABLO", 7, "YOK_TABLO", true, 50, -1 },
        { "DELETE FROM BIG WHERE ID < 30", 7, "İşlem Başarıyla Tamamlandı", true, 21, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.level));
        // UserLevel is set before the window opens, since each case builds its own designer.
        UserLevel = c.level;
        auto form = designer(QString::fromUtf8(c.line));
        recorder().clear();
        // An empty log must count as zero, so the newline count plus one is used only when some
        // text exists.
        const auto traces = [this] {
            const QString t = logged();
            return t.isEmpty() ? 0 : t.count('\n') + 1;
        };
        const qsizetype before = traces();
        act([&] { form->SQLCalistir(); });
        const QStringList texts = recorder().texts();
        if (c.message) {
            ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
            // An engine's reason is a detail of the message, not its text.
            const QString said = texts.first() + u' ' + recorder().messages.first().details;
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.message))) << said.toStdString();
        } else {
            EXPECT_EQ(texts, QStringList {});
        }
        // A traced case adds exactly one LOG row; nothing adds two.
        EXPECT_EQ(traces() - before, c.traced ? 1 : 0);
        const QString after = logged();
        if (c.traced) {
            // The stored text is the line followed by one blank, which the run appends to the
            // first line.
            EXPECT_TRUE(after.contains("UPDDEL|" + QString::fromUtf8(c.line) + ' '))
                << after.toStdString();
        }
        EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM BIG").toInt(), c.big);
        // The level 1 CREATE TABLE never ran, so YENI does not exist after any case.
        EXPECT_FALSE(sdm().DB->tableExists("YENI"));
        EXPECT_EQ(form->q->active(), c.listed >= 0);
        if (c.listed >= 0) {
            EXPECT_EQ(form->q->recordCount(), c.listed);
        }
    }
    // The level 3 UPDATE changed no card.
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM KARTLAR WHERE ADI = 'X'").toInt(), 0);
}

// A statement that begins, ends or saves a transaction would leave the connection in one it does
// not know of: everything stored after it would be acknowledged and rolled back at exit.
TEST_F(RaporTasTest, TransactionStatementsAreRefusedAndLeaveNoTransactionOpen)
{
    run(QStringLiteral("CREATE TABLE BIG (ID INT NOT NULL PRIMARY KEY)"));
    // Level 7 may run statements, so the refusal seen here comes from the transaction words and
    // not from the level.
    UserLevel = 7;
    for (const char *line : { "BEGIN", "BEGIN EXCLUSIVE", "begin immediate transaction",
             "SAVEPOINT a", "/* yorum */ BEGIN TRANSACTION", "COMMIT", "END", "ROLLBACK",
             "RELEASE a", "INSERT INTO BIG VALUES (1); BEGIN" }) {
        SCOPED_TRACE(line);
        auto form = designer(QString::fromUtf8(line));
        recorder().clear();
        // Every line is refused before it runs, including the INSERT followed by BEGIN, which also
        // leaves BIG empty.
        EXPECT_FALSE(act([&] { form->SQLCalistir(); }));
        EXPECT_EQ(recorder().texts(), QStringList { TFRaporTas::TransactionRefusalText() });
        // What the station stores next reaches the file at once, as another program sees.
        run(QStringLiteral("INSERT INTO BIG VALUES (?)"), { 1 });
        // A second connection to the same file sees only what the station has committed. A count
        // of 1 therefore shows that no transaction was left open.
        db::Connection other;
        other.setBaseFolder(sdm().DB->baseFolder());
        other.setConnectionString(sdm().DB->connectionString());
        other.open();
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM BIG").toInt(), 1);
        other.close();
        // Emptying BIG keeps the expected count at 1 for the next line.
        run(QStringLiteral("DELETE FROM BIG"));
    }
}

TEST_F(RaporTasTest, OnlyTheFirstLineRunsAndAFailureKeepsTheDesign)
{
    auto form = designer();
    // The second line would fail, so a listing of one row proves only the first line ran.
    form->setMemoLines({ "SELECT KODU FROM KARTLAR WHERE ID=1", "SELECT * FROM YOKTABLO" });
    ASSERT_TRUE(act([&] { form->SQLCalistir(); }));
    EXPECT_EQ(form->q->recordCount(), 1);
    // The title box is filled from the query's table as "<table> Listesi".
    EXPECT_EQ(part<QLineEdit>(form, "EBaslik")->text(), "KARTLAR Listesi");

    form->setMemoLines({ "SELECT * FROM YOKTABLO", "x" });
    recorder().clear();
    // The failing query ends the command early. Its message carries the engine's reason naming
    // YOKTABLO in the details.
    EXPECT_FALSE(act([&] { form->SQLCalistir(); }));
    EXPECT_FALSE(recorder().texts().isEmpty());
    ASSERT_FALSE(recorder().messages.isEmpty());
    EXPECT_TRUE(recorder().messages.first().details.contains("YOKTABLO"))
        << recorder().messages.first().details.toStdString();
    // Both lines stay, query and text, so the user can fix the failing design.
    EXPECT_EQ(form->memoLines(), QStringList({ "SELECT * FROM YOKTABLO", "x" }));
    EXPECT_FALSE(form->q->active());
    // The title from the earlier successful run is left as it was.
    EXPECT_EQ(part<QLineEdit>(form, "EBaslik")->text(), "KARTLAR Listesi");
}

TEST_F(RaporTasTest, TodayMacroBecomesTheDateOnlyWhereItStandsAsAValue)
{
    const QString d = "'2024-05-17'";
    // BUGUN followed by a blank becomes the date plus a blank, and the blank already there is
    // kept, hence two blanks after the date.
    EXPECT_EQ(TFRaporTas::ReplaceTodayMacro("WHERE T=BUGUN ", d), "WHERE T=" + d + "  ");
    // A closing parenthesis also ends the word: "(T=BUGUN)" gives the date, a blank and then ")".
    EXPECT_EQ(TFRaporTas::ReplaceTodayMacro("(T=BUGUN)", d), "(T=" + d + " )");
    EXPECT_EQ(TFRaporTas::ReplaceTodayMacro("T>BUGUN AND T = BUGUN ", d),
        "T>" + d + "  AND T = " + d + "  ");
    // BUGUNKU is another word, so it is left untouched.
    EXPECT_EQ(TFRaporTas::ReplaceTodayMacro("SELECT BUGUNKU FROM X", d), "SELECT BUGUNKU FROM X");
    EXPECT_TRUE(TFRaporTas::IsQueryText("   select 1"));
    EXPECT_TRUE(TFRaporTas::IsQueryText("TRANSFORM SUM(X)"));
    // Three leading blanks still mark a query, but five do not.
    EXPECT_FALSE(TFRaporTas::IsQueryText("     SELECT 1"));
    // Only the leading word decides; a SELECT inside an UPDATE does not make it a query.
    EXPECT_FALSE(TFRaporTas::IsQueryText("UPDATE X SET A=(SELECT 1)"));
}

// ---- table structure ----

TEST_F(RaporTasTest, TableStructureReplacesTheDesignWithTheFieldsAndTheirTypes)
{
    // Names are padded to 16 characters and followed by " :  " and the type. A 16-character name
    // is not cut. A time shows as Date, a GUID as UnKnown, an autonumber as AutoNumber, and a wide
    // string shows its size.
    const QStringList lines = TFRaporTas::TableStructureLines("T",
        { { "KODU", db::ftWideString, 10 }, { "UZUNALANADI_1234", db::ftInteger, 0 },
            { "TARIH", db::ftTime, 0 }, { "X", db::ftGuid, 0 }, { "N", db::ftAutoInc, 0 } });
    EXPECT_EQ(lines,
        QStringList({ "T", "", "", "Field Name          Field Type ",
            "---------------     ------------", "KODU            :  String(10)",
            "UZUNALANADI_1234 :  Integer", "TARIH           :  Date", "X               :  UnKnown",
            "N               :  AutoNumber" }));

    auto form = designer("SELECT 1");
    // The box takes the name in lower case. The structure below shows it as KARTLAR, the table's
    // own spelling.
    part<QComboBox>(form, "tableCB")->setEditText("kartlar");
    recorder().answer(mrNo);
    // No keeps the design. Because the question comes first, nothing is written before the user
    // agrees.
    ASSERT_TRUE(act([&] { part<QPushButton>(form, "BitBtn2")->click(); }));
    EXPECT_EQ(recorder().texts(),
        QStringList { "Tablo Yapısı Tasarım Alanına Yazdırılacaktır ; Emin misiniz ?" });
    EXPECT_EQ(form->memoLines(), QStringList { "SELECT 1" });
    recorder().clear();
    ASSERT_TRUE(act([&] { part<QPushButton>(form, "BitBtn2")->click(); }));
    const QStringList shown = form->memoLines();
    // Five heading lines precede one line per field of KARTLAR.
    ASSERT_EQ(shown.size(), 10) << shown.join('\n').toStdString();
    EXPECT_EQ(shown[0], "KARTLAR");
    EXPECT_EQ(shown[5], "ID              :  Integer");
    EXPECT_TRUE(shown[6].startsWith("KODU            :  String(")) << shown[6].toStdString();
    EXPECT_EQ(shown[8], "FIYAT           :  Float");
    // Besides writing the structure, the button lists the table's rows in the grid.
    EXPECT_EQ(form->q->recordCount(), 3);

    // A name that is no table of the database never reaches the SQL.
    part<QComboBox>(form, "tableCB")->setEditText("KARTLAR; DROP TABLE KARTLAR");
    recorder().clear();
    EXPECT_FALSE(act([&] { form->BitBtn1Click(); }));
    EXPECT_EQ(recorder().texts(), QStringList { "Lütfen Listeden Bir Tablo Seçiniz" });
    EXPECT_TRUE(sdm().DB->tableExists("KARTLAR"));
}

// ---- stored designs and template files ----

TEST_F(RaporTasTest, DesignStoresTheSqlAndTheGridAndOpensThemAgain)
{
    const QString sql = "SELECT ID, KODU, ADI FROM KARTLAR ORDER BY ID";
    QString path;
    {
        auto form = designer(sql);
        ASSERT_TRUE(act([&] { form->SQLCalistir(); }));
        // The hidden ID column and ADI's width of 222 pixels must come back when the design is
        // opened.
        form->DBG->setColumnVisible(form->DBG->columnOf("ID"), false);
        setWidth(*form, "ADI", 222);
        part<QLineEdit>(form, "EBaslik")->clear();
        // An empty title refuses the save and ends the command early.
        EXPECT_FALSE(act([&] { form->AKaydetExecute(); }));
        EXPECT_EQ(recorder().texts().value(0), "Lütfen Rapor Adını/Başlığını Giriniz");

        // The path parts in the title must not lead outside the designs folder.
        part<QLineEdit>(form, "EBaslik")->setText("Kart/../../Listesi");
        recorder().clear();
        ASSERT_TRUE(act([&] { part<QAction>(form, "AKaydet")->trigger(); }));
        EXPECT_EQ(recorder().texts(),
            QStringList { "Kart/../../Listesi Adlı Rapor Tasarımı Saklanacak ; Emin misiniz ?" });
        path = form->DesignPath(part<QLineEdit>(form, "EBaslik")->text());
        // The design file lands directly in RprX whatever the title holds.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(this->path("RprX")).absolutePath());
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        // The SQL is stored under the "Rapor Tasarim" section of an INI file, key SQL.
        EXPECT_EQ(ini::IniFile(path).readString("Rapor Tasarim", "SQL"), sql);

        // Once stored, a second save asks before it writes over it; No keeps the old one.
        form->setMemoLines({ "SELECT KODU FROM KARTLAR" });
        recorder().clear();
        // Yes confirms the save question and No refuses the overwrite question that follows it.
        recorder().answer(mrYes);
        recorder().answer(mrNo);
        ASSERT_TRUE(act([&] { part<QAction>(form, "AKaydet")->trigger(); }));
        EXPECT_EQ(recorder().texts().value(1),
            "Kart/../../Listesi Eski Tasarımın Üzerine Kopyalanacak ; Emin misiniz ?");
        // The refused overwrite leaves the file holding the first SQL.
        EXPECT_EQ(ini::IniFile(path).readString("Rapor Tasarim", "SQL"), sql);
    }
    auto form = designer();
    // The path is queued before the trigger, so the open dialog returns it.
    files << path;
    ASSERT_TRUE(act([&] { part<QAction>(form, "AYukle")->trigger(); }));
    // The open dialog starts in the RprX folder.
    EXPECT_TRUE(asked.value(0).startsWith("open|" + this->path("RprX")))
        << asked.value(0).toStdString();
    EXPECT_EQ(form->memoLines(), QStringList { sql });
    // After opening, the title box holds the file's name, not the title typed when the design was
    // saved.
    EXPECT_EQ(part<QLineEdit>(form, "EBaslik")->text(), QFileInfo(path).fileName());
    // Opening a design also runs its SQL and puts back the grid's hidden columns and widths.
    ASSERT_TRUE(form->q->active());
    EXPECT_EQ(form->q->recordCount(), 3);
    EXPECT_FALSE(form->DBG->columnVisible(form->DBG->columnOf("ID")));
    EXPECT_TRUE(form->DBG->columnVisible(form->DBG->columnOf("KODU")));
    EXPECT_EQ(form->DBG->columnWidth(form->DBG->columnOf("ADI")), 222);
    // Cancelled: nothing changes.
    ASSERT_TRUE(act([&] { part<QAction>(form, "AYukle")->trigger(); }));
    EXPECT_EQ(form->memoLines(), QStringList { sql });
}

TEST_F(RaporTasTest, TemplateFilesSaveAndOpenAsTheirLines)
{
    const QStringList design { "SELECT * FROM KARTLAR", "", "  Kodu  Adı", "{ [KODU] [ADI]}" };
    auto form = designer();
    form->setMemoLines(design);
    const QString file = path("Rpr/KARTLAR.RPR");
    QDir().mkpath(path("Rpr"));
    files << file;
    ASSERT_TRUE(act([&] { part<QAction>(form, "TasarimiKaydet1")->trigger(); }));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A template file is the memo's lines in UTF-8, each ended by CR LF, the last one included.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), design.join("\r\n") + "\r\n");

    auto other = designer("eski");
    files << file;
    ASSERT_TRUE(act([&] { part<QAction>(other, "RaporuSec1")->trigger(); }));
    EXPECT_EQ(other->memoLines(), design);
    // Opening a template sets the memo's fixed-width font, so the columns line up.
    EXPECT_EQ(part<QPlainTextEdit>(other, "MM")->font().family(), "Lucida Console");
    // F5 proposes the file F1 opened, in the user's report folder.
    ASSERT_TRUE(act([&] { part<QAction>(other, "TasarimiKaydet1")->trigger(); }));
    // Saving proposes the name of the file last opened, in the user's report folder from
    // GetRprFolder.
    EXPECT_EQ(asked.last(), "save|" + sdm().GetRprFolder() + "|KARTLAR.RPR");
}

// ---- the report ----

TEST_F(RaporTasTest, ReportWritesTheDesignUnderTheUserAndShowsTheReportWindow)
{
    const QStringList design { "SELECT * FROM KARTLAR", "{ [KODU]}" };
    struct Case
    {
        QString user;
        QString file;
    };
    // The file name comes from the user: longer names keep 8 characters, an empty user becomes
    // "Rapor", and path parts are dropped.
    const Case cases[] = {
        { "AYSE", "AYSE" },
        { "MUHASEBECI01", "MUHASEBE" },
        { "", "Rapor" },
        { "../../x", "x" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // The user name is set before the window opens so the report file takes it.
        sdm().User = c.user;
        auto form = designer();
        form->setMemoLines(design);
        QString shownName;
        // RaporAdi is read while the report window is shown, since the window is gone afterwards.
        WindowWatch report("FFilitre",
            [&shownName](QDialog *d) { shownName = static_cast<TFFilitre *>(d)->RaporAdi; });
        ASSERT_TRUE(act([&] { part<QAction>(form, "RaporuGoster1")->trigger(); }));
        EXPECT_EQ(report.shown, 1);
        if (c.user.isEmpty()) {
            // An empty user is replaced by "Rapor" on the station itself, not only in the file
            // name.
            EXPECT_EQ(sdm().User, "Rapor");
        }
        EXPECT_EQ(shownName, c.file);
        QFile file(sdm().GetRprFolder() + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // The report file holds the memo exactly, in the same CR LF form as a saved template.
        EXPECT_EQ(QString::fromUtf8(file.readAll()), design.join("\r\n") + "\r\n");
    }
}

// ---- English texts ----

TEST_F(RaporTasTest, EnglishTextsReplaceCaptionsAndWordsAndAreRemembered)
{
    auto form = designer("SELECT KODU, ADI FROM KARTLAR");
    const QStringList design {
        "SELECT KODU, ADI FROM KARTLAR",
        "Kart Raporu",
        "",
        "  Kart Listesi",
        "",
        "  Kodu   Adı       ",
        "  ------ ----------",
        "{ [KODU] [ADI     ]}",
    };
    form->setMemoLines(design);
    // Unknown prompts are answered with themselves. An empty answer for "Raporu" keeps the word
    // and is not stored.
    const QMap<QString, QString> english {
        { "Kodu", "Code" }, { "Adı", "Name" }, { "Kart Listesi", "Card List" }, { "Kart", "Card" },
        { "Raporu", "" }, // an empty answer keeps the word
    };
    QStringList prompts;
    bool sameForAll = false;
    QTimer answerer;
    // The dialogs are modal, so a timer firing every 5 ms answers each visible ReplaceTextDialog
    // from inside its event loop.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || dialog->objectName() != "ReplaceTextDialog" || !dialog->isVisible())
                continue;
            EXPECT_EQ(dialog->windowTitle(), "EN Translation");
            const QString prompt = dialog->findChild<QLabel *>("Prompt")->text();
            prompts << prompt;
            dialog->findChild<QLineEdit *>("Edit")->setText(english.value(prompt, prompt));
            dialog->findChild<QCheckBox *>("ReplaceAll")->setChecked(sameForAll);
            dialog->accept();
        }
    });
    answerer.start(5);
    ASSERT_TRUE(act([&] { part<QAction>(form, "DilDegistir1")->trigger(); }));
    // The caption line above the rule is asked first, right to left, and then the other text lines
    // above it. The SQL line and the slot line are never asked.
    EXPECT_EQ(prompts, QStringList({ "Adı", "Kodu", "Kart Listesi", "Kart", "Raporu" }));
    const QStringList shown = form->memoLines();
    EXPECT_EQ(shown[5], "  Code   Name      ");
    // The replaced caption keeps the line's layout as the translation pass writes it.
    EXPECT_EQ(shown[3], QString(7, ' ') + "Card List   ");
    // The empty answer kept "Raporu" while "Kart" was replaced, so words are replaced one by one.
    EXPECT_EQ(shown[1], "Card Raporu");
    EXPECT_EQ(shown[6], design[6]);
    EXPECT_EQ(shown[7], design[7]);
    EXPECT_EQ(shown[0], design[0]);
    // The translations are the dictionary's now, and offered next time.
    EXPECT_EQ(sdm().LookupSentenceTranslation("Kodu", "EN"), "Code");
    // Four translations are stored as translated; the empty answer for "Raporu" is not among them.
    EXPECT_EQ(
        sdm()
            .DBSetup->scalar("SELECT COUNT(*) FROM LANGSENTD WHERE LANGCODE='EN' AND TRANSLATED=1")
            .toInt(),
        4);

    // "Tüm aynı kelimeleri değiştir": the same caption is asked once in a pass.
    prompts.clear();
    sameForAll = true;
    // The same caption appears twice above a rule, so with "replace all" checked it is asked only
    // once.
    form->setMemoLines({ "SELECT 1", "  Adı   Adı   ", "  ----- -----" });
    ASSERT_TRUE(act([&] { part<QAction>(form, "DilDegistir1")->trigger(); }));
    EXPECT_EQ(prompts, QStringList { "Adı" });
    // Each six-character caption cell stays six characters: "Adı   " becomes "Name  ".
    EXPECT_EQ(form->memoLines().value(1), "  Name  Name  ");
    sameForAll = false;

    // No rule line: nothing is asked and nothing changes.
    prompts.clear();
    // Without a line of dashes there is no caption line to translate.
    form->setMemoLines({ "SELECT 1", "Kodu Adı", "= = =" });
    ASSERT_TRUE(act([&] { part<QAction>(form, "DilDegistir1")->trigger(); }));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(form->memoLines(), QStringList({ "SELECT 1", "Kodu Adı", "= = =" }));
}

// ---- a query from a table ----

TEST_F(RaporTasTest, EnterInTheTableBoxBuildsRunsAndShowsTheReportStepByStep)
{
    auto form = designer("eski metin");
    WindowWatch report("FFilitre");
    // The user takes every field.
    auto takeAll = [](QDialog *d) {
        d->findChild<QCheckBox *>("Hepsi")->setChecked(true);
        d->findChild<QPushButton *>("OkBtn")->click();
    };
    // The dialog hook must be set up before the key, since the field chooser opens during the
    // Enter handling.
    whenDialogShows("FAlanSec", takeAll);
    part<QComboBox>(form, "tableCB")->setEditText("KARTLAR");
    part<QComboBox>(form, "tableCB")->lineEdit()->setFocus();
    // Return goes to the combo box's own line edit, which is where the sequence is started.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(part<QComboBox>(form, "tableCB")->lineEdit(), &enter);
    QApplication::processEvents();
    // With no answers queued, every question is taken as Yes, so all five steps run in order.
    EXPECT_EQ(recorder().texts(),
        QStringList({ "SQL Yeniden Oluşturulacaktır ; Emin misiniz ?",
            "SQL Oluşturuldu, Çalıştırılacaktır ; Devam Edilsin mi ?",
            "SQL Çalıştırıldı, Rapor Şablonu Oluşturulacaktır ; Devam Edilsin mi ?",
            "Rapor Tasarımı Tamamlandı , Rapor Örneğini Görmek İster misiniz ?",
            "Gerekli Değişiklikleri Yaptıktan Sonra Tasarımı Kaydetmeyi Unutmayınız" }));
    // The built SQL keeps a "WHERE 1=1 " tail, with a trailing blank, for conditions added later.
    EXPECT_EQ(form->memoLines().value(0), "SELECT * FROM KARTLAR WHERE 1=1 ");
    EXPECT_EQ(form->q->recordCount(), 3);
    // One SQL line plus the twelve template lines for the chosen fields.
    EXPECT_EQ(form->memoLines().size(), 13);
    EXPECT_EQ(report.shown, 1);

    // A No ends the sequence where it is asked.
    recorder().clear();
    recorder().answer(mrYes);
    // Yes to rebuilding the SQL and No to running it stops the sequence after the second question.
    recorder().answer(mrNo);
    whenDialogShows("FAlanSec", takeAll);
    QApplication::sendEvent(part<QComboBox>(form, "tableCB")->lineEdit(), &enter);
    QApplication::processEvents();
    EXPECT_EQ(recorder().texts().size(), 2);
    // The rebuilt SQL replaced the old design, but nothing was run, so no template was appended.
    EXPECT_EQ(form->memoLines(), QStringList { "SELECT * FROM KARTLAR WHERE 1=1 " });
    // A name the list does not have does nothing.
    recorder().clear();
    part<QComboBox>(form, "tableCB")->setEditText("YOKTABLO");
    QApplication::sendEvent(part<QComboBox>(form, "tableCB")->lineEdit(), &enter);
    QApplication::processEvents();
    // An unknown table name is ignored without any message.
    EXPECT_TRUE(recorder().texts().isEmpty());
}

// ---- opened from a standard form ----

TEST_F(RaporTasTest, StandardFormsOpenTheDesignerOverTheirList)
{
    QString memo;
    // While the designer is shown, the global FRaporTas must point at it. The memo's text is
    // caught before the window closes.
    WindowWatch watch("FRaporTas", [&memo](QDialog *d) {
        memo = d->findChild<QPlainTextEdit *>("MM")->toPlainText();
        EXPECT_EQ(FRaporTas, d);
    });
    EXPECT_TRUE(links::OpenReportDesigner(nullptr, "SELECT *\r\nFROM KARTLAR"));
    EXPECT_EQ(watch.shown, 1);
    // The CR LF inside the given SQL becomes a single blank, so the whole list SQL is one first
    // line.
    EXPECT_EQ(memo, "SELECT * FROM KARTLAR");
    // The global is cleared once the designer has closed.
    EXPECT_EQ(FRaporTas, nullptr);
}

TEST_F(RaporTasTest, CloseAsksOnlyWhenTheOpenersSqlWasChanged)
{
    // Esc (the only way out without a window manager) used to drop the typed SQL unasked.
    for (const bool byEsc : { false, true }) {
        SCOPED_TRACE(byEsc ? "Esc" : "Kapat");
        struct Case
        {
            const char *name;
            QString typed; // keys pressed in the memo; "\b" is Backspace
            bool asks;
        };
        const Case cases[] = {
            { "untouched", "", false },
            { "typed", " WHERE ID=1", true },
            { "typed and taken back", "X\b", false },
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            recorder().clear();
            bool openAfterNo = false;
            bool closed = false;
            WindowWatch watch("FRaporTas", [&](QDialog *d) {
                auto *memo = d->findChild<QPlainTextEdit *>("MM");
                memo->moveCursor(QTextCursor::End);
                for (QChar ch : c.typed) {
                    // Letters are sent with their upper-case key code and the character as text,
                    // as a keyboard would send them.
                    const int key
                        = ch == u'\b' ? int(Qt::Key_Backspace) : int(ch.toUpper().unicode());
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        ch == u'\b' ? QString() : QString(ch));
                    QApplication::sendEvent(memo, &press);
                }
                auto *button = d->findChild<QAbstractButton *>("ToolButton5");
                const auto close = [&] {
                    if (!byEsc) {
                        button->click();
                        return;
                    }
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    // Esc can end the close early when refused, so it runs guarded like any other
                    // command.
                    ui::guarded([&] { QApplication::sendEvent(d, &esc); });
                };
                // The first close is refused with No and must leave the window open. Yes is then
                // queued for the second close.
                if (c.asks) {
                    recorder().answer(mrNo);
                    close();
                    openAfterNo = d->isVisible();
                    recorder().answer(mrYes);
                }
                close();
                // Visibility after the last close tells whether the window really went away.
                closed = !d->isVisible();
            });
            EXPECT_TRUE(links::OpenReportDesigner(nullptr, "SELECT * FROM KARTLAR"));
            EXPECT_EQ(watch.shown, 1);
            EXPECT_TRUE(closed);
            if (c.asks) {
                EXPECT_TRUE(openAfterNo);
                // Both closes ask the same question, once refused and once accepted.
                EXPECT_EQ(recorder().texts(),
                    QStringList(2,
                        "Kapatılınca Kaydetmediğiniz Değişiklikler Kaybolacaktır  ; Emin "
                        "misiniz ?"));
            } else {
                // Typing a letter and taking it back with Backspace counts as no change, so the
                // check compares the text with the opener's SQL.
                EXPECT_TRUE(recorder().texts().isEmpty())
                    << recorder().texts().join("|").toStdString();
            }
        }
    }
}

TEST_F(RaporTasTest, SavedOrLoadedTemplateCountsAsUnchanged)
{
    auto form = designer("SELECT ID, KODU FROM KARTLAR");
    // markMemoSaved makes the current text the baseline that memoChanged compares against.
    form->markMemoSaved();
    EXPECT_FALSE(form->memoChanged());
    ASSERT_TRUE(act([&] { form->SQLCalistir(); }));
    ASSERT_TRUE(act([&] { form->SablonOlustur(); }));
    EXPECT_TRUE(form->memoChanged()) << "a template written into the memo is a change";
    const QString file = path("Rpr/KAYIT.RPR");
    QDir().mkpath(path("Rpr"));
    files << file;
    // Saving a template file moves the baseline to the saved text.
    ASSERT_TRUE(act([&] { form->SablonKaydet(); }));
    EXPECT_FALSE(form->memoChanged());
    form->setMemoLines({ "SELECT 1" });
    EXPECT_TRUE(form->memoChanged());
    files << file;
    // Opening a template file also sets the baseline, so the loaded text counts as unchanged.
    ASSERT_TRUE(act([&] { form->RaporSec(); }));
    EXPECT_FALSE(form->memoChanged());
}

// ---- every control in every state ----

enum class State { Empty, Run, Template, Error };

TEST_F(RaporTasTest, EveryControlMenuEntryAndKeyInEveryState)
{
    // Open commands are recorded under the test folder, so no outside program starts.
    OpenCommandRecorder opener(folder());
    openers::PrintingFns savedPrinting = openers::Printing();
    QStringList exported;
    // Export only records the title it was given, and its empty result is the value the designer
    // receives back.
    openers::Printing().exportToExcelOrCsv = [&exported](db::DataSet *, const QString &title) {
        exported << title;
        return QString();
    };
    // Windows that wait on their user are closed as they show; any other is a stray.
    const QStringList expected { "FFilitre", "GridOnizleme", "FD", "FAlanSec",
        "ReplaceTextDialog" };
    QStringList stray;
    QTimer watch;
    // Every 20 ms the active modal window is rejected unless it is the designer itself.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (modal->objectName() == "FRaporTas")
                return;
            if (!expected.contains(modal->objectName()))
                stray << modal->objectName() + ":" + modal->metaObject()->className();
            modal->reject();
        }
    });
    watch.start(20);
    // Each state starts from a fresh window. Empty clears the memo, Run lists KARTLAR, Template
    // adds a template, and Error runs a missing table. The recorder is emptied so only the
    // control's own messages are checked.
    auto formIn = [&](State state) {
        auto form = designer("SELECT ID, KODU, FIYAT FROM KARTLAR");
        part<QComboBox>(form, "tableCB")->setEditText("KARTLAR");
        if (state == State::Empty)
            part<QPlainTextEdit>(form, "MM")->clear();
        if (state == State::Run || state == State::Template) {
            EXPECT_TRUE(act([&] { form->SQLCalistir(); }));
        }
        if (state == State::Template) {
            EXPECT_TRUE(act([&] { form->SablonOlustur(); }));
        }
        if (state == State::Error) {
            form->setMemoLines({ "SELECT * FROM YOKTABLO" });
            act([&] { form->SQLCalistir(); });
        }
        recorder().clear();
        return form;
    };
    // After each control, no stray window may have shown. No message may carry a raw std::
    // exception text or the not-yet-available text, and the grid must still exist.
    auto check = [&](TFRaporTas &form, const QString &what) {
        SCOPED_TRACE(what.toStdString());
        EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
        stray.clear();
        for (const QString &t : recorder().texts()) {
            EXPECT_FALSE(t.contains("std::")) << t.toStdString();
            EXPECT_FALSE(t.contains("henüz kullanılamıyor")) << t.toStdString();
        }
        EXPECT_NE(form.DBG, nullptr);
    };
    QStringList buttons;
    QStringList actions;
    {
        auto probe = formIn(State::Empty);
        // Only named buttons count that are not Qt's internal "qt_" parts, are visible in the
        // designer's own window, and lie outside the grid.
        for (QAbstractButton *b : probe->findChildren<QAbstractButton *>())
            if (!b->objectName().isEmpty() && !b->objectName().startsWith("qt_")
                && b->isVisibleTo(probe.get()) && b->window() == probe.get()
                && !probe->DBG->isAncestorOf(b))
                buttons << b->objectName();
        // Direct child actions only, so actions owned by menus or the grid are left out.
        for (QAction *a : probe->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (!a->objectName().isEmpty())
                actions << a->objectName();
    }
    EXPECT_GE(buttons.size(), 20) << buttons.join(", ").toStdString();
    // The count pins the action set, so an added or removed entry makes this test fail until it is
    // checked too.
    EXPECT_EQ(actions.size(), 27) << actions.join(", ").toStdString();
    const int keys[] = { Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6 };
    for (State state : { State::Empty, State::Run, State::Template, State::Error }) {
        const QString name = QString::number(int(state));
        for (const QString &button : buttons) {
            auto form = formIn(state);
            auto *b = form->findChild<QAbstractButton *>(button);
            ASSERT_TRUE(b) << button.toStdString();
            // A disabled button cannot be clicked in that state, so it is skipped rather than
            // failed.
            if (!b->isEnabled())
                continue;
            b->click();
            QApplication::processEvents();
            check(*form, name + " button " + button);
        }
        for (const QString &action : actions) {
            auto form = formIn(state);
            // Every entry is triggered even when disabled, to show no state makes it fail.
            form->findChild<QAction *>(action)->trigger();
            QApplication::processEvents();
            check(*form, name + " entry " + action);
        }
        for (int key : keys) {
            auto form = formIn(state);
            QApplication::setActiveWindow(form.get());
            part<QPlainTextEdit>(form, "MM")->setFocus();
            int fired = 0;
            // Exactly one action must carry each key's shortcut and fire, so a key is neither dead
            // nor doubled.
            for (QAction *a : form->findChildren<QAction *>())
                if (a->shortcut() == QKeySequence(key))
                    QObject::connect(a, &QAction::triggered, [&fired] { ++fired; });
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(part<QPlainTextEdit>(form, "MM"), &down);
            QApplication::processEvents();
            EXPECT_EQ(fired, 1);
            // The key is named F1 to F6 from its offset from Qt::Key_F1.
            check(*form, name + " key F" + QString::number(key - Qt::Key_F1 + 1));
        }
    }
    openers::Printing() = savedPrinting;
    // At least one control in some state must have reached the export.
    EXPECT_FALSE(exported.isEmpty());
}

} // namespace
