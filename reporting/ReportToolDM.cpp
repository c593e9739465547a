/*
 * Builds a band report design from the report grid view DBG and the designer's summary items,
 * stores it in the designer or previews it, and also loads the first sheet of a workbook into an
 * item model. CreateDesign is called by both ACreateFRDesingExecute and PreviewGenerated, and it
 * is where FFRReportType, FDesigner and ColumnLeft are set. Page size and margins come from
 * PageLayout. Columns, their visual order, captions, widths, groups and totals come from the grid.
 * A save from the designer window goes back through frxDesigner1SaveReport into the FDesigner that
 * the latest CreateDesign recorded. In the preview, GridWordsSource makes lookup, check-box and
 * Boolean columns print as the text the grid shows, and a value provider answers the filter and
 * company-title variables.
 */
#include "reporting/ReportToolDM.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/GridView.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Design.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Engine.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewOpener.h"
#include "platform/report/PreviewWindow.h"
#include "platform/sys/Archive.h"
#include "platform/ui/MessagePresenter.h"
#include "reporting/ReportDesigner.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilterUi.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The design's expressions refer to the rows by this name, and PreviewGenerated binds the data
// source under it, so the two must stay the same.
const QString DataSetName = QStringLiteral("MasterDataSet");

// Builds the quoted reference that report expressions use, e.g. ODA_NO gives
// MasterDataSet."ODA_NO". Cells, group conditions and aggregates wrap or embed it.
QString fieldRef(const QString &field)
{
    return DataSetName + QStringLiteral(".\"") + field + u'"';
}

// Every memo gets a name unique in the design, an 8 pt font and no word wrap. For type 1 (the
// dot-matrix report) its source class is recorded as the dot-matrix memo class.
report::Memo *memo(report::Band *band, report::Report &design, int type, const QString &text)
{
    auto *m = band->add<report::Memo>(design.uniqueName(QStringLiteral("Memo")));
    m->text = text;
    m->wordWrap = false;
    m->font.size = 8;
    if (type == 1)
        m->sourceClass = QStringLiteral("TfrxDMPMemoView");
    return m;
}

QString programFolder()
{
    // With no FSDM it falls back to the working directory with a trailing slash, so appending
    // "logo/logo.jpg" still gives a valid path.
    return FSDM ? TFSDM::ProgramFolderPath() : QDir::currentPath() + u'/';
}

// Summary kinds by the layout's codes: 1 sum, 2 minimum, 3 maximum, 4 count, 5 average.
QString aggregateText(int kind, const QString &field, const QString &band)
{
    // Index 0 is empty so that codes 1 to 5 index the array directly. Kind 1 on TUTAR in band
    // MasterData1 gives [SUM(<MasterDataSet."TUTAR">,MasterData1)]. COUNT takes only the band,
    // e.g. [COUNT(MasterData1)], and a code outside 1 to 5 gives an empty text.
    static const char *const names[] = { "", "SUM", "MIN", "MAX", "COUNT", "AVG" };
    if (kind < 1 || kind > 5)
        return {};
    if (kind == 4)
        return QStringLiteral("[COUNT(") + band + QStringLiteral(")]");
    return u'[' + QLatin1String(names[kind]) + QStringLiteral("(<") + fieldRef(field)
        + QStringLiteral(">,") + band + QStringLiteral(")]");
}

// Maps a grid summary kind to the layout code that aggregateText reads. Any other kind gives 0,
// which callers treat as "no total".
int kindCode(grid::SummaryKind kind)
{
    switch (kind) {
    case grid::SummaryKind::Sum:
        return 1;
    case grid::SummaryKind::Min:
        return 2;
    case grid::SummaryKind::Max:
        return 3;
    case grid::SummaryKind::Count:
        return 4;
    case grid::SummaryKind::Average:
        return 5;
    }
    return 0;
}

void applyFormat(report::Memo *m, const TVorGridColumn *column, db::Field *field)
{
    // The column's editor or the field's type picks the format. A date editor, or a date or
    // date-time field, gets a date format; a number editor, or a currency, float or BCD field,
    // gets a numeric one. Every other memo keeps its default format.
    const TVorColumnEditor editor
        = column ? ColumnEditorOf(column->Properties) : TVorColumnEditor::None;
    const db::FieldType type = field ? field->dataType() : db::ftUnknown;
    if (editor == TVorColumnEditor::Date || type == db::ftDate || type == db::ftDateTime) {
        m->displayFormat.kind = report::DisplayFormat::DateTime;
        // The column's own display format wins. Otherwise a date field gets dd.mm.yyyy, and
        // anything else on this branch also gets the time.
        m->displayFormat.formatStr = column && !column->DisplayFormat.isEmpty()
            ? column->DisplayFormat
            : (type == db::ftDate ? QStringLiteral("dd.mm.yyyy")
                                  : QStringLiteral("dd.mm.yyyy hh:nn"));
    } else if (editor == TVorColumnEditor::Number || type == db::ftCurrency || type == db::ftFloat
        || type == db::ftBCD) {
        QString format = column ? column->DisplayFormat : QString();
        // A format beginning ",0.00" is widened to a grouped pattern, e.g. ",0.00 TL" becomes
        // "#,##0.00 TL". An empty format falls back to "#,##0.00", with a comma as decimal
        // separator and a dot as thousands separator.
        format.replace(QStringLiteral(",0.00"), QStringLiteral("#,##0.00"));
        m->displayFormat.kind = report::DisplayFormat::Numeric;
        m->displayFormat.formatStr = format.isEmpty() ? QStringLiteral("#,##0.00") : format;
        m->displayFormat.decimalSeparator = u',';
        m->displayFormat.thousandSeparator = u'.';
    }
}

report::HAlign alignmentOf(const TVorGridColumn *column, db::Field *field)
{
    // An explicit column alignment wins, and any value above 2 maps to left. Without one, numeric
    // fields go right and everything else goes left.
    if (column && column->Alignment >= 0)
        return column->Alignment == 1 ? report::HAlign::Right
            : column->Alignment == 2  ? report::HAlign::Center
                                      : report::HAlign::Left;
    return field && db::isNumberType(field->dataType()) ? report::HAlign::Right
                                                        : report::HAlign::Left;
}

// A column whose cells the grid shows in words (a lookup's text, a check box, a Boolean's
// words) rather than its stored value.
bool wordedColumn(const TVorReportGridView *grid, int col)
{
    // A column is worded when it has a delegate of its own, shows a check box, or is a Boolean
    // with words. The yes and no texts are discarded; only whether booleanWords succeeds counts.
    db::Field *field = grid->columnField(col);
    QString yes, no;
    return grid->tableView()->itemDelegateForColumn(col) || grid::isCheckBoxField(field)
        || grid::booleanWords(field, yes, no);
}

// The report's rows with the worded columns read as the grid shows them, so a band report
// prints what the grid shows.
class GridWordsSource : public report::DbDataSource
{
public:
    // Field indexes are matched to grid columns once, here, so value() only does a hash lookup.
    // With a null grid the map stays empty and value() never touches the grid.
    GridWordsSource(db::DataSet *rows, const TVorReportGridView *grid)
        : DbDataSource(rows)
        , m_grid(grid)
    {
        for (int i = 0; grid && i < fieldCount(); ++i) {
            const int col = grid->columnOf(fieldName(i));
            if (col >= 0 && wordedColumn(grid, col))
                m_columns.insert(i, col);
        }
    }

    QVariant value(int index) const override
    {
        const QVariant v = DbDataSource::value(index);
        const auto it = m_columns.constFind(index);
        // A mapped field returns the grid's text for its stored value; every other field returns
        // the raw value.
        return it == m_columns.cend() ? v : QVariant(m_grid->textOfValue(*it, v));
    }

private:
    // Not owned, and read on each mapped value() call, so the grid must outlive this source.
    const TVorReportGridView *m_grid;
    QHash<int, int> m_columns; // field index → grid column
};

} // namespace

TfReportToolDM *TfReportToolDM::Instance()
{
    // A function-local static: one instance for the process, built on the first call.
    static TfReportToolDM dm;
    return &dm;
}

report::Report TfReportToolDM::CreateDesign(TVorReportDesigner *designer, int reportType)
{
    // FDesigner is where frxDesigner1SaveReport later stores a design saved from the designer
    // window. Report type 1 makes a dot-matrix page, dot-matrix memos and different band spacing.
    FFRReportType = reportType;
    FDesigner = designer;
    const bool dm = reportType == 1;
    report::Report design;
    // Starts with no pages, so the page built below is the only one.
    design.pages.clear();
    design.dataSets = { DataSetName };
    auto page = std::make_unique<report::Page>();
    const QPageLayout &layout = PageLayout;
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    page->paperWidth = paper.width();
    page->paperHeight = paper.height();
    page->landscape = false;
    if (layout.orientation() == QPageLayout::Landscape)
        page->setLandscape(true);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Margins are truncated to whole millimetres, e.g. 12.7 becomes 12.
    page->leftMargin = int(margins.left());
    page->rightMargin = int(margins.right());
    page->topMargin = int(margins.top());
    page->bottomMargin = int(margins.bottom());
    page->dotMatrix = dm;
    page->name = design.uniqueName(QStringLiteral("Page"));
    report::Page *p = page.get();
    design.pages.push_back(std::move(page));
    // Every width below is a share of this printable width in pixels.
    const double textWidth = p->printableWidthPx();
    double y = 0;

    // Title: the logo or the company's title, date and time, caption and the filter's words.
    report::Band *title
        = p->addBand(report::BandKind::ReportTitle, design.uniqueName("ReportTitle"), y, 50);
    title->stretched = true;
    double captionTop = 0;
    const QString logo = programFolder() + QStringLiteral("logo/logo.jpg");
    // The logo is placed at its natural pixel size and the caption goes 2 px below it. Without a
    // logo file, a half-width company-title memo 20 px high stands in its place.
    if (QFileInfo::exists(logo)) {
        auto *picture = title->add<report::Picture>(design.uniqueName(QStringLiteral("Picture")));
        picture->fileLink = logo;
        const QImage image(logo);
        picture->geometry = QRectF(0, 0, image.width(), image.height());
        title->height += image.height();
        captionTop = image.height() + 2;
    } else {
        report::Memo *company = memo(title, design, reportType, QStringLiteral("[FirmaUnvanı]"));
        company->geometry = QRectF(0, 0, textWidth / 2, 20);
        company->stretch = report::Memo::Stretch::ActualHeight;
        title->height += 20;
        captionTop = 20;
    }
    // Spans the full width at the top, right-aligned, so it shares the first row with the logo or
    // the company title.
    report::Memo *when = memo(title, design, reportType, QStringLiteral("[Date] [Time]"));
    when->geometry = QRectF(0, 0, textWidth, 20);
    when->hAlign = report::HAlign::Right;
    when->font.bold = true;
    report::Memo *caption = memo(title, design, reportType, designer->ReportCaption());
    caption->geometry = QRectF(0, captionTop, textWidth, 32);
    caption->hAlign = report::HAlign::Center;
    caption->vAlign = report::VAlign::Center;
    caption->font.bold = true;
    caption->font.size = 16;
    // Below the caption, so a long condition never runs over it.
    report::Memo *filter = memo(title, design, reportType, QStringLiteral("[ReportFilterText]"));
    filter->geometry = QRectF(0, captionTop + 34, textWidth, 20);
    filter->stretch = report::Memo::Stretch::ActualHeight;
    // Replaces the height accumulated above with captionTop plus the 32 px caption, a 2 px gap,
    // the 20 px filter line and 2 px spare. Without a logo this gives 20 + 56 = 76.
    title->height = captionTop + 56;
    // A dot-matrix page always advances a fixed 53, whatever the title's height.
    y += dm ? 53 : title->height + 8;

    // Page header with the column captions.
    report::Band *header
        = p->addBand(report::BandKind::PageHeader, design.uniqueName("PageHeader"), y, 22);
    header->stretched = true;
    y += header->height + (dm ? 3 : 8);

    // With no grid, the shown and grouped lists stay empty, and the report has no columns, groups
    // or totals.
    TVorReportGridView *grid = DBG;
    QList<int> shown;
    QStringList grouped;
    if (grid) {
        QHeaderView *h = grid->tableView()->horizontalHeader();
        // Columns are read in visual order, mapping each visual position to its logical index, so
        // the report follows the user's column order. Hidden sections and columns without a field
        // are skipped.
        for (int visual = 0; visual < h->count(); ++visual) {
            const int col = h->logicalIndex(visual);
            if (!h->isSectionHidden(col) && grid->columnField(col))
                shown << col;
        }
        grouped = grid->groupedFields();
    }
    // Returns the grid's caption for a field, or the field name when the grid has no column for
    // it.
    auto captionOf = [&](const QString &field) {
        const int col = grid ? grid->columnOf(field) : -1;
        return col >= 0 ? grid->columnCaption(col) : field;
    };

    // Group headers, one a level.
    QList<report::Band *> groupHeaders;
    // One group-header band per grouped field, in grouping order. Its condition on the field
    // starts a new group when the value changes, and its memo shows "Caption : value".
    for (const QString &field : std::as_const(grouped)) {
        report::Band *g = p->addBand(
            report::BandKind::GroupHeader, design.uniqueName("GroupHeader"), y, dm ? 40 : 30);
        g->condition = fieldRef(field);
        report::Memo *m = memo(g, design, reportType,
            captionOf(field) + QStringLiteral(" : [") + fieldRef(field) + u']');
        m->geometry = QRectF(0, 2, textWidth / 2, g->height - 8);
        m->vAlign = report::VAlign::Center;
        m->font.bold = true;
        groupHeaders << g;
        y += dm ? 50 : 30;
    }

    // Bound to the rows by DataSetName, so it repeats once per row.
    report::Band *data
        = p->addBand(report::BandKind::MasterData, design.uniqueName("MasterData"), y, 20);
    data->dataSet = DataSetName;
    y += 23;
    // Carries the report totals under a rule that spans the full width.
    report::Band *footer
        = p->addBand(report::BandKind::Footer, design.uniqueName("Footer"), y, dm ? 40 : 20);
    auto *rule = footer->add<report::Line>(design.uniqueName(QStringLiteral("Line")));
    rule->geometry = QRectF(0, 0, textWidth, 0);

    // The columns share the paper's width in the grid's proportions.
    double widthSum = 0;
    for (int col : std::as_const(shown))
        widthSum += qMax(1, grid->columnWidth(col));
    // The factor scales the grid widths (each at least 1) to fill the page. With textWidth 700 and
    // grid widths 100 and 250, the factor is 2 and the report widths are 200 and 500.
    const double factor = widthSum > 0 ? textWidth / widthSum : 1;
    ColumnLeft.clear();
    double x = 0;
    QMap<QString, double> widths;
    for (int i = 0; i < shown.size(); ++i) {
        const int col = shown.at(i);
        db::Field *field = grid->columnField(col);
        const QString name = field->fieldName();
        const TVorGridColumn *column = grid->Column(name);
        const double width = qMax(1, grid->columnWidth(col)) * factor;
        report::Memo *head = memo(header, design, reportType, captionOf(name));
        // Headers keep a 2 px gap between neighbours: every header but the first starts 2 px in,
        // and every header but the last is 2 px narrower.
        head->geometry = QRectF(x + (i > 0 ? 2 : 0), 0, width - (i + 1 < shown.size() ? 2 : 0), 20);
        head->vAlign = report::VAlign::Center;
        head->font.bold = true;
        head->frame.sides = report::Frame::Bottom;
        // The left edge is floored and the width kept, both keyed by the upper-cased field name.
        // The group footers below read them to line their totals up under the columns. ColumnLeft
        // lives outside this method, so it keeps the positions of the latest design built.
        ColumnLeft.insert(name.toUpper(), std::floor(x));
        widths.insert(name.toUpper(), width);

        report::Memo *cell = memo(data, design, reportType, u'[' + fieldRef(name) + u']');
        cell->geometry = QRectF(x, 0, width, 20);
        cell->vAlign = report::VAlign::Center;
        // Worded cells print text, so they get no number or date format. An explicit alignment
        // wins; otherwise check boxes are centred and everything else goes left.
        if (wordedColumn(grid, col)) {
            cell->hAlign = column && column->Alignment >= 0 ? alignmentOf(column, field)
                : grid::isCheckBoxField(field)              ? report::HAlign::Center
                                                            : report::HAlign::Left;
        } else {
            cell->hAlign = alignmentOf(column, field);
            applyFormat(cell, column, field);
        }
        // Striped rows.
        report::Highlight stripe;
        // Rows with an even line number get a light grey fill. applyFont false keeps the cell's
        // own font.
        stripe.condition = QStringLiteral("<Line> mod 2 = 0");
        stripe.applyFont = false;
        stripe.fill = QColor(0xEE, 0xEE, 0xEE);
        cell->highlights << stripe;

        int kind = 0;
        // Looks for a designer summary item at position 0 (the footer) whose column name matches
        // this column's unique name, ignoring case; the last match wins. Only when none matches
        // does the grid's own footer summary count, and only while the footer is visible.
        for (const TVorGridSumItem &s : designer->SummaryItems)
            if (s.Position == 0 && column
                && s.ColumnName.compare(column->Name, Qt::CaseInsensitive) == 0)
                kind = s.Kind;
        if (kind == 0 && grid->hasColumnSummary(name) && grid->footerVisible())
            kind = kindCode(grid->columnSummary(name));
        if (kind != 0) {
            report::Memo *total
                = memo(footer, design, reportType, aggregateText(kind, name, data->name));
            // On a dot-matrix page the total sits at the bottom of the 40 px footer; otherwise it
            // sits at the top.
            total->geometry = QRectF(x, dm ? footer->height - 20 : 0, width, 20);
            total->hAlign = alignmentOf(nullptr, field);
            // A count keeps no column format, so counting a date or money column still prints a
            // plain number.
            if (kind != 4)
                applyFormat(total, column, field);
            total->font.bold = true;
            total->frame.sides = report::Frame::Top;
        }
        x += width;
    }
    y += 23;

    // Group footers, level 0 first, with the group totals under their columns.
    for (int level = 0; level < grouped.size(); ++level) {
        // One footer per group level, level 0 first. Totals come from position-1 summary items,
        // falling back to the grid's summary unless group footers are never shown.
        report::Band *g
            = p->addBand(report::BandKind::GroupFooter, design.uniqueName("GroupFooter"), y, 20);
        y += 23;
        for (int col : std::as_const(shown)) {
            db::Field *field = grid->columnField(col);
            const QString name = field->fieldName();
            const TVorGridColumn *column = grid->Column(name);
            int kind = 0;
            for (const TVorGridSumItem &s : designer->SummaryItems)
                if (s.Position == 1 && column
                    && s.ColumnName.compare(column->Name, Qt::CaseInsensitive) == 0)
                    kind = s.Kind;
            if (kind == 0 && grid->hasColumnSummary(name)
                && grid->groupFooters() != grid::GridView::Visibility::Never)
                kind = kindCode(grid->columnSummary(name));
            if (kind == 0)
                continue;
            report::Memo *total
                = memo(g, design, reportType, aggregateText(kind, name, data->name));
            // Uses the same left edge and width as the data cells, taken from the maps filled
            // above.
            total->geometry
                = QRectF(ColumnLeft.value(name.toUpper()), 0, widths.value(name.toUpper()), 20);
            total->hAlign = alignmentOf(nullptr, field);
            if (kind != 4)
                applyFormat(total, column, field);
            total->font.bold = true;
            total->frame.sides = report::Frame::Top;
        }
    }

    report::Band *summary
        = p->addBand(report::BandKind::ReportSummary, design.uniqueName("ReportSummary"), y, 20);
    summary->stretched = true;
    // Prints the number of listed rows, read from the data band's dataset.
    report::Memo *listed = memo(summary, design, reportType,
        QStringLiteral("Listelenen [") + data->name + QStringLiteral(".Dataset.RecordCount]"));
    listed->geometry = QRectF(0, 0, textWidth, 20);
    listed->font.bold = true;
    y += 20 + (dm ? 53 : 8);

    report::Band *pageFooter
        = p->addBand(report::BandKind::PageFooter, design.uniqueName("PageFooter"), y, 20);
    pageFooter->stretched = true;
    report::Memo *pageNo
        = memo(pageFooter, design, reportType, QStringLiteral("Sayfa : [Page#]/[TotalPages#]"));
    pageNo->geometry = QRectF(0, 0, textWidth, 20);
    pageNo->hAlign = report::HAlign::Right;
    pageNo->font.bold = true;

    // Fixed texts read in the user's language.
    if (FSDM)
        for (const auto &band : p->bands)
            for (const auto &object : band->objects)
                if (object->kind() == report::ReportObject::Kind::Memo) {
                    // Only memos without "[" count as fixed texts; memos with expressions are left
                    // alone. CR and LF are stripped and the text trimmed before the lookup. The
                    // caption memo is translated too when it holds no bracket.
                    auto *m = static_cast<report::Memo *>(object.get());
                    if (!m->text.contains(u'[')) {
                        QString text = m->text;
                        text.remove(u'\r');
                        text.remove(u'\n');
                        m->text = FSDM->TranslateOrKeep(text.trimmed(), false);
                    }
                }
    return design;
}

void TfReportToolDM::ACreateFRDesingExecute(
    TVorReportDesigner *designer, int reportType, bool forDesign)
{
    // The design is built even when forDesign is false. Then only CreateDesign's side effects
    // remain: FFRReportType, FDesigner and ColumnLeft.
    const report::Report design = CreateDesign(designer, reportType);
    if (!forDesign)
        return;
    // The generated design is stored and marked designed before the window opens, so the report
    // keeps it even if the window closes without a save.
    designer->FastReportDesign() = report::writeDesign(design);
    designer->SetDesigned(true);
    // The window deletes itself on close. Its saves go to whatever designer the latest
    // CreateDesign recorded, so building a design for another designer redirects later saves from
    // this window.
    auto *window = new report::DesignerWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setDesign(design);
    window->saveHandler
        = [this](const report::Report &d) { return frxDesigner1SaveReport(d, false); };
    window->show();
}

bool TfReportToolDM::frxDesigner1SaveReport(const report::Report &design, bool saveAs)
{
    if (saveAs)
        return false; // the designer asks for a file of its own
    if (!FDesigner) {
        // Nothing to store the design in: saying so keeps the work from being lost unseen.
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("Tasarımın kaydedileceği rapor yok; \"Farklı Kaydet\" ile bir dosyaya "
                           "kaydedin."));
        return false;
    }
    // Overwrites the designer's stored design with the saved one and marks it designed; true tells
    // the window the save succeeded.
    FDesigner->FastReportDesign() = report::writeDesign(design);
    FDesigner->SetDesigned(true);
    return true;
}

report::PreviewWindow *TfReportToolDM::PreviewGenerated(TVorReportDesigner *designer,
    db::Query *rows, int reportType, QWidget *parent,
    const std::function<void(report::PreviewWindow *)> &shown)
{
    const report::Report design = CreateDesign(designer, reportType);
    // Opens the rows only if they are closed, so an already open query keeps its current state.
    if (!rows->active())
        rows->open();
    // Wraps the rows so that worded columns print as the grid shows them. The source lives on this
    // stack and is used by prepare below.
    GridWordsSource source(rows, DBG);
    report::Engine engine(design);
    engine.setDataSource(DataSetName, &source);
    const QString filterText = FilterText;
    // FilterText is copied now, so later changes to it do not reach this preview. The company
    // title answers with an empty string; any other name returns false and is left to the engine.
    engine.setValueProvider([filterText](const QString &name, QVariant &value) {
        const QString upper = name.toUpper();
        if (upper == QStringLiteral("REPORTFILTERTEXT")) {
            value = filterText;
            return true;
        }
        if (upper == QStringLiteral("FIRMAUNVANı") || upper == QStringLiteral("FIRMAUNVANI")
            || name.compare(QStringLiteral("FirmaUnvanı"), Qt::CaseInsensitive) == 0) {
            value = QString();
            return true;
        }
        return false;
    });
    auto *preview = report::newPreviewWindow(parent);
    preview->documentName = designer->ReportCaption();
    // The callback runs before prepare, so the caller can show or set up the window before its
    // pages are generated.
    if (shown)
        shown(preview);
    preview->prepare(engine);
    return preview;
}

// ---- helpers

QString ReportFilterText(TfrmFilter *frame)
{
    // Returns an empty text for no frame. A row is skipped when its field box has no selection or
    // no text, or when neither editor holds a value.
    if (!frame)
        return {};
    QStringList parts;
    for (int row = 0; row < TfrmFilter::RowCount; ++row) {
        QComboBox *box = frame->TableCB(row);
        if (!box || box->currentIndex() < 0 || box->currentText().trimmed().isEmpty())
            continue;
        const QVariant first = TfrmFilter::EditorValue(frame->FirstEditor(row));
        const QVariant last = TfrmFilter::EditorValue(frame->LastEditor(row));
        auto text = [](const QVariant &v) {
            if (v.typeId() == QMetaType::QDate)
                return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            if (v.typeId() == QMetaType::Bool)
                return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
            return v.toString();
        };
        if (!first.isValid() && !last.isValid())
            continue;
        // With first 5 and last 9 the part reads "Oda : 5 - 9". Equal texts, or no last value,
        // give just "Oda : 5". Dates print as dd.MM.yyyy and Booleans as Evet or Hayır.
        QString part = box->currentText().trimmed() + QStringLiteral(" : ") + text(first);
        if (last.isValid() && text(last) != text(first))
            part += QStringLiteral(" - ") + text(last);
        parts << part;
    }
    if (frame->ui->txtOtelAdi && !frame->ui->txtOtelAdi->text().trimmed().isEmpty())
        parts << QStringLiteral("Otel : ") + frame->ui->txtOtelAdi->text().trimmed();
    return parts.join(QStringLiteral(", "));
}

QString SafeReportFileName(const QString &caption)
{
    QString name = caption;
    // Letters of every script are word characters: a Turkish caption keeps its letters.
    static const QRegularExpression notInName(
        QStringLiteral("[^\\w\\- ]"), QRegularExpression::UseUnicodePropertiesOption);
    // Every character other than a word character, a hyphen or a space becomes an underscore, e.g.
    // "Satış/Günlük" gives "Satış_Günlük". The result is trimmed; an empty result becomes "Rapor",
    // and the name is cut to 60 characters.
    name.replace(notInName, QStringLiteral("_"));
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Rapor") : name.left(60);
}

namespace {

// A sheet as Excel holds it, and the cells the grid takes from one.
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384; // XFD
// Caps the model's rows times columns, which is 4194304 cells. 2048 by 2048 is exactly the limit
// and is still accepted.
constexpr qint64 MaxSheetCells = qint64(4) << 20;

// "B12" -> column 1 (0-based); -1 for a reference with no column or one past XFD.
int columnOfCell(const QString &ref)
{
    // Reads the leading letters as base 26 with A = 1: "B12" gives 2, so column 1, and "AA1" gives
    // 27, so column 26. Reading stops at the first non-letter, so a reference starting with a
    // digit gives -1. Returning as soon as the value passes XFD also keeps a long run of letters
    // from overflowing.
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || (c > u'Z' && c < u'a') || c > u'z')
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
        if (col > MaxSheetColumns)
            return -1;
    }
    return col - 1;
}

QStringList readSharedStrings(const QString &path)
{
    // A missing or unreadable file gives an empty list, so shared-string cells then read as empty.
    // Each si item joins all of its t runs, and the list order matches the indexes that type-s
    // cells store.
    QStringList strings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return strings;
    QXmlStreamReader xml(&file);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// The workbook's parts in `folder`.
void unpackWorkbook(const QString &path, const QTemporaryDir &folder)
{
    // The parts are unpacked into the caller's temporary folder, which goes away with it. An
    // archive error becomes a FileError naming the path.
    if (!folder.isValid())
        throw errors::FileError(QString::fromUtf8("Geçici klasör açılamadı"), QString());
    try {
        sys::extractArchive(path, folder.path());
    } catch (const sys::ArchiveError &e) {
        throw errors::FileError(QStringLiteral("%1 okunamadı: %2").arg(path, e.text()), path);
    }
}

// The text of the cell the reader stands on, read up to the cell's end.
QString readCellText(QXmlStreamReader &xml)
{
    QString value;
    // Expects the reader on a c start element. It collects v and inline t texts up to the cell's
    // end, and the caller's loop carries on after that point.
    while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()
            && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
            value += xml.readElementText();
    }
    return value;
}

// A cell's value as the spreadsheet shows it, by its type.
QVariant shownCellValue(const QString &type, const QString &value, const QStringList &shared)
{
    // An index out of range yields an empty value. Numeric text that cannot be read gives 0. Types
    // such as str, inlineStr or e are returned as raw text.
    if (type == QLatin1String("s"))
        return shared.value(value.toInt());
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
    if (type.isEmpty() || type == QLatin1String("n"))
        return value.toDouble();
    return value;
}

void putCell(QStandardItemModel *model, int row, int col, const QVariant &shown)
{
    // Grows the model as needed. A second cell at the same place replaces the first.
    if (model->rowCount() <= row)
        model->setRowCount(row + 1);
    if (model->columnCount() <= col)
        model->setColumnCount(col + 1);
    auto *item = new QStandardItem();
    item->setData(shown, Qt::DisplayRole);
    item->setEditable(false);
    model->setItem(row, col, item);
}

} // namespace

void LoadWorkbookIntoModel(const QString &path, QStandardItemModel *model)
{
    // The model is cleared before the file is even opened, so a failure leaves it empty or partly
    // filled. Only sheet1.xml is read.
    model->clear();
    QTemporaryDir folder;
    unpackWorkbook(path, folder);
    const QStringList shared = readSharedStrings(folder.filePath("xl/sharedStrings.xml"));
    QFile sheet(folder.filePath("xl/worksheets/sheet1.xml"));
    if (!sheet.open(QIODevice::ReadOnly))
        throw errors::InvalidInput(QStringLiteral("%1 bir çalışma kitabı değil").arg(path));
    QXmlStreamReader xml(&sheet);
    // Stays at -1 until the first row element, so cells that appear before any row are skipped.
    int row = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A reference past Excel's own sheet, or a grid past what a window shows, would take
        // the memory of the whole machine: the file is refused.
        const auto refuse = [&](const QString &ref) {
            model->clear();
            throw errors::InvalidInput(
                QStringLiteral("%1 okunamadı: hücre başvurusu bir Excel sayfasının sınırlarını "
                               "aşıyor (%2)")
                    .arg(path, ref.left(40)));
        };
        if (xml.name() == QLatin1String("row")) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            // Only a number that fails to parse refuses the row. r="12" gives row 11, and a
            // following row without r gives row 12.
            bool ok = ref.isEmpty(); // a row without its number follows the last one
            row = ref.isEmpty() ? row + 1 : ref.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= MaxSheetRows)
                refuse(ref);
        } else if (xml.name() == QLatin1String("c")) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const int col = columnOfCell(ref);
            // A cell without a reference gets -1 and is skipped. A reference with no letters, such
            // as "12", is refused.
            if (col < 0 && !ref.isEmpty())
                refuse(ref);
            // Checks the size the model would reach with this cell. Row index 1999 with column
            // index 2099 needs 2000 × 2100 = 4200000 cells, which is over the cap, so the file is
            // refused.
            if (col >= 0 && row >= 0
                && qint64(qMax(row + 1, model->rowCount()))
                        * qint64(qMax(col + 1, model->columnCount()))
                    > MaxSheetCells)
                refuse(ref);
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            // The cell's text is read even when the cell is skipped, which moves the reader past
            // the cell's end.
            const QString value = readCellText(xml);
            if (row >= 0 && col >= 0)
                putCell(model, row, col, shownCellValue(type, value, shared));
        }
    }
    // A malformed or truncated sheet is reported after the loop. The cells already read remain in
    // the model.
    if (xml.hasError())
        throw errors::FileError(
            QStringLiteral("%1 okunamadı: %2").arg(path, xml.errorString()), path);
}
