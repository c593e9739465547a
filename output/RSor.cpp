#include "output/RSor.h"

#include "core/SDM.h"
#include "platform/ui/MessagePresenter.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The report design folder transfers; the FTP service is not part of this build yet.
void TransferReportDesign(const QString &file, bool upload)
{
    Q_UNUSED(upload)
    ui::showMessage(ui::MsgKind::Warning,
        ui::notAvailableText(QStringLiteral("FTP aktarımı (FR3\\") + file + QLatin1Char(')')));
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
        if (result)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btnEkran = button("btnEkran", QStringLiteral("&Ekranda Göster"), 11);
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
    setFixedSize(sizeHint());
}

void TFRSor::FormShow()
{
    TFormML::FormShow();
    BtnDizayn->setToolTip(CurrentReportFile);
    btnEkran->setFocus();
}

void TFRSor::btnftpguncelleClick()
{
    if (FSDM && FSDM->AskSystemPassword())
        TransferReportDesign(CurrentReportFile, false);
}

void TFRSor::btnUploadClick()
{
    if (!FSDM)
        return;
    // The upload code belongs to the installation, not to the program.
    const QString code = FSDM->ReadConfig(QStringLiteral("Rapor Tasarim"),
        QStringLiteral("FTP Upload Şifresi"), QStringLiteral("4321"));
    bool ok = false;
    const QString typed = QInputDialog::getText(this, QStringLiteral("Darvo"),
        FSDM->TranslateOrKeep(QStringLiteral("ftp upload şifresi")), QLineEdit::Password, QString(),
        &ok);
    if (ok && !code.isEmpty() && typed == code)
        TransferReportDesign(CurrentReportFile, true);
}
