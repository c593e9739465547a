#pragma once
// The password prompt: one masked line, confirmed or cancelled. The typed text is never logged.

#include "forms/SIMPLE.h"

class QLineEdit;

class TFSifreGir : public TFSimple
{
    Q_OBJECT
public:
    explicit TFSifreGir(QWidget *parent = nullptr);

    QLineEdit *ESifre = nullptr;

    bool SifreGirildi = false;
    QString Sifre;

    // Shows a prompt with `caption` modally; true when confirmed, the typed text in `typed`.
    static bool Ask(const QString &caption, QString &typed, QWidget *parent = nullptr);

public Q_SLOTS:
    void FormShow() override;
    void BtnPostClick();
    void BtnVazgecClick();

protected:
    void reject() override;
};
