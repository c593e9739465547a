#pragma once
// TFManual, the program's manual: numbered topics with their text and a picture each, kept in
// table MANUAL. "Hafızadan Al" takes the picture from the clipboard; Delete on it removes it.

#include "forms/StdAdo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TFieldBinder;

class TFManual : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFManual(QWidget *parent = nullptr);
    ~TFManual() override;

    QLineEdit *KONUNO = nullptr; // "Index"
    QLineEdit *KONU = nullptr; // "Konu"
    QLineEdit *SAYFANO = nullptr; // "Sayfa"
    QTabWidget *cxPageControl1 = nullptr; // "Metin", "Resim"
    QPlainTextEdit *METIN = nullptr;
    QLabel *DBImage1 = nullptr; // RESIM
    TFieldBinder *Binder = nullptr;

    // The table's columns after "CREATE TABLE [MANUAL] ( ".
    static QString TableColumns();
    // A stored picture: PNG, BMP or JPEG, also with the class-name prefix of the Windows
    // programs' picture streams. Null when it is none of them.
    static QImage PictureFromBytes(const QByteArray &bytes);

    void FormCreate() override;

public slots:
    void SatirSil(); // "Hafızadan Al"
    void DBImage1KeyUp(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPicture();
};

int ShowManual(QWidget *opener, int mode, const QString &filter);
