#pragma once
// Screen and printer settings of this computer and the standard output kind of lists.

#include "forms/SIMPLE.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFPrnSetup : public TFSimple
{
    Q_OBJECT

public:
    explicit TFPrnSetup(QWidget *parent = nullptr);

    QGroupBox *GBEkran = nullptr;
    QLineEdit *EkranFontName = nullptr;
    QComboBox *EkranFontSize = nullptr;
    QPushButton *btnEkranFont = nullptr;
    QGroupBox *GBWindows = nullptr;
    QComboBox *WinSatS = nullptr;
    QLineEdit *WinFontName = nullptr;
    QComboBox *WinFontSize = nullptr;
    QPushButton *btnWinFont = nullptr;
    QGroupBox *GBDos = nullptr;
    QComboBox *DosSatS = nullptr;
    QLineEdit *DosDar = nullptr;
    QLineEdit *DosKoyu = nullptr;
    QGroupBox *RGCikti = nullptr;
    QButtonGroup *RGCiktiItems = nullptr;

    int outputKindIndex() const;

public slots:
    void FormShow() override;
    void PrnSetupPostClick();
    void btnEkranFontClick();
    void btnWinFontClick();
};
