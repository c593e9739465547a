#pragma once
// The company list of the set-up database: each company's name and the connection text its
// database opens with. The list is shared by every station, so a stored text never holds a
// password.

#include "forms/StdDev.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;

class TFSIRKETLER : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFSIRKETLER(QWidget *parent = nullptr);
    ~TFSIRKETLER() override;

    QLineEdit *SIRKETADI = nullptr;
    QPlainTextEdit *SIRKETCS = nullptr; // shown only; changed through the editor
    QAction *BalantSzdizesiTanmla1 = nullptr; // "Bağlantı Sözdizesi Tanımla"

public slots:
    void BalantSzdizesiTanmla1Click();

private:
    void showRecord();
    void tDBGBeforePost();
};
