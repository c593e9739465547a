#pragma once
// TFReportingToolPreview: the result of a report run, with the criteria it ran with. The list
// types show the report's grid with its layout and summaries; "Özel Tasarım" shows the stored
// report design over the result; "Excel'e Gönder" writes the result to a workbook.

#include "forms/FormMLU.h"
#include "reporting/ReportDesigner.h"

#include <memory>

class QLabel;
class TfrmFilter;
class TVorReportGridView;

namespace db {
class Query;
}

class TFReportingToolPreview : public TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolPreview(QWidget *parent = nullptr);
    ~TFReportingToolPreview() override;

    // Runs the report of ADesigner with the criteria of AFilter in the given type. With AReload
    // the window works on a copy of the definition (the caller keeps its own); without it the
    // window takes ADesigner over and frees it (with its filter frame) when it closes. The list
    // window is shown non-modally and given back; null for the types that show no window here.
    static TFReportingToolPreview *ShowReport(
        TVorReportDesigner *ADesigner, TfrmFilter *AFilter, bool AReload, TVorReportTypes AType);

    // The SQL the window ran: the report's SQL wrapped with the filter's condition.
    QString RunSql;
    QLabel *lblReportTitle = nullptr;
    QLabel *lblConditions = nullptr;
    TVorReportGridView *cxGrid1 = nullptr;
    db::Query *Q = nullptr;

private:
    void run(TVorReportDesigner *designer, const QString &where);
    TVorReportDesigner *FDesigner = nullptr; // owned (a child of the window)
};
