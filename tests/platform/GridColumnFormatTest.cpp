// Grid cells as their fields ask: lookup columns with their list, Booleans in words, masks and
// formats, and the rows' stripes and columns' colours as they are drawn.

#include "platform/grid/ColumnFormat.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/FilterRow.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridView.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/sys/FormatSettings.h"
#include "support/SqliteFileTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QTableView>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Each case gives a layout mask, the date separator and the Qt mask expected. '!' is dropped,
// layout 9 becomes Qt 0 and layout 0 becomes Qt 9, L becomes A, '/' takes the separator, and
// ";1;_" becomes ";_". For example, "!99/99/0000;1;_" with '.' gives "00.00.9999;_".
TEST(GridInputMask, LayoutMasksBecomeQtMasks)
{
    struct Case
    {
        const char *mask;
        QChar dateSeparator;
        const char *expected;
    } cases[] = {
        { "!99/99/0000;1;_", u'/', "00/00/9999;_" },
        { "!99/99/0000;1;_", u'.', "00.00.9999;_" },
        { "!90:00;1;_", u'.', "09:99;_" },
        { ">LL-000;0;*", u'/', ">AA-999;*" },
        { "\\A00", u'/', "\\A99;_" }, // an escaped mask letter stays a literal
        { "00 D", u'/', "99 \\D;_" }, // a literal Qt would read as a digit
        { "", u'/', "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(grid::inputMaskOf(QString::fromUtf8(c.mask), c.dateSeparator),
            QString::fromUtf8(c.expected))
            << c.mask;
}

TEST(GridInputMask, ValuesWithoutLiteralsAreShownWithThem)
{
    // Turkish settings give '.' as the date separator, which the stored date value uses.
    sys::FormatSettings::setTurkish();
    struct Case
    {
        const char *mask;
        const char *value;
        const char *shown;
    } cases[] = {
        { "!(999) 000-0000;0;_", "5321234567", "(532) 123-4567" },
        { "!(999) 000-0000;0;_", "532", "(532)    -    " }, { ">LL-000;0;_", "ab123", "AB-123" },
        { "!99/99/0000;1;_", "05.01.2024", "05.01.2024" }, // literals kept: as stored
        { "000;0;_", "123456", "123456" }, // what has no place is still shown
    };
    for (const Case &c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        EXPECT_EQ(grid::maskedText(mask, QString::fromUtf8(c.value)), QString::fromUtf8(c.shown))
            << c.mask << " " << c.value;
    }
    // Literals and the blank character are dropped, so "(532) 12_-____" gives "53212".
    EXPECT_EQ(grid::unmaskedText(
                  QStringLiteral("!(999) 000-0000;0;_"), QStringLiteral("(532) 12_-____"), u'_'),
        u"53212");
}

class GridColumnFormat : public SqliteFileTest<>
{
protected:
    void SetUp() override
    {
        sys::FormatSettings::setTurkish();
        openFile(QStringLiteral("g"));
        conn.execute(
            QStringLiteral("CREATE TABLE SEHIRLER (KODU VARCHAR(5) PRIMARY KEY, ADI VARCHAR(30))"));
        conn.execute(QStringLiteral("INSERT INTO SEHIRLER VALUES ('06', 'ANKARA'), "
                                    "('35', 'İZMİR'), ('34', 'İSTANBUL')"));
        conn.execute(QStringLiteral("CREATE TABLE KONUK (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), "
                                    "SEHIR VARCHAR(5), AKTIF BIT, TARIH DATE, TUTAR FLOAT)"));
        conn.execute(QStringLiteral(
            "INSERT INTO KONUK VALUES (1, 'ALİ', '06', 1, '2024-01-05', 1250.5), "
            "(2, 'AYŞE', '35', 0, '2024-02-10', 7), (3, 'CAN', NULL, NULL, NULL, NULL), "
            "(4, 'DENİZ', '34', 1, '2024-03-01', 0)"));
        // The lookup set is opened first. SEHIRADI takes KONUK.SEHIR, finds it in cities' KODU and
        // shows that row's ADI, so '06' gives ANKARA. Row 2 (CAN) has NULL in every field but its
        // name.
        cities.setConnection(&conn);
        cities.setCommandText(QStringLiteral("SELECT * FROM SEHIRLER ORDER BY KODU"));
        cities.open();
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM KONUK ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("KONUK"));
        ds.addLookupField(QStringLiteral("SEHIRADI"), db::ftString, 30, QStringLiteral("SEHIR"),
            &cities, QStringLiteral("KODU"), QStringLiteral("ADI"));
        ds.open();
        source.setDataSet(&ds);
        list.setDataSource(&source);
        // The grid is shown and events are processed, so the view has laid out its rows before
        // tests read cells or grab pixels.
        list.resize(1200, 300);
        list.show();
        QApplication::processEvents();
    }

    int col(const char *name) const { return list.columnOf(QString::fromLatin1(name)); }
    void focusCell(int row, const char *name)
    {
        QTableView *t = list.tableView();
        t->setFocus();
        t->setCurrentIndex(t->model()->index(row, col(name)));
        QApplication::processEvents();
    }
    // The editor is found by its object name. Null is returned when no visible one exists.
    QComboBox *editorCombo() const
    {
        // A closed editor waits hidden for its deletion.
        for (QComboBox *c :
            list.tableView()->viewport()->findChildren<QComboBox *>(QStringLiteral("lookupEditor")))
            if (c->isVisible())
                return c;
        return nullptr;
    }
    // Sends only a key press, then processes events so the grid's reaction has finished before the
    // next check.
    void key(QWidget *to, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QApplication::processEvents();
    }

    db::DataSet cities;
    db::DataSet ds;
    db::DataSource source;
    grid::GridView list;
};

TEST_F(GridColumnFormat, LookupColumnShowsTheResultAndStoresTheChosenKey)
{
    EXPECT_EQ(list.displayText(0, col("SEHIRADI")), u"ANKARA");
    EXPECT_EQ(list.displayText(1, col("SEHIRADI")), u"İZMİR");
    // Row 2's SEHIR is NULL, so its lookup text is empty.
    EXPECT_EQ(list.displayText(2, col("SEHIRADI")), u"");
    // The texts follow the lookup set: gone while it is closed, back once it opens.
    cities.close();
    EXPECT_EQ(list.displayText(0, col("SEHIRADI")), u"");
    cities.open();
    EXPECT_EQ(list.displayText(0, col("SEHIRADI")), u"ANKARA");
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SEHIRADI"))->asString(), u"ANKARA");

    // Row 1 holds SEHIR '35'.
    focusCell(1, "SEHIRADI");
    ASSERT_TRUE(list.openLookupList());
    QComboBox *combo = editorCombo();
    ASSERT_NE(combo, nullptr);
    // These are the three SEHIRLER rows in KODU order (06, 34, 35), so ANKARA comes first.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), u"ANKARA");
    EXPECT_EQ(combo->currentText(), u"İZMİR"); // the row's own choice is marked
    EXPECT_TRUE(combo->view()->isVisible());

    // The user picks İSTANBUL with the keys of the open list: its key is written, the row
    // shows the new text.
    QAbstractItemView *choices = combo->view();
    choices->setCurrentIndex(
        choices->model()->index(combo->findText(QStringLiteral("İSTANBUL")), 0));
    // Return on the open list commits the highlighted choice and closes the list.
    key(choices, Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SEHIR"))->asString(), u"34");
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SEHIRADI"))->asString(), u"İSTANBUL");
    // The post writes the new key to the table, as the query below reads back.
    ds.post();
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT SEHIR FROM KONUK WHERE ID = 2")).toString(), u"34");
    EXPECT_EQ(list.displayText(1, col("SEHIRADI")), u"İSTANBUL");
}

TEST_F(GridColumnFormat, DeleteEmptiesTheLookupAndUpDownDropTheList)
{
    // Delete on the cell clears the key field; on an empty cell it does nothing.
    focusCell(0, "SEHIRADI");
    key(list.tableView(), Qt::Key_Delete);
    // Delete starts an edit and nulls the key field, which empties the lookup text with it.
    EXPECT_EQ(ds.state(), db::dsEdit);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("SEHIR"))->isNull());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("SEHIRADI"))->isNull());
    ds.post();
    EXPECT_TRUE(conn.scalar(QStringLiteral("SELECT SEHIR FROM KONUK WHERE ID = 1")).isNull());
    EXPECT_EQ(list.displayText(0, col("SEHIRADI")), u"");
    focusCell(2, "SEHIRADI");
    // Row 2 is already null, so clearing returns false and no edit starts.
    EXPECT_FALSE(list.clearLookupCell());
    EXPECT_EQ(ds.state(), db::dsBrowse);

    // Delete on another column leaves the lookup alone.
    focusCell(1, "ADI");
    key(list.tableView(), Qt::Key_Delete);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SEHIR"))->asString(), u"35");

    // In the open editor Down drops its list, Delete empties the lookup.
    focusCell(3, "SEHIRADI");
    list.tableView()->edit(list.tableView()->currentIndex());
    QComboBox *combo = editorCombo();
    ASSERT_NE(combo, nullptr);
    // The editor opens with its list closed. Down opens it.
    EXPECT_FALSE(combo->view()->isVisible());
    key(combo, Qt::Key_Down);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
    key(combo, Qt::Key_Delete);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("SEHIR"))->isNull());
}

TEST_F(GridColumnFormat, FilterRowEditsALookupColumnAsText)
{
    list.setFilterRowVisible(true);
    QApplication::processEvents();
    grid::FilterCell *cell = list.filterRow()->cell(col("SEHIRADI"));
    ASSERT_NE(cell, nullptr);
    // The filter row gives the lookup column a line edit, not a combo box.
    EXPECT_TRUE(cell->findChildren<QComboBox *>().isEmpty());
    EXPECT_FALSE(cell->findChildren<QLineEdit *>().isEmpty());
}

TEST_F(GridColumnFormat, BooleanWordsFormatsAndMasks)
{
    db::Field *active = ds.fieldByName(QStringLiteral("AKTIF"));
    db::Field *date = ds.fieldByName(QStringLiteral("TARIH"));
    db::Field *amount = ds.fieldByName(QStringLiteral("TUTAR"));
    // With DisplayValues "Evet;Hayır", true shows the first word, false the second, and null shows
    // nothing. "#,##0.00" with Turkish settings turns 1250.5 into "1.250,50".
    active->setProperty("DisplayValues", QStringLiteral("Evet;Hayır"));
    amount->setProperty("DisplayFormat", QStringLiteral("#,##0.00"));
    date->setProperty("EditMask", QStringLiteral("!99/99/0000;1;_"));
    EXPECT_EQ(list.displayText(0, col("AKTIF")), u"Evet");
    EXPECT_EQ(list.displayText(1, col("AKTIF")), u"Hayır");
    EXPECT_EQ(list.displayText(2, col("AKTIF")), u"");
    EXPECT_EQ(list.displayText(0, col("TUTAR")), u"1.250,50");
    EXPECT_EQ(list.displayText(3, col("TUTAR")), u"0,00");
    // Copied rows read as they are shown.
    const QStringList copied = list.rowsText(true).split(u'\n');
    ASSERT_GE(copied.size(), 3);
    EXPECT_TRUE(copied.at(1).contains(QStringLiteral("\tEvet\t"))) << copied.at(1).toStdString();
    EXPECT_TRUE(copied.at(1).contains(QStringLiteral("1.250,50")));
    EXPECT_TRUE(copied.at(1).endsWith(QStringLiteral("\tANKARA")));

    // The Boolean edits with its two words; the choice is stored as the value.
    focusCell(0, "AKTIF");
    list.tableView()->edit(list.tableView()->currentIndex());
    auto *words
        = list.tableView()->viewport()->findChild<QComboBox *>(QStringLiteral("booleanEditor"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->currentText(), u"Evet");
    words->setCurrentIndex(1);
    // Only a user's activation commits the choice, so the signal is emitted after setting the
    // index.
    emit words->activated(1);
    QApplication::processEvents();
    EXPECT_FALSE(active->asBoolean());
    ds.post();
    EXPECT_EQ(list.displayText(0, col("AKTIF")), u"Hayır");

    // The date edits through the mask; a look without a change writes nothing.
    focusCell(1, "TARIH");
    list.tableView()->edit(list.tableView()->currentIndex());
    auto *masked
        = list.tableView()->viewport()->findChild<QLineEdit *>(QStringLiteral("maskedEditor"));
    ASSERT_NE(masked, nullptr);
    // The mask is converted with the Turkish '.' separator, as in the first case table.
    EXPECT_EQ(masked->inputMask(), u"00.00.9999;_");
    EXPECT_EQ(masked->text(), date->asString());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(masked, &enter);
    QApplication::processEvents();
    // Return without a change leaves the set in browse, with nothing written.
    EXPECT_EQ(ds.state(), db::dsBrowse);
}

// Records the check boxes the style is asked to draw, by the row of the cell they fall in.
class CheckBoxRecorder : public QProxyStyle
{
public:
    // Records each item-view check indicator's rectangle and ticked state, then still draws it
    // through the base style.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == PE_IndicatorItemViewItemCheck)
            drawn.append({ option->rect, bool(option->state & State_On) });
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    struct Box
    {
        QRect rect;
        bool ticked;
    };
    // This is mutable because drawPrimitive is const.
    mutable QList<Box> drawn;
};

TEST_F(GridColumnFormat, BooleansAreCheckBoxesTickedByClickAndSpaceWhereEditable)
{
    CheckBoxRecorder style;
    QTableView *t = list.tableView();
    t->setStyle(&style);
    const struct StyleBack
    {
        QTableView *view;
        // The default style is restored at scope end. styleBack is declared after style, so it
        // runs first and the view never holds a pointer to the destroyed style.
        ~StyleBack() { view->setStyle(nullptr); }
    } styleBack { t };
    const int aktif = col("AKTIF");
    // Grabbing the viewport forces a paint, and the box whose centre lies inside the cell is
    // returned.
    auto boxOf = [&](int row) -> std::optional<CheckBoxRecorder::Box> {
        style.drawn.clear();
        t->viewport()->grab();
        const QRect cell = t->visualRect(t->model()->index(row, aktif));
        for (const auto &b : std::as_const(style.drawn))
            if (cell.contains(b.rect.center()))
                return b;
        return std::nullopt;
    };
    // Ticked, clear, null (clear) and ticked; the cell's text reads as its box.
    const bool ticked[] = { true, false, false, true };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const auto box = boxOf(row);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->ticked, ticked[row]);
        // The cell text is the ballot box character U+2611 when ticked and U+2610 otherwise.
        EXPECT_EQ(list.displayText(row, aktif), ticked[row] ? u"\u2611" : u"\u2610");
    }
    // No box in a column of another type.
    style.drawn.clear();
    t->viewport()->grab();
    // Every box drawn lies in the AKTIF column.
    for (const auto &b : std::as_const(style.drawn))
        EXPECT_EQ(t->indexAt(b.rect.center()).column(), aktif);

    // Sends a left press and release at the box centre. An offset moves the point off the box.
    auto click = [&](int row, QPoint offset = {}) {
        const QPoint at = boxOf(row)->rect.center() + offset;
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, at, t->viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(t->viewport(), &event);
        }
        QApplication::processEvents();
    };
    db::Field *active = ds.fieldByName(QStringLiteral("AKTIF"));
    // A click on the box of the null row ticks it, and the edit is stored like any other.
    click(2);
    EXPECT_EQ(ds.currentRow(), 2);
    EXPECT_EQ(ds.state(), db::dsEdit);
    EXPECT_TRUE(active->asBoolean());
    ds.post();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT AKTIF FROM KONUK WHERE ID = 3")).toInt(), 1);
    EXPECT_TRUE(boxOf(2)->ticked);
    // A click beside the box only moves to the cell; no editor opens on a check box.
    click(2, QPoint(boxOf(2)->rect.width() + 8, 0));
    EXPECT_TRUE(active->asBoolean());
    t->edit(t->model()->index(2, aktif));
    for (QWidget *editor : t->viewport()->findChildren<QWidget *>())
        EXPECT_FALSE(editor->isVisible()) << editor->metaObject()->className();
    // Space on the current cell clears it again.
    focusCell(0, "AKTIF");
    key(t, Qt::Key_Space);
    EXPECT_FALSE(active->asBoolean());
    // Cancel drops the Space edit so the locked cases start from a ticked row 0.
    ds.cancel();

    // Where the grid or the field is not edited, the box stays as it is.
    const struct
    {
        const char *name;
        bool gridEditing;
        bool fieldReadOnly;
    } locked[] = { { "grid read-only", false, false }, { "field read-only", true, true } };
    // Each pass restores editing and write access at its end, so the next case starts unlocked.
    for (const auto &c : locked) {
        SCOPED_TRACE(c.name);
        list.setEditing(c.gridEditing);
        active->setReadOnly(c.fieldReadOnly);
        click(0);
        focusCell(0, "AKTIF");
        key(t, Qt::Key_Space);
        // Row 0 stays ticked and no edit has started.
        EXPECT_TRUE(active->asBoolean());
        EXPECT_EQ(ds.state(), db::dsBrowse);
        list.setEditing(true);
        active->setReadOnly(false);
    }
}

TEST_F(GridColumnFormat, StripesAndColumnColoursAreDrawn)
{
    const QColor odd(Qt::white);
    const QColor even(0xE6, 0xE6, 0xE6);
    const QColor lookup(0xFF, 0xFF, 0x80);
    // Row 0 gets the first colour and row 1 the second.
    list.setRowStripes(odd, even);
    // The column colour takes precedence over the stripes, so SEHIRADI shows it in both rows.
    list.setColumnColor(QStringLiteral("SEHIRADI"), lookup);
    // Clearing the selection and current cell keeps their highlight off the sampled pixels.
    list.tableView()->clearSelection();
    list.tableView()->setCurrentIndex({});
    QApplication::processEvents();
    QTableView *t = list.tableView();
    const QImage shot = t->viewport()->grab().toImage();
    auto at = [&](int row, const char *name) {
        const QRect r = t->visualRect(t->model()->index(row, col(name)));
        // The sample is taken one pixel inside the top-left corner, past the grid line.
        return QColor(shot.pixel(r.left() + 1, r.top() + 1));
    };
    EXPECT_EQ(at(0, "ADI"), odd);
    EXPECT_EQ(at(1, "ADI"), even);
    EXPECT_EQ(at(2, "ADI"), odd);
    EXPECT_EQ(at(3, "ADI"), even);
    EXPECT_EQ(at(0, "SEHIRADI"), lookup);
    EXPECT_EQ(at(1, "SEHIRADI"), lookup);

    // A selected row keeps the highlight; without stripes the rows are plain again.
    t->selectRow(1);
    QApplication::processEvents();
    const QImage selected = t->viewport()->grab().toImage();
    const QRect r = t->visualRect(t->model()->index(1, col("ADI")));
    // The highlight of a selected row takes precedence over the stripe colour.
    EXPECT_NE(QColor(selected.pixel(r.left() + 1, r.top() + 1)), even);
    list.clearRowStripes();
    t->clearSelection();
    QApplication::processEvents();
    const QImage plain = t->viewport()->grab().toImage();
    const QRect r1 = t->visualRect(t->model()->index(1, col("ADI")));
    // Without stripes, row 1 is no longer drawn in the even colour.
    EXPECT_NE(QColor(plain.pixel(r1.left() + 1, r1.top() + 1)), even);
}

} // namespace
