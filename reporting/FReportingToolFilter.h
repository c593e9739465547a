#pragma once
// TFReportingToolFilter ("Raporu Yenile"): the criteria of a report and, before a run, its
// output type, with "&Raporla" to show the report and "&Tasarla" to open its design.

#include "forms/FormMLU.h"

#include <QList>
#include <QPointer>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TfrmFilter;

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

    TfrmFilter *frmFilter1 = nullptr;
    TfrmFilter *FFilter = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *pnlReportFormats = nullptr;
    QGroupBox *rbOption = nullptr;
    QButtonGroup *rbOptionGroup = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDesign = nullptr;
    QPushButton *btnShowReport = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void btnRType1Click();
    void btnDesignClick();

private:
    void holdResult(QWidget *window);
    void releaseResults();
    QList<QPointer<QWidget>> FResults; // result windows shown while the dialog runs
};
