// The older standard form's grids as the user sees them: lookup columns with their list, the
// record-detail column that drops its list by itself, Delete on a lookup, Booleans in words,
// masks, and the rows' stripes and columns' colours.

#include "data/DDSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "tests/forms/StdAdoFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Every test here starts from shown(): the layout with the extra columns, and a new form with the
// city lookup and the record detail, shown and made the active window.
class StdAdoGrid : public StdAdoFixture
{
protected:
    static QString extraColumns()
    {
        // SEHIRADI and AKTIF join [Alanlar]; a new section gives the record-detail grid its
        // columns HARID, KARTADI and ACIKLAMA.
        return QStringLiteral("SEHIRADI=Şehir Adı,100\nAKTIF=Aktif,50\n"
                              "[Record Form Detay Alanlar]\nHARID=No,40\nKARTADI=Kart,150\n"
                              "ACIKLAMA=Açıklama,150\n");
    }
    std::unique_ptr<TTestAdo> shown()
    {
        // The layout must exist before the form is made, and both lookups must be added before
        // show opens the list.
        writeLayout(layoutText(extraColumns()));
        auto form = newAdo();
        cities = addCityLookup(*form);
        cards = addRecordDetail(*form);
        show(*form);
        // Making the form the active window lets setFocus and the key presses in the tests take
        // effect.
        QApplication::setActiveWindow(form.get());
        return form;
    }
    static void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A press only; the queued events are then run so the key's effects show before the
        // checks.
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &down);
        QApplication::processEvents();
    }
    static void focusCell(grid::GridView *view, int row, const QString &field)
    {
        QTableView *t = view->tableView();
        t->setFocus();
        // Moving the current index runs the grid's reaction to entering a cell, such as dropping a
        // lookup's list; processEvents lets it finish.
        t->setCurrentIndex(t->model()->index(row, view->columnOf(field)));
        QApplication::processEvents();
    }
    // Returns the visible lookup combo in the grid's viewport, or nullptr when none is open.
    static QComboBox *lookupEditor(grid::GridView *view)
    {
        // A closed editor waits hidden for its deletion.
        for (QComboBox *c : view->tableView()->viewport()->findChildren<QComboBox *>(
                 QStringLiteral("lookupEditor")))
            if (c->isVisible())
                return c;
        return nullptr;
    }
    static QColor pixel(grid::GridView *view, int row, const QString &field)
    {
        QTableView *t = view->tableView();
        // The viewport is grabbed as an image and sampled one pixel in from the cell's top-left
        // corner.
        const QImage shot = t->viewport()->grab().toImage();
        const QRect r = t->visualRect(t->model()->index(row, view->columnOf(field)));
        return QColor(shot.pixel(r.left() + 1, r.top() + 1));
    }

    // Kept from shown() so that tests can check the lookups' source sets.
    TDDSet *cities = nullptr;
    TDDSet *cards = nullptr;
};

TEST_F(StdAdoGrid, ListShowsLookupTextsBooleanWordsAndTheDateMask)
{
    auto form = shown();
    grid::GridView *g = form->ui->DBG;
    // A negative column means the layout did not bring the field in; it is checked before use.
    const int city = g->columnOf(QStringLiteral("SEHIRADI"));
    const int active = g->columnOf(QStringLiteral("AKTIF"));
    ASSERT_GE(city, 0);
    ASSERT_TRUE(g->columnVisible(city));
    // Rows 0 and 1 show the city names looked up from their SEHIR keys.
    EXPECT_EQ(g->displayText(0, city), u"Ankara İli");
    EXPECT_EQ(g->displayText(1, city), u"İstanbul İli");
    // Booleans show Evet for true and Hayır for false.
    EXPECT_EQ(g->displayText(0, active), u"Evet");
    EXPECT_EQ(g->displayText(1, active), u"Hayır");
    db::Field *date = form->tDBG->fieldByName(QStringLiteral("TARIH"));
    // The field carries the layout-style mask as EditMask, and fieldInputMask must turn it into a
    // non-empty Qt input mask.
    EXPECT_EQ(date->property("EditMask").toString(), u"!99/99/0000;1;_");
    EXPECT_FALSE(grid::fieldInputMask(date).isEmpty());
}

TEST_F(StdAdoGrid, BooleanWordsAndTheDateMaskEditTheStoredValues)
{
    auto form = shown();
    grid::GridView *g = form->ui->DBG;
    QTableView *t = g->tableView();
    // The Boolean edits with its two words and stores the Boolean.
    focusCell(g, 0, QStringLiteral("AKTIF"));
    t->edit(t->currentIndex());
    // Opening the editor on AKTIF makes a combo named booleanEditor that holds the two words and
    // is current on the stored true.
    auto *words = t->viewport()->findChild<QComboBox *>(QStringLiteral("booleanEditor"));
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->count(), 2);
    EXPECT_EQ(words->itemText(0), u"Evet");
    EXPECT_EQ(words->itemText(1), u"Hayır");
    EXPECT_EQ(words->currentText(), u"Evet");
    words->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's choice would
    // emit it.
    emit words->activated(1);
    QApplication::processEvents();
    form->tDBG->post();
    // Hayır is stored as 0 in AKTIF.
    EXPECT_EQ(value(QStringLiteral("SELECT AKTIF FROM KARTLAR WHERE ID = 1")).toInt(), 0);
    EXPECT_EQ(g->displayText(0, g->columnOf(QStringLiteral("AKTIF"))), u"Hayır");

    // The date edits through the mask of the layout's columns: digits fill its places.
    const sys::FormatSettings savedFormats = sys::FormatSettings::current();
    // Turkish formats make the date mask use dots: "00.00.9999;_".
    sys::FormatSettings::setTurkish();
    focusCell(g, 2, QStringLiteral("TARIH"));
    t->edit(t->currentIndex());
    auto *masked = t->viewport()->findChild<QLineEdit *>(QStringLiteral("maskedEditor"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->inputMask(), u"00.00.9999;_");
    // Row 2 is ID 3, dated 01.02.2024.
    EXPECT_EQ(masked->text(), u"01.02.2024");
    // From the start of the edit each digit fills the next place and skips the dots, so 17062024
    // gives 17.06.2024.
    masked->setCursorPosition(0);
    for (const QChar digit : QStringLiteral("17062024")) {
        // The key code is Key_0 plus the digit, with the digit as the text.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, digit);
        QApplication::sendEvent(masked, &key);
    }
    EXPECT_EQ(masked->text(), u"17.06.2024");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(masked, &enter);
    QApplication::processEvents();
    // Enter may already have posted, so post runs only while the row is still in edit.
    if (form->tDBG->state() != db::dsBrowse)
        form->tDBG->post();
    // The formats are restored before reading back; the stored date must start with 2024-06-17.
    sys::FormatSettings::current() = savedFormats;
    EXPECT_TRUE(value(QStringLiteral("SELECT TARIH FROM KARTLAR WHERE ID = 3"))
                    .toString()
                    .startsWith(QStringLiteral("2024-06-17")));
}

TEST_F(StdAdoGrid, EscapeInACellEditorLeavesTheCellNotTheForm)
{
    auto form = shown();
    grid::GridView *g = form->ui->DBG;
    QTableView *t = g->tableView();
    focusCell(g, 0, QStringLiteral("ADI"));
    t->edit(t->currentIndex());
    QApplication::processEvents();
    // The open editor holds the focus, inside the grid's viewport.
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != t && t->viewport()->isAncestorOf(editor));
    // Opening the editor alone leaves the list browsing.
    ASSERT_EQ(form->tDBG->state(), db::dsBrowse);
    // Escape in the editor closes only the editor: the form stays and the list keeps browsing.
    press(editor, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->tDBG->state(), db::dsBrowse);
    // On the grid itself Escape still closes the browsing list.
    t->setFocus();
    QApplication::processEvents();
    // Escape on the grid of a browsing list closes the form.
    press(t, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(StdAdoGrid, ListLookupChoiceIsStoredAsTheKeyAndDeleteEmptiesIt)
{
    auto form = shown();
    grid::GridView *g = form->ui->DBG;
    // Entering the lookup column of an edited record drops its list by itself.
    focusCell(g, 0, QStringLiteral("KODU"));
    // The list is put into edit on row 0 before the lookup column is entered.
    form->tDBG->edit();
    focusCell(g, 0, QStringLiteral("SEHIRADI"));
    QComboBox *combo = lookupEditor(g);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->view()->isVisible());
    // The combo opens on row 0's city; İzmir İli is then picked as a user would pick it, with the
    // popup hidden first and activated emitted by hand.
    EXPECT_EQ(combo->currentText(), u"Ankara İli");
    const int izmir = combo->findText(QStringLiteral("İzmir İli"));
    ASSERT_GE(izmir, 0);
    combo->hidePopup();
    combo->setCurrentIndex(izmir);
    emit combo->activated(izmir);
    QApplication::processEvents();
    // The choice is stored as the key İZMİR in SEHIR, not as the name shown.
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR"))->asString(), u"İZMİR");
    form->tDBG->post();
    EXPECT_EQ(value(QStringLiteral("SELECT SEHIR FROM KARTLAR WHERE ID = 1")).toString(), u"İZMİR");
    EXPECT_EQ(g->displayText(0, g->columnOf(QStringLiteral("SEHIRADI"))), u"İzmir İli");

    // A browsing list does not open the list; Delete on the lookup cell empties its key.
    focusCell(g, 1, QStringLiteral("KODU"));
    // With row 1 browsing, entering the lookup column opens no editor.
    focusCell(g, 1, QStringLiteral("SEHIRADI"));
    EXPECT_EQ(lookupEditor(g), nullptr);
    // Delete on the lookup cell sets SEHIR to null; after post the column stores NULL and the cell
    // shows nothing.
    press(g->tableView(), Qt::Key_Delete);
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("SEHIR"))->isNull());
    form->tDBG->post();
    EXPECT_TRUE(value(QStringLiteral("SELECT SEHIR FROM KARTLAR WHERE ID = 2")).isNull());
    EXPECT_EQ(g->displayText(1, g->columnOf(QStringLiteral("SEHIRADI"))), u"");
}

TEST_F(StdAdoGrid, FieldDownColumnDropsItsListOnlyWhenEmpty)
{
    // HARID 4 is a move with no card code.
    run(QStringLiteral("INSERT INTO KARTHAR VALUES (4, NULL, 'Boş', 0, 0)"));
    auto form = shown();
    // FieldDown names the detail column whose list drops down by itself.
    EXPECT_EQ(form->FieldDown, u"KARTADI");
    form->EditRecClick();
    QApplication::processEvents();
    grid::GridView *rd = form->ui->RDBD;
    db::DataSet *moves = form->recordDetailSet();
    ASSERT_TRUE(moves && moves->active());
    // Row 0 is HARID 1, card K01, whose name shows in KARTADI.
    EXPECT_EQ(rd->displayText(0, rd->columnOf(QStringLiteral("KARTADI"))), u"ALİ");

    // A row with a card: moving into the column opens nothing.
    focusCell(rd, 0, QStringLiteral("HARID"));
    // Right from HARID lands on KARTADI; with a card already set, no list opens and the cards stay
    // ordered by ID.
    press(rd->tableView(), Qt::Key_Right);
    EXPECT_EQ(rd->tableView()->currentIndex().column(), rd->columnOf(QStringLiteral("KARTADI")));
    EXPECT_EQ(lookupEditor(rd), nullptr);
    EXPECT_EQ(cards->eOrder(), u"ID");

    // The empty row: the list drops down by itself, its choices by name.
    focusCell(rd, 3, QStringLiteral("HARID"));
    // Row 3 is HARID 4 with no KODU: entering KARTADI drops the list, and the cards are reordered
    // by ADI for it.
    press(rd->tableView(), Qt::Key_Right);
    QComboBox *combo = lookupEditor(rd);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(cards->eOrder(), u"ADI");
    // Six cards to choose from, the first item being the first card by name.
    ASSERT_EQ(combo->count(), 6);
    cards->first();
    EXPECT_EQ(combo->itemText(0), cards->fieldByName(QStringLiteral("ADI"))->asString());
    const int berk = combo->findText(QStringLiteral("BERK"));
    combo->hidePopup();
    combo->setCurrentIndex(berk);
    emit combo->activated(berk);
    QApplication::processEvents();
    // Choosing BERK stores its code K03 in KODU and shows BERK in KARTADI; post writes K03.
    EXPECT_EQ(moves->fieldByName(QStringLiteral("KODU"))->asString(), u"K03");
    EXPECT_EQ(moves->fieldByName(QStringLiteral("KARTADI"))->asString(), u"BERK");
    moves->post();
    EXPECT_EQ(value(QStringLiteral("SELECT KODU FROM KARTHAR WHERE HARID = 4")).toString(), u"K03");
}

TEST_F(StdAdoGrid, RowsAreStripedAndSpecialColumnsKeepTheirColour)
{
    auto form = shown();
    grid::GridView *g = form->ui->DBG;
    // With no selection and no current cell, the highlight paints no cell and the backgrounds
    // show.
    g->tableView()->clearSelection();
    g->tableView()->setCurrentIndex({});
    QApplication::processEvents();
    const QColor window = g->palette().color(QPalette::Base);
    const QColor grey(0xE6, 0xE6, 0xE6);
    // Rows alternate: even rows in the palette's Base colour, odd rows grey.
    EXPECT_EQ(pixel(g, 0, QStringLiteral("ADI")), window);
    EXPECT_EQ(pixel(g, 1, QStringLiteral("ADI")), grey);
    EXPECT_EQ(pixel(g, 2, QStringLiteral("ADI")), window);
    // Lookup columns in their own yellow.
    EXPECT_EQ(pixel(g, 1, QStringLiteral("SEHIRADI")), QColor(0xFF, 0xFF, 0x80));
    // The sort marker shows on the marked column, and goes with a second click.
    form->DBGTitleClick(g->columnOf(QStringLiteral("ADI")));
    g->tableView()->clearSelection();
    QApplication::processEvents();
    // The marked column paints its odd row light yellow instead of the stripe; the second title
    // click removes the mark and the grey returns.
    EXPECT_EQ(pixel(g, 1, QStringLiteral("ADI")), QColor(0xFF, 0xFF, 0xBB));
    form->DBGTitleClick(g->columnOf(QStringLiteral("ADI")));
    g->tableView()->clearSelection();
    QApplication::processEvents();
    EXPECT_EQ(pixel(g, 1, QStringLiteral("ADI")), grey);

    // The record-detail grid: odd records in the window colour, the others lilac.
    form->EditRecClick();
    // EditRecClick opens the record page, so RDBD shows its rows.
    QApplication::processEvents();
    grid::GridView *rd = form->ui->RDBD;
    rd->tableView()->clearSelection();
    rd->tableView()->setCurrentIndex({});
    QApplication::processEvents();
    EXPECT_EQ(pixel(rd, 0, QStringLiteral("ACIKLAMA")), window);
    // Odd rows of the record-detail grid are lilac, and its lookup column keeps the lookup yellow
    // over the stripe.
    EXPECT_EQ(pixel(rd, 1, QStringLiteral("ACIKLAMA")), QColor(0xFE, 0xEB, 0xF0));
    EXPECT_EQ(pixel(rd, 1, QStringLiteral("KARTADI")), QColor(0xFF, 0xFF, 0x80));
    // Its lookup column's title is written in yellow, the others keep the white of the grid.
    // Text is drawn smoothed: a pixel near the colour counts.
    auto titleHas = [rd](const QString &field, const QColor &colour) {
        // titleHas grabs the header, scans every pixel of the field's section and answers true
        // when any pixel is within 40 of the colour on each of red, green and blue.
        QHeaderView *header = rd->tableView()->horizontalHeader();
        const QImage shot = header->viewport()->grab().toImage();
        const int col = rd->columnOf(field);
        const int left = header->sectionViewportPosition(col);
        for (int x = left; x < left + header->sectionSize(col); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (const QColor c(shot.pixel(x, y)); qAbs(c.red() - colour.red()) < 40
                    && qAbs(c.green() - colour.green()) < 40 && qAbs(c.blue() - colour.blue()) < 40)
                    return true;
        return false;
    };
    // Only the lookup column's title has yellow text; ACIKLAMA's title has white but no yellow.
    EXPECT_TRUE(titleHas(QStringLiteral("KARTADI"), QColor(Qt::yellow)));
    EXPECT_FALSE(titleHas(QStringLiteral("ACIKLAMA"), QColor(Qt::yellow)));
    EXPECT_TRUE(titleHas(QStringLiteral("ACIKLAMA"), QColor(Qt::white)));
}

TEST_F(StdAdoGrid, NumberColumnsTitlesStandRightOverTheirCells)
{
    auto form = shown();
    // The record page is opened so that RDBD has its columns.
    form->EditRecClick();
    QApplication::processEvents();
    struct Case
    {
        grid::GridView *view;
        const char *field;
        bool right;
    };
    // The number columns FIYAT, ADET and HARID must have right-aligned titles; the text, date,
    // lookup and Boolean columns must not.
    const Case cases[] = {
        { form->ui->DBG, "FIYAT", true },
        { form->ui->DBG, "ADET", true },
        { form->ui->DBG, "KODU", false },
        { form->ui->DBG, "ADI", false },
        { form->ui->DBG, "TARIH", false },
        { form->ui->DBG, "SEHIRADI", false },
        { form->ui->DBG, "AKTIF", false }, // a Boolean shows words
        { form->ui->RDBD, "HARID", true },
        { form->ui->RDBD, "ACIKLAMA", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const int col = c.view->columnOf(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0);
        // Only an exact Qt::AlignRight counts as right; any other alignment counts as not right.
        EXPECT_EQ(c.view->columnTitleAlignment(col) == Qt::AlignRight, c.right);
    }
}

} // namespace
