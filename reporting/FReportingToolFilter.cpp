/*
 * Runs the criteria dialog of a report. ShowFilterForm builds a modal dialog, loads the caller's
 * TfrmFilter settings into the embedded frame, preselects the designer's default output type and
 * copies the criteria back only on OK. In run mode "&Raporla" sets the designer's
 * SelectedReportType and opens a preview; holdResult re-parents that preview under the dialog
 * while it runs, and releaseResults detaches it again after exec returns. "&Tasarla" checks the
 * design right, opens the design window, closes this dialog and runs the report anew by its GUID.
 */
#include "reporting/FReportingToolFilter.h"

#include "reporting/FReportRights.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportDesigner.h"
#include "reporting/frmFilter.h"

#include "ui_FReportingToolFilter.h"

#include <QButtonGroup>
#include <QPushButton>

#include <utility>

TFReportingToolFilter::TFReportingToolFilter(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFReportingToolFilter>())
{
    setObjectName(QStringLiteral("FReportingToolFilter"));
    ui->setupUi(this);
    // The radios read 1 2 3 across the first line, filled column by column as a radio group
    // fills them; each stands for its output type.
    const std::pair<QAbstractButton *, int> types[] = { { ui->rbOption0, 0 }, { ui->rbOption1, 3 },
        { ui->rbOption2, 1 }, { ui->rbOption3, 2 }, { ui->rbOption4, 4 }, { ui->rbOption5, 5 } };
    // Radio ids are these type numbers, not positions: rbOption1 has id 3 and rbOption2 id 1, and
    // checkedId returns -1 while no radio is checked.
    for (const auto &[radio, type] : types)
        ui->rbOptionGroup->setId(radio, type);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnShowReport, &QPushButton::clicked, this, &TFReportingToolFilter::btnRType1Click);
    connect(ui->btnDesign, &QPushButton::clicked, this, &TFReportingToolFilter::btnDesignClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    FFilter = ui->frmFilter1;
}

TFReportingToolFilter::~TFReportingToolFilter() = default;

int TFReportingToolFilter::SelectedType() const
{
    return ui->rbOptionGroup->checkedId();
}

void TFReportingToolFilter::SelectType(int type)
{
    // A type without a radio (outside 0..5) leaves the current check as it is.
    if (QAbstractButton *b = ui->rbOptionGroup->button(type))
        b->setChecked(true);
}

bool TFReportingToolFilter::ShowFilterForm(TfrmFilter *&AFilter, bool AShowReportFormat)
{
    // A null filter shows nothing and returns false.
    if (!AFilter)
        return false;
    TFReportingToolFilter dialog;
    dialog.setProperty("Modal", true);
    dialog.ui->pnlReportFormats->setVisible(AShowReportFormat);
    dialog.ui->Panel1->setVisible(!AShowReportFormat);
    // Enter does what the visible buttons offer: run the report, or accept the criteria.
    dialog.ui->btnOk->setDefault(!AShowReportFormat);
    dialog.ui->btnShowReport->setDefault(AShowReportFormat);
    dialog.ui->frmFilter1->PrepareFilter(AFilter->Designer());
    // The caller's criteria are copied into the dialog's own frame here and back only on OK, so
    // Vazgeç leaves the caller's frame unchanged.
    dialog.ui->frmFilter1->AssingSettings(AFilter);
    dialog.FFilter = dialog.ui->frmFilter1;
    if (TVorReportDesigner *d = AFilter->Designer()) {
        const int type = int(d->DefaultReportType());
        // A default outside 0..5 leaves no radio checked, and btnRType1Click then falls back to
        // the default type.
        if (type >= 0 && type <= 5)
            dialog.SelectType(type);
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Preview windows are detached whether or not OK closed the dialog, so they outlive this stack
    // object instead of being destroyed with it as its children.
    dialog.releaseResults();
    if (ok)
        AFilter->AssingSettings(dialog.ui->frmFilter1);
    return ok;
}

void TFReportingToolFilter::holdResult(QWidget *window)
{
    // A window opened while this modal dialog runs would take no input until the dialog
    // closed; as the dialog's own window it does, and it goes on alone once the dialog closes.
    if (!window || !isModal())
        return;
    const QRect place = window->geometry();
    // setParent hides the widget and resets its placement, so the geometry taken before it is
    // restored and the window is shown again.
    window->setParent(this, window->windowFlags() | Qt::Window);
    window->setGeometry(place);
    window->show();
    // QPointer lets releaseResults skip windows the user closed and deleted meanwhile.
    FResults << window;
}

void TFReportingToolFilter::releaseResults()
{
    for (const QPointer<QWidget> &window : std::as_const(FResults)) {
        // A window given another parent since holdResult is left alone.
        if (!window || window->parent() != this)
            continue;
        const QRect place = window->geometry();
        const bool shown = window->isVisible();
        window->setParent(nullptr, window->windowFlags() | Qt::Window);
        window->setGeometry(place);
        if (shown)
            window->show();
    }
    FResults.clear();
}

void TFReportingToolFilter::btnRType1Click()
{
    TVorReportDesigner *designer = ui->frmFilter1->Designer();
    if (!designer)
        return;
    const int type = SelectedType();
    designer->SelectedReportType
        = ReportTypeOf(type < 0 ? int(designer->DefaultReportType()) : type);
    holdResult(TFReportingToolPreview::ShowReport(
        designer, ui->frmFilter1, designer->SelectedReportType, true));
}

void TFReportingToolFilter::btnDesignClick()
{
    TVorReportDesigner *designer = ui->frmFilter1->Designer();
    if (!designer)
        return;
    RequireDesignRight(designer);
    TFReportingToolMain::DesignReport(designer, QStringLiteral("DARVOSETUP"));
    // Read after the design window closes, so it names the definition as saved there.
    const QString guid = GuidText(designer->ReportId());
    // Rejected so ShowFilterForm does not copy criteria back; hidden so the new run's dialog is
    // not left behind it.
    done(QDialog::Rejected);
    hide();
    RunReportById(guid, nullptr, nullptr);
}
