#pragma once
// TFReportingToolFilter ("Raporu Yenile"): the criteria of a report and, before a run, its
// output type, with "&Raporla" to show the report and "&Tasarla" to open its design.

#include "forms/FormMLU.h"

#include <QList>
#include <QPointer>

#include <memory>

class QWidget;
class TfrmFilter;
namespace Ui {
class TFReportingToolFilter;
}

class TFReportingToolFilter : public TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolFilter(QWidget *parent = nullptr);
    ~TFReportingToolFilter() override;

    // Shows the dialog over the report of AFilter (with the output types when AShowReportFormat)
    // and copies the criteria back on OK. True when OK closed it.
    static bool ShowFilterForm(TfrmFilter *&AFilter, bool AShowReportFormat);

    // The output type chosen (a TVorReportTypes ordinal), -1 when none.
    int SelectedType() const;
    void SelectType(int type);

    // The criteria frame (frmFilter1) the dialog shows and copies back.
    TfrmFilter *FFilter = nullptr;

public slots:
    void btnRType1Click();
    void btnDesignClick();

private:
    // The criteria frame, "Tamam"/"Vazgeç" (Panel1) and the output types with "&Raporla",
    // "&Tasarla" and "Kapat" (pnlReportFormats), each named as its component.
    std::unique_ptr<Ui::TFReportingToolFilter> ui;
    void holdResult(QWidget *window);
    void releaseResults();
    QList<QPointer<QWidget>> FResults; // result windows shown while the dialog runs
};
