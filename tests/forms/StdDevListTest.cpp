// The standard form's list page: the WHERE text built from the grid filter, the date range, the
// group tab and the branch editor (server texts compared as text, the SQLite forms run), the
// record limit, sorting, rights on actions and menu items, the counter, the date periods and the
// keys.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdDevFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace {

using grid::ColumnKind;
using grid::FilterOperator;

// Builds one grid filter condition; value2 carries the upper bound for Between and stays empty
// otherwise.
grid::FilterCondition cond(const char *field, ColumnKind kind, FilterOperator op,
    const QVariant &value, const QVariant &value2 = {})
{
    grid::FilterCondition c;
    c.column.fieldName = QString::fromLatin1(field);
    c.column.kind = kind;
    c.op = op;
    c.value = value;
    c.value2 = value2;
    return c;
}

// Wraps each condition as a leaf under one operator, And unless told otherwise; an empty list
// gives the empty group that the tests use for no grid filter.
grid::FilterGroup group(const QList<grid::FilterCondition> &conditions,
    grid::GroupOperator op = grid::GroupOperator::And)
{
    grid::FilterGroup g;
    g.op = op;
    for (const grid::FilterCondition &c : conditions)
        g.items << grid::FilterGroup::leaf(c);
    return g;
}

// SQL Server texts are only compared as strings; SQLite is the engine the fixture actually runs,
// so the listed rows come from it.
const db::Dialect &server = db::dialectFor(db::Engine::SqlServer);
const db::Dialect &sqlite = db::dialectFor(db::Engine::SQLite);

class StdDevList : public StdDevFixture
{
protected:
    // A shown form whose FORMLAR row has the given extra columns set.
    std::unique_ptr<TFStdDev> shownForm(
        const QString &columns = {}, const QVariantList &values = {})
    {
        // MAXKAYIT is always 1000 here, which is the TOP 1000 and the eTop of 1000 that the tests
        // expect; each extra value adds one placeholder, so columns must name as many fields as
        // values has.
        QString sql = QStringLiteral("INSERT INTO FORMLAR (FORMADI, LBASLIK, MAXKAYIT");
        QString marks = QStringLiteral("'FKARTLAR','Kartlar',1000");
        if (!columns.isEmpty()) {
            sql += QLatin1Char(',') + columns;
            for (int i = 0; i < values.size(); ++i)
                marks += QStringLiteral(",?");
        }
        run(sql + QStringLiteral(") VALUES (") + marks + QLatin1Char(')'), values);
        auto form = newForm();
        show(*form);
        return form;
    }
    static void setDates(TFStdDev &form, const QDate &from, const QDate &to)
    {
        form.ui->SDTP1->setDate(from);
        form.ui->SDTP2->setDate(to);
    }
    // Sets and activates the criteria, then calls the before-change handler directly so that the
    // list is filtered as it is when the user changes the grid filter.
    static void filterGrid(TFStdDev &form, const grid::FilterGroup &criteria)
    {
        form.ui->DBG->setFilterCriteria(criteria);
        form.ui->DBG->setFilterActive(true);
        form.DBGDataControllerFilterBeforeChange();
    }
};

} // namespace

TEST_F(StdDevList, WhereJoinsGridFilterDateAndTab)
{
    // FIYAT > 5 keeps K01, K02, K04 and K06, since K03 costs exactly 5 and K05 has no price. The
    // grid's Between on TARIH keeps only K01, while the date bar, which compares only the first
    // ten characters, also keeps K02, stamped late on the range's last day.
    struct Case
    {
        const char *name;
        grid::FilterGroup criteria;
        bool dates;
        const char *tab;
        // Integer values are quoted in the server text while floats stay bare, and a true boolean
        // becomes a not-zero test; a null text, as in the FALSETTO case, skips the comparison.
        const char *serverText;
        QStringList listed; // on SQLite
    } cases[] = {
        { "float value bare",
            group({ cond("FIYAT", ColumnKind::Float, FilterOperator::Greater, 5) }), false, nullptr,
            " (FIYAT > 5)", { "K01", "K02", "K04", "K06" } },
        { "integer value quoted",
            group({ cond("ADET", ColumnKind::Integer, FilterOperator::Greater, 5) }), false,
            nullptr, " (ADET > '5')", { "K03", "K04" } },
        { "boolean true",
            group({ cond("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, true) }), false,
            nullptr, " (AKTIF <> 0 )", { "K01", "K03", "K05" } },
        { "text value FALSETTO stays as typed",
            group({ cond("ADI", ColumnKind::Text, FilterOperator::Equal, "FALSETTO") }), false,
            nullptr, nullptr, { "K04" } },
        { "date range",
            group({ cond("TARIH", ColumnKind::Date, FilterOperator::Between, QDate(2024, 1, 1),
                QDate(2024, 1, 31)) }),
            false, nullptr, " (TARIH BETWEEN '20240101' AND '20240131')", { "K01" } },
        { "grid filter, date bar and tab",
            group({ cond("FIYAT", ColumnKind::Float, FilterOperator::Less, 1000) }), true,
            "SEHIR='ANKARA'",
            " (FIYAT < 1000) AND  (CONVERT(NVARCHAR(10),TARIH,121) BETWEEN '2024-01-01' AND "
            "'2024-01-31') AND SEHIR='ANKARA'",
            { "K01" } },
        { "date bar alone", grid::FilterGroup(), true, nullptr,
            " (CONVERT(NVARCHAR(10),TARIH,121) BETWEEN '2024-01-01' AND '2024-01-31')",
            { "K01", "K02" } },
        { "nothing", grid::FilterGroup(), false, nullptr, "",
            { "K01", "K02", "K03", "K04", "K05", "K06" } },
    };
    // TARIHALANI names the date column, which turns the date filter on for the form.
    auto form = shownForm(QStringLiteral("TARIHALANI"), { "TARIH" });
    ASSERT_TRUE(form->TarihFiltresiAktif);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The date text of the previous case is dropped, so only this case's parts make up the
        // condition.
        form->TarihFilitresi.clear();
        form->TabFilitresi = c.tab ? QString::fromUtf8(c.tab) : QString();
        // The date bar takes part only while its panel is visible.
        form->ui->PStdT->setVisible(c.dates);
        setDates(*form, QDate(2024, 1, 1), QDate(2024, 1, 31));
        form->ui->DBG->setFilterCriteria(c.criteria);
        form->ui->DBG->setFilterActive(true);
        // The server-dialect grid text is stored in FGridFilter before UserCondition is asked for
        // the joined WHERE text.
        form->FGridFilter = form->GridFilterSql(server);
        if (c.serverText) {
            EXPECT_EQ(form->UserCondition(server).toStdString(), c.serverText);
        }
        form->TarihFilitresi.clear();
        // The same case runs again through the real filter path on SQLite to see which rows are
        // listed.
        filterGrid(*form, c.criteria);
        EXPECT_EQ(codes(*form), c.listed);
        // Any condition lifts the record limit; none restores it.
        EXPECT_EQ(form->tDBG->eTop(), c.listed.size() == 6 && !c.dates ? "1000" : "");
    }
    // SQLite reads the day from the start of the stored text.
    form->ui->PStdT->setVisible(true);
    EXPECT_EQ(form->DateCondition(sqlite).toStdString(),
        " (substr(TARIH,1,10) BETWEEN '2024-01-01' AND '2024-01-31')");
}

TEST_F(StdDevList, RecordLimitAppliesOnlyWithoutConditions)
{
    struct Case
    {
        const char *name;
        int maxKayit;
        const char *top;
        int rows;
    } cases[] = { { "limit", 2, "2", 2 }, { "zero means no limit", 0, "", 6 },
        { "negative means no limit", -5, "", 6 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty FORMLAR, since shownForm inserts the form's row again.
        run("DELETE FROM FORMLAR");
        // TABS holds the tab captions one per CRLF line, so tab 1 is ANKARA, which lists K01, K03
        // and K05.
        auto form = shownForm(QStringLiteral("TABALAN,TABS"), { "SEHIR", "ANKARA\r\nİZMİR" });
        // The limit changes after the form has opened, so ReadFormValues reads it again and the
        // list is closed and filtered again to apply it.
        run("UPDATE FORMLAR SET MAXKAYIT=?", { c.maxKayit });
        form->ReadFormValues();
        form->tDBG->close();
        form->Filitrele();
        // A limit of 2 gives TOP 2 and two rows; zero and negative limits give no TOP and all six
        // rows.
        EXPECT_EQ(form->tDBG->eTop(), c.top);
        EXPECT_EQ(form->tDBG->recordCount(), c.rows);
        // A tab condition lifts the limit.
        form->ui->TabG->setCurrentIndex(1);
        EXPECT_EQ(form->tDBG->eTop(), "");
        EXPECT_EQ(codes(*form), QStringList({ "K01", "K03", "K05" }));
        form->ui->TabG->setCurrentIndex(0);
        EXPECT_EQ(form->tDBG->eTop(), c.top);
    }
}

TEST_F(StdDevList, TabsFromSqlNarrowTheList)
{
    auto form = shownForm(QStringLiteral("TABALAN,TABSQL"),
        { "SEHIR", "SELECT DISTINCT SEHIR FROM KARTLAR ORDER BY SEHIR" });
    ASSERT_FALSE(form->ui->TabG->isHidden());
    // The query's ANKARA, İSTANBUL and İZMİR follow the HEPSI tab, so there are four tabs, and tab
    // 3, İZMİR, lists only K04.
    ASSERT_EQ(form->ui->TabG->count(), 4);
    // Each caption carries an ampersand and the tab's index digit in front of its text.
    EXPECT_EQ(form->ui->TabG->tabText(0), "&0 HEPSI");
    EXPECT_EQ(form->ui->TabG->tabText(1), "&1 ANKARA");
    form->ui->TabG->setCurrentIndex(1);
    EXPECT_EQ(form->TabFilitresi, "SEHIR='ANKARA'");
    EXPECT_EQ(codes(*form), QStringList({ "K01", "K03", "K05" }));
    form->ui->TabG->setCurrentIndex(3);
    EXPECT_EQ(codes(*form), QStringList({ "K04" }));
    form->ui->TabG->setCurrentIndex(0);
    EXPECT_EQ(form->TabFilitresi, "");
    EXPECT_EQ(codes(*form).size(), 6);
}

// The group query is stored with the form's definition: anything but a read is refused in
// words when the list opens, runs nowhere and leaves the list without tabs.
TEST_F(StdDevList, AGroupQueryThatWritesIsRefusedAndRunsNowhere)
{
    // Counts the triggers in the SQLite schema, which shows whether the CREATE TRIGGER statement
    // ran anywhere.
    const auto triggers = [this] {
        return sdm().DB->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger'").toInt();
    };
    const int before = triggers();
    // A delete, a CTE ending in a delete, a locking transaction, a trigger, a SELECT calling
    // fts3_tokenizer and a read followed by a delete must all be refused.
    for (const char *sql : { "DELETE FROM KARTLAR", "WITH x AS (SELECT 1) DELETE FROM KARTLAR",
             "BEGIN EXCLUSIVE", "CREATE TRIGGER t AFTER INSERT ON KARTLAR BEGIN SELECT 1; END",
             "SELECT fts3_tokenizer('simple')", "SELECT SEHIR FROM KARTLAR; DELETE FROM KARTLAR" }) {
        SCOPED_TRACE(sql);
        run(QStringLiteral("DELETE FROM FORMLAR"));
        recorder().clear();
        auto form = shownForm(QStringLiteral("TABALAN,TABSQL"), { "SEHIR", sql });
        EXPECT_TRUE(form->ui->TabG->isHidden());
        ASSERT_EQ(recorder().texts().size(), 1);
        EXPECT_TRUE(recorder().texts().first().contains(QStringLiteral("yalnızca okuyabilir")))
            << qPrintable(recorder().texts().first());
        // All six rows still being listed shows that no delete ran.
        EXPECT_EQ(codes(*form).size(), 6);
        EXPECT_EQ(triggers(), before);
    }
}

TEST_F(StdDevList, TabCaptionsBecomeQuotedOrCheckedConditions)
{
    // HEPSI and ALL give no condition. Quotes are doubled, so the injected caption stays one
    // string literal. The value before :: is taken and the label dropped, 1250,75 becoming
    // 1250.75. Numeric and date columns refuse a value they cannot read, and a day.month.year
    // caption becomes a yyyymmdd literal.
    struct Case
    {
        const char *column;
        const char *caption;
        bool ok;
        const char *condition;
    } cases[] = {
        { "SEHIR", "&2 ANKARA", true, "SEHIR='ANKARA'" },
        { "SEHIR", "&0 HEPSI", true, "" },
        { "SEHIR", "&1 ALL", true, "" },
        { "ADI", "&3 O'NEIL", true, "ADI='O''NEIL'" },
        { "ADI", "&4 X' OR '1'='1", true, "ADI='X'' OR ''1''=''1'" },
        { "ADET", "&1 5:: Beş adet", true, "ADET=5" },
        { "FIYAT", "&1 1250,75:: fiyat", true, "FIYAT=1250.75" },
        { "ADET", "&1 5 OR 1=1:: x", false, "" },
        { "SEHIR", "&1 İZMİR: il", true, "SEHIR=N'İZMİR'" },
        { "TARIH", "&1 17.05.2024", true, "TARIH='20240517'" },
        { "TARIH", "&1 yarın", false, "" },
    };
    // TabCondition is asked on an unshown form; only FilitrelemeAlani, the tab column, is set for
    // each case.
    auto form = newForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        form->FilitrelemeAlani = QString::fromLatin1(c.column);
        QString condition;
        EXPECT_EQ(form->TabCondition(QString::fromUtf8(c.caption), condition, server), c.ok);
        // A refused caption's condition is not checked.
        if (c.ok) {
            EXPECT_EQ(condition.toStdString(), c.condition);
        }
    }
}

TEST_F(StdDevList, BranchConditionFollowsTheEditorAndTheUsersBranches)
{
    // Rows with a null SKODU, here only K03, pass every branch condition; S1 matches K01 and K04,
    // S2 matches K02, K04 and K06, and S3 matches only K05.
    struct Case
    {
        const char *name;
        const char *user;
        const char *editor;
        bool visible;
        QStringList listed;
    } cases[] = {
        { "no codes anywhere", "", "", true, { "K01", "K02", "K03", "K04", "K05", "K06" } },
        { "editor codes", "", "S1", true, { "K01", "K03", "K04" } },
        { "user's codes when the editor is empty", "S2", "", true, { "K02", "K03", "K04", "K06" } },
        { "hidden editor still bounded by the user", "S3", "", false, { "K03", "K05" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // UserBranchCodes is set before the form is built and shown, so the form starts out
        // bounded by the user's codes.
        UserBranchCodes = QString::fromLatin1(c.user);
        auto form = newForm();
        form->BESubelerItem->setVisible(c.visible);
        show(*form);
        form->ui->BESubeler->setText(QString::fromLatin1(c.editor));
        // The list is closed and filtered again so that the editor text set after show takes
        // effect.
        form->tDBG->close();
        form->Filitrele();
        // A branch text is handed to the list exactly when some row drops out.
        EXPECT_EQ(form->tDBG->eFilterSube().isEmpty(), c.listed.size() == 6);
        EXPECT_EQ(codes(*form), c.listed);
    }
    // The editor takes no typed codes.
    auto form = newForm();
    EXPECT_TRUE(form->ui->BESubeler->isReadOnly());
}

TEST_F(StdDevList, SortingIsDoneByTheDatabase)
{
    auto form = shownForm();
    // Each entry names a field, whether it sorts descending and whether it is a data column; HESAP
    // is not a data column, so it never reaches the order.
    form->ui->DBG->setSortedColumns({ { QStringLiteral("SEHIR"), false, true },
        { QStringLiteral("ADI"), true, true }, { QStringLiteral("HESAP"), false, false } });
    form->DBGDataControllerSortingChanged();
    EXPECT_EQ(form->tDBG->eOrder(), "SEHIR,ADI DESC");
    // ANKARA rows by name descending (O'NEIL, BERK, ALİ), then İSTANBUL (MERT, ALTAN), then İZMİR.
    EXPECT_EQ(codes(*form), QStringList({ "K05", "K03", "K01", "K06", "K02", "K04" }));
    // No data column sorted: the order stays.
    form->ui->DBG->setSortedColumns({ { QStringLiteral("HESAP"), false, false } });
    form->DBGDataControllerSortingChanged();
    EXPECT_EQ(form->tDBG->eOrder(), "SEHIR,ADI DESC");
}

TEST_F(StdDevList, RightsSetActionsAndMenuItems)
{
    // The form's row grants LISTE, EKLE, SIL, COGALT and RAPOR and withholds YENILE, SEC, YAZDIR
    // and DETAY, matching the flags checked below.
    run("INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, "
        "DETAY) VALUES ('TEST','KARTLAR',1,1,0,1,0,1,0,1,0)");
    // Menu rights: items 1..9 by digits 1..9; every later item by digit 9.
    run("INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, "
        "DETAY) VALUES ('TEST','KARTLAR MENU',1,0,1,0,1,0,1,0,1)");
    auto form = newForm();
    // The twelve menus are added before show, so the rights applied when the form is shown reach
    // them.
    for (int i = 0; i < 12; ++i)
        form->ui->StdMenu->addMenu(QStringLiteral("Menü %1").arg(i));
    show(*form);
    const struct
    {
        QAction *action;
        bool *flag;
        bool enabled;
    } actions[] = { { form->ui->AEkle, &form->YetkiEkle, true },
        { form->ui->AYenile, &form->YetkiYenile, false }, { form->ui->ASil, &form->YetkiSil, true },
        { form->ui->ASec, &form->YetkiSec, false }, { form->ui->ACogalt, &form->YetkiCogalt, true },
        { form->ui->AYazdir, &form->YetkiYazdir, false },
        { form->ui->AListele, &form->YetkiListele, true },
        { form->ui->ADetay, &form->YetkiDetay, false } };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.action->objectName().toStdString());
        EXPECT_EQ(*a.flag, a.enabled);
        // Only withheld actions are checked for being disabled; the right flag is compared for all
        // of them.
        if (!a.enabled) {
            EXPECT_FALSE(a.action->isEnabled());
        }
    }
    const QList<bool> menu
        = { true, false, true, false, true, false, true, false, true, true, true, true };
    const auto items = form->ui->StdMenu->actions();
    ASSERT_EQ(items.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(items[i]->isEnabled(), menu[i]) << "item " << i;
    // Without a record page the grid edits in place only with the edit right.
    EXPECT_FALSE(form->ui->DBG->editing());
    EXPECT_TRUE(form->ui->DBG->inserting());
}

TEST_F(StdDevList, ActionsFollowTheListState)
{
    auto form = shownForm();
    // On the first row there is no previous record, so AOnceki is off and ASonraki is on.
    form->tDBG->first();
    form->UpdateActionStates();
    EXPECT_TRUE(form->ui->AYenile->isEnabled());
    EXPECT_TRUE(form->ui->ASil->isEnabled());
    EXPECT_FALSE(form->ui->AKaydet->isEnabled());
    EXPECT_FALSE(form->ui->AOnceki->isEnabled());
    EXPECT_TRUE(form->ui->ASonraki->isEnabled());
    form->tDBG->edit();
    form->UpdateActionStates();
    EXPECT_FALSE(form->ui->AYenile->isEnabled());
    EXPECT_FALSE(form->ui->ASil->isEnabled());
    EXPECT_TRUE(form->ui->AKaydet->isEnabled());
    form->tDBG->cancel();
    // Allowing only modification turns off adding and deleting, even in browse state.
    form->tDBG->seteAllowedUpdateKinds(TDDSet::ukModify);
    form->UpdateActionStates();
    EXPECT_FALSE(form->ui->AEkle->isEnabled());
    EXPECT_FALSE(form->ui->ASil->isEnabled());
    form->tDBG->last();
    form->UpdateActionStates();
    EXPECT_FALSE(form->ui->ASonKayit->isEnabled());
    EXPECT_TRUE(form->ui->AIlkKayit->isEnabled());
}

TEST_F(StdDevList, CounterAndNavigation)
{
    auto form = shownForm();
    form->ui->AIlkKayit->trigger();
    EXPECT_EQ(form->ui->mnuRecInfo->text(), "1 / 6");
    form->ui->ASonraki->trigger();
    form->ui->ASonraki->trigger();
    EXPECT_EQ(form->ui->mnuRecInfo->text(), "3 / 6");
    form->ui->AOnceki->trigger();
    EXPECT_EQ(form->tDBG->fieldByName("KODU")->asString(), "K02");
    form->ui->ASonKayit->trigger();
    EXPECT_EQ(form->ui->mnuRecInfo->text(), "6 / 6");
    // An appended row counts before it is posted, giving 7 / 7; cancel drops it again.
    form->tDBG->append();
    form->RecordNoShow();
    EXPECT_EQ(form->ui->mnuRecInfo->text(), "7 / 7");
    form->tDBG->cancel();

    // A user filter that is never true empties the list, and the counter shows 0 / 0.
    form->tDBG->seteFilterUser("1=0");
    form->tDBG->CloseOpen();
    form->RecordNoShow();
    EXPECT_EQ(form->ui->mnuRecInfo->text(), "0 / 0");
}

TEST_F(StdDevList, DateRangesAndPeriods)
{
    const QDate today = HotelFixture::businessDate(); // Friday 17 May 2024
    // Codes: 1 is the business day, 2 its month, 3 its year, and 4 runs from the business day to
    // the month's end.
    struct Range
    {
        int code;
        QDate from, to;
    } ranges[] = { { 1, today, today }, { 2, QDate(2024, 5, 1), QDate(2024, 5, 31) },
        { 3, QDate(2024, 1, 1), QDate(2024, 12, 31) }, { 4, today, QDate(2024, 5, 31) } };
    auto form = newForm();
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.code);
        form->SetDateRange(r.code);
        EXPECT_EQ(form->ui->SDTP1->date(), r.from);
        EXPECT_EQ(form->ui->SDTP2->date(), r.to);
    }
    // An unknown code leaves both editors empty, and no date condition is made.
    form->SetDateRange(9);
    EXPECT_EQ(form->ui->SDTP1->text().trimmed(), "");

    struct Period
    {
        const char *name;
        QDate from, to;
    } periods[]
        = { { "Bugün", today, today }, { "Bu Hafta", QDate(2024, 5, 13), QDate(2024, 5, 19) },
              { "Bu Ay", QDate(2024, 5, 1), QDate(2024, 5, 31) },
              { "Geçen Ay", QDate(2024, 4, 1), QDate(2024, 4, 30) },
              { "Bu Yıl", QDate(2024, 1, 1), QDate(2024, 12, 31) } };
    // Bu Hafta runs from Monday to Sunday of the business day's week; the months and the year run
    // from their first day to their last.
    for (const Period &p : periods) {
        SCOPED_TRACE(p.name);
        QDate from, to;
        ASSERT_TRUE(TFStdDev::PeriodDates(QString::fromUtf8(p.name), today, from, to));
        EXPECT_EQ(from, p.from);
        EXPECT_EQ(to, p.to);
    }
    // "Geçen Ay" on the first of March is February.
    QDate from, to;
    // Geçen Ay taken from the first of a month goes back a whole month, ending on February's last
    // day of that leap year.
    TFStdDev::PeriodDates(QStringLiteral("Geçen Ay"), QDate(2024, 3, 1), from, to);
    EXPECT_EQ(from, QDate(2024, 2, 1));
    EXPECT_EQ(to, QDate(2024, 2, 29));
}

TEST_F(StdDevList, PeriodMenuFiltersTheList)
{
    // TARIHARALIGI 3 opens the list on the business day's year, the same range that
    // SetDateRange(3) sets.
    auto form = shownForm(QStringLiteral("TARIHALANI,TARIHARALIGI"), { "TARIH", 3 });
    EXPECT_FALSE(form->ui->PStdT->isHidden());
    EXPECT_EQ(codes(*form).size(), 5); // this year: the row without a date drops out
    form->mnuDatePeriodsClick(form->mnuDatePeriods.value(2)); // "Bu Ay"
    EXPECT_EQ(form->ui->mnuDateSetter->title(), "Bu Ay");
    // Only K04 and K06 are dated in the business day's month, and only K04 on the business day
    // itself, since K06 falls on the day before.
    EXPECT_EQ(codes(*form), QStringList({ "K04", "K06" }));
    form->mnuDatePeriodsClick(form->mnuDatePeriods.value(0)); // "Bugün"
    EXPECT_EQ(codes(*form), QStringList({ "K04" }));
    // The second date follows the first forward.
    form->ui->SDTP1->setDate(QDate(2024, 6, 3));
    EXPECT_EQ(form->ui->SDTP2->date(), QDate(2024, 6, 3));
}

TEST_F(StdDevList, ViewSwitchesAndShowSql)
{
    auto form = shownForm();
    // Showing the footer takes the grid out of grid mode; hiding it restores grid mode, and the
    // fast mode switch leaves grid mode again with its action checked.
    form->ui->AAltBilgi->setChecked(true);
    form->AAltBilgiExecute();
    EXPECT_TRUE(form->ui->DBG->footerVisible());
    EXPECT_FALSE(form->ui->DBG->gridMode());
    form->ui->AAltBilgi->setChecked(false);
    form->AAltBilgiExecute();
    EXPECT_TRUE(form->ui->DBG->gridMode());
    form->AHizliModExecute();
    EXPECT_FALSE(form->ui->DBG->gridMode());
    EXPECT_TRUE(form->ui->AHizliMod->isChecked());

    recorder().clear();
    form->ui->AShowSQL->trigger();
    ASSERT_EQ(recorder().texts().size(), 1);
    const QString shown = recorder().texts().first();
    // TOP 1000 comes from the MAXKAYIT that shownForm wrote; the text ends with the form's object
    // name after a carriage return.
    EXPECT_TRUE(shown.startsWith("SELECT TOP 1000  * FROM [KARTLAR]")) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith("\rFormName FKartlar")) << qPrintable(shown);
}

TEST_F(StdDevList, KeysMoveTheListAndEnterActsAsTab)
{
    auto form = shownForm();
    form->tDBG->first();
    QApplication::setActiveWindow(form.get());
    form->ui->DBG->tableView()->setFocus();
    QApplication::processEvents();
    // Shift+End goes to the last of the six records, and Home goes back to the first.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    QApplication::sendEvent(form->ui->DBG->tableView(), &end);
    EXPECT_EQ(form->tDBG->recNo(), 6);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(form->ui->DBG->tableView(), &home);
    EXPECT_EQ(form->tDBG->recNo(), 1);

    // The two editors are made in this order, which by Qt's default is their tab order, so Enter
    // moves toward the second and Shift+Enter moves back.
    auto *first = new QLineEdit(form->ui->TSG);
    first->setObjectName("edtBir");
    auto *second = new QLineEdit(form->ui->TSG);
    second->setObjectName("edtIki");
    first->show();
    second->show();
    QApplication::setActiveWindow(form.get());
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::sendEvent(second, &back);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(StdDevList, ServiceItemsNeedTheConfiguredUserLevel)
{
    // The setting is the level that service items need: at level 2 a setting of 3 disables them,
    // while yok and 0 set no bound.
    struct Case
    {
        const char *setting;
        int level;
        bool serviceEnabled;
    } cases[] = { { "3", 2, false }, { "3", 3, true }, { "yok", 0, true }, { "0", 0, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + std::to_string(c.level));
        sdm().WriteConfig("Genel", "Yetki Seviyesi - Servisler", c.setting);
        UserLevel = c.level;
        auto form = newForm();
        QAction *service = form->ui->bbislem->addAction(QStringLiteral("KART SERVISI"));
        QAction *service2 = form->ui->bbislem->addAction(QStringLiteral("Servis Ayarları"));
        QAction *other = form->ui->bbislem->addAction(QStringLiteral("Kart Yazdır"));
        // The popup handler is called directly, which applies the level to the items before any
        // menu is shown.
        form->bbislemPopup();
        EXPECT_EQ(service->isEnabled(), c.serviceEnabled); // any case
        EXPECT_EQ(service2->isEnabled(), c.serviceEnabled);
        EXPECT_TRUE(other->isEnabled());
    }
}

TEST_F(StdDevList, EnterOnTheLastColumnStartsANewRecord)
{
    auto form = shownForm(QStringLiteral("LGIRIS"), { 1 });
    form->tDBG->first();
    QTableView *view = form->ui->DBG->tableView();
    // Enter in the filter row belongs to the filter.
    QApplication::setActiveWindow(form.get());
    view->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(form->ui->DBG->filterRowFocused());
    // Enter on the second-to-last column keeps the browse state; only the last column starts a new
    // record.
    view->setCurrentIndex(view->model()->index(0, form->ui->DBG->columnCount() - 2));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    bool handled = false;
    form->DBGEditKeyDown(&enter, &handled);
    EXPECT_EQ(form->tDBG->state(), db::dsBrowse);
    view->setCurrentIndex(view->model()->index(0, form->ui->DBG->columnCount() - 1));
    form->DBGEditKeyDown(&enter, &handled);
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    form->tDBG->cancel();
}

TEST_F(StdDevList, DeleteInABoundComboEmptiesItsField)
{
    auto form = shownForm();
    auto *combo = new QComboBox(form->ui->TSG);
    combo->addItems({ QStringLiteral("ANKARA"), QStringLiteral("İZMİR") });
    // The DataField property ties the combo to SEHIR, and TRecDDSET points the form at the list's
    // dataset, so Delete knows which field to empty.
    combo->setProperty("DataField", QStringLiteral("SEHIR"));
    combo->show();
    form->TRecDDSET = form->tDBG;
    form->tDBG->first();
    QApplication::setActiveWindow(form.get());
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), combo);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(combo, &del);
    // Delete puts the dataset in edit state and sets the field to null; cancel throws that change
    // away.
    EXPECT_EQ(form->tDBG->state(), db::dsEdit);
    EXPECT_TRUE(form->tDBG->fieldByName("SEHIR")->isNull());
    form->tDBG->cancel();

    // Ctrl+Delete is swallowed: the combo keeps its text.
    auto *plain = new QComboBox(form->ui->TSG);
    plain->setEditable(true);
    plain->setEditText(QStringLiteral("yazı"));
    plain->show();
    plain->setFocus();
    QApplication::processEvents();
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(plain, &ctrlDel);
    EXPECT_EQ(plain->currentText(), "yazı");
}

TEST_F(StdDevList, BranchChoiceOffersOnlyTheUsersBranches)
{
    // Three branches exist, but the user holds only S1 and S2, so S3 is never offered.
    run("INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (2,'S1','Bir'),(3,'S2','İki'),"
        "(4,'S3','Üç')");
    UserBranchCodes = QStringLiteral(",S1,S2,");
    auto form = shownForm();
    // The codes as a list of codes, not as the stored text.
    EXPECT_EQ(form->ui->BESubeler->text(), "S1, S2");
    EXPECT_EQ(form->BranchCodes(), ",S1,S2,");
    QStringList offered;
    // The callback runs on the modal dialog: it records each item's first word, the code, checks
    // only S2 and clicks SB1.
    onModal([&offered](QWidget *dialog) {
        auto *list = dialog ? dialog->findChild<QListWidget *>("CLB") : nullptr;
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            offered << list->item(i)->text().section(' ', 0, 0);
            list->item(i)->setCheckState(
                list->item(i)->text().startsWith("S2") ? Qt::Checked : Qt::Unchecked);
        }
        dialog->findChild<QPushButton *>("SB1")->click();
    });
    form->BESubelerPropertiesButtonClick();
    EXPECT_EQ(offered, QStringList({ "S1", "S2" }));
    EXPECT_EQ(form->ui->BESubeler->text(), "S2");
    // With S2 chosen, the list keeps S2's rows K02, K04 and K06 plus K03, whose SKODU is null.
    EXPECT_EQ(codes(*form), QStringList({ "K02", "K03", "K04", "K06" }));
}

// A key in the list shows where the user stands in the status bar: the column's caption, not the
// grid's component name.
TEST_F(StdDevList, TheStatusBarNamesTheFocusedControlInTheUsersWords)
{
    auto form = shownForm();
    QTableView *view = form->ui->DBG->tableView();
    QApplication::setActiveWindow(form.get());
    view->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(form->ui->DBG->filterRowFocused());
    // A bare Shift press is enough for the status bar to name the current column.
    view->setCurrentIndex(view->model()->index(0, 1));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(view, &key);
    const QString shown = form->ui->SBarPanel0->text();
    EXPECT_EQ(shown, form->ui->DBG->columnCaption(view->currentIndex().column()));
    EXPECT_NE(shown, view->objectName());
    EXPECT_NE(shown, form->ui->DBG->objectName());
}

// Enter in the open editor of the last column: the typed text goes to its own row (also after
// Ctrl+A) and is stored before the new row opens; the next row keeps its value.
TEST_F(StdDevList, EnterInTheLastColumnsEditorStoresTheTextInItsOwnRow)
{
    auto form = shownForm(QStringLiteral("LGIRIS"), { 1 }); // entry in the list allowed
    QTableView *view = form->ui->DBG->tableView();
    QApplication::setActiveWindow(form.get());
    view->setFocus();
    QApplication::processEvents();
    // The last column must be SKODU, whose stored text the typed value replaces.
    const int last = form->ui->DBG->columnCount() - 1;
    const QString field = form->ui->DBG->columnField(last)->fieldName();
    ASSERT_EQ(field, QStringLiteral("SKODU"));
    for (const bool selectAll : { false, true }) {
        SCOPED_TRACE(selectAll ? "Ctrl+A first" : "typed over");
        form->tDBG->first();
        const QString code = form->tDBG->fieldByName("KODU")->asString();
        // The next row's code and value are read before editing, to prove that Enter wrote only to
        // the edited row.
        form->tDBG->next();
        const QString nextCode = form->tDBG->fieldByName("KODU")->asString();
        const QString nextValue = form->tDBG->fieldByName(field)->asString();
        // View row 0 is the first record, made current by first() above.
        const QModelIndex cell = view->model()->index(0, last);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        const QString typed = selectAll ? QStringLiteral(",Ş2,") : QStringLiteral(",İ1,");
        if (selectAll) {
            // Ctrl+A carries the text a; the assertion below shows it was taken as select-all and
            // not typed into the cell.
            QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
            QApplication::sendEvent(editor, &ctrlA);
            for (const QChar ch : typed) {
                // Each character goes in as its own key press with no key code, so the Turkish
                // letters arrive only as event text.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(editor, &press);
            }
        } else {
            editor->setText(typed);
        }
        ASSERT_EQ(editor->text(), typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter stores the edited row and opens a new one; cancel then drops only that new row.
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
        EXPECT_EQ(form->tDBG->state(), db::dsInsert);
        form->tDBG->cancel();
        EXPECT_EQ(value("SELECT SKODU FROM KARTLAR WHERE KODU=?", { code }).toString(), typed);
        EXPECT_EQ(value("SELECT IFNULL(SKODU,'') FROM KARTLAR WHERE KODU=?", { nextCode }).toString(),
            nextValue);
        // The cancelled insert leaves the table at six rows.
        EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR").toInt(), 6);
    }
}
