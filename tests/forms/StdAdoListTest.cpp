// The older standard form's list query: the SQL Server texts of the filter row, tab, extra
// condition and sort (compared as text), the rows the SQLite forms give on the form, the count
// label, reopening only on a changed text, the tab strip, title sorting, the extra filter's
// right and the search box.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/StdAdoFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Tests the list query of the standard form in two layers. The free functions AdoColumnCondition,
// AdoListSql and AdoTabValue are checked as exact text, mostly for the SQL Server dialect. The
// form shown by the fixture is then driven over its SQLite rows, and codes() gives the KODU of
// each listed row in grid order. A filter text goes from a filter box to a column condition, then
// into allFilter with the fixed, tab and extra filters, then into tDBG's command text. After
// writeLayout changes the layout text, AlanlariOku must run again before its tabs change.
const db::Dialect &server = db::dialectFor(db::Engine::SqlServer);
// Used where the same column must come out differently on SQLite, such as date() in place of the
// server's CONVERT.
const db::Dialect &sqlite = db::dialectFor(db::Engine::SQLite);

// Builds one list column as if its text had been typed into the filter row. The kind defaults to
// plain data, so only the calculated and lookup cases pass one. The text is read as UTF-8 so that
// Turkish letters reach the condition whole.
TAdoListColumn column(
    const char *name, db::FieldType type, const char *text, db::FieldKind kind = db::fkData)
{
    TAdoListColumn c;
    c.fieldName = QString::fromLatin1(name);
    c.dataType = type;
    c.fieldKind = kind;
    c.filterText = QString::fromUtf8(text);
    return c;
}

// Each call gives a fresh base query on KARTLAR ordered by ID, so changes made in one test never
// reach the next. The 100 shows up as TOP 100 only while no column condition or tab applies.
TAdoListQuery cards()
{
    TAdoListQuery q;
    q.tableName = QStringLiteral("KARTLAR");
    q.order = QStringLiteral("ID");
    q.recordLimit = 100;
    return q;
}

// Each row pairs one typed text with the exact condition; spacing counts, including the two spaces
// after the field. "12,5" becomes 12.5, "O'N" doubles its quote, and "[VIP] Şü" escapes the
// bracket as [[] and gets N'…' while plain "AL" does not. "17.05.2024" is read day first and
// becomes '20240517', and a bare time is set on 1899-12-30. Unreadable input gives no condition
// rather than broken SQL: "beş", "1;DROP TABLE X" and "32.13.2024" all give none. The calculated
// HESAPKODU filters on KODU, while the calculated TOPLAM gives no condition.
TEST(StdAdoListSql, FilterTextsGiveTheServerConditions)
{
    struct Case
    {
        TAdoListColumn column;
        const char *condition; // empty: none
    };
    const Case cases[] = {
        { column("ADET", db::ftInteger, ">=2024"), "[ADET]  >= 2024" },
        { column("ADET", db::ftInteger, "=5"), "[ADET]  = 5" },
        { column("ADET", db::ftInteger, "5"), "[ADET]  = 5" },
        { column("ADET", db::ftInteger, "<>7"), "[ADET]  <> 7" },
        { column("ADET", db::ftInteger, "beş"), "" },
        { column("ADET", db::ftInteger, "1;DROP TABLE X"), "" },
        { column("FIYAT", db::ftFloat, "12,5"), "[FIYAT]  = 12.5" },
        { column("FIYAT", db::ftCurrency, "<=1250.75"), "[FIYAT]  <= 1250.75" },
        { column("AKTIF", db::ftBoolean, "1"), "[AKTIF]  = 1" },
        { column("ADI", db::ftString, "AL"), "[ADI]  LIKE 'AL%'" },
        { column("ADI", db::ftString, "%"), "[ADI]  LIKE '%%'" },
        { column("ADI", db::ftString, "O'N"), "[ADI]  LIKE 'O''N%'" },
        { column("ADI", db::ftString, ">M"), "[ADI]  > 'M'" },
        { column("ADI", db::ftString, "[VIP] Şü"), "[ADI]  LIKE N'[[]VIP] Şü%'" },
        { column("ADI", db::ftString, ">Şükrü"), "[ADI]  > N'Şükrü'" },
        { column("TARIH", db::ftDateTime, "17.05.2024"), "[TARIH]  = '20240517'" },
        { column("TARIH", db::ftDateTime, ">=01.02.2024"), "[TARIH]  >= '20240201'" },
        { column("TARIH", db::ftDateTime, "12:30"), "[TARIH]  = '1899-12-30T12:30:00'" },
        { column("TARIH", db::ftDateTime, "32.13.2024"), "" },
        { column("HESAPKODU", db::ftString, "120", db::fkCalculated), "[KODU]  LIKE '120%'" },
        { column("TOPLAM", db::ftFloat, "5", db::fkCalculated), "" },
    };
    // The typed text is streamed so that a failing row names its input.
    for (const Case &c : cases)
        EXPECT_EQ(AdoColumnCondition(c.column, cards(), server), QString::fromUtf8(c.condition))
            << c.column.filterText.toStdString();
}

// When the date field holds a time, both sides compare days only. The server converts the value to
// style 126 text cut to 10 characters and casts it back, while SQLite uses date() with an ISO
// literal, so '2024-05-17' stands for 17.05.2024.
TEST(StdAdoListSql, DateFieldWithTimeComparesTheDay)
{
    TAdoListQuery q = cards();
    q.dateFilterOn = true;
    q.dateFieldName = QStringLiteral("TARIH");
    q.dateFieldHasTime = true;
    const TAdoListColumn c = column("TARIH", db::ftDateTime, "17.05.2024");
    EXPECT_EQ(AdoColumnCondition(c, q, server),
        QStringLiteral("CAST(CONVERT(NVARCHAR(10),[TARIH],126) AS DATETIME)  = '20240517'"));
    EXPECT_EQ(AdoColumnCondition(c, q, sqlite), QStringLiteral("date([TARIH])  = '2024-05-17'"));
}

// With hasMadi2 set and searchBothNames at its default, a MADI1 text becomes a contains search
// with % on both sides over MADI1 or MADI2, and its quote is doubled. Clearing searchBothNames
// gives back the plain prefix LIKE on MADI1 alone.
TEST(StdAdoListSql, BothGuestNamesAreSearchedWhenTheListHasMadi2)
{
    TAdoListQuery q = cards();
    q.hasMadi2 = true;
    EXPECT_EQ(AdoColumnCondition(column("MADI1", db::ftString, "O'NE"), q, server),
        QStringLiteral(" ((MADI1 LIKE '%O''NE%') OR (MADI2 LIKE '%O''NE%'))"));
    q.searchBothNames = false;
    EXPECT_EQ(AdoColumnCondition(column("MADI1", db::ftString, "AY"), q, server),
        QStringLiteral("[MADI1]  LIKE 'AY%'"));
}

TEST(StdAdoListSql, SelectTextFromTheParts)
{
    TAdoListQuery q = cards();
    EXPECT_EQ(AdoListSql(q, server).select,
        QStringLiteral("SELECT TOP 100  * FROM [KARTLAR] ORDER BY ID "));

    // "%" matches every ADI that is not null, yet it still counts as a column condition, which is
    // enough to drop TOP 100 and leave sql.top empty.
    q.listColumns << column("ADI", db::ftString, "%");
    TAdoListSql sql = AdoListSql(q, server);
    EXPECT_EQ(
        sql.select, QStringLiteral("SELECT  * FROM [KARTLAR] WHERE [ADI]  LIKE '%%' ORDER BY ID "));
    EXPECT_TRUE(sql.top.isEmpty());

    q.filter = QStringLiteral("SKODU IS NOT NULL");
    // The extra filter is put in its own brackets and ANDed, so its "OR 1=1" cannot widen the
    // fixed filter or the column condition.
    q.extraFilter = QStringLiteral("ADET > 2 OR 1=1");
    q.sortField = QStringLiteral("HESAPKODU");
    q.distinct = true;
    q.columns = QStringLiteral("KODU,ADI");
    sql = AdoListSql(q, server);
    EXPECT_EQ(sql.allFilter,
        QStringLiteral("SKODU IS NOT NULL AND [ADI]  LIKE '%%' AND (ADET > 2 OR 1=1)"));
    EXPECT_EQ(sql.select,
        QStringLiteral("SELECT DISTINCT KODU,ADI FROM [KARTLAR] WHERE SKODU IS NOT NULL AND [ADI]  "
                       "LIKE '%%' AND (ADET > 2 OR 1=1) ORDER BY KODU "));

    // DISTINCT rows order only by a column they show, on both engines: the server refuses the
    // rest (Msg 145).
    TAdoListQuery distinct = cards();
    distinct.distinct = true;
    distinct.columns = QStringLiteral("KODU,ADI");
    // Each expected text uses d->identifier, so it follows each engine's quoting. With DISTINCT
    // and no sort field there is no ORDER BY at all, because ID is not among the shown columns.
    for (const db::Dialect *d : { &server, &db::dialectFor(db::Engine::SQLite) }) {
        EXPECT_EQ(AdoListSql(distinct, *d).select,
            QStringLiteral("SELECT DISTINCT TOP 100 KODU,ADI FROM ") + d->identifier("KARTLAR"));
        distinct.sortField = QStringLiteral("ADI");
        EXPECT_TRUE(AdoListSql(distinct, *d).select.endsWith(" ORDER BY ADI "));
        // Cleared so that the next engine starts again without a sort field.
        distinct.sortField.clear();
    }

    // The extra condition alone keeps the limit.
    TAdoListQuery extra = cards();
    extra.extraFilter = QStringLiteral("ADET > 2");
    EXPECT_EQ(AdoListSql(extra, server).select,
        QStringLiteral("SELECT TOP 100  * FROM [KARTLAR] WHERE (ADET > 2) ORDER BY ID "));
    // A tab lifts it.
    TAdoListQuery tab = cards();
    // ":T" stays a parameter in the text; the tab's value is bound when the query runs, as
    // FixedTabsFilterWithBoundValues checks.
    tab.tabFilter = QStringLiteral("SEHIR=:T");
    EXPECT_EQ(AdoListSql(tab, server).select,
        QStringLiteral("SELECT  * FROM [KARTLAR] WHERE SEHIR=:T ORDER BY ID "));
}

// The typed text is matched against the lookup table's result field inside a sub-select, and the
// list's key field is compared with IN. The result goes into conditions, not into a plain column
// comparison.
TEST(StdAdoListSql, LookupColumnsFilterThroughASubSelect)
{
    TAdoListQuery q = cards();
    TAdoListColumn c = column("SEHIRADI", db::ftString, "ANK", db::fkLookup);
    c.keyFields = QStringLiteral("SEHIR");
    c.lookupKeyFields = QStringLiteral("KODU");
    c.lookupResultField = QStringLiteral("ADI");
    c.lookupTable = QStringLiteral("SEHIRLER");
    q.listColumns << c;
    EXPECT_EQ(AdoListSql(q, server).conditions,
        QStringLiteral("(SEHIR IN (SELECT KODU FROM SEHIRLER WHERE [ADI]  LIKE 'ANK%'))"));
    // Several key fields make no sub-select at all.
    q.listColumns.first().keyFields = QStringLiteral("SEHIR;ULKE");
    EXPECT_TRUE(AdoListSql(q, server).conditions.isEmpty());
}

// A caption is "&n text". An &0 caption, whether HEPSI or ALL, gives no filter. Otherwise the text
// after the number is the value. "::" marks a numeric value, and what follows it is only a label,
// so "&2 5:: Beş adet" gives "5" as a number. A single ":" cuts off a description, and the value's
// quote is kept as it is.
TEST(StdAdoListSql, TabCaptions)
{
    struct Case
    {
        const char *caption;
        bool filters;
        const char *value;
        bool numeric;
    };
    const Case cases[] = {
        { "&0 HEPSI", false, "", false },
        { "&0 ALL", false, "", false },
        { "&1 ANKARA", true, "ANKARA", false },
        { "&2 5:: Beş adet", true, "5", true },
        { "&3 O'NEIL: açıklama", true, "O'NEIL", false },
    };
    for (const Case &c : cases) {
        QString value;
        bool numeric = false;
        EXPECT_EQ(AdoTabValue(QString::fromUtf8(c.caption), value, numeric), c.filters)
            << c.caption;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.caption;
        EXPECT_EQ(numeric, c.numeric) << c.caption;
    }
}

class StdAdoList : public StdAdoFixture
{
protected:
    // Double-clicks the filter panel, types into the named field's box and applies it, then
    // returns the listed codes.
    static QStringList filtered(TFStdAdo &form, const char *field, const char *text)
    {
        form.PFilterDblClick();
        form.FilterBox(QString::fromLatin1(field))->setText(QString::fromUtf8(text));
        form.Filitrele();
        return codes(form);
    }
};

// The same kinds of text as StdAdoListSql, now run over the six fixture rows K01 to K06. An
// integer text that cannot be read ("x") is dropped, so every row stays. The comma decimal "5,5"
// still matches a float, and "<K03" compares text.
TEST_F(StdAdoList, FilterRowGivesTheRowsOnSqlite)
{
    auto form = shown();
    struct Case
    {
        const char *field;
        const char *text;
        QStringList rows;
    };
    const Case cases[] = {
        { "ADI", "AL", { "K01", "K02" } },
        { "ADI", "%", { "K01", "K02", "K03", "K04", "K05", "K06" } },
        { "ADI", "O'N", { "K05" } },
        { "ADET", ">=5", { "K02", "K03", "K04" } },
        { "ADET", "x", { "K01", "K02", "K03", "K04", "K05", "K06" } },
        { "FIYAT", "5,5", { "K01" } },
        { "FIYAT", ">1250,5", { "K06" } },
        { "KODU", "<K03", { "K01", "K02" } },
        { "TARIH", ">=01.05.2024", { "K04", "K06" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(filtered(*form, c.field, c.text), c.rows) << c.field << " " << c.text;
    // A last double click on the panel after the loop lists all six rows again.
    form->PFilterDblClick();
    EXPECT_EQ(codes(*form).size(), 6);
}

// Enter in a filter box applies the filter without a call to Filitrele. The form is made the
// active window first, as it would be for a real key press.
TEST_F(StdAdoList, EnterInAFilterBoxFilters)
{
    auto form = shown();
    QLineEdit *box = form->FilterBox("ADI");
    box->setFocus();
    box->setText("BER");
    QApplication::setActiveWindow(form.get());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(codes(*form), QStringList({ "K03" }));
}

// Rows with IDs 7 to 1300 add 1294 rows to the six, so the count is 1300. The label shows the full
// number with a dot as thousands separator, not the 100 row limit; the "%" filter lifts TOP
// anyway.
TEST_F(StdAdoList, CountLabelShowsTheExactNumber)
{
    auto form = shown();
    EXPECT_EQ(form->ui->LCount->text(), QString::fromUtf8("Toplam : 6 Kayıt"));
    for (int i = 7; i <= 1300; ++i)
        run("INSERT INTO KARTLAR (ID, KODU) VALUES (?, ?)", { i, QStringLiteral("Z%1").arg(i) });
    filtered(*form, "KODU", "%");
    EXPECT_EQ(form->ui->LCount->text(), QString::fromUtf8("Toplam : 1.300 Kayıt"));
}

// AfterOpen counts each reopen of the list. Filitrele with nothing typed opens nothing. After "A"
// is typed, the first call opens once and the second call, with the same text, does not, so the
// count stays 1.
TEST_F(StdAdoList, UnchangedTextDoesNotReopen)
{
    auto form = shown();
    int opens = 0;
    form->tDBG->AfterOpen = [&opens](db::DataSet &) { ++opens; };
    form->Filitrele();
    EXPECT_EQ(opens, 0);
    form->FilterBox("ADI")->setText("A");
    form->Filitrele();
    form->Filitrele();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(form->AllFilter, QStringLiteral("[ADI]  LIKE 'A%'"));
}

TEST_F(StdAdoList, FixedTabsFilterWithBoundValues)
{
    auto form = shown();
    // Fixed tab values under the tab field give one tab for each entry plus the all-rows tab, four
    // in all. The caption keeps the entry's own key, so key 4 becomes "&4 İZMİR" even though there
    // is no key 3.
    writeLayout(layoutText().replace("Tab de kullanilacak Alan=\n",
        "Tab de kullanilacak Alan=SEHIR\n1=ANKARA\n2=O'NEIL\n4=İZMİR\n"));
    form->AlanlariOku();
    ASSERT_TRUE(form->ui->TabG->isVisibleTo(form.get()));
    EXPECT_EQ(form->ui->TabG->count(), 4);
    EXPECT_EQ(form->ui->TabG->tabText(3), QString::fromUtf8("&4 İZMİR"));
    form->ui->TabG->setCurrentIndex(1);
    EXPECT_EQ(codes(*form), QStringList({ "K01", "K03", "K05" }));
    // The tab value is bound, so the city name never appears in the command text.
    EXPECT_FALSE(form->tDBG->commandText().contains("ANKARA"));
    form->ui->TabG->setCurrentIndex(2);
    EXPECT_TRUE(codes(*form).isEmpty()); // the quote is a value, not SQL
    form->ui->TabG->setCurrentIndex(3);
    EXPECT_EQ(codes(*form), QStringList({ "K04" }));
    form->ui->TabG->setCurrentIndex(0);
    EXPECT_EQ(codes(*form).size(), 6);
    // The all-rows tab clears the tab filter instead of binding an empty value.
    EXPECT_TRUE(form->TabFilitresi.isEmpty());
}

// An SQL= line fills the tabs from a query: five distinct ADET values plus the all-rows tab make
// six, and the first value, 1, becomes "&1 1".
TEST_F(StdAdoList, TabQueryMustBeASingleSelect)
{
    auto form = shown();
    writeLayout(layoutText().replace("Tab de kullanilacak Alan=\n",
        "Tab de kullanilacak Alan=ADET\nSQL=SELECT DISTINCT ADET FROM KARTLAR WHERE ADET IS NOT "
        "NULL ORDER BY ADET\n"));
    form->AlanlariOku();
    EXPECT_EQ(form->ui->TabG->count(), 6); // HEPSI and the five counts
    EXPECT_EQ(form->ui->TabG->tabText(1), QStringLiteral("&1 1"));

    // The rule every stored SQL runs under: one statement that reads and reaches no function
    // the station does not know (the tokenizer passed a check of the text's start).
    for (const char *sql : { "SELECT 1; DELETE FROM KARTLAR", "SELECT fts3_tokenizer('simple')",
             "SELECT load_extension('x')" }) {
        SCOPED_TRACE(sql);
        writeLayout(layoutText().replace("Tab de kullanilacak Alan=\n",
            QStringLiteral("Tab de kullanilacak Alan=ADET\nSQL=%1\n").arg(QLatin1String(sql))));
        form->AlanlariOku();
        EXPECT_FALSE(form->ui->TabG->isVisibleTo(form.get()));
        // For each rejected text the tab strip stays hidden and KARTLAR still has six rows, so no
        // part of the text ran.
        EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR").toInt(), 6);
    }
}

// A title click sorts by that column and tints it 0xFFFFBB. Clicking another column moves the sort
// and turns the first column white again; by ADET the order is K05, K06, K01 to K04. A second
// click on the same title removes the sort, and ORDER BY falls back to ID.
TEST_F(StdAdoList, TitleClickSortsAndASecondClickRemovesIt)
{
    auto form = shown();
    form->DBGTitleClick(form->ui->DBG->columnOf("ADI"));
    EXPECT_EQ(form->SortField(), QStringLiteral("ADI"));
    EXPECT_EQ(form->ColumnColour("ADI"), QColor(0xFF, 0xFF, 0xBB));
    EXPECT_TRUE(form->tDBG->commandText().endsWith(" ORDER BY ADI "));
    form->DBGTitleClick(form->ui->DBG->columnOf("ADET"));
    EXPECT_EQ(form->ColumnColour("ADI"), QColor(Qt::white));
    EXPECT_EQ(codes(*form), QStringList({ "K05", "K06", "K01", "K02", "K03", "K04" }));
    form->DBGTitleClick(form->ui->DBG->columnOf("ADET"));
    EXPECT_TRUE(form->SortField().isEmpty());
    EXPECT_TRUE(form->tDBG->commandText().endsWith(" ORDER BY ID "));
}

TEST_F(StdAdoList, ExtraFilterNeedsAPasswordAndStaysOneCondition)
{
    auto form = shown();
    int asked = 0;
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    // The first prompt counts how often it is asked and refuses.
    openers::PasswordPrompt() = [&asked](const QString &, QString &typed) {
        ++asked;
        typed = QString();
        return false;
    };
    QString typed = QStringLiteral("ADET > 4");
    TFormML::InputQuery saved = TFormML::inputQuery();
    // Returns whatever typed holds at the time of the call, so each later assignment to typed
    // changes what the next click enters.
    TFormML::inputQuery() = [&typed](QWidget *, const QString &, const QString &, QString &value) {
        value = typed;
        return true;
    };
    // No password set: the system password is asked, and a refusal applies nothing.
    form->SBEkFilitreClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(codes(*form).size(), 6);

    sdm().WriteConfig("Sistem", QString::fromUtf8("Ek Filitre Şifresi"), "gizli");
    openers::PasswordPrompt() = [](const QString &, QString &t) {
        t = QStringLiteral("gizli");
        return true;
    };
    typed = QStringLiteral("ADET > 4 OR 1=1");
    form->SBEkFilitreClick();
    EXPECT_EQ(form->ui->EkFilitre->text(), typed);
    EXPECT_TRUE(form->ui->EkFilitre->isVisibleTo(form.get()));
    EXPECT_TRUE(form->tDBG->commandText().contains("WHERE (ADET > 4 OR 1=1)"));
    // With the extra filter as the only condition, its OR cannot reach beyond its brackets, and
    // all six rows show.
    EXPECT_EQ(codes(*form).size(), 6); // the OR stays inside its own brackets; no other filter

    typed = QStringLiteral("1=1; DELETE FROM KARTLAR");
    // A second statement makes the click abort silently. The shown condition stays the earlier
    // one, and the row count proves the DELETE never ran.
    EXPECT_THROW(form->SBEkFilitreClick(), ui::SilentAbort);
    EXPECT_EQ(form->ui->EkFilitre->text(), QStringLiteral("ADET > 4 OR 1=1"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR").toInt(), 6);

    typed = QStringLiteral("NOSUCHCOLUMN = 1");
    // A condition the database refuses still throws, but the form goes back to the condition it
    // had before.
    EXPECT_ANY_THROW(form->SBEkFilitreClick());
    EXPECT_EQ(form->ui->EkFilitre->text(), QStringLiteral("ADET > 4 OR 1=1"));
    EXPECT_EQ(codes(*form).size(), 6); // the list is back on the condition it had
    TFormML::inputQuery() = saved;
    openers::PasswordPrompt() = savedPrompt;
}

// LBul names the field Bul searches, KODU by default, here set to ADI. Each text moves the list to
// its first match. The grid selection follows the current record: recNo counts from 1 and grid
// rows count from 0.
TEST_F(StdAdoList, SearchFindsTheFirstMatchWithTurkishLetters)
{
    auto form = shown();
    EXPECT_EQ(form->ui->LBul->text(), QStringLiteral("KODU"));
    form->ui->LBul->setText("ADI");
    struct Case
    {
        const char *text;
        const char *code;
    };
    const Case cases[] = { { "ber", "K03" }, { "ali", "K01" }, { "mer", "K06" }, { "o'n", "K05" } };
    for (const Case &c : cases) {
        form->ui->EAra->setText(QString::fromUtf8(c.text));
        form->Bul();
        EXPECT_EQ(form->tDBG->fieldByName("KODU")->asString(), QString::fromLatin1(c.code))
            << c.text;
        EXPECT_EQ(form->ui->DBG->selectedRows(), QList<int>({ form->tDBG->recNo() - 1 }));
    }
    form->ui->EAra->setText("zzz");
    form->Bul();
    // No match leaves the record on K05, the last one found.
    EXPECT_EQ(form->tDBG->fieldByName("KODU")->asString(), QStringLiteral("K05")); // stays
}

// A whole date finds the row with that day. An impossible date shows the form's message and ends
// with SilentAbort, instead of moving the record.
TEST_F(StdAdoList, SearchOnADateNeedsAWholeDate)
{
    auto form = shown();
    form->ui->LBul->setText("TARIH");
    form->ui->EAra->setText("16.05.2024");
    form->Bul();
    EXPECT_EQ(form->tDBG->fieldByName("KODU")->asString(), QStringLiteral("K06"));
    form->ui->EAra->setText("99.99.9999");
    EXPECT_THROW(form->Bul(), ui::SilentAbort);
    EXPECT_TRUE(
        takeMessages().join("\n").contains(QString::fromUtf8("Tarihi Lütfen Tam Giriniz !")));
}

// The detail section of the layout gives the detail grid its columns, and the search runs on the
// first of them, ACIKLAMA. "öd" finds HARID 2 on grid row 1. Enter finds "fat" at HARID 3. "zzz"
// leaves the record on 3 and, unlike the date search, shows no message.
TEST_F(StdAdoList, DetailSearchFindsOnTheDetailsFirstColumn)
{
    writeLayout(layoutText("[Detay Alanlar]\nACIKLAMA=Açıklama,150\nBORC=Borç,80\n"));
    auto form = newAdo();
    form->addDetail();
    show(*form);
    EXPECT_TRUE(form->ui->BtnDetay->isEnabled());
    form->ui->BtnDetay->click();
    QApplication::processEvents();
    ASSERT_TRUE(form->tDetay->active());
    // "Bul" and Enter in the box both search; a text that is found nowhere leaves the row.
    form->ui->EAraD->setText(QString::fromUtf8("öd"));
    form->ui->SpeedButton2->click();
    EXPECT_EQ(form->tDetay->fieldByName("HARID")->asInteger(), 2);
    EXPECT_EQ(form->ui->DBD->selectedRows(), QList<int>({ 1 }));
    form->ui->EAraD->setText(QStringLiteral("fat"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ui->EAraD, &enter);
    EXPECT_EQ(form->tDetay->fieldByName("HARID")->asInteger(), 3);
    form->ui->EAraD->setText(QStringLiteral("zzz"));
    form->ui->SpeedButton2->click();
    EXPECT_EQ(form->tDetay->fieldByName("HARID")->asInteger(), 3);
    EXPECT_TRUE(takeMessages().isEmpty());

    // A form without a detail page keeps its detail button shut.
    auto plain = newAdo();
    show(*plain);
    // Without addDetail the form has no detail page, so the page pointer is null and the detail
    // button stays disabled.
    EXPECT_FALSE(plain->ui->TSD);
    EXPECT_FALSE(plain->ui->BtnDetay->isEnabled());
}

} // namespace
