#include "station/SifreGir.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFSifreGir::TFSifreGir(QWidget *parent)
    : TFSimple(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FSifreGir"));
    setWindowTitle(QStringLiteral("Şifre Giriniz"));
    Modal = true;
    // A prompt of one line: the base dialog's title frame would stand empty above it.
    Panel2->hide();

    auto *label = new QLabel(QStringLiteral("Şifre"), Panel3);
    label->setObjectName(QStringLiteral("lblSifre"));
    ESifre = new QLineEdit(Panel3);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    label->setBuddy(ESifre);
    auto *row = new QHBoxLayout(Panel3);
    row->addWidget(label);
    row->addWidget(ESifre, 1);

    BtnPost->setText(QStringLiteral("&Tamam"));
    // The prompt's own steps first, then the base dialog's post or cancel.
    disconnect(BtnPost, &QPushButton::clicked, this, nullptr);
    disconnect(BtnVazgec, &QPushButton::clicked, this, nullptr);
    connect(BtnPost, &QPushButton::clicked, this, &TFSifreGir::BtnPostClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &TFSifreGir::BtnVazgecClick);
    setMinimumWidth(320);
}

void TFSifreGir::FormShow()
{
    TFSimple::FormShow();
    // The password is typed at once, with no click into the field first.
    ESifre->setFocus(Qt::OtherFocusReason);
}

void TFSifreGir::BtnPostClick()
{
    SifreGirildi = true;
    Sifre = ESifre->text();
    TFSimple::BtnPostClick();
}

void TFSifreGir::BtnVazgecClick()
{
    SifreGirildi = false;
    Sifre.clear();
    TFSimple::BtnVazgecClick();
}

void TFSifreGir::reject()
{
    // Escape and the close box cancel the same way.
    SifreGirildi = false;
    Sifre.clear();
    TFSimple::reject();
}

bool TFSifreGir::Ask(const QString &caption, QString &typed, QWidget *parent)
{
    TFSifreGir dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.exec();
    typed = dialog.Sifre;
    return dialog.SifreGirildi;
}
