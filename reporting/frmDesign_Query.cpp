// TfrmDesign: the report SQL as the grid runs it (filter row and sort on the database), the
// cross table "Çapraz", the SQL wizard, the report designs made, opened and shown, and the
// grid's print preview.

#include "reporting/frmDesign.h"

#include "core/SDM.h"
#include "output/GridPreview.h"
#include "output/GridRows.h"
#include "output/StdDevOutput.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/FilterCriteria.h"
#include "platform/grid/GridView.h"
#include "platform/grid/ServerModeModel.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Format.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportRights.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportingTableWizard.h"

#include "ui_frmDesign.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Indexed by kind minus 1, with kinds running from 1 to 5; kind 4 is COUNT.
const char *const kPivotFunctions[] = { "SUM", "MIN", "MAX", "COUNT", "AVG" };

// Quotes a name with db::writtenDialect(), not with the connection's dialect; PivotSql uses this
// quoting as well.
QString bracketed(const QString &name)
{
    return db::writtenDialect().identifier(name);
}

// A cross table as the database counted it: row keys in its order, column keys sorted, and the
// aggregate of each (row, column) that has rows; keys and values as the grid shows its cells.
struct PivotCells
{
    // Row keys keep the order of their first appearance; column keys come out of readPivot's map.
    QStringList rowKeys, columnKeys;
    // Keyed by the display texts, so two database values with the same text share one cell.
    QHash<QPair<QString, QString>, QString> values;
};

using PivotText = std::function<QString(const QVariant &)>;

// Expects the statement's columns in a fixed order: row key, column key, value. Example: rows (A,
// x, 1), (B, x, 2), (A, y, 3) give rowKeys [A, B], columnKeys [x, y] and no value for (B, y). When
// two rows map to the same texts, the later value replaces the earlier one.
PivotCells readPivot(db::Connection *connection, const QString &sql, const PivotText &rowText,
    const PivotText &columnText, const PivotText &valueText)
{
    db::Query q;
    q.setConnection(connection);
    q.setSql(sql);
    q.setFetchSize(0);
    q.openReadOnly();
    PivotCells cells;
    QMap<QString, QString> columns; // by the database's text, so they sort as values do
    for (q.first(); !q.eof(); q.next()) {
        const QString r = rowText(q.field(0)->value());
        const QString c = columnText(q.field(1)->value());
        if (!cells.rowKeys.contains(r))
            cells.rowKeys << r;
        columns.insert(q.field(1)->asString(), c);
        cells.values.insert(qMakePair(r, c), valueText(q.field(2)->value()));
    }
    // Column texts are deduplicated in the map's order, so two database values showing the same
    // text give one column.
    for (const QString &c : std::as_const(columns))
        if (!cells.columnKeys.contains(c))
            cells.columnKeys << c;
    return cells;
}

// Headers are passed separately because RunPivot may rename the first one. Combinations without a
// value keep no item and show empty.
void showPivot(QTableWidget &table, const PivotCells &cells, const QStringList &headers)
{
    table.clear();
    table.setRowCount(int(cells.rowKeys.size()));
    table.setColumnCount(int(cells.columnKeys.size()));
    table.setVerticalHeaderLabels(cells.rowKeys);
    table.setHorizontalHeaderLabels(headers);
    for (int r = 0; r < cells.rowKeys.size(); ++r)
        for (int c = 0; c < cells.columnKeys.size(); ++c) {
            const auto key = qMakePair(cells.rowKeys[r], cells.columnKeys[c]);
            if (cells.values.contains(key)) {
                auto *item = new QTableWidgetItem(cells.values.value(key));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table.setItem(r, c, item);
            }
        }
}

// Previews `design` in place of the stored one, which stays as it was however the preview ends.
report::PreviewWindow *previewInstead(
    TVorReportDesigner &designer, const QByteArray &design, QWidget *parent)
{
    // The stored design is put back on success and on a thrown error alike, before the error goes
    // on.
    const QByteArray stored = designer.FastReportDesign();
    designer.FastReportDesign() = design;
    report::PreviewWindow *preview = nullptr;
    try {
        preview = designer.PreviewAsFastReport(parent);
    } catch (...) {
        designer.FastReportDesign() = stored;
        throw;
    }
    designer.FastReportDesign() = stored;
    if (preview) {
        // Made a window of its own although it has a parent.
        preview->setWindowFlag(Qt::Window);
        preview->setObjectName(QStringLiteral("frxPreview"));
    }
    return preview;
}

} // namespace

// Only the "bugün" macro is replaced when there is no grid or connection. The filter row is added
// only when it has text and is active, and its dates become the connection's date literals with
// the time dropped.
QString TfrmDesign::filteredSql() const
{
    QString sql = TVorReportDesigner::ReplaceBugunMacro(ui->FMemo->toPlainText());
    if (!FGridView || !Q->connection())
        return sql;
    const db::Dialect &dialect = Q->connection()->dialect();
    if (FGridView->filterHasText() && FGridView->filterActive()) {
        grid::FilterSqlOptions options;
        options.dialect = &dialect;
        options.dateLiteral
            = [&dialect](const QDateTime &moment) { return dialect.dateLiteral(moment.date()); };
        sql = WrapSqlWithFilter(
            sql, grid::filterWhere(FGridView->filterCriteria(), options), dialect.engine());
    }
    return sql;
}

// Only sorted columns bound to data fields go into the ORDER BY, descending ones with DESC; an
// empty order is passed on as an empty string.
QString TfrmDesign::GridSql() const
{
    const QString sql = filteredSql();
    if (!FGridView || !Q->connection())
        return sql;
    QStringList order;
    for (const grid::SortedColumn &c : FGridView->sortedColumns())
        if (c.dataField)
            order << bracketed(c.fieldName) + (c.descending ? QStringLiteral(" DESC") : QString());
    return WrapSqlWithOrder(sql, order.join(QLatin1Char(',')), Q->connection()->engine());
}

// Computes every requested footer total with one SELECT over the filtered report. Fields the query
// does not have are skipped. fields and aggregates grow together, so result column i belongs to
// fields[i].
QMap<QString, QVariant> TfrmDesign::footerTotals(
    const QMap<QString, grid::SummaryKind> &wanted) const
{
    QMap<QString, QVariant> totals;
    db::Connection *connection = Q->connection();
    if (!connection || !Q->active() || wanted.isEmpty())
        return totals;
    QStringList aggregates;
    QStringList fields;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (!Q->findField(it.key()))
            continue;
        const QString f = bracketed(it.key());
        switch (it.value()) {
        case grid::SummaryKind::Sum:
            aggregates << QStringLiteral("SUM(") + f + u')';
            break;
        case grid::SummaryKind::Count:
            aggregates << QStringLiteral("COUNT(") + f + u')';
            break;
        case grid::SummaryKind::Average:
            // 1.0 * keeps an average of whole numbers from being cut to a whole number.
            aggregates << QStringLiteral("AVG(1.0 * ") + f + u')';
            break;
        case grid::SummaryKind::Min:
            aggregates << QStringLiteral("MIN(") + f + u')';
            break;
        case grid::SummaryKind::Max:
            aggregates << QStringLiteral("MAX(") + f + u')';
            break;
        }
        fields << it.key();
    }
    if (aggregates.isEmpty())
        return totals;
    // The sort changes no total: the aggregate reads the filtered result unsorted.
    const QString sql = QStringLiteral("SELECT ") + aggregates.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (") + grid::splitOrderBy(filteredSql()).body
        + QStringLiteral(") T");
    std::optional<QVariantList> row;
    try {
        // The statement is checked as read-only before it runs; a failure shows its text and
        // leaves the totals empty.
        db::requireReadOnlySql(*connection, sql);
        row = connection->readRowWaiting(sql, {}, QStringLiteral("Toplamlar hesaplanıyor..."));
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Error, db::errorText(e));
        return totals;
    }
    if (!row)
        return totals; // stopped: the footer stays empty until the rows are read again
    for (int i = 0; i < fields.size() && i < row->size(); ++i) {
        QVariant v = row->at(i);
        const grid::SummaryKind kind = wanted.value(fields.at(i));
        // COUNT becomes a whole number, MIN and MAX take the field's own type, and the other
        // totals become double unless they are null.
        if (kind == grid::SummaryKind::Count)
            v = v.toLongLong();
        else if (kind == grid::SummaryKind::Min || kind == grid::SummaryKind::Max)
            v = Q->findField(fields.at(i))->typed(v);
        else if (!v.isNull())
            v = v.toDouble();
        totals.insert(fields.at(i), v);
    }
    return totals;
}

void TfrmDesign::reopenGrid()
{
    // Nothing happens while the SQL memo is blank.
    if (!FDesigner || !FGridView || ui->FMemo->toPlainText().trimmed().isEmpty())
        return;
    // ReadColumns runs before Q closes and ApplyColumns after it opens again; GridSql carries the
    // grid's filter and sort into the statement.
    FGridView->ReadColumns();
    const QString sql = GridSql();
    Q->close();
    Q->setSql(sql);
    Q->openReadOnly();
    FGridView->ApplyColumns();
}

void TfrmDesign::loadPivotFields(const QStringList &fields)
{
    // The stored cross table's fields stay chosen while the SQL still returns them.
    QString rows = ui->cbPivotRows->currentText(), columns = ui->cbPivotColumns->currentText(),
            data = ui->cbPivotData->currentText();
    // The combos' current choices stay unless the stored design names other ones.
    int kind = ui->cbPivotKind->currentIndex();
    if (FDesigner && FDesigner->PivotDesign().startsWith("[Pivot]")) {
        for (const QByteArray &line : FDesigner->PivotDesign().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            // Everything after the first '=' is the value. Kind is stored from 1 to 5, so "Kind=3"
            // selects index 2, MAX.
            const QString value = text.section(QLatin1Char('='), 1);
            if (text.startsWith(QLatin1String("Rows=")))
                rows = value;
            else if (text.startsWith(QLatin1String("Columns=")))
                columns = value;
            else if (text.startsWith(QLatin1String("Data=")))
                data = value;
            else if (text.startsWith(QLatin1String("Kind=")))
                kind = value.toInt() - 1;
        }
    }
    // Each field combo starts with an empty item, which checkPivotChoice skips.
    for (QComboBox *box : { ui->cbPivotRows, ui->cbPivotColumns, ui->cbPivotData }) {
        box->clear();
        box->addItem(QString());
        box->addItems(fields);
    }
    // Names the SQL no longer returns fall back to the empty item; the kind index is clamped to
    // 0..4.
    ui->cbPivotRows->setCurrentIndex(qMax(0, ui->cbPivotRows->findText(rows)));
    ui->cbPivotColumns->setCurrentIndex(qMax(0, ui->cbPivotColumns->findText(columns)));
    ui->cbPivotData->setCurrentIndex(qMax(0, ui->cbPivotData->findText(data)));
    ui->cbPivotKind->setCurrentIndex(qBound(0, kind, 4));
}

// Kind is clamped to 1..5. An empty data field gives COUNT(*), and an empty column field gives the
// constant '' so the table has one column. Grouping and ordering use the row field, followed by
// the column field when there is one. dialect is not used.
QString TfrmDesign::PivotSql(const QString &sql, const QString &rowField,
    const QString &columnField, const QString &dataField, int kind, const db::Dialect &dialect)
{
    const QString function = QString::fromLatin1(kPivotFunctions[qBound(1, kind, 5) - 1]);
    QString value = dataField.isEmpty() ? QStringLiteral("*") : bracketed(dataField);
    // The server averages whole numbers as a whole number: 1 and 2 average to 1.5 on both.
    if (function == u"AVG" && !dataField.isEmpty())
        value = QStringLiteral("1.0 * ") + value;
    const QString column = columnField.isEmpty() ? QStringLiteral("''") : bracketed(columnField);
    QString group = bracketed(rowField);
    if (!columnField.isEmpty())
        group += QStringLiteral(", ") + bracketed(columnField);
    Q_UNUSED(dialect)
    // The report's own order leaves the derived table: the cross table has its own.
    return QStringLiteral("SELECT %1 AS SATIR, %2 AS SUTUN, %3(%4) AS DEGER FROM (%5) T "
                          "GROUP BY %6 ORDER BY %6")
        .arg(bracketed(rowField), column, function, value, grid::splitOrderBy(sql).body, group);
}

// The design right and the field choices are checked before any SQL runs; both checks stop the
// command through ShowErrorAndAbort. The cross table reads the memo's SQL with only its macro
// replaced, without the grid's filter or sort.
void TfrmDesign::RunPivot()
{
    if (!FDesigner)
        return;
    RequireDesignRight(FDesigner);
    checkPivotChoice();
    const QString rows = ui->cbPivotRows->currentText();
    const QString columns = ui->cbPivotColumns->currentText();
    const QString data = ui->cbPivotData->currentText();
    const int kind = ui->cbPivotKind->currentIndex() + 1;
    const QString sql = PivotSql(TVorReportDesigner::ReplaceBugunMacro(ui->FMemo->toPlainText()),
        rows, columns, data, kind, FDesigner->Cnn()->dialect());
    // Heads and values read as the grid's cells: the field's display values, check boxes and
    // display format.
    db::DataSet *shown = FGridView ? FGridView->dataSet() : nullptr;
    // Each key is shown as its field in the grid's data set shows it; a name with no field there
    // falls back to the plain text.
    const auto fieldText = [shown](const QString &name) -> PivotText {
        db::Field *f = shown && !name.isEmpty() ? shown->findField(name) : nullptr;
        return [f](const QVariant &v) { return f ? grid::cellText(f, f->typed(v)) : v.toString(); };
    };
    db::Field *dataField = shown && !data.isEmpty() ? shown->findField(data) : nullptr;
    // Null gives an empty cell. COUNT is shown as a whole number. Values that are not numbers, or
    // that come from fields that are not numeric, read as the field's cells. Other numbers use the
    // field's DisplayFormat, or "#,##0.##" when it has none.
    const PivotText valueText = [dataField, kind](const QVariant &v) -> QString {
        if (v.isNull())
            return {};
        bool number = false;
        const double x = v.toDouble(&number);
        if (kind == 4)
            return QString::number(qint64(x));
        // The least or greatest of a date or a text reads as the field's cells.
        if (!number || (dataField && !db::isNumberType(dataField->dataType())))
            return dataField ? grid::cellText(dataField, dataField->typed(v)) : v.toString();
        const QString format
            = dataField ? dataField->property("DisplayFormat").toString() : QString();
        return report::formatFloat(format.isEmpty() ? QStringLiteral("#,##0.##") : format, x,
            report::NumberSeparators::current());
    };
    const PivotCells cells
        = readPivot(FDesigner->Cnn(), sql, fieldText(rows), fieldText(columns), valueText);
    QStringList headers = cells.columnKeys;
    // Without a column field the single '' column is headed by the text of the chosen kind.
    if (columns.isEmpty() && !headers.isEmpty())
        headers[0] = ui->cbPivotKind->currentText();
    showPivot(*ui->Pivot, cells, headers);
    // Kind is written from 1 to 5, matching loadPivotFields, which subtracts 1 when reading it
    // back.
    const QByteArray design = QStringLiteral("[Pivot]\nRows=%1\nColumns=%2\nData=%3\nKind=%4\n")
                                  .arg(rows, columns, data)
                                  .arg(kind)
                                  .toUtf8();
    // The definition is marked as designed only when the design text really changes.
    if (FDesigner->PivotDesign() != design) {
        FDesigner->PivotDesign() = design;
        FDesigner->SetDesigned(true);
        updateActions();
    }
}

// A row field is always required; a data field is required unless the kind is COUNT (4).
void TfrmDesign::checkPivotChoice() const
{
    if (ui->cbPivotRows->currentText().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Çapraz tablo için bir satır alanı seçiniz."));
    const int kind = ui->cbPivotKind->currentIndex() + 1;
    if (kind != 4 && ui->cbPivotData->currentText().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Çapraz tablo için bir değer alanı seçiniz."));
    // Only fields of the report's result reach the statement.
    QStringList fields;
    // Allowed names are the row combo's items from index 1 onward, since index 0 is the empty
    // item.
    for (int i = 1; i < ui->cbPivotRows->count(); ++i)
        fields << ui->cbPivotRows->itemText(i);
    for (const QString &f : { ui->cbPivotRows->currentText(), ui->cbPivotColumns->currentText(),
             ui->cbPivotData->currentText() })
        if (!f.isEmpty() && !fields.contains(f))
            FSDM->ShowErrorAndAbort(QStringLiteral("%1 raporun alanlarından biri değil.").arg(f));
}

// The memo's SQL is stored and the definition marked as designed even when the wizard returns
// nothing.
void TfrmDesign::ASqlWizardExecute()
{
    if (!FDesigner)
        return;
    RequireDesignRight(FDesigner);
    QString sql;
    TFReportingTableWizard::ShowWizard(FDesigner->Cnn(), sql);
    if (!sql.isEmpty()) {
        // The memo keeps one line break per line as its editor writes it.
        sql.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        ui->FMemo->setPlainText(sql);
    }
    FDesigner->SetReportSql(ui->FMemo->toPlainText());
    FDesigner->SetDesigned(true);
    updateActions();
}

// A stored design longer than 9 bytes is left as it is, so only an empty or very short design is
// replaced. Type 0 and 1 come from the two actions below, and an empty result changes nothing.
void TfrmDesign::createFRDesign(int type)
{
    if (!FDesigner || !FGridView)
        return;
    if (FDesigner->FastReportDesign().size() > 9)
        return;
    if (!DesignGenerator()) {
        FSDM->ShowWarningMsg(ui::notAvailableText(QStringLiteral("Rapor tasarımı oluşturma")));
        return;
    }
    FGridView->ReadColumns();
    const QByteArray design = DesignGenerator()(FDesigner, FGridView, type);
    if (design.isEmpty())
        return;
    FDesigner->FastReportDesign() = design;
    FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::ACreateFRDesingExecute()
{
    createFRDesign(0);
}

void TfrmDesign::ACreateFRDesingDMExecute()
{
    createFRDesign(1);
}

// A stored design of 10 bytes or less is not used. A design is made from the grid's columns
// instead and shown through previewInstead, so the definition keeps its own design.
void TfrmDesign::AShowAsFRExecute()
{
    if (!FDesigner)
        return;
    // Without a stored design the grid's columns make one for this showing only.
    if (FDesigner->FastReportDesign().size() <= 10) {
        if (!FGridView)
            return;
        if (!DesignGenerator()) {
            FSDM->ShowWarningMsg(ui::notAvailableText(QStringLiteral("Rapor tasarımı oluşturma")));
            return;
        }
        FGridView->ReadColumns();
        const QByteArray design = DesignGenerator()(FDesigner, FGridView, 0);
        if (design.size() <= 10)
            return;
        if (report::PreviewWindow *preview = previewInstead(*FDesigner, design, this)) {
            preview->setAttribute(Qt::WA_DeleteOnClose);
            preview->show();
        }
        return;
    }
    // The stored design is previewed as a window that deletes itself when closed.
    if (report::PreviewWindow *preview = FDesigner->PreviewAsFastReport(this)) {
        preview->setWindowFlag(Qt::Window);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->setObjectName(QStringLiteral("frxPreview"));
        preview->show();
    }
}

void TfrmDesign::ADesignFRExecute()
{
    // Runs only when a design is stored and the design right holds.
    if (!FDesigner || FDesigner->FastReportDesign().isEmpty())
        return;
    RequireDesignRight(FDesigner);
    const report::Report design = FDesigner->LoadFRDesign();
    QDialog box(this);
    box.setObjectName(QStringLiteral("FRTasarim"));
    box.setWindowTitle(QStringLiteral("Rapor Tasarım - ") + FDesigner->ReportCaption());
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *designer = new report::DesignerWindow(&box);
    designer->setObjectName(QStringLiteral("frxDesigner"));
    layout->addWidget(designer);
    designer->setDesign(design);
    // The designer is offered the query's field names under the data set name the reports use.
    QMap<QString, QStringList> fields;
    QStringList names;
    for (db::Field *f : Q->fields())
        names << f->fieldName();
    fields.insert(TVorReportDesigner::FRDataSetName(), names);
    designer->setDataFields(fields);
    // Saving keeps the design in the definition; "Kaydet" of the frame stores it.
    designer->saveHandler = [this](const report::Report &saved) {
        FDesigner->FastReportDesign() = report::writeDesign(saved);
        FDesigner->SetDesigned(true);
        return true;
    };
    // "Önizle" shows the design as it stands over the report's rows, in front of the designer.
    connect(designer, &report::DesignerWindow::previewRequested, &box,
        [this, &box](const report::Report &shown) {
            // The preview is parented to the dialog so it shows in front of the designer; the
            // stored design stays unchanged.
            ui::guarded([&] {
                if (report::PreviewWindow *preview
                    = previewInstead(*FDesigner, report::writeDesign(shown), &box))
                    preview->show();
            });
        });
    // The designer's own close button, when it has one, closes the dialog.
    if (auto *close = designer->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
        connect(close, &QAbstractButton::clicked, &box, &QDialog::reject);
    box.resize(1000, 700);
    // exec blocks until the dialog closes; updateActions then reflects any save made inside it.
    box.exec();
    updateActions();
}

void TfrmDesign::AShowGridPreviewExecute()
{
    if (!FGridView || !FDesigner)
        return;
    const QString title = ui->txtReportTitle->text();
    output::GridRows rows(*FGridView);
    output::GridPreview preview(rows, title, this);
    // A4 portrait with 10 mm margins is used unless LoadPageDesign supplies the report's own page
    // layout.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
        QPageLayout::Millimeter);
    if (LoadPageDesign(layout, FDesigner))
        preview.setPageLayout(layout);
    preview.exec();
}
