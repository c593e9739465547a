#pragma once
// TFRakamGir, the number pad: the digit and comma buttons append to the number, "CE" empties it,
// "Devam" accepts it and "Çık" cancels.

#include "forms/FormMLU.h"

#include <QList>

class QLabel;
class QPushButton;

class TFRakamGir : public TFormML
{
    Q_OBJECT
public:
    explicit TFRakamGir(QWidget *parent = nullptr);

    QLabel *edtTutar = nullptr; // the typed number
    QList<QPushButton *> cxButtons; // "1".."9", "0", ","
    QPushButton *cxButton12 = nullptr; // "CE"
    QPushButton *BtnCik = nullptr; // "Çık"
    QPushButton *BtnDevam = nullptr; // "Devam"

    // The typed number with the station's decimal separator; 0 when it is not a number.
    double value() const;
    static double ParseNumber(const QString &text);

public slots:
    void FormShow() override;
    void cxButton1Click();
    void cxButton12Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The number-entry service of the module (openers::NumberEntry): the number, 0 when cancelled.
double AskNumberOnPad(const QString &message);
