#include "forms/KolonD.h"

#include "ui_AlanSec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

TFKolonD::TFKolonD(QWidget *parent)
    : TFAlanSec(parent)
{
    setObjectName(QStringLiteral("FKolonD"));
    setWindowTitle(QStringLiteral("Kolon Dizayn"));
    // Columns have no sort field and no "all fields": what is chosen, in its order, is the design.
    ui->cbSiralama->hide();
    ui->Hepsi->hide();
    ui->Label4->hide();
}

void TFKolonD::FormShow()
{
    // The form base's translation only: the lists are the opener's.
    TFormML::FormShow();
    SetButtons();
}
