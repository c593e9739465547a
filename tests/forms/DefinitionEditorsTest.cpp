// The settings, form-definition and option editors: a posted setting is read at once and again
// from the table after closing, password values stay out of the list until the system password,
// new definitions get their defaults, and option rows their stamps.

#include "forms/Config.h"
#include "forms/FormList.h"
#include "forms/LangDictEditor.h"
#include "forms/Sabitler.h"
#include "forms/StdDevUi.h"
#include "forms/YetkiTDev.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/EditorsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <functional>

namespace {

// Each test starts with settings caching switched on and four CONFIG rows. One is a plain setting
// under "Genel", and three are rows whose values the password tests expect to stay out of the list
// until the system password is given.
class DefinitionEditors : public EditorsFixture
{
protected:
    // The base SetUp runs first, so the CONFIG table exists before the INSERT. CacheSettingsOn is
    // set before any test reads a setting, so the first ReadConfig of a test goes through the
    // cache.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        CacheSettingsOn = true;
        // 's3cret' under "Sistem Şifresi" is the value the password test later types as the system
        // password. 'Eski' is the value the first test reads and then replaces.
        run("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
            "('','Genel','Otel Adı','Eski'),('','Sistem','Sistem Şifresi','s3cret'),"
            "('','Sistem','Kasa Sifresi','k4sa'),('','Mail','SMTP Password','m41l')");
    }
    void TearDown() override
    {
        // The flag is cleared before the base TearDown so that its setting here does not carry
        // over into tests that never set it.
        CacheSettingsOn = false;
        EditorsFixture::TearDown();
    }
    // Walks the set from first to eof and collects one field's text per row. The cursor is left
    // past the last row, so a caller that needs a particular row must locate it again.
    static QStringList column(TDDSet *set, const char *field)
    {
        QStringList values;
        for (set->first(); !set->eof(); set->next())
            values << set->fieldByName(QLatin1String(field))->asString();
        return values;
    }
};

} // namespace

// Three reads of one key. The first fills the cache, the second follows a post made through the
// editor, and the third follows a direct table write made after closing. "Sonra" comes back only
// if closing the editor dropped the cached value.
TEST_F(DefinitionEditors, APostedSettingIsReadAtOnceAndFromTheTableAfterClosing)
{
    EXPECT_EQ(sdm().ReadConfig("Genel", "Otel Adı", "x"), "Eski"); // now cached
    auto form = std::make_unique<TFConfig>();
    show(*form);
    // locate returns false when no listed row has that key, so the test stops here rather than
    // editing whatever row is current.
    ASSERT_TRUE(form->tDBG->locate("KEYNAME", "Otel Adı"));
    form->tDBG->edit();
    form->tDBG->fieldByName("VALUESTR")->setAsString("Yeni");
    // The read right after expects "Yeni", so this post must reach whatever ReadConfig answers
    // from, and not only the table.
    form->PostListDataSet();
    EXPECT_EQ(sdm().ReadConfig("Genel", "Otel Adı", "x"), "Yeni");
    form->close();
    // Written behind the cache's back: the closed editor emptied it, so the table answers.
    run("UPDATE CONFIG SET VALUESTR='Sonra' WHERE KEYNAME='Otel Adı'");
    EXPECT_EQ(sdm().ReadConfig("Genel", "Otel Adı", "x"), "Sonra");
}

// A setting is known by its key: the key column shows whole keys of usual length, and a very long
// one does not push the value out of view.
TEST_F(DefinitionEditors, SettingsListShowsTheKeysWhole)
{
    const QString usual = QStringLiteral("Listelerde Standart Kayıt Sayısı");
    // One key of usual length and one of 120 characters. The width check below needs both to be in
    // the list at once.
    run(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
                       "('','DataSet','%1','1000'),('','Genel','%2','1')")
            .arg(usual, QString(120, QLatin1Char('K'))));
    auto form = std::make_unique<TFConfig>();
    show(*form);
    QTableView *table = form->ui->DBG->tableView();
    const int key = form->ui->DBG->columnOf(QStringLiteral("KEYNAME"));
    ASSERT_GE(key, 0);
    // The key column must be at least as wide as the usual key's text in the table's font, but
    // narrower than the 120-character key. So the width grows with keys only up to a cap.
    const int width = table->columnWidth(key);
    EXPECT_GE(width, table->fontMetrics().horizontalAdvance(usual));
    EXPECT_LT(width, table->fontMetrics().horizontalAdvance(QString(120, QLatin1Char('K'))));
}

TEST_F(DefinitionEditors, PasswordValuesAreListedOnlyAfterTheSystemPassword)
{
    auto form = std::make_unique<TFConfig>();
    show(*form);
    const QStringList secrets { "s3cret", "k4sa", "m41l" };
    // Returns those seeded secrets that appear in the VALUESTR column, in the order of secrets.
    // Comparing the result to secrets therefore also checks that all three appear.
    auto shown = [&] {
        QStringList found;
        const QStringList values = column(form->tDBG, "VALUESTR");
        for (const QString &s : secrets)
            if (values.contains(s))
                found << s;
        return found;
    };
    // The plain setting is listed, so an empty shown() below means the values were masked, not
    // that the list was empty.
    EXPECT_TRUE(column(form->tDBG, "KEYNAME").contains("Otel Adı"));
    EXPECT_TRUE(shown().isEmpty());

    // With the prompt declined, triggering the action must leave both the shown flag and the
    // listed values unchanged.
    promptConfirms = false;
    form->SifreleriGoster1->trigger();
    EXPECT_FALSE(form->passwordsShown());
    EXPECT_TRUE(shown().isEmpty());

    promptConfirms = true;
    // Confirming with the seeded system password value reveals all three secrets at once,
    // including the mail password, which sits outside the "Sistem" section.
    promptTyped = "s3cret";
    form->SifreleriGoster1->trigger();
    EXPECT_TRUE(form->passwordsShown());
    EXPECT_EQ(shown(), secrets);

    // Below the administrator's level the editor does not open at all.
    UserLevel = 1;
    recorder().clear();
    // ShowConfigEditor returns 0 for the refused user. The recorder, cleared just before, must
    // hold exactly one message: the denial text.
    EXPECT_EQ(ShowConfigEditor(nullptr, 0, {}), 0);
    EXPECT_EQ(recorder().texts(), QStringList { "Bu İşlemi Yapmak İçin Yetkiniz Yok !" });
}

TEST_F(DefinitionEditors, ANewFormDefinitionGetsItsDefaultsAndItsFieldDesignsCanGo)
{
    // The global limit is the default MAXKAYIT of a newly appended definition. The 750 set here is
    // expected back after append.
    StdListRecordLimit = 750;
    run("INSERT INTO FORMLAR (FORMADI,CAPTION) VALUES ('FKARTLAR','Kartlar')");
    // Two design rows belong to FKARTLAR and one to FBASKA. This lets the delete be checked to
    // remove only the current form's rows.
    run("INSERT INTO FORMDETAY (FORMDETAYID,FORMADI,ALANADI) VALUES (1,'FKARTLAR','KODU'),"
        "(2,'FKARTLAR','ADI'),(3,'FBASKA','KODU')");
    auto form = std::make_unique<TFFormList>();
    show(*form);
    form->tDBG->append();
    EXPECT_EQ(form->tDBG->fieldByName("CLASSNAME")->asString(), "TFStdDev");
    EXPECT_EQ(form->tDBG->fieldByName("MAXKAYIT")->asInteger(), 750);
    EXPECT_EQ(form->tDBG->fieldByName("TASARIMAKTIF")->asInteger(), 1);
    // Cancel discards the appended row before the search, so locate moves over stored rows only.
    form->tDBG->cancel();

    ASSERT_TRUE(form->tDBG->locate("FORMADI", "FKARTLAR"));
    // Panel5Click opens the field designs of the located form. A count of 2 shows they are
    // narrowed to FKARTLAR and do not include FBASKA's row.
    form->Panel5Click();
    EXPECT_EQ(form->tFormDetay->recordCount(), 2);
    // answer queues the reply to the confirmation the button raises. With mrNo, all 3 rows remain
    // in the table.
    answer({ mrNo });
    form->cxButton1->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FORMDETAY"), QStringList { "3" });
    // With mrYes, FKARTLAR's two rows go and only FBASKA's row is left.
    answer({ mrYes });
    form->cxButton1->click();
    EXPECT_EQ(rows("SELECT FORMADI FROM FORMDETAY"), QStringList { "FBASKA" });
    // The record page's editor shows and writes the current definition.
    auto *caption = form->findChild<QLineEdit *>("CAPTION");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Kartlar");
}

// Each editor of the definition's pages shows the column it is named for, and each caption on
// "Genel" stands just left of its own editor.
TEST_F(DefinitionEditors, EveryDefinitionEditorShowsItsColumnBesideItsCaption)
{
    // Every column gets a distinct value, so an editor bound to the wrong column shows a text that
    // differs from its own field's.
    run("INSERT INTO FORMLAR (FORMADI,CAPTION,LBASLIK,KBASLIK,DBASLIK,TARIHALANI,TABALAN,TABSQL,"
        "TABS,ETABLENAME,EFILTER,ECOLUMNS,EORDER,ZORUNLUALAN,ETIKETLER,CLASSNAME,MAXKAYIT,"
        "TABGENISLIK,WSTATE,WIDTH,HEIGHT,TARIHARALIGI,FSCRIPT,SCRIPTEVENTS,DETAYTABLO,DETAYKEY,"
        "MASTERKEY) VALUES ('FTUM','Başlık','Liste','Kayıt','Detay','TARIH','GRUP','SELECT 1',"
        "'A,B','KARTLAR','KODU>0','KODU','ADI','KODU','KODU=Kod;','TFStdDev',11,12,13,14,15,16,"
        "'kod','olay','DETAY','DKEY','MKEY')");
    auto form = std::make_unique<TFFormList>();
    show(*form);
    ASSERT_TRUE(form->tDBG->locate("FORMADI", "FTUM"));
    int shown = 0;
    // Only line edits, spin boxes and plain-text edits count. Each counted editor's object name is
    // passed to fieldByName, so it must equal the field it is bound to.
    for (QWidget *editor : form->cxPageControl1->findChildren<QWidget *>()) {
        QString text;
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            text = line->text();
        else if (auto *number = qobject_cast<QSpinBox *>(editor))
            text = QString::number(number->value());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            text = memo->toPlainText();
        else
            continue;
        // Qt gives the widgets it builds inside composite widgets, such as the line edit inside a
        // spin box, names starting with "qt_". These are not bound editors and are skipped.
        if (editor->objectName().startsWith(QLatin1String("qt_")))
            continue;
        SCOPED_TRACE(editor->objectName().toStdString());
        ++shown;
        EXPECT_EQ(text, form->tDBG->fieldByName(editor->objectName())->asString());
    }
    // Pins the number of editors that passed both filters. An editor added to or dropped from the
    // pages changes this count.
    EXPECT_EQ(shown, 27);

    auto *general = form->cxPageControl1->findChild<QWidget *>("TSGenel");
    ASSERT_NE(general, nullptr);
    auto *grid = qobject_cast<QGridLayout *>(general->layout());
    ASSERT_NE(grid, nullptr);
    // Each caption is found as a label named "lbl" plus the field name, and must stand in the cell
    // immediately right of it, holding the editor with that field's name.
    const struct
    {
        const char *caption;
        const char *field;
    } pairs[] = { { "Form Adı", "FORMADI" }, { "Başlık", "CAPTION" },
        { "Maks. Kayıt Sayısı", "MAXKAYIT" }, { "Grup SQL", "TABSQL" },
        { "Form Büyüklüğü", "WSTATE" }, { "Tarih Aralığı", "TARIHARALIGI" } };
    for (const auto &p : pairs) {
        SCOPED_TRACE(p.field);
        auto *label = general->findChild<QLabel *>(QStringLiteral("lbl") + p.field);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(p.caption));
        int row = 0, column = 0, rows = 0, columns = 0;
        // getItemPosition gives the label's row and column in the grid. The editor is then looked
        // up in the same row, one column to the right.
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        QLayoutItem *beside = grid->itemAtPosition(row, column + 1);
        ASSERT_NE(beside, nullptr);
        EXPECT_EQ(beside->widget()->objectName(), QLatin1String(p.field));
    }
}

// The boxes say "no entry"; the stored values say whether entry is allowed (1).
TEST_F(DefinitionEditors, NoEntryBoxesAreTickedWhenTheListTakesNoEntry)
{
    // Three stored states: 1 (entry allowed), 0, and NULL. NULL is expected to tick the box just
    // as 0 does.
    run("INSERT INTO FORMLAR (FORMADI,CAPTION,LGIRIS,DGIRIS) VALUES ('FACIK','Açık',1,1),"
        "('FKAPALI','Kapalı',0,0),('FBOS','Boş',NULL,NULL)");
    auto form = std::make_unique<TFFormList>();
    show(*form);
    auto *list = form->findChild<QCheckBox *>("LGIRIS");
    auto *detail = form->findChild<QCheckBox *>("DGIRIS");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(list->text(), QStringLiteral("Listeden Giriş Yapılamasın"));
    const struct
    {
        const char *form;
        bool ticked;
    } cases[] = { { "FACIK", false }, { "FKAPALI", true }, { "FBOS", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        // Locating moves the current row, and the bound check boxes must follow it without any
        // further call.
        ASSERT_TRUE(form->tDBG->locate("FORMADI", c.form));
        EXPECT_EQ(list->isChecked(), c.ticked);
        EXPECT_EQ(detail->isChecked(), c.ticked);
    }
    // Ticking the box closes the list for entry; clearing it opens it.
    ASSERT_TRUE(form->tDBG->locate("FORMADI", "FACIK"));
    // FACIK's list box was clear; clicking ticks it, which must store LGIRIS 0 while DGIRIS keeps
    // 1.
    list->click();
    form->PostListDataSet();
    ASSERT_TRUE(form->tDBG->locate("FORMADI", "FKAPALI"));
    // FKAPALI's detail box was ticked; clicking clears it, which must store DGIRIS 1 while LGIRIS
    // keeps 0.
    detail->click();
    form->PostListDataSet();
    // rows joins a row's columns with '|'. The LIKE picks only FKAPALI besides FACIK, so both
    // expected rows read "0|1" after the two clicks.
    EXPECT_EQ(rows("SELECT FORMADI,LGIRIS,DGIRIS FROM FORMLAR WHERE FORMADI LIKE 'FK%' OR "
                   "FORMADI='FACIK' ORDER BY 1"),
        (QStringList { "FACIK|0|1", "FKAPALI|0|1" }));
}

TEST_F(DefinitionEditors, OptionRowsTakeTheirSectionAndKeepTheirCreationTime)
{
    // New option rows take this section. The check further down expects it stored upper-cased as
    // "TDBG.GRUBU".
    TFStdDev::ConstantsSection = "tDBG.Grubu";
    auto form = std::make_unique<TFSabitler>();
    // The list's filter is built from the same section, so rows posted here stay in the list. The
    // count of 2 at the end relies on this.
    form->tDBG->seteFilter(TFStdDev::ConstantsCondition("tDBG.Grubu"));
    show(*form);
    const QDateTime first(QDate(2024, 5, 17), QTime(9, 0));
    // A fixed clock makes the stamps predictable. The append posts at 09:00 and the edit an hour
    // later at 10:00. CREATED must keep 09:00 while MODIFIED moves to 10:00.
    sys::Clock::setFixed(first);
    form->tDBG->append();
    form->tDBG->fieldByName("NAME")->setAsString("VIP");
    form->PostListDataSet();
    sys::Clock::setFixed(first.addSecs(3600));
    form->tDBG->edit();
    form->tDBG->fieldByName("VALUE")->setAsString("Çok Önemli");
    form->PostListDataSet();

    db::Connection &setup = *sdm().DBSetup;
    const QVariant created = setup.scalar("SELECT CREATED FROM OPTIONS WHERE NAME='VIP'");
    const QVariant modified = setup.scalar("SELECT MODIFIED FROM OPTIONS WHERE NAME='VIP'");
    EXPECT_TRUE(created.toString().startsWith("2024-05-17 09:00"))
        << qPrintable(created.toString());
    EXPECT_TRUE(modified.toString().startsWith("2024-05-17 10:00"))
        << qPrintable(modified.toString());
    // Only VIP exists at this point. Its section is upper-cased, VALUE holds the edited text, and
    // ACTIVE 1 and DELETED 0 are the defaults a new row takes.
    EXPECT_EQ(setup.scalar("SELECT SECTION||'/'||VALUE||'/'||ACTIVE||'/'||DELETED FROM OPTIONS")
                  .toString(),
        "TDBG.GRUBU/Çok Önemli/1/0");
    // An empty value takes the name.
    form->tDBG->append();
    form->tDBG->fieldByName("NAME")->setAsString("BASIN");
    form->PostListDataSet();
    EXPECT_EQ(setup.scalar("SELECT VALUE FROM OPTIONS WHERE NAME='BASIN'").toString(), "BASIN");
    // VIP and BASIN both match the section filter, so the list holds both.
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    // Both globals are put back here, so later tests see the fixture's clock and no constants
    // section.
    sys::Clock::setFixed(HotelFixture::clockTime());
    TFStdDev::ConstantsSection.clear();
}

TEST_F(DefinitionEditors, ListColumnsCarryTheirCaptionsNotTheFieldNames)
{
    const struct
    {
        // A factory per case gives each case a fresh editor, so one editor class can appear for
        // several fields.
        std::function<TFStdDev *()> create;
        const char *field;
        const char *caption;
    } cases[] = {
        { [] { return new TFConfig; }, "SECTIONSTR", "Bölüm" },
        { [] { return new TFConfig; }, "KEYNAME", "Parametre Adı" },
        { [] { return new TFConfig; }, "VALUESTR", "Değeri" },
        { [] { return new TFYetkiTDev; }, "FORM", "Form Adı" },
        { [] { return new TFYetkiTDev; }, "RAPOR", "Listele" },
        { [] { return new TFYetkiTDev; }, "GORUNTULE", "Görüntüle" },
        { [] { return new TFLangDict; }, "TR", "Turkish" },
        { [] { return new TFLangDict; }, "NOTE", "Notes" },
        { [] { return new TFSabitler; }, "VALUE", "Değeri" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        std::unique_ptr<TFStdDev> form(c.create());
        form->setProperty("Modal", true);
        show(*form);
        // The list must be open before its columns are looked up; otherwise columnOf could find
        // nothing and the caption check would say nothing.
        ASSERT_TRUE(form->tDBG->active());
        const int col = form->ui->DBG->columnOf(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0);
        // The header text comes from the view's model for that column and must be the caption, not
        // the field name.
        EXPECT_EQ(form->ui->DBG->tableView()->model()->headerData(col, Qt::Horizontal).toString(),
            QString::fromUtf8(c.caption));
    }
}

TEST_F(DefinitionEditors, YesNoColumnsShowABoxNotTrueOrFalse)
{
    // One rights row with LISTE 1 and EKLE 0, giving one ticked and one clear cell in the same
    // row.
    run("INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES ('GENEL','Kartlar',1,0)");
    auto form = std::make_unique<TFYetkiTDev>();
    form->setProperty("Modal", true);
    show(*form);
    ASSERT_TRUE(form->tDBG->active());
    ASSERT_TRUE(form->tDBG->locate("FORM", "Kartlar"));
    const int row = form->tDBG->currentRow();
    const struct
    {
        const char *field;
        QString shown;
    } cases[] = { { "LISTE", QStringLiteral("\u2611") }, { "EKLE", QStringLiteral("\u2610") } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const int col = form->ui->DBG->columnOf(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0);
        // The field must be boolean, since the box is drawn for boolean fields rather than the
        // text true or false.
        ASSERT_EQ(form->tDBG->fieldByName(QString::fromLatin1(c.field))->dataType(), db::ftBoolean);
        // The stored 1 shows the ticked-box character and the stored 0 the empty-box character.
        EXPECT_EQ(form->ui->DBG->displayText(row, col), c.shown);
    }
}

// An editor without a record page edits its row in the list: "Yenile" and a double click must
// leave the cursor where typing is taken, not on the key column, which drops every key.
TEST_F(DefinitionEditors, EditingARowInTheListStartsInAColumnThatTakesTyping)
{
    auto form = std::make_unique<TFConfig>();
    show(*form);
    ASSERT_TRUE(form->tDBG->locate("KEYNAME", "Otel Adı"));
    QTableView *table = form->ui->DBG->tableView();
    const auto column
        = [&](const char *field) { return form->ui->DBG->columnOf(QString::fromLatin1(field)); };
    // True only when the view's current index is valid and the model flags that cell as editable.
    const auto cursorTakesTyping = [&] {
        const QModelIndex at = table->currentIndex();
        return at.isValid() && (table->model()->flags(at) & Qt::ItemIsEditable);
    };
    // Falls back to row 0 when the view has no current index after locate.
    const int row = table->currentIndex().isValid() ? table->currentIndex().row() : 0;
    const struct
    {
        const char *name;
        const char *clicked; // the column the cursor stands on before
        bool doubleClick;
        const char *after; // the column it must stand on after, or null for any writable one
    } cases[] = {
        { "Yenile on the key column", "CONFIGID", false, nullptr },
        { "double click on the value", "VALUESTR", true, "VALUESTR" },
        { "double click on the section", "SECTIONSTR", true, "SECTIONSTR" },
        { "double click on the key column", "CONFIGID", true, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is placed on the named column before the action, as a user's click would
        // leave it.
        table->setCurrentIndex(table->model()->index(row, column(c.clicked)));
        if (c.doubleClick)
            form->DBGDblClick();
        else
            form->AYenileExecute();
        // Both Yenile and a double click must put the set into edit state.
        EXPECT_EQ(form->tDBG->state(), db::dsEdit);
        EXPECT_TRUE(cursorTakesTyping());
        // When no column is named, any editable column passes. This is the case for CONFIGID,
        // which cannot take typing.
        if (c.after) {
            EXPECT_EQ(table->currentIndex().column(), column(c.after));
        }
        // Cancel returns the set to browse, so the next case starts its edit afresh.
        form->tDBG->cancel();
    }
}

// At 1280x800 the form list's pages and its field designs fit under a title bar.
TEST_F(DefinitionEditors, TheFormListFitsAScreenOf800Lines)
{
    auto form = std::make_unique<TFFormList>();
    show(*form);
    // An allowance for the window frame. The minimum height must be at most 770 and the minimum
    // width at most 1280.
    const int titleBar = 30;
    EXPECT_LE(form->minimumSizeHint().height(), 800 - titleBar);
    EXPECT_LE(form->minimumSizeHint().width(), 1280);
}

// Enter in the editor of a list's last column: the typed value stays in the row it was typed in
// and is stored there before a new row opens; the next row keeps its own value.
TEST_F(DefinitionEditors, EnterInTheLastColumnStoresTheValueInItsOwnRow)
{
    // (The constants' last column is a check box: no editor holds a typed text there.)
    db::Connection &setup = *sdm().DBSetup;
    // The dictionary rows are written on the setup connection directly, so it is opened here if
    // closed.
    if (!setup.isOpen())
        setup.open();
    // The table is emptied and given exactly two rows, so the dictionary list has the two rows the
    // check below needs.
    setup.execute("DELETE FROM LANGDICT");
    setup.execute("INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN,FA) VALUES "
                  "('OTEL',0,'Kapat','Close','a'),('OTEL',0,'Aç','Open','b')");
    const struct
    {
        std::function<TFStdDev *()> create;
        const char *order; // the field the rows are told apart by
        const char *typed;
    } cases[] = {
        { [] { return new TFConfig; }, "KEYNAME", "Şükrü" },
        { [] { return new TFLangDict; }, "TR", "İğde" },
    };
    for (const auto &c : cases) {
        std::unique_ptr<TFStdDev> form(c.create());
        SCOPED_TRACE(form->objectName().toStdString());
        form->setProperty("Modal", true);
        show(*form);
        TDDSet *list = form->tDBG;
        ASSERT_TRUE(list->active());
        ASSERT_GE(list->recordCount(), 2);
        QTableView *view = form->ui->DBG->tableView();
        // The last column of the grid and its field. Enter there is what moves on to a new row.
        const int last = form->ui->DBG->columnCount() - 1;
        const QString lastField = form->ui->DBG->columnField(last)->fieldName();
        // The keys of the first two rows and the second row's last-column value are noted before
        // typing, so each row can be found and checked afterwards.
        list->first();
        const QString typedRow = list->fieldByName(QLatin1String(c.order))->asString();
        list->next();
        const QString nextRow = list->fieldByName(QLatin1String(c.order))->asString();
        const QString nextValue = list->fieldByName(lastField)->asString();
        const int before = list->recordCount();

        // Making the form the active window lets the editor take the key event the way it would
        // from a user.
        QApplication::setActiveWindow(form.get());
        const QModelIndex cell = view->model()->index(0, last);
        view->setCurrentIndex(cell);
        // Opens the cell editor on the first row's last column. indexWidget then returns that
        // editor, which must be a line edit.
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->setText(QString::fromUtf8(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter in the last column must post the typed text and open a new row. The state check
        // below expects insert.
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();

        EXPECT_EQ(list->state(), db::dsInsert); // the new row is open
        // Cancelling drops the empty new row, so the count returns to what it was before typing.
        list->cancel();
        EXPECT_EQ(list->recordCount(), before);
        // Locating by key shows the text landed in the first row and the second row kept its own
        // value.
        ASSERT_TRUE(list->locate(QLatin1String(c.order), typedRow));
        EXPECT_EQ(list->fieldByName(lastField)->asString(), QString::fromUtf8(c.typed));
        ASSERT_TRUE(list->locate(QLatin1String(c.order), nextRow));
        EXPECT_EQ(list->fieldByName(lastField)->asString(), nextValue);
        // Stored, not only held.
        list->refresh();
        ASSERT_TRUE(list->locate(QLatin1String(c.order), typedRow));
        EXPECT_EQ(list->fieldByName(lastField)->asString(), QString::fromUtf8(c.typed));
    }
}

// The settings editor opened again while it is open, plainly and on the route of "Form Çalışma
// Parametreleri" (an opener's filter): the opener's filter narrows the list, the form's own mask
// over password rows stays.
TEST_F(DefinitionEditors, OpenedAgainTheSettingsEditorKeepsPasswordsHidden)
{
    run("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('','Sistem','Dil','tr')");
    MdiModeOn = true; // an open child is raised again, not shown modally anew (the fixture resets)
    const struct
    {
        const char *filter;
        QStringList listed;
        QStringList notListed;
    } cases[] = {
        { "", { "Eski", "tr" }, {} },
        { "PROGNAME='' AND SECTIONSTR LIKE 'Sistem%'", { "tr" }, { "Eski" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // Three openings per case without closing between them. With MDI mode on, the second and
        // third reach the editor already open.
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            ShowConfigEditor(nullptr, 0, QString::fromLatin1(c.filter));
            QApplication::processEvents();
            TFConfig *form = nullptr;
            // Takes the last TFConfig among all widgets. This finds the editor whether it was
            // newly created or raised again.
            for (QWidget *w : QApplication::allWidgets())
                if (auto *config = qobject_cast<TFConfig *>(w))
                    form = config;
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(form->tDBG->active());
            const QStringList values = column(form->tDBG, "VALUESTR");
            for (const QString &value : c.listed)
                EXPECT_TRUE(values.contains(value)) << value.toStdString();
            for (const QString &value : c.notListed + QStringList { "s3cret", "k4sa", "m41l" })
                EXPECT_FALSE(values.contains(value)) << value.toStdString();
            // The editor is deleted after the third opening, so the next case starts with no
            // settings editor open.
            if (opening == 3)
                delete form;
        }
    }
}

// The rights list shows the group's name right after its code.
TEST_F(DefinitionEditors, TheRightsListShowsTheGroupNameAfterItsCode)
{
    // A rights row makes the group's code and name columns appear in the list.
    run("INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES ('GENEL','Kartlar',1,0)");
    auto form = std::make_unique<TFYetkiTDev>();
    form->setProperty("Modal", true);
    show(*form);
    grid::GridView *list = form->ui->DBG;
    QHeaderView *header = list->tableView()->horizontalHeader();
    const int code = list->columnOf("KODU");
    const int name = list->columnOf("ADI");
    ASSERT_GE(code, 0);
    ASSERT_GE(name, 0);
    // The comparison uses visual indexes, so the name must stand right after the code as
    // displayed, even if columns were moved in the header.
    EXPECT_EQ(header->visualIndex(name), header->visualIndex(code) + 1);
    EXPECT_EQ(list->columnCaption(name), QStringLiteral("Grup Adı"));
}
