/*
 * Declares that dialog: its widgets and TTranPrn are public pointers created by the constructor,
 * and a double-click opens the form's language file.
 */
#pragma once
// The printer choice shown before every raw print.

#include "forms/FormMLU.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TPrnComboBox;
class TTranPrn;

class TFDosCikti : public TFormML
{
    Q_OBJECT

public:
    explicit TFDosCikti(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    TPrnComboBox *PCB = nullptr;
    QPushButton *btnYazdir = nullptr;
    QPushButton *btnVazgec = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    TTranPrn *TranPrn1 = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
