// A new row typed into the grid while the list is grouped by a column: "Ekle" on the grouped
// list, a cell typed in and left with Tab, then the row saved or given up. The list reads its
// rows a few at a time, so the insert also reads the rest behind the grouped view.

#include "data/DDSet.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "tests/forms/StdDevFixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {

class StdDevGroupedInsert : public StdDevFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        StdDevFixture::SetUp();
        m_fetchSize = db::DataSet::defaultFetchSize();
        db::DataSet::setDefaultFetchSize(2);
    }
    void TearDown() override
    {
        db::DataSet::setDefaultFetchSize(m_fetchSize);
        StdDevFixture::TearDown();
    }

    // Types `text` into the cell of `field` in the current row of the grid and leaves it with Tab.
    static void typeIntoCurrentRow(TFStdDev &form, const QString &field, const QString &text)
    {
        QTableView *table = form.ui->DBG->tableView();
        QAbstractItemModel *shown = form.ui->DBG->viewModel();
        const int column = form.ui->DBG->columnOf(field);
        ASSERT_GE(column, 0);
        QModelIndex cell = table->currentIndex();
        ASSERT_TRUE(cell.isValid()) << "the new row is the grid's current row";
        cell = shown->index(cell.row(), column);
        table->setCurrentIndex(cell);
        table->edit(cell);
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : table->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "an editor opened on the new row's cell";
        editor->setText(text);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(editor, &tab);
        QApplication::processEvents();
    }

private:
    int m_fetchSize = 0;
};

TEST_P(StdDevGroupedInsert, NewRowTypedIntoTheGroupedGrid)
{
    const bool save = GetParam();
    auto form = newForm();
    show(*form);
    db::DataSet *ds = form->tDBG;
    ASSERT_TRUE(ds->active());

    form->ui->AGruplama->trigger();
    ASSERT_TRUE(form->ui->AGruplama->isChecked());
    form->ui->DBG->groupByColumn(form->ui->DBG->columnOf(QStringLiteral("SEHIR")));
    ASSERT_EQ(form->ui->DBG->groupedFields(), QStringList { QStringLiteral("SEHIR") });
    QApplication::processEvents();

    ASSERT_TRUE(ui::guarded([&] { form->ui->AEkle->trigger(); }));
    ASSERT_EQ(ds->state(), db::dsInsert);
    ds->fieldByName(QStringLiteral("ID"))->setValue(7);
    ds->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("K07"));
    typeIntoCurrentRow(*form, QStringLiteral("ADI"), QStringLiteral("Yeni Kart"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ds->active());

    if (save) {
        if (ds->state() != db::dsBrowse) {
            ASSERT_TRUE(ui::guarded([&] { form->ui->AKaydet->trigger(); }));
        }
        EXPECT_EQ(ds->state(), db::dsBrowse);
        EXPECT_EQ(value(QStringLiteral("SELECT ADI FROM KARTLAR WHERE ID = 7")).toString(),
            QStringLiteral("Yeni Kart"));
        EXPECT_EQ(ds->recordCount(), 7);
    } else {
        if (ds->state() != db::dsBrowse)
            ds->cancel();
        EXPECT_EQ(ds->state(), db::dsBrowse);
        EXPECT_EQ(ds->recordCount(),
            6 + (value(QStringLiteral("SELECT count(*) FROM KARTLAR WHERE ID = 7")).toInt()));
    }
    // Every row is still readable through the grouped view.
    QAbstractItemModel *shown = form->ui->DBG->viewModel();
    for (int r = 0; r < shown->rowCount(); ++r)
        for (int c = 0; c < shown->columnCount(); ++c)
            shown->data(shown->index(r, c));
}

INSTANTIATE_TEST_SUITE_P(SaveOrCancel, StdDevGroupedInsert, ::testing::Bool(),
    [](const auto &info) { return info.param ? "Saved" : "Cancelled"; });

} // namespace
