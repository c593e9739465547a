#pragma once
// TFHelp, the help viewer: the manual page of a form (Help/<form name>) and the user's notes on
// it (Help/<form name>Ek), both files of the program folder.

#include "forms/FormMLU.h"

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTextEdit;

class TFHelp : public TFormML
{
    Q_OBJECT
public:
    explicit TFHelp(QWidget *parent = nullptr);

    QLabel *LDosya = nullptr; // the form whose help is shown
    QWidget *Panel1 = nullptr;
    QPushButton *BtnKapat = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QTextEdit *HelpText = nullptr;
    QTextEdit *KullaniciText = nullptr;
    QMenu *PM = nullptr;
    QAction *Kaydet = nullptr;
    QAction *Yazlabilir1 = nullptr;

    // The files of the form named in LDosya; empty when the name cannot be a file name.
    QString manualPath() const;
    QString notesPath() const;
    // Text of an RTF document without its control words, groups and destinations.
    static QString rtfToPlainText(const QByteArray &rtf);

public slots:
    void FormShow() override;
    void FormClose() override;
    void BtnKapatClick();
    void KaydetClick();
    void Yazlabilir1Click();

protected:
    void reject() override; // Escape closes without saving

private:
    static void loadInto(QTextEdit *edit, const QString &path);
    // Shows the failure and returns false; a failed save keeps the viewer open with the edits.
    static bool saveFrom(QTextEdit *edit, const QString &path);
    bool m_closingSaved = false;
};
