#pragma once
// Screen and printer settings of this computer and the standard output kind of lists.

#include "forms/SIMPLE.h"

#include <memory>

class QButtonGroup;
namespace Ui {
class TFPrnSetup;
}

class TFPrnSetup : public TFSimple
{
    Q_OBJECT

public:
    explicit TFPrnSetup(QWidget *parent = nullptr);
    ~TFPrnSetup() override;

    // On Panel3: GBEkran (EkranFontName, EkranFontSize, btnEkranFont), GBWindows (WinSatS,
    // WinFontName, WinFontSize, btnWinFont), GBDos (DosSatS, DosDar, DosKoyu) and RGCikti with
    // the kinds RGCikti0 .. RGCikti3, each named as its component; callers reach them as
    // ui->name (output/PrnSetupUi.h gives the type).
    std::unique_ptr<Ui::TFPrnSetup> ui;
    // The kinds numbered as OutputKind counts them.
    QButtonGroup *RGCiktiItems = nullptr;

    int outputKindIndex() const;

public slots:
    void FormShow() override;
    void PrnSetupPostClick();
    void btnEkranFontClick();
    void btnWinFontClick();
};
