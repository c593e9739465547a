#include "forms/KolonD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

TFKolonD::TFKolonD(QWidget *parent)
    : TFAlanSec(parent)
{
    setObjectName(QStringLiteral("FKolonD"));
    setWindowTitle(QStringLiteral("Kolon Dizayn"));
    // Columns have no sort field and no "all fields": what is chosen, in its order, is the design.
    cbSiralama->hide();
    Hepsi->hide();
    if (auto *sortLabel = findChild<QLabel *>(QStringLiteral("Label4")))
        sortLabel->hide();
}

void TFKolonD::FormShow()
{
    // The form base's translation only: the lists are the opener's.
    TFormML::FormShow();
    SetButtons();
}
