#pragma once
// TFYTLCevir, the old-lira/new-lira converter: works on a scratch DOVIZISL row (KODU "XXX")
// that exists only while the window is open.

#include "forms/FormMLU.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TDDSet;

class TFYTLCevir : public TFormML
{
    Q_OBJECT
public:
    explicit TFYTLCevir(QWidget *parent = nullptr);
    ~TFYTLCevir() override;

    TDDSet *q = nullptr; // "SELECT  * FROM [DOVIZISL] WHERE -1=1 "
    QLineEdit *ETL = nullptr; // KUR1
    QLineEdit *EYTL = nullptr; // KUR2
    QPushButton *Btncevir = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Kapat"

    // Old lira to new lira: the last four digits round the kuruş, halves away from zero.
    static double TlToYtl(double tl);
    static double YtlToTl(double ytl);
    // The "#,###.##" display of the amounts, in the station's separators.
    static QString FormatAmount(double value);
    // A shown or typed amount as a number.
    static double ParseAmount(const QString &shown);

public slots:
    void FormShow() override;
    void FormClose() override;
    void BtncevirClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow();
    QPointer<QLineEdit> m_active; // the edit last typed in or focused
    bool m_open = false;
};
