#include "reporting/FReportingToolFilter.h"

#include "reporting/FReportRights.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportDesigner.h"
#include "reporting/frmFilter.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFReportingToolFilter::TFReportingToolFilter(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportingToolFilter"));
    setWindowTitle(QStringLiteral("Raporu Yenile"));
    auto *layout = new QVBoxLayout(this);
    frmFilter1 = new TfrmFilter(this);
    frmFilter1->setObjectName(QStringLiteral("frmFilter1"));
    layout->addWidget(frmFilter1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *okRow = new QHBoxLayout(Panel1);
    okRow->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Tamam"), Panel1);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Vazgeç"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    okRow->addWidget(btnOk);
    okRow->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(Panel1);

    pnlReportFormats = new QWidget(this);
    pnlReportFormats->setObjectName(QStringLiteral("pnlReportFormats"));
    auto *formats = new QHBoxLayout(pnlReportFormats);
    rbOption = new QGroupBox(QStringLiteral("Çıktı Şekli"), pnlReportFormats);
    rbOption->setObjectName(QStringLiteral("rbOption"));
    auto *radios = new QGridLayout(rbOption);
    rbOptionGroup = new QButtonGroup(this);
    rbOptionGroup->setObjectName(QStringLiteral("rbOptionGroup"));
    // Display order in three columns, filled column by column as a radio group fills them, so
    // the numbers read 1 2 3 across the first line; each item stands for its output type.
    const struct
    {
        const char *caption;
        int type;
    } items[]
        = { { "&1- Liste (Grid)", 0 }, { "&4- Dinamik (Lazer)", 3 }, { "&2- Liste (Önizle)", 1 },
              { "&5- Özel Tasarım", 2 }, { "&3- Dinamik (Text)", 4 }, { "&6- Excel'e Gönder", 5 } };
    for (int i = 0; i < 6; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(items[i].caption), rbOption);
        r->setObjectName(QStringLiteral("rbOption%1").arg(i));
        rbOptionGroup->addButton(r, items[i].type);
        radios->addWidget(r, i % 2, i / 2);
    }
    formats->addWidget(rbOption, 1);
    auto *buttons = new QVBoxLayout;
    btnShowReport = new QPushButton(QStringLiteral("&Raporla"), pnlReportFormats);
    btnShowReport->setObjectName(QStringLiteral("btnShowReport"));
    btnDesign = new QPushButton(QStringLiteral("&Tasarla"), pnlReportFormats);
    btnDesign->setObjectName(QStringLiteral("btnDesign"));
    btnClose = new QPushButton(QStringLiteral("Kapat"), pnlReportFormats);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnShowReport);
    buttons->addWidget(btnDesign);
    buttons->addWidget(btnClose);
    formats->addLayout(buttons);
    connect(btnShowReport, &QPushButton::clicked, this, &TFReportingToolFilter::btnRType1Click);
    connect(btnDesign, &QPushButton::clicked, this, &TFReportingToolFilter::btnDesignClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(pnlReportFormats);
    FFilter = frmFilter1;
    resize(720, 420);
}

TFReportingToolFilter::~TFReportingToolFilter() = default;

int TFReportingToolFilter::SelectedType() const
{
    return rbOptionGroup->checkedId();
}

void TFReportingToolFilter::SelectType(int type)
{
    if (QAbstractButton *b = rbOptionGroup->button(type))
        b->setChecked(true);
}

bool TFReportingToolFilter::ShowFilterForm(TfrmFilter *&AFilter, bool AShowReportFormat)
{
    if (!AFilter)
        return false;
    TFReportingToolFilter dialog;
    dialog.setProperty("Modal", true);
    dialog.pnlReportFormats->setVisible(AShowReportFormat);
    dialog.Panel1->setVisible(!AShowReportFormat);
    // Enter does what the visible buttons offer: run the report, or accept the criteria.
    dialog.btnOk->setDefault(!AShowReportFormat);
    dialog.btnShowReport->setDefault(AShowReportFormat);
    dialog.frmFilter1->PrepareFilter(AFilter->Designer());
    dialog.frmFilter1->AssingSettings(AFilter);
    dialog.FFilter = dialog.frmFilter1;
    if (TVorReportDesigner *d = AFilter->Designer()) {
        const int type = int(d->DefaultReportType());
        if (type >= 0 && type <= 5)
            dialog.SelectType(type);
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    dialog.releaseResults();
    if (ok)
        AFilter->AssingSettings(dialog.frmFilter1);
    return ok;
}

void TFReportingToolFilter::holdResult(QWidget *window)
{
    // A window opened while this modal dialog runs would take no input until the dialog
    // closed; as the dialog's own window it does, and it goes on alone once the dialog closes.
    if (!window || !isModal())
        return;
    const QRect place = window->geometry();
    window->setParent(this, window->windowFlags() | Qt::Window);
    window->setGeometry(place);
    window->show();
    FResults << window;
}

void TFReportingToolFilter::releaseResults()
{
    for (const QPointer<QWidget> &window : std::as_const(FResults)) {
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
    TVorReportDesigner *designer = frmFilter1->Designer();
    if (!designer)
        return;
    const int type = SelectedType();
    designer->SelectedReportType
        = ReportTypeOf(type < 0 ? int(designer->DefaultReportType()) : type);
    holdResult(TFReportingToolPreview::ShowReport(
        designer, frmFilter1, true, designer->SelectedReportType));
}

void TFReportingToolFilter::btnDesignClick()
{
    TVorReportDesigner *designer = frmFilter1->Designer();
    if (!designer)
        return;
    RequireDesignRight(designer);
    TFReportingToolMain::DesignReport(designer, QStringLiteral("DARVOSETUP"));
    const QString guid = GuidText(designer->ReportId());
    done(QDialog::Rejected);
    hide();
    RunReportById(guid, nullptr, nullptr);
}
