#pragma once
// A small modal question with one edit; used to ask for a name.

#include "forms/FormMLU.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TFBilgiSor : public TFormML
{
    Q_OBJECT
public:
    explicit TFBilgiSor(QWidget *parent = nullptr);

    QGroupBox *GBBaslik = nullptr;
    QLineEdit *TEdit = nullptr;
    QPushButton *cxButton1 = nullptr; // "&Vazgeç"
    QPushButton *cxButton2 = nullptr; // "&Onayla"

public slots:
    void FormShow() override;
    void cxButton2Click();
};
