#pragma once
// TFSifreD, the password change: the old password once, the new one twice.

#include "forms/SIMPLE.h"

class QLabel;
class QLineEdit;
class TDDSet;

class TFSifreD : public TFSimple
{
    Q_OBJECT
public:
    explicit TFSifreD(QWidget *parent = nullptr);
    ~TFSifreD() override;

    QLabel *lblUser = nullptr;
    QLineEdit *EUser = nullptr;
    QLabel *lblEski = nullptr;
    QLineEdit *EESifre = nullptr;
    QLabel *lblYeni = nullptr;
    QLineEdit *EYSifre = nullptr;
    QLabel *lblYeni2 = nullptr;
    QLineEdit *EYSifre2 = nullptr;
    TDDSet *tUser = nullptr;

    // Set by the login when the user must leave an empty or temporary password behind: an empty
    // new password is then refused.
    bool MustChange = false;

public slots:
    void FormShow() override;
    void BtnPostClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFSifreD *FSifreD;
