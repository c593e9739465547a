#pragma once
// The text report viewer: screen output of text templates with save, open, page printing, raw
// printing on a text printer, mail and the print settings.

#include "forms/FormMLU.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QFont;
class QFontDialog;
class QPrinter;
namespace Ui {
class TFCikti;
}

class TFCikti : public TFormML
{
    Q_OBJECT

public:
    explicit TFCikti(QWidget *parent = nullptr);
    ~TFCikti() override;

    // The text M with its menu PopupMenu1 (FontuDegistir1), ToolBar1 with btnKaydet (F1) ..
    // btnKapat (F9), the page print's fields ESS (lines per page) and EFB (font size) on
    // GBWindows, StatusBar1 and the mail action SendMail1 carrying the lines, each named as its
    // component; callers reach them as ui->name (output/CiktiUi.h gives the type).
    std::unique_ptr<Ui::TFCikti> ui;
    // The dialogs of "Aç" and of the font; the print settings choose their fonts in FD too.
    QFileDialog *OD = nullptr;
    QFontDialog *FD = nullptr;

    // The viewer's text as lines, and a new text for it.
    QStringList lines() const;
    void setLines(const QStringList &lines);

    // Reads the viewer font, ESS and EFB again from the settings (after the settings dialog).
    void RefreshFromSettings();

    // The page printer of the viewer; its choice and page setup stay for the next print.
    QPrinter &printer();

    // The landscape/portrait question before a page print; false when cancelled.
    bool CheckPrintOrientation(QPrinter &printer);
    // Prints the lines on a page printer with the viewer's own pagination; a printer that does
    // not start or does not take the job shows a message and gives false.
    bool PrintLinesToWindowsPrinter(QPrinter &printer);
    // Pages the viewer's pagination prints ("DOS Çıktı Satır Sayısı" of 1 or 2: no paging).
    static int EstimatedPageCount(int lineCount, int dosPageLength);

public slots:
    void FormShow() override;
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void btnKaydetClick(); // F1
    void btnBuyutClick(); // F2
    void btnAcClick(); // F3
    void btnGrafikClick(); // F4
    void btnTextClick(); // F5
    void btnEMailClick(); // F7 button: the mail action with the text
    void MailToClick(); // F7 key: the mail client through "mailto:"
    void btnAyarlarClick(); // F8
    void btnKapatClick(); // F9
    void FontuDegistir1Click();
    void ToolBar1DblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSignals();
    void chooseFont(const QFont &start);
    std::unique_ptr<QPrinter> m_printer;
};

// The open viewer, null when none is open; the print settings dialog refreshes it.
extern QPointer<TFCikti> FCikti;
