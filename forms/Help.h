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
    // A plain text as an RTF document that rtfToPlainText reads back unchanged.
    static QByteArray plainTextToRtf(const QString &text);

    // How a page was read, and so how it is written back.
    enum class PageFormat { Plain, Html, Rtf };

public slots:
    void FormShow() override;
    void FormClose() override;
    void BtnKapatClick();
    // Edited notes are saved when the user agrees; false when they stay on screen unsaved
    // (the user said no, or the save failed).
    bool LeaveNotes();
    void KaydetClick();
    void Yazlabilir1Click();

protected:
    void reject() override; // Escape closes without saving

private:
    static PageFormat loadInto(QTextEdit *edit, const QString &path);
    // Writes the page in `format`; shows the failure and returns false, so that a failed save
    // keeps the viewer open with the edits.
    static bool saveFrom(QTextEdit *edit, const QString &path, PageFormat format);
    // Saves the page when it was edited; true when nothing is left unsaved.
    static bool saveIfEdited(QTextEdit *edit, const QString &path, PageFormat format);
    PageFormat m_manualFormat = PageFormat::Plain;
    PageFormat m_notesFormat = PageFormat::Plain;
};
