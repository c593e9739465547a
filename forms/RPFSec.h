#pragma once
// TFRPFSec, the template chooser of the older standard form's printing: the opener lists the
// templates in LB (each item's file under Qt::UserRole); "Seçili Olanı &Hazırla" answers 11,
// "&Vazgeç" 10, and "+" opens the chosen template in the text editor after the system password.

#include "forms/SIMPLE.h"

class QLabel;
class QListWidget;
class QToolButton;

class TFRPFSec : public TFSimple
{
    Q_OBJECT
public:
    static constexpr int PrepareResult = 11;
    static constexpr int CancelResult = 10;

    explicit TFRPFSec(QWidget *parent = nullptr);

    QListWidget *LB = nullptr;
    QLabel *LDosya = nullptr; // the chosen template's file
    QLabel *Image1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // "+"

    void addTemplate(const QString &caption, const QString &file);

public slots:
    void FormShow() override;
    void BtnPostClick();
    void BtnVazgecClick();
    void SpeedButton1Click();
    void LBClick();
};
