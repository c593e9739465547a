#pragma once
// The output choice before a designed report: screen, design, print or mail.

#include "forms/FormMLU.h"

class QPushButton;
class QToolButton;

class TFRSor : public TFormML
{
    Q_OBJECT

public:
    explicit TFRSor(QWidget *parent = nullptr);

    QPushButton *btnEkran = nullptr;
    QPushButton *BtnVazgec = nullptr;
    QPushButton *BtnDizayn = nullptr;
    QPushButton *SBYazdir = nullptr;
    QPushButton *SBMail = nullptr;
    QToolButton *btnftpguncelle = nullptr;
    QPushButton *btnUpload = nullptr;

public slots:
    void FormShow() override;
    void btnftpguncelleClick();
    void btnUploadClick();
};
