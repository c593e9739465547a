#include "reporting/FReportingToolPreview.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/PreviewWindow.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilter.h"

#include <QLabel>
#include <QVBoxLayout>

TFReportingToolPreview::TFReportingToolPreview(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportingToolPreview"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    lblReportTitle = new QLabel(this);
    lblReportTitle->setObjectName(QStringLiteral("lblReportTitle"));
    QFont f = lblReportTitle->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblReportTitle->setFont(f);
    lblConditions = new QLabel(this);
    lblConditions->setObjectName(QStringLiteral("lblConditions"));
    lblConditions->setWordWrap(true);
    layout->addWidget(lblReportTitle);
    layout->addWidget(lblConditions);
    Q = new db::Query(this);
    Q->setObjectName(QStringLiteral("Q"));
    resize(900, 600);
}

TFReportingToolPreview::~TFReportingToolPreview()
{
    if (cxGrid1)
        FreeGridView(cxGrid1);
}

void TFReportingToolPreview::run(TVorReportDesigner *designer, const QString &where)
{
    FDesigner = designer;
    setWindowTitle(designer->ReportCaption());
    lblReportTitle->setText(designer->ReportCaption());
    lblConditions->setText(where.trimmed());
    lblConditions->setVisible(!where.trimmed().isEmpty());
    db::Connection *cnn = designer->Cnn();
    if (!cnn)
        cnn = FSDM->DB;
    RunSql = WrapSqlWithFilter(designer->GetSql(), where, cnn->engine());
    Q->setConnection(cnn);
    Q->setSql(RunSql);
    Q->openReadOnly();
}

TFReportingToolPreview *TFReportingToolPreview::ShowReport(
    TVorReportDesigner *ADesigner, TfrmFilter *AFilter, bool AReload, TVorReportTypes AType)
{
    if (!ADesigner)
        return nullptr;
    // The condition is read first: a refused value ends the run before anything opens.
    const QString where = AFilter ? AFilter->GetWhere() : QString();
    auto *window = new TFReportingToolPreview();
    TVorReportDesigner *designer = ADesigner;
    if (AReload) {
        designer = new TVorReportDesigner(window);
        designer->CopyFrom(*ADesigner);
        designer->setReportId(ADesigner->ReportId());
        designer->setCnn(ADesigner->Cnn());
        designer->setCnnList(ADesigner->CnnList());
        designer->setDBName(ADesigner->DBName());
    } else {
        designer->setParent(window);
    }
    designer->SelectedReportType = AType;
    try {
        window->run(designer, where);
    } catch (const db::Error &e) {
        delete window;
        FSDM->ShowErrorMsg(
            QStringLiteral("Rapor çalıştırılamadı: %1").arg(e.serverMessage()), e.statement());
    }
    auto *layout = static_cast<QVBoxLayout *>(window->layout());
    if (AType == tvorRTExcel) {
        FSDM->ExportDatasetToExcel(window->Q, designer->ReportCaption());
        delete window;
        return nullptr;
    }
    if (AType == tvorRTCustom && designer->FastReportDesign().size() > 10) {
        designer->SetAdoQuery(window->Q);
        if (report::PreviewWindow *preview = designer->PreviewAsFastReport(window)) {
            preview->setObjectName(QStringLiteral("frxPreview"));
            layout->addWidget(preview, 1);
            window->show();
            return window;
        }
    } else if (AType == tvorRTCustom) {
        FSDM->ShowMsg(QStringLiteral("Raporun özel tasarımı yok; liste olarak gösteriliyor."));
    }
    window->cxGrid1 = CreateDatasetGridView(window, window->Q);
    window->cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    RestoreGridLayoutFromDesigner(window->cxGrid1, designer);
    RemoveUnboundGridColumns(window->cxGrid1);
    ApplyGridSummaryItems(window->cxGrid1, designer);
    layout->addWidget(window->cxGrid1, 1);
    window->show();
    return window;
}
