/*
 * Asks how a designed report goes out and returns the choice as the dialog's result: Ekran 11,
 * Vazgeç 12, Dizayn 13, Yazdır 14 and E-Mail 15, each closing the box through done(). The refresh
 * and upload buttons leave the box open and act on the design named by the shared
 * CurrentReportFile, reaching the site through FSDM. With no FSDM or no current file, those two
 * buttons do nothing.
 */
#include "output/RSor.h"

#include "core/SDM.h"
#include "output/ReportFtp.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The design as a path under the program folder, as the site holds it too.
QString designPath(const QString &file)
{
    // An empty Fr3FolderName falls back to "FR3", so "Fatura.fr3" becomes "FR3/Fatura.fr3".
    return (Fr3FolderName.isEmpty() ? QStringLiteral("FR3") : Fr3FolderName) + QLatin1Char('/')
        + file;
}

} // namespace

TFRSor::TFRSor(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FRSor"));
    setWindowTitle(QStringLiteral("Rapor"));
    auto *layout = new QGridLayout(this);
    auto button = [this](const char *name, const QString &caption, int result) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // A zero result, as Upload's, gets no closing handler, so that button keeps the box open
        // and runs only its own slot.
        if (result)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btnEkran = button("btnEkran", QStringLiteral("&Ekranda Göster"), 11);
    // Enter therefore chooses the screen preview.
    btnEkran->setDefault(true);
    BtnVazgec = button("BtnVazgec", QStringLiteral("&Vazgeç"), 12);
    BtnDizayn = button("BtnDizayn", QStringLiteral("&Dizayn"), 13);
    SBYazdir = button("SBYazdir", QStringLiteral("&Yazdır"), 14);
    SBMail = button("SBMail", QStringLiteral("E-&Mail"), 15);
    btnUpload = button("btnUpload", QStringLiteral("&Upload"), 0);
    btnftpguncelle = new QToolButton(this);
    btnftpguncelle->setObjectName(QStringLiteral("btnftpguncelle"));
    btnftpguncelle->setToolTip(QStringLiteral("FTP den Güncelle"));
    btnftpguncelle->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    layout->addWidget(btnEkran, 0, 0);
    layout->addWidget(SBYazdir, 0, 1);
    layout->addWidget(SBMail, 0, 2);
    layout->addWidget(BtnDizayn, 1, 0);
    layout->addWidget(btnftpguncelle, 1, 1);
    layout->addWidget(btnUpload, 1, 2);
    layout->addWidget(BtnVazgec, 2, 2);
    connect(btnftpguncelle, &QToolButton::clicked, this, &TFRSor::btnftpguncelleClick);
    connect(btnUpload, &QPushButton::clicked, this, &TFRSor::btnUploadClick);
    // The size is fixed to the grid's preferred size, so the button layout cannot be stretched.
    setFixedSize(sizeHint());
}

void TFRSor::FormShow()
{
    TFormML::FormShow();
    // The tooltip is set again at each show, because CurrentReportFile changes from one report to
    // the next.
    BtnDizayn->setToolTip(CurrentReportFile);
    btnEkran->setFocus();
}

void TFRSor::btnftpguncelleClick()
{
    // Refreshing from the site also needs the system password; a refused password does nothing.
    if (!FSDM || CurrentReportFile.isEmpty() || !FSDM->AskSystemPassword())
        return;
    output::DownloadReportFile(*FSDM, designPath(CurrentReportFile));
}

void TFRSor::btnUploadClick()
{
    if (!FSDM || CurrentReportFile.isEmpty())
        return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("UploadCode"));
    box.setWindowTitle(QStringLiteral("Darvo"));
    box.setLabelText(FSDM->TranslateOrKeep(QStringLiteral("ftp upload şifresi")));
    box.setTextEchoMode(QLineEdit::Password);
    if (box.exec() != QDialog::Accepted)
        return;
    // A wrong code does nothing, as a code that is not set.
    output::UploadReportFileWithCode(*FSDM, designPath(CurrentReportFile), box.textValue());
}
