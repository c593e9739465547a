#include "reporting/ReportingViews.h"

#include "ui_ReportingViews.h"

#include <QHeaderView>

// Shows five view slots as rows of Grid: column 0 holds an editable name and column 1 a read-only
// check mark telling whether a view is saved there. The constructor fills every row with blank
// items, so the getters and the in-place editor find an item in each row. The caller sets slots
// through SetView, shows the dialog, then reads SelectedRow and the possibly edited names;
// cxButton1Click closes it with accept.
TFReportingViews::TFReportingViews(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFReportingViews>())
{
    ui->setupUi(this);
    ui->Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int row = 0; row < ViewCount; ++row)
        SetView(row, QString(), false);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TFReportingViews::cxButton1Click);
}

TFReportingViews::~TFReportingViews() = default;

void TFReportingViews::SetView(int row, const QString &name, bool saved)
{
    // Rows outside 0..4 are ignored, so the grid never grows past its five slots.
    if (row < 0 || row >= ViewCount)
        return;
    auto *caption = new QTableWidgetItem(name);
    caption->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    ui->Grid->setItem(row, 0, caption);
    auto *flag = new QTableWidgetItem;
    // Whether a slot holds a view is a fact of the report, not something to tick here.
    flag->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    flag->setCheckState(saved ? Qt::Checked : Qt::Unchecked);
    ui->Grid->setItem(row, 1, flag);
}

QString TFReportingViews::ViewName(int row) const
{
    const QTableWidgetItem *item = ui->Grid->item(row, 0);
    return item ? item->text() : QString();
}

bool TFReportingViews::ViewSaved(int row) const
{
    const QTableWidgetItem *item = ui->Grid->item(row, 1);
    // A missing item counts as "not saved", just as an empty name reads as "".
    return item && item->checkState() == Qt::Checked;
}

int TFReportingViews::SelectedRow() const
{
    return ui->Grid->currentRow();
}

void TFReportingViews::SelectRow(int row)
{
    ui->Grid->setCurrentCell(row, 0);
}

void TFReportingViews::cxButton1Click()
{
    // A name still being typed counts.
    if (QWidget *editor = ui->Grid->focusWidget(); editor && editor != ui->Grid)
        ui->Grid->setFocus();
    accept();
}
