#include "forms/KolonD.h"

TFKolonD::TFKolonD(QWidget *parent)
    : TFAlanSec(parent)
{
    setObjectName(QStringLiteral("FKolonD"));
    setWindowTitle(QStringLiteral("Kolon Dizayn"));
}

void TFKolonD::FormShow()
{
    // The form base's translation only: the lists are the opener's.
    TFormML::FormShow();
    SetButtons();
}
