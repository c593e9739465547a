#pragma once
// TFKolonD, the older standard form's column design on the field chooser: its opener fills the
// two lists and reads the chosen columns itself, so showing and "&Aktar" add nothing.

#include "forms/AlanSec.h"

class TFKolonD : public TFAlanSec
{
    Q_OBJECT
public:
    explicit TFKolonD(QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void OKBtnClick() override { }
};
