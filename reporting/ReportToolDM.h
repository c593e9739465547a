#pragma once
// TfReportToolDM: the band report generated from the grid a report's result is shown in, so the
// printed page repeats what the user arranged on screen (visible columns with captions, widths,
// alignment and formats, grouping levels with their totals, the footer totals), laid out for a
// laser page or a dot-matrix page, for preview or for design. One instance for the process.

#include <QMap>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <functional>

namespace db {
class Query;
}
namespace report {
class PreviewWindow;
class Report;
} // namespace report

class QStandardItemModel;
class QWidget;
class TfrmFilter;
class TVorReportDesigner;
class TVorReportGridView;

class TfReportToolDM
{
public:
    static TfReportToolDM *Instance();

    // Set by the caller before generating: the grid whose layout is printed, its page settings
    // and the filter's words the title shows.
    QPointer<TVorReportGridView> DBG;
    QPageLayout PageLayout
        = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    QString FilterText;
    int FFRReportType = 0; // 0 laser, 1 dot matrix
    TVorReportDesigner *FDesigner = nullptr; // not owned

    // The design of the grid DBG for the report type (0 laser, 1 dot matrix).
    report::Report CreateDesign(TVorReportDesigner *designer, int reportType);
    // Where the generation put each visible column (its left, in pixels), by field name: the
    // columns' own tags keep their meaning for the filter.
    QMap<QString, double> ColumnLeft;

    // Generates the design; for design, stores it in the definition and opens the band designer
    // on it; else nothing more (see PreviewGenerated).
    void ACreateFRDesingExecute(TVorReportDesigner *designer, int reportType, bool forDesign);
    void SetReportDesign(TVorReportDesigner *designer) { FDesigner = designer; }
    // The designer's save: a plain save needs a definition (false when none is set: nothing was
    // stored); a save under a new name is the designer's own.
    bool frxDesigner1SaveReport(const report::Report &design, bool saveAs);
    // The generated report over `rows`, prepared in a preview window made under `parent`;
    // `shown` gets the window before its pages are made, so they show (and can be stopped)
    // while the rest are prepared.
    report::PreviewWindow *PreviewGenerated(TVorReportDesigner *designer, db::Query *rows,
        int reportType, QWidget *parent,
        const std::function<void(report::PreviewWindow *)> &shown = {});

private:
    TfReportToolDM() = default;
};

// The criteria of a filter frame in its own words ("Oda No : 100 - 120, ..."), never SQL.
QString ReportFilterText(TfrmFilter *frame);
// The first sheet of an .xlsx workbook into a table model (shared strings, numbers, booleans
// and inline strings); throws errors::InvalidInput for a file that is no workbook
// (errors::FileError for one that cannot be read).
void LoadWorkbookIntoModel(const QString &path, QStandardItemModel *model);
// A name for a file made of a report's caption.
QString SafeReportFileName(const QString &caption);
